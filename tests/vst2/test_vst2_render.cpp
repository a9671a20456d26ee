// Audio through the process entry: MIDI in at frame offsets, pitch, release, the host's
// transport in the render record, and a steady state that allocates nothing, touches no file and
// takes no lock.

#include "tests/support/RealTimeProbe.h"
#include "tests/vst2/VstTestHost.h"

#include "KT_VST/KT_VST_base.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "tests/support/SignalMeasure.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace bdata = boost::unit_test::data;
using namespace Vst2Test;
using namespace KT_Vst;

using ZarnTest::measuredPitch;
using ZarnTest::onset;
using ZarnTest::rms;

namespace {

constexpr double kRate = Instance::kRate;

/** The instance's render record, read through the plug-in object the record points to. */
const KT_RenderIO& renderRecord(Instance& instance)
{
    auto* effect = static_cast<KT_VstEffect*>(instance.effect()->object);
    KT_VST_base* plugin = static_cast<KT_VST_base*>(effect);
    const KT_Instance* engine = plugin->getAudioMan();
    return *engine->getIORecord();
}

} // namespace

BOOST_AUTO_TEST_SUITE(Vst2Render)

/** The measured pitch of `key` held for a while, in Hz. */
double pitchOfKey(int32_t key)
{
    Instance instance;
    std::vector<float> left, right;
    instance.send({ { 0x90, uint8_t(key), 100, 0 } });
    instance.render(int64_t(kRate * 0.6), left, right);
    return measuredPitch(left, size_t(kRate * 0.3), size_t(kRate * 0.2), kRate);
}

BOOST_DATA_TEST_CASE(a_note_plays_at_its_pitch, bdata::make({ 45, 57, 64, 76, 81 }), key)
{
    // The init patch sounds at a footage of its own: A 440 comes out at an octave of 440 Hz,
    // and every other key at its equal-tempered distance from that. Each instance's analog
    // drift detunes it by a few cents.
    const double reference = pitchOfKey(69);
    const double octaves = std::log2(reference / 440.0);
    BOOST_TEST(std::fabs(1200.0 * (octaves - std::round(octaves))) < 10.0,
        "A 440 measured " << reference << " Hz");
    const double measured = pitchOfKey(key);
    const double expected = reference * std::pow(2.0, (key - 69) / 12.0);
    BOOST_TEST(std::fabs(1200.0 * std::log2(measured / expected)) < 10.0,
        "measured " << measured << " Hz for " << expected << " Hz");
}

BOOST_AUTO_TEST_CASE(note_off_decays_to_silence)
{
    Instance instance;
    std::vector<float> left, right;
    instance.send({ { 0x90, 60, 100, 0 } });
    instance.render(int64_t(kRate * 0.5), left, right);
    const double held = rms(left, size_t(kRate * 0.2), size_t(kRate * 0.5));
    BOOST_TEST(held > 1e-3);
    instance.send({ { 0x80, 60, 0, 0 } });
    instance.render(int64_t(kRate * 4), left, right);
    const double after = rms(left, left.size() - size_t(kRate * 0.2), left.size());
    BOOST_TEST(after < held * 1e-3);
    // A note on with velocity 0 releases the same way.
    instance.send({ { 0x90, 62, 100, 0 } });
    instance.render(int64_t(kRate * 0.5), left, right);
    instance.send({ { 0x90, 62, 0, 0 } });
    instance.render(int64_t(kRate * 4), left, right);
    BOOST_TEST(rms(left, left.size() - size_t(kRate * 0.2), left.size()) < held * 1e-3);
}

BOOST_AUTO_TEST_CASE(events_land_at_their_frame_offsets)
{
    // The same note at different offsets of a 256-frame block starts that many frames later.
    // Each instance's oscillators start at a phase of their own, which moves the first audible
    // frame by a few frames: the start must lie within one 16-frame unit of its place.
    const int32_t offsets[] = { 0, 37, 100, 160, 213 };
    int64_t first = -1;
    for (const int32_t offset : offsets) {
        Instance instance;
        std::vector<float> left, right;
        instance.render(512, left, right, 256); // settle
        left.clear();
        right.clear();
        instance.send({ { 0x90, 120, 127, offset } });
        instance.render(2048, left, right, 256);
        const int64_t at = onset(left, 1e-6f);
        BOOST_TEST_CONTEXT("offset " << offset)
        {
            BOOST_REQUIRE(at >= 0);
            if (first < 0)
                first = at;
            BOOST_TEST(std::abs(at - first - offset) < 16, "started at " << at - first);
        }
    }
}

struct TransportCase {
    const char* what;
    bool giveTime;
    int32_t flags;
    double tempo;
    int32_t numerator;
    int32_t denominator;
    double ppq;
    double barStart;
    double expectedTempo;
    float expectedQuartersPerBar;
    int32_t expectedPlaying;
    double expectedQuarter;
    double expectedBarStart;
};
std::ostream& operator<<(std::ostream& os, const TransportCase& c)
{
    return os << c.what;
}
constexpr int32_t kAll = kTimeTempoValid | kTimeTimeSigValid | kTimePpqPosValid | kTimeBarsValid;
const TransportCase kTransport[] = {
    { "playing in 7/8", true, kAll | kTimeTransportPlaying, 133.0, 7, 8, 12.5, 10.5, 133.0, 3.5f,
        1, 12.5, 10.5 },
    { "stopped in 3/4", true, kAll, 90.0, 3, 4, 6.0, 6.0, 90.0, 3.f, 0, 6.0, 6.0 },
    { "no time information", false, 0, 0.0, 0, 0, 0.0, 0.0, 120.0, 4.f, 0, 0.0, 0.0 },
    // Values the host marks invalid or gives as nonsense keep the last good ones (120, 4/4).
    { "tempo not finite", true, kAll | kTimeTransportPlaying, NAN, 4, 4, 2.0, 0.0, 120.0, 4.f, 1,
        2.0, 0.0 },
    { "metre of zero", true, kAll | kTimeTransportPlaying, 100.0, 0, 0, 2.0, 0.0, 100.0, 4.f, 1,
        2.0, 0.0 },
    { "tempo flagged invalid", true, kAll & ~kTimeTempoValid, 300.0, 4, 4, 1.0, 0.0, 120.0, 4.f,
        0, 1.0, 0.0 },
    { "position not finite", true, kAll | kTimeTransportPlaying, 120.0, 4, 4, INFINITY, NAN,
        120.0, 4.f, 1, 0.0, 0.0 },
};

BOOST_DATA_TEST_CASE(host_transport_reaches_the_render_record, bdata::make(kTransport), c)
{
    Instance instance;
    HostState& h = host();
    h.giveTime = c.giveTime;
    h.time.flags = c.flags;
    h.time.tempo = c.tempo;
    h.time.timeSigNumerator = c.numerator;
    h.time.timeSigDenominator = c.denominator;
    h.time.ppqPos = c.ppq;
    h.time.barStartPos = c.barStart;
    std::vector<float> l(64), r(64);
    float* outputs[2] = { l.data(), r.data() };
    instance.effect()->processReplacing(instance.effect(), nullptr, outputs, 64);
    const KT_RenderIO& io = renderRecord(instance);
    BOOST_TEST(io.mTempo == c.expectedTempo);
    BOOST_TEST(io.mQuartersPerBar == c.expectedQuartersPerBar);
    BOOST_TEST(io.mPlaying == c.expectedPlaying);
    BOOST_TEST(io.mLastHostQuarter == c.expectedQuarter);
    BOOST_TEST(io.mBarStart == c.expectedBarStart);
    BOOST_TEST(io.mBlockLength == 64);
    BOOST_TEST(std::isfinite(io.mQuarter));
}

BOOST_AUTO_TEST_CASE(frame_counts_of_zero_or_less_render_nothing)
{
    Instance instance;
    std::vector<float> l(64, 7.f), r(64, 7.f);
    float* outputs[2] = { l.data(), r.data() };
    for (const int32_t frames : { 0, -1, -64 })
        instance.effect()->processReplacing(instance.effect(), nullptr, outputs, frames);
    BOOST_TEST(std::all_of(l.begin(), l.end(), [](float x) { return x == 7.f; }));
    BOOST_TEST(std::all_of(r.begin(), r.end(), [](float x) { return x == 7.f; }));
}

BOOST_AUTO_TEST_CASE(a_mono_output_gets_the_sound)
{
    Instance instance;
    SpeakerArrangement in {};
    SpeakerArrangement out {};
    out.type = kArrangementMono;
    out.numChannels = 1;
    BOOST_REQUIRE(
        instance.dispatch(kEffSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in), &out) == 1);
    instance.send({ { 0x90, 60, 100, 0 } });
    // Exactly one channel pointer: the plug-in must not read a second.
    std::vector<float> mono(64);
    std::unique_ptr<float*[]> outputs(new float*[1] { mono.data() });
    double energy = 0.0;
    for (int k = 0; k < 200; ++k) {
        instance.effect()->processReplacing(instance.effect(), nullptr, outputs.get(), 64);
        for (float x : mono)
            energy += double(x) * x;
    }
    BOOST_TEST(energy > 0.0);
}

BOOST_AUTO_TEST_CASE(steady_state_allocates_nothing)
{
    Instance instance;
    HostState& h = host();
    h.time.flags |= kTimeTransportPlaying;
    std::vector<float> l(256), r(256);
    float* outputs[2] = { l.data(), r.data() };
    instance.send({ { 0x90, 48, 100, 0 }, { 0x90, 55, 90, 3 }, { 0x90, 64, 80, 9 } });
    // The first blocks settle the voices and the effects.
    for (int k = 0; k < 200; ++k)
        instance.effect()->processReplacing(instance.effect(), nullptr, outputs, 256);
    ZarnTest::RealTimeProbe probe;
    probe.disarm();
    for (int k = 0; k < 2000; ++k) {
        h.time.ppqPos += 256.0 / kRate * 2.0;
        // Controllers, pitch bend and pressure on the held notes, as a player adds them.
        Instance::Midi midi[3] = { { 0xB0, 1, uint8_t(k % 128), 5 },
            { 0xE0, 0, uint8_t(64 + (k % 32)), 17 }, { 0xD0, uint8_t(k % 100), 0, 30 } };
        Instance::EventList list(std::vector<Instance::Midi>(midi, midi + 3));
        probe.arm();
        instance.send(list);
        instance.effect()->processReplacing(instance.effect(), nullptr, outputs, 256);
        probe.disarm();
    }
    BOOST_TEST(probe.clean(), probe.report());
    BOOST_TEST(rms(l, 0, l.size()) > 0.0);

    // The probe does see what the plug-in does: loading a state allocates.
    const std::string state = instance.chunk();
    std::vector<char> copy(state.begin(), state.end());
    probe.clear();
    probe.arm();
    instance.dispatch(kEffSetChunk, 0, intptr_t(copy.size()), copy.data());
    probe.disarm();
    BOOST_TEST(probe.allocations() > 0);
}

BOOST_AUTO_TEST_SUITE_END()
