// The small DSP blocks beyond what the self-test's cases check: the block renderer's calls, the
// clamp, the one-pole limits, the moving average's ring and length changes, the event rows at
// frames outside the block, and that none of them allocates while processing.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Math/KT_Clip.h"
#include "ObjectLibrary/DSP/KT_BlockRenderer.h"
#include "ObjectLibrary/DSP/KT_EventToBuffer.h"
#include "ObjectLibrary/DSP/KT_OnePole.h"
#include "ObjectLibrary/KT_QuickMovingAverage.h"
#include "tests/support/AllocationProbe.h"

#include <cmath>
#include <cstring>
#include <ostream>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace {

/** Adds 100 to every sample of the blocks it is given and counts its calls. */
struct CountingAlgorithm {
    using Sample = float;
    int32_t numSamples = 0;
    int32_t calls = 0;
    int32_t blocksProcessed = 0;
    alignas(16) float buffer[16];

    CountingAlgorithm()
    {
        for (int i = 0; i < 16; ++i)
            buffer[i] = float(-1 - i); // positions 4..7 hold -5..-8
    }
    int32_t getNumSamples() const { return numSamples; }
    void processBlocks(int32_t numBlocks)
    {
        ++calls;
        blocksProcessed += numBlocks;
        for (int32_t i = 0; i < numBlocks * 4; ++i)
            buffer[i] += 100.0f;
    }
};

struct RendererRig {
    CountingAlgorithm algorithm;
    KT_BlockRenderer<CountingAlgorithm> renderer { &algorithm };
    float input[64];
    float output[64];

    RendererRig()
    {
        for (int i = 0; i < 64; ++i) {
            input[i] = float(i + 1);
            output[i] = 777.0f;
        }
    }
    void run(int32_t n)
    {
        algorithm.numSamples = n;
        renderer.process();
    }
};

} // namespace

BOOST_AUTO_TEST_SUITE(BlockRenderer)

BOOST_AUTO_TEST_CASE(ACallOfNoSamplesChangesNothing)
{
    RendererRig rig;
    rig.renderer.addChannel(rig.input, rig.output, rig.algorithm.buffer, rig.algorithm.buffer);
    rig.run(3);
    float bufferBefore[16];
    std::memcpy(bufferBefore, rig.algorithm.buffer, sizeof(bufferBefore));
    const float outputBefore[4] = { rig.output[0], rig.output[1], rig.output[2], rig.output[3] };
    rig.run(0);
    BOOST_TEST(std::memcmp(bufferBefore, rig.algorithm.buffer, sizeof(bufferBefore)) == 0);
    BOOST_TEST(rig.output[0] == outputBefore[0]);
    BOOST_TEST(rig.output[3] == 777.0f);
    BOOST_TEST(rig.algorithm.calls == 0);
    // The pending samples are still where they were: the next call continues the stream.
    rig.run(1);
    BOOST_TEST(rig.output[0] == -8.0f);
}

// Calls that do not complete a block only exchange samples; the algorithm runs once a block is
// whole, and never with more than four blocks.
struct CallCase {
    std::vector<int32_t> calls;
    int32_t algorithmCalls;
};
std::ostream& operator<<(std::ostream& os, const CallCase& c)
{
    for (int32_t n : c.calls)
        os << n << ' ';
    return os;
}

BOOST_DATA_TEST_CASE(TheAlgorithmRunsOnlyOnWholeBlocks,
    bdata::make({ CallCase { { 3 }, 0 }, CallCase { { 1, 1, 1 }, 0 }, CallCase { { 2, 1 }, 0 },
        CallCase { { 3, 1 }, 1 }, CallCase { { 16 }, 1 }, CallCase { { 17 }, 1 }, CallCase { { 21 }, 2 },
        CallCase { { 3, 60 }, 4 } }),
    c)
{
    RendererRig rig;
    rig.renderer.addChannel(rig.input, rig.output, rig.algorithm.buffer, rig.algorithm.buffer);
    for (int32_t n : c.calls)
        rig.run(n);
    BOOST_TEST(rig.algorithm.calls == c.algorithmCalls);
}

// The first four outputs are positions 4..7 of the algorithm's buffer as constructed, then the
// processed input follows four samples late.
BOOST_AUTO_TEST_CASE(FirstOutputsComeFromPositionsFourToSeven)
{
    RendererRig rig;
    rig.renderer.addChannel(rig.input, rig.output, rig.algorithm.buffer, rig.algorithm.buffer);
    rig.run(12);
    const float want[12] = { -5, -6, -7, -8, 101, 102, 103, 104, 105, 106, 107, 108 };
    for (int i = 0; i < 12; ++i)
        BOOST_TEST(rig.output[i] == want[i], "sample " << i);
}

// A channel without input feeds zeros to the algorithm; its output still comes back processed.
BOOST_AUTO_TEST_CASE(AChannelWithoutInputFeedsZeros)
{
    RendererRig rig;
    rig.renderer.addChannel(nullptr, rig.output, rig.algorithm.buffer, rig.algorithm.buffer);
    rig.run(12);
    for (int i = 4; i < 12; ++i)
        BOOST_TEST(rig.output[i] == 100.0f, "sample " << i);
}

BOOST_AUTO_TEST_CASE(ProcessAllocatesNothing)
{
    RendererRig rig;
    rig.renderer.addChannel(rig.input, rig.output, rig.algorithm.buffer, rig.algorithm.buffer);
    const int64_t allocations = ZarnTest::allocationsDuring([&] {
        for (int32_t n : { 5, 64, 0, 7, 33 })
            rig.run(n);
    });
    BOOST_TEST(allocations == 0);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(ClampAndClippers)

struct ClipCase {
    float x, lo, hi, want;
};
std::ostream& operator<<(std::ostream& os, const ClipCase& c)
{
    return os << c.x << " in " << c.lo << " .. " << c.hi;
}

// The branchless sum is exact at and beyond the limits and for the values the one-pole records
// clamp every time.
BOOST_DATA_TEST_CASE(ClampIsExactWhereItMatters,
    bdata::make({ ClipCase { 2.0f, -1.0f, 1.0f, 1.0f }, ClipCase { -2.0f, -1.0f, 1.0f, -1.0f },
        ClipCase { 1000.0f, 0.0001f, 22050.0f, 1000.0f },
        ClipCase { 44100.0f, 1.0f, 384000.0f, 44100.0f },
        ClipCase { 500000.0f, 1.0f, 384000.0f, 384000.0f } }),
    c)
{
    BOOST_TEST(fClip(c.x, c.lo, c.hi) == c.want);
    BOOST_TEST(fClip(VF(c.x), VF(c.lo), VF(c.hi))[0] == c.want);
}

struct SoftCase {
    float x, clipped, inRange;
};
std::ostream& operator<<(std::ostream& os, const SoftCase& c)
{
    return os << c.x;
}

// softclip holds +-1 beyond +-2; the unclamped curve turns back towards 0 there.
BOOST_DATA_TEST_CASE(SoftClippersBeyondTwo,
    bdata::make({ SoftCase { 3.0f, 1.0f, 0.75f }, SoftCase { -3.0f, -1.0f, -0.75f },
        SoftCase { 2.0f, 1.0f, 1.0f }, SoftCase { 4.0f, 1.0f, 0.0f } }),
    c)
{
    BOOST_TEST(softclip(c.x) == c.clipped);
    BOOST_TEST(softclip(VF(c.x))[0] == c.clipped);
    BOOST_TEST(softclipInRange(c.x) == c.inRange);
    BOOST_TEST(softclipInRange(VF(c.x))[0] == c.inRange);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(OnePoleFilters)

struct LimitCase {
    float frequency, rate, sameFrequency, sameRate;
};
std::ostream& operator<<(std::ostream& os, const LimitCase& c)
{
    return os << c.frequency << " Hz at " << c.rate;
}

// Out-of-range rates and frequencies compute as their limits.
BOOST_DATA_TEST_CASE(RatesAndFrequenciesAreClipped,
    bdata::make({ LimitCase { 1000.0f, 500000.0f, 1000.0f, 384000.0f },
        LimitCase { 30000.0f, 44100.0f, 22050.0f, 44100.0f },
        LimitCase { 250000.0f, 1e6f, 192000.0f, 384000.0f } }),
    c)
{
    CDSP_OnePoleCoeffs clipped;
    clipped.setFrequency(c.frequency, c.rate);
    CDSP_OnePoleCoeffs limit;
    limit.setFrequency(c.sameFrequency, c.sameRate);
    BOOST_TEST(clipped.mExpCoeff == limit.mExpCoeff);
    BOOST_TEST(clipped.mTanCoeff == limit.mTanCoeff);
    const float lanes[4] = { c.frequency, 1000.0f, c.frequency, 1000.0f };
    CDSP_OnePoleCoeffs4 four;
    four.setFrequency(lanes, c.rate);
    BOOST_TEST(four.mExpCoeff[0] == limit.mExpCoeff);
    BOOST_TEST(four.mTanCoeff[2] == limit.mTanCoeff);
}

BOOST_AUTO_TEST_CASE(FiltersStartWhereTheyShould)
{
    CDSP_OnePoleCoeffs coefficients;
    CDSP_OnePole filter;
    filter.setCoefficients(&coefficients);
    BOOST_TEST(filter.mState == 1e-10f);
    CDSP_OnePoleFilterLight light;
    BOOST_TEST(light.mState == 0.0f);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(QuickMovingAverage)

struct RingCase {
    uint32_t length;
    int32_t ring;
};
std::ostream& operator<<(std::ostream& os, const RingCase& c)
{
    return os << "length " << c.length;
}

// The ring is the smallest power of two that holds the length; the mean is over exactly the
// length, the samples before the first counting as 0.
BOOST_DATA_TEST_CASE(RingIsThePowerOfTwoAtOrAboveTheLength,
    bdata::make({ RingCase { 1, 1 }, RingCase { 3, 4 }, RingCase { 4, 4 }, RingCase { 5, 8 },
        RingCase { 9, 16 } }),
    c)
{
    KT_QuickMovingAverage filter(c.length);
    BOOST_TEST(filter.getRingSize() == c.ring);
    float last = 0.0f;
    for (uint32_t i = 0; i < c.length; ++i)
        last = filter.process(1.0f);
    BOOST_TEST(std::fabs(last - 1.0f) < 1e-6f);
    const float afterOne = KT_QuickMovingAverage(c.length).process(1.0f);
    BOOST_TEST(std::fabs(afterOne - 1.0f / float(c.length)) < 1e-7f);
}

BOOST_AUTO_TEST_CASE(LengthZeroThrowsAndChangesNothing)
{
    KT_QuickMovingAverage filter(3);
    for (float x : { 1.0f, 2.0f, 6.0f })
        filter.process(x);
    KT_QuickMovingAverage copy = filter;
    BOOST_CHECK_THROW(filter.setLength(0), const char*);
    BOOST_TEST(filter.getLength() == 3.0f);
    BOOST_TEST(filter.getRingSize() == 4);
    BOOST_TEST(filter.process(4.0f) == copy.process(4.0f));
    BOOST_CHECK_THROW(KT_QuickMovingAverage(0), const char*);
}

struct SettleCase {
    uint32_t from, to;
    float c;
};
std::ostream& operator<<(std::ostream& os, const SettleCase& c)
{
    return os << c.from << " -> " << c.to << " on " << c.c;
}

// A filter settled on a constant keeps reading it after a change of length (the window is
// refilled with the current mean).
BOOST_DATA_TEST_CASE(SettledConstantSurvivesALengthChange,
    bdata::make({ SettleCase { 4, 2, 1.0f }, SettleCase { 4, 8, 0.5f }, SettleCase { 3, 5, -2.0f },
        SettleCase { 8, 1, 3.0f }, SettleCase { 1, 6, 0.25f } }),
    c)
{
    KT_QuickMovingAverage filter(c.from);
    for (uint32_t i = 0; i < 2 * c.from + 2; ++i)
        filter.process(c.c);
    filter.setLength(c.to);
    for (int i = 0; i < 3; ++i)
        BOOST_TEST(std::fabs(filter.process(c.c) - c.c) <= 1e-6f * std::fabs(c.c));
}

BOOST_AUTO_TEST_CASE(ProcessAllocatesNothing)
{
    KT_QuickMovingAverage filter(5);
    filter.reserveLength(8);
    float sum = 0.0f;
    const int64_t allocations = ZarnTest::allocationsDuring([&] {
        for (int i = 0; i < 100; ++i)
            sum += filter.process(float(i % 7));
        filter.setLength(8);
        filter.setLength(3);
    });
    BOOST_TEST(allocations == 0);
    BOOST_TEST(sum > 0.0f);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(EventRows)

constexpr int kGuard = 32;
constexpr float kGuardValue = -123.0f;

/** A row with guard areas before and after it. */
template <int Length> struct GuardedRow {
    float values[kGuard + Length + kGuard];
    GuardedRow()
    {
        for (float& v : values)
            v = kGuardValue;
    }
    float* row() { return values + kGuard; }
    bool guardsIntact() const
    {
        for (int i = 0; i < kGuard; ++i) {
            if (values[i] != kGuardValue || values[kGuard + Length + i] != kGuardValue)
                return false;
        }
        return true;
    }
};

struct FrameCase {
    int32_t eventFrame;
    int32_t processFrames;
};
std::ostream& operator<<(std::ostream& os, const FrameCase& c)
{
    return os << "event at " << c.eventFrame << ", " << c.processFrames << " frames";
}

const FrameCase kOutsideFrames[] = { { 200, 64 }, { -3, 64 }, { 10, 200 }, { 10, -3 },
    { 200, 300 }, { -70, -5 } };

// Frames beyond the block are clamped to the row: the memory beside it stays untouched.
BOOST_DATA_TEST_CASE(FramesOutsideTheBlockStayInTheRow, bdata::make(kOutsideFrames), c)
{
    GuardedRow<64> audio;
    KT_AudioEventBuffer audioRow(audio.row());
    audioRow.addEvent(0, 1.0f);
    audioRow.addEvent(c.eventFrame, 2.0f);
    audioRow.process(c.processFrames);
    audioRow.addEvent(c.eventFrame, 3.0f);
    audioRow.process(c.processFrames);
    BOOST_TEST(audio.guardsIntact());

    GuardedRow<16> mod;
    KT_ModEventBuffer modRow(mod.row());
    modRow.addEvent(0, 1.0f);
    modRow.addEvent(c.eventFrame, 2.0f);
    modRow.process(c.processFrames);
    modRow.addEvent(c.eventFrame, 3.0f);
    modRow.process(c.processFrames);
    BOOST_TEST(mod.guardsIntact());
}

// An event beyond the end takes no row index; one before the start takes effect at index 0.
BOOST_AUTO_TEST_CASE(ClampedEventsLandAtTheRowEnds)
{
    GuardedRow<64> audio;
    KT_AudioEventBuffer row(audio.row());
    row.addEvent(0, 1.0f);
    row.addEvent(200, 2.0f);
    row.process(64);
    BOOST_TEST(audio.row()[63] == 1.0f);
    row.addEvent(-3, 5.0f);
    row.process(64);
    BOOST_TEST(audio.row()[0] == 5.0f);
    BOOST_TEST(audio.row()[63] == 5.0f);
}

// The last value carries into the next block up to its first event.
BOOST_AUTO_TEST_CASE(LastValueCarriesIntoTheNextBlock)
{
    float row[16] = {};
    KT_ModEventBuffer converter(row);
    converter.addEvent(20, 7.0f);
    converter.process(64);
    converter.addEvent(12, 9.0f);
    converter.process(64);
    for (int i = 0; i < 3; ++i)
        BOOST_TEST(row[i] == 7.0f);
    for (int i = 3; i < 16; ++i)
        BOOST_TEST(row[i] == 9.0f);
}

BOOST_AUTO_TEST_CASE(ProcessAllocatesNothing)
{
    float row[64] = {};
    KT_AudioEventBuffer converter(row);
    const int64_t allocations = ZarnTest::allocationsDuring([&] {
        for (int block = 0; block < 10; ++block) {
            converter.addEvent(block * 5, float(block));
            converter.process(64);
        }
    });
    BOOST_TEST(allocations == 0);
}

BOOST_AUTO_TEST_SUITE_END()
