// The audio manager's host link: plug-in identity and channel values, the exported product
// name, host name and API, render mode, the option table (base-latency switch, parameter
// listing, controller smoothing), preferences that drive options and the preset file name.

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_InstanceRecs.h"
#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/AudioMan/KT_RenderEntry.h"
#include "KantilFrame/AudioMan/KT_StateExchange.h"
#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Objects/KT_PluginDefinition.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/Base/KT_TimerService.h"
#include "tests/framework/EngageTestProduct.h"
#include "tests/support/TestLog.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <climits>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace bdata = boost::unit_test::data;
using EngageTest::TestProduct;

namespace {

struct HostLinkFixture {
    HostLinkFixture()
    {
        KT_TimerService::get().setBackgroundThreadAllowed(false);
        KT_InstanceRecs::releaseUnusedForTesting();
    }
    ~HostLinkFixture() { KT_InstanceRecs::releaseUnusedForTesting(); }
};

/** An object of the instance's host that records the message codes it receives. */
class HostLinkProbe : public KT_Object {
public:
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override
    {
        codes.push_back(code);
        arguments.push_back(argument);
        KT_Object::receiveMessage(sender, code, argument, pointer);
    }
    int32_t count(int32_t code) const
    {
        return int32_t(std::count(codes.begin(), codes.end(), code));
    }
    std::vector<int32_t> codes;
    std::vector<int32_t> arguments;
};

/** The test product with its oscillator volume offered to the host. */
class PublishingProduct : public TestProduct {
public:
    void setupParameters() override { parameterAccess().makeAutomatable("OSC1", "Vol", 1); }
};

/** An engaged test product with a message probe on its object host. */
struct EngagedProduct : HostLinkFixture {
    EngagedProduct()
    {
        product.engage();
        product.hostCalls.clear();
        probe.setHost(product.getHost());
    }
    ~EngagedProduct() { probe.setHost(nullptr); }
    /** One timer tick, as the 50 ms timer gives it. */
    void tick() { KT_TimerService::get().tick(product.getTimerID()); }
    PublishingProduct product;
    HostLinkProbe probe;
};

/** The text stored in "PCore" "PFile", read from its storage (no stripping on the way back). */
std::string storedFileName(KT_AudioMan& audioMan)
{
    const ParameterInfo* info = audioMan.findParameter("PCore", "PFile");
    BOOST_REQUIRE(info != nullptr);
    const char* stored = static_cast<const char*>(audioMan.getParameterDataPointer(info->ParamID));
    BOOST_REQUIRE(stored != nullptr);
    return std::string(stored, strnlen(stored, size_t(info->maxValue)));
}

struct FileNameCase {
    const char* given;
    const char* stored;
};

std::ostream& operator<<(std::ostream& out, const FileNameCase& c)
{
    return out << '"' << c.given << "\" -> \"" << c.stored << '"';
}

const FileNameCase kFileNameCases[] = {
    { "Bass 1.vzp", "Bass 1" },
    { "Bass 1.txt", "Bass 1.txt" },
    { "Pad.aupreset", "Pad" },
    { "Pad.vstpreset", "Pad" },
    { "Pad.fxp", "Pad" },
    { "Pad.fxb", "Pad" },
    { "Pad.nksf", "Pad" },
    { "Pad.VZP", "Pad.VZP" },
    { "Pad.vzpx", "Pad.vzpx" },
    { "a.vzp.txt", "a.vzp.txt" },
    { "a.txt.vzp", "a.txt" },
    { "no extension", "no extension" },
    { ".vzp", "" },
};

struct OptionCase {
    int32_t index;
    int32_t value;
};

std::ostream& operator<<(std::ostream& out, const OptionCase& c)
{
    return out << "option " << c.index << " = " << c.value;
}

// Options without side effects are stored and read back; out-of-table indices store nothing.
const OptionCase kStoredOptions[] = { { 0, 7 }, { 3, -2 }, { 5, 1 }, { 6, 12345 }, { 9, 3 } };

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

} // namespace

BOOST_FIXTURE_TEST_SUITE(HostLinkIdentity, HostLinkFixture)

BOOST_AUTO_TEST_CASE(set_plugin_id_takes_the_channel_values_of_the_definition)
{
    // The product's own row: stereo, no inputs, multi-channel mode 1 (stereo render paths).
    KT_AudioMan zarn(nullptr, 10, 0);
    BOOST_CHECK_EQUAL(zarn.setPluginID(int32_t(KT_fourCC("ZaRn"))), 0);
    BOOST_CHECK_EQUAL(zarn.getPluginID(), int32_t(KT_fourCC("ZaRn")));
    BOOST_CHECK_EQUAL(zarn.getNumChannels(), 2);
    BOOST_CHECK_EQUAL(zarn.getNumInputs(), 0);
    BOOST_CHECK_EQUAL(zarn.getMultiChannelMode(), 1);

    // A row with other values: the instance follows that row, not a default.
    TestProduct fx(EngageTest::kEffectID, "EngageFx");
    BOOST_CHECK_EQUAL(fx.getNumChannels(), 8);
    BOOST_CHECK_EQUAL(fx.getNumInputs(), 2);
    BOOST_CHECK_EQUAL(fx.getMultiChannelMode(), 0);
}

BOOST_AUTO_TEST_CASE(two_instances_of_one_id_share_one_record)
{
    KT_AudioMan first(nullptr, 10, 0);
    KT_AudioMan second(nullptr, 10, 0);
    first.setPluginID(int32_t(KT_fourCC("ZaRn")));
    second.setPluginID(int32_t(KT_fourCC("ZaRn")));
    BOOST_CHECK(first.getInstanceRecord() == second.getInstanceRecord());
    BOOST_CHECK_EQUAL(KT_InstanceRecs::getInstanceCount(KT_fourCC("ZaRn")), 2);
}

BOOST_AUTO_TEST_CASE(get_plug_name_names_the_product_row)
{
    ZarnTest::LogCapture log;
    const char* name = getPlugName(0);
    BOOST_REQUIRE(name != nullptr);
    BOOST_CHECK_EQUAL(std::string(name), "Zarn");
    BOOST_CHECK(log.contains("getPlugName 0"));

    // A row added later is found at its index; the first empty row behind it answers null.
    EngageTest::registerDefinitions();
    int32_t added = -1;
    int32_t firstEmpty = -1;
    for (int32_t i = 0; i < kMaxPluginDefinitions; ++i) {
        const KT_PluginDefinition* row = KT_pluginDefinitionAt(i);
        BOOST_REQUIRE(row != nullptr);
        if (row->pluginID == EngageTest::kProductID)
            added = i;
        if (row->pluginID == 0 && firstEmpty < 0)
            firstEmpty = i;
    }
    BOOST_REQUIRE(added > 0);
    BOOST_CHECK_EQUAL(std::string(getPlugName(added)), "EngageTest");
    if (firstEmpty >= 0)
        BOOST_CHECK(getPlugName(firstEmpty) == nullptr);
}

BOOST_DATA_TEST_CASE(get_plug_name_refuses_indices_outside_the_table,
    bdata::make({ -1, 32, 33, 1000, INT_MIN, INT_MAX }), index)
{
    ZarnTest::LogCapture log;
    BOOST_CHECK(getPlugName(index) == nullptr);
    BOOST_CHECK(log.contains("getPlugName " + std::to_string(index)));
    BOOST_CHECK(KT_pluginDefinitionAt(index) == nullptr);
}

BOOST_AUTO_TEST_CASE(host_name_and_api_are_kept_within_their_buffers)
{
    KT_AudioMan audioMan(nullptr, 10, 0);
    const std::string longName(300, 'h');
    audioMan.setHostName(longName.c_str());
    BOOST_CHECK_EQUAL(std::string(audioMan.getHostName()), longName.substr(0, 127));

    ZarnTest::LogCapture log;
    audioMan.setPluginAPI("VST3");
    BOOST_CHECK(log.contains("API 'VST3'"));
    BOOST_CHECK_EQUAL(std::string(audioMan.getPluginAPI()), "VST3");
    audioMan.setPluginAPI(longName.c_str());
    BOOST_CHECK_EQUAL(std::string(audioMan.getPluginAPI()).size(), 127u);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_FIXTURE_TEST_SUITE(HostLinkModesAndOptions, EngagedProduct)

BOOST_AUTO_TEST_CASE(render_mode_announces_only_a_change)
{
    {
        ZarnTest::LogCapture log;
        product.renderEntry().setRenderMode(1);
        KT_RTLog::drain();
        BOOST_CHECK(log.contains("KT_Message_RenderModeChanged! 1"));
    }
    BOOST_CHECK_EQUAL(product.renderEntry().getRenderMode(), 1);
    BOOST_CHECK_EQUAL(probe.count(102), 1);
    BOOST_CHECK_EQUAL(probe.arguments.back(), 1);

    ZarnTest::LogCapture log;
    product.renderEntry().setRenderMode(1);
    KT_RTLog::drain();
    BOOST_CHECK(!log.contains("KT_Message_RenderModeChanged!"));
    BOOST_CHECK_EQUAL(probe.count(102), 1);
    product.renderEntry().setRenderMode(0);
    BOOST_CHECK_EQUAL(probe.count(102), 2);
    BOOST_CHECK_EQUAL(probe.arguments.back(), 0);
}

BOOST_DATA_TEST_CASE(plain_options_are_stored_and_read_back, bdata::make(kStoredOptions), c)
{
    BOOST_CHECK_EQUAL(product.setOption(c.index, c.value), c.index);
    BOOST_CHECK_EQUAL(product.getOption(c.index), c.value);
    BOOST_CHECK_EQUAL(product.getPluginInfo()->latency, product.getOption(1) != 0 ? 16 : 0);
}

BOOST_DATA_TEST_CASE(options_outside_the_table_change_nothing, bdata::make({ -1, 16, 99 }), index)
{
    const int32_t before = product.getOption(1);
    BOOST_CHECK_EQUAL(product.setOption(index, 1), index);
    BOOST_CHECK_EQUAL(product.getOption(index), 0);
    BOOST_CHECK_EQUAL(product.getOption(1), before);
}

BOOST_AUTO_TEST_CASE(the_base_latency_option_adds_16_frames_and_is_reported)
{
    product.setOption(1, 0);
    tick();
    product.hostCalls.clear();

    // A latency of 0: switching the buffer on makes it 16, told at the next report point.
    product.setOption(1, 1);
    BOOST_CHECK_EQUAL(product.getPluginInfo()->latency, 16);
    BOOST_CHECK(product.hostCalls.empty());
    tick();
    BOOST_CHECK((product.hostCalls == std::vector<std::pair<int32_t, int32_t>> { { 3, 16 } }));

    product.renderEntry().setLatencySamples(40);
    product.setOption(1, 0);
    BOOST_CHECK_EQUAL(product.getPluginInfo()->latency, 40);
    tick();
    BOOST_CHECK((product.hostCalls.back() == std::pair<int32_t, int32_t> { 3, 40 }));
}

BOOST_AUTO_TEST_CASE(the_base_latency_preference_acts_like_the_option)
{
    product.setPreference("BaseLatencyBuffer16", "NO");
    BOOST_CHECK_EQUAL(product.getOption(1), 0);
    BOOST_CHECK_EQUAL(product.getPluginInfo()->latency, 0);
    product.setPreference("BaseLatencyBuffer16", "YES");
    BOOST_CHECK_EQUAL(product.getOption(1), 1);
    BOOST_CHECK_EQUAL(product.getPluginInfo()->latency, 16);

    ZarnTest::LogCapture log;
    product.setPreference("BaseLatencyBuffer16", "MAYBE");
    BOOST_CHECK(log.contains("KT_AudioMan::setPreference called but didn't find matching "
                             "preference value for \"MAYBE\""));
    BOOST_CHECK(log.contains("KT_AudioMan setPreference called but didn't find matching "
                             "preference for \"BaseLatencyBuffer16\""));
    BOOST_CHECK_EQUAL(product.getOption(1), 1);
}

BOOST_AUTO_TEST_CASE(the_smoothing_option_reaches_the_render_record)
{
    for (int32_t mode : { 0, 2, 1 }) {
        product.setOption(4, mode);
        BOOST_CHECK_EQUAL(product.getIORecord()->mControllerSmoothing, mode);
    }
}

BOOST_AUTO_TEST_CASE(option_2_prints_every_published_parameter)
{
    const int32_t n = product.getNumParameters(true);
    BOOST_REQUIRE(n > 0);
    ZarnTest::LogCapture log;
    const std::string out = ZarnTest::captureStdout([&] { product.setOption(2, 1); });
    const std::vector<std::string> printed = lines(out);
    BOOST_REQUIRE_EQUAL(printed.size(), size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        const ParameterInfo* info = product.getParameterInfo(i, true);
        BOOST_REQUIRE(info != nullptr);
        // Each line names its published position, the parameter and its module both ways.
        const std::string line = printed[size_t(i)];
        BOOST_CHECK_EQUAL(line.substr(0, line.find(':')), std::to_string(i));
        BOOST_CHECK(
            line.find(std::string(":") + info->shortName + ":\"" + info->longName + "\"\t\t//")
            != std::string::npos);
        BOOST_CHECK(line.size() > std::strlen(info->longName)
            && line.compare(line.size() - std::strlen(info->longName) - 2, std::string::npos,
                   std::string("->") + info->longName)
                == 0);
        const bool wrong = info->ParamID != i;
        BOOST_CHECK_EQUAL(
            log.contains("WRONG! " + std::to_string(info->ParamID) + " != " + std::to_string(i)),
            wrong);
    }
    // A module parameter in full: position, module short name and module full name.
    const ParameterInfo* vol = product.findParameter("OSC1", "Vol");
    BOOST_REQUIRE(vol != nullptr);
    const int32_t position = product.parameterAccess().getParameterModuleIndex(vol->ParamID);
    BOOST_REQUIRE(position >= 0 && position < n);
    BOOST_CHECK_EQUAL(printed[size_t(position)],
        std::to_string(position) + ": OSC1:Vol:\"Volume\"\t\t//OSC1: Oscillator->Volume");
}

BOOST_DATA_TEST_CASE(the_preset_file_name_loses_a_known_extension, bdata::make(kFileNameCases), c)
{
    product.stateExchange().setPresetFileName(c.given);
    BOOST_CHECK_EQUAL(storedFileName(product), c.stored);
}

BOOST_AUTO_TEST_CASE(a_long_preset_file_name_is_cut_to_the_parameter)
{
    const ParameterInfo* info = product.findParameter("PCore", "PFile");
    BOOST_REQUIRE(info != nullptr);
    const size_t capacity = size_t(info->maxValue);
    BOOST_REQUIRE(capacity > 2);

    // Far longer than the parameter and than the working buffer.
    const std::string longName(1000, 'n');
    product.stateExchange().setPresetFileName((longName + ".vzp").c_str());
    BOOST_CHECK_EQUAL(storedFileName(product), longName.substr(0, capacity - 1));

    // The cut never splits a UTF-8 character: a two-byte character across the limit goes.
    const std::string prefix(capacity - 2, 'a');
    product.stateExchange().setPresetFileName((prefix + "\xc3\xa9" + ".vzp").c_str());
    BOOST_CHECK_EQUAL(storedFileName(product), prefix);

    product.stateExchange().setPresetFileName(nullptr);
    BOOST_CHECK_EQUAL(storedFileName(product), "");
}

BOOST_AUTO_TEST_SUITE_END()
