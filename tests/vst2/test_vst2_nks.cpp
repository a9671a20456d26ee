// The NKS extension of the VST2 plug-in through the test host playing an NKS host: the property
// queries with the byte counts hosts pass, the light guide's key values, the key-state reports
// and the controller pages with no editor open, every message on the thread of the host's call,
// and nothing at all for a host that does not announce the extension.

#include "tests/vst2/VstTestHost.h"

#include "KT_VST/KT_VST_base.h"
#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Parameters/KT_ControllerLayoutPage.h"
#include "tests/support/NksPagesJson.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestLog.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace bdata = boost::unit_test::data;
using namespace Vst2Test;

namespace {

// Call classes and messages of the NKS extension.
constexpr int32_t kNksGet = 0x4E49;
constexpr int32_t kNksInfo = 0x4E69;
constexpr int32_t kNksSet = 0x6E69;
constexpr int32_t kNksKeyValue = 0x4B494E14;
constexpr int32_t kNksKeyState = 0x4B494E13;
constexpr int32_t kNksPages = 0x4B490000 | 34;
/** Marks the bytes the plug-in did not write. */
constexpr uint8_t kNksUntouched = 0x7f;

KT_VstAudioMan& nksEngineOf(Instance& instance)
{
    auto* effect = static_cast<KT_VstEffect*>(instance.effect()->object);
    return *static_cast<KT_VST_base*>(effect)->getAudioMan();
}

/** The host index that reaches a parameter: its published index, else its internal one. */
int32_t nksHostIndexOf(const ::ParameterInfo& record)
{
    return (record.flags & KT_PF_Automatable) != 0 && record.hostIndex >= 0
        ? record.hostIndex
        : 10000 + record.ParamID;
}

std::vector<VendorCall> nksMessages(int32_t index)
{
    std::vector<VendorCall> found;
    for (const VendorCall& call : vendorCalls())
        if (call.index == index)
            found.push_back(call);
    return found;
}

/** Every vendor call so far came on the calling (test) thread. */
void nksCheckOnThisThread()
{
    const std::thread::id self = std::this_thread::get_id();
    for (const VendorCall& call : vendorCalls())
        BOOST_TEST((call.thread == self),
            "vendor call " << std::hex << call.index << " on a foreign thread");
}

/**
 * Makes host calls, each after a pause in which the plug-in's 50 ms timer can tick, until `done`
 * holds; false when it did not within a few seconds. `call` is the host call: the idle call
 * (which pumps the timer itself) or any other dispatcher call (the plug-in's own timer thread
 * ticks then).
 */
template <typename Call, typename Done> bool nksCallUntil(Call call, Done done)
{
    for (int32_t round = 0; round < 300; ++round) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        call();
    }
    return done();
}

/** A few more rounds of host calls, for whatever a tick may still hand over. */
template <typename Call> void nksSettle(Call call)
{
    for (int32_t round = 0; round < 5; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        call();
    }
}

/**
 * The plug-in's preferences file with "NKS Auto Map" and "NKS Colour Fit" YES for the instances
 * made in the test; at its end the file holds what it held before, with both NO (the defaults).
 */
struct NksPreferences {
    NksPreferences()
        : path(std::filesystem::path(libraryFolder()) / "Zarn.data" / "Support"
            / "com.k-vz.Zarn.Preferences.txt")
    {
        // The plug-in keeps its support files in the data folder beside the library.
        std::filesystem::create_directories(path.parent_path());
        std::ifstream in(path, std::ios::binary);
        before.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!before.empty() && before.back() != '\n')
            before += '\n';
        write("YES");
    }
    ~NksPreferences() { write("NO"); }
    NksPreferences(const NksPreferences&) = delete;
    NksPreferences& operator=(const NksPreferences&) = delete;

    /** The earlier lines, then the two keys (a later line wins). */
    void write(const char* value) const
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << before;
        for (const char* key : { "NKS Auto Map", "NKS Colour Fit" })
            out << "V_PROPERTY name='Preference' id='0' value='AudioPrefs:" << key << ':' << value
                << "'\n";
    }

    std::filesystem::path path;
    std::string before;
};

// ---- properties ---------------------------------------------------------------------------------

struct NksPropertyCase {
    const char* what;
    int32_t kind;
    int32_t property;
    /** The byte count the host gives; -1: a null pointer with a count of 8. */
    int32_t count;
    /** A get or info: the bytes the plug-in writes (the rest stays untouched); a set: the bytes
     *  the host hands in (exactly `count` of them). */
    std::vector<uint8_t> bytes;
    intptr_t result;
    /** A line the call logs, or one it must not log. */
    const char* logged;
    const char* notLogged;
};

std::ostream& operator<<(std::ostream& os, const NksPropertyCase& c)
{
    return os << c.what;
}

const NksPropertyCase kNksPropertyCases[] = {
    // Gets: the value in its own width, only into room that holds it.
    { "get 12: int32 3", kNksGet, 12, 4, { 3, 0, 0, 0 }, 1, "nks::vse::PROPERTY_GET", nullptr },
    { "get 12 into 16 bytes writes 4", kNksGet, 12, 16, { 3, 0, 0, 0 }, 1, nullptr, nullptr },
    { "get 12 into 3 bytes", kNksGet, 12, 3, {}, 0, nullptr, nullptr },
    { "get 13: view mode int32 0", kNksGet, 13, 4, { 0, 0, 0, 0 }, 1, nullptr, nullptr },
    { "get 28: uint8 1", kNksGet, 28, 1, { 1 }, 1, nullptr, nullptr },
    { "get 28 into no room", kNksGet, 28, 0, {}, 0, nullptr, nullptr },
    { "get 28 without a pointer", kNksGet, 28, -1, {}, 0, nullptr, nullptr },
    { "get 32: int64 1", kNksGet, 32, 8, { 1, 0, 0, 0, 0, 0, 0, 0 }, 1, nullptr, nullptr },
    { "get 32 into 4 bytes", kNksGet, 32, 4, {}, 0, nullptr, nullptr },
    { "get 99", kNksGet, 99, 8, {}, 0, nullptr, nullptr },
    // Infos: {int64 size, uint8 settable}, 9 bytes, in the packed and in the aligned record.
    { "info 32: size 8, settable", kNksInfo, 32, 9, { 8, 0, 0, 0, 0, 0, 0, 0, 1 }, 1,
        "nks::vse::PROPERTY_INFO", nullptr },
    { "info 32 into an aligned record", kNksInfo, 32, 16, { 8, 0, 0, 0, 0, 0, 0, 0, 1 }, 1, nullptr,
        nullptr },
    { "info 12: size 4, fixed", kNksInfo, 12, 16, { 4, 0, 0, 0, 0, 0, 0, 0, 0 }, 1, nullptr,
        nullptr },
    { "info 13: size 4, settable", kNksInfo, 13, 16, { 4, 0, 0, 0, 0, 0, 0, 0, 1 }, 1, nullptr,
        nullptr },
    { "info 28: size 1, fixed", kNksInfo, 28, 16, { 1, 0, 0, 0, 0, 0, 0, 0, 0 }, 1, nullptr,
        nullptr },
    { "info 32 into 8 bytes", kNksInfo, 32, 8, {}, 0, nullptr, nullptr },
    { "info 99", kNksInfo, 99, 16, {}, 0, nullptr, nullptr },
    { "info without a pointer", kNksInfo, 32, -1, {}, 0, nullptr, nullptr },
    // Sets: read no further than the count.
    { "set 13 with 3 bytes", kNksSet, 13, 3, { 2, 0, 0 }, 0, "nks::vse::PROPERTY_SET",
        "Set the plugin to" },
    { "set 13 to 2", kNksSet, 13, 4, { 2, 0, 0, 0 }, 1, "Set the plugin to compact view", nullptr },
    { "set 13 to 1", kNksSet, 13, 4, { 1, 0, 0, 0 }, 1, "Set the plugin to big view", nullptr },
    { "set 13 to 5", kNksSet, 13, 4, { 5, 0, 0, 0 }, 1, "Set the plugin to not embedded view",
        nullptr },
    { "set 32 in 8 bytes", kNksSet, 32, 8, { 2, 0, 0, 0, 0, 0, 0, 0 }, 1,
        "Current nks version of the host is: 2", nullptr },
    { "set 32 in 4 bytes", kNksSet, 32, 4, { 3, 0, 0, 0 }, 1,
        "Current nks version of the host is: 3", nullptr },
    { "set 32 in 2 bytes", kNksSet, 32, 2, { 4, 0 }, 0, nullptr, "Current nks version" },
    { "set 34: assignments changed", kNksSet, 34, 4, { 1, 0, 0, 0 }, 1,
        "nks::vse::CONTROLLER_ASSIGNMENTS_CHANGED 4", nullptr },
    { "set 12 is not settable", kNksSet, 12, 4, { 3, 0, 0, 0 }, 0, nullptr, nullptr },
    { "set without a pointer", kNksSet, 13, -1, {}, 0, nullptr, "Set the plugin to" },
    { "another class", 0x4E4A, 12, 4, {}, 0, nullptr, "nks::vse::PROPERTY" },
};

// ---- light guide --------------------------------------------------------------------------------

struct NksLedCase {
    float led;
    uint8_t level;
};

std::ostream& operator<<(std::ostream& os, const NksLedCase& c)
{
    return os << "LED " << c.led;
}

const NksLedCase kNksLedCases[] = { { 1.f, 15 }, { 0.5f, 7 } };

// ---- controller pages ---------------------------------------------------------------------------

/** Runs the separate reader on the bytes; its output ("ok" or the first fault). */
std::string nksCheckPages(const std::string& payload, const std::string& expected)
{
#ifndef ZARN_PYTHON_MSGPACK
    return "no python3 with the msgpack package was found when the build was configured";
#else
    const std::filesystem::path folder = std::filesystem::path(ZarnTest::home()) / "nks-pages";
    std::filesystem::create_directories(folder);
    const std::filesystem::path bytes = folder / "pages.msgpack";
    const std::filesystem::path description = folder / "expected.json";
    std::ofstream(bytes, std::ios::binary) << payload;
    std::ofstream(description) << expected;
    return ZarnTest::runProgram({ ZARN_PYTHON_MSGPACK, ZARN_NKS_PAGES_CHECK_SCRIPT, bytes.string(),
                                    description.string() })
        .output;
#endif
}

} // namespace

BOOST_AUTO_TEST_SUITE(Vst2Nks)

BOOST_DATA_TEST_CASE(
    properties_answer_only_into_room_that_holds_them, bdata::make(kNksPropertyCases), c)
{
    Instance instance;
    const size_t logged = pluginLogText().size();
    const int32_t index = int32_t((uint32_t(c.kind) << 16) | uint32_t(c.property));
    const bool noPointer = c.count < 0;
    const intptr_t count = noPointer ? 8 : c.count;
    if (c.kind == kNksSet) {
        // Exactly the bytes given: a read past them is the sanitizer's to find; none is written.
        std::unique_ptr<uint8_t[]> data(new uint8_t[std::max<size_t>(c.bytes.size(), 1)]);
        if (!c.bytes.empty())
            std::memcpy(data.get(), c.bytes.data(), c.bytes.size());
        const intptr_t result = instance.dispatch(
            KT_Vst::kEffVendorSpecific, index, count, noPointer ? nullptr : data.get());
        BOOST_TEST(result == c.result);
        BOOST_TEST((c.bytes.empty() || std::memcmp(data.get(), c.bytes.data(), c.bytes.size()) == 0));
    } else {
        std::vector<uint8_t> room(24, kNksUntouched);
        const intptr_t result = instance.dispatch(
            KT_Vst::kEffVendorSpecific, index, count, noPointer ? nullptr : room.data());
        BOOST_TEST(result == c.result);
        std::vector<uint8_t> expected(24, kNksUntouched);
        std::copy(c.bytes.begin(), c.bytes.end(), expected.begin());
        BOOST_TEST(room == expected, boost::test_tools::per_element());
    }
    const std::string log = pluginLogText().substr(logged);
    if (c.logged != nullptr)
        BOOST_TEST(log.find(c.logged) != std::string::npos, c.logged);
    if (c.notLogged != nullptr)
        BOOST_TEST(log.find(c.notLogged) == std::string::npos, c.notLogged);
}

BOOST_AUTO_TEST_CASE(two_keys_pressed_and_one_released_send_three_key_states)
{
    Instance instance { NksHost {} };
    // No idle calls: the plug-in's own timer thread ticks, and a plain host call on this thread
    // hands the key states over.
    const auto call = [&] { instance.dispatch(KT_Vst::kEffGetVstVersion); };
    std::vector<float> left, right;
    instance.send({ { 0x90, 60, 100, 0 }, { 0x90, 64, 90, 0 } });
    instance.render(64, left, right);
    BOOST_REQUIRE(nksCallUntil(call, [] { return nksMessages(kNksKeyState).size() >= 2; }));
    instance.send({ { 0x80, 60, 0, 0 } });
    instance.render(64, left, right);
    BOOST_REQUIRE(nksCallUntil(call, [] { return nksMessages(kNksKeyState).size() >= 3; }));
    nksSettle(call);

    const std::vector<VendorCall> states = nksMessages(kNksKeyState);
    std::vector<std::string> got;
    for (const VendorCall& state : states) {
        BOOST_TEST(state.value == 2);
        got.push_back(state.bytes);
    }
    const std::vector<std::string> expected
        = { std::string("\x3c\x7f", 2), std::string("\x40\x7f", 2), std::string("\x3c\x00", 2) };
    BOOST_TEST(got == expected, boost::test_tools::per_element());
    nksCheckOnThisThread();
}

BOOST_DATA_TEST_CASE(the_light_guide_value_goes_to_every_key, bdata::make(kNksLedCases), c)
{
    NksPreferences preferences;
    Instance instance { NksHost {} };
    KT_VstAudioMan& engine = nksEngineOf(instance);
    BOOST_REQUIRE(engine.isNksColourFit());
    const ::ParameterInfo* led = engine.findParameter("PCore", "LED");
    BOOST_REQUIRE(led != nullptr);
    instance.set(nksHostIndexOf(*led), c.led);
    const auto call = [&] { instance.dispatch(KT_Vst::kEffIdle); };
    BOOST_REQUIRE(nksCallUntil(call, [] { return nksMessages(kNksKeyValue).size() >= 128; }));
    nksSettle(call);

    const std::vector<VendorCall> values = nksMessages(kNksKeyValue);
    BOOST_REQUIRE(values.size() == 128u);
    for (size_t key = 0; key < values.size(); ++key) {
        BOOST_TEST(values[key].value == 2);
        const std::string expected { char(key), char(c.level) };
        BOOST_TEST(values[key].bytes == expected, "key " << key);
    }
    nksCheckOnThisThread();
}

BOOST_AUTO_TEST_CASE(a_page_shaping_change_sends_the_pages_with_no_editor_open)
{
    NksPreferences preferences;
    const size_t logged = pluginLogText().size();
    Instance instance { NksHost {} };
    KT_VstAudioMan& engine = nksEngineOf(instance);
    BOOST_REQUIRE(engine.isNksAutoMap());
    const auto call = [&] { instance.dispatch(KT_Vst::kEffIdle); };
    // The first tick sends the pages once (the light guide's parameter was looked up).
    BOOST_REQUIRE(nksCallUntil(call, [] { return !nksMessages(kNksPages).empty(); }));
    nksSettle(call);
    const size_t before = nksMessages(kNksPages).size();

    const ::ParameterInfo* model = engine.findParameter("ENV1", "Model");
    BOOST_REQUIRE(model != nullptr);
    const float value = engine.getParameterValue(model->ParamID, false);
    instance.set(nksHostIndexOf(*model), value == model->minValue ? 1.f : 0.f);
    BOOST_REQUIRE(engine.getParameterValue(model->ParamID, false) != value);
    BOOST_REQUIRE(nksCallUntil(call, [&] { return nksMessages(kNksPages).size() > before; }));

    const VendorCall pages = nksMessages(kNksPages).back();
    BOOST_TEST(pages.value == intptr_t(pages.bytes.size()));
    int32_t pageCount = 0;
    int32_t unsetCount = 0;
    const std::string slots = NksPagesJson::expectedPages(engine, pageCount, unsetCount);
    BOOST_TEST(pageCount > 0);
    const std::string expected
        = "{\"pages\": " + std::to_string(pageCount) + ", \"slots\": " + slots + "}";
    BOOST_TEST(nksCheckPages(pages.bytes, expected) == "ok\n");
    BOOST_TEST(pluginLogText().find("KT_VST_Editor::open", logged) == std::string::npos);
    nksCheckOnThisThread();
}

BOOST_AUTO_TEST_CASE(a_host_without_the_extension_gets_no_vendor_call)
{
    NksPreferences preferences;
    Instance instance;
    KT_VstAudioMan& engine = nksEngineOf(instance);
    const ::ParameterInfo* led = engine.findParameter("PCore", "LED");
    const ::ParameterInfo* model = engine.findParameter("ENV1", "Model");
    BOOST_REQUIRE(led != nullptr);
    BOOST_REQUIRE(model != nullptr);
    const int32_t modelEntry = Zarn_AudioMan::kWatchEnv1Model;
    BOOST_REQUIRE(engine.getWatchedParameter(modelEntry) == model->ParamID);

    // Every kind of news: the light guide, a page-shaping parameter and a key.
    instance.set(nksHostIndexOf(*led), 1.f);
    const float value = engine.getParameterValue(model->ParamID, false);
    instance.set(nksHostIndexOf(*model), value == model->minValue ? 1.f : 0.f);
    const float changed = engine.getParameterValue(model->ParamID, false);
    std::vector<float> left, right;
    instance.send({ { 0x90, 60, 100, 0 } });
    instance.render(64, left, right);
    const auto call = [&] { instance.dispatch(KT_Vst::kEffIdle); };
    // The timer took all of it in, and the plug-in asked the host more than once.
    BOOST_REQUIRE(nksCallUntil(call, [&] {
        return engine.getLedValue() == 1.f && engine.getWatchedValue(modelEntry) == changed
            && host().nksQueries >= 3;
    }));
    nksSettle(call);
    BOOST_TEST(vendorCalls().empty());
}

BOOST_AUTO_TEST_SUITE_END()
