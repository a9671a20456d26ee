// zarn-tune-gen: measures the tuned low-pass models' pitch at resonance 100 and writes their
// correction curves, which the tuned renders read through the filter tuning tables. Each model
// is a row of `kTunedCurves`: the model and switches to render, its sub-table and measured
// curve, its published rows and the row formula of the table builder
// (`ZarnFilterTuning::ladderRow`, `cascadeRow`, `biteRevision2Row`, `biteRevision1Row`, called
// here, never written again; the BITE's rows are eight floats wide). A new tuned model adds a row
// there.
//
// What a curve means. Row i belongs to the set note x = 30 + i. Its value y is the note at which
// the model's coefficient formula is evaluated when the cutoff is set to x, chosen so that the
// tuned render at resonance 100 self-oscillates at 220 x 2^((x - 69) / 12) Hz. Every model
// follows that one rule: the Ladder's published rows put it there, and so do the Cascade's (its
// untuned stages have their corner at that same frequency; its published rows at set 1 and
// 44.1 kHz, rendered, land within a few cents of it) and the BITE's (both revisions' published
// rows at set 1 and 44.1 kHz, rendered as the curve joined between them, land within 25 cents
// of it at the published notes 30, 70, 110 and 130, while a rule an octave or a fifth away
// misses by hundreds of cents). The Cascade's two modes close the same loop through all four
// stages, so its 24 dB mode is measured for both; the BITE's two circuit revisions (SkRev 2 and
// 1) have curves of their own.
// The Multimode follows the same rule: its sections oscillate on their own (at resonance 100 the
// damping is -0.01), each near g / (2 pi) x 0.88 at the render rate, and its published rows at
// set 1 and 44.1 kHz, rendered in LP 24 dB, land within a few cents of the rule up to note 130.
// Its one curve serves all four modes (the mode only picks the sections' taps), so LP 24 dB, the
// mode the published rows fit, is measured for all. Below 64 kHz its builder repeats row 110
// (note 140) in the rows above, so those rows follow row 110 here too.
// The Fenwie follows it too: its published rows at set 1 and 44.1 kHz, rendered as the curve
// joined between them, sit a steady 12 cents above it from note 30 to about 115 (and drift below
// it above 125, where the oscillation locks onto whole fractions of the oversampled rate), while a
// rule a semitone or more away misses by a hundred cents or more. Its two taps (low-pass and
// band-pass) share one filter and one pitch, so the low-pass tap is measured for both.
//
// How the data is made, for each quality set (1: quality 0, 2: quality 1, 4: qualities 2 and 3,
// measured at quality 2) and each measured rate (44100, 48000, 96000 Hz as published, and 8000,
// the lowest rate the product accepts, 88200, 176400, 192000, 22050, 32000 and 64000 Hz; the
// tables take the curves of the measured rate nearest to the host's):
// 1. Measuring a pitch (`LPFVoiceRenderRig::measurePitch`, SelfOscillation.h). One voice
//    (resonance 100, no voice mixer) starts from a zeroed voice block and gets one input
//    impulse; the frame's input noise alone also starts the oscillation, the impulse only makes
//    the start quick and repeatable. The voice renders until its oscillation is steady (level
//    within 2 % across the window and the pitch of two windows within 0.2 cents): the pitch is
//    the maximum of the Hann-windowed spectrum. Where the filter does not self-oscillate (the
//    Ladder at 2x below about 52 Hz, at 4x below about 105 Hz, where the high-passes in its loop
//    take the loop gain below one), the response decays instead, and the pitch is its resonance
//    peak, the maximum of the spectrum of the whole impulse response.
// 2. Sweep. The pitch for whole coefficient notes y, one note apart, from below the lowest to
//    above the highest pitch needed. Inside the range the untuned render reaches (notes 30..147)
//    the untuned instance runs (at the cutoff that evaluates the formula at y: y - 0.3 for the
//    Fenwie, y for the others); outside it the tuned instance runs with every row of the model's
//    sub-table set to the builder's formula at y (the tool first checks that the table's rows
//    are what that formula makes of the curve).
// 3. Row targets. For every set note x whose pitch lies below 0.43 x the rate (higher pitches are
//    not measurable in the host-rate output) and within the filter's reach, the smoothed note
//    s(x) is found that puts the pitch on x: a start from the sweep (log2(pitch) interpolated
//    against y), then secant steps on the tuned render with all rows made from s, to 0.05
//    cents, never leaving the swept notes (beyond them the formula's tangent has its pole).
//    The reach ends where the sweep's pitch, above the lowest set note, falls back by more than
//    a semitone, is lost or leaps by more than an octave (the filter no longer oscillates or
//    peaks at one pitch: the single-pass BITE at 1x, depending on how it starts, falls silent,
//    drops far below or settles near the Nyquist frequency), where the sweep meets the pole
//    first, or where a row would need a note above a published row further up (a rising curve
//    cannot pass it). Beyond the measurable pitches the deviation s - x continues along the
//    line of the last six rows; beyond the reach the curve holds the last reachable row (rising
//    by its last decimal only), so the top notes stay at the highest pitch the filter plays.
// 4. Curve. The table builder smooths each curve (a 9-tap Gaussian of the deviation y - x), so
//    the curve y is solved for by least squares (measured rows weight 1, the rest 0.05, plus a
//    small weight on the second difference) so that its smoothing meets the row targets. The
//    published telling rows are kept exactly as published and their neighbours absorb them.
//    The curve never falls from one row to the next: where the measurement is noisy (the top
//    notes at 2x, see below) the rows that would fall are tied into one value and the fit is
//    solved again, so every curve rises with the note over the whole table. Only rows 1..4 may
//    zigzag: they absorb the lowest published row, which lies up to two semitones off the rule,
//    so that the smoothed rows (what the renders read) still rise and stay in tune.
// 5. Check. The tuned instance renders with the rows the builder makes from the curve, at every
//    measured set note up to 147, and the largest error is reported (--verbose: every row).
//    --passes N adds N rounds that move each row's target by its remaining error and solve again.
// 6. The curves are written, to three decimals, into the model's generated data file beside
//    Projects/Zarn/FilterTunings/ZarnFilterTuningLadderData.cpp (--out-dir, or standard output).
//    Groups that were not measured in this run keep the curves the library holds now.
//
// What limits the result: at 2x and 8, 44.1 or 48 kHz the top notes (about 137 to 147 there,
// 110 to 116 at 8 kHz) lock onto whole fractions of the oversampled rate (7, 6 or 5 samples a
// period), so some pitches there are skipped and the error reaches 10 to 35 cents (67 for the
// rough Cascade at 48 kHz, note 144). The Fenwie at quality 0 locks so at 88.2 and 96 kHz too,
// at notes 144 to 147 (up to 81 cents at 88.2 kHz and 164 at 96 kHz, note 147), and at 8 kHz,
// qualities 2 and 3, falls silent above about 2.8 kHz (note 113), where its curve holds. Elsewhere
// the check stays within a few cents, mostly within 0.3. The BITE at quality 0 (1x) has a reach
// below the top notes: revision 1 plays up to about 16.9 kHz at 44.1 kHz (in tune to note 140; its
// published row at note 147 keeps notes 141 and up from following), 9.8 kHz at 48 kHz (note 133)
// and 1.3 kHz at 8 kHz (note 98); revision 2 up to about 11.5 kHz at 44.1 kHz (note 136) and 12.7
// kHz at 48 kHz (note 132). Near its reach the measured pitch moves by a few cents with the noise
// that starts it, and the curve's last rows before the hold fall 15 to 35 cents short. At 44.1 kHz
// the published rows at notes 147 and 150 lie beyond the reach, so revision 2's notes 145 to 147 no
// longer oscillate at their pitch. At 22.05 and 32 kHz the locking at 2x starts lower, from about
// note 127 and 133 (quality 0: up to 22 and 28 cents for the Ladder, 25 and 64 for the Cascade, 18
// and 29 for the Fenwie, which also locks at quality 1, up to 18 and 17 cents), and the Fenwie at
// quality 0 and 64 kHz locks from about note 140 (up to 34 cents). The BITE at quality 0 reaches
// about 5.2 kHz (revision 2, note 123) and 8.4 kHz (revision 1, note 132) at 22.05 kHz, 8.2 and
// 12.0 kHz (notes 131 and 138) at 32 kHz; at 64 kHz revision 2 reaches about 17.5 kHz (note 144)
// and locks from note 138 (up to 14 cents), revision 1 stays within 11 cents to note 147.
//
// The groups run on threads of their own, at most --threads at a time (3 by default). Every
// measurement starts its voice's input noise afresh from a sequence of its own, so the curves
// come out the same bit for bit whatever the thread count or the groups asked for. The log goes
// into a temporary ZARN_HOME.
//
// Usage: zarn-tune-gen [--model NAME] [--rate RATE] [--out-dir DIR] [--passes N]
//                      [--only SET RATE] [--threads N] [--verbose]
//        zarn-tune-gen --reshape [--model NAME] [--out-dir DIR]
//            (no measurement: each held curve refitted to rise row by row, as close as it can be
//            to the table rows it gives now, and written again)
//        zarn-tune-gen --check [--model NAME] [--only SET RATE] [--at HOSTRATE] [--quality Q]
//                              [--notes FROM TO STEP] [--kick K] [--verbose]
//            (no measurement of the curves: the tuned pitch error of the held rows, the largest
//            and its note; --at renders at any host rate, with the tables the library builds for
//            it; --quality renders the set of quality Q at Q (quality 3: set 4 at 3); --notes
//            renders every STEPth note from FROM to TO only; --kick 0 starts each note from the
//            voice's own input noise alone, as the instrument does)
//        zarn-tune-gen --probe NAME SET RATE NOTE... [--kick K] (the pitch at coefficient notes;
//            a note written tN is rendered through the tuned table, every row made from N)
//   NAME is a row of the table (ladder, cascade-clean, cascade-rough, bite-rev2, bite-rev1,
//   multimode, fenwie);
//   --model and --rate (a measured rate) may be given more than once; without them every row and
//   rate is measured.

#include "support/LPFVoiceRenderRig.h"
#include "support/SelfOscillation.h"

#include "KantilFrame/Math/KT_Math.h"
#include "Projects/Zarn/FilterTunings/ZarnFilterTuningCurves.h"
#include "Projects/Zarn/FilterTunings/ZarnFilterTunings.h"
#include "tools/TemporaryHome.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using ZarnTest::LPFModelSwitches;
using ZarnTest::LPFVoiceRenderRig;

constexpr int32_t kRows = 121;
constexpr int32_t kSets[3] = { 1, 2, 4 };
constexpr int32_t kFamilies = ZarnFilterTuningCurves::kFamilies;
/** The measured rate of each family (44.1, 48 and 96 kHz first, as published). */
constexpr double kRates[kFamilies]
    = { 44100.0, 48000.0, 96000.0, 8000.0, 88200.0, 176400.0, 192000.0, 22050.0, 32000.0, 64000.0 };
constexpr int32_t kTellingRows[6] = { 0, 40, 80, 100, 117, 120 };
/** The highest row the renders read (note 147: the frame keeps the cutoff within 30..147). */
constexpr int32_t kLastUsedRow = 117;
/** Pitches above this share of the rate are not measured (the down-sampler's transition). */
constexpr double kMeasurableShare = 0.43;
/** Weight of the curve's second difference in the least squares (keeps the system regular). */
constexpr double kSmoothness = 1e-5;
/**
 * The rows beside the lowest published row (row 0) that absorb it: the published value lies up
 * to two semitones off the measured rule, and only rows 1..4, inside the builder's smoothing
 * span, can pull the smoothed rows back; the curve rises from row 4 on.
 */
constexpr int32_t kAbsorbingRows = 4;
/** The widest row of any sub-table. */
constexpr int32_t kMaxStride = 8;

/** Published rows of one group (set 0: none). */
struct Telling {
    int32_t set;
    int32_t family;
    float y[6];
};

/** One tuned curve: what to render, where its rows live and how the builder makes them. */
struct TunedCurve {
    const char* name;
    /** The filter's Model and its switches. */
    LPFModelSwitches switches;
    int32_t subTable;
    /** The measured curve (c0..c6) behind the sub-table. */
    int32_t curve;
    ZarnFilterTuning::RowFormula row;
    /** F x this / fs = 1/2 is the formula's tangent pole (F = 110 x 2^((y - 69)/12) x b). */
    double poleFactor;
    /**
     * The input impulse that starts a measurement. Where a model only peaks, the impulse
     * response must stay small enough for its clippers to pass it unbent.
     */
    float kick;
    Telling telling[2];
    /** The generated data file (and its struct) and the curve's array in it. */
    const char* dataName;
    const char* arrayName;
    /**
     * The row that the builder repeats in every later row below `kMultimodeFullRate` (-1: none;
     * the Multimode holds row 110 there).
     */
    int32_t heldRow = -1;
    /**
     * The untuned render's cutoff that evaluates the row formula at note y is y + this (the
     * Fenwie's rows take the note 0.3 lower than its untuned formula: -0.3).
     */
    double untunedOffset = 0.0;
};

constexpr TunedCurve kTunedCurves[] = {
    { "ladder", 0, 0, 0, 0, 6, 6, &ZarnFilterTuning::ladderRow, 0.868226, 200.0f,
        { { 1, 0, { 30.801f, 72.302f, 113.928f, 137.307f, 162.133f, 180.647f } },
            { 4, 2, { 27.626f, 71.818f, 112.402f, 132.461f, 149.568f, 152.617f } } },
        "ZarnFilterTuningLadderData", "kCorrectedNotes" },
    { "cascade-clean", 1, 0, 0, 0, 5, 4, &ZarnFilterTuning::cascadeRow, 2.0, 2.0f,
        { { 1, 0, { 30.990f, 70.440f, 111.450f, 134.380f, 154.230f, 158.400f } }, { 0, 0, {} } },
        "ZarnFilterTuningCascadeData", "kCleanNotes" },
    { "cascade-rough", 1, 0, 1, 0, 4, 5, &ZarnFilterTuning::cascadeRow, 2.0, 2.0f,
        { { 1, 0, { 30.040f, 70.140f, 111.450f, 134.370f, 154.320f, 157.320f } }, { 0, 0, {} } },
        "ZarnFilterTuningCascadeData", "kRoughNotes" },
    { "bite-rev2", 3, 0, 0, 2, 2, 1, &ZarnFilterTuning::biteRevision2Row, 0.31358528, 2.0f,
        { { 1, 0, { 31.245f, 75.072f, 117.738f, 143.401f, 168.859f, 169.139f } }, { 0, 0, {} } },
        "ZarnFilterTuningBiteData", "kRevision2Notes" },
    { "bite-rev1", 3, 0, 0, 1, 1, 2, &ZarnFilterTuning::biteRevision1Row, 1.02048791, 2.0f,
        { { 1, 0, { 30.103f, 72.837f, 117.719f, 144.918f, 168.242f, 170.770f } }, { 0, 0, {} } },
        "ZarnFilterTuningBiteData", "kRevision1Notes" },
    // The Multimode's formula has no pole; the sweep stops where its gain g reaches 2.
    { "multimode", 2, 0, 0, 0, 3, 3, &ZarnFilterTuning::multimodeRow, 1.614 * 9.0 / 4.0,
        LPFVoiceRenderRig::kKick,
        { { 1, 0, { 29.948f, 69.948f, 109.928f, 129.745f, 145.480f, 150.225f } }, { 0, 0, {} } },
        "ZarnFilterTuningMultimodeData", "kCorrectedNotes", ZarnFilterTuning::kMultimodeHeldRow },
    { "fenwie", 4, 0, 0, 0, 0, 0, &ZarnFilterTuning::fenwieRow, 2.0, 2.0f,
        { { 1, 0, { 30.064f, 70.069f, 110.003f, 129.715f, 145.127f, 147.040f } }, { 0, 0, {} } },
        "ZarnFilterTuningFenwieData", "kNotes", -1, -0.3 },
};

const float* tellingOf(const TunedCurve& m, int32_t set, int32_t family)
{
    for (const Telling& t : m.telling)
        if (t.set == set && t.family == family)
            return t.y;
    return nullptr;
}

/** Gaussian Gauss elimination with partial pivoting: solves a x = r in place (n unknowns). */
std::vector<double> solveLinear(std::vector<double> a, std::vector<double> r, size_t n)
{
    for (size_t c = 0; c < n; ++c) {
        size_t p = c;
        for (size_t k = c + 1; k < n; ++k)
            if (std::fabs(a[k * n + c]) > std::fabs(a[p * n + c]))
                p = k;
        if (p != c) {
            for (size_t k = 0; k < n; ++k)
                std::swap(a[c * n + k], a[p * n + k]);
            std::swap(r[c], r[p]);
        }
        for (size_t k = c + 1; k < n; ++k) {
            const double f = a[k * n + c] / a[c * n + c];
            if (f == 0.0)
                continue;
            for (size_t m = c; m < n; ++m)
                a[k * n + m] -= f * a[c * n + m];
            r[k] -= f * r[c];
        }
    }
    std::vector<double> x(n, 0.0);
    for (size_t c = n; c-- > 0;) {
        double v = r[c];
        for (size_t k = c + 1; k < n; ++k)
            v -= a[c * n + k] * x[k];
        x[c] = v / a[c * n + c];
    }
    return x;
}

/**
 * The curve y (three decimals) whose smoothing, as the table builder smooths it, best meets the
 * wanted deviations s - x of the rows: least squares, rows up to `lastWeighted` with weight 1 and
 * the rest 0.05, plus a small weight on the second difference; the rows `held` gives (not NaN)
 * keep that value; and from row `kAbsorbingRows` on y never falls from one row to the next. The
 * last is kept by tying: a pair of rows whose solution falls becomes one unknown, and the fit is
 * solved again, until no row falls. With `holdFrom` (>= 0) the rows above it, up to the next
 * held row, are tied to it from the start: the curve holds that row there.
 */
std::array<double, kRows> fitRisingCurve(const std::array<double, kRows>& wanted,
    int32_t lastWeighted, const std::array<double, kRows>& held, int32_t holdFrom = -1)
{
    static constexpr double kW[9]
        = { 0.0183156, 0.105399, 0.367879, 0.778801, 1.0, 0.778801, 0.367879, 0.105399, 0.0183156 };
    // block[i]: the unknown of row i; fixedValue[b]: a held block's y (NaN when free).
    std::array<int32_t, kRows> block {};
    for (int32_t i = 0; i < kRows; ++i)
        block[size_t(i)] = i;
    if (holdFrom >= 0)
        for (int32_t i = holdFrom + 1; i < kRows && std::isnan(held[size_t(i)]); ++i)
            block[size_t(i)] = holdFrom;
    std::array<double, kRows> y {};
    for (int32_t round = 0; round <= kRows; ++round) {
        // Unknowns: the free blocks, numbered in row order.
        std::vector<int32_t> unknown(kRows, -1);
        std::vector<double> blockValue(kRows, std::nan(""));
        size_t n = 0;
        for (int32_t i = 0; i < kRows; ++i) {
            const int32_t b = block[size_t(i)];
            if (!std::isnan(held[size_t(i)]))
                blockValue[size_t(b)] = held[size_t(i)];
        }
        for (int32_t i = 0; i < kRows; ++i) {
            const int32_t b = block[size_t(i)];
            if (std::isnan(blockValue[size_t(b)]) && unknown[size_t(b)] < 0)
                unknown[size_t(b)] = int32_t(n++);
        }
        std::vector<double> a(n * n, 0.0), r(n, 0.0);
        // One equation: sum_j c_j y_j = rhs, with weight; held rows move to the right side.
        auto addEquation
            = [&](const std::vector<std::pair<int32_t, double>>& terms, double rhs, double weight) {
                  std::vector<std::pair<size_t, double>> free;
                  for (const auto& [j, cj] : terms) {
                      const int32_t b = block[size_t(j)];
                      if (std::isnan(blockValue[size_t(b)]))
                          free.emplace_back(size_t(unknown[size_t(b)]), cj);
                      else
                          rhs -= cj * blockValue[size_t(b)];
                  }
                  for (const auto& [j, cj] : free)
                      for (const auto& [k, ck] : free)
                          a[j * n + k] += weight * cj * ck;
                  for (const auto& [j, cj] : free)
                      r[j] += weight * cj * rhs;
              };
        for (int32_t i = 0; i < kRows; ++i) {
            std::vector<std::pair<int32_t, double>> terms;
            double sum = 0.0, xs = 0.0;
            for (int32_t j = std::max(i - 4, 0); j <= std::min(i + 4, kRows - 1); ++j)
                sum += kW[j - i + 4];
            for (int32_t j = std::max(i - 4, 0); j <= std::min(i + 4, kRows - 1); ++j) {
                terms.emplace_back(j, kW[j - i + 4] / sum);
                xs += kW[j - i + 4] / sum * (30.0 + j);
            }
            // smooth(y)_i - x_i = sum c_j (y_j - x_j) = wanted_i.
            addEquation(terms, wanted[size_t(i)] + xs, i <= lastWeighted ? 1.0 : 0.05);
        }
        for (int32_t i = 1; i + 1 < kRows; ++i)
            addEquation({ { i - 1, 1.0 }, { i, -2.0 }, { i + 1, 1.0 } }, 0.0, kSmoothness);
        const std::vector<double> x = solveLinear(a, r, n);
        for (int32_t i = 0; i < kRows; ++i) {
            const int32_t b = block[size_t(i)];
            const double v = std::isnan(blockValue[size_t(b)]) ? x[size_t(unknown[size_t(b)])]
                                                               : blockValue[size_t(b)];
            y[size_t(i)] = std::isnan(held[size_t(i)]) ? std::round(v * 1000.0) / 1000.0 : v;
        }
        // Tie the first pair that falls (unless both are held), and solve again.
        int32_t fall = -1;
        for (int32_t i = kAbsorbingRows; i + 1 < kRows && fall < 0; ++i)
            if (y[size_t(i + 1)] < y[size_t(i)] && block[size_t(i)] != block[size_t(i + 1)])
                fall = i;
        if (fall < 0)
            break;
        const int32_t from = block[size_t(fall + 1)];
        const int32_t to = block[size_t(fall)];
        for (int32_t& b : block)
            if (b == from)
                b = to;
    }
    return y;
}

std::mutex gPrintLock;
/** --verbose: the pitch error of every row in the last check. */
bool gVerbose = false;
/**
 * --kick: the input impulse of every measurement instead of the row's (negative: the row's; 0:
 * none, the voice's own input noise alone starts the oscillation, as in the instrument).
 */
float gKick = -1.0f;

/** --notes: the set notes --check renders (every `step`th from `from` to `to`; step 0: all). */
struct CheckedNotes {
    int32_t from = 0;
    int32_t to = 0;
    int32_t step = 0;

    bool has(int32_t note) const
    {
        return step <= 0 || (note >= from && note <= to && (note - from) % step == 0);
    }
};
CheckedNotes gCheckedNotes;
/** --check without --full or --notes: every this many notes, from the first. */
constexpr int32_t kSampledNoteStep = 12;

template <class... Args> void say(const char* format, Args... args)
{
    std::lock_guard<std::mutex> guard(gPrintLock);
    std::fprintf(stderr, format, args...);
    std::fflush(stderr);
}

int32_t qualityOfSet(int32_t set)
{
    return set == 1 ? 0 : set == 2 ? 1 : 2;
}

double targetHz(double note)
{
    return ZarnTest::tunedOscillationHz(note);
}

/** One measured group: a quality set at one rate family. */
class Group {
public:
    /**
     * `rate` 0: the family's measured rate (--check may name any rate instead); `quality` -1:
     * the set's measured quality (--check may name quality 3 of set 4 instead).
     */
    Group(const TunedCurve& model, int32_t set, int32_t family, double rate = 0.0,
        int32_t quality = -1)
        : mModel(model)
        , mSet(set)
        , mFamily(family)
        , mRate(rate > 0.0 ? rate : kRates[family])
        , mQuality(quality >= 0 ? quality : qualityOfSet(set))
        , mUntuned(mRate, model.switches.model, mQuality, false)
        , mTuned(mRate, model.switches.model, mQuality, true)
    {
        for (LPFVoiceRenderRig* rig : { &mUntuned, &mTuned }) {
            rig->params().Res = 100.0f;
            model.switches.applyTo(rig->params());
            rig->select();
        }
        const int32_t slot = ZarnFilterTuning::slotOfSet(set);
        const FilterTuningTable* table = mTuned.rig.lpf.tuning().table(slot);
        // The generator owns this process's tables: it rewrites the model's rows in place.
        mRows = table != nullptr ? const_cast<float*>(table->subTables[model.subTable]) : nullptr;
        mTelling = tellingOf(model, set, family);
        const ZarnFilterTuningCurves::Curve& held = heldCurve();
        for (int32_t i = 0; i < kRows; ++i)
            mCurve[size_t(i)] = double(held.y[i]);
    }

    /** The curve the library holds now for this group. */
    const ZarnFilterTuningCurves::Curve& heldCurve() const
    {
        return ZarnFilterTuningCurves::get(mSet, mFamily, mModel.curve);
    }

    bool checkRowFormula() const
    {
        if (mRows == nullptr)
            return false;
        const ZarnFilterTuningCurves::Curve& curve = heldCurve();
        const int32_t w = stride();
        for (int32_t i = 0; i < kRows; ++i) {
            float row[kMaxStride];
            mModel.row(
                smoothTuningCurve(curve, sourceRow(i), kRows - 1), factor(), rate(), period(), row);
            if (!std::equal(row, row + w, mRows + w * i))
                return false;
        }
        return true;
    }

    void run(int32_t passes)
    {
        sweep();
        invert();
        refineTargets();
        solveCurve();
        for (int32_t pass = 0; pass < passes; ++pass)
            correct(pass);
        mFinalError = verify();
    }

    /** The pitch with the formula's coefficients at note y (see `pitchAtNote`). */
    double probe(double y, bool viaTable) { return pitchAtNote(y, viaTable); }

    /** No measurement of the curve: the tuned error of the held rows, row by row (--check). */
    void check()
    {
        mLastMeasured = 0;
        while (mLastMeasured + 1 < kRows && measurable(mLastMeasured + 1))
            ++mLastMeasured;
        mFinalError = verify(true);
    }

    /**
     * No measurement: the curve refitted so that it rises row by row, its smoothing as close as
     * it can be to the table rows the held curve gives (which carry the measured tuning).
     */
    void reshape()
    {
        const ZarnFilterTuningCurves::Curve& held = heldCurve();
        std::array<double, kRows> wanted {};
        for (int32_t i = 0; i < kRows; ++i)
            wanted[size_t(i)] = double(smoothTuningCurve(held, i, kRows - 1)) - (30.0 + i);
        // Rows further than eight from any fall keep their values; only the falls are refitted.
        std::array<double, kRows> keep = tellingRows();
        for (int32_t i = 0; i < kRows; ++i) {
            bool nearFall = false;
            for (int32_t j = std::max(i - 8, kAbsorbingRows + 1); j <= std::min(i + 8, kRows - 1);
                 ++j)
                nearFall = nearFall || held.y[j] < held.y[j - 1];
            if (!nearFall)
                keep[size_t(i)] = double(held.y[i]);
        }
        mCurve = fitRisingCurve(wanted, lastUsedRow(), keep);
    }

    /** The published rows of the group at their rows, NaN elsewhere. */
    std::array<double, kRows> tellingRows() const
    {
        std::array<double, kRows> rows {};
        rows.fill(std::nan(""));
        if (mTelling != nullptr)
            for (int32_t k = 0; k < 6; ++k)
                rows[size_t(kTellingRows[k])] = double(mTelling[k]);
        return rows;
    }

    const TunedCurve& model() const { return mModel; }
    int32_t set() const { return mSet; }
    int32_t family() const { return mFamily; }
    const std::array<double, kRows>& curve() const { return mCurve; }
    /** The notes the sweep gives for each set note, before the smoothing is allowed for. */
    const std::array<double, kRows>& measuredNotes() const { return mWanted0; }
    double finalError() const { return mFinalError; }

private:
    float factor() const { return ZarnFilterTuning::setFactor(mSet); }
    float rate() const { return float(mRate); }
    /** Floats per row of the model's sub-table. */
    int32_t stride() const { return ZarnFilterTuning::kStride[mModel.subTable]; }
    /** The last row that the renders read and that the curve can move on its own. */
    int32_t lastUsedRow() const { return std::min(sourceRow(kLastUsedRow), kLastUsedRow); }
    /** The curve row the builder makes table row i from (see `TunedCurve::heldRow`). */
    int32_t sourceRow(int32_t i) const
    {
        const bool held = mModel.heldRow >= 0 && mRate < ZarnFilterTuning::kMultimodeFullRate;
        return held ? std::min(i, mModel.heldRow) : i;
    }
    float period() const { return float(1.0 / mRate); }

    /**
     * The voice's pitch from a fresh start (see `LPFVoiceRenderRig::measurePitch`); with --kick 0
     * from its own input noise alone (see `measureFromNoise`).
     */
    double measure(LPFVoiceRenderRig& rig, double expectedHz)
    {
        if (gKick == 0.0f)
            return measureFromNoise(rig, expectedHz);
        mSteadyAfter = 0.0;
        mNoisePeak = false;
        return rig.measurePitch(expectedHz, gKick > 0.0f ? gKick : mModel.kick).hz;
    }

    /**
     * The pitch of a voice that its own input noise alone starts, as in the instrument: rendered
     * window by window, as `ZarnTest::measureFilterPitch` renders, until its oscillation is
     * steady, for at most `kNoiseSeconds`. Unlike a kicked start, a level that falls on the way
     * is not a decay (the noise has no impulse response to measure), so the rendering goes on.
     * `mSteadyAfter` gets the time the oscillation was found steady. Where it never is, the pitch
     * is the peak of the output's spectrum averaged over the render (`noisePeakHz`; `mNoisePeak`
     * tells), 0 where that finds none: the filter only peaks (the noise it passes stays faint),
     * or its oscillation never settles at one pitch (`mUnsteady`: its level reaches 1e-3).
     */
    double measureFromNoise(LPFVoiceRenderRig& rig, double expectedHz)
    {
        static constexpr double kNoiseSeconds = 8.0;
        rig.freshVoice();
        mNoisePeak = false;
        const double rate = double(rig.record().mSampleRate);
        const double window = std::max(0.15, 16.0 / std::max(expectedHz, 1.0));
        const size_t windowFrames = size_t(window * rate);
        std::vector<float> out = rig.render(int32_t(windowFrames + size_t(0.2 * rate)));
        double lastHz = 0.0;
        while (double(out.size()) < kNoiseSeconds * rate) {
            const ZarnTest::SelfOscillation m
                = ZarnTest::measureSelfOscillation(out, rate, out.size() - windowFrames);
            const bool steady = m.steady(1e-3, 0.02);
            if (steady && lastHz > 0.0 && std::fabs(std::log2(m.hz / lastHz)) < 0.2 / 1200.0) {
                mSteadyAfter = double(out.size()) / rate;
                return m.hz;
            }
            lastHz = steady ? m.hz : 0.0;
            const std::vector<float> more = rig.render(int32_t(windowFrames / 2));
            out.insert(out.end(), more.begin(), more.end());
        }
        mSteadyAfter = kNoiseSeconds;
        mNoisePeak = true;
        mUnsteady
            = ZarnTest::measureSelfOscillation(out, rate, out.size() - windowFrames).rms >= 1e-3;
        return noisePeakHz(out, rate, expectedHz);
    }

    /**
     * The peak of the power spectrum of `out` (after its first half second), averaged over
     * Hann-windowed segments of a second that overlap by half, near `expectedHz` (within three
     * semitones): where the filter only peaks, the noise it passes shows its resonance. The input
     * noise's own slope (a one-pole low-pass, corner 1 or 5 kHz) is not divided out, so a broad
     * peak above the corner reads a little low.
     */
    static double noisePeakHz(const std::vector<float>& out, double rate, double expectedHz)
    {
        const size_t skip = size_t(0.5 * rate);
        const size_t length = std::min(size_t(rate), out.size() > skip ? out.size() - skip : 0);
        if (length < 512)
            return 0.0;
        const std::vector<double> window = ZarnTest::SelfOscillationDetail::hannWindow(length);
        std::vector<std::vector<double>> segments;
        for (size_t from = skip; from + length <= out.size(); from += length / 2) {
            double mean = 0.0;
            for (size_t i = 0; i < length; ++i)
                mean += out[from + i];
            mean /= double(length);
            std::vector<double> segment(length);
            for (size_t i = 0; i < length; ++i)
                segment[i] = window[i] * (double(out[from + i]) - mean);
            segments.push_back(std::move(segment));
        }
        auto powerAt = [&](double hz) {
            double sum = 0.0;
            for (const std::vector<double>& s : segments)
                sum += ZarnTest::SelfOscillationDetail::power(s, hz, rate);
            return sum;
        };
        double best = 0.0, bestPower = 0.0;
        for (double cents = -300.0; cents <= 300.0; cents += 2.0) {
            const double hz = expectedHz * std::exp2(cents / 1200.0);
            if (hz >= 0.5 * rate)
                break;
            const double p = powerAt(hz);
            if (p > bestPower) {
                bestPower = p;
                best = hz;
            }
        }
        if (!(bestPower > 0.0))
            return 0.0;
        const double h = best * (std::exp2(1.0 / 1200.0) - 1.0);
        return ZarnTest::SelfOscillationDetail::refinePeak(powerAt, best, h, 2.0 * h, 1e-7 * best);
    }

    /**
     * Pitch with the formula's coefficients at note y: the untuned render inside its range,
     * else (or when `viaTable`) the tuned render with every row of the sub-table made from y.
     */
    double pitchAtNote(double y, bool viaTable = false)
    {
        const double guess = targetHz(y - 2.0);
        const double cutoff = y + mModel.untunedOffset;
        if (!viaTable && cutoff >= 30.0 && cutoff <= 147.0) {
            mUntuned.params().Freq = float(cutoff);
            return measure(mUntuned, guess);
        }
        float row[kMaxStride];
        mModel.row(float(y), factor(), rate(), period(), row);
        const int32_t w = stride();
        for (int32_t i = 0; i < kRows; ++i)
            std::copy(row, row + w, mRows + w * i);
        mTuned.params().Freq = 100.0f;
        return measure(mTuned, guess);
    }

    void sweep()
    {
        const double top = std::min(targetHz(150.0), kMeasurableShare * mRate);
        // The formula's tangent has its pole where F x poleFactor / fs reaches one half.
        const double poleHz = 0.5 * mRate / (mModel.poleFactor * double(factor()));
        const double poleNote = 69.0 + 12.0 * std::log2(poleHz / 110.0);
        double y = 18.0;
        while (y < poleNote - 1.0) {
            const double hz = pitchAtNote(y);
            const double pitch = hz > 0.0 ? 12.0 * std::log2(hz / 220.0) + 69.0 : 0.0;
            if (hz > 0.0 && !mSweepPitch.empty() && pitch < mSweepPitch.back() - 1.0
                && mSweepPitch.back() < 30.0) {
                // Below the lowest set note a fall is the start-up of a slow oscillation, not
                // the end of the filter's reach: the sweep starts again from here.
                mSweepNote.clear();
                mSweepPitch.clear();
            }
            if (!mSweepPitch.empty() && mSweepPitch.back() >= 30.0
                && (pitch < mSweepPitch.back() - 1.0 || pitch > mSweepPitch.back() + 12.0)) {
                // The pitch falls back, is lost, or leaps to another mode of the loop (the
                // single-pass BITE at 1x also settles near the Nyquist frequency or far below,
                // depending on how it starts): past here the filter neither oscillates nor
                // peaks clearly at one pitch, so the pitches above the last one are out of its
                // reach.
                mTopHz = targetHz(mSweepPitch.back());
                say("%s set %d rate %.0f: no pitch above %.1f Hz (at note %.1f: %.1f Hz)\n",
                    mModel.name, mSet, mRate, mTopHz, y, hz);
                break;
            }
            if (gVerbose)
                say("  sweep y %.0f: %.3f Hz\n", y, hz);
            if (hz > 0.0) {
                mSweepNote.push_back(y);
                mSweepPitch.push_back(pitch);
            } else {
                say("%s set %d rate %.0f: no pitch at note %.1f\n", mModel.name, mSet, mRate, y);
            }
            if (hz > 1.02 * top)
                break;
            y += 1.0;
        }
        if (mTopHz <= 0.0 && !mSweepPitch.empty() && targetHz(mSweepPitch.back()) < top) {
            // The sweep stopped below the formula's pole without reaching the highest pitch
            // needed: the pitches above its last one are out of the filter's reach (BITE
            // revision 1 at quality 0 and 44.1 kHz above about 17 kHz).
            mTopHz = targetHz(mSweepPitch.back());
            say("%s set %d rate %.0f: no pitch above %.1f Hz (the formula's pole at note %.1f)\n",
                mModel.name, mSet, mRate, mTopHz, poleNote);
        }
        say("%s set %d rate %.0f: swept notes %.0f..%.0f (%zu points)\n", mModel.name, mSet, mRate,
            mSweepNote.empty() ? 0.0 : mSweepNote.front(), y, mSweepNote.size());
    }

    /** The coefficient note whose oscillation sits at pitch p (a note, 220 Hz at 69). */
    double noteForPitch(double p, double* slope = nullptr) const
    {
        const size_t n = mSweepNote.size();
        size_t k = 1;
        while (k + 1 < n && mSweepPitch[k] < p)
            ++k;
        const double p0 = mSweepPitch[k - 1], p1 = mSweepPitch[k];
        const double y0 = mSweepNote[k - 1], y1 = mSweepNote[k];
        const double dydp = (p1 != p0) ? (y1 - y0) / (p1 - p0) : 1.0;
        if (slope != nullptr)
            *slope = dydp;
        return y0 + (p - p0) * dydp;
    }

    bool measurable(int32_t row) const { return inMeasurableBand(row) && reachable(row); }
    bool inMeasurableBand(int32_t row) const
    {
        return targetHz(30.0 + row) <= kMeasurableShare * mRate;
    }
    bool reachable(int32_t row) const { return mTopHz <= 0.0 || targetHz(30.0 + row) <= mTopHz; }

    void invert()
    {
        int32_t last = 0;
        for (int32_t i = 0; i < kRows; ++i) {
            if (!measurable(i))
                break;
            mWanted[i] = noteForPitch(30.0 + i) - (30.0 + i);
            last = i;
        }
        // A rising curve cannot go past a published row above: a row that needs a higher note
        // is out of reach as well (BITE revision 1 at quality 0 and 44.1 kHz above note 142).
        const std::array<double, kRows> telling = tellingRows();
        bool cappedByTelling = false;
        for (int32_t t = 0; t < kRows; ++t)
            while (!std::isnan(telling[size_t(t)]) && last > kAbsorbingRows && last < t
                && 30.0 + last + mWanted[size_t(last)] > telling[size_t(t)]) {
                --last;
                cappedByTelling = true;
            }
        mLastMeasured = last;
        mHoldsTop = cappedByTelling
            || (last + 1 < kRows && inMeasurableBand(last + 1) && !reachable(last + 1));
        if (mHoldsTop) {
            holdTop();
            for (int32_t i = 0; i < kRows; ++i)
                mWanted0[i] = 30.0 + i + mWanted[i];
            return;
        }
        // Beyond the measurable pitches: the deviation continues along the last six rows' line.
        const int32_t first = std::max(0, last - 5);
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (int32_t i = first; i <= last; ++i) {
            sx += i;
            sy += mWanted[i];
            sxx += double(i) * i;
            sxy += double(i) * mWanted[i];
        }
        const double m = double(last - first + 1);
        const double slope = (m * sxy - sx * sy) / std::max(m * sxx - sx * sx, 1e-9);
        for (int32_t i = last + 1; i < kRows; ++i)
            mWanted[i] = mWanted[last] + slope * (i - last);
        for (int32_t i = 0; i < kRows; ++i)
            mWanted0[i] = 30.0 + i + mWanted[i];
    }

    /**
     * Beyond the filter's reach the rows hold the last reachable one: no note there is in tune,
     * and a continued line would soon cross the formula's pole.
     */
    void holdTop()
    {
        const int32_t last = mLastMeasured;
        for (int32_t i = last + 1; i < kRows; ++i)
            mWanted[size_t(i)] = mWanted[size_t(last)] - (i - last);
    }

    /**
     * Deviations d (y = x + d) whose smoothing meets the wanted deviations: least squares over
     * the rows, the unmeasured rows weighted lightly, plus a small penalty on the second
     * difference; the telling rows are fixed.
     */
    void solveCurve()
    {
        const std::array<double, kRows> telling = tellingRows();
        mCurve = fitRisingCurve(mWanted, std::min(mLastMeasured, lastUsedRow()), telling,
            mHoldsTop ? mLastMeasured : -1);
        if (mHoldsTop) {
            // The held rows rise by the curve's last decimal (a tenth of a cent), below the next
            // published row: the builder's float smoothing of a flat run can fall by a rounding.
            double ceiling = 1e9;
            for (int32_t i = kRows - 1; i > mLastMeasured; --i)
                ceiling = std::isnan(telling[size_t(i)]) ? ceiling : telling[size_t(i)];
            for (int32_t i = mLastMeasured + 1; i < kRows && std::isnan(telling[size_t(i)]); ++i)
                if (mCurve[size_t(i - 1)] + 0.001 <= ceiling)
                    mCurve[size_t(i)] = std::max(mCurve[size_t(i)], mCurve[size_t(i - 1)] + 0.001);
        }
        writeRows();
    }

    /** The table rows the builder makes from the current curve. */
    void writeRows()
    {
        ZarnFilterTuningCurves::Curve curve {};
        for (int32_t i = 0; i < kRows; ++i) {
            curve.x[i] = float(30 + i);
            curve.y[i] = float(mCurve[size_t(i)]);
        }
        for (int32_t i = 0; i < kRows; ++i)
            mModel.row(smoothTuningCurve(curve, sourceRow(i), kRows - 1), factor(), rate(),
                period(), mRows + stride() * i);
    }

    /**
     * Pitch error in cents of the tuned render at set note x (0 where not measurable, and then
     * `silent`, when given, is set).
     */
    double tunedError(int32_t row, bool* silent = nullptr)
    {
        const double x = 30.0 + row;
        mTuned.params().Freq = float(x);
        const double hz = measure(mTuned, targetHz(x));
        if (silent != nullptr)
            *silent = !(hz > 0.0);
        return hz > 0.0 ? ZarnTest::centsBetween(hz, targetHz(x)) : 0.0;
    }

    /** The pitch (as a note, 220 Hz at 69) of the table rows made from the smoothed note s. */
    double tablePitch(double s)
    {
        const double hz = pitchAtNote(s, true);
        return hz > 0.0 ? 69.0 + 12.0 * std::log2(hz / 220.0) : 0.0;
    }

    /**
     * For every measured row, the smoothed note whose rows put the pitch on the row's target,
     * found by secant steps on the tuned render itself (to 0.05 cents, or the closest it gets
     * where the pitch locks onto a fraction of the oversampled rate and skips the target).
     */
    void refineTargets()
    {
        const int32_t last = std::min(mLastMeasured, lastUsedRow());
        double worst = 0.0;
        for (int32_t i = 0; i <= last; ++i) {
            const double x = 30.0 + i;
            double s0 = x + mWanted[size_t(i)];
            double p0 = tablePitch(s0) - x;
            double best = s0, bestMiss = std::fabs(p0);
            double slope = 1.0;
            noteForPitch(x, &slope);
            double s1 = s0 - p0 * slope;
            // The steps stay inside the swept notes, below the formula's pole.
            const double lowest = mSweepNote.front(), highest = mSweepNote.back();
            s1 = std::clamp(s1, lowest, highest);
            for (int32_t k = 0; k < 8 && bestMiss > 0.0005; ++k) {
                const double p1 = tablePitch(s1) - x;
                if (std::fabs(p1) < bestMiss) {
                    bestMiss = std::fabs(p1);
                    best = s1;
                }
                double next = s1 - p1 * slope;
                if (p1 != p0) {
                    const double secant = (s1 - s0) / (p1 - p0);
                    if (secant > 0.0 && secant < 20.0 * slope)
                        next = s1 - p1 * secant;
                }
                s0 = s1;
                p0 = p1;
                s1 = std::clamp(next, lowest, highest);
                if (s1 == s0)
                    break; // held at the edge of the swept notes
            }
            mWanted[size_t(i)] = best - x;
            worst = std::max(worst, bestMiss * 100.0);
            if (gVerbose)
                say("  target x %d: s %.3f, miss %.2f cents\n", 30 + i, best, bestMiss * 100.0);
        }
        if (mHoldsTop && last == mLastMeasured)
            holdTop();
        say("%s set %d rate %.0f: row targets found, largest miss %.2f cents\n", mModel.name, mSet,
            mRate, worst);
    }

    /** Measures the tuned rows and moves each row's target by its remaining error. */
    void correct(int32_t pass)
    {
        double worst = 0.0;
        const int32_t last = std::min(mLastMeasured, lastUsedRow());
        for (int32_t i = 0; i <= last; ++i) {
            const double cents = tunedError(i);
            worst = std::max(worst, std::fabs(cents));
            double slope = 1.0;
            noteForPitch(30.0 + i + cents / 100.0, &slope);
            mWanted[size_t(i)] -= (cents / 100.0) * slope;
        }
        say("%s set %d rate %.0f: pass %d, largest error %.2f cents\n", mModel.name, mSet, mRate,
            pass + 1, worst);
        solveCurve();
    }

    /** The largest tuned error of the rows (with `checking`, only the notes --notes names). */
    double verify(bool checking = false)
    {
        double worst = 0.0;
        double worstSigned = 0.0;
        int32_t worstNote = 0;
        int32_t first = -1;
        int32_t lastChecked = -1;
        double slowest = 0.0;
        int32_t slowestNote = 0;
        std::string silent;
        std::string peaks;
        std::string unsteady;
        const int32_t last = std::min(mLastMeasured, lastUsedRow());
        for (int32_t i = 0; i <= last; ++i) {
            if (checking && !gCheckedNotes.has(30 + i))
                continue;
            first = first < 0 ? i : first;
            lastChecked = i;
            bool none = false;
            const double cents = tunedError(i, &none);
            if (mNoisePeak && mUnsteady)
                unsteady += " " + std::to_string(30 + i);
            else if (mNoisePeak)
                peaks += " " + std::to_string(30 + i);
            else if (mSteadyAfter > slowest) {
                slowest = mSteadyAfter;
                slowestNote = 30 + i;
            }
            if (gVerbose)
                say("  %s set %d quality %d rate %.0f x %d: %+.2f cents (y %.3f)%s\n", mModel.name,
                    mSet, mQuality, mRate, 30 + i, cents, mCurve[size_t(i)],
                    none ? " no pitch" : (mNoisePeak ? (mUnsteady ? " unsteady" : " peak") : ""));
            if (none)
                silent += " " + std::to_string(30 + i);
            if (std::fabs(cents) > worst) {
                worst = std::fabs(cents);
                worstSigned = cents;
                worstNote = 30 + i;
            }
        }
        std::string start;
        if (slowest > 0.0) {
            char text[64];
            std::snprintf(text, sizeof(text), "; slowest steady start %.2f s (note %d)", slowest,
                slowestNote);
            start = text;
        }
        if (!peaks.empty())
            start += "; only a peak (no oscillation) at" + peaks;
        if (!unsteady.empty())
            start += "; no steady oscillation at" + unsteady;
        say("%s set %d quality %d rate %.0f: final largest error %+.2f cents at note %d (notes "
            "%d..%d)%s%s%s\n",
            mModel.name, mSet, mQuality, mRate, worstSigned, worstNote, 30 + std::max(first, 0),
            30 + std::max(lastChecked, 0), start.c_str(), silent.empty() ? "" : "; no pitch at",
            silent.c_str());
        return worst;
    }

    const TunedCurve& mModel;
    int32_t mSet;
    int32_t mFamily;
    double mRate;
    int32_t mQuality;
    LPFVoiceRenderRig mUntuned;
    LPFVoiceRenderRig mTuned;
    float* mRows = nullptr;
    const float* mTelling = nullptr;
    std::vector<double> mSweepNote;
    std::vector<double> mSweepPitch;
    std::array<double, kRows> mWanted {};
    std::array<double, kRows> mWanted0 {};
    std::array<double, kRows> mCurve {};

    int32_t mLastMeasured = 0;
    /** When the last measurement from the input noise alone found its oscillation steady, s. */
    double mSteadyAfter = 0.0;
    /** Whether the last measurement from the noise alone found no oscillation, only a peak. */
    bool mNoisePeak = false;
    /** Whether that render's last window oscillated nonetheless, without settling. */
    bool mUnsteady = false;
    /** The highest pitch the sweep reached where it ended on a falling pitch (0: none). */
    double mTopHz = 0.0;
    /** Whether the rows above `mLastMeasured` hold it (out of reach) rather than run on. */
    bool mHoldsTop = false;
    double mFinalError = 0.0;
};

/** The curve of a model, set and family: the group's when it ran, else the one held now. */
double curveValue(
    const std::vector<Group*>& groups, const TunedCurve& m, int32_t s, int32_t f, int32_t row)
{
    for (const Group* g : groups)
        if (&g->model() == &m && g->set() == kSets[s] && g->family() == f)
            return g->curve()[size_t(row)];
    return double(ZarnFilterTuningCurves::get(kSets[s], f, m.curve).y[row]);
}

/** The generated source of one data file: every curve written into it. */
std::string dataText(const std::vector<Group*>& groups, const char* dataName)
{
    std::string text;
    text += "// Generated by tools/zarn_tune_gen.cpp (zarn-tune-gen --out-dir ...): measured "
            "correction curves.\n"
            "// Do not edit by hand; the tool's header comment says how they are measured.\n\n"
            "#include \"Projects/Zarn/FilterTunings/";
    text += dataName;
    text += ".h\"\n\n// clang-format off\n";
    char line[160];
    for (const TunedCurve& m : kTunedCurves) {
        if (std::strcmp(m.dataName, dataName) != 0)
            continue;
        std::snprintf(line, sizeof(line), "const float %s::%s[3][%d][121] = {\n", dataName,
            m.arrayName, int(kFamilies));
        text += line;
        for (int32_t s = 0; s < 3; ++s) {
            std::snprintf(line, sizeof(line), "    { // set %d\n", kSets[s]);
            text += line;
            for (int32_t f = 0; f < kFamilies; ++f) {
                std::snprintf(line, sizeof(line), "        { // %.0f Hz\n", kRates[f]);
                text += line;
                for (int32_t i = 0; i < kRows; i += 8) {
                    text += "           ";
                    for (int32_t k = i; k < std::min(i + 8, kRows); ++k) {
                        std::snprintf(
                            line, sizeof(line), " %.3ff,", curveValue(groups, m, s, f, k));
                        text += line;
                    }
                    text += "\n";
                }
                text += "        },\n";
            }
            text += "    },\n";
        }
        text += "};\n";
    }
    text += "// clang-format on\n";
    return text;
}

const TunedCurve* findModel(const char* name)
{
    for (const TunedCurve& m : kTunedCurves)
        if (std::strcmp(m.name, name) == 0)
            return &m;
    return nullptr;
}

int32_t familyOfRate(double rate)
{
    for (int32_t f = 0; f < kFamilies; ++f)
        if (kRates[f] == rate)
            return f;
    return -1;
}

int usage(FILE* to = stderr)
{
    std::fprintf(to,
        "usage: zarn-tune-gen [--model NAME] [--rate RATE] [--out-dir DIR] [--passes N]\n"
        "                     [--only SET RATE] [--threads N] [--verbose]\n"
        "       zarn-tune-gen --reshape [--model NAME] [--out-dir DIR]\n"
        "       zarn-tune-gen --check [--full | --notes FROM TO STEP] [--model NAME]\n"
        "                             [--only SET RATE] [--at HOSTRATE] [--quality Q] [--kick K]\n"
        "                             [--verbose]\n"
        "       zarn-tune-gen --probe NAME SET RATE NOTE...\n"
        "NAME: ladder, cascade-clean, cascade-rough, bite-rev2, bite-rev1, multimode, fenwie\n"
        "--check measures the curves in the tree at every %dth note (a minute or two on three\n"
        "threads); --full at every note, about %d times as long (over five minutes).\n",
        int(kSampledNoteStep), int(kSampledNoteStep));
    return to == stdout ? 0 : 2;
}

/** --probe: the pitch at coefficient notes, for checking the measurement by hand. */
int probe(int argc, char** argv, int i)
{
    ZarnTool::TemporaryHome probeHome("zarn-tune-gen");
    const TunedCurve* m = findModel(argv[i]);
    const int32_t set = std::atoi(argv[i + 1]);
    const int32_t family = familyOfRate(std::atof(argv[i + 2]));
    if (m == nullptr || ZarnFilterTuningCurves::setIndex(set) < 0 || family < 0)
        return usage();
    Group g(*m, set, family);
    for (i += 3; i < argc; ++i) {
        const bool viaTable = argv[i][0] == 't';
        const double y = std::atof(argv[i] + (viaTable ? 1 : 0));
        const double hz = g.probe(y, viaTable);
        std::printf("note %.3f: %.4f Hz (%.2f cents from 220 x 2^((y - 69)/12))\n", y, hz,
            hz > 0.0 ? ZarnTest::centsBetween(hz, targetHz(y)) : 0.0);
    }
    return 0;
}

/** Runs `work` on every group, at most `threadCount` groups at once: each thread takes the next
 *  group not yet started. */
template <class Work>
void eachOnThreads(const std::vector<Group*>& groups, int32_t threadCount, const Work& work)
{
    std::atomic<size_t> next { 0 };
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < threadCount; ++t)
        threads.emplace_back([&groups, &next, &work] {
            for (size_t k = next++; k < groups.size(); k = next++)
                work(*groups[k]);
        });
    for (std::thread& t : threads)
        t.join();
}

/** The measured notes of the telling rows beside the published ones, where a table has them. */
void reportTellingRows(const std::vector<Group*>& groups)
{
    for (const Group* g : groups) {
        const float* telling = tellingOf(g->model(), g->set(), g->family());
        if (telling == nullptr)
            continue;
        std::fprintf(stderr, "%s set %d rate %.0f: measured y against the published rows:\n",
            g->model().name, int(g->set()), kRates[g->family()]);
        for (int32_t k = 0; k < 6; ++k) {
            const int32_t row = kTellingRows[k];
            std::fprintf(stderr, "  x %3d: measured %8.3f published %8.3f (difference %+.3f)\n",
                int(30 + row), g->measuredNotes()[size_t(row)], double(telling[k]),
                g->measuredNotes()[size_t(row)] - double(telling[k]));
        }
    }
}

/** Writes each chosen model's data file once (to standard output without a folder); 1 when a
 *  file could not be written. */
int writeDataFiles(const std::vector<Group*>& groups, const std::vector<const TunedCurve*>& only,
    const std::string& outDir)
{
    int status = 0;
    std::vector<std::string> written;
    for (const TunedCurve& m : kTunedCurves) {
        const bool chosen = only.empty()
            || std::any_of(only.begin(), only.end(),
                [&m](const TunedCurve* c) { return std::strcmp(c->dataName, m.dataName) == 0; });
        if (!chosen || std::find(written.begin(), written.end(), m.dataName) != written.end())
            continue;
        written.emplace_back(m.dataName);
        const std::string text = dataText(groups, m.dataName);
        if (outDir.empty()) {
            std::fputs(text.c_str(), stdout);
            continue;
        }
        const std::string path = outDir + "/" + m.dataName + ".cpp";
        std::FILE* out = std::fopen(path.c_str(), "w");
        const bool ok = out != nullptr && std::fputs(text.c_str(), out) >= 0;
        if (out != nullptr && std::fclose(out) != 0)
            status = 1;
        if (!ok) {
            std::fprintf(stderr, "zarn-tune-gen: cannot write %s\n", path.c_str());
            status = 1;
        }
    }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    std::string outDir;
    std::vector<const TunedCurve*> only;
    int32_t passes = 0;
    int32_t onlySet = 0;
    double onlyRate = 0.0;
    int32_t threadCount = 3;
    bool reshapeOnly = false;
    bool checkOnly = false;
    std::vector<double> rates;
    double checkRate = 0.0;
    int32_t checkQuality = -1;
    bool fullCheck = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0)
            return usage(stdout);
        if (std::strcmp(argv[i], "--out-dir") == 0 && i + 1 < argc)
            outDir = argv[++i];
        else if (std::strcmp(argv[i], "--model") == 0 && i + 1 < argc) {
            only.push_back(findModel(argv[++i]));
            if (only.back() == nullptr)
                return usage();
        } else if (std::strcmp(argv[i], "--verbose") == 0)
            gVerbose = true;
        else if (std::strcmp(argv[i], "--kick") == 0 && i + 1 < argc)
            gKick = float(std::atof(argv[++i]));
        else if (std::strcmp(argv[i], "--rate") == 0 && i + 1 < argc)
            rates.push_back(std::atof(argv[++i]));
        else if (std::strcmp(argv[i], "--check") == 0)
            checkOnly = true;
        else if (std::strcmp(argv[i], "--full") == 0)
            fullCheck = true;
        else if (std::strcmp(argv[i], "--at") == 0 && i + 1 < argc)
            checkRate = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--quality") == 0 && i + 1 < argc)
            checkQuality = std::clamp(std::atoi(argv[++i]), 0, 3);
        else if (std::strcmp(argv[i], "--notes") == 0 && i + 3 < argc) {
            gCheckedNotes.from = std::atoi(argv[++i]);
            gCheckedNotes.to = std::atoi(argv[++i]);
            gCheckedNotes.step = std::max(std::atoi(argv[++i]), 1);
        } else if (std::strcmp(argv[i], "--reshape") == 0)
            reshapeOnly = true;
        else if (std::strcmp(argv[i], "--passes") == 0 && i + 1 < argc)
            passes = std::clamp(std::atoi(argv[++i]), 0, 10);
        else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc)
            threadCount = std::clamp(std::atoi(argv[++i]), 1, 16);
        else if (std::strcmp(argv[i], "--only") == 0 && i + 2 < argc) {
            onlySet = std::atoi(argv[++i]);
            onlyRate = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--probe") == 0 && i + 4 < argc) {
            for (int k = i + 1; k + 1 < argc; ++k)
                if (std::strcmp(argv[k], "--kick") == 0) {
                    gKick = float(std::atof(argv[k + 1]));
                    argc = k;
                }
            return probe(argc, argv, i + 1);
        } else {
            return usage();
        }
    }
    ZarnTool::TemporaryHome home("zarn-tune-gen");
    if (!home.ok()) {
        std::fprintf(stderr, "zarn-tune-gen: cannot make a temporary folder\n");
        return 1;
    }
    std::vector<Group*> groups;
    for (const TunedCurve& m : kTunedCurves)
        for (int32_t s = 0; s < 3; ++s)
            for (int32_t f = 0; f < kFamilies; ++f)
                if ((only.empty() || std::find(only.begin(), only.end(), &m) != only.end())
                    && (onlySet == 0 || (onlySet == kSets[s] && onlyRate == kRates[f]))
                    && (rates.empty()
                        || std::find(rates.begin(), rates.end(), kRates[f]) != rates.end())
                    && (checkRate <= 0.0 || f == ZarnFilterTuningCurves::familyOf(float(checkRate)))
                    && (checkQuality < 0
                        || kSets[s] == ZarnFilterTuning::setOfQuality(checkQuality)))
                    groups.push_back(new Group(m, kSets[s], f, checkRate, checkQuality));
    for (const Group* g : groups) {
        if (!g->checkRowFormula()) {
            std::fprintf(stderr,
                "zarn-tune-gen: the table's %s rows do not follow the builder's formula "
                "(set %d, family %d)\n",
                g->model().name, int(g->set()), int(g->family()));
            return 1;
        }
    }
    if (checkOnly) {
        // A sample of the notes unless the whole check or a set of notes is asked for.
        const bool sampled = !fullCheck && gCheckedNotes.step <= 0;
        if (sampled)
            gCheckedNotes = CheckedNotes { 30, 30 + kRows - 1, kSampledNoteStep };
        const auto started = std::chrono::steady_clock::now();
        eachOnThreads(groups, threadCount, [](Group& g) { g.check(); });
        for (Group* g : groups)
            delete g;
        const double seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        say("zarn-tune-gen: checked %zu curves at %s in %.0f s%s\n", groups.size(),
            sampled ? "a sample of the notes" : "the notes asked for", seconds,
            sampled ? "; --full checks every note" : "");
        return 0;
    }
    if (reshapeOnly) {
        for (Group* g : groups)
            g->reshape();
    } else {
        eachOnThreads(groups, threadCount, [passes](Group& g) { g.run(passes); });
        reportTellingRows(groups);
    }
    const int status = writeDataFiles(groups, only, outDir);
    for (Group* g : groups)
        delete g;
    return status;
}
