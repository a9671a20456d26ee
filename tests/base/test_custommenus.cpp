#include <boost/test/unit_test.hpp>

#include "KT_View/KT_CustomMenus.h"

#include <string>

namespace {

const KT_CustomMenu& sourcesMenu()
{
    static const KT_CustomMenu& menu = KT_CustomMenus::registerMenu("TestSources",
        { { -1, "default" }, { 0, "none" }, { -1, "-" }, { 7, "Env 1" }, { 8, "Env 2" },
            { -1, "-" }, { 12, "LFO 1" }, { 3, "KeyFollow" } });
    return menu;
}

} // namespace

BOOST_AUTO_TEST_SUITE(CustomMenus)

BOOST_AUTO_TEST_CASE(RegisteredMenusAreFoundByName)
{
    const KT_CustomMenu& menu = sourcesMenu();
    BOOST_CHECK(KT_CustomMenus::findMenu("TestSources", "") == &menu);
    // A product without a menu of its own gets the one for every product.
    BOOST_CHECK(KT_CustomMenus::findMenu("TestSources", "Zarn") == &menu);
    BOOST_CHECK(KT_CustomMenus::findMenu("testsources", "") == nullptr); // exact comparison
    BOOST_CHECK(KT_CustomMenus::findMenu("Unknown", "") == nullptr);
}

BOOST_AUTO_TEST_CASE(ASecondMenuOfTheSameNameFails)
{
    sourcesMenu();
    BOOST_CHECK_EXCEPTION(KT_CustomMenus::registerMenu("TestSources", {}), const char*,
        [](const char* m) {
            return std::string(m).find(
                       "\"!((menu.PluginName == \"\") && (menuName == menu.MenuName))\"")
                != std::string::npos;
        });
    BOOST_CHECK(KT_CustomMenus::findMenu("TestSources", "") == &sourcesMenu());
}

BOOST_AUTO_TEST_CASE(EntryNavigationSkipsUnselectableEntries)
{
    const KT_CustomMenu& menu = sourcesMenu();
    struct Case {
        int32_t number;
        const char* next;
        const char* previous;
    };
    const Case cases[] = {
        { 0, "Env 1", nullptr },
        { 7, "Env 2", "none" },
        { 8, "LFO 1", "Env 1" },
        { 3, nullptr, "LFO 1" },
        { 99, nullptr, nullptr },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("number " << c.number)
        {
            const KT_CustomMenuEntry* next = menu.findNextEntry(c.number);
            const KT_CustomMenuEntry* previous = menu.findPreviousEntry(c.number);
            BOOST_CHECK_EQUAL(next ? next->text : std::string("(none)"),
                c.next ? c.next : "(none)");
            BOOST_CHECK_EQUAL(previous ? previous->text : std::string("(none)"),
                c.previous ? c.previous : "(none)");
        }
    }
    BOOST_REQUIRE(menu.findEntry(12) != nullptr);
    BOOST_CHECK_EQUAL(menu.findEntry(12)->text, "LFO 1");
    BOOST_CHECK(menu.findEntry(5) == nullptr);
}

BOOST_AUTO_TEST_CASE(TypedLettersFindTheClosestMatch)
{
    const KT_CustomMenu& menu = sourcesMenu();
    const KT_CustomMenuEntry* e = menu.findEntryByAbbreviation("kf");
    BOOST_REQUIRE(e != nullptr);
    BOOST_CHECK_EQUAL(e->text, "KeyFollow");
    e = menu.findEntryByAbbreviation("e2");
    BOOST_REQUIRE(e != nullptr);
    BOOST_CHECK_EQUAL(e->text, "Env 2");
    e = menu.findEntryByAbbreviation("e");
    BOOST_REQUIRE(e != nullptr);
    BOOST_CHECK_EQUAL(e->text, "Env 1"); // equal positions: the earlier entry wins
    BOOST_CHECK(menu.findEntryByAbbreviation("zz") == nullptr);
    BOOST_CHECK(menu.findEntryByAbbreviation("") == nullptr);
}

BOOST_AUTO_TEST_SUITE_END()
