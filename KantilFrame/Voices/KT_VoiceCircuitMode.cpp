// The voice circuit's mode set-up: what its own parameters change (Voices, Voicing, Mode, Note
// Priority and the internal note and wheels), and the voice counts and mode they select.

#include "KantilFrame/Voices/KT_VoiceCircuit.h"

#include "KantilFrame/Objects/KT_Instance.h"
#include "KantilFrame/Voices/KT_NoteScheduler.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kVoiceCountTable[8] = { 2, 3, 4, 5, 6, 8, 12, 16 };

} // namespace

// ---- parameters ---------------------------------------------------------------------------------

void KT_VoiceCircuit::parameterChanged(int32_t& index, float& value, float& extra)
{
    const int32_t base = getNumCircuitParameters();
    if (index < base) {
        KT_CircuitObject::parameterChanged(index, value, extra);
        return;
    }
    KT_VoiceParams* p = getParams();
    switch (index - base) {
    case kVoices:
    case kVoicing:
    case kMode:
    case kNotePriority:
        updateMode();
        break;
    case kInternalVelocity:
        // Played like a note from outside: into the manager's queue for the next block.
        if (mAudioMan != nullptr && p != nullptr)
            mAudioMan->receiveMidiEvent(KT_EVENT_Note, 0, float(p->internalNote), value, 0);
        break;
    case kInternalModWheel:
        if (mAudioMan != nullptr)
            mAudioMan->receiveMidiEvent(KT_EVENT_ModWheel, 0, 0.f, value * 0.01f, 0);
        break;
    case kInternalPitchWheel:
        if (mAudioMan != nullptr)
            mAudioMan->receiveMidiEvent(KT_EVENT_PitchBend, 0, 0.f, value * 0.01f, 0);
        break;
    default:
        break;
    }
}

int32_t KT_VoiceCircuit::modeOfValue(int32_t value) const
{
    if (mModeNames != nullptr && mNumModeNames > 0) {
        if (value < 0 || value >= mNumModeNames)
            return -1;
        static constexpr struct {
            const char* name;
            int32_t mode;
        } kNames[] = { { "Poly", kPoly }, { "poly", kPoly }, { "mono", kMono },
            { "legato", kLegato }, { "arpeggiator", kArpeggiator }, { "duo", kDuo },
            { "unison", kUnison }, { "poly2", kPoly2 } };
        for (const auto& entry : kNames) {
            if (std::strncmp(mModeNames[value], entry.name, 32) == 0)
                return entry.mode;
        }
        return -1;
    }
    if (mReducedSet && value == kArpeggiator)
        return kDuo;
    return value >= kPoly && value <= kPoly2 ? value : -1;
}

void KT_VoiceCircuit::updateMode()
{
    KT_VoiceParams* p = getParams();
    if (p == nullptr)
        return;
    const int32_t seen[4] = { p->voices, p->voicing, p->mode, p->notePriority };
    if (std::equal(std::begin(seen), std::end(seen), std::begin(mLastSeen)))
        return;
    std::copy(std::begin(seen), std::end(seen), std::begin(mLastSeen));

    const int32_t mode = modeOfValue(p->mode);
    if (mode >= 0)
        p->internalMode = mode;
    mClusterAlertReported = false;

    if (p->internalMode == kArpeggiator) {
        if (mReducedSet)
            mScheduler->setVoiceCount(mNumVoices, 1);
        else
            mScheduler->setVoiceCount(kMaxVoices, 0);
        mScheduler->reset();
        KT_StepArpState& arp = mShared.arp;
        arp.phase = 0.f;
        arp.notePosition = 0;
        arp.step = 0;
        arp.sounding = 0;
    }
    mScheduler->reset();

    const int32_t stack = voicing();
    for (int32_t v = 0; v < mNumVoices; ++v) {
        voiceData& d = mVoices[v];
        d.gate = 0;
        d.stackIndex = v % stack;
        d.legato = 0;
        d.repressCount = 0;
        if (d.playing.load(std::memory_order_relaxed) != 0) {
            d.playing.store(2, std::memory_order_relaxed);
            d.gateStep = 1.f / 127.f;
            d.fastGateChunks = 31;
            sendTrigger(v, 2, 0.f, d.pitch1, mSetupContext);
        }
    }
    std::fill(std::begin(mShared.keyDown), std::end(mShared.keyDown), uint8_t(0));
    resetVoices(true);
}

// ---- voice counts and mode --------------------------------------------------------------------

int32_t KT_VoiceCircuit::countForValue(int32_t value) const
{
    if (mUseVoiceCountTable)
        return kVoiceCountTable[std::clamp(value, 0, 7)];
    return mNumVoices >> (2 - std::clamp(value, 0, 2));
}

int32_t KT_VoiceCircuit::clusterSizeFor(int32_t voicesValue)
{
    return std::max(
        1, std::min({ mNumVoices, std::max(2, countForValue(voicesValue)), voicing() }));
}

int32_t KT_VoiceCircuit::countOfVoices()
{
    KT_VoiceParams* p = getParams();
    return p != nullptr ? countForValue(p->voices) : mNumVoices;
}

int32_t KT_VoiceCircuit::voicing()
{
    KT_VoiceParams* p = getParams();
    return p != nullptr ? std::clamp(p->voicing, 1, kMaxVoices) : 1;
}

int32_t KT_VoiceCircuit::voiceMode() const
{
    KT_VoiceParams* p = getParams();
    return p != nullptr ? p->internalMode : kPoly;
}

int32_t KT_VoiceCircuit::notePriority()
{
    KT_VoiceParams* p = getParams();
    return p != nullptr ? std::clamp(p->notePriority, 0, 2) : kPriorityLast;
}

bool KT_VoiceCircuit::continuousEnvOn()
{
    KT_VoiceParams* p = getParams();
    return p != nullptr && p->continuousEnv != 0;
}
