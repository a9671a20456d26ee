// The instrument's automatic preset tags: the rules as built at engage, the tags of the init
// patch and of patches around each rule's thresholds, and that the text is built in one pass.

#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "KantilFrame/Parameters/KT_PresetFeatures.h"
#include "KantilFrame/Base/KT_STD.h"
#include "tests/instrument/EngagedZarn.h"
#include "tests/support/TestLog.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;
namespace PF = KT_PresetFeatures;

namespace {

/** getFeatureTags as a string, with the tracked block released as the preset reader does. */
std::string featureTags(Zarn_AudioMan& am)
{
    char* tags = am.getFeatureTags();
    BOOST_REQUIRE(tags != nullptr);
    const std::string text = tags;
    KT_FREE(tags);
    return text;
}

using ZarnTest::Assignment;

struct TagCase {
    const char* label;
    std::vector<Assignment> changes; ///< applied over the init patch
    const char* tags;
};

std::ostream& operator<<(std::ostream& os, const TagCase& c)
{
    return os << c.label;
}

// A short, low-sustain amplitude envelope (percussive with the VCA on the envelope).
const std::vector<Assignment> kPluck
    = { { "ENV1", "Atk", 5.f }, { "ENV1", "Dec", 20.f }, { "ENV1", "Sus", 10.f } };

std::vector<Assignment> plus(std::vector<Assignment> a, const std::vector<Assignment>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const TagCase kTagCases[] = {
    { "init patch", {}, "Poly, Glide, Effects, Sustained" },
    { "mono, no glide, slot 2 on, plucked",
        plus({ { "VCC", "Mode", 1.f }, { "VCC", "Porta", 0.f } }, kPluck),
        "Mono, Effects, Percussive" },
    { "legato is mono", { { "VCC", "Mode", 2.f } }, "Mono, Glide, Effects, Sustained" },
    { "duo", { { "VCC", "Mode", 3.f } }, "Duo, Glide, Effects, Sustained" },
    { "poly2 is poly", { { "VCC", "Mode", 4.f } }, "Poly, Glide, Effects, Sustained" },
    { "arpeggiator on", { { "ARP", "OnOff", 1.f } },
        "Arpeggiator, Poly, Glide, Effects, Sustained" },
    { "both slots off", { { "main", "#FX2", 0.f } }, "Poly, Glide, Dry, Sustained" },
    { "slot 1 only", { { "main", "#FX1", 1.f }, { "main", "#FX2", 0.f } },
        "Poly, Glide, Effects, Sustained" },
    { "both slots on", { { "main", "#FX1", 1.f } }, "Poly, Glide, Effects, Sustained" },
    { "glide 5 is not above 5", { { "VCC", "Porta", 5.f } }, "Poly, Effects, Sustained" },
    { "second glide above 5", { { "VCC", "Porta", 0.f }, { "VCC", "Porta2", 6.f } },
        "Poly, Glide, Effects, Sustained" },
    { "glide range below 2", { { "VCC", "PRange", 1.f } }, "Poly, Effects, Sustained" },
    { "glide range exactly 2", { { "VCC", "PRange", 2.f } }, "Poly, Glide, Effects, Sustained" },
    { "attack exactly 10 is percussive", plus(kPluck, { { "ENV1", "Atk", 10.f } }),
        "Poly, Glide, Effects, Percussive" },
    { "attack above 10 is not", plus(kPluck, { { "ENV1", "Atk", 11.f } }), "Poly, Glide, Effects" },
    { "decay above 40 is not percussive", plus(kPluck, { { "ENV1", "Dec", 41.f } }),
        "Poly, Glide, Effects" },
    { "attack exactly 50 is soft", { { "ENV1", "Atk", 50.f } },
        "Poly, Glide, Effects, Sustained, Soft Attack" },
    { "release model uses its release time", { { "ENV1", "Model", 1.f }, { "ENV1", "Rel", 70.f } },
        "Poly, Glide, Effects, Long Release, Sustained" },
    { "release model ignores a long decay", { { "ENV1", "Model", 1.f }, { "ENV1", "Dec", 90.f } },
        "Poly, Glide, Effects, Sustained" },
    { "model 0 releases with its decay", { { "ENV1", "Dec", 70.f } },
        "Poly, Glide, Effects, Long Release, Sustained" },
    { "model 0 without its release switch", { { "ENV1", "Dec", 70.f }, { "ENV1", "RelOn", 0.f } },
        "Poly, Glide, Effects, Sustained" },
    { "model 0 ignores the release time", { { "ENV1", "Rel", 90.f } },
        "Poly, Glide, Effects, Sustained" },
    { "gate VCA is sustained, never enveloped",
        plus(kPluck,
            { { "VCA1", "VCA", 0.f }, { "ENV1", "Atk", 60.f }, { "ENV1", "Dec", 90.f },
                { "ENV1", "Rel", 90.f } }),
        "Poly, Glide, Effects, Sustained" },
    { "gate VCA with a plucked envelope", plus(kPluck, { { "VCA1", "VCA", 0.f } }),
        "Poly, Glide, Effects, Sustained" },
};

/** A rule whose answer flips at every evaluation, as a patch changing under the reader. */
class FlippingRule : public PF::FeatureTest {
public:
    bool test(KT_Instance&) const override { return (++evaluations % 2) == 1; }
    const char* getName() const override { return "Changing"; }
    mutable int32_t evaluations = 0;
};

/** The instrument with access to its rule list, to add a rule of the test's own. */
class TaggingProbe : public Zarn_AudioMan {
public:
    TaggingProbe()
        : Zarn_AudioMan(kPluginID)
    {
    }
    FlippingRule* addFlippingRule()
    {
        auto* rule = new FlippingRule;
        featureTests.emplace_back(rule);
        return rule;
    }
};

struct RuleCase {
    const char* tag;
    int32_t conditions;
};

const RuleCase kRules[] = {
    { "Arpeggiator", 1 },
    { "Mono", 2 },
    { "Poly", 2 },
    { "Duo", 1 },
    { "Glide", 3 },
    { "Effects", 2 },
    { "Dry", 2 },
    { "Long Release", 3 },
    { "Long Release", 4 },
    { "Percussive", 4 },
    { "Sustained", 2 },
    { "Soft Attack", 2 },
};

} // namespace

BOOST_AUTO_TEST_SUITE(FeatureTags)

BOOST_AUTO_TEST_CASE(EngageBuildsTheTwelveRulesInOrderOverExistingParameters)
{
    ZarnTest::LogCapture log;
    ZarnTest::EngagedZarn zarn;
    BOOST_CHECK(log.contains("Zarn_AudioMan::setupAutoTagging() up and running!"));
    const auto& rules = zarn.am->getFeatureTests();
    BOOST_REQUIRE_EQUAL(rules.size(), std::size(kRules));
    for (size_t k = 0; k < rules.size(); ++k) {
        BOOST_TEST_CONTEXT("rule " << k + 1)
        {
            BOOST_CHECK_EQUAL(std::string(rules[k]->getName()), kRules[k].tag);
            const auto* rule = dynamic_cast<const PF::FeatureDependencyTest*>(rules[k].get());
            BOOST_REQUIRE(rule != nullptr);
            BOOST_CHECK_EQUAL(int32_t(rule->getConditions().size()), kRules[k].conditions);
            for (const PF::ParameterCondition& c : rule->getConditions())
                BOOST_CHECK_GE(c.parameter, 0);
        }
    }
}

BOOST_DATA_TEST_CASE(TagsOfPatches, bdata::make(kTagCases), c)
{
    ZarnTest::EngagedZarn zarn;
    for (const Assignment& a : c.changes)
        zarn.set(a.module, a.parameter, a.value);
    ZarnTest::LogCapture log;
    BOOST_CHECK_EQUAL(featureTags(*zarn.am), c.tags);
    BOOST_CHECK(log.contains(std::string("Features:'") + c.tags + "'"));
}

BOOST_AUTO_TEST_CASE(EveryRuleIsEvaluatedOnceAndTheTextMatchesThatEvaluation)
{
    KT_TimerService::get().setBackgroundThreadAllowed(false);
    KT_InstanceRecs::releaseUnusedForTesting();
    {
        TaggingProbe am;
        am.engage();
        FlippingRule* rule = am.addFlippingRule();
        ZarnTest::LogCapture log;
        BOOST_CHECK_EQUAL(featureTags(am), "Poly, Glide, Effects, Sustained, Changing");
        BOOST_CHECK_EQUAL(rule->evaluations, 1);
        BOOST_CHECK_EQUAL(featureTags(am), "Poly, Glide, Effects, Sustained");
        BOOST_CHECK_EQUAL(rule->evaluations, 2);
        // One "testing" line per rule and call: no separate length pass.
        const std::string text = log.text();
        int32_t lines = 0;
        for (size_t at = text.find("getTagString testing Changing"); at != std::string::npos;
             at = text.find("getTagString testing Changing", at + 1))
            ++lines;
        BOOST_CHECK_EQUAL(lines, 2);
        BOOST_CHECK(!log.contains("checking "));
    }
    KT_InstanceRecs::releaseUnusedForTesting();
}

BOOST_AUTO_TEST_CASE(PresetReaderWritesTheTagsIntoTheFeaturesField)
{
    ZarnTest::EngagedZarn zarn;
    Zarn_AudioMan& am = *zarn.am;
    am.setPreference("Auto Tag Features", "on load");
    am.loadDefaultPatch();
    const char* features = am.getParaMan()->getMetaText(4);
    BOOST_REQUIRE(features != nullptr);
    BOOST_CHECK_EQUAL(std::string(features), "Poly, Glide, Effects, Sustained");
}

BOOST_AUTO_TEST_CASE(OtherPluginIdBuildsNoRulesAndTagsNothing)
{
    ZarnTest::LogCapture log;
    ZarnTest::EngagedZarn other(ZarnTest::otherPluginID());
    BOOST_CHECK(other.am->getFeatureTests().empty());
    BOOST_CHECK(!log.contains("setupAutoTagging() up and running"));
    BOOST_CHECK_EQUAL(featureTags(*other.am), "");
}

BOOST_AUTO_TEST_SUITE_END()
