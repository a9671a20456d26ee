// The adapter's small helpers on their own: the program-name line of a chunk, the project-load
// window, the speaker layouts by channel count and what the debugger output lets through.

#include "KT_VST/KT_VstChunkName.h"
#include "KT_VST/KT_VstConsole.h"
#include "KT_VST/KT_VstProjectLoad.h"
#include "KT_VST/KT_VstSpeakers.h"
#include "Platform/KT_Platform.h"
#include "tests/support/TestLog.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <climits>
#include <cstdlib>
#include <optional>
#include <memory>
#include <string>

namespace bdata = boost::unit_test::data;

namespace {

struct NameCase {
    const char* what;
    std::string chunk;
    bool named;
    std::string name;
};
std::ostream& operator<<(std::ostream& os, const NameCase& c)
{
    return os << c.what;
}
const NameCase kNames[] = {
    { "bank chunk", "#pgm=Warm Pad\nstate", true, "Warm Pad" },
    { "empty name", "#pgm=\nstate", true, "" },
    { "carriage return kept", "#pgm=Lead\r\nstate", true, "Lead\r" },
    { "no line feed: up to the end", "#pgm=Bass", true, "Bass" },
    { "no line feed: at most 255 bytes", "#pgm=" + std::string(400, 'x'), true, std::string(255, 'x') },
    { "head only", "#pgm=", true, "" },
    { "program chunk", "#KT=Zarn\nstate", false, "" },
    { "head cut short", "#pgm", false, "" },
    { "empty", "", false, "" },
};

struct WindowCase {
    const char* what;
    uint32_t created;
    uint32_t now;
    uint64_t calls;
    bool flagBefore;
    bool projectLoad;
    bool marked;
    bool flagAfter;
    uint32_t seconds;
};
std::ostream& operator<<(std::ostream& os, const WindowCase& c)
{
    return os << c.what;
}
const WindowCase kWindow[] = {
    { "at once", 1000, 1000, 0, false, true, true, true, 0 },
    { "just inside", 1000, 2999, 1, false, true, true, true, 1 },
    { "time up", 1000, 3000, 0, false, false, false, false, 2 },
    { "two process calls", 1000, 1500, 2, false, false, false, false, 0 },
    { "late, after a project load", 1000, 9000, 5, true, false, true, true, 8 },
    { "inside again, after a project load", 1000, 1200, 0, true, true, true, true, 0 },
    { "tick count wrapped", UINT32_MAX - 100, 400, 0, false, true, true, true, 0 },
    { "tick count wrapped, late", UINT32_MAX - 100, 5000, 0, false, false, false, false, 5 },
};

struct TypeCase {
    int32_t channels;
    int32_t type;
};
std::ostream& operator<<(std::ostream& os, const TypeCase& c)
{
    return os << c.channels << " channels";
}
const TypeCase kTypes[] = {
    { 1, KT_Vst::kArrangementMono },
    { 2, KT_Vst::kArrangementStereo },
    { 3, KT_Vst::kArrangement30Cine },
    { 4, KT_Vst::kArrangement40Cine },
    { 5, KT_Vst::kArrangement50 },
    { 6, KT_Vst::kArrangement51 },
    { 7, KT_Vst::kArrangement70Cine },
    { 8, KT_Vst::kArrangement71Cine },
    { 9, KT_Vst::kArrangement81Cine },
    { 11, KT_Vst::kArrangement81Cine },
    { 12, KT_Vst::kArrangement102 },
    { 13, KT_Vst::kArrangementUserDefined },
    { 0, KT_Vst::kArrangementUserDefined },
    { -2, KT_Vst::kArrangementUserDefined },
};

} // namespace

BOOST_AUTO_TEST_SUITE(Vst2Helpers)

BOOST_DATA_TEST_CASE(program_name_line, bdata::make(kNames), c)
{
    // An exactly sized copy: a read past the chunk is the sanitizer's to find.
    std::unique_ptr<char[]> bytes(new char[c.chunk.size() + 1]);
    std::memcpy(bytes.get(), c.chunk.data(), c.chunk.size());
    char name[KT_VstChunkName::kNameBytes];
    std::memset(name, 'z', sizeof name);
    BOOST_TEST(KT_VstChunkName::read(bytes.get(), int32_t(c.chunk.size()), name) == c.named);
    BOOST_TEST(std::string(name) == c.name);
}

BOOST_AUTO_TEST_CASE(program_name_line_of_a_null_chunk)
{
    char name[KT_VstChunkName::kNameBytes];
    BOOST_TEST(!KT_VstChunkName::read(nullptr, 100, name));
    BOOST_TEST(!KT_VstChunkName::read("#pgm=x\n", -4, name));
}

BOOST_DATA_TEST_CASE(project_load_window, bdata::make(kWindow), c)
{
    bool flag = c.flagBefore;
    const auto decision = KT_VstProjectLoad::decide(c.now, c.created, c.calls, flag);
    BOOST_TEST(decision.projectLoad == c.projectLoad);
    BOOST_TEST(decision.markProjectState == c.marked);
    BOOST_TEST(flag == c.flagAfter);
    BOOST_TEST(decision.seconds == c.seconds);
}

BOOST_DATA_TEST_CASE(layout_by_channel_count, bdata::make(kTypes), c)
{
    BOOST_TEST(KT_VstSpeakers::typeForChannels(c.channels) == c.type);
    KT_Vst::SpeakerArrangement arrangement;
    std::memset(&arrangement, 0x55, sizeof arrangement);
    KT_VstSpeakers::fill(arrangement, c.channels);
    BOOST_TEST(arrangement.numChannels == std::max(0, c.channels));
    if (c.channels > 0)
        BOOST_TEST(arrangement.type == c.type);
}

BOOST_AUTO_TEST_CASE(stereo_speakers_are_left_and_right)
{
    KT_Vst::SpeakerArrangement arrangement;
    KT_VstSpeakers::fill(arrangement, 2);
    BOOST_TEST(arrangement.speakers[0].type == KT_Vst::kSpeakerLeft);
    BOOST_TEST(arrangement.speakers[1].type == KT_Vst::kSpeakerRight);
}

struct ConsoleCase {
    const char* text;
    bool diagnostic;
};
std::ostream& operator<<(std::ostream& os, const ConsoleCase& c)
{
    return os << c.text;
}
/** Lines a scan of the plug-in printed, as the framework hands them to the console. */
const ConsoleCase kConsole[] = {
    { "no deskTopFile found", false },
    { " \n", false },
    { "/home/someone/Desktop/Zarn.log ", false },
    { "preset=initialize\n", false },
    { "Trying setUniqueID(1516327534)...\n", false },
    { "TRYING TO RETRIEVE\n", false },
    { "ALTERNATE_DIRECTORY, HERE WE GO: /opt/vst/Zarn.data\n", false },
    { "adding Chrs1: Chorus1\n", false },
    { "size: 4194304 FX1: Effect1\n", false },
    { "FYI: KT_CircuitObject::getParameterInfo ( int id ) gets to this point\n", false },
    { "new instance of  KT_PreferencesAudio created for Zarn # 1\n", false },
    { "READING midiAssignFile\n", false },
    { "Preset for rev 3791 loaded into rev 7114, Revision\n", false },
    { "KT_MemoryRecord closing down with 34 allocations vs 34 freed\n", false },
    { "\n", false },
    { "", false },
    { "ALERT! KT_AudioMan::findParameter can't find VCA1:AttS\n", true },
    { "Couldn't find param object\n", true },
    { "FOUND INVALID BINARY CHUNK #0\n", true },
    { "CHUNK IS NULL - PCore: Core PatchFolder\n", true },
    { "Checksum mismatch: 1234\n", true },
    { "deskTopFile write protected", true },
    { "KT_RTLog dropped 3 messages\n", true },
    { "VSTPluginMain failed: out of memory\n", true },
    { "Error! could not get location of .so.\n", true },
};

/** Sets ZARN_LOG for one case and the plug-in's filter; both are undone at its end. */
struct LogModeScope {
    explicit LogModeScope(const char* mode)
    {
        if (const char* was = std::getenv("ZARN_LOG"))
            saved = was;
        if (mode)
            ::setenv("ZARN_LOG", mode, 1);
        else
            ::unsetenv("ZARN_LOG");
        KT_Platform::setDiagnosticFilter(&KT_VstConsole::isDiagnostic);
    }
    ~LogModeScope()
    {
        KT_Platform::setDiagnosticFilter(nullptr);
        if (saved)
            ::setenv("ZARN_LOG", saved->c_str(), 1);
        else
            ::unsetenv("ZARN_LOG");
    }
    std::optional<std::string> saved;
};

BOOST_DATA_TEST_CASE(debugger_output_passes_diagnostics_or_everything_as_asked, bdata::make(kConsole), c)
{
    BOOST_TEST(KT_VstConsole::isDiagnostic(c.text) == c.diagnostic);
    const auto printed = [&](const char* mode) {
        LogModeScope scope(mode);
        return ZarnTest::captureStderr([&] { KT_Platform::debuggerOutput(c.text); });
    };
    BOOST_TEST(printed("errors") == (c.diagnostic ? std::string(c.text) : std::string()));
    BOOST_TEST(printed("stderr") == std::string(c.text));
    // Unasked, nothing reaches the host's terminal (unless a debugger watches this run).
    if (!KT_Platform::isTracerAttached())
        BOOST_TEST(printed(nullptr) == "");
}

BOOST_AUTO_TEST_SUITE_END()
