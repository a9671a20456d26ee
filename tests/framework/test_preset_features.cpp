// Feature tests over parameter values: condition semantics (required and alternative links,
// comparison codes, missing parameters, not-a-number values) and the one-pass tag text.

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/Parameters/KT_PresetFeatures.h"
#include "tests/support/TestLog.h"
#include "tests/support/TestNumbers.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;
namespace PF = KT_PresetFeatures;

namespace {

/** An audio manager whose parameter values are a plain table; counts the reads. */
class ValueTableManager : public KT_AudioMan {
public:
    ValueTableManager()
        : KT_AudioMan(nullptr, 2, 0)
    {
    }
    float getParameterValue(int32_t index, bool published) override
    {
        ++reads;
        return index >= 0 && size_t(index) < values.size() ? values[size_t(index)] : 0.f;
    }
    std::vector<float> values = std::vector<float>(8, 0.f);
    int32_t reads = 0;
};

PF::ParameterCondition cond(int32_t parameter, int32_t comparison, float value, int32_t link)
{
    return PF::ParameterCondition(nullptr, parameter, comparison, value, link);
}

struct CompareCase {
    const char* label;
    float current;
    int32_t comparison;
    float threshold;
    bool holds;
};

std::ostream& operator<<(std::ostream& os, const CompareCase& c)
{
    return os << c.label;
}

using TestNumbers::kNaN;

const CompareCase kCompareCases[] = {
    { "1 < 2", 1.f, PF::Less, 2.f, true },
    { "2 < 2", 2.f, PF::Less, 2.f, false },
    { "2 <= 2", 2.f, PF::LessEqual, 2.f, true },
    { "3 <= 2", 3.f, PF::LessEqual, 2.f, false },
    { "0.5 == 0.5", 0.5f, PF::Equal, 0.5f, true },
    { "0.5000001 == 0.5 is exact", 0.5000001f, PF::Equal, 0.5f, false },
    { "2 >= 2", 2.f, PF::GreaterEqual, 2.f, true },
    { "1.99 >= 2", 1.99f, PF::GreaterEqual, 2.f, false },
    { "5 > 5", 5.f, PF::Greater, 5.f, false },
    { "5.01 > 5", 5.01f, PF::Greater, 5.f, true },
    { "code 5 never holds", 1.f, 5, 1.f, false },
    { "code -1 never holds", 1.f, -1, 1.f, false },
    { "NaN == NaN", kNaN, PF::Equal, kNaN, false },
    { "NaN <= 1", kNaN, PF::LessEqual, 1.f, false },
    { "NaN > 1", kNaN, PF::Greater, 1.f, false },
};

/** A test that counts its evaluations and answers a fixed result. */
class CountingTest : public PF::FeatureTest {
public:
    CountingTest(const char* name, bool result)
        : mName(name)
        , mResult(result)
    {
    }
    bool test(KT_Instance&) const override
    {
        ++evaluations;
        return mResult;
    }
    const char* getName() const override { return mName; }
    mutable int32_t evaluations = 0;

private:
    const char* mName;
    bool mResult;
};

/** A test whose answer flips with every evaluation, as a patch changing under the reader. */
class FlippingTest : public PF::FeatureTest {
public:
    bool test(KT_Instance&) const override
    {
        ++evaluations;
        return (evaluations % 2) == 1;
    }
    const char* getName() const override { return "Flip"; }
    mutable int32_t evaluations = 0;
};

} // namespace

BOOST_AUTO_TEST_SUITE(PresetFeatures)

BOOST_DATA_TEST_CASE(ComparisonOfOneAlternativeCondition, bdata::make(kCompareCases), c)
{
    ValueTableManager am;
    am.values[0] = c.current;
    const PF::ParameterCondition conditions[] = { cond(0, c.comparison, c.threshold, 1) };
    BOOST_CHECK_EQUAL(PF::testConditions(am, conditions, 1), c.holds);
}

BOOST_AUTO_TEST_CASE(RequiredAndAlternativeLinks)
{
    ValueTableManager am;
    am.values = { 3.f, 7.f, 0.f, 0.f };
    // R >= 2 required, P > 5 or Q > 5 alternatives.
    const PF::ParameterCondition glide[] = { cond(0, PF::GreaterEqual, 2.f, 0),
        cond(1, PF::Greater, 5.f, 1), cond(2, PF::Greater, 5.f, 1) };
    BOOST_CHECK(PF::testConditions(am, glide, 3));
    am.values[1] = 5.f; // no alternative holds any more
    BOOST_CHECK(!PF::testConditions(am, glide, 3));
    am.values[1] = 7.f;
    am.values[0] = 1.f; // the required one fails although an alternative holds
    BOOST_CHECK(!PF::testConditions(am, glide, 3));

    // Only required conditions, all holding: no alternative held, so no tag.
    const PF::ParameterCondition requiredOnly[] = { cond(1, PF::Greater, 5.f, 0) };
    BOOST_CHECK(!PF::testConditions(am, requiredOnly, 1));
    // No conditions at all never holds.
    BOOST_CHECK(!PF::testConditions(am, nullptr, 0));
    // A link other than 0 and 1 is ignored.
    const PF::ParameterCondition ignored[]
        = { cond(0, PF::Greater, 100.f, 7), cond(1, PF::Equal, 7.f, 1) };
    BOOST_CHECK(PF::testConditions(am, ignored, 2));
}

BOOST_AUTO_TEST_CASE(FailingRequiredConditionEndsTheTestAtOnce)
{
    ValueTableManager am;
    am.values = { 0.f, 1.f, 1.f };
    const PF::ParameterCondition conditions[]
        = { cond(1, PF::Equal, 1.f, 1), cond(0, PF::Equal, 1.f, 0), cond(2, PF::Equal, 1.f, 1) };
    BOOST_CHECK(!PF::testConditions(am, conditions, 3));
    BOOST_CHECK_EQUAL(am.reads, 2);
}

BOOST_AUTO_TEST_CASE(UnknownComparisonCodeWithRequiredLinkNeverHolds)
{
    ValueTableManager am;
    am.values[0] = 1.f;
    const PF::ParameterCondition conditions[] = { cond(0, 5, 1.f, 0), cond(0, PF::Equal, 1.f, 1) };
    BOOST_CHECK(!PF::testConditions(am, conditions, 2));
}

BOOST_AUTO_TEST_CASE(MissingParameterNeverHolds)
{
    // The stand-in value for an unknown index (0 here) must not make "== 0" hold.
    ValueTableManager am;
    const PF::ParameterCondition alternative[] = { cond(-1, PF::Equal, 0.f, 1) };
    BOOST_CHECK(!PF::testConditions(am, alternative, 1));
    const PF::ParameterCondition required[]
        = { cond(-1, PF::Equal, 0.f, 0), cond(0, PF::Equal, 0.f, 1) };
    BOOST_CHECK(!PF::testConditions(am, required, 2));
    BOOST_CHECK_EQUAL(am.reads, 0);
}

BOOST_AUTO_TEST_CASE(DependencyTestKeepsItsOwnCopyOfTheConditions)
{
    ValueTableManager am;
    am.values[0] = 2.f;
    PF::ParameterCondition conditions[] = { cond(0, PF::Equal, 2.f, 1) };
    PF::FeatureDependencyTest test(conditions, 1, "Two");
    conditions[0].value = 3.f; // the caller's array changes after construction
    BOOST_CHECK(test.test(am));
    BOOST_CHECK_EQUAL(std::string(test.getName()), "Two");
    BOOST_CHECK_EQUAL(test.getConditions().size(), 1u);
    // The integer constructor stores its threshold as a float.
    const PF::ParameterCondition fromInt(nullptr, 0, PF::Equal, int32_t(2), 1);
    BOOST_CHECK_EQUAL(fromInt.value, 2.f);
}

BOOST_AUTO_TEST_CASE(TagTextJoinsPassingTestsInListOrder)
{
    ValueTableManager am;
    std::vector<std::unique_ptr<PF::FeatureTest>> tests;
    tests.emplace_back(new CountingTest("A", true));
    tests.emplace_back(new CountingTest("B", false));
    tests.emplace_back(new CountingTest("C", true));
    tests.emplace_back(nullptr);
    ZarnTest::LogCapture log;
    BOOST_CHECK_EQUAL(PF::getTagString(am, tests), "A, C");
    BOOST_CHECK(log.contains("KT_PresetFeatures::getTagString testing A"));
    BOOST_CHECK(log.contains("KT_PresetFeatures::getTagString testing B"));
    BOOST_CHECK(log.contains("KT_PresetFeatures::getTagString testing C"));
    // One pass: each test is asked exactly once.
    for (size_t k = 0; k < 3; ++k)
        BOOST_CHECK_EQUAL(static_cast<CountingTest&>(*tests[k]).evaluations, 1);
}

BOOST_AUTO_TEST_CASE(NoPassingTestGivesTheEmptyText)
{
    ValueTableManager am;
    std::vector<std::unique_ptr<PF::FeatureTest>> tests;
    BOOST_CHECK_EQUAL(PF::getTagString(am, tests), "");
    tests.emplace_back(new CountingTest("A", false));
    BOOST_CHECK_EQUAL(PF::getTagString(am, tests), "");
}

BOOST_AUTO_TEST_CASE(ChangingAnswerIsTakenOnceAndTheTextFollowsIt)
{
    // A patch that changes while the tags are built: the text reflects the one evaluation made,
    // and nothing was sized from an earlier one.
    ValueTableManager am;
    std::vector<std::unique_ptr<PF::FeatureTest>> tests;
    tests.emplace_back(new CountingTest("Long Name Before", true));
    auto* flip = new FlippingTest;
    tests.emplace_back(flip);
    BOOST_CHECK_EQUAL(PF::getTagString(am, tests), "Long Name Before, Flip");
    BOOST_CHECK_EQUAL(flip->evaluations, 1);
    BOOST_CHECK_EQUAL(PF::getTagString(am, tests), "Long Name Before");
    BOOST_CHECK_EQUAL(flip->evaluations, 2);
}

BOOST_AUTO_TEST_SUITE_END()
