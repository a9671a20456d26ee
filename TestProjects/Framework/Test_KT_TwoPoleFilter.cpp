// Cases of the second-order filters: the double-precision state-variable low-pass against the
// double-precision biquad, the biquad setters against the state-variable set-up, and the rational
// tangent of the prewarp against the exact one.

#include "KantilFrame/Math/KT_VF.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "ObjectLibrary/DSP/KT_Biquad.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>

namespace {

/** The largest difference of the 50-sample impulse responses of a biquad and the state-variable
 * filter of the same design, relative to the state-variable peak. */
double compareStateVariableWithBiquad(int type, double pitch, double q, double gain, double sr)
{
    KT_RenderIO io {};
    io.mSampleRate = float(sr);
    io.mSampleTimeD = 1.0 / sr;
    io.mSampleTime = float(io.mSampleTimeD);
    io.mSampleRateD = sr;
    io.mSampleRateInt = int32_t(sr);

    const float p = float(pitch);
    const float fq = float(q);
    const float fg = float(gain);
    KT_Biquad biquad {};
    static const int kStateVariableType[] = { KT_StateVariable::kLowPass,
        KT_StateVariable::kHighPass, KT_StateVariable::kBandPass, KT_StateVariable::kNotch,
        KT_StateVariable::kBell, KT_StateVariable::kLowShelf, KT_StateVariable::kHighShelf };
    switch (type) {
    case 0:
        biquad.setLowPass(p, fq, io, true, 0.0f);
        break;
    case 1:
        biquad.setHighPass(p, fq, io, true, 0.0f);
        break;
    case 2:
        biquad.setBandPass(p, fq, io, true, 0.0f);
        break;
    case 3:
        biquad.setNotch(p, fq, io, true, 0.0f);
        break;
    case 4:
        biquad.setPeak(p, fq, fg, io, true, 0.0f);
        break;
    case 5:
        biquad.setLowShelf(p, fq, fg, io, true, 0.0f);
        break;
    default:
        biquad.setHighShelf(p, fq, fg, io, true, 0.0f);
        break;
    }
    KT_StateVariable statevariable {};
    KT_Biquad::setupStateVariable(statevariable, kStateVariableType[type], p, fq, fg, float(sr));

    float biquadOut[50] = { 1.0f };
    float svfOut[50] = { 1.0f };
    for (float& x : biquadOut)
        x = biquad.processSample(x);
    for (float& x : svfOut)
        x = statevariable.process(x);
    double maxDiff = 0.0;
    double maxOut = 0.0;
    for (int i = 0; i < 50; ++i) {
        const float d = biquadOut[i] - svfOut[i];
        maxDiff = std::max(maxDiff, double(float(std::fabs(double(d)))));
        maxOut = std::max(maxOut, double(float(std::fabs(double(svfOut[i])))));
    }
    return maxDiff / maxOut;
}

} // namespace

BOOST_AUTO_TEST_CASE(biquad_lowpass)
{
    for (int i = 0; i < 3; ++i) {
        const double r = double(i * i) + 0.5;
        TwoPoleLinear<double, precise_fast> statevariable {};
        const double g = std::tan(110.0 * 3.141592653589793 * 0.00001);
        statevariable.setCoefficients(
            TwoPoleLinear<double, precise_fast>::kLowPass, g, r / 2.0, std::pow(10.0, 0.0 * 0.025));
        double svfOut[100] = { 1.0 };
        for (double& x : svfOut)
            x = statevariable.process(x);

        KT_BiquadDouble biquad {};
        KT_Biquad::setLowPassExact(biquad, 69.0, r, 100000.0);
        double biquadOut[100] = { 1.0 };
        for (double& x : biquadOut)
            x = biquad.process(x);

        double maxDiff = 0.0;
        for (int n = 0; n < 100; ++n) {
            const double d = std::fabs(biquadOut[n] - svfOut[n]);
            if (d > maxDiff)
                maxDiff = d;
        }
        BOOST_TEST_CHECKPOINT("low-pass of quality " << r / 2.0);
        BOOST_CHECK_LE(maxDiff, 0.0000000000001);
    }
}

BOOST_AUTO_TEST_CASE(SVF_vs_KT_Biquad)
{
    const double pitches[] = { 1.0, 69.0, 130.0 };
    const double qs[] = { 0.0, 1.0, 10.0 };
    const double gains[] = { -6.0, 0.0, 12.0 };
    for (double pitch : pitches) {
        for (double q : qs) {
            for (double gain : gains) {
                for (int t = 0; t <= 6; ++t) {
                    if (gain != 0.0 && t <= 3)
                        continue;
                    double fq = float(q);
                    if (t == 5 || t == 6)
                        fq = q / 10.0;
                    const double difference
                        = compareStateVariableWithBiquad(t, pitch, fq, gain, 100000.0);
                    if (pitch < 10.0) {
                        BOOST_TEST_CHECKPOINT(
                            "type " << t << " pitch " << pitch << " q " << fq << " gain " << gain);
                        BOOST_CHECK_CLOSE(1.0, difference + 1, 5);
                    } else {
                        BOOST_TEST_CHECKPOINT(
                            "type " << t << " pitch " << pitch << " q " << fq << " gain " << gain);
                        BOOST_CHECK_CLOSE(1.0, difference + 1, 1);
                    }
                }
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(SVF_Tan_vs_ThieleTan)
{
    const float rates[] = { 32000.0f, 48000.0f, 88200.0f, 44100.0f, 192000.0f };
    const float notes[] = { 20.0f, 40.0f, 69.0f, 99.0f, 110.0f };
    for (float sr : rates) {
        const double octaves
            = (double(std::log(sr * 440.0f / 88200.0f)) - std::log(440.0)) / std::log(2.0);
        const float offset = float(69.0 - (octaves * 12.0 + 69.0));
        for (float n : notes) {
            const double exact = std::tan(std::pow(2.0, (double(n) - 69.0) / 12.0) * 440.0
                * 3.141592653589793 * (1.0 / double(sr)));
            const float x = (n + offset) * 0.01f;
            const float den
                = (x * x - 2.6944926f * x + 2.2764509f) * (x - 6.8124075f) * (x - 1.526318f);
            const float approx = (0.22263537f * x + x * x + 0.67113036f) * 0.042811908f
                * (0.8280682f * x + x * x + 0.23990756f) * rcpEstimate(den);
            const double NoteResult1
                = std::log(std::atan(exact) * sr / 3.141592654 / 440.0) * 12.0 / std::log(2.0)
                + 69.0;
            const double NoteResult2
                = std::log(std::atan(double(approx)) * sr / 3.141592654 / 440.0) * 12.0
                    / std::log(2.0)
                + 69.0;
            BOOST_TEST_CHECKPOINT("note " << n << " at " << sr);
            BOOST_CHECK_CLOSE(NoteResult1, NoteResult2, 1);
        }
    }
}
