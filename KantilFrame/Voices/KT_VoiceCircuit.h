#pragma once
/**
 * `KT_VoiceCircuit`: the circuit that makes the instrument polyphonic.
 *
 * It holds the per-voice modules (envelopes, LFOs, oscillator, filters, voice mixer) as its
 * children, owns a fixed number of voices (at most 16), turns incoming notes into voice
 * assignments (voice modes poly, mono, legato, duo, unison, poly2 and the step arpeggiator),
 * computes each voice's pitch, glide and per-voice modulation sources, and renders the voices
 * per block, spread over a pool of worker threads (`KT_VoiceWorkerPool`) while "MultiCore" is on
 * and enough voices sound for the workers to pay.
 *
 * Source units: KT_VoiceCircuit.cpp (construction, set-up, reset, messages),
 * KT_VoiceCircuitMidi.cpp (MIDI input, key-down state), KT_VoiceCircuitMode.cpp (mode set-up,
 * voice counts), KT_VoiceCircuitNotes.cpp (note on/off, allocation, stealing, held notes),
 * KT_VoiceCircuitParams.cpp (parameter tables), KT_VoiceCircuitRender.cpp (render loop,
 * `renderVoice`), KT_VoiceCircuitWorkers.cpp (slots, workers), KT_VoiceCircuitPitch.cpp (pitch,
 * glide, per-voice sources),
 * KT_VoiceCircuitArp.cpp (the step arpeggiator's render). Its records: KT_VoiceRecords.h,
 * KT_StepArpRecords.h, KT_VoiceParams.h.
 *
 * Determinism: every render of a voice draws its noise from the voice's own random sequence
 * (`KT_RandomSequence::StreamScope`), and the age counter is stamped only on the audio thread. A
 * voice whose modules report it silent in a render that may run on a worker (the part of a block
 * after its event, or a whole block) only marks `silencePending`; the audio thread stamps and
 * advances such voices after every job of the block has been merged, in voice order, whether the
 * block ran on workers or not, so voice stealing does not depend on thread timing or on the
 * MultiCore switch.
 *
 * Thread contract: construction, the configuration switches and `setup` on the engaging thread;
 * `reset`, `parameterChanged` and `receiveMessage` on the thread that changes parameters or
 * resets, under the render lock; `receiveMidiEvent`, `process`, `processArpeggiator`,
 * `voiceEvent` and everything they call on the audio thread inside the render call;
 * `renderVoice` on the audio thread or on a voice worker (a worker touches only its own voice
 * record, its job and its voice's random sequence). Nothing in the render path allocates, throws
 * or takes a lock. Destruction joins every worker.
 */
#include "KantilFrame/Circuits/KT_Circuit.h"
#include "KantilFrame/Math/KT_Random.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/Voices/KT_StepArpRecords.h"
#include "KantilFrame/Voices/KT_VoiceGroupRender.h"
#include "KantilFrame/Voices/KT_VoiceParams.h"
#include "KantilFrame/Voices/KT_VoiceRecords.h"
#include "KantilFrame/Voices/KT_VoiceWorkerPool.h"

#include <atomic>
#include <cstdint>
#include <memory>

class note_scheduler;

/** The job of one voice slot: what a worker (or the audio thread) renders for the voice. */
struct VoiceAsyncData {
    /** Copy of the render record; its row pointers lead into the slot's buffer. */
    KT_RenderIO io;
    KT_ProcessFrame frame;
    int32_t first = 0;
    int32_t count = 0;
};

class KT_VoiceCircuit : public KT_CircuitObject {
public:
    static constexpr int32_t kMaxVoices = 16;
    static constexpr int32_t kNumChannels = 16;
    static constexpr int32_t kHeldNotes = 256;
    static constexpr int32_t kFullParameters = 136;
    static constexpr int32_t kReducedParameters = 33;
    static constexpr int32_t kSmallParameters = 15;
    static constexpr int32_t kSteps = 16;

    /** Voice modes (`KT_VoiceParams::internalMode`). */
    enum : int32_t {
        kPoly = 0,
        kMono = 1,
        kLegato = 2,
        kArpeggiator = 3,
        kDuo = 4,
        kUnison = 5,
        kPoly2 = 6
    };
    /** Note priorities. */
    enum : int32_t { kPriorityLast = 0, kPriorityLowest = 1, kPriorityHighest = 2 };
    /** Own parameter indices (index minus the circuit base's parameters). */
    enum : int32_t {
        kVoices = 0,
        kVoicing,
        kMode,
        kGlideMode,
        kGlide,
        kGlide2,
        kGlideRange,
        kPitchBendUp,
        kPitchBendDown,
        kDrift,
        kTuningMode,
        kTuning,
        kTuningTable,
        kTranspose,
        kFineTuneCents,
        kVoice1,
        kNotePriority = 23,
        kMultiCore,
        kContinuousEnv,
        kInternalNote,
        kInternalVelocity,
        kKeyPressed,
        kInternalModWheel,
        kModWheelMeter,
        kInternalPitchWheel,
        kPitchWheelMeter,
        kArpSync,
        kArpOrder,
        kArpLoop,
        kArpOctave,
        kArpLoopLength,
        kArpGlide,
        kArpRunning,
        kFirstStepParameter,
    };
    /** Modulation sources (one row each, from the circuit's first row). */
    enum : int32_t {
        kSrcGate = 0,
        kSrcVelocity,
        kSrcPressure,
        kSrcKeyFollow,
        kSrcKeyFollow2,
        kSrcAlternate,
        kSrcRandom,
        kSrcStackVoice,
        kSrcArpModulator
    };
    /**
     * Sounding voices from which a pass uses the workers by default. One voice alone renders on
     * the audio thread, where it costs no wake and no hand-over; from two on a worker can render
     * beside it. Where the workers start to pay depends on the machine, on what else it runs and
     * on what a voice costs ("zarn-bench threshold" measures it); a product can give a threshold
     * per render level (`setWorkerThresholds`).
     */
    static constexpr int32_t kDefaultWorkerThreshold = 2;

    /**
     * (audio manager, name, numVoices at most 16, noteSlots at least 1, a = channels,
     * b = channel offset); the product passes (16, 1, 8, 2). Starts the worker pool: one worker
     * per processor this thread may run on, but one (the audio thread renders too), at most
     * numVoices - 1 and at least 1. Engaging thread; throws the thread library's exception when
     * a worker cannot be started.
     */
    KT_VoiceCircuit(KT_Instance* audioMan, const char* name, int32_t numVoices, int32_t noteSlots,
        int32_t a, int32_t b);
    /** Ends and joins every worker, frees the render buffer. */
    ~KT_VoiceCircuit() override;

    // ---- overrides of the audio object / circuit ----------------------------------------------
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;
    void addChild(KT_Tree* node) override;
    int32_t getVoiceMemorySize() override;
    int32_t getSharedMemorySize() override;
    /** The circuit writes KeyPressed and Arp Running while it renders. */
    bool hasConstParameters() override;
    ParameterInfo* getParameterInfo(int32_t index) override;
    int32_t getValueList(int32_t index, KT_ValueText** list) override;
    void* getParameterPointer(int32_t index) override;
    void parameterChanged(int32_t& index, float& value, float& extra) override;
    int32_t voiceEvent(
        int32_t& voice, int32_t& kind, float& value, float& value2, KT_RenderIO* io) override;
    KT_ProcessCallback getProcessCallback(KT_RenderIO* context) override;
    /** The render of every mode but 3 (the circuit's callback lands here). */
    void process(int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame,
        KT_RenderIO* io) override;
    void reset() override;
    void getModSourceName(int32_t index, KT_ModSourceName* record) override;
    void setup(KT_RenderIO* context) override;
    /** MIDI input of the circuit (chain link). Audio thread. */
    void receiveMidiEvent(
        int32_t type, int32_t id, float field1, float field2, uint32_t timestamp) override;

    // ---- operations added by the voice circuit, in slot order ---------------------------------
    virtual void useReducedParameterSet();
    virtual void useConstantSource(bool on);
    virtual void useThreeModeSet();
    virtual void setContinuousEnvelopeOption(bool on);
    virtual void updateKeyDownState(bool down);
    virtual uint32_t* getVoiceActivityBits();
    virtual void setUseVoiceCountTable(bool on);
    /** names: count slots of 32 characters (kept, not copied). */
    virtual void setVoiceModeNames(const char (*names)[32], int32_t count);
    /** values: count spread values (kept, not copied; read at reset). */
    virtual void setVoiceSpreadTable(const float* values, int32_t count);
    virtual void pushHeldNote(int32_t channel, float note, float velocity);
    /** Releases entry (index into the ring). */
    virtual void releaseHeldNote(int32_t entry);
    /** Returns the key's new down count. */
    virtual int32_t removeHeldNote(int32_t channel, float note);
    virtual void updateKeyPressedBits();
    virtual int32_t getMaxVoiceClusters();
    virtual int32_t getMaxSoundingClusters();
    virtual int32_t getVoicesPerCluster();
    virtual int32_t getVoiceCount();
    virtual void compactHeldNotes();
    /** The ring index of the priority note of the channel, or -1. */
    virtual int32_t getPriorityNote(int32_t channel);
    virtual void releaseIfKeyUp(int32_t voice);
    virtual bool isMonophonicMode();
    virtual bool isPolyphonicMode();
    virtual void updateCandidates();
    /** A voice index or -1. */
    virtual int32_t findFreeVoice();
    virtual int32_t findMonoVoice(int32_t channel);
    /** Lowest and highest live note of the channel (from 128 and 0); false when none. */
    virtual bool getHeldNoteRange(int32_t channel, float& lowest, float& highest);
    virtual bool monoNoteOff(int32_t channel, float note, int32_t time);
    virtual void releaseOldest();
    virtual void noteEvent(int32_t channel, float note, float velocity, int32_t time);
    virtual void clearUpdateFlag();
    /**
     * Fills the frame's voice slot and hands it to the workers, or renders it at once when no
     * more can be posted (the slot's view must be taken). Audio thread.
     */
    virtual void postVoiceJob(int32_t first, int32_t n, KT_ProcessFrame* frame, KT_RenderIO* io);
    virtual bool applyVoiceModulators(KT_ProcessFrame* frame, int32_t first, KT_RenderIO* io);
    virtual void restoreVoiceModulators(KT_ProcessFrame* frame, KT_RenderIO* io);

    // ---- rendering (KT_VoiceCircuitRender.cpp, KT_VoiceCircuitArp.cpp) -----------------------
    /**
     * Renders voice `frame->voiceIndex` for n sub-blocks from first straight into io; a silence
     * report of its modules takes effect at once (playing 0, age stamped, state advanced). Audio
     * thread. (`process` renders the parts that may run on a worker through the voice's slot,
     * where silence waits for `applyPendingSilence`.)
     */
    void renderVoice(
        int32_t first, int32_t n, KT_ProcessFrame* frame, KT_RenderIO* io, bool inactive);
    /** Runs the modules that want a second pass for the current voice first. Audio thread. */
    void runPrePass(int32_t first, int32_t n, KT_ProcessFrame* frame, KT_RenderIO* io);
    void processArpeggiator(int32_t first, int32_t n, KT_ProcessFrame* frame, KT_RenderIO* io);

    // ---- read access (tests, other modules) --------------------------------------------------
    int32_t getNumVoices() const { return mNumVoices; }
    voiceData& getVoice(int32_t v) { return mVoices[v]; }
    KT_VoiceSharedState& getSharedState() { return mShared; }
    KT_VoiceChannelState& getChannel(int32_t c) { return mChannels[c]; }
    const KT_VoiceCandidates& getCandidates() const { return mCandidates; }
    const KT_HeldNote& getHeldNote(int32_t i) const { return mHeld[i]; }
    int32_t getHeldWritePosition() const { return mHeldWrite; }
    note_scheduler* getNoteScheduler() { return mScheduler.get(); }
    /** The own parameters (null before set-up). */
    KT_VoiceParams* getParams() const;
    KT_ArpStep& getArpStep(int32_t step) { return mSteps[step]; }
    uint32_t getAgeCounter() const { return mAgeCounter; }
    /** The number of own parameters of the set in use (136, 33 or 15). */
    int32_t getNumOwnParameters() const { return mNumOwnParameters; }
    /** Worker threads of the pool. */
    int32_t getWorkerCount() const { return mPool.getWorkerCount(); }

    // ---- worker configuration (engaging thread, while nothing renders) ----------------------
    /** Sounding voices from which a pass uses the workers (at least 1), whatever the level. */
    void setWorkerThreshold(int32_t voices)
    {
        mWorkerThreshold = voices < 1 ? 1 : voices;
        mThresholdLevel = nullptr;
    }
    /**
     * The threshold per render level the product keeps at `level` (read at every pass, clamped
     * to the table): a cheap voice needs more voices beside it before a worker's wake-up pays.
     * The table (`count` entries, each at least 1) must outlive the circuit.
     */
    void setWorkerThresholds(const int32_t* level, const int32_t* thresholds, int32_t count);
    /** The threshold the next pass uses. */
    int32_t currentWorkerThreshold() const;
    /**
     * Whether the audio thread renders posted voices that no worker has taken yet (the default)
     * or leaves every posted voice to the workers.
     */
    void setAudioThreadHelps(bool on) { mPool.setCallerHelps(on); }

protected:
    // ---- shared helpers (KT_VoiceCircuit.cpp, KT_VoiceCircuitMidi.cpp, KT_VoiceCircuitMode.cpp)
    /** The age counter's value, then the counter goes up. Audio thread only. */
    uint32_t stamp();
    /** One state step of the table (triggered -> active, ...), stamping the age. */
    void advance(int32_t voice);
    /** Runs the trigger chain (this circuit first) for the voice. Audio thread. */
    void sendTrigger(int32_t voice, int32_t kind, float value, float value2, KT_RenderIO* io);
    /** The voice-count table entry or numVoices >> (2 - Voices). */
    int32_t countOfVoices();

    // ---- render-side helpers the other units call (KT_VoiceCircuitRender.cpp) ----------------
    /** Makes the slots' jobs and starts the worker pool (constructor). */
    void startWorkers();
    /** Joins every worker and frees the slots' buffer (destructor). */
    void stopWorkers();
    /** Sizes the slot buffers for the record's rows (set-up; may allocate). */
    void prepareRenderBuffers(KT_RenderIO* context);
    /** Applies the `silencePending` marks in voice order. Audio thread, after the merge. */
    void applyPendingSilence();

    // ---- pitch and sources (KT_VoiceCircuitPitch.cpp) -----------------------------------------
    /** Drift offset of a voice index in semitones (0 when Drift is off). */
    float driftOffset(int32_t voice);
    /** Tuned pitch of a key (Transpose, tuning table, drift) plus 12. */
    float computePitch(int32_t voice, int32_t key);
    /** Alternate, Random and StackVoice values of a starting note. Audio thread. */
    void startNoteSources(int32_t voice);
    /** Glide start of a starting note (legato: whether it continues the sounding note). */
    void startGlide(int32_t voice, bool legatoContinuation);
    /** Duo: pitch 2 follows the channel's highest held note. */
    void retuneDuo(int32_t voice);

    // ---- core helpers (KT_VoiceCircuit.cpp, KT_VoiceCircuitMidi/Mode/Notes.cpp) ---------------
    // (add private helpers of the note handling here)
    /** The parameter values start at the run list's end rounded up to this many bytes. */
    static constexpr int32_t kParamsAlignment = 16;
    /** Bytes each of the `noteSlots` records reserves in the parameter block. */
    static constexpr int32_t kNoteSlotBytes = 16;
    /** Mode names a circuit keeps (more are ignored with a log line). */
    static constexpr int32_t kMaxModeNames = 16;
    /** The least voices and note slots a circuit makes, whatever it is asked for. */
    static constexpr int32_t kMinVoices = 1;
    static constexpr int32_t kMinNoteSlots = 1;
    /** MIDI keys; the tuning table has one pitch per key, identity after set-up. */
    static constexpr int32_t kKeys = 128;
    /** A4: where a voice's pitches rest from set-up until its first note. */
    static constexpr float kRestingPitch = 69.f;
    /** A channel's mono voice before it has one. */
    static constexpr int32_t kNoVoice = -1;
    /** Middle C: where a channel's glide starts before its first note. */
    static constexpr float kGlideStartPitch = 60.f;
    /** Voices, Voicing, Mode and Note Priority: a change of any of them reruns the mode set-up. */
    static constexpr int32_t kModeInputs = 4;
    /** Outside the range of every mode input, so that the first mode set-up always runs. */
    static constexpr int32_t kNeverSeen = -1000;
    /** The wheel parameters (Internal ModWheel .. PitchWheel Meter) keep their values here. */
    static constexpr int32_t kWheelParameters = kPitchWheelMeter - kInternalModWheel + 1;
    /** Own index of a local parameter index (-1 for the circuit base's and out of range). */
    int32_t ownIndex(int32_t index) const;
    /** Switches to a parameter set of numOwn own parameters and numSources sources. */
    void setOwnParameterSet(int32_t numOwn, int32_t numSources);
    /** Per-voice bytes of the children's subtree (the stride of the voice copies). */
    int32_t subtreeVoiceSize();
    /** `reset`; with keepFades a voice the mode set-up is fading keeps its fade (fastReleasing). */
    void resetVoices(bool keepFades);
    /** Whether the parameter manager's record of the local index carries the lock flag. */
    bool isParameterLocked(int32_t localIndex);
    /** Message 81 at the end of a preset read: revision fix-ups of FineTuneCents and Voices. */
    void presetRead(int32_t revision);
    /** The voice mode a Mode value names (names table, reduced set); -1 keeps the mode. */
    int32_t modeOfValue(int32_t value) const;
    /** The mode set-up, run when Voices, Voicing, Mode or Note Priority changed. */
    void updateMode();
    /** Logs a dropped event once per cause (bit). Audio thread. */
    void reportDrop(uint32_t cause, const char* format, int32_t value);
    /** MIDI type 0 after the channel check. */
    void receiveNote(int32_t channel, float note, float velocity, int32_t time);
    /** MIDI type 8. */
    void sustainChanged(int32_t channel, float value, uint32_t timestamp);
    /** MIDI type 6. */
    void allNotesOff(int32_t channel, uint32_t timestamp);
    /** The voice-count table entry (or numVoices shift) of a Voices value. */
    int32_t countForValue(int32_t value) const;
    /** `getVoicesPerCluster` as it would be with that Voices value. */
    int32_t clusterSizeFor(int32_t voicesValue);
    /** Voicing, at least 1. */
    int32_t voicing();
    /** The voice mode (`KT_VoiceParams::internalMode`; poly before set-up). */
    int32_t voiceMode() const;
    /** Note Priority (0 last, 1 lowest, 2 highest). */
    int32_t notePriority();
    /** The ContinuousEnv value. */
    bool continuousEnvOn();
    /** Gated on, sounding (`playing` 1) with a note velocity above 0 on this channel. */
    bool isSoundingNote(const voiceData& d, int32_t channel) const;
    void noteOn(int32_t channel, float note, float velocity, int32_t subBlock);
    void noteOff(int32_t channel, float note, int32_t subBlock, int32_t time);
    /** Releases one voice as a note off does (a triggered voice gets a pending release). */
    void releaseVoice(int32_t voice, int32_t subBlock, uint32_t stampValue);
    /** State change count the last reset saw (a new one marks every voice `needsReset`). */
    int32_t mLastStateChangeCount = 0;
    /** Drop causes already logged. */
    uint32_t mDropReported = 0;
    bool mClusterAlertReported = false;
    /** The step record `getParameterInfo` formats (valid until its next call). */
    ParameterInfo mStepScratch;
    /** Mode with the names table's maximum. */
    ParameterInfo mModeRecord;
    /** Copies of the mode names as value-list slots. */
    KT_ValueText mModeNameList[kMaxModeNames] {};
    /**
     * A preset without tuning data: TuningTable back to identity, the Tuning name emptied (true);
     * other indices false. UI thread, under the render lock.
     */
    bool resetComplexParameter(int32_t index) override;

    // ---- render helpers (KT_VoiceCircuitRender/Workers/Pitch.cpp) -----------------------------
    // (add private helpers of the render and the pitch computations here)
    /**
     * What one render of a voice sees of its channel: taken on the audio thread right before the
     * render (or the post), handed back after it (pre-event renders at once, the others after the
     * merge, in visiting order), so no render reads what another render of the block wrote.
     */
    struct VoiceChannelView {
        /** -1 when the voice's channel is out of range. */
        int32_t channel = -1;
        float slopes[4] {};
        float glidePitch[2] { kGlideStartPitch, kGlideStartPitch };
        /** The voice was its channel's last started voice when the view was taken. */
        bool lastStarted = false;
    };
    /** How a voice's slot was used in the current block. */
    enum : uint8_t { kSlotUnused = 0, kSlotInline = 1, kSlotPosted = 2 };
    /** `silencePending` bits: fade ended, modules reported silence, render failed. */
    enum : uint8_t { kPendingFadeEnd = 1, kPendingSilent = 2, kPendingFailed = 4 };

    /** `renderVoice` without the view hand-over; deferred: silence only marked. */
    void renderVoiceImpl(int32_t first, int32_t n, KT_ProcessFrame* frame, KT_RenderIO* io,
        bool inactive, bool deferred);
    /**
     * `renderVoiceImpl` before its children: the controllers, the source values and rows, the
     * gate. False when the call cannot render; `modulators`: voice modulators were applied.
     */
    bool openVoiceRender(int32_t first, int32_t n, KT_ProcessFrame* frame, KT_RenderIO* io,
        bool inactive, bool deferred, bool& modulators);
    /** `renderVoiceImpl` after its children (`silent`: the last child reported silence). */
    void closeVoiceRender(int32_t first, int32_t n, KT_ProcessFrame* frame, KT_RenderIO* io,
        bool inactive, bool deferred, bool silent, bool modulators);
    /**
     * Whether this pass renders its sounding voices in groups, side by side, module by module
     * (see KT_VoiceCircuitRender.cpp). Audio thread.
     */
    bool groupsThisPass(const KT_VoiceParams& p, const KT_RenderIO* io, int32_t n);
    /** Prepares voice v's slot as `renderInSlot` does and queues it; a full group renders. */
    void queueGroupVoice(int32_t voice, int32_t first, int32_t n, const KT_ProcessFrame* frame,
        KT_RenderIO* io, bool inactive);
    /**
     * Closes the queued group: posted to the workers when the pass uses them, else rendered at
     * once. Audio thread.
     */
    void flushVoiceGroup();
    /** Renders group g's slots side by side, module by module. Voice worker or audio thread. */
    void renderGroup(int32_t group);
    /** Child `shared`'s group render, where its frame lets the circuit call it for a group. */
    KT_GroupProcessCallback groupRenderOf(const KT_ProcessFrame& shared) const;
    /** Step 4 of `process` for one voice. Audio thread. */
    void visitVoice(int32_t voice, int32_t first, int32_t n, const KT_ProcessFrame* frame,
        KT_RenderIO* io, bool multi);
    /** `sendTrigger` from the voice loop: once every voice posted so far has rendered. */
    void triggerInPass(int32_t voice, int32_t kind, float value, float value2, KT_RenderIO* io);
    /** The event of a voice at sub-block `first + c` (release, deferred or immediate start). */
    void voiceEventAt(int32_t voice, int32_t first, int32_t n, int32_t c, KT_RenderIO* io);
    /** Renders voice v's part of the block in its slot: posted when post, else at once. */
    void renderInSlot(int32_t voice, int32_t first, int32_t n, const KT_ProcessFrame* frame,
        KT_RenderIO* io, bool inactive, bool post);
    /** Fills slot v's job from the render record (its worker is not rendering it). */
    void prepareJob(int32_t voice, int32_t first, int32_t n, const KT_ProcessFrame* frame,
        const KT_RenderIO* io);
    /** Renders slot v's job, with denormals flushed. Voice worker or audio thread. */
    void renderJob(int32_t voice);
    /** The pool's job function: a voice's slot (job < kMaxVoices) or a group (see below). */
    static void runJob(void* circuit, int32_t job);
    /** The pool's job number of group g: after the voices'. */
    static constexpr int32_t kFirstGroupJob = kMaxVoices;
    /** Groups of one pass at most: every voice in a group of its own. */
    static constexpr int32_t kMaxGroups = kMaxVoices;
    static_assert(kFirstGroupJob + kMaxGroups <= KT_VoiceWorkerPool::kMaxJobs,
        "a job number for every voice and every group of a pass");
    /** Whether this pass hands voices to the workers. Audio thread. */
    bool useWorkers(const KT_VoiceParams& p, const KT_RenderIO* io);
    /** Adds the slots' rows into the render record in visiting order. Audio thread. */
    void mergeSlots(KT_RenderIO* io);
    /** Runs the children for the frame's voice; true when the last one reported silence. */
    bool runVoiceChildren(
        int32_t first, int32_t n, const KT_ProcessFrame* frame, KT_RenderIO* io, bool inactive);
    /** The pre-render steps that read shared state: view taken, duo retune. Audio thread. */
    void beginVoiceRender(int32_t voice);
    void commitView(int32_t voice);
    /** Silences a voice now, or marks it for `applyPendingSilence`. */
    void silenceVoice(int32_t voice, uint8_t cause, bool deferred);
    /** Logs the first render failure of the circuit. Any thread. */
    void reportRenderFailure(int32_t voice);
    /** Looks the controller rows up once the source names exist. Audio thread. */
    void resolveControllerRow(KT_RenderIO* io);
    /** Whether the circuit's own parameters are modulated in this block. */
    bool circuitSlotsModulated(const KT_RenderIO* io) const;
    /**
     * The children's switch cross-fades advance once per call: voices run copies of the frames,
     * so no render moves the shared ramp. `process` calls it after the merge; the step
     * arpeggiator's render calls it once per call too. Audio thread.
     */
    void advanceSwitchRamps(int32_t n);
    /** Voice memory of a child for voice v (null when the child has no copy for it). */
    void* childVoiceMemory(const KT_ProcessFrame& childFrame, int32_t voice);

    // pitch-side computations of a render (KT_VoiceCircuitPitch.cpp)
    /** (Voice detune + pitch - 64) / 64: the unglided key-follow value of a pitch. */
    float keyFollowOf(const voiceData& d, const KT_VoiceParams& p, float pitch) const;
    /** Pitch-bend range (per unit of bend, in key-follow units) for a bend value. */
    static float bendRangeOf(const KT_VoiceParams& p, float bend);
    /** Moves the voice's controller copies; writes the four controller rows and bend[]. */
    void smoothControllers(voiceData& d, VoiceChannelView& view, KT_RenderIO* io, int32_t first,
        int32_t n, float* bend);
    /** Steps the glide of pitch k (1, 2) over the call; kf gets one value per position. */
    void stepGlide(voiceData& d, VoiceChannelView& view, const KT_VoiceParams& p, int32_t k,
        float sampleRate, int32_t n, float* kf);
    /** Writes the circuit's own rows for the call (pressure, gate, key follow, constants). */
    void writeVoiceRows(voiceData& d, VoiceChannelView& view, const KT_VoiceParams& p,
        KT_RenderIO* io, int32_t first, int32_t n, bool inactive, const float* bend);
    /** The current values at the call's last position (what the apply list reads). */
    void writeCurrentSourceValues(
        voiceData& d, const KT_VoiceParams& p, KT_RenderIO* io, int32_t first, int32_t n);
    /** False (and the record cleared) when a float of the voice went non-finite. */
    bool keepVoiceFinite(voiceData& d);

    VoiceChannelView mView[kMaxVoices];
    uint8_t mSlotUse[kMaxVoices] {};
    /** Whether the slot's render runs only what an idle voice needs (read by the worker). */
    uint8_t mSlotInactive[kMaxVoices] {};
    /**
     * This pass renders its voices in groups; the groups closed in this pass (their voices, in
     * visiting order) and the voices queued for the next one.
     */
    bool mGroupPass = false;
    int32_t mGroupVoices[kMaxGroups][kVoiceGroupSize] {};
    int32_t mGroupSize[kMaxGroups] {};
    int32_t mGroupsClosed = 0;
    int32_t mGroupCount = 0;
    int32_t mVisitOrder[kMaxVoices] {};
    /** First of the four global controller rows (mod wheel, bend, controllers 16, 17). */
    int32_t mControllerRow = 1;
    bool mControllerRowResolved = false;
    /** First modulation row after the rows of the circuit and its children. */
    int32_t mVoiceRowEnd = 0;
    /** Scratch rows of a slot for children's switch cross-fades. */
    int32_t mSlotScratchRows = 0;
    std::atomic<bool> mChildMemoryReported { false };
    std::atomic<bool> mNonFiniteReported { false };

    // ---- arpeggiator helpers (KT_VoiceCircuitArp.cpp) -----------------------------------------
    // (add private helpers of the step arpeggiator here)
    /** Gate length in steps of an Arp Gate value (0..5; 5 ties the step to the next). */
    static float arpGateLength(int32_t gate);
    /** Steps per quarter note of an Arp Sync value (0..16). */
    static float arpStepsPerQuarter(int32_t sync);
    /** Step s (0..15) with every value clamped to its range. */
    KT_ArpStep arpStep(int32_t step) const;
    /** Takes the due notes of the call from the note scheduler into the held-note list. */
    void arpTakeEvents(int32_t n, const KT_VoiceParams& p, bool& restart, bool& tie, float& gate,
        float& due, KT_RenderIO* io);
    /** Enters a note into the held-note list; false when 16 are held. */
    bool arpAddHeldNote(int32_t key, int32_t velocity, int32_t id, bool byNote);
    /** Removes the entry with this id (later entries move down). */
    void arpRemoveHeldNote(int32_t id);
    /** Semitones the octave counter adds (no shift before the first wrap). */
    int32_t arpOctaveShift(const KT_VoiceParams& p) const;
    /** The step that falls due: next step, note position, chord, released voices. */
    void arpAdvanceStep(
        int32_t first, int32_t n, const KT_VoiceParams& p, bool restart, bool tie, KT_RenderIO* io);
    /** Moves the note position for step control and loop; returns the chord's first entry. */
    int32_t arpMovePosition(int32_t control, int32_t loop, int32_t count);
    /** Gives voice v a note of the arpeggio; it is carried out at the start of the call. */
    void arpAssignVoice(int32_t voice, int32_t key, int32_t velocity);
    /** Carries out voice v's event at sub-block c of the call, rendering around it. */
    void arpVoiceEvent(int32_t voice, int32_t first, int32_t n, int32_t c, float glided, bool tie,
        KT_ProcessFrame* frame, KT_RenderIO* io);
    /** A note start of the arpeggio on voice v (pitch without transposition or tuning). */
    void arpStartNote(
        int32_t voice, float pitch, float glided, bool tie, bool sounding, KT_RenderIO* io);

    // ---- fields -------------------------------------------------------------------------------
    int32_t mNumVoices = kMaxVoices;
    int32_t mNoteSlots = kMinNoteSlots;
    int32_t mNumOwnParameters = kFullParameters;
    bool mReducedSet = false;
    bool mConstantSource = false;
    bool mThreeModeSet = false;
    bool mContinuousEnvOption = false;
    bool mUseVoiceCountTable = false;
    const char (*mModeNames)[32] = nullptr;
    int32_t mNumModeNames = 0;
    const float* mSpreadTable = nullptr;
    int32_t mSpreadCount = 0;

    voiceData mVoices[kMaxVoices];
    KT_VoiceSharedState mShared;
    KT_VoiceChannelState mChannels[kNumChannels];
    int32_t mMonoVoice[kNumChannels];
    KT_VoiceCandidates mCandidates {};
    KT_HeldNote mHeld[kHeldNotes];
    int32_t mHeldWrite = 0;
    uint32_t mAgeCounter = 0;
    uint32_t mActivityBits = 0;
    /** Set while another module reports held keys (messages 74 and 75). */
    int32_t mHeldKeyFlag = 0;
    int32_t mUpdateFlag = 0;
    /** Last seen Voices, Voicing, Mode, Note Priority. */
    int32_t mLastSeen[kModeInputs] = { kNeverSeen, kNeverSeen, kNeverSeen, kNeverSeen };
    /** "Internal ModWheel", "ModWheel Meter", "Internal PitchWheel", "PitchWheel Meter". */
    float mWheels[kWheelParameters] {};
    KT_ArpStep mSteps[kSteps];
    std::unique_ptr<note_scheduler> mScheduler;

    // ---- worker slots -------------------------------------------------------------------------
    /** One job per voice slot. */
    std::unique_ptr<VoiceAsyncData[]> mJobs;
    KT_VoiceWorkerPool mPool;
    int32_t mWorkerThreshold = kDefaultWorkerThreshold;
    const int32_t* mThresholdLevel = nullptr;
    const int32_t* mLevelThresholds = nullptr;
    int32_t mLevelCount = 0;
    /** Set while `process` hands voices to the workers. */
    bool mPassUsesWorkers = false;
    /**
     * Each voice's own random sequence: every draw of its renders comes from here. One cache line
     * each: voices on different threads draw at audio rate.
     */
    struct alignas(64) VoiceNoise {
        KT_RandomSequence sequence;
    };
    VoiceNoise mVoiceNoise[kMaxVoices];
    /** One block of the tracked allocator: numVoices strides of `mSlotStride` floats. */
    void* mRenderBufferRaw = nullptr;
    float* mRenderBuffer = nullptr;
    int32_t mSlotStride = 0;
    /** The block's new current voice while `process` runs. */
    int32_t mNewCurrentVoice = 0;
    /** Rows a slot buffer holds (audio rows, modulation rows). */
    int32_t mSlotAudioRows = 0;
    int32_t mSlotModRows = 0;
    std::atomic<bool> mRenderFailureReported { false };
    int32_t mIdleAlertCount = 0;

    /** Every voice's random sequence back to its start (construction, reset). */
    void seedVoiceNoise();
};
