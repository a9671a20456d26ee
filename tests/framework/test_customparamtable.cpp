// The published-parameter table: identity without a file, a file in the support folder that
// fixes published IDs and display names, hostile lines, the one table per plug-in ID; and the
// audio manager's render mode and FFT base.

#include "KT_Files/KT_DirectoryManager.h"
#include "KT_Files/KT_FileObject.h"
#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Parameters/KT_CustomParamTable.h"
#include "KantilFrame/AudioMan/KT_InstanceRecs.h"
#include "KantilFrame/AudioMan/KT_RenderEntry.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "tests/framework/EngageTestProduct.h"
#include "tests/support/TestLog.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

namespace {

constexpr uint32_t kTableID = KT_fourCC("KtCp");
constexpr const char* kProduct = "CptTest";
constexpr const char* kFileName = "com.k-vz.CptTest.publicparams.txt";

void registerTableDefinition()
{
    static const bool done = [] {
        KT_addPluginDefinition(
            { 0, kTableID, 2, kProduct, KT_fourCC("QVfX"), "k-vz", 0, 2, 1, 800, 600 });
        return true;
    }();
    (void)done;
}

std::string supportPath()
{
    int error = 0;
    KT_Directory folder;
    KT_DirectoryManager::getFolder(
        error, folder, KT_DirectoryManager::kFolderSupport, 1, "k-vz", kProduct);
    BOOST_REQUIRE_EQUAL(error, 0);
    std::string text = folder.getPathUtf8();
    if (!text.empty() && text.back() != '/')
        text += '/';
    return text;
}

void writeTableFile(const std::string& bytes)
{
    std::filesystem::create_directories(supportPath());
    std::ofstream out(supportPath() + kFileName, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

ParameterInfo automatable(const char* shortName, const char* longName)
{
    return ParameterInfo(shortName, longName, KT_PARAM_CONTINUOUS, 0, 1, 0, "")
        .setFlags(KT_PF_Automatable);
}

/** A product with five automatable parameters (slots in creation order) and one that is not. */
class TableProduct : public EngageTest::TestProduct {
public:
    TableProduct()
        : EngageTest::TestProduct(
            (registerTableDefinition(), kTableID), kProduct)
    {
    }
    void createModules() override
    {
        auto* osc = new ZarnTest::TestModule(this, "OSC1: Oscillator", 16, 40);
        osc->addParameter(automatable("Vol", "Volume"), 0);
        osc->addParameter(ParameterInfo("Trsp", "Transpose", KT_PARAM_DISCRETE, -24, 24, 0, ""), 0);
        addModule(osc);
        auto* vcf = new ZarnTest::TestModule(this, "VCF1: Filter", 8, 24);
        vcf->addParameter(automatable("Cut", "Cutoff frequency of the filter"), 0);
        vcf->addParameter(automatable("Res", "Resonance"), 0);
        vcf->addParameter(automatable("Env", "Envelope Amount"), 0);
        vcf->addParameter(automatable("Drv", "Drive"), 0);
        addModule(vcf);
    }
    std::shared_ptr<KT_PublishedParameterTable> createCustomParamTable() override
    {
        ++tablesBuilt;
        return EngageTest::TestProduct::createCustomParamTable();
    }
    CustomParamTable* table() const { return dynamic_cast<CustomParamTable*>(mCustomParamTable.get()); }
    /** Global index of a parameter by module and short name. */
    int32_t global(const char* module, const char* name)
    {
        ParameterInfo* info = findParameter(module, name);
        BOOST_REQUIRE(info != nullptr);
        return info->ParamID;
    }
    int tablesBuilt = 0;
};

/** Each test starts without the file and without a table in the instance record. */
struct CleanTable {
    CleanTable() { reset(); }
    ~CleanTable() { reset(); }
    static void reset()
    {
        std::error_code ec;
        std::filesystem::remove(supportPath() + kFileName, ec);
        KT_InstanceRecs::releaseUnusedForTesting();
    }
};

/** Published IDs answer automation slots one to one, in order. */
void checkIdentity(TableProduct& product)
{
    CustomParamTable* table = product.table();
    BOOST_REQUIRE(table != nullptr);
    BOOST_REQUIRE_EQUAL(table->getCount(), product.getNumParameters(true));
    for (int32_t j = 0; j < table->getCount(); ++j) {
        BOOST_TEST(table->getSlotFromPublished(j) == j);
        BOOST_TEST(table->getEntry(j)->publishedID == j);
        BOOST_TEST(table->getInternalIDFromPublished(j) == product.mapParameterIndex(j));
    }
}

} // namespace

BOOST_FIXTURE_TEST_SUITE(CustomParamTableSuite, CleanTable)

BOOST_AUTO_TEST_CASE(default_table_is_the_identity)
{
    TableProduct product;
    ZarnTest::LogCapture log;
    product.engage();
    CustomParamTable* table = product.table();
    BOOST_REQUIRE(table != nullptr);
    BOOST_TEST(std::string(table->getName()) == "CustomParamTable");
    BOOST_TEST(table->getCount() >= 5);
    checkIdentity(product);
    for (int32_t j = 0; j < table->getCount(); ++j) {
        const ParameterInfo* info = product.getParameterInfo(j, true);
        BOOST_REQUIRE(info != nullptr);
        // Applying the table gives the record the entry's name, cut to 22 characters.
        BOOST_TEST(std::string(table->getEntryFromPublished(j)).substr(0, 22) == info->longName);
        BOOST_TEST(info->hostIndex == j);
    }
    // The long name is cut to the entry's 23 characters; the record keeps its own.
    const int32_t cut = product.global("VCF1", "Cut");
    const int32_t slot = product.parameterAccess().getParameterModuleIndex(cut);
    BOOST_TEST(std::string(table->getEntry(slot)->name) == "Cutoff frequency of the");
    BOOST_TEST(log.contains("publicparams path: "));
    BOOST_TEST(!log.contains("LOADING CUSTOM PARAMS"));

    // Outside the table: logged, 0 and no name.
    ZarnTest::LogCapture bounds;
    BOOST_TEST(table->getInternalIDFromPublished(-1) == 0);
    BOOST_TEST(table->getInternalIDFromPublished(table->getCount()) == 0);
    BOOST_TEST(std::string(table->getEntryFromPublished(table->getCount())) == "");
    BOOST_TEST(bounds.contains("CustomParamTable::getInternalIDFromPublished out of bounds!"));
}

BOOST_AUTO_TEST_CASE(file_fixes_published_order_and_names)
{
    // ID 0 to Res with a long name, ID 1 to Vol; the rest fill the free slots in order. Lines
    // end with CR LF, LF and CR.
    writeTableFile("0:VCF1:Res \"Resonance of the ladder filter\"\r\n"
                   "1:OSC1:Vol \"Level\"\n"
                   "3:VCF1:Drv \"Drive!\"\r");
    TableProduct product;
    // Slots before the table is applied: the default published order.
    ZarnTest::LogCapture log;
    product.engage();
    BOOST_TEST(log.contains("LOADING CUSTOM PARAMS"));
    BOOST_TEST(log.contains("Out Of order: Param 3 after 1"));
    CustomParamTable* table = product.table();
    BOOST_REQUIRE(table != nullptr);
    const int32_t res = product.global("VCF1", "Res");
    const int32_t vol = product.global("OSC1", "Vol");
    const int32_t drv = product.global("VCF1", "Drv");
    BOOST_TEST(table->getInternalIDFromPublished(0) == res);
    BOOST_TEST(table->getInternalIDFromPublished(1) == vol);
    BOOST_TEST(table->getInternalIDFromPublished(3) == drv);
    BOOST_TEST(std::string(table->getEntryFromPublished(0)) == "Resonance of the ladder");
    BOOST_TEST(std::string(table->getEntryFromPublished(1)) == "Level");

    // The parameter manager follows the table: order, published index, display name cut to 22.
    const int32_t* order = product.parameterAccess().getParameterOrder();
    BOOST_REQUIRE(order != nullptr);
    BOOST_TEST(order[0] == res);
    BOOST_TEST(order[1] == vol);
    BOOST_TEST(order[3] == drv);
    BOOST_TEST(product.parameterAccess().getParameterModuleIndex(res) == 0);
    BOOST_TEST(std::string(product.getParameterInfo(0, true)->longName) == "Resonance of the ladde");
    BOOST_TEST(std::string(product.getParameterInfo(3, true)->longName) == "Drive!");

    // Every published ID has one slot, and no slot serves two IDs.
    std::vector<int> used(size_t(table->getCount()), 0);
    for (int32_t j = 0; j < table->getCount(); ++j) {
        const int32_t slot = table->getSlotFromPublished(j);
        BOOST_REQUIRE(slot >= 0 && slot < table->getCount());
        BOOST_TEST(++used[size_t(slot)] == 1);
        BOOST_TEST(table->getEntry(slot)->publishedID == j);
    }
}

BOOST_AUTO_TEST_CASE(gaps_take_free_slots_in_order)
{
    // Published ID 0 to the slot of Drv; IDs 1.. take the other slots in increasing order.
    int32_t drvSlot = -1;
    int32_t count = 0;
    {
        TableProduct probe;
        probe.engage();
        drvSlot = probe.parameterAccess().getParameterModuleIndex(probe.global("VCF1", "Drv"));
        count = probe.getNumParameters(true);
    }
    CleanTable::reset();

    writeTableFile("0:VCF1:Drv \"Drive\"\n");
    TableProduct product;
    product.engage();
    CustomParamTable* table = product.table();
    BOOST_REQUIRE(table != nullptr);
    BOOST_TEST(table->getSlotFromPublished(0) == drvSlot);
    int32_t expected = 0;
    for (int32_t j = 1; j < count; ++j, ++expected) {
        if (expected == drvSlot)
            ++expected;
        BOOST_TEST(table->getSlotFromPublished(j) == expected);
    }
}

struct BadLine {
    const char* text;
    const char* log;
};

std::ostream& operator<<(std::ostream& out, const BadLine& line)
{
    return out << line.text;
}

const BadLine kBadLines[] = {
    { "9999:VCF1:Res \"Far\"\n", "Out Of order: Param 9999 after -1" },
    { "-5:VCF1:Res \"Negative\"\n", "Out Of order: Param -5 after -1" },
    { "0:VCF1 Res \"Blank separated\"\n", "" },
    { "0:OSC1:Trsp \"Not automatable\"\n", "non-automatable parameter OSC1 Trsp can not be assigned automation slot" },
    { "0:VCF1:Nope \"Unknown\"\n", "" },
    { "0:LONGMODULE:Res \"Module name too long\"\n", "" },
    { "0:VCF1:Resonance \"Parameter name too long\"\n", "" },
    { "0:VCF1:Res no quotes at all\n", "" },
    { "garbage\n", "" },
    { "\r\n\r\n\n", "" },
    { "0:VCF1:Res                                                             \"Quote past 63\"\n", "" },
    // The scanner counts an ID it could not read; without digits there is no ID, not ID 0.
    { ":VCF1:Res \"No ID\"\n", "published file line 1 has no published ID - ignored" },
    { "x:VCF1:Res \"Letter ID\"\n", "published file line 1 has no published ID - ignored" },
    // Read as 32 bits this ID would wrap to 0.
    { "4294967296:VCF1:Res \"Wraps\"\n", "published file line 1: ID outside 0.." },
    { "0::Res \"No module\"\n", "no module:parameter for Param 0 - ignored" },
    { "0:VCF1: \"No parameter\"\n", "no module:parameter for Param 0 - ignored" },
    { "0:VCF1:Nope \"Unknown\"\n", "published file: no parameter VCF1 Nope for Param 0 - ignored" },
};

BOOST_DATA_TEST_CASE(bad_lines_keep_the_identity, boost::unit_test::data::make(kBadLines), line)
{
    writeTableFile(line.text);
    ZarnTest::LogCapture log;
    TableProduct product;
    product.engage();
    checkIdentity(product);
    if (line.log[0] != '\0')
        BOOST_TEST(log.contains(line.log));
}

BOOST_AUTO_TEST_CASE(second_assignments_are_ignored)
{
    // A second line for ID 0, and a second ID for the slot of Res, are both skipped.
    writeTableFile("0:VCF1:Res \"First\"\n0:VCF1:Env \"Second\"\n1:VCF1:Res \"Again\"\n");
    ZarnTest::LogCapture log;
    TableProduct product;
    product.engage();
    BOOST_TEST(log.contains("double assignemnt to Param 0 - ignored"));
    BOOST_TEST(log.contains("parameter VCF1 Res already has published ID 0 - Param 1 ignored"));
    CustomParamTable* table = product.table();
    BOOST_REQUIRE(table != nullptr);
    BOOST_TEST(table->getInternalIDFromPublished(0) == product.global("VCF1", "Res"));
    BOOST_TEST(std::string(table->getEntryFromPublished(0)) == "First");
    BOOST_TEST(table->getInternalIDFromPublished(1) != product.global("VCF1", "Res"));
}

BOOST_AUTO_TEST_CASE(applied_text_is_bounded_by_its_size)
{
    // The content need not end with a zero byte: only `size` bytes are read.
    TableProduct product;
    product.engage();
    CustomParamTable table;
    table.buildDefault(&product);
    const std::string text = "1:VCF1:Res \"Reso\"\n0:VCF1:Drv \"Drive\"\n";
    table.applyText(&product, text.data(), int64_t(text.find('\n')) + 1);
    BOOST_TEST(table.getInternalIDFromPublished(1) == product.global("VCF1", "Res"));
    BOOST_TEST(table.getInternalIDFromPublished(0) != product.global("VCF1", "Drv"));
    // An empty table answers every ID as out of bounds.
    CustomParamTable empty;
    BOOST_TEST(empty.getCount() == 0);
    BOOST_TEST(std::string(empty.getEntryFromPublished(0)) == "");
}

BOOST_AUTO_TEST_CASE(only_the_first_instance_builds_the_table)
{
    writeTableFile("0:VCF1:Res \"Reso\"\n");
    TableProduct first;
    first.engage();
    BOOST_TEST(first.tablesBuilt == 1);
    // A changed file is not read again while the table lives in the instance record.
    writeTableFile("0:VCF1:Env \"Env\"\n");
    TableProduct second;
    second.engage();
    BOOST_TEST(second.tablesBuilt == 0);
    BOOST_TEST(second.table() == first.table());
    BOOST_TEST(second.parameterAccess().getParameterOrder()[0] == second.global("VCF1", "Res"));
    BOOST_TEST(std::string(second.getParameterInfo(0, true)->longName) == "Reso");
}

/** One file and the published order it must give, by parameter short name per published ID. */
struct FileCase {
    const char* name;
    std::string text;
    std::vector<std::string> order;
    /** Display names by published ID; "" where the default name stays. */
    std::vector<std::string> names;
    /** Lines the load must log, and a fragment it must not log ("" for none). */
    std::vector<std::string> logged;
    const char* notLogged;
};

std::ostream& operator<<(std::ostream& out, const FileCase& c)
{
    return out << c.name;
}

const std::string kLongTail(60, 'x');
const std::string kLongName(70, 'N');

const FileCase kFileCases[] = {
    { "ID 0 to slot 5, the rest fill the free slots in order", "0:VCF1:Drv \"Drive\"\n",
        { "Drv", "CcOp", "Vol", "Cut", "Res", "Env" }, { "Drive" }, {}, "Out Of order" },
    { "ID 3 alone", "3:OSC1:Vol \"V\"\n", { "CcOp", "Cut", "Res", "Vol", "Env", "Drv" },
        { "", "", "", "V" }, { "Out Of order: Param 3 after -1" }, "" },
    { "double assignment keeps the first line",
        "0:VCF1:Res \"First\"\n0:VCF1:Env \"Second\"\n",
        { "Res", "CcOp", "Vol", "Cut", "Env", "Drv" }, { "First" },
        { "double assignemnt to Param 0 - ignored" }, "" },
    { "a non-automatable parameter leaves its ID to the gap filling",
        "0:OSC1:Trsp \"T\"\n1:VCF1:Cut \"C\"\n", { "CcOp", "Cut", "Vol", "Res", "Env", "Drv" },
        { "", "C" }, { "non-automatable parameter OSC1 Trsp can not be assigned automation slot" },
        "Out Of order" },
    { "blank instead of colon between module and parameter",
        "0:VCF1 Res \"R\"\n1:VCF1:Res \"R\"\n", { "CcOp", "Res", "Vol", "Cut", "Env", "Drv" },
        { "", "R" }, { "published file line 1: no module:parameter for Param 0 - ignored" },
        "Out Of order" },
    { "IDs out of order are used", "5:OSC1:Vol \"V\"\n2:VCF1:Drv \"D\"\n",
        { "CcOp", "Cut", "Drv", "Res", "Env", "Vol" }, { "", "", "D", "", "", "V" },
        { "Out Of order: Param 5 after -1", "Out Of order: Param 2 after 5" }, "" },
    { "display name too long is cut to 23 characters", "0:VCF1:Cut \"Cutoff of the first filter\"\n",
        { "Cut", "CcOp", "Vol", "Res", "Env", "Drv" }, { "Cutoff of the first fil" },
        { "published file line 1: display name cut to \"Cutoff of the first fil\"" }, "" },
    { "CR, LF, CR LF and a last line without end",
        "0:VCF1:Drv \"A\"\r1:VCF1:Env \"B\"\n2:VCF1:Res \"C\"\r\n3:VCF1:Cut \"D\"",
        { "Drv", "Env", "Res", "Cut", "CcOp", "Vol" }, { "A", "B", "C", "D" }, {}, "Out Of order" },
    { "empty lines of every kind are skipped",
        "\n\r0:VCF1:Drv \"A\"\n\r\n\r\r\n\n1:VCF1:Env \"B\"\r\n\r\n",
        { "Drv", "Env", "CcOp", "Vol", "Cut", "Res" }, { "A", "B" }, {}, "Out Of order" },
    { "blanks and tabs before the ID", " \t2:VCF1:Res \"R\"\n",
        { "CcOp", "Vol", "Res", "Cut", "Env", "Drv" }, { "", "", "R" }, {}, "" },
    { "a line counts up to 63 characters", "0:VCF1:Res \"Reso\"" + kLongTail + "\n1:VCF1:Cut \"C\"",
        { "Res", "Cut", "CcOp", "Vol", "Env", "Drv" }, { "Reso", "C" }, {}, "Out Of order" },
    { "a display name running past 63 characters is cut",
        "0:VCF1:Res \"" + kLongName + "\"\n1:VCF1:Cut \"C\"\n",
        { "Res", "Cut", "CcOp", "Vol", "Env", "Drv" }, { std::string(23, 'N'), "C" }, {},
        "Out Of order" },
    { "the content ends at a zero byte",
        std::string("0:VCF1:Drv \"A\"\n") + '\0' + "1:VCF1:Env \"B\"\n",
        { "Drv", "CcOp", "Vol", "Cut", "Res", "Env" }, { "A" }, {}, "" },
};

/** Short names by slot of the product without a file. */
std::vector<std::string> defaultOrder()
{
    TableProduct probe;
    probe.engage();
    std::vector<std::string> names;
    for (int32_t j = 0; j < probe.getNumParameters(true); ++j)
        names.emplace_back(probe.getParameterInfo(j, true)->shortName);
    return names;
}

BOOST_DATA_TEST_CASE(files_give_published_order_and_names, boost::unit_test::data::make(kFileCases),
    c)
{
    // The expected orders name the product's slots: the core's one automatable parameter, then
    // the product's five in creation order.
    BOOST_REQUIRE(defaultOrder()
        == (std::vector<std::string> { "CcOp", "Vol", "Cut", "Res", "Env", "Drv" }));
    CleanTable::reset();

    writeTableFile(c.text);
    ZarnTest::LogCapture log;
    TableProduct product;
    product.engage();
    CustomParamTable* table = product.table();
    BOOST_REQUIRE(table != nullptr);
    BOOST_REQUIRE_EQUAL(table->getCount(), int32_t(c.order.size()));
    const int32_t* order = product.parameterAccess().getParameterOrder();
    BOOST_REQUIRE(order != nullptr);
    std::vector<int> used(c.order.size(), 0);
    for (int32_t j = 0; j < table->getCount(); ++j) {
        const int32_t internal = table->getInternalIDFromPublished(j);
        const ParameterInfo* info = product.getParameterInfo(internal, false);
        BOOST_REQUIRE(info != nullptr);
        BOOST_TEST(info->shortName == c.order[size_t(j)]);
        // Slot and entry agree, and no slot serves two IDs.
        const int32_t slot = table->getSlotFromPublished(j);
        BOOST_REQUIRE(slot >= 0 && slot < table->getCount());
        BOOST_TEST(++used[size_t(slot)] == 1);
        BOOST_TEST(table->getEntry(slot)->publishedID == j);
        // The parameter manager follows: published order and published index.
        BOOST_TEST(order[j] == internal);
        BOOST_TEST(info->hostIndex == j);
        const std::string name = size_t(j) < c.names.size() ? c.names[size_t(j)] : "";
        if (!name.empty()) {
            BOOST_TEST(table->getEntryFromPublished(j) == name);
            BOOST_TEST(std::string(info->longName) == name.substr(0, 22));
        }
    }
    for (const std::string& line : c.logged)
        BOOST_TEST(log.contains(line), line);
    if (c.notLogged[0] != '\0')
        BOOST_TEST(!log.contains(c.notLogged));
}

size_t occurrences(const std::string& text, const std::string& fragment)
{
    size_t count = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++count;
    return count;
}

/** Bytes of a fixed pseudo-random sequence (a 32-bit LCG), optionally without zero bytes. */
std::string noise(size_t size, bool zeros)
{
    std::string bytes(size, '\0');
    uint32_t state = 12345u;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = char(state >> 24);
        if (!zeros && byte == '\0')
            byte = '\x01';
    }
    return bytes;
}

std::string repeated(const std::string& line, size_t times)
{
    std::string text;
    text.reserve(line.size() * times);
    for (size_t i = 0; i < times; ++i)
        text += line;
    return text;
}

struct HostileFile {
    const char* name;
    std::string text;
    /** A line the load must log. */
    std::string logged;
};

std::ostream& operator<<(std::ostream& out, const HostileFile& c)
{
    return out << c.name;
}

const std::string kValidLine = "0:VCF1:Res \"Reso\"\n";

const HostileFile kHostileFiles[] = {
    { "empty", "", "published file Size < 1" },
    { "larger than the cap, valid at the start",
        kValidLine + std::string(size_t(CustomParamTable::kMaxFileBytes), '\n'),
        "published file Size "
            + std::to_string(kValidLine.size() + size_t(CustomParamTable::kMaxFileBytes)) + " above "
            + std::to_string(CustomParamTable::kMaxFileBytes) + " - not read" },
    { "binary with zero bytes", noise(8192, true), "LOADING CUSTOM PARAMS" },
    { "binary without zero bytes", noise(65536, false), "LOADING CUSTOM PARAMS" },
    { "many lines each with two problems", repeated("99999:VCF1:Res \"x\"\n", 20000),
        "published file: " + std::to_string(2 * 20000 - CustomParamTable::kMaxLoggedLines)
            + " more problems not logged" },
    { "unknown parameters end the reading before a valid line",
        repeated("1:VCF1:Nope \"x\"\n", 150) + kValidLine,
        "published file: " + std::to_string(CustomParamTable::kMaxUnknownParameters)
            + " unknown parameters - rest of the file ignored" },
};

BOOST_DATA_TEST_CASE(hostile_files_keep_the_identity_and_the_log_short,
    boost::unit_test::data::make(kHostileFiles), c)
{
    writeTableFile(c.text);
    ZarnTest::LogCapture log;
    const int32_t calls = KT_STD::getLogCallCount();
    TableProduct product;
    product.engage();
    checkIdentity(product);
    BOOST_TEST(log.contains(c.logged));
    // Each kind of message is capped, so a file cannot use up the process's log.
    const std::string text = log.text();
    BOOST_TEST(occurrences(text, "Out Of order") <= size_t(CustomParamTable::kMaxLoggedLines));
    BOOST_TEST(occurrences(text, "VCF1:Nope") <= size_t(CustomParamTable::kMaxUnknownParameters));
    BOOST_TEST(KT_STD::getLogCallCount() - calls < 1000);
}

BOOST_AUTO_TEST_CASE(a_file_at_the_size_cap_is_read)
{
    std::string text = kValidLine;
    text.resize(size_t(CustomParamTable::kMaxFileBytes), '\n');
    writeTableFile(text);
    TableProduct product;
    product.engage();
    CustomParamTable* table = product.table();
    BOOST_REQUIRE(table != nullptr);
    BOOST_TEST(table->getInternalIDFromPublished(0) == product.global("VCF1", "Res"));
}

BOOST_AUTO_TEST_SUITE_END()

// ---- audio manager extras ----------------------------------------------------------------------

namespace {

struct MessageListener : KT_Object {
    explicit MessageListener(KT_ObjectHost* host)
        : KT_Object(host)
    {
    }
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override
    {
        if (code == 102)
            modes.push_back(argument);
    }
    std::vector<int32_t> modes;
};

} // namespace

BOOST_AUTO_TEST_SUITE(AudioManExtras)

BOOST_AUTO_TEST_CASE(render_mode_changes_are_announced_once)
{
    EngageTest::TestProduct product;
    MessageListener listener(product.getHost());
    BOOST_TEST(product.renderEntry().getRenderMode() == -1);
    ZarnTest::LogCapture log;
    product.renderEntry().setRenderMode(1);
    product.renderEntry().setRenderMode(1);
    product.renderEntry().setRenderMode(0);
    BOOST_TEST(product.renderEntry().getRenderMode() == 0);
    BOOST_TEST(listener.modes == (std::vector<int32_t> { 1, 0 }), boost::test_tools::per_element());
    KT_RTLog::drain(); // hosts may set the mode on the audio thread: the line takes the queue
    BOOST_TEST(log.contains("KT_Message_RenderModeChanged! 1"));
    BOOST_TEST(log.contains("KT_Message_RenderModeChanged! 0"));
}

BOOST_AUTO_TEST_CASE(fft_base_and_state_count)
{
    static_assert(std::is_base_of_v<KT_FFT, KT_AudioMan>);
    EngageTest::TestProduct product;
    BOOST_TEST(product.getStateChangeCount() == 0);
    BOOST_TEST(!product.getCorrection());
    product.setCorrection(true);
    BOOST_TEST(product.getCorrection());
    // The embedded transform works: a cosine of 3 periods reads 1 at bin 3.
    float* time = nullptr;
    float* re = nullptr;
    float* im = nullptr;
    product.getBuffers(&time, &re, &im);
    BOOST_REQUIRE(time != nullptr);
    std::vector<float> samples(256);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(std::cos(2.0 * 3.141592653589793 * 3.0 * double(i) / 256.0));
    product.forward(8, samples.data());
    BOOST_TEST(samples[3] == 1.f, boost::test_tools::tolerance(1e-4f));
    BOOST_TEST(std::fabs(samples[4]) < 1e-4f);
}

BOOST_AUTO_TEST_SUITE_END()
