// Every opcode the plug-in answers, with what it answers; out-of-range indices get neutral
// answers.

#include "tests/vst2/VstTestHost.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <climits>
#include <cstring>
#include <string>

namespace bdata = boost::unit_test::data;
using namespace Vst2Test;
using namespace KT_Vst;

namespace {

struct NumberCase {
    const char* what;
    int32_t opcode;
    int32_t index;
    intptr_t value;
    intptr_t expected;
};
std::ostream& operator<<(std::ostream& os, const NumberCase& c)
{
    return os << c.what;
}
const NumberCase kNumbers[] = {
    { "interface version", kEffGetVstVersion, 0, 0, 2400 },
    { "category synth", kEffGetPlugCategory, 0, 0, kPlugCategorySynth },
    { "vendor version", kEffGetVendorVersion, 0, 0, 0x10403 },
    { "tail size: the host's default", kEffGetTailSize, 0, 0, 0 },
    { "identify", kEffIdentify, 0, 0, fourCharacters('N', 'v', 'E', 'f') },
    { "current program", kEffGetProgram, 0, 0, 0 },
    { "editor rectangle without a place for it", kEffEditGetRect, 0, 0, 0 },
    { "editor without a window to open in", kEffEditOpen, 0, 0, 0 },
    { "no bypass of its own", kEffSetBypass, 0, 1, 0 },
    { "MIDI input channels unknown", kEffGetNumMidiInputChannels, 0, 0, 0 },
    { "no input pin", kEffGetInputProperties, 0, 0, 0 },
    { "output pin past the last", kEffGetOutputProperties, 2, 0, 0 },
    { "negative output pin", kEffGetOutputProperties, -1, 0, 0 },
    { "published parameter automatable", kEffCanBeAutomated, 0, 0, 1 },
    { "negative parameter not automatable", kEffCanBeAutomated, -1, 0, 0 },
    { "parameter past the table not automatable", kEffCanBeAutomated, 9999, 0, 0 },
    { "connect output", kEffConnectOutput, 1, 1, 1 },
    { "connect output out of range", kEffConnectOutput, 99, 1, 1 },
    { "unknown opcode", 200, 0, 0, 0 },
    { "negative opcode", -5, 0, 0, 0 },
};

struct TextCase {
    const char* what;
    int32_t opcode;
    int32_t index;
    size_t bytes;
    intptr_t result;
    const char* text;
};
std::ostream& operator<<(std::ostream& os, const TextCase& c)
{
    return os << c.what;
}
const TextCase kTexts[] = {
    { "effect name", kEffGetEffectName, 0, kEffectNameBytes, 1, "Zarn" },
    { "vendor", kEffGetVendorString, 0, kVendorTextBytes, 1, "k-vz" },
    { "product with version", kEffGetProductString, 0, kVendorTextBytes, 1, "Zarn 1.4.3" },
    { "program name", kEffGetProgramName, 0, kProgramNameBytes, 0, "initialize" },
    { "program 0 by index", kEffGetProgramNameIndexed, 0, kProgramNameBytes, 1, "initialize" },
    // A program index the plug-in does not have writes nothing.
    { "program 1 by index", kEffGetProgramNameIndexed, 1, kProgramNameBytes, 0, "\x7f" },
    { "program -1 by index", kEffGetProgramNameIndexed, -1, kProgramNameBytes, 0, "\x7f" },
    { "name past the table", kEffGetParamName, 9999, kProgramNameBytes, 0, "" },
    { "negative name", kEffGetParamName, -1, kProgramNameBytes, 0, "" },
    { "internal name past the table", kEffGetParamName, INT_MAX, kProgramNameBytes, 0, "" },
    { "display past the table", kEffGetParamDisplay, 9999, kProgramNameBytes, 0, "" },
    { "label past the table", kEffGetParamLabel, 9999, kProgramNameBytes, 0, "" },
};

struct CanDoCase {
    const char* text;
    intptr_t answer;
};
std::ostream& operator<<(std::ostream& os, const CanDoCase& c)
{
    return os << '"' << c.text << '"';
}
const CanDoCase kCanDo[] = {
    { "receiveVstEvents", 1 },
    { "receiveVstMidiEvent", 1 },
    { "receiveVstTimeInfo", 1 },
    { "2in2out", 1 },
    { "plugAsChannelInsert", 1 },
    { "plugAsSend", 1 },
    // The NKS extension: the plug-in's own text; the host's text is not the plug-in's to answer.
    { "NKSCallbacks", 1 },
    { "NKSCallback", -1 },
    { "NIMKPIVendorSpecificCallbacks", -1 },
    // Near misses: a longer text, a shorter one, another case, the sending side.
    { "2in2outX", -1 },
    { "2in2ou", -1 },
    { "receivevstevents", -1 },
    { "sendVstEvents", -1 },
    { "sendVstMidiEvent", -1 },
    { "", -1 },
};

} // namespace

BOOST_AUTO_TEST_SUITE(Vst2Dispatcher)

BOOST_DATA_TEST_CASE(numbers, bdata::make(kNumbers), c)
{
    Instance instance;
    BOOST_TEST(instance.dispatch(c.opcode, c.index, c.value) == c.expected);
}

BOOST_DATA_TEST_CASE(texts, bdata::make(kTexts), c)
{
    Instance instance;
    const auto [result, text] = instance.text(c.opcode, c.index, c.bytes);
    BOOST_TEST(result == c.result);
    if (c.text[0] == '\x7f')
        BOOST_TEST(text.substr(0, 1) == "\x7f"); // untouched
    else
        BOOST_TEST(text == c.text);
    BOOST_TEST(text.size() <= c.bytes);
}

BOOST_DATA_TEST_CASE(can_do, bdata::make(kCanDo), c)
{
    Instance instance;
    std::string text = c.text;
    BOOST_TEST(instance.dispatch(kEffCanDo, 0, 0, text.data()) == c.answer);
}

BOOST_AUTO_TEST_CASE(output_pins)
{
    Instance instance;
    for (int32_t pin = 0; pin < 2; ++pin) {
        PinProperties properties;
        std::memset(&properties, 0x7f, sizeof properties);
        BOOST_TEST(instance.dispatch(kEffGetOutputProperties, pin, 0, &properties) == 1);
        BOOST_TEST(std::string(properties.label) == "Zarn-Out" + std::to_string(pin + 1));
        BOOST_TEST(std::string(properties.shortLabel) == "Zarn" + std::to_string(pin + 1));
        BOOST_TEST(properties.flags == (kPinIsActive | kPinIsStereo));
    }
}

BOOST_AUTO_TEST_CASE(program_index_outside_the_programs_is_ignored)
{
    Instance instance;
    instance.dispatch(kEffSetProgram, 0, 5);
    BOOST_TEST(instance.dispatch(kEffGetProgram) == 0);
    instance.dispatch(kEffSetProgram, 0, -1);
    BOOST_TEST(instance.dispatch(kEffGetProgram) == 0);
}

BOOST_AUTO_TEST_CASE(program_name_from_the_host)
{
    Instance instance;
    std::string name = "A rather long program name here"; // 31 characters
    instance.dispatch(kEffSetProgramName, 0, 0, name.data());
    // The host's program-name buffer holds 23 characters and a zero: no more is read of it.
    BOOST_TEST(instance.programName() == name.substr(0, 23));
    std::string shortName = "Bass";
    instance.dispatch(kEffSetProgramName, 0, 0, shortName.data());
    BOOST_TEST(instance.programName() == "Bass");
    BOOST_TEST(host().updateDisplays.load() >= 2);
}

struct ArrangementCase {
    const char* what;
    int32_t offeredChannels;
    int32_t offeredType;
    intptr_t answer;
    int32_t resultChannels;
    int32_t resultType;
};
std::ostream& operator<<(std::ostream& os, const ArrangementCase& c)
{
    return os << c.what;
}
const ArrangementCase kArrangements[] = {
    { "stereo taken", 2, kArrangementStereo, 1, 2, kArrangementStereo },
    { "mono taken", 1, kArrangementMono, 1, 1, kArrangementMono },
    // Wider than the plug-in: it answers with its own two channels, which are stereo.
    { "5.1 refused", 6, kArrangement51, 0, 2, kArrangementStereo },
    { "eight channels refused", 8, kArrangement71Cine, 0, 2, kArrangementStereo },
    { "hostile count refused", INT_MAX, kArrangementUserDefined, 0, 2, kArrangementStereo },
};

BOOST_AUTO_TEST_CASE(speaker_arrangement_of_a_fresh_instance)
{
    Instance instance;
    SpeakerArrangement* input = nullptr;
    SpeakerArrangement* output = nullptr;
    BOOST_TEST(instance.dispatch(kEffGetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&input),
                   &output)
        == 1);
    BOOST_REQUIRE(input != nullptr);
    BOOST_REQUIRE(output != nullptr);
    BOOST_TEST(input->numChannels == 0);
    BOOST_TEST(output->numChannels == 2);
    BOOST_TEST(output->type == kArrangementStereo);
}

BOOST_DATA_TEST_CASE(speaker_arrangements, bdata::make(kArrangements), c)
{
    Instance instance;
    SpeakerArrangement in {};
    in.type = kArrangementEmpty;
    in.numChannels = 0;
    SpeakerArrangement out {};
    out.type = c.offeredType;
    out.numChannels = c.offeredChannels;
    BOOST_TEST(instance.dispatch(kEffSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in), &out)
        == c.answer);
    SpeakerArrangement* input = nullptr;
    SpeakerArrangement* output = nullptr;
    instance.dispatch(kEffGetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&input), &output);
    BOOST_REQUIRE(output != nullptr);
    BOOST_TEST(output->numChannels == c.resultChannels);
    BOOST_TEST(output->type == c.resultType);
    BOOST_TEST(instance.dispatch(kEffSetSpeakerArrangement, 0, 0, &out) == 0); // null input
}

BOOST_AUTO_TEST_SUITE_END()
