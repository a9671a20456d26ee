// The renders with a Saw, Triangle or Multisaw first wave as members: the rate the module picks
// for them, the band-limited Saw's delay in either slot (and that row b + 1 follows it), the
// first wave's aliasing against its naive form, and the output checks a Noise wave turns off.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "DigitalOscRig.h"
#include "OscHarmonics.h"

#include "Projects/Zarn/Oscillator/KT_DigitalFilterWaves.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOscDiagnostics.h"

#include <algorithm>
#include <cmath>

using namespace ZarnTest;
namespace bdata = boost::unit_test::data;

namespace {

struct RateCase {
    int32_t type1;
    int32_t type2;
    int32_t quality;
    int32_t antiAlias;
    int32_t oversampling; ///< the rate the module must pick
};

std::ostream& operator<<(std::ostream& os, const RateCase& c)
{
    return os << "types " << c.type1 << "/" << c.type2 << ", quality " << c.quality << ", aa "
              << c.antiAlias;
}

// Anti-aliased: 2x from quality 1 on when a Saw is in either slot, else only at quality 3.
const RateCase kRateCases[] = {
    { KT_DIGITAL_Saw, KT_DIGITAL_Triangle, 1, 1, 2 },
    { KT_DIGITAL_Saw, KT_DIGITAL_Multisaw, 2, 1, 2 },
    { KT_DIGITAL_Saw, KT_DIGITAL_Noise, 0, 1, 1 },
    { KT_DIGITAL_Triangle, KT_DIGITAL_Multisaw, 1, 1, 1 },
    { KT_DIGITAL_Triangle, KT_DIGITAL_Triangle, 2, 1, 1 },
    { KT_DIGITAL_Triangle, KT_DIGITAL_Saw, 1, 1, 2 },
    { KT_DIGITAL_Multisaw, KT_DIGITAL_Multisaw, 2, 1, 1 },
    { KT_DIGITAL_Multisaw, KT_DIGITAL_Triangle, 1, 1, 1 },
    { KT_DIGITAL_Multisaw, KT_DIGITAL_Saw, 2, 1, 2 },
    { KT_DIGITAL_Multisaw, KT_DIGITAL_Pulse, 3, 1, 2 },
    { KT_DIGITAL_Triangle, KT_DIGITAL_Pulse, 1, 0, 2 },
    { KT_DIGITAL_Saw, KT_DIGITAL_Saw, 0, 0, 1 },
};

/** A first wave and the factor by which row b + 1 carries it. */
struct RowCase {
    int32_t type1;
    double factor;
};

std::ostream& operator<<(std::ostream& os, const RowCase& c)
{
    return os << "type " << c.type1;
}

const RowCase kRowCases[] = {
    { KT_DIGITAL_Saw, 2.0 },
    { KT_DIGITAL_Triangle, 1.0 },
    { KT_DIGITAL_Multisaw, 2.0 },
};

/** A band-limited Saw alone in one slot, heard on one row. */
struct DelayCase {
    int32_t slot;
    int32_t row;
    int32_t oversampling;
};

std::ostream& operator<<(std::ostream& os, const DelayCase& c)
{
    return os << "slot " << c.slot << ", row " << c.row << ", " << c.oversampling << "x";
}

const DelayCase kDelayCases[] = {
    { 1, 0, 1 },
    { 1, 1, 1 },
    { 1, 0, 2 },
    { 1, 1, 2 },
    { 2, 0, 1 },
    { 2, 0, 2 },
};

/** Row `row` of a Saw alone in `slot` (about 50 Hz, shape A 0.5), plain or band-limited. */
std::vector<float> sawAlone(const DelayCase& c, int32_t antiAlias)
{
    DigitalOscRig rig;
    const DigitalMember m = c.slot == 1
        ? DigitalMember { KT_DIGITAL_Saw, KT_DIGITAL_Triangle, c.oversampling, antiAlias }
        : DigitalMember { KT_DIGITAL_Triangle, KT_DIGITAL_Saw, c.oversampling, antiAlias };
    rig.select(m);
    rig.params.OscMix = c.slot == 1 ? 0.0f : 100.0f;
    rig.params.PW = 50.0f;
    rig.params.DgtlSp3 = 50.0f;
    rig.moduleReset();
    rig.setPitches(57.35f, 57.35f);
    return rig.steady(m.render(), 8192, c.row);
}

/** The lag (0..299 output samples) at which `late` best matches `early`. */
int32_t bestLag(const std::vector<float>& early, const std::vector<float>& late)
{
    auto mean = [](const std::vector<float>& x) {
        double sum = 0.0;
        for (float v : x)
            sum += v;
        return sum / double(x.size());
    };
    const double me = mean(early);
    const double ml = mean(late);
    int32_t best = -1;
    double bestValue = -1e300;
    for (int32_t lag = 0; lag < 300; ++lag) {
        double sum = 0.0;
        for (size_t i = 300; i < late.size(); ++i)
            sum += (double(late[i]) - ml) * (double(early[i - size_t(lag)]) - me);
        if (sum > bestValue) {
            bestValue = sum;
            best = lag;
        }
    }
    return best;
}

/** A first wave alone (OscMix 0) near 2.5 kHz at 48 kHz, shaped by its first-slot controls. */
struct AliasCase {
    const char* name;
    int32_t type1;
    float pw; ///< shape A: the Saw's ripple, the Triangle's bend, the Multisaw's detune
};

std::ostream& operator<<(std::ostream& os, const AliasCase& c)
{
    return os << c.name;
}

const AliasCase kAliasCases[] = {
    { "Saw", KT_DIGITAL_Saw, 50.0f },
    { "Triangle", KT_DIGITAL_Triangle, 0.0f },
    { "Multisaw detune 0", KT_DIGITAL_Multisaw, 0.0f },
    { "Multisaw detune 100", KT_DIGITAL_Multisaw, 100.0f },
};

/** Power between the partials (20 Hz to 20 kHz) of every saw the first wave runs. */
double powerBetweenPartials(const AliasCase& c, int32_t oversampling, int32_t antiAlias)
{
    DigitalOscRig rig;
    const DigitalMember m { c.type1, KT_DIGITAL_Pulse, oversampling, antiAlias };
    rig.select(m);
    rig.params.OscMix = 0.0f;
    rig.params.Drift = 0.0f;
    rig.params.PW = c.pw;
    rig.params.DgtlSp2 = 0.0f;
    rig.moduleReset();
    rig.setPitches(123.0f, 123.0f);
    const std::vector<float> out = rig.steady(m.render(), 16384);
    const double f0 = double(rig.voice().waveState.increment[0]) * 48000.0 * oversampling;
    std::vector<double> partials { f0 };
    if (c.type1 == KT_DIGITAL_Multisaw) {
        const double d = KT_DigitalMultisaw::detune(c.pw * 0.01f);
        for (float k : KT_DigitalMultisaw::kOffsets)
            partials.push_back(f0 * (1.0 + d * k));
    }
    return harmonicPower(out, 48000.0, partials, 6, 20.0, 20000.0).between;
}

/** The filled members with a Noise wave in either slot. */
std::vector<DigitalMember> membersWithNoise()
{
    std::vector<DigitalMember> members;
    for (const DigitalMember& m : builtDigitalMembers()) {
        if (m.type1 == KT_DIGITAL_Noise || m.type2 == KT_DIGITAL_Noise)
            members.push_back(m);
    }
    return members;
}

} // namespace

BOOST_AUTO_TEST_SUITE(OscDigitalFirstMembers)

BOOST_DATA_TEST_CASE(ModulePicksTheRateOfItsPair, bdata::make(kRateCases), c)
{
    DigitalOscRig rig;
    rig.moduleReset();
    rig.params.DgtlTp1 = c.type1;
    rig.params.DgtlTp2 = c.type2;
    rig.params.DNoAlia = c.antiAlias;
    rig.settings.quality = c.quality;
    const DigitalMember expected { c.type1, c.type2, c.oversampling, c.antiAlias };
    BOOST_TEST(rig.osc.getProcessCallback(&rig.io) == expected.render());
}

// With OscMix 0 the blend is w1 alone, so at 1x row b's steps undo the DC blocker to w1's steps:
// row b + 1 (2 w1 + 2 for the Saw and Multisaw, w1 + 2 for the Triangle) moves by the factor
// times them, plain and band-limited.
BOOST_DATA_TEST_CASE(RowAfterTheOutputCarriesTheFirstWave,
    bdata::make(kRowCases) * bdata::make({ 0, 1 }), wave, antiAlias)
{
    DigitalOscRig rig;
    const DigitalMember m { wave.type1, KT_DIGITAL_Pulse, 1, antiAlias };
    rig.select(m);
    rig.params.OscMix = 0.0f;
    rig.params.PW = 30.0f;
    rig.params.DgtlSp2 = 40.0f;
    rig.moduleReset();
    rig.setPitches(70.0f, 70.0f);
    std::vector<float> out;
    std::vector<float> row;
    for (int32_t b = 0; b < 64; ++b) {
        rig.call(m.render(), 0, 4);
        out.insert(out.end(), rig.audio, rig.audio + 64);
        row.insert(row.end(), rig.audio + 64, rig.audio + 128);
    }
    const float r = float(1.0 - double(11.5f * rig.io.mSampleTime));
    double worst = 0.0;
    double swing = 0.0;
    for (size_t i = 1; i < out.size(); ++i) {
        const double step = double(out[i]) - double(r * out[i - 1]);
        worst = std::max(worst, std::fabs((double(row[i]) - double(row[i - 1])) - wave.factor * step));
        swing = std::max(swing, std::fabs(step));
    }
    BOOST_TEST(swing > 0.05);
    BOOST_TEST(worst < 1e-4, worst);
}

// The band-limited Saw is the plain one 128 render samples late (64 output samples at 2x): in
// slot 1 row b + 1 (2 w1 + 2) and the blend follow the ring's output as well.
BOOST_DATA_TEST_CASE(BandLimitedSawLagsByTheRingDelay, bdata::make(kDelayCases), c)
{
    const std::vector<float> plain = sawAlone(c, 0);
    const std::vector<float> limited = sawAlone(c, 1);
    BOOST_TEST(bestLag(plain, limited) == 128 / c.oversampling);
}

BOOST_DATA_TEST_CASE(
    FirstWaveAliasesAtLeast20dBLessBandLimited, bdata::make(kAliasCases) * bdata::make({ 1, 2 }), c,
    oversampling)
{
    const double plain = powerBetweenPartials(c, oversampling, 0);
    const double limited = powerBetweenPartials(c, oversampling, 1);
    const double db = 10.0 * std::log10(plain / limited);
    BOOST_TEST_MESSAGE(c.name << " " << oversampling << "x: " << db << " dB less between the partials");
    BOOST_TEST(db >= 20.0, c.name << " " << oversampling << "x: " << db << " dB");
}

// A Noise wave at full resonance gives outputs far above 10 on purpose: no output check speaks.
BOOST_DATA_TEST_CASE(NoiseTurnsTheOutputChecksOff, bdata::make(membersWithNoise()), m)
{
    DigitalOscRig rig;
    rig.select(m);
    rig.params.DgtlSp2 = 100.0f;
    rig.params.DgtlSp4 = 100.0f;
    rig.params.PW = 0.0f;
    rig.params.DgtlSp3 = 0.0f;
    rig.params.OscMix = m.type1 == KT_DIGITAL_Noise ? 0.0f : 100.0f;
    rig.moduleReset();
    rig.setPitches(123.0f, 123.0f);
    KT_ZarnOscDiagnostics::resetForTests();
    const std::vector<float> out = rig.renderRow(m.render(), 48000);
    float most = 0.0f;
    for (float v : out)
        most = std::max(most, std::fabs(v));
    BOOST_TEST(most > 10.0f);
    BOOST_TEST(KT_ZarnOscDiagnostics::count(KT_ZarnOscDiagnostics::kOutputTooLarge) == 0);
    BOOST_TEST(KT_ZarnOscDiagnostics::count(KT_ZarnOscDiagnostics::kOutputNotANumber) == 0);
}

BOOST_AUTO_TEST_SUITE_END()
