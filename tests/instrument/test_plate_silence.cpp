// The plate's silence skip: once a tail has died to exact zero and the input is silent, calls
// skip the network; a render with the skip equals, sample for sample and bit for bit, the render
// of the same input with every call computed, through the silence and across the return of the
// input (the LFO, the modulated reads and the level limiters move on while the network rests).

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Math/KT_DenormalGuard.h"
#include "Projects/Zarn/Effects/Zarn_Plate.h"
#include "tests/framework/StereoEffectRig.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <vector>

namespace {

using Rig = StereoEffectTest::EffectRig<Zarn_Plate>;

struct SilenceCase {
    const char* name;
    float decay;
    float pre;
    float size;
    int32_t callFrames;
};
std::ostream& operator<<(std::ostream& out, const SilenceCase& c)
{
    return out << c.name;
}

// Decay 0, so that the tails die to exact zero within about ten seconds (with flush to zero, as
// on the audio thread; at the default decay it takes about a minute); the skip waits for zeros
// over the longest ring (about three seconds at 44.1 kHz) besides.
const SilenceCase kCases[] = {
    { "no decay, whole calls", 0.f, 0.f, 150.f, 64 },
    { "no decay, longest pre-delay, calls of 48", 0.f, 250.f, 150.f, 48 },
    { "no decay, largest size, calls of 16", 0.f, 20.f, 200.f, 16 },
};

/** A plate with the case's settings, the silence skip on or off. */
void configure(Rig& rig, const SilenceCase& c, bool skip)
{
    rig.set(Zarn_Plate::kDecay, c.decay);
    rig.set(Zarn_Plate::kPre, c.pre);
    rig.set(Zarn_Plate::kSize, c.size);
    rig.module->setSilenceSkip(skip);
}

/** A deterministic stereo burst of `frames` samples. */
void burst(std::vector<float>& left, std::vector<float>& right, size_t frames, uint32_t seed)
{
    uint32_t x = seed;
    for (size_t i = 0; i < frames; ++i) {
        x = x * 1664525u + 1013904223u;
        left.push_back((float(x >> 8) / 16777216.f - 0.5f) * 0.8f);
        right.push_back(0.3f * float(std::sin(0.05 * double(i))));
    }
}

} // namespace

BOOST_AUTO_TEST_SUITE(ZarnPlateSilence)

BOOST_DATA_TEST_CASE(
    a_skipped_tail_equals_the_computed_one, boost::unit_test::data::make(kCases), c)
{
    const KT_DenormalGuard flushing; // as on the audio thread
    constexpr double kRate = 44100.0;
    Rig skipping(kRate, "Plate1");
    Rig computing(kRate, "Plate1");
    configure(skipping, c, true);
    configure(computing, c, false);

    // A burst, silence until the skip has run for a while, a second burst (the input returns)
    // and its tail.
    std::vector<float> left, right;
    burst(left, right, size_t(0.1 * kRate), 1);
    const size_t silenceFrom = left.size();
    left.resize(silenceFrom + size_t(20.0 * kRate), 0.f);
    right.resize(left.size(), 0.f);
    std::vector<float> outA, outB, outLeftB, outRightB;
    const auto f = size_t(c.callFrames);
    auto renderBoth = [&](size_t from, size_t to) {
        for (size_t pos = from; pos < to; pos += f) {
            const int32_t frames = int32_t(std::min(f, to - pos));
            for (Rig* rig : { &skipping, &computing }) {
                float* inL = rig->rig.row(Rig::kInputBus);
                float* inR = rig->rig.row(Rig::kInputBus + 1);
                std::fill(inL, inL + 64, 0.f);
                std::fill(inR, inR + 64, 0.f);
                std::copy_n(left.begin() + long(pos), frames, inL);
                std::copy_n(right.begin() + long(pos), frames, inR);
                rig->call(0, (frames + 15) / 16);
            }
            for (int32_t side = 0; side < 2; ++side) {
                const float* a = skipping.rig.row(Rig::kOutputBus + side);
                const float* b = computing.rig.row(Rig::kOutputBus + side);
                outA.insert(outA.end(), a, a + frames);
                outB.insert(outB.end(), b, b + frames);
            }
        }
    };

    // Through the first burst and the silence, until the skip has run for half a second.
    size_t skippedFrom = 0;
    for (size_t pos = 0; pos < left.size() && skippedFrom == 0; pos += f) {
        renderBoth(pos, std::min(pos + f, left.size()));
        if (pos > silenceFrom && skipping.module->skippingSilence())
            skippedFrom = pos + f;
    }
    BOOST_TEST_REQUIRE(skippedFrom > 0, "the tail never came to rest within 20 s");
    BOOST_TEST_MESSAGE(c << ": skipping from " << double(skippedFrom) / kRate << " s");
    BOOST_TEST(!computing.module->skippingSilence());
    const size_t returnAt = skippedFrom + size_t(0.5 * kRate) / f * f;
    left.resize(returnAt, 0.f);
    right.resize(returnAt, 0.f);
    burst(left, right, size_t(0.05 * kRate), 2);
    const size_t tailEnd = left.size() + size_t(0.5 * kRate);
    left.resize(tailEnd, 0.f);
    right.resize(tailEnd, 0.f);
    renderBoth(skippedFrom, tailEnd);
    BOOST_TEST(!skipping.module->skippingSilence()); // the second tail is still ringing

    BOOST_TEST_REQUIRE(outA.size() == outB.size());
    BOOST_TEST(std::memcmp(outA.data(), outB.data(), outA.size() * sizeof(float)) == 0);
    size_t firstDifference = outA.size();
    for (size_t i = 0; i < outA.size() && firstDifference == outA.size(); ++i)
        if (outA[i] != outB[i])
            firstDifference = i;
    BOOST_TEST(firstDifference == outA.size());
    // The comparison covers sound on both sides of the rest: the returned input rings.
    double after = 0.0;
    for (size_t i = 2 * returnAt; i < outA.size(); ++i)
        after = std::max(after, double(std::fabs(outA[i])));
    BOOST_TEST(after > 0.01);
}

BOOST_AUTO_TEST_SUITE_END()
