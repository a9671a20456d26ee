// The chorus of the effect slots: its table, the wet-0 and depth-0 identities, the tap times at
// every sample rate, the modulated delay measured from echoes, and reads that stay inside the
// delay lines at 192 kHz and above.

#include "Projects/Zarn/Effects/Zarn_Chorus.h"
#include "tests/framework/ModuleRigSupport.h"
#include "tests/instrument/EffectRig.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace bdata = boost::unit_test::data;
using namespace EffectTest;

namespace {

using ChorusRig = EffectRig<Zarn_Chorus>;

const ZarnTest::RecordCase kRecords[] = {
    { 0, "Type", "Type", KT_PARAM_DISCRETE, 0.f, 2.f, 0.f, 0x24 },
    { 1, "Rate", "Rate", KT_PARAM_CONTINUOUS, 0.f, 100.f, 50.f, 0xF },
    { 2, "Depth", "Depth", KT_PARAM_CONTINUOUS, 0.f, 100.f, 50.f, 0xF },
    { 3, "Wet", "Wet", KT_PARAM_CONTINUOUS, 0.f, 100.f, 100.f, 0xF },
};

/** One impulse every `spacing` frames, on both channels. */
Stereo impulses(size_t frames, size_t spacing, size_t offset)
{
    Stereo s(frames);
    for (size_t i = offset; i < frames; i += spacing)
        s.left[i] = s.right[i] = 1.f;
    return s;
}

/** Lags (ms) of the wet echo after each impulse: the output minus its dry part. */
std::vector<double> echoLags(ChorusRig& rig, double rate, float dryGain, size_t frames)
{
    const size_t spacing = 4096;
    const size_t offset = 64;
    const Stereo in = impulses(frames, spacing, offset);
    const Stereo out = rig.run(in);
    const Stereo dry = roundTrip(in, 4, [&](float x, int) { return x * dryGain; });
    std::vector<float> wet(frames);
    for (size_t i = 0; i < frames; ++i)
        wet[i] = out.left[i] - dry.left[i];
    std::vector<double> lags;
    for (size_t at = offset; at + spacing <= frames; at += spacing) {
        const size_t window = size_t(0.03 * rate);
        const size_t p = peakIndex(wet, at, at + window);
        lags.push_back(double(p - at) * 1000.0 / rate);
    }
    return lags;
}

} // namespace

BOOST_AUTO_TEST_SUITE(Chorus)

BOOST_DATA_TEST_CASE(parameter_records, bdata::make(kRecords), c)
{
    Zarn_Chorus chorus(nullptr, "Chrs1: Chorus1");
    const ParameterInfo* info = chorus.getParameterInfo(c.index);
    BOOST_REQUIRE(info != nullptr);
    ZarnTest::checkRecord(*info, c);
}

BOOST_AUTO_TEST_CASE(module_shape_and_type_names)
{
    ChorusRig rig(48000.0, "Chrs1: Chorus1");
    Zarn_Chorus& m = *rig.module;
    BOOST_CHECK_EQUAL(m.getNumParameters(false), 4);
    BOOST_CHECK_EQUAL(m.getNumChannels(), 2);
    BOOST_CHECK_EQUAL(m.mFlags & 0x10, 0x10);
    BOOST_CHECK(m.getParameterInfo(4) == nullptr);
    BOOST_CHECK(m.getParameterPointer(4) == nullptr);
    KT_ValueText* list = nullptr;
    BOOST_REQUIRE_EQUAL(m.getValueList(0, &list), 3);
    BOOST_CHECK_EQUAL(std::string(list[0].text), "Classic");
    BOOST_CHECK_EQUAL(std::string(list[1].text), "Dramatic");
    BOOST_CHECK_EQUAL(std::string(list[2].text), "Ensemble");
    BOOST_CHECK_EQUAL(m.getValueList(1, &list), 0);
    // The block holds Type as an int and the rest as floats, in table order.
    auto* block = static_cast<Zarn_Chorus::Block*>(m.getSharedMemory());
    BOOST_CHECK(m.getParameterPointer(0) == &block->type);
    BOOST_CHECK(m.getParameterPointer(3) == &block->wet);
    // Renders by type; an unknown type plays Classic.
    const std::pair<int32_t, KT_ProcessCallback> renders[]
        = { { 0, &Zarn_Chorus::renderClassic }, { 1, &Zarn_Chorus::renderDramatic },
              { 2, &Zarn_Chorus::renderEnsemble }, { 7, &Zarn_Chorus::renderClassic } };
    for (const auto& [type, callback] : renders) {
        block->type = type;
        BOOST_CHECK(m.getProcessCallback(&rig.io) == callback);
    }
    // Both lines lie in the module's shared block.
    BOOST_REQUIRE(m.line(0) != nullptr && m.line(1) != nullptr);
    BOOST_CHECK_EQUAL(m.line(0)->max, Zarn_Chorus::kLineSamples);
    BOOST_CHECK(m.line(1)->buffer == m.line(0)->buffer + Zarn_Chorus::kLineSamples);
    BOOST_CHECK(m.line(0)->buffer == m.getSharedMemoryRecord()->block);
    BOOST_CHECK_GE(m.getSharedMemoryRecord()->size, Zarn_Chorus::kSharedBytes);
}

BOOST_AUTO_TEST_CASE(lfo_rate_curve)
{
    BOOST_CHECK_CLOSE(Zarn_Chorus::lfoRate(0.f), 0.40f, 2.0);
    BOOST_CHECK_CLOSE(Zarn_Chorus::lfoRate(50.f), 1.55f, 1.0);
    BOOST_CHECK_CLOSE(Zarn_Chorus::lfoRate(100.f), 5.0f, 0.5);
}

BOOST_AUTO_TEST_CASE(classic_wet_zero_is_the_scaled_round_trip)
{
    ChorusRig rig(44100.0, "Chrs1: Chorus1");
    rig.set(Zarn_Chorus::kWet, 0.f);
    rig.set(Zarn_Chorus::kDepth, 100.f);
    const Stereo in = noise(4096, 0.5f);
    const Stereo out = rig.run(in);
    const Stereo expected = roundTrip(in, 4, [](float x, int) { return x * 0.707f; });
    BOOST_CHECK_LT(maxDifference(out, expected), 1e-6f);
    BOOST_CHECK_GT(peak(out.left), 0.1f);
}

BOOST_AUTO_TEST_CASE(ensemble_depth_zero_reads_the_newest_sample)
{
    ChorusRig rig(48000.0, "Chrs2: Chorus2");
    rig.set(Zarn_Chorus::kType, 2.f);
    rig.set(Zarn_Chorus::kDepth, 0.f);
    rig.refresh();
    const Stereo in = noise(2048, 0.5f);
    const Stereo out = rig.run(in);
    // Three taps at 0 ms are three copies of the dry sample.
    const Stereo expected = roundTrip(
        in, 4, [](float x, int) { return (x + x + x) * 0.7f * 1.f + x * (1.f - 0.4f); });
    BOOST_CHECK_LT(maxDifference(out, expected), 1e-5f);
    for (float d : rig.module->state().tapDelay)
        BOOST_CHECK_EQUAL(d, 0.f);
}

BOOST_DATA_TEST_CASE(classic_depth_zero_taps_sit_at_1_7_ms,
    bdata::make({ 44100.0, 48000.0, 96000.0, 192000.0 }), rate)
{
    ChorusRig rig(rate, "Chrs1: Chorus1");
    rig.set(Zarn_Chorus::kDepth, 0.f);
    rig.run(noise(256, 0.1f));
    const float expected = 1.7f * 4.f * float(rate) / 1000.f;
    BOOST_CHECK_CLOSE(rig.module->state().tapDelay[0], expected, 1e-3);
    BOOST_CHECK_CLOSE(rig.module->state().tapDelay[1], expected, 1e-3);
}

BOOST_AUTO_TEST_CASE(classic_delay_is_modulated_between_1_7_and_9_7_ms)
{
    const double rate = 48000.0;
    ChorusRig rig(rate, "Chrs1: Chorus1");
    rig.set(Zarn_Chorus::kDepth, 100.f);
    rig.set(Zarn_Chorus::kRate, 100.f);
    const std::vector<double> lags = echoLags(rig, rate, 0.707f, size_t(rate * 2));
    const auto [low, high] = std::minmax_element(lags.begin(), lags.end());
    BOOST_TEST_MESSAGE("echo lags " << *low << " .. " << *high << " ms");
    BOOST_CHECK_GE(*low, 1.6);
    BOOST_CHECK_LT(*low, 3.5);
    BOOST_CHECK_GT(*high, 8.0);
    BOOST_CHECK_LE(*high, 10.0);
}

BOOST_AUTO_TEST_CASE(dramatic_reaches_20_ms_at_192_khz_inside_its_lines)
{
    const double rate = 192000.0;
    ChorusRig rig(rate, "Chrs1: Chorus1");
    rig.set(Zarn_Chorus::kType, 1.f);
    rig.set(Zarn_Chorus::kDepth, 100.f);
    rig.set(Zarn_Chorus::kRate, 100.f);
    rig.refresh();
    float longest = 0.f;
    const Stereo in = impulses(size_t(rate * 0.6), 4096, 64);
    const size_t span = 64;
    Stereo out(in.size());
    for (size_t at = 0; at + span <= in.size(); at += span) {
        Stereo part(span);
        std::copy_n(in.left.begin() + long(at), span, part.left.begin());
        std::copy_n(in.right.begin() + long(at), span, part.right.begin());
        const Stereo o = rig.run(part);
        std::copy_n(o.left.begin(), span, out.left.begin() + long(at));
        for (float d : rig.module->state().tapDelay)
            longest = std::max(longest, d);
    }
    BOOST_CHECK(allFinite(out));
    // The longest tap is 20 ms of the oversampled rate: it fits the line without a clamp.
    BOOST_CHECK_GT(longest, 0.0199f * 4.f * float(rate));
    BOOST_CHECK_LE(longest, Zarn_Chorus::kMaxTapDelay);
}

BOOST_AUTO_TEST_CASE(taps_are_clamped_to_the_lines_above_192_khz)
{
    ChorusRig rig(768000.0, "Chrs1: Chorus1");
    rig.set(Zarn_Chorus::kType, 1.f);
    rig.set(Zarn_Chorus::kDepth, 100.f);
    rig.set(Zarn_Chorus::kRate, 100.f);
    rig.refresh();
    const Stereo out = rig.run(noise(size_t(768000 * 0.3), 0.5f));
    BOOST_CHECK(allFinite(out));
    float longest = 0.f;
    for (float d : rig.module->state().tapDelay)
        longest = std::max(longest, d);
    BOOST_CHECK_LE(longest, Zarn_Chorus::kMaxTapDelay);
}

BOOST_AUTO_TEST_CASE(one_sub_block_calls_advance_classic_lfo_a_quarter_as_far)
{
    ChorusRig four(48000.0, "Chrs1: Chorus1");
    ChorusRig one(48000.0, "Chrs1: Chorus1");
    const Stereo in = noise(256, 0.1f);
    four.run(in, 4);
    one.run(in, 1);
    const float phaseFour = four.module->state().phase[0];
    const float phaseOne = one.module->state().phase[0];
    BOOST_CHECK_CLOSE(
        phaseFour, 16.f * Zarn_Chorus::lfoRate(50.f) * 16.f / 48000.f / 4.f * 4.f, 1e-3);
    BOOST_CHECK_CLOSE(phaseOne * 4.f, phaseFour, 1e-3);
}

BOOST_AUTO_TEST_CASE(reset_clears_the_lines_before_the_next_render)
{
    ChorusRig rig(48000.0, "Chrs1: Chorus1");
    rig.run(noise(4096, 0.8f));
    rig.module->reset();
    BOOST_CHECK(rig.module->isClearRequested());
    const Stereo out = rig.run(Stereo(4096));
    BOOST_CHECK(!rig.module->isClearRequested());
    BOOST_CHECK_EQUAL(peak(out.left), 0.f);
    BOOST_CHECK_EQUAL(peak(out.right), 0.f);
}

BOOST_AUTO_TEST_CASE(a_non_finite_input_does_not_stay_in_the_lines)
{
    ChorusRig rig(48000.0, "Chrs1: Chorus1");
    Stereo bad = noise(64, 0.5f);
    bad.left[10] = std::nanf("");
    rig.run(bad);
    rig.run(Stereo(64));
    const Stereo out = rig.run(noise(4096, 0.5f));
    BOOST_CHECK(allFinite(out));
}

BOOST_AUTO_TEST_SUITE_END()
