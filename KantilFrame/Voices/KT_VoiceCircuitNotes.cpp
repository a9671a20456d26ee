// Note on and note off of the voice circuit: voice counts and clusters, the candidate tables,
// free and monophonic voice search, stealing for the polyphony limit, note priority and the
// held-note ring. Everything here runs on the audio thread, inside the render call (or under the
// render lock from the thread that changes parameters); nothing allocates.

#include "KantilFrame/Voices/KT_VoiceCircuit.h"

#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Voices/KT_NoteScheduler.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace {

/** The order in which `findFreeVoice` looks for the oldest voice of a state. */
constexpr int32_t kFreeSearchOrder[7] = { voiceData::idle, voiceData::fastReleasing,
    voiceData::scheduleFastRelease, voiceData::releasing, voiceData::scheduleRelease,
    voiceData::active, voiceData::triggered };

// The voice search runs for every note on the audio thread: its alerts go through the
// real-time log, one line per timer tick at most.
KT_RTLog::Limiter gTriggeredLog;
KT_RTLog::Limiter gNoReleaseCandidateLog;

/** Pending releases come at least this many sub-blocks after the start. */
constexpr int32_t kMinPendingRelease = 4;
/** A voice whose next event is this far away has none in sight. */
constexpr int32_t kFarEvent = 0x10000;

int32_t keyOf(float note)
{
    return std::clamp(int32_t(std::floor(std::clamp(note, -1.f, 128.f) + 0.5f)), 0, 127);
}

bool isLive(const KT_HeldNote& entry)
{
    return entry.velocity != 0.f;
}

int32_t previous(int32_t position)
{
    return (position + KT_VoiceCircuit::kHeldNotes - 1) % KT_VoiceCircuit::kHeldNotes;
}

} // namespace

// ---- modes and voice counts -------------------------------------------------------------------

bool KT_VoiceCircuit::isMonophonicMode()
{
    const int32_t mode = voiceMode();
    return mode == kMono || mode == kLegato || mode == kDuo;
}

bool KT_VoiceCircuit::isPolyphonicMode()
{
    const int32_t mode = voiceMode();
    return mode == kPoly || mode == kUnison || mode == kPoly2;
}

int32_t KT_VoiceCircuit::getVoiceCount()
{
    return countOfVoices();
}

int32_t KT_VoiceCircuit::getVoicesPerCluster()
{
    return std::max(1, std::min({ mNumVoices, std::max(2, countOfVoices()), voicing() }));
}

int32_t KT_VoiceCircuit::getMaxSoundingClusters()
{
    return std::max(1, std::min(mNumVoices, std::max(2, countOfVoices())) / voicing());
}

int32_t KT_VoiceCircuit::getMaxVoiceClusters()
{
    if (continuousEnvOn())
        return getMaxSoundingClusters();
    const int32_t clusters = mNumVoices / voicing();
    if (clusters >= 1)
        return clusters;
    if (!mClusterAlertReported) {
        mClusterAlertReported = true;
        KT_RTLog::post("ALERT: KT_VoiceCircuit::getMaxVoiceClusters() k < 1 - %d / %d",
            int(mNumVoices), int(voicing()));
    }
    // One cluster still fits: a cluster is never longer than the voices there are.
    return 1;
}

void KT_VoiceCircuit::clearUpdateFlag()
{
    mUpdateFlag = 0;
}

// ---- candidates -------------------------------------------------------------------------------

void KT_VoiceCircuit::updateCandidates()
{
    KT_VoiceCandidates& c = mCandidates;
    for (int32_t s = 0; s < 7; ++s) {
        c.oldestIndex[s] = -1;
        c.oldestAge[s] = 0;
        c.newestIndex[s] = -1;
        c.newestAge[s] = 0;
        c.heads[s] = 0;
    }
    const int32_t size = getVoicesPerCluster();
    const int32_t clusters = getMaxVoiceClusters();
    for (int32_t k = 0; k < clusters; ++k) {
        const int32_t head = k * size;
        if (head >= mNumVoices)
            break;
        const voiceData& d = mVoices[head];
        const int32_t s = d.state;
        if (s < 0 || s > 6)
            continue;
        ++c.heads[s];
        if (c.oldestIndex[s] < 0 || d.age < c.oldestAge[s]) {
            c.oldestIndex[s] = head;
            c.oldestAge[s] = d.age;
        }
        if (c.newestIndex[s] < 0 || d.age > c.newestAge[s]) {
            c.newestIndex[s] = head;
            c.newestAge[s] = d.age;
        }
    }
}

int32_t KT_VoiceCircuit::findFreeVoice()
{
    updateCandidates();
    for (const int32_t s : kFreeSearchOrder) {
        const int32_t v = mCandidates.oldestIndex[s];
        if (v < 0)
            continue;
        if (s == voiceData::triggered)
            KT_RTLog::postLimited(gTriggeredLog, "found triggered");
        return v;
    }
    return -1;
}

bool KT_VoiceCircuit::isSoundingNote(const voiceData& d, int32_t channel) const
{
    return d.channel == channel && d.gate != 0 && d.note.noteVelocity > 0
        && d.playing.load(std::memory_order_relaxed) == 1;
}

int32_t KT_VoiceCircuit::findMonoVoice(int32_t channel)
{
    if (channel < 0 || channel >= kNumChannels)
        return -1;
    updateCandidates();
    const int32_t mode = voiceMode();
    const int32_t fading = mCandidates.newestIndex[voiceData::scheduleFastRelease];
    if (mode == kLegato || mode == kDuo) {
        if (mMonoVoice[channel] >= 0 && mMonoVoice[channel] < mNumVoices)
            return mMonoVoice[channel];
        if (fading >= 0) {
            voiceData& d = mVoices[fading];
            if (d.legato != 0)
                return fading;
            if (isSoundingNote(d, channel)) {
                mMonoVoice[channel] = fading;
                const int32_t size = getVoicesPerCluster();
                for (int32_t i = 0; i < size && fading + i < mNumVoices; ++i)
                    mVoices[fading + i].legato = 1;
                return fading;
            }
        }
    }
    if (!continuousEnvOn())
        return -1;
    if (fading >= 0 && mVoices[fading].channel == channel)
        return fading;
    return mCandidates.newestIndex[voiceData::idle];
}

// ---- note events ------------------------------------------------------------------------------

void KT_VoiceCircuit::noteEvent(int32_t channel, float note, float velocity, int32_t time)
{
    if (channel < 0 || channel >= kNumChannels || !std::isfinite(note) || !std::isfinite(velocity))
        return;
    const int32_t subBlock = std::max(time, 0) / 16;
    if (velocity > 0.f)
        noteOn(channel, note, velocity, subBlock);
    else
        noteOff(channel, note, subBlock, time);
}

void KT_VoiceCircuit::noteOn(int32_t channel, float note, float velocity, int32_t subBlock)
{
    ++mAgeCounter;
    const int32_t size = getVoicesPerCluster();
    const int32_t mode = voiceMode();
    const bool legatoMode = mode == kLegato || mode == kDuo;
    const int32_t priority = notePriority();

    if (isMonophonicMode()) {
        if ((mode == kMono || mode == kLegato) && priority != kPriorityLast) {
            const int32_t p = getPriorityNote(channel);
            if (p >= 0) {
                const float held = mHeld[p].note;
                if ((priority == kPriorityHighest && held > note)
                    || (priority == kPriorityLowest && note > held))
                    return;
            }
        }
        if (legatoMode) {
            // The sounding note pressed again: counted, so that one release keeps it.
            for (int32_t v = 0; v < mNumVoices; ++v) {
                voiceData& d = mVoices[v];
                if (d.note.clusterIndex != 0 || !isSoundingNote(d, channel)
                    || (d.note.note1 != note && d.note.note2 != note))
                    continue;
                if (d.pendingRelease != 0)
                    d.pendingRelease = 0;
                else
                    ++d.repressCount;
                return;
            }
        }
        for (int32_t v = 0; v < mNumVoices; ++v) {
            voiceData& d = mVoices[v];
            if (d.note.channel != channel)
                continue;
            if (d.state == voiceData::triggered && d.legato == 0) {
                d.state = voiceData::idle;
                d.playing.store(0, std::memory_order_relaxed);
                d.chunksTillnextEvent = voiceData::kNoEvent;
                continue;
            }
            if (d.state == voiceData::scheduleFastRelease || d.state == voiceData::fastReleasing) {
                d.chunksTillnextEvent = voiceData::kNoEvent;
                continue;
            }
            if (d.state == voiceData::idle)
                continue;
            const uint32_t s = stamp();
            if (d.playing.load(std::memory_order_relaxed) == 0) {
                // A silent voice has nothing to fade: it is free at once.
                d.state = voiceData::idle;
                d.chunksTillnextEvent = voiceData::kNoEvent;
            } else {
                d.state = voiceData::scheduleFastRelease;
                d.playing.store(1, std::memory_order_relaxed);
                d.chunksTillnextEvent = subBlock;
            }
            if (s != 0)
                d.age = s;
            if (!legatoMode)
                d.legato = 0;
        }
    }

    float pitch1 = note;
    float pitch2 = note;
    if (isMonophonicMode()) {
        float lowest = 0.f;
        float highest = 0.f;
        const bool found = getHeldNoteRange(channel, lowest, highest);
        if (found && mode == kDuo) {
            pitch1 = pitch2 = lowest;
        } else if (found && (mode == kMono || mode == kLegato)) {
            if (priority == kPriorityHighest)
                pitch1 = pitch2 = highest;
            else if (priority == kPriorityLowest)
                pitch1 = pitch2 = lowest;
        }
    }

    int32_t v = findFreeVoice();
    if (mode == kPoly2) {
        // The most recently released voice plays again.
        if (mCandidates.newestIndex[voiceData::scheduleRelease] >= 0)
            v = mCandidates.newestIndex[voiceData::scheduleRelease];
        else if (mCandidates.newestIndex[voiceData::releasing] >= 0)
            v = mCandidates.newestIndex[voiceData::releasing];
    }
    if (!legatoMode && v >= 0) {
        for (int32_t i = 0; i < size && v + i < mNumVoices; ++i)
            mVoices[v + i].legato = 0;
    }
    if (isMonophonicMode()) {
        const int32_t mono = findMonoVoice(channel);
        if (mono >= 0)
            v = mono;
    }
    if (v < 0)
        return;

    const int32_t noteVelocity = std::clamp(int32_t(velocity), 1, 127);
    for (int32_t i = 0; i < size && v + i < mNumVoices; ++i) {
        const int32_t w = v + i;
        voiceData& d = mVoices[w];
        d.age = stamp();
        d.pendingRelease = 0;
        d.chunksTillnextEvent = subBlock;
        d.state = voiceData::triggered;
        d.note.channel = channel;
        d.note.clusterIndex = i;
        d.note.note1 = pitch1;
        d.note.note2 = pitch2;
        d.note.key1 = keyOf(pitch1);
        d.note.key2 = keyOf(pitch2);
        d.note.noteVelocity = noteVelocity;
        // The newest voice renders last.
        if (mSetupContext != nullptr)
            mSetupContext->mCurrentVoice = w;
    }
    releaseOldest();
}

void KT_VoiceCircuit::noteOff(int32_t channel, float note, int32_t subBlock, int32_t time)
{
    const int32_t mode = voiceMode();
    const bool legatoMode = mode == kLegato || mode == kDuo;
    auto matches = [&](const voiceData& d) {
        return d.note.channel == channel && d.note.clusterIndex == 0
            && (d.note.note1 == note || d.note.note2 == note);
    };
    if (legatoMode) {
        for (int32_t v = 0; v < mNumVoices; ++v) {
            voiceData& d = mVoices[v];
            if (matches(d) && isSoundingNote(d, channel) && d.repressCount > 0) {
                --d.repressCount;
                return;
            }
        }
    }
    updateCandidates();
    if (isMonophonicMode() && monoNoteOff(channel, note, time))
        return;
    for (int32_t v = 0; v < mNumVoices; ++v) {
        voiceData& d = mVoices[v];
        if (matches(d) && d.state == voiceData::scheduleFastRelease && d.note.noteVelocity > 0) {
            d.note.noteVelocity = 0;
            return;
        }
    }
    int32_t firstActive = -1;
    int32_t lastTriggered = -1;
    for (int32_t v = 0; v < mNumVoices; ++v) {
        const voiceData& d = mVoices[v];
        if (!matches(d))
            continue;
        if (d.state == voiceData::active && firstActive < 0)
            firstActive = v;
        else if (d.state == voiceData::triggered)
            lastTriggered = v;
    }
    const int32_t head = firstActive >= 0 ? firstActive : lastTriggered;
    if (head < 0)
        return;
    const int32_t size = getVoicesPerCluster();
    for (int32_t i = 0; i < size && head + i < mNumVoices; ++i)
        releaseVoice(head + i, subBlock, stamp());
}

void KT_VoiceCircuit::releaseVoice(int32_t voice, int32_t subBlock, uint32_t stampValue)
{
    voiceData& d = mVoices[voice];
    if (d.state == voiceData::triggered) {
        // Not started yet: it starts and is released a little later.
        const int64_t gap = int64_t(subBlock) - int64_t(d.chunksTillnextEvent);
        d.pendingRelease = 1;
        d.pendingReleaseDelay = int32_t(std::clamp<int64_t>(gap, kMinPendingRelease, kFarEvent));
        return;
    }
    d.age = stampValue;
    d.pendingRelease = 0;
    d.pendingReleaseDelay = 0;
    d.state = voiceData::scheduleRelease;
    d.note.noteVelocity = 0;
    d.chunksTillnextEvent = subBlock;
}

bool KT_VoiceCircuit::monoNoteOff(int32_t channel, float note, int32_t time)
{
    if (channel < 0 || channel >= kNumChannels)
        return false;
    bool sounding = false;
    for (int32_t v = 0; v < mNumVoices && !sounding; ++v) {
        const voiceData& d = mVoices[v];
        sounding = d.note.clusterIndex == 0 && d.note.channel == channel
            && (d.state == voiceData::triggered || d.state == voiceData::active)
            && (d.note.note1 == note || d.note.note2 == note);
    }
    if (!sounding)
        return false;
    const int32_t priority = voiceMode() == kDuo ? kPriorityLowest : notePriority();
    int32_t entry = -1;
    if (priority == kPriorityLowest || priority == kPriorityHighest) {
        entry = getPriorityNote(channel);
    } else {
        int32_t position = mHeldWrite;
        for (int32_t step = 0; step < kHeldNotes; ++step) {
            const KT_HeldNote& e = mHeld[position];
            if (isLive(e) && e.channel == channel && e.note != note) {
                entry = position;
                break;
            }
            position = previous(position);
        }
    }
    if (entry < 0)
        return false;
    // The note falls back to the held one: it leaves the ring and comes back as a new note on top.
    const float heldNote = mHeld[entry].note;
    const float heldVelocity = mHeld[entry].velocity;
    releaseHeldNote(entry);
    receiveMidiEvent(KT_EVENT_Note, channel, heldNote, heldVelocity, uint32_t(std::max(time, 0)));
    return true;
}

void KT_VoiceCircuit::releaseOldest()
{
    const int32_t size = getVoicesPerCluster();
    const int32_t limit = getMaxSoundingClusters();
    if (limit >= getMaxVoiceClusters())
        return;
    updateCandidates();
    auto busy = [this]() {
        const KT_VoiceCandidates& c = mCandidates;
        return c.heads[voiceData::triggered] + c.heads[voiceData::active]
            + c.heads[voiceData::scheduleRelease] + c.heads[voiceData::releasing];
    };
    // Each pass takes one cluster out of the busy states, so the loop ends.
    for (int32_t pass = 0; pass <= mNumVoices && busy() > limit; ++pass) {
        int32_t v = -1;
        for (const int32_t s : { int32_t(voiceData::releasing), int32_t(voiceData::scheduleRelease),
                 int32_t(voiceData::active), int32_t(voiceData::triggered) }) {
            if (mCandidates.oldestIndex[s] >= 0) {
                v = mCandidates.oldestIndex[s];
                break;
            }
        }
        if (v < 0) {
            if (gNoReleaseCandidateLog.allow()) {
                KT_RTLog::post("KT_VoiceCircuit::releaseOldest() can't find a voice to fastGate ");
                KT_RTLog::post("ALERT! void KT_VoiceCircuit::fastReleaseOldest() can't find "
                               "release candidate");
            }
            break;
        }
        for (int32_t i = 0; i < size && v + i < mNumVoices; ++i) {
            voiceData& d = mVoices[v + i];
            const uint32_t s = stamp();
            if (d.playing.load(std::memory_order_relaxed) != 0) {
                d.state = voiceData::scheduleFastRelease;
            } else {
                d.state = voiceData::idle;
                d.chunksTillnextEvent = voiceData::kNoEvent;
            }
            if (s != 0)
                d.age = s;
        }
        updateCandidates();
    }
}

void KT_VoiceCircuit::releaseIfKeyUp(int32_t voice)
{
    if (voice < 0 || voice >= mNumVoices)
        return;
    voiceData& d = mVoices[voice];
    const int32_t key = std::clamp(d.note.key1, 0, 127);
    if (isPolyphonicMode() || isMonophonicMode()) {
        if (d.playing.load(std::memory_order_relaxed) != 1 || d.gate == 0
            || mShared.keyDown[key] != 0 || d.chunksTillnextEvent < kFarEvent)
            return;
        // The key is up but the voice still holds its gate: its note off got lost.
        releaseVoice(voice, 0, stamp());
        return;
    }
    if (voiceMode() != kArpeggiator)
        return;
    if (mScheduler->getPedalMode() == 1 || mScheduler->getSoundCount(key) > 0 || d.gate == 0)
        return;
    d.gateStep = 1.f / 448.f;
    d.fastGateChunks = 111;
    sendTrigger(voice, 0, 0.f, d.pitch1, mSetupContext);
    d.gate = 0;
    d.sinceGateOff = 1;
}

// ---- held-note ring ---------------------------------------------------------------------------

void KT_VoiceCircuit::pushHeldNote(int32_t channel, float note, float velocity)
{
    mHeldWrite = (mHeldWrite + 1) % kHeldNotes;
    // A full ring overwrites its oldest note: that key is no longer counted as down.
    if (isLive(mHeld[mHeldWrite]))
        releaseHeldNote(mHeldWrite);
    mHeld[mHeldWrite] = KT_HeldNote { channel, note, velocity };
    uint8_t& down = mShared.keyDown[keyOf(note)];
    if (down < 255)
        ++down;
}

int32_t KT_VoiceCircuit::removeHeldNote(int32_t channel, float note)
{
    const int32_t key = keyOf(note);
    int32_t position = mHeldWrite;
    for (int32_t step = 0; step < kHeldNotes; ++step) {
        KT_HeldNote& entry = mHeld[position];
        if (isLive(entry) && entry.channel == channel && entry.note == note) {
            entry.velocity = 0.f;
            if (mShared.keyDown[key] > 0)
                --mShared.keyDown[key];
            break;
        }
        position = previous(position);
    }
    return mShared.keyDown[key];
}

void KT_VoiceCircuit::releaseHeldNote(int32_t entry)
{
    if (entry < 0 || entry >= kHeldNotes)
        return;
    KT_HeldNote& held = mHeld[entry];
    held.velocity = 0.f;
    const int32_t key = keyOf(held.note);
    if (mShared.keyDown[key] > 0)
        --mShared.keyDown[key];
}

void KT_VoiceCircuit::compactHeldNotes()
{
    int32_t steps = 0;
    int32_t hole = mHeldWrite;
    while (steps < kHeldNotes && isLive(mHeld[hole])) {
        hole = previous(hole);
        ++steps;
    }
    if (steps >= kHeldNotes)
        return;
    int32_t source = previous(hole);
    ++steps;
    while (steps < kHeldNotes && !isLive(mHeld[source])) {
        source = previous(source);
        ++steps;
    }
    if (steps >= kHeldNotes || source == hole)
        return;
    mHeld[hole] = mHeld[source];
    mHeld[source].velocity = 0.f;
}

int32_t KT_VoiceCircuit::getPriorityNote(int32_t channel)
{
    const int32_t priority = voiceMode() == kDuo ? kPriorityLowest : notePriority();
    int32_t best = -1;
    int32_t position = mHeldWrite;
    for (int32_t step = 0; step < kHeldNotes; ++step) {
        const KT_HeldNote& e = mHeld[position];
        if (isLive(e) && e.channel == channel) {
            if (priority == kPriorityLast)
                return position;
            // Walking from the most recent entry: on equal notes the more recent one stays.
            if (best < 0 || (priority == kPriorityLowest && e.note < mHeld[best].note)
                || (priority == kPriorityHighest && e.note > mHeld[best].note))
                best = position;
        }
        position = previous(position);
    }
    return best;
}

bool KT_VoiceCircuit::getHeldNoteRange(int32_t channel, float& lowest, float& highest)
{
    lowest = 128.f;
    highest = 0.f;
    bool found = false;
    for (const KT_HeldNote& e : mHeld) {
        if (!isLive(e) || e.channel != channel)
            continue;
        lowest = std::min(lowest, e.note);
        highest = std::max(highest, e.note);
        found = true;
    }
    return found;
}

void KT_VoiceCircuit::updateKeyPressedBits()
{
    KT_VoiceParams* p = getParams();
    if (p == nullptr)
        return;
    for (int32_t word = 0; word < 4; ++word) {
        uint32_t bits = 0;
        for (int32_t bit = 0; bit < 32; ++bit) {
            if (mShared.keyDown[word * 32 + bit] > 0)
                bits |= uint32_t(1) << bit;
        }
        // The editor reads the bits while the audio thread writes them.
        std::atomic_ref<uint32_t>(p->keyPressed[word]).store(bits, std::memory_order_relaxed);
    }
}
