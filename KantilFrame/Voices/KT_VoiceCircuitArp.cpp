// The voice circuit's step arpeggiator (voice mode 3): the note scheduler hands over the due
// notes, the held notes form a list, the step sequence advances with the host tempo, and each
// due step assigns its chord to the voices following the current one. Everything here runs on
// the audio thread; no work goes to the voice workers in this mode.

#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Math/KT_Random.h"
#include "KantilFrame/Voices/KT_NoteScheduler.h"
#include "KantilFrame/Voices/KT_VoiceCircuit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

/** A step without a trigger chain to start it: reported once per timer tick at most. */
KT_RTLog::Limiter gNoTriggerLog;

/** Gate length in steps by Arp Gate; the last value ties the step to the next. */
constexpr float kGateLength[6] = { 0.1f, 0.25f, 0.5f, 0.75f, 0.99f, 1.25f };
constexpr int32_t kTieGate = 5;

/** Steps per quarter note by Arp Sync ("1/64" ... "1/1 trip"). */
constexpr float kStepsPerQuarter[17] = { 16.f, 8.f, 4.f, 2.f, 1.f, 0.5f, 0.25f, 16.f / 3.f,
    8.f / 3.f, 4.f / 3.f, 2.f / 3.f, 1.f / 3.f, 6.f, 3.f, 1.5f, 0.75f, 0.375f };

/** The gate length a release of every held note leaves. */
constexpr float kReleasedGate = 0.25f;

/** Fades of the mode: the release and the retrigger of a sounding voice. */
constexpr float kReleaseStep = 1.f / 448.f;
constexpr int32_t kReleaseChunks = 111;
constexpr float kRetriggerStep = 1.f / 127.f;
constexpr int32_t kRetriggerChunks = 32;
/** The start of a retriggered voice follows its fade by the call length plus this. */
constexpr int32_t kRetriggerDelay = 31;

/** The counter only matters modulo 1, 2 or 3; wrapping at a multiple of 6 keeps that. */
constexpr int32_t kOctaveWrap = 600000000;

int32_t wrapIndex(int32_t value, int32_t count)
{
    const int32_t r = value % count;
    return r < 0 ? r + count : r;
}

int32_t clampKey(int32_t key)
{
    return std::clamp(key, 0, 127);
}

} // namespace

float KT_VoiceCircuit::arpGateLength(int32_t gate)
{
    return kGateLength[std::clamp(gate, 0, kTieGate)];
}

float KT_VoiceCircuit::arpStepsPerQuarter(int32_t sync)
{
    return kStepsPerQuarter[std::clamp(sync, 0, 16)];
}

KT_ArpStep KT_VoiceCircuit::arpStep(int32_t step) const
{
    KT_ArpStep s = mSteps[std::clamp(step, 0, kSteps - 1)];
    s.gate = std::clamp(s.gate, 0, kTieGate);
    s.transpose = std::clamp(s.transpose, -12, 12);
    s.voices = std::clamp(s.voices, 0, 6);
    s.duration = std::clamp(s.duration, 1, 4);
    s.control = std::clamp(s.control, 0, 3);
    if (!std::isfinite(s.mod))
        s.mod = 0.f;
    return s;
}

bool KT_VoiceCircuit::arpAddHeldNote(int32_t key, int32_t velocity, int32_t id, bool byNote)
{
    KT_StepArpState& arp = mShared.arp;
    const int32_t count = std::clamp(arp.heldCount, 0, 16);
    if (count >= 16)
        return false;
    int32_t at = count;
    if (byNote) {
        for (int32_t i = 0; i < count; ++i) {
            if (arp.held[i].key > key) {
                at = i;
                break;
            }
        }
    }
    for (int32_t i = count; i > at; --i)
        arp.held[i] = arp.held[i - 1];
    arp.held[at] = { key, velocity, id };
    arp.heldCount = count + 1;
    return true;
}

void KT_VoiceCircuit::arpRemoveHeldNote(int32_t id)
{
    KT_StepArpState& arp = mShared.arp;
    const int32_t count = std::clamp(arp.heldCount, 0, 16);
    for (int32_t i = 0; i < count; ++i) {
        if (arp.held[i].id != id)
            continue;
        for (int32_t j = i; j + 1 < count; ++j)
            arp.held[j] = arp.held[j + 1];
        arp.held[count - 1] = KT_ArpHeldNote {};
        arp.heldCount = count - 1;
        return;
    }
}

int32_t KT_VoiceCircuit::arpOctaveShift(const KT_VoiceParams& p) const
{
    // Before the first wrap the counter is -1: the arpeggio has not left its own octave yet (a
    // negative shift would also push keys below the range the octaves are meant to climb from).
    const int32_t octave = std::max(mShared.arp.octave, 0);
    return 12 * (octave % (std::clamp(p.arpOctave, 0, 2) + 1));
}

void KT_VoiceCircuit::arpAssignVoice(int32_t voice, int32_t key, int32_t velocity)
{
    voiceData& vd = mVoices[voice];
    vd.note.channel = 0;
    vd.note.clusterIndex = 0;
    vd.note.key1 = key;
    vd.note.key2 = key;
    vd.note.note1 = float(key);
    vd.note.note2 = float(key);
    vd.note.noteVelocity = velocity;
    vd.chunksTillnextEvent = 0;
}

void KT_VoiceCircuit::arpTakeEvents(int32_t n, const KT_VoiceParams& p, bool& restart, bool& tie,
    float& gate, float& due, KT_RenderIO* io)
{
    KT_StepArpState& arp = mShared.arp;
    mScheduler->setTimeOffset(8);
    // The scheduler holds at most 64 queued events and 24 held-back note offs; the bound only
    // guards against a list that never reports its end.
    for (int32_t taken = 0; taken < 256; ++taken) {
        const note_scheduler::Event event = mScheduler->nextEvent(16 * n);
        if (event.key < 0)
            break;
        if (event.velocity <= 0) {
            arpRemoveHeldNote(event.voice);
            if (arp.heldCount == 0)
                gate = kReleasedGate;
            continue;
        }
        if (arp.heldCount == 0) {
            arp.octave = -1;
            arp.step = 0;
            tie = false;
            restart = true;
            due = 1.f;
        }
        arpAddHeldNote(event.key, event.velocity, event.voice, p.arpOrder == 0);
        // Inside the gate with room in the chord the note joins the sounding chord at once. Not
        // on a restart: the step that falls due in this call plays it, and a joined voice would
        // start the same note a second time.
        const KT_ArpStep step = arpStep(arp.step);
        if (restart || !(gate > arp.phase) || arp.sounding >= step.voices)
            continue;
        const int32_t key = event.key + step.transpose + arpOctaveShift(p);
        for (int32_t i = 0; i < mNumVoices; ++i) {
            const int32_t w = wrapIndex(io->mCurrentVoice + i, mNumVoices);
            voiceData& vd = mVoices[w];
            if (vd.playing.load(std::memory_order_relaxed) != 0 || vd.note.noteVelocity != 0)
                continue;
            arpAssignVoice(w, key, event.velocity);
            io->mCurrentVoice = w;
            ++arp.sounding;
            break;
        }
    }
}

int32_t KT_VoiceCircuit::arpMovePosition(int32_t control, int32_t loop, int32_t count)
{
    KT_StepArpState& arp = mShared.arp;
    int32_t& position = arp.notePosition;
    switch (control) {
    case 0: // next
        ++position;
        break;
    case 2: // first
        position = 0;
        break;
    case 3: // last
        position = count - 1;
        break;
    default: // same
        break;
    }
    position = std::max(position, 0);
    const int32_t span = loop <= 1 ? count : 2 * count - 2;
    if (position >= span) {
        position = 0;
        arp.octave = arp.octave + 1 >= kOctaveWrap ? 0 : arp.octave + 1;
    }
    int32_t index = position;
    switch (loop) {
    case 1: // B <--
        index = count - position - 1;
        break;
    case 2: // FB <->
        if (position >= count)
            index = 2 * count - position - 2;
        break;
    case 3: // BF >-<
        index = 2 * count - position - 2;
        if (index >= count)
            index = 2 * count - index - 2;
        break;
    default: // F -->
        break;
    }
    return wrapIndex(index, count);
}

void KT_VoiceCircuit::arpAdvanceStep(
    int32_t first, int32_t n, const KT_VoiceParams& p, bool restart, bool tie, KT_RenderIO* io)
{
    KT_StepArpState& arp = mShared.arp;
    if (restart) {
        arp.step = 0;
        updateKeyDownState(true);
    } else {
        ++arp.step;
        if (arp.step >= std::clamp(p.arpLoopLength, 1, kSteps))
            arp.step = 0;
    }
    const int32_t count = std::clamp(arp.heldCount, 0, 16);
    if (count == 0)
        return;
    const KT_ArpStep step = arpStep(arp.step);
    const int32_t firstEntry = arpMovePosition(step.control, std::clamp(p.arpLoop, 0, 3), count);

    const int32_t modRow = p.firstModRow + kSrcArpModulator;
    if (io->mModRows != nullptr && mNumModSources > kSrcArpModulator && p.firstModRow >= 0
        && modRow < io->mNumModBuffers) {
        float* row = io->mModRows + 16 * modRow;
        for (int32_t q = 4 * first; q < 4 * (first + n); ++q)
            row[q] = step.mod * 0.01f;
    }
    if (KT_VoiceParams* params = getParams())
        params->arpRunning = arp.step;

    const int32_t chord = std::min(count, step.voices);
    int32_t start = io->mCurrentVoice + 1;
    if (tie && !restart)
        start -= std::min(arp.sounding, chord); // a tied step reuses the voices it sounds on
    const int32_t shift = arpOctaveShift(p);
    for (int32_t i = 0; i < chord; ++i) {
        const int32_t w = wrapIndex(start + i, mNumVoices);
        const KT_ArpHeldNote& entry = arp.held[(firstEntry + i) % count];
        arpAssignVoice(w, shift + entry.key + step.transpose, entry.velocity);
        io->mCurrentVoice = w;
    }
    arp.sounding = chord;

    const int32_t beyond
        = step.voices == 0 ? mNumVoices - 6 : (step.voices == 1 ? (mNumVoices - 6) / 2 : 0);
    for (int32_t j = 1; j <= beyond; ++j) {
        const int32_t w = wrapIndex(io->mCurrentVoice + j, mNumVoices);
        if (mVoices[w].playing.load(std::memory_order_relaxed) != 0)
            sendTrigger(w, 2, 0.f, mVoices[w].pitch1, io);
    }
}

void KT_VoiceCircuit::arpStartNote(
    int32_t voice, float pitch, float glided, bool tie, bool sounding, KT_RenderIO* io)
{
    voiceData& vd = mVoices[voice];
    const KT_VoiceParams* p = getParams();
    vd.pitch1 = pitch;
    vd.pitch2 = pitch;
    vd.velocity = float(vd.note.noteVelocity) / 127.f;
    vd.pressure = mShared.keyPressure[clampKey(vd.note.key1)];
    vd.gateLevel = 1.f;
    vd.gateStep = 0.f;
    vd.fastGateChunks = voiceData::kNoFade;
    vd.channel = vd.note.channel;

    mShared.alternate = -mShared.alternate;
    vd.alternate = mShared.alternate;
    vd.random = 2.f * KT_RandomSequence::drawSharedUnit() - 1.f;
    const int32_t voicing = p != nullptr ? p->voicing : 1;
    vd.stackValue = voicing < 2 ? 1.f : 1.f - float(vd.stackIndex) * 2.f / float(voicing - 1);

    const bool glide
        = p != nullptr && (p->glide > 0.f || p->glide2 > 0.f) && (tie || p->arpGlide == 0);
    if (glide) {
        const float start = glided + (pitch - glided) * (1.f - p->glideRange * 0.01f);
        vd.glideStart1 = start;
        vd.glideStart2 = start;
        vd.glideProgress1 = 0.f;
        vd.glideProgress2 = 0.f;
    } else {
        vd.glideStart1 = pitch;
        vd.glideStart2 = pitch;
        vd.glideProgress1 = 1.f;
        vd.glideProgress2 = 1.f;
    }

    if (!(tie && sounding)) {
        if (io->mTriggerChainHead != nullptr)
            sendTrigger(voice, 1, vd.velocity, vd.pitch1, io);
        else if (!sounding)
            KT_RTLog::postLimited(gNoTriggerLog, "WTF?");
    }
    vd.playing.store(1, std::memory_order_relaxed);
    vd.gate = 1;
    vd.sinceGateOff = 0;
    vd.chunksTillnextEvent = voiceData::kNoEvent;
}

void KT_VoiceCircuit::arpVoiceEvent(int32_t voice, int32_t first, int32_t n, int32_t c,
    float glided, bool tie, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    voiceData& vd = mVoices[voice];
    if (c > 0 && vd.playing.load(std::memory_order_relaxed) != 0)
        renderVoice(first, c, frame, io, false);

    const float pitch = float(vd.note.key1) + driftOffset(voice);
    const float velocity = float(vd.note.noteVelocity) / 127.f;
    const bool sounding = vd.playing.load(std::memory_order_relaxed) != 0;
    if (vd.note.noteVelocity < 1) {
        if (sounding) {
            vd.gateStep = kReleaseStep;
            vd.fastGateChunks = kReleaseChunks;
            vd.gate = 0;
            vd.sinceGateOff = 1;
            sendTrigger(voice, 0, 0.f, vd.pitch1, io);
        }
        vd.chunksTillnextEvent = voiceData::kNoEvent;
    } else if (sounding && !tie) {
        // A new note on a voice that still sounds: fade it out first, start after the fade.
        vd.playing.store(2, std::memory_order_relaxed);
        if (vd.fastGateChunks >= voiceData::kNoFade) {
            vd.gateStep = kRetriggerStep;
            vd.fastGateChunks = kRetriggerChunks;
        }
        vd.gate = 0;
        sendTrigger(voice, 2, velocity, pitch, io);
        vd.chunksTillnextEvent = c + n + kRetriggerDelay;
    } else {
        arpStartNote(voice, pitch, glided, tie, sounding, io);
    }

    if (c < n && vd.playing.load(std::memory_order_relaxed) != 0)
        renderVoice(first + c, n - c, frame, io, false);
}

void KT_VoiceCircuit::processArpeggiator(
    int32_t first, int32_t n, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    KT_VoiceParams* params = getParams();
    if (params == nullptr || frame == nullptr || io == nullptr || !mScheduler || mNumVoices < 1
        || first < 0 || n < 1 || first + n > 4)
        return;
    KT_VoiceParams& p = *params;
    KT_StepArpState& arp = mShared.arp;
    if (arp.step < 0 || arp.step >= kSteps)
        arp.step = 0;
    if (!std::isfinite(arp.phase) || arp.phase < 0.f)
        arp.phase = 0.f;
    arp.heldCount = std::clamp(arp.heldCount, 0, 16);
    if (io->mCurrentVoice < 0 || io->mCurrentVoice >= mNumVoices)
        io->mCurrentVoice = 0;

    // The voices add into the bus rows, as in the other modes.
    if (io->mAudioRows != nullptr) {
        for (int32_t r = 0; r < io->mNumBuses; ++r)
            std::memset(io->mAudioRows + 64 * r + 16 * first, 0, sizeof(float) * size_t(16 * n));
    }

    const KT_ArpStep current = arpStep(arp.step);
    bool tie = current.gate == kTieGate;
    float gate = arpGateLength(current.gate);
    const voiceData& cv = mVoices[io->mCurrentVoice];
    const float glided = cv.glideStart1 + (cv.pitch1 - cv.glideStart1) * cv.glideProgress1;
    double advance = 0.0;
    if (io->mSampleRate > 0.f && std::isfinite(io->mTempo) && io->mTempo > 0.0) {
        advance = 16.0 * n / double(io->mSampleRate) * io->mTempo / 60.0
            * double(arpStepsPerQuarter(p.arpSync)) / double(current.duration);
        if (!std::isfinite(advance))
            advance = 0.0;
    }
    float due = arp.phase + float(advance);

    bool restart = false;
    arpTakeEvents(n, p, restart, tie, gate, due, io);

    if (gate < due || arp.heldCount == 0) {
        for (int32_t v = 0; v < mNumVoices; ++v) {
            voiceData& vd = mVoices[v];
            if (vd.playing.load(std::memory_order_relaxed) != 0 && vd.note.noteVelocity > 0) {
                vd.note.noteVelocity = 0;
                vd.chunksTillnextEvent = 0;
            }
        }
    }

    if (due >= 1.f) {
        due -= 1.f;
        // At most one step per call: steps shorter than a call must not pile up in the phase.
        if (due >= 1.f)
            due -= std::floor(due);
        arpAdvanceStep(first, n, p, restart, tie, io);
    }
    arp.phase = due;

    // Every voice in index order, the current voice last.
    const int32_t last = io->mCurrentVoice;
    for (int32_t k = 0; k < mNumVoices; ++k) {
        const int32_t v = k == mNumVoices - 1 ? last : (k < last ? k : k + 1);
        voiceData& vd = mVoices[v];
        KT_ProcessFrame voiceFrame = *frame;
        voiceFrame.voiceIndex = uint8_t(v);
        const int32_t c = std::max(vd.chunksTillnextEvent, 0);
        if (c < n)
            arpVoiceEvent(v, first, n, c, glided, tie, &voiceFrame, io);
        else if (vd.playing.load(std::memory_order_relaxed) != 0)
            renderVoice(first, n, &voiceFrame, io, false);
        if (vd.chunksTillnextEvent < voiceData::kNoEventThreshold)
            vd.chunksTillnextEvent -= n;
    }
    applyPendingSilence();
    advanceSwitchRamps(n);
}
