#include <boost/test/data/monomorphic.hpp>
#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KT_Files/KT_BinaryStateCodec.h"
#include "tests/framework/PresetTextRig.h"
#include "tests/support/TestLog.h"

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;
using ZarnTest::PresetRig;

namespace {

/** A patch with a value of every kind away from its default, a lock and meta texts. */
void dressUp(PresetRig& r)
{
    r.set(r.osc, PresetRig::Wave, 2.f);
    r.set(r.osc, PresetRig::Trsp, -5.f);
    r.set(r.osc, PresetRig::Vol, 48.5f);
    r.set(r.osc, PresetRig::Fine, -0.25f);
    r.set(r.osc, PresetRig::Mod, 3.f);
    r.set(r.osc, PresetRig::RMod, 1.f);
    r.set(r.osc, PresetRig::Step, 6.f);
    r.osc->setBlock(PresetRig::Label, "hello");
    r.osc->setBlock(PresetRig::Wtbl, std::string("\x01\x02\x03\x04\xff\xfe", 6));
    r.set(r.vcf1, PresetRig::Cut, 100.f);
    r.set(r.vcf1, PresetRig::Tgt, float(PresetRig::g(r.vcf2, PresetRig::Res)));
    r.set(r.vcf2, PresetRig::Inst, 7.f);
    r.set(r.fx, 0, 80.f);
    r.dly->setBlock(1, "ABCDEFGH");
    r.pm->lockParameter(
        "lock Parameter", std::to_string(PresetRig::g(r.vcf1, PresetRig::Res)).c_str());
    std::strcpy(r.pm->getMetaText(0), "Ann O'Neil");
    std::strcpy(r.pm->getMetaText(1), "bright */ lead");
    std::strcpy(r.pm->getMetaText(4), "Mono, Lead");
}

/** Moves every value of dressUp elsewhere. */
void scramble(PresetRig& r)
{
    r.set(r.osc, PresetRig::Wave, 0.f);
    r.set(r.osc, PresetRig::Trsp, 9.f);
    r.set(r.osc, PresetRig::Vol, 1.f);
    r.set(r.osc, PresetRig::Fine, 0.5f);
    r.set(r.osc, PresetRig::Mod, 0.f);
    r.set(r.osc, PresetRig::RMod, 0.f);
    r.set(r.osc, PresetRig::Step, 0.f);
    r.osc->setBlock(PresetRig::Label, "other");
    r.osc->setBlock(PresetRig::Wtbl, "");
    r.set(r.vcf1, PresetRig::Cut, 3.f);
    r.set(r.vcf1, PresetRig::Tgt, -1.f);
    r.set(r.fx, 0, 1.f);
    r.dly->setBlock(1, "");
    for (int32_t k = 0; k < 6; ++k)
        std::memset(r.pm->getMetaText(k), 0, size_t(r.pm->getMetaCapacity(k)));
}

/** A text of the file header, then the given lines. */
std::string preset(const std::string& lines)
{
    return "#KT=Zarn\n#Vers=0\n#Endian=little\n" + lines;
}

bool consistent(PresetRig& r)
{
    KT_ParaMan* pm = r.pm;
    return pm->mReading == 0 && pm->mLoading == 0 && pm->mReadLevel == -1
        && pm->getHeader()->queueCount == -1 && r.noPendingMarks();
}

} // namespace

BOOST_AUTO_TEST_SUITE(PresetTextReader)

BOOST_AUTO_TEST_CASE(write_read_write_gives_the_same_bytes)
{
    PresetRig r;
    dressUp(r);
    const std::string first = r.state();
    scramble(r);
    r.pm->lockParameter(
        "unlock Parameter", std::to_string(PresetRig::g(r.vcf1, PresetRig::Res)).c_str());

    ZarnTest::LogCapture log;
    r.read(first, 1);
    const std::string second = r.state();
    BOOST_TEST((first == second));
    BOOST_TEST(!log.contains("Can't find"));

    BOOST_TEST(r.value(r.osc, PresetRig::Wave) == 2.f);
    BOOST_TEST(r.value(r.osc, PresetRig::Vol) == 48.5f);
    BOOST_TEST(r.value(r.osc, PresetRig::Mod) == 3.f);
    BOOST_TEST(r.value(r.osc, PresetRig::RMod) == 1.f);
    BOOST_TEST(r.value(r.vcf1, PresetRig::Tgt) == float(PresetRig::g(r.vcf2, PresetRig::Res)));
    BOOST_TEST(r.osc->block(PresetRig::Label).c_str() == std::string("hello"));
    BOOST_TEST(r.dly->block(1) == "ABCDEFGH");
    BOOST_TEST((r.flags(r.vcf1, PresetRig::Res) & KT_PF_Locked) != 0);
    BOOST_TEST(std::string(r.pm->getMetaText(0)) == "Ann O'Neil");
    BOOST_TEST(std::string(r.pm->getMetaText(1)) == "bright */ lead");
    BOOST_TEST(consistent(r));
}

BOOST_AUTO_TEST_CASE(a_preset_load_leaves_locked_and_instance_parameters)
{
    PresetRig r;
    dressUp(r);
    const std::string text = r.text();
    r.set(r.vcf2, PresetRig::Inst, 2.f);
    r.pm->lockParameter(
        "unlock Parameter", std::to_string(PresetRig::g(r.vcf1, PresetRig::Res)).c_str());
    r.pm->lockParameter(
        "lock Parameter", std::to_string(PresetRig::g(r.vcf1, PresetRig::Cut)).c_str());
    r.set(r.vcf1, PresetRig::Cut, 5.f);

    r.read(text, 0);
    BOOST_TEST(r.value(r.vcf2, PresetRig::Inst) == 2.f);
    BOOST_TEST(r.value(r.vcf1, PresetRig::Cut) == 5.f);
    // "#lock" lines only lock in a state restore.
    BOOST_TEST((r.flags(r.vcf1, PresetRig::Res) & KT_PF_Locked) == 0);
    BOOST_TEST(r.value(r.osc, PresetRig::Vol) == 48.5f);
    BOOST_TEST(consistent(r));
}

BOOST_AUTO_TEST_CASE(the_program_name_line_is_an_unknown_key)
{
    PresetRig r;
    dressUp(r);
    const std::string state = r.state(false, "#pgm=My Patch");
    scramble(r);
    r.read(state, 1);
    BOOST_TEST(r.value(r.osc, PresetRig::Vol) == 48.5f);
    BOOST_TEST(std::string(r.pm->getMetaText(0)) == "Ann O'Neil");
    BOOST_TEST(r.osc->block(PresetRig::Label).c_str() == std::string("hello"));
}

BOOST_AUTO_TEST_CASE(a_module_preset_loads_into_a_sibling)
{
    PresetRig r;
    r.set(r.vcf1, PresetRig::Cut, 99.f);
    r.set(r.vcf1, PresetRig::Res, 12.f);
    r.pm->setParam(r.rig.global(kPM_SelMod), float(r.vcf1->getID()), 44100.f, true);
    const std::string text = r.text();
    r.pm->setParam(r.rig.global(kPM_SelMod), 0.f, 44100.f, true);
    BOOST_TEST(text.find("#cm=VCF\n") != std::string::npos);

    r.set(r.vcf1, PresetRig::Cut, 1.f);
    r.osc->messages.clear();
    r.pm->receiveMessage(nullptr, 83, r.vcf2->getID(), const_cast<char*>(text.c_str()));
    BOOST_TEST(r.value(r.vcf2, PresetRig::Cut) == 99.f);
    BOOST_TEST(r.value(r.vcf2, PresetRig::Res) == 12.f);
    BOOST_TEST(r.value(r.vcf1, PresetRig::Cut) == 1.f);
    BOOST_TEST(r.value(r.osc, PresetRig::Vol) == 50.f);
    BOOST_TEST(r.pm->mSelectedModule == 0);
    const std::vector<std::pair<int32_t, int32_t>> expected = { { 81, 0 }, { 81, 7114 } };
    BOOST_TEST(r.osc->messages == expected);
}

BOOST_AUTO_TEST_CASE(a_circuit_preset_loads_with_its_children)
{
    PresetRig r;
    r.set(r.fx, 0, 77.f);
    r.set(r.dly, 0, 500.f);
    r.dly->setBlock(1, "ABCDEFGH");
    r.set(r.rev, 0, 9.f);
    r.pm->setParam(r.rig.global(kPM_SelMod), float(r.fx->getID()), 44100.f, true);
    const std::string state = r.state();
    r.pm->setParam(r.rig.global(kPM_SelMod), 0.f, 44100.f, true);

    r.set(r.fx, 0, 1.f);
    r.set(r.dly, 0, 1.f);
    r.dly->setBlock(1, "");
    r.set(r.rev, 0, 1.f);
    r.pm->readModulePreset(r.fx->getID(), state.c_str());
    BOOST_TEST(r.value(r.fx, 0) == 77.f);
    BOOST_TEST(r.value(r.dly, 0) == 500.f);
    BOOST_TEST(r.dly->block(1) == "ABCDEFGH");
    BOOST_TEST(r.value(r.rev, 0) == 9.f);
}

BOOST_AUTO_TEST_CASE(a_module_preset_of_a_module_outside_the_selection_stops)
{
    PresetRig r;
    r.pm->readModulePreset(r.vcf1->getID(), "#cm=OSC1\nVol=3\n#cm=VCF\nCut=5\n");
    BOOST_TEST(r.value(r.osc, PresetRig::Vol) == 50.f);
    BOOST_TEST(r.value(r.vcf1, PresetRig::Cut) == 64.f);
}

BOOST_AUTO_TEST_CASE(locks_are_read_and_an_unknown_lock_is_passed_over)
{
    PresetRig r;
    const std::string text = preset("#cm=VCF1\nCut=10\n#lock=VCF9:Cut\nRes=20\n#lock=VCF1:Res\n"
                                    "#cm=OSC1\nVol=30\n");
    std::string out = ZarnTest::captureStdout([&] { r.read(text, 1); });
    BOOST_TEST(out.find("#lock, no Param found : 'VCF9:Cut'\n") != std::string::npos);
    BOOST_TEST(r.value(r.vcf1, PresetRig::Res) == 20.f);
    BOOST_TEST((r.flags(r.vcf1, PresetRig::Res) & KT_PF_Locked) != 0);
    BOOST_TEST(r.value(r.osc, PresetRig::Vol) == 30.f);
    BOOST_TEST(consistent(r));
}

struct LineCase {
    const char* name;
    const char* lines;
    int32_t module; // 0 OSC1, 1 VCF1
    int32_t own;
    float expected;
};
std::ostream& operator<<(std::ostream& out, const LineCase& c)
{
    return out << c.name;
}

const LineCase kLineCases[] = {
    { "value by name", "#cm=OSC1\nWave='Pulse'\n", 0, PresetRig::Wave, 2.f },
    { "quoted name keeps its blanks", "#cm=OSC1\nWave = 'White Noise'\n", 0, PresetRig::Wave, 3.f },
    { "unknown name gives the first entry", "#cm=OSC1\nWave='Triangle'\n", 0, PresetRig::Wave,
        0.f },
    { "plain integer", "#cm=OSC1\nTrsp=-7\n", 0, PresetRig::Trsp, -7.f },
    { "blanks and comment", "#cm=OSC1\n  Vol = 12.5   // loud\n", 0, PresetRig::Vol, 12.5f },
    { "block comment over lines", "#cm=OSC1\n/* a\nb */Vol=13\n", 0, PresetRig::Vol, 13.f },
    { "script block skipped", "#cm=OSC1\n<? float x = 2.5;\n?>Vol=14\n", 0, PresetRig::Vol, 14.f },
    { "other less-than dropped", "#cm=OSC1\nVol=<15\n", 0, PresetRig::Vol, 15.f },
    { "line before the first module does nothing", "Vol=16\n#cm=OSC1\n", 0, PresetRig::Vol, 50.f },
    { "unknown module's lines do nothing", "#cm=XYZ1\nVol=17\n", 0, PresetRig::Vol, 50.f },
    { "target by names", "#cm=VCF1\nTgt=VCF2:Cut\n", 1, PresetRig::Tgt, -2.f },
    { "no target", "#cm=VCF1\nTgt=VCF2:Cut\nTgt=none:assigned\n", 1, PresetRig::Tgt, -1.f },
    { "target without colon", "#cm=VCF1\nTgt=VCF2:Cut\nTgt=VCF2Cut\n", 1, PresetRig::Tgt, -2.f },
    { "value above the range is clamped", "#cm=VCF1\nCut=500\n", 1, PresetRig::Cut, 127.f },
    { "number beyond float", "#cm=VCF1\nCut=999999999999999999999999999999999999999999999999\n", 1,
        PresetRig::Cut, 64.f },
    { "empty value", "#cm=VCF1\nCut=\n", 1, PresetRig::Cut, 64.f },
    { "hidden parameter", "#cm=VCF1\nHid=5\n", 1, PresetRig::Hid, 0.f },
};

BOOST_DATA_TEST_CASE(lines_set_parameters, bdata::make(kLineCases), c)
{
    PresetRig r;
    // -2 stands for the global index of VCF2:Cut.
    const float expected
        = c.expected == -2.f ? float(PresetRig::g(r.vcf2, PresetRig::Cut)) : c.expected;
    r.read(preset("#defaults=no\n" + std::string(c.lines)), 0);
    BOOST_TEST(
        r.value(c.module == 0 ? static_cast<KT_AudioObject*>(r.osc) : r.vcf1, c.own) == expected);
    BOOST_TEST(consistent(r));
}

BOOST_AUTO_TEST_CASE(non_finite_values_never_reach_a_parameter)
{
    PresetRig r;
    ZarnTest::LogCapture log;
    r.read(preset("#cm=VCF1\nCut=" + std::string(60, '9') + "\n"), 0);
    BOOST_TEST(r.value(r.vcf1, PresetRig::Cut) == 64.f);
    BOOST_TEST(log.contains("no finite number"));
}

BOOST_AUTO_TEST_CASE(unnamed_parameters_return_to_their_defaults)
{
    PresetRig r;
    r.set(r.vcf2, PresetRig::Cut, 100.f);
    r.set(r.osc, PresetRig::Vol, 10.f);
    r.osc->setBlock(PresetRig::Label, "stale");
    r.read(preset("#cm=OSC1\nVol=20\n"), 0);
    BOOST_TEST(r.value(r.vcf2, PresetRig::Cut) == 64.f);
    BOOST_TEST(r.value(r.osc, PresetRig::Vol) == 20.f);
    BOOST_TEST(r.osc->block(PresetRig::Label)[0] == '\0');

    r.set(r.vcf2, PresetRig::Cut, 100.f);
    r.read(preset("#defaults=no\n#cm=OSC1\nVol=21\n"), 0);
    BOOST_TEST(r.value(r.vcf2, PresetRig::Cut) == 100.f);
    BOOST_TEST(consistent(r));
}

BOOST_AUTO_TEST_CASE(a_module_resets_its_complex_data)
{
    PresetRig r;
    r.osc->resettable = true;
    ZarnTest::LogCapture log;
    r.read(preset("#cm=OSC1\nVol=20\n"), 0);
    BOOST_TEST(r.osc->block(PresetRig::Wtbl) == std::string(32, '\x5A'));
    BOOST_TEST(log.contains("successfully set OSC1: Oscillator:Wavetable to default value"));
}

BOOST_AUTO_TEST_CASE(source_names_map_onto_the_instance)
{
    PresetRig r;
    // "ATouch" is the older name of "Pressure"; "Env 1" arrives without its blank.
    r.read(preset("#nm=3\n#ms=none\n#ms=ATouch\n#ms=Env 1\n#nv=2\n#mv=LFO\n#mv=Env 1\n"
                  "#cm=OSC1\nMod=1\nRMod=0\n"),
        0);
    BOOST_TEST(r.value(r.osc, PresetRig::Mod) == 1.f);
    BOOST_TEST(r.value(r.osc, PresetRig::RMod) == 1.f);
    r.read(preset("#nm=3\n#ms=none\n#ms=ATouch\n#ms=Env 1\n#cm=OSC1\nMod=2\n"), 0);
    BOOST_TEST(r.value(r.osc, PresetRig::Mod) == 3.f);
    // Without a source table a selector reads 0.
    r.read(preset("#cm=OSC1\nMod=2\n"), 0);
    BOOST_TEST(r.value(r.osc, PresetRig::Mod) == 0.f);
}

struct RevisionCase {
    const char* lines;
    int32_t loaded;
    float outdated;
    int32_t message;
};
std::ostream& operator<<(std::ostream& out, const RevisionCase& c)
{
    return out << c.lines;
}

const RevisionCase kRevisionCases[] = {
    { "#cm=PCore\nRev=7215\n", 7215, 1.f, 7215 },
    { "#cm=PCore\nRev=7114\n", 7114, 0.f, 7114 },
    { "#cm=PCore\nRev=50\n", 6001, 0.f, 7114 },
    { "#cm=OSC1\nVol=2\n", 6001, 0.f, 7114 },
};

BOOST_DATA_TEST_CASE(the_revision_of_a_text_reaches_the_modules, bdata::make(kRevisionCases), c)
{
    PresetRig r;
    r.osc->messages.clear();
    r.read(preset(c.lines), 0);
    BOOST_TEST(r.pm->getLoadedRevision() == c.loaded);
    BOOST_TEST(r.pm->getOutdated() == c.outdated);
    BOOST_REQUIRE(r.osc->messages.size() == 2u);
    BOOST_TEST(r.osc->messages[0].second == 0);
    BOOST_TEST(r.osc->messages[1].second == c.message);
}

struct MetaCase {
    const char* name;
    std::string text;
    const char* author;
    const char* description;
};
std::ostream& operator<<(std::ostream& out, const MetaCase& c)
{
    return out << c.name;
}

const MetaCase kMetaCases[] = {
    { "legacy header converts Windows-1252",
        "/*@meta\n\nAuthor:\n'Ren\xE9'\n\n*/\n\n#KT=Zarn\n#cm=OSC1\nVol=2\n", "Ren\xC3\xA9", "" },
    { "UTF-8 header keeps the bytes", "/*@Meta\n\nAuthor:\n'Ren\xE9'\n\n*/\n\n#KT=Zarn\n",
        "Ren\xE9", "" },
    { "escaped quote", "/*@Meta\n\nAuthor:\n'O\\'Neil'\n\nDescription:\n'a\\tb'\n\n*/\n", "O'Neil",
        "a\tb" },
    { "unclosed value is absent and emptied by a full read",
        "/*@Meta\n\nAuthor:\n'never closed\n\n*/\n\n#KT=Zarn\n#cm=OSC1\nVol=4\n", "", "" },
    { "a raw star-slash inside a quoted value",
        "/*@Meta\n\nCategories:\n'x */\n#cm=OSC1\nVol=3\n'\n\n*/\n\n#KT=Zarn\n", "old author", "" },
    { "header after a program line", "#pgm=x\n/*@Meta\n\nAuthor:\n'Ann'\n\n*/\n#KT=Zarn\n", "Ann",
        "" },
    { "a star-slash inside a value does not end the header",
        "/*@Meta\n\nAuthor:\n'a *\\/\\n#cm=OSC1\\nVol=3'\n\n*/\n\n#KT=Zarn\n",
        "a */\r\n#cm=OSC1\r\nVol=3", "" },
    { "a key inside a value is no key",
        "/*@Meta\n\nAuthor:\n'Description:'\n\nDescription:\n'real'\n\n*/\n",
        "Description:", "real" },
};

BOOST_DATA_TEST_CASE(meta_headers_are_read, bdata::make(kMetaCases), c)
{
    PresetRig r;
    std::strcpy(r.pm->getMetaText(0), "old author");
    r.read(c.text, 0);
    BOOST_TEST(std::string(r.pm->getMetaText(0)) == c.author);
    BOOST_TEST(std::string(r.pm->getMetaText(1)) == c.description);
    // No header value ever reaches a parameter.
    BOOST_TEST(r.value(r.osc, PresetRig::Vol) != 3.f);
}

BOOST_AUTO_TEST_CASE(a_legacy_author_cut_inside_a_line_end_reads_back_to_itself)
{
    PresetRig r;
    // 126 characters and a raw line end, stored as a pair: the author is longer than a legacy
    // header's limit of 128 bytes allows, and the cut falls between the halves of the pair.
    r.read("/*@meta\n\nAuthor:\n'" + std::string(126, 'a') + "\nb'\n\n*/\n\n#KT=Zarn\n", 0);
    BOOST_TEST(std::string(r.pm->getMetaText(0)) == std::string(126, 'a'));
    const std::string written = r.text();
    r.read(written, 0);
    BOOST_TEST(r.text() == written);
}

BOOST_AUTO_TEST_CASE(option_lines_count_only_in_the_start_up_preset)
{
    PresetRig r;
    const std::string text = preset("#cm=PCore\n!EDITOR=YES\n!SMOOTH_MIDI_CTRLS=LIGHT\n");
    r.read(text, 0);
    BOOST_TEST(r.rig.audioMan.getOption(0) == 0);
    r.pm->setAcceptOptionLines(true);
    r.read(text, 0);
    BOOST_TEST(r.rig.audioMan.getOption(0) == 1);
    BOOST_TEST(r.rig.audioMan.getOption(4) == 1);
}

BOOST_AUTO_TEST_CASE(a_chunk_number_beyond_the_section_keeps_the_data)
{
    PresetRig r;
    r.osc->setBlock(PresetRig::Label, "kept");
    std::string text = r.text();
    const size_t at = text.find("\nLabel=9\n");
    BOOST_REQUIRE(at != std::string::npos);
    text.replace(at, 9, "\nLabel=99\n");
    ZarnTest::LogCapture log;
    r.read(text, 0);
    BOOST_TEST(r.osc->block(PresetRig::Label).c_str() == std::string("kept"));
    BOOST_TEST(log.contains("FOUND INVALID BINARY CHUNK #"));
    BOOST_TEST(log.contains("CHUNK IS NULL - OSC1: Oscillator Label"));
}

BOOST_AUTO_TEST_CASE(a_text_cut_before_its_binary_section_is_refused)
{
    // The lines name chunks, but the text ends before its binary section: every data line the
    // writer writes adds to that section, so the text was cut. It is refused (the state load
    // puts the previous patch back); its data parameters are neither reset nor cleared.
    PresetRig r;
    r.osc->resettable = true;
    r.osc->setBlock(PresetRig::Label, "stale");
    std::string text = r.text();
    const size_t section = text.find("$$$$");
    BOOST_REQUIRE(section != std::string::npos);
    BOOST_REQUIRE(text.find("\nLabel=") < section);
    BOOST_REQUIRE(text.find("\nWtbl=") < section);
    text.resize(text.rfind('\n', text.rfind("// Section for")) + 1);
    for (const bool resettable : { true, false }) {
        BOOST_TEST_CONTEXT("resettable " << resettable)
        {
            r.osc->resettable = resettable;
            r.osc->setBlock(PresetRig::Label, "stale");
            ZarnTest::LogCapture log;
            r.read(text, 0);
            BOOST_TEST(!r.pm->lastReadCompleted());
            BOOST_TEST(r.pm->lastReadProblem().find("holds no binary section (the text is cut)")
                    != std::string::npos,
                r.pm->lastReadProblem());
            BOOST_TEST(r.osc->block(PresetRig::Label).c_str() == std::string("stale"));
            BOOST_TEST(consistent(r));
        }
    }

    // A whole text handed over with its terminating zeros counted (as the built-in init patch
    // is) loads: the zeros are no chunks, so nothing is reported damaged.
    r.osc->resettable = true;
    const std::string whole = r.text();
    ZarnTest::LogCapture padLog;
    for (size_t extra = 1; extra <= 3; ++extra) {
        const std::string padded = whole + std::string(extra, '\0');
        r.pm->readSetting(padded.data(), int32_t(padded.size()), 0);
        BOOST_TEST(r.pm->lastReadCompleted(), "padded by " << extra);
    }
    BOOST_TEST(!padLog.contains("FOUND INVALID BINARY CHUNK"));
    BOOST_TEST(!padLog.contains("CHUNK IS NULL"));
}

BOOST_AUTO_TEST_CASE(a_failing_module_does_not_leave_the_instance_loading)
{
    PresetRig r;
    const int32_t res = PresetRig::g(r.vcf1, PresetRig::Res);
    r.pm->getInfos()[res].flags |= KT_PF_Notify;
    r.vcf1->throwOnChange = true;
    r.set(r.vcf2, PresetRig::Cut, 100.f);
    r.osc->messages.clear();
    ZarnTest::LogCapture log;
    r.read(preset("#cm=VCF1\nCut=10\nRes=20\n#cm=VCF2\nCut=30\n"), 0);
    BOOST_TEST(log.contains("ALERT! KT_ParaMan::readSetting stopped: module failed"));
    BOOST_TEST(r.value(r.vcf1, PresetRig::Cut) == 10.f);
    // What the text did not reach keeps its value: no defaults after a failure.
    BOOST_TEST(r.value(r.vcf2, PresetRig::Cut) == 100.f);
    const std::vector<std::pair<int32_t, int32_t>> expected = { { 81, 0 }, { 81, 7114 } };
    BOOST_TEST(r.osc->messages == expected);
    BOOST_TEST(consistent(r));
    BOOST_TEST(r.pm->mCurrentModule == -1);
}

BOOST_AUTO_TEST_CASE(a_later_section_that_fails_leaves_the_earlier_one)
{
    PresetRig r;
    r.osc->setBlock(PresetRig::Label, "first");
    std::string text = r.text();
    r.osc->setBlock(PresetRig::Label, "other");
    // A second section of the same count whose data runs past it: the checksum holds, the
    // decoder fails only after writing.
    const size_t marker = text.find("$$$$");
    const int32_t count = std::atoi(text.c_str() + marker + 4);
    std::vector<uint8_t> tooMuch(size_t(count) + 64);
    for (size_t k = 0; k < tooMuch.size(); ++k)
        tooMuch[k] = uint8_t(k * 7 + 1);
    std::vector<char> encoded(binaryStateTextCapacity(int32_t(tooMuch.size())));
    const int32_t length = compressBinaryState(
        encoded.data(), encoded.size(), tooMuch.data(), int32_t(tooMuch.size()));
    text += "\n$$$$" + std::to_string(count) + "\n" + std::string(encoded.data(), size_t(length))
        + "\n" + std::string(80, '/') + "\n";
    r.read(text, 0);
    BOOST_TEST(r.osc->block(PresetRig::Label).c_str() == std::string("first"));
}

BOOST_AUTO_TEST_CASE(raw_chunks_behind_the_text_are_read_from_a_copy)
{
    PresetRig r;
    const std::string lines = preset("#defaults=no\n#cm=OSC1\nWtbl=0\n");
    std::vector<uint8_t> payload(32);
    for (size_t k = 0; k < payload.size(); ++k)
        payload[k] = uint8_t(k + 1);
    // The chunk a big-endian machine left behind the text's terminator, 4-byte aligned.
    std::vector<uint8_t> bytes(lines.begin(), lines.end());
    bytes.resize((lines.size() + 1 + 3) & ~size_t(3), 0);
    bytes.insert(bytes.end(), { 'K', 'T', 'b', 'c', 0, 0, 0, 32 });
    bytes.resize(bytes.size() + 8, 0);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    const std::vector<uint8_t> before = bytes;
    r.pm->readSetting(reinterpret_cast<const char*>(bytes.data()), int32_t(bytes.size()), 0);
    // Byte data keeps its order; the caller's text is left as it was.
    BOOST_TEST(r.osc->block(PresetRig::Wtbl) == std::string(payload.begin(), payload.end()));
    BOOST_TEST((bytes == before));
}

BOOST_AUTO_TEST_CASE(nested_reads_keep_their_own_chunks)
{
    PresetRig r;
    r.dly->setBlock(1, "BBBBBBBB");
    const std::string plain = r.state();
    r.dly->setBlock(1, "AAAAAAAA");
    const std::string outer = r.state();
    // Each deeper text has a larger section ahead of the real one, so that each deeper read
    // grows its chunk buffer.
    std::vector<std::string> inner;
    for (int32_t depth = 1; depth <= 9; ++depth) {
        const int32_t count = 4000 + 1000 * depth;
        std::vector<uint8_t> filler(static_cast<size_t>(count));
        for (size_t k = 0; k < filler.size(); ++k)
            filler[k] = uint8_t(k * 7);
        std::vector<char> encoded(binaryStateTextCapacity(count));
        const int32_t length
            = compressBinaryState(encoded.data(), encoded.size(), filler.data(), count);
        std::string text = plain;
        text.insert(text.find("\n\n// Section"),
            "\n$$$$" + std::to_string(count) + "\n" + std::string(encoded.data(), size_t(length))
                + "\n");
        inner.push_back(text);
    }

    // Setting the label (a notify parameter) starts the next nested read, ten levels deep.
    r.pm->getInfos()[PresetRig::g(r.osc, PresetRig::Label)].flags |= KT_PF_Notify;
    int32_t depth = 0;
    r.osc->onChange = [&](int32_t index) {
        if (index == PresetRig::Label && depth < 9) {
            ++depth;
            r.read(inner[size_t(depth - 1)], 1);
        }
    };
    ZarnTest::LogCapture log;
    r.read(outer, 1);
    BOOST_TEST(depth == 9);
    BOOST_TEST(log.contains("stateInfoLevel exceeds limit"));
    // Every level went on with its own chunks after the reads inside it.
    BOOST_TEST(r.dly->block(1) == "AAAAAAAA");
    BOOST_TEST(consistent(r));
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(PresetBinaryChunks)

namespace {

/** Chunks as a machine of either byte order writes them. */
std::vector<uint8_t> chunk(bool bigEndian, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> out(16 + payload.size(), 0);
    const uint32_t size = uint32_t(payload.size());
    if (bigEndian) {
        std::memcpy(out.data(), "KTbc", 4);
        const uint32_t swapped = __builtin_bswap32(size);
        std::memcpy(out.data() + 4, &swapped, 4);
    } else {
        std::memcpy(out.data(), "cbTK", 4);
        std::memcpy(out.data() + 4, &size, 4);
    }
    std::copy(payload.begin(), payload.end(), out.begin() + 16);
    return out;
}

} // namespace

BOOST_AUTO_TEST_CASE(big_endian_chunks_are_converted_when_handed_out)
{
    PresetRig r;
    std::vector<uint8_t> data = chunk(true, { 1, 2, 3, 4, 5, 6, 7, 8, 9 });
    const std::vector<uint8_t> second = chunk(true, { 1, 2, 3, 4 });
    data.insert(data.end(), second.begin(), second.end());

    // Walking over chunk 0 to reach chunk 1 leaves chunk 0 as it is.
    int32_t size = 0;
    const uint8_t* bytes = r.pm->findBinaryChunk(data.data(), int32_t(data.size()), 1, &size, true);
    BOOST_REQUIRE(bytes != nullptr);
    BOOST_TEST(size == 4);
    BOOST_TEST(std::vector<uint8_t>(bytes, bytes + 4) == std::vector<uint8_t>({ 1, 2, 3, 4 }));
    BOOST_TEST(std::memcmp(data.data(), "KTbc", 4) == 0);

    const uint8_t* words
        = r.pm->findBinaryChunk(data.data(), int32_t(data.size()), 0, &size, false);
    BOOST_REQUIRE(words != nullptr);
    BOOST_TEST(size == 9);
    // Whole words reversed, the ninth byte untouched; converted once.
    BOOST_TEST(std::vector<uint8_t>(words, words + 9)
        == std::vector<uint8_t>({ 4, 3, 2, 1, 8, 7, 6, 5, 9 }));
    BOOST_TEST(std::memcmp(data.data(), "cbTK", 4) == 0);
    words = r.pm->findBinaryChunk(data.data(), int32_t(data.size()), 0, &size, false);
    BOOST_TEST(words[0] == 4);
}

struct ChunkCase {
    const char* name;
    int32_t cut;
    int32_t index;
    const char* log;
};
std::ostream& operator<<(std::ostream& out, const ChunkCase& c)
{
    return out << c.name;
}

const ChunkCase kChunkCases[] = {
    { "index beyond the chunks", 0, 2, "FOUND INVALID BINARY CHUNK #2" },
    { "payload cut short", 3, 1, "FOUND INVALID BINARY CHUNK #1" },
    { "header cut short", 14, 1, "FOUND INVALID BINARY CHUNK #1" },
    { "negative index", 0, -1, nullptr },
};

BOOST_DATA_TEST_CASE(chunks_are_walked_within_the_data, bdata::make(kChunkCases), c)
{
    PresetRig r;
    std::vector<uint8_t> data = chunk(false, { 1, 2, 3, 4 });
    const std::vector<uint8_t> second = chunk(false, { 5, 6, 7, 8 });
    data.insert(data.end(), second.begin(), second.end());
    // The data ends where the cut says: a heap block of exactly that size.
    std::vector<uint8_t> cut(data.begin(), data.end() - c.cut);
    ZarnTest::LogCapture log;
    int32_t size = -1;
    BOOST_TEST(
        r.pm->findBinaryChunk(cut.data(), int32_t(cut.size()), c.index, &size, false) == nullptr);
    BOOST_TEST(size == 0);
    if (c.log != nullptr)
        BOOST_TEST(log.contains(c.log));
}

BOOST_AUTO_TEST_CASE(without_data_the_chunks_are_null)
{
    PresetRig r;
    ZarnTest::LogCapture log;
    int32_t size = -1;
    BOOST_TEST(r.pm->findBinaryChunk(nullptr, 0, 0, &size, false) == nullptr);
    BOOST_TEST(log.contains("Binary Chunks are NULL!"));
}

BOOST_AUTO_TEST_CASE(a_damaged_text_is_refused_naming_its_line_and_changes_nothing)
{
    PresetRig r;
    dressUp(r);
    const std::string whole = r.state();
    const std::string text(whole.c_str());
    const size_t section = text.find("$$$$");
    BOOST_TEST_REQUIRE(section != std::string::npos);
    const size_t lastLineEnd = text.rfind('\n', text.rfind("// Section for"));
    struct Case {
        const char* what;
        std::string bytes;
        const char* says;
    };
    auto overwritten = [&](size_t at, const std::string& with) {
        std::string bytes = whole;
        bytes.replace(at, with.size(), with);
        return bytes;
    };
    const size_t cutValue = text.find("Cut=");
    const Case cases[] = {
        { "cut at 40 bytes", text.substr(0, 40), "the text is cut" },
        { "cut at a quarter", text.substr(0, text.size() / 4), "line " },
        { "cut at a half", text.substr(0, text.size() / 2), "line " },
        { "cut inside the binary section", text.substr(0, section + (text.size() - section) / 2),
            "binary section that is damaged or cut" },
        { "cut at the line end before the binary section", text.substr(0, lastLineEnd + 1),
            "holds no binary section (the text is cut)" },
        { "a control byte in a value", overwritten(cutValue + 4, "\x07"),
            "holds a byte no preset text has (0x07)" },
        { "a letter in a number", overwritten(cutValue + 5, "x"), "is not a number" },
        { "a line without '='", overwritten(cutValue + 3, "#"), "does not parse" },
        { "a byte of the binary section", overwritten(section + 40, "!"),
            "binary section that is damaged or cut" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            scramble(r);
            const std::string before = r.state();
            ZarnTest::LogCapture log;
            r.read(c.bytes, 0);
            BOOST_TEST(!r.pm->lastReadCompleted());
            const std::string& problem = r.pm->lastReadProblem();
            BOOST_TEST(problem.find(c.says) != std::string::npos, problem);
            BOOST_TEST(problem.rfind("line ", 0) == 0u, problem);
            BOOST_TEST(log.contains("ERROR: preset text refused: line "), log.text());
            // Refused before its first line: nothing of the patch moved, meta texts included.
            if (std::string(c.what) != "cut at the line end before the binary section")
                BOOST_TEST((r.state() == before));
            else
                BOOST_TEST(consistent(r));
            BOOST_TEST(r.pm->mReading == 0);
            BOOST_TEST(r.pm->mLoading == 0);
        }
    }
    // The whole text still reads, and a later read clears the refusal.
    scramble(r);
    r.read(whole, 0);
    BOOST_TEST(r.pm->lastReadCompleted());
    BOOST_TEST(r.pm->lastReadProblem().empty());
    BOOST_TEST((r.state() == whole));
}

BOOST_AUTO_TEST_CASE(a_value_outside_its_range_is_held_to_it_and_logged)
{
    PresetRig r;
    const ParameterInfo& info = r.rig.info(PresetRig::g(r.vcf1, PresetRig::Cut));
    BOOST_TEST_REQUIRE(info.minValue < info.maxValue);
    struct Case {
        std::string value;
        float held;
    };
    const Case cases[] = { { std::to_string(info.maxValue + 100.f), info.maxValue },
        { std::to_string(info.minValue - 100.f), info.minValue } };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.value)
        {
            ZarnTest::LogCapture log;
            r.read(preset("#cm=VCF1\nCut=" + c.value + "\n"), 0);
            BOOST_TEST(r.pm->lastReadCompleted());
            BOOST_TEST(r.value(r.vcf1, PresetRig::Cut) == c.held);
            BOOST_TEST(log.contains("lies outside"), log.text());
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
