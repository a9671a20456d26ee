// The tuned low-pass models at resonance 100 start their self-oscillation at the top notes from
// the voice's own input noise alone: no input, no kick, one fresh voice. The tuning sweeps strike
// the filter, which starts an oscillation that the noise alone may never start: the Ladder's
// solved loop at qualities 1 and 2 once stayed at the noise for seconds at these notes (its solve
// stopped at a width as large as the noise-level signal).
//
// One short render per model, rate, quality and note: the level of its last 50 ms is the steady
// level, which must be a full oscillation, and the time until a millisecond's RMS first reaches
// a tenth of it (20 dB below) is the start.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "support/LPFVoiceRenderRig.h"
#include "support/SelfOscillation.h"

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string_view>
#include <vector>

using ZarnTest::LPFVoiceRenderRig;
namespace bdata = boost::unit_test::data;

namespace {

/**
 * A tuned model that self-oscillates at the top notes: its switches, the lowest RMS of its full
 * oscillation there (the noise alone stays below 4e-4 in every model), the longest start allowed
 * (seconds) and whether its pitch is checked (the tuning sweeps hold the others' pitch, struck).
 */
struct NoiseStartModel {
    const char* name;
    ZarnTest::LPFModelSwitches switches;
    double fullLevel;
    double maxStart;
    bool checkPitch;
};

// The starts measured with the voice's own noise: the Ladder (both taps) within 10 ms at every
// quality; the BITE within 8 ms from quality 1 on, at quality 0 within 54 ms (close below its
// reach, at 44.1 and 48 kHz, its level is down to 0.06); the Cascade within 32 ms; the Multimode
// LP 24 dB, HP and BP within 82 ms, its LP 12 dB within 145 ms (the Multimode's level still moves
// by up to a half when the render ends).
const NoiseStartModel kModels[] = {
    { "Ladder", { 0, 0, 0, 0 }, 0.3, 0.05, true },
    { "Ladder 12 dB", { 0, 1, 0, 0 }, 0.6, 0.05, true },
    { "Cascade clean", { 1, 0, 0, 0 }, 0.3, 0.05, false },
    { "Cascade rough", { 1, 0, 1, 0 }, 0.3, 0.05, false },
    { "BITE revision 2", { 3, 0, 0, 2 }, 0.05, 0.08, false },
    { "BITE revision 1", { 3, 0, 0, 1 }, 0.05, 0.08, false },
    { "Multimode LP 24 dB", { 2, 0, 0, 0 }, 0.3, 0.12, false },
    { "Multimode LP 12 dB", { 2, 1, 0, 0 }, 0.1, 0.2, false },
    { "Multimode HP", { 2, 2, 0, 0 }, 0.3, 0.12, false },
    { "Multimode BP", { 2, 3, 0, 0 }, 0.3, 0.12, false },
};

/**
 * Notes of a model at one quality and rate that hold no oscillation from the noise (`first` to
 * `last`, or from `first` up when `last` is 0). Where `struck` is set, a kick starts one (the
 * README names these); elsewhere the loop holds none of its own there, struck or not: struck, it
 * has sunk back to the noise's level within half a second.
 */
struct Unstarted {
    const char* name;
    int32_t quality;
    double rate;
    int32_t first;
    int32_t last;
    bool struck;
};

const Unstarted kUnstarted[] = {
    // The Cascade clean at 2x and 4x only rings at the top notes.
    { "Cascade clean", 1, 0.0, 120, 0, false },
    { "Cascade clean", 2, 0.0, 120, 0, false },
    { "Cascade clean", 3, 0.0, 120, 0, false },
    // The BITE at quality 0 (1x) above its reach (see the tuning sweep's reach limits).
    { "BITE revision 1", 0, 22050.0, 120, 0, false },
    { "BITE revision 1", 0, 32000.0, 120, 0, false },
    { "BITE revision 1", 0, 44100.0, 120, 0, false },
    { "BITE revision 1", 0, 48000.0, 120, 0, false },
    { "BITE revision 2", 0, 22050.0, 120, 0, false },
    { "BITE revision 2", 0, 32000.0, 120, 0, false },
    { "BITE revision 2", 0, 44100.0, 125, 0, false },
    { "BITE revision 2", 0, 48000.0, 127, 0, false },
    // At 4x of 22.05 kHz the LP 12 dB section, 4.2 samples a period, starts only when struck.
    { "Multimode LP 12 dB", 2, 22050.0, 136, 136, true },
};

/** The tested top notes of a rate: from 120 to the top (at 22.05 kHz below the Nyquist). */
struct TopNotes {
    double rate;
    int32_t top;
};
const TopNotes kRates[]
    = { { 22050.0, 136 }, { 32000.0, 140 }, { 44100.0, 140 }, { 48000.0, 140 } };
constexpr int32_t kFirstNote = 120;
/** The tuning sweep's top note at 22.05 kHz: the curves above it are not held in tune. */
constexpr int32_t kTunedTop22k = 134;

struct StartCase {
    NoiseStartModel model;
    TopNotes rate;
    int32_t quality;
};
std::ostream& operator<<(std::ostream& out, const StartCase& c)
{
    return out << c.model.name << " at " << c.rate.rate << " Hz, quality " << c.quality;
}

std::vector<StartCase> startCases()
{
    std::vector<StartCase> cases;
    for (const NoiseStartModel& model : kModels)
        for (const TopNotes& rate : kRates)
            for (int32_t quality = 0; quality < 4; ++quality)
                cases.push_back({ model, rate, quality });
    return cases;
}

const Unstarted* unstartedAt(const StartCase& c, int32_t note)
{
    for (const Unstarted& u : kUnstarted)
        if (std::string_view(u.name) == c.model.name && u.quality == c.quality
            && (u.rate == 0.0 || u.rate == c.rate.rate) && note >= u.first
            && (u.last == 0 || note <= u.last))
            return &u;
    return nullptr;
}

double rmsOf(const std::vector<float>& out, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += double(out[i]) * out[i];
    return std::sqrt(sum / double(to - from));
}

/**
 * Seconds until the RMS of a 1 ms window (windows half a window apart) first reaches `level`;
 * -1 for never.
 */
double timeToReach(const std::vector<float>& out, double rate, double level)
{
    const size_t window = size_t(0.001 * rate);
    for (size_t i = 0; i + window <= out.size(); i += window / 2)
        if (rmsOf(out, i, i + window) >= level)
            return double(i + window) / rate;
    return -1.0;
}

} // namespace

BOOST_AUTO_TEST_SUITE(LowPassNoiseStart)

BOOST_DATA_TEST_CASE(the_top_notes_start_from_the_input_noise, bdata::make(startCases()), c)
{
    LPFVoiceRenderRig rig(c.rate.rate, c.model.switches.model, c.quality, true);
    rig.params().Res = 100.0f;
    c.model.switches.applyTo(rig.params());
    rig.select();
    const double seconds = c.model.maxStart + 0.08;
    const size_t tail = size_t(0.05 * c.rate.rate);
    for (int32_t note = kFirstNote; note <= c.rate.top; ++note) {
        BOOST_TEST_CONTEXT("note " << note)
        {
            rig.params().Freq = float(note);
            rig.freshVoice();
            const std::vector<float> out = rig.render(int32_t(seconds * c.rate.rate));
            const ZarnTest::SelfOscillation steady
                = ZarnTest::measureSelfOscillation(out, c.rate.rate, out.size() - tail);
            const Unstarted* unstarted = unstartedAt(c, note);
            if (unstarted != nullptr) {
                BOOST_TEST_MESSAGE(c << ", note " << note << ": from the noise " << steady.rms);
                if (unstarted->struck) {
                    // Struck, it holds the full oscillation that the noise does not start.
                    BOOST_TEST(steady.rms < c.model.fullLevel);
                    rig.freshVoice();
                    const std::vector<float> struck = rig.render(int32_t(0.5 * c.rate.rate), 2.0f);
                    BOOST_TEST(
                        ZarnTest::measureSelfOscillation(struck, c.rate.rate, struck.size() - tail)
                            .steady(c.model.fullLevel, 0.05));
                }
                continue;
            }
            const double start = timeToReach(out, c.rate.rate, 0.1 * steady.rms);
            BOOST_TEST_MESSAGE(c << ", note " << note << ": " << steady.rms << " RMS, " << steady.hz
                                 << " Hz, reached in " << start << " s");
            BOOST_TEST(steady.rms >= c.model.fullLevel);
            BOOST_TEST(start > 0.0);
            BOOST_TEST(start <= c.model.maxStart);
            if (c.model.checkPitch && c.quality > 0
                && (c.rate.rate != 22050.0 || note <= kTunedTop22k)) {
                const double target = ZarnTest::tunedOscillationHz(note);
                BOOST_TEST(std::fabs(ZarnTest::centsBetween(steady.hz, target)) <= 10.0);
            }
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
