#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KT_Files/KT_Path.h"

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace {

struct PathFormCase {
    const char* input;
    const char* slashed; // c_str('/')
    const char* stored; // c_str()
};
std::ostream& operator<<(std::ostream& s, const PathFormCase& c)
{
    return s << '"' << c.input << '"';
}

const PathFormCase kNormalForms[] = {
    { "/test/fest.ext", "/test/fest.ext", "\\test\\fest.ext" },
    { "test/fest.ext", "test/fest.ext", "test\\fest.ext" },
    { "/", "/", "\\" },
    { "", "", "" },
    { "\\test\\fest.ext", "/test/fest.ext", "\\test\\fest.ext" },
    { "\\", "/", "\\" },
    { "/test//fest.ext", "/test//fest.ext", "\\test\\\\fest.ext" },
    { "a//", "a", "a" },
    { "/test/", "/test", "\\test" },
    { "//", "/", "\\" },
    { "Test.vzp", "Test.vzp", "Test.vzp" },
    { "./a/../b", "./a/../b", ".\\a\\..\\b" },
    { "C:\\Dir\\", "C:/Dir", "C:\\Dir" },
    { "/mixed\\seps/", "/mixed/seps", "\\mixed\\seps" },
};

struct PrefixCase {
    const char* prefix;
    bool expected;
};
std::ostream& operator<<(std::ostream& s, const PrefixCase& c)
{
    return s << '"' << c.prefix << '"';
}

const PrefixCase kPrefixes[] = {
    { "/path/with/prefix", true },
    { "/path/with", true },
    { "/path/", true },
    { "/path", true },
    { "/", true },
    { "", true },
    { "/not_path/", false },
    { "/path/not_with/", false },
    { "/path/not_with/prefix", false },
    { "/path/with/prefix/too_long", false },
    { "/pa", false },
    { "/PATH", false },
    { "path/with", false },
};

struct CountCase {
    const char* text;
    int segments;
    bool hasParent;
    const char* filename; // c_str('/')
    const char* parent; // c_str('/')
};
std::ostream& operator<<(std::ostream& s, const CountCase& c)
{
    return s << '"' << c.text << '"';
}

const CountCase kCounts[] = {
    { "/one", 2, true, "one", "/" },
    { "/one/two", 3, true, "two", "/one" },
    { "/", 1, false, "/", "" },
    { "", 0, false, "", "" },
    { "one//two", 2, false, "two", "one" },
    { "/test//fest.ext", 3, true, "fest.ext", "/test" },
    { "foo", 1, false, "foo", "" },
    { "a/b", 2, false, "b", "a" },
    { "//lead", 2, true, "lead", "/" },
};

struct SliceCase {
    int first;
    int count;
    const char* expected;
};
std::ostream& operator<<(std::ostream& s, const SliceCase& c)
{
    return s << c.first << "," << c.count;
}

const SliceCase kSlices[] = {
    { 0, 0, "" },
    { 0, 1, "/" },
    { 0, 2, "/one" },
    { 0, 3, "/one/two" },
    { 1, 0, "" },
    { 1, 1, "one" },
    { 1, 2, "one/two" },
    { 1, 9, "one/two/three" },
    { 3, 1, "three" },
    { 4, 1, "" },
    { 9, 1, "" },
};

struct ExtensionCase {
    const char* text;
    const char* expected;
};
std::ostream& operator<<(std::ostream& s, const ExtensionCase& c)
{
    return s << '"' << c.text << '"';
}

const ExtensionCase kExtensions[] = {
    { "Test.vzp", "vzp" },
    { "/folder/Test.vzp", "vzp" },
    { "a.b/c", "b/c" },
    { "noext", "" },
    { "dot.", "" },
    { ".hidden", "hidden" },
    { "/x/a.tar.gz", "gz" },
};

std::vector<std::string> segmentsOf(const path& p)
{
    std::vector<std::string> result;
    for (path::iterator it = p.begin(), stop = p.end(); it != stop; ++it)
        result.push_back((*it).c_str('/'));
    return result;
}

} // namespace

BOOST_AUTO_TEST_SUITE(FilePath)

BOOST_DATA_TEST_CASE(normal_form_and_separators, bdata::make(kNormalForms), c)
{
    path p(c.input);
    BOOST_CHECK_EQUAL(p.c_str('/'), std::string(c.slashed));
    BOOST_CHECK_EQUAL(p.c_str(), std::string(c.stored));
    BOOST_CHECK_EQUAL(p.c_str('\\'), std::string(c.stored));
    BOOST_CHECK_EQUAL(p.utf8(), std::string(c.stored));
}

BOOST_DATA_TEST_CASE(has_prefix_on_whole_segments, bdata::make(kPrefixes), c)
{
    const path p("/path/with/prefix");
    BOOST_CHECK_EQUAL(p.hasPrefix(path(c.prefix)), c.expected);
}

BOOST_AUTO_TEST_CASE(relative_path_has_only_itself_and_empty_as_prefix)
{
    const path p("a/b");
    BOOST_CHECK(p.hasPrefix(path("")));
    BOOST_CHECK(p.hasPrefix(path("a/b")));
    BOOST_CHECK(!p.hasPrefix(path("a")));
}

BOOST_DATA_TEST_CASE(segments_parent_and_filename, bdata::make(kCounts), c)
{
    const path p(c.text);
    BOOST_CHECK_EQUAL(p.getNumSegments(), c.segments);
    BOOST_CHECK_EQUAL(p.has_parent_path(), c.hasParent);
    BOOST_CHECK_EQUAL(p.filename().c_str('/'), std::string(c.filename));
    BOOST_CHECK_EQUAL(p.parent_path().c_str('/'), std::string(c.parent));
}

BOOST_DATA_TEST_CASE(sub_segments_of_a_rooted_path, bdata::make(kSlices), c)
{
    const path p("/one/two/three");
    BOOST_CHECK_EQUAL(p.getSubSegments(c.first, c.count), path(c.expected));
}

BOOST_DATA_TEST_CASE(extension_after_last_dot, bdata::make(kExtensions), c)
{
    BOOST_CHECK_EQUAL(path(c.text).extension().c_str('/'), std::string(c.expected));
}

BOOST_AUTO_TEST_CASE(iterator_walks_root_then_names_and_stays_at_end)
{
    const path p("/test/fest.ext");
    path::iterator it = p.begin();
    BOOST_CHECK_EQUAL((*it).c_str('/'), std::string("/"));
    BOOST_CHECK(it != p.end());
    ++it;
    BOOST_CHECK_EQUAL((*it).c_str(), std::string("test"));
    ++it;
    BOOST_CHECK_EQUAL((*it).c_str(), std::string("fest.ext"));
    BOOST_CHECK(it != p.end());
    ++it;
    BOOST_CHECK(it == p.end());
    ++it; // stays at the end and still shows the last segment
    BOOST_CHECK(it == p.end());
    BOOST_CHECK_EQUAL((*it).c_str(), std::string("fest.ext"));

    BOOST_CHECK(
        (segmentsOf(path("test/fest.ext")) == std::vector<std::string> { "test", "fest.ext" }));
    BOOST_CHECK(path("").begin() == path("").end() || segmentsOf(path("")).empty());
    const path empty;
    BOOST_CHECK(empty.begin() == empty.end());
}

BOOST_AUTO_TEST_CASE(iterators_of_different_paths_differ)
{
    const path a("/x");
    const path b("/x");
    BOOST_CHECK(a.begin() != b.begin());
    BOOST_CHECK(a.end() != b.end());
    BOOST_CHECK(a.begin() == a.begin());
}

BOOST_AUTO_TEST_CASE(walking_up_to_the_root)
{
    for (const char* start : { "/test/fest.ext", "/test//fest.ext" }) {
        BOOST_TEST_CONTEXT(start)
        {
            const path p(start);
            BOOST_CHECK_EQUAL(p.c_str('/'), std::string(start));
            BOOST_CHECK(p.has_parent_path());
            BOOST_CHECK_EQUAL(p.filename().c_str(), std::string("fest.ext"));
            const path parent = p.parent_path();
            BOOST_CHECK_EQUAL(parent.c_str('/'), std::string("/test"));
            BOOST_CHECK(parent.has_parent_path());
            BOOST_CHECK_EQUAL(parent.filename().c_str(), std::string("test"));
            const path grandparent = parent.parent_path();
            BOOST_CHECK_EQUAL(grandparent.c_str('/'), std::string("/"));
            BOOST_CHECK(!grandparent.has_parent_path());
            BOOST_CHECK_EQUAL(grandparent.filename().c_str('/'), std::string("/"));
        }
    }
}

BOOST_AUTO_TEST_CASE(joining_keeps_separators_and_leaves_left_operand)
{
    path p("/test");
    p /= path("foo.ext");
    BOOST_CHECK_EQUAL(p.c_str('/'), std::string("/test/foo.ext"));
    p /= path("");
    BOOST_CHECK_EQUAL(p.c_str('/'), std::string("/test/foo.ext"));
    p /= path("/");
    BOOST_CHECK_EQUAL(p.c_str('/'), std::string("/test/foo.ext/"));
    p /= path("/");
    BOOST_CHECK_EQUAL(p.c_str('/'), std::string("/test/foo.ext//"));
    const path p2 = p / path("bar");
    BOOST_CHECK_EQUAL(p.c_str('/'), std::string("/test/foo.ext//"));
    BOOST_CHECK_EQUAL(p2.c_str('/'), std::string("/test/foo.ext//bar"));
    BOOST_CHECK_EQUAL(p2.c_str(), std::string("\\test\\foo.ext\\\\bar"));

    path p3("test");
    path p4("test2");
    p3 /= p4;
    BOOST_CHECK_EQUAL(p3.c_str('/'), std::string("test/test2"));
    BOOST_CHECK_EQUAL(p4.c_str(), std::string("test2"));
    p3 = p4;
    p3 /= p4;
    BOOST_CHECK_EQUAL(p3.c_str('/'), std::string("test2/test2"));
    BOOST_CHECK_EQUAL(p4.c_str(), std::string("test2"));

    path self("a");
    self /= self;
    BOOST_CHECK_EQUAL(self.c_str('/'), std::string("a/a"));

    path empty;
    empty /= path("Test.vzp");
    BOOST_CHECK_EQUAL(empty.c_str(), std::string("Test.vzp"));
}

BOOST_AUTO_TEST_CASE(narrow_buffer_belongs_to_its_path)
{
    path p3("test2/test2");
    const char* shown = p3.c_str('/');
    {
        path copy(p3); // a copy starts without a buffer: destroying it frees nothing of p3
        BOOST_CHECK_EQUAL(copy.c_str(), std::string("test2\\test2"));
    }
    BOOST_CHECK_EQUAL(shown, std::string("test2/test2"));

    // Assignment leaves the old buffer valid until the next c_str.
    path q("old");
    const char* before = q.c_str();
    q = path("new");
    BOOST_CHECK_EQUAL(before, std::string("old"));
    BOOST_CHECK_EQUAL(q.c_str(), std::string("new"));
}

BOOST_AUTO_TEST_CASE(comparison_is_exact_and_case_sensitive)
{
    BOOST_CHECK(path("/A/b") != path("/a/b"));
    BOOST_CHECK(path("/a/b") == path("\\a\\b"));
    BOOST_CHECK(path("/a/b/") == path("/a/b"));
    BOOST_CHECK(path("/a//b") != path("/a/b"));
}

BOOST_AUTO_TEST_CASE(text_outside_ascii_survives)
{
    const path p("/Presets/Grüße/日本.vzp");
    BOOST_CHECK_EQUAL(p.c_str('/'), std::string("/Presets/Grüße/日本.vzp"));
    BOOST_CHECK_EQUAL(p.filename().utf8(), std::string("日本.vzp"));
    BOOST_CHECK(path(L"/Presets/Grüße") == path("/Presets/Grüße"));
    BOOST_CHECK(path(u"/a\\b") == path("/a/b"));
    BOOST_CHECK(path(std::u16string(u"x/")) == path("x"));
}

BOOST_AUTO_TEST_CASE(printed_with_slashes)
{
    std::ostringstream s;
    s << path("\\a\\b");
    BOOST_CHECK_EQUAL(s.str(), "/a/b");
}

BOOST_AUTO_TEST_SUITE_END()
