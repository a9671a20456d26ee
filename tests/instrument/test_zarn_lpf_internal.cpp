// The internal low-pass models (Model values 5 to 10), rendered through the members that a
// low-pass module selects: their responses by measured properties, their settled states against
// the circuit equations solved here in double precision, and finite output under extreme
// settings. Also the four-lane exponential of the diode model.

#include "HPFRenderRig.h"
#include "LPFFrameRig.h"
#include "support/SelfOscillation.h"

#include "KantilFrame/Math/KT_Math.h"
#include "KantilFrame/Math/KT_Random.h"
#include "ObjectLibrary/DSP/KT_Exp4.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <functional>
#include <limits>
#include <vector>

using namespace ZarnTest;
namespace bdata = boost::unit_test::data;

namespace {

/**
 * One voice of a low-pass module without a voice mixer, so the output is the DC-blocked filter
 * output; InGain and Vol at 12 dB make both gain slots 1.
 */
struct InternalRig {
    explicit InternalRig(int32_t model, double sampleRate = 48000.0, int32_t quality = 0)
        : rate(sampleRate)
        , frame(false, sampleRate)
    {
        frame.rig.settings.quality = quality;
        frame.params().Model = model;
        select();
    }

    KT_ProcessCallback select()
    {
        callback = frame.rig.lpf.getProcessCallback(&frame.record());
        return callback;
    }

    std::vector<float> run(int32_t frames, const std::function<float(int32_t)>& input)
    {
        return frame.run(callback, frames, input, input);
    }

    std::vector<float> sine(double hz, float amplitude, int32_t frames)
    {
        const double w = 2.0 * M_PI * hz / rate;
        return run(frames, [=](int32_t i) { return amplitude * float(std::sin(w * double(i))); });
    }

    std::vector<float> constant(float value, int32_t frames)
    {
        return run(frames, [=](int32_t) { return value; });
    }

    /** Output over input level of a sine at hz, measured over the second half of the render. */
    double gain(double hz, float amplitude = 0.01f, int32_t frames = 8192)
    {
        voice().mNeedsClear = 1;
        const std::vector<float> out = sine(hz, amplitude, frames);
        return toneLevel(out, hz, rate, size_t(frames / 2)) / double(amplitude);
    }

    KT_ZarnLPFParams& params() { return frame.params(); }
    KT_ZarnLPFVoice& voice() { return frame.voice(); }

    double rate;
    LPFFrameRig frame;
    KT_ProcessCallback callback = nullptr;
};

double rms(const std::vector<float>& signal, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < signal.size(); ++i)
        sum += double(signal[i]) * double(signal[i]);
    return std::sqrt(sum / double(signal.size() - from));
}

double maxAbs(const std::vector<float>& signal, size_t from = 0)
{
    double m = 0.0;
    for (size_t i = from; i < signal.size(); ++i)
        m = std::max(m, double(std::fabs(signal[i])));
    return m;
}

/** Phase (radians) of the component at hz relative to sin(2 pi hz i / rate). */
double tonePhase(const std::vector<float>& signal, double hz, double rate, size_t from)
{
    double re = 0.0, im = 0.0;
    for (size_t i = from; i < signal.size(); ++i) {
        const double phase = 2.0 * M_PI * hz * double(i) / rate;
        re += signal[i] * std::sin(phase);
        im += signal[i] * std::cos(phase);
    }
    return std::atan2(im, re);
}

/** The cubic clipper in double precision, with its clamp. */
double clipCubic(double x)
{
    const double v = std::max(-3.2825, std::min(3.2825, x));
    return v * (27.0 + v * v) / (27.0 + 9.0 * v * v);
}

/** The root of f in [lo, hi] by bisection; f(lo) and f(hi) must differ in sign. */
double bisect(const std::function<double(double)>& f, double lo, double hi)
{
    const double flo = f(lo);
    for (int32_t i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        if ((f(mid) > 0.0) == (flo > 0.0))
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

/** A voice block and the shared noise sequence, to render twice from the same point. */
struct Snapshot {
    explicit Snapshot(InternalRig& rig)
        : voice(rig.voice())
        , noise(KT_RandomSequence::getSharedState())
    {
    }
    KT_ZarnLPFVoice voice;
    KT_RandomSequence noise;
};

std::vector<float> renderFrom(const Snapshot& start, InternalRig& rig, int32_t frames,
    const std::function<float(int32_t)>& input)
{
    KT_RandomSequence::setSharedState(start.noise);
    rig.voice() = start.voice;
    rig.voice().mNeedsClear = 1;
    return rig.run(frames, input);
}

bool finiteVoice(const KT_ZarnLPFVoice& v)
{
    bool ok = std::isfinite(v.mState.x0) && std::isfinite(v.mState.x1);
    for (float s : v.mState.c)
        ok = ok && std::isfinite(s);
    for (float h : v.mFeedbackHistory)
        ok = ok && std::isfinite(h);
    return ok && std::isfinite(v.mDcOut) && std::isfinite(v.mSolverWidth)
        && std::isfinite(v.mSolverPredicted);
}

const std::vector<int32_t> kModels { 5, 6, 7, 8, 9, 10 };

KT_ProcessCallback memberOf(int32_t model)
{
    switch (model) {
    case 5:
        return &KT_ZarnLPF::processInternalModel<5>;
    case 6:
        return &KT_ZarnLPF::processInternalModel<6>;
    case 7:
        return &KT_ZarnLPF::processInternalModel<7>;
    case 8:
        return &KT_ZarnLPF::processInternalModel<8>;
    case 9:
        return &KT_ZarnLPF::processInternalModel<9>;
    default:
        return &KT_ZarnLPF::processInternalModel<10>;
    }
}

} // namespace

BOOST_AUTO_TEST_SUITE(ZarnLPFInternalModels)

// ---- selection --------------------------------------------------------------------------------

BOOST_DATA_TEST_CASE(EveryQualityAndSwitchPicksTheModelsOwnMember, bdata::make(kModels), model)
{
    InternalRig rig(model);
    for (int32_t quality = 0; quality <= 3; ++quality) {
        rig.frame.rig.settings.quality = quality;
        for (int32_t flags = 0; flags < 4; ++flags) {
            KT_ZarnLPFParams& p = rig.params();
            p.LMode = flags & 1;
            p.LColor = (flags >> 1) & 1;
            p.SvfMode = flags;
            p.SkRev = 1 + (flags & 1);
            p.InTune = flags & 1;
            p.BpFenw = (flags >> 1) & 1;
            BOOST_TEST(
                (rig.select() == memberOf(model)), "quality " << quality << " flags " << flags);
        }
    }
}

// ---- model 6: linear Sallen-Key ---------------------------------------------------------------

/**
 * The bilinear image of H(p) = 1 / (p^2 + (2 - k) p + 1) with p = j tan(pi f / R) / g at the
 * oversampled rate R = 2 fs, times the output factor 20.48 and the frame's DC blocker.
 */
double sallenKeyExpected(double f, double fs, double g, double k)
{
    const double rate = 2.0 * fs;
    const std::complex<double> p(0.0, std::tan(M_PI * f / rate) / g);
    const std::complex<double> h = 1.0 / (p * p + (2.0 - k) * p + 1.0);
    const std::complex<double> zInv = std::polar(1.0, -2.0 * M_PI * f / rate);
    const double kdc = 1.0 - 44.0 / fs;
    const std::complex<double> dc = (1.0 - zInv) / (1.0 - kdc * zInv);
    return 20.48 * std::abs(h) * std::abs(dc);
}

BOOST_DATA_TEST_CASE(SallenKeyFollowsItsTwoPoleResponse,
    bdata::make({ 44100.0, 48000.0 }) * bdata::make({ 0.0, 0.5, 0.9 }), fs, res)
{
    InternalRig rig(6, fs);
    rig.params().Freq = 81.0f;
    rig.params().Res = float(res * 100.0);
    const double g = 8.0 * noteHz(81.0) * 0.5 / fs;
    const double k = 1.98 * res;
    const double corner = 2.0 * fs / M_PI * std::atan(g);
    for (double f : { corner / 4.0, corner, 4.0 * corner, 8.0 * corner }) {
        const double measured = db(rig.gain(f, 0.1f));
        const double expected = db(sallenKeyExpected(f, fs, g, k));
        BOOST_TEST(std::fabs(measured - expected) < 0.25,
            "f " << f << ": " << measured << " dB, expected " << expected);
    }
    // The analog prototype's peak: |H| = 1 / (2 - k) at the corner, -6 dB at resonance 0.
    BOOST_TEST(std::fabs(db(rig.gain(corner, 0.1f) / 20.48) - db(1.0 / (2.0 - k))) < 0.3);
}

BOOST_AUTO_TEST_CASE(SallenKeyIntegratorGainAndSettledState)
{
    InternalRig rig(6, 44100.0);
    rig.params().Freq = 69.0f;
    rig.params().Res = 100.0f;
    rig.constant(0.0f, 64);
    const KT_ZarnLPFVoice& v = rig.voice();
    // g = 440 / 44100 at note 69; the five coefficients of the two-pole record.
    BOOST_TEST(v.mCoeffs.count == 5);
    BOOST_TEST(8.0 * v.mCoeffs.c[3] == 0.0099773, boost::test_tools::tolerance(2e-4));
    BOOST_TEST(v.mCoeffs.c[2] == 3.0f);
    BOOST_TEST(v.mCoeffs.c[1] == 2.0f);
    BOOST_TEST(v.mCoeffs.c[4] == 2.0f);
    BOOST_TEST(v.mState.count == 2);
    rig.params().Freq = 147.0f;
    rig.constant(0.0f, 256);
    BOOST_TEST(8.0 * v.mCoeffs.c[3] == 0.903, boost::test_tools::tolerance(2e-3));

    // A constant input settles to y = x (the tap 0.08 x) and c = (1 - k) x, at full resonance
    // too (k = 1.98, a Q of 50: the ringing has died away after 10 time constants).
    rig.params().Freq = 100.0f;
    rig.voice().mNeedsClear = 1;
    rig.constant(0.25f, 8192);
    const double x = 0.25 + 0.0005 * v.mNoise;
    BOOST_TEST(v.mState.x0 == 0.0f);
    BOOST_TEST(v.mState.x1 == 0.08 * x, boost::test_tools::tolerance(2e-3));
    BOOST_TEST(v.mState.c[1] == x, boost::test_tools::tolerance(2e-3));
    BOOST_TEST(v.mState.c[0] == (1.0 - 1.98) * x, boost::test_tools::tolerance(5e-3));
}

// ---- model 7: resonant loop -------------------------------------------------------------------

BOOST_DATA_TEST_CASE(ResonantLoopLiftsSmallSignalsByItsLoopFactor,
    bdata::make({ 0.0, 0.5 }) ^ bdata::make({ 1.0, 2.2987 }), res, loopFactor)
{
    InternalRig rig(7);
    rig.params().Freq = 120.0f;
    rig.params().Res = float(res * 100.0);
    rig.constant(0.02f, 4096);
    const double x = 0.02 + 0.0005 * rig.voice().mNoise;
    BOOST_TEST(rig.voice().mState.x0 == loopFactor * x, boost::test_tools::tolerance(0.01));
    BOOST_TEST(rig.voice().mState.x1 == -0.05 * loopFactor * x, boost::test_tools::tolerance(0.01));
    // Slow small signals pass inverted with the gain 12.8 K.
    const std::vector<float> out = rig.sine(100.0, 0.01f, 8192);
    BOOST_TEST(toneLevel(out, 100.0, rig.rate, 4096) / 0.01 == 12.8 * loopFactor,
        boost::test_tools::tolerance(0.03));
    BOOST_TEST(std::fabs(std::fabs(tonePhase(out, 100.0, rig.rate, 4096)) - M_PI) < 0.2);
}

BOOST_AUTO_TEST_CASE(ResonantLoopIsATwoPoleLowPassWhoseCornerFollowsTheCutoff)
{
    InternalRig rig(7);
    rig.params().Res = 0.0f;
    rig.params().Freq = 60.0f;
    // Well above the corner the response falls by 12 dB per octave.
    const double slope = db(rig.gain(6400.0) / rig.gain(3200.0));
    BOOST_TEST(std::fabs(slope + 12.0) < 1.0, "slope " << slope);
    double previous = 0.0;
    for (float note : { 60.0f, 80.0f, 100.0f, 120.0f }) {
        rig.params().Freq = note;
        const double level = rig.gain(2000.0);
        BOOST_TEST(level > previous * 1.5, "note " << note);
        previous = level;
    }
}

BOOST_AUTO_TEST_CASE(SolvedTwoPolesOscillateAtFullResonanceAndTheirPitchFollowsTheCutoff)
{
    for (int32_t model : { 5, 7 }) {
        double previous = 0.0;
        for (float note : { 70.0f, 85.0f, 100.0f }) {
            InternalRig rig(model);
            rig.params().Freq = note;
            rig.params().Res = 100.0f;
            const std::vector<float> out = rig.constant(0.0f, 24576);
            const SelfOscillation osc = measureSelfOscillation(out, rig.rate, 8192);
            BOOST_TEST(osc.steady(0.1, 0.1),
                "model " << model << " note " << note << " rms " << osc.rms << " drift "
                         << osc.drift);
            BOOST_TEST(
                osc.hz > previous * 1.3, "model " << model << " note " << note << " hz " << osc.hz);
            previous = osc.hz;
        }
    }
}

// ---- the solved two-poles against their small-signal circuits ---------------------------------

/**
 * The small-signal circuits of the two solved two-pole models, transcribed in double precision
 * with the clipper taken as the identity (its slope at 0), which makes each sample's loop affine
 * in the solved value, so it is solved exactly. Each runs at the oversampled rate and returns the
 * output tap per sample.
 */
struct SmallSignalCircuit {
    int32_t model;
    double fs;
    double c2; ///< 3 x resonance
    double c3; ///< F / fs
    double s0 = 0.0, s1 = 0.0;

    double rcLadder(double x)
    {
        const double q = 4.7e-9 / fs, bigK = 6.0 * c3, k = 1.3 * c2;
        auto at = [&](double u, double& a, double& b) {
            a = -((q * u + s1 - 2.0 * s0) * bigK + q * x * bigK * bigK - s0)
                / (q * bigK * bigK + 3.0 * q * bigK + q);
            b = ((x - a - 2.0 * u) * q * bigK + s1) / (2.0 * q * bigK + q);
            return -((a - u) * k + u) / k; // the clipper's input v, = its output e
        };
        double a, b;
        const double e0 = at(0.0, a, b);
        const double e1 = at(1.0, a, b);
        const double u = e0 / (1.0 - (e1 - e0));
        const double e = at(u, a, b);
        s0 = 2.0 * q * a - s0;
        s1 = 2.0 * q * b - s1;
        return -0.08 * e;
    }

    double resonantLoop(double xg)
    {
        const double c = 4.7e-9 / fs, g = 6380.0 * c3, bigK = 0.666 * c2 * 1.3 + 1.0;
        auto at = [&](double v, double& u0, double& u1) {
            const double n0 = ((1000 * xg - 1e6 * s0) * c * c + (xg - 1000 * s0) * c) * g * g
                + ((1000 * v - 3e6 * s0) * c + 1000 * s1 - 2000 * s0) * g - 1e6 * s0;
            const double d0 = (2000 * c * c + 1e6 * c * c * c + c) * g * g
                + (3e6 * c * c + 3000 * c) * g + 1e6 * c;
            u0 = -n0 / d0;
            const double n1 = (xg - v + 1000 * s1) * c * c * g * g
                + (xg - u0 - 2 * v + 3000 * s1) * c * g + 1000 * s1;
            const double d1
                = (1000 * c * c * c + c * c) * g * g + (3000 * c * c + 2 * c) * g + 1000 * c;
            u1 = n1 / d1;
            return (bigK * ((u1 - 2 * u0 + 4 * v) * c * g + (v + xg) * c * c * g * g - u0 + v)
                       - v * c * c * g * g - 3 * v * c * g - v)
                / (bigK * (c * c * g * g + 3 * c * g + 1));
        };
        double u0, u1;
        const double y0 = at(0.0, u0, u1);
        const double y1 = at(1.0, u0, u1);
        const double v = y0 / (1.0 - (y1 - y0));
        const double e = at(v, u0, u1);
        s0 = 2.0 * c * u0 - s0;
        s1 = 2.0 * c * u1 - s1;
        return -0.05 * e;
    }

    /** Output over input level at hz: tap x 256 (the frame's 16 and the model's 16), DC-blocked. */
    double gain(double hz)
    {
        const double rate = 2.0 * fs;
        const int32_t frames = 16384;
        std::vector<float> out(static_cast<size_t>(frames));
        for (int32_t i = 0; i < frames; ++i) {
            const double x = 0.01 * std::sin(2.0 * M_PI * hz * double(i) / rate);
            out[size_t(i)] = float(model == 5 ? rcLadder(x) : resonantLoop(x));
        }
        const std::complex<double> zInv = std::polar(1.0, -2.0 * M_PI * hz / rate);
        const double kdc = 1.0 - 44.0 / fs;
        const double dc = std::abs((1.0 - zInv) / (1.0 - kdc * zInv));
        return 256.0 * dc * toneLevel(out, hz, rate, size_t(frames / 2)) / 0.01;
    }
};

BOOST_DATA_TEST_CASE(SolvedTwoPolesFollowTheirSmallSignalCircuits,
    bdata::make({ 5, 7 }) * bdata::make({ 0.1, 0.5 }) * bdata::make({ 66.0f, 90.0f }), model, res,
    note)
{
    InternalRig rig(model, 44100.0);
    rig.params().Freq = note;
    rig.params().Res = float(res * 100.0);
    const double f = noteHz(note) * 0.5;
    for (double hz : { 150.0, 600.0, 2400.0, 9600.0 }) {
        SmallSignalCircuit circuit { model, 44100.0, 3.0 * res, f / 44100.0 };
        const double expected = db(circuit.gain(hz));
        const double measured = db(rig.gain(hz, 0.01f, 8192));
        BOOST_TEST(std::fabs(measured - expected) < 0.3,
            "model " << model << " " << hz << " Hz: " << measured << " dB, circuit " << expected);
    }
}

// ---- model 5: RC ladder -----------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(RcLadderSettlesOnItsCircuitEquations)
{
    InternalRig rig(5, 44100.0);
    rig.params().Freq = 90.0f;
    rig.params().Res = 10.0f;
    rig.constant(0.2f, 4096);
    const KT_ZarnLPFVoice& v = rig.voice();
    BOOST_TEST(v.mCoeffs.count == 5);
    BOOST_TEST(v.mState.count == 2);
    const double x = 0.2 + 0.0005 * v.mNoise;
    const double k = 1.3 * 3.0 * 0.1;
    // u = softClipCubic(x + u - u/k), tap -0.08 u, s0 = -q x, s1 = q (x - u).
    const double u = bisect([&](double w) { return w - clipCubic(x + w - w / k); }, -2.0, 2.0);
    const double q = 4.7e-9 / 44100.0;
    BOOST_TEST(v.mState.x0 == u, boost::test_tools::tolerance(2e-3));
    BOOST_TEST(v.mState.x1 == -0.08 * u, boost::test_tools::tolerance(2e-3));
    BOOST_TEST(v.mState.c[0] == -q * x, boost::test_tools::tolerance(2e-3));
    BOOST_TEST(v.mState.c[1] == q * (x - u), boost::test_tools::tolerance(5e-3));
}

BOOST_AUTO_TEST_CASE(RcLadderIsALowPassWhoseCornerFollowsTheCutoff)
{
    InternalRig rig(5);
    rig.params().Res = 10.0f;
    rig.params().Freq = 90.0f;
    BOOST_TEST(db(rig.gain(8000.0) / rig.gain(100.0)) < -12.0);
    double previous = 0.0;
    for (float note : { 70.0f, 90.0f, 110.0f }) {
        rig.params().Freq = note;
        const double level = rig.gain(4000.0);
        BOOST_TEST(level > previous * 1.5, "note " << note);
        previous = level;
    }
}

BOOST_AUTO_TEST_CASE(RcLadderAtZeroResonanceIsSilentInsteadOfFullScaleNoise)
{
    // The loop gain k = 3.9 x resonance divides the clipper's input; at 0 the core takes the
    // limit of a vanishing loop (no output) rather than the clipper's +-1 at random.
    InternalRig rig(5);
    rig.params().Freq = 100.0f;
    rig.params().Res = 0.0f;
    BOOST_TEST(maxAbs(rig.constant(0.0f, 4096)) == 0.0);
    BOOST_TEST(maxAbs(rig.sine(300.0, 0.5f, 4096)) == 0.0);
    BOOST_TEST(rig.voice().mState.x0 == 0.0f);
    // Just above the threshold the loop is solved and its small output is a clean tone.
    rig.params().Res = 0.1f;
    const std::vector<float> out = rig.sine(300.0, 0.2f, 8192);
    const double tone = toneLevel(out, 300.0, rig.rate, 4096);
    BOOST_TEST(tone > 0.0);
    BOOST_TEST(rms(out, 4096) < 2.0 * tone);
    BOOST_TEST(maxAbs(out) < 0.05);
}

// ---- model 8: resistor-charged capacitor ------------------------------------------------------

BOOST_DATA_TEST_CASE(ResistorCapSettlesAtItsOffsetVoltage,
    bdata::make({ 30.0f, 147.0f }) ^ bdata::make({ 0.699, 0.351 }), note, tap)
{
    InternalRig rig(8);
    rig.params().Freq = note;
    rig.constant(0.0f, 4096);
    const KT_ZarnLPFVoice& v = rig.voice();
    BOOST_TEST(v.mCoeffs.count == 2);
    BOOST_TEST(v.mState.count == 1);
    BOOST_TEST(v.mState.x0 == 0.0f);
    const double c0 = 20.0 * noteHz(note) * 0.5;
    BOOST_TEST(v.mCoeffs.c[0] == c0, boost::test_tools::tolerance(1e-3));
    // q = -(0.7 + xg) / (1 + c0 / 100000); the filter input carries the noise's small mean.
    const double xg = 0.0005 * v.mNoise;
    BOOST_TEST(
        v.mState.x1 == (0.7 + xg) / (1.0 + c0 / 100000.0), boost::test_tools::tolerance(2e-3));
    BOOST_TEST(std::fabs(v.mState.x1 - tap) < 1.5e-3);
}

BOOST_AUTO_TEST_CASE(ResistorCapCornerFallsAsTheCutoffRises)
{
    InternalRig rig(8);
    double previous = 1e9;
    for (float note : { 60.0f, 90.0f, 120.0f }) {
        rig.params().Freq = note;
        const double level = rig.gain(3000.0);
        BOOST_TEST(level < previous / 1.5, "note " << note);
        previous = level;
    }
    // One pole: 6 dB per octave well above the corner, which sits near 370 Hz at note 120.
    const double slope = db(rig.gain(8000.0) / rig.gain(4000.0));
    BOOST_TEST(std::fabs(slope + 6.0) < 0.7, "slope " << slope);
    // The passband passes the inverted input scaled by c0's divider: 16 / (1 + c0 / 100000).
    const double c0 = 20.0 * noteHz(120.0) * 0.5;
    BOOST_TEST(rig.gain(60.0) == 16.0 / (1.0 + c0 / 100000.0), boost::test_tools::tolerance(0.04));
}

// ---- model 9: diode-charged capacitor ---------------------------------------------------------

BOOST_AUTO_TEST_CASE(DiodeCapSettlesOnTheDiodeEquation)
{
    InternalRig rig(9);
    rig.params().Freq = 147.0f;
    rig.constant(0.0f, 8192);
    const KT_ZarnLPFVoice& v = rig.voice();
    BOOST_TEST(v.mCoeffs.count == 2);
    BOOST_TEST(v.mState.count == 1);
    const double bias = 10.0 * v.mCoeffs.c[1];
    BOOST_TEST(bias == 2.07, boost::test_tools::tolerance(3e-3));
    // q = 100000 Id(bias - 0.1 xg - q), Id(V) = 1e-15 (e^(V / 0.02585) - 1).
    const double xg = 0.0005 * v.mNoise;
    const double q = bisect(
        [&](double w) { return w - 1e5 * 1e-15 * std::expm1((bias - 0.1 * xg - w) / 0.02585); },
        0.0, bias);
    BOOST_TEST(q == 1.47, boost::test_tools::tolerance(0.01));
    BOOST_TEST(v.mState.x1 == -10.0 * q, boost::test_tools::tolerance(0.005));
    BOOST_TEST(v.mState.x0 == q / 1e5, boost::test_tools::tolerance(0.02));
    BOOST_TEST(v.mState.c[0] == 48000.0 * 1e-7 * q, boost::test_tools::tolerance(0.005));
}

BOOST_AUTO_TEST_CASE(DiodeCapOpensWithTheCutoffAndFollowsItsInputInPhase)
{
    InternalRig rig(9);
    // At note 69 the bias (about 0.023 V) leaves the diode shut: nothing passes.
    rig.params().Freq = 69.0f;
    BOOST_TEST(db(rig.gain(200.0, 0.1f)) < -30.0);
    double previous = 0.0;
    for (float note : { 130.0f, 140.0f, 147.0f }) {
        rig.params().Freq = note;
        const double level = rig.gain(3200.0, 0.1f);
        BOOST_TEST(level > previous * 1.2, "note " << note);
        previous = level;
    }
    // Wide open, slow signals pass with the gain 16 and without inversion.
    const std::vector<float> out = rig.sine(100.0, 0.1f, 8192);
    BOOST_TEST(
        toneLevel(out, 100.0, rig.rate, 4096) / 0.1 == 16.0, boost::test_tools::tolerance(0.05));
    BOOST_TEST(std::fabs(tonePhase(out, 100.0, rig.rate, 4096)) < 0.2);
}

// ---- settings that the models ignore ----------------------------------------------------------

BOOST_DATA_TEST_CASE(ResonanceLeavesTheCapacitorModelsBitIdentical, bdata::make({ 8, 9 }), model)
{
    InternalRig rig(model);
    rig.params().Freq = 135.0f;
    const auto input = [](int32_t i) { return 0.3f * float(std::sin(0.05 * i)); };
    const Snapshot start(rig);
    rig.params().Res = 0.0f;
    const std::vector<float> a = renderFrom(start, rig, 2048, input);
    rig.params().Res = 100.0f;
    const std::vector<float> b = renderFrom(start, rig, 2048, input);
    BOOST_TEST(a == b, boost::test_tools::per_element());
}

// ---- model 10: no filter ----------------------------------------------------------------------

BOOST_AUTO_TEST_CASE(BypassIsTheDcBlockedGainedInputWhateverTheFilterSettings)
{
    InternalRig rig(10, 44100.0);
    rig.params().InGain = 6.0f;
    rig.params().Vol = 18.0f;
    const auto input = [](int32_t i) { return 0.4f * float(std::sin(0.01 * i * i)); };
    const Snapshot start(rig);
    const std::vector<float> out = renderFrom(start, rig, 1024, input);
    BOOST_TEST(rig.voice().mCoeffs.count == 0);
    BOOST_TEST(rig.voice().mState.count == 0);
    BOOST_TEST(rig.voice().mState.x0 == 0.0f);

    // The frame at the host rate: noise one-pole, gains 16 x Vol slot x InGain slot, DC blocker.
    KT_RandomSequence::setSharedState(start.noise);
    const float fs = 44100.0f;
    const float pole = (fs - 5000.0f) * (1.0f / (fs + 5000.0f));
    const float kdc = float(1.0 - double(88.0f * (1.0f / fs)));
    const float inGain = KT_math::dbToGainFast(-6.0f);
    const float outGain = KT_math::dbToGainFast(6.0f);
    float noiseMemory = start.voice.mNoise, dcIn = 0.0f, dcOut = 0.0f;
    double worst = 0.0;
    for (int32_t i = 0; i < 1024; ++i) {
        noiseMemory = KT_RandomSequence::drawSharedUnit() * (1.0f - pole) + pole * noiseMemory;
        const float x = noiseMemory * 0.0005f + input(i);
        const float o = outGain * 16.0f * (x * inGain);
        const float y = o - dcIn + kdc * dcOut;
        dcIn = o;
        dcOut = y;
        worst = std::max(worst, double(std::fabs(y - out[size_t(i)])));
    }
    BOOST_TEST(worst < 1e-5);

    // Cutoff, resonance, filter FM and key follow reach nothing.
    rig.params().Freq = 40.0f;
    rig.params().Res = 100.0f;
    rig.params().FFM = 24.0f;
    rig.params().KeyScl = 100.0f;
    const std::vector<float> moved = renderFrom(start, rig, 1024, input);
    BOOST_TEST(moved == out, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(BypassTouchesExactlyTheSubBlocksOfTheCall)
{
    InternalRig rig(10);
    LPFFrameRig& f = rig.frame;
    std::fill(f.audio, f.audio + LPFFrameRig::kBlock * LPFFrameRig::kRows, 7.0f);
    f.call(rig.callback, 1, 2);
    const float* left = f.row(LPFFrameRig::kOutputBus);
    const float* right = f.row(LPFFrameRig::kOutputBus + 1);
    for (int32_t i = 0; i < 64; ++i) {
        const bool inside = i >= 16 && i < 48;
        BOOST_TEST((left[i] != 7.0f) == inside, "left " << i);
        BOOST_TEST((right[i] != 7.0f) == inside, "right " << i);
    }
}

// ---- every model under extreme settings -------------------------------------------------------

BOOST_DATA_TEST_CASE(ExtremeSettingsKeepEveryModelFinite,
    bdata::make(kModels) * bdata::make({ 44100.0, 96000.0 }), model, fs)
{
    struct Setting {
        float freq, res, inGain, ffm;
        float amplitude;
    };
    const Setting settings[] = {
        { 147.0f, 100.0f, 36.0f, 0.0f, 1e5f },
        { 30.0f, 100.0f, 12.0f, 0.0f, 1e5f },
        { 147.0f, 0.0f, 36.0f, 0.0f, 1.0f },
        { 100.0f, 100.0f, 12.0f, 100.0f, 10.0f },
        { 60.0f, 37.0f, 0.0f, -100.0f, 1.0f },
    };
    InternalRig rig(model, fs);
    std::srand(17);
    for (const Setting& s : settings) {
        rig.params().Freq = s.freq;
        rig.params().Res = s.res;
        rig.params().InGain = s.inGain;
        rig.params().FFM = s.ffm;
        rig.voice().mNeedsClear = 1;
        const float a = s.amplitude;
        const std::vector<float> out = rig.run(64 * 60, [a](int32_t i) {
            // Steps, full-scale noise and silence in turn.
            if ((i / 512) % 3 == 2)
                return 0.0f;
            if ((i / 512) % 3 == 1)
                return a * (2.0f * float(std::rand()) / float(RAND_MAX) - 1.0f);
            return (i / 64) % 2 == 0 ? a : -a;
        });
        bool finite = true;
        for (float y : out)
            finite = finite && std::isfinite(y);
        BOOST_TEST(finite, "freq " << s.freq << " res " << s.res << " amplitude " << a);
        BOOST_TEST(finiteVoice(rig.voice()), "freq " << s.freq << " res " << s.res);
    }
}

// ---- the four-lane exponential ----------------------------------------------------------------

BOOST_AUTO_TEST_CASE(Exp4MatchesTheExponentialAndOverflowsToInfinity)
{
    double worst = 0.0;
    for (float x = -86.0f; x < 88.7f; x += 0.0137f) {
        const VF r = expf4(VF(x, x * 0.5f, -x * 0.25f, x * 0.125f));
        const float in[4] = { x, x * 0.5f, -x * 0.25f, x * 0.125f };
        for (int32_t k = 0; k < 4; ++k) {
            const double e = std::exp(double(in[k]));
            worst = std::max(worst, std::fabs(double(r[k]) - e) / e);
        }
    }
    BOOST_TEST(worst < 5e-7);
    const float inf = std::numeric_limits<float>::infinity();
    const VF big = expf4(VF(88.73f, 100.0f, 1e30f, inf));
    for (int32_t k = 0; k < 4; ++k)
        BOOST_TEST(big[k] == inf);
    const VF small = expf4(VF(-87.0f, -200.0f, -1e30f, -inf));
    for (int32_t k = 0; k < 4; ++k)
        BOOST_TEST(small[k] == 0.0f);
    BOOST_TEST(std::isnan(expf4(VF(std::nanf(""))).lane0()));
    BOOST_TEST(expf4(VF(0.0f)).lane0() == 1.0f);
}

BOOST_AUTO_TEST_SUITE_END()
