// Pitch, glide and the per-voice modulation sources of the voice circuit: the tuned pitch of a
// starting note, its Alternate / Random / StackVoice values and glide start, and the parts of a
// voice render that move the channel controllers, the pressure, the gate and the key follow.
// The render loop that calls these is in KT_VoiceCircuitRender.cpp.
//
// Units: pitches are semitones plus 12 (the default Transpose of -12 makes the stored pitch equal
// the MIDI key); key-follow values are (pitch - 64) / 64, so key 64 is 0 and one unit spans 64
// semitones.

#include "KantilFrame/Voices/KT_VoiceCircuit.h"

#include "KantilFrame/Math/KT_Random.h"
#include "KantilFrame/Objects/KT_RenderIO.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

/** Fixed per-voice detune in semitones while Drift is on. */
constexpr float kDriftTable[16] = { 0.f, 0.01f, -0.01f, 0.03f, -0.032f, 0.024f, -0.022f, 0.008f,
    -0.006f, 0.02f, 0.012f, -0.012f, 0.032f, -0.0322f, 0.0242f, -0.0222f };

/** A controller copy this close to its channel's value lands on it (16385 x 2^-28). */
constexpr float kLandingDistance = 0.00006103888f;

/** Largest pressure move per quarter sub-block by controller smoothing mode 0, 1, 2. */
constexpr float kPressureStep[3] = { 0.01f, 0.0015f, 0.0004f };

float sampleRateOf(const KT_RenderIO* io)
{
    const float rate = io->mSampleRate;
    return rate > 0.f && std::isfinite(rate) ? rate : 44100.f;
}

bool rowExists(const KT_RenderIO* io, int32_t row)
{
    return io->mModRows != nullptr && row >= 0 && row < io->mNumModBuffers && row < 64;
}

/** Whether moving from current by steps x slope goes beyond target. */
bool wouldPass(float current, float slope, int32_t steps, float target)
{
    const float next = current + float(steps) * slope;
    return slope > 0.f ? next > target : next < target;
}

} // namespace

// ---- pitch of a starting note ---------------------------------------------------------------

float KT_VoiceCircuit::driftOffset(int32_t voice)
{
    KT_VoiceParams* p = getParams();
    if (p == nullptr || p->drift == 0)
        return 0.f;
    return kDriftTable[voice & 15];
}

float KT_VoiceCircuit::computePitch(int32_t voice, int32_t key)
{
    KT_VoiceParams* p = getParams();
    const int32_t transpose = p != nullptr ? std::clamp(p->transpose, -24, 24) : -12;
    const int32_t k = key + transpose;
    float pitch = float(k);
    if (p != nullptr && p->tuningMode == 1) {
        pitch = p->tuningTable[std::clamp(k, 0, 127)];
        // A table entry that is not a number would put the voice out of tune for good.
        if (!std::isfinite(pitch))
            pitch = float(std::clamp(k, 0, 127));
    }
    return pitch + driftOffset(voice) + 12.f;
}

void KT_VoiceCircuit::startNoteSources(int32_t voice)
{
    if (voice < 0 || voice >= mNumVoices)
        return;
    voiceData& d = mVoices[voice];
    if (d.stackIndex == 0 || isMonophonicMode())
        mShared.alternate = mShared.alternate < 0.f ? 1.f : -1.f;
    d.alternate = mShared.alternate;
    // 2 x (1.m - 1) - 1: [-1, 1) from the shared sequence.
    d.random = 2.f * (KT_RandomSequence::drawShared() - 1.f) - 1.f;
    const KT_VoiceParams* p = getParams();
    const int32_t stack = p != nullptr ? p->voicing : 1;
    if (mConstantSource || stack < 2)
        d.stackValue = 1.f;
    else
        d.stackValue = 1.f - float(d.stackIndex) * 2.f / float(stack - 1);
}

float KT_VoiceCircuit::keyFollowOf(const voiceData& d, const KT_VoiceParams& p, float pitch) const
{
    // Stack detune only exists with the StackVoice source (six or more sources).
    const float detune = mNumModSources >= 6 ? p.voiceDetune[std::clamp(d.stackIndex, 0, 7)] : 0.f;
    return (detune + pitch - 64.f) / 64.f;
}

void KT_VoiceCircuit::startGlide(int32_t voice, bool legatoContinuation)
{
    if (voice < 0 || voice >= mNumVoices)
        return;
    voiceData& d = mVoices[voice];
    KT_VoiceParams* p = getParams();
    if (p == nullptr)
        return;
    const int32_t c = d.note.channel;
    const bool channelOk = c >= 0 && c < kNumChannels;
    const float pitch[2] = { d.pitch1, d.pitch2 };
    float start[2] = { pitch[0], pitch[1] };
    float progress = 1.f;
    if (voiceMode() != kLegato || legatoContinuation) {
        const float keep = 1.f - p->glideRange * 0.01f;
        for (int32_t k = 0; k < 2; ++k) {
            const float from = channelOk
                ? (k == 0 ? mChannels[c].glidePitch1 : mChannels[c].glidePitch2)
                      .load(std::memory_order_relaxed)
                : pitch[k];
            start[k] = from + (pitch[k] - from) * keep;
        }
        progress = 0.f;
    } else if (channelOk) {
        // A fresh legato note does not glide; the next one glides from here.
        mChannels[c].glidePitch1.store(pitch[0], std::memory_order_relaxed);
        mChannels[c].glidePitch2.store(pitch[1], std::memory_order_relaxed);
    }
    d.glideStart1 = start[0];
    d.glideStart2 = start[1];
    d.glideProgress1 = progress;
    d.glideProgress2 = progress;
    const float y1 = keyFollowOf(d, *p, start[0]);
    const float y2 = keyFollowOf(d, *p, start[1]);
    d.keyFollow1 = y1 + (keyFollowOf(d, *p, pitch[0]) - y1) * progress;
    d.keyFollow2 = y2 + (keyFollowOf(d, *p, pitch[1]) - y2) * progress;
}

void KT_VoiceCircuit::retuneDuo(int32_t voice)
{
    if (voice < 0 || voice >= mNumVoices)
        return;
    voiceData& d = mVoices[voice];
    KT_VoiceParams* p = getParams();
    const int32_t c = d.channel;
    if (p == nullptr || c < 0 || c >= kNumChannels)
        return;
    float lowest = 0.f;
    float highest = 0.f;
    if (!getHeldNoteRange(c, lowest, highest))
        return;
    const float pitch = computePitch(voice, int32_t(std::floor(highest)));
    if (pitch == d.pitch2)
        return;
    const VoiceChannelView& view = mView[voice];
    const float from = view.channel == c ? view.glidePitch[1]
                                         : mChannels[c].glidePitch2.load(std::memory_order_relaxed);
    d.pitch2 = pitch;
    d.glideProgress2 = 0.f;
    d.glideStart2 = from + (pitch - from) * (1.f - p->glideRange * 0.01f);
}

// ---- per-render computations ----------------------------------------------------------------

float KT_VoiceCircuit::bendRangeOf(const KT_VoiceParams& p, float bend)
{
    const int32_t value = std::clamp(bend < 0.f ? p.pitchBendDown : p.pitchBendUp, 0, 26);
    const int32_t semitones = value <= 24 ? value : (value == 25 ? 36 : 48);
    return float(semitones) / 64.f;
}

void KT_VoiceCircuit::smoothControllers(
    voiceData& d, VoiceChannelView& view, KT_RenderIO* io, int32_t first, int32_t n, float* bend)
{
    const int32_t steps = 4 * n;
    const int32_t mode = io->mControllerSmoothing;
    const float rate = sampleRateOf(io);
    for (int32_t k = 0; k < 4; ++k) {
        float b = d.controllers[k];
        float t = view.channel >= 0 ? mChannels[view.channel].controllers[k] : b;
        if (!std::isfinite(t))
            t = std::isfinite(b) ? b : 0.f;
        if (!std::isfinite(b))
            b = t;
        float s = view.channel >= 0 ? view.slopes[k] : 0.f;
        if (!std::isfinite(s))
            s = 0.f;
        const float distance = t - b;
        if (std::fabs(distance) < kLandingDistance) {
            b = t;
            s = 0.f;
        } else if (mode == 1) {
            s = distance * 0.3f / float(steps);
        } else if (mode == 2) {
            const float e = (1.05f - std::fabs(distance)) * 0.5f;
            const float denominator = rate * e * e;
            // Near the curve's pole (a distance of 1.05 and more) the move completes in the call.
            float candidate = distance / float(steps);
            if (e > 0.f && denominator > 1e-6f) {
                const float curve = distance * 12.f / denominator;
                if (std::isfinite(curve))
                    candidate = curve;
            }
            // A slope left over from a move the other way must not push the copy away.
            if (std::fabs(candidate) > std::fabs(s) || s * distance <= 0.f)
                s = candidate;
            if (wouldPass(b, s, steps, t))
                s = distance / float(steps);
        } else {
            s = distance / float(steps);
        }

        const float low = k == 1 ? -1.f : 0.f;
        const int32_t row = mControllerRow + k;
        float* values = rowExists(io, row) ? io->mModRows + 16 * row + 4 * first : nullptr;
        // B + s, B + 2s, ...; a clamp ends the move where it hit and the rest of the call holds
        // there. A controller at rest, the usual case, only fills its rows.
        const float from = b;
        int32_t q = 0;
        for (; q < steps && s != 0.f; ++q) {
            b = from + s * float(q + 1);
            if (b > 1.f || b < low) {
                b = std::clamp(b, low, 1.f);
                s = 0.f;
            }
            if (values != nullptr)
                values[q] = b;
            if (k == 1)
                bend[4 * first + q] = b;
        }
        if (values != nullptr)
            std::fill(values + q, values + steps, b);
        if (k == 1)
            std::fill(bend + 4 * first + q, bend + 4 * first + steps, b);
        if (std::fabs(t - b) < kLandingDistance) {
            b = t;
            s = 0.f;
        }
        d.controllers[k] = b;
        if (view.channel >= 0)
            view.slopes[k] = s;
        if (rowExists(io, row))
            io->mModSourceValues[row] = b;
    }
}

void KT_VoiceCircuit::stepGlide(voiceData& d, VoiceChannelView& view, const KT_VoiceParams& p,
    int32_t k, float sampleRate, int32_t n, float* kf)
{
    const int32_t steps = 4 * n;
    float& progress = k == 1 ? d.glideProgress1 : d.glideProgress2;
    const float start = k == 1 ? d.glideStart1 : d.glideStart2;
    const float pitch = k == 1 ? d.pitch1 : d.pitch2;
    float& current = k == 1 ? d.keyFollow1 : d.keyFollow2;
    const float target = keyFollowOf(d, p, pitch);

    float spread = 1.f;
    if (p.spreadTable != nullptr && p.spreadCount >= 1)
        spread = p.spreadTable[d.index % p.spreadCount] * 0.9f + 1.f;
    const float x
        = k == 1 ? p.glide * 0.01f * spread : std::max(0.f, (p.glide2 + p.glide) * 0.01f * spread);
    // No glide time: the pitch is there at once.
    if (!(progress < 1.f) || !(x > 0.f)) {
        progress = 1.f;
        if (view.lastStarted)
            view.glidePitch[k - 1] = pitch;
        std::fill(kf, kf + steps, target);
        current = target;
        return;
    }
    const float from = keyFollowOf(d, p, start);
    const float old = std::max(progress, 0.f);
    float increment = float(n) * float(n) / (sampleRate * x * x * x);
    if (p.glideMode == 1) {
        const float octaves = std::fabs(target - from) * 16.f / 3.f;
        if (octaves > 0.f)
            increment /= octaves;
    }
    // An unbounded increment (a glide time near 0) arrives at once.
    const float next = std::isfinite(increment) ? std::min(1.f, old + increment) : 1.f;
    const float begin = from + (target - from) * old;
    const float end = from + (target - from) * next;
    const float slope = (end - begin) / float(steps);
    for (int32_t q = 0; q < steps; ++q)
        kf[q] = begin + slope * float(q);
    progress = next;
    current = next >= 1.f ? target : end;
    // The channel's next note glides from where its last started voice now stands.
    if (view.lastStarted)
        view.glidePitch[k - 1] = start + (pitch - start) * next;
}

void KT_VoiceCircuit::writeCurrentSourceValues(
    voiceData& d, const KT_VoiceParams& p, KT_RenderIO* io, int32_t first, int32_t n)
{
    const int32_t last = 4 * (first + n) - 1;
    const float fine = p.fineTuneCents * 0.01f / 64.f;
    const float bend = d.controllers[1];
    const float values[kSrcKeyFollow2 + 1] = {
        d.gateLevel,
        d.velocity,
        d.pressure,
        bendRangeOf(p, bend) * bend + d.keyFollow1 + fine,
        bendRangeOf(p, bend) * bend + d.keyFollow2 + fine,
    };
    const int32_t own = std::min(mNumModSources, int32_t(kSrcKeyFollow2 + 1));
    for (int32_t s = 0; s < own; ++s) {
        const int32_t row = mFirstModBuffer + s;
        if (!rowExists(io, row))
            continue;
        io->mModRows[16 * row + last] = values[s];
        io->mModSourceValues[row] = values[s];
        d.modSnapshot[row] = values[s];
    }
    const float constants[3] = { d.alternate, d.random, d.stackValue };
    for (int32_t s = kSrcAlternate; s <= kSrcStackVoice && s < mNumModSources; ++s) {
        const int32_t row = mFirstModBuffer + s;
        if (!rowExists(io, row))
            continue;
        std::fill(io->mModRows + 16 * row + 4 * first, io->mModRows + 16 * row + last + 1,
            constants[s - kSrcAlternate]);
        io->mModSourceValues[row] = constants[s - kSrcAlternate];
        d.modSnapshot[row] = constants[s - kSrcAlternate];
    }
    // Rows of the voice's modules: a module that reads a row before its owner wrote it in this
    // call sees this voice's own last value, not another voice's.
    const int32_t end = std::min(
        { mVoiceRowEnd > 0 ? mVoiceRowEnd : io->mNumModBuffers, io->mNumModBuffers, int32_t(64) });
    for (int32_t row = std::max(mFirstModBuffer + mNumModSources, 0); row < end; ++row) {
        if (io->mModRows == nullptr)
            break;
        std::fill(io->mModRows + 16 * row + 4 * first, io->mModRows + 16 * row + last + 1,
            d.modSnapshot[row]);
        io->mModSourceValues[row] = d.modSnapshot[row];
    }
}

void KT_VoiceCircuit::writeVoiceRows(voiceData& d, VoiceChannelView& view, const KT_VoiceParams& p,
    KT_RenderIO* io, int32_t first, int32_t n, bool inactive, const float* bend)
{
    const int32_t steps = 4 * n;
    const int32_t begin = 4 * first;

    // Pressure moves towards its channel's key pressure by a bounded step.
    const int32_t mode = std::clamp(io->mControllerSmoothing, 0, 2);
    const int32_t key = std::clamp(d.note.key1, 0, 127);
    float target = view.channel >= 0 ? mChannels[view.channel].pressure[key] : d.pressure;
    if (!std::isfinite(target))
        target = d.pressure;
    const float limit = kPressureStep[mode];
    const float pressureStep = std::clamp((target - d.pressure) / float(steps), -limit, limit);

    float kf1[16];
    float kf2[16];
    if (inactive) {
        std::fill(kf1, kf1 + steps, d.keyFollow1);
        std::fill(kf2, kf2 + steps, d.keyFollow2);
    } else {
        const float rate = sampleRateOf(io);
        stepGlide(d, view, p, 1, rate, n, kf1);
        stepGlide(d, view, p, 2, rate, n, kf2);
    }

    const float fine = p.fineTuneCents * 0.01f / 64.f;
    float* rows[kSrcStackVoice + 1] {};
    for (int32_t s = 0; s <= kSrcStackVoice && s < mNumModSources; ++s) {
        const int32_t row = mFirstModBuffer + s;
        rows[s] = rowExists(io, row) ? io->mModRows + 16 * row + begin : nullptr;
    }
    for (int32_t q = 0; q < steps; ++q) {
        const float b = bend[begin + q];
        const float range = bendRangeOf(p, b);
        if (rows[kSrcPressure] != nullptr)
            rows[kSrcPressure][q] = d.pressure;
        d.pressure += pressureStep;
        if (rows[kSrcGate] != nullptr)
            rows[kSrcGate][q] = d.gateLevel * d.gateLevel;
        d.gateLevel = std::max(0.f, d.gateLevel - d.gateStep);
        if (d.gateLevel <= 0.f)
            d.gateStep = 0.f;
        if (rows[kSrcKeyFollow] != nullptr)
            rows[kSrcKeyFollow][q] = range * b + kf1[q] + fine;
        if (rows[kSrcKeyFollow2] != nullptr)
            rows[kSrcKeyFollow2][q] = range * b + kf2[q] + fine;
        if (rows[kSrcVelocity] != nullptr)
            rows[kSrcVelocity][q] = d.velocity;
        if (rows[kSrcAlternate] != nullptr)
            rows[kSrcAlternate][q] = d.alternate;
        if (rows[kSrcRandom] != nullptr)
            rows[kSrcRandom][q] = d.random;
        if (rows[kSrcStackVoice] != nullptr)
            rows[kSrcStackVoice][q] = d.stackValue;
    }
    // A step that overshot by rounding lands on the target.
    if ((pressureStep > 0.f && d.pressure > target) || (pressureStep < 0.f && d.pressure < target))
        d.pressure = target;
    for (int32_t s = 0; s <= kSrcStackVoice && s < mNumModSources; ++s) {
        if (rows[s] != nullptr)
            io->mModSourceValues[mFirstModBuffer + s] = rows[s][steps - 1];
    }
}

bool KT_VoiceCircuit::keepVoiceFinite(voiceData& d)
{
    bool finite = std::isfinite(d.pitch1) && std::isfinite(d.pitch2) && std::isfinite(d.velocity)
        && std::isfinite(d.gateLevel) && std::isfinite(d.gateStep) && std::isfinite(d.pressure)
        && std::isfinite(d.glideProgress1) && std::isfinite(d.glideProgress2)
        && std::isfinite(d.glideStart1) && std::isfinite(d.glideStart2)
        && std::isfinite(d.keyFollow1) && std::isfinite(d.keyFollow2);
    for (float c : d.controllers)
        finite = finite && std::isfinite(c);
    if (finite)
        return true;
    d.pitch1 = d.pitch2 = 69.f;
    d.velocity = 0.f;
    d.gateLevel = d.gateStep = 0.f;
    d.pressure = 0.f;
    d.glideProgress1 = d.glideProgress2 = 1.f;
    d.glideStart1 = d.glideStart2 = 69.f;
    d.keyFollow1 = d.keyFollow2 = 5.f / 64.f;
    for (float& c : d.controllers)
        c = 0.f;
    for (float& m : d.modSnapshot) {
        if (!std::isfinite(m))
            m = 0.f;
    }
    return false;
}
