// Controller pages: sections and knobs are kept in order, counted, copied by value, and a page
// that receives more knobs than it was built for warns but keeps them.

#include "KantilFrame/Parameters/KT_ControllerLayoutPage.h"
#include "KantilFrame/Base/KT_Types.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <string>

using ZarnTest::occurrences;

namespace {

const std::string kWarning
    = "Warning!!! KT_ControllerLayoutPage::addSection: More parameters set than expected!";

KT_ControllerLayoutPageSection sectionOf(const char* name, int32_t knobs, ParameterInfo* info)
{
    KT_ControllerLayoutPageSection section(name);
    for (int32_t k = 0; k < knobs; ++k)
        section.addParameter(KT_ControllerLayoutParameter("K" + std::to_string(k), info));
    return section;
}

} // namespace

BOOST_AUTO_TEST_SUITE(ControllerLayout)

BOOST_AUTO_TEST_CASE(OverfullPageWarnsOnceOnTheSectionThatOverflowsAndKeepsIt)
{
    ParameterInfo info;
    KT_ControllerLayoutPage page("Page", 8);
    ZarnTest::LogCapture first;
    page.addSection(sectionOf("Six", 6, &info));
    BOOST_CHECK(!first.contains(kWarning));
    ZarnTest::LogCapture second;
    page.addSection(sectionOf("Three", 3, &info));
    BOOST_CHECK_EQUAL(occurrences(second.text(), kWarning), 1);
    BOOST_CHECK_EQUAL(page.getParameterCount(), 9);
    BOOST_REQUIRE_EQUAL(page.getSections().size(), 2u);
    BOOST_CHECK_EQUAL(page.getSections()[1].getName(), "Three");
    BOOST_CHECK_EQUAL(page.getSections()[1].getNumParameters(), 3);
    BOOST_CHECK_EQUAL(page.getExpectedCount(), 8);
}

BOOST_AUTO_TEST_CASE(ExactlyFullPageDoesNotWarn)
{
    KT_ControllerLayoutPage page("Page", 8);
    ZarnTest::LogCapture log;
    page.addSection(sectionOf("Four", 4, nullptr));
    page.addSection(sectionOf("Four", 4, nullptr));
    page.addSection(sectionOf("Empty", 0, nullptr));
    BOOST_CHECK(!log.contains(kWarning));
    BOOST_CHECK_EQUAL(page.getParameterCount(), 8);
    BOOST_CHECK_EQUAL(page.getSections().size(), 3u);
}

BOOST_AUTO_TEST_CASE(MissingParameterKeepsItsNameAndANullRecord)
{
    KT_ControllerLayoutPageSection section("S");
    section.addParameter(KT_ControllerLayoutParameter("Cutoff", nullptr));
    BOOST_REQUIRE_EQUAL(section.getNumParameters(), 1);
    BOOST_CHECK_EQUAL(section.getParameters()[0].getName(), "Cutoff");
    BOOST_CHECK(section.getParameters()[0].getParameter() == nullptr);
}

BOOST_AUTO_TEST_CASE(PagesAndSectionsAreCopiedByValue)
{
    ParameterInfo info;
    KT_ControllerLayoutPageSection section("S");
    section.addParameter(KT_ControllerLayoutParameter("A", &info));
    KT_ControllerLayoutPage page("P", 8);
    page.addSection(section);
    // Later changes of the caller's section do not reach the page's copy.
    section.addParameter(KT_ControllerLayoutParameter("B", &info));
    BOOST_CHECK_EQUAL(page.getSections()[0].getNumParameters(), 1);
    const KT_ControllerLayoutPage copy = page;
    page.addSection(section);
    BOOST_CHECK_EQUAL(copy.getSections().size(), 1u);
    BOOST_CHECK_EQUAL(copy.getParameterCount(), 1);
    BOOST_CHECK(copy.getSections()[0].getParameters()[0].getParameter() == &info);
}

BOOST_AUTO_TEST_SUITE_END()
