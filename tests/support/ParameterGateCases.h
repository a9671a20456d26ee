#pragma once
// The values every way into the engine must treat alike: the audio manager's own call, the VST2
// adapter and the VST3 adapter (controller and process call) all pass a value through the one
// gate, so each case stores the same value, or is refused the same way, whichever path it took.
//
// A path runs the table on one instance of the instrument; the refusals are logged once per
// instance however often they happen.

#include <boost/test/unit_test.hpp>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace ParameterGate {

/** A parameter of the instrument by module and parameter short name. */
struct Target {
    const char* module;
    const char* parameter;
};
/** Continuous 30 .. 150, automatable (the hosts see it by its published index). */
inline constexpr Target kCutoff { "VCF1", "Freq" };
/** Discrete 0 .. 4, not automatable. */
inline constexpr Target kModel { "VCF1", "Model" };
/** A meter 0 .. 100, which only the engine writes. */
inline constexpr Target kMeter { "VCC", "mMW" };

/** A value as the audio manager's call takes it (plain) and as the hosts give it (0..1). */
struct Value {
    float plain;
    double normalized;
};

enum class Refusal { None, NonFinite, Meter };

struct Case {
    const char* what;
    Target target;
    /** Set first through the same path (a meter is left as it is). */
    Value start;
    Value value;
    /** The stored value after `value` (unused for a refusal: the value before it stays). */
    float stored;
    Refusal refusal;
};

inline std::ostream& operator<<(std::ostream& out, const Case& c)
{
    return out << c.what;
}

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInf = std::numeric_limits<float>::infinity();
inline constexpr double kNaNd = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInfd = std::numeric_limits<double>::infinity();

/** 60 on the cutoff (a quarter of its range), 1 on the model: away from every stored value. */
inline constexpr Value kCutoffStart { 60.f, 0.25 };
inline constexpr Value kModelStart { 1.f, 0.25 };
inline constexpr Value kNoStart { 0.f, 0.0 };

inline constexpr Case kCases[] = {
    { "a value in range", kCutoff, kCutoffStart, { 90.f, 0.5 }, 90.f, Refusal::None },
    { "below the range", kCutoff, kCutoffStart, { 10.f, -0.5 }, 30.f, Refusal::None },
    { "above the range", kCutoff, kCutoffStart, { 170.f, 1.5 }, 150.f, Refusal::None },
    { "NaN", kCutoff, kCutoffStart, { kNaN, kNaNd }, 0.f, Refusal::NonFinite },
    { "+infinity", kCutoff, kCutoffStart, { kInf, kInfd }, 0.f, Refusal::NonFinite },
    { "-infinity", kCutoff, kCutoffStart, { -kInf, -kInfd }, 0.f, Refusal::NonFinite },
    // 0.6 of 0 .. 4 is 2.4 (2.4000001 in single precision).
    { "a fraction of a step", kModel, kModelStart, { 2.4f, 0.6 }, 2.f, Refusal::None },
    { "half a step rounds up", kModel, kModelStart, { 2.5f, 0.625 }, 3.f, Refusal::None },
    { "a meter", kMeter, kNoStart, { 50.f, 0.5 }, 0.f, Refusal::Meter },
};

/** The lines the gate logs for a refused value (each once per instance). */
inline constexpr const char* kNonFiniteLine
    = "ALERT! KT_AudioMan::setParameterValue refused a non-finite value";
inline constexpr const char* kMeterLine = "type = k_meter!";

inline size_t occurrences(const std::string& text, const std::string& line)
{
    size_t count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++count;
    return count;
}

/** Whether an instance's log holds both refusal lines. */
inline bool holdsRefusals(const std::string& log)
{
    return occurrences(log, kNonFiniteLine) > 0 && occurrences(log, kMeterLine) > 0;
}

/** Each refusal line once in an instance's log, after the whole table ran on it. */
inline void checkRefusalsLoggedOnce(const std::string& log)
{
    BOOST_TEST(occurrences(log, kNonFiniteLine) == 1u);
    BOOST_TEST(occurrences(log, kMeterLine) == 1u);
}

/**
 * Runs every case through one path: `path.start(target, value)` sets the start value,
 * `path.set(target, value, refusal)` hands the case's value in (and may check what its entry
 * answers for the refusal), `path.stored(target)` reads the engine's value.
 */
template <typename Path> void runCases(Path& path)
{
    for (const Case& c : kCases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            if (c.refusal != Refusal::Meter) {
                path.start(c.target, c.start);
                BOOST_TEST(path.stored(c.target) == c.start.plain);
            }
            const float before = path.stored(c.target);
            path.set(c.target, c.value, c.refusal);
            const float expected = c.refusal == Refusal::None ? c.stored : before;
            BOOST_TEST(path.stored(c.target) == expected);
        }
    }
}

} // namespace ParameterGate
