// Cases of the polyphase resampler: in-band tones keep their level through the interpolators
// and decimators of every factor, tones beyond the lower rate's band leave the decimators more
// than 36 dB down, and one 8x interpolation equals three chained 2x stages bit for bit.

#include "KantilFrame/Math/KT_Math.h"
#include "KantilFrame/Math/KT_Polyphase.h"
#include "KantilFrame/Math/KT_PolyphaseFilter.h"
#include "KantilFrame/Math/KT_Random.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr int32_t kMaxFrames = 32768;

/** The sample arrays of one case, 16-byte aligned; too large for the stack. */
struct alignas(16) Buffers {
    float interleaved[2 * kMaxFrames];
    float left[1024];
    float right[1024];
};

float computeRms(const float* samples, int32_t count, int32_t stride)
{
    double sum = 0.0;
    for (int32_t i = 0; i < count; ++i) {
        const double x = samples[i * stride];
        sum += x * x;
    }
    return static_cast<float>(std::sqrt(sum / double(count - 1)));
}

/** sqrt 2 sin over k cycles spread on the count - 1 intervals, written every stride floats. */
void fillTone(float* out, int32_t count, int32_t stride, double cycles)
{
    const double step = cycles * 6.2831854820251465 / double(count - 1);
    const double amplitude = std::sqrt(2.0);
    double phase = 0.0;
    for (int32_t n = 0; n < count; ++n) {
        out[n * stride] = static_cast<float>(amplitude * std::sin(phase));
        phase += step;
    }
}

void zero(KT_PolyphaseState* states, int count)
{
    std::memset(static_cast<void*>(states), 0, sizeof(KT_PolyphaseState) * size_t(count));
}

struct LevelCase {
    int32_t factor;
    int32_t frames;
    double kL1, kR1, kL3, kR3;
    double tolL2, tolR2, tolR4;
};

void upsample(const LevelCase& c, Buffers& b, KT_PolyphaseState* s)
{
    switch (c.factor) {
    case 2:
        KT_Polyphase::upsample2x(b.interleaved, b.left, b.right, c.frames, s, true);
        break;
    case 4:
        KT_Polyphase::upsample4x(b.interleaved, b.left, b.right, c.frames, s, s + 1, true);
        break;
    case 8:
        KT_Polyphase::upsample8x(b.interleaved, b.left, b.right, c.frames, s, s + 1, s + 2, true);
        break;
    case 16:
        KT_Polyphase::upsample16x(b.interleaved, b.left, b.right, c.frames, s, s + 1, s + 2, s + 3);
        break;
    default:
        KT_Polyphase::upsample32x(
            b.interleaved, b.left, b.right, c.frames, s, s + 1, s + 2, s + 3, s + 4);
        break;
    }
}

void downsample(const LevelCase& c, Buffers& b, KT_PolyphaseState* s)
{
    switch (c.factor) {
    case 2:
        KT_Polyphase::downsample2x(b.left, b.right, b.interleaved, c.frames, s, true);
        break;
    case 4:
        KT_Polyphase::downsample4x(b.left, b.right, b.interleaved, c.frames, s, s + 1, true);
        break;
    case 8:
        KT_Polyphase::downsample8x(b.left, b.right, b.interleaved, c.frames, s, s + 1, s + 2, true);
        break;
    case 16:
        KT_Polyphase::downsample16x(
            b.left, b.right, b.interleaved, c.frames, s, s + 1, s + 2, s + 3);
        break;
    default:
        KT_Polyphase::downsample32x(
            b.left, b.right, b.interleaved, c.frames, s, s + 1, s + 2, s + 3, s + 4);
        break;
    }
}

/** Up by the factor and back down: rows 1 and 2 the interpolated levels, rows 3 and 4 the
 * decimated ones (the left tone beyond the output band, the right one inside it). */
void runLevelCase(const LevelCase& c)
{
    auto b = std::make_unique<Buffers>();
    KT_PolyphaseState s[5];
    const int32_t high = c.factor * c.frames;
    zero(s, 5);
    fillTone(b->left, c.frames, 1, c.kL1);
    fillTone(b->right, c.frames, 1, c.kR1);
    const float rmsLeft1 = computeRms(b->left, c.frames, 1);
    const float rmsRight1 = computeRms(b->right, c.frames, 1);
    upsample(c, *b, s);
    const float rmsLeft2 = computeRms(b->interleaved, high, 2);
    const float rmsRight2 = computeRms(b->interleaved + 1, high, 2);
    BOOST_CHECK_CLOSE(rmsLeft1, rmsLeft2, c.tolL2);
    BOOST_CHECK_CLOSE(rmsRight1, rmsRight2, c.tolR2);

    zero(s, 5);
    fillTone(b->interleaved, high, 2, c.kL3);
    fillTone(b->interleaved + 1, high, 2, c.kR3);
    const float rmsLeft3 = computeRms(b->interleaved, high, 2);
    const float rmsRight3 = computeRms(b->interleaved + 1, high, 2);
    downsample(c, *b, s);
    const float rmsLeft4 = computeRms(b->left, c.frames, 1);
    const float rmsRight4 = computeRms(b->right, c.frames, 1);
    BOOST_CHECK_GT(rmsLeft3 * KT_math::dB2lin(-36.0), rmsLeft4);
    BOOST_CHECK_CLOSE(rmsRight3, rmsRight4, c.tolR4);
}

} // namespace

BOOST_AUTO_TEST_CASE(dsp_upsampling2)
{
    auto a = std::make_unique<Buffers>();
    auto b = std::make_unique<Buffers>();
    for (int32_t i = 0; i < 1024; ++i) {
        a->left[i] = KT_RandomSequence::drawSharedUnit() * 2.0f - 1.0f;
        a->right[i] = KT_RandomSequence::drawSharedUnit() * 2.0f - 1.0f;
    }
    KT_PolyphaseState s[3];
    zero(s, 3);
    float* upsampled_a = a->interleaved;
    float* upsampled_b = b->interleaved;
    KT_Polyphase::upsample8x(upsampled_a, a->left, a->right, 1024, s, s + 1, s + 2, false);
    zero(s, 3);
    KT_Polyphase::upsample2x(upsampled_b, a->left, a->right, 1024, s, false);
    KT_Polyphase::upsample2xInPlace(upsampled_b, 2048, s + 1, false);
    KT_Polyphase::upsample2xInPlace(upsampled_b, 4096, s + 2, false);
    for (int32_t i = 0; i < 16384; ++i)
        BOOST_CHECK_EQUAL(upsampled_a[i], upsampled_b[i]);
}

BOOST_AUTO_TEST_CASE(dsp_resampleLevels2x)
{
    runLevelCase({ 2, 256, 8, 64, 192, 64, 1, 1, 1 });
}

BOOST_AUTO_TEST_CASE(dsp_resampleLevels4x)
{
    runLevelCase({ 4, 1024, 32, 256, 1365, 128, 1, 1, 1 });
}

BOOST_AUTO_TEST_CASE(dsp_resampleLevels8x)
{
    runLevelCase({ 8, 256, 8, 64, 341, 16, 1, 2, 2 });
}

BOOST_AUTO_TEST_CASE(dsp_resampleLevels8xNoise)
{
    auto b = std::make_unique<Buffers>();
    KT_PolyphaseState s[3];
    zero(s, 3);
    KT_RandomSequence leftNoise;
    KT_RandomSequence rightNoise;
    for (int32_t i = 0; i < 256; ++i) {
        b->left[i] = leftNoise.drawUnit();
        b->right[i] = rightNoise.drawUnit();
    }
    const float rmsLeft1 = computeRms(b->left, 256, 1);
    const float rmsRight1 = computeRms(b->right, 256, 1);
    KT_Polyphase::upsample8x(b->interleaved, b->left, b->right, 256, s, s + 1, s + 2, true);
    const float rmsLeft2 = computeRms(b->interleaved, 2048, 2);
    const float rmsRight2 = computeRms(b->interleaved + 1, 2048, 2);
    BOOST_CHECK_CLOSE(rmsLeft1, rmsLeft2, 1);
    BOOST_CHECK_CLOSE(rmsRight1, rmsRight2, 1);

    zero(s, 3);
    KT_RandomSequence highNoise;
    for (int32_t i = 0; i < 2048; ++i)
        b->interleaved[2 * i + 1] = highNoise.drawUnit();
    const float rmsLeft3 = computeRms(b->interleaved, 2048, 2);
    KT_Polyphase::downsample8x(b->left, b->right, b->interleaved, 256, s, s + 1, s + 2, true);
    const float rmsLeft4 = computeRms(b->left, 256, 1);
    BOOST_CHECK_CLOSE(rmsLeft3, rmsLeft4, 2);
}

BOOST_AUTO_TEST_CASE(dsp_resampleLevels16x)
{
    runLevelCase({ 16, 1024, 32, 256, 1365, 32, 1, 1, 1 });
}

BOOST_AUTO_TEST_CASE(dsp_resampleLevels32x)
{
    runLevelCase({ 32, 1024, 32, 256, 2048, 16, 2, 3, 2 });
}

BOOST_AUTO_TEST_CASE(dsp_UpDownSamplerLevels)
{
    auto b = std::make_unique<Buffers>();
    auto filter = std::make_unique<KT_PolyphaseFilter>();
    filter->init();
    filter->mUseBiquads = false;
    filter->mHighRejection = true;
    for (int32_t factor = 2; factor <= 32; factor *= 2) {
        const int32_t high = factor * 1024;
        fillTone(b->left, 1024, 1, 32);
        fillTone(b->right, 1024, 1, 256);
        const float rmsLeft1 = computeRms(b->left, 1024, 1);
        const float rmsRight1 = computeRms(b->right, 1024, 1);
        filter->KT_PolyphaseInterpolator::process(b->interleaved, b->left, b->right, 1024, factor);
        const float rmsLeft2 = computeRms(b->interleaved, high, 2);
        const float rmsRight2 = computeRms(b->interleaved + 1, high, 2);
        BOOST_CHECK_CLOSE(rmsLeft1, rmsLeft2, 1);
        BOOST_CHECK_CLOSE(rmsRight1, rmsRight2, 1);

        filter->init();
        fillTone(b->interleaved, high, 2, 1041);
        fillTone(b->interleaved + 1, high, 2, double(1024 / (2 * factor)));
        const float rmsLeft3 = computeRms(b->interleaved, high, 2);
        const float rmsRight3 = computeRms(b->interleaved + 1, high, 2);
        filter->KT_PolyphaseDecimator::process(b->left, b->right, b->interleaved, 1024, factor);
        const float rmsLeft4 = computeRms(b->left, 1024, 1);
        const float rmsRight4 = computeRms(b->right, 1024, 1);
        BOOST_CHECK_GT(rmsLeft3 * KT_math::dB2lin(-36.0), rmsLeft4);
        BOOST_CHECK_CLOSE(rmsRight3, rmsRight4, 1);
    }
}
