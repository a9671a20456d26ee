// The whole instrument with its init patch plays the same samples, bit for bit, whether its
// voices render on the worker threads or not, and from one run with workers to the next: a busy
// sequence (chords, fast runs that steal voices, pitch bends, the mod wheel, the sustain pedal)
// is rendered with MultiCore off, on, and on with every posted voice left to the workers.
// A minute of it, and some seconds with each oscillator and filter model, are a sweep; a few
// seconds of it run in every pass, the sanitizers' included.

#include "KantilFrame/AudioMan/KT_InstanceRecs.h"
#include "KantilFrame/Math/KT_Random.h"
#include "KantilFrame/Voices/KT_VoiceCircuit.h"
#include "Projects/Zarn/Zarn_AudioMan.h"
#include "Projects/Zarn/Zarn_RenderSession.h"
#include "tests/instrument/EngagedZarn.h"
#include "tests/support/TestNumbers.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace {

using TestNumbers::kBlock;
using TestNumbers::kRate;
using ZarnTest::SessionFixture;

/** A small fixed generator, so the sequence is the same in every run. */
class Dice {
public:
    explicit Dice(uint32_t seed)
        : mState(seed)
    {
    }
    /** 0 .. n - 1. */
    int32_t below(int32_t n)
    {
        mState = mState * 1664525u + 1013904223u;
        return int32_t((mState >> 8) % uint32_t(n));
    }

private:
    uint32_t mState;
};

/**
 * Queues `seconds` of a busy sequence at 150 beats a minute: a chord of four or five notes
 * every two beats, a run of sixteenth notes above it that overlap and so steal voices, pitch
 * bends that sweep up and down, the mod wheel, and the sustain pedal held over every other bar.
 */
void queueBusySequence(Zarn_RenderSession& session, double seconds)
{
    constexpr double kBeat = 60.0 / 150.0;
    Dice dice(0x5EC0DEu);
    auto message = [&](double t, uint8_t a, uint8_t b, uint8_t c) {
        const uint8_t bytes[3] = { a, b, c };
        session.queueMessage(t, bytes, 3);
    };
    for (double t = 0.0; t < seconds; t += 2.0 * kBeat) {
        const int32_t root = 36 + dice.below(12);
        const int32_t notes = 4 + dice.below(2);
        for (int32_t k = 0; k < notes; ++k)
            session.queueNote(
                t + 0.003 * k, 1.6 * kBeat, root + 4 * k + dice.below(3), 60 + dice.below(60));
    }
    for (double t = 0.0; t < seconds; t += kBeat / 4.0)
        session.queueNote(
            t, kBeat * (0.2 + 0.15 * dice.below(6)), 60 + dice.below(30), 40 + dice.below(87));
    for (double t = 0.0; t < seconds; t += 0.02) {
        const double bend = std::sin(t * 1.7) * std::sin(t * 0.31);
        const int32_t value = std::clamp(int32_t(8192.0 + 8191.0 * bend), 0, 16383);
        message(t, 0xE0, uint8_t(value & 0x7F), uint8_t(value >> 7));
        if (std::fmod(t, 0.1) < 0.02)
            message(t, 0xB0, 1, uint8_t(63.5 + 63.5 * std::sin(t * 0.9)));
    }
    for (double t = 4.0 * kBeat; t < seconds; t += 8.0 * kBeat) {
        message(t, 0xB0, 64, 127);
        message(t + 4.0 * kBeat, 0xB0, 64, 0);
    }
}

enum class Workers { off, on, onWithoutHelp };

/** A parameter of the patch: module and parameter short names, value. */
struct Setting {
    const char* module;
    const char* parameter;
    float value;
};

/**
 * The init patch, or it with triggers that reach across voices: the "single" envelope and LFO,
 * which every voice's note start restarts, and an envelope that its voice's LFO retriggers.
 */
struct Patch {
    const char* name;
    std::vector<Setting> settings;
};
std::ostream& operator<<(std::ostream& s, const Patch& p)
{
    return s << p.name;
}

const Patch kPatches[] = {
    { "init patch", {} },
    { "single envelope and LFO", { { "ENV2", "Trig", 1.f }, { "LFO1", "Trig", 2.f } } },
    { "envelope retriggered by its LFO", { { "ENV1", "Trig", 2.f }, { "LFO1", "Trig", 1.f } } },
};

/** The other oscillator, low-pass and high-pass models, two or three at a time. */
const Patch kModelPatches[] = {
    { "models 1", { { "OSC", "Model", 1.f }, { "VCF1", "Model", 1.f }, { "HPF", "Model", 1.f } } },
    { "models 2", { { "OSC", "Model", 2.f }, { "VCF1", "Model", 2.f }, { "HPF", "Model", 2.f } } },
    { "models 3", { { "OSC", "Model", 3.f }, { "VCF1", "Model", 3.f }, { "HPF", "Model", 3.f } } },
    { "models 4", { { "OSC", "Model", 4.f }, { "VCF1", "Model", 4.f } } },
};

/** Both channels of `seconds` of the busy sequence, interleaved. */
std::vector<float> render(Workers workers, double seconds, const Patch& patch = kPatches[0])
{
    // Resets and note starts draw from the process-wide sequence (on the audio thread, in a
    // fixed order); every run starts it alike. The voices' renders draw from their own.
    KT_RandomSequence::setSharedState(KT_RandomSequence { 0x2468u, 0x1357u });
    Zarn_RenderSession::Settings settings;
    settings.sampleRate = kRate;
    settings.blockSize = kBlock;
    Zarn_RenderSession session(settings);
    BOOST_REQUIRE(session.setParameter("VCC", "Voices", 7.f)); // 16 voices
    BOOST_REQUIRE(session.setParameter("VCC", "MuCore", workers == Workers::off ? 0.f : 1.f));
    for (const Setting& setting : patch.settings)
        BOOST_REQUIRE(session.setParameter(setting.module, setting.parameter, setting.value));
    auto* circuit = dynamic_cast<KT_VoiceCircuit*>(session.audioMan().findModule("VCC"));
    BOOST_REQUIRE(circuit != nullptr);
    BOOST_REQUIRE_GE(circuit->getWorkerCount(), 1);
    // Without its help the audio thread leaves every posted voice to a worker: the comparison is
    // then surely one with renders on other threads.
    circuit->setAudioThreadHelps(workers != Workers::onWithoutHelp);
    queueBusySequence(session, seconds);
    std::vector<float> left;
    std::vector<float> right;
    session.render(session.framesOf(seconds), left, right);
    std::vector<float> both(2 * left.size());
    for (size_t i = 0; i < left.size(); ++i) {
        both[2 * i] = left[i];
        both[2 * i + 1] = right[i];
    }
    return both;
}

/** "" when both hold the same bits; else where they first part and by how much at most. */
std::string difference(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return "different lengths";
    size_t first = a.size();
    size_t count = 0;
    double most = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::bit_cast<uint32_t>(a[i]) == std::bit_cast<uint32_t>(b[i]))
            continue;
        first = std::min(first, i);
        ++count;
        most = std::max(most, std::fabs(double(a[i]) - double(b[i])));
    }
    if (count == 0)
        return "";
    std::ostringstream text;
    text << count << " samples differ, the first at frame " << first / 2 << " (channel "
         << first % 2 << "), by up to " << most;
    return text.str();
}

/** The render is music, not silence or noise gone wild. */
void checkAudible(const std::vector<float>& x)
{
    double sum = 0.0;
    float peak = 0.f;
    for (float v : x) {
        sum += double(v) * double(v);
        peak = std::max(peak, std::fabs(v));
    }
    const double rms = std::sqrt(sum / double(std::max<size_t>(x.size(), 1)));
    BOOST_TEST(rms > 0.01);
    BOOST_TEST(peak < 4.f);
}

} // namespace

BOOST_FIXTURE_TEST_SUITE(VoiceWorkerRenders, SessionFixture)

BOOST_DATA_TEST_CASE(
    a_busy_sequence_renders_the_same_bits_with_workers_off_and_on, bdata::make(kPatches), patch)
{
    constexpr double kSeconds = 2.0;
    const std::vector<float> off = render(Workers::off, kSeconds, patch);
    checkAudible(off);
    BOOST_TEST(difference(off, render(Workers::on, kSeconds, patch)) == "");
    BOOST_TEST(difference(off, render(Workers::onWithoutHelp, kSeconds, patch)) == "");
}

BOOST_AUTO_TEST_CASE(two_runs_with_workers_render_the_same_bits)
{
    constexpr double kSeconds = 2.0;
    const std::vector<float> first = render(Workers::onWithoutHelp, kSeconds);
    checkAudible(first);
    BOOST_TEST(difference(first, render(Workers::onWithoutHelp, kSeconds)) == "");
}

// Cheap voices need more company before a worker pays: the threshold follows the effective
// quality, also when the patch's offline setting raises it.
BOOST_AUTO_TEST_CASE(the_worker_threshold_follows_the_quality)
{
    Zarn_RenderSession::Settings settings;
    settings.sampleRate = kRate;
    settings.blockSize = kBlock;
    Zarn_RenderSession session(settings);
    auto* circuit = dynamic_cast<KT_VoiceCircuit*>(session.audioMan().findModule("VCC"));
    BOOST_REQUIRE(circuit != nullptr);
    const int32_t expected[4] = { 5, 5, 2, 2 };
    for (int32_t quality : { 0, 2, 1, 3, 0 }) {
        session.setQuality(quality);
        BOOST_TEST(circuit->currentWorkerThreshold() == expected[quality], "quality " << quality);
    }

    Zarn_RenderSession::Settings offline = settings;
    offline.offline = true;
    offline.quality = -1; // the patch's own accuracy and offline setting
    Zarn_RenderSession best(offline);
    BOOST_REQUIRE(best.setParameter("OPT", "Acc", 0.f));
    BOOST_REQUIRE(best.setParameter("OPT", "OffAcc", 1.f));
    auto* bestCircuit = dynamic_cast<KT_VoiceCircuit*>(best.audioMan().findModule("VCC"));
    BOOST_REQUIRE(bestCircuit != nullptr);
    BOOST_TEST(bestCircuit->currentWorkerThreshold() == 2);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_FIXTURE_TEST_SUITE(VoiceWorkerSweep, SessionFixture)

BOOST_AUTO_TEST_CASE(a_minute_of_a_busy_sequence_renders_the_same_bits_with_workers_off_and_on)
{
    constexpr double kSeconds = 60.0;
    const std::vector<float> off = render(Workers::off, kSeconds);
    checkAudible(off);
    BOOST_TEST(difference(off, render(Workers::on, kSeconds)) == "");
}

BOOST_DATA_TEST_CASE(
    every_model_renders_the_same_bits_with_workers_off_and_on, bdata::make(kModelPatches), patch)
{
    constexpr double kSeconds = 8.0;
    const std::vector<float> off = render(Workers::off, kSeconds, patch);
    checkAudible(off);
    BOOST_TEST(difference(off, render(Workers::on, kSeconds, patch)) == "");
}

BOOST_AUTO_TEST_SUITE_END()
