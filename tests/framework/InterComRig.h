#pragma once
// An engaged instance with its InterCom object: root, parameter manager, "iCom" below it, a
// module flagged "AudioMetaProcess", a plain module "VCF1", an audio manager that records the
// InterCom deliveries and object messages it gets, and a receiver standing in for the audio
// preferences.

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_AudioServices.h"
#include "KantilFrame/Objects/KT_InterCom.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "tests/framework/FrameworkTestModules.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ZarnTest {

using InterComRecord = std::pair<std::string, std::string>;

inline InterComRecord currentMessage(KT_Object* sender)
{
    auto* source = dynamic_cast<KT_InterComSource*>(sender);
    if (source == nullptr)
        return { "<no source>", "" };
    const char* subject = source->getCurrentSubject();
    const char* body = source->getCurrentBody();
    return { subject != nullptr ? subject : "<null>", body != nullptr ? body : "<null>" };
}

/** Records message 6 (with the sender's subject and body) and every message code. */
class InterComAudioMan : public KT_AudioMan {
public:
    InterComAudioMan()
        : KT_AudioMan(nullptr, 2, 0)
    {
    }
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override
    {
        codes.push_back(code);
        if (code == 6)
            interCom.push_back(currentMessage(sender));
        KT_AudioMan::receiveMessage(sender, code, argument, pointer);
    }
    std::vector<int32_t> codes;
    std::vector<InterComRecord> interCom;
};

/** Stands in for the product's audio preferences. */
class PreferencesProbe : public KT_InterComPreferencesReceiver {
public:
    void receiveCom(const char* subject, const char* body, KT_InterComObject* from,
        KT_IParameterProvider* provider) override
    {
        received.emplace_back(
            subject != nullptr ? subject : "<null>", body != nullptr ? body : "<null>");
        interCom = from;
        this->provider = provider;
    }
    std::vector<InterComRecord> received;
    KT_InterComObject* interCom = nullptr;
    KT_IParameterProvider* provider = nullptr;
};

struct InterComRig {
    InterComRig()
    {
        audioMan.setParaManConfig(0, 0);
        root = new TestModule(&audioMan, "main: Main Output");
        paraMan = audioMan.createParaMan();
        root->addChild(paraMan);
        interCom = audioMan.services().createInterCom();
        paraMan->addChild(interCom);
        meta = new TestModule(&audioMan, "Meta: Meta Probe");
        meta->configure(KT_TYPE_AudioMetaProcess, 0, 1, 0, 0);
        root->addChild(meta);
        filter = new TestModule(&audioMan, "VCF1: Filter");
        root->addChild(filter);
        engage();
    }
    ~InterComRig() { delete root; }
    InterComRig(const InterComRig&) = delete;
    InterComRig& operator=(const InterComRig&) = delete;

    /** The engage steps up to the parameter table. */
    void engage()
    {
        io.mSampleRate = 44100.f;
        ZarnTest::layOutAndNumber(audioMan, root, io, memory, objects);
        audioMan.collectModuleRecords();
        paraMan->buildParameterTable(&io);
    }

    /** Global index of the InterCom object's parameter. */
    int32_t global(int32_t own) const { return interCom->getParameterOffset() + own; }
    /** Writes a message text into "iMSG" through the parameter manager, as the editor does. */
    void write(const char* text) { paraMan->setParameterValueComplex(global(0), text, 0); }
    /** "MSGqd" as the editor reads it. */
    float queued() { return paraMan->getParameterValue(global(2), false); }
    /** The next message through "iMSGt", under the InterCom mutex as the editor's poll does. */
    std::string fetch()
    {
        std::lock_guard<std::mutex> lock(KT_InterComObject::getMutex());
        const char* text = static_cast<const char*>(audioMan.getParameterDataPointer(global(1)));
        return text != nullptr ? text : "<null>";
    }

    InterComAudioMan audioMan;
    KT_RenderIO io {};
    std::vector<uint8_t> memory;
    std::vector<KT_AudioObject*> objects;
    TestModule* root = nullptr;
    KT_ParaMan* paraMan = nullptr;
    KT_InterComObject* interCom = nullptr;
    TestModule* meta = nullptr;
    TestModule* filter = nullptr;
};

} // namespace ZarnTest
