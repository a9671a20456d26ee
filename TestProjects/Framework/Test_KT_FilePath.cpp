// Cases of `path`: normal form, prefixes, parents, segments, iteration and joining.

#include "KT_Files/KT_Path.h"

#include <boost/test/unit_test.hpp>

BOOST_AUTO_TEST_CASE(KT_FilePath_construction)
{
    path p("/test/fest.ext");
    BOOST_CHECK_EQUAL(p.c_str('/'), "/test/fest.ext");
    path p2("test/fest.ext");
    BOOST_CHECK_EQUAL(p2.c_str('/'), "test/fest.ext");
    path p3("/");
    BOOST_CHECK_EQUAL(p3.c_str('/'), "/");
    path p4("");
    BOOST_CHECK_EQUAL(p4.c_str(), "");
    // A trailing separator given at construction is dropped.
    path p5("/path/");
    BOOST_CHECK_EQUAL(p5.c_str('/'), "/path");
}

BOOST_AUTO_TEST_CASE(KT_FilePath_hasPrefix)
{
    path p("/path/with/prefix");
    BOOST_CHECK(p.hasPrefix(path("/path/with/prefix")));
    BOOST_CHECK(p.hasPrefix(path("/path/with")));
    BOOST_CHECK(p.hasPrefix(path("/path/")));
    BOOST_CHECK(p.hasPrefix(path("/path")));
    BOOST_CHECK(p.hasPrefix(path("/")));
    BOOST_CHECK(p.hasPrefix(path("")));
    BOOST_CHECK(!p.hasPrefix(path("/not_path/")));
    BOOST_CHECK(!p.hasPrefix(path("/path/not_with/")));
    BOOST_CHECK(!p.hasPrefix(path("/path/not_with/prefix")));
    BOOST_CHECK(!p.hasPrefix(path("/path/with/prefix/too_long")));
}

BOOST_AUTO_TEST_CASE(KT_FilePath_hasparent)
{
    path p("");
    BOOST_CHECK(!p.has_parent_path());
    path p2("foo");
    BOOST_CHECK(!p2.has_parent_path());
    path p3("/");
    BOOST_CHECK(!p3.has_parent_path());
    path p4("/foo");
    BOOST_CHECK(p4.has_parent_path());
}

BOOST_AUTO_TEST_CASE(KT_FilePath_getNumSegments)
{
    BOOST_CHECK_EQUAL(path("/one").getNumSegments(), 2);
    BOOST_CHECK_EQUAL(path("/one/two").getNumSegments(), 3);
    BOOST_CHECK_EQUAL(path("/").getNumSegments(), 1);
    BOOST_CHECK_EQUAL(path("").getNumSegments(), 0);
}

BOOST_AUTO_TEST_CASE(KT_FilePath_getSubSegments)
{
    path p("/one/two/three");
    BOOST_CHECK_EQUAL(p.getSubSegments(0, 0), path(""));
    BOOST_CHECK_EQUAL(p.getSubSegments(0, 1), path("/"));
    BOOST_CHECK_EQUAL(p.getSubSegments(0, 2), path("/one"));
    BOOST_CHECK_EQUAL(p.getSubSegments(0, 3), path("/one/two"));
    BOOST_CHECK_EQUAL(p.getSubSegments(1, 0), path(""));
    BOOST_CHECK_EQUAL(p.getSubSegments(1, 1), path("one"));
    BOOST_CHECK_EQUAL(p.getSubSegments(1, 2), path("one/two"));
}

BOOST_AUTO_TEST_CASE(KT_FilePath_iterator)
{
    path p("/test/fest.ext");
    path::iterator begin = p.begin();
    BOOST_CHECK_EQUAL((*begin).c_str('/'), "/");
    BOOST_CHECK(begin != p.end());
    ++begin;
    BOOST_CHECK_EQUAL((*begin).c_str(), "test");
    BOOST_CHECK(begin != p.end());
    ++begin;
    BOOST_CHECK_EQUAL((*begin).c_str(), "fest.ext");
    BOOST_CHECK(begin != p.end());
    ++begin;
    BOOST_CHECK(begin == p.end());
}

BOOST_AUTO_TEST_CASE(KT_FilePath_iterator_noslash)
{
    path p("test/fest.ext");
    path::iterator begin = p.begin();
    BOOST_CHECK_EQUAL((*begin).c_str(), "test");
    BOOST_CHECK(begin != p.end());
    ++begin;
    BOOST_CHECK_EQUAL((*begin).c_str(), "fest.ext");
    BOOST_CHECK(begin != p.end());
    ++begin;
    BOOST_CHECK(begin == p.end());
}

BOOST_AUTO_TEST_CASE(KT_FilePath_parents)
{
    path p("/test/fest.ext");
    path pFile = p.filename();
    BOOST_CHECK_EQUAL(p.c_str('/'), "/test/fest.ext");
    BOOST_CHECK_EQUAL(p.has_parent_path(), true);
    BOOST_CHECK_EQUAL(pFile.c_str(), "fest.ext");
    path parent = p.parent_path();
    path parentFile = parent.filename();
    BOOST_CHECK_EQUAL(parent.c_str('/'), "/test");
    BOOST_CHECK_EQUAL(parent.has_parent_path(), true);
    BOOST_CHECK_EQUAL(parentFile.c_str(), "test");
    path grandparent = parent.parent_path();
    path grandparentFile = grandparent.filename();
    BOOST_CHECK_EQUAL(grandparent.c_str('/'), "/");
    BOOST_CHECK_EQUAL(grandparent.has_parent_path(), false);
    BOOST_CHECK_EQUAL(grandparentFile.c_str('/'), "/");
}

BOOST_AUTO_TEST_CASE(KT_FilePath_backslashes)
{
    path p("\\test\\fest.ext");
    BOOST_CHECK_EQUAL(p.c_str('\\'), "\\test\\fest.ext");
    path p2("\\");
    BOOST_CHECK_EQUAL(p2.c_str('\\'), "\\");
}

BOOST_AUTO_TEST_CASE(KT_FilePath_parents_doubleslashes)
{
    path p("/test//fest.ext");
    BOOST_CHECK_EQUAL(p.c_str('/'), "/test//fest.ext");
    BOOST_CHECK_EQUAL(p.has_parent_path(), true);
    path pFile = p.filename();
    BOOST_CHECK_EQUAL(pFile.c_str(), "fest.ext");
    path parent = p.parent_path();
    path parentFile = parent.filename();
    BOOST_CHECK_EQUAL(parent.c_str('/'), "/test");
    BOOST_CHECK_EQUAL(parent.has_parent_path(), true);
    BOOST_CHECK_EQUAL(parentFile.c_str(), "test");
    path grandparent = parent.parent_path();
    path grandparentFile = grandparent.filename();
    BOOST_CHECK_EQUAL(grandparent.c_str('/'), "/");
    BOOST_CHECK_EQUAL(grandparent.has_parent_path(), false);
    BOOST_CHECK_EQUAL(grandparentFile.c_str('/'), "/");
}

BOOST_AUTO_TEST_CASE(KT_FilePath_concat)
{
    path p("/test");
    p /= path("foo.ext");
    BOOST_CHECK_EQUAL(p.c_str('/'), "/test/foo.ext");
    p /= path("");
    BOOST_CHECK_EQUAL(p.c_str('/'), "/test/foo.ext");
    p /= path("/");
    BOOST_CHECK_EQUAL(p.c_str('/'), "/test/foo.ext/");
    p /= path("/");
    BOOST_CHECK_EQUAL(p.c_str('/'), "/test/foo.ext//");
    path p2 = p / path("bar");
    BOOST_CHECK_EQUAL(p.c_str('/'), "/test/foo.ext//");
    BOOST_CHECK_EQUAL(p2.c_str('/'), "/test/foo.ext//bar");
    BOOST_CHECK_EQUAL(p2.c_str(), "\\test\\foo.ext\\\\bar");
    path p3("test");
    path p4("test2");
    p3 /= p4;
    BOOST_CHECK_EQUAL(p3.c_str('/'), "test/test2");
    BOOST_CHECK_EQUAL(p4.c_str(), "test2");
    p3 = p4;
    p3 /= p4;
    BOOST_CHECK_EQUAL(p3.c_str('/'), "test2/test2");
    BOOST_CHECK_EQUAL(p3.c_str('/'), "test2/test2");
    BOOST_CHECK_EQUAL(p4.c_str(), "test2");
    // A copy starts with its own narrow buffer: destroying it leaves p3's buffer alone.
    {
        path copy(p3);
    }
    BOOST_CHECK_EQUAL(p3.c_str('/'), "test2/test2");
}

BOOST_AUTO_TEST_CASE(KT_FilePath_concat_toempty)
{
    path p("");
    p /= path("Test.vzp");
    BOOST_CHECK_EQUAL(p.c_str(), "Test.vzp");
}
