// Construction of the band-limited step and ramp residual tables.

#include "ObjectLibrary/DSP/KT_BlepTable.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>

namespace {

constexpr int32_t kFactors[3] = { 1, 2, 4 };
/** Band edge at the host rate: 0.9 of its Nyquist frequency, in cycles per host sample. */
constexpr double kBandEdge = 0.45;
/** Scale of the ramp residual relative to the integral of the unit-step residual. */
constexpr double kRampScale = 1.1755;
/** Simpson sub-intervals per table element when integrating the sinc. */
constexpr int32_t kSimpsonSteps = 2;

float gStep[3][KT_BlepTable::kSize];
float gRamp[3][KT_BlepTable::kSize];
alignas(16) float gStepByPhase[3][KT_BlepTable::kPhaseSize];
alignas(16) float gRampByPhase[3][KT_BlepTable::kPhaseSize];
std::once_flag gBuilt;
/** Set (release) once every table is complete; the real-time twins read it (acquire). */
std::atomic<bool> gComplete { false };

constexpr KT_BlepTable kStepRecords[3] = {
    { 1, KT_BlepTable::kHalfLength, KT_BlepTable::kResolution, 0, gStep[0], gStepByPhase[0] },
    { 2, KT_BlepTable::kHalfLength, KT_BlepTable::kResolution, 0, gStep[1], gStepByPhase[1] },
    { 4, KT_BlepTable::kHalfLength, KT_BlepTable::kResolution, 0, gStep[2], gStepByPhase[2] },
};
constexpr KT_BlepTable kRampRecords[3] = {
    { 1, KT_BlepTable::kHalfLength, KT_BlepTable::kResolution, 0, gRamp[0], gRampByPhase[0] },
    { 2, KT_BlepTable::kHalfLength, KT_BlepTable::kResolution, 0, gRamp[1], gRampByPhase[1] },
    { 4, KT_BlepTable::kHalfLength, KT_BlepTable::kResolution, 0, gRamp[2], gRampByPhase[2] },
};
constexpr KT_BlepTable kDcoRecord { 2, KT_BlepTable::kHalfLength, KT_BlepTable::kResolution, 0,
    gStep[1], gStepByPhase[1] };

double sinc(double x)
{
    return x == 0.0 ? 1.0 : std::sin(x) / x;
}

/** Blackman window of half-length 128 samples at t samples from the centre. */
double window(double t)
{
    constexpr double kPi = 3.14159265358979323846;
    const double h = KT_BlepTable::kHalfLength;
    return 0.42 + 0.5 * std::cos(kPi * t / h) + 0.08 * std::cos(2.0 * kPi * t / h);
}

constexpr int32_t kCentre = KT_BlepTable::kSize / 2;

/** The window at the element times of the positive half, the same for every factor. */
struct StepWindow {
    double at[kCentre];
};

void buildWindow(StepWindow& w)
{
    for (int32_t j = 0; j < kCentre; ++j)
        w.at[j] = window((j + 0.5) / KT_BlepTable::kResolution);
}

/**
 * Step residual: the positive half is built outwards from the edge, integrating the sinc
 * (Simpson's rule) from one element to the next; the negative half mirrors it, so the table is
 * exactly antisymmetric. Each interval's left end is the previous interval's right end, whose
 * sinc is kept rather than evaluated again.
 */
void buildStep(float* table, int32_t factor, const StepWindow& w)
{
    constexpr double kPi = 3.14159265358979323846;
    const double omega = 2.0 * kPi * kBandEdge / factor;
    double si = 0.0;
    double previousX = 0.0;
    double previousSinc = sinc(previousX);
    for (int32_t j = 0; j < kCentre; ++j) {
        const double t = (j + 0.5) / KT_BlepTable::kResolution;
        const double x = omega * t;
        const double h = (x - previousX) / kSimpsonSteps;
        const double sincX = sinc(x);
        double sum = previousSinc + sincX;
        for (int32_t k = 1; k < kSimpsonSteps; ++k)
            sum += (k % 2 != 0 ? 4.0 : 2.0) * sinc(previousX + k * h);
        si += sum * h / 3.0;
        previousX = x;
        previousSinc = sincX;
        const double residual = w.at[j] * ((2.0 / kPi) * si - 1.0);
        table[kCentre + j] = static_cast<float>(residual);
        table[kCentre - 1 - j] = static_cast<float>(-residual);
    }
}

/**
 * Ramp residual: the running integral (over samples, 128 elements each) of half the step
 * residual, each element taking the integral up to its own centre, then scaled.
 */
void buildRamp(float* table, const float* step)
{
    double sum = 0.0;
    for (int32_t i = 0; i < KT_BlepTable::kSize; ++i) {
        const double half = 0.5 * step[i];
        table[i] = static_cast<float>(kRampScale * (sum + 0.5 * half) / KT_BlepTable::kResolution);
        sum += half;
    }
}

/** The phase-major copy of a tap-major table (elements past the table read 0). */
void buildByPhase(float* byPhase, const float* values)
{
    for (int32_t k = 0; k < KT_BlepTable::kPhaseRows; ++k) {
        for (int32_t a = 0; a < KT_BlepTable::kTaps; ++a) {
            const int32_t i = a * KT_BlepTable::kResolution + k;
            byPhase[k * KT_BlepTable::kTaps + a] = i < KT_BlepTable::kSize ? values[i] : 0.0f;
        }
    }
}

void buildAll()
{
    // 64 KB: on the heap for the build only, not on the stack of whichever thread builds.
    const auto stepWindow = std::make_unique<StepWindow>();
    buildWindow(*stepWindow);
    for (int32_t f = 0; f < 3; ++f) {
        buildStep(gStep[f], kFactors[f], *stepWindow);
        buildRamp(gRamp[f], gStep[f]);
        buildByPhase(gStepByPhase[f], gStep[f]);
        buildByPhase(gRampByPhase[f], gRamp[f]);
    }
    gComplete.store(true, std::memory_order_release);
}

int32_t factorIndex(int32_t oversampling)
{
    return oversampling == 4 ? 2 : oversampling == 2 ? 1 : 0;
}

} // namespace

void KT_BlepTable::prepare()
{
    std::call_once(gBuilt, buildAll);
}

const KT_BlepTable& KT_BlepTable::stepResidual(int32_t oversampling)
{
    prepare();
    return kStepRecords[factorIndex(oversampling)];
}

const KT_BlepTable& KT_BlepTable::rampResidual(int32_t oversampling)
{
    prepare();
    return kRampRecords[factorIndex(oversampling)];
}

const KT_BlepTable& KT_BlepTable::dcoBlepTable()
{
    prepare();
    return kDcoRecord;
}

const KT_BlepTable* KT_BlepTable::stepResidualRealTime(int32_t oversampling)
{
    if (!gComplete.load(std::memory_order_acquire))
        return nullptr;
    return &kStepRecords[factorIndex(oversampling)];
}

const KT_BlepTable* KT_BlepTable::rampResidualRealTime(int32_t oversampling)
{
    if (!gComplete.load(std::memory_order_acquire))
        return nullptr;
    return &kRampRecords[factorIndex(oversampling)];
}

namespace {

// The tables are filled while the library loads (a few milliseconds), so that no render, on
// whatever thread, ever finds them missing.
const bool gFilledAtLoad = (KT_BlepTable::prepare(), true);

} // namespace
