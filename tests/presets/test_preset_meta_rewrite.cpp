// The meta header rewrite of a ".vzp" file: the header it writes, where it takes the old header
// to end, what it keeps of the old file, and that what it wrote reads back through the library's
// scan and through the preset reader of the instance.
#include "KT_Files/Presets/KT_PresetMetaReader.h"
#include "KT_Files/Presets/KT_PresetMetaRewrite.h"
#include "KT_Files/Presets/KT_Tags.h"
#include "tests/framework/PresetTextRig.h"
#include "tests/support/TestLog.h"

#include <boost/test/data/monomorphic.hpp>
#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bdata = boost::unit_test::data;
namespace fs = std::filesystem;

namespace MetaRewriteTest {

/** Bass is defined before Pad but has the higher id: child groups go in definition order. */
const char* const kRewriteTags = "group | 1 | Favourites | Favs | - | 0..4 | exclusive\n"
                                 "group | 2 | Categories | Category List | - | 20000..29999 | "
                                 "multiple\n"
                                 "group | 12 | Bass | Bass | 2 | 20100..20199 | multiple\n"
                                 "tag | 20100 | Sub\n"
                                 "group | 11 | Pad | Pad | 2 | 20000..20099 | multiple\n"
                                 "tag | 20000 | Warm\n"
                                 "tag | 20001 | Bright\n"
                                 "group | 3 | Features | Feature List | - | 30000..30099 | "
                                 "multiple\n"
                                 "tag | 30000 | Mono\n"
                                 "tag | 30001 | Rock'n\n"
                                 "group | 4 | Character | Character List | - | 40000..40099 | "
                                 "multiple\n"
                                 "tag | 40000 | Dark\n";

const KT_Tags::Description& rewriteTags()
{
    static const KT_Tags::Description tags = [] {
        KT_Tags::Description description;
        BOOST_REQUIRE(description.loadFromText(kRewriteTags));
        return description;
    }();
    return tags;
}

PresetMetaData meta(std::string author, std::string description, std::string usage,
    std::map<int64_t, std::vector<int64_t>> tags = {})
{
    PresetMetaData out;
    out.author = std::move(author);
    out.description = std::move(description);
    out.usage = std::move(usage);
    out.tags = std::move(tags);
    return out;
}

std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const fs::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

/** A folder of its own below the test home. */
struct RewriteFolder {
    RewriteFolder()
    {
        static std::atomic<int> counter { 0 };
        folder = fs::path(ZarnTest::home()) / ("meta-rewrite-" + std::to_string(++counter));
        fs::create_directories(folder);
    }
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path folder;
};

struct HeaderCase {
    const char* name;
    PresetMetaData meta;
    std::string header;
};
std::ostream& operator<<(std::ostream& out, const HeaderCase& c)
{
    return out << c.name;
}

const HeaderCase kHeaderCases[] = {
    { "empty metadata: opener, empty line, closer", meta("", "", ""), "/*@Meta\n\n*/\n" },
    { "a description with a line break and a quote", meta("", "line one\nit's", ""),
        "/*@Meta\n\nDescription:\n'line one\\nit\\'s'\n\n*/\n" },
    { "an author with a quote and a star-slash is escaped", meta("O'Neil */'", "", ""),
        "/*@Meta\n\nAuthor:\n'O\\'Neil *\\/\\''\n\n*/\n" },
    { "usage with a tab and a backslash", meta("", "", "a\tb\\c"),
        "/*@Meta\n\nUsage:\n'a\\tb\\\\c'\n\n*/\n" },
    { "author, description and usage in that order", meta("A", "D", "U"),
        "/*@Meta\n\nAuthor:\n'A'\n\nDescription:\n'D'\n\nUsage:\n'U'\n\n*/\n" },
    { "one tag: no separator; groups without tags: no line", meta("", "", "", { { 3, { 30000 } } }),
        "/*@Meta\n\nFeatures:\n'Mono'\n\n*/\n" },
    { "two tags joined, a quote in a tag name escaped",
        meta("", "", "", { { 3, { 30000, 30001 } } }),
        "/*@Meta\n\nFeatures:\n'Mono, Rock\\'n'\n\n*/\n" },
    { "child groups as Sub:Tag in definition order",
        meta("", "", "", { { 11, { 20000, 20001 } }, { 12, { 20100 } } }),
        "/*@Meta\n\nCategories:\n'Bass:Sub, Pad:Warm, Pad:Bright'\n\n*/\n" },
    { "a tag the definitions do not know is left out",
        meta("", "", "", { { 3, { 30050, 30000 } }, { 99, { 99000 } } }),
        "/*@Meta\n\nFeatures:\n'Mono'\n\n*/\n" },
    { "top groups in definition order, after the texts",
        meta("A", "", "", { { 4, { 40000 } }, { 3, { 30000 } }, { 1, { 3 } } }),
        "/*@Meta\n\nAuthor:\n'A'\n\nFavourites:\n'Favourite 3'\n\nFeatures:\n'Mono'\n\n"
        "Character:\n'Dark'\n\n*/\n" },
};

BOOST_AUTO_TEST_SUITE(PresetMetaRewrite)

BOOST_DATA_TEST_CASE(
    the_header_is_written_as_the_preset_writer_writes_it, bdata::make(kHeaderCases), c)
{
    BOOST_TEST(KT_PresetMetaRewrite::buildHeader(c.meta, rewriteTags()) == c.header);
}

/** A literal's bytes, zeros included. */
template <size_t N> std::string withZeros(const char (&text)[N])
{
    return std::string(text, N - 1);
}

struct BodyCase {
    const char* name;
    std::string old;
    std::string body;
};
std::ostream& operator<<(std::ostream& out, const BodyCase& c)
{
    return out << c.name;
}

const BodyCase kBodyCases[] = {
    { "the writer's header", "/*@Meta\n\nAuthor:\n'Ann'\n\n*/\n\n#KT=Zarn\nVol=1\n",
        "\n#KT=Zarn\nVol=1\n" },
    { "no header: a later comment is body",
        "#KT=Zarn\n/*\n\n\tModulator Reference Table\n\n*/\n\nVol=1\n",
        "#KT=Zarn\n/*\n\n\tModulator Reference Table\n\n*/\n\nVol=1\n" },
    { "no star-slash at all", "#KT=Zarn\nVol=1", "#KT=Zarn\nVol=1" },
    { "a star-slash inside a quoted value",
        "/*@Meta\n\nDescription:\n'x */ y'\n\nAuthor:\n'a *\\/ b'\n\n*/\n#KT=Zarn\n",
        "#KT=Zarn\n" },
    { "an unescaped quote of an old writer", "/*@Meta\n\nAuthor:\n'O'Neil'\n\n*/\n#KT=Zarn\n",
        "#KT=Zarn\n" },
    { "a header never closed is body", "/*@Meta\n\nAuthor:\n'never closed\n#KT=Zarn\n",
        "/*@Meta\n\nAuthor:\n'never closed\n#KT=Zarn\n" },
    { "a closer followed by the body on its line", "/*@Meta*/#KT=Zarn\n", "#KT=Zarn\n" },
    { "carriage return and line feed after the closer", "/*@Meta\r\n*/\r\n#KT=Zarn\r\n",
        "#KT=Zarn\r\n" },
    { "the older lower-case header", "/*@meta\n\nAuthor:\n'Ren\xE9'\n\n*/\n\n#KT=Zarn\n",
        "\n#KT=Zarn\n" },
    { "a plain comment first is no header", "/* note */\n#KT=Zarn\n", "/* note */\n#KT=Zarn\n" },
    { "an empty file", "", "" },
    { "bytes after the header kept as they are",
        withZeros("/*@Meta\n*/\n#KT=Zarn\n\0\xff\x01 */ '"),
        withZeros("#KT=Zarn\n\0\xff\x01 */ '") },
};

BOOST_DATA_TEST_CASE(the_rewrite_keeps_the_body_after_the_old_header, bdata::make(kBodyCases), c)
{
    RewriteFolder f;
    const fs::path file = f.folder / "Pad.vzp";
    writeAll(file, c.old);
    const PresetMetaData data = meta("Ann", "", "", { { 3, { 30000 } } });
    BOOST_REQUIRE(rewritePresetMetaHeader(file, data, rewriteTags()));
    const std::string header = KT_PresetMetaRewrite::buildHeader(data, rewriteTags());
    BOOST_TEST(readAll(file) == header + c.body);
    // No backup, no temporary: the folder holds the preset alone.
    BOOST_TEST(
        f.entries() == std::vector<std::string>({ "Pad.vzp" }), boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(empty_metadata_puts_three_lines_before_the_old_body)
{
    RewriteFolder f;
    const fs::path file = f.folder / "Pad.vzp";
    writeAll(file, "/*@Meta\n\nAuthor:\n'Ann'\n\nFeatures:\n'Mono'\n\n*/\n\n#KT=Zarn\nVol=1\n");
    BOOST_REQUIRE(rewritePresetMetaHeader(file, PresetMetaData(), rewriteTags()));
    BOOST_TEST(readAll(file) == "/*@Meta\n\n*/\n\n#KT=Zarn\nVol=1\n");
}

BOOST_AUTO_TEST_CASE(a_second_rewrite_gives_the_same_file_and_edits_do_not_pile_up)
{
    RewriteFolder f;
    const fs::path file = f.folder / "Pad.vzp";
    const std::string body = "\n#KT=Zarn\nVol=1\n";
    writeAll(file, "/*@Meta\n\nAuthor:\n'Old'\n\n*/\n" + body);
    const PresetMetaData data = meta(
        "O'Neil */'", "one\r\ntwo 'x'", "use \\ it", { { 11, { 20000 } }, { 3, { 30001 } } });
    BOOST_REQUIRE(rewritePresetMetaHeader(file, data, rewriteTags()));
    const std::string first = readAll(file);
    BOOST_REQUIRE(rewritePresetMetaHeader(file, data, rewriteTags()));
    BOOST_TEST(readAll(file) == first);
    // Other values replace the header; the body stays the same bytes.
    const PresetMetaData other = meta("B", "", "");
    BOOST_REQUIRE(rewritePresetMetaHeader(file, other, rewriteTags()));
    BOOST_TEST(readAll(file) == "/*@Meta\n\nAuthor:\n'B'\n\n*/\n" + body);
}

BOOST_AUTO_TEST_CASE(values_read_back_through_the_scan_and_the_preset_reader)
{
    RewriteFolder f;
    const fs::path file = f.folder / "Pad.vzp";
    ZarnTest::PresetRig source;
    source.set(source.osc, ZarnTest::PresetRig::Vol, 48.5f);
    source.set(source.vcf1, ZarnTest::PresetRig::Cut, 100.f);
    writeAll(file, source.text());

    // An escaped line end reads back as a carriage return and a line feed: the pair is what a
    // text with a line break holds.
    const PresetMetaData data = meta("O'Neil */'", "first line\r\nsecond 'quoted' */ end",
        "tab\there \\ back", { { 11, { 20000 } }, { 12, { 20100 } }, { 3, { 30001 } } });
    BOOST_REQUIRE(rewritePresetMetaHeader(file, data, rewriteTags()));

    const auto scanned = KT_PresetMetaReader::readMetaHeaderFromFile(file, 1 << 20);
    BOOST_REQUIRE(scanned.has_value());
    BOOST_TEST(scanned->author == data.author);
    BOOST_TEST(scanned->description == data.description);
    BOOST_TEST(scanned->usage == data.usage);
    const PresetMetaData back = KT_PresetMetaReader::toMetaData(*scanned, rewriteTags(), "test");
    BOOST_TEST((back.tags == data.tags));

    ZarnTest::PresetRig target;
    target.read(readAll(file), 0);
    BOOST_TEST(std::string(target.pm->getMetaText(0)) == data.author);
    BOOST_TEST(std::string(target.pm->getMetaText(1)) == data.description);
    BOOST_TEST(std::string(target.pm->getMetaText(2)) == data.usage);
    BOOST_TEST(target.value(target.osc, ZarnTest::PresetRig::Vol) == 48.5f);
    BOOST_TEST(target.value(target.vcf1, ZarnTest::PresetRig::Cut) == 100.f);
}

BOOST_AUTO_TEST_CASE(a_stale_bkp_copy_is_neither_needed_nor_taken_as_the_body)
{
    RewriteFolder f;
    const fs::path file = f.folder / "Pad.vzp";
    writeAll(file, "/*@Meta\n*/\n#KT=Zarn\nnew\n");
    writeAll(f.folder / "Pad.vzp.bkp", "/*@Meta\n*/\n#KT=Zarn\nstale\n");
    BOOST_REQUIRE(rewritePresetMetaHeader(file, meta("A", "", ""), rewriteTags()));
    BOOST_TEST(readAll(file) == "/*@Meta\n\nAuthor:\n'A'\n\n*/\n#KT=Zarn\nnew\n");
    BOOST_TEST(readAll(f.folder / "Pad.vzp.bkp") == "/*@Meta\n*/\n#KT=Zarn\nstale\n");
}

struct RefusalCase {
    const char* name;
    const char* fileName;
    /** Bytes of the file; a negative count makes a folder of that name, none no file. */
    long long bytes;
};
std::ostream& operator<<(std::ostream& out, const RefusalCase& c)
{
    return out << c.name;
}

const RefusalCase kRefusalCases[] = {
    { "a binary format", "Lead.fxp", 64 },
    { "a missing file", "Gone.vzp", 0 },
    { "a folder named like a preset", "Dir.vzp", -1 },
    { "a file above the bound", "Huge.vzp", (long long)KT_PresetMetaRewrite::kMaxFileBytes + 1 },
};

BOOST_DATA_TEST_CASE(refused_files_are_left_alone_and_logged, bdata::make(kRefusalCases), c)
{
    RewriteFolder f;
    const fs::path file = f.folder / c.fileName;
    std::string before;
    if (c.bytes < 0)
        fs::create_directory(file);
    else if (c.bytes > 0)
        writeAll(file, before = std::string(size_t(c.bytes), 'x'));
    const std::vector<std::string> entries = f.entries();
    ZarnTest::LogCapture log;
    BOOST_TEST(!rewritePresetMetaHeader(file, meta("A", "", ""), rewriteTags()));
    BOOST_TEST(log.contains("Error: failed to rewrite preset data"));
    BOOST_TEST(f.entries() == entries, boost::test_tools::per_element());
    if (c.bytes > 0)
        BOOST_TEST((readAll(file) == before));
}

BOOST_AUTO_TEST_CASE(a_write_cut_short_leaves_the_old_file_and_no_temporary)
{
    RewriteFolder f;
    const fs::path file = f.folder / "Pad.vzp";
    const std::string old = "/*@Meta\n*/\n#KT=Zarn\n" + std::string(64 * 1024, 'v');
    writeAll(file, old);
    // The file size limit holds for every user, so the cut happens as root too; a child
    // process keeps the limit away from the test runner.
    const pid_t child = ::fork();
    BOOST_REQUIRE(child >= 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit { 16 * 1024, 16 * 1024 };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const bool rewritten = rewritePresetMetaHeader(file, meta("A", "", ""), rewriteTags());
        ::_exit(rewritten ? 1 : 0);
    }
    int status = 0;
    BOOST_REQUIRE(::waitpid(child, &status, 0) == child);
    BOOST_TEST(WIFEXITED(status));
    BOOST_TEST(WEXITSTATUS(status) == 0, "the rewrite answered false");
    BOOST_TEST((readAll(file) == old));
    BOOST_TEST(
        f.entries() == std::vector<std::string>({ "Pad.vzp" }), boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(a_linked_preset_is_rewritten_through_its_link)
{
    RewriteFolder f;
    const fs::path target = f.folder / "Real.vzp";
    writeAll(target, "#KT=Zarn\n");
    fs::create_symlink(target, f.folder / "Pad.vzp");
    BOOST_REQUIRE(rewritePresetMetaHeader(f.folder / "Pad.vzp", meta("A", "", ""), rewriteTags()));
    BOOST_TEST(fs::is_symlink(f.folder / "Pad.vzp"));
    BOOST_TEST(readAll(target) == "/*@Meta\n\nAuthor:\n'A'\n\n*/\n#KT=Zarn\n");
}

BOOST_AUTO_TEST_CASE(the_rewritten_file_keeps_its_permissions)
{
    RewriteFolder f;
    const fs::path file = f.folder / "Pad.vzp";
    writeAll(file, "#KT=Zarn\n");
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(file, mode);
    BOOST_REQUIRE(rewritePresetMetaHeader(file, meta("A", "", ""), rewriteTags()));
    BOOST_TEST((fs::status(file).permissions() == mode));
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace MetaRewriteTest
