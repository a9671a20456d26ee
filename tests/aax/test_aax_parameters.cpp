// The AAX effect's host parameters: the master bypass first, one host parameter per published
// engine parameter with its ID, taper and steps, host automation reaching the right engine
// parameter (IDs in either case, malformed IDs refused), the engine's changes reaching the host
// (from the host's thread at once, from another thread at the next host call), the bypass
// packet, the latency report and the algorithm's private data.

#include "tests/aax/AaxFakeHost.h"
#include "tests/support/TestLog.h"

#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/AudioMan/KT_RenderEntry.h"
#include "KantilFrame/Objects/KT_ModuleRecords.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "ObjectLibrary/KT_SampleDelay.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstring>
#include <ostream>
#include <thread>

namespace bdata = boost::unit_test::data;
using namespace KT_Aax;
using AaxFakeHost::Instance;

namespace {

/** A view interface that records what the effect tells it. */
class AaxParamsRecordingView : public KT_View_Interface {
public:
    void* getWindowHandle() override { return nullptr; }
    void nativePresetChanged(const char*) override { }
    void setStateInfo(const char*, int32_t, const char*) override { }
    std::vector<uint8_t> getFxpProgram() override { return {}; }
    void setParameterFromEngine(int32_t index, const void* value, bool published) override
    {
        float v = 0.f;
        std::memcpy(&v, value, sizeof v);
        changes.push_back({ index, v, published });
    }
    void presentPresetChanged() override { ++presetChanges; }

    struct Change {
        int32_t index;
        float value;
        bool published;
    };
    std::vector<Change> changes;
    int32_t presetChanges = 0;
};

void aaxParamsRegister(KT_AAX_Parameters& effect, KT_View_Interface* view)
{
    BOOST_REQUIRE(
        effect.SetCustomData(KT_AaxCustomData::kViewInterface, sizeof view, &view) == kSuccess);
}

/** The first published index whose record has the type (and a range), or -1. */
int32_t aaxParamsFirstOfType(Zarn_AudioMan& audioMan, int32_t type)
{
    for (int32_t p = 0; p < audioMan.getNumParameters(true); ++p) {
        const ParameterInfo* record = audioMan.getParameterInfo(p, true);
        if (record != nullptr && record->type == type && record->maxValue > record->minValue)
            return p;
    }
    return -1;
}

/** Every published engine value, to see that a refused call changed none. */
std::vector<float> aaxParamsEngineValues(Zarn_AudioMan& audioMan)
{
    std::vector<float> values;
    for (int32_t p = 0; p < audioMan.getNumParameters(true); ++p)
        values.push_back(audioMan.getParameterValue(p, true));
    return values;
}

/** Where the meter product publishes a meter. */
constexpr int32_t kAaxParamsMeterAt = 5;

/** The instrument with a meter among its published parameters (as a product may publish one). */
class AaxParamsMeterProduct : public Zarn_AudioMan {
public:
    using Zarn_AudioMan::Zarn_AudioMan;
    void loadPreferences() override
    {
        Zarn_AudioMan::loadPreferences();
        if (ParameterInfo* record = getParameterInfo(kAaxParamsMeterAt, true))
            record->type = KT_PARAM_METER;
    }
};

class AaxParamsMeterEffect : public KT_AAX_Parameters {
public:
    AaxParamsMeterEffect()
        : KT_AAX_Parameters(0)
    {
    }

protected:
    std::unique_ptr<Zarn_AudioMan> createAudioMan(uint32_t pluginCode) override
    {
        return std::make_unique<AaxParamsMeterProduct>(int32_t(pluginCode));
    }
};

/** The instrument whose description asks for module names before parameter names. */
class AaxParamsPrefixProduct : public Zarn_AudioMan {
public:
    explicit AaxParamsPrefixProduct(int32_t code)
        : Zarn_AudioMan(code)
    {
        getPluginInfo()->mModulePrefix = true;
    }
};

class AaxParamsPrefixEffect : public KT_AAX_Parameters {
public:
    AaxParamsPrefixEffect()
        : KT_AAX_Parameters(0)
    {
    }

protected:
    std::unique_ptr<Zarn_AudioMan> createAudioMan(uint32_t pluginCode) override
    {
        return std::make_unique<AaxParamsPrefixProduct>(int32_t(pluginCode));
    }
};

/** The record flag that makes a change refresh every host parameter. */
constexpr int32_t kAaxParamsRefreshAllFlag = 0x2000;
/** Where the refreshing product sets that flag, and the published parameter that shows it. */
constexpr int32_t kAaxParamsRefresherAt = 26;
constexpr int32_t kAaxParamsWatchedAt = 40;

/** The instrument with the refresh flag on published 26 and off on every other. */
class AaxParamsRefreshProduct : public Zarn_AudioMan {
public:
    using Zarn_AudioMan::Zarn_AudioMan;
    void loadPreferences() override
    {
        Zarn_AudioMan::loadPreferences();
        for (int32_t p = 0; p < getNumParameters(true); ++p)
            if (ParameterInfo* record = getParameterInfo(p, true))
                record->flags &= ~kAaxParamsRefreshAllFlag;
        if (ParameterInfo* record = getParameterInfo(kAaxParamsRefresherAt, true))
            record->flags |= kAaxParamsRefreshAllFlag;
    }
};

class AaxParamsRefreshEffect : public KT_AAX_Parameters {
public:
    AaxParamsRefreshEffect()
        : KT_AAX_Parameters(0)
    {
    }

protected:
    std::unique_ptr<Zarn_AudioMan> createAudioMan(uint32_t pluginCode) override
    {
        return std::make_unique<AaxParamsRefreshProduct>(int32_t(pluginCode));
    }
};

/** An effect whose engine cannot be made. */
class AaxParamsNoEngineEffect : public KT_AAX_Parameters {
public:
    AaxParamsNoEngineEffect()
        : KT_AAX_Parameters(0)
    {
    }

protected:
    std::unique_ptr<Zarn_AudioMan> createAudioMan(uint32_t) override { return nullptr; }
};

struct AaxParamsBadId {
    const char* id;
};
std::ostream& operator<<(std::ostream& os, const AaxParamsBadId& c)
{
    return os << '"' << c.id << '"';
}
const AaxParamsBadId kAaxParamsBadIds[] = {
    { "" },
    { "01a" }, // leading zero: no published ID has one
    { "1a " },
    { " 1a" },
    { "1g" },
    { "1a1a1a1a1" }, // beyond 8 digits
    { "ffffffff" }, // no such published index
    { "-1" },
    { "masterbypassid" },
    { "0x1a" },
};

} // namespace

BOOST_AUTO_TEST_SUITE(AaxParameters)

BOOST_AUTO_TEST_CASE(master_bypass_comes_first)
{
    Instance instance;
    const Parameter* bypass = instance.effect().parameters().at(0);
    BOOST_REQUIRE(bypass != nullptr);
    BOOST_TEST(bypass->identifier() == "MasterBypassID");
    BOOST_TEST(bypass->name() == "Master Bypass");
    BOOST_TEST(int(bypass->kind()) == int(ParameterKind::kBool));
    BOOST_TEST(int(bypass->taper()) == int(TaperKind::kBinary));
    BOOST_TEST(int(bypass->display()) == int(DisplayKind::kBinary));
    BOOST_TEST(bypass->falseText() == "bypass");
    BOOST_TEST(bypass->trueText() == "on");
    BOOST_TEST(bypass->steps() == 2);
    BOOST_TEST(bypass->discrete());
    BOOST_TEST(bypass->automatable());
    BOOST_TEST(bypass->defaultNormalized() == 0.0);
    BOOST_TEST(instance.effect().packetField("MasterBypassID") == 0);
}

BOOST_AUTO_TEST_CASE(every_published_parameter_has_its_id_taper_and_steps)
{
    Instance instance;
    Zarn_AudioMan& audioMan = instance.audioMan();
    const ParameterManager& host = instance.effect().parameters();
    const int32_t published = audioMan.getNumParameters(true);
    BOOST_REQUIRE_GT(published, 26);
    int32_t meters = 0;
    int32_t lastPosition = 0;
    for (int32_t p = 0; p < published; ++p) {
        BOOST_TEST_CONTEXT("published " << p)
        {
            const ParameterInfo* record = audioMan.getParameterInfo(p, true);
            BOOST_REQUIRE(record != nullptr);
            const int32_t position = instance.effect().positionOfPublished(p);
            if (record->type == KT_PARAM_METER) {
                ++meters;
                BOOST_TEST(position == -1);
                continue;
            }
            BOOST_REQUIRE_GT(position, lastPosition);
            lastPosition = position;
            const Parameter* parameter = host.at(position);
            BOOST_REQUIRE(parameter != nullptr);
            char id[16];
            std::snprintf(id, sizeof id, "%x", unsigned(p));
            BOOST_TEST(parameter->identifier() == id);
            BOOST_TEST(parameter->name() == record->longName);
            BOOST_TEST(parameter->automatable());
            const bool integer
                = record->type == KT_PARAM_DISCRETE || record->type == KT_PARAM_TARGET;
            if (integer) {
                BOOST_TEST(int(parameter->kind()) == int(ParameterKind::kInt32));
                BOOST_TEST(int(parameter->display()) == int(DisplayKind::kInteger));
                BOOST_TEST(parameter->minimum() == double(int32_t(record->minValue)));
                BOOST_TEST(parameter->maximum() == double(int32_t(record->maxValue)));
                BOOST_TEST(
                    parameter->steps() == int32_t(record->maxValue) - int32_t(record->minValue));
            } else {
                BOOST_TEST(int(parameter->kind()) == int(ParameterKind::kFloat));
                BOOST_TEST(int(parameter->display()) == int(DisplayKind::kFloat));
                BOOST_TEST(parameter->minimum() == double(record->minValue));
                BOOST_TEST(parameter->maximum() == double(record->maxValue));
                BOOST_TEST(parameter->steps()
                    == int32_t((double(record->maxValue) - double(record->minValue)) * 100.0));
            }
            // The default is the engine's value when the instance was made.
            BOOST_TEST(parameter->toReal(parameter->defaultNormalized())
                    == parameter->toReal(
                        parameter->toNormalized(double(audioMan.getParameterValue(p, true)))),
                boost::test_tools::tolerance(1e-6));
        }
    }
    BOOST_TEST(host.count() == 1 + published - meters);
    BOOST_TEST(
        instance.effect().parameters().at(instance.effect().positionOfPublished(26))->identifier()
        == "1a");
}

BOOST_AUTO_TEST_CASE(names_may_carry_their_module)
{
    Instance instance(std::make_unique<AaxParamsPrefixEffect>());
    Zarn_AudioMan& audioMan = instance.audioMan();
    for (const int32_t p : { 0, 26 }) {
        const ParameterInfo* record = audioMan.getParameterInfo(p, true);
        const KT_ObjectInfoRow* module = audioMan.getModuleInfo(record->moduleID);
        BOOST_REQUIRE(module != nullptr);
        BOOST_REQUIRE(module->moduleID == record->moduleID);
        const std::string name
            = module->displayName[0] != 0 ? module->displayName : module->shortName;
        BOOST_REQUIRE(!name.empty());
        BOOST_TEST(instance.effect().parameters().find(KT_AAX_Parameters::parameterIdOf(p))->name()
            == name + ":" + record->longName);
    }
}

BOOST_AUTO_TEST_CASE(host_ids_in_either_case_reach_their_published_parameter)
{
    Instance instance;
    Zarn_AudioMan& audioMan = instance.audioMan();
    const ParameterInfo* record = audioMan.getParameterInfo(26, true);
    BOOST_REQUIRE(record != nullptr);
    BOOST_REQUIRE(record->maxValue > record->minValue);
    for (const char* id : { "1A", "1a" }) {
        BOOST_TEST_CONTEXT(id)
        {
            // Two values a quarter and three quarters of the way: each must land.
            for (const double normalized : { 0.25, 0.75 }) {
                BOOST_REQUIRE(
                    instance.effect().UpdateParameterNormalizedValue(id, normalized) == kSuccess);
                double expected = double(record->minValue)
                    + (double(record->maxValue) - double(record->minValue)) * normalized;
                if (record->type == KT_PARAM_DISCRETE || record->type == KT_PARAM_TARGET)
                    expected = std::floor(expected + 0.5);
                BOOST_TEST(double(audioMan.getParameterValue(26, true)) == expected,
                    boost::test_tools::tolerance(1e-4));
                BOOST_TEST(instance.normalized(26) == normalized);
            }
        }
    }
    BOOST_TEST(instance.effect().publishedIndexOf("1A") == 26);
    BOOST_TEST(instance.effect().changesSinceChunk() == 4);
    BOOST_TEST(instance.effect().changeCount() == 4);
}

BOOST_DATA_TEST_CASE(malformed_ids_reach_no_engine_parameter, bdata::make(kAaxParamsBadIds), c)
{
    Instance instance;
    const std::vector<float> before = aaxParamsEngineValues(instance.audioMan());
    BOOST_TEST(
        instance.effect().UpdateParameterNormalizedValue(c.id, 0.6) == kErrorInvalidParameterId);
    BOOST_TEST(instance.effect().publishedIndexOf(c.id) == -1);
    BOOST_TEST(aaxParamsEngineValues(instance.audioMan()) == before);
    BOOST_TEST(instance.effect().changesSinceChunk() == 0);
    BOOST_TEST(!instance.effect().bypassChangePending());
}

BOOST_AUTO_TEST_CASE(a_published_meter_shifts_no_other_parameter)
{
    Instance instance(std::make_unique<AaxParamsMeterEffect>());
    Zarn_AudioMan& audioMan = instance.audioMan();
    KT_AAX_Parameters& effect = instance.effect();
    BOOST_REQUIRE(audioMan.getParameterInfo(kAaxParamsMeterAt, true)->type == KT_PARAM_METER);
    BOOST_TEST(effect.positionOfPublished(kAaxParamsMeterAt) == -1);
    BOOST_TEST(
        effect.parameters().find(KT_AAX_Parameters::parameterIdOf(kAaxParamsMeterAt)) == nullptr);
    // Behind the meter, positions and published indices part by one.
    BOOST_TEST(effect.positionOfPublished(kAaxParamsMeterAt - 1) == kAaxParamsMeterAt);
    BOOST_TEST(effect.positionOfPublished(26) == 26);
    BOOST_TEST(effect.parameters().at(26)->identifier() == "1a");

    // The host's automation of "1a" moves published 26 and not its neighbours.
    const float before25 = audioMan.getParameterValue(25, true);
    const float before27 = audioMan.getParameterValue(27, true);
    BOOST_REQUIRE(effect.UpdateParameterNormalizedValue("1A", 1.0) == kSuccess);
    const ParameterInfo* record26 = audioMan.getParameterInfo(26, true);
    BOOST_TEST(audioMan.getParameterValue(26, true) == record26->maxValue);
    BOOST_TEST(audioMan.getParameterValue(25, true) == before25);
    BOOST_TEST(audioMan.getParameterValue(27, true) == before27);

    // Engine changes reach the host parameter of their own published index.
    for (const int32_t p : { 27, 40 }) {
        BOOST_TEST_CONTEXT("published " << p)
        {
            const ParameterInfo* record = audioMan.getParameterInfo(p, true);
            BOOST_REQUIRE(record->maxValue > record->minValue);
            const Parameter* parameter
                = effect.parameters().find(KT_AAX_Parameters::parameterIdOf(p));
            BOOST_REQUIRE(parameter != nullptr);
            audioMan.setParameterValue(p, record->maxValue, true);
            audioMan.callHost(1, record->ParamID);
            BOOST_TEST(parameter->normalized() == 1.0);
            audioMan.setParameterValue(p, record->minValue, true);
            effect.UpdateParametersInHost();
            BOOST_TEST(parameter->normalized() == 0.0);
        }
    }
}

BOOST_AUTO_TEST_CASE(the_bypass_reaches_field_zero_once_per_change)
{
    Instance instance;
    AaxFakeHost::Controller& host = instance.controller();
    KT_AAX_Parameters& effect = instance.effect();
    BOOST_TEST(effect.GenerateCoefficients() == kSuccess);
    BOOST_TEST(host.packets.empty());

    BOOST_REQUIRE(effect.UpdateParameterNormalizedValue("MasterBypassID", 1.0) == kSuccess);
    BOOST_TEST(effect.bypassChangePending());
    // The bypass is no engine parameter and no edit of the state.
    BOOST_TEST(effect.changesSinceChunk() == 0);

    // A host that takes no packet keeps the change for the next call.
    host.acceptPackets = false;
    BOOST_TEST(effect.GenerateCoefficients() == kErrorNullObject);
    BOOST_TEST(effect.bypassChangePending());
    host.acceptPackets = true;
    BOOST_TEST(effect.GenerateCoefficients() == kSuccess);
    BOOST_TEST(!effect.bypassChangePending());
    BOOST_TEST(effect.GenerateCoefficients() == kSuccess);
    BOOST_REQUIRE_EQUAL(host.packets.size(), 1u);
    BOOST_TEST(host.packets[0].field == 0);
    BOOST_REQUIRE_EQUAL(host.packets[0].bytes.size(), 4u);
    int32_t value = -1;
    std::memcpy(&value, host.packets[0].bytes.data(), 4);
    BOOST_TEST(value == 1);

    BOOST_REQUIRE(effect.UpdateParameterNormalizedValue("MasterBypassID", 0.0) == kSuccess);
    BOOST_TEST(effect.GenerateCoefficients() == kSuccess);
    BOOST_REQUIRE_EQUAL(host.packets.size(), 2u);
    std::memcpy(&value, host.packets[1].bytes.data(), 4);
    BOOST_TEST(value == 0);
}

BOOST_AUTO_TEST_CASE(engine_values_reach_the_host_parameters)
{
    Instance instance;
    Zarn_AudioMan& audioMan = instance.audioMan();
    KT_AAX_Parameters& effect = instance.effect();
    const int32_t stepped = aaxParamsFirstOfType(audioMan, KT_PARAM_DISCRETE);
    const int32_t continuous = aaxParamsFirstOfType(audioMan, KT_PARAM_CONTINUOUS);
    BOOST_REQUIRE(stepped >= 0);
    BOOST_REQUIRE(continuous >= 0);
    for (const int32_t p : { stepped, continuous }) {
        BOOST_TEST_CONTEXT("published " << p)
        {
            const ParameterInfo* record = audioMan.getParameterInfo(p, true);
            const Parameter* parameter = effect.parameters().at(effect.positionOfPublished(p));
            BOOST_REQUIRE(parameter != nullptr);
            // The engine moves it by itself (as MIDI learn does) and says so from the host's
            // thread: the host parameter follows at once.
            const float target = record->minValue + (record->maxValue - record->minValue) * 0.75f;
            audioMan.setParameterValue(p, target, true);
            audioMan.callHost(1, record->ParamID);
            BOOST_TEST(double(parameter->toReal(parameter->normalized()))
                    == double(audioMan.getParameterValue(p, true)),
                boost::test_tools::tolerance(1e-4));

            // A whole preset: every host parameter at once.
            const float other = record->minValue + (record->maxValue - record->minValue) * 0.25f;
            audioMan.setParameterValue(p, other, true);
            effect.UpdateParametersInHost();
            BOOST_TEST(double(parameter->toReal(parameter->normalized()))
                    == double(audioMan.getParameterValue(p, true)),
                boost::test_tools::tolerance(1e-4));
        }
    }
}

BOOST_AUTO_TEST_CASE(a_change_of_a_refreshing_parameter_refreshes_every_host_parameter)
{
    // Published 40 moves in the engine without a word to the host (as a parameter that sets
    // others does); only the host's automation of the flagged parameter brings it across.
    struct Case {
        int32_t automated;
        bool refreshes;
    };
    const Case cases[] = { { kAaxParamsRefresherAt - 1, false }, { kAaxParamsRefresherAt, true } };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT("automating published " << c.automated)
        {
            Instance instance(std::make_unique<AaxParamsRefreshEffect>());
            Zarn_AudioMan& audioMan = instance.audioMan();
            KT_AAX_Parameters& effect = instance.effect();
            const ParameterInfo* flagged = audioMan.getParameterInfo(kAaxParamsRefresherAt, true);
            const ParameterInfo* automated = audioMan.getParameterInfo(c.automated, true);
            const ParameterInfo* watched = audioMan.getParameterInfo(kAaxParamsWatchedAt, true);
            BOOST_REQUIRE(flagged != nullptr);
            BOOST_REQUIRE(automated != nullptr);
            BOOST_REQUIRE(watched != nullptr);
            BOOST_REQUIRE((flagged->flags & kAaxParamsRefreshAllFlag) != 0);
            BOOST_REQUIRE(watched->maxValue > watched->minValue);
            const Parameter* shown
                = effect.parameters().at(effect.positionOfPublished(kAaxParamsWatchedAt));
            BOOST_REQUIRE(shown != nullptr);
            const double before = shown->normalized();
            const float moved = before < 0.5 ? watched->maxValue : watched->minValue;
            audioMan.setParameterValue(kAaxParamsWatchedAt, moved, true);
            BOOST_REQUIRE(shown->normalized() == before);

            BOOST_REQUIRE(effect.UpdateParameterNormalizedValue(
                              KT_AAX_Parameters::parameterIdOf(c.automated), 0.75)
                == kSuccess);
            const double expected = c.refreshes ? (before < 0.5 ? 1.0 : 0.0) : before;
            BOOST_TEST(shown->normalized() == expected);
        }
    }
}

BOOST_AUTO_TEST_CASE(news_from_another_thread_waits_for_the_hosts_next_call)
{
    Instance instance;
    Zarn_AudioMan& audioMan = instance.audioMan();
    KT_AAX_Parameters& effect = instance.effect();
    AaxParamsRecordingView view;
    aaxParamsRegister(effect, &view);
    const int32_t p = aaxParamsFirstOfType(audioMan, KT_PARAM_CONTINUOUS);
    BOOST_REQUIRE(p >= 0);
    const ParameterInfo* record = audioMan.getParameterInfo(p, true);
    const Parameter* parameter = effect.parameters().at(effect.positionOfPublished(p));
    const double before = parameter->normalized();
    const float target = record->maxValue;
    audioMan.setParameterValue(p, target, true);
    const size_t latencies = instance.controller().latencies.size();

    std::thread audio([&] {
        audioMan.callHost(1, record->ParamID);
        audioMan.callHost(2, 0);
        audioMan.callHost(3, 0);
    });
    audio.join();
    // Nothing was handed on from that thread.
    BOOST_TEST(parameter->normalized() == before);
    BOOST_TEST(view.presetChanges == 0);
    BOOST_TEST(instance.controller().latencies.size() == latencies);

    BOOST_TEST(effect.GenerateCoefficients() == kSuccess);
    BOOST_TEST(parameter->normalized() == 1.0);
    BOOST_TEST(view.presetChanges == 1);
    BOOST_TEST(instance.controller().latencies.size() == latencies + 1);
    // Once only.
    BOOST_TEST(effect.GenerateCoefficients() == kSuccess);
    BOOST_TEST(view.presetChanges == 1);
    aaxParamsRegister(effect, nullptr);
}

BOOST_AUTO_TEST_CASE(unpublished_changes_and_presets_reach_the_registered_view)
{
    Instance instance;
    Zarn_AudioMan& audioMan = instance.audioMan();
    KT_AAX_Parameters& effect = instance.effect();
    // An unpublished plain parameter.
    int32_t index = -1;
    for (int32_t i = 0; i < audioMan.getNumAllParameters() && index < 0; ++i) {
        const ParameterInfo* record = audioMan.getParameterInfo(i, false);
        if (record != nullptr && record->hostIndex < 0 && record->type == KT_PARAM_CONTINUOUS)
            index = i;
    }
    BOOST_REQUIRE(index >= 0);

    // Without a view nothing is told.
    audioMan.callHost(1, index);
    AaxParamsRecordingView view;
    aaxParamsRegister(effect, &view);
    BOOST_TEST(effect.viewInterface() == &view);
    audioMan.callHost(1, index);
    BOOST_REQUIRE_EQUAL(view.changes.size(), 1u);
    BOOST_TEST(view.changes[0].index == index);
    BOOST_TEST(!view.changes[0].published);
    BOOST_TEST(view.changes[0].value == audioMan.getParameterValue(index, false));
    audioMan.callHost(2, 0);
    BOOST_TEST(view.presetChanges == 1);

    // Unregistered: the view hears nothing more.
    aaxParamsRegister(effect, nullptr);
    audioMan.callHost(1, index);
    audioMan.callHost(2, 0);
    BOOST_TEST(view.changes.size() == 1u);
    BOOST_TEST(view.presetChanges == 1);
}

BOOST_AUTO_TEST_CASE(latency_reaches_the_host_and_the_bypass_delays)
{
    ZarnTest::LogCapture log;
    Instance instance;
    Zarn_AudioMan& audioMan = instance.audioMan();
    const int32_t latency = audioMan.getPluginInfo()->latency;
    BOOST_REQUIRE_EQUAL(instance.controller().latencies.size(), 1u);
    BOOST_TEST(instance.controller().latencies[0] == latency);
    BOOST_TEST(log.contains(
        "Zarn AAX telling Pro Tools about " + std::to_string(latency) + " samples latency"));
    for (int32_t slot = 0; slot < KT_AAX_Parameters::kNumBypassDelays; ++slot) {
        const KT_SampleDelay* delay = instance.effect().bypassDelay(slot);
        BOOST_TEST_CONTEXT("slot " << slot)
        {
            if (slot < 2) {
                BOOST_REQUIRE(delay != nullptr);
                BOOST_TEST(delay->max == 4096);
                BOOST_TEST(delay->mask == 4095);
                BOOST_TEST(delay->len == latency);
            } else {
                BOOST_TEST(delay == nullptr);
            }
        }
    }
    audioMan.getPluginInfo()->latency = 100;
    audioMan.callHost(3, 100);
    BOOST_REQUIRE_EQUAL(instance.controller().latencies.size(), 2u);
    BOOST_TEST(instance.controller().latencies[1] == 100);
    BOOST_TEST(instance.effect().bypassDelay(1)->len == 100);
}

BOOST_AUTO_TEST_CASE(private_data_fields)
{
    Instance instance;
    KT_AAX_Parameters& effect = instance.effect();
    Zarn_AudioMan& audioMan = instance.audioMan();
    instance.controller().sampleRate = 96000.f;

    void* slots[3] = { nullptr, nullptr, nullptr };
    BOOST_TEST(
        effect.ResetFieldData(KT_AAX_Parameters::kFieldAudioMan, slots, sizeof slots) == kSuccess);
    for (void* slot : slots)
        BOOST_TEST(slot == static_cast<void*>(&audioMan));
    const KT_RenderIO* io = audioMan.getIORecord();
    BOOST_TEST(io->mSampleRate == 96000.f);
    BOOST_TEST(io->mSampleRateD == 96000.0);
    BOOST_TEST(io->mSampleRateInt == 96000);
    BOOST_TEST(io->mSampleTimeD == 1.0 / 96000.0);

    // A host without a rate yet.
    instance.controller().hasRate = false;
    BOOST_TEST(
        effect.ResetFieldData(KT_AAX_Parameters::kFieldAudioMan, slots, sizeof slots) == kSuccess);
    BOOST_TEST(io->mSampleRateD == 1.0);

    KT_SampleDelay* delays[KT_AAX_Parameters::kNumBypassDelays];
    std::memset(delays, 0xff, sizeof delays);
    BOOST_TEST(effect.ResetFieldData(KT_AAX_Parameters::kFieldBypassDelays, delays, sizeof delays)
        == kSuccess);
    for (int32_t slot = 0; slot < KT_AAX_Parameters::kNumBypassDelays; ++slot)
        BOOST_TEST(delays[slot] == effect.bypassDelay(slot));
    // A field too small for the 16 pointers gets none of them.
    KT_SampleDelay* few[2] = { nullptr, nullptr };
    BOOST_TEST(
        effect.ResetFieldData(KT_AAX_Parameters::kFieldBypassDelays, few, sizeof few) != kSuccess);
    BOOST_TEST(few[0] == nullptr);

    for (const int32_t field : { -1, 0, 3, 5, 9, 11 })
        BOOST_TEST(effect.ResetFieldData(field, slots, sizeof slots) == kErrorInvalidFieldIndex);
}

BOOST_AUTO_TEST_CASE(offline_bounce_switches_the_render_mode)
{
    Instance instance;
    KT_RenderEntry& render = instance.audioMan().renderEntry();
    KT_AAX_Parameters& effect = instance.effect();
    BOOST_TEST(effect.NotificationReceived(kNotificationEnteringOffline, nullptr, 0) == kSuccess);
    BOOST_TEST(render.getRenderMode() == 1);
    BOOST_TEST(effect.NotificationReceived(kNotificationExitingOffline, nullptr, 0) == kSuccess);
    BOOST_TEST(render.getRenderMode() == 0);
    // Other notifications leave it.
    BOOST_TEST(
        effect.NotificationReceived(fourCharacters('A', 'X', 'x', 'x'), nullptr, 0) == kSuccess);
    BOOST_TEST(render.getRenderMode() == 0);
}

BOOST_AUTO_TEST_CASE(uninitialize_releases_the_engine)
{
    ZarnTest::LogCapture log;
    AaxFakeHost::Controller host;
    KT_AAX_Parameters effect(0);
    BOOST_TEST(effect.getAudioMan() == nullptr);
    BOOST_REQUIRE(effect.Initialize(&host) == kSuccess);
    BOOST_TEST(effect.getPluginCode() == uint32_t(Zarn_AudioMan::kPluginID));
    BOOST_TEST(effect.Uninitialize() == kSuccess);
    BOOST_TEST(effect.getAudioMan() == nullptr);
    BOOST_TEST(effect.parameters().count() == 0);
    BOOST_TEST(effect.bypassDelay(0) == nullptr);
    const std::string text = log.text();
    const size_t one = text.find("KT_AAX_Parameters::Uninitialize  1 ");
    const size_t two = text.find("KT_AAX_Parameters::Uninitialize  2 ");
    const size_t three = text.find("KT_AAX_Parameters::Uninitialize  3 ");
    BOOST_TEST(one != std::string::npos);
    BOOST_TEST((one < two && two < three && three != std::string::npos));
    // Calls after it find no engine and answer so.
    uint32_t size = 0;
    BOOST_TEST(effect.GetChunkSize(KT_AaxCustomData::kChunkId, &size) == kErrorNullObject);
}

BOOST_AUTO_TEST_CASE(an_effect_without_engine_answers_and_holds_nothing)
{
    AaxFakeHost::Controller host;
    AaxParamsNoEngineEffect effect;
    BOOST_TEST(effect.Initialize(&host) == kErrorNullObject);
    BOOST_TEST(effect.parameters().count() == 0);
    BOOST_TEST(host.latencies.empty());
    uint32_t size = 7;
    BOOST_TEST(effect.GetChunkSize(KT_AaxCustomData::kChunkId, &size) == kErrorNullObject);
    std::vector<uint8_t> chunk(100, 0);
    BOOST_TEST(effect.SetChunk(KT_AaxCustomData::kChunkId, chunk.data(), 100) == kErrorNullObject);
    uint32_t written = 5;
    BOOST_TEST(effect.GetCustomData(KT_AaxCustomData::kPluginInfo, 840, chunk.data(), &written)
        == kErrorNullObject);
    BOOST_TEST(written == 0u);
    void* slot = nullptr;
    BOOST_TEST(effect.ResetFieldData(KT_AAX_Parameters::kFieldAudioMan, &slot, sizeof slot)
        == kErrorNullObject);
    BOOST_TEST(effect.UpdateParameterNormalizedValue("0", 0.5) == kErrorInvalidParameterId);
    BOOST_TEST(effect.GenerateCoefficients() == kSuccess);
    BOOST_TEST(host.packets.empty());
}

BOOST_AUTO_TEST_SUITE_END()
