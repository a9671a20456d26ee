#include "KantilFrame/Parameters/KT_PresetFeatures.h"

#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_Instance.h"

namespace KT_PresetFeatures {

namespace {

/** Comparisons with a not-a-number value are all false, as IEEE comparisons are. */
bool compare(float current, int32_t comparison, float threshold)
{
    switch (comparison) {
    case Less:
        return current < threshold;
    case LessEqual:
        return current <= threshold;
    case Equal:
        return current == threshold;
    case GreaterEqual:
        return current >= threshold;
    case Greater:
        return current > threshold;
    default:
        return false;
    }
}

} // namespace

FeatureDependencyTest::FeatureDependencyTest(
    const ParameterCondition* conditions, int32_t count, const char* name)
    : mName(name != nullptr ? name : "")
{
    if (conditions != nullptr && count > 0)
        mConditions.assign(conditions, conditions + count);
}

bool FeatureDependencyTest::test(KT_Instance& audioMan) const
{
    return testConditions(audioMan, mConditions.data(), int32_t(mConditions.size()));
}

bool testConditions(KT_Instance& audioMan, const ParameterCondition* conditions, int32_t count)
{
    bool result = false;
    for (int32_t i = 0; conditions != nullptr && i < count; ++i) {
        const ParameterCondition& c = conditions[i];
        // A parameter missing from the table says nothing about the patch: its condition never
        // holds, instead of comparing the provider's stand-in value for an unknown index.
        const bool holds = c.parameter >= 0
            && compare(audioMan.getParameterValue(c.parameter, false), c.comparison, c.value);
        if (c.link == Required) {
            if (!holds)
                return false;
        } else if (c.link == Alternative && holds) {
            result = true;
        }
    }
    return result;
}

bool appendTagIfPresent(std::string& text, KT_Instance& audioMan, const FeatureTest& test)
{
    KT_STD::debugPrint("KT_PresetFeatures::getTagString testing %s", test.getName());
    if (!test.test(audioMan))
        return false;
    if (!text.empty())
        text += ", ";
    text += test.getName();
    return true;
}

} // namespace KT_PresetFeatures
