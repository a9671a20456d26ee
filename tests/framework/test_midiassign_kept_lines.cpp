// MIDI-assignment lines that name parameters this build does not have (a file written by another
// version) stay in the user's file: kept as read, written back at their place among the entries,
// whatever the user changed in between.
#include <boost/test/data/monomorphic.hpp>
#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KT_Files/KT_Filesystem.h"
#include "KT_Files/KT_PlatformFilesystem.h"
#include "ObjectLibrary/KT_MidiAssign.h"
#include "tests/framework/TableProvider.h"
#include "tests/support/TestLog.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace stdfs = std::filesystem;
namespace bdata = boost::unit_test::data;

namespace {

/** This build's parameters: VCF1 Cutoff (0) and Reso (1), OSC1 Pitch (2). */
class ThisBuild : public ZarnTest::TableProvider {
public:
    ThisBuild()
    {
        addModule("VCF1", "Filter", 1);
        addModule("OSC1", "Osc", 2);
        addParameter(1, "Cutoff", "Cutoff");
        addParameter(1, "Reso", "Resonance");
        addParameter(2, "Pitch", "Pitch");
    }
};

const std::string kHeader = "// Global MidiCC Map\n\n\nPage1:Main, 0, 0, 0, 0\n";
// Lines as this build writes them.
const std::string kCutoff = "1:74=VCF1:Cutoff, normal, 0, Continuous7bit, No //Filter:Cutoff";
const std::string kReso = "1:71=VCF1:Reso, fine, 1, Continuous7bit, Yes //Filter:Resonance";
const std::string kResoSemitone
    = "1:71=VCF1:Reso, semitone, 1, Continuous7bit, Yes //Filter:Resonance";
const std::string kPitch = "3:9=OSC1:Pitch, normal, 0, Continuous14bit, No //Osc:Pitch";
const std::string kLearned = "5:3=OSC1:Pitch, octaves, 0, Encoder64, No //Osc:Pitch";
// Lines of another version: a module and a parameter this build lacks. One is longer than the
// fields the reader scans, as a long comment makes it.
const std::string kForeignModule = "1:20=LFO9:Rate, normal, 0, Continuous7bit, No //Lfo 9:Rate";
const std::string kForeignParameter = "2:5=VCF1:Drive, semitone, 0, Encoder64, No //Filter:Drive "
    + std::string(150, '~');
const std::string kForeignAtEnd = "4:1=WAVE2:Morph, integer, 0, Encoder127, No //Wave 2:Morph";

const std::vector<std::string> kFileLines
    = { kCutoff, kForeignModule, kReso, kForeignParameter, kPitch, kForeignAtEnd };

std::string fileOf(const std::vector<std::string>& lines)
{
    std::string text = kHeader;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

MidiAssignEntry learned()
{
    MidiAssignEntry entry {};
    entry.mChannel = 5;
    entry.mController = 3;
    entry.mParameter = 2;
    entry.mMode = kMidiAssign_octaves;
    entry.mType = kMidiController_Encoder64;
    return entry;
}

struct ChangeCase {
    const char* name;
    std::function<void(MidiAssignMap&)> change;
    std::vector<std::string> written;
};
std::ostream& operator<<(std::ostream& out, const ChangeCase& c)
{
    return out << c.name;
}

const ChangeCase kChangeCases[] = {
    { "nothing changed", [](MidiAssignMap&) {}, kFileLines },
    { "first entry deleted", [](MidiAssignMap& map) { map.remove(0); },
        { kForeignModule, kReso, kForeignParameter, kPitch, kForeignAtEnd } },
    { "last entry deleted", [](MidiAssignMap& map) { map.remove(2); },
        { kCutoff, kForeignModule, kReso, kForeignParameter, kForeignAtEnd } },
    { "entry changed",
        [](MidiAssignMap& map) {
            std::lock_guard<MidiAssignMap> lock(map);
            map.getEntries()[1].mMode = kMidiAssign_semitone;
        },
        { kCutoff, kForeignModule, kResoSemitone, kForeignParameter, kPitch, kForeignAtEnd } },
    { "entries of a parameter deleted", [](MidiAssignMap& map) { map.removeParameter(1); },
        { kCutoff, kForeignModule, kForeignParameter, kPitch, kForeignAtEnd } },
    { "entry learned",
        [](MidiAssignMap& map) {
            std::lock_guard<MidiAssignMap> lock(map);
            map.add(learned());
        },
        { kCutoff, kForeignModule, kReso, kForeignParameter, kPitch, kForeignAtEnd, kLearned } },
    { "count cut to one", [](MidiAssignMap& map) { map.setNumberOfMIDIassigns(1); },
        { kCutoff, kForeignModule, kForeignParameter, kForeignAtEnd } },
    { "everything deleted",
        [](MidiAssignMap& map) {
            map.setNumberOfMIDIassigns(0);
            map.clearKeptLines();
        },
        {} },
};

/** A support folder of its own under the test home, mounted at "/support". */
struct AssignFile {
    explicit AssignFile(const std::string& name)
        : folder(ZarnTest::home() + "/" + name)
        , filesystem(KT_Filesystem::create())
    {
        stdfs::remove_all(folder);
        stdfs::create_directories(folder);
        filesystem->mount("/support", std::make_shared<KT_PlatformFilesystem>(folder));
    }
    std::string disk() const { return folder + "/com.k-vz.Zarn.midiassign.txt"; }
    path logical() const { return path(MidiAssignMap::getMidiAssignPath("Zarn", "k-vz")); }
    void put(const std::string& text) const
    {
        std::ofstream out(disk(), std::ios::binary);
        out << text;
    }

    std::string folder;
    std::shared_ptr<KT_Filesystem> filesystem;
};

std::vector<std::string> keptTexts(const MidiAssignMap& map)
{
    std::vector<std::string> texts;
    for (const MidiAssignKeptLine& line : map.getKeptLines())
        texts.push_back(line.text);
    return texts;
}

bool isForeign(const std::string& line)
{
    return line == kForeignModule || line == kForeignParameter || line == kForeignAtEnd;
}

} // namespace

BOOST_AUTO_TEST_SUITE(MidiAssignKeptLines)

BOOST_DATA_TEST_CASE(lines_of_unknown_parameters_survive_the_users_changes,
    bdata::make(kChangeCases), c)
{
    ThisBuild provider;
    AssignFile file("midiassign-kept");
    file.put(fileOf(kFileLines));
    MidiAssignMap map;
    BOOST_REQUIRE(map.readFile(*file.filesystem, file.logical(), &provider));
    BOOST_TEST(map.getMidiAssignCount() == 3);
    BOOST_TEST((keptTexts(map)
        == std::vector<std::string> { kForeignModule, kForeignParameter, kForeignAtEnd }));

    c.change(map);
    BOOST_REQUIRE(map.writeFile(*file.filesystem, file.logical(), &provider));
    BOOST_TEST(ZarnTest::readFile(file.disk()) == fileOf(c.written));

    // What was written reads back the same and writes again unchanged.
    MidiAssignMap back;
    BOOST_REQUIRE(back.readFile(*file.filesystem, file.logical(), &provider));
    std::vector<std::string> foreign;
    for (const std::string& line : c.written) {
        if (isForeign(line))
            foreign.push_back(line);
    }
    BOOST_TEST(keptTexts(back) == foreign);
    BOOST_REQUIRE(back.writeFile(*file.filesystem, file.logical(), &provider));
    BOOST_TEST(ZarnTest::readFile(file.disk()) == fileOf(c.written));
}

BOOST_AUTO_TEST_CASE(kept_lines_are_bounded_and_rebuilt_by_each_parse)
{
    ThisBuild provider;
    MidiAssignMap map;
    std::string text;
    const int32_t lines = MidiAssignMap::kMaxKeptLines + 7;
    for (int32_t i = 0; i < lines; ++i)
        text += "1:" + std::to_string(i % 128) + "=GONE1:P" + std::to_string(i)
            + ", normal, 0, Continuous7bit, No\n";
    ZarnTest::LogCapture log;
    map.parse(text.c_str(), &provider);
    BOOST_TEST(map.getKeptLines().size() == size_t(MidiAssignMap::kMaxKeptLines));
    BOOST_TEST(map.getKeptLines().back().text
        == "1:" + std::to_string((MidiAssignMap::kMaxKeptLines - 1) % 128) + "=GONE1:P"
            + std::to_string(MidiAssignMap::kMaxKeptLines - 1)
            + ", normal, 0, Continuous7bit, No");
    BOOST_TEST(log.contains("lines of unknown parameters, the rest is left out"));

    map.parse((kCutoff + "\n").c_str(), &provider);
    BOOST_TEST(map.getKeptLines().empty());
    BOOST_TEST(map.getMidiAssignCount() == 1);
}

BOOST_AUTO_TEST_SUITE_END()
