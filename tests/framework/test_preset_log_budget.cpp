// A preset that logs without end (its script lists a huge array, or writes out-of-range values in
// a loop) must not use up the process's log: the read logs within its budget, sums up the rest,
// and lines logged afterwards still reach the log.
#include <boost/test/data/monomorphic.hpp>
#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Base/KT_LogBudget.h"
#include "KantilFrame/Base/KT_STD.h"
#include "tests/framework/ScriptRig.h"
#include "tests/support/TestLog.h"

#include <ostream>
#include <regex>
#include <string>

namespace bdata = boost::unit_test::data;
using ZarnTest::ScriptRig;

namespace {

/** Calls the log takes before it goes silent for the rest of the process. */
constexpr int64_t kProcessLogLimit = 100001;

struct FloodCase {
    const char* name;
    std::string text;
};
std::ostream& operator<<(std::ostream& out, const FloodCase& c)
{
    return out << c.name;
}

const FloodCase kFloodCases[] = {
    { "two large arrays listed element by element",
        "#KT=Zarn\n#defaults=no\n<? int a[65536]; int b[65536]; ?>\n#cm=VCF2\nRes=33\n" },
    { "clamped values written in loops",
        "#KT=Zarn\n#defaults=no\n"
        "<? int i; for (i = 0; i < 30000; i++) { VCF1.Cutoff = 1000; } ?>\n"
        "<? int j; for (j = 0; j < 30000; j++) { VCF1.Cutoff = -5; } ?>\n#cm=VCF2\nRes=33\n" },
};

/** The count of the read's summary line; -1 without one. */
int64_t suppressedBy(const std::string& log)
{
    static const std::regex summary("Preset read: further log lines of this text are left out "
                                    "\\((\\d+) more messages suppressed\\)");
    std::smatch match;
    return std::regex_search(log, match, summary) ? std::stoll(match[1].str()) : -1;
}

} // namespace

BOOST_AUTO_TEST_SUITE(PresetLogBudget)

BOOST_DATA_TEST_CASE(a_flooding_preset_leaves_the_log_working, bdata::make(kFloodCases), c)
{
    ScriptRig r;
    ZarnTest::LogCapture log;
    const int32_t before = KT_STD::getLogCallCount();
    r.read(c.text);
    const int32_t spent = KT_STD::getLogCallCount() - before;
    KT_STD::debugPrint("log line after the flooding preset");

    const int64_t suppressed = suppressedBy(log.text());
    // The preset really floods: without its budget the read alone would silence the log.
    BOOST_TEST(suppressed + spent > kProcessLogLimit);
    // The read and its summary line stay within the read's budget.
    BOOST_TEST(spent <= KT_LogBudget::kCallsPerPresetRead + 1);
    BOOST_TEST(log.contains("log line after the flooding preset"));
    // The rest of the preset loaded.
    BOOST_TEST(r.value(r.vcf2, ScriptRig::Resonance) == 33.f);
}

BOOST_AUTO_TEST_CASE(each_read_has_a_budget_of_its_own)
{
    ScriptRig r;
    const std::string flood = kFloodCases[0].text;
    ZarnTest::LogCapture log;
    r.read(flood);
    r.read(flood);
    r.read("#KT=Zarn\n#defaults=no\n<? float x = 2.5; ?>\n");
    // The third read is small: its variable is listed although the two before it flooded.
    BOOST_TEST(log.contains("x = 2.50"));
    const std::string text = log.text();
    size_t summaries = 0;
    for (size_t at = text.find("Preset read: further"); at != std::string::npos;
         at = text.find("Preset read: further", at + 1))
        ++summaries;
    BOOST_TEST(summaries == 2u);
}

BOOST_AUTO_TEST_SUITE_END()
