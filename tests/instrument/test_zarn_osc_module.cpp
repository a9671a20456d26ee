// The oscillator module: parameter records, value lists, the parameter block, the invisible
// modulation flags, voice requests, reset and the side effects of the render selection.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "tests/framework/ModuleRigSupport.h"
#include "ZarnOscRig.h"
#include "tests/support/TestLog.h"

#include "KantilFrame/Math/KT_Random.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOscParameterTable.h"
#include "Projects/Zarn/Oscillator/KT_ZarnWavetables.h"
#include "tests/support/TestNumbers.h"

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

using ZarnTest::RecordCase;
using ZarnTest::ZarnOscRig;

namespace {

// Rows of the oscillator table that cover each kind of record: plain continuous controls,
// switches with revisions, hidden and ordinary modulation-source selectors, notified depths,
// the read-only flags and the Digital controls.
const std::vector<RecordCase> kOscRecordCases = {
    { 0, "Model", "Model", 0, 0, 4, 0, 0x20, 0 },
    { 1, "KeySrc", "key source", 0, 0, 0, 0, 0x20110, 0 },
    { 2, "Tune1", "Tune1", 1, -30, 30, 0, 0xF, 0 },
    { 7, "Shape1", "Shape1", 1, 1, 9, 5, 0xF, 0 },
    { 11, "Sync2", "Sync2", 0, 0, 1, 0, 0x24, 3981 },
    { 16, "PWShp", "PulseShape", 0, 0, 3, 1, 0x84, 3981 },
    { 19, "TM1Src", "Tune1ModSrc", 0, 1, 0, 0, 0x14, 0 },
    { 20, "TM1Dpt", "Tune1ModDepth", 1, -24, 24, 0, 0xF, 0 },
    { 23, "VtoS", "Vibrato Src", 0, 0, 0, 0, 0x800110, 0 },
    { 25, "PWMDpt", "PWModDepth", 1, -50, 50, 0, 0xF, 0 },
    { 30, "Saw1", "Saw1On", 0, 0, 1, 1, 0xA0, 0 },
    { 38, "Sync3", "Sync3", 0, 0, 1, 0, 0x24, 3981 },
    { 39, "Noise", "NoiseVol", 1, 0, 100, 0, 0, 0 },
    { 40, "NoiseC", "NoiseColor", 0, 0, 1, 0, 0x20, 0 },
    { 48, "Wave1", "EcoWave1", 1, 1, 4, 1, 0x84, 0 },
    { 51, "Drift", "Drift", 1, 0, 200, 35, 0, 0 },
    { 52, "FmSrc", "FmModSrc", 0, 1, 0, 0, 0x94, 0 },
    { 53, "FmDpt", "FmModDepth", 1, -100, 100, 0, 0x8F, 0 },
    { 55, "NoisDpt", "NoiseVolModDepth", 1, -100, 100, 0, 0x8F, 0 },
    { 56, "FMMod!", "invisible FMMod!", 3, 0, 1, 0, 0, 0 },
    { 57, "NsMod!", "invisible NoiseMod!", 3, 0, 1, 0, 0, 0 },
    { 58, "JpSp1", "JupiterShape1 16", 0, 1, 16, 1, 0xA0, 0 },
    { 60, "BpNoise", "Bipolar Noise", 0, 0, 1, 1, 0, 0 },
    { 64, "DgtlTp1", "DigitalType1", 0, 0, 6, 0, 0x24, 3837 },
    { 65, "DgtlSp2", "DigitalShape2", 1, 0, 100, 0, 0x4, 1645 },
    { 67, "DgtlSp3", "DigitalShape3", 1, 0, 100, 50, 0x4, 1645 },
    { 69, "DNoAlia", "DigitalAntiAlias", 0, 0, 1, 0, 0x24, 3837 },
};

// Parameter index and the field's position in the block (1-based, as the field table counts).
struct OscFieldCase {
    int32_t index;
    int32_t fieldNumber;
};

std::ostream& operator<<(std::ostream& out, const OscFieldCase& c)
{
    return out << "index " << c.index << " field " << c.fieldNumber;
}

const std::vector<OscFieldCase> kOscFieldCases = {
    { 0, 1 },
    { 1, 2 },
    { 11, 12 },
    { 38, 13 },
    { 12, 14 },
    { 40, 18 },
    { 39, 19 },
    { 47, 24 },
    { 60, 30 },
    { 28, 31 },
    { 31, 33 },
    { 29, 39 },
    { 37, 40 },
    { 16, 43 },
    { 41, 46 },
    { 61, 52 },
    { 48, 55 },
    { 50, 57 },
    { 64, 58 },
    { 66, 60 },
    { 69, 63 },
    { 51, 64 },
    { 55, 68 },
    { 56, 69 },
    { 57, 70 },
};

struct ListCase {
    int32_t index;
    std::vector<std::string> texts;
};

std::ostream& operator<<(std::ostream& out, const ListCase& c)
{
    return out << c.index;
}

const std::vector<ListCase> kListCases = {
    { 0, { "Triple VCO", "Dual VCO", "DCO", "Dual VCO Eco", "Digital" } },
    { 16, { "off", "__--", "___-", "pwm" } },
    { 17, { "off", "/|", "_/|_/|", "pwm", "||||||", "||  ||" } },
    { 18, { "____----", "______--", "____-_-_", "____||||", "_____-----", "_______---" } },
    { 37, { "ideal", "analog1", "analog2" } },
    { 40, { "white", "pink" } },
    { 47, { "2->1, 1->1", "1->1, 2->1, 1->2, 2->2", "2->2, 1->2", "1->1, 2->2" } },
    { 64, { "Multisaw", "TriWrap", "Noise", "Feedback", "Pulse", "Saw", "Triangle" } },
    { 66, { "Multisaw", "TriWrap", "Noise", "Feedback", "Pulse", "Saw", "Triangle" } },
};

// One step of a flag sequence: set parameter index to value, then expect the flag.
struct FlagStep {
    int32_t index;
    float value;
    float expectedFM;
    float expectedNoise;
};

using TestNumbers::kNaN;

} // namespace

BOOST_AUTO_TEST_SUITE(ZarnOscModule)

BOOST_DATA_TEST_CASE(records_match_the_table, kOscRecordCases, c)
{
    ZarnOscRig rig;
    const ParameterInfo* info = rig.osc.getParameterInfo(c.index);
    BOOST_REQUIRE(info != nullptr);
    ZarnTest::checkRecord(*info, c);
    BOOST_TEST(info->revision == c.revision);
    BOOST_TEST(std::string(info->unitText).empty());
}

BOOST_AUTO_TEST_CASE(every_record_is_consistent_and_named_once)
{
    ZarnOscRig rig;
    std::set<std::string> shortNames;
    for (int32_t i = 0; i < KT_ZarnOsc::kNumParameters; ++i) {
        const ParameterInfo& info = *rig.osc.getParameterInfo(i);
        BOOST_TEST_CONTEXT("index " << i)
        {
            BOOST_TEST(shortNames.insert(info.shortName).second);
            BOOST_TEST(std::string(info.shortName).size() <= 7u);
            const bool source = (info.flags & KT_PF_ModSource) != 0;
            if (source) {
                BOOST_TEST(info.type == KT_PARAM_DISCRETE);
            } else {
                BOOST_TEST(info.defaultValue >= info.minValue);
                BOOST_TEST(info.defaultValue <= info.maxValue);
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(no_record_outside_the_table)
{
    ZarnOscRig rig;
    for (int32_t index : { -1, 70, 4096 })
        BOOST_TEST(rig.osc.getParameterInfo(index) == nullptr);
}

BOOST_DATA_TEST_CASE(parameter_pointers_follow_the_field_order, kOscFieldCases, c)
{
    ZarnOscRig rig;
    auto* base = reinterpret_cast<uint8_t*>(&rig.params);
    BOOST_TEST(static_cast<uint8_t*>(rig.osc.getParameterPointer(c.index))
        == base + 4 * (c.fieldNumber - 1));
}

BOOST_AUTO_TEST_CASE(parameter_pointers_cover_the_block_once)
{
    ZarnOscRig rig;
    auto* base = reinterpret_cast<uint8_t*>(&rig.params);
    std::set<uint8_t*> fields;
    for (int32_t i = 0; i < KT_ZarnOsc::kNumParameters; ++i) {
        auto* field = static_cast<uint8_t*>(rig.osc.getParameterPointer(i));
        BOOST_TEST_CONTEXT("index " << i)
        {
            BOOST_REQUIRE(field != nullptr);
            BOOST_TEST((field - base) % 4 == 0);
            BOOST_TEST(field >= base);
            BOOST_TEST(field < base + 280);
            BOOST_TEST(fields.insert(field).second);
        }
    }
    BOOST_TEST(rig.osc.getSharedMemorySize() == 288);
    BOOST_TEST(rig.osc.getVoiceMemorySize() == 8192);
}

BOOST_DATA_TEST_CASE(parameter_pointer_outside_the_table_is_null_and_logged,
    boost::unit_test::data::make({ 70, -1, 1000 }), index)
{
    ZarnOscRig rig;
    ZarnTest::LogCapture log;
    BOOST_TEST(rig.osc.getParameterPointer(index) == nullptr);
    BOOST_TEST(
        log.contains("failed to KT_ZarnOsc::getParameterPointer( " + std::to_string(index) + " )"));
}

BOOST_DATA_TEST_CASE(value_lists_hold_their_texts, kListCases, c)
{
    ZarnOscRig rig;
    KT_ValueText* list = nullptr;
    const int32_t count = rig.osc.getValueList(c.index, &list);
    BOOST_REQUIRE(count == int32_t(c.texts.size()));
    BOOST_REQUIRE(list != nullptr);
    for (int32_t i = 0; i < count; ++i)
        BOOST_TEST(std::string(list[i].text) == c.texts[size_t(i)]);
}

BOOST_AUTO_TEST_CASE(both_digital_types_share_one_list_and_others_have_none)
{
    ZarnOscRig rig;
    KT_ValueText* first = nullptr;
    KT_ValueText* second = nullptr;
    rig.osc.getValueList(64, &first);
    rig.osc.getValueList(66, &second);
    BOOST_TEST(first == second);

    KT_ValueText untouched {};
    for (int32_t index : { 1, 2, 19, 52, 65, 69, 70 }) {
        KT_ValueText* list = &untouched;
        BOOST_TEST(rig.osc.getValueList(index, &list) == 0);
        BOOST_TEST(list == &untouched);
    }
}

BOOST_AUTO_TEST_CASE(modulation_flags_follow_source_and_depth)
{
    // Each step: parameter, new value, then the FM and the noise flag expected.
    const std::vector<FlagStep> steps = {
        { 52, 3, 0, 0 }, // FmSrc 3, FmDpt 0
        { 53, 10, 1, 0 }, // FmDpt 10
        { 52, 0, 0, 0 }, // FmSrc 0
        { 52, 5, 1, 0 }, // FmSrc 5 with FmDpt still 10
        { 54, 2, 1, 0 }, // NoisSrc 2, NoisDpt 0
        { 55, -40, 1, 1 }, // NoisDpt -40
        { 2, 7, 1, 1 }, // an unrelated parameter changes neither
        { 55, 0, 1, 0 }, // NoisDpt 0
        { 55, kNaN, 1, 1 }, // NaN counts as set
        { 53, 0, 0, 1 },
    };
    ZarnOscRig rig;
    for (size_t i = 0; i < steps.size(); ++i) {
        const FlagStep& step = steps[i];
        rig.setParameter(step.index, step.value);
        BOOST_TEST_CONTEXT("step " << i)
        {
            BOOST_TEST(rig.params.FMMod == step.expectedFM);
            BOOST_TEST(rig.params.NsMod == step.expectedNoise);
        }
    }
}

BOOST_AUTO_TEST_CASE(only_a_note_start_requests_a_clear)
{
    ZarnOscRig rig;
    float value = 0.f;
    float value2 = 0.f;
    for (int32_t kind : { 0, 2, 3 }) {
        int32_t voice = 2;
        int32_t k = kind;
        rig.osc.voiceEvent(voice, k, value, value2, nullptr);
        BOOST_TEST(rig.voice(2).needsClear == 0);
    }
    int32_t voice = 2;
    int32_t kind = 1;
    rig.osc.voiceEvent(voice, kind, value, value2, nullptr);
    BOOST_TEST(rig.voice(2).needsClear == 1);
    BOOST_TEST(rig.voice(1).needsClear == 0);
    BOOST_TEST(rig.voice(3).needsClear == 0);

    // A voice index the module does not have is ignored.
    for (int32_t outside : { -1, ZarnOscRig::kVoices, 200 }) {
        int32_t v = outside;
        int32_t k = 1;
        rig.osc.voiceEvent(v, k, value, value2, nullptr);
    }
    BOOST_TEST(rig.voice(0).needsClear == 0);
}

BOOST_AUTO_TEST_CASE(reset_links_settings_and_seeds_every_voice_in_draw_order)
{
    ZarnOscRig rig;
    for (int32_t v = 0; v < ZarnOscRig::kVoices; ++v) {
        rig.voice(v).driftValues[3] = 0.7f;
        rig.voice(v).digitalWaves[1].dcBlocker2.state = 5.f;
    }
    BOOST_TEST(rig.params.settings == nullptr);

    // The shared sequence from a known state; a local copy predicts every draw.
    KT_RandomSequence start;
    start.adder = 12345u;
    start.value = 678u;
    KT_RandomSequence::setSharedState(start);
    KT_RandomSequence expected = start;

    rig.osc.reset();

    BOOST_TEST(rig.params.settings == &rig.settings);
    for (int32_t v = 0; v < ZarnOscRig::kVoices; ++v) {
        BOOST_TEST_CONTEXT("voice " << v)
        {
            KT_ZarnOscVoice& voice = rig.voice(v);
            BOOST_TEST(voice.needsClear == 1);
            for (float drift : voice.driftValues)
                BOOST_TEST(drift == 0.f);
            for (KT_ZarnDigitalWave& wave : voice.digitalWaves) {
                BOOST_TEST(wave.dcBlocker1.state == 1e-10f);
                BOOST_TEST(wave.dcBlocker2.state == 1e-10f);
                BOOST_TEST(wave.dcBlocker1.coefficients == &wave.dcBlocker1.lowpassCoefficient);
                BOOST_TEST(wave.dcBlocker2.coefficients == &wave.dcBlocker2.lowpassCoefficient);
                for (float phase : wave.multisawPhase) {
                    BOOST_TEST(phase == expected.drawUnit());
                    BOOST_TEST(phase >= 0.f);
                    BOOST_TEST(phase < 1.f);
                }
            }
            const float r1 = expected.drawUnit();
            const float r2 = expected.drawUnit();
            const float r3 = expected.drawUnit();
            const float r4 = expected.drawUnit();
            BOOST_TEST(voice.phases[0] == r4);
            BOOST_TEST(voice.phases[1] == r3);
            BOOST_TEST(voice.phases[2] == r2);
            BOOST_TEST(voice.phases[3] == r1);
            for (float phase : voice.phases) {
                BOOST_TEST(phase >= 0.f);
                BOOST_TEST(phase < 1.f);
            }
        }
    }
    const KT_RandomSequence after = KT_RandomSequence::getSharedState();
    BOOST_TEST(after.adder == expected.adder);
    BOOST_TEST(after.value == expected.value);
}

BOOST_AUTO_TEST_CASE(selection_writes_the_model_and_clears_every_voice)
{
    ZarnOscRig rig;
    rig.osc.reset();
    for (int32_t model : { 2, 0, 7 }) {
        for (int32_t v = 0; v < ZarnOscRig::kVoices; ++v)
            rig.voice(v).needsClear = 0;
        rig.params.Model = model;
        // Asking twice for the same render still requests the clears.
        for (int repeat = 0; repeat < 2; ++repeat) {
            BOOST_TEST(rig.osc.getProcessCallback(nullptr) != nullptr);
            BOOST_TEST(rig.settings.oscModel == model);
            for (int32_t v = 0; v < ZarnOscRig::kVoices; ++v)
                BOOST_TEST(rig.voice(v).needsClear == 1);
            for (int32_t v = 0; v < ZarnOscRig::kVoices; ++v)
                rig.voice(v).needsClear = 0;
        }
    }
}

BOOST_AUTO_TEST_CASE(selection_without_settings_uses_quality_two)
{
    ZarnOscRig rig;
    rig.params.Model = 4;
    rig.params.DNoAlia = 1;
    rig.params.DgtlTp1 = KT_DIGITAL_Pulse;
    rig.params.DgtlTp2 = KT_DIGITAL_Noise;
    // Quality 2 with anti-alias and no Saw renders at the host rate; 0 would too, 3 would not.
    BOOST_TEST(rig.osc.selectRender().oversampling == 1);
    rig.params.DgtlTp2 = KT_DIGITAL_Saw;
    BOOST_TEST(rig.osc.selectRender().oversampling == 2);
    rig.params.DNoAlia = 0;
    BOOST_TEST(rig.osc.selectRender().oversampling == 2);
    // The Eco model tells quality 2 from quality 1.
    rig.params.Model = 3;
    BOOST_TEST(rig.osc.selectRender().oversampling == 2);
    BOOST_TEST(rig.settings.oscModel == -1);
    rig.params.Model = 4;

    // Once linked, the block's quality counts.
    rig.osc.reset();
    rig.settings.quality = 0;
    BOOST_TEST(rig.osc.selectRender().oversampling == 1);
    BOOST_TEST(rig.settings.oscModel == 4);
}

BOOST_AUTO_TEST_CASE(unsupported_digital_configuration_logs_and_falls_back_without_throwing)
{
    ZarnOscRig rig;
    rig.osc.reset();
    rig.settings.quality = 2;
    rig.params.Model = 4;
    rig.params.DNoAlia = 2;
    rig.params.DgtlTp1 = KT_DIGITAL_TriWrap;
    rig.params.DgtlTp2 = KT_DIGITAL_Feedback;
    ZarnTest::LogCapture log;
    KT_ProcessCallback callback = nullptr;
    BOOST_CHECK_NO_THROW(callback = rig.osc.getProcessCallback(nullptr));
    BOOST_TEST(callback == &KT_ZarnOsc::processFallback);
    BOOST_TEST(log.contains("giving up on ThrowError<3, 1, 3, 1, 2>::create (1, 3, 1, 2)"));
    BOOST_TEST(log.contains("Could not create KT_ZarnDigitalFactory (see previous log for details)"));
}

BOOST_AUTO_TEST_CASE(model_outside_the_list_plays_the_fallback_render)
{
    ZarnOscRig rig;
    rig.osc.reset();
    for (int32_t model : { 5, 7, -1, 1000 }) {
        rig.params.Model = model;
        BOOST_TEST(rig.osc.getProcessCallback(nullptr) == &KT_ZarnOsc::processFallback);
    }
}

BOOST_AUTO_TEST_CASE(tables_are_built_by_the_first_module_and_freed_by_the_last)
{
    ZarnTest::TestAudioMan audioMan;
    ZarnTest::TestModule globals(&audioMan, "OPT: GlobalSettings", 0, 0);
    BOOST_REQUIRE(KT_ZarnWavetables::getInstanceCount() == 0);
    const int32_t builds = KT_ZarnWavetables::getBuildCount();
    {
        KT_ZarnOsc first(&audioMan, "OSC: OSC", &globals);
        BOOST_TEST(KT_ZarnWavetables::getBuildCount() == builds + 1);
        KT_ZarnOsc second(&audioMan, "OSC: OSC", &globals);
        BOOST_TEST(KT_ZarnWavetables::getBuildCount() == builds + 1);
        BOOST_TEST(KT_ZarnWavetables::getInstanceCount() == 2);
    }
    BOOST_TEST(KT_ZarnWavetables::getInstanceCount() == 0);
    BOOST_TEST(KT_ZarnWavetables::get(KT_ZarnWavetables::Set(0)) == nullptr);
    KT_ZarnOsc again(&audioMan, "OSC: OSC", &globals);
    BOOST_TEST(KT_ZarnWavetables::getBuildCount() == builds + 2);
    BOOST_TEST(KT_ZarnWavetables::get(KT_ZarnWavetables::Set(0)) != nullptr);
}

BOOST_AUTO_TEST_CASE(modules_created_on_several_threads_at_once_build_the_tables_once)
{
    constexpr int kThreads = 4;
    BOOST_REQUIRE(KT_ZarnWavetables::getInstanceCount() == 0);
    const int32_t builds = KT_ZarnWavetables::getBuildCount();
    std::vector<std::unique_ptr<ZarnTest::TestAudioMan>> managers;
    for (int i = 0; i < kThreads; ++i)
        managers.push_back(std::make_unique<ZarnTest::TestAudioMan>());
    std::vector<std::unique_ptr<KT_ZarnOsc>> modules(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            modules[size_t(i)]
                = std::make_unique<KT_ZarnOsc>(managers[size_t(i)].get(), "OSC: OSC", nullptr);
        });
    for (std::thread& t : threads)
        t.join();
    BOOST_TEST(KT_ZarnWavetables::getBuildCount() == builds + 1);
    BOOST_TEST(KT_ZarnWavetables::getInstanceCount() == kThreads);
    threads.clear();
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] { modules[size_t(i)].reset(); });
    for (std::thread& t : threads)
        t.join();
    BOOST_TEST(KT_ZarnWavetables::getInstanceCount() == 0);
}

BOOST_AUTO_TEST_SUITE_END()
