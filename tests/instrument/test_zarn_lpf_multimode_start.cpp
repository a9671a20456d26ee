// The Multimode LP 12 dB at quality 1, tuned, at resonance 100: at the top cutoffs at the host
// rates whose 2x loop has the fewest samples a period (44.1 and 48 kHz), the loop starts from the
// voice's own input noise (no input at all) and is in full, steady oscillation at the tuned pitch
// within half a second. Its solve once stopped at a bracket as wide as the noise-level signal, and
// the loop then stayed near the noise for seconds.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "support/LPFVoiceRenderRig.h"
#include "support/SelfOscillation.h"

#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

using namespace ZarnTest;
namespace bdata = boost::unit_test::data;

namespace {

struct StartCase {
    double rate;
    int32_t note;
};
std::ostream& operator<<(std::ostream& out, const StartCase& c)
{
    return out << "note " << c.note << " at " << c.rate;
}

std::vector<StartCase> topNotes()
{
    std::vector<StartCase> cases;
    for (const double rate : { 44100.0, 48000.0 })
        for (int32_t note = 130; note <= 140; ++note)
            cases.push_back({ rate, note });
    return cases;
}

} // namespace

BOOST_AUTO_TEST_SUITE(ZarnLPFMultimodeStart)

BOOST_DATA_TEST_CASE(
    the_top_notes_start_from_the_input_noise_within_half_a_second, bdata::make(topNotes()), c)
{
    LPFVoiceRenderRig rig(c.rate, 2, 1, true);
    rig.params().Res = 100.0f;
    rig.params().Freq = float(c.note);
    rig.params().SvfMode = 1;
    rig.select();
    rig.freshVoice();
    // Half a second without any input (the render adds only the voice's noise); the last 0.2 s
    // are measured.
    const std::vector<float> out = rig.render(int32_t(0.5 * c.rate));
    const SelfOscillation m
        = measureSelfOscillation(out, c.rate, out.size() - size_t(0.2 * c.rate));
    BOOST_TEST_MESSAGE(c << ": " << m.hz << " Hz, RMS " << m.rms << ", drift " << m.drift);
    // A full oscillation has an RMS of about 0.14 here; the noise alone stays below 1e-3.
    BOOST_TEST(m.steady(0.05, 0.05));
    BOOST_TEST(std::fabs(centsBetween(m.hz, tunedOscillationHz(c.note))) < 10.0);
}

BOOST_AUTO_TEST_SUITE_END()
