#include <boost/test/data/monomorphic.hpp>
#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KT_Files/KT_BinaryStateCodec.h"
#include "tests/framework/PresetTextRig.h"
#include "tests/support/TestLog.h"

#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;
using ZarnTest::PresetRig;

namespace {

bool contains(const std::string& text, const std::string& fragment)
{
    return text.find(fragment) != std::string::npos;
}

/** The decoded binary section of a state. */
std::vector<uint8_t> decodeSection(const std::string& state)
{
    const size_t marker = state.find("$$$$");
    if (marker == std::string::npos)
        return {};
    const int32_t count = std::atoi(state.c_str() + marker + 4);
    std::vector<uint8_t> bytes(size_t(count), 0);
    const bool ok = decompressBinaryState(
        bytes.data(), state.c_str() + marker + 4, std::strlen(state.c_str() + marker + 4), count);
    return ok ? bytes : std::vector<uint8_t>();
}

const char* const kFileHeader = "#KT=Zarn\n#Vers=0\n#Endian=little\n#nm=5\n#ms=none\n#ms=Pressure\n"
                                "#ms=KeyFollow\n#ms=Env 1\n#ms=LFO\n#nv=2\n#mv=Env 1\n#mv=LFO\n"
                                "#cm=PCore\nSBase=4\nSwing=0.00\n";

} // namespace

BOOST_AUTO_TEST_SUITE(PresetTextWriter)

BOOST_AUTO_TEST_CASE(a_state_without_meta_texts_begins_with_the_file_header)
{
    PresetRig r;
    const std::string text = r.text();
    BOOST_TEST(text.rfind(kFileHeader, 0) == 0, text.substr(0, 200));

    r.pm->setVersion(0x10001, true);
    BOOST_TEST(r.text().rfind("#KT=Zarn\n#Vers=10001\n#Endian=little\n", 0) == 0);
}

BOOST_AUTO_TEST_CASE(a_prefix_becomes_the_first_line)
{
    PresetRig r;
    BOOST_TEST(r.text(false, "#pgm=My Patch").rfind("#pgm=My Patch\n#KT=Zarn\n#Vers=0\n", 0) == 0);
}

struct ValueCase {
    const char* name;
    int32_t module; // 0 OSC1, 1 VCF1
    int32_t own;
    float value;
    const char* line;
};
std::ostream& operator<<(std::ostream& out, const ValueCase& c)
{
    return out << c.name;
}

const ValueCase kValueCases[] = {
    { "discrete", 0, PresetRig::Trsp, -12.f, "\nTrsp=-12\n" },
    { "discrete half rounds away from zero", 0, PresetRig::Step, 2.5f, "\nStep=3\n" },
    { "negative half rounds away from zero", 0, PresetRig::Step, -2.5f, "\nStep=-3\n" },
    { "named value", 0, PresetRig::Wave, 3.f, "\nWave='White Noise'\n" },
    { "continuous", 0, PresetRig::Vol, 48.5f, "\nVol=48.50\n" },
    { "small negative", 0, PresetRig::Fine, -0.12f, "\nFine=-0.12\n" },
    { "no target", 1, PresetRig::Tgt, -1.f, "\nTgt=none:assigned\n" },
};

BOOST_DATA_TEST_CASE(values_are_written_by_type, bdata::make(kValueCases), c)
{
    PresetRig r;
    r.set(c.module == 0 ? static_cast<KT_AudioObject*>(r.osc) : r.vcf1, c.own, c.value);
    BOOST_TEST(contains(r.text(), c.line), r.text());
}

BOOST_AUTO_TEST_CASE(a_target_names_module_and_parameter)
{
    PresetRig r;
    r.set(r.vcf1, PresetRig::Tgt, float(PresetRig::g(r.vcf2, PresetRig::Res)));
    BOOST_TEST(contains(r.text(), "#cm=VCF1\nCut=64.00\nRes=0.00\nTgt=VCF2:Res\nInst=0\n"));
}

BOOST_AUTO_TEST_CASE(complex_parameters_carry_chunk_numbers_in_table_order)
{
    PresetRig r;
    const std::string text = r.text();
    BOOST_TEST(contains(text, "PFold=0\nPFile=1\nGFile=2\n"));
    BOOST_TEST(contains(text, "Wtbl=8\nLabel=9\n"));
    BOOST_TEST(contains(text, "Time=250.00\nBuf=10\n"));
    BOOST_TEST(r.noPendingMarks());
}

BOOST_AUTO_TEST_CASE(plain_formats_write_the_same_text)
{
    PresetRig r;
    const int32_t form = r.rig.global(kPM_PForm);
    std::vector<std::string> texts;
    for (const float format : { 0.f, 1.f, 3.f }) {
        r.pm->setParam(form, format, 44100.f, true);
        texts.push_back(r.text());
    }
    BOOST_TEST(texts[0] == texts[1]);
    BOOST_TEST(texts[0] == texts[2]);
    BOOST_TEST(!contains(texts[0].substr(0, texts[0].find("\n\n// Section")), "//"));
}

BOOST_AUTO_TEST_CASE(the_extended_format_comments_every_line)
{
    PresetRig r;
    r.pm->setParam(r.rig.global(kPM_PForm), 2.f, 44100.f, true);
    const std::string text = r.text();
    BOOST_TEST(
        contains(text, "#Endian=little\n\n/*\n\n\tModulator Reference Table\n\n*/\n\n#nm=5\n"));
    BOOST_TEST(contains(text,
        "\n/*\n\n\tOscillator\n\n*/\n\n#cm=OSC1\n"
        "Wave='Saw'\t\t\t\t// Waveform=Saw\n"
        "Trsp=0\t\t\t\t// Transpose\n"
        "Vol=50.00\t\t\t// Volume\n"));
    BOOST_TEST(contains(text, "Wtbl=8\t\t\t\t// binary data for Wavetable\n"));
    BOOST_TEST(contains(text, "Tgt=none:assigned\t// Target\n"));
    // The manager's own list names the swing grid: the comment carries the entry.
    BOOST_TEST(
        contains(text, std::string("SBase=4\t\t\t\t// SwingBase=") + kTempoListB[4].text + "\n"));
}

BOOST_AUTO_TEST_CASE(meta_texts_are_escaped_so_that_they_cannot_end_the_header)
{
    PresetRig r;
    std::strcpy(r.pm->getMetaText(0), "O'Neil \\ A\nB */ C");
    std::strcpy(r.pm->getMetaText(3), "Bass:Sub, 'Dark'");
    const std::string text = r.text();
    const std::string header = "/*@Meta\n\n"
                               "Author:\n'O\\'Neil \\\\ A\\nB *\\/ C'\n\n"
                               "Categories:\n'Bass:Sub, \\'Dark\\''\n\n"
                               "*/\n\n#KT=Zarn\n";
    BOOST_TEST(text.rfind(header, 0) == 0, text.substr(0, 120));
}

BOOST_AUTO_TEST_CASE(the_first_author_stays_in_the_provenance_texts)
{
    PresetRig r;
    const int32_t file = r.rig.global(kPM_PFile);
    const auto* midiA
        = static_cast<const char*>(r.pm->getParameterStorage(r.rig.global(kPM_MidiA)));
    const auto* midiP
        = static_cast<const char*>(r.pm->getParameterStorage(r.rig.global(kPM_MidiP)));
    r.pm->setParameterValueComplex(file, "first.vzp", 10);
    std::strcpy(r.pm->getMetaText(0), "Ann");
    r.text();
    BOOST_TEST(std::string(midiA) == "Ann");
    BOOST_TEST(std::string(midiP).empty());

    r.pm->setParameterValueComplex(file, "second.vzp", 11);
    std::strcpy(r.pm->getMetaText(0), "Bob");
    r.text();
    BOOST_TEST(std::string(midiA) == "Ann");
    BOOST_TEST(std::string(midiP) == "second.vzp");

    r.pm->setParameterValueComplex(file, "third.vzp", 10);
    r.text();
    BOOST_TEST(std::string(midiP) == "second.vzp");
}

BOOST_AUTO_TEST_CASE(the_patch_song_is_written_as_zero_unless_kept)
{
    PresetRig r;
    const int32_t song = r.rig.global(kPM_PSong);
    r.pm->setParam(song, 7.f, 44100.f, true);
    BOOST_TEST(contains(r.text(), "\nPSong=0\n"));
    BOOST_TEST(r.pm->getParameterValue(song, false) == 7.f);
    BOOST_TEST(contains(r.text(true), "\nPSong=7\n"));
}

BOOST_AUTO_TEST_CASE(do_not_save_instance_leaves_out_instance_settings)
{
    PresetRig r;
    r.pm->setParam(r.rig.global(kPM_0Instnc), 1.f, 44100.f, true);
    const std::string text = r.text();
    for (const char* key : { "\nGScale=", "\nChLay=", "\nCtrlA=", "\nCoreN=", "\nInst=" })
        BOOST_TEST(!contains(text, key), key);
    BOOST_TEST(contains(text, "PFold=0\nPFile=1\nRev=7114\n"));
    BOOST_TEST(contains(text, "\nCut=64.00\n"));
}

BOOST_AUTO_TEST_CASE(active_only_leaves_out_modules_whose_output_is_unused)
{
    PresetRig r;
    r.vcf2->outputInUse = false;
    BOOST_TEST(contains(r.text(), "#cm=VCF2\n"));
    r.pm->setParam(r.rig.global(kPM_PComp), 1.f, 44100.f, true);
    const std::string text = r.text();
    BOOST_TEST(!contains(text, "#cm=VCF2"));
    BOOST_TEST(contains(text, "Inst=0\n#cm=FX1\n"));
}

BOOST_AUTO_TEST_CASE(a_locked_parameter_is_followed_by_its_lock_line)
{
    PresetRig r;
    r.pm->lockParameter(
        "lock Parameter", std::to_string(PresetRig::g(r.vcf1, PresetRig::Res)).c_str());
    BOOST_TEST(
        contains(r.text(), "#cm=VCF1\nCut=64.00\nRes=0.00\n#lock=VCF1:Res\nTgt=none:assigned\n"));
}

BOOST_AUTO_TEST_CASE(a_module_preset_drops_the_number_of_its_module)
{
    PresetRig r;
    ZarnTest::LogCapture log;
    r.pm->setParam(r.rig.global(kPM_SelMod), float(r.vcf1->getID()), 44100.f, true);
    std::string setting;
    const std::string out = ZarnTest::captureStdout([&] { setting = r.setting(); });
    BOOST_TEST(contains(out, "ParaMan selectedModule: " + std::to_string(r.vcf1->getID()) + "\n"));
    BOOST_TEST(
        contains(setting, "#mv=LFO\n#cm=VCF\nCut=64.00\nRes=0.00\nTgt=none:assigned\nInst=0\n"));
    BOOST_TEST(!contains(setting, "#cm=PCore"));
    BOOST_TEST(!contains(setting, "#cm=VCF2"));
    // One line per module outside the selection, not one per parameter.
    const std::string logged = log.text();
    BOOST_TEST(logged.find("OSC1: Oscillator not part of save") != std::string::npos);
    BOOST_TEST(logged.find("OSC1: Oscillator not part of save")
        == logged.rfind("OSC1: Oscillator not part of save"));
}

BOOST_AUTO_TEST_CASE(a_module_preset_without_complex_data_is_the_padded_text)
{
    PresetRig r;
    r.pm->setParam(r.rig.global(kPM_SelMod), float(r.vcf1->getID()), 44100.f, true);
    const std::string state = r.state();
    const size_t length = std::strlen(state.c_str());
    BOOST_TEST(!contains(state, "$$$$"));
    BOOST_TEST(state.size() == ((length + 1 + 3) & ~size_t(3)));
    BOOST_TEST(state.size() % 4 == 0);
}

BOOST_AUTO_TEST_CASE(a_circuit_preset_carries_its_childrens_chunks)
{
    PresetRig r;
    r.dly->setBlock(1, "ABCDEFGH");
    r.pm->setParam(r.rig.global(kPM_SelMod), float(r.fx->getID()), 44100.f, true);
    const std::string state = r.state();
    BOOST_TEST(
        contains(state, "#cm=FX\nMix=30.00\n#cm=Dly\nTime=250.00\nBuf=0\n#cm=Rev\nSize=5.00\n"));
    const std::vector<uint8_t> chunks = decodeSection(state);
    BOOST_REQUIRE(chunks.size() == 24u);
    BOOST_TEST(std::memcmp(chunks.data(), "cbTK", 4) == 0);
    BOOST_TEST(std::string(chunks.begin() + 16, chunks.end()) == "ABCDEFGH");
    BOOST_TEST(r.noPendingMarks());
}

BOOST_AUTO_TEST_CASE(the_binary_section_follows_the_padded_text)
{
    PresetRig r;
    r.osc->setBlock(PresetRig::Label, "hello");
    r.osc->setBlock(PresetRig::Wtbl, std::string("\x01\x02\x03\x04", 4));
    const std::string state = r.state();
    const std::string text = state.c_str();
    BOOST_TEST(state.size() == text.size() + 2);
    BOOST_TEST(state[state.size() - 1] == '\0');
    BOOST_TEST(text.back() == '\n');

    const size_t header
        = text.find("\n\n// Section for ugly compressed binary Data\n// DON'T TOUCH THIS\n\n$$$$");
    BOOST_REQUIRE(header != std::string::npos);
    // The header starts on the last byte of the text region: the text, its terminator and the
    // padding to 4 bytes, the zeros of which became line feeds.
    const size_t lines = text.rfind("Size=5.00\n") + std::strlen("Size=5.00\n");
    BOOST_TEST(header == ((lines + 1 + 3) & ~size_t(3)) - 1);
    for (size_t k = lines; k < header; ++k)
        BOOST_TEST(text[k] == '\n');

    // B = 16 + size for every chunk of the text.
    int32_t total = 0;
    for (int32_t i = 0; i < r.pm->getNumTableParameters(); ++i) {
        const ParameterInfo& info = r.rig.info(i);
        if ((info.type & 0xff) == 4 && (info.flags & 0x500) == 0
            && contains(text, "\n" + std::string(info.shortName) + "="))
            total += int32_t(info.maxValue) + 16;
    }
    BOOST_TEST(contains(text, "$$$$" + std::to_string(total) + "\n?"));

    const std::vector<uint8_t> chunks = decodeSection(state);
    BOOST_REQUIRE(chunks.size() == size_t(total));
    // PFold is chunk 0: 256 bytes, minimum 0, default 0.
    int32_t size = 0;
    std::memcpy(&size, chunks.data() + 4, 4);
    BOOST_TEST(std::memcmp(chunks.data(), "cbTK", 4) == 0);
    BOOST_TEST(size == 256);
    // Chunk 9 is the label.
    std::vector<uint8_t> copy = chunks;
    int32_t labelSize = 0;
    const uint8_t* label
        = r.pm->findBinaryChunk(copy.data(), int32_t(copy.size()), 9, &labelSize, false);
    BOOST_REQUIRE(label != nullptr);
    BOOST_TEST(labelSize == 16);
    BOOST_TEST(std::string(reinterpret_cast<const char*>(label)) == "hello");
}

BOOST_AUTO_TEST_CASE(the_state_buffer_holds_the_codecs_worst_case)
{
    // Random bytes do not compress: the encoded section takes two characters per byte.
    ZarnTest::ParaManRig rig;
    ZarnTest::ParamModule* noise = rig.addModule("NOISE: Noise");
    noise->add(ZarnTest::record("Bytes", "Bytes", KT_PARAM_COMPLEX_DATA, 0, 20000, 0));
    rig.engage();
    std::mt19937 random(1234);
    for (uint8_t& b : noise->blocks[0])
        b = uint8_t(random());
    ZarnTest::LogCapture log;
    int32_t size = 0;
    const char* state = rig.paraMan->writeState(&size, false, nullptr);
    BOOST_REQUIRE(state != nullptr);
    BOOST_TEST(size <= rig.paraMan->getStateBufferCapacity());
    BOOST_TEST(!log.contains("This may crash"));
    const std::vector<uint8_t> chunks = decodeSection(std::string(state, size_t(size)));
    BOOST_REQUIRE(chunks.size() >= 20016u);
    BOOST_TEST(std::equal(noise->blocks[0].begin(), noise->blocks[0].end(), chunks.end() - 20000));
}

BOOST_AUTO_TEST_CASE(state_writing_is_announced_and_ends)
{
    PresetRig r;
    r.osc->messages.clear();
    r.text();
    const std::vector<std::pair<int32_t, int32_t>> expected = { { 80, 0 }, { 80, 1 } };
    BOOST_TEST(r.osc->messages == expected);
}

BOOST_AUTO_TEST_CASE(without_a_callback_nothing_is_written)
{
    PresetRig r;
    int32_t result = -1;
    const std::string out
        = ZarnTest::captureStdout([&] { result = r.pm->createSetting(nullptr, nullptr); });
    BOOST_TEST(out == "KT_ParaMan::createSetting: inParamReportProc is NULL!\n");
    BOOST_TEST(result == 0);
}

BOOST_AUTO_TEST_CASE(the_state_dump_without_a_file_system_is_reported)
{
    PresetRig r;
    r.rig.audioMan.setOption(3, 1);
    ZarnTest::LogCapture log;
    const std::string state = r.state();
    BOOST_TEST(log.contains("kKT_Override_PrintBinaryState"));
    BOOST_TEST(log.contains("can't do that file thing"));
    BOOST_TEST(!state.empty());
}

BOOST_AUTO_TEST_SUITE_END()
