#include <boost/test/data/monomorphic.hpp>
#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KT_Files/KT_Filesystem.h"
#include "KT_Files/KT_PlatformFilesystem.h"
#include "tests/framework/TableProvider.h"
#include "KantilFrame/Math/KT_SharedTables.h"
#include "ObjectLibrary/KT_MidiAssign.h"
#include "tests/framework/InterComRig.h"
#include "tests/support/TestLog.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;
namespace stdfs = std::filesystem;
using ZarnTest::LogCapture;
using ZarnTest::countOf;

namespace {

/** Three modules and four parameters; the fourth has the alternative name "Attack". */
class AssignProvider : public ZarnTest::TableProvider {
public:
    AssignProvider()
    {
        addModule("VCF1", "Filter", 1);
        addModule("OSC1", "Osc One", 2);
        addModule("ENV1", "Amp Envelope", 3);
        addParameter(1, "Cutoff", "Cutoff Frequency");
        addParameter(1, "Reso", "Resonance");
        addParameter(2, "Pitch", "Pitch");
        addParameter(3, "Att", "Attack Time");
        std::memcpy(infos.back().shortName, "Att\0Attack\0", 11);
        infos.back().reserved2 = 1;
    }
};

MidiAssignEntry makeEntry(
    int channel, int controller, int parameter, int mode, int page, int type, int pageBound)
{
    MidiAssignEntry entry {};
    entry.mChannel = uint8_t(channel);
    entry.mController = uint8_t(controller);
    entry.mParameter = parameter;
    entry.mMode = uint8_t(mode);
    entry.mPage = uint8_t(page);
    entry.mType = uint8_t(type);
    entry.mPageBound = uint8_t(pageBound);
    return entry;
}

void addEntries(MidiAssignMap& map, const std::vector<MidiAssignEntry>& entries)
{
    std::lock_guard<MidiAssignMap> lock(map);
    for (const MidiAssignEntry& entry : entries)
        map.add(entry);
}

/** A support folder of its own under the test home, mounted at "/support". */
struct SupportFolder {
    explicit SupportFolder(const std::string& name)
        : folder(ZarnTest::home() + "/" + name)
        , filesystem(KT_Filesystem::create())
    {
        stdfs::remove_all(folder);
        stdfs::create_directories(folder);
        filesystem->mount("/support", std::make_shared<KT_PlatformFilesystem>(folder));
    }
    std::string file() const { return folder + "/com.k-vz.Zarn.midiassign.txt"; }
    std::string logicalPath() const { return MidiAssignMap::getMidiAssignPath("Zarn", "k-vz"); }
    void put(const std::string& text) const
    {
        std::ofstream out(file(), std::ios::binary);
        out << text;
    }
    /** Names in the folder (temporary files included). */
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for (const auto& entry : stdfs::directory_iterator(folder))
            result.push_back(entry.path().filename().string());
        return result;
    }

    std::string folder;
    std::shared_ptr<KT_Filesystem> filesystem;
};

bool sameEntry(const MidiAssignEntry& a, const MidiAssignEntry& b)
{
    return a.mChannel == b.mChannel && a.mController == b.mController
        && a.mParameter == b.mParameter && a.mMode == b.mMode && a.mPage == b.mPage
        && a.mType == b.mType && a.mPageBound == b.mPageBound;
}

/** A disk that fills up: writes pass until the byte budget is spent, then the file fails. */
class FillingFile : public KT_VirtualFile {
public:
    FillingFile(std::shared_ptr<KT_VirtualFile> inner, int budget)
        : mInner(std::move(inner))
        , mBudget(budget)
    {
    }
    bool canWrite() override { return mInner->canWrite(); }
    bool canRead() override { return mInner->canRead(); }
    bool hasError() override { return mInner->hasError(); }
    int64_t getSize() override { return mInner->getSize(); }
    int getDateModified(int which) override { return mInner->getDateModified(which); }
    bool seek(int64_t offset, int origin) override { return mInner->seek(offset, origin); }
    int64_t tell() override { return mInner->tell(); }
    int write(const void* data, int count) override
    {
        if (count <= mBudget) {
            mBudget -= count;
            return mInner->write(data, count);
        }
        const int written = mBudget > 0 ? mInner->write(data, mBudget) : 0;
        mBudget = 0;
        mInner->seek(-1, kFromStart); // the failed write leaves the file with its error
        return written;
    }
    char* getContentBuffer() override { return mInner->getContentBuffer(); }
    bool commit() override { return mInner->commit(); }
    int64_t getContentSize() override { return mInner->getContentSize(); }

private:
    std::shared_ptr<KT_VirtualFile> mInner;
    int mBudget;
};

class FillingFilesystem : public KT_Filesystem {
public:
    FillingFilesystem(const std::string& root, int budget)
        : mDisk(std::make_shared<KT_PlatformFilesystem>(root))
        , mBudget(budget)
    {
    }

protected:
    bool existsImpl(const path& p) override { return mDisk->exists(p); }
    void openImpl(const path& p, std::shared_ptr<KT_VirtualFile>& out, int mode) override
    {
        std::shared_ptr<KT_VirtualFile> file = mDisk->open(p, mode);
        if (mode == kWrite && !file->hasError())
            out = std::make_shared<FillingFile>(file, mBudget);
        else
            out = file;
    }

private:
    std::shared_ptr<KT_PlatformFilesystem> mDisk;
    int mBudget;
};

const char* const kParseError = "Error: was not able to parse line: ";

} // namespace

BOOST_AUTO_TEST_SUITE(MidiAssignLines)

BOOST_AUTO_TEST_CASE(entry_line_with_a_parameter)
{
    AssignProvider provider;
    MidiAssignEntry entry {};
    BOOST_TEST(MidiAssignMap::parseLine(
        "1:74=VCF1:Cutoff, normal, 0, Continuous7bit, No", entry, &provider));
    BOOST_TEST(entry.mChannel == 1);
    BOOST_TEST(entry.mController == 74);
    BOOST_TEST(entry.mParameter == 0);
    BOOST_TEST(entry.mMode == kMidiAssign_normal);
    BOOST_TEST(entry.mPage == 0);
    BOOST_TEST(entry.mType == kMidiController_Continuous7bit);
    BOOST_TEST(entry.mPageBound == 0);
    BOOST_TEST(entry.mLoaded == 1);
    BOOST_TEST(entry.mLoaded2 == 1);
    BOOST_TEST(entry.mAccumulator == 0);
}

BOOST_AUTO_TEST_CASE(entry_line_without_a_parameter)
{
    AssignProvider provider;
    MidiAssignEntry entry {};
    BOOST_TEST(MidiAssignMap::parseLine(
        "0:7=none, normal, 0, Continuous7bit, Yes //no parameter", entry, &provider));
    BOOST_TEST(entry.mChannel == 0);
    BOOST_TEST(entry.mController == 7);
    BOOST_TEST(entry.mParameter == -1);
    BOOST_TEST(entry.mPageBound == 1);
}

struct NameCase {
    const char* line;
    bool parsed;
    int32_t parameter;
};

std::ostream& operator<<(std::ostream& out, const NameCase& c)
{
    return out << c.line;
}

const NameCase kNameCases[] = {
    // A module short name of more than 7 characters has no ':' among the first 8.
    { "0:7=LongModule:Cut, normal, 0, Continuous7bit, No", true, -1 },
    { "0:7=ENV1:Attack, normal, 0, Continuous7bit, No", true, 3 },
    { "0:7=ENV1:Att, normal, 0, Continuous7bit, No", true, 3 },
    { "0:7=OSC1:Pitch, fine, 0, Encoder64, No", true, 2 },
    // Above 127 the controller names no parameter.
    { "0:140=VCF1:Cutoff, normal, 0, Continuous14bit, No", true, -1 },
    { "0:7=XYZ1:Cutoff, normal, 0, Continuous7bit, No", false, -1 },
    { "0:7=VCF1:Nothing, normal, 0, Continuous7bit, No", false, -1 },
    { "0:7=\xc3\xa4:Cut, normal, 0, Continuous7bit, No", true, -1 },
};

BOOST_DATA_TEST_CASE(parameter_names, bdata::make(kNameCases), c)
{
    AssignProvider provider;
    MidiAssignEntry entry {};
    BOOST_TEST(MidiAssignMap::parseLine(c.line, entry, &provider) == c.parsed);
    if (c.parsed)
        BOOST_TEST(entry.mParameter == c.parameter);
}

BOOST_AUTO_TEST_CASE(unknown_mode_and_type_names_leave_zero)
{
    AssignProvider provider;
    MidiAssignEntry entry {};
    BOOST_TEST(MidiAssignMap::parseLine("3:9=none, sideways, 4, Knob, maybe", entry, &provider));
    BOOST_TEST(entry.mMode == 0);
    BOOST_TEST(entry.mType == 0);
    BOOST_TEST(entry.mPage == 4);
    BOOST_TEST(entry.mPageBound == 0);
}

struct GarbageCase {
    const char* name;
    std::string line;
    bool logged;
};

std::ostream& operator<<(std::ostream& out, const GarbageCase& c)
{
    return out << c.name;
}

const GarbageCase kGarbage[] = {
    { "words with commas", "garbage text here, and, more, stuff, x, y", true },
    { "no fields", "1:74", true },
    { "empty fields", "1:74=", true },
    { "channel above 16", "99:74=none, normal, 0, Continuous7bit, No", true },
    { "negative channel", "-1:7=none, normal, 0, Continuous7bit, No", true },
    { "controller beyond a byte", "1:300=none, normal, 0, Continuous7bit, No", true },
    { "negative page", "1:7=none, normal, -3, Continuous7bit, No", true },
    { "page beyond a byte", "1:7=none, normal, 256, Continuous7bit, No", true },
    { "letters for numbers", "abc:def=none, normal, 0, x, y", true },
    { "wrong separators", "1x74+none, normal, 0, Continuous7bit, No", true },
    { "long line", std::string(500, 'A') + ", , , , , ,", true },
    { "control bytes", "\x01\x02\x03\xff\xfe,\x7f,\x1b,,,,,,", true },
    { "blank", "   \t ", false },
    { "empty", "", false },
    { "comment", "// a comment, with, commas, and, more, text, here", false },
    { "indented comment", "   // Global MidiCC Map", false },
};

BOOST_DATA_TEST_CASE(malformed_lines_are_skipped, bdata::make(kGarbage), c)
{
    AssignProvider provider;
    MidiAssignEntry entry = makeEntry(5, 5, 5, 5, 5, 1, 1);
    LogCapture log;
    BOOST_TEST(!MidiAssignMap::parseLine(c.line.c_str(), entry, &provider));
    BOOST_TEST(log.contains(kParseError) == c.logged);
    // The entry handed in is left as it was.
    BOOST_TEST(sameEntry(entry, makeEntry(5, 5, 5, 5, 5, 1, 1)));
}

BOOST_AUTO_TEST_CASE(entry_lines_are_written_exactly)
{
    AssignProvider provider;
    char line[MidiAssignMap::kLineBufferSize];
    MidiAssignMap::writeEntry(line, sizeof(line), makeEntry(1, 74, 0, 1, 0, 2, 0), &provider);
    BOOST_TEST(std::string(line)
        == "1:74=VCF1:Cutoff, normal, 0, Continuous7bit, No //Filter:Cutoff Frequency");
    MidiAssignMap::writeEntry(line, sizeof(line), makeEntry(0, 7, -1, 7, 2, 1, 1), &provider);
    BOOST_TEST(std::string(line) == "0:7=none, fineSelected, 2, Encoder64, Yes //no parameter");
    MidiAssignMap::writeEntry(line, sizeof(line), makeEntry(16, 127, 3, 14, 255, 3, 1), &provider);
    BOOST_TEST(std::string(line)
        == "16:127=ENV1:Att, pageDown, 255, Continuous14bit, Yes //Amp Envelope:Attack Time");
    // Out-of-range indices never read past the name lists.
    MidiAssignMap::writeEntry(line, sizeof(line), makeEntry(2, 3, -1, 200, 0, 99, 0), &provider);
    BOOST_TEST(std::string(line) == "2:3=none, none, 0, Encoder127, No //no parameter");
}

BOOST_AUTO_TEST_CASE(parameter_without_record_is_written_without_parameter)
{
    AssignProvider provider;
    char line[MidiAssignMap::kLineBufferSize];
    LogCapture log;
    MidiAssignMap::writeEntry(line, sizeof(line), makeEntry(1, 2, 40, 1, 0, 2, 0), &provider);
    BOOST_TEST(std::string(line) == "1:2=none, normal, 0, Continuous7bit, No //no parameter");
    BOOST_TEST(log.contains("MidiAssignMap::writeEntry parameter 40 has no record"));
    MidiAssignMap::writeEntry(line, sizeof(line), makeEntry(1, 2, 0, 1, 0, 2, 0), nullptr);
    BOOST_TEST(std::string(line) == "1:2=none, normal, 0, Continuous7bit, No //no parameter");
    // A small target is cut, never overrun.
    char small[8];
    MidiAssignMap::writeEntry(small, sizeof(small), makeEntry(1, 2, 0, 1, 0, 2, 0), &provider);
    BOOST_TEST(std::string(small) == "1:2=VCF");
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(MidiAssignMapEntries)

BOOST_AUTO_TEST_CASE(find_skips_selected_modes)
{
    MidiAssignMap map;
    addEntries(map,
        { makeEntry(1, 74, 0, kMidiAssign_selected, 0, 2, 0),
            makeEntry(1, 74, 1, kMidiAssign_fineSelected, 0, 2, 0),
            makeEntry(1, 74, 2, kMidiAssign_normal, 0, 2, 0),
            makeEntry(0, 74, 0, kMidiAssign_fine, 0, 2, 0) });
    BOOST_TEST(map.findEntry(1, 74) == &map.getEntries()[2]);
    BOOST_TEST(map.findEntry(0, 74) == &map.getEntries()[3]);
    BOOST_TEST(map.findEntry(2, 74) == nullptr);
    BOOST_TEST(map.findEntryOfParameter(0) == &map.getEntries()[3]);
    BOOST_TEST(map.findEntryOfParameter(1) == nullptr);
}

BOOST_AUTO_TEST_CASE(remove_moves_later_entries_up)
{
    MidiAssignMap map;
    addEntries(map,
        { makeEntry(1, 1, 0, 1, 0, 2, 0), makeEntry(1, 2, 1, 1, 0, 2, 0),
            makeEntry(1, 3, 0, 1, 0, 2, 0), makeEntry(1, 4, 2, 1, 0, 2, 0) });
    BOOST_TEST(map.remove(1));
    BOOST_TEST(map.getMidiAssignCount() == 3);
    BOOST_TEST(map.getEntries()[1].mController == 3);
    BOOST_TEST(map.getEntries()[2].mController == 4);
    BOOST_TEST(map.getEntries()[3].mController == 0); // the freed slot is cleared
    BOOST_TEST(!map.remove(3));
    BOOST_TEST(!map.remove(-1));
    BOOST_TEST(map.remove(&map.getEntries()[0]));
    BOOST_TEST(map.getEntries()[0].mController == 3);

    BOOST_TEST(map.removeParameter(2) == 1);
    BOOST_TEST(map.getMidiAssignCount() == 1);
    BOOST_TEST(map.getEntries()[0].mController == 3);
    BOOST_TEST(map.getEntries()[1].mController == 0);
}

BOOST_AUTO_TEST_CASE(counts_are_capped)
{
    MidiAssignMap map;
    LogCapture log;
    {
        std::lock_guard<MidiAssignMap> lock(map);
        for (int i = 0; i < MidiAssignMap::kMaxEntries; ++i)
            BOOST_REQUIRE(map.add(makeEntry(1, i % 128, -1, 1, 0, 2, 0)));
        BOOST_TEST(!map.add(makeEntry(1, 1, -1, 1, 0, 2, 0)));
    }
    BOOST_TEST(map.getMidiAssignCount() == 1023);
    BOOST_TEST(log.contains("error: too many midi assigns. cannot set any more!"));

    map.setNumberOfMIDIassigns(5000);
    BOOST_TEST(map.getMidiAssignCount() == 1023);
    BOOST_TEST(log.contains(
        "error: MidiAssignMap::setNumberOfMIDIassigns, number of assigns is limited to 1024"));
    map.setNumberOfMIDIassigns(10);
    BOOST_TEST(map.getMidiAssignCount() == 10);
    map.setNumberOfMIDIassigns(-4);
    BOOST_TEST(map.getMidiAssignCount() == 0);
}

BOOST_AUTO_TEST_CASE(path_names_maker_and_product)
{
    BOOST_TEST(MidiAssignMap::getMidiAssignPath("Zarn", "k-vz")
        == "/support/com.k-vz.Zarn.midiassign.txt");
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(MidiAssignText)

BOOST_AUTO_TEST_CASE(header_comment_reads_without_error)
{
    AssignProvider provider;
    MidiAssignMap map;
    LogCapture log;
    BOOST_TEST(map.parse("// Global MidiCC Map\n\n\n", &provider));
    BOOST_TEST(map.getMidiAssignCount() == 0);
    BOOST_TEST(!log.contains(kParseError));
}

BOOST_AUTO_TEST_CASE(garbage_between_good_lines)
{
    AssignProvider provider;
    MidiAssignMap map;
    const std::string text = std::string("// Global MidiCC Map\r\n\r\n")
        + "1:74=VCF1:Cutoff, normal, 0, Continuous7bit, No //Filter:Cutoff Frequency\r\n"
        + "garbage, garbage, garbage, garbage, garbage, garbage\n" + std::string(3000, '#') + "\n"
        + "Page1:Main, 0, 2, 0, 0\n" + "Pancake\n" + "Page2:Bad, 1, 2\n"
        + "Page300:Big, 0, 0, 0, 0\n" + "0:7=none, page, 1, Encoder127, Yes //"
        + std::string(300, 'c') + "\n" + "99:1=none, normal, 0, Continuous7bit, No\n"
        + "2:5=OSC1:Pitch, semitone, 0, Encoder64, No";
    LogCapture log;
    BOOST_TEST(map.parse(text.c_str(), &provider));
    BOOST_REQUIRE(map.getMidiAssignCount() == 3);
    BOOST_TEST(sameEntry(map.getEntries()[0], makeEntry(1, 74, 0, 1, 0, 2, 0)));
    BOOST_TEST(sameEntry(map.getEntries()[1], makeEntry(0, 7, -1, 8, 1, 0, 1)));
    BOOST_TEST(sameEntry(map.getEntries()[2], makeEntry(2, 5, 2, 5, 0, 1, 0)));
    BOOST_REQUIRE(map.getPageCount() == 1);
    BOOST_TEST(std::string(map.getPages()[0].mName) == "Main");
    BOOST_TEST(countOf(log.text(), kParseError) == 4u); // garbage, '#' line, Page300, channel 99
    BOOST_TEST(log.contains("result: Page id 1, Main, 0, 2, 0, 0 "));
    BOOST_TEST(log.contains("2 results")); // "Pancake"
    BOOST_TEST(log.contains("4 results")); // "Page2:Bad, 1, 2"
}

BOOST_AUTO_TEST_CASE(entry_and_page_limits)
{
    AssignProvider provider;
    MidiAssignMap map;
    std::string text;
    for (int i = 0; i < 130; ++i)
        text += "Page" + std::to_string(i + 1) + ":P" + std::to_string(i) + ", 0, 0, 0, 0\n";
    for (int i = 0; i < 1030; ++i)
        text += "1:" + std::to_string(i % 128) + "=none, normal, " + std::to_string(i / 128)
            + ", Continuous7bit, No\n";
    LogCapture log;
    map.parse(text.c_str(), &provider);
    BOOST_TEST(map.getPageCount() == 127);
    BOOST_TEST(map.getPages()[126].mPageID == 127);
    BOOST_TEST(map.getMidiAssignCount() == 1023);
    // The 1023rd line is the last one kept.
    BOOST_TEST(map.getEntries()[1022].mController == 1022 % 128);
    BOOST_TEST(map.getEntries()[1022].mPage == 1022 / 128);
    BOOST_TEST(
        countOf(log.text(),
            "error: MidiAssignMap::setNumberOfMIDIassigns, number of assigns is limited to 1024")
        == 1u);
}

BOOST_AUTO_TEST_CASE(a_damaged_file_does_not_flood_the_log)
{
    AssignProvider provider;
    MidiAssignMap map;
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "x" + std::to_string(i) + ", a, b, c, d, e, f\n";
    LogCapture log;
    map.parse(text.c_str(), &provider);
    BOOST_TEST(map.getMidiAssignCount() == 0);
    BOOST_TEST(countOf(log.text(), kParseError) <= 200u);
    BOOST_TEST(
        countOf(log.text(), "MidiAssignMap: further log lines of this text are left out") == 1u);
}

BOOST_AUTO_TEST_CASE(parse_rebuilds_the_whole_map)
{
    AssignProvider provider;
    MidiAssignMap map;
    map.parse("Page1:A, 0, 0, 0, 0\n1:1=none, normal, 0, Continuous7bit, No\n", &provider);
    map.parse("2:2=none, fine, 0, Continuous7bit, No\n", &provider);
    BOOST_TEST(map.getPageCount() == 0);
    BOOST_TEST(map.getMidiAssignCount() == 1);
    BOOST_TEST(map.getEntries()[0].mController == 2);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(MidiAssignFile)

BOOST_AUTO_TEST_CASE(file_is_written_exactly)
{
    AssignProvider provider;
    SupportFolder support("midiassign-exact");
    MidiAssignMap map;
    // Pages come from a file; the map takes them through parse.
    map.parse("Page1:Main, 0, 2, 0, 0\nPage2:Mod Matrix, 1, 0, 0, 3\n", &provider);
    addEntries(map,
        { makeEntry(1, 74, 0, 1, 0, 2, 0), makeEntry(0, 7, -1, 7, 2, 1, 1),
            makeEntry(16, 127, 3, 14, 255, 3, 1) });
    LogCapture log;
    BOOST_TEST(map.writeFile(*support.filesystem, support.logicalPath(), &provider));
    BOOST_TEST(ZarnTest::readFile(support.file())
        == "// Global MidiCC Map\n\n\n"
           "Page1:Main, 0, 2, 0, 0\n"
           "Page2:Mod Matrix, 1, 0, 0, 3\n"
           "1:74=VCF1:Cutoff, normal, 0, Continuous7bit, No //Filter:Cutoff Frequency\n"
           "0:7=none, fineSelected, 2, Encoder64, Yes //no parameter\n"
           "16:127=ENV1:Att, pageDown, 255, Continuous14bit, Yes //Amp Envelope:Attack Time\n");
    BOOST_TEST(log.contains("WRITING midiAssignFile"));
    BOOST_TEST(log.contains("// writing PAGE Layout"));
    BOOST_TEST(log.contains("// writing Controller List"));
}

BOOST_AUTO_TEST_CASE(every_mode_and_type_survives_a_round_trip)
{
    AssignProvider provider;
    SupportFolder support("midiassign-roundtrip");
    MidiAssignMap map;
    std::string pages;
    for (int id = 1; id <= 5; ++id)
        pages += "Page" + std::to_string(id) + ":Page number " + std::to_string(id) + " of five, "
            + std::to_string(id - 1) + ", " + std::to_string((id + 1) % 6) + ", 0, "
            + std::to_string(id == 3 ? 5 : 0) + "\n";
    map.parse(pages.c_str(), &provider);
    std::vector<MidiAssignEntry> entries;
    for (int mode = 0; mode < kMidiAssign_NumModes; ++mode) {
        for (int type = 0; type < kMidiController_NumTypes; ++type) {
            const int i = mode * kMidiController_NumTypes + type;
            entries.push_back(makeEntry(i % 17, (i * 2) % 128, i % 5 == 4 ? -1 : i % 4, mode,
                i % 3 == 2 ? 190 + i : i % 3, type, i % 2));
        }
    }
    addEntries(map, entries);
    BOOST_REQUIRE(map.writeFile(*support.filesystem, support.logicalPath(), &provider));

    MidiAssignMap back;
    LogCapture log;
    BOOST_TEST(back.readFile(*support.filesystem, support.logicalPath(), &provider));
    BOOST_TEST(log.contains("READING midiAssignFile"));
    BOOST_TEST(log.contains("midiAssignFile READ"));
    BOOST_TEST(!log.contains(kParseError));
    BOOST_REQUIRE(back.getMidiAssignCount() == int32_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        BOOST_CHECK_MESSAGE(sameEntry(back.getEntries()[i], entries[i]), "entry " << i);
        BOOST_TEST(back.getEntries()[i].mLoaded == 1);
    }
    BOOST_REQUIRE(back.getPageCount() == 5);
    for (int p = 0; p < 5; ++p) {
        const MidiAssignPage& a = map.getPages()[p];
        const MidiAssignPage& b = back.getPages()[p];
        BOOST_TEST(std::string(a.mName) == std::string(b.mName));
        BOOST_TEST(std::memcmp(&a, &b, sizeof(a)) == 0);
    }
    BOOST_TEST(std::string(back.getPages()[0].mName) == "Page number 1 of five");
}

BOOST_AUTO_TEST_CASE(missing_or_empty_file_leaves_the_map)
{
    AssignProvider provider;
    SupportFolder support("midiassign-missing");
    MidiAssignMap map;
    addEntries(map, { makeEntry(1, 74, 0, 1, 0, 2, 0) });
    LogCapture log;
    BOOST_TEST(!map.readFile(*support.filesystem, support.logicalPath(), &provider));
    BOOST_TEST(log.contains("No midiassign-file"));
    support.put("");
    BOOST_TEST(!map.readFile(*support.filesystem, support.logicalPath(), &provider));
    BOOST_TEST(map.getMidiAssignCount() == 1);
}

BOOST_AUTO_TEST_CASE(failed_write_keeps_the_old_file)
{
    AssignProvider provider;
    SupportFolder support("midiassign-fail");
    MidiAssignMap map;
    addEntries(map, { makeEntry(1, 74, 0, 1, 0, 2, 0) });
    BOOST_REQUIRE(map.writeFile(*support.filesystem, support.logicalPath(), &provider));
    const std::string old = ZarnTest::readFile(support.file());
    const int32_t generation = MidiAssignMap::getMidiAssignMapGeneration();

    std::vector<MidiAssignEntry> more;
    for (int i = 0; i < 50; ++i)
        more.push_back(makeEntry(2, i, -1, 2, 0, 1, 0));
    addEntries(map, more);
    auto filling = KT_Filesystem::create();
    filling->mount("/support", std::make_shared<FillingFilesystem>(support.folder, 200));
    LogCapture log;
    BOOST_TEST(!map.writeFile(*filling, support.logicalPath(), &provider));
    BOOST_TEST(log.contains("write bytes to midimap file failed a bit"));
    BOOST_TEST(ZarnTest::readFile(support.file()) == old);
    BOOST_TEST(MidiAssignMap::getMidiAssignMapGeneration() == generation);
    // No temporary file is left beside it.
    BOOST_TEST(support.names() == std::vector<std::string> { "com.k-vz.Zarn.midiassign.txt" });
    // The map in memory keeps its change.
    BOOST_TEST(map.getMidiAssignCount() == 51);
}

BOOST_AUTO_TEST_CASE(unwritable_folder_reports_failure)
{
    AssignProvider provider;
    SupportFolder support("midiassign-nofolder");
    stdfs::remove_all(support.folder);
    MidiAssignMap map;
    LogCapture log;
    BOOST_TEST(!map.writeFile(*support.filesystem, support.logicalPath(), &provider));
    BOOST_TEST(log.contains("Can't open midiAssignFile for writing"));
}

BOOST_AUTO_TEST_CASE(each_write_counts_a_generation)
{
    AssignProvider provider;
    SupportFolder support("midiassign-generation");
    MidiAssignMap map;
    const int32_t before = MidiAssignMap::getMidiAssignMapGeneration();
    BOOST_TEST(map.writeFile(*support.filesystem, support.logicalPath(), &provider));
    BOOST_TEST(map.writeFile(*support.filesystem, support.logicalPath(), &provider));
    BOOST_TEST(MidiAssignMap::getMidiAssignMapGeneration() == before + 2);
    BOOST_TEST(ZarnTest::readFile(support.file()) == "// Global MidiCC Map\n\n\n");
}

BOOST_AUTO_TEST_CASE(change_is_announced_through_intercom)
{
    ZarnTest::InterComRig rig;
    const std::string generation = std::to_string(MidiAssignMap::getMidiAssignMapGeneration());
    BOOST_TEST(KT_sendMidiAssignMapChanged(rig.interCom));
    BOOST_TEST(rig.fetch() == "\\@Preferences\\#MIDI_ASSIGN_MAP_CHANGED\\+" + generation);
    BOOST_TEST(rig.fetch() == "\\@MidiLearnPane\\#MIDI_ASSIGN_MAP_CHANGED\\+" + generation);
    BOOST_TEST(rig.fetch() == "\\@MidiAssignMenu\\#MIDI_ASSIGN_MAP_CHANGED\\+" + generation);
    BOOST_TEST(rig.fetch() == "<null>");
    BOOST_TEST(std::count(rig.audioMan.codes.begin(), rig.audioMan.codes.end(), 180) == 1);
    BOOST_TEST(!KT_sendMidiAssignMapChanged(nullptr));
}

BOOST_AUTO_TEST_SUITE_END()
