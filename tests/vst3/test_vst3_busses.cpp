// Busses and arrangements: what the component declares, and which arrangements a host may ask
// for (the host's usual requests among them).

#include "tests/vst3/Vst3TestHost.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <vector>

namespace bdata = boost::unit_test::data;
using namespace KT_Vst3;
using namespace Vst3Test;

namespace {

struct BusCase {
    MediaType type;
    BusDirection direction;
    int32_t index;
    tresult result;
    const char* name;
    int32_t channels;
    int32_t busType;
};
std::ostream& operator<<(std::ostream& os, const BusCase& c)
{
    return os << c.type << "/" << c.direction << "/" << c.index;
}
const BusCase kBusses[] = {
    { kAudio, kInput, 0, kResultOk, "Audio Input", 2, kMain },
    { kAudio, kOutput, 0, kResultOk, "Audio Output", 2, kMain },
    { kEvent, kInput, 0, kResultOk, "Midi In", 1, kMain },
    { kAudio, kInput, 1, kInvalidArgument, "", 0, 0 },
    { kAudio, kOutput, 1, kInvalidArgument, "", 0, 0 },
    { kAudio, kOutput, -1, kInvalidArgument, "", 0, 0 },
    { kEvent, kOutput, 0, kInvalidArgument, "", 0, 0 },
    { kEvent, kInput, 1, kInvalidArgument, "", 0, 0 },
};

constexpr SpeakerArrangement kSurround = 0x3F;

struct ArrangementCase {
    const char* what;
    std::vector<SpeakerArrangement> inputs;
    std::vector<SpeakerArrangement> outputs;
    tresult result;
};
std::ostream& operator<<(std::ostream& os, const ArrangementCase& c)
{
    return os << c.what;
}
const ArrangementCase kArrangements[] = {
    { "the declared busses", { kArrangementStereo }, { kArrangementStereo }, kResultOk },
    { "stereo out without the input", {}, { kArrangementStereo }, kResultOk },
    { "an empty input", { 0 }, { kArrangementStereo }, kResultOk },
    { "mono in and out", { kArrangementMono }, { kArrangementMono }, kResultOk },
    { "no output", { kArrangementStereo }, {}, kResultFalse },
    { "two outputs", {}, { kArrangementStereo, kArrangementStereo }, kResultFalse },
    { "a side-chain that is not declared", { kArrangementStereo, kArrangementStereo },
        { kArrangementStereo }, kResultFalse },
    { "a wider output", {}, { kSurround }, kResultFalse },
    { "a wider input", { kSurround }, { kArrangementStereo }, kResultFalse },
    { "an empty output", {}, { 0 }, kResultFalse },
};

} // namespace

BOOST_AUTO_TEST_SUITE(Vst3Busses)

BOOST_DATA_TEST_CASE(declared_busses, bdata::make(kBusses), c)
{
    Instance instance;
    IComponent* component = instance.component();
    BOOST_TEST(component->getBusCount(kAudio, kInput) == 1);
    BOOST_TEST(component->getBusCount(kAudio, kOutput) == 1);
    BOOST_TEST(component->getBusCount(kEvent, kInput) == 1);
    BOOST_TEST(component->getBusCount(kEvent, kOutput) == 0);
    BusInfo info {};
    BOOST_TEST(component->getBusInfo(c.type, c.direction, c.index, info) == c.result);
    if (c.result != kResultOk)
        return;
    BOOST_TEST(utf8(info.name) == c.name);
    BOOST_TEST(info.channelCount == c.channels);
    BOOST_TEST(info.busType == c.busType);
    BOOST_TEST(info.mediaType == c.type);
    BOOST_TEST(info.direction == c.direction);
    BOOST_TEST(info.flags == kBusDefaultActive);
    BOOST_TEST(component->activateBus(c.type, c.direction, c.index, 1) == kResultOk);
}

BOOST_DATA_TEST_CASE(bus_arrangements, bdata::make(kArrangements), c)
{
    Instance instance;
    IAudioProcessor* processor = instance.processor();
    std::vector<SpeakerArrangement> inputs = c.inputs;
    std::vector<SpeakerArrangement> outputs = c.outputs;
    BOOST_TEST(processor->setBusArrangements(inputs.data(), int32_t(inputs.size()),
                   outputs.data(), int32_t(outputs.size()))
        == c.result);
    SpeakerArrangement out = 0;
    BOOST_REQUIRE(processor->getBusArrangement(kOutput, 0, out) == kResultOk);
    // A refused request leaves the busses as they were; an accepted one is what they report.
    BOOST_TEST(out == (c.result == kResultOk ? c.outputs[0] : kArrangementStereo));
    BOOST_TEST(processor->getBusArrangement(kOutput, 1, out) == kInvalidArgument);
}

BOOST_AUTO_TEST_CASE(a_mono_output_gets_the_whole_sound_in_its_one_channel)
{
    Instance instance;
    SpeakerArrangement in = kArrangementMono;
    SpeakerArrangement out = kArrangementMono;
    BOOST_REQUIRE(instance.processor()->setBusArrangements(&in, 1, &out, 1) == kResultOk);
    EventList notes;
    notes.noteOn(0, 60);
    std::vector<float> mono(4096, 0.f);
    float* channels[1] = { mono.data() };
    AudioBusBuffers output {};
    output.numChannels = 1;
    output.channelBuffers32 = channels;
    ProcessData data {};
    data.symbolicSampleSize = kSample32;
    data.numOutputs = 1;
    data.outputs = &output;
    double energy = 0.0;
    for (int32_t block = 0; block < 64; ++block) {
        data.numSamples = 64;
        data.inputEvents = block == 0 ? &notes : nullptr;
        BOOST_REQUIRE(instance.processor()->process(data) == kResultOk);
        for (int32_t i = 0; i < 64; ++i)
            energy += double(mono[size_t(i)]) * mono[size_t(i)];
    }
    BOOST_TEST(energy > 1e-3);
}

BOOST_AUTO_TEST_CASE(sample_sizes_and_processing_set_up)
{
    Instance instance;
    IAudioProcessor* processor = instance.processor();
    BOOST_TEST(processor->canProcessSampleSize(kSample32) == kResultTrue);
    BOOST_TEST(processor->canProcessSampleSize(kSample64) == kResultFalse);
    ProcessSetup doubles { kRealtime, kSample64, 512, 48000.0 };
    BOOST_TEST(processor->setupProcessing(doubles) == kResultFalse);
    ProcessSetup badRate { kRealtime, kSample32, 512, 0.0 };
    BOOST_TEST(processor->setupProcessing(badRate) == kResultFalse);
    ProcessSetup rate96 { kRealtime, kSample32, 512, 96000.0 };
    BOOST_TEST(processor->setupProcessing(rate96) == kResultOk);
    BOOST_TEST(processor->getTailSamples() == 0u);
    BOOST_TEST(processor->getLatencySamples() < 4096u);
    BOOST_TEST(instance.component()->setIoMode(0) == kNotImplemented);
}

BOOST_AUTO_TEST_SUITE_END()
