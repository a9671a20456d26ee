// MIDI input of the voice circuit (its link of the MIDI chain: notes, controllers, pressure,
// sustain, all notes off) and the trigger chain's key-down state it reports to other modules.

#include "KantilFrame/Voices/KT_VoiceCircuit.h"

#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Base/KT_Relaxed.h"
#include "KantilFrame/Voices/KT_NoteScheduler.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace {

/** A channel's counted sustained releases of one key are never more than the ring holds. */
constexpr int32_t kMaxSustainedReleases = KT_VoiceCircuit::kHeldNotes;

/** Drop causes reported once each. */
enum : uint32_t {
    kDropChannel = 0x1,
    kDropKey = 0x2,
    kDropNonFinite = 0x4,
    kDropKeyZero = 0x8,
};

/** One line per timer tick at most, however many notes arrive in that mode. */
KT_RTLog::Limiter gNeitherModeLog;

/** An event time in frames as an int (far-future stamps stay far in the future). */
int32_t eventTime(uint32_t timestamp)
{
    return timestamp > uint32_t(INT32_MAX) ? INT32_MAX : int32_t(timestamp);
}

} // namespace

// ---- MIDI input -------------------------------------------------------------------------------

void KT_VoiceCircuit::reportDrop(uint32_t cause, const char* format, int32_t value)
{
    // At most one line per cause: a flood of bad events must not flood the log.
    if ((mDropReported & cause) != 0)
        return;
    mDropReported |= cause;
    KT_RTLog::post(format, int(value));
}

void KT_VoiceCircuit::receiveMidiEvent(
    int32_t type, int32_t id, float field1, float field2, uint32_t timestamp)
{
    switch (type) {
    case KT_EVENT_Note:
    case KT_EVENT_PitchBend:
    case KT_EVENT_ModWheel:
    case KT_EVENT_Pressure:
    case KT_EVENT_AllNotesOff:
    case KT_EVENT_Sustain:
    case KT_EVENT_ControlA:
    case KT_EVENT_ControlB:
        break;
    default:
        return;
    }
    if (id < 0 || id >= kNumChannels) {
        reportDrop(kDropChannel, "ALERT! KT_VoiceCircuit dropped an event on channel %d", id);
        return;
    }
    if (!std::isfinite(field1) || !std::isfinite(field2)) {
        reportDrop(kDropNonFinite,
            "ALERT! KT_VoiceCircuit dropped an event of type %d with a "
            "value that is not a number",
            type);
        return;
    }
    const int32_t time = eventTime(timestamp);
    KT_VoiceChannelState& channel = mChannels[id];
    switch (type) {
    case KT_EVENT_Note:
        receiveNote(id, field1, field2, time);
        break;
    case KT_EVENT_PitchBend:
        channel.controllers[1] = field2;
        // The wheels are meters: a host thread reads them beside the render.
        KT_Relaxed::store(mWheels[3], field2 * 100.f);
        break;
    case KT_EVENT_ModWheel:
        channel.controllers[0] = field2;
        KT_Relaxed::store(mWheels[1], field2 * 100.f);
        break;
    case KT_EVENT_Pressure:
        mShared.lastPressure = field2;
        if (field1 < 0.f) {
            std::fill(std::begin(mShared.keyPressure), std::end(mShared.keyPressure), field2);
            std::fill(std::begin(channel.pressure), std::end(channel.pressure), field2);
        } else {
            const int32_t key = int32_t(std::clamp(field1, 0.f, 127.f));
            mShared.keyPressure[key] = field2;
            channel.pressure[key] = field2;
        }
        break;
    case KT_EVENT_AllNotesOff:
        allNotesOff(id, timestamp);
        break;
    case KT_EVENT_Sustain:
        sustainChanged(id, field2, timestamp);
        break;
    case KT_EVENT_ControlA:
        channel.controllers[2] = field2;
        break;
    case KT_EVENT_ControlB:
        channel.controllers[3] = field2;
        break;
    default:
        break;
    }
}

void KT_VoiceCircuit::receiveNote(int32_t channel, float note, float velocity, int32_t time)
{
    const float rounded = std::floor(note + 0.5f);
    if (rounded == 0.f) {
        reportDrop(kDropKeyZero, "Note zero zero", 0);
        return;
    }
    if (rounded < 0.f || rounded > 127.f) {
        reportDrop(kDropKey, "ALERT! KT_VoiceCircuit dropped the note %d (keys are 0..127)",
            int32_t(std::clamp(rounded, -1e9f, 1e9f)));
        return;
    }
    const int32_t key = int32_t(rounded);
    // Only the integer part of the velocity makes a note on; the rest is a note off.
    const bool on = velocity >= 1.f;
    const float onVelocity = on ? std::min(velocity, 127.f) : 0.f;
    KT_VoiceChannelState& state = mChannels[channel];
    if (on) {
        pushHeldNote(channel, note, onVelocity);
    } else if (state.sustain != 0) {
        state.sustainedReleases[key] = std::min(state.sustainedReleases[key] + 1, INT32_MAX - 1);
        return;
    } else {
        removeHeldNote(channel, note);
    }
    updateKeyPressedBits();
    if (isPolyphonicMode() || isMonophonicMode()) {
        noteEvent(channel, note, onVelocity, time);
    } else {
        const int32_t mode = voiceMode();
        KT_RTLog::postLimited(gNeitherModeLog, "neither mono nor poly %d", int(mode));
        mScheduler->putEvent(key, int32_t(onVelocity), time);
    }
    compactHeldNotes();
}

void KT_VoiceCircuit::sustainChanged(int32_t channel, float value, uint32_t timestamp)
{
    mScheduler->setPedal(value != 0.f ? 1 : 0);
    mShared.sustain = int32_t(std::clamp(value, -1e9f, 1e9f));
    KT_VoiceChannelState& state = mChannels[channel];
    if (value != 0.f) {
        state.sustain = 1;
        return;
    }
    state.sustain = 0;
    for (int32_t key = 0; key < 128; ++key) {
        const int32_t count = std::min(state.sustainedReleases[key], kMaxSustainedReleases);
        state.sustainedReleases[key] = 0;
        for (int32_t i = 0; i < count; ++i)
            receiveMidiEvent(KT_EVENT_Note, channel, float(key), 0.f, timestamp);
    }
}

void KT_VoiceCircuit::allNotesOff(int32_t channel, uint32_t timestamp)
{
    auto noteOff
        = [&](float note) { receiveMidiEvent(KT_EVENT_Note, channel, note, 0.f, timestamp); };
    auto soundingOn = [&](const voiceData& d) {
        return d.gate != 0 && d.note.noteVelocity > 0
            && d.playing.load(std::memory_order_relaxed) == 1;
    };
    for (int32_t v = 0; v < mNumVoices; ++v) {
        const voiceData& d = mVoices[v];
        if (d.channel != channel || !soundingOn(d))
            continue;
        const float pitch1 = d.pitch1;
        const float pitch2 = d.pitch2;
        noteOff(pitch1);
        if (pitch2 != pitch1)
            noteOff(pitch2);
    }
    for (int32_t v = 0; v < mNumVoices; ++v) {
        const voiceData& d = mVoices[v];
        if (d.note.channel != channel || (d.state != voiceData::triggered && !soundingOn(d)))
            continue;
        const float note1 = d.note.note1;
        const float note2 = d.note.note2;
        noteOff(note1);
        if (note2 != note1)
            noteOff(note2);
    }
    // The note offs below change the ring (release, compaction): collect the notes first.
    float held[kHeldNotes];
    int32_t numHeld = 0;
    for (const KT_HeldNote& entry : mHeld) {
        if (entry.velocity != 0.f && entry.channel == channel)
            held[numHeld++] = entry.note;
    }
    for (int32_t i = 0; i < numHeld; ++i)
        noteOff(held[i]);

    int32_t sounding[128];
    for (int32_t key = 0; key < 128; ++key)
        sounding[key] = mScheduler->getSoundCount(key);
    receiveMidiEvent(KT_EVENT_Sustain, channel, 0.f, 0.f, timestamp);
    for (int32_t key = 0; key < 128; ++key) {
        for (int32_t i = 0; i < sounding[key]; ++i)
            noteOff(float(key));
    }
    mShared.sustain = 0;
    std::fill(std::begin(mShared.keyDown), std::end(mShared.keyDown), uint8_t(0));
    updateKeyPressedBits();
}

// ---- trigger chain and key-down state ---------------------------------------------------------

int32_t KT_VoiceCircuit::voiceEvent(
    int32_t& voice, int32_t& kind, float& value, float& value2, KT_RenderIO* io)
{
    if (voice < 0 || voice >= mNumVoices)
        return 0;
    if (voiceMode() == kArpeggiator && !mReducedSet)
        return 0;
    std::atomic_ref<uint32_t> bits(mActivityBits);
    const uint32_t bit = uint32_t(1) << voice;
    if (kind == 1 || kind == 3) {
        bits.fetch_or(bit, std::memory_order_relaxed);
        updateKeyDownState(true);
    } else {
        bits.fetch_and(~bit, std::memory_order_relaxed);
        updateKeyDownState(false);
    }
    return 0;
}

void KT_VoiceCircuit::updateKeyDownState(bool down)
{
    if (mHeldKeyFlag != 0)
        return;
    if (down) {
        if (mShared.heldFlag == 0) {
            mShared.heldFlag = 1;
            sendMessage(0, KT_MSG_FirstKeyDown, 0, nullptr);
        }
        return;
    }
    for (int32_t v = 0; v < mNumVoices; ++v) {
        const voiceData& d = mVoices[v];
        if (d.playing.load(std::memory_order_relaxed) == 1 && d.note.noteVelocity > 0)
            return;
    }
    if (mShared.heldFlag != 0) {
        mShared.heldFlag = 0;
        sendMessage(0, KT_MSG_LastKeyUp, 0, nullptr);
    }
}

void KT_VoiceCircuit::sendTrigger(
    int32_t voice, int32_t kind, float value, float value2, KT_RenderIO* io)
{
    if (voice < 0 || voice >= mNumVoices)
        return;
    int32_t v = voice;
    int32_t k = kind;
    float a = value;
    float b = value2;
    runTriggerChain(v, k, a, b, io);
}
