// The preset-file reader against files written by an independent script from the published
// layouts (tests/presets/preset_fixtures.py): the state each format hands on, the tuning text,
// and every kind of damaged, foreign or unsuitable file refused with a reason and one log line.

#include "KT_Files/KT_PresetFileReader.h"
#include "KT_Files/KT_TuneFile.h"
#include "tests/presets/PresetFileFixtures.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace PresetFileReaderTests {

namespace fs = std::filesystem;
using KT_PresetFile::Format;
using PresetFileFixtures::readWhole;
using PresetFileFixtures::writeWhole;

constexpr int32_t kZarnMagic = 0x5A61526E; // 'ZaRn'

/** A whole-patch text as the state writer makes it: meta header, product line, trailing zeros. */
std::string readerFixtureState()
{
    return std::string("/*@Meta\n\nAuthor:\n'Fixture'\n\n*/\n\n#KT=Zarn\n#Vers=10001\n"
                       "#Endian=little\n#cm=main\nCcOp=74.00\n#cm=VCF1\nFreq=41.00\n")
        + std::string(3, '\0');
}

/** The fixture folder of this process, written once. */
const fs::path& readerFixtures()
{
    static const fs::path folder = [] {
        const fs::path made = fs::path(ZarnTest::home()) / "reader-fixtures";
        PresetFileFixtures::make(made, readerFixtureState());
        return made;
    }();
    return folder;
}

KT_PresetFile::Options zarnOptions()
{
    KT_PresetFile::Options options;
    options.pluginMagic = kZarnMagic;
    options.productName = "Zarn";
    return options;
}

struct LoadedCase {
    const char* file;
    Format format;
    /** Bytes of the state inside the file before it. */
    size_t stateAt;
};

// The state is found where each layout puts it (header sizes as the script wrote them).
const LoadedCase kLoaded[] = {
    { "plain.vzp", Format::kNative, 0 },
    { "program.fxp", Format::kFxp, 60 },
    { "wrapped.vstpreset", Format::kVstPreset, 48 + 176 },
    { "plain.vstpreset", Format::kVstPreset, 48 + 4 },
    // The controller state is stored first: 4 + 16 bytes before the component entry.
    { "both.vstpreset", Format::kVstPreset, 48 + 20 + 4 },
};

struct RefusedFile {
    const char* name;
    std::function<fs::path()> file;
    KT_PresetFile::Options options;
    const char* reason;
};

fs::path fixture(const char* name)
{
    return readerFixtures() / name;
}

/** A sparse file one byte above the cap: its size is refused before anything is read. */
fs::path oversizeFile()
{
    const fs::path file = readerFixtures() / "huge.vzp";
    writeWhole(file, "#KT=Zarn\n");
    fs::resize_file(file, KT_PresetFile::kMaxFileBytes + 1);
    return file;
}

fs::path folderNamedLikeAPreset()
{
    const fs::path folder = readerFixtures() / "folder.vzp";
    fs::create_directories(folder);
    return folder;
}

const std::vector<RefusedFile>& refusedFiles()
{
    static const std::vector<RefusedFile> cases = {
        { "an .fxp of 59 bytes", [] { return fixture("short.fxp"); }, zarnOptions(),
            "the file is shorter than its 60-byte header" },
        { "a .vstpreset chunk past the end", [] { return fixture("past-end.vstpreset"); },
            zarnOptions(), "a chunk of the file lies past its end" },
        { "a cut .nksf", [] { return fixture("cut.nksf"); }, zarnOptions(),
            "not a readable NKS sound file" },
        { "an .nksf of another plug-in", [] { return fixture("foreign.nksf"); }, zarnOptions(),
            "the sound belongs to another plug-in (id 'Abcd')" },
        { "random bytes as .vzp", [] { return fixture("random.vzp"); }, zarnOptions(),
            "is not a Zarn preset" },
        { "an .aupreset", [] { return fixture("preset.aupreset"); }, zarnOptions(),
            "presets of Audio Unit hosts cannot be loaded" },
        { "a file above the size cap", oversizeFile, zarnOptions(),
            "larger than the 8 MB a preset may have" },
        { "a folder", folderNamedLikeAPreset, zarnOptions(), "it is a folder, not a file" },
        { "a missing file", [] { return fixture("missing.vzp"); }, zarnOptions(),
            "the file cannot be found" },
        { "a suffix of no preset format", [] { return fixture("scale.expected"); }, zarnOptions(),
            "files ending in \".expected\" are not presets" },
        { "an .fxp of another plug-in", [] { return fixture("foreign.fxp"); }, zarnOptions(),
            "the file is a preset of another plug-in (id 'Abcd', not 'ZaRn')" },
        { "a .vstpreset of another plug-in", [] { return fixture("foreign.vstpreset"); },
            zarnOptions(), "the file is a preset of another plug-in (class id 41626364" },
        { "a .vstpreset wrapping another plug-in's bank",
            [] { return fixture("foreign-wrapped.vstpreset"); }, zarnOptions(),
            "the file is a preset of another plug-in (id 'Abcd', not 'ZaRn')" },
        { "a cut .vzp", [] { return fixture("cut.vzp"); }, zarnOptions(),
            "the file is damaged: line " },
        { "a .vzp with 12 bytes overwritten", [] { return fixture("overwritten.vzp"); },
            zarnOptions(), "the file is damaged: line " },
        { "an .fxp around an overwritten text", [] { return fixture("overwritten.fxp"); },
            zarnOptions(), "the state in the file is damaged: line " },
    };
    return cases;
}

/** Bytes of a fixture changed by a test case. */
struct DamagedBytes {
    const char* name;
    const char* fixture;
    Format format;
    std::function<void(std::string&)> damage;
    /** Empty: the bytes load. */
    const char* reason;
};

void putLittle64(std::string& bytes, size_t at, uint64_t value)
{
    for (int k = 0; k < 8; ++k)
        bytes[at + size_t(k)] = char((value >> (8 * k)) & 0xff);
}

void putLittle32(std::string& bytes, size_t at, uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        bytes[at + size_t(k)] = char((value >> (8 * k)) & 0xff);
}

void putBig32(std::string& bytes, size_t at, size_t value)
{
    for (int k = 0; k < 4; ++k)
        bytes[at + size_t(k)] = char((value >> (24 - 8 * k)) & 0xff);
}

/** Where plain.vstpreset's list and its one entry lie (the list is the last 28 bytes). */
size_t listAt(const std::string& bytes)
{
    return bytes.size() - 28;
}

const std::vector<DamagedBytes>& damagedBytes()
{
    static const std::vector<DamagedBytes> cases = {
        { "fxp without its mark", "program.fxp", Format::kFxp, [](std::string& b) { b[0] = 'X'; },
            "no \"CcnK\" mark" },
        { "fxp whose byte count is one more", "program.fxp", Format::kFxp,
            [](std::string& b) { putBig32(b, 4, b.size() - 8 + 1); },
            "byte count in the file's header" },
        { "fxp of parameter values", "program.fxp", Format::kFxp,
            [](std::string& b) { b.replace(8, 4, "FxCk"); }, "holds no state chunk" },
        { "fxp with one byte more than its chunk", "program.fxp", Format::kFxp,
            [](std::string& b) {
                b.push_back('\n');
                putBig32(b, 4, b.size() - 8);
            },
            "chunk size in the file's header" },
        { "fxp of a header alone", "program.fxp", Format::kFxp,
            [](std::string& b) {
                b.resize(60);
                putBig32(b, 4, 52);
                putBig32(b, 56, 0);
            },
            "the state in the file is empty" },
        { "vstpreset without its mark", "plain.vstpreset", Format::kVstPreset,
            [](std::string& b) { b[3] = '2'; }, "no \"VST3\" mark" },
        { "vstpreset cut inside its header", "plain.vstpreset", Format::kVstPreset,
            [](std::string& b) { b.resize(47); }, "shorter than its 48-byte header" },
        { "vstpreset list offset past the end", "plain.vstpreset", Format::kVstPreset,
            [](std::string& b) { putLittle64(b, 40, b.size() - 7); },
            "chunk list lies outside the file" },
        { "vstpreset list offset inside the header", "plain.vstpreset", Format::kVstPreset,
            [](std::string& b) { putLittle64(b, 40, 8); }, "chunk list lies outside the file" },
        { "vstpreset list offset that wraps", "plain.vstpreset", Format::kVstPreset,
            [](std::string& b) { putLittle64(b, 40, ~uint64_t(0) - 3); },
            "chunk list lies outside the file" },
        { "vstpreset with more entries than bytes", "plain.vstpreset", Format::kVstPreset,
            [](std::string& b) { putLittle32(b, listAt(b) + 4, 2); },
            "more entries than the file holds" },
        { "vstpreset with a negative entry count", "plain.vstpreset", Format::kVstPreset,
            [](std::string& b) { putLittle32(b, listAt(b) + 4, 0x80000000u); },
            "more entries than the file holds" },
        { "vstpreset entry whose offset plus size wraps", "plain.vstpreset", Format::kVstPreset,
            [](std::string& b) {
                putLittle64(b, listAt(b) + 12, 48);
                putLittle64(b, listAt(b) + 20, ~uint64_t(0) - 40);
            },
            "lies past its end" },
        { "vstpreset entry one byte too long", "plain.vstpreset", Format::kVstPreset,
            [](std::string& b) {
                putLittle64(b, listAt(b) + 12, 48);
                putLittle64(b, listAt(b) + 20, b.size() - 48 + 1);
            },
            "lies past its end" },
        { "vstpreset without a component state", "plain.vstpreset", Format::kVstPreset,
            [](std::string& b) { b.replace(listAt(b) + 8, 4, "Prog"); },
            "holds no component state" },
        { "vstpreset whose byte count is larger than its chunk", "plain.vstpreset",
            Format::kVstPreset,
            [](std::string& b) { putLittle32(b, 48, uint32_t(readerFixtureState().size() + 1)); },
            "byte count does not match" },
        { "vstpreset of a wrapper cut inside its header", "wrapped.vstpreset", Format::kVstPreset,
            [](std::string& b) {
                // The entry's size shrunk to 176 bytes: the wrapper's headers and nothing after.
                putLittle64(b, listAt(b) + 20, 176);
            },
            "shorter than its 176-byte header" },
        { "vstpreset of a wrapper around a program", "wrapped.vstpreset", Format::kVstPreset,
            [](std::string& b) { b.replace(48 + 16 + 8, 4, "FPCh"); }, "not a VST2 chunk bank" },
        { "vzp with a zero byte inside", "plain.vzp", Format::kNative,
            [](std::string& b) { b[10] = '\0'; }, "is not a Zarn preset (it holds a zero byte)" },
        { "vzp of another product", "plain.vzp", Format::kNative,
            [](std::string& b) { b.replace(b.find("#KT=Zarn"), 8, "#KT=Zorn"); },
            "no \"#KT=Zarn\" line" },
        { "vzp naming the product inside a line", "plain.vzp", Format::kNative,
            [](std::string& b) { b.replace(b.find("#KT=Zarn\n"), 9, "#KT=Zarnx\n"); },
            "no \"#KT=Zarn\" line" },
        { "vzp of zero bytes only", "plain.vzp", Format::kNative,
            [](std::string& b) { b.assign(8, '\0'); }, "the file is empty" },
        { "vzp with Windows line breaks", "plain.vzp", Format::kNative,
            [](std::string& b) { b.replace(b.find("#KT=Zarn\n"), 9, "#KT=Zarn\r\n"); }, "" },
        { "vzp whose meta header never ends", "plain.vzp", Format::kNative,
            [](std::string& b) { b.replace(b.find("*/"), 2, "  "); },
            "the file is damaged: line 1 opens the meta header, which never ends" },
        { "vzp cut inside its last line", "plain.vzp", Format::kNative,
            [](std::string& b) { b.resize(b.find("Freq=41") + 7); },
            "the file is damaged: line 14 ends without its line end (the text is cut)" },
        { "vzp with a control byte in a value", "plain.vzp", Format::kNative,
            [](std::string& b) { b[b.find("Freq=41") + 5] = '\x1b'; },
            "line 14 holds a byte no preset text has (0x1B)" },
        { "vzp with a letter in a number", "plain.vzp", Format::kNative,
            [](std::string& b) { b[b.find("Freq=41") + 6] = 'q'; },
            "line 14 does not parse (\"4q.00\" is not a number)" },
        { "vzp with a line of no '='", "plain.vzp", Format::kNative,
            [](std::string& b) { b[b.find("Freq=41") + 4] = ':'; }, "line 14 does not parse" },
        { "vzp whose last line is a comment without its end", "plain.vzp", Format::kNative,
            [](std::string& b) {
                b.resize(b.find('\0'));
                b += "// written by hand";
            },
            "" },
        { "vzp with a script block that never ends", "plain.vzp", Format::kNative,
            [](std::string& b) { b.insert(b.find("#cm=VCF1"), "<? x = 1;\n"); },
            "opens a script block that never ends" },
        { "vstpreset with a byte of its text overwritten", "plain.vstpreset", Format::kVstPreset,
            [](std::string& b) { b[b.find("Freq=41") + 6] = '\x85'; },
            "the state in the file is damaged: line 14 holds a byte no preset text has (0x85)" },
        { "fxp of another product", "program.fxp", Format::kFxp,
            [](std::string& b) { b.replace(b.find("#KT=Zarn"), 8, "#KT=Zorn"); },
            "the state in the file is not a Zarn preset" },
        { "tun with a zero byte inside", "scale.tun", Format::kTuning,
            [](std::string& b) { b[20] = '\0'; }, "not a tuning text" },
        { "tun with trailing zero bytes", "scale.tun", Format::kTuning,
            [](std::string& b) { b.append(5, '\0'); }, "" },
    };
    return cases;
}

std::vector<float> expectedScale()
{
    std::vector<float> notes;
    std::istringstream lines(readWhole(fixture("scale.expected")));
    for (double value = 0; lines >> value;)
        notes.push_back(float(value));
    return notes;
}

const uint8_t* bytesOf(const std::string& text)
{
    return reinterpret_cast<const uint8_t*>(text.data());
}

} // namespace PresetFileReaderTests

using namespace PresetFileReaderTests;

BOOST_AUTO_TEST_SUITE(PresetFileReader)

BOOST_AUTO_TEST_CASE(EachFormatHandsOnTheStateWhereItsLayoutPutsIt)
{
    const std::string state = readerFixtureState();
    for (const LoadedCase& c : kLoaded) {
        BOOST_TEST_CONTEXT(c.file)
        {
            const std::string file = readWhole(fixture(c.file));
            for (const KT_PresetFile::Options& options :
                { KT_PresetFile::Options {}, zarnOptions() }) {
                const KT_PresetFile::Result result
                    = KT_PresetFile::readFile(fixture(c.file), options);
                BOOST_TEST_REQUIRE(result.ok, result.reason);
                BOOST_TEST((result.format == c.format));
                BOOST_TEST(result.reason.empty());
                BOOST_TEST(result.state == state);
                BOOST_TEST(result.state == file.substr(c.stateAt, state.size()));
            }
        }
    }
    // An .fxp's state is the file from byte 60 on: 60 bytes shorter.
    const std::string fxp = readWhole(fixture("program.fxp"));
    BOOST_TEST(KT_PresetFile::readFile(fixture("program.fxp"), {}).state.size() == fxp.size() - 60);
}

BOOST_AUTO_TEST_CASE(AnNksSoundHandsOnItsPluginStateChunk)
{
    const KT_PresetFile::Result result
        = KT_PresetFile::readFile(fixture("sound.nksf"), zarnOptions());
    BOOST_TEST_REQUIRE(result.ok, result.reason);
    BOOST_TEST((result.format == Format::kNks));
    BOOST_TEST(result.state == readerFixtureState());
    // Without a plug-in id to compare with, a sound of any plug-in reads.
    const KT_PresetFile::Result any = KT_PresetFile::readFile(fixture("foreign.nksf"), {});
    BOOST_TEST(any.ok, any.reason);
    BOOST_TEST(any.state == readerFixtureState());
}

BOOST_AUTO_TEST_CASE(TheControllerStateIsOnlyLogged)
{
    ZarnTest::LogCapture log;
    const KT_PresetFile::Result result = KT_PresetFile::readFile(fixture("both.vstpreset"), {});
    BOOST_TEST(result.ok);
    // The controller state: a 4-byte count and "controller state" (16 bytes).
    BOOST_TEST(log.contains("its controller state (20 bytes) is not applied"), log.text());
    BOOST_TEST(result.state.find("controller state") == std::string::npos);
}

BOOST_AUTO_TEST_CASE(ATuningFileGivesItsTextWithOneZeroAndAll128Notes)
{
    const std::string text = readWhole(fixture("scale.tun"));
    const KT_PresetFile::Result result = KT_PresetFile::readFile(fixture("scale.tun"), {});
    BOOST_TEST_REQUIRE(result.ok, result.reason);
    BOOST_TEST((result.format == Format::kTuning));
    BOOST_TEST(result.state == text + '\0');

    const std::vector<float> expected = expectedScale();
    BOOST_TEST_REQUIRE(expected.size() == size_t(KT_TuneFile::kNoteCount));
    const KT_TuneFile tuning("tun", result.state.c_str());
    BOOST_TEST(tuning.isUsable());
    for (int32_t key = 0; key < KT_TuneFile::kNoteCount; ++key)
        BOOST_TEST(std::fabs(tuning.getNote(key) - expected[size_t(key)]) < 1e-4f, "key " << key);
}

BOOST_AUTO_TEST_CASE(AnUnterminatedTuningTextEndsWhereTheFileEnds)
{
    // Cut inside the line of key 64, after two digits of its value: no line break, no zero byte.
    const std::string text = readWhole(fixture("unterminated.tun"));
    BOOST_TEST_REQUIRE(text.back() != '\n');
    const KT_PresetFile::Result result = KT_PresetFile::readFile(fixture("unterminated.tun"), {});
    BOOST_TEST_REQUIRE(result.ok, result.reason);
    BOOST_TEST(result.state == text + '\0');

    const std::vector<float> expected = expectedScale();
    BOOST_TEST_REQUIRE(expected.size() == size_t(KT_TuneFile::kNoteCount));
    const size_t cut = text.rfind('=') + 1;
    const float lastValue = std::stof(text.substr(cut)) / 100.0f;
    const KT_TuneFile tuning("tun", result.state.c_str());
    for (int32_t key = 0; key < KT_TuneFile::kNoteCount; ++key) {
        const float wanted = key < 64 ? expected[size_t(key)] : key == 64 ? lastValue : float(key);
        BOOST_TEST(std::fabs(tuning.getNote(key) - wanted) < 1e-4f, "key " << key);
    }
}

BOOST_AUTO_TEST_CASE(DamagedForeignAndUnsuitableFilesAreRefusedWithOneLine)
{
    for (const RefusedFile& c : refusedFiles()) {
        BOOST_TEST_CONTEXT(c.name)
        {
            const fs::path file = c.file();
            ZarnTest::LogCountScope count;
            ZarnTest::LogCapture log;
            const KT_PresetFile::Result result = KT_PresetFile::readFile(file, c.options);
            BOOST_TEST(!result.ok);
            BOOST_TEST(result.state.empty());
            BOOST_TEST(result.reason.find(c.reason) != std::string::npos, result.reason);
            BOOST_TEST(ZarnTest::countOf(log.text(), "ERROR: can't ") == 1u, log.text());
            BOOST_TEST(log.contains(file.string()), log.text());
        }
    }
}

BOOST_AUTO_TEST_CASE(DamagedBytesAreRefusedBeforeAnythingOutsideThemIsRead)
{
    for (const DamagedBytes& c : damagedBytes()) {
        BOOST_TEST_CONTEXT(c.name)
        {
            std::string bytes = readWhole(fixture(c.fixture));
            c.damage(bytes);
            // Exactly the damaged bytes, in a buffer of their own: a read past them is a fault
            // the sanitizers report.
            const std::vector<uint8_t> own(bytes.begin(), bytes.end());
            ZarnTest::LogCapture log;
            const KT_PresetFile::Result result
                = KT_PresetFile::readBytes(own.data(), own.size(), c.format, zarnOptions(), c.name);
            if (std::strlen(c.reason) == 0) {
                BOOST_TEST(result.ok, result.reason);
                BOOST_TEST(!result.state.empty());
                continue;
            }
            BOOST_TEST(!result.ok);
            BOOST_TEST((result.format == c.format));
            BOOST_TEST(result.state.empty());
            BOOST_TEST(result.reason.find(c.reason) != std::string::npos, result.reason);
            BOOST_TEST(log.contains(std::string("can't load preset '") + c.name + "': "));
        }
    }
}

BOOST_AUTO_TEST_CASE(SuffixesNameFormatsExactly)
{
    const std::pair<const char*, Format> cases[] = {
        { ".vzp", Format::kNative },
        { ".fxp", Format::kFxp },
        { ".vstpreset", Format::kVstPreset },
        { ".nksf", Format::kNks },
        { ".tun", Format::kTuning },
        { ".aupreset", Format::kAudioUnit },
        { ".VZP", Format::kUnknown },
        { ".Fxp", Format::kUnknown },
        { ".fxb", Format::kUnknown },
        { "vzp", Format::kUnknown },
        { "", Format::kUnknown },
    };
    for (const auto& [suffix, format] : cases)
        BOOST_TEST((KT_PresetFile::formatOfSuffix(suffix) == format), suffix);
}

BOOST_AUTO_TEST_SUITE_END()
