#pragma once
/**
 * The records `KT_VoiceCircuit` keeps per voice, per MIDI channel and for the modules that read
 * the circuit's state: the voice and its note, the held-note ring's entries, the channel state,
 * the voice-stealing candidates and the shared state.
 */
#include "KantilFrame/Voices/KT_StepArpRecords.h"

#include <atomic>
#include <cstdint>

/** The note a voice plays or is about to play. */
struct KT_VoiceNoteRecord {
    int32_t channel = 0;
    /** 0 for the cluster head. */
    int32_t clusterIndex = 0;
    /** The untuned pitches given to `noteEvent`. */
    float note1 = 0.f;
    float note2 = 0.f;
    /** floor(note + 0.5). */
    int32_t key1 = 0;
    int32_t key2 = 0;
    /** 0..127; 0 marks a released note. */
    int32_t noteVelocity = 0;
};

/** One voice. */
struct voiceData {
    enum State : int32_t {
        triggered = 0,
        active = 1,
        scheduleRelease = 2,
        releasing = 3,
        scheduleFastRelease = 4,
        fastReleasing = 5,
        idle = 6,
    };
    /** `chunksTillnextEvent` for "no event"; any value of kNoEventThreshold or more means none. */
    static constexpr int32_t kNoEvent = 2147483647;
    static constexpr int32_t kNoEventThreshold = 0xFFFFFF;
    /** `fastGateChunks` of 1024 or more: no fade runs. */
    static constexpr int32_t kNoFade = 1024;

    int32_t index = 0;
    /** Stamp of the age counter; smaller is older (compared unsigned). Audio thread only. */
    uint32_t age = 0;
    int32_t state = idle;
    /** 0 silent, 1 sounding, 2 fast gate running. Read by the audio thread while a worker
     *  renders the voice (trigger-chain handlers), hence atomic. */
    std::atomic<int32_t> playing { 0 };
    int32_t chunksTillnextEvent = kNoEvent;
    int32_t needsReset = 0;
    int32_t gate = 0;
    int32_t sinceGateOff = 0;
    uint64_t fastGateStamp = 0;
    uint8_t legato = 0;
    int32_t repressCount = 0;
    int32_t channel = 0;
    int32_t stackIndex = 0;
    /** Pitches in semitones plus 12. */
    float pitch1 = 69.f;
    float pitch2 = 69.f;
    /** Note velocity / 127. */
    float velocity = 0.f;
    KT_VoiceNoteRecord note;
    int32_t fastGateChunks = kNoFade;
    float gateLevel = 0.f;
    float gateStep = 0.f;
    float alternate = 0.f;
    float random = 0.f;
    float stackValue = 0.f;
    float glideProgress1 = 1.f;
    float glideProgress2 = 1.f;
    float glideStart1 = 0.f;
    float glideStart2 = 0.f;
    /** Current key-follow values (kept constant by an inactive render). */
    float keyFollow1 = 0.f;
    float keyFollow2 = 0.f;
    float pressure = 0.f;
    /** Smoothed copies of the channel's mod wheel, pitch bend, controllers 16 and 17. */
    float controllers[4] {};
    /** Last value of every modulation row after the voice's last render. */
    float modSnapshot[64] {};
    uint8_t pendingRelease = 0;
    int32_t pendingReleaseDelay = 0;
    /** Set by a render whose modules reported the voice silent; applied by the audio thread. */
    uint8_t silencePending = 0;
};

/** One entry of the held-note ring; velocity 0 marks a free or released entry. */
struct KT_HeldNote {
    int32_t channel = 0;
    float note = 0.f;
    float velocity = 0.f;
};

/** Per MIDI channel state. The slopes and glide pitches are written by workers too. */
struct KT_VoiceChannelState {
    /** Mod wheel, pitch bend, controller of type 16, controller of type 17. */
    float controllers[4] {};
    std::atomic<float> slopes[4] {};
    float pressure[128] {};
    int32_t sustain = 0;
    int32_t sustainedReleases[128] {};
    int32_t lastStartedVoice = -1;
    std::atomic<float> glidePitch1 { 60.f };
    std::atomic<float> glidePitch2 { 60.f };
};

/** Candidate tables per voice state (rebuilt by `updateCandidates`). */
struct KT_VoiceCandidates {
    int32_t oldestIndex[7];
    uint32_t oldestAge[7];
    int32_t newestIndex[7];
    uint32_t newestAge[7];
    int32_t heads[7];
};

/** The state other modules reach through the circuit. */
struct KT_VoiceSharedState {
    uint8_t keyDown[128] {};
    float keyPressure[128] {};
    float lastPressure = 0.f;
    /** ±1; 1 after reset. */
    float alternate = 1.f;
    int32_t sustain = 0;
    int32_t numPlaying = 0;
    /** Set after message 74 was sent by `updateKeyDownState`. */
    int32_t heldFlag = 0;
    KT_StepArpState arp;
};
