// The Multimode renders: the thirty-two members in the selection and the render table; the
// slopes of the four modes at resonance 0; the section's rest offset from the knee's bias and
// the DC blocker that removes it; the damping and drive at the ends of the resonance range; the
// cutoff limits and coefficient values by quality; the frame constants of the two families; the
// solver tolerances and the agreement of qualities 2 and 3; the clear and tuning logs of each
// family; the Multimode frame's own points (the knee clip of voice-mixer Mode 1, the limited
// untuned cutoff); and the guard over the second section's state.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "HPFRenderRig.h"
#include "LPFFrameRig.h"
#include "LPFGain.h"
#include "LPFMemberChecks.h"
#include "LPFMemberVoices.h"
#include "LPFProbeCore.h"
#include "tests/support/TestLog.h"

#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Math/KT_Random.h"
#include "ObjectLibrary/DSP/KT_BracketSolver.h"
#include "ObjectLibrary/DSP/KT_SoftClip.h"
#include "ObjectLibrary/DSP/KT_SoftClipKnee.h"
#include "ObjectLibrary/DSP/KT_ZarnOscMath.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPF.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFMultimodeImpl.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFParams.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFSelection.h"
#include "Projects/Zarn/LowPass/KT_ZarnMultimodeCore.h"
#include "tests/support/TestNumbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <vector>

using namespace ZarnTest;
namespace bdata = boost::unit_test::data;

namespace {

using TestNumbers::kPi;

/** Every member, indexed [svf mode][quality][tuned] as the render table holds them. */
template <size_t... I>
constexpr std::array<KT_ProcessCallback, sizeof...(I)> multimodeMembers(std::index_sequence<I...>)
{
    return { &KT_ZarnLPF::processMultimode<int32_t(I / 8), int32_t((I / 2) % 4),
        (I % 2) == 1>... };
}
constexpr auto kMultimodeMembers = multimodeMembers(std::make_index_sequence<32>());

KT_ProcessCallback member(int32_t svf, int32_t quality, bool tuned)
{
    return kMultimodeMembers[size_t(svf * 8 + quality * 2 + (tuned ? 1 : 0))];
}

const char* const kModeNames[4] = { "LP 24db", "LP 12db", "HP", "BP" };

struct MultimodeConfig {
    int32_t svf;
    int32_t quality;
    bool tuned;
    KT_ProcessCallback render() const { return member(svf, quality, tuned); }
};
std::ostream& operator<<(std::ostream& os, const MultimodeConfig& c)
{
    return os << kModeNames[c.svf] << " quality " << c.quality << (c.tuned ? " tuned" : " untuned");
}

/** One voice of the low-pass module playing a Multimode member. */
struct MultimodeVoice : LPFMemberVoice<MultimodeConfig> {
    explicit MultimodeVoice(const MultimodeConfig& c, double rate = 48000.0, bool withMixer = false)
        : LPFMemberVoice(c, rate, withMixer)
    {
        KT_ZarnLPFParams& p = params();
        p.Model = 2;
        p.SvfMode = c.svf;
        p.InTune = c.tuned ? 1 : 0;
        rig.settings.quality = c.quality;
        rig.lpf.reset();
    }
};

std::vector<MultimodeConfig> untunedEveryModeAndQuality()
{
    std::vector<MultimodeConfig> configs;
    for (int32_t svf = 0; svf < 4; ++svf)
        for (int32_t quality = 0; quality < 4; ++quality)
            configs.push_back({ svf, quality, false });
    return configs;
}

/** The section's corner for the frame's note frequency: g / (2 pi) at the render rate. */
double sectionCornerHz(double note)
{
    return 110.0 * std::pow(2.0, (note - 69.0) / 12.0) * 1.614 * 9.0 / (2.0 * kPi);
}

/** The probing core in the Multimode frame, at the host rate so its output is unresampled. */
struct MultimodeProbeCore : LPFProbe::ProbeCore {
    static constexpr bool kMultimodeFrame = true;
};
using MultimodeProbe1x = KT_ZarnLPFFrame<MultimodeProbeCore, KT_ZarnLPFRate<1>, KT_ZarnLPFUntuned>;

} // namespace

BOOST_AUTO_TEST_SUITE(ZarnLPFMultimode)

BOOST_DATA_TEST_CASE(the_multimode_frame_clips_mode_one_at_the_filter_knee,
    bdata::make({ 0.0f, 0.5f, 2.0f }), knee)
{
    // Mode 1 of the Multimode frame is softClipKnee(s, Clipping) on each side; the voice mixer's
    // Offset (which the other frames clip around) has no part in it.
    const auto tone = [](int32_t i) { return 0.6f * std::sin(0.0625f * float(i)); };
    const auto zero = [](int32_t) { return 0.0f; };
    LPFFrameRig linear;
    LPFFrameRig shaped;
    for (LPFFrameRig* rig : { &linear, &shaped }) {
        rig->params().Model = 2;
        rig->params().CL = knee;
        rig->rig.mixerParams.offset = -0.3f;
    }
    shaped.rig.mixerParams.mode = 1;
    const LPFProbe::FixedNoise noise;
    noise.restart();
    const std::vector<float> lin = linear.run(&MultimodeProbe1x::process, 256, tone, zero);
    noise.restart();
    const std::vector<float> out = shaped.run(&MultimodeProbe1x::process, 256, tone, zero);
    float peak = 0.0f;
    for (size_t i = 0; i < lin.size(); ++i) {
        BOOST_TEST(out[i] == softClipKnee(lin[i], knee), boost::test_tools::tolerance(1e-6f));
        peak = std::max(peak, std::fabs(lin[i]));
    }
    BOOST_TEST(peak > 1.0f + knee); // the tone reaches past the knee
}

BOOST_AUTO_TEST_CASE(the_multimode_frame_limits_the_untuned_cutoff_and_its_noise_corner)
{
    // A cutoff spread past note 147 is limited in the untuned Multimode frame (the common frame
    // limits only its tuned renders); the noise pole comes from the corner 1000 Hz.
    LPFFrameRig rig(false, 44100.0);
    rig.params().Freq = 150.0f;
    LPFProbe::resetProbe();
    rig.call(&MultimodeProbe1x::process);
    BOOST_TEST(rig.voice().mBase[KT_ZarnLPFVoice::kSlotCutoff] == 147.0f);
    namespace S = KT_ZarnLPFFrameSupport;
    using Steps = S::RenderSteps<MultimodeProbeCore, KT_ZarnLPFRate<1>, KT_ZarnLPFUntuned>;
    const S::CallConstants k = Steps::callConstants(rig.record(), 4);
    BOOST_TEST(k.noisePole == (44100.0f - 1000.0f) / (44100.0f + 1000.0f),
        boost::test_tools::tolerance(1e-6f));
}

BOOST_AUTO_TEST_CASE(the_selection_gives_thirty_two_distinct_members)
{
    std::set<KT_ProcessCallback> seen;
    // SvfMode values outside 1..3 play LP 24 dB.
    for (const int32_t svfParam : { 0, 1, 2, 3, 4, -1, 7 })
        for (int32_t quality = 0; quality < 4; ++quality)
            for (const bool tuned : { false, true }) {
                const int32_t svf = (svfParam >= 1 && svfParam <= 3) ? svfParam : 0;
                const MultimodeConfig c { svf, quality, tuned };
                BOOST_TEST_CONTEXT(c << " from SvfMode " << svfParam)
                {
                    ZarnLPFRig rig(false);
                    rig.params.Model = 2;
                    rig.params.SvfMode = svfParam;
                    rig.params.InTune = tuned ? 1 : 0;
                    rig.settings.quality = quality;
                    rig.lpf.reset();
                    seen.insert(checkSelectedMember(rig, c.render()));
                }
            }
    BOOST_TEST(seen.size() == kMultimodeMembers.size());
}

BOOST_DATA_TEST_CASE(resonance_zero_slopes_of_the_section_taps,
    bdata::make(untunedEveryModeAndQuality()), c)
{
    // Small signal, resonance 0: every section is a 12 dB state-variable section with its corner
    // near g / (2 pi) at the render rate. Slopes are taken two to three octaves from the corner.
    const double rate = 48000.0;
    const float note = 90.0f;
    const double fc = sectionCornerHz(note);
    const auto gain = [&](double hz) {
        MultimodeVoice voice(c, rate);
        voice.params().Freq = note;
        return voice.gainAt(hz) / dcBlockerGain(c.quality < 2 ? 2 : 4, hz, rate);
    };
    const auto slopeDb = [&](double lo) { return db(gain(2.0 * lo) / gain(lo)); };
    const bool lowSide = c.svf == 2 || c.svf == 3; // HP and BP rise below the corner
    const bool highSide = c.svf != 2; // LP 24, LP 12 and BP fall above it
    if (highSide) {
        const double want = c.svf == 0 ? -24.0 : -12.0;
        BOOST_TEST(std::fabs(slopeDb(4.0 * fc) - want) < 2.0);
    } else {
        // HP passes above the corner.
        BOOST_TEST(std::fabs(slopeDb(4.0 * fc)) < 1.5);
    }
    if (lowSide) {
        const double want = c.svf == 2 ? 24.0 : 12.0;
        BOOST_TEST(std::fabs(slopeDb(fc / 16.0) - want) < 2.0);
    } else {
        BOOST_TEST(std::fabs(slopeDb(fc / 16.0)) < 1.0);
    }
}

BOOST_AUTO_TEST_CASE(the_knee_bias_leaves_a_rest_offset_that_the_dc_blocker_removes)
{
    // K(0.22) sits just below 0.22, so a section at rest holds l = (0.22 - K(0.22)) / 2 and its
    // fed-back output y at 0, in the single pass and the solved form alike.
    const float knee = softClipKnee(0.22f, 0.22f);
    BOOST_TEST(knee == 0.2199725f, boost::test_tools::tolerance(1e-6f));
    const float rest = (0.22f - knee) * 0.5f;
    BOOST_TEST(rest == 1.4e-5f, boost::test_tools::tolerance(0.05f));
    for (const float resonance : { 0.0f, 0.5f, 0.98f }) {
        BOOST_TEST_CONTEXT("resonance " << resonance)
        {
            KT_FilterCoeffs coeffs {};
            KT_ZarnMultimode::untunedCoefficients(coeffs, 500.0f, resonance, 1.0f / 96000.0f);
            const float drive = KT_ZarnMultimode::driveOf(coeffs.c[1]);
            KT_ZarnSvfSectionMemory single {};
            KT_ZarnSvfSectionMemory solved {};
            KT_SolverFields fields {};
            fields.clear();
            float history[3] = {};
            for (int32_t i = 0; i < 96000; ++i) {
                KT_ZarnMultimode::step<false>(single, coeffs.c[0], coeffs.c[1], drive, 0.0f);
                KT_ZarnLPFSolver::solveSample(fields, history, solved, 1.0f / 524288.0f, [&] {
                    return KT_ZarnMultimode::SectionLoop4<false>(
                        solved, coeffs.c[0], coeffs.c[1], drive, 0.0f);
                });
                history[2] = history[1];
                history[1] = history[0];
                history[0] = solved.x0;
            }
            for (const KT_ZarnSvfSectionMemory& s : { single, solved }) {
                BOOST_TEST(s.c[1] == rest, boost::test_tools::tolerance(0.02f));
                BOOST_TEST(std::fabs(s.x0) < 1e-7f);
                BOOST_TEST(std::fabs(s.c[0]) < 1e-7f);
            }
        }
    }
    // Through a whole LP 12 dB voice the offset (and the input noise's mean) leaves the output.
    MultimodeVoice voice({ 1, 1, false });
    const std::vector<float> out = voice.drive(48000, [](int32_t) { return 0.0f; });
    const double held = 16.0 * 4.0 * double(voice.voice().mState.c[1]);
    BOOST_TEST(held > 16.0 * 4.0 * double(rest));
    double mean = 0.0;
    for (size_t i = out.size() - 4800; i < out.size(); ++i)
        mean += double(out[i]) / 4800.0;
    BOOST_TEST_MESSAGE("held " << held << ", output mean " << mean);
    BOOST_TEST(std::fabs(mean) < 0.01 * held);
}

struct EndCase {
    float resonance;
    float damping;
    float drive;
};
std::ostream& operator<<(std::ostream& os, const EndCase& e)
{
    return os << "resonance " << e.resonance;
}

BOOST_DATA_TEST_CASE(damping_and_drive_at_the_ends_of_the_resonance_range,
    bdata::make({ EndCase { 1.0f, -0.01f, 0.04f }, EndCase { 0.0f, 2.0f, 0.1f },
        EndCase { 0.5f, 0.995f, 0.07f } }),
    e)
{
    KT_FilterCoeffs untuned {};
    KT_ZarnMultimode::untunedCoefficients(untuned, 800.0f, e.resonance, 1.0f / 44100.0f);
    BOOST_TEST(untuned.count == 2);
    BOOST_TEST(untuned.c[1] == e.damping, boost::test_tools::tolerance(1e-5f));
    BOOST_TEST(KT_ZarnMultimode::driveOf(untuned.c[1]) == e.drive,
        boost::test_tools::tolerance(1e-5f));
    // The tuned reader sets the same damping.
    LPFFrameRig frameRig(false, 44100.0);
    KT_FilterCoeffs tuned {};
    getTabulatedCoefficients<0, 3>(frameRig.rig.lpf.tuning(), tuned, 80.0f, e.resonance);
    BOOST_TEST(tuned.count == 2);
    BOOST_TEST(tuned.c[1] == untuned.c[1]);
}

struct CutoffCase {
    MultimodeConfig config;
    float frequency; ///< the Freq parameter
    double hz; ///< F at the clear: the note's frequency over the oversampling
};
std::ostream& operator<<(std::ostream& os, const CutoffCase& c)
{
    return os << c.config << ", Freq " << c.frequency;
}

BOOST_DATA_TEST_CASE(the_cutoff_at_a_clear_by_family_and_quality,
    bdata::make({
        // The two-section family limits its untuned target to note 147: F(147) = 4977.58 at
        // qualities 0 and 1, 2488.79 at 2 and 3.
        CutoffCase { { 0, 0, false }, 150.0f, 4977.58 },
        CutoffCase { { 2, 1, false }, 150.0f, 4977.58 },
        CutoffCase { { 3, 2, false }, 150.0f, 2488.79 },
        CutoffCase { { 0, 3, false }, 150.0f, 2488.79 },
        // LP 12 dB leaves the untuned target unlimited at a clear.
        CutoffCase { { 1, 0, false }, 150.0f, 110.0 * std::pow(2.0, 81.0 / 12.0) / 2.0 },
        CutoffCase { { 1, 2, false }, 150.0f, 110.0 * std::pow(2.0, 81.0 / 12.0) / 4.0 },
        CutoffCase { { 0, 1, false }, 69.0f, 55.0 },
    }),
    c)
{
    const double rate = 48000.0;
    MultimodeVoice voice(c.config, rate);
    voice.params().Freq = c.frequency;
    voice.call(c.config.render(), 0, 0);
    const double g = double(voice.voice().mCoeffs.c[0]);
    BOOST_TEST(g / (1.614 * 9.0 / rate) == c.hz, boost::test_tools::tolerance(2e-3));
}

BOOST_AUTO_TEST_CASE(lp12_untuned_coefficients_at_four_times)
{
    struct Row {
        float note;
        float rate;
        float c0;
    };
    const Row rows[] = { { 69.0f, 48000.0f, 0.008322187f }, { 30.0f, 48000.0f, 0.0008747873f },
        { 147.0f, 48000.0f, 0.7531707f }, { 69.0f, 44100.0f, 0.009058163f } };
    for (const Row& r : rows) {
        BOOST_TEST_CONTEXT("note " << r.note << " at " << r.rate)
        {
            KT_FilterCoeffs out {};
            KT_ZarnMultimode::untunedCoefficients(
                out, noteToFrequency(r.note) * 0.25f, 0.0f, 1.0f / r.rate);
            BOOST_TEST(out.c[0] == r.c0, boost::test_tools::tolerance(2e-6f));
            // Quality 1 doubles it.
            KT_FilterCoeffs twice {};
            KT_ZarnMultimode::untunedCoefficients(
                twice, noteToFrequency(r.note) * 0.5f, 0.0f, 1.0f / r.rate);
            BOOST_TEST(twice.c[0] == 2.0f * r.c0, boost::test_tools::tolerance(2e-6f));
        }
    }
}

struct PoleCase {
    const char* family;
    double rate;
    float noise, dc, saturator;
    std::function<KT_ZarnLPFFrameSupport::CallConstants(const KT_RenderIO&)> constants;
};
std::ostream& operator<<(std::ostream& os, const PoleCase& p)
{
    return os << p.family << " at " << p.rate;
}

BOOST_AUTO_TEST_CASE(frame_poles_of_the_two_families_at_four_times)
{
    namespace S = KT_ZarnLPFFrameSupport;
    using Q2 = KT_ZarnLPFQuality<2>;
    using TwoSection
        = S::RenderSteps<KT_ZarnMultimodeModel<0, 2, false>, Q2, KT_ZarnLPFUntuned>;
    using OneSection = S::RenderSteps<KT_ZarnMultimodeLP12Model<2, false>, Q2, KT_ZarnLPFUntuned>;
    const PoleCase cases[] = {
        { "two-section", 44100.0, 0.988726f, 0.999501f, 0.612014f,
            [](const KT_RenderIO& io) { return TwoSection::callConstants(io, 4); } },
        { "LP 12 dB", 44100.0, 0.9448732f, 0.9995011f, 0.6120135f,
            [](const KT_RenderIO& io) { return OneSection::callConstants(io, 4); } },
        { "LP 12 dB", 48000.0, 0.9492386f, 0.99954164f, 0.64000005f,
            [](const KT_RenderIO& io) { return OneSection::callConstants(io, 4); } },
    };
    for (const PoleCase& p : cases) {
        BOOST_TEST_CONTEXT(p)
        {
            LPFFrameRig frameRig(false, p.rate);
            const S::CallConstants k = p.constants(frameRig.record());
            BOOST_TEST(k.noisePole == p.noise, boost::test_tools::tolerance(2e-6f));
            BOOST_TEST(k.dcPole == p.dc, boost::test_tools::tolerance(1e-6f));
            BOOST_TEST(S::complexStagePole(Q2::kComplexCorner, frameRig.record().mSampleTime)
                    == p.saturator,
                boost::test_tools::tolerance(2e-6f));
        }
    }
}

struct ToleranceCase {
    MultimodeConfig config;
    float section1;
    float section2; ///< 0 for the one-section LP 12 dB
};
std::ostream& operator<<(std::ostream& os, const ToleranceCase& t)
{
    return os << t.config;
}

BOOST_DATA_TEST_CASE(solver_tolerances_by_member,
    bdata::make({
        ToleranceCase { { 0, 0, false }, 0.0f, 0.0f },
        ToleranceCase { { 0, 1, false }, 0x1p-11f, 0x1p-11f },
        ToleranceCase { { 2, 1, true }, 0x1p-15f, 0x1p-17f },
        ToleranceCase { { 0, 2, false }, 0x1p-15f, 0x1p-13f },
        ToleranceCase { { 2, 2, false }, 0x1p-15f, 0x1p-13f },
        ToleranceCase { { 3, 2, false }, 0x1p-15f, 0x1p-15f },
        ToleranceCase { { 3, 2, true }, 0x1p-15f, 0x1p-17f },
        ToleranceCase { { 3, 3, false }, 0x1p-19f, 0x1p-19f },
        ToleranceCase { { 0, 3, true }, 0x1p-19f, 0x1p-19f },
        ToleranceCase { { 1, 0, true }, 0.0f, 0.0f },
        ToleranceCase { { 1, 1, false }, 0x1p-11f, 0.0f },
        ToleranceCase { { 1, 1, true }, 0x1p-15f, 0.0f },
        ToleranceCase { { 1, 2, false }, 0x1p-13f, 0.0f },
        ToleranceCase { { 1, 2, true }, 0x1p-17f, 0.0f },
        ToleranceCase { { 1, 3, false }, 0x1p-20f, 0.0f },
        ToleranceCase { { 1, 3, true }, 0x1p-19f, 0.0f },
    }),
    row)
{
    const MultimodeConfig& c = row.config;
    BOOST_TEST(kZarnMultimodeTolerance(c.svf, c.quality, c.tuned, 1) == row.section1);
    if (c.svf != kZarnSvfLP12)
        BOOST_TEST(kZarnMultimodeTolerance(c.svf, c.quality, c.tuned, 2) == row.section2);
}

BOOST_DATA_TEST_CASE(qualities_two_and_three_agree_while_no_bracket_is_wider,
    bdata::make({ 0, 1, 2, 3 }), svf)
{
    // A voice settled at quality 3 under a slow, small input guesses every solve closely, so its
    // first brackets are far narrower than 2^-19. Its whole block handed to the quality-2 member
    // (as the same render, so without a clear) must then render the same samples as quality 3
    // goes on to, until a quality-2 solve stops with a wider bracket; afterwards the two stay
    // close.
    const auto input
        = [](int32_t i) { return float(0.05 * std::sin(2.0 * kPi * 60.0 * i / 48000.0)); };
    MultimodeVoice fine({ svf, 3, false });
    fine.params().Freq = 60.0f;
    fine.params().Res = 30.0f;
    fine.drive(48000, input);
    MultimodeVoice coarse({ svf, 2, false });
    coarse.params().Freq = 60.0f;
    coarse.params().Res = 30.0f;
    // An empty call makes the quality-2 render the voice's own; the block keeps that mark.
    coarse.call(member(svf, 2, false), 0, 0);
    const KT_ProcessCallback own = coarse.voice().mLastCallback;
    coarse.voice() = fine.voice();
    coarse.voice().mLastCallback = own;
    const auto later = [&](int32_t i) { return input(48000 + i); };
    const KT_RandomSequence noise = KT_RandomSequence::getSharedState();
    const std::vector<float> outFine = fine.drive(4096, later);
    KT_RandomSequence::setSharedState(noise);
    const std::vector<float> outCoarse = coarse.drive(4096, later);
    size_t identical = 0;
    while (identical < outFine.size() && outFine[identical] == outCoarse[identical])
        ++identical;
    BOOST_TEST_MESSAGE(kModeNames[svf] << ": identical for " << identical << " samples");
    BOOST_TEST(identical >= 64u);
    double level = 0.0, worst = 0.0;
    for (size_t i = 0; i < outFine.size(); ++i) {
        level = std::max(level, std::fabs(double(outFine[i])));
        worst = std::max(worst, std::fabs(double(outFine[i]) - double(outCoarse[i])));
    }
    BOOST_TEST_MESSAGE(kModeNames[svf] << ": level " << level << ", largest difference " << worst);
    BOOST_TEST(level > 1e-3);
    BOOST_TEST(worst < 0.01 * level);
}

BOOST_DATA_TEST_CASE(each_family_logs_its_tuning_request_and_its_clear,
    bdata::make({ 0, 1, 2, 3 }) * bdata::make({ 0, 1, 2, 3 }), svf, quality)
{
    MultimodeVoice voice({ svf, quality, true });
    KT_RTLog::drain();
    LogCapture log;
    voice.rig.lpf.reset();
    voice.drive(64, [](int32_t) { return 0.0f; });
    KT_RTLog::drain();
    const std::string os = std::to_string(quality < 2 ? 2 : 4);
    const std::string q = std::to_string(quality);
    const bool lp12 = svf == kZarnSvfLP12;
    BOOST_TEST(log.contains("Updating tuning tables for qlty-parameter " + q + " OS " + os) == !lp12);
    BOOST_TEST(log.contains("Updating tuning tables for qlty " + q + " OS " + os) == lp12);
    // A render switch without a pending clear: only LP 12 dB reports it.
    KT_RTLog::drain();
    LogCapture switched;
    voice.config.tuned = false;
    voice.drive(64, [](int32_t) { return 0.0f; });
    KT_RTLog::drain();
    BOOST_TEST(switched.contains("Needsclear was 0 - voice 0") == lp12);
}

BOOST_DATA_TEST_CASE(a_non_finite_second_section_is_cleared, bdata::make({ 0, 1, 2, 3 }), quality)
{
    // Poison the second section's memory, then the half-band's: the guard silences the call and
    // marks the voice; the clear that follows starts both from zero, and the voice sounds again.
    const auto saw = [](int32_t i) { return float((i % 100) / 50.0 - 1.0); };
    // The output history is read only by the solved qualities (quality 0 only writes it).
    for (const int32_t where : { 0, 1, 2 }) {
        if (where == 2 && quality == 0)
            continue;
        BOOST_TEST_CONTEXT("quality " << quality << ", poisoned " << where)
        {
            MultimodeVoice voice({ 3, quality, false });
            voice.params().Res = 60.0f;
            voice.drive(512, saw);
            const float nan = std::numeric_limits<float>::quiet_NaN();
            if (where == 0)
                voice.voice().multimode.section2.c[1] = nan;
            else if (where == 1)
                voice.voice().multimode.halfBand.B1 = nan;
            else
                voice.voice().multimode.history2[1] = nan;
            const std::vector<float> poisoned = voice.drive(64, saw);
            BOOST_TEST(voice.voice().mNeedsClear == 1);
            BOOST_TEST(std::all_of(
                poisoned.begin(), poisoned.end(), [](float v) { return v == 0.0f; }));
            checkSoundsAgain(voice.drive(2048, saw));
            BOOST_TEST(std::isfinite(voice.voice().multimode.section2.c[1]));
            BOOST_TEST(voice.voice().mNeedsClear == 0);
        }
    }
}

BOOST_DATA_TEST_CASE(quality_zero_at_the_top_of_the_range_stays_finite_and_bounded,
    bdata::make({ 0, 2, 3 }), svf)
{
    // The explicit sections at note 147, resonance 0, may ring (their integrators are not
    // bounded); the output must stay finite and bounded all the same.
    MultimodeVoice voice({ svf, 0, false }, 44100.0);
    voice.params().Freq = 147.0f;
    const std::vector<float> out = voice.drive(44100,
        [](int32_t i) { return float(0.5 * std::sin(2.0 * kPi * 3000.0 * i / 44100.0)); });
    float peak = 0.0f;
    bool finite = true;
    for (const float y : out) {
        finite = finite && std::isfinite(y);
        peak = std::max(peak, std::fabs(y));
    }
    BOOST_TEST_MESSAGE(kModeNames[svf] << " at note 147, quality 0: peak " << peak);
    BOOST_TEST(finite);
    BOOST_TEST(peak < 1e4f);
}

BOOST_AUTO_TEST_SUITE_END()
