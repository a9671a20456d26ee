// The state stream: a round trip through a fresh instance, streams that restore nothing or are
// refused, a stream delivered in pieces, and the preset name the host's preset path gives.

#include "tests/vst3/Vst3TestHost.h"

#include "KT_VST3/KT_Vst3StateStream.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <random>
#include <string>

namespace bdata = boost::unit_test::data;
using namespace KT_Vst3;
using namespace Vst3Test;

namespace {

/** A state with a few values away from the initial patch. */
std::string changedState()
{
    Instance instance;
    instance.controller()->setParamNormalized(0, 0.3);
    instance.controller()->setParamNormalized(14, 0.75);
    instance.controller()->setParamNormalized(96, 0.2);
    return instance.state();
}

std::string randomBytes(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = char(random() & 0xff);
    return bytes;
}

/** The program name line of a state stream. */
std::string headerOf(const std::string& stream)
{
    const size_t end = stream.find('\n', 4);
    return stream.substr(4, end == std::string::npos ? std::string::npos : end - 4);
}

/** A stream that restores nothing, built in the test from a good state's text. */
struct BadCase {
    const char* what;
    std::string (*bytes)(const std::string& text);
    tresult result;
};
std::ostream& operator<<(std::ostream& os, const BadCase& c)
{
    return os << c.what;
}
const BadCase kBadStreams[] = {
    { "four bytes holding 0", [](const std::string&) { return framed("", 0); }, kResultOk },
    { "eight bytes of text", [](const std::string&) { return framed("#pgm=abc"); }, kResultOk },
    { "no bytes", [](const std::string&) { return std::string(); }, kResultFalse },
    { "a count cut short", [](const std::string&) { return std::string(3, '\x10'); }, kResultFalse },
    { "shorter than its count",
        [](const std::string& text) { return framed(text.substr(0, 200), int32_t(text.size())); },
        kResultFalse },
    { "a negative count", [](const std::string& text) { return framed(text, -5); }, kResultFalse },
    { "an absurd count", [](const std::string& text) { return framed(text, 0x7fffffff); },
        kResultFalse },
    { "random bytes", [](const std::string&) { return randomBytes(3000, 7); }, kResultFalse },
    { "random text in a frame", [](const std::string&) { return framed(randomBytes(3000, 11)); },
        kResultOk },
    { "a header and random text",
        [](const std::string&) { return framed("#pgm=Noise\n" + randomBytes(2000, 13)); },
        kResultOk },
};

struct PathCase {
    const char* path;
    const char* name;
};
std::ostream& operator<<(std::ostream& os, const PathCase& c)
{
    return os << c.path;
}
const PathCase kPaths[] = {
    { "/home/me/VST3 Presets/k-vz/Zarn/Bright Lead.vstpreset", "Bright Lead" },
    { "C:\\Presets\\Pad.fxb", "Pad" },
    { "/presets/Bass.fxp", "Bass" },
    { "/presets/Keys.vzp", "Keys" },
    { "/presets/Pad.txt", "Pad.txt" },
    { "Plain", "Plain" },
};

} // namespace

BOOST_AUTO_TEST_SUITE(Vst3State)

BOOST_AUTO_TEST_CASE(a_state_restores_byte_for_byte_in_a_fresh_instance)
{
    const std::string saved = changedState();
    BOOST_TEST(saved.substr(4, 5) == "#pgm=");
    Instance fresh;
    BOOST_TEST(fresh.state() != saved);
    BOOST_REQUIRE(fresh.setState(saved) == kResultOk);
    BOOST_TEST(fresh.state() == saved);
    BOOST_TEST(fresh.controllerState() == saved);
    BOOST_TEST(fresh.controller()->getParamNormalized(0) == 0.3, boost::test_tools::tolerance(1e-6));
}

BOOST_AUTO_TEST_CASE(the_controller_state_is_the_component_state)
{
    const std::string saved = changedState();
    Instance fresh;
    MemoryStream stream(saved);
    BOOST_REQUIRE(fresh.controller()->setState(&stream) == kResultOk);
    BOOST_TEST(fresh.controllerState() == saved);
    MemoryStream ignored(framed("anything at all"));
    BOOST_TEST(fresh.controller()->setComponentState(&ignored) == kResultOk);
    BOOST_TEST(fresh.state() == saved);
}

BOOST_AUTO_TEST_CASE(the_initial_state_names_the_initial_patch)
{
    Instance instance;
    BOOST_TEST(headerOf(instance.state()) == "#pgm=initialize");
}

BOOST_AUTO_TEST_CASE(a_stream_in_small_pieces_restores_too)
{
    const std::string saved = changedState();
    Instance fresh;
    MemoryStream stream(saved);
    stream.readPiece = 7;
    BOOST_REQUIRE(fresh.component()->setState(&stream) == kResultOk);
    BOOST_TEST(fresh.state() == saved);
}

BOOST_DATA_TEST_CASE(streams_that_restore_nothing_change_nothing, bdata::make(kBadStreams), c)
{
    const std::string text = changedState().substr(4);
    Instance instance;
    instance.controller()->setParamNormalized(0, 0.3);
    const std::string before = instance.state();
    BOOST_TEST(instance.setState(c.bytes(text)) == c.result);
    BOOST_TEST(instance.state() == before);
}

BOOST_DATA_TEST_CASE(the_preset_path_names_the_preset, bdata::make(kPaths), c)
{
    const std::string saved = changedState();
    Instance fresh;
    AttributeList attributes;
    attributes.set("FilePathString", c.path);
    BOOST_REQUIRE(fresh.setState(saved, &attributes) == kResultOk);
    BOOST_TEST(headerOf(fresh.state()) == std::string("#pgm=") + c.name);
}

BOOST_AUTO_TEST_CASE(a_project_state_marks_the_instance)
{
    const std::string saved = changedState();
    Instance fresh;
    AttributeList attributes;
    attributes.set("StateType", "Project");
    BOOST_REQUIRE(fresh.setState(saved, &attributes) == kResultOk);
    BOOST_TEST(pluginLogText().find("Not StateType::kProject") == std::string::npos);
}

BOOST_AUTO_TEST_CASE(the_program_name_stays_inside_the_text)
{
    char name[29];
    const std::string text = "#pgm=Warm Pad\nrest";
    BOOST_TEST(KT_Vst3State::programName(text.data(), text.size(), name, sizeof name));
    BOOST_TEST(std::string(name) == "Warm Pad");
    // Only the first 9 bytes are the text's: the name ends with them.
    BOOST_TEST(KT_Vst3State::programName(text.data(), 9, name, sizeof name));
    BOOST_TEST(std::string(name) == "Warm");
    const std::string longName = "#pgm=" + std::string(100, 'x');
    BOOST_TEST(KT_Vst3State::programName(longName.data(), longName.size(), name, sizeof name));
    BOOST_TEST(std::string(name) == std::string(28, 'x'));
    BOOST_TEST(!KT_Vst3State::programName(text.data(), 4, name, sizeof name));
    BOOST_TEST(!KT_Vst3State::programName("#KT=x", 5, name, sizeof name));
}

BOOST_AUTO_TEST_SUITE_END()
