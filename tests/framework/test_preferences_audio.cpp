#include <boost/test/data/monomorphic.hpp>
#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KT_Files/KT_Filesystem.h"
#include "KT_Files/KT_PlatformFilesystem.h"
#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_AudioServices.h"
#include "tests/framework/TableProvider.h"
#include "KantilFrame/Midi/KT_MidiCCNames.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "ObjectLibrary/KT_PreferencesAudio.h"
#include "ObjectLibrary/KT_PreferencesDescriptors.h"
#include "ObjectLibrary/KT_PreferencesView.h"
#include "tests/framework/InterComRig.h"
#include "tests/framework/PreferencesTestSupport.h"
#include "tests/support/TestLog.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <latch>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace bdata = boost::unit_test::data;
namespace stdfs = std::filesystem;
using ZarnTest::LogCapture;

namespace {

/** The product's object for one test, destroyed at its end. */
struct AudioPrefs {
    explicit AudioPrefs(const char* product, bool hasControlAB = true)
        : prefs(
            KT_PreferencesAudio::getInstance(KT_PreferencesProduct("k-vz", product), hasControlAB))
    {
        BOOST_REQUIRE(prefs != nullptr);
    }
    ~AudioPrefs() { KT_PreferencesAudio::destroy(prefs); }
    AudioPrefs(const AudioPrefs&) = delete;
    AudioPrefs& operator=(const AudioPrefs&) = delete;
    KT_PreferencesAudio* operator->() const { return prefs; }

    KT_PreferencesAudio* prefs;
};

std::string valueOf(KT_PreferencesAudio* prefs, const char* key)
{
    const AudioPrefEnum* item = prefs->findPreference(key);
    return item != nullptr ? item->getName() : "<none>";
}

std::vector<std::string> keysOf(KT_PreferencesAudio* prefs)
{
    std::vector<std::string> keys;
    for (const AudioPrefEnum* item : prefs->getItems())
        keys.emplace_back(item->getKey());
    return keys;
}

struct DefaultCase {
    const char* key;
    const char* name;
    int32_t value;
    int32_t option;
};

std::ostream& operator<<(std::ostream& out, const DefaultCase& c)
{
    return out << c.key;
}

const DefaultCase kDefaults[] = {
    { "SmoothMidiCtrls", "LIGHT", 1, 4 },
    { "BaseLatencyBuffer16", "YES", 1, 1 },
    { "Control A Default", "CC 2 Breath", 2, -1 },
    { "Control B Default", "CC 11 Expression", 11, -1 },
    { "Auto Tag Features", "never", 0, -1 },
    { "NKS Auto Map", "NO", 0, -1 },
    { "NKS Colour Fit", "NO", 0, -1 },
};

/** Every member name and value of each item of a product with Control A and B. */
struct MemberCase {
    const char* key;
    const char* name;
    int32_t value;
};

std::ostream& operator<<(std::ostream& out, const MemberCase& c)
{
    return out << c.key << "=" << c.name;
}

const MemberCase kMembers[] = {
    { "SmoothMidiCtrls", "OFF", 0 },
    { "SmoothMidiCtrls", "LIGHT", 1 },
    { "SmoothMidiCtrls", "SMOOTH", 2 },
    { "BaseLatencyBuffer16", "NO", 0 },
    { "BaseLatencyBuffer16", "YES", 1 },
    { "Control A Default", "none", 0 },
    { "Control A Default", "CC 1 Mod Wheel", 1 },
    { "Control A Default", "CC 74 Sound 5", 74 },
    { "Control A Default", "CC 119", 119 },
    { "Control B Default", "none", 0 },
    { "Control B Default", "CC 64 Sustain", 64 },
    { "Auto Tag Features", "never", 0 },
    { "Auto Tag Features", "on load", 1 },
    { "Auto Tag Features", "if empty", 2 },
    { "NKS Auto Map", "NO", 0 },
    { "NKS Auto Map", "YES", 1 },
    { "NKS Colour Fit", "NO", 0 },
    { "NKS Colour Fit", "YES", 1 },
};

/** An audio manager that records its preference-changed hook. */
class HookAudioMan : public KT_AudioMan {
public:
    HookAudioMan()
        : KT_AudioMan(nullptr, 2, 0)
    {
    }
    void preferenceChanged(const char* key, const char* value) override
    {
        changes.emplace_back(std::string(key) + "=" + value);
    }
    std::vector<std::string> changes;
};

/** An audio object that records the object messages it gets. */
class PrefsMessageProbe : public KT_Object {
public:
    explicit PrefsMessageProbe(KT_ObjectHost* host)
    {
        mFlags = KT_TYPE_AudioObject;
        setHost(host);
    }
    ~PrefsMessageProbe() override { setHost(nullptr); }
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override
    {
        codes.push_back(code);
    }
    std::vector<int32_t> codes;
};

/** Module "VCF1" (ID 1) with the parameters "Cutoff" and "Reso". */
class PrefsAssignProvider : public ZarnTest::TableProvider {
public:
    PrefsAssignProvider()
    {
        addModule("VCF1", "Filter", 1);
        addParameter(1, "Cutoff", "Cutoff");
        addParameter(1, "Reso", "Reso");
    }
};

/** A folder of the test home mounted at "/support". */
struct SupportMount {
    explicit SupportMount(const std::string& name)
        : folder(ZarnTest::home() + "/" + name)
        , filesystem(KT_Filesystem::create())
    {
        stdfs::remove_all(folder);
        stdfs::create_directories(folder);
        filesystem->mount("/support", std::make_shared<KT_PlatformFilesystem>(folder));
    }
    std::string read(const std::string& product) const
    {
        std::ifstream in(folder + "/com.k-vz." + product + ".midiassign.txt", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string folder;
    std::shared_ptr<KT_Filesystem> filesystem;
};

} // namespace

// ---- values, defaults and look-ups --------------------------------------------------------------

BOOST_AUTO_TEST_SUITE(AudioPreferencesValues)

BOOST_DATA_TEST_CASE(FreshProductHasTheDefaults, bdata::make(kDefaults), c)
{
    AudioPrefs prefs("PA_Defaults");
    const AudioPrefEnum* item = prefs->findPreference(c.key);
    BOOST_REQUIRE(item != nullptr);
    BOOST_TEST(item->getName() == c.name);
    BOOST_TEST(item->getValue() == c.value);
    BOOST_TEST(item->getOptionIndex() == c.option);
    BOOST_TEST(std::string(item->getKey()) == c.key);
}

BOOST_AUTO_TEST_CASE(ItemOrderFollowsTheControlSources)
{
    AudioPrefs withAB("PA_OrderAB", true);
    const std::vector<std::string> ab { "SmoothMidiCtrls", "BaseLatencyBuffer16",
        "Control A Default", "Control B Default", "Auto Tag Features", "NKS Auto Map",
        "NKS Colour Fit" };
    BOOST_TEST(keysOf(withAB.prefs) == ab, boost::test_tools::per_element());

    AudioPrefs withoutAB("PA_OrderRT", false);
    const std::vector<std::string> rt { "SmoothMidiCtrls", "BaseLatencyBuffer16",
        "RT Latency Compensation", "Auto Tag Features", "NKS Auto Map", "NKS Colour Fit" };
    BOOST_TEST(keysOf(withoutAB.prefs) == rt, boost::test_tools::per_element());
    BOOST_TEST(valueOf(withoutAB.prefs, "RT Latency Compensation") == "NO");
    BOOST_TEST(withoutAB->findPreference("Control A Default") == nullptr);
    BOOST_TEST(withoutAB->setPreference("Control A Default", "none") == nullptr);
}

BOOST_DATA_TEST_CASE(SetPreferenceTakesEveryMember, bdata::make(kMembers), c)
{
    AudioPrefs prefs("PA_Members");
    const AudioPrefEnum* item = prefs->setPreference(c.key, c.name);
    BOOST_REQUIRE(item != nullptr);
    BOOST_TEST(item->getName() == c.name);
    BOOST_TEST(item->getValue() == c.value);
    BOOST_TEST(prefs->findPreference(c.key) == item);
}

BOOST_AUTO_TEST_CASE(UnknownKeysAndValuesKeepTheValue)
{
    AudioPrefs prefs("PA_Unknown");
    {
        LogCapture log;
        BOOST_TEST(prefs->setPreference("SmoothMidiCtrls", "smooth") == nullptr);
        BOOST_TEST(log.contains(
            "KT_AudioMan::setPreference called but didn't find matching preference value for "
            "\"smooth\""));
        BOOST_TEST(valueOf(prefs.prefs, "SmoothMidiCtrls") == "LIGHT");
    }
    BOOST_TEST(prefs->setPreference("No Such Key", "YES") == nullptr);
    BOOST_TEST(prefs->setPreference(nullptr, "YES") == nullptr);
    BOOST_TEST(prefs->setPreference("NKS Auto Map", nullptr) == nullptr);
    BOOST_TEST(prefs->findPreference("No Such Key") == nullptr);
    // Values that exist only for other preferences.
    BOOST_TEST(prefs->setPreference("BaseLatencyBuffer16", "LIGHT") == nullptr);
    BOOST_TEST(valueOf(prefs.prefs, "BaseLatencyBuffer16") == "YES");
}

BOOST_AUTO_TEST_CASE(ControllerDefaultsAgreeWithTheOptionList)
{
    AudioPrefs prefs("PA_Controllers");
    const KT_ValueText* options = KT_getControllerOptions();
    const auto& names = getMidiCCNames();
    for (const auto& members : { ControlADefaultCC::members(), ControlBDefaultCC::members() }) {
        BOOST_REQUIRE_EQUAL(members.size(), size_t(kControllerOptionCount));
        for (size_t i = 0; i < members.size(); ++i) {
            BOOST_TEST(members[i]->getName() == options[i].text);
            const int32_t expected = i == 0 ? 0 : names[i - 1].number;
            BOOST_TEST(static_cast<const AudioPrefEnum*>(members[i])->getValue() == expected);
        }
    }
    // The descriptor's default names a member.
    const PreferenceDescriptor* a = KT_findPreferenceDescriptor("AudioPrefs", "Control A Default");
    BOOST_REQUIRE(a != nullptr);
    BOOST_TEST(prefs->setPreference("Control A Default", a->getDefaultValue()) != nullptr);

    for (const char* key : { "Control A Default", "Control B Default" }) {
        for (const char* none : { "none", "None" }) {
            const AudioPrefEnum* item = prefs->setPreference(key, "CC 7 Volume");
            BOOST_REQUIRE(item != nullptr);
            item = prefs->setPreference(key, none);
            BOOST_REQUIRE(item != nullptr);
            BOOST_TEST(item->getName() == "none");
            BOOST_TEST(item->getValue() == 0);
        }
        BOOST_TEST(prefs->setPreference(key, "NONE") == nullptr);
    }
}

BOOST_AUTO_TEST_CASE(SetPreferenceByKeyWritesKeyColonValue)
{
    AudioPrefs prefs("PA_ByKey");
    char text[KT_PreferencesAudio::kTextBytes];
    BOOST_TEST(prefs->setPreferenceByKey(text, "BaseLatencyBuffer16"));
    BOOST_TEST(std::string(text) == "BaseLatencyBuffer16:YES");
    BOOST_TEST(prefs->setPreferenceByKey(text, "Control B Default"));
    BOOST_TEST(std::string(text) == "Control B Default:CC 11 Expression");
    BOOST_TEST(!prefs->setPreferenceByKey(text, "Nope"));
    BOOST_TEST(std::string(text).empty());
}

BOOST_AUTO_TEST_SUITE_END()

// ---- InterCom texts
// ---------------------------------------------------------------------------------

namespace {

struct DecodeCase {
    std::string text;
    bool ok;
    std::string key;
    std::string value;
};

std::ostream& operator<<(std::ostream& out, const DecodeCase& c)
{
    return out << "\"" << c.text.substr(0, 40) << "\"";
}

const DecodeCase kDecodeCases[] = {
    { "SmoothMidiCtrls:SMOOTH", true, "SmoothMidiCtrls", "SMOOTH" },
    { "a:b:c", true, "a", "b:c" },
    { ":YES", true, "", "YES" },
    { "Key:", true, "Key", "" },
    { "Control A Default:CC 2 Breath", true, "Control A Default", "CC 2 Breath" },
    { "no delimiter", false, "", "" },
    { "", false, "", "" },
    // Parts longer than the 128-byte texts are cut, never written past them.
    { std::string(300, 'k') + ":" + std::string(300, 'v'), true, std::string(127, 'k'),
        std::string(127, 'v') },
};

} // namespace

BOOST_AUTO_TEST_SUITE(AudioPreferencesDecoding)

BOOST_DATA_TEST_CASE(DecodeIntercomMessageSplitsAtTheFirstColon, bdata::make(kDecodeCases), c)
{
    char key[KT_PreferencesAudio::kTextBytes];
    char value[KT_PreferencesAudio::kTextBytes];
    std::memset(key, 'x', sizeof key);
    std::memset(value, 'x', sizeof value);
    LogCapture log;
    BOOST_TEST(KT_PreferencesAudio::decodeIntercomMessage(c.text.c_str(), key, value) == c.ok);
    BOOST_TEST(std::string(key) == c.key);
    BOOST_TEST(std::string(value) == c.value);
    BOOST_TEST(log.contains("error: KT_PreferencesAudio::decodeIntercomMessage no delimiter ':' "
                            "found")
        == !c.ok);

    LogCapture stateLog;
    BOOST_TEST(
        KT_PreferencesAudio::decodeAudioPreferenceStateIntercomMessage(c.text.c_str(), key, value)
        == c.ok);
    BOOST_TEST(std::string(key) == c.key);
    BOOST_TEST(std::string(value) == c.value);
    BOOST_TEST(stateLog.contains("error: KT_PreferencesAudio::"
                                 "decodeAudioPreferenceStateIntercomMessage no delimiter ':' found")
        == !c.ok);
}

BOOST_AUTO_TEST_CASE(NullTextIsNoMessage)
{
    char key[KT_PreferencesAudio::kTextBytes];
    char value[KT_PreferencesAudio::kTextBytes];
    BOOST_TEST(!KT_PreferencesAudio::decodeIntercomMessage(nullptr, key, value));
    BOOST_TEST(key[0] == '\0');
    BOOST_TEST(value[0] == '\0');
}

BOOST_AUTO_TEST_SUITE_END()

// ---- the audio manager
// ------------------------------------------------------------------------------

BOOST_AUTO_TEST_SUITE(AudioPreferencesAudioMan)

BOOST_AUTO_TEST_CASE(OptionItemsReachTheOptionsAndTheRenderRecord)
{
    AudioPrefs prefs("PA_Options");
    HookAudioMan audioMan;
    KT_RenderIO io {};
    io.mControllerSmoothing = 2;
    audioMan.setIORecord(&io);
    audioMan.services().setAudioPreferences(prefs.prefs);
    BOOST_TEST(audioMan.getPreferencesReceiver() == prefs.prefs);

    audioMan.setPreference("SmoothMidiCtrls", "OFF");
    BOOST_TEST(audioMan.getOption(4) == 0);
    BOOST_TEST(io.mControllerSmoothing == 0);
    audioMan.setPreference("SmoothMidiCtrls", "SMOOTH");
    BOOST_TEST(audioMan.getOption(4) == 2);
    BOOST_TEST(io.mControllerSmoothing == 2);

    audioMan.setPreference("BaseLatencyBuffer16", "YES");
    BOOST_TEST(audioMan.getOption(1) == 1);
    audioMan.setPreference("BaseLatencyBuffer16", "NO");
    BOOST_TEST(audioMan.getOption(1) == 0);

    // Items without an option index leave every option alone.
    audioMan.setPreference("Auto Tag Features", "if empty");
    audioMan.setPreference("Control A Default", "CC 1 Mod Wheel");
    for (int32_t i = 0; i < 16; ++i)
        if (i != 1 && i != 4)
            BOOST_TEST(audioMan.getOption(i) == 0);

    const std::vector<std::string> changes { "SmoothMidiCtrls=OFF", "SmoothMidiCtrls=SMOOTH",
        "BaseLatencyBuffer16=YES", "BaseLatencyBuffer16=NO", "Auto Tag Features=if empty",
        "Control A Default=CC 1 Mod Wheel" };
    BOOST_TEST(audioMan.changes == changes, boost::test_tools::per_element());

    int32_t value = -1;
    BOOST_TEST(audioMan.findAudioPreferenceValue("Control A Default", &value));
    BOOST_TEST(value == 1);
    BOOST_TEST(audioMan.findAudioPreferenceValue("Control B Default", &value));
    BOOST_TEST(value == 11);
    BOOST_TEST(!audioMan.findAudioPreferenceValue("No Such Key", &value));
    BOOST_TEST(
        audioMan.services().findAudioPreference("Auto Tag Features")->getName() == "if empty");
    audioMan.services().setAudioPreferences(nullptr);
}

struct MissCase {
    const char* key;
    const char* value;
};

std::ostream& operator<<(std::ostream& out, const MissCase& c)
{
    return out << c.key << "=" << c.value;
}

const MissCase kMisses[] = {
    { "SmoothMidiCtrls", "smooth" },
    { "Unknown Key", "YES" },
    { "BaseLatencyBuffer16", "" },
};

BOOST_DATA_TEST_CASE(UnmatchedPreferencesLogBothLines, bdata::make(kMisses), c)
{
    AudioPrefs prefs("PA_Misses");
    HookAudioMan audioMan;
    audioMan.services().setAudioPreferences(prefs.prefs);
    LogCapture log;
    audioMan.setPreference(c.key, c.value);
    BOOST_TEST(log.contains(std::string("KT_AudioMan::setPreference called but didn't find "
                                        "matching preference value for \"")
        + c.value + "\""));
    BOOST_TEST(log.contains(
        std::string("KT_AudioMan setPreference called but didn't find matching preference for \"")
        + c.key + "\""));
    BOOST_TEST(audioMan.changes.empty());
    BOOST_TEST(audioMan.getOption(4) == 0);
    BOOST_TEST(valueOf(prefs.prefs, "SmoothMidiCtrls") == "LIGHT");
    audioMan.services().setAudioPreferences(nullptr);
}

BOOST_AUTO_TEST_CASE(WithoutPreferencesNothingMatches)
{
    HookAudioMan audioMan;
    LogCapture log;
    audioMan.setPreference("SmoothMidiCtrls", "SMOOTH");
    BOOST_TEST(log.contains("KT_AudioMan setPreference called but didn't find matching preference "
                            "for \"SmoothMidiCtrls\""));
    BOOST_TEST(audioMan.getOption(4) == 0);
    int32_t value = -1;
    BOOST_TEST(!audioMan.findAudioPreferenceValue("SmoothMidiCtrls", &value));
}

BOOST_AUTO_TEST_SUITE_END()

// ---- InterCom round trips
// ---------------------------------------------------------------------------

namespace {

struct InterComPrefs {
    InterComPrefs()
        : prefs("PA_InterCom")
    {
        rig.audioMan.services().setAudioPreferences(prefs.prefs);
    }
    ~InterComPrefs() { rig.audioMan.services().setAudioPreferences(nullptr); }
    void write(const std::string& subject, const std::string& body, const char* to = "AudioMan")
    {
        rig.write((std::string("\\@") + to + "\\#" + subject + "\\+" + body).c_str());
    }
    AudioPrefs prefs;
    ZarnTest::InterComRig rig;
};

} // namespace

BOOST_FIXTURE_TEST_SUITE(AudioPreferencesInterCom, InterComPrefs)

BOOST_AUTO_TEST_CASE(SetAudioPrefSetsAndTheRequestReportsBack)
{
    write("COM_SET_AUDIO_PREF", "SmoothMidiCtrls:SMOOTH");
    BOOST_TEST(rig.io.mControllerSmoothing == 2);
    BOOST_TEST(rig.audioMan.getOption(4) == 2);
    BOOST_TEST(valueOf(prefs.prefs, "SmoothMidiCtrls") == "SMOOTH");

    write("COM_REQUEST_AUDIO_PREF", "SmoothMidiCtrls");
    BOOST_TEST(rig.queued() == 1.f);
    BOOST_TEST(rig.fetch() == "\\@ViewMan\\#COM_AUDIO_PREF_STATE_REPORT\\+SmoothMidiCtrls:SMOOTH");

    write("COM_REQUEST_AUDIO_PREF", "BaseLatencyBuffer16");
    BOOST_TEST(rig.fetch() == "\\@ViewMan\\#COM_AUDIO_PREF_STATE_REPORT\\+BaseLatencyBuffer16:YES");

    write("COM_SET_AUDIO_PREF", "Control B Default:None");
    write("COM_REQUEST_AUDIO_PREF", "Control B Default");
    BOOST_TEST(rig.fetch() == "\\@ViewMan\\#COM_AUDIO_PREF_STATE_REPORT\\+Control B Default:none");
}

BOOST_AUTO_TEST_CASE(MalformedOrUnknownMessagesChangeNothing)
{
    rig.io.mControllerSmoothing = 1;
    {
        LogCapture log;
        write("COM_SET_AUDIO_PREF", "SmoothMidiCtrls:smooth");
        BOOST_TEST(log.contains("didn't find matching preference value for \"smooth\""));
    }
    {
        LogCapture log;
        write("COM_SET_AUDIO_PREF", "SmoothMidiCtrls SMOOTH");
        BOOST_TEST(log.contains(
            "error: KT_PreferencesAudio::decodeIntercomMessage no delimiter ':' found"));
    }
    BOOST_TEST(rig.io.mControllerSmoothing == 1);
    BOOST_TEST(valueOf(prefs.prefs, "SmoothMidiCtrls") == "LIGHT");
    {
        LogCapture log;
        write("COM_REQUEST_AUDIO_PREF", "Sleepy Default");
        BOOST_TEST(log.contains("KT_AudioMan received INTERCOM_MESSAGE_REQUEST_AUDIO_PREF but "
                                "didn't find matching preference for message: Sleepy Default"));
    }
    BOOST_TEST(rig.queued() == 0.f);
}

BOOST_AUTO_TEST_CASE(PresetChangedViaGuiReachesTheAudioObjects)
{
    PrefsMessageProbe probe(rig.audioMan.getHost());
    write("PRESET_CHANGED_VIA_GUI", "");
    BOOST_TEST(std::count(probe.codes.begin(), probe.codes.end(), 82) == 1);
}

BOOST_AUTO_TEST_CASE(SendUpdateMessageAnnouncesTheMap)
{
    const std::string generation = std::to_string(MidiAssignMap::getMidiAssignMapGeneration());
    prefs->sendUpdateMessage(rig.interCom);
    BOOST_TEST(rig.queued() == 3.f);
    BOOST_TEST(rig.fetch() == "\\@Preferences\\#MIDI_ASSIGN_MAP_CHANGED\\+" + generation);
    BOOST_TEST(rig.fetch() == "\\@MidiLearnPane\\#MIDI_ASSIGN_MAP_CHANGED\\+" + generation);
    BOOST_TEST(rig.fetch() == "\\@MidiAssignMenu\\#MIDI_ASSIGN_MAP_CHANGED\\+" + generation);
    BOOST_TEST(std::count(rig.audioMan.codes.begin(), rig.audioMan.codes.end(), 180) == 1);

    LogCapture log;
    prefs->sendUpdateMessage(nullptr);
    BOOST_TEST(log.contains("KT_PreferencesAudio::sendUpdateMessage: can't send message because "
                            "intercom pointer is NULL!"));
}

BOOST_AUTO_TEST_CASE(PreferencesAddresseeReachesTheObject)
{
    // Without a provider for the rig's parameters the change is refused, but it arrives.
    LogCapture log;
    write("SINGLE_MIDI_ASSIGN_DELETED", "0", "Preferences");
    BOOST_TEST(log.contains("KT_PreferencesAudio::receiveCom 0, SINGLE_MIDI_ASSIGN_DELETED 0"));
}

BOOST_AUTO_TEST_SUITE_END()

// ---- MIDI assignments
// ------------------------------------------------------------------------------

BOOST_AUTO_TEST_SUITE(AudioPreferencesMidiAssign)

BOOST_AUTO_TEST_CASE(MapIsCreatedOnceOnFirstUse)
{
    AudioPrefs prefs("PA_Map");
    MidiAssignMap* map = prefs->getMidiAssign();
    BOOST_REQUIRE(map != nullptr);
    BOOST_TEST(map->getMidiAssignCount() == 0);
    BOOST_TEST(prefs->getMidiAssign() == map);
    KT_MidiAssignOwner* owner = prefs.prefs;
    BOOST_TEST(owner->getMidiAssign() == map);
}

BOOST_AUTO_TEST_CASE(MessagesChangeWriteAndAnnounceTheMap)
{
    AudioPrefs prefs("PA_Edit");
    PrefsAssignProvider provider;
    SupportMount support("pa_edit");
    KT_Filesystem* fs = support.filesystem.get();

    // Without a map nothing can be changed or deleted.
    {
        LogCapture log;
        prefs->receiveCom("SINGLE_MIDI_ASSIGN_CHANGED",
            "0->1:74=VCF1:Cutoff, normal, 0, Continuous7bit, No", nullptr, &provider, fs);
        BOOST_TEST(
            log.contains("error: KT_PreferencesAudio::receiveCom -> wtf are you sending me?"));
    }

    const int32_t before = MidiAssignMap::getMidiAssignMapGeneration();
    prefs->receiveCom("ADD_MIDI_ASSIGN", "1:74=VCF1:Cutoff, normal, 0, Continuous7bit, No", nullptr,
        &provider, fs);
    prefs->receiveCom(
        "ADD_MIDI_ASSIGN", "2:71=VCF1:Reso, normal, 0, Continuous7bit, No", nullptr, &provider, fs);
    MidiAssignMap* map = prefs->getMidiAssign();
    BOOST_REQUIRE_EQUAL(map->getMidiAssignCount(), 2);
    BOOST_TEST(map->getEntries()[0].mController == 74);
    BOOST_TEST(map->getEntries()[1].mParameter == 1);
    BOOST_TEST(MidiAssignMap::getMidiAssignMapGeneration() == before + 2);
    BOOST_TEST(support.read("PA_Edit").find("1:74=VCF1:Cutoff") != std::string::npos);

    prefs->receiveCom("SINGLE_MIDI_ASSIGN_CHANGED",
        "1->3:20=VCF1:Cutoff, fine, 0, Continuous7bit, No", nullptr, &provider, fs);
    BOOST_TEST(map->getEntries()[1].mController == 20);
    BOOST_TEST(map->getEntries()[1].mChannel == 3);
    BOOST_TEST(map->getEntries()[1].mParameter == 0);
    BOOST_TEST(support.read("PA_Edit").find("3:20=VCF1:Cutoff") != std::string::npos);

    prefs->receiveCom("SINGLE_MIDI_ASSIGN_DELETED", "0", nullptr, &provider, fs);
    BOOST_REQUIRE_EQUAL(map->getMidiAssignCount(), 1);
    BOOST_TEST(map->getEntries()[0].mController == 20);
    BOOST_TEST(support.read("PA_Edit").find("1:74=") == std::string::npos);
}

struct BadMessage {
    const char* subject;
    const char* body;
    bool withProvider;
    const char* log;
};

std::ostream& operator<<(std::ostream& out, const BadMessage& c)
{
    return out << c.subject << " \"" << c.body << "\"";
}

const BadMessage kBadMessages[] = {
    { "SINGLE_MIDI_ASSIGN_CHANGED", "0 1:74=VCF1:Cutoff, normal, 0, Continuous7bit, No", true,
        "error: KT_PreferencesAudio::receiveCom no delimiter '->' found" },
    { "SINGLE_MIDI_ASSIGN_CHANGED", "0->1:74=VCF1:Cutoff, normal, 0, Continuous7bit, No", false,
        "error: KT_PreferencesAudio::receiveCom -> no parameter provider set, can't update midi "
        "assign" },
    { "SINGLE_MIDI_ASSIGN_CHANGED", "1->1:74=VCF1:Cutoff, normal, 0, Continuous7bit, No", true,
        "error: KT_PreferencesAudio::receiveCom -> wtf are you sending me?" },
    { "SINGLE_MIDI_ASSIGN_CHANGED", "-1->1:74=VCF1:Cutoff, normal, 0, Continuous7bit, No", true,
        "error: KT_PreferencesAudio::receiveCom -> wtf are you sending me?" },
    { "SINGLE_MIDI_ASSIGN_CHANGED", "x->1:74=VCF1:Cutoff, normal, 0, Continuous7bit, No", true,
        "error: KT_PreferencesAudio::receiveCom -> wtf are you sending me?" },
    { "SINGLE_MIDI_ASSIGN_CHANGED", "0->1:74=XXX1:Cutoff, normal, 0, Continuous7bit, No", true,
        "error: KT_PreferencesAudio::receiveCom -> entry line not parsed" },
    { "ADD_MIDI_ASSIGN", "1:74=VCF1:Cutoff, normal, 0, Continuous7bit, No", false,
        "error: KT_PreferencesAudio::receiveCom -> no parameter provider set, can't update midi "
        "assign" },
    { "ADD_MIDI_ASSIGN", "garbage", true, "KT_PreferencesAudio::receiveCom" },
    { "SINGLE_MIDI_ASSIGN_DELETED", "1", true, "KT_PreferencesAudio::receiveCom" },
    { "SINGLE_MIDI_ASSIGN_DELETED", "0", false, "KT_PreferencesAudio::receiveCom" },
    { "SINGLE_MIDI_ASSIGN_DELETED", "zero", true, "KT_PreferencesAudio::receiveCom" },
    { "SOMETHING_ELSE", "0", true, "KT_PreferencesAudio::receiveCom" },
};

BOOST_DATA_TEST_CASE(MalformedMessagesLeaveMapAndFile, bdata::make(kBadMessages), c)
{
    AudioPrefs prefs("PA_Bad");
    PrefsAssignProvider provider;
    SupportMount support("pa_bad");
    KT_Filesystem* fs = support.filesystem.get();
    prefs->receiveCom("ADD_MIDI_ASSIGN", "1:74=VCF1:Cutoff, normal, 0, Continuous7bit, No", nullptr,
        &provider, fs);
    MidiAssignMap* map = prefs->getMidiAssign();
    BOOST_REQUIRE_EQUAL(map->getMidiAssignCount(), 1);
    const MidiAssignEntry entry = map->getEntries()[0];
    const std::string file = support.read("PA_Bad");
    const int32_t generation = MidiAssignMap::getMidiAssignMapGeneration();

    LogCapture log;
    prefs->receiveCom(c.subject, c.body, nullptr, c.withProvider ? &provider : nullptr, fs);
    BOOST_TEST(log.contains(c.log));
    BOOST_TEST(map->getMidiAssignCount() == 1);
    BOOST_TEST(std::memcmp(&map->getEntries()[0], &entry, sizeof entry) == 0);
    BOOST_TEST(support.read("PA_Bad") == file);
    BOOST_TEST(MidiAssignMap::getMidiAssignMapGeneration() == generation);
}

BOOST_AUTO_TEST_SUITE_END()

// ---- the preferences file
// -----------------------------------------------------------------------------

BOOST_FIXTURE_TEST_SUITE(AudioPreferencesFile, PrefsTest::CleanSupportFolder)

BOOST_AUTO_TEST_CASE(ValuesSavedByTheEditorLoadIntoTheItems)
{
    const KT_PreferencesProduct& product = PrefsTest::zarn();
    KT_PreferencesView* view = KT_PreferencesView::getInstance(product.product);
    BOOST_REQUIRE(view != nullptr);
    view->setPreferenceValue(
        "AudioPrefs", "SmoothMidiCtrls", "SMOOTH", 0, 3, &product, false, false);
    view->setPreferenceValue(
        "AudioPrefs", "BaseLatencyBuffer16", "NO", 0, 3, &product, false, false);
    view->setPreferenceValue(
        "AudioPrefs", "Control A Default", "CC 74 Sound 5", 0, 3, &product, false, false);
    view->setPreferenceValue(
        "AudioPrefs", "Auto Tag Features", "on load", 0, 3, &product, false, false);
    view->setPreferenceValue("AudioPrefs", "NKS Colour Fit", "YES", 0, 3, &product, false, false);
    view->setPreferenceValue("AllViews", "KeyControl", "YES", 0, 1, &product, false, false);
    BOOST_REQUIRE(view->savePreferences(product, "tester"));
    KT_PreferencesView::destroy(view);

    KT_PreferencesAudio* prefs = KT_PreferencesAudio::getInstance(product, true);
    BOOST_REQUIRE(prefs != nullptr);
    BOOST_TEST(prefs->loadPreferences());
    BOOST_TEST(valueOf(prefs, "SmoothMidiCtrls") == "SMOOTH");
    BOOST_TEST(valueOf(prefs, "BaseLatencyBuffer16") == "NO");
    BOOST_TEST(valueOf(prefs, "Control A Default") == "CC 74 Sound 5");
    BOOST_TEST(valueOf(prefs, "Control B Default") == "CC 11 Expression");
    BOOST_TEST(valueOf(prefs, "Auto Tag Features") == "on load");
    BOOST_TEST(valueOf(prefs, "NKS Auto Map") == "NO");
    BOOST_TEST(valueOf(prefs, "NKS Colour Fit") == "YES");
    KT_PreferencesAudio::destroy(prefs);
}

BOOST_AUTO_TEST_CASE(OldSpellingsAndUnknownEntries)
{
    PrefsTest::writeFile(PrefsTest::kPrefsName,
        "V_PROPERTY name='Preference' id='0' value='AudioPrefs:Control A Default:None'\n"
        "V_PROPERTY name='Preference' id='0' value='AudioPrefs:Control B Default:CC 1 Mod Wheel'\n"
        "V_PROPERTY name='Preference' id='0' value='AudioPrefs:SmoothMidiCtrls:Smooth'\n"
        "V_PROPERTY name='Preference' id='0' value='AudioPrefs:Number Of Threads:4'\n"
        "V_PROPERTY name='Preference' id='0' value='AllViews:NKS Auto Map:YES'\n");
    KT_PreferencesAudio* prefs = KT_PreferencesAudio::getInstance(PrefsTest::zarn(), true);
    BOOST_REQUIRE(prefs != nullptr);
    prefs->setPreference("Control A Default", "CC 7 Volume");
    LogCapture log;
    BOOST_TEST(prefs->loadPreferences());
    BOOST_TEST(valueOf(prefs, "Control A Default") == "none");
    BOOST_TEST(valueOf(prefs, "Control B Default") == "CC 1 Mod Wheel");
    BOOST_TEST(valueOf(prefs, "SmoothMidiCtrls") == "LIGHT");
    BOOST_TEST(valueOf(prefs, "NKS Auto Map") == "NO"); // a view section is not the audio's
    BOOST_TEST(log.contains("Warning! AudioPreferenceExtractor::setPreference didn't find "
                            "matching preference value for \"Smooth\""));
    BOOST_TEST(log.contains("Warning! AudioPreferenceExtractor::setPreference didn't find "
                            "matching preference for \"Number Of Threads\""));
    KT_PreferencesAudio::destroy(prefs);
}

BOOST_AUTO_TEST_CASE(NoFileKeepsTheDefaults)
{
    KT_PreferencesAudio* prefs = KT_PreferencesAudio::getInstance(PrefsTest::zarn(), true);
    BOOST_REQUIRE(prefs != nullptr);
    BOOST_TEST(!prefs->loadPreferences());
    BOOST_TEST(valueOf(prefs, "SmoothMidiCtrls") == "LIGHT");
    KT_PreferencesAudio::destroy(prefs);
}

BOOST_AUTO_TEST_SUITE_END()

// ---- the process-wide table
// ---------------------------------------------------------------------------

BOOST_AUTO_TEST_SUITE(AudioPreferencesTable)

BOOST_AUTO_TEST_CASE(SameProductGivesTheSameObject)
{
    const int32_t count = KT_PreferencesAudio::getInstanceCount();
    LogCapture log;
    AudioPrefs a("PA_Same");
    BOOST_TEST(log.contains(
        "new instance of  KT_PreferencesAudio created for PA_Same # " + std::to_string(count + 1)));
    BOOST_TEST(KT_PreferencesAudio::getInstance(KT_PreferencesProduct("k-vz", "PA_Same"), false)
        == a.prefs);
    BOOST_TEST(KT_PreferencesAudio::getInstanceCount() == count + 1);
    BOOST_TEST(std::string(a->getMaker()) == "k-vz");
    BOOST_TEST(std::string(a->getProduct()) == "PA_Same");
}

BOOST_AUTO_TEST_CASE(TwoThreadsStartingOneProductShareOneObject)
{
    const int32_t count = KT_PreferencesAudio::getInstanceCount();
    for (int round = 0; round < 20; ++round) {
        KT_PreferencesAudio* got[2] {};
        std::latch start(2);
        auto make = [&](int i) {
            start.arrive_and_wait();
            got[i]
                = KT_PreferencesAudio::getInstance(KT_PreferencesProduct("k-vz", "PA_Race"), true);
        };
        std::thread first(make, 0);
        std::thread second(make, 1);
        first.join();
        second.join();
        BOOST_REQUIRE(got[0] != nullptr);
        BOOST_TEST(got[0] == got[1]);
        BOOST_TEST(KT_PreferencesAudio::getInstanceCount() == count + 1);
        KT_PreferencesAudio::destroy(got[0]);
        BOOST_TEST(KT_PreferencesAudio::getInstanceCount() == count);
    }
}

BOOST_AUTO_TEST_CASE(ThirtyThirdProductGetsNone)
{
    const int32_t count = KT_PreferencesAudio::getInstanceCount();
    std::vector<KT_PreferencesAudio*> made;
    for (int32_t i = count; i < KT_PreferencesAudio::kMaxInstances; ++i) {
        const std::string name = "PA_Full" + std::to_string(i);
        made.push_back(
            KT_PreferencesAudio::getInstance(KT_PreferencesProduct("k-vz", name.c_str()), true));
        BOOST_REQUIRE(made.back() != nullptr);
    }
    LogCapture log;
    BOOST_TEST(KT_PreferencesAudio::getInstance(KT_PreferencesProduct("k-vz", "PA_Extra"), true)
        == nullptr);
    BOOST_TEST(log.contains("ERROR more than 32 PA_Extra KT_PreferencesAudio instances!"));

    LogCapture destroyLog;
    KT_PreferencesAudio::destroy(made.back());
    made.pop_back();
    BOOST_TEST(destroyLog.contains("KT_PreferencesAudio::destroy instance destroyed"));
    BOOST_TEST(destroyLog.contains(
        "KT_PreferencesAudio::~KT_PreferencesAudio(), instanceCount after destruction: 31"));
    KT_PreferencesAudio* extra
        = KT_PreferencesAudio::getInstance(KT_PreferencesProduct("k-vz", "PA_Extra"), true);
    BOOST_TEST(extra != nullptr);
    made.push_back(extra);
    for (KT_PreferencesAudio* p : made)
        KT_PreferencesAudio::destroy(p);
    BOOST_TEST(KT_PreferencesAudio::getInstanceCount() == count);
}

BOOST_AUTO_TEST_CASE(Message180LogsTheHost)
{
    AudioPrefs prefs("PA_Host");
    KT_ObjectHost host(8);
    host.setName("AudioHost");
    prefs->setHost(&host);
    KT_Object sender(&host);
    LogCapture log;
    sender.sendMessage(0, 180, 0, nullptr);
    BOOST_TEST(log.contains("got the message! Host= AudioHost"));
    sender.setHost(nullptr);
    prefs->setHost(nullptr);
}

BOOST_AUTO_TEST_SUITE_END()
