#include "KantilFrame/Math/KT_Polyphase.h"

#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Math/KT_SharedTables.h"
#include "KantilFrame/Math/KT_VF.h"

#include <cstring>

void KT_PolyphaseState::clear()
{
    std::memset(vectors, 0, sizeof(vectors));
}

namespace {

/**
 * The N sections of one stage over a call: their memories and coefficients stay in registers
 * (the section loop is unrolled, so no array lives in memory) and go back to the state at the
 * end. States may sit in voice memory laid out in whole words only, so they are read and written
 * unaligned.
 */
template <int N> struct Sections {
    VF s[N + 1];
    VF a[N];

    [[gnu::always_inline]] Sections(const KT_PolyphaseState& state, const KT_VFConstant* coeffs)
    {
#pragma GCC unroll 8
        for (int k = 0; k <= N; ++k)
            s[k] = VF::loadu(state.vectors[k]);
#pragma GCC unroll 8
        for (int k = 0; k < N; ++k)
            a[k] = coeffs[k].load();
    }

    /** One group through the sections: y = a (x - y[n-1]) + x[n-1] each. */
    [[gnu::always_inline]] VF run(VF x)
    {
#pragma GCC unroll 8
        for (int k = 0; k < N; ++k) {
            const VF y = (x - s[k + 1]) * a[k] + s[k];
            s[k] = x;
            x = y;
        }
        s[N] = x;
        return x;
    }

    [[gnu::always_inline]] void save(KT_PolyphaseState& state) const
    {
#pragma GCC unroll 8
        for (int k = 0; k <= N; ++k)
            s[k].storeu(state.vectors[k]);
    }
};

/**
 * Decimation of one group: branch A of this group (lanes 0 and 1 of the output) plus branch B of
 * the previous one (lanes 2 and 3 of the last section's previous output), in lanes 0 and 1 and
 * again in lanes 2 and 3.
 */
template <int N> [[gnu::always_inline]] inline VF decimateGroup(Sections<N>& sections, VF x)
{
    const VF previousB = sections.s[N];
    const VF y = sections.run(x);
    return shuffleLanes<0, 1, 0, 1>(y) + shuffleLanes<2, 3, 2, 3>(previousB);
}

/** count groups in place through one stage. */
template <int N, bool Down>
void runStage(float* groups, int32_t count, KT_PolyphaseState& state, const KT_VFConstant* coeffs)
{
    Sections<N> sections(state, coeffs);
    for (int32_t g = 0; g < count; ++g) {
        const VF x = VF::loadu(groups + 4 * g);
        if constexpr (Down)
            decimateGroup(sections, x).storeu(groups + 4 * g);
        else
            sections.run(x).storeu(groups + 4 * g);
    }
    sections.save(state);
}

/**
 * The first interpolation stage: frame j of inL/inR becomes the group {L, R, L, R}, which the
 * sections turn into frames 2j and 2j + 1 of dst.
 */
template <int N>
void upFromRows(float* dst, const float* inL, const float* inR, int32_t frames,
    KT_PolyphaseState& state, const KT_VFConstant* coeffs)
{
    Sections<N> sections(state, coeffs);
    for (int32_t j = 0; j < frames; ++j) {
        const float left = inL[j];
        const float right = inR[j];
        sections.run(VF(left, right, left, right)).storeu(dst + 4 * j);
    }
    sections.save(state);
}

/**
 * A further interpolation stage: interleaved frame j of src becomes group j of dst. dst may lie
 * below src in the same buffer as long as group j ends before frame j + 1 of src begins (the
 * callers keep dst + 4j + 4 <= src + 2j + 2).
 */
template <int N>
void upFromPairs(float* dst, const float* src, int32_t frames, KT_PolyphaseState& state,
    const KT_VFConstant* coeffs)
{
    Sections<N> sections(state, coeffs);
    for (int32_t j = 0; j < frames; ++j)
        sections.run(VF::loadPairTwice(src + 2 * j)).storeu(dst + 4 * j);
    sections.save(state);
}

void upStage(
    float* dst, const float* src, int32_t frames, KT_PolyphaseState& state, bool highRejection)
{
    if (highRejection)
        upFromPairs<6>(dst, src, frames, state, kHalfBandCoefficientsA);
    else
        upFromPairs<2>(dst, src, frames, state, kHalfBandCoefficientsC);
}

/** A decimation stage before the last: group g's output frame goes to frame g, in place. */
void downStage(float* groups, int32_t count, KT_PolyphaseState& state, bool highRejection)
{
    Sections<6> sections(state, highRejection ? kHalfBandCoefficientsA : kHalfBandCoefficientsB);
    for (int32_t g = 0; g < count; ++g)
        decimateGroup(sections, VF::loadu(groups + 4 * g)).storePair(groups + 2 * g);
    sections.save(state);
}

/** The last decimation stage: each group's output frame, scaled, into outL/outR. */
void lastDownStage(float* outL, float* outR, const float* groups, int32_t count,
    KT_PolyphaseState& state, bool highRejection, float scale)
{
    Sections<6> sections(state, highRejection ? kHalfBandCoefficientsA : kHalfBandCoefficientsB);
    const VF gain(scale);
    for (int32_t g = 0; g < count; ++g) {
        const VF y = decimateGroup(sections, VF::loadu(groups + 4 * g)) * gain;
        outL[g] = y.lane0();
        outR[g] = splat<1>(y).lane0();
    }
    sections.save(state);
}

bool allSet(KT_PolyphaseState* const* states, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        if (states[i] == nullptr)
            return false;
    }
    return true;
}

/**
 * stages interpolation stages, states[0] first. Every stage but the last writes its result to
 * the end of out, so that the next expansion (two floats read, four written per frame) never
 * overtakes what it still has to read.
 */
void interpolate(float* out, const float* inL, const float* inR, int32_t frames,
    KT_PolyphaseState* const* states, const bool* flags, int32_t stages)
{
    if (out == nullptr || inL == nullptr || inR == nullptr || frames <= 0
        || !allSet(states, stages))
        return;
    const int64_t total = int64_t(frames) << (stages + 1);
    float* dst = stages == 1 ? out : out + (total - 4 * int64_t(frames));
    if (flags[0])
        upFromRows<6>(dst, inL, inR, frames, *states[0], kHalfBandCoefficientsA);
    else
        upFromRows<2>(dst, inL, inR, frames, *states[0], kHalfBandCoefficientsC);
    int32_t n = 2 * frames;
    for (int32_t s = 1; s < stages; ++s) {
        const float* src = dst;
        dst = s == stages - 1 ? out : out + (total - 4 * int64_t(n));
        upStage(dst, src, n, *states[s], flags[s]);
        n *= 2;
    }
}

/**
 * stages decimation stages, the highest rate (the last state) first, in place: each stage leaves
 * its frames at the start of the buffer for the next; the last one scales by 2^-stages.
 */
void decimate(float* outL, float* outR, float* in, int32_t frames, KT_PolyphaseState* const* states,
    const bool* flags, int32_t stages)
{
    if (outL == nullptr || outR == nullptr || in == nullptr || frames <= 0
        || !allSet(states, stages))
        return;
    int32_t groups = frames << (stages - 1);
    for (int32_t t = stages - 1; t > 0; --t) {
        downStage(in, groups, *states[t], flags[t]);
        groups /= 2;
    }
    const float scale = 1.0f / float(1 << stages);
    lastDownStage(outL, outR, in, frames, *states[0], flags[0], scale);
}

} // namespace

namespace KT_Polyphase {

void allpassDown(float* groups, int32_t count, KT_PolyphaseState* state, bool highRejection)
{
    if (groups == nullptr || state == nullptr || count <= 0)
        return;
    runStage<6, true>(
        groups, count, *state, highRejection ? kHalfBandCoefficientsA : kHalfBandCoefficientsB);
}

void allpassUp(float* groups, int32_t count, KT_PolyphaseState* state, bool highRejection)
{
    if (groups == nullptr || state == nullptr || count <= 0)
        return;
    if (highRejection)
        runStage<6, false>(groups, count, *state, kHalfBandCoefficientsA);
    else
        runStage<2, false>(groups, count, *state, kHalfBandCoefficientsC);
}

void upsample2x(float* out, const float* inL, const float* inR, int32_t frames,
    KT_PolyphaseState* state, bool highRejection)
{
    KT_PolyphaseState* states[] = { state };
    const bool flags[] = { highRejection };
    interpolate(out, inL, inR, frames, states, flags, 1);
}

void upsample2xInPlace(float* buffer, int32_t frames, KT_PolyphaseState* state, bool highRejection)
{
    if (buffer == nullptr || state == nullptr || frames <= 0)
        return;
    // From the last frame back: group j covers frames 2j and 2j + 1, which are read already.
    for (int32_t j = frames - 1; j >= 0; --j) {
        const float left = buffer[2 * j];
        const float right = buffer[2 * j + 1];
        float* group = buffer + 4 * j;
        group[0] = left;
        group[1] = right;
        group[2] = left;
        group[3] = right;
    }
    allpassUp(buffer, frames, state, highRejection);
}

void upsample4x(float* out, const float* inL, const float* inR, int32_t frames,
    KT_PolyphaseState* s1, KT_PolyphaseState* s2, bool highRejection)
{
    KT_PolyphaseState* states[] = { s1, s2 };
    const bool flags[] = { highRejection, highRejection };
    interpolate(out, inL, inR, frames, states, flags, 2);
}

void upsample8x(float* out, const float* inL, const float* inR, int32_t frames,
    KT_PolyphaseState* s1, KT_PolyphaseState* s2, KT_PolyphaseState* s3, bool highRejection)
{
    KT_PolyphaseState* states[] = { s1, s2, s3 };
    const bool flags[] = { highRejection, highRejection, highRejection };
    interpolate(out, inL, inR, frames, states, flags, 3);
}

void upsample16x(float* out, const float* inL, const float* inR, int32_t frames,
    KT_PolyphaseState* s1, KT_PolyphaseState* s2, KT_PolyphaseState* s3, KT_PolyphaseState* s4)
{
    KT_PolyphaseState* states[] = { s1, s2, s3, s4 };
    const bool flags[] = { true, true, true, true };
    interpolate(out, inL, inR, frames, states, flags, 4);
}

void upsample32x(float* out, const float* inL, const float* inR, int32_t frames,
    KT_PolyphaseState* s1, KT_PolyphaseState* s2, KT_PolyphaseState* s3, KT_PolyphaseState* s4,
    KT_PolyphaseState* s5)
{
    KT_PolyphaseState* states[] = { s1, s2, s3, s4, s5 };
    const bool flags[] = { true, true, true, true, true };
    interpolate(out, inL, inR, frames, states, flags, 5);
}

void downsample2x(float* outL, float* outR, float* in, int32_t frames, KT_PolyphaseState* state,
    bool highRejection)
{
    KT_ASSERT_AT((reinterpret_cast<uintptr_t>(in) & 15u) == 0, "KantilFrame/KT_Polyphase", 930,
        "bad memory alignment");
    KT_PolyphaseState* states[] = { state };
    const bool flags[] = { highRejection };
    decimate(outL, outR, in, frames, states, flags, 1);
}

void downsample4x(float* outL, float* outR, float* in, int32_t frames, KT_PolyphaseState* s1,
    KT_PolyphaseState* s2, bool highRejection)
{
    KT_PolyphaseState* states[] = { s1, s2 };
    const bool flags[] = { highRejection, highRejection };
    decimate(outL, outR, in, frames, states, flags, 2);
}

void downsample8x(float* outL, float* outR, float* in, int32_t frames, KT_PolyphaseState* s1,
    KT_PolyphaseState* s2, KT_PolyphaseState* s3, bool highRejection)
{
    KT_PolyphaseState* states[] = { s1, s2, s3 };
    const bool flags[] = { highRejection, highRejection, highRejection };
    decimate(outL, outR, in, frames, states, flags, 3);
}

void downsample16x(float* outL, float* outR, float* in, int32_t frames, KT_PolyphaseState* s1,
    KT_PolyphaseState* s2, KT_PolyphaseState* s3, KT_PolyphaseState* s4)
{
    KT_PolyphaseState* states[] = { s1, s2, s3, s4 };
    const bool flags[] = { true, true, true, true };
    decimate(outL, outR, in, frames, states, flags, 4);
}

void downsample32x(float* outL, float* outR, float* in, int32_t frames, KT_PolyphaseState* s1,
    KT_PolyphaseState* s2, KT_PolyphaseState* s3, KT_PolyphaseState* s4, KT_PolyphaseState* s5)
{
    KT_PolyphaseState* states[] = { s1, s2, s3, s4, s5 };
    const bool flags[] = { true, true, true, true, true };
    decimate(outL, outR, in, frames, states, flags, 5);
}

} // namespace KT_Polyphase
