#include "ObjectLibrary/DSP/KT_EnvAttackSolver.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPhaseCap = 0.99f;
/** Steps walked one by one before and after each jump. */
constexpr int32_t kWalkSteps = 32;
constexpr int32_t kBisections = 30;

struct Walker {
    KT_EnvAttackSolver::State& s;
    KT_EnvAttackSolver::Report& r;
    float stepSize;
    float target;

    bool continuing() const { return s.phase < 1.f && s.level < r.target; }
    bool lastWasExp() const { return s.linearSlope > s.expSlope && s.linearSlope > 0.f; }

    /** Up to kWalkSteps plain steps; true while the walk goes on. */
    bool walk()
    {
        for (int32_t i = 0; i < kWalkSteps; ++i) {
            KT_EnvAttackSolver::step(s, stepSize, target);
            ++r.steps;
            ++r.evaluations;
            if (!continuing())
                return false;
        }
        return true;
    }

    /** Moves the phase on by m steps with the level given. */
    void jump(int64_t m, double level)
    {
        s.phase = float(double(s.phase) + double(m) * double(stepSize));
        s.level = float(level);
        r.steps += m;
        ++r.evaluations;
    }

    /** Smallest w in [lo, cap] where predicate turns true (cap + step when it never does). */
    template <typename Pred> double bisect(double lo, Pred turnsTrue)
    {
        double hi = kPhaseCap;
        r.evaluations += 2;
        if (turnsTrue(lo))
            return lo;
        if (!turnsTrue(hi))
            return hi + double(stepSize);
        for (int32_t i = 0; i < kBisections; ++i) {
            const double mid = 0.5 * (lo + hi);
            ++r.evaluations;
            if (turnsTrue(mid))
                hi = mid;
            else
                lo = mid;
        }
        return hi;
    }

    /** The exponential stretch: every step's level is the curve at the previous phase. */
    void skipExponential()
    {
        const double o = double(stepSize);
        const double d = double(target);
        const auto curve = [d](double w) { return d * w * std::exp(69.0 * w - 10.0); };
        const double reach
            = bisect(double(s.phase), [&](double w) { return curve(w) >= r.target; });
        const double flip = bisect(double(s.phase), [&](double w) {
            const double before = curve(std::max(w - o, 0.0));
            const double linear = (1.0 - before) * o * d / (1.0 - w);
            const double exponential = (69.0 * w + 1.0) * std::exp(69.0 * w - 10.0);
            return !(linear > exponential && linear > 0.0);
        });
        const double end = std::min(reach, flip);
        const int64_t m = int64_t(std::floor((end - double(s.phase)) / o)) - 1;
        if (m >= 1) {
            const double last = std::min(double(s.phase) + double(m - 1) * o, double(kPhaseCap));
            jump(m, curve(last));
        }
    }

    /** The linear stretch below the phase cap: (1 - L) follows (1 - W)^(d^2). */
    void skipLinear()
    {
        const double o = double(stepSize);
        const double power = double(target) * double(target);
        const double gap = 1.0 - double(s.level);
        const double p = double(s.phase);
        if (!(power > 1e-12) || !(gap > 0.0))
            return;
        const double goal = 1.0 - (1.0 - p) * std::pow((1.0 - double(r.target)) / gap, 1.0 / power);
        const double end = std::min(goal, double(kPhaseCap));
        const int64_t m = int64_t(std::floor((end - p) / o)) - 1;
        if (m >= 1) {
            const double q = p + double(m) * o;
            jump(m, 1.0 - gap * std::pow((1.0 - q) / (1.0 - p), power));
        }
    }

    /** Above the cap every step shrinks (1 - L) by the same factor. */
    void skipCapped()
    {
        const double o = double(stepSize);
        const double factor = 1.0 - o * double(target) * double(target) / (1.0 - double(kPhaseCap));
        const double gap = 1.0 - double(s.level);
        if (!(factor > 0.0) || !(factor < 1.0) || !(gap > 0.0))
            return;
        const double toLevel
            = std::ceil(std::log((1.0 - double(r.target)) / gap) / std::log(factor));
        const double toEnd = std::ceil((1.0 - double(s.phase)) / o);
        const int64_t m = int64_t(std::min(toLevel, toEnd)) - 1;
        if (m >= 1)
            jump(m, 1.0 - gap * std::pow(factor, double(m)));
    }
};

} // namespace

float KT_EnvAttackSolver::expCurve(float w, float target)
{
    return w * target * std::exp(69.f * w - 10.f);
}

void KT_EnvAttackSolver::step(State& s, float stepSize, float target)
{
    const float w = std::min(s.phase, kPhaseCap);
    const float linear = (1.f - s.level) * stepSize * target / (1.f - w);
    const float z = std::exp(69.f * w - 10.f);
    const float exponential = (69.f * w + 1.f) * z;
    if (linear > exponential && linear > 0.f)
        s.level = w * target * z;
    else
        s.level = s.level + linear * target;
    s.phase += stepSize;
    s.linearSlope = linear;
    s.expSlope = exponential;
}

KT_EnvAttackSolver::Report KT_EnvAttackSolver::restart(State& s, float stepSize, float target)
{
    Report r;
    s.level = std::clamp(s.level, 0.f, 0.99f);
    r.target = s.level;
    Walker walker { s, r, stepSize, target };
    if (!walker.walk())
        return r;
    // A step that does not move the phase forward would never end the walk.
    if (!(stepSize > 0.f) || !std::isfinite(stepSize) || !std::isfinite(target)) {
        r.unfinished = true;
        return r;
    }
    if (walker.lastWasExp()) {
        walker.skipExponential();
        if (!walker.walk())
            return r;
    }
    if (s.phase < kPhaseCap) {
        walker.skipLinear();
        if (!walker.walk())
            return r;
    }
    walker.skipCapped();
    if (!walker.walk())
        return r;
    r.unfinished = true;
    return r;
}
