// Every analog render instance corrects its edges with the tables of its own rate: a render that
// reached an unbuilt table would play its naive (aliased) waveform or fall silent, and one that
// reached the table of another rate would dull its upper harmonics (or alias more).

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "support/AnalogOscRig.h"
#include "OscHarmonics.h"

#include "Projects/Zarn/Oscillator/KT_ZarnOsc.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOscDiagnostics.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOscSelection.h"
#include "tests/support/TestNumbers.h"

#include <cmath>
#include <ostream>

using namespace ZarnTest;
namespace bdata = boost::unit_test::data;

namespace {

using TestNumbers::kRate;
/** A harmonic near this share of the rate lies well inside the band the corrections keep. */
constexpr double kPassBand = 0.3;
/** Harmonics from this share of the rate up to the Nyquist frequency lie above that band. */
constexpr double kStopBand = 0.48;

enum class Wave { Saw, Triangle };

struct InstanceCase {
    const char* name;
    KT_ZarnOscRenderKey key;
    Wave wave;
};

std::ostream& operator<<(std::ostream& os, const InstanceCase& c)
{
    return os << c.name << (c.wave == Wave::Saw ? ", saw" : ", triangle");
}

KT_ZarnOscRenderKey tripleVco(bool tm, bool sync2, bool sync3)
{
    KT_ZarnOscRenderKey key;
    key.family = KT_ZarnOscFamily::TripleVco;
    key.tuneModulation = tm;
    key.sync2 = sync2;
    key.sync3 = sync3;
    return key;
}

KT_ZarnOscRenderKey dualVco(bool sync2)
{
    KT_ZarnOscRenderKey key;
    key.family = KT_ZarnOscFamily::DualVco;
    key.sync2 = sync2;
    return key;
}

KT_ZarnOscRenderKey dco()
{
    KT_ZarnOscRenderKey key;
    key.family = KT_ZarnOscFamily::Dco;
    return key;
}

KT_ZarnOscRenderKey eco(bool ringModPulse, int32_t oversampling)
{
    KT_ZarnOscRenderKey key;
    key.family = KT_ZarnOscFamily::DualVcoEco;
    key.ringModPulse = ringModPulse;
    key.oversampling = oversampling;
    return key;
}

// Every analog instance with a saw on oscillator 1 (step residuals), and the Triple VCO's
// triangle (ramp residuals only) at both of its rates.
const InstanceCase kInstances[] = {
    { "TripleVco 1x", tripleVco(false, false, false), Wave::Saw },
    { "TripleVco 1x sync 3", tripleVco(false, false, true), Wave::Saw },
    { "TripleVco 1x sync 2", tripleVco(false, true, false), Wave::Saw },
    { "TripleVco 1x sync 2 3", tripleVco(false, true, true), Wave::Saw },
    { "TripleVco 4x", tripleVco(true, false, false), Wave::Saw },
    { "TripleVco 4x sync 3", tripleVco(true, false, true), Wave::Saw },
    { "TripleVco 4x sync 2", tripleVco(true, true, false), Wave::Saw },
    { "TripleVco 4x sync 2 3", tripleVco(true, true, true), Wave::Saw },
    { "TripleVco 1x", tripleVco(false, false, false), Wave::Triangle },
    { "TripleVco 4x", tripleVco(true, false, false), Wave::Triangle },
    { "DualVco", dualVco(false), Wave::Saw },
    { "DualVco sync", dualVco(true), Wave::Saw },
    { "Dco", dco(), Wave::Saw },
    { "DualVcoEco 1x", eco(false, 1), Wave::Saw },
    { "DualVcoEco 2x", eco(false, 2), Wave::Saw },
    { "DualVcoEco ring-mod pulse 1x", eco(true, 1), Wave::Saw },
    { "DualVcoEco ring-mod pulse 2x", eco(true, 2), Wave::Saw },
};

/**
 * A rig whose parameters pick the case's instance and sound oscillator 1 alone (no noise, no
 * FM, no drift) at about 1.3 kHz, so that the harmonics stand well apart, with the last harmonic
 * of the waveform below the Nyquist frequency just above `kStopBand`.
 */
struct InstanceRig : AnalogOscRig {
    explicit InstanceRig(const InstanceCase& c)
        : AnalogOscRig(kRate)
    {
        const KT_ZarnOscRenderKey& key = c.key;
        params.Noise = 0.0f;
        params.FM = 0.0f;
        params.Vol2 = 0.0f;
        params.Vol3 = 0.0f;
        params.OscMix = 0.0f;
        params.Sync2 = key.sync2 ? 1 : 0;
        params.Sync3 = key.sync3 ? 1 : 0;
        int32_t quality = 2;
        switch (key.family) {
        case KT_ZarnOscFamily::TripleVco:
            params.Model = 0;
            params.Shape1 = c.wave == Wave::Saw ? 1.0f : 3.0f; // rising saw, triangle
            // Tune modulation switched on with no depth: the 4x instance at the same pitch.
            params.TM1On = key.tuneModulation ? 1 : 0;
            break;
        case KT_ZarnOscFamily::DualVco:
            params.Model = 1;
            params.Saw1 = 1;
            break;
        case KT_ZarnOscFamily::Dco:
            params.Model = 2;
            params.SawShp = 1;
            break;
        case KT_ZarnOscFamily::DualVcoEco:
            params.Model = 3;
            params.Wave1 = 2.0f; // saw (1 is the capped triangle)
            params.Wave2 = 1.0f;
            params.RMPwm = key.ringModPulse ? 1 : 0;
            quality = key.oversampling == 2 ? 2 : 0;
            break;
        default:
            break;
        }
        settings.quality = quality;
        // Saw: harmonic 18 at 0.494 of the rate; triangle: harmonic 17 at 0.49.
        setKey(c.wave == Wave::Saw ? 100.0f : 100.83f);
        selected = KT_ZarnOscSelection::select(params, quality);
    }

    KT_ZarnOscRenderKey selected;
};

} // namespace

BOOST_AUTO_TEST_SUITE(OscRenderTables)

BOOST_DATA_TEST_CASE(EveryInstanceCorrectsItsEdgesForItsOwnRate, bdata::make(kInstances), c)
{
    KT_ZarnOscDiagnostics::resetForTests();
    Wavetables tables;
    InstanceRig rig(c);
    BOOST_REQUIRE(rig.selected == c.key);
    const std::vector<float> x = rig.steady(KT_ZarnOscRenderTable::callbackFor(c.key), 16384);
    BOOST_TEST(KT_ZarnOscDiagnostics::count(KT_ZarnOscDiagnostics::kTablesMissing) == 0);

    const std::vector<SpectralPeak> peaks = strongestPeaks(x, kRate, 1);
    BOOST_REQUIRE(!peaks.empty());
    const double f0 = peaks.front().frequency;
    BOOST_TEST(f0 > 1000.0);
    BOOST_TEST(f0 < 1700.0);

    // Aliasing: power between the harmonics. The naive waveforms leave 3e-5 and more there.
    const double share = inharmonicShare(x, kRate, f0);
    BOOST_TEST(share < (c.wave == Wave::Saw ? 1e-6 : 5e-6), "power between the harmonics " << share);

    // Harmonic k relative to the fundamental, in dB against the ideal waveform's: a saw's 1/k,
    // a triangle's 1/k^2 (odd k only).
    const auto harmonicDb = [&](int32_t k) {
        const double ideal = c.wave == Wave::Saw ? 1.0 / k : 1.0 / (double(k) * k);
        const double ratio = harmonicLevel(x, kRate, k * f0) / harmonicLevel(x, kRate, f0);
        return 20.0 * std::log10(ratio / ideal);
    };
    const int32_t stride = c.wave == Wave::Saw ? 1 : 2;
    // Inside the band the level is the ideal one: a table meant for a higher rate (a narrower
    // band) cuts it by 15 dB and more.
    int32_t inside = int32_t(std::lround(kPassBand * kRate / f0));
    if (stride == 2 && inside % 2 == 0)
        ++inside;
    const double insideDb = harmonicDb(inside);
    BOOST_TEST(std::fabs(insideDb) < 1.0, "harmonic " << inside << " off by " << insideDb << " dB");
    // Above the band the corrections have taken the harmonic out (a saw's by 60 dB and more, a
    // triangle's corners, whose ramp residual is scaled up, by 15 dB); a table meant for a lower
    // rate (a wider band) lets it through the oversampled renders' decimators, and without any
    // correction it stays at the ideal level.
    int32_t above = 1;
    while ((above + stride) * f0 < 0.5 * kRate)
        above += stride;
    BOOST_REQUIRE(above * f0 >= kStopBand * kRate);
    const double aboveDb = harmonicDb(above);
    BOOST_TEST(aboveDb < (c.wave == Wave::Saw ? -40.0 : -8.0),
        "harmonic " << above << " at " << aboveDb << " dB");
}

BOOST_AUTO_TEST_SUITE_END()
