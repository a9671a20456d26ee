// The oscilloscope: its records and lists, column width and sweep length, capture of a known
// signal, input selection, the two-level trigger, clearing, pitch measurement, non-finite
// input and the hand-over of whole traces to the editor.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Base/KT_RTLog.h"
#include "tests/framework/FrameworkTestModules.h"

#include "KantilFrame/Modules/KT_Oscilloscope.h"
#include "KantilFrame/Modules/KT_OscilloscopeRender.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "tests/framework/CircuitFixture.h"
#include "tests/support/TestLog.h"
#include "tests/support/TestNumbers.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace bdata = boost::unit_test::data;
using Scope = KT_Oscilloscope;

namespace {

using TestNumbers::kPi;

/** A scope alone reading audio rows 0 and 1; modulation row 2 for Input 3. */
struct ScopeRig {
    explicit ScopeRig(float sampleRate = 48000.f)
        : scope(std::make_unique<Scope>(&audioMan, "Scope1: Scope1"))
    {
        rig.io.mSampleRate = sampleRate;
        rig.io.mSampleTime = 1.f / sampleRate;
        memory = std::make_unique<CircuitTest::Memory>(scope.get(), &rig.io);
        for (int32_t i = 0; i < Scope::kNumParameters; ++i) {
            if (i != Scope::kUpdate && i != Scope::kPlot)
                set(i, scope->getParameterInfo(i)->defaultValue);
        }
        frame.myData = scope->getChannelMemory(0);
        frame.myParams = scope->getSharedMemory();
        frame.module = scope.get();
        frame.callback = scope->getProcessCallback(&rig.io);
        frame.inputBus = 0;
        frame.outputBus = 0;
        frame.built = 1;
        frame.frameFlags = 3;
    }
    void set(int32_t index, float value)
    {
        void* p = scope->getParameterPointer(index);
        BOOST_REQUIRE(p != nullptr);
        if (scope->getParameterInfo(index)->type == KT_PARAM_DISCRETE)
            *static_cast<int32_t*>(p) = int32_t(value);
        else
            *static_cast<float*>(p) = value;
    }
    /** Renders calls of 64 samples; f(n) gives left and right of sample n. */
    void feed(int32_t calls, const std::function<std::pair<float, float>(int64_t)>& f)
    {
        for (int32_t c = 0; c < calls; ++c) {
            for (int32_t i = 0; i < 64; ++i) {
                const auto [l, r] = f(sample + i);
                rig.row(0)[i] = l;
                rig.row(1)[i] = r;
            }
            CircuitTest::render(frame, 0, 4, &rig.io);
            sample += 64;
        }
    }
    std::vector<uint8_t> read()
    {
        std::vector<uint8_t> out(static_cast<size_t>(Scope::kTraceBytes));
        scope->readTrace(out.data());
        return out;
    }
    Scope::VoiceState& state() { return *scope->voiceState(0); }

    ZarnTest::TestAudioMan audioMan;
    CircuitTest::RenderRig rig;
    std::unique_ptr<Scope> scope;
    std::unique_ptr<CircuitTest::Memory> memory;
    KT_ProcessFrame frame {};
    int64_t sample = 0;
};

std::function<std::pair<float, float>(int64_t)> sine(double period, double phase, float amp = 1.f)
{
    return [=](int64_t n) {
        const float v = amp * float(std::sin(2.0 * kPi * double(n) / period + phase));
        return std::make_pair(v, v);
    };
}

std::function<std::pair<float, float>(int64_t)> dc(float l, float r)
{
    return [=](int64_t) { return std::make_pair(l, r); };
}

uint8_t byteOf(double v)
{
    v = std::clamp(v, -1.0, 1.0);
    return uint8_t(std::lround((v + 1.0) * 127.0));
}

struct ScopeRecordCase {
    int32_t index;
    const char* shortName;
    const char* longName;
    int32_t type;
    float min;
    float max;
    float def;
    int32_t flags;
};
std::ostream& operator<<(std::ostream& os, const ScopeRecordCase& c)
{
    return os << c.shortName;
}

const ScopeRecordCase kRecords[] = {
    { 0, "Mode", "Mode", 0, 0, 1, 0, 0x20 },
    { 1, "frq", "Frequency", 1, -8, 8, -5, 0x1 },
    { 2, "scl", "Scale", 1, -5, 5, 1, 0x1 },
    { 3, "upd", "Update", 3, 0, 1, 0, 0 },
    { 4, "Plot", "Mag-Phase Plot", 0x104, 0, 1536, 1, 0x400 },
    { 5, "Inp", "Input", 0, 0, 3, 0, 0x20 },
    { 6, "cs1", "Crossing1", 1, -100, 100, 0, 0x1 },
    { 7, "cs2", "Crossing2", 1, -100, 100, 0, 0x1 },
    { 8, "pc", "PitchCrossings", 0, 0, 15, 0, 0 },
    { 9, "Mod", "ModSource", 0, 0, 0, 0, 0x10 },
};

} // namespace

BOOST_AUTO_TEST_SUITE(Oscilloscope)

BOOST_DATA_TEST_CASE(parameter_records, bdata::make(kRecords), c)
{
    ZarnTest::TestAudioMan audioMan;
    Scope scope(&audioMan, "Scope1: Scope1");
    const ParameterInfo* info = scope.getParameterInfo(c.index);
    BOOST_REQUIRE(info != nullptr);
    ZarnTest::checkRecord(*info, c.shortName, c.longName, c.type, c.min, c.max, c.def,
        c.flags);
}

BOOST_AUTO_TEST_CASE(construction_lists_and_sizes)
{
    ZarnTest::TestAudioMan audioMan;
    Scope scope(&audioMan, "Scope1: Scope1");
    BOOST_TEST((scope.mFlags & 0x40010) == 0x40010);
    BOOST_TEST(scope.getNumParameters(false) == 10);
    BOOST_TEST(scope.getNumChannels() == 2);
    BOOST_TEST(scope.getVoiceMemorySize() == 3120);
    BOOST_TEST(scope.getSharedMemorySize() == 32);
    BOOST_TEST(scope.getNewData() == 0.f);
    BOOST_TEST(scope.getParameterInfo(10) == nullptr);
    KT_ValueText* list = nullptr;
    BOOST_REQUIRE(scope.getValueList(Scope::kMode, &list) == 2);
    BOOST_TEST(std::string(list[0].text) == "Continuous");
    BOOST_TEST(std::string(list[1].text) == "Buffered");
    BOOST_TEST(scope.getValueList(Scope::kInput, &list) == 0);
    const KT_ValueText* counts = Scope::getCountNames();
    BOOST_TEST(std::string(counts[0].text) == "Three");
    BOOST_TEST(std::string(counts[2].text) == "Five");
}

BOOST_AUTO_TEST_CASE(display_bytes)
{
    using KT_OscilloscopeRender::toDisplayByte;
    BOOST_TEST(int(toDisplayByte(-1.f)) == 0);
    BOOST_TEST(int(toDisplayByte(0.f)) == 127);
    BOOST_TEST(int(toDisplayByte(1.f)) == 254);
    BOOST_TEST(int(toDisplayByte(2.f)) == 254);
    BOOST_TEST(int(toDisplayByte(-7.f)) == 0);
    BOOST_TEST(int(toDisplayByte(std::numeric_limits<float>::quiet_NaN())) == 127);
}

BOOST_AUTO_TEST_CASE(set_up_buffers_hold_the_zero_byte)
{
    ScopeRig r;
    const std::vector<uint8_t> trace = r.read();
    BOOST_TEST(std::all_of(trace.begin(), trace.end(), [](uint8_t b) { return b == 127; }));
    BOOST_TEST(std::all_of(
        r.state().bufferA, r.state().bufferA + 1536, [](uint8_t b) { return b == 127; }));
    BOOST_TEST(std::all_of(
        r.state().bufferB, r.state().bufferB + 1536, [](uint8_t b) { return b == 127; }));
    BOOST_TEST(r.state().clearRequest == 1);
}

struct WidthCase {
    float frequency;
    float sampleRate;
    int32_t width;
};
std::ostream& operator<<(std::ostream& os, const WidthCase& c)
{
    return os << c.frequency;
}

const WidthCase kWidths[] = {
    { -5.f, 48000.f, 2 }, // 48000 / 32 / 512 = 2.93
    { 3.f, 48000.f, 750 },
    { -8.f, 48000.f, 1 }, // at least one sample
    { 0.f, 44100.f, 86 },
};

BOOST_DATA_TEST_CASE(column_width_and_sweep_length, bdata::make(kWidths), c)
{
    // Buffered mode reports new data only when the 512th column is written.
    ScopeRig r(c.sampleRate);
    r.set(Scope::kMode, 1.f);
    r.set(Scope::kFrequency, c.frequency);
    const int64_t sweep = int64_t(c.width) * 512;
    const int32_t callsBefore = int32_t((sweep - 1) / 64);
    r.feed(callsBefore, sine(100.0, 0.3));
    BOOST_TEST(r.scope->getNewData() == 0.f);
    BOOST_TEST(r.state().columns == int32_t((int64_t(callsBefore) * 64) / c.width));
    r.feed(1, sine(100.0, 0.3));
    BOOST_TEST(r.scope->getNewData() == 1.f);
    BOOST_TEST(r.state().columns == 512);
}

BOOST_AUTO_TEST_CASE(continuous_mode_reports_every_column)
{
    ScopeRig r;
    r.set(Scope::kFrequency, 3.f); // 750 samples a column
    r.feed(11, dc(0.25f, 0.25f));
    BOOST_TEST(r.scope->getNewData() == 0.f);
    r.feed(1, dc(0.25f, 0.25f));
    BOOST_TEST(r.scope->getNewData() == 1.f);
    // Fetching the plot data clears the flag; the trace shows the first column.
    const auto* data = static_cast<const uint8_t*>(r.scope->getParameterData(Scope::kPlot));
    BOOST_REQUIRE(data != nullptr);
    BOOST_TEST(r.scope->getNewData() == 0.f);
    BOOST_TEST(int(data[0]) == int(byteOf(0.5))); // default Scale 1: gain 2
    BOOST_TEST(int(data[1]) == 127);
}

BOOST_AUTO_TEST_CASE(a_known_signal_lands_in_the_trace)
{
    ScopeRig r;
    r.set(Scope::kScale, 0.f);
    r.set(Scope::kMode, 1.f);
    // Frequency -5: columns of 2 samples, sweeps of 1024 samples; a period of 256 samples.
    r.feed(16, sine(256.0, 0.0, 0.8f));
    BOOST_REQUIRE(r.scope->getNewData() == 1.f);
    const std::vector<uint8_t> trace = r.read();
    BOOST_TEST(r.scope->getNewData() == 0.f);
    int worst = 0;
    for (int32_t c = 0; c < 512; ++c) {
        const double a = 0.8 * std::sin(2.0 * kPi * double(2 * c) / 256.0);
        const double b = 0.8 * std::sin(2.0 * kPi * double(2 * c + 1) / 256.0);
        worst = std::max(worst, std::abs(int(trace[size_t(c)]) - int(byteOf((a + b) / 2))));
        worst
            = std::max(worst, std::abs(int(trace[size_t(512 + c)]) - int(byteOf(std::max(a, b)))));
        worst
            = std::max(worst, std::abs(int(trace[size_t(1024 + c)]) - int(byteOf(std::min(a, b)))));
    }
    BOOST_TEST(worst <= 1);
}

BOOST_AUTO_TEST_CASE(scaled_values_beyond_full_scale_are_clamped)
{
    ScopeRig r;
    r.set(Scope::kScale, 1.f); // 1.0 becomes 2.0
    r.set(Scope::kMode, 1.f);
    r.feed(16, dc(1.f, 1.f));
    const std::vector<uint8_t> trace = r.read();
    BOOST_TEST(int(trace[0]) == 254);
    BOOST_TEST(int(trace[512]) == 254);
    BOOST_TEST(int(trace[1024]) == 254);
}

struct InputCase {
    int32_t input;
    uint8_t expected;
};
std::ostream& operator<<(std::ostream& os, const InputCase& c)
{
    return os << c.input;
}

const InputCase kInputs[] = { { 0, 127 }, { 1, 191 }, { 2, 64 }, { 3, 159 } };

BOOST_DATA_TEST_CASE(input_selection, bdata::make(kInputs), c)
{
    ScopeRig r;
    r.set(Scope::kScale, 0.f);
    r.set(Scope::kInput, float(c.input));
    r.set(Scope::kModSource, 2.f);
    std::fill(r.rig.modRow(2), r.rig.modRow(2) + 16, 0.25f);
    r.feed(1, dc(0.5f, -0.5f));
    const std::vector<uint8_t> trace = r.read();
    BOOST_TEST(int(trace[0]) == int(c.expected));
    // A modulation row gives 4 values a sub-block: 16 a call, 8 columns of 2.
    const int32_t columns = c.input == 3 ? 8 : 32;
    BOOST_TEST(r.state().columns == columns);
}

BOOST_AUTO_TEST_CASE(a_new_sweep_starts_at_a_rising_zero_crossing)
{
    ScopeRig r;
    r.set(Scope::kScale, 0.f);
    r.set(Scope::kMode, 1.f);
    // A period of 300 samples: the first sweep (1024 samples) ends mid-period.
    r.feed(16, sine(300.0, 1.0));
    BOOST_REQUIRE(r.state().columns == 512);
    r.scope->readTrace(nullptr);
    r.feed(30, sine(300.0, 1.0));
    BOOST_REQUIRE(r.scope->getNewData() == 1.f);
    const std::vector<uint8_t> trace = r.read();
    // The second sweep begins with the first sample at or above 0 after a value at or below 0.
    BOOST_TEST(int(trace[1024]) >= 127); // column minimum of the first column
    BOOST_TEST(int(trace[1024]) <= 131);
    BOOST_TEST(int(trace[1]) > int(trace[0]));
}

BOOST_AUTO_TEST_CASE(levels_arm_below_the_first_and_fire_above_the_second)
{
    ScopeRig r;
    r.set(Scope::kScale, 0.f);
    r.set(Scope::kMode, 1.f);
    r.set(Scope::kCrossing1, -50.f);
    r.set(Scope::kCrossing2, -20.f);
    r.feed(16, sine(300.0, 1.0));
    r.scope->readTrace(nullptr);
    r.feed(30, sine(300.0, 1.0));
    BOOST_REQUIRE(r.scope->getNewData() == 1.f);
    const std::vector<uint8_t> trace = r.read();
    // The sweep starts at the first sample at or above -0.2 after falling below -0.5.
    const int first = int(trace[1024]);
    BOOST_TEST(first >= int(byteOf(-0.2)));
    BOOST_TEST(first <= int(byteOf(-0.2)) + 4);
}

BOOST_AUTO_TEST_CASE(silence_keeps_the_last_sweep)
{
    ScopeRig r;
    r.set(Scope::kMode, 1.f);
    r.set(Scope::kScale, 0.f);
    r.feed(16, sine(256.0, 0.0, 0.8f));
    const std::vector<uint8_t> captured = r.read();
    r.feed(200, dc(0.f, 0.f));
    BOOST_TEST(r.state().columns == 512);
    BOOST_TEST(r.scope->getNewData() == 0.f);
    BOOST_TEST(r.read() == captured);
}

BOOST_AUTO_TEST_CASE(a_gate_trigger_or_a_reset_clears_the_scope)
{
    ScopeRig r;
    r.set(Scope::kMode, 1.f);
    r.set(Scope::kScale, 0.f);
    r.feed(16, dc(0.5f, 0.5f));
    BOOST_TEST(int(r.read()[0]) == int(byteOf(0.5)));
    int32_t voice = 0;
    int32_t kind = 0;
    float a = 0.f;
    float b = 0.f;
    r.scope->voiceEvent(voice, kind, a, b, &r.rig.io);
    BOOST_TEST(r.state().clearRequest == 0);
    kind = 1;
    r.scope->voiceEvent(voice, kind, a, b, &r.rig.io);
    BOOST_TEST(r.state().clearRequest == 1);
    r.feed(1, dc(0.5f, 0.5f));
    std::vector<uint8_t> trace = r.read();
    BOOST_TEST(std::all_of(trace.begin(), trace.end(), [](uint8_t x) { return x == 127; }));
    BOOST_TEST(r.state().columns == 32);
    r.scope->reset();
    BOOST_TEST(r.state().clearRequest == 1);
    r.feed(1, dc(0.5f, 0.5f));
    BOOST_TEST(r.state().columns == 32);
}

BOOST_AUTO_TEST_CASE(mode_is_stored_rounded)
{
    ScopeRig r;
    int32_t index = Scope::kMode;
    float value = 0.7f;
    float extra = 0.f;
    r.scope->parameterChanged(index, value, extra);
    BOOST_TEST(static_cast<Scope::Block*>(r.scope->getSharedMemory())->mode == 1);
}

BOOST_AUTO_TEST_CASE(wrong_data_index_prints_and_returns_null)
{
    ScopeRig r;
    void* result = reinterpret_cast<void*>(1);
    const std::string out
        = ZarnTest::captureStdout([&] { result = r.scope->getParameterData(Scope::kUpdate); });
    BOOST_TEST(result == nullptr);
    BOOST_TEST(out == "KT_Oscilloscope::getParameterData ( int id ) wrong id!!!|n");
}

BOOST_AUTO_TEST_CASE(pitch_measurement_logs_the_frequency)
{
    ScopeRig r;
    r.set(Scope::kPitchCrossings, 3.f);
    ZarnTest::LogCapture log;
    r.feed(8, sine(48.0, 0.01)); // 1000 Hz
    KT_RTLog::drain();
    const std::string text = log.text();
    const size_t at = text.find("frequency ");
    BOOST_REQUIRE(at != std::string::npos);
    const double measured = std::strtod(text.c_str() + at + 10, nullptr);
    BOOST_TEST(measured == 1000.0, boost::test_tools::tolerance(0.01));
}

BOOST_AUTO_TEST_CASE(non_finite_and_huge_input_keeps_the_state_finite)
{
    ScopeRig r;
    r.set(Scope::kFrequency, 0.f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    r.feed(400, [=](int64_t n) {
        const float v = n % 3 == 0 ? nan : (n % 3 == 1 ? inf : -1e30f);
        return std::make_pair(v, -v);
    });
    BOOST_TEST(std::isfinite(r.state().sum));
    BOOST_TEST(std::isfinite(r.state().columnMax));
    BOOST_TEST(std::isfinite(r.state().columnMin));
    BOOST_TEST(std::isfinite(r.state().lastValue));
    const std::vector<uint8_t> trace = r.read();
    BOOST_TEST(std::all_of(trace.begin(), trace.end(), [](uint8_t x) { return x <= 254; }));
}

BOOST_AUTO_TEST_CASE(the_editor_reads_whole_traces_while_the_render_publishes)
{
    // The render publishes traces whose bytes all carry the trace's number; a torn read would
    // mix numbers.
    ZarnTest::TestAudioMan audioMan;
    Scope scope(&audioMan, "Scope1: Scope1");
    constexpr int kTraces = 20000;
    std::atomic<bool> done { false };
    std::thread writer([&] {
        std::vector<uint8_t> trace(static_cast<size_t>(Scope::kTraceBytes));
        for (int k = 1; k <= kTraces; ++k) {
            std::fill(trace.begin(), trace.end(), uint8_t(k % 251));
            scope.publishTrace(trace.data());
            scope.flagNewData();
        }
        done.store(true);
    });
    std::vector<uint8_t> out(static_cast<size_t>(Scope::kTraceBytes));
    bool whole = true;
    int reads = 0;
    while (!done.load() || reads == 0) {
        if (scope.readTrace(out.data())) {
            ++reads;
            whole = whole
                && std::all_of(out.begin(), out.end(), [&](uint8_t x) { return x == out[0]; });
        }
    }
    writer.join();
    scope.readTrace(out.data());
    BOOST_TEST(whole);
    BOOST_TEST(reads > 0);
    // The last published trace is what the editor ends with.
    BOOST_TEST(int(out[0]) == kTraces % 251);
    BOOST_TEST(int(out[1535]) == kTraces % 251);
}

BOOST_AUTO_TEST_SUITE_END()
