// The editor's side of InterCom over a real InterCom object: what the view interface writes
// reaches the audio side whole or not at all, and what the audio side queues reaches the view
// manager, classes of the editor's objects or named controls, with the queue's lock released
// before any handler runs.

#include "tests/editor/ViewInterfaceRig.h"
#include "tests/framework/InterComRig.h"
#include "tests/support/TestLog.h"

#include "KantilFrame/Objects/KT_InterCom.h"
#include "KantilFrame/Objects/KT_InterComSource.h"

#include <boost/test/unit_test.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vi_intercom_tests {

using ViewRig::InterComDelivery;
using ViewRig::RecordingControl;
using ViewRig::RecordingInterComTarget;
using ZarnTest::LogCapture;

/** A module that answers every InterCom message by queueing one for the editor. */
class IcEchoModule : public ZarnTest::TestModule {
public:
    IcEchoModule(KT_AudioMan* audioMan, const char* name)
        : ZarnTest::TestModule(audioMan, name)
    {
    }
    void receiveInterCom(const char* subject, const char* body) override
    {
        ZarnTest::TestModule::receiveInterCom(subject, body);
        if (queue != nullptr)
            queue->queueMessage("ViewMan", "ECHO", body); // waits for the InterCom lock
    }
    KT_InterComObject* queue = nullptr;
};

/** A view interface straight on the rig's audio manager. */
class IcView : public KT_Base_View_Interface {
public:
    explicit IcView(KT_AudioMan& audioMan)
        : mAudioMan(audioMan)
    {
    }
    KT_AudioMan* getAudioMan() override { return &mAudioMan; }
    void* getWindowHandle() override { return nullptr; }
    void setStateInfo(const char*, int32_t, const char*) override { }

private:
    KT_AudioMan& mAudioMan;
};

/**
 * An engaged instance: parameter manager, an InterCom object of `slotBytes` per message, a
 * module "VCF1" that records what it receives and a module "Echo" that answers; and a view
 * interface over it.
 */
struct IcRig {
    explicit IcRig(int32_t slotBytes = KT_InterComObject::kDefaultMaxMessageLength)
    {
        audioMan.setParaManConfig(0, 0);
        root = new ZarnTest::TestModule(&audioMan, "main: Main Output");
        paraMan = audioMan.createParaMan();
        root->addChild(paraMan);
        interCom = new KT_InterComObject(&audioMan, "iCom", 16, slotBytes);
        paraMan->addChild(interCom);
        filter = new ZarnTest::TestModule(&audioMan, "VCF1: Filter");
        root->addChild(filter);
        echo = new IcEchoModule(&audioMan, "Echo: Echo");
        echo->queue = interCom;
        root->addChild(echo);
        io.mSampleRate = 44100.f;
        ZarnTest::layOutAndNumber(audioMan, root, io, memory, objects);
        audioMan.collectModuleRecords();
        paraMan->buildParameterTable(&io);
        view.initializeConnections(nullptr);
    }
    ~IcRig() { delete root; }
    IcRig(const IcRig&) = delete;
    IcRig& operator=(const IcRig&) = delete;

    ZarnTest::InterComAudioMan audioMan;
    KT_RenderIO io {};
    std::vector<uint8_t> memory;
    std::vector<KT_AudioObject*> objects;
    ZarnTest::TestModule* root = nullptr;
    KT_ParaMan* paraMan = nullptr;
    KT_InterComObject* interCom = nullptr;
    ZarnTest::TestModule* filter = nullptr;
    IcEchoModule* echo = nullptr;
    IcView view { audioMan };
};

/** A view manager that records the messages addressed to it. */
class IcViewMan : public KT_ViewMan {
public:
    using KT_ViewMan::KT_ViewMan;
    void receiveCom(const char* subject, const char* body) override
    {
        received.emplace_back(
            subject != nullptr ? subject : "<null>", body != nullptr ? body : "<null>");
    }
    std::vector<std::pair<std::string, std::string>> received;
};

/** An editor object of some classes that records object message 6 with the sender's texts. */
class IcClassListener : public KT_Object {
public:
    IcClassListener(KT_ObjectHost* host, int32_t flags)
    {
        mFlags = flags;
        setHost(host);
    }
    ~IcClassListener() override { setHost(nullptr); }
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override
    {
        if (code == KT_MSG_InterCom)
            received.push_back(ZarnTest::currentMessage(sender));
        KT_Object::receiveMessage(sender, code, argument, pointer);
    }
    std::vector<ZarnTest::InterComRecord> received;
};

std::string icLetters(size_t count, char first = 'a')
{
    std::string text(count, ' ');
    for (size_t i = 0; i < count; ++i)
        text[i] = char(first + char(i % 26));
    return text;
}

} // namespace vi_intercom_tests

using namespace vi_intercom_tests;

BOOST_AUTO_TEST_SUITE(ViewInterfaceInterComSend)

BOOST_AUTO_TEST_CASE(addressee_lists_and_subjects_of_more_than_32_characters_are_refused)
{
    struct Case {
        std::string addressees;
        std::string subject;
        bool sent;
        const char* refusal;
    };
    // An addressee list of 32 characters: "VCF1," and a 27-character name no module has.
    const std::string list32 = "VCF1," + icLetters(27);
    const Case cases[] = {
        { "VCF1", icLetters(31), true, "" },
        { "VCF1", icLetters(32), true, "" },
        { "VCF1", icLetters(33), false, "this subject string will explode" },
        { list32, "LIST", true, "" },
        { list32 + "x", "LIST", false, "this addressee string will explode" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("addressees " << c.addressees.size() << ", subject " << c.subject.size())
        {
            IcRig rig;
            LogCapture log;
            rig.view.sendInterComMessage(c.addressees.c_str(), c.subject.c_str(), "payload");
            BOOST_REQUIRE(rig.filter->interCom.size() == (c.sent ? 1u : 0u));
            if (c.sent) {
                // The audio side keeps 31 characters of a subject.
                BOOST_TEST(rig.filter->interCom[0].first == c.subject.substr(0, 31));
                BOOST_TEST(rig.filter->interCom[0].second == "payload");
            } else {
                BOOST_TEST(log.contains(c.refusal));
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(a_message_that_does_not_fit_is_refused_whole_never_cut)
{
    struct Case {
        int32_t slotBytes;
        size_t textLength; // the whole message text without its terminator
        bool sent;
    };
    // The room is the smaller of 1024 bytes and the parameter's, terminator included.
    const Case cases[] = {
        { 512, 510, true },
        { 512, 511, false },
        { 2048, 1023, true },
        { 2048, 1024, false },
        { 2048, 1500, false },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("slot " << c.slotBytes << ", text " << c.textLength)
        {
            IcRig rig(c.slotBytes);
            const std::string addressees = "VCF1";
            const std::string subject = "BIG";
            // Framing: three markers of two characters each.
            const std::string body
                = icLetters(c.textLength - 6 - addressees.size() - subject.size());
            LogCapture log;
            rig.view.sendInterComMessage(addressees.c_str(), subject.c_str(), body.c_str());
            if (c.sent) {
                BOOST_REQUIRE(rig.filter->interCom.size() == 1u);
                BOOST_TEST(rig.filter->interCom[0].second == body);
            } else {
                BOOST_TEST(rig.filter->interCom.empty());
                BOOST_TEST(log.contains("refused"));
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(without_an_intercom_object_nothing_is_sent_or_polled)
{
    ViewRig::RigAudioMan audio;
    audio.addModule("PCore", "Core");
    ViewRig::RigView view(audio);
    view.initializeConnections(nullptr);
    RecordingInterComTarget target;
    view.setInterComTarget(&target);
    LogCapture log;
    view.sendInterComMessage("AudioMan", "COM_SET_AUDIO_PREF", "key:value");
    view.pollInterComMessages();
    BOOST_TEST(log.contains("CAN'T FIND iCom:iMSG"));
    BOOST_TEST(log.contains("can't find InterCom message queue parameter"));
    BOOST_TEST(audio.writes.empty());
    BOOST_TEST(target.deliveries.empty());
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(ViewInterfaceInterComPoll)

BOOST_AUTO_TEST_CASE(each_addressee_reaches_the_view_manager_a_class_or_an_object)
{
    struct Case {
        const char* addressees;
        std::vector<InterComDelivery> expected;
    };
    const InterComDelivery viewMan { "viewman", 0, "", "SUBJ", "the body" };
    const InterComDelivery knob { "object", 0, "Knob1", "SUBJ", "the body" };
    auto broadcast = [](int32_t mask) {
        return InterComDelivery { "broadcast", mask, "", "SUBJ", "the body" };
    };
    const Case cases[] = {
        { "ViewMan,Knob1", { viewMan, knob } },
        { "AudioObject", { broadcast(0x2) } },
        { "AudioObject,AudioMixer", { broadcast(0x22) } },
        // With "ViewMan" among the classes the view manager alone receives the message.
        { "ViewMan,AudioObject", { viewMan } },
        { "ViewControl,Knob1", { broadcast(0x400), knob } },
        // An object that does not exist is skipped.
        { "Ghost,Knob1", { knob } },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.addressees)
        {
            IcRig rig;
            RecordingInterComTarget target;
            target.objects = { "Knob1" };
            rig.view.setInterComTarget(&target);
            rig.interCom->queueMessage(c.addressees, "SUBJ", "the body");
            rig.view.pollInterComMessages();
            BOOST_TEST(target.deliveries == c.expected, boost::test_tools::per_element());
            BOOST_TEST(rig.interCom->getNumQueued() == 0);
        }
    }
}

BOOST_AUTO_TEST_CASE(messages_arrive_in_order_with_subject_and_body_readable_during_dispatch)
{
    IcRig rig;
    RecordingInterComTarget target;
    std::vector<std::string> seen;
    target.onDelivery = [&](const InterComDelivery&) {
        const char* subject = rig.view.getInterComSubject();
        const char* body = rig.view.getInterComBody();
        seen.push_back(std::string(subject != nullptr ? subject : "<null>") + "|"
            + (body != nullptr ? body : "<null>"));
    };
    rig.view.setInterComTarget(&target);
    rig.interCom->queueMessage("ViewMan", "FIRST", "one");
    rig.interCom->queueMessage("ViewMan", "SECOND", "two");
    rig.interCom->queueMessage("ViewMan", "THIRD", "");
    rig.view.pollInterComMessages();
    const std::vector<std::string> expected = { "FIRST|one", "SECOND|two", "THIRD|" };
    BOOST_TEST(seen == expected, boost::test_tools::per_element());
    BOOST_TEST(rig.view.getInterComSubject() == nullptr);
    BOOST_TEST(rig.view.getInterComBody() == nullptr);
}

BOOST_AUTO_TEST_CASE(a_handler_that_sends_a_message_completes)
{
    IcRig rig;
    RecordingInterComTarget target;
    bool lockFree = false;
    target.onDelivery = [&](const InterComDelivery& delivery) {
        if (delivery.subject != "PING")
            return;
        // The audio side's answer waits for this lock: a poll that still held it would hang.
        std::unique_lock<std::mutex> probe(KT_InterComObject::getMutex(), std::try_to_lock);
        lockFree = probe.owns_lock();
        if (!lockFree)
            return;
        probe.unlock();
        rig.view.sendInterComMessage("Echo", "PONG", delivery.body.c_str());
    };
    rig.view.setInterComTarget(&target);
    rig.interCom->queueMessage("ViewMan", "PING", "ball");
    rig.view.pollInterComMessages();
    BOOST_TEST(lockFree);
    BOOST_REQUIRE(rig.echo->interCom.size() == 1u);
    BOOST_TEST(rig.echo->interCom[0].first == "PONG");
    BOOST_TEST(rig.interCom->getNumQueued() == 1);

    // The answer comes with the next tick.
    rig.view.pollInterComMessages();
    BOOST_REQUIRE(target.deliveries.size() == 2u);
    BOOST_TEST(target.deliveries[1] == (InterComDelivery { "viewman", 0, "", "ECHO", "ball" }));
}

BOOST_AUTO_TEST_CASE(without_a_target_the_queue_is_drained_and_logged)
{
    IcRig rig;
    rig.interCom->queueMessage("ViewMan", "LOST1", "");
    rig.interCom->queueMessage("Knob1", "LOST2", "");
    LogCapture log;
    BOOST_TEST(rig.view.getInterComTarget() == nullptr);
    rig.view.pollInterComMessages();
    BOOST_TEST(rig.interCom->getNumQueued() == 0);
    BOOST_TEST(log.contains("'LOST1' drained"));
    BOOST_TEST(log.contains("'LOST2' drained"));

    // Nothing of them is left for a target that comes later.
    RecordingInterComTarget target;
    rig.view.setInterComTarget(&target);
    rig.view.pollInterComMessages();
    BOOST_TEST(target.deliveries.empty());
}

BOOST_AUTO_TEST_CASE(the_view_manager_receives_its_messages_its_classes_and_its_controls)
{
    IcRig rig;
    IcViewMan viewMan(&rig.view);
    auto* root = new RecordingControl(&viewMan, "root");
    viewMan.addControl(root, nullptr);
    auto* knob = new RecordingControl(&viewMan, "Knob1");
    root->addChild(knob);
    viewMan.addControl(knob, root);
    IcClassListener objects(viewMan.getObjectHost(), KT_TYPE_AudioObject);
    IcClassListener others(viewMan.getObjectHost(), KT_TYPE_ViewFilter);
    BOOST_TEST(rig.view.getInterComTarget() != nullptr);

    rig.interCom->queueMessage("ViewMan,Knob1", "HELLO", "both");
    rig.interCom->queueMessage("AudioObject", "CLASS", "objects only");
    // Names of fewer than 3 characters are refused by the lookup, not thrown at the poll.
    rig.interCom->queueMessage("ab", "SHORT", "");
    rig.view.pollInterComMessages();

    using Pairs = std::vector<std::pair<std::string, std::string>>;
    BOOST_TEST((viewMan.received == Pairs { { "HELLO", "both" } }));
    BOOST_TEST((knob->received == Pairs { { "HELLO", "both" } }));
    BOOST_TEST((objects.received == Pairs { { "CLASS", "objects only" } }));
    BOOST_TEST(others.received.empty());
    BOOST_TEST(root->received.empty());

    rig.view.releaseConnections();
    BOOST_TEST(rig.view.getInterComTarget() == nullptr);
}

BOOST_AUTO_TEST_SUITE_END()
