#include "KT_VST/KT_VstEffect.h"

#include <cstring>

namespace {

intptr_t dispatcherEntry(
    KT_Vst::Effect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    KT_VstEffect* object = KT_VstEffect::fromEffect(effect);
    if (object == nullptr)
        return 0;
    if (opcode == KT_Vst::kEffClose) {
        // The host's last call: the record goes with the object.
        object->close();
        delete object;
        return 1;
    }
    return object->dispatch(opcode, index, value, ptr, opt);
}

void processEntry(KT_Vst::Effect* effect, float** inputs, float** outputs, int32_t frames)
{
    if (KT_VstEffect* object = KT_VstEffect::fromEffect(effect))
        object->processReplacing(inputs, outputs, frames);
}

void setParameterEntry(KT_Vst::Effect* effect, int32_t index, float value)
{
    if (KT_VstEffect* object = KT_VstEffect::fromEffect(effect))
        object->setParameter(index, value);
}

float getParameterEntry(KT_Vst::Effect* effect, int32_t index)
{
    KT_VstEffect* object = KT_VstEffect::fromEffect(effect);
    return object != nullptr ? object->getParameter(index) : 0.f;
}

} // namespace

KT_VstEffect::KT_VstEffect(KT_Vst::HostCallback host, int32_t numPrograms, int32_t numParams)
    : mHost(host)
{
    mEffect.magic = KT_Vst::kEffectMagic;
    mEffect.dispatcher = &dispatcherEntry;
    // The retired accumulating entry renders as the replacing one: no 2.4 host calls it.
    mEffect.processAccumulating = &processEntry;
    mEffect.setParameter = &setParameterEntry;
    mEffect.getParameter = &getParameterEntry;
    mEffect.processReplacing = &processEntry;
    mEffect.numPrograms = numPrograms;
    mEffect.numParams = numParams;
    mEffect.numInputs = 1;
    mEffect.numOutputs = 2;
    mEffect.retiredIoRatio = 1.f;
    mEffect.object = this;
    mEffect.version = 1;
}

KT_VstEffect::~KT_VstEffect()
{
    // A host that still held the record would find it no longer valid.
    mEffect.magic = 0;
    mEffect.object = nullptr;
}

KT_VstEffect* KT_VstEffect::fromEffect(KT_Vst::Effect* effect)
{
    if (effect == nullptr || effect->magic != KT_Vst::kEffectMagic)
        return nullptr;
    return static_cast<KT_VstEffect*>(effect->object);
}

void KT_VstEffect::setFlag(int32_t flag, bool on)
{
    if (on)
        mEffect.flags |= flag;
    else
        mEffect.flags &= ~flag;
}

intptr_t KT_VstEffect::callHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    if (mHost == nullptr)
        return 0;
    return mHost(&mEffect, opcode, index, value, ptr, opt);
}

KT_Vst::TimeInfo* KT_VstEffect::getTimeInfo(int32_t wanted)
{
    return reinterpret_cast<KT_Vst::TimeInfo*>(callHost(KT_Vst::kHostGetTime, 0, wanted));
}

int32_t KT_VstEffect::getCurrentProcessLevel()
{
    return int32_t(callHost(KT_Vst::kHostGetCurrentProcessLevel));
}

bool KT_VstEffect::getHostProductString(char* text)
{
    if (text == nullptr)
        return false;
    // A host that writes a longer text than the interface allows must not reach past ours:
    // it writes into a larger scratch buffer, of which the documented size is kept.
    char scratch[4 * KT_Vst::kVendorTextBytes] {};
    text[0] = 0;
    if (callHost(KT_Vst::kHostGetProductString, 0, 0, scratch) == 0 || scratch[0] == 0)
        return false;
    scratch[sizeof scratch - 1] = 0;
    std::strncpy(text, scratch, KT_Vst::kVendorTextBytes - 1);
    text[KT_Vst::kVendorTextBytes - 1] = 0;
    return true;
}

bool KT_VstEffect::updateDisplay()
{
    return callHost(KT_Vst::kHostUpdateDisplay) != 0;
}

bool KT_VstEffect::ioChanged()
{
    return callHost(KT_Vst::kHostIoChanged) != 0;
}
