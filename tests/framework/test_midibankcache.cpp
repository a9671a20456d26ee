// The MIDI bank cache: the strict text reader against damaged and hostile files, the round trip
// through the audio manager's writer and reader, the first-instance rule and failed writes.

#include "KT_Files/KT_Filesystem.h"
#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_AudioServices.h"
#include "KantilFrame/AudioMan/KT_MidiInput.h"
#include "KantilFrame/AudioMan/KT_ProgramBanks.h"
#include "KantilFrame/Midi/KT_MidiBankCache.h"
#include "KantilFrame/Midi/KT_MidiPrograms.h"
#include "tests/framework/MidiTestProduct.h"
#include "tests/support/TestLog.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

using MidiTest::Product;

namespace {

const std::string kHead
    = "// Cache file that speeds up loading of MIDI Banks\n\n\n#Banks: up to date\n";

struct BadCache {
    const char* what;
    std::string text;
    /** A fragment of the reader's error text. */
    const char* error;
};

std::ostream& operator<<(std::ostream& out, const BadCache& c)
{
    return out << c.what;
}

std::string manyBanks(int count)
{
    std::string text = kHead;
    for (int i = 0; i < count; ++i)
        text += "Bank " + std::to_string(i) + ": B (1)\n";
    return text;
}

const BadCache kBadCaches[] = {
    { "empty", "", "empty" },
    { "no header", "#Banks: up to date\n", "header" },
    { "header only in part", "// Cache file that speeds up loading of MIDI Banks\n\n", "header" },
    { "last line cut off", kHead + "Bank 0: A (1)", "cut off" },
    { "zero byte", kHead + "Bank 0: A" + std::string(1, '\0') + " (1)\n", "zero byte" },
    { "long line", kHead + "Bank 0: " + std::string(5000, 'x') + " (1)\n", "longer than" },
    { "more banks than allowed", manyBanks(KT_MidiBankCache::kMaxBanks + 1), "more than" },
    { "huge entry count", kHead + "Bank 0: A (99999999999999999999)\n", "entry count" },
    { "entry count above the cap", kHead + "Bank 0: A (1000001)\n", "entry count" },
    { "negative entry count", kHead + "Bank 0: A (-3)\n", "entry count" },
    { "huge bank number", kHead + "Bank 99999999999999999999: A (1)\n", "not \"Bank" },
    { "bank numbers out of order", kHead + "Bank 0: A (1)\nBank 2: B (1)\n", "numbered 2" },
    { "parent folder", kHead + "Bank 0: .. (1)\n", "outside" },
    { "climbing path", kHead + "Bank 0: ../../etc (1)\n", "outside" },
    { "absolute path", kHead + "Bank 0: /etc (1)\n", "outside" },
    { "nested path", kHead + "Bank 0: A/B (1)\n", "outside" },
    { "backslash path", kHead + "Bank 0: ..\\x (1)\n", "outside" },
    { "drive path", kHead + "Bank 0: C:x (1)\n", "outside" },
    { "empty name", kHead + "Bank 0:  (1)\n", "outside" },
    { "control character", kHead + "Bank 0: A\tB (1)\n", "outside" },
    { "no count", kHead + "Bank 0: A\n", "no entry count" },
    { "garbage line", kHead + "hello\n", "not \"Bank" },
};

/** A fresh "MIDI Programs" folder with the given bank sub-folders (each holding one file). */
void makeBankFolders(Product& product, const std::vector<std::string>& banks)
{
    const std::filesystem::path folder = product.presetFolder() / "MIDI Programs";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (const std::string& bank : banks) {
        std::filesystem::create_directories(folder / bank);
        std::ofstream(folder / bank / "x.txt") << "x";
    }
}

void writeCache(Product& product, const std::string& text)
{
    BOOST_REQUIRE(
        product.writeFile(KT_MidiBankCache::kPath, std::vector<char>(text.begin(), text.end())));
}

std::string readCache(Product& product)
{
    auto file = product.getFilesystem()->open(KT_MidiBankCache::kPath, KT_Filesystem::kRead);
    if (!file->canRead())
        return "<none>";
    return std::string(file->getContentBuffer(), size_t(file->getContentSize()));
}

} // namespace

BOOST_AUTO_TEST_SUITE(MidiBankCacheText)

BOOST_AUTO_TEST_CASE(a_well_formed_cache_gives_its_banks)
{
    const std::string text = kHead + "Bank 0: Bank X (2)\nBank 1: (a) (b) (0)\n";
    std::vector<KT_MidiBankCacheEntry> banks;
    std::string error;
    BOOST_REQUIRE(KT_MidiBankCache::parse(text.data(), int64_t(text.size()), banks, error));
    BOOST_REQUIRE_EQUAL(banks.size(), 2u);
    BOOST_CHECK_EQUAL(banks[0].name, "Bank X");
    BOOST_CHECK_EQUAL(banks[0].entries, 2);
    BOOST_CHECK_EQUAL(banks[1].name, "(a) (b)");
    BOOST_CHECK_EQUAL(banks[1].entries, 0);
    // The header alone is a cache without banks; the bank limit itself is accepted.
    BOOST_CHECK(KT_MidiBankCache::parse(kHead.data(), int64_t(kHead.size()), banks, error));
    BOOST_CHECK(banks.empty());
    const std::string full = manyBanks(KT_MidiBankCache::kMaxBanks);
    BOOST_CHECK(KT_MidiBankCache::parse(full.data(), int64_t(full.size()), banks, error));
    BOOST_CHECK_EQUAL(banks.size(), size_t(KT_MidiBankCache::kMaxBanks));
}

BOOST_DATA_TEST_CASE(
    a_damaged_cache_is_rejected_whole, boost::unit_test::data::make(kBadCaches), bad)
{
    std::vector<KT_MidiBankCacheEntry> banks { { "stale", 1 } };
    std::string error;
    BOOST_CHECK(!KT_MidiBankCache::parse(bad.text.data(), int64_t(bad.text.size()), banks, error));
    BOOST_CHECK(banks.empty());
    BOOST_CHECK_MESSAGE(error.find(bad.error) != std::string::npos, error);
}

BOOST_AUTO_TEST_CASE(a_size_beyond_the_cap_is_refused_before_reading)
{
    std::vector<KT_MidiBankCacheEntry> banks;
    std::string error;
    // The size is checked before a byte is looked at.
    BOOST_CHECK(
        !KT_MidiBankCache::parse(kHead.data(), KT_MidiBankCache::kMaxBytes + 1, banks, error));
    BOOST_CHECK(error.find("larger than") != std::string::npos);
    BOOST_CHECK(!KT_MidiBankCache::parse(nullptr, 10, banks, error));
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_FIXTURE_TEST_SUITE(AudioManMidiBankCache, MidiTest::Fixture)

BOOST_AUTO_TEST_CASE(the_written_cache_reads_back_as_up_to_date)
{
    Product product(MidiTest::kProgramID, "ProgramTest");
    product.engage();
    makeBankFolders(product, { "Bank X", "Bank Y" });
    product.createMidiPrograms();
    ZarnTest::LogCapture log;
    product.midiInput().writeMidiAssignFile();
    BOOST_CHECK(log.contains("WRITING midiBankCache"));
    const std::string text = readCache(product);
    BOOST_CHECK_EQUAL(text, kHead + "Bank 0: Bank X (1)\nBank 1: Bank Y (1)\n");
    BOOST_CHECK(product.programBanks().readMidiBankCache());
    BOOST_CHECK(product.programBanks().isMidiBankCacheUpToDate());
    // No temporary file stays behind.
    int files = 0;
    for (const auto& entry :
        std::filesystem::directory_iterator(product.presetFolder() / "MIDI Programs")) {
        files += entry.is_regular_file() ? 1 : 0;
    }
    BOOST_CHECK_EQUAL(files, 1);
}

BOOST_AUTO_TEST_CASE(a_missing_or_tiny_cache_is_not_up_to_date)
{
    Product product(MidiTest::kProgramID, "ProgramTest");
    product.engage();
    makeBankFolders(product, { "Bank X" });
    {
        ZarnTest::LogCapture log;
        BOOST_CHECK(!product.programBanks().readMidiBankCache());
        BOOST_CHECK(log.contains("Can't just load cache file... bugger"));
    }
    writeCache(product, "\n");
    ZarnTest::LogCapture log;
    BOOST_CHECK(!product.programBanks().readMidiBankCache());
    BOOST_CHECK(!product.programBanks().isMidiBankCacheUpToDate());
    BOOST_CHECK(!log.contains("bugger"));
}

BOOST_DATA_TEST_CASE_F(MidiTest::Fixture, a_hostile_cache_is_ignored_and_banks_come_from_folders,
    boost::unit_test::data::make(kBadCaches), bad)
{
    Product product(MidiTest::kProgramID, "ProgramTest");
    product.engage();
    makeBankFolders(product, { "Bank X" });
    if (bad.text.size() > 1)
        writeCache(product, bad.text);
    ZarnTest::LogCapture log;
    BOOST_CHECK(!product.programBanks().readMidiBankCache());
    BOOST_CHECK(!product.programBanks().isMidiBankCacheUpToDate());
    if (bad.text.size() > 1)
        BOOST_CHECK(log.contains("ALERT! MIDI bank cache ignored"));
    // The banks are still found in the folders, and the next write repairs the file.
    product.createMidiPrograms();
    const std::vector<path> folders = product.programBanks().getMidiProgramBank()->getFolders();
    BOOST_REQUIRE_EQUAL(folders.size(), 1u);
    BOOST_CHECK_EQUAL(folders[0].filename().utf8(), "Bank X");
    product.midiInput().writeMidiAssignFile();
    BOOST_CHECK_EQUAL(readCache(product), kHead + "Bank 0: Bank X (1)\n");
    BOOST_CHECK(product.programBanks().readMidiBankCache());
}

BOOST_AUTO_TEST_CASE(a_cache_naming_a_missing_folder_is_out_of_date)
{
    Product product(MidiTest::kProgramID, "ProgramTest");
    product.engage();
    makeBankFolders(product, { "Bank X" });
    writeCache(product, kHead + "Bank 0: Bank X (1)\nBank 1: Gone (3)\n");
    ZarnTest::LogCapture log;
    BOOST_CHECK(!product.programBanks().readMidiBankCache());
    BOOST_CHECK(log.contains("no bank folder Gone"));
}

BOOST_AUTO_TEST_CASE(only_the_first_instance_reads_the_cache)
{
    {
        Product maker(MidiTest::kProgramID, "ProgramTest");
        maker.engage();
        makeBankFolders(maker, { "Bank X" });
        maker.createMidiPrograms();
        BOOST_REQUIRE(maker.programBanks().saveMidiBankCache());
    }
    MidiTest::Fixture fresh; // forget the maker's record
    Product first(MidiTest::kProgramID, "ProgramTest");
    first.engage();
    BOOST_CHECK(first.programBanks().isMidiBankCacheUpToDate());

    // A second instance finds the shared flag and does not look at the file again.
    writeCache(first, kHead + "Bank 0: ../x (1)\n");
    {
        ZarnTest::LogCapture log;
        Product second(MidiTest::kProgramID, "ProgramTest");
        second.engage();
        BOOST_CHECK(second.programBanks().isMidiBankCacheUpToDate());
        BOOST_CHECK(!log.contains("MIDI bank cache"));
    }
}

BOOST_AUTO_TEST_CASE(a_new_first_instance_reads_the_cache_again)
{
    {
        Product maker(MidiTest::kProgramID, "ProgramTest");
        maker.engage();
        makeBankFolders(maker, { "Bank X" });
        maker.createMidiPrograms();
        BOOST_REQUIRE(maker.programBanks().saveMidiBankCache());
        BOOST_CHECK(maker.programBanks().readMidiBankCache());
        writeCache(maker, kHead + "Bank 0: /etc (1)\n");
    }
    // The record outlives its last instance; the next instance is a first one again.
    ZarnTest::LogCapture log;
    Product again(MidiTest::kProgramID, "ProgramTest");
    again.engage();
    BOOST_CHECK(!again.programBanks().isMidiBankCacheUpToDate());
    BOOST_CHECK(log.contains("ALERT! MIDI bank cache ignored"));
}

BOOST_AUTO_TEST_CASE(a_failed_write_is_reported_and_leaves_the_old_entry)
{
    Product product(MidiTest::kProgramID, "ProgramTest");
    product.engage();
    makeBankFolders(product, { "Bank X" });
    product.createMidiPrograms();
    // A folder where the cache belongs cannot be replaced by a file.
    const std::filesystem::path blocker
        = product.presetFolder() / "MIDI Programs" / "Midi.Bank.Cache.txt";
    std::filesystem::create_directories(blocker / "keep");
    ZarnTest::LogCapture log;
    BOOST_CHECK(!product.programBanks().saveMidiBankCache());
    BOOST_CHECK(log.contains("Can't open midiBankCacheFile for writing"));
    BOOST_CHECK(!log.contains("WRITING midiBankCache"));
    BOOST_CHECK(std::filesystem::is_directory(blocker / "keep"));
    // Without the folder nothing is written at all.
    std::filesystem::remove_all(product.presetFolder() / "MIDI Programs");
    ZarnTest::LogCapture second;
    BOOST_CHECK(!product.programBanks().saveMidiBankCache());
    BOOST_CHECK(second.contains("Can't open midiBankCacheFile for writing"));
    BOOST_CHECK(!std::filesystem::exists(product.presetFolder() / "MIDI Programs"));
}

BOOST_AUTO_TEST_CASE(a_folder_name_that_would_break_the_file_is_left_out)
{
    Product product(MidiTest::kProgramID, "ProgramTest");
    product.engage();
    makeBankFolders(product, { "A", "Line\nBreak", "B" });
    product.createMidiPrograms();
    ZarnTest::LogCapture log;
    BOOST_CHECK(product.programBanks().saveMidiBankCache());
    BOOST_CHECK(log.contains("bank folder left out"));
    const std::string text = readCache(product);
    BOOST_CHECK(text.find("Bank 0: A (1)\n") != std::string::npos);
    BOOST_CHECK(text.find("B (1)\n") != std::string::npos);
    BOOST_CHECK(text.find("Line") == std::string::npos);
    BOOST_CHECK(product.programBanks().readMidiBankCache());
}

/** A product that forgot to create its file system. */
class NoFilesystem : public KT_AudioMan {
public:
    NoFilesystem()
        : KT_AudioMan(nullptr, 10, 0)
    {
        services().setProductName("ProgramTest");
    }
};

BOOST_AUTO_TEST_CASE(writing_without_a_file_system_fails_the_assertion)
{
    NoFilesystem product;
    const auto failedAt = [](int line) {
        return [line](const char* m) {
            return std::string(m)
                == "Assert failed at KantilFrame/KT_AudioManager line " + std::to_string(line)
                + ": \"Plugin must call createFilesystem() in it's constructor!\"";
        };
    };
    BOOST_CHECK_EXCEPTION(product.midiInput().writeMidiAssignFile(), const char*, failedAt(2751));
    BOOST_CHECK_EXCEPTION(product.programBanks().saveMidiBankCache(), const char*, failedAt(2700));
    BOOST_CHECK_EXCEPTION(
        product.programBanks().readMidiBankCache(), const char*, [](const char* m) {
            return std::string(m).find("Plugin must call createFilesystem()") != std::string::npos;
        });
}

BOOST_AUTO_TEST_SUITE_END()
