// The polyphase resampler: unity at DC, pass-band levels and stop-band rejection per factor, the
// chained interpolator and decimator against single stages, state continuity across calls, and
// the rate-changer record's dispatch.

#include "KantilFrame/Math/KT_Polyphase.h"
#include "KantilFrame/Math/KT_PolyphaseFilter.h"
#include "KantilFrame/Math/KT_Random.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace {

struct FreeDeleter {
    void operator()(float* p) const { std::free(p); }
};

/** A zeroed float array starting on 16 bytes. */
std::unique_ptr<float[], FreeDeleter> alignedFloats(size_t count)
{
    const size_t bytes = ((count * sizeof(float) + 15) / 16) * 16 + 16;
    auto* p = static_cast<float*>(std::aligned_alloc(16, bytes));
    std::memset(p, 0, bytes);
    return std::unique_ptr<float[], FreeDeleter>(p);
}

struct States {
    KT_PolyphaseState s[5];
    States() { clear(); }
    void clear()
    {
        for (KT_PolyphaseState& state : s)
            state.clear();
    }
};

/** The interpolator of factor F (2 to 32) through the chain functions. */
void upsample(int factor, float* out, const float* l, const float* r, int32_t frames, States& st,
    bool highRejection)
{
    KT_PolyphaseState* s = st.s;
    switch (factor) {
    case 2:
        KT_Polyphase::upsample2x(out, l, r, frames, &s[0], highRejection);
        break;
    case 4:
        KT_Polyphase::upsample4x(out, l, r, frames, &s[0], &s[1], highRejection);
        break;
    case 8:
        KT_Polyphase::upsample8x(out, l, r, frames, &s[0], &s[1], &s[2], highRejection);
        break;
    case 16:
        KT_Polyphase::upsample16x(out, l, r, frames, &s[0], &s[1], &s[2], &s[3]);
        break;
    default:
        KT_Polyphase::upsample32x(out, l, r, frames, &s[0], &s[1], &s[2], &s[3], &s[4]);
        break;
    }
}

void downsample(
    int factor, float* l, float* r, float* in, int32_t frames, States& st, bool highRejection)
{
    KT_PolyphaseState* s = st.s;
    switch (factor) {
    case 2:
        KT_Polyphase::downsample2x(l, r, in, frames, &s[0], highRejection);
        break;
    case 4:
        KT_Polyphase::downsample4x(l, r, in, frames, &s[0], &s[1], highRejection);
        break;
    case 8:
        KT_Polyphase::downsample8x(l, r, in, frames, &s[0], &s[1], &s[2], highRejection);
        break;
    case 16:
        KT_Polyphase::downsample16x(l, r, in, frames, &s[0], &s[1], &s[2], &s[3]);
        break;
    default:
        KT_Polyphase::downsample32x(l, r, in, frames, &s[0], &s[1], &s[2], &s[3], &s[4]);
        break;
    }
}

/** sqrt(sum of squares / (count - 1)): a sine of amplitude sqrt 2 over whole cycles gives 1. */
float computeRms(const float* samples, int32_t count, int32_t stride)
{
    double sum = 0.0;
    for (int32_t i = 0; i < count; ++i) {
        const double x = samples[size_t(i) * size_t(stride)];
        sum += x * x;
    }
    return float(std::sqrt(sum / double(count - 1)));
}

/** cycles cycles over the count - 1 intervals, amplitude sqrt 2, into every stride-th float. */
void fillTone(float* samples, int32_t count, int32_t stride, int32_t cycles)
{
    const double step = double(cycles) * double(6.2831854820251465) / double(count - 1);
    double phase = 0.0;
    for (int32_t i = 0; i < count; ++i) {
        samples[size_t(i) * size_t(stride)] = float(std::sqrt(2.0) * std::sin(phase));
        phase += step;
    }
}

const int kFactors[] = { 2, 4, 8, 16, 32 };

} // namespace

BOOST_AUTO_TEST_SUITE(Polyphase)

BOOST_DATA_TEST_CASE(
    DcPassesAtUnity, bdata::make(kFactors) * bdata::make({ false, true }), factor, highRejection)
{
    constexpr int32_t frames = 64;
    auto wide = alignedFloats(size_t(2 * factor * frames));
    std::vector<float> left(frames, 1.f), right(frames, 1.f);
    States st;
    // Interpolation: a constant stays that constant once the filters have settled.
    for (int block = 0; block < 40; ++block)
        upsample(factor, wide.get(), left.data(), right.data(), frames, st, highRejection);
    for (int32_t i = 0; i < 2 * factor * frames; ++i)
        BOOST_REQUIRE_SMALL(wide[size_t(i)] - 1.f, 1e-4f);

    // Decimation: the two branches sum to twice the level, the chain halves it per stage.
    st.clear();
    for (int block = 0; block < 40; ++block) {
        std::fill(wide.get(), wide.get() + 2 * factor * frames, 1.f);
        downsample(factor, left.data(), right.data(), wide.get(), frames, st, highRejection);
    }
    for (int32_t i = 0; i < frames; ++i) {
        BOOST_REQUIRE_SMALL(left[size_t(i)] - 1.f, 1e-4f);
        BOOST_REQUIRE_SMALL(right[size_t(i)] - 1.f, 1e-4f);
    }
}

struct LevelCase {
    int factor;
    int32_t n;
    int32_t upLeftCycles, upRightCycles, downLeftCycles, downRightCycles;
    double upLeftTolerance, upRightTolerance, downRightTolerance; // percent
};

std::ostream& operator<<(std::ostream& os, const LevelCase& c)
{
    return os << "factor " << c.factor;
}

// Up: tones inside the input band keep their level. Down: the right tone lies inside the output
// band and keeps its level; the left one lies beyond it (0.75, 4/3, 4/3, 4/3 and 2 times the
// output rate) and must come out more than 36 dB down.
const LevelCase kLevelCases[] = {
    { 2, 256, 8, 64, 192, 64, 1, 1, 1 },
    { 4, 1024, 32, 256, 1365, 128, 1, 1, 1 },
    { 8, 256, 8, 64, 341, 16, 1, 2, 2 },
    { 16, 1024, 32, 256, 1365, 32, 1, 1, 1 },
    { 32, 1024, 32, 256, 2048, 16, 2, 3, 2 },
};

BOOST_DATA_TEST_CASE(TonesKeepTheirLevelAndImagesAreRejected, bdata::make(kLevelCases), c)
{
    const int32_t wideFrames = c.factor * c.n;
    auto wide = alignedFloats(size_t(2 * wideFrames));
    std::vector<float> left(static_cast<size_t>(c.n)), right(static_cast<size_t>(c.n));
    fillTone(left.data(), c.n, 1, c.upLeftCycles);
    fillTone(right.data(), c.n, 1, c.upRightCycles);
    const float rmsLeft1 = computeRms(left.data(), c.n, 1);
    const float rmsRight1 = computeRms(right.data(), c.n, 1);
    States st;
    upsample(c.factor, wide.get(), left.data(), right.data(), c.n, st, true);
    BOOST_CHECK_CLOSE(rmsLeft1, computeRms(wide.get(), wideFrames, 2), c.upLeftTolerance);
    BOOST_CHECK_CLOSE(rmsRight1, computeRms(wide.get() + 1, wideFrames, 2), c.upRightTolerance);

    st.clear();
    fillTone(wide.get(), wideFrames, 2, c.downLeftCycles);
    fillTone(wide.get() + 1, wideFrames, 2, c.downRightCycles);
    const float rmsLeft3 = computeRms(wide.get(), wideFrames, 2);
    const float rmsRight3 = computeRms(wide.get() + 1, wideFrames, 2);
    downsample(c.factor, left.data(), right.data(), wide.get(), c.n, st, true);
    const float rmsLeft4 = computeRms(left.data(), c.n, 1);
    BOOST_CHECK_GT(double(rmsLeft3) * std::pow(10.0, -36.0 / 20.0), double(rmsLeft4));
    BOOST_CHECK_CLOSE(rmsRight3, computeRms(right.data(), c.n, 1), c.downRightTolerance);
}

struct ImpulseCase {
    const char* name;
    bool up;
    bool highRejection;
    std::vector<float> branchA;
    std::vector<float> branchB;
};

std::ostream& operator<<(std::ostream& os, const ImpulseCase& c)
{
    return os << c.name;
}

const std::vector<float> kSetOneA
    = { 0.016774667f, 0.13902149f, 0.3325011f, 0.5376611f, 0.7214184f, 0.8821858f };
const std::vector<float> kSetOneB
    = { 0.06501319f, 0.2309413f, 0.43649423f, 0.632961f, 0.80378085f, 0.95996875f };

const ImpulseCase kImpulseCases[] = {
    { "up, high rejection", true, true, kSetOneA, kSetOneB },
    { "up, two sections", true, false, { 0.12073212f, 0.66320205f }, { 0.39036217f, 0.8907868f } },
    { "down, high rejection", false, true, kSetOneA, kSetOneB },
    { "down, set 0", false, false,
        { 0.036681503f, 0.27463177f, 0.561099f, 0.76974183f, 0.8922608f, 0.96209455f },
        { 0.13654763f, 0.42313862f, 0.67754006f, 0.83988965f, 0.931542f, 0.9878164f } },
};

/** The first response of a cascade from rest to a unit step is the product of its coefficients. */
float firstResponse(const std::vector<float>& coefficients)
{
    float y = 1.f;
    for (float a : coefficients)
        y = a * y;
    return y;
}

// The coefficient set of each flag and direction, branch A on the even frame and branch B on the
// odd one; the decimator adds branch B one group late.
BOOST_DATA_TEST_CASE(ImpulseShowsEachBranchsCoefficients, bdata::make(kImpulseCases), c)
{
    const float a = firstResponse(c.branchA);
    const float b = firstResponse(c.branchB);
    KT_PolyphaseState state;
    state.clear();
    if (c.up) {
        float left[2] = { 1.f, 0.f }, right[2] = { 1.f, 0.f };
        auto out = alignedFloats(8);
        KT_Polyphase::upsample2x(out.get(), left, right, 2, &state, c.highRejection);
        BOOST_CHECK_EQUAL(out[0], a);
        BOOST_CHECK_EQUAL(out[1], a);
        BOOST_CHECK_EQUAL(out[2], b);
        BOOST_CHECK_EQUAL(out[3], b);
    } else {
        // Even frame first: only branch A answers at once.
        auto in = alignedFloats(8);
        in[0] = in[1] = 1.f;
        float left[2] = {}, right[2] = {};
        KT_Polyphase::downsample2x(left, right, in.get(), 2, &state, c.highRejection);
        BOOST_CHECK_EQUAL(left[0], 0.5f * a);
        BOOST_CHECK_EQUAL(right[0], 0.5f * a);
        // Odd frame: branch B answers in the next output frame.
        state.clear();
        std::fill(in.get(), in.get() + 8, 0.f);
        in[2] = in[3] = 1.f;
        KT_Polyphase::downsample2x(left, right, in.get(), 2, &state, c.highRejection);
        BOOST_CHECK_EQUAL(left[0], 0.f);
        BOOST_CHECK_EQUAL(left[1], 0.5f * b);
        BOOST_CHECK_EQUAL(right[1], 0.5f * b);
    }
}

// The state in position i serves the stage between 2^(i-1) and 2^i times the base rate: the
// interpolator's first state sees the base-rate input, the decimator's last state the top rate.
BOOST_AUTO_TEST_CASE(StatePositionFollowsTheRate)
{
    constexpr int32_t frames = 4;
    float left[frames] = { 0.1f, 0.2f, 0.3f, 0.4f }, right[frames] = { -1.f, -2.f, -3.f, -4.f };
    auto wide = alignedFloats(2 * 4 * frames);
    States up;
    KT_Polyphase::upsample4x(wide.get(), left, right, frames, &up.s[0], &up.s[1], true);
    const float lastInput[4] = { 0.4f, -4.f, 0.4f, -4.f };
    BOOST_CHECK(std::memcmp(up.s[0].vectors[0], lastInput, sizeof(lastInput)) == 0);

    States down;
    for (int32_t i = 0; i < 2 * 4 * frames; ++i)
        wide[size_t(i)] = float(i);
    const float lastGroup[4] = { 28.f, 29.f, 30.f, 31.f };
    KT_Polyphase::downsample4x(left, right, wide.get(), frames, &down.s[0], &down.s[1], true);
    BOOST_CHECK(std::memcmp(down.s[1].vectors[0], lastGroup, sizeof(lastGroup)) == 0);
}

BOOST_DATA_TEST_CASE(
    ChainedEightTimesEqualsThreeSingleStages, bdata::make({ false, true }), highRejection)
{
    constexpr int32_t frames = 1024;
    KT_RandomSequence noise;
    std::vector<float> left(frames), right(frames);
    for (int32_t i = 0; i < frames; ++i) {
        left[size_t(i)] = 2.f * noise.drawUnit() - 1.f;
        right[size_t(i)] = 2.f * noise.drawUnit() - 1.f;
    }
    auto chained = alignedFloats(size_t(16 * frames));
    auto staged = alignedFloats(size_t(16 * frames));
    States a, b;
    KT_Polyphase::upsample8x(
        chained.get(), left.data(), right.data(), frames, &a.s[0], &a.s[1], &a.s[2], highRejection);
    KT_Polyphase::upsample2x(
        staged.get(), left.data(), right.data(), frames, &b.s[0], highRejection);
    KT_Polyphase::upsample2xInPlace(staged.get(), 2 * frames, &b.s[1], highRejection);
    KT_Polyphase::upsample2xInPlace(staged.get(), 4 * frames, &b.s[2], highRejection);
    for (int32_t i = 0; i < 16 * frames; ++i) {
        if (std::memcmp(&chained[size_t(i)], &staged[size_t(i)], sizeof(float)) != 0)
            BOOST_FAIL("float " << i << ": " << chained[size_t(i)] << " vs " << staged[size_t(i)]);
    }
}

// The decimation chain against its stages run one by one: each 2:1 stage keeps lanes 0 and 1
// of its groups as the frames of the next, and the last scales by 2^-stages, bit for bit.
BOOST_DATA_TEST_CASE(ChainedDecimationEqualsSingleStages,
    bdata::make({ 2, 4, 8, 16, 32 }) * bdata::make({ false, true }), factor, highRejection)
{
    constexpr int32_t frames = 203;
    const int32_t wideFloats = 2 * factor * frames;
    KT_RandomSequence noise;
    auto chained = alignedFloats(size_t(wideFloats));
    auto staged = alignedFloats(size_t(wideFloats));
    for (int32_t i = 0; i < wideFloats; ++i)
        chained[size_t(i)] = staged[size_t(i)] = 2.f * noise.drawUnit() - 1.f;
    // The longer chains always take the high-rejection set.
    const bool rejection = factor >= 16 || highRejection;
    std::vector<float> left(frames), right(frames);
    States a, b;
    downsample(factor, left.data(), right.data(), chained.get(), frames, a, highRejection);

    int32_t stages = 0;
    while ((1 << stages) < factor)
        ++stages;
    int32_t groups = frames << (stages - 1);
    for (int32_t t = stages - 1; t >= 0; --t) {
        KT_Polyphase::allpassDown(staged.get(), groups, &b.s[t], rejection);
        for (int32_t g = 0; g < groups; ++g) {
            staged[size_t(2 * g)] = staged[size_t(4 * g)];
            staged[size_t(2 * g + 1)] = staged[size_t(4 * g + 1)];
        }
        groups /= 2;
    }
    const float scale = 1.0f / float(factor);
    for (int32_t i = 0; i < frames; ++i) {
        const float l = staged[size_t(2 * i)] * scale;
        const float r = staged[size_t(2 * i + 1)] * scale;
        if (std::memcmp(&l, &left[size_t(i)], sizeof(float)) != 0
            || std::memcmp(&r, &right[size_t(i)], sizeof(float)) != 0)
            BOOST_FAIL("frame " << i << ": " << left[size_t(i)] << ", " << right[size_t(i)]
                                << " vs " << l << ", " << r);
    }
    for (int32_t t = 0; t < stages; ++t)
        BOOST_TEST(std::memcmp(&a.s[t], &b.s[t], sizeof(KT_PolyphaseState)) == 0, "stage " << t);
}

BOOST_AUTO_TEST_CASE(InPlaceDoublingReadsTheFirstFramesAndMatchesTheTwoArrayForm)
{
    constexpr int32_t frames = 37;
    KT_RandomSequence noise;
    std::vector<float> left(frames), right(frames);
    auto inPlace = alignedFloats(size_t(4 * frames));
    for (int32_t i = 0; i < frames; ++i) {
        left[size_t(i)] = noise.drawUnit();
        right[size_t(i)] = -noise.drawUnit();
        inPlace[size_t(2 * i)] = left[size_t(i)];
        inPlace[size_t(2 * i + 1)] = right[size_t(i)];
    }
    auto separate = alignedFloats(size_t(4 * frames));
    KT_PolyphaseState a, b;
    a.clear();
    b.clear();
    KT_Polyphase::upsample2x(separate.get(), left.data(), right.data(), frames, &a, false);
    KT_Polyphase::upsample2xInPlace(inPlace.get(), frames, &b, false);
    BOOST_CHECK(std::memcmp(separate.get(), inPlace.get(), sizeof(float) * 4 * frames) == 0);
}

struct ChunkCase {
    const char* name;
    bool up;
    int factor;
};

std::ostream& operator<<(std::ostream& os, const ChunkCase& c)
{
    return os << c.name;
}

const ChunkCase kChunkCases[] = {
    { "up 2x", true, 2 },
    { "up 4x", true, 4 },
    { "up 32x", true, 32 },
    { "down 2x", false, 2 },
    { "down 8x", false, 8 },
    { "down 16x", false, 16 },
};

// The stages carry their memory from call to call: a signal cut into odd pieces comes out
// exactly as in one call.
BOOST_DATA_TEST_CASE(OddPiecesGiveTheSameSamplesAsOneCall, bdata::make(kChunkCases), c)
{
    const int32_t pieces[] = { 1, 3, 5, 7, 16, 4 };
    int32_t frames = 0;
    for (int32_t p : pieces)
        frames += p;
    const int32_t wideFloats = 2 * c.factor * frames;
    KT_RandomSequence noise;
    std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
    auto wideSource = alignedFloats(size_t(wideFloats));
    for (int32_t i = 0; i < frames; ++i) {
        left[size_t(i)] = noise.drawUnit() - 0.5f;
        right[size_t(i)] = noise.drawUnit() - 0.5f;
    }
    for (int32_t i = 0; i < wideFloats; ++i)
        wideSource[size_t(i)] = noise.drawUnit() - 0.5f;

    auto whole = alignedFloats(size_t(wideFloats));
    auto pieced = alignedFloats(size_t(wideFloats));
    std::vector<float> wholeL(static_cast<size_t>(frames)), wholeR(static_cast<size_t>(frames));
    std::vector<float> piecedL(static_cast<size_t>(frames)), piecedR(static_cast<size_t>(frames));
    States one, many;
    if (c.up) {
        upsample(c.factor, whole.get(), left.data(), right.data(), frames, one, true);
        auto scratch = alignedFloats(size_t(wideFloats));
        int32_t at = 0;
        for (int32_t p : pieces) {
            upsample(c.factor, scratch.get(), left.data() + at, right.data() + at, p, many, true);
            std::memcpy(pieced.get() + 2 * c.factor * at, scratch.get(),
                sizeof(float) * size_t(2 * c.factor * p));
            at += p;
        }
        BOOST_CHECK(
            std::memcmp(whole.get(), pieced.get(), sizeof(float) * size_t(wideFloats)) == 0);
    } else {
        std::memcpy(whole.get(), wideSource.get(), sizeof(float) * size_t(wideFloats));
        downsample(c.factor, wholeL.data(), wholeR.data(), whole.get(), frames, one, true);
        auto scratch = alignedFloats(size_t(wideFloats));
        int32_t at = 0;
        for (int32_t p : pieces) {
            std::memcpy(scratch.get(), wideSource.get() + 2 * c.factor * at,
                sizeof(float) * size_t(2 * c.factor * p));
            downsample(
                c.factor, piecedL.data() + at, piecedR.data() + at, scratch.get(), p, many, true);
            at += p;
        }
        BOOST_CHECK(wholeL == piecedL);
        BOOST_CHECK(wholeR == piecedR);
    }
}

BOOST_AUTO_TEST_CASE(DecimatedChannelsAreIndependent)
{
    constexpr int32_t frames = 256;
    constexpr int32_t wideFrames = 8 * frames;
    KT_RandomSequence noise;
    auto a = alignedFloats(size_t(2 * wideFrames));
    auto b = alignedFloats(size_t(2 * wideFrames));
    for (int32_t i = 0; i < wideFrames; ++i) {
        a[size_t(2 * i)] = b[size_t(2 * i)] = noise.drawUnit();
        a[size_t(2 * i + 1)] = 0.f;
        b[size_t(2 * i + 1)] = 4.f * noise.drawUnit() - 2.f;
    }
    std::vector<float> leftA(frames), rightA(frames), leftB(frames), rightB(frames);
    States sa, sb;
    KT_Polyphase::downsample8x(
        leftA.data(), rightA.data(), a.get(), frames, &sa.s[0], &sa.s[1], &sa.s[2], true);
    KT_Polyphase::downsample8x(
        leftB.data(), rightB.data(), b.get(), frames, &sb.s[0], &sb.s[1], &sb.s[2], true);
    BOOST_CHECK(leftA == leftB);
    BOOST_CHECK(rightA != rightB);
}

BOOST_AUTO_TEST_CASE(DecimatorRefusesABufferOffSixteenBytes)
{
    auto buffer = alignedFloats(64);
    float left[8] = {}, right[8] = {};
    KT_PolyphaseState state;
    state.clear();
    BOOST_CHECK_EXCEPTION(
        KT_Polyphase::downsample2x(left, right, buffer.get() + 1, 8, &state, true), const char*,
        [](const char* m) {
            return std::string(m)
                == "Assert failed at KantilFrame/KT_Polyphase line 930: \"bad memory alignment\"";
        });
    // Nothing ran: the state is still silent.
    for (const auto& vector : state.vectors)
        for (float lane : vector)
            BOOST_CHECK_EQUAL(lane, 0.f);
}

// The record picks the chain of each factor with its own states: the same input through the
// record and through the chain functions gives the same samples, in both directions.
BOOST_DATA_TEST_CASE(FilterRecordRunsTheChainOfEachFactor, bdata::make(kFactors), factor)
{
    constexpr int32_t frames = 64;
    KT_RandomSequence noise;
    std::vector<float> left(frames), right(frames);
    for (int32_t i = 0; i < frames; ++i) {
        left[size_t(i)] = noise.drawUnit();
        right[size_t(i)] = noise.drawUnit();
    }
    KT_PolyphaseFilter record;
    record.mHighRejection = true;
    auto viaRecord = alignedFloats(size_t(2 * factor * frames));
    auto direct = alignedFloats(size_t(2 * factor * frames));
    States st;
    for (int block = 0; block < 3; ++block) {
        record.KT_PolyphaseInterpolator::process(
            viaRecord.get(), left.data(), right.data(), frames, factor);
        upsample(factor, direct.get(), left.data(), right.data(), frames, st, true);
    }
    BOOST_CHECK(
        std::memcmp(viaRecord.get(), direct.get(), sizeof(float) * size_t(2 * factor * frames))
        == 0);

    std::vector<float> recordL(frames), recordR(frames), directL(frames), directR(frames);
    st.clear();
    for (int block = 0; block < 3; ++block) {
        for (int32_t i = 0; i < 2 * factor * frames; ++i)
            viaRecord[size_t(i)] = direct[size_t(i)] = noise.drawUnit();
        record.KT_PolyphaseDecimator::process(
            recordL.data(), recordR.data(), viaRecord.get(), frames, factor);
        downsample(factor, directL.data(), directR.data(), direct.get(), frames, st, true);
    }
    BOOST_CHECK(recordL == directL);
    BOOST_CHECK(recordR == directR);
}

BOOST_AUTO_TEST_CASE(InitForgetsThePastAndTheMode)
{
    constexpr int32_t frames = 32;
    std::vector<float> left(frames, 0.5f), right(frames, -0.25f);
    auto first = alignedFloats(size_t(2 * 4 * frames));
    auto again = alignedFloats(size_t(2 * 4 * frames));
    KT_PolyphaseFilter record;
    record.KT_PolyphaseInterpolator::process(first.get(), left.data(), right.data(), frames, 4);
    record.KT_PolyphaseInterpolator::process(again.get(), left.data(), right.data(), frames, 4);
    BOOST_CHECK(std::memcmp(first.get(), again.get(), sizeof(float) * 8 * frames) != 0);

    record.mUseBiquads = true;
    record.mHighRejection = true;
    record.init();
    BOOST_CHECK(!record.mUseBiquads);
    BOOST_CHECK(!record.mHighRejection);
    record.KT_PolyphaseInterpolator::process(again.get(), left.data(), right.data(), frames, 4);
    BOOST_CHECK(std::memcmp(first.get(), again.get(), sizeof(float) * 8 * frames) == 0);
}

// The low-pass mode (and any factor without a chain): a constant settles at its level, tones
// beyond the output band are attenuated, nothing leaves the buffer of factor x frames frames.
BOOST_DATA_TEST_CASE(
    LowpassModeSettlesAtDcAndRejectsImages, bdata::make({ 2, 4, 6, 8, 16 }), factor)
{
    constexpr int32_t frames = 128;
    const int32_t wideFrames = factor * frames;
    auto wide = alignedFloats(size_t(2 * wideFrames) + 4);
    const float guard = 12345.f;
    wide[size_t(2 * wideFrames)] = guard;
    std::vector<float> left(frames, 1.f), right(frames, 1.f);
    KT_PolyphaseFilter record;
    record.mUseBiquads = true;
    for (int block = 0; block < 60; ++block)
        record.KT_PolyphaseInterpolator::process(
            wide.get(), left.data(), right.data(), frames, factor);
    for (int32_t i = 0; i < 2 * wideFrames; ++i)
        BOOST_REQUIRE_SMALL(wide[size_t(i)] - 1.f, 1e-3f);
    for (int block = 0; block < 60; ++block) {
        std::fill(wide.get(), wide.get() + 2 * wideFrames, 1.f);
        record.KT_PolyphaseDecimator::process(
            left.data(), right.data(), wide.get(), frames, factor);
    }
    for (int32_t i = 0; i < frames; ++i)
        BOOST_REQUIRE_SMALL(left[size_t(i)] - 1.f, 1e-3f);
    BOOST_CHECK_EQUAL(wide[size_t(2 * wideFrames)], guard);

    // A tone at 1.017 times the output rate.
    record.init();
    record.mUseBiquads = true;
    fillTone(wide.get(), wideFrames, 2, (frames * 1041) / 1024);
    fillTone(wide.get() + 1, wideFrames, 2, frames / 8);
    const float before = computeRms(wide.get(), wideFrames, 2);
    record.KT_PolyphaseDecimator::process(left.data(), right.data(), wide.get(), frames, factor);
    BOOST_CHECK_GT(
        double(before) * std::pow(10.0, -30.0 / 20.0), double(computeRms(left.data(), frames, 1)));
}

BOOST_AUTO_TEST_CASE(FactorsBelowTwoCopyOrDoNothing)
{
    constexpr int32_t frames = 8;
    std::vector<float> left(frames), right(frames);
    for (int32_t i = 0; i < frames; ++i) {
        left[size_t(i)] = float(i);
        right[size_t(i)] = -float(i);
    }
    auto wide = alignedFloats(2 * frames + 4);
    wide[2 * frames] = 7.f;
    KT_PolyphaseFilter record;
    record.KT_PolyphaseInterpolator::process(wide.get(), left.data(), right.data(), frames, 1);
    for (int32_t i = 0; i < frames; ++i) {
        BOOST_CHECK_EQUAL(wide[size_t(2 * i)], float(i));
        BOOST_CHECK_EQUAL(wide[size_t(2 * i + 1)], -float(i));
    }
    BOOST_CHECK_EQUAL(wide[2 * frames], 7.f);

    std::vector<float> outL(frames, 99.f), outR(frames, 99.f);
    record.KT_PolyphaseDecimator::process(outL.data(), outR.data(), wide.get(), frames, 0);
    record.KT_PolyphaseDecimator::process(outL.data(), outR.data(), wide.get(), frames, -4);
    BOOST_CHECK(outL == std::vector<float>(frames, 99.f));
    record.KT_PolyphaseDecimator::process(outL.data(), outR.data(), wide.get(), frames, 1);
    BOOST_CHECK(outL == left);
    BOOST_CHECK(outR == right);
}

BOOST_AUTO_TEST_SUITE_END()
