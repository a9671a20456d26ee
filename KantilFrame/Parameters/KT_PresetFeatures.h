#pragma once
/**
 * `KT_PresetFeatures`: feature tags derived from a patch's own parameter values.
 *
 * A feature test is a named rule over parameter values; the tag text of a patch is the
 * comma-separated list of the names of the tests that hold, in list order. A product builds its
 * list of tests once when it engages, owns it for its lifetime and asks for the tag text while a
 * preset is read.
 *
 * The tag text is built in a single pass: every test is evaluated exactly once and its result
 * decides both whether its name is written and how long the text becomes. A separate length
 * pass would evaluate the tests a second time against values that may have changed in between
 * (the text could then outgrow its buffer).
 *
 * Thread contract: the evaluation takes no lock and reads the parameter values as they are; it
 * runs on the thread that loads or saves a preset (UI thread), under that caller's locking.
 */
#include <cstdint>
#include <string>
#include <vector>

class KT_Instance;

namespace KT_PresetFeatures {

/** Comparison codes of a condition: current value (left) compared with the threshold. */
enum Comparison : int32_t { Less = 0, LessEqual = 1, Equal = 2, GreaterEqual = 3, Greater = 4 };
/** Link codes: a required condition must hold; of the alternatives at least one must hold. */
enum Link : int32_t { Required = 0, Alternative = 1 };

/** One condition of a test: parameter (global index), comparison, threshold and link. */
struct ParameterCondition {
    KT_Instance* audioMan = nullptr; ///< the instance it was made for (kept, not evaluated)
    int32_t parameter = -1; ///< index in the instance's parameter table; -1 when not found
    int32_t comparison = Equal; ///< 0 <, 1 <=, 2 ==, 3 >=, 4 >; other codes never hold
    float value = 0.f; ///< threshold
    int32_t link = Required; ///< 0 required, 1 alternative, other codes ignored

    ParameterCondition() = default;
    ParameterCondition(
        KT_Instance* am, int32_t parameter, int32_t comparison, float value, int32_t link)
        : audioMan(am)
        , parameter(parameter)
        , comparison(comparison)
        , value(value)
        , link(link)
    {
    }
    /** Integer thresholds are stored as floats. */
    ParameterCondition(
        KT_Instance* am, int32_t parameter, int32_t comparison, int32_t value, int32_t link)
        : ParameterCondition(am, parameter, comparison, float(value), link)
    {
    }
};

/** A named test of the current patch. */
class FeatureTest {
public:
    virtual ~FeatureTest() = default;
    /** Whether the feature is present in the instance's current patch. Thread: see above. */
    virtual bool test(KT_Instance& audioMan) const = 0;
    /** The tag name (never empty). Any thread. */
    virtual const char* getName() const = 0;
};

/** A test that holds when its conditions do (see `testConditions`). */
class FeatureDependencyTest : public FeatureTest {
public:
    /** Copies `count` conditions into the test's own array; `name` is a static text. */
    FeatureDependencyTest(const ParameterCondition* conditions, int32_t count, const char* name);

    bool test(KT_Instance& audioMan) const override;
    const char* getName() const override { return mName; }
    const std::vector<ParameterCondition>& getConditions() const { return mConditions; }

private:
    std::vector<ParameterCondition> mConditions;
    const char* mName;
};

/**
 * Evaluates conditions in order: a failing required condition ends the test with false at
 * once; the result is true only when some alternative condition held. A condition whose
 * parameter was not found (negative index), a not-a-number value or an unknown comparison code
 * never holds.
 */
bool testConditions(KT_Instance& audioMan, const ParameterCondition* conditions, int32_t count);

/**
 * One step of the tag text: logs "KT_PresetFeatures::getTagString testing %s" with the test's
 * name, evaluates the test once and, when it holds, appends ", " (unless `text` is still empty)
 * and the name. Returns whether it held.
 */
bool appendTagIfPresent(std::string& text, KT_Instance& audioMan, const FeatureTest& test);

/**
 * The tag text of the current patch in one pass over `tests` (a range of pointers to
 * `FeatureTest`, null entries skipped): the names of the tests that hold, in list order, joined
 * by ", "; empty when none holds.
 */
template <typename TestRange>
std::string getTagString(KT_Instance& audioMan, const TestRange& tests)
{
    std::string text;
    for (const auto& test : tests) {
        if (test != nullptr)
            appendTagIfPresent(text, audioMan, *test);
    }
    return text;
}

} // namespace KT_PresetFeatures
