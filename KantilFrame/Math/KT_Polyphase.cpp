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
 * One stage over count groups, N sections. Down: each group's lanes 0 and 1 become branch A of
 * this group plus branch B of the previous one (lanes 2 and 3 of the last section's previous
 * output), copied into lanes 2 and 3 as well.
 */
// States may sit in voice memory laid out in whole words only, so they are read unaligned too.
template <int N, bool Down>
void runStage(float* groups, int32_t count, KT_PolyphaseState& state, const KT_VFConstant* coeffs)
{
    VF s[N + 1];
    VF a[N];
    for (int k = 0; k <= N; ++k)
        s[k] = VF::loadu(state.vectors[k]);
    for (int k = 0; k < N; ++k)
        a[k] = coeffs[k].load();
    for (int32_t g = 0; g < count; ++g) {
        VF x = VF::loadu(groups + 4 * g);
        const VF previousB = s[N];
        for (int k = 0; k < N; ++k) {
            const VF y = (x - s[k + 1]) * a[k] + s[k];
            s[k] = x;
            x = y;
        }
        s[N] = x;
        if constexpr (Down)
            x = shuffleLanes<0, 1, 0, 1>(x) + shuffleLanes<2, 3, 2, 3>(previousB);
        x.storeu(groups + 4 * g);
    }
    for (int k = 0; k <= N; ++k)
        s[k].storeu(state.vectors[k]);
}

bool allSet(KT_PolyphaseState* const* states, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        if (states[i] == nullptr)
            return false;
    }
    return true;
}

/** Duplicates n interleaved frames of src into n groups at dst, first to last. */
void spreadForward(float* dst, const float* src, int32_t n)
{
    for (int32_t j = 0; j < n; ++j) {
        const float left = src[2 * j];
        const float right = src[2 * j + 1];
        float* group = dst + 4 * j;
        group[0] = left;
        group[1] = right;
        group[2] = left;
        group[3] = right;
    }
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
    for (int32_t j = 0; j < frames; ++j) {
        float* group = dst + 4 * j;
        group[0] = inL[j];
        group[1] = inR[j];
        group[2] = inL[j];
        group[3] = inR[j];
    }
    KT_Polyphase::allpassUp(dst, frames, states[0], flags[0]);
    int32_t n = 2 * frames;
    for (int32_t s = 1; s < stages; ++s) {
        const float* src = dst;
        dst = s == stages - 1 ? out : out + (total - 4 * int64_t(n));
        spreadForward(dst, src, n);
        KT_Polyphase::allpassUp(dst, n, states[s], flags[s]);
        n *= 2;
    }
}

/**
 * stages decimation stages, the highest rate (the last state) first, in place: each stage keeps
 * lanes 0 and 1 of its groups as the frames of the next; the last one scales by 2^-stages.
 */
void decimate(float* outL, float* outR, float* in, int32_t frames, KT_PolyphaseState* const* states,
    const bool* flags, int32_t stages)
{
    if (outL == nullptr || outR == nullptr || in == nullptr || frames <= 0
        || !allSet(states, stages))
        return;
    int32_t groups = frames << (stages - 1);
    for (int32_t t = stages - 1; t >= 0; --t) {
        KT_Polyphase::allpassDown(in, groups, states[t], flags[t]);
        if (t == 0)
            break;
        for (int32_t g = 1; g < groups; ++g) {
            in[2 * g] = in[4 * g];
            in[2 * g + 1] = in[4 * g + 1];
        }
        groups /= 2;
    }
    const float scale = 1.0f / float(1 << stages);
    for (int32_t i = 0; i < frames; ++i) {
        outL[i] = in[4 * i] * scale;
        outR[i] = in[4 * i + 1] * scale;
    }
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
