#pragma once
/**
 * `KT_ZarnLPFFrame`: the one render routine that every low-pass render of every model runs.
 *
 * The frame does everything that is not the filter itself: it keeps the nine smoothed control
 * slots of the voice (`mBase`, `mEff`), clears the voice when it must, checks the tuning tables
 * after a reset, up-samples the voice's input, computes the modulated cutoff once per control step
 * (4 host samples) and ramps the core's coefficients over the step, adds the input noise and the
 * post-VCA feedback, runs the model core once per oversampled sample, applies the output gain,
 * a DC blocker and the voice mixer stage (VCA, pan law, output mode), down-samples and adds the
 * voice into the voice sum rows.
 *
 * One instance exists per combination of three policies:
 * - `Core`: the model (see `KT_ZarnLPFCoreInterface` below for what it must provide);
 * - `Rate`: the oversampling factor with the constants it fixes, and for the quality-driven models
 *   the quality level with its solver tolerance (`KT_ZarnLPFQuality<Q>`, or `KT_ZarnLPFRate<OS>`
 *   for the models that ignore the quality);
 * - `Coeffs`: where the coefficients come from: `KT_ZarnLPFUntuned` (the core's formula at a
 *   frequency) or `KT_ZarnLPFTuned<Slot, SubTable>` (a tuning-table reader at a note).
 *
 * The member templates are defined in KT_ZarnLPFFrameImpl.h, which only the few .cpp files that
 * instantiate render families include, so no widely included header instantiates a render. A
 * family's .cpp defines its `KT_ZarnLPF::processXxx<...>` members as calls of
 * `KT_ZarnLPFFrame<Core, Rate, Coeffs>::process`, instantiates them explicitly and stores them in
 * `KT_ZarnLPFRenderTable` through its install function (declared in KT_ZarnLPFSelection.h:
 * `installLadderRenders`, `installCascadeRenders`, `installInternalRenders`). The frame recognises
 * a render switch by its own instance (`&process`), so each configuration must map to a distinct
 * <Core, Rate, Coeffs>.
 *
 * Thread contract: a render call runs on the audio thread or one voice worker, on that call's
 * voice only; it allocates nothing, locks nothing, and logs only through `KT_RTLog`.
 */
#include "KantilFrame/Math/KT_Random.h"
#include "KantilFrame/Objects/KT_ProcessFrame.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/Voices/KT_VoiceGroupRender.h"
#include "ObjectLibrary/DSP/KT_BracketSolver.h"
#include "ObjectLibrary/DSP/KT_FilterCoeffs.h"
#include "Projects/Zarn/FilterTunings/ZarnFilterTunings.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFParams.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFVoice.h"
#include "Projects/Zarn/Shared/KT_ZarnGlobalSettings.h"

#include <concepts>
#include <cstdint>

// ---- what a render call hands its core --------------------------------------------------------

/** The per-call facts a core may need. Built once per call by the frame; read-only for the core. */
struct KT_ZarnLPFCallContext {
    const KT_ZarnLPFParams* params = nullptr;
    const KT_ZarnGlobalSettings* settings = nullptr;
    const KT_RenderIO* io = nullptr;
    /** The module's tuning view (null only in rigs without a module). */
    const KT_FilterTuning* tuning = nullptr;
    /** Host rate fs and its reciprocal (the io record's fields). */
    float sampleRate = 44100.0f;
    float samplePeriod = 1.0f / 44100.0f;
    /** The instance's oversampling factor (1, 2 or 4). */
    int32_t oversampling = 2;
    /** The instance's quality level, or the settings' quality for the quality-free models. */
    int32_t quality = 0;
    /** The solver's bracket tolerance of the instance (0 where the loop is not solved). */
    float tolerance = 0.0f;
    int32_t voiceIndex = 0;
};

/**
 * What the frame asks of a model core (`KT_ZarnLPFCore` checks the required part at compile
 * time). A core is a struct of static members (no instances of the core itself);
 * `KT_ZarnLPFPlaceholderCore` is the smallest core that satisfies the contract.
 *
 * Required:
 *   static constexpr int32_t kStateCount;
 *       values of `mState` in use (the frame writes it into `mState.count` at a clear).
 *   struct Call { explicit Call(const KT_ZarnLPFCallContext& ctx); };
 *       per-call constants (poles formed from fs, the tolerance...), built once per call after
 *       the clear and before the first sample. It may keep a pointer to `ctx` (which outlives it).
 *   static void computeCoefficients(KT_FilterCoeffs& out, float frequency, float resonance,
 *       const KT_ZarnLPFCallContext& ctx);
 *       the untuned coefficient function: fills out.c[0..count) and out.count. `frequency` is
 *       the cutoff in hertz already divided by the oversampling factor; `resonance` is the
 *       resonance slot (0..1). Tuned instances call the tuning reader instead and never call this.
 *   static void clear(KT_ZarnLPFVoice& voice, const KT_ZarnLPFCallContext& ctx);
 *       the core's own part of a clear, run after the frame has zeroed the twelve state values,
 *       set `mState.count` = kStateCount and `mState.x0` = `mState.x1` = 0, and computed
 *       `mCoeffs`. A solved core clears its solver fields here (`KT_ZarnLPFSolver::clear`).
 *   static void tick(KT_ZarnLPFVoice& voice, Call& call, float x);
 *       one oversampled sample: consumes the conditioned input x (after the input noise and the
 *       post-VCA feedback; the input-gain slot `mEff[kSlotInputGain]` is NOT applied yet), reads
 *       the current `voice.mCoeffs` and the slots `voice.mEff[k]`, advances `voice.mState` and
 *       leaves the feedback value in `mState.x0` and the output tap in `mState.x1`. The frame
 *       shifts `mState.x0` into `mFeedbackHistory` afterwards (newest first) and reads the tap.
 *
 * Optional (the frame uses the default when a core does not declare it):
 *   static constexpr float kOutputScale;       extra factor on the tap (default 1; the
 *                                              two-pole internal models use 16).
 *   static constexpr bool kMultimodeFrame;     default false. True: a render switch sets the
 *                                              clear without its log line, the tuning log says
 *                                              "qlty-parameter", the post-VCA feedback knows
 *                                              only the clipped (Model 2/4) and linear branches,
 *                                              the input noise's corner is 1000 Hz instead of
 *                                              5000, the untuned cutoff target is limited to
 *                                              30..147 as the tuned one is, and the voice
 *                                              mixer's Mode 1 clips each side at the filter's
 *                                              Clipping knee instead of around the Offset.
 */
template <class C>
concept KT_ZarnLPFCore = requires(KT_ZarnLPFVoice& voice, KT_FilterCoeffs& coeffs,
    const KT_ZarnLPFCallContext& ctx, typename C::Call& call, float value)
{
    {
        C::kStateCount
        } -> std::convertible_to<int32_t>;
    requires std::constructible_from<typename C::Call, const KT_ZarnLPFCallContext&>;
    C::computeCoefficients(coeffs, value, value, ctx);
    C::clear(voice, ctx);
    C::tick(voice, call, value);
};

/** The smallest core: no filter, the tap is the gained input; the witness of the contract. */
struct KT_ZarnLPFPlaceholderCore {
    static constexpr int32_t kStateCount = 0;
    struct Call {
        explicit Call(const KT_ZarnLPFCallContext& /*ctx*/) { }
    };
    static void computeCoefficients(KT_FilterCoeffs& out, float /*frequency*/, float /*resonance*/,
        const KT_ZarnLPFCallContext& /*ctx*/)
    {
        out.count = 0;
    }
    static void clear(KT_ZarnLPFVoice& /*voice*/, const KT_ZarnLPFCallContext& /*ctx*/) { }
    static void tick(KT_ZarnLPFVoice& voice, Call& /*call*/, float x)
    {
        voice.mState.x0 = 0.0f;
        voice.mState.x1 = x * voice.mEff[KT_ZarnLPFVoice::kSlotInputGain];
    }
};
static_assert(KT_ZarnLPFCore<KT_ZarnLPFPlaceholderCore>);

// ---- rate and quality policies ----------------------------------------------------------------

/**
 * The constants that the oversampling factor fixes. OS = 1 runs at the host rate without
 * resampling (the filterless internal model); 2 and 4 up- and down-sample with `KT_Polyphase`.
 */
template <int32_t OS> struct KT_ZarnLPFRate {
    static_assert(OS == 1 || OS == 2 || OS == 4, "the low-pass renders run at 1x, 2x or 4x");
    static constexpr int32_t kOversampling = OS;
    /** Oversampled samples per control step of 4 host samples. */
    static constexpr int32_t kStepSamples = 4 * OS;
    static constexpr float kInvStepSamples = 1.0f / float(4 * OS);
    /** DC-blocker corner constant: kdc = 1 - kDcCorner / fs. */
    static constexpr float kDcCorner = OS == 1 ? 88.0f : OS == 2 ? 44.0f : 22.0f;
    /** Complex output stage: u = (1 - kComplexCorner / fs)^2. */
    static constexpr float kComplexCorner = OS == 1 ? 38400.0f : OS == 2 ? 19200.0f : 9600.0f;
    /** Ladder post-VCA feedback high-pass: kfb = 1 - kFeedbackCorner / fs. */
    static constexpr float kFeedbackCorner = OS == 1 ? 222.0f : OS == 2 ? 111.0f : 55.5f;
    /** Quality level of the instance; -1: the model runs the same render at every quality. */
    static constexpr int32_t kQuality = -1;
    /** Solver tolerance; 0: the loop takes the previous sample's feedback (or has none). */
    static constexpr float kTolerance = 0.0f;
};

/** 2^-11 and 2^-19: the solver tolerances of the quality levels 1..2 and 3. */
constexpr float kZarnLPFCoarseTolerance = 1.0f / 2048.0f;
constexpr float kZarnLPFFineTolerance = 1.0f / 524288.0f;

/**
 * A quality level 0..3: 2x at 0 and 1, 4x at 2 and 3; quality 0 takes the feedback of the
 * previous sample, 1 and 2 solve the loop to 2^-11, 3 to 2^-19; tuned instances read the table
 * set of the quality (1, 2, 4) in its slot (0, 1, 3).
 */
template <int32_t Q> struct KT_ZarnLPFQuality : KT_ZarnLPFRate<(Q >= 2 ? 4 : 2)> {
    static_assert(Q >= 0 && Q <= 3, "quality levels are 0..3");
    static constexpr int32_t kQuality = Q;
    static constexpr bool kSolved = Q >= 1;
    static constexpr float kTolerance
        = Q == 0 ? 0.0f : (Q == 3 ? kZarnLPFFineTolerance : kZarnLPFCoarseTolerance);
    static constexpr int32_t kTuningSlot
        = ZarnFilterTuning::slotOfSet(ZarnFilterTuning::setOfQuality(Q));
};

// ---- coefficient sources ----------------------------------------------------------------------

/** Untuned: the core's formula at F = noteToFrequency(note) / OS. */
struct KT_ZarnLPFUntuned {
    static constexpr bool kTuned = false;
};

/**
 * Tuned: the tuning-table reader of one sub-table (6 Ladder, 5 Cascade clean, 4 Cascade rough,
 * 3 Multimode, 1/2 BITE revision 1/2, 0 Fenwie) in one set slot (`KT_ZarnLPFQuality<Q>::
 * kTuningSlot`). The frame only calls `read` after checking that the slot's table exists.
 */
template <int32_t Slot, int32_t SubTable> struct KT_ZarnLPFTuned {
    static constexpr bool kTuned = true;
    static constexpr int32_t kSlot = Slot;
    static constexpr int32_t kSubTable = SubTable;
    static void read(
        const KT_FilterTuning& tuning, KT_FilterCoeffs& out, float note, float resonance)
    {
        getTabulatedCoefficients<Slot, SubTable>(tuning, out, note, resonance);
    }
};

/** The tuned source of a sub-table at the set of a quality level. */
template <int32_t Q, int32_t SubTable>
using KT_ZarnLPFTunedAt = KT_ZarnLPFTuned<KT_ZarnLPFQuality<Q>::kTuningSlot, SubTable>;

// ---- helpers for solved cores -----------------------------------------------------------------

/** The voice's solver fields (`mSolverWidth`, `mSolverPredicted`, `mSolverPrevError`). */
struct KT_ZarnLPFSolver {
    static KT_SolverFields load(const KT_ZarnLPFVoice& voice)
    {
        return KT_SolverFields { voice.mSolverWidth, voice.mSolverPredicted,
            voice.mSolverPrevError };
    }
    static void store(KT_ZarnLPFVoice& voice, const KT_SolverFields& fields)
    {
        voice.mSolverWidth = fields.width;
        voice.mSolverPredicted = fields.predicted;
        voice.mSolverPrevError = fields.prevError;
    }
    /** The solver's state after a clear. */
    static void clear(KT_ZarnLPFVoice& voice)
    {
        KT_SolverFields fields {};
        fields.clear();
        store(voice, fields);
    }

    /**
     * One solved sample of a model's four-lane loop. The common case, the first four candidates
     * bracketing the root within `tolerance`, runs inline without a call; otherwise the search
     * goes on out of line on a loop of its own (the inline one stays in registers), which
     * evaluates before anything is committed. `makeLoop()` builds the model's loop over the
     * voice's current state. The chosen lane goes into the state, the solver learns from it,
     * and its fields go back to the voice, so a clear or a guard always sees its latest word.
     */
    template <class MakeLoop>
    [[gnu::always_inline]] static void solveSample(
        KT_ZarnLPFVoice& voice, float tolerance, const MakeLoop& makeLoop)
    {
        KT_SolverFields fields = load(voice);
        solveSample(fields, voice.mFeedbackHistory, voice.mState, tolerance, makeLoop);
        store(voice, fields);
    }

    /**
     * The same step for a loop whose solver fields, history (newest first) and state record live
     * elsewhere (a model with more than one solved loop per sample). The record takes the
     * loop's commit; its `x0` is the committed feedback value the solver learns from.
     */
    template <class State, class MakeLoop>
    [[gnu::always_inline]] static void solveSample(KT_SolverFields& fields, const float* history,
        State& state, float tolerance, const MakeLoop& makeLoop)
    {
        auto loop = makeLoop();
        KT_BracketSolver solver(fields);
        KT_SolverFirstPass pass;
        const int32_t lane
            = solver.solveFirstPass(loop, history[0], history[1], history[2], tolerance, pass);
        if (lane < 0) [[unlikely]] {
            solveOn(fields, history, state, tolerance, makeLoop, pass);
            return;
        }
        commit(fields, state, loop, solver, lane);
    }

private:
    template <class State, class MakeLoop>
    [[gnu::noinline]] static void solveOn(KT_SolverFields& fields, const float* history,
        State& state, float tolerance, const MakeLoop& makeLoop, const KT_SolverFirstPass& pass)
    {
        auto loop = makeLoop();
        KT_BracketSolver solver(fields);
        const int32_t lane
            = solver.solveAfterFirstPass(loop, history[0], history[1], history[2], tolerance, pass);
        commit(fields, state, loop, solver, lane);
    }

    template <class State, class Loop>
    [[gnu::always_inline]] static void commit(KT_SolverFields& fields, State& state,
        const Loop& loop, KT_BracketSolver& solver, int32_t lane)
    {
        loop.commit(lane, state);
        solver.adapt(state.x0);
        fields = solver.fields();
    }
};

// ---- the frame --------------------------------------------------------------------------------

template <class Core, class Rate, class Coeffs> struct KT_ZarnLPFFrame {
    static_assert(KT_ZarnLPFCore<Core>, "the model core must provide what KT_ZarnLPFCore asks");
    static_assert(Core::kStateCount >= 0 && Core::kStateCount <= 12, "twelve state values");
    static constexpr int32_t kOversampling = Rate::kOversampling;
    /** Host frames of one sub-block; a call covers at most four. */
    static constexpr int32_t kSubBlockFrames = 16;
    /** Interleaved (left, right) pairs of the working buffer. */
    static constexpr int32_t kMaxPairs = 4 * kSubBlockFrames * kOversampling;

    /**
     * The render callback: n = *numSubBlocks sub-blocks of 16 host samples from sub-block
     * *firstSubBlock. Reads the voice's input pair, overwrites its output pair, adds into the
     * voice sum rows 0 and 1 (with a voice mixer block) and updates the voice's
     * `KT_ZarnLPFVoice`. Audio thread or voice worker.
     */
    static void process(
        int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);

private:
    /** The render itself; `process` keeps anything it throws inside the call. */
    static void render(
        int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);
};

// ---- several voices in the lanes of one register ---------------------------------------------

/**
 * The render of `KT_ZarnLPFFrame<Core, Rate, Coeffs>` for up to four voices of one module at
 * once: the per-call and per-step bookkeeping runs voice by voice (the same steps as the scalar
 * frame's), the per-sample loop runs the voices in the four lanes of `VF` registers, one voice
 * per lane. Lanes never look at each other, and the core's lane step gives each lane what its
 * scalar step gives, so every voice renders bit for bit as its own `process` call would, whatever
 * voices share its register. A group short of four voices leaves the other lanes at zero and
 * throws their results away.
 *
 * The core provides, besides what `KT_ZarnLPFCore` asks (see `KT_ZarnLadderModel`):
 *   static constexpr bool kLanes = true;
 *   static constexpr int32_t kCoefficientCount;   the coefficient values it reads (the lanes
 *                                                  ramp them in whole groups of four);
 *   struct LaneState;  static void gatherLanes(LaneState&, KT_ZarnLPFVoice* const* voices,
 *       int32_t active);  static void scatterLanes(const LaneState&, voices, active);
 *   static void tickLanes(LaneState&, const Call&, const VF* coefficients, const VF* slots,
 *       VF x, const VF* history);   one sample of every lane (`slots`: the effective slots,
 *       `history`: the feedback history, newest first);
 *   static VF feedbackLanes(const LaneState&);  static VF tapLanes(const LaneState&);
 * A voice whose noise sequence is null draws from the rendering thread's sequence: only right
 * for a group of one.
 *
 * Thread contract: as `process`: the audio thread or one voice worker, on the group's voices.
 */
template <class Core, class Rate, class Coeffs> struct KT_ZarnLPFLaneFrame {
    static constexpr int32_t kLanes = 4;
    static_assert(kLanes == kVoiceGroupSize, "one voice per lane");
    /** Renders `count` (1..4) voices; each voice as `KT_ZarnLPFFrame::process` renders it. */
    static void processGroup(KT_VoiceGroupCall* voices, int32_t count);
};
