// The instrument's automatic preset tags: twelve rules over the patch's parameter values, built
// once when the instance engages and evaluated whenever a preset is read with automatic tagging.

#include "Projects/Zarn/Zarn_AudioMan.h"

#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Parameters/KT_PresetFeatures.h"

#include <cstring>
#include <string>

namespace {

namespace PF = KT_PresetFeatures;

/** One condition by module and parameter short name. */
struct ConditionSpec {
    const char* module;
    const char* parameter;
    int32_t comparison;
    float threshold;
    int32_t link;
};

struct RuleSpec {
    const char* tag;
    int32_t count;
    ConditionSpec conditions[4];
};

constexpr int32_t kAll = PF::Required;
constexpr int32_t kAny = PF::Alternative;

// Voice modes: 0 poly, 1 mono, 2 legato, 3 duo, 4 poly2. The two "Long Release" rules split by
// the envelope model (model 0 releases with its decay time when its release switch is on), so at
// most one of them holds and the tag is given at most once.
const RuleSpec kRules[] = {
    { "Arpeggiator", 1, { { "ARP", "OnOff", PF::Equal, 1.f, kAny } } },
    { "Mono", 2,
        { { "VCC", "Mode", PF::Equal, 1.f, kAny }, { "VCC", "Mode", PF::Equal, 2.f, kAny } } },
    { "Poly", 2,
        { { "VCC", "Mode", PF::Equal, 0.f, kAny }, { "VCC", "Mode", PF::Equal, 4.f, kAny } } },
    { "Duo", 1, { { "VCC", "Mode", PF::Equal, 3.f, kAny } } },
    { "Glide", 3,
        { { "VCC", "PRange", PF::GreaterEqual, 2.f, kAll },
            { "VCC", "Porta", PF::Greater, 5.f, kAny },
            { "VCC", "Porta2", PF::Greater, 5.f, kAny } } },
    { "Effects", 2,
        { { "main", "#FX1", PF::Equal, 1.f, kAny }, { "main", "#FX2", PF::Equal, 1.f, kAny } } },
    { "Dry", 2,
        { { "main", "#FX1", PF::Equal, 0.f, kAny }, { "main", "#FX2", PF::Equal, 0.f, kAll } } },
    { "Long Release", 3,
        { { "VCA1", "VCA", PF::GreaterEqual, 1.f, kAll },
            { "ENV1", "Rel", PF::GreaterEqual, 70.f, kAny },
            { "ENV1", "Model", PF::GreaterEqual, 1.f, kAll } } },
    { "Long Release", 4,
        { { "VCA1", "VCA", PF::GreaterEqual, 1.f, kAll },
            { "ENV1", "Dec", PF::GreaterEqual, 70.f, kAny },
            { "ENV1", "Model", PF::Equal, 0.f, kAll },
            { "ENV1", "RelOn", PF::Equal, 1.f, kAll } } },
    { "Percussive", 4,
        { { "VCA1", "VCA", PF::GreaterEqual, 1.f, kAll },
            { "ENV1", "Atk", PF::LessEqual, 10.f, kAny },
            { "ENV1", "Dec", PF::LessEqual, 40.f, kAll },
            { "ENV1", "Sus", PF::LessEqual, 30.f, kAll } } },
    { "Sustained", 2,
        { { "VCA1", "VCA", PF::Equal, 0.f, kAny },
            { "ENV1", "Sus", PF::GreaterEqual, 50.f, kAny } } },
    { "Soft Attack", 2,
        { { "VCA1", "VCA", PF::GreaterEqual, 1.f, kAll },
            { "ENV1", "Atk", PF::GreaterEqual, 50.f, kAny } } },
};

} // namespace

void Zarn_AudioMan::FeatureTestDeleter::operator()(KT_PresetFeatures::FeatureTest* test) const
{
    delete test;
}

void Zarn_AudioMan::setupAutoTagging()
{
    // Rules over the instrument's parameters mean nothing for an instance without its modules.
    if (getPluginID() != kPluginID)
        return;
    featureTests.clear();
    for (const RuleSpec& rule : kRules) {
        PF::ParameterCondition conditions[4];
        for (int32_t i = 0; i < rule.count; ++i) {
            const ConditionSpec& c = rule.conditions[i];
            conditions[i] = PF::ParameterCondition(this,
                parameterAccess().findParameterID(c.module, c.parameter), c.comparison, c.threshold,
                c.link);
        }
        featureTests.emplace_back(new PF::FeatureDependencyTest(conditions, rule.count, rule.tag));
    }
    KT_STD::debugPrint("Zarn_AudioMan::setupAutoTagging() up and running!");
}

char* Zarn_AudioMan::getFeatureTags()
{
    // One pass: each rule is evaluated once, and the text is sized from that same result.
    const std::string text = KT_PresetFeatures::getTagString(*this, featureTests);
    auto* tags = static_cast<char*>(KT_ALLOC(text.size() + 1));
    if (tags == nullptr)
        return nullptr;
    std::memcpy(tags, text.c_str(), text.size() + 1);
    KT_STD::debugPrint("Features:'%s'", tags);
    return tags;
}
