// The filter tuning tables: registry, builders, smoothing and the reader table.

#include "Projects/Zarn/FilterTunings/ZarnFilterTunings.h"

#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Math/KT_Math.h"
#include "KantilFrame/Objects/KT_RenderIO.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace {

using namespace ZarnFilterTuning;

constexpr const char* kSourceName = "FilterTunings/ZarnFilterTunings";
constexpr int kAllocLine[kSlots] = { 93, 94, 0, 95 };
constexpr int kFreeLine = 108;
constexpr float kPi = 3.14159265f;

struct Entry {
    FilterTuningTable table;
    int32_t users = 0;
};

// The registry: every built table with its users, and the module count.
struct Registry {
    std::mutex lock;
    std::vector<Entry*> entries;
    int32_t useCount = 0;
    int32_t builds = 0;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

Entry* findEntry(Registry& r, int32_t set, float rate)
{
    for (Entry* e : r.entries)
        if (e->table.set == set && e->table.sampleRate == rate)
            return e;
    return nullptr;
}

// Gives a table back; frees it and removes it from the registry with its last user.
void dropLocked(Registry& r, const FilterTuningTable* table)
{
    if (table == nullptr)
        return;
    for (auto it = r.entries.begin(); it != r.entries.end(); ++it) {
        Entry* e = *it;
        if (&e->table != table)
            continue;
        if (--e->users > 0)
            return;
        KT_STD::freeTracked(e->table.block, kSourceName, kFreeLine);
        r.entries.erase(it);
        delete e;
        return;
    }
}

float exp2Approx(float x)
{
    return KT_math::qvPow2f<KT_math::ExpLevel::Good>(x);
}

// Cutoff of a note in the builders: 110 Hz at note 69, times the set's factor b.
float noteFrequency(float s, float b)
{
    return (exp2Approx((s - 69.0f) / 12.0f) * 110.0f) * b;
}

float roundedDouble(double value)
{
    return static_cast<float>(value);
}

struct RowContext {
    float rate;
    float period;
    float b;
    int32_t family;
    int32_t set;
};

float smoothed(const RowContext& ctx, int32_t curve, int32_t row)
{
    return smoothTuningCurve(
        ZarnFilterTuningCurves::get(ctx.set, ctx.family, curve), row, kRows - 1);
}

void fillFenwie(const RowContext& ctx, int32_t i, float* row)
{
    ZarnFilterTuning::fenwieRow(smoothed(ctx, 0, i), ctx.b, ctx.rate, ctx.period, row);
}

void fillBite1(const RowContext& ctx, int32_t i, float* row)
{
    ZarnFilterTuning::biteRevision1Row(smoothed(ctx, 2, i), ctx.b, ctx.rate, ctx.period, row);
}

void fillBite2(const RowContext& ctx, int32_t i, float* row)
{
    ZarnFilterTuning::biteRevision2Row(smoothed(ctx, 1, i), ctx.b, ctx.rate, ctx.period, row);
}

void fillMultimode(const RowContext& ctx, int32_t i, float* row)
{
    // Below 64 kHz rows 111 to 120 repeat row 110 (note 140).
    const int32_t m = ctx.rate < ZarnFilterTuning::kMultimodeFullRate
        ? std::min(i, ZarnFilterTuning::kMultimodeHeldRow)
        : i;
    ZarnFilterTuning::multimodeRow(smoothed(ctx, 3, m), ctx.b, ctx.rate, ctx.period, row);
}

void fillCascade(const RowContext& ctx, int32_t curve, int32_t i, float* row)
{
    ZarnFilterTuning::cascadeRow(smoothed(ctx, curve, i), ctx.b, ctx.rate, ctx.period, row);
}

void fillLadder(const RowContext& ctx, int32_t i, float* row)
{
    ZarnFilterTuning::ladderRow(smoothed(ctx, 6, i), ctx.b, ctx.rate, ctx.period, row);
}

template <int32_t Slot, int32_t... Sub>
constexpr std::array<KT_TuningReader, kSubTables> readersOf(std::integer_sequence<int32_t, Sub...>)
{
    return { &getTabulatedCoefficients<Slot, Sub>... };
}

} // namespace

void ZarnFilterTuning::ladderRow(float s, float b, float /*rate*/, float period, float* row)
{
    const float g = 2.0f * std::tan(((noteFrequency(s, b) * 0.868226f) * period) * kPi);
    row[0] = (g - 1.0f) / (g + 1.0f);
    row[1] = g / (g + 1.0f);
}

void ZarnFilterTuning::cascadeRow(float s, float b, float /*rate*/, float period, float* row)
{
    const float g = std::tan((((noteFrequency(s, b) * 4.0f) * period) * kPi) * 0.5f);
    row[0] = (g - 1.0f) / (g + 1.0f);
    row[1] = g / (g + 1.0f);
}

void ZarnFilterTuning::biteRevision1Row(float s, float b, float rate, float period, float* row)
{
    const float T = period;
    const float R = rate;
    const float E = noteFrequency(s, b) * 0.68032527f;
    const float G = 4.0f * std::tan(((T * E) * kPi) * 0.5f);
    row[0] = (G - 1.0f) / (G + 1.0f);
    row[1] = G / (G + 1.0f);
    const float H = 4.0f * std::tan((((E * 3.0f) * T) * kPi) * 0.5f);
    row[2] = (H - 1.0f) / (H + 1.0f);
    row[3] = H / (H + 1.0f);
    row[4] = (R - 3218.98f) / (R + 3218.98f);
    const float J = roundedDouble(double(R) * 2.0 * 4.0);
    const float K = roundedDouble(double(E) * 4.5 * 2.0 * double(kPi));
    const float L = roundedDouble(1.0 / double(K + J));
    row[5] = L * J;
    row[6] = (J - K) * L;
    row[7] = roundedDouble(1.0 - double(T * 64.0f));
}

void ZarnFilterTuning::biteRevision2Row(float s, float b, float rate, float period, float* row)
{
    const float T = period;
    const float R = rate;
    const float Q = noteFrequency(s, b) * 0.20905685f;
    const float U = 4.0f * std::tan(((T * Q) * kPi) * 0.5f);
    row[0] = (U - 1.0f) / (U + 1.0f);
    row[1] = U / (U + 1.0f);
    const float V = 4.0f * std::tan((((Q * 3.0f) * T) * kPi) * 0.5f);
    row[2] = (V - 1.0f) / (V + 1.0f);
    row[3] = V / (V + 1.0f);
    const float Z = roundedDouble(double(R) * 2.0 * 4.0);
    const float A = ((50.0f * Q) * 2.0f) * kPi;
    const float M = roundedDouble(1.0 / double(A + Z));
    row[4] = M * Z;
    row[5] = (Z - A) * M;
    row[6] = roundedDouble(1.0 - double(T * 64.0f));
    row[7] = (R - 1023.2f) / (R + 1023.2f);
}

void ZarnFilterTuning::multimodeRow(float s, float b, float /*rate*/, float period, float* row)
{
    const float p = noteFrequency(s, b) * 1.614f;
    row[0] = roundedDouble(double(p) * 9.0 * double(period));
}

void ZarnFilterTuning::fenwieRow(float s, float b, float /*rate*/, float period, float* row)
{
    const float v = roundedDouble(double(s) - 0.3);
    const float p = noteFrequency(v, b) * 1.614f;
    row[0] = roundedDouble(double(p) * 9.0 * double(period));
}

float smoothTuningCurve(const ZarnFilterTuningCurves::Curve& curve, int32_t row, int32_t lastRow)
{
    static constexpr float kWeights[9] = { 0.0183156f, 0.105399f, 0.367879f, 0.778801f, 1.0f,
        0.778801f, 0.367879f, 0.105399f, 0.0183156f };
    lastRow = std::clamp(lastRow, 0, kRows - 1);
    row = std::clamp(row, 0, lastRow);
    float sum = 0.0f;
    float weights = 0.0f;
    for (int32_t j = std::max(row - 4, 0); j <= std::min(row + 4, lastRow); ++j) {
        const float w = kWeights[j - row + 4];
        sum += w * (curve.y[j] - curve.x[j]);
        weights += w;
    }
    return curve.x[row] + sum / weights;
}

void placeFilterTuningSubTables(FilterTuningTable& table, void* block)
{
    table.block = block;
    auto cursor = reinterpret_cast<uintptr_t>(block);
    for (int32_t k = 0; k < kSubTables; ++k) {
        // The first 256-byte boundary strictly after the cursor.
        const uintptr_t start = (cursor | uintptr_t(255)) + 1;
        table.subTables[k] = reinterpret_cast<const float*>(start);
        cursor = start + sizeof(float) * size_t(kStride[k] * kRows);
    }
}

void fillFilterTuningRows(FilterTuningTable& table, int32_t set, float rate, float period)
{
    table.set = set;
    table.sampleRate = rate;
    const RowContext ctx { rate, period, ZarnFilterTuning::setFactor(set),
        ZarnFilterTuningCurves::familyOf(rate), set };
    float* sub[kSubTables];
    for (int32_t k = 0; k < kSubTables; ++k)
        sub[k] = const_cast<float*>(table.subTables[k]);
    for (int32_t i = 0; i < kRows; ++i) {
        fillFenwie(ctx, i, sub[0] + i * kStride[0]);
        fillBite1(ctx, i, sub[1] + i * kStride[1]);
        fillBite2(ctx, i, sub[2] + i * kStride[2]);
        fillMultimode(ctx, i, sub[3] + i * kStride[3]);
        fillCascade(ctx, 5, i, sub[4] + i * kStride[4]);
        fillCascade(ctx, 4, i, sub[5] + i * kStride[5]);
        fillLadder(ctx, i, sub[6] + i * kStride[6]);
    }
}

void allocateFilterTuningTables()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    ++r.useCount;
}

void freeFilterTuningTables()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    if (r.useCount > 0)
        --r.useCount;
}

bool buildFilterTuningSet(int32_t set, KT_FilterTuning& tuning, float rate, float period)
{
    const int32_t slot = slotOfSet(set);
    if (slot < 0 || !(rate > 0.0f) || !std::isfinite(rate))
        return false;
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    const FilterTuningTable* current = tuning.mSlots[slot].load(std::memory_order_relaxed);
    if (current != nullptr && current->sampleRate == rate)
        return false;
    Entry* entry = findEntry(r, set, rate);
    if (entry == nullptr) {
        void* block = KT_STD::allocTracked(size_t(kBlockBytes), 16, kSourceName, kAllocLine[slot]);
        if (block == nullptr)
            return false;
        entry = new Entry;
        placeFilterTuningSubTables(entry->table, block);
        KT_STD::debugPrint("GETTING FILTER TUNING %d %f", set, double(rate));
        fillFilterTuningRows(entry->table, set, rate, period);
        r.entries.push_back(entry);
        ++r.builds;
    }
    ++entry->users;
    // Complete rows first, then the pointer: a reader sees the whole table or the old one.
    tuning.mSlots[slot].store(&entry->table, std::memory_order_release);
    dropLocked(r, current);
    return true;
}

bool buildFilterTuningSet1(KT_FilterTuning& tuning, const KT_RenderIO& io)
{
    return buildFilterTuningSet(1, tuning, io.mSampleRate, io.mSampleTime);
}

bool buildFilterTuningSet2(KT_FilterTuning& tuning, const KT_RenderIO& io)
{
    return buildFilterTuningSet(2, tuning, io.mSampleRate, io.mSampleTime);
}

bool buildFilterTuningSet4(KT_FilterTuning& tuning, const KT_RenderIO& io)
{
    return buildFilterTuningSet(4, tuning, io.mSampleRate, io.mSampleTime);
}

void prepareFilterTunings(KT_FilterTuning& tuning, const KT_RenderIO& io)
{
    buildFilterTuningSet1(tuning, io);
    buildFilterTuningSet2(tuning, io);
    buildFilterTuningSet4(tuning, io);
}

void KT_FilterTuning::release()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    for (auto& slot : mSlots)
        dropLocked(r, slot.exchange(nullptr, std::memory_order_acq_rel));
}

bool refreshFilterTuningRealTime(
    const KT_FilterTuning& tuning, int32_t quality, const KT_RenderIO& io)
{
    const int32_t set = setOfQuality(quality);
    if (set == 0)
        return false;
    const FilterTuningTable* table = tuning.table(slotOfSet(set));
    if (table != nullptr && table->sampleRate == io.mSampleRate)
        return true;
    static KT_RTLog::Limiter limiter;
    KT_RTLog::postLimited(
        limiter, "FILTER TUNING %d NOT PREPARED FOR %f", int(set), double(io.mSampleRate));
    return false;
}

FilterTuningStats getFilterTuningStats()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    return { r.useCount, static_cast<int32_t>(r.entries.size()), r.builds };
}

KT_FilterCoeffs* noTuningCoefficients(
    const KT_FilterTuning& /*tuning*/, KT_FilterCoeffs& out, float /*note*/, float /*resonance*/)
{
    out.count = 0;
    return &out;
}

KT_TuningReader tuningReader(int32_t quality, int32_t subTable)
{
    static constexpr auto kSet1 = readersOf<0>(std::make_integer_sequence<int32_t, kSubTables> {});
    static constexpr auto kSet2 = readersOf<1>(std::make_integer_sequence<int32_t, kSubTables> {});
    static constexpr auto kSet4 = readersOf<3>(std::make_integer_sequence<int32_t, kSubTables> {});
    static_assert(kSet1.size() == kSubTables && kSet4.size() == kSubTables);
    if (subTable < 0 || subTable >= kSubTables)
        return nullptr;
    switch (setOfQuality(quality)) {
    case 1:
        return kSet1[size_t(subTable)];
    case 2:
        return kSet2[size_t(subTable)];
    case 4:
        return kSet4[size_t(subTable)];
    default:
        return nullptr;
    }
}
