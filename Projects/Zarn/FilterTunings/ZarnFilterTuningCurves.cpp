// The measured correction curves of the filter tuning tables.

#include "Projects/Zarn/FilterTunings/ZarnFilterTuningCurves.h"
#include "Projects/Zarn/FilterTunings/ZarnFilterTuningBiteData.h"
#include "Projects/Zarn/FilterTunings/ZarnFilterTuningCascadeData.h"
#include "Projects/Zarn/FilterTunings/ZarnFilterTuningFenwieData.h"
#include "Projects/Zarn/FilterTunings/ZarnFilterTuningLadderData.h"
#include "Projects/Zarn/FilterTunings/ZarnFilterTuningMultimodeData.h"

#include <cmath>

namespace {

using Curves = ZarnFilterTuningCurves;

constexpr int32_t kKnots = 6;
constexpr int32_t kKnotRows[kKnots] = { 0, 40, 80, 100, 117, 120 }; // notes 30 70 110 130 147 150

struct Measured {
    int32_t set;
    int32_t family;
    int32_t curve;
    float y[kKnots];
};

// clang-format off
constexpr Measured kMeasured[] = {
    { 1, 0, 0, { 30.064f, 70.069f, 110.003f, 129.715f, 145.127f, 147.040f } },
    { 1, 0, 3, { 29.948f, 69.948f, 109.928f, 129.745f, 145.480f, 150.225f } },
};
// clang-format on

struct Store {
    Curves::Curve curves[Curves::kSets][Curves::kFamilies][Curves::kCurves];

    Store()
    {
        for (auto& set : curves)
            for (auto& family : set)
                for (Curves::Curve& curve : family)
                    fillNeutral(curve);
        for (const Measured& m : kMeasured)
            fillMeasured(curves[Curves::setIndex(m.set)][m.family][m.curve], m);
        fillGenerated(0, ZarnFilterTuningFenwieData::kNotes);
        fillGenerated(1, ZarnFilterTuningBiteData::kRevision2Notes);
        fillGenerated(2, ZarnFilterTuningBiteData::kRevision1Notes);
        fillGenerated(4, ZarnFilterTuningCascadeData::kCleanNotes);
        fillGenerated(5, ZarnFilterTuningCascadeData::kRoughNotes);
        fillGenerated(6, ZarnFilterTuningLadderData::kCorrectedNotes);
        fillGenerated(3, ZarnFilterTuningMultimodeData::kCorrectedNotes);
    }

    // The curves measured row by row (tools/zarn_tune_gen.cpp), every group.
    void fillGenerated(int32_t curve, const float (&notes)[Curves::kSets][Curves::kFamilies][121])
    {
        for (int32_t s = 0; s < Curves::kSets; ++s)
            for (int32_t f = 0; f < Curves::kFamilies; ++f)
                for (int32_t i = 0; i < Curves::kRows; ++i)
                    curves[s][f][curve].y[i] = notes[s][f][i];
    }

    static void fillNeutral(Curves::Curve& curve)
    {
        for (int32_t i = 0; i < Curves::kRows; ++i) {
            curve.x[i] = static_cast<float>(30 + i);
            curve.y[i] = curve.x[i];
        }
    }

    // Exact at the measured notes; the deviation is joined linearly between them.
    static void fillMeasured(Curves::Curve& curve, const Measured& m)
    {
        for (int32_t k = 0; k + 1 < kKnots; ++k) {
            const int32_t r0 = kKnotRows[k];
            const int32_t r1 = kKnotRows[k + 1];
            const double d0 = double(m.y[k]) - double(30 + r0);
            const double d1 = double(m.y[k + 1]) - double(30 + r1);
            for (int32_t i = r0; i <= r1; ++i) {
                const double t = double(i - r0) / double(r1 - r0);
                curve.y[i] = static_cast<float>(double(30 + i) + d0 + (d1 - d0) * t);
            }
            curve.y[r0] = m.y[k];
            curve.y[r1] = m.y[k + 1];
        }
    }
};

const Store& store()
{
    static const Store instance;
    return instance;
}

} // namespace

int32_t ZarnFilterTuningCurves::setIndex(int32_t set)
{
    switch (set) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 4:
        return 2;
    default:
        return -1;
    }
}

int32_t ZarnFilterTuningCurves::familyOf(float sampleRate)
{
    if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate))
        return 0;
    int32_t best = 0;
    double bestDistance = 0.0;
    for (int32_t f = 0; f < kFamilies; ++f) {
        const double distance = std::fabs(std::log(double(sampleRate) / double(kFamilyRates[f])));
        const bool lower = kFamilyRates[f] < kFamilyRates[best];
        if (f == 0 || distance < bestDistance || (distance == bestDistance && lower)) {
            best = f;
            bestDistance = distance;
        }
    }
    return best;
}

const ZarnFilterTuningCurves::Curve& ZarnFilterTuningCurves::get(
    int32_t set, int32_t family, int32_t curve)
{
    int32_t s = setIndex(set);
    s = s < 0 ? 0 : s;
    family = family < 0 ? 0 : (family >= kFamilies ? kFamilies - 1 : family);
    curve = curve < 0 ? 0 : (curve >= kCurves ? kCurves - 1 : curve);
    return store().curves[s][family][curve];
}

namespace {
// Filled while the library loads, so no render thread ever fills it.
[[maybe_unused]] const Store& gFilledAtLoad = store();
} // namespace
