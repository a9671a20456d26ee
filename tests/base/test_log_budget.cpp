// Log budgets of a reading: explicit ones, and the ones a thread's scope installs for every log
// call of that thread.
#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Base/KT_LogBudget.h"
#include "KantilFrame/Base/KT_STD.h"
#include "tests/support/TestLog.h"

#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace bdata = boost::unit_test::data;

using ZarnTest::countOf;
using ZarnTest::LogCountScope;

namespace {

std::string summary(const char* label, int suppressed)
{
    return std::string(label) + ": further log lines of this text are left out ("
        + std::to_string(suppressed) + " more messages suppressed)";
}

struct BudgetCase {
    int32_t budget;
    int32_t calls;
};
std::ostream& operator<<(std::ostream& out, const BudgetCase& c)
{
    return out << c.budget << " of " << c.calls;
}
const BudgetCase kBudgetCases[] = {
    { 5, 0 },
    { 5, 5 },
    { 5, 6 },
    { 5, 40 },
    { 0, 3 },
    { -2, 3 },
};

} // namespace

BOOST_AUTO_TEST_SUITE(LogBudget)

BOOST_DATA_TEST_CASE(an_explicit_budget_admits_its_calls_and_sums_up_the_rest,
    bdata::make(kBudgetCases), c)
{
    const int32_t admitted = std::min(std::max(c.budget, 0), c.calls);
    const int32_t refused = c.calls - admitted;
    ZarnTest::LogCapture log;
    {
        KT_LogBudget budget(c.budget, "Reader");
        int32_t allowed = 0;
        for (int32_t i = 0; i < c.calls; ++i) {
            if (budget.allow()) {
                ++allowed;
                KT_STD::debugPrint("line %d", int(i));
            }
        }
        BOOST_TEST(allowed == admitted);
        BOOST_TEST(budget.suppressed() == refused);
        BOOST_TEST(!log.contains("Reader:")); // the summary comes when the budget ends
    }
    BOOST_TEST(countOf(log.text(), "line ") == size_t(admitted));
    BOOST_TEST(countOf(log.text(), summary("Reader", refused)) == (refused > 0 ? 1u : 0u));
    BOOST_TEST(countOf(log.text(), "Reader:") == (refused > 0 ? 1u : 0u));
}

BOOST_AUTO_TEST_CASE(a_scope_holds_back_the_threads_calls_without_spending_the_process_limit)
{
    // Enough distinct formats that the total, not the share of one format, sets the limit.
    std::vector<std::string> formats;
    for (int k = 0; k < 16; ++k)
        formats.push_back("format " + std::to_string(k) + " call %d");
    BOOST_TEST_REQUIRE(int32_t(formats.size()) * KT_LogBudget::kCallsPerFormat
        > KT_LogBudget::kCallsPerPresetRead);
    const int32_t calls = 3 * KT_LogBudget::kCallsPerPresetRead;

    LogCountScope count;
    ZarnTest::LogCapture log;
    {
        KT_LogBudgetScope scope(KT_LogBudget::kCallsPerPresetRead, "Reading");
        BOOST_TEST(scope.isOwner());
        for (int32_t i = 0; i < calls; ++i)
            KT_STD::debugPrint(formats[size_t(i) % formats.size()].c_str(), int(i));
    }
    KT_STD::debugPrint("after the reading");
    const size_t logged = countOf(log.text(), "format ");
    BOOST_TEST(logged == size_t(KT_LogBudget::kCallsPerPresetRead));
    BOOST_TEST(log.contains(summary("Reading", calls - int32_t(logged))));
    BOOST_TEST(log.contains("after the reading"));
    // Admitted lines, the summary and the line after it: nothing refused was counted.
    BOOST_TEST(KT_STD::getLogCallCount() == int32_t(logged) + 2);
}

BOOST_AUTO_TEST_CASE(one_repeated_format_cannot_hide_the_lines_after_it)
{
    ZarnTest::LogCapture log;
    const int32_t repeats = 10 * KT_LogBudget::kCallsPerPresetRead;
    {
        KT_LogBudgetScope scope(KT_LogBudget::kCallsPerPresetRead, "Reading");
        for (int32_t i = 0; i < repeats; ++i)
            KT_STD::debugPrint("value clamped %d", int(i));
        KT_STD::debugPrint("the loop was stopped");
    }
    BOOST_TEST(countOf(log.text(), "value clamped ") == size_t(KT_LogBudget::kCallsPerFormat));
    BOOST_TEST(log.contains("the loop was stopped"));
    BOOST_TEST(log.contains(summary("Reading", repeats - KT_LogBudget::kCallsPerFormat)));
}

BOOST_AUTO_TEST_CASE(a_nested_scope_shares_the_outer_budget)
{
    ZarnTest::LogCapture log;
    {
        KT_LogBudgetScope outer(4, "Outer");
        KT_STD::debugPrint("first %d", 1);
        KT_STD::debugPrint("second %d", 2);
        {
            KT_LogBudgetScope inner(100, "Inner");
            BOOST_TEST(!inner.isOwner());
            for (int i = 0; i < 5; ++i)
                KT_STD::debugPrint("inner %d", i);
        }
        KT_STD::debugPrint("outer again");
    }
    BOOST_TEST(countOf(log.text(), "inner ") == 2u);
    BOOST_TEST(!log.contains("outer again"));
    BOOST_TEST(!log.contains("Inner:"));
    BOOST_TEST(countOf(log.text(), summary("Outer", 4)) == 1u);
}

BOOST_AUTO_TEST_CASE(other_threads_log_freely_while_a_scope_is_open)
{
    ZarnTest::LogCapture log;
    {
        KT_LogBudgetScope scope(1, "Reading");
        KT_STD::debugPrint("reading %d", 1);
        KT_STD::debugPrint("reading %d", 2);
        std::thread other([] {
            for (int i = 0; i < 20; ++i)
                KT_STD::debugPrint("other thread %d", i);
        });
        other.join();
    }
    BOOST_TEST(countOf(log.text(), "other thread ") == 20u);
    BOOST_TEST(countOf(log.text(), "reading ") == 1u);
    BOOST_TEST(log.contains(summary("Reading", 1)));
}

BOOST_AUTO_TEST_SUITE_END()
