#pragma once
/**
 * One-pole low-pass filters: a coefficient record computed from a cutoff and a sample rate
 * (`CDSP_OnePoleCoeffs`, four lanes in `CDSP_OnePoleCoeffs4`), filters that keep only their state
 * and point to a shared record (`CDSP_OnePole`, `CDSP_OnePole4`), and `CDSP_OnePoleFilterLight`,
 * which keeps its own coefficient.
 *
 * Coefficients, single precision: the rate clipped to 1 .. 384000 Hz, the cutoff to
 * 0.0001 Hz .. half the rate; mExpCoeff = 1 - exp((f -2 pi) / fs), the low-pass step;
 * mTanCoeff = (t - 1) / (t + 1) with t = tan(f / fs pi), the first-order all-pass of the same
 * corner. One sample: state += (x - state) mExpCoeff, and the new state is the output.
 *
 * Thread contract: plain values; a record is written by its owner (any thread) and read by the
 * filters that point at it on the same thread. Nothing allocates; no call fails.
 */
#include "KantilFrame/Math/KT_Clip.h"
#include "KantilFrame/Math/KT_VF.h"

#include <cmath>

namespace KT_OnePoleDetail {
constexpr float kMinRate = 1.0f;
constexpr float kMaxRate = 384000.0f;
constexpr float kMinFrequency = 0.0001f;
constexpr float kPi = 3.1415927f;
constexpr float kMinusTwoPi = -6.2831855f;
} // namespace KT_OnePoleDetail

/**
 * The coefficient pair of a cutoff and a rate already within the limits: the one formula of
 * every one-pole record (the Digital waves' loop filters clamp with their own rule first).
 */
inline void onePoleCoefficients(float freq, float rate, float& expCoeff, float& tanCoeff)
{
    expCoeff = 1.0f - std::exp((freq * KT_OnePoleDetail::kMinusTwoPi) / rate);
    const float t = std::tan(freq / rate * KT_OnePoleDetail::kPi);
    tanCoeff = (t - 1.0f) / (t + 1.0f);
}

struct CDSP_OnePoleCoeffs {
    float mExpCoeff;
    float mTanCoeff;

    /** 1000 Hz at 44100 Hz. */
    CDSP_OnePoleCoeffs() { setFrequency(1000.0f, 44100.0f); }

    void setFrequency(float frequency, float sampleRate)
    {
        using namespace KT_OnePoleDetail;
        const float rate = fClip(sampleRate, kMinRate, kMaxRate);
        const float freq = fClip(frequency, kMinFrequency, rate * 0.5f);
        onePoleCoefficients(freq, rate, mExpCoeff, mTanCoeff);
    }
};

struct alignas(16) CDSP_OnePoleCoeffs4 {
    float mExpCoeff[4];
    float mTanCoeff[4];

    CDSP_OnePoleCoeffs4()
    {
        const float f[4] = { 1000.0f, 1000.0f, 1000.0f, 1000.0f };
        setFrequency(f, 44100.0f);
    }

    /** Every lane with its own frequency and the common rate; lane k as the scalar record. */
    void setFrequency(const float frequency[4], float sampleRate)
    {
        for (int lane = 0; lane < 4; ++lane) {
            CDSP_OnePoleCoeffs one;
            one.setFrequency(frequency[lane], sampleRate);
            mExpCoeff[lane] = one.mExpCoeff;
            mTanCoeff[lane] = one.mTanCoeff;
        }
    }
};

/** The one-pole step: state + (x - state) c. */
inline float onePoleStep(float state, float x, float c)
{
    return state + (x - state) * c;
}

struct CDSP_OnePole {
    float mState = 1e-10f;
    const CDSP_OnePoleCoeffs* mCoefficients = nullptr;

    /** Attaches a record (not owned) and restarts the state at 1e-10. */
    void setCoefficients(const CDSP_OnePoleCoeffs* coefficients)
    {
        mCoefficients = coefficients;
        mState = 1e-10f;
    }
    /** Needs a record attached. */
    float process(float x)
    {
        mState = onePoleStep(mState, x, mCoefficients->mExpCoeff);
        return mState;
    }
};

struct alignas(16) CDSP_OnePole4 {
    float mState[4] = { 1e-10f, 1e-10f, 1e-10f, 1e-10f };
    const CDSP_OnePoleCoeffs4* mCoefficients = nullptr;

    void setCoefficients(const CDSP_OnePoleCoeffs4* coefficients)
    {
        mCoefficients = coefficients;
        for (float& s : mState)
            s = 1e-10f;
    }
    VF process(VF x)
    {
        const VF state = VF::load(mState);
        const VF next = state + (x - state) * VF::load(mCoefficients->mExpCoeff);
        next.store(mState);
        return next;
    }
};

/** A one-pole low-pass with its own coefficient (clipped like the records); state 0 at first. */
struct CDSP_OnePoleFilterLight {
    float mCoefficient = 0.0f;
    float mState = 0.0f;

    void setFrequency(float frequency, float sampleRate)
    {
        CDSP_OnePoleCoeffs record;
        record.setFrequency(frequency, sampleRate);
        mCoefficient = record.mExpCoeff;
    }
    float process(float x)
    {
        mState = onePoleStep(mState, x, mCoefficient);
        return mState;
    }
};
