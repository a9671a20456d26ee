// Cases of the one-pole filters: scalar against four lanes, the coefficients at a fixed ratio of
// cutoff to rate, and the light filter's impulse response.

#include "ObjectLibrary/DSP/KT_OnePole.h"

#include <boost/test/unit_test.hpp>

#include <cmath>

BOOST_AUTO_TEST_CASE(CDSP_OnePole_process)
{
    const float inputs[] = { -2.0f, -1.0f, -0.5f, 0.0f, 0.5f, 1.0f, 2.0f };
    CDSP_OnePoleCoeffs coeffs;
    CDSP_OnePole filter;
    filter.setCoefficients(&coeffs);
    CDSP_OnePoleCoeffs4 coeffs4;
    CDSP_OnePole4 filter4;
    filter4.setCoefficients(&coeffs4);
    for (float x : inputs) {
        const float scalar = filter.process(x);
        const VF lanes = filter4.process(VF(x));
        const float diff = std::fabs(scalar - lanes[1]);
        BOOST_CHECK_LE(diff, 0.0001f);
    }
}

BOOST_AUTO_TEST_CASE(CDSP_OnePole_samplerate)
{
    const float rates[] = { 4.0f, 400.0f, 40000.0f, 140000.0f, 340000.0f };
    CDSP_OnePoleCoeffs coeffs;
    CDSP_OnePole filter;
    filter.setCoefficients(&coeffs);
    CDSP_OnePoleCoeffs4 coeffs4;
    CDSP_OnePole4 filter4;
    filter4.setCoefficients(&coeffs4);
    for (float r : rates) {
        const float f = r * 0.25f;
        const float lanes[4] = { f, f, f, f };
        coeffs.setFrequency(f, r);
        coeffs4.setFrequency(lanes, r);
        const float diff = std::fabs(coeffs.mExpCoeff - coeffs4.mExpCoeff[1]);
        BOOST_CHECK_LE(diff, 0.0001f);
    }
}

BOOST_AUTO_TEST_CASE(Test_CDSP_OnePoleFilterLight)
{
    CDSP_OnePoleFilterLight filter;
    filter.setFrequency(400.0f, 44100.0f);
    const float c = 1.0f - std::exp(-6.2831855f * 400.0f / 44100.0f);
    float input[100] = { 1.0f };
    float output[100] = {};
    float expected[100] = {};
    for (int i = 0; i < 100; ++i) {
        output[i] = filter.process(input[i]);
        expected[i] = c * std::pow(1.0f - c, float(i));
    }
    for (int i = 0; i < 100; ++i)
        BOOST_CHECK_LE(std::abs(expected[i] - output[i]), 0.001f);
}
