// The Digital oscillator's delay rings sized for the host's rate: their lengths, the instrument
// giving every voice its rings at the rate a host sets (and again when the rate changes), the
// Feedback loop held within the rings a voice has, and the ring operations on storage of a
// runtime length.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "DigitalOscRig.h"
#include "EngagedZarn.h"

#include "ObjectLibrary/DSP/DSP_InterpolationDelay.h"
#include "Projects/Zarn/Oscillator/KT_DigitalOscModel.h"
#include "Projects/Zarn/Oscillator/KT_ZarnDigitalWaveSetup.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOscDiagnostics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using namespace ZarnTest;
namespace bdata = boost::unit_test::data;

namespace {

constexpr int32_t kRingsCapSlot = KT_DigitalOscModel<KT_DigitalFeedback, KT_DigitalTriWrap,
    KT_DigitalRate<1>, false>::kLengthCapState;

struct RingsRate {
    float rate;
    int32_t length; ///< samples of each ring: one second at twice the rate, and the newest
};

std::ostream& operator<<(std::ostream& os, const RingsRate& c)
{
    return os << c.rate << " Hz";
}

const RingsRate kRingsRates[] = {
    { 44100.0f, 88201 }, { 48000.0f, 96001 }, { 96000.0f, 192001 },
    { 192000.0f, 384000 }, // one second at 384 kHz would reach the newest sample: one less
};

/** The instrument's oscillator module. */
KT_ZarnOsc& ringsOscillator(Zarn_AudioMan& am)
{
    auto* osc = dynamic_cast<KT_ZarnOsc*>(am.findModule("OSC"));
    BOOST_REQUIRE(osc != nullptr);
    return *osc;
}

/** Every voice's two rings have `length` samples in storage of their own, none shared. */
void checkRingsOfEveryVoice(KT_ZarnOsc& osc, int32_t length)
{
    std::vector<std::pair<const float*, const float*>> spans;
    BOOST_REQUIRE(osc.mVoiceCount == 16);
    for (int32_t v = 0; v < osc.mVoiceCount; ++v) {
        for (const KT_ZarnDigitalWave& wave : osc.voice(v)->digitalWaves) {
            BOOST_TEST(wave.delay.length == length);
            BOOST_REQUIRE(wave.delay.samples != nullptr);
            spans.emplace_back(wave.delay.samples, wave.delay.samples + wave.delay.length);
        }
    }
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i)
        BOOST_TEST(spans[i - 1].second <= spans[i].first);
}

} // namespace

BOOST_AUTO_TEST_SUITE(DigitalDelayRings)

BOOST_DATA_TEST_CASE(ring_length_is_one_second_at_twice_the_rate, bdata::make(kRingsRates), c)
{
    BOOST_TEST(digitalDelayRingLength(c.rate) == c.length);
    // The longest loop the twice-rate renders ask for reads the oldest sample, never past it.
    BOOST_TEST(KT_DigitalFeedback::lengthCap(2.0f * c.rate) == float(c.length - 1));
}

BOOST_DATA_TEST_CASE(no_ring_for_a_rate_that_is_not_above_zero,
    bdata::make({ 0.0f, -48000.0f, std::numeric_limits<float>::quiet_NaN() }), rate)
{
    BOOST_TEST(digitalDelayRingLength(rate) == 0);
}

BOOST_AUTO_TEST_CASE(rates_above_the_highest_keep_the_longest_ring)
{
    BOOST_TEST(digitalDelayRingLength(400000.0f) == kZarnDigitalDelayLength);
    BOOST_TEST(
        digitalDelayRingLength(std::numeric_limits<float>::infinity()) == kZarnDigitalDelayLength);
}

// The host gives the rate after the instance exists: the rings follow it, at every rate.
BOOST_DATA_TEST_CASE(
    the_instrument_sizes_every_voices_rings_for_the_hosts_rate, bdata::make(kRingsRates), c)
{
    SessionFixture session;
    RateZarn am;
    am.engage();
    BOOST_TEST(am.getDigitalDelayRings().ringLength() == 0); // no rate yet
    am.setSampleRate(c.rate);
    BOOST_TEST(am.getDigitalDelayRings().ringLength() == c.length);
    BOOST_TEST(am.getDigitalDelayRings().storageBytes() == size_t(16 * 2 * c.length) * 4);
    checkRingsOfEveryVoice(ringsOscillator(am), c.length);
}

BOOST_AUTO_TEST_CASE(a_new_rate_gives_new_silent_rings_and_the_same_rate_keeps_them)
{
    SessionFixture session;
    RateZarn am;
    am.engage();
    am.setSampleRate(48000.0);
    KT_ZarnOsc& osc = ringsOscillator(am);
    KT_ZarnDelayRing& ring = osc.voice(3)->digitalWaves[1].delay;
    DSP_InterpolationDelay::write(ring, 0.25f);
    DSP_InterpolationDelay::write(ring, 0.5f);
    osc.voice(3)->needsClear = 0;

    // A reset at the same rate keeps the loop's history, as it always has.
    am.setSampleRate(48000.0);
    BOOST_TEST(DSP_InterpolationDelay::read(ring, 0) == 0.5f);
    BOOST_TEST(DSP_InterpolationDelay::read(ring, 1) == 0.25f);

    am.setSampleRate(96000.0);
    checkRingsOfEveryVoice(osc, 192001);
    BOOST_TEST(ring.writeIndex == 0);
    BOOST_TEST(
        std::all_of(ring.samples, ring.samples + ring.length, [](float x) { return x == 0.0f; }));
    am.setSampleRate(44100.0);
    checkRingsOfEveryVoice(osc, 88201);
}

BOOST_AUTO_TEST_CASE(a_rate_that_cannot_be_used_keeps_the_rings)
{
    SessionFixture session;
    RateZarn am;
    am.engage();
    am.setSampleRate(48000.0);
    KT_ZarnDigitalDelayRings rings;
    BOOST_TEST(!rings.bind(ringsOscillator(am), 0.0f));
    BOOST_TEST(rings.ringLength() == 0);
    checkRingsOfEveryVoice(ringsOscillator(am), 96001);
}

// The longest loop at the highest rate and at 44.1 kHz, at both render rates: the cap is the
// ring's length less one, and the loop reads exactly that far back (the marked sample).
BOOST_DATA_TEST_CASE(the_longest_loop_reads_the_oldest_sample_of_a_ring_sized_for_the_rate,
    bdata::make({ 44100.0f, 192000.0f }) * bdata::make({ 1, 2 }), rate, oversampling)
{
    DigitalOscRig rig(rate);
    const int32_t length = digitalDelayRingLength(rate);
    std::vector<float> storage(2 * size_t(length), 0.0f);
    bindDigitalDelayRings(rig.voice(), storage.data(), length);
    const DigitalMember m { KT_DIGITAL_Feedback, KT_DIGITAL_TriWrap, oversampling, 0 };
    rig.select(m);
    rig.moduleReset();
    rig.params.DgtlSp2 = 100.0f;
    rig.setPitches(-100.0f, 60.0f); // far below 1 Hz: the loop wants more than a second
    KT_ZarnOscDiagnostics::resetForTests();
    for (int32_t b = 0; b < 4; ++b)
        BOOST_CHECK_NO_THROW(rig.call(m.render(), 0, 4));
    const float cap = rig.voice().modelState[kRingsCapSlot];
    BOOST_TEST(cap == KT_DigitalFeedback::lengthCap(float(oversampling) * rate));
    BOOST_TEST(cap <= float(length - 1));
    if (oversampling == 2)
        BOOST_TEST(cap == float(length - 1));
    BOOST_TEST(KT_ZarnOscDiagnostics::count(KT_ZarnOscDiagnostics::kRenderFailed) == 0);

    KT_ZarnDelayRing& ring = rig.voice().digitalWaves[0].delay;
    const int32_t age = int32_t(cap);
    std::fill(ring.samples, ring.samples + ring.length, -0.5f);
    ring.writeIndex = length - 1;
    ring.samples[length - 1 - age] = 0.5f;
    BOOST_TEST(readDelayRounded(ring, cap) == 0.5f);
}

// Rings shorter than the rate asks for (a rate that arrived without new rings): the loop is held
// within them, so no read leaves the ring and the voice plays on.
BOOST_DATA_TEST_CASE(a_loop_is_held_within_the_rings_the_voice_has,
    bdata::make({ 1, 2 }) * bdata::make({ 0, 1 }), oversampling, antiAlias)
{
    DigitalOscRig rig(192000.0);
    constexpr int32_t kShort = 1000;
    std::vector<float> storage(2 * size_t(kShort), 0.0f);
    bindDigitalDelayRings(rig.voice(), storage.data(), kShort);
    const DigitalMember m { KT_DIGITAL_Feedback, KT_DIGITAL_Feedback, oversampling, antiAlias };
    rig.select(m);
    rig.moduleReset();
    rig.params.OscMix = 50.0f;
    rig.params.DgtlSp2 = 100.0f;
    rig.params.DgtlSp4 = 100.0f;
    rig.setPitches(-100.0f, -100.0f);
    KT_ZarnOscDiagnostics::resetForTests();
    double energy = 0.0;
    for (int32_t b = 0; b < 64; ++b) {
        BOOST_CHECK_NO_THROW(rig.call(m.render(), 0, 4));
        for (int32_t i = 0; i < 64; ++i)
            energy += double(rig.audio[i]) * rig.audio[i];
    }
    BOOST_TEST(rig.voice().modelState[kRingsCapSlot] == float(kShort - 1));
    BOOST_TEST(KT_ZarnOscDiagnostics::count(KT_ZarnOscDiagnostics::kRenderFailed) == 0);
    BOOST_TEST(KT_ZarnOscDiagnostics::count(KT_ZarnOscDiagnostics::kStateNotFinite) == 0);
    BOOST_TEST(energy > 0.1);
}

BOOST_AUTO_TEST_CASE(the_cap_within_the_rings_takes_the_shorter_ring)
{
    KT_ZarnOscVoice voice {};
    BOOST_TEST(digitalLengthCapWithin(voice, 48000.0f) == 0.0f); // no rings: the newest only
    std::vector<float> storage(200, 0.0f);
    bindDigitalDelayRings(voice, storage.data(), 100);
    BOOST_TEST(digitalLengthCapWithin(voice, 48000.0f) == 99.0f);
    BOOST_TEST(digitalLengthCapWithin(voice, 12.0f) == 12.0f);
    voice.digitalWaves[1].delay.length = 40;
    BOOST_TEST(digitalLengthCapWithin(voice, 48000.0f) == 39.0f);
    bindDigitalDelayRings(voice, nullptr, 100);
    BOOST_TEST(voice.digitalWaves[0].delay.samples == nullptr);
    BOOST_TEST(voice.digitalWaves[1].delay.length == 0);
}

BOOST_AUTO_TEST_CASE(a_ring_of_runtime_length_wraps_at_its_length)
{
    std::vector<float> storage(5, 0.0f);
    KT_ZarnDelayRing ring { storage.data(), 5, 0 };
    for (int32_t n = 1; n <= 13; ++n)
        DSP_InterpolationDelay::write(ring, float(n));
    BOOST_TEST(ring.writeIndex == 13 % 5);
    for (int32_t age = 0; age < 5; ++age)
        BOOST_TEST(DSP_InterpolationDelay::read(ring, age) == float(13 - age));
    BOOST_TEST(DSP_InterpolationDelay::read(ring, 5) == 13.0f); // the newest again
    BOOST_CHECK_THROW(DSP_InterpolationDelay::read(ring, 5 + 4), const char*);
    ring.writeIndex = 7; // damaged: the next write restarts at 0
    DSP_InterpolationDelay::write(ring, 42.0f);
    BOOST_TEST(ring.writeIndex == 0);
    BOOST_TEST(storage[0] == 42.0f);
}

BOOST_AUTO_TEST_CASE(a_ring_without_storage_reads_silence_and_keeps_nothing)
{
    KT_ZarnDelayRing ring { nullptr, 0, 0 };
    DSP_InterpolationDelay::write(ring, 1.0f);
    BOOST_TEST(ring.writeIndex == 0);
    BOOST_TEST(DSP_InterpolationDelay::read(ring, 0) == 0.0f);
    BOOST_TEST(readDelayRounded(ring, 1e9f) == 0.0f);
}

BOOST_AUTO_TEST_SUITE_END()
