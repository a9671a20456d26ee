// Start-up of the Digital wave blocks of a voice: DC-blocker coefficients, filter shapes, the
// Multisaw phases under "osc reset", and what the set-up must leave alone.

#include "KantilFrame/Objects/KT_RenderIO.h"
#include "ObjectLibrary/DSP/KT_OscillatorVoice.h"
#include "Projects/Zarn/Oscillator/KT_ZarnDigitalWaveSetup.h"
#include "Projects/Zarn/Shared/KT_ZarnGlobalSettings.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace {

/** One voice block with its rings' storage and recognisable values in every field. */
struct VoiceFixture {
    static constexpr int32_t kRingLength = 8192;

    VoiceFixture()
        : voice(std::make_unique<KT_ZarnOscVoice>())
        , rings(2 * size_t(kRingLength), 0.0f)
    {
        bindDigitalDelayRings(*voice, rings.data(), kRingLength);
        for (int32_t w = 0; w < 2; ++w) {
            KT_ZarnDigitalWave& wave = voice->digitalWaves[w];
            for (int32_t k = 0; k < 6; ++k)
                wave.multisawPhase[k] = 0.1f * static_cast<float>(k + 1);
            for (KT_ZarnOnePole* blocker : { &wave.dcBlocker1, &wave.dcBlocker2 }) {
                blocker->state = 0.25f;
                blocker->coefficients = &blocker->lowpassCoefficient;
            }
            wave.svf.cutoff = 0.33f;
            wave.svf.a1 = 0.125f;
            wave.svfStage1.band = 0.5f;
            wave.svfStage1.low = -0.5f;
            wave.svfStage1.previousInput = 0.75f;
            wave.svfStage2.band = 1.5f;
            wave.delay.samples[123] = 9.0f;
            wave.delay.writeIndex = 4567;
        }
        std::memset(&io, 0, sizeof(io));
        std::memset(&params, 0, sizeof(params));
        std::memset(&settings, 0, sizeof(settings));
        params.settings = &settings;
    }

    std::unique_ptr<KT_ZarnOscVoice> voice;
    std::vector<float> rings;
    KT_RenderIO io;
    KT_ZarnOscParams params;
    KT_ZarnGlobalSettings settings;
};

void checkUntouched(const KT_ZarnDigitalWave& wave)
{
    for (const KT_ZarnOnePole* blocker : { &wave.dcBlocker1, &wave.dcBlocker2 }) {
        BOOST_TEST(blocker->state == 0.25f);
        BOOST_TEST(blocker->coefficients == &blocker->lowpassCoefficient);
    }
    BOOST_TEST(wave.svf.cutoff == 0.33f);
    BOOST_TEST(wave.svf.a1 == 0.125f);
    BOOST_TEST(wave.svfStage1.band == 0.5f);
    BOOST_TEST(wave.svfStage1.low == -0.5f);
    BOOST_TEST(wave.svfStage1.previousInput == 0.75f);
    BOOST_TEST(wave.svfStage2.band == 1.5f);
    BOOST_TEST(wave.delay.samples[123] == 9.0f);
    BOOST_TEST(wave.delay.writeIndex == 4567);
}

} // namespace

BOOST_AUTO_TEST_SUITE(OscDigitalSetup)

BOOST_FIXTURE_TEST_CASE(dc_blockers_at_44100, VoiceFixture)
{
    io.mSampleRate = 44100.0f;
    setupDigitalWaves(&io, voice.get(), &voice->waveState, &params);
    for (const KT_ZarnDigitalWave& wave : voice->digitalWaves) {
        for (const KT_ZarnOnePole* blocker : { &wave.dcBlocker1, &wave.dcBlocker2 }) {
            BOOST_TEST(
                blocker->lowpassCoefficient == 0.0072682f, boost::test_tools::tolerance(1e-4f));
            BOOST_TEST(
                blocker->allpassCoefficient == -0.992732f, boost::test_tools::tolerance(1e-5f));
        }
    }
}

BOOST_AUTO_TEST_CASE(the_2x_setup_is_the_setup_at_twice_the_rate)
{
    for (const float rate : { 22050.0f, 44100.0f, 48000.0f, 96000.0f, 200000.0f }) {
        VoiceFixture doubled;
        VoiceFixture direct;
        doubled.io.mSampleRate = rate;
        direct.io.mSampleRate = rate * 2.0f;
        setupDigitalWaves2x(&doubled.io, doubled.voice.get(), nullptr, &doubled.params);
        setupDigitalWaves(&direct.io, direct.voice.get(), nullptr, &direct.params);
        for (int32_t w = 0; w < 2; ++w) {
            const KT_ZarnOnePole& a = doubled.voice->digitalWaves[w].dcBlocker1;
            const KT_ZarnOnePole& b = direct.voice->digitalWaves[w].dcBlocker1;
            BOOST_TEST(a.lowpassCoefficient == b.lowpassCoefficient);
            BOOST_TEST(a.allpassCoefficient == b.allpassCoefficient);
        }
    }
}

struct RateCase {
    float rate;
    float equivalentRate; // the rate whose coefficients it must get
};
std::ostream& operator<<(std::ostream& out, const RateCase& c)
{
    return out << c.rate;
}

const RateCase kRateCases[] = {
    { 500000.0f, 384000.0f },
    { 1e30f, 384000.0f },
    { std::numeric_limits<float>::infinity(), 384000.0f },
    { 0.0f, 1.0f },
    { -44100.0f, 1.0f },
    { std::numeric_limits<float>::quiet_NaN(), 1.0f },
};

BOOST_DATA_TEST_CASE(rates_outside_the_range_are_clamped, bdata::make(kRateCases), c)
{
    VoiceFixture outside;
    VoiceFixture edge;
    setupDigitalWavesAtRate(*outside.voice, c.rate, 0, 0, 0);
    setupDigitalWavesAtRate(*edge.voice, c.equivalentRate, 0, 0, 0);
    const KT_ZarnOnePole& a = outside.voice->digitalWaves[0].dcBlocker2;
    const KT_ZarnOnePole& b = edge.voice->digitalWaves[0].dcBlocker2;
    BOOST_TEST(a.lowpassCoefficient == b.lowpassCoefficient);
    BOOST_TEST(a.allpassCoefficient == b.allpassCoefficient);
    BOOST_TEST(std::isfinite(a.lowpassCoefficient));
    BOOST_TEST(std::isfinite(a.allpassCoefficient));
}

BOOST_DATA_TEST_CASE(below_twice_the_corner_the_corner_moves_to_half_the_rate,
    bdata::make({ 1.0f, 50.0f, 102.0f }), rate)
{
    VoiceFixture f;
    setupDigitalWavesAtRate(*f.voice, rate, 0, 0, 0);
    // fc / fs = 0.5: 1 - e^-pi.
    BOOST_TEST(f.voice->digitalWaves[0].dcBlocker1.lowpassCoefficient
            == static_cast<float>(1.0 - std::exp(-std::acos(-1.0))),
        boost::test_tools::tolerance(1e-5f));
}

BOOST_DATA_TEST_CASE_F(VoiceFixture, filter_shapes_follow_the_wave_types,
    bdata::make({ 0, 1, 2, 3, 4, 5, 6 }) * bdata::make({ 0, 2, 5 }), type1, type2)
{
    io.mSampleRate = 48000.0f;
    params.DgtlTp1 = type1;
    params.DgtlTp2 = type2;
    setupDigitalWaves(&io, voice.get(), &voice->waveState, &params);
    const int32_t types[2] = { type1, type2 };
    for (int32_t w = 0; w < 2; ++w) {
        KT_ZarnDigitalWave& wave = voice->digitalWaves[w];
        BOOST_TEST(wave.svf.shape == (types[w] == KT_DIGITAL_Noise ? 0 : 1));
        BOOST_TEST(wave.svf.resonance == 0.7f);
        BOOST_TEST(wave.svfStage1.coefficients == &wave.svf);
        BOOST_TEST(wave.svfStage2.coefficients == &wave.svf);
        checkUntouched(wave);
    }
}

BOOST_DATA_TEST_CASE_F(
    VoiceFixture, osc_reset_restarts_the_multisaw_phases, bdata::make({ 0, 1, 2, 3 }), mode)
{
    io.mSampleRate = 44100.0f;
    settings.transientMode = mode;
    setupDigitalWaves(&io, voice.get(), &voice->waveState, &params);
    for (const KT_ZarnDigitalWave& wave : voice->digitalWaves) {
        for (int32_t k = 0; k < 6; ++k) {
            const float kept = 0.1f * static_cast<float>(k + 1);
            BOOST_TEST(wave.multisawPhase[k] == (mode >= 3 ? 0.0f : kept));
        }
    }
}

BOOST_FIXTURE_TEST_CASE(without_a_settings_block_the_phases_run_on, VoiceFixture)
{
    io.mSampleRate = 44100.0f;
    params.settings = nullptr;
    setupDigitalWaves2x(&io, voice.get(), &voice->waveState, &params);
    BOOST_TEST(voice->digitalWaves[1].multisawPhase[5] == 0.6f);
    BOOST_TEST(voice->digitalWaves[1].svf.shape == 1);
}

BOOST_AUTO_TEST_SUITE_END()
