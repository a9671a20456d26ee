// The high-pass voice renders: measured responses of "HPF pre" and "HPF BITE", the BITE
// revisions' DC behaviour, smoothing, channel modes, the delay render, and the guards (missing
// settings, oscillator model 0, modulation selectors outside the rows, extreme inputs).

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "HPFRenderRig.h"
#include "tests/support/TestLog.h"

#include "KantilFrame/Math/KT_Math.h"
#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Math/KT_Random.h"
#include "ObjectLibrary/DSP/KT_SoftClip.h"
#include "Projects/Zarn/HighPass/KT_ZarnHPF.h"
#include "tests/support/TestNumbers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

using namespace ZarnTest;
namespace bdata = boost::unit_test::data;
using TestNumbers::kRate;

namespace {

struct BiteMember {
    int32_t quality;
    int32_t revision;
    KT_ProcessCallback render;
    int32_t oversampling() const { return quality < 2 ? 2 : 4; }
};

std::ostream& operator<<(std::ostream& os, const BiteMember& m)
{
    return os << "BITE quality " << m.quality << " revision " << m.revision;
}

const BiteMember kBite[] = {
    { 0, 1, &KT_ZarnHPF::processBite<0, 1> },
    { 1, 1, &KT_ZarnHPF::processBite<1, 1> },
    { 2, 1, &KT_ZarnHPF::processBite<2, 1> },
    { 3, 1, &KT_ZarnHPF::processBite<3, 1> },
    { 0, 2, &KT_ZarnHPF::processBite<0, 2> },
    { 1, 2, &KT_ZarnHPF::processBite<1, 2> },
    { 2, 2, &KT_ZarnHPF::processBite<2, 2> },
    { 3, 2, &KT_ZarnHPF::processBite<3, 2> },
};
const BiteMember kBiteRev1[] = { kBite[0], kBite[1], kBite[2], kBite[3] };
const BiteMember kBiteRev2[] = { kBite[4], kBite[5], kBite[6], kBite[7] };

struct NamedRender {
    const char* name;
    KT_ProcessCallback render;
    /** The fraction of a cutoff jump that one full block covers. */
    double blockGlide;
};

std::ostream& operator<<(std::ostream& os, const NamedRender& r)
{
    return os << r.name;
}

/** Every render that reads the settings block. */
const NamedRender kSettingsRenders[] = {
    { "pre", &KT_ZarnHPF::processPre, 0.25 },
    { "bite q0 r1", &KT_ZarnHPF::processBite<0, 1>, 0.5 },
    { "bite q1 r1", &KT_ZarnHPF::processBite<1, 1>, 0.5 },
    { "bite q2 r1", &KT_ZarnHPF::processBite<2, 1>, 1.0 },
    { "bite q3 r1", &KT_ZarnHPF::processBite<3, 1>, 1.0 },
    { "bite q0 r2", &KT_ZarnHPF::processBite<0, 2>, 0.5 },
    { "bite q1 r2", &KT_ZarnHPF::processBite<1, 2>, 0.5 },
    { "bite q2 r2", &KT_ZarnHPF::processBite<2, 2>, 1.0 },
    { "bite q3 r2", &KT_ZarnHPF::processBite<3, 2>, 1.0 },
};

/** Both gains at 0 dB: each stage scales by the gain of -12 dB. */
const double kStageGain = dbGain(-12.0);

std::function<float(int32_t)> sineOf(double f, double amplitude)
{
    return [=](int32_t i) { return float(amplitude * std::sin(2.0 * M_PI * f * i / kRate)); };
}
std::function<float(int32_t)> constant(float value)
{
    return [=](int32_t) { return value; };
}

/** The level ratio output/input of a sine at f after the filter has settled. */
double measuredGain(HPFRenderRig& rig, KT_ProcessCallback render, double f)
{
    constexpr double kAmplitude = 0.1;
    const auto out = rig.run(render, 36000, sineOf(f, kAmplitude), sineOf(f, kAmplitude));
    return toneLevel(out, f, kRate, 12000) / kAmplitude;
}

double mean(const std::vector<float>& v, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < v.size(); ++i)
        sum += v[i];
    return sum / double(v.size() - from);
}

} // namespace

BOOST_AUTO_TEST_SUITE(HPFRenders)

// "HPF pre" is x - lowpass(x) with the bilinear one-pole at d = 4 tan(pi f / (2 fs)): its measured
// gain follows that response (and is 1/sqrt(2) at fs atan(d) / pi), scaled by both stage gains and
// the output factor 16.
BOOST_DATA_TEST_CASE(
    PreResponseFollowsOnePoleHighPass, bdata::make({ 48.0f, 60.0f, 72.0f, 84.0f }), freq)
{
    const double f = noteHz(freq);
    const double d = 4.0 * std::tan(M_PI * f / (2.0 * kRate));
    const double corner = kRate * std::atan(d) / M_PI;
    const double passband = kStageGain * kStageGain * 16.0;
    for (const double ratio : { 0.5, 1.0, 2.0 }) {
        HPFRenderRig rig(kRate);
        rig.params.Freq = freq;
        const double probe = corner * ratio;
        const double expected = passband * onePoleHighPassGain(d, probe, kRate);
        BOOST_TEST_CONTEXT("probe " << probe << " Hz, corner " << corner << " Hz")
        {
            BOOST_TEST(measuredGain(rig, &KT_ZarnHPF::processPre, probe) == expected,
                boost::test_tools::tolerance(0.01));
            if (ratio == 1.0)
                BOOST_TEST(expected / passband == M_SQRT1_2, boost::test_tools::tolerance(1e-9));
        }
    }
}

// Without resonance the BITE revision 2 loop is x - lowpass(x) at the oversampled rate, with the
// low-pass corner factor d = 4 tan(1.5 pi f1 / fs), f1 = f 0.20905685 / OS; its gain scales by
// both stage gains and 18.4. Every quality must give the same corner in hertz.
BOOST_DATA_TEST_CASE(BiteRevision2CornerWithoutResonance,
    bdata::make(kBiteRev2) * bdata::make({ 60.0f, 80.0f, 92.0f }), member, freq)
{
    const int32_t os = member.oversampling();
    const double f1 = noteHz(freq) / os * 0.20905685;
    const double d = 4.0 * std::tan(1.5 * M_PI * f1 / kRate);
    const double rate = kRate * os;
    const double corner = rate * std::atan(d) / M_PI;
    const double passband = kStageGain * kStageGain * 18.4;
    for (const double ratio : { 0.5, 1.0, 2.0 }) {
        HPFRenderRig rig(kRate);
        rig.params.Model = 3;
        rig.params.Rev = 2;
        rig.params.Freq = freq;
        rig.params.Res = 0.0f;
        const double probe = corner * ratio;
        const double expected = passband * onePoleHighPassGain(d, probe, rate);
        BOOST_TEST_CONTEXT("probe " << probe << " Hz, corner " << corner << " Hz")
        {
            BOOST_TEST(measuredGain(rig, member.render, probe) == expected,
                boost::test_tools::tolerance(0.02));
        }
    }
}

// Resonance feeds the loop back into itself: at Res 50 the response rises well above the
// passband near the corner, while without resonance it never exceeds the passband.
BOOST_DATA_TEST_CASE(BiteResonanceRaisesPeak, bdata::make(kBite), member)
{
    const auto gainAt = [&](float res, double f) {
        HPFRenderRig rig(kRate);
        rig.params.Model = 3;
        rig.params.Rev = member.revision;
        rig.params.Freq = 80.0f;
        rig.params.Res = res;
        constexpr double kAmplitude = 0.05;
        const auto out = rig.run(member.render, 24000, sineOf(f, kAmplitude), constant(0.0f));
        return toneLevel(out, f, kRate, 8000) / kAmplitude;
    };
    const double passband = gainAt(0.0f, 4000.0);
    double flatPeak = 0.0;
    double resonantPeak = 0.0;
    for (const double f : { 150.0, 250.0, 350.0, 450.0, 600.0, 800.0 }) {
        flatPeak = std::max(flatPeak, gainAt(0.0f, f));
        resonantPeak = std::max(resonantPeak, gainAt(50.0f, f));
    }
    BOOST_TEST(flatPeak < passband);
    BOOST_TEST(resonantPeak > 1.2 * passband);
}

// Revision 1 weights the low-pass by 1.331, so without resonance a DC input is not removed: it
// comes out inverted, (f(0.17 - 0.331 x) - f(0.17)) / 1.331 of the pre-gained input x, times the
// output scale 16. Revision 2 removes DC.
BOOST_DATA_TEST_CASE(BiteDcBehaviourPerRevision, bdata::make(kBite), member)
{
    HPFRenderRig rig(kRate);
    rig.params.Model = 3;
    rig.params.Rev = member.revision;
    rig.params.Freq = 70.0f;
    rig.params.Res = 0.0f;
    constexpr float kDc = 0.1f;
    const auto out = rig.run(member.render, 24000, constant(kDc), constant(kDc));
    const double settled = mean(out, 16000);
    if (member.revision == 1) {
        // The input noise adds its mean, 0.00025, to the input.
        const float x = float((kDc + 0.00025) * kStageGain * 1.488);
        const double y = (softClipCubic(0.17f - 0.331f * x) - softClipCubic(0.17f)) * 0.7513148;
        const double expected = y * kStageGain * 16.0;
        BOOST_TEST(settled == expected, boost::test_tools::tolerance(0.01));
        BOOST_TEST(-settled / kDc > 0.3);
        BOOST_TEST(-settled / kDc < 0.42);
    } else {
        BOOST_TEST(std::fabs(settled) < 1e-3);
    }
}

// A cutoff jump is smoothed: one full block covers a quarter of it at the engine rate ("pre"),
// half of it at twice and all of it at four times oversampling (BITE).
BOOST_DATA_TEST_CASE(CutoffJumpGlidesPerBlock, bdata::make(kSettingsRenders), r)
{
    HPFRenderRig rig(kRate);
    rig.params.Model = 3;
    rig.params.Freq = 30.0f;
    rig.call(r.render);
    BOOST_TEST(rig.voice().smoothedCutoff == 30.0f);
    rig.params.Freq = 150.0f;
    rig.call(r.render);
    BOOST_TEST(rig.voice().smoothedCutoff == 30.0 + 120.0 * r.blockGlide,
        boost::test_tools::tolerance(1e-4));
}

// Without a settings block nothing can be decided: the output rows are silenced, nothing throws
// and the voice clears at its next call.
BOOST_DATA_TEST_CASE(MissingSettingsSilencesOutput, bdata::make(kSettingsRenders), r)
{
    HPFRenderRig rig(kRate);
    rig.params.settings = nullptr;
    rig.voice().needsClear = 0;
    std::fill(rig.audio, rig.audio + 64 * HPFRenderRig::kRows, 0.7f);
    BOOST_CHECK_NO_THROW(rig.call(r.render, 1, 2));
    for (int32_t row = 0; row < 2; ++row) {
        for (int32_t j = 0; j < 64; ++j) {
            const bool inCall = j >= 16 && j < 48;
            BOOST_TEST_CONTEXT("row " << row << " frame " << j)
            {
                BOOST_TEST(rig.row(HPFRenderRig::kOutputBus + row)[j] == (inCall ? 0.0f : 0.7f));
            }
        }
    }
    BOOST_TEST(rig.voice().needsClear == 1);
}

// With the oscillator model 0 the renders leave their output rows untouched.
BOOST_DATA_TEST_CASE(TripleVcoLeavesOutputUntouched, bdata::make(kSettingsRenders), r)
{
    HPFRenderRig rig(kRate);
    rig.settings.oscModel = 0;
    std::fill(rig.audio, rig.audio + 64 * HPFRenderRig::kRows, 0.3f);
    rig.call(r.render);
    for (int32_t j = 0; j < 64; ++j) {
        BOOST_TEST(rig.row(0)[j] == 0.3f);
        BOOST_TEST(rig.row(1)[j] == 0.3f);
    }
}

// Channel mode 0 filters the left input into the left row and leaves the right row alone; mode 1
// filters the mean of both inputs into both rows.
BOOST_AUTO_TEST_CASE(PreChannelModes)
{
    const auto left = sineOf(300.0, 0.4);
    const auto right = sineOf(1700.0, 0.2);
    const auto mid = [&](int32_t i) { return (right(i) + left(i)) * 0.5f; };
    const KT_RandomSequence start = KT_RandomSequence::getSharedState();

    HPFRenderRig mono(kRate);
    mono.params.Freq = 60.0f;
    mono.params.channelMode = 1;
    std::vector<float> monoRight;
    const auto monoLeft = mono.run(&KT_ZarnHPF::processPre, 1024, left, right, &monoRight);
    BOOST_TEST(monoLeft == monoRight, boost::test_tools::per_element());

    KT_RandomSequence::setSharedState(start);
    HPFRenderRig reference(kRate);
    reference.params.Freq = 60.0f;
    std::fill(reference.row(1), reference.row(1) + 64, 0.9f);
    std::vector<float> referenceRight;
    const auto referenceLeft
        = reference.run(&KT_ZarnHPF::processPre, 1024, mid, right, &referenceRight);
    BOOST_TEST(referenceLeft == monoLeft, boost::test_tools::per_element());
    for (const float v : referenceRight)
        BOOST_TEST(v == 0.9f);
}

// The oversampled renders pass the right input through their resamplers in channel mode 0: the
// right row carries the right input at its level whatever the filter does on the left.
BOOST_DATA_TEST_CASE(BiteChannelModeZeroPassesRight, bdata::make(kBite), member)
{
    HPFRenderRig rig(kRate);
    rig.params.Model = 3;
    rig.params.Rev = member.revision;
    rig.params.Freq = 120.0f;
    rig.params.Res = 50.0f;
    std::vector<float> right;
    rig.run(member.render, 24000, constant(0.0f), sineOf(1000.0, 0.5), &right);
    BOOST_TEST(toneLevel(right, 1000.0, kRate, 4000) == 0.5, boost::test_tools::tolerance(0.01));
}

// Modulation selectors outside the record's rows read 0 instead of memory past the rows.
BOOST_DATA_TEST_CASE(BiteSelectorsOutsideRowsReadZero,
    bdata::make(kBite) * bdata::make({ -1, 8, 1000000 }), member, selector)
{
    const KT_RandomSequence start = KT_RandomSequence::getSharedState();
    HPFRenderRig zeroRow(kRate);
    zeroRow.params.Model = 3;
    zeroRow.params.Rev = member.revision;
    zeroRow.params.Freq = 70.0f;
    zeroRow.params.Res = 40.0f;
    zeroRow.params.KeySrc = 1;
    zeroRow.params.FMSrc = 1;
    zeroRow.params.KeyScl = 100.0f;
    zeroRow.params.FMDpt = 24.0f;
    const auto expected = zeroRow.run(member.render, 512, sineOf(200.0, 0.3), constant(0.0f));

    KT_RandomSequence::setSharedState(start);
    HPFRenderRig outside(kRate);
    outside.params = zeroRow.params;
    outside.params.settings = &outside.settings;
    outside.params.KeySrc = selector;
    outside.params.FMSrc = selector;
    for (int32_t r = 0; r < HPFRenderRig::kModRows; ++r)
        outside.setRow(r, r == 1 ? 0.0f : 0.75f);
    const auto got = outside.run(member.render, 512, sineOf(200.0, 0.3), constant(0.0f));
    BOOST_TEST(got == expected, boost::test_tools::per_element());
}

// The key row raises the cutoff by KeyScl * 0.64 semitones per unit: a key value that moves the
// cutoff up an octave gives the response of a Freq 12 higher.
BOOST_DATA_TEST_CASE(BiteKeyRowMovesCutoff, bdata::make(kBiteRev2), member)
{
    const double probe = 400.0;
    HPFRenderRig keyed(kRate);
    keyed.params.Model = 3;
    keyed.params.Rev = 2;
    keyed.params.Freq = 68.0f;
    keyed.params.KeySrc = 3;
    keyed.params.KeyScl = 100.0f;
    keyed.setRow(3, 12.0f / 64.0f);
    HPFRenderRig plain(kRate);
    plain.params = keyed.params;
    plain.params.settings = &plain.settings;
    plain.params.Freq = 80.0f;
    const double a = measuredGain(keyed, member.render, probe);
    const double b = measuredGain(plain, member.render, probe);
    BOOST_TEST(a == b, boost::test_tools::tolerance(0.005));
}

// Any input, however wild, keeps every render's output finite, and the saturated BITE outputs
// bounded, over hundreds of blocks at full resonance.
BOOST_DATA_TEST_CASE(ExtremeInputsStayFinite,
    bdata::make(kSettingsRenders) * bdata::make({ 0.0, 1e5, -1e5, 1.0 }), r, level)
{
    HPFRenderRig rig(kRate);
    rig.params.Model = 3;
    rig.params.Res = 100.0f;
    rig.params.Freq = 110.0f;
    KT_RandomSequence noise;
    const auto input
        = [&](int32_t) { return level == 1.0 ? noise.draw() * 2.0f - 3.0f : float(level); };
    const auto out = rig.run(r.render, 64 * 300, input, input);
    const bool bite = std::string(r.name).rfind("bite", 0) == 0;
    for (const float v : out) {
        BOOST_TEST_REQUIRE(std::isfinite(v));
        if (bite)
            BOOST_TEST_REQUIRE(std::fabs(v) < 10.0f);
    }
}

// The renders report through the real-time log queue: an owner change nobody announced, and (in
// the unsaturated "pre" render) an output that is not a number or above 10 in magnitude, reach
// the log once the queue is drained, each at most once per drain however often it happens.
BOOST_DATA_TEST_CASE(DiagnosticsReachLogOncePerDrain, bdata::make(kSettingsRenders), r)
{
    KT_RTLog::drain();
    HPFRenderRig rig(kRate);
    rig.params.Model = 3;
    rig.params.Rev = 2;
    rig.call(r.render);
    rig.voice().lastRender = &KT_ZarnHPF::processNothing;
    rig.voice().needsClear = 0;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const bool pre = std::string(r.name) == "pre";
    ZarnTest::LogCapture log;
    rig.run(
        r.render, 256, [&](int32_t i) { return i < 128 ? nan : 1000.0f; }, constant(0.0f));
    KT_RTLog::drain();
    const std::string text = log.text();
    BOOST_TEST(text.find("Needsclear was 0 - voice 0") != std::string::npos);
    const size_t nanLine = text.find("Zarn HPF produced NaN!");
    const size_t highLine = text.find("Zarn HPF produced high Nr : ");
    if (pre) {
        BOOST_TEST(nanLine != std::string::npos);
        BOOST_TEST(highLine != std::string::npos);
        BOOST_TEST(text.find("Zarn HPF produced NaN!", nanLine + 1) == std::string::npos);
    } else {
        // The saturated BITE output is never NaN nor large, whatever the input.
        BOOST_TEST(nanLine == std::string::npos);
        BOOST_TEST(highLine == std::string::npos);
    }
}

// A state driven to NaN does not stay: the voice clears at its next call and sounds again.
BOOST_DATA_TEST_CASE(NonFiniteStateIsCleared, bdata::make(kSettingsRenders), r)
{
    HPFRenderRig rig(kRate);
    rig.params.Model = 3;
    rig.params.Freq = 70.0f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    rig.run(
        r.render, 64, [&](int32_t) { return nan; }, [&](int32_t) { return nan; });
    BOOST_TEST(rig.voice().needsClear == 1);
    const auto out = rig.run(r.render, 64 * 40, sineOf(2000.0, 0.3), sineOf(2000.0, 0.3));
    for (size_t i = 64 * 20; i < out.size(); ++i)
        BOOST_TEST_REQUIRE(std::isfinite(out[i]));
    BOOST_TEST(toneLevel(out, 2000.0, kRate, 64 * 20) > 0.1);
}

BOOST_AUTO_TEST_SUITE_END()
