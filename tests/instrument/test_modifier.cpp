// The modulation processor "MOD": its table and source records, the six processors, where its
// selectors read from, the Lag's time constant and memory, and robustness of the render.

#include "ModifierRig.h"

#include "KantilFrame/Objects/KT_ModuleRecords.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;
using ModifierTest::ModifierRig;
using M = Zarn_Modifier;

namespace {

struct ModifierRecordCase {
    int32_t index;
    const char* shortName;
    const char* longName;
    int32_t type;
    float minimum, maximum, defaultValue;
    int32_t flags;
};

std::ostream& operator<<(std::ostream& os, const ModifierRecordCase& c)
{
    return os << c.shortName;
}

const ModifierRecordCase kModifierRecords[] = {
    { M::kQuant, "Quant", "Quantise", 1, 2.f, 100.f, 2.f, 0xF },
    { M::kSlew, "Slew", "Slew Rate", 1, 0.f, 100.f, 50.f, 0xF },
    { M::kRSrc, "RSrc", "RectifySource", 0, 0.f, 0.f, 0.f, 0x10 },
    { M::kISrc, "ISrc", "InvertSource", 0, 0.f, 0.f, 0.f, 0x10 },
    { M::kQSrc, "QSrc", "QuantiseSource", 0, 0.f, 0.f, 0.f, 0x10 },
    { M::kLSrc, "LSrc", "LagSource", 0, 0.f, 0.f, 0.f, 0x10 },
    { M::kA1Src, "A1Src", "AddSource1", 0, 0.f, 0.f, 0.f, 0x10 },
    { M::kA2Src, "A2Src", "AddSource2", 0, 0.f, 0.f, 0.f, 0x10 },
    { M::kM1Src, "M1Src", "MulSource1", 0, 0.f, 0.f, 0.f, 0x10 },
    { M::kM2Src, "M2Src", "MulSource2", 0, 0.f, 0.f, 0.f, 0x10 },
};

/** Seconds until the Lag comes within 1 % of a step: H / 100 with H = 2^(slew / 10) - 1. */
double settleSeconds(float slew)
{
    return (std::exp2(double(slew) / 10.0) - 1.0) / 100.0;
}

} // namespace

BOOST_AUTO_TEST_SUITE(Modifier)

BOOST_DATA_TEST_CASE(ParameterRecords, bdata::make(kModifierRecords), c)
{
    ModifierRig rig;
    const ParameterInfo* info = rig.module->getParameterInfo(c.index);
    BOOST_REQUIRE(info != nullptr);
    BOOST_TEST(std::string(info->shortName) == c.shortName);
    BOOST_TEST(std::string(info->longName) == c.longName);
    BOOST_TEST(std::string(info->unitText).empty());
    BOOST_TEST(info->type == c.type);
    BOOST_TEST(info->minValue == c.minimum);
    BOOST_TEST(info->maxValue == c.maximum);
    BOOST_TEST(info->defaultValue == c.defaultValue);
    BOOST_TEST(info->flags == c.flags);
}

BOOST_AUTO_TEST_CASE(ModuleShapeAndBlockLayout)
{
    ModifierRig rig;
    BOOST_TEST(rig.module->mNumParameters == M::kNumParameters);
    BOOST_TEST(rig.module->getNumModSources() == 6);
    BOOST_TEST(rig.module->mNumModBuffers == 6);
    BOOST_TEST(rig.module->mNumChannels == 0);
    BOOST_TEST((rig.module->getFlags() & 0x40020) == 0x40020);
    BOOST_TEST(rig.module->getParameterInfo(-1) == nullptr);
    BOOST_TEST(rig.module->getParameterInfo(M::kNumParameters) == nullptr);
    BOOST_TEST(rig.module->getParameterPointer(M::kNumParameters) == nullptr);
    // The block holds Quant, Slew, the eight selectors in table order and the first row.
    auto* words = static_cast<uint8_t*>(rig.module->getSharedMemory());
    for (int32_t i = 0; i < M::kNumParameters; ++i)
        BOOST_TEST(static_cast<uint8_t*>(rig.module->getParameterPointer(i)) == words + 4 * i);
    BOOST_TEST(rig.module->block()->firstRow == ModifierRig::kFirst);
}

BOOST_AUTO_TEST_CASE(SourceRecordsNameTheSixOutputs)
{
    ModifierRig rig;
    const char* const names[6] = { "Rectify", "Invert", "Quant", "Lag", "Adder", "Multiply" };
    for (int32_t k = 0; k < 6; ++k) {
        KT_ModSourceName record;
        std::memset(&record, 0x55, sizeof(record));
        rig.module->getModSourceName(k, &record);
        BOOST_TEST_CONTEXT("output " << k)
        {
            BOOST_TEST(std::string(record.name) == names[k]);
            BOOST_TEST(record.width == 1);
            BOOST_TEST(record.flags == (k == 0 ? 0xa0000 : 0xa0001));
        }
    }
}

struct ProcessorCase {
    float quant;
    float x;
    float quantised;
};

std::ostream& operator<<(std::ostream& os, const ProcessorCase& c)
{
    return os << "Quant " << c.quant << ", x " << c.x;
}

// Rounding takes halves away from zero.
const ProcessorCase kProcessorCases[] = {
    { 2.f, 0.3f, 0.5f },
    { 2.f, -0.25f, -0.5f },
    { 2.f, 0.25f, 0.5f },
    { 2.f, 0.2f, 0.f },
    { 4.f, 0.375f, 0.5f },
    { 4.f, -0.125f, -0.25f },
    { 8.f, 0.8f, 0.75f },
    { 100.f, -1.f, -1.f },
};

BOOST_DATA_TEST_CASE(RectifyInvertAndQuantOfOneSource, bdata::make(kProcessorCases), c)
{
    ModifierRig rig;
    rig.set(M::kQuant, c.quant);
    rig.set(M::kRSrc, float(ModifierRig::kInput));
    rig.set(M::kISrc, float(ModifierRig::kInput));
    rig.set(M::kQSrc, float(ModifierRig::kInput));
    rig.fill(ModifierRig::kInput, c.x);
    rig.run();
    for (int32_t p = 0; p < 16; ++p) {
        BOOST_TEST_CONTEXT("step " << p)
        {
            BOOST_TEST(rig.output(M::kRectify)[p] == std::fabs(c.x));
            BOOST_TEST(rig.output(M::kInvert)[p] == -c.x);
            BOOST_TEST(rig.output(M::kQuantOut)[p] == c.quantised);
        }
    }
}

BOOST_AUTO_TEST_CASE(AdderAndMultiplyCombineTheirPairs)
{
    ModifierRig rig;
    for (int32_t p = 0; p < 16; ++p) {
        rig.row(ModifierRig::kInput)[p] = 0.125f * float(p) - 1.f;
        rig.row(ModifierRig::kInput2)[p] = 0.5f - 0.0625f * float(p);
    }
    rig.set(M::kA1Src, float(ModifierRig::kInput));
    rig.set(M::kA2Src, float(ModifierRig::kInput2));
    rig.set(M::kM1Src, float(ModifierRig::kInput));
    rig.set(M::kM2Src, float(ModifierRig::kInput2));
    rig.run();
    for (int32_t p = 0; p < 16; ++p) {
        const float a = rig.row(ModifierRig::kInput)[p];
        const float b = rig.row(ModifierRig::kInput2)[p];
        BOOST_TEST(rig.output(M::kAdder)[p] == a + b);
        BOOST_TEST(rig.output(M::kMultiply)[p] == a * b);
    }
}

// The Lag comes within 1 % of a step after H / 100 seconds. Tolerance: one 4-frame step, or
// 0.5 % of long times, where the float recursion's rounding (1 - c is tiny) shows.
BOOST_DATA_TEST_CASE(LagSettlesWithinOnePercentAfterItsTime,
    bdata::make({ 50.f, 100.f, 25.f, 5.f }) * bdata::make({ 48000.f, 44100.f }), slew, rate)
{
    ModifierRig rig(1, rate);
    rig.set(M::kSlew, slew);
    rig.set(M::kLSrc, float(ModifierRig::kInput));
    rig.fill(ModifierRig::kInput, 1.f);
    const double seconds = settleSeconds(slew);
    const double tolerance = std::max(1.5 * 4.0 / double(rate), 0.005 * seconds);
    const int64_t passes = int64_t((seconds + 2.0 * tolerance) * double(rate) / 64.0) + 4;
    int64_t settledStep = -1;
    int64_t step = 0;
    float previous = 0.f;
    for (int64_t n = 0; n < passes && settledStep < 0; ++n) {
        rig.run();
        for (int32_t p = 0; p < 16; ++p, ++step) {
            const float v = rig.output(M::kLag)[p];
            BOOST_REQUIRE(v >= previous); // rises monotonically towards the step
            previous = v;
            if (settledStep < 0 && v >= 0.99f)
                settledStep = step + 1; // steps taken when the value got there
        }
    }
    BOOST_REQUIRE(settledStep > 0);
    const double measured = double(settledStep) * 4.0 / double(rate);
    BOOST_TEST(std::fabs(measured - seconds) <= tolerance,
        "settled after " << measured << " s, expected " << seconds << " s");
}

BOOST_AUTO_TEST_CASE(SlewZeroPassesTheSourceThrough)
{
    ModifierRig rig;
    rig.set(M::kSlew, 0.f);
    rig.set(M::kLSrc, float(ModifierRig::kInput));
    for (int32_t pass = 0; pass < 3; ++pass) {
        for (int32_t p = 0; p < 16; ++p)
            rig.row(ModifierRig::kInput)[p] = std::sin(0.7f * float(16 * pass + p));
        rig.run();
        for (int32_t p = 0; p < 16; ++p)
            BOOST_TEST(rig.output(M::kLag)[p] == rig.row(ModifierRig::kInput)[p]);
    }
}

// An earlier output of the same step is read as just written; a later one as it was one step
// before; Adder pointing at Multiply therefore adds the previous step's product.
BOOST_AUTO_TEST_CASE(OutputsOfTheModuleFeedEachOtherInStepOrder)
{
    ModifierRig rig;
    rig.set(M::kRSrc, float(ModifierRig::kInput));
    rig.set(M::kISrc, float(ModifierRig::kFirst + M::kRectify));
    rig.set(M::kM1Src, float(ModifierRig::kInput));
    rig.fill(ModifierRig::kInput2, 2.f);
    rig.set(M::kM2Src, float(ModifierRig::kInput2));
    rig.set(M::kA1Src, float(ModifierRig::kFirst + M::kMultiply));
    std::vector<float> sources;
    std::vector<float> inverted;
    std::vector<float> products;
    std::vector<float> sums;
    for (int32_t pass = 0; pass < 2; ++pass) {
        for (int32_t p = 0; p < 16; ++p)
            rig.row(ModifierRig::kInput)[p] = 0.03125f * float(16 * pass + p) - 0.5f;
        rig.run();
        const float* in = rig.row(ModifierRig::kInput);
        sources.insert(sources.end(), in, in + 16);
        inverted.insert(inverted.end(), rig.output(M::kInvert), rig.output(M::kInvert) + 16);
        products.insert(products.end(), rig.output(M::kMultiply), rig.output(M::kMultiply) + 16);
        sums.insert(sums.end(), rig.output(M::kAdder), rig.output(M::kAdder) + 16);
    }
    BOOST_TEST(sums[0] == 0.f); // no product yet before the first step
    for (size_t j = 0; j < sources.size(); ++j) {
        BOOST_TEST_CONTEXT("step " << j)
        {
            BOOST_TEST(inverted[j] == -std::fabs(sources[j]));
            BOOST_TEST(products[j] == 2.f * sources[j]);
            if (j > 0)
                BOOST_TEST(sums[j] == products[j - 1]);
        }
    }
}

// Rectify, Invert, Quant and Lag pointed at their own rows read the row's earlier content.
BOOST_DATA_TEST_CASE(OwnRowReadsItsPreviousContent,
    bdata::make({ M::kRSrc, M::kISrc, M::kQSrc, M::kLSrc }), selector)
{
    ModifierRig rig;
    const int32_t k = selector - M::kRSrc;
    rig.set(M::kSlew, 0.f);
    rig.set(selector, float(ModifierRig::kFirst + k));
    float before[16];
    for (int32_t p = 0; p < 16; ++p) {
        before[p] = (p % 2 == 0 ? -1.f : 1.f) * 0.25f * float(p % 4);
        rig.output(k)[p] = before[p];
    }
    rig.run();
    for (int32_t p = 0; p < 16; ++p) {
        const float x = before[p];
        const float expected = k == M::kRectify ? std::fabs(x)
            : k == M::kInvert                   ? -x
            : k == M::kQuantOut                 ? std::round(2.f * x) * 0.5f
                                                : x;
        BOOST_TEST(rig.output(k)[p] == expected, "step " << p);
    }
}

// Adder and Multiply pointed at their own rows take row 0 ("none") instead.
BOOST_AUTO_TEST_CASE(AdderAndMultiplyOnTheirOwnRowsReadNone)
{
    ModifierRig rig;
    rig.fill(0, 0.25f); // marks row 0 so that it can be told from the own rows
    rig.fill(ModifierRig::kFirst + M::kAdder, 7.f);
    rig.fill(ModifierRig::kFirst + M::kMultiply, 9.f);
    rig.fill(ModifierRig::kInput, 0.5f);
    rig.set(M::kA1Src, float(ModifierRig::kFirst + M::kAdder));
    rig.set(M::kA2Src, float(ModifierRig::kInput));
    rig.set(M::kM1Src, float(ModifierRig::kFirst + M::kMultiply));
    rig.set(M::kM2Src, float(ModifierRig::kInput));
    rig.run();
    for (int32_t p = 0; p < 16; ++p) {
        BOOST_TEST(rig.output(M::kAdder)[p] == 0.75f);
        BOOST_TEST(rig.output(M::kMultiply)[p] == 0.125f);
    }
}

// A row of a module that renders later is taken at the end of the call's span of the previous
// pass and held; the call writes only its own span.
BOOST_DATA_TEST_CASE(LaterModuleRowIsHeldAndOnlyTheSpanIsWritten,
    bdata::make({ 0, 1, 2, 3 }) ^ bdata::make({ 4, 2, 1, 1 }), first, count)
{
    ModifierRig rig;
    for (int32_t p = 0; p < 16; ++p)
        rig.row(ModifierRig::kLater)[p] = 0.01f * float(p + 1);
    rig.set(M::kRSrc, float(ModifierRig::kLater));
    rig.set(M::kLSrc, float(ModifierRig::kLater));
    rig.set(M::kSlew, 0.f);
    for (int32_t k = 0; k < 6; ++k)
        std::fill(rig.output(k), rig.output(k) + 16, -5.f);
    rig.run(first, count);
    const float held = rig.row(ModifierRig::kLater)[4 * (first + count) - 1];
    for (int32_t p = 0; p < 16; ++p) {
        const bool inSpan = p >= 4 * first && p < 4 * (first + count);
        BOOST_TEST_CONTEXT("step " << p)
        {
            for (int32_t k = 0; k < 6; ++k) {
                if (!inSpan)
                    BOOST_TEST(rig.output(k)[p] == -5.f);
            }
            if (inSpan) {
                BOOST_TEST(rig.output(M::kRectify)[p] == held);
                BOOST_TEST(rig.output(M::kLag)[p] == held);
            }
        }
    }
}

// Note starts and resets only raise the restart flag: the Lag glides on from where it was.
BOOST_AUTO_TEST_CASE(RestartFlagAndLagMemoryPerVoice)
{
    ModifierRig rig(2);
    rig.set(M::kLSrc, float(ModifierRig::kInput));
    rig.fill(ModifierRig::kInput, 1.f);
    for (int32_t n = 0; n < 20; ++n)
        rig.run(0, 4, 0);
    const float lag0 = rig.module->voiceState(0)->outputs[M::kLag];
    BOOST_REQUIRE(lag0 > 0.f && lag0 < 1.f);
    BOOST_TEST(rig.module->voiceState(1)->outputs[M::kLag] == 0.f); // voices keep their own

    int32_t voice = 1;
    float a = 0.f;
    float b = 0.f;
    for (int32_t kind : { 0, 2, 3 }) {
        rig.module->voiceEvent(voice, kind, a, b, &rig.io);
        BOOST_TEST(rig.module->voiceState(1)->restart == 0, "kind " << kind);
    }
    int32_t start = 1;
    rig.module->voiceEvent(voice, start, a, b, &rig.io);
    BOOST_TEST(rig.module->voiceState(1)->restart == 1);
    BOOST_TEST(rig.module->voiceState(0)->restart == 0);
    rig.run(0, 4, 1);
    BOOST_TEST(rig.module->voiceState(1)->restart == 0);

    rig.module->reset();
    BOOST_TEST(rig.module->voiceState(0)->restart == 1);
    BOOST_TEST(rig.module->voiceState(1)->restart == 1);
    BOOST_TEST(rig.module->voiceState(0)->outputs[M::kLag] == lag0);
    rig.fill(ModifierRig::kInput, 0.f);
    rig.run(0, 1, 0);
    const float c = M::lagCoefficient(50.f, 48000.0);
    BOOST_TEST(rig.output(M::kLag)[0] == c * lag0); // continued, not restarted from 0
    BOOST_TEST(rig.module->voiceState(0)->restart == 0);
}

bool sameBits(float a, float b)
{
    uint32_t x, y;
    std::memcpy(&x, &a, sizeof(x));
    std::memcpy(&y, &b, sizeof(y));
    return x == y;
}

float finiteOrZero(float v)
{
    return std::isfinite(v) ? v : 0.f;
}

// Sources that read no row or output of the module: every output of every step carries the bits
// the processors' definitions give one step after another (signed zeros, halves of a Quant step,
// values past 2^23, infinities and NaN in the rows, a later module's held value, calls over part
// of the pass).
BOOST_AUTO_TEST_CASE(SourcesBeforeTheModuleGiveEachStepsBits)
{
    ModifierRig rig;
    rig.set(M::kQuant, 4.f);
    rig.set(M::kSlew, 30.f);
    const int32_t sources[8] = { ModifierRig::kInput, ModifierRig::kInput2, ModifierRig::kInput,
        ModifierRig::kInput2, ModifierRig::kInput, ModifierRig::kLater, ModifierRig::kInput2,
        ModifierRig::kInput };
    for (int32_t i = 0; i < 8; ++i)
        rig.set(M::kRSrc + i, float(sources[i]));
    const float special[] = { 0.f, -0.f, 0.125f, -0.125f, 0.375f, -0.625f, 0.37499997f, 1e-30f,
        -1e-30f, 3e6f, -2.5e7f, 3e38f, std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN(), 0.7f, -0.9f };
    const float c = M::lagCoefficient(30.f, 48000.0);
    const int32_t spans[][2] = { { 0, 4 }, { 1, 2 }, { 3, 1 }, { 0, 1 } };
    std::mt19937 generator(11);
    std::uniform_real_distribution<float> value(-2.f, 2.f);
    for (int32_t call = 0; call < 12; ++call) {
        for (int32_t p = 0; p < 16; ++p) {
            rig.row(ModifierRig::kInput)[p] = special[(p + call) % 16];
            rig.row(ModifierRig::kInput2)[p] = call % 3 == 0 ? special[(p * 7 + call) % 16]
                                                             : value(generator);
        }
        rig.fill(ModifierRig::kLater, value(generator));
        const int32_t first = spans[call % 4][0];
        const int32_t count = spans[call % 4][1];
        const float held = rig.row(ModifierRig::kLater)[4 * (first + count) - 1];
        float lag = rig.module->voiceState(0)->outputs[M::kLag];
        rig.run(first, count);
        for (int32_t p = 4 * first; p < 4 * (first + count); ++p) {
            const float a = finiteOrZero(rig.row(ModifierRig::kInput)[p]);
            const float b = finiteOrZero(rig.row(ModifierRig::kInput2)[p]);
            lag = finiteOrZero(c * lag + (1.f - c) * b);
            const float expected[6] = { a > 0.f ? a : -a, -b,
                finiteOrZero(std::round(4.f * a) * (1.f / 4.f)), lag, finiteOrZero(a + held),
                finiteOrZero(a * b) };
            for (int32_t k = 0; k < 6; ++k) {
                BOOST_TEST_CONTEXT("call " << call << ", step " << p << ", output " << k)
                {
                    BOOST_TEST(sameBits(rig.output(k)[p], expected[k]));
                }
            }
        }
        for (int32_t k = 0; k < 6; ++k)
            BOOST_TEST(sameBits(rig.module->voiceState(0)->outputs[k],
                rig.output(k)[4 * (first + count) - 1]));
    }
}

struct BadInputCase {
    const char* label;
    float value;
    float quant;
    float slew;
    int32_t source;
};

std::ostream& operator<<(std::ostream& os, const BadInputCase& c)
{
    return os << c.label;
}

const BadInputCase kBadInputs[] = {
    { "NaN source", std::numeric_limits<float>::quiet_NaN(), 2.f, 50.f, ModifierRig::kInput },
    { "infinite source", std::numeric_limits<float>::infinity(), 2.f, 50.f, ModifierRig::kInput },
    { "huge source", 3e38f, 100.f, 0.f, ModifierRig::kInput },
    { "NaN Quant and Slew", 0.5f, std::numeric_limits<float>::quiet_NaN(),
        std::numeric_limits<float>::quiet_NaN(), ModifierRig::kInput },
    { "Quant 0", 0.5f, 0.f, 1e9f, ModifierRig::kInput },
    { "negative selector", 0.5f, 2.f, 50.f, -3 },
    { "selector past the rows", 0.5f, 2.f, 50.f, 999 },
};

// Every output and the voice state stay finite, whatever the sources and settings hold.
BOOST_DATA_TEST_CASE(OutputsStayFinite, bdata::make(kBadInputs), c)
{
    ModifierRig rig;
    rig.set(M::kQuant, c.quant);
    rig.set(M::kSlew, c.slew);
    for (int32_t i = M::kRSrc; i <= M::kM2Src; ++i)
        rig.set(i, float(c.source));
    for (int32_t r = 0; r < ModifierRig::kFirst; ++r)
        rig.fill(r, c.value);
    for (int32_t n = 0; n < 8; ++n) {
        rig.run();
        for (int32_t k = 0; k < 6; ++k) {
            BOOST_TEST(std::isfinite(rig.module->voiceState(0)->outputs[k]), "output " << k);
            for (int32_t p = 0; p < 16; ++p)
                BOOST_REQUIRE(std::isfinite(rig.output(k)[p]));
        }
    }
}

// A call with a span outside the pass, or before the module is set up, writes nothing.
BOOST_DATA_TEST_CASE(InvalidCallsWriteNothing,
    bdata::make({ -1, 0, 3, 2 }) ^ bdata::make({ 1, 0, 2, 5 }), first, count)
{
    ModifierRig rig;
    rig.set(M::kRSrc, float(ModifierRig::kInput));
    rig.fill(ModifierRig::kInput, 0.5f);
    for (int32_t k = 0; k < 6; ++k)
        std::fill(rig.output(k), rig.output(k) + 16, -5.f);
    rig.run(first, count);
    for (int32_t k = 0; k < 6; ++k) {
        for (int32_t p = 0; p < 16; ++p)
            BOOST_REQUIRE(rig.output(k)[p] == -5.f);
    }
}

BOOST_AUTO_TEST_CASE(FirstRowBeyondTheRecordWritesNothing)
{
    ModifierRig rig;
    rig.module->block()->firstRow = ModifierRig::kRows - 5; // six rows do not fit
    const std::vector<float> before = rig.rows;
    rig.run();
    BOOST_TEST(rig.rows == before);
}

BOOST_AUTO_TEST_SUITE_END()
