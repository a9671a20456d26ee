// The AAX render callbacks with an instance made as a host makes it: the latency-compensated
// bypass, MIDI in and thru at the packets' offsets, the transport in the render record (tempo,
// ticks per quarter, loop, bar start), the side-chain channel, batches of instances, the
// floating-point mode, and a steady state that allocates, locks and writes nothing.

#include "tests/aax/AaxFakeAlgorithm.h"
#include "tests/aax/AaxFakeHost.h"

#include "KT_AAX/KT_AAX_Algorithm.h"
#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/Math/KT_DenormalGuard.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "tests/support/RealTimeProbe.h"
#include "tests/support/SignalMeasure.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <vector>
#include <xmmintrin.h>

namespace bdata = boost::unit_test::data;
using AaxFakeAlgorithm::AlgorithmInstance;
using AaxFakeAlgorithm::packet;

namespace {

const KT_RenderIO& aaxAlgIo(AlgorithmInstance& instance)
{
    return *instance.audioMan()->getIORecord();
}

/** Renders `blocks` blocks of `frames` and appends output channel 0 to `out`. */
void aaxAlgRun(AlgorithmInstance& instance, int32_t blocks, int32_t frames, std::vector<float>& out)
{
    for (int32_t b = 0; b < blocks; ++b) {
        instance.render(frames);
        instance.midiIn.clear();
        out.insert(out.end(), instance.output(0), instance.output(0) + frames);
    }
}

struct AaxAlgBypassCase {
    int32_t block;
    int32_t renderedBlocks; ///< blocks rendered (feeding the delays) before the bypass
};
std::ostream& operator<<(std::ostream& os, const AaxAlgBypassCase& c)
{
    return os << c.block << " frames, bypass after " << c.renderedBlocks << " blocks";
}
const AaxAlgBypassCase kAaxAlgBypassCases[] = { { 64, 0 }, { 100, 3 }, { 37, 5 }, { 512, 1 } };

} // namespace

BOOST_AUTO_TEST_SUITE(AaxAlgorithm)

BOOST_AUTO_TEST_CASE(the_context_holds_the_instance_audio_manager)
{
    AaxFakeHost::Instance host;
    AlgorithmInstance instance(host.effect(), true);
    BOOST_TEST(instance.resetFieldResults[0] == KT_Aax::kSuccess);
    BOOST_TEST(instance.audioMan() == static_cast<KT_AudioMan*>(&host.audioMan()));
    BOOST_TEST(aaxAlgIo(instance).mSampleRate == 48000.f);
}

BOOST_DATA_TEST_CASE(a_bypassed_stereo_instance_outputs_its_input_late_by_the_latency,
    bdata::make(kAaxAlgBypassCases), c)
{
    AaxFakeHost::Instance host;
    BOOST_REQUIRE(!host.controller().latencies.empty());
    const int32_t latency = host.controller().latencies.back();
    BOOST_REQUIRE(latency > 0);
    AlgorithmInstance instance(host.effect(), true);

    // Frame n carries n + 1 on the left and -(n + 1) on the right, rendered or bypassed.
    std::vector<float> left;
    std::vector<float> right;
    const int32_t bypassedBlocks = (3 * latency) / c.block + 2;
    for (int32_t b = 0; b < c.renderedBlocks + bypassedBlocks; ++b) {
        const int32_t first = b * c.block;
        for (int32_t i = 0; i < c.block; ++i) {
            instance.input(0)[i] = float(first + i + 1);
            instance.input(1)[i] = -float(first + i + 1);
        }
        instance.bypass = b >= c.renderedBlocks ? 1 : 0;
        instance.render(c.block);
        if (instance.bypass != 0) {
            left.insert(left.end(), instance.output(0), instance.output(0) + c.block);
            right.insert(right.end(), instance.output(1), instance.output(1) + c.block);
        }
    }
    const int32_t start = c.renderedBlocks * c.block;
    for (size_t k = 0; k < left.size(); ++k) {
        const int32_t n = start + int32_t(k);
        // Before the first fed frame the delay line holds silence.
        const float expected = n >= latency ? float(n - latency + 1) : 0.f;
        if (left[k] != expected || right[k] != -expected) {
            BOOST_ERROR(
                "frame " << n << ": " << left[k] << " / " << right[k] << ", expected " << expected);
            break;
        }
    }
}

BOOST_AUTO_TEST_CASE(every_packet_goes_to_the_midi_output_in_order)
{
    AaxFakeHost::Instance host;
    AlgorithmInstance instance(host.effect(), true);
    const KT_Aax::MidiPacket sent[] = {
        packet(0, 0x90, 60, 100), packet(17, 0xB0, 7, 90), packet(17, 0xD0, 40, 0, 2),
        packet(100, 0xE0, 0, 64), packet(200, 0x80, 60, 0),
        packet(5000, 0x90, 64, 1), // past the block: still thru
        packet(3, 0xF8, 0, 0, 0), // nothing for the engine, still thru
    };
    for (const KT_Aax::MidiPacket& p : sent)
        instance.midiIn.add(p);
    instance.render(256);
    instance.midiIn.clear();
    instance.midiIn.add(packet(9, 0x91, 72, 50));
    instance.render(256);

    BOOST_REQUIRE_EQUAL(instance.midiOut.count(), uint32_t(std::size(sent) + 1));
    for (uint32_t i = 0; i < std::size(sent); ++i) {
        const KT_Aax::MidiPacket& got = instance.midiOut.at(i);
        BOOST_TEST_CONTEXT("packet " << i)
        {
            BOOST_TEST(got.timestamp == sent[i].timestamp);
            BOOST_TEST(got.length == sent[i].length);
            for (int32_t b = 0; b < 4; ++b)
                BOOST_TEST(got.data[b] == sent[i].data[b]);
        }
    }
    BOOST_TEST(instance.midiOut.at(7).data[1] == 72);
}

BOOST_AUTO_TEST_CASE(a_note_on_sounds_from_its_time_stamp)
{
    auto onsetOf = [](uint32_t offset, bool withNote) {
        AaxFakeHost::Instance host;
        AlgorithmInstance instance(host.effect(), true);
        std::vector<float> out;
        aaxAlgRun(instance, 4, 256, out); // settle
        out.clear();
        if (withNote)
            instance.midiIn.add(packet(offset, 0x90, 96, 127));
        aaxAlgRun(instance, 8, 256, out);
        return std::make_pair(ZarnTest::onset(out, 1e-6f), ZarnTest::rms(out, 0, out.size()));
    };
    const auto [silentOnset, silentLevel] = onsetOf(0, false);
    BOOST_TEST(silentLevel < 1e-6);
    const auto [early, earlyLevel] = onsetOf(0, true);
    const auto [late, lateLevel] = onsetOf(200, true);
    BOOST_TEST(earlyLevel > 1e-3);
    BOOST_TEST(lateLevel > 1e-3);
    BOOST_REQUIRE(early >= 0);
    BOOST_TEST(std::llabs(late - early - 200) < 16, "onsets " << early << " and " << late);
}

struct AaxAlgTempoCase {
    double host;
    double rendered;
};
std::ostream& operator<<(std::ostream& os, const AaxAlgTempoCase& c)
{
    return os << c.host << " BPM";
}
const AaxAlgTempoCase kAaxAlgTempi[] = { { 5.0, 120.0 }, { 9.99, 120.0 }, { 0.0, 120.0 },
    { -80.0, 120.0 }, { std::numeric_limits<double>::quiet_NaN(), 120.0 },
    { std::numeric_limits<double>::infinity(), 120.0 }, { 10.0, 10.0 }, { 133.5, 133.5 } };

BOOST_DATA_TEST_CASE(a_host_tempo_below_ten_renders_at_120, bdata::make(kAaxAlgTempi), c)
{
    AaxFakeHost::Instance host;
    AlgorithmInstance instance(host.effect(), true);
    instance.transport().playing = true;
    instance.transport().tempo = c.host;
    instance.render(128);
    BOOST_TEST(aaxAlgIo(instance).mTempo == c.rendered);
    BOOST_TEST(aaxAlgIo(instance).mBlockLength == 128);
}

struct AaxAlgTicksCase {
    int32_t ticksPerQuarter;
    int64_t position;
    int64_t loopStart;
    int64_t loopEnd;
    double quarter;
    double cycleStart;
    double cycleEnd;
};
std::ostream& operator<<(std::ostream& os, const AaxAlgTicksCase& c)
{
    return os << c.ticksPerQuarter << " ticks per quarter at " << c.position;
}
const AaxAlgTicksCase kAaxAlgTicks[] = {
    { 0, 192 * 7 + 96, 384, 768, 7.5, 2.0, 4.0 },
    { -5, 192 * 3, 0, 192 * 8, 3.0, 0.0, 8.0 },
    { 960, 960 * 3, 960 * 4, 960 * 12, 3.0, 4.0, 12.0 },
    { 480, 480 * 5 + 120, 240, 480 * 2, 5.25, 0.5, 2.0 },
};

BOOST_DATA_TEST_CASE(
    position_and_loop_are_in_the_host_ticks_per_quarter, bdata::make(kAaxAlgTicks), c)
{
    AaxFakeHost::Instance host;
    AlgorithmInstance instance(host.effect(), true);
    AaxFakeAlgorithm::FakeTransport& transport = instance.transport();
    transport.playing = true;
    transport.ticks = c.ticksPerQuarter;
    transport.tickPosition = c.position;
    transport.looping = true;
    transport.loopStart = c.loopStart;
    transport.loopEnd = c.loopEnd;
    instance.render(64);
    const KT_RenderIO& io = aaxAlgIo(instance);
    BOOST_TEST(io.mLastHostQuarter == c.quarter);
    BOOST_TEST(io.mPlaying == 1);
    BOOST_TEST(io.mCycleActive == 1);
    BOOST_TEST(io.mCycleStart == c.cycleStart);
    BOOST_TEST(io.mCycleEnd == c.cycleEnd);

    transport.looping = false;
    instance.render(64);
    BOOST_TEST(io.mCycleActive == 0);
}

struct AaxAlgBarCase {
    int32_t numerator;
    int32_t denominator;
    int32_t bar; ///< from 1, as the host counts
    int32_t beat; ///< from 1
    int64_t ticksIntoBeat; ///< of 960 per quarter
    double position; ///< quarters
    double barStart;
    float quartersPerBar;
};
std::ostream& operator<<(std::ostream& os, const AaxAlgBarCase& c)
{
    return os << c.numerator << "/" << c.denominator << " bar " << c.bar << " beat " << c.beat
              << " + " << c.ticksIntoBeat;
}
const AaxAlgBarCase kAaxAlgBars[] = {
    { 4, 4, 3, 2, 0, 9.0, 8.0, 4.f }, // the bar start is one quarter back
    { 4, 4, 1, 1, 0, 0.0, 0.0, 4.f }, { 3, 4, 2, 3, 120, 5.125, 3.0, 3.f },
    { 6, 8, 2, 4, 0, 4.5, 3.0, 3.f },
    { 5, 0, 1, 1, 0, 0.0, 0.0, 20.f }, // a denominator of 0 counts as 1
};

BOOST_DATA_TEST_CASE(the_bar_start_comes_from_bar_beat_and_ticks, bdata::make(kAaxAlgBars), c)
{
    AaxFakeHost::Instance host;
    AlgorithmInstance instance(host.effect(), true);
    AaxFakeAlgorithm::FakeTransport& transport = instance.transport();
    transport.playing = true;
    transport.ticks = 960;
    transport.tickPosition = int64_t(std::llround(c.position * 960.0));
    transport.numerator = c.numerator;
    transport.denominator = c.denominator;
    transport.bar = c.bar;
    transport.beat = c.beat;
    transport.ticksIntoBeat = c.ticksIntoBeat;
    instance.render(16);
    const KT_RenderIO& io = aaxAlgIo(instance);
    BOOST_TEST(io.mLastHostQuarter == c.position);
    BOOST_TEST(io.mBarStart == c.barStart);
    BOOST_TEST(io.mQuartersPerBar == c.quartersPerBar);
}

BOOST_AUTO_TEST_CASE(without_a_transport_the_block_renders_at_the_defaults)
{
    AaxFakeHost::Instance host;
    AlgorithmInstance instance(host.effect(), true);
    instance.context.mMidiTransport = nullptr;
    instance.midiIn.add(packet(0, 0x90, 72, 110));
    std::vector<float> out;
    aaxAlgRun(instance, 8, 256, out);
    const KT_RenderIO& io = aaxAlgIo(instance);
    BOOST_TEST(io.mTempo == 120.0);
    BOOST_TEST(io.mQuartersPerBar == 4.f);
    BOOST_TEST(io.mPlaying == 0);
    BOOST_TEST(ZarnTest::rms(out, 0, out.size()) > 1e-3);
}

struct AaxAlgSideChainCase {
    int32_t definitionInputs;
    int32_t field; ///< the side-chain field's channel index
    bool connected;
};
std::ostream& operator<<(std::ostream& os, const AaxAlgSideChainCase& c)
{
    return os << c.definitionInputs << " inputs, channel " << c.field;
}
const AaxAlgSideChainCase kAaxAlgSideChains[] = {
    { 2, 2, true },
    { 0, 2, false }, // the definition has no side chain
    { 2, 0, false }, // channel 0 is the main input
    { 2, 3, false }, // no pointer there
    { 2, -1, false },
    { 2, 16, false },
    { 2, 1 << 30, false },
};

BOOST_DATA_TEST_CASE(
    the_side_chain_channel_is_taken_only_when_it_is_there, bdata::make(kAaxAlgSideChains), c)
{
    AaxFakeHost::Instance host;
    host.audioMan().getPluginInfo()->numInputs = c.definitionInputs;
    AlgorithmInstance instance(host.effect(), true);
    std::vector<float> side(AlgorithmInstance::kMaxFrames, 0.25f);
    instance.setSideChainChannel(side.data());
    instance.sideChain = c.field;
    instance.render(64);
    const KT_RenderIO& io = aaxAlgIo(instance);
    BOOST_TEST(io.mSideChains[0] == (c.connected ? side.data() : nullptr));
    BOOST_TEST(io.mSideChains[1] == (c.connected ? side.data() : nullptr));
    for (int32_t k = 2; k < 16; ++k)
        BOOST_TEST(io.mSideChains[k] == nullptr);
}

BOOST_AUTO_TEST_CASE(mono_uses_its_one_channel_for_both_sides)
{
    AaxFakeHost::Instance host;
    AlgorithmInstance instance(host.effect(), false);
    instance.render(32);
    const KT_RenderIO& io = aaxAlgIo(instance);
    BOOST_TEST(io.mInputs[0] == instance.input(0));
    BOOST_TEST(io.mInputs[1] == instance.input(0));
    BOOST_TEST(io.mOutputs[0] == instance.output(0));
    BOOST_TEST(io.mOutputs[1] == instance.output(0));
    for (int32_t k = 2; k < 16; ++k) {
        BOOST_TEST(io.mInputs[k] == nullptr);
        BOOST_TEST(io.mOutputs[k] == nullptr);
    }
}

BOOST_AUTO_TEST_CASE(one_call_renders_every_instance_of_the_batch)
{
    AaxFakeHost::Instance hostA;
    AaxFakeHost::Instance hostB;
    AlgorithmInstance a(hostA.effect(), true);
    AlgorithmInstance b(hostB.effect(), true);
    a.midiIn.add(packet(0, 0x90, 84, 120));
    b.bypass = 1;
    const int32_t latency = hostB.controller().latencies.back();
    const int32_t frames = 256;
    for (int32_t i = 0; i < frames; ++i)
        b.input(0)[i] = float(i + 1);
    void* const batch[] = { &a.context, &b.context };
    std::vector<float> soundA;
    for (int32_t block = 0; block < 6; ++block) {
        a.prepare(frames);
        b.prepare(frames);
        aaxRenderCallback2(batch, batch + 2);
        a.midiIn.clear();
        soundA.insert(soundA.end(), a.output(0), a.output(0) + frames);
        if (block == 0) {
            // The bypassed instance's first block: the input after the latency.
            BOOST_TEST(b.output(0)[latency] == 1.f);
            BOOST_TEST(b.output(0)[frames - 1] == float(frames - latency));
        }
    }
    BOOST_TEST(ZarnTest::rms(soundA, 0, soundA.size()) > 1e-3);
    BOOST_TEST(b.midiOut.count() == 0u);
    BOOST_TEST(a.midiOut.count() == 1u);
}

BOOST_AUTO_TEST_CASE(the_floating_point_mode_comes_back_after_the_call)
{
    AaxFakeHost::Instance host;
    AlgorithmInstance instance(host.effect(), true);
    const unsigned saved = _mm_getcsr();
    for (const bool flushing : { false, true }) {
        _mm_setcsr(flushing ? (saved | 0x8040u) : (saved & ~0x8040u));
        instance.render(64);
        BOOST_TEST(KT_DenormalGuard::isFlushing() == flushing);
    }
    _mm_setcsr(saved);
}

BOOST_AUTO_TEST_CASE(a_steady_callback_allocates_locks_and_writes_nothing)
{
    AaxFakeHost::Instance host;
    AlgorithmInstance instance(host.effect(), true);
    AaxFakeAlgorithm::FakeTransport& transport = instance.transport();
    transport.playing = true;
    transport.tempo = 128.0;
    transport.looping = true;
    transport.loopStart = 0;
    transport.loopEnd = 960 * 8;
    std::vector<float> warm;
    instance.midiIn.add(packet(0, 0x90, 60, 100));
    instance.midiIn.add(packet(5, 0x90, 64, 100));
    aaxAlgRun(instance, 40, 256, warm);

    ZarnTest::RealTimeProbe probe;
    for (int32_t block = 0; block < 200; ++block) {
        instance.midiIn.clear();
        if (block % 10 == 0) {
            instance.midiIn.add(packet(3, 0x90, uint8_t(60 + block % 24), 90));
            instance.midiIn.add(packet(100, 0x80, uint8_t(60 + (block + 12) % 24), 0));
            instance.midiIn.add(packet(120, 0xB0, 1, uint8_t(block % 128)));
            instance.midiIn.add(packet(130, 0xE0, 0, uint8_t(block % 128)));
        }
        instance.midiOut.clear();
        transport.tickPosition = int64_t(block) * 256 * 960 * 128 / 60 / 48000;
        instance.bypass = (block / 50) % 2;
        instance.render(256);
    }
    BOOST_TEST(probe.clean(), probe.report());
}

BOOST_AUTO_TEST_SUITE_END()
