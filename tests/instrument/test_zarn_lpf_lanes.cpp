// The low-pass render of several voices in the lanes of one register: the Ladder members render
// four, three, two or one voice at once, and every voice's output pair, voice-sum share and voice
// block come out bit for bit as its own render call gives them, at every quality, through filter
// FM that only some lanes use, post-VCA feedback, both channel modes, the three output modes, a
// clear in the middle, calls of another length and at 44.1, 48 and 96 kHz.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "LPFFrameRig.h"

#include "KantilFrame/Math/KT_Random.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPF.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFFrame.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

using namespace ZarnTest;
namespace bdata = boost::unit_test::data;

namespace LaneFrameTest {

constexpr int32_t kVoices = 4;
constexpr int32_t kFmRow = 2;
constexpr int32_t kKeyRow = 3;

/** One voice's own render record: its rows, its frame and its noise sequence. */
struct VoiceRecord {
    KT_RenderIO io {};
    KT_ProcessFrame frame {};
    KT_RandomSequence noise;
    alignas(16) float audio[LPFFrameRig::kBlock * LPFFrameRig::kRows] {};
    alignas(16) float mod[16 * LPFFrameRig::kModRows] {};

    void attach(LPFFrameRig& rig, int32_t v)
    {
        io = rig.record();
        io.mAudioRows = audio;
        io.mModRows = mod;
        frame = rig.frame;
        frame.myData = rig.rig.lpf.voice(v);
        frame.voiceIndex = uint8_t(v);
        noise = KT_RandomSequence::forVoice(v);
        for (int32_t r = 0; r < LPFFrameRig::kModRows; ++r)
            setRow(r, r == 1 ? 1.0f : 0.0f);
    }
    float* row(int32_t r) { return audio + LPFFrameRig::kBlock * r; }
    void setRow(int32_t r, float value) { std::fill(mod + 16 * r, mod + 16 * r + 16, value); }
};

/** Four voices of one module, each with its record. */
struct Voices {
    LPFFrameRig rig;
    VoiceRecord voice[kVoices];

    Voices(double rate, int32_t mode, bool tuned)
        : rig(true, rate)
    {
        KT_ZarnLPFParams& p = rig.params();
        p.Model = 0;
        p.LMode = mode;
        p.InTune = tuned ? 1 : 0;
        p.Freq = 84.0f;
        p.Res = 85.0f;
        p.Fback = 30.0f;
        p.FfmSrc = kFmRow;
        p.FfmDpt = 1.0f;
        p.KeySrc = kKeyRow;
        p.KeyScl = 0.5f;
        rig.rig.settings.oscModel = 0; // the post-VCA feedback is on
        rig.rig.lpf.reset();
        for (int32_t v = 0; v < kVoices; ++v)
            voice[v].attach(rig, v);
    }
};

struct Case {
    int32_t mode;
    int32_t quality;
    bool tuned;
    double rate;
    int32_t groupSize;
    int32_t channelMode;
    int32_t outputMode;
};

std::ostream& operator<<(std::ostream& os, const Case& c)
{
    return os << (c.mode == 0 ? "24db" : "12db") << " quality " << c.quality
              << (c.tuned ? " tuned" : " untuned") << " at " << c.rate << " Hz, groups of "
              << c.groupSize << ", channel mode " << c.channelMode << ", output mode "
              << c.outputMode;
}

const Case kCases[] = {
    { 0, 0, false, 44100.0, 4, 0, 2 },
    { 1, 0, false, 44100.0, 4, 1, 0 },
    { 0, 0, true, 44100.0, 4, 0, 1 },
    { 1, 0, true, 96000.0, 4, 1, 2 },
    { 0, 0, true, 96000.0, 3, 0, 2 },
    { 0, 0, false, 44100.0, 1, 1, 1 },
    { 0, 1, true, 44100.0, 4, 0, 2 },
    { 1, 1, false, 48000.0, 3, 1, 1 },
    { 0, 2, true, 48000.0, 4, 0, 2 },
    { 1, 3, false, 44100.0, 2, 0, 0 },
    { 0, 3, true, 96000.0, 4, 1, 2 },
};

template <int32_t M, int32_t Q> struct Members {
    static constexpr KT_ProcessCallback scalar[2]
        = { &KT_ZarnLPF::processLadder<M, Q, false>, &KT_ZarnLPF::processLadder<M, Q, true> };
    static constexpr void (*group[2])(KT_VoiceGroupCall*, int32_t)
        = { &KT_ZarnLPF::processLadderGroup<M, Q, false>,
              &KT_ZarnLPF::processLadderGroup<M, Q, true> };
};

using GroupRender = void (*)(KT_VoiceGroupCall*, int32_t);

template <int32_t M> KT_ProcessCallback scalarOfMode(int32_t q, bool tuned)
{
    switch (q) {
    case 0:
        return Members<M, 0>::scalar[tuned];
    case 1:
        return Members<M, 1>::scalar[tuned];
    case 2:
        return Members<M, 2>::scalar[tuned];
    default:
        return Members<M, 3>::scalar[tuned];
    }
}

template <int32_t M> GroupRender groupOfMode(int32_t q, bool tuned)
{
    switch (q) {
    case 0:
        return Members<M, 0>::group[tuned];
    case 1:
        return Members<M, 1>::group[tuned];
    case 2:
        return Members<M, 2>::group[tuned];
    default:
        return Members<M, 3>::group[tuned];
    }
}

KT_ProcessCallback scalarMember(int32_t mode, int32_t quality, bool tuned)
{
    return mode == 0 ? scalarOfMode<0>(quality, tuned) : scalarOfMode<1>(quality, tuned);
}

GroupRender groupMember(int32_t mode, int32_t quality, bool tuned)
{
    return mode == 0 ? groupOfMode<0>(quality, tuned) : groupOfMode<1>(quality, tuned);
}

/** The state of a voice block that a render leaves, without the row pointers into its record. */
std::vector<float> blockState(const KT_ZarnLPFVoice& v)
{
    std::vector<float> s;
    auto add = [&](const float* p, size_t n) { s.insert(s.end(), p, p + n); };
    add(v.mState.c, 12);
    add(&v.mState.x0, 1);
    add(&v.mState.x1, 1);
    add(v.mCoeffs.c, 12);
    add(&v.mCoeffs.x0, 1);
    add(v.mBase, KT_ZarnLPFVoice::kNumSlots);
    add(v.mEff, KT_ZarnLPFVoice::kNumSlots);
    add(v.mFeedbackHistory, 3);
    const float rest[] = { v.mDcIn, v.mDcOut, v.mComplexLowL, v.mComplexLowR, v.mFbClipPrev,
        v.mFbHighpass, v.mNoise, v.mGainL, v.mGainR, v.mVolume, v.mVcaOut, v.mOutL, v.mOutR,
        v.mVcaGain, v.mVcaGainInc, v.mGainLInc, v.mGainRInc, v.mVcaTarget, v.mModDepth,
        v.mSolverWidth, v.mSolverPredicted, v.mSolverPrevError };
    add(rest, sizeof(rest) / sizeof(rest[0]));
    for (const KT_PolyphaseState& r : v.resamplers)
        add(&r.vectors[0][0], 4 * (KT_PolyphaseState::kMaxSections + 1));
    s.push_back(float(v.mNeedsClear));
    return s;
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

/** Voice v's input at sample i of the pass: its own tone and level. */
float input(int32_t v, int32_t i, bool right)
{
    const float f = 0.004f * float(v + 1) + (right ? 0.0013f : 0.0f);
    return (0.3f + 0.4f * float(v)) * std::sin(6.2831853f * f * float(i));
}

} // namespace LaneFrameTest

BOOST_AUTO_TEST_SUITE(ZarnLPFLanes)

using namespace LaneFrameTest;

BOOST_DATA_TEST_CASE(voices_in_lanes_render_as_their_own_calls, bdata::make(kCases), c)
{
    auto alone = std::make_unique<Voices>(c.rate, c.mode, c.tuned);
    auto grouped = std::make_unique<Voices>(c.rate, c.mode, c.tuned);
    for (Voices* set : { alone.get(), grouped.get() }) {
        set->rig.params().channelMode = c.channelMode;
        set->rig.rig.mixerParams.mode = c.outputMode;
    }
    const KT_ProcessCallback scalar = scalarMember(c.mode, c.quality, c.tuned);
    const GroupRender group = groupMember(c.mode, c.quality, c.tuned);
    constexpr int32_t kPasses = 40;
    int32_t sounding = 0;
    for (int32_t pass = 0; pass < kPasses; ++pass) {
        // Most passes are whole; some are two calls, the second of another length.
        const bool split = pass % 7 == 3;
        for (Voices* set : { alone.get(), grouped.get() }) {
            for (int32_t v = 0; v < kVoices; ++v) {
                VoiceRecord& r = set->voice[v];
                std::fill(r.audio, r.audio + LPFFrameRig::kBlock * LPFFrameRig::kRows, 0.0f);
                for (int32_t j = 0; j < LPFFrameRig::kBlock; ++j) {
                    r.row(LPFFrameRig::kInputBus)[j] = input(v, 64 * pass + j, false);
                    r.row(LPFFrameRig::kInputBus + 1)[j] = input(v, 64 * pass + j, true);
                }
                // Filter FM on voice 1 always, on voice 3 from the middle on, never on 0 and 2;
                // each voice its own key.
                r.setRow(kFmRow, v == 1 || (v == 3 && pass >= kPasses / 2) ? 0.6f : 0.0f);
                r.setRow(kKeyRow, float(v) * 5.0f - 6.0f);
            }
            if (pass == 17)
                set->rig.rig.lpf.voice(2)->mNeedsClear = 1;
        }
        const int32_t calls[2][2] = { { 0, split ? 1 : 4 }, { 1, split ? 3 : 0 } };
        for (const auto& call : calls) {
            if (call[1] == 0)
                continue;
            for (int32_t v = 0; v < kVoices; ++v) {
                VoiceRecord& r = alone->voice[v];
                KT_RandomSequence::StreamScope scope(r.noise);
                int32_t first = call[0];
                int32_t count = call[1];
                r.frame.callback = scalar;
                scalar(&first, &count, &r.frame, &r.io);
            }
            for (int32_t start = 0; start < kVoices; start += c.groupSize) {
                KT_VoiceGroupCall voices[kVoices];
                int32_t n = 0;
                for (int32_t v = start; v < kVoices && v < start + c.groupSize; ++v, ++n) {
                    VoiceRecord& r = grouped->voice[v];
                    voices[n] = { call[0], call[1], &r.frame, &r.io, &r.noise };
                }
                group(voices, n);
            }
        }
        for (int32_t v = 0; v < kVoices; ++v) {
            VoiceRecord& a = alone->voice[v];
            VoiceRecord& b = grouped->voice[v];
            BOOST_TEST_REQUIRE(std::memcmp(a.audio, b.audio, sizeof(a.audio)) == 0,
                "pass " << pass << " voice " << v);
            BOOST_TEST_REQUIRE(sameBits(blockState(*alone->rig.rig.lpf.voice(v)),
                                   blockState(*grouped->rig.rig.lpf.voice(v))),
                "pass " << pass << " voice " << v);
            BOOST_TEST_REQUIRE(a.noise.value == b.noise.value);
            if (pass == kPasses - 1)
                sounding += std::fabs(a.row(LPFFrameRig::kOutputBus)[63]) > 1e-4f ? 1 : 0;
        }
    }
    // The comparison was of sound: every voice plays at the end.
    BOOST_TEST(sounding == kVoices);
}

BOOST_AUTO_TEST_CASE(a_group_with_a_call_it_cannot_serve_renders_the_others)
{
    // A voice without a voice block and one of another length leave the group; the rest render
    // as their own calls, and nothing throws.
    Voices alone(44100.0, 0, false);
    Voices grouped(44100.0, 0, false);
    const KT_ProcessCallback scalar = scalarMember(0, 0, false);
    for (Voices* set : { &alone, &grouped }) {
        for (int32_t v = 0; v < kVoices; ++v) {
            for (int32_t j = 0; j < LPFFrameRig::kBlock; ++j)
                set->voice[v].row(LPFFrameRig::kInputBus)[j] = input(v, j, false);
        }
        set->voice[1].frame.myData = nullptr;
    }
    const int32_t lengths[kVoices] = { 4, 4, 2, 4 };
    for (int32_t v = 0; v < kVoices; ++v) {
        KT_RandomSequence::StreamScope scope(alone.voice[v].noise);
        int32_t first = 0;
        int32_t count = lengths[v];
        scalar(&first, &count, &alone.voice[v].frame, &alone.voice[v].io);
    }
    KT_VoiceGroupCall voices[kVoices];
    for (int32_t v = 0; v < kVoices; ++v) {
        VoiceRecord& r = grouped.voice[v];
        voices[v] = { 0, lengths[v], &r.frame, &r.io, &r.noise };
    }
    KT_ZarnLPF::processLadderGroup<0, 0, false>(voices, kVoices);
    for (int32_t v = 0; v < kVoices; ++v) {
        BOOST_TEST(
            std::memcmp(alone.voice[v].audio, grouped.voice[v].audio, sizeof(alone.voice[v].audio))
                == 0,
            "voice " << v);
    }
    BOOST_TEST(std::fabs(grouped.voice[2].row(LPFFrameRig::kOutputBus)[20]) > 0.0f);
}

BOOST_AUTO_TEST_SUITE_END()
