#include <boost/test/data/monomorphic.hpp>
#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/AudioMan/KT_AudioServices.h"
#include "KantilFrame/Objects/KT_InterCom.h"
#include "tests/framework/InterComRig.h"
#include "tests/support/TestLog.h"

#include <cstring>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace bdata = boost::unit_test::data;
using ZarnTest::InterComRecord;
using ZarnTest::InterComRig;
using ZarnTest::LogCapture;
using Records = std::vector<InterComRecord>;
using ZarnTest::countOf;

namespace {

std::string message(
    const std::string& addressees, const std::string& subject, const std::string& body)
{
    return "\\@" + addressees + "\\#" + subject + "\\+" + body;
}

const char* const kNotFound
    = "KT_InterComObject::setParameterComplex addressee not found for name: ";

/** Empties the ring of the rig's InterCom object. */
void drain(InterComRig& rig)
{
    while (rig.fetch() != "<null>") { }
}

} // namespace

BOOST_AUTO_TEST_SUITE(InterComMessageText)

BOOST_AUTO_TEST_CASE(format_writes_the_three_markers)
{
    char buffer[512];
    const int32_t length = formatInterComAddress(
        buffer, sizeof(buffer), "ViewMan", "COM_LATENCY_EMERGENCY", "reset");
    BOOST_TEST(std::string(buffer) == "\\@ViewMan\\#COM_LATENCY_EMERGENCY\\+reset");
    BOOST_TEST(length == int32_t(std::strlen(buffer)));

    formatInterComAddress(buffer, sizeof(buffer), nullptr, nullptr, nullptr);
    BOOST_TEST(std::string(buffer) == "\\@\\#\\+");
}

BOOST_AUTO_TEST_CASE(format_cuts_at_the_given_length)
{
    char buffer[32];
    std::memset(buffer, 'x', sizeof(buffer));
    const std::string body(100, 'b');
    const int32_t needed = formatInterComAddress(buffer, 20, "A", "S", body.c_str());
    BOOST_TEST(needed == 6 + 1 + 1 + 100);
    BOOST_TEST(std::string(buffer) == std::string("\\@A\\#S\\+") + std::string(11, 'b'));
    // Nothing past the given length is touched.
    for (int i = 20; i < 32; ++i)
        BOOST_TEST(buffer[i] == 'x');
}

struct SplitCase {
    const char* name;
    std::string text;
    int32_t count;
    std::vector<std::string> addressees;
    std::string subject;
    std::string body;
};

std::ostream& operator<<(std::ostream& out, const SplitCase& c)
{
    return out << c.name;
}

const std::string kLongName(100, 'n');

const SplitCase kSplitCases[] = {
    { "plain", message("AudioMan,Preferences", "lock Parameter", "12"), 2,
        { "AudioMan", "Preferences" }, "lock Parameter", "12" },
    { "no markers", "just some text", 0, {}, "", "just some text" },
    { "text before the first marker", "lead\\@A\\#S", 1, { "A" }, "S", "lead" },
    { "body marker starts the body again", "lead\\@A\\#S\\+B", 1, { "A" }, "S", "B" },
    { "empty fields", "\\@\\#\\+", 1, { "" }, "", "" },
    { "comma outside the addressees", message("A", "x,y", "1,2"), 1, { "A" }, "x,y", "1,2" },
    { "lone backslash", message("A", "s\\", "b\\x"), 1, { "A" }, "s\\", "b\\x" },
    { "second addressee marker", "\\@A\\@B\\#S\\+B", 2, { "A", "B" }, "S", "B" },
    { "twenty addressees",
        message("a0,a1,a2,a3,a4,a5,a6,a7,a8,a9,a10,a11,a12,a13,a14,a15,a16,"
                "a17,a18,a19",
            "S", "B"),
        8, { "a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7" }, "S", "B" },
    { "hundred-character names", message(kLongName + "," + kLongName, "S", "B"), 2,
        { std::string(31, 'n'), std::string(31, 'n') }, "S", "B" },
    { "long subject", message("A", std::string(100, 's'), "B"), 1, { "A" }, std::string(31, 's'),
        "B" },
    { "long body", message("A", "S", std::string(1000, 'b')), 1, { "A" }, "S",
        std::string(63, 'b') },
};

BOOST_DATA_TEST_CASE(split_is_bounded, bdata::make(kSplitCases), c)
{
    KT_InterComAddress address;
    std::memset(&address, 'z', sizeof(address));
    // Guard bytes behind the body show any write past its capacity.
    char body[64 + 16];
    std::memset(body, 'g', sizeof(body));
    const int32_t count
        = parseInterComAddress(address, body, 64, c.text.c_str(), int32_t(c.text.size()));
    BOOST_TEST(count == c.count);
    for (int32_t i = 0; i < int32_t(c.addressees.size()); ++i)
        BOOST_TEST(std::string(address.addressees[i]) == c.addressees[size_t(i)]);
    for (int32_t i = count; i < InterCom_MAX_ADDRESSES; ++i)
        BOOST_TEST(address.addressees[i][0] == '\0');
    BOOST_TEST(std::string(address.subject) == c.subject);
    BOOST_TEST(std::string(body) == c.body);
    for (size_t i = 64; i < sizeof(body); ++i)
        BOOST_TEST(body[i] == 'g');
}

BOOST_AUTO_TEST_CASE(split_stops_at_the_given_length)
{
    const std::string text = message("A", "Subject", "Body");
    KT_InterComAddress address;
    char body[32];
    // "\@A\#Sub": the split ends inside the subject.
    BOOST_TEST(parseInterComAddress(address, body, sizeof(body), text.c_str(), 8) == 1);
    BOOST_TEST(std::string(address.subject) == "Sub");
    BOOST_TEST(std::string(body).empty());
}

BOOST_AUTO_TEST_CASE(class_names_give_their_bits)
{
    BOOST_TEST(KT_interComClassBit("AudioMan") == 0x1);
    BOOST_TEST(KT_interComClassBit("AudioMetaProcess") == 0x8);
    BOOST_TEST(KT_interComClassBit("ViewMan") == 0x100);
    BOOST_TEST(KT_interComClassBit("ViewSceneObject") == 0x8000);
    BOOST_TEST(KT_interComClassBit("Preferences") == 0);
    BOOST_TEST(KT_interComClassBit("audioman") == 0);
    BOOST_TEST(KT_interComClassBit("") == 0);
    BOOST_TEST(kInterComClassNames[16][0] == '\0');
    // The table agrees with the object classes' own names.
    for (int32_t i = 0; i < 16; ++i)
        BOOST_TEST(std::string(kInterComClassNames[i]) == KT_getClassFlagName(1 << i));
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(InterComObject)

BOOST_AUTO_TEST_CASE(construction_needs_room_for_a_whole_message)
{
    InterComRig rig;
    const std::string expected = "\"inMaxMessageLength > ( InterCom_MAX_ADDRESSES * "
                                 "InterCom_ADDRESSEE_LENGTH + InterCom_SUBJECT_LENGTH + 128 )\"";
    BOOST_CHECK_EXCEPTION(
        KT_InterComObject(&rig.audioMan, "iCom2", 64, 416), const char*, [&](const char* m) {
            const std::string text(m);
            return text.rfind("Assert failed at KantilFrame/KT_InterCom line ", 0) == 0
                && text.size() > expected.size()
                && text.compare(text.size() - expected.size(), expected.size(), expected) == 0;
        });
    KT_InterComObject smallest(&rig.audioMan, "iCom2", 2, 417);
    BOOST_TEST(smallest.getMaxMessageLength() == 417);
    // The audio manager still knows its own object.
    BOOST_TEST(rig.audioMan.getInterCom() == rig.interCom);
}

BOOST_AUTO_TEST_CASE(parameters_follow_the_object_limits)
{
    InterComRig rig;
    BOOST_TEST(rig.interCom->getFlags() == (KT_TYPE_AudioObject | 0x108));
    BOOST_TEST(rig.interCom->getShortName() == std::string("iCom"));
    const ParameterInfo& msg = rig.paraMan->getInfos()[rig.global(0)];
    const ParameterInfo& transmit = rig.paraMan->getInfos()[rig.global(1)];
    const ParameterInfo& queued = rig.paraMan->getInfos()[rig.global(2)];
    BOOST_TEST(std::string(msg.shortName) == "iMSG");
    BOOST_TEST(std::string(msg.longName) == "intercom MSG");
    BOOST_TEST(msg.type == 0x604);
    BOOST_TEST(msg.maxValue == 511.f);
    BOOST_TEST(msg.flags == 0x8001180);
    BOOST_TEST(std::string(transmit.shortName) == "iMSGt");
    BOOST_TEST(transmit.flags == 0x8000180);
    BOOST_TEST(std::string(queued.shortName) == "MSGqd");
    BOOST_TEST(std::string(queued.longName) == "messages queued");
    BOOST_TEST(queued.type == 3);
    BOOST_TEST(queued.maxValue == 64.f);
    BOOST_TEST(rig.interCom->getVoiceMemorySize() == 0);
    BOOST_TEST(rig.interCom->getSharedMemorySize() == 0);
}

BOOST_AUTO_TEST_CASE(class_name_reaches_every_flagged_object)
{
    InterComRig rig;
    BOOST_TEST((rig.paraMan->getFlags() & KT_TYPE_AudioMetaProcess) != 0);
    rig.write(message("AudioMetaProcess", "lock Parameter", "12").c_str());
    BOOST_CHECK(rig.meta->interCom == (Records { { "lock Parameter", "12" } }));
    BOOST_TEST(rig.filter->interCom.empty());
    BOOST_TEST(rig.audioMan.interCom.empty());
    // Nothing is kept after the delivery.
    BOOST_TEST(rig.interCom->getCurrentSubject() == nullptr);
    BOOST_TEST(rig.interCom->getCurrentBody() == nullptr);
}

BOOST_AUTO_TEST_CASE(audio_manager_by_class_and_preferences_by_name)
{
    InterComRig rig;
    ZarnTest::PreferencesProbe preferences;
    rig.audioMan.services().setPreferencesReceiver(&preferences);
    LogCapture log;
    rig.write(
        message("AudioMan,Preferences", "COM_SET_AUDIO_PREF", "SmoothMidiCtrls:SMOOTH").c_str());
    const Records expected { { "COM_SET_AUDIO_PREF", "SmoothMidiCtrls:SMOOTH" } };
    BOOST_CHECK(rig.audioMan.interCom == expected);
    BOOST_CHECK(preferences.received == expected);
    BOOST_TEST(preferences.interCom == rig.interCom);
    BOOST_TEST(preferences.provider == static_cast<KT_IParameterProvider*>(&rig.audioMan));
    BOOST_TEST(!log.contains(kNotFound));
    rig.audioMan.services().setPreferencesReceiver(nullptr);
}

BOOST_AUTO_TEST_CASE(preferences_without_receiver_is_not_found)
{
    InterComRig rig;
    LogCapture log;
    rig.write(message("Preferences", "ADD_MIDI_ASSIGN", "x").c_str());
    BOOST_TEST(countOf(log.text(), std::string(kNotFound) + "\"Preferences\"") == 1u);
}

BOOST_AUTO_TEST_CASE(module_names_reach_their_module)
{
    InterComRig rig;
    rig.write(message("VCF1", "hello", "world").c_str());
    BOOST_CHECK(rig.filter->interCom == (Records { { "hello", "world" } }));
    BOOST_TEST(rig.meta->interCom.empty());
}

BOOST_AUTO_TEST_CASE(unknown_addressee_is_logged_once_and_the_others_are_served)
{
    InterComRig rig;
    LogCapture log;
    rig.write(message("Nobody,VCF1,AudioMetaProcess", "s", "b").c_str());
    BOOST_TEST(countOf(log.text(), std::string(kNotFound) + "\"Nobody\"") == 1u);
    BOOST_TEST(countOf(log.text(), kNotFound) == 1u);
    BOOST_CHECK(rig.filter->interCom == (Records { { "s", "b" } }));
    BOOST_CHECK(rig.meta->interCom == (Records { { "s", "b" } }));
}

BOOST_AUTO_TEST_CASE(text_without_markers_reaches_nobody)
{
    InterComRig rig;
    LogCapture log;
    rig.write("AudioMan VCF1 AudioMetaProcess");
    BOOST_TEST(rig.audioMan.interCom.empty());
    BOOST_TEST(rig.meta->interCom.empty());
    BOOST_TEST(rig.filter->interCom.empty());
    BOOST_TEST(!log.contains(kNotFound));
}

BOOST_AUTO_TEST_CASE(only_eight_addressees_are_served)
{
    InterComRig rig;
    LogCapture log;
    std::string list;
    for (int i = 0; i < 19; ++i)
        list += "Nobody" + std::to_string(i) + ",";
    list += "VCF1"; // the twentieth
    rig.write(message(list, "s", "b").c_str());
    BOOST_TEST(countOf(log.text(), kNotFound) == 8u);
    BOOST_TEST(!log.contains("\"Nobody8\""));
    BOOST_TEST(rig.filter->interCom.empty());
}

BOOST_AUTO_TEST_CASE(long_names_are_cut_and_long_bodies_stay_in_the_slot)
{
    InterComRig rig;
    LogCapture log;
    const std::string longName = "VCF1" + std::string(96, 'x');
    rig.interCom->setParameterComplex(0, message(longName, "s", "b").c_str(), 0);
    BOOST_TEST(log.contains(std::string(kNotFound) + "\"VCF1" + std::string(27, 'x') + "\""));

    const std::string body(2000, 'b');
    const std::string text = message("VCF1", "s", body);
    rig.interCom->setParameterComplex(0, text.c_str(), int32_t(text.size()));
    BOOST_TEST(rig.filter->interCom.size() == 1u);
    // The split takes at most one slot of text.
    BOOST_TEST(rig.filter->interCom[0].second == std::string(512 - 11, 'b'));
}

BOOST_AUTO_TEST_CASE(empty_queue_gives_nothing)
{
    InterComRig rig;
    BOOST_TEST(rig.queued() == 0.f);
    BOOST_TEST(rig.fetch() == "<null>");
    BOOST_TEST(rig.interCom->getParameterData(0) == nullptr);
    BOOST_TEST(rig.interCom->getParameterData(2) == nullptr);
}

BOOST_AUTO_TEST_CASE(messages_come_back_in_order)
{
    InterComRig rig;
    rig.audioMan.services().messageToInterCom("ViewMan", "COM_LATENCY_EMERGENCY", "reset");
    rig.interCom->queueMessage("MidiLearnPane", "MIDI_ASSIGN_MAP_CHANGED", "3");
    BOOST_TEST(rig.queued() == 2.f);
    BOOST_TEST(rig.fetch() == "\\@ViewMan\\#COM_LATENCY_EMERGENCY\\+reset");
    BOOST_TEST(rig.queued() == 1.f);
    BOOST_TEST(rig.fetch() == "\\@MidiLearnPane\\#MIDI_ASSIGN_MAP_CHANGED\\+3");
    BOOST_TEST(rig.queued() == 0.f);
    BOOST_TEST(rig.fetch() == "<null>");
}

BOOST_AUTO_TEST_CASE(full_queue_drops_the_oldest)
{
    InterComRig rig;
    LogCapture log;
    for (int i = 1; i <= 64; ++i)
        rig.interCom->queueMessage("ViewMan", "n", std::to_string(i).c_str());
    BOOST_TEST(!log.contains("numMessagesQueued >= maxNumMessages"));
    rig.interCom->queueMessage("ViewMan", "n", "65");
    BOOST_TEST(countOf(log.text(), "numMessagesQueued >= maxNumMessages") == 1u);
    BOOST_TEST(rig.queued() == 64.f);
    for (int i = 2; i <= 65; ++i)
        BOOST_TEST(rig.fetch() == message("ViewMan", "n", std::to_string(i)));
    BOOST_TEST(rig.fetch() == "<null>");
    BOOST_TEST(rig.queued() == 0.f);
}

BOOST_AUTO_TEST_CASE(overlong_message_is_cut_at_its_slot)
{
    InterComRig rig;
    LogCapture log;
    // Fill every slot with a known text first, so that a spill into a neighbour would show.
    for (int i = 0; i < 64; ++i)
        rig.interCom->queueMessage("A", "s", "old");
    drain(rig);
    const std::string body(3000, 'b');
    rig.interCom->queueMessage("ViewMan", "s", body.c_str());
    rig.interCom->queueMessage("ViewMan", "s", "next");
    const std::string first = rig.fetch();
    BOOST_TEST(first.size() == 511u);
    BOOST_TEST(first == (message("ViewMan", "s", body)).substr(0, 511));
    BOOST_TEST(rig.fetch() == message("ViewMan", "s", "next"));
    // The slot after the two is untouched.
    char* ring = rig.interCom->mRing;
    const int32_t after = rig.interCom->mWriteIndex + 1;
    BOOST_TEST(std::string(ring + size_t(after) * 512) == message("A", "s", "old"));
    BOOST_TEST(log.contains("KT_InterComObject::queueMessage message of 3014 bytes cut to 511"));
}

BOOST_AUTO_TEST_CASE(audio_manager_without_intercom_logs)
{
    ZarnTest::InterComAudioMan audioMan;
    LogCapture log;
    audioMan.services().messageToInterCom("ViewMan", "s", "b");
    BOOST_TEST(!audioMan.services().messageToInterComRealTime("ViewMan", "s", "b"));
    BOOST_TEST(
        countOf(log.text(), "KT_AudioMan::messageToInterCom can't send InterCom is NULL") == 2u);
}

BOOST_AUTO_TEST_CASE(intercom_object_leaves_the_audio_manager_when_deleted)
{
    ZarnTest::InterComAudioMan audioMan;
    KT_InterComObject* interCom = audioMan.services().createInterCom();
    BOOST_TEST(audioMan.getInterCom() == interCom);
    delete interCom;
    BOOST_TEST(audioMan.getInterCom() == nullptr);
}

BOOST_AUTO_TEST_CASE(real_time_queueing_never_waits_for_the_poll)
{
    InterComRig rig;
    LogCapture log;
    bool queued = true;
    {
        // The editor's poll holds the mutex while the audio thread queues.
        std::lock_guard<std::mutex> poll(KT_InterComObject::getMutex());
        std::thread audio([&] {
            queued = rig.audioMan.services().messageToInterComRealTime("ViewMan", "s", "b");
        });
        audio.join();
    }
    BOOST_TEST(!queued);
    BOOST_TEST(rig.queued() == 0.f);
    BOOST_TEST(
        log.contains("KT_InterComObject::queueMessageRealTime queue busy, message dropped: s"));
    BOOST_TEST(rig.audioMan.services().messageToInterComRealTime("ViewMan", "s", "b"));
    BOOST_TEST(rig.fetch() == message("ViewMan", "s", "b"));
}

BOOST_AUTO_TEST_CASE(two_threads_queue_whole_messages)
{
    InterComRig rig;
    auto writer = [&](const char* who) {
        for (int i = 0; i < 32; ++i)
            rig.interCom->queueMessage(who, "n", std::to_string(i).c_str());
    };
    std::thread a(writer, "A");
    std::thread b(writer, "B");
    a.join();
    b.join();
    BOOST_TEST(rig.queued() == 64.f);
    std::set<std::string> seen;
    int lastA = -1;
    int lastB = -1;
    for (int i = 0; i < 64; ++i) {
        const std::string text = rig.fetch();
        KT_InterComAddress address;
        char body[64];
        BOOST_TEST(parseInterComAddress(address, body, sizeof(body), text.c_str(), 512) == 1);
        const int n = std::stoi(body);
        int& last = address.addressees[0][0] == 'A' ? lastA : lastB;
        BOOST_TEST(n == last + 1); // each writer's messages stay in order
        last = n;
        seen.insert(text);
    }
    BOOST_TEST(seen.size() == 64u);
    BOOST_TEST(lastA == 31);
    BOOST_TEST(lastB == 31);
}

BOOST_AUTO_TEST_CASE(take_next_message_copies_within_the_buffer)
{
    InterComRig rig;
    rig.interCom->queueMessage("ViewMan", "subject", "body");
    char small[10];
    BOOST_TEST(rig.interCom->takeNextMessage(small, sizeof(small)));
    BOOST_TEST(std::string(small) == "\\@ViewMan");
    BOOST_TEST(!rig.interCom->takeNextMessage(small, sizeof(small)));
}

BOOST_AUTO_TEST_SUITE_END()
