// The high-pass module: parameter records, the Model list, the parameter block's field map,
// voice events, reset, set-up and the channel mode.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "tests/framework/ModuleRigSupport.h"
#include "ZarnHPFRig.h"

#include <cstddef>
#include <set>
#include <string>
#include <vector>

using ZarnTest::RecordCase;
using ZarnTest::ZarnHPFRig;

namespace {

const std::vector<RecordCase> kRecordCases = {
    { 0, "Model", "Model", 0, 0, 3, 0, 0x60 },
    { 1, "InGain", "InputGain", 1, -24, 24, 0, 0xF },
    { 2, "Vol", "Volume", 1, -24, 24, 0, 0xF },
    { 3, "Freq", "Frequency", 1, 30, 150, 30, 0xF },
    { 4, "CL", "Clipping", 1, 0, 2, 0, 0xF },
    { 5, "Offset", "Offset", 1, -1.5f, 1.5f, 0, 0xB },
    { 6, "Res", "Resonance", 1, 0, 100, 0, 0xF },
    { 7, "Rev", "Revision", 0, 1, 2, 1, 0x20 },
    { 8, "KeySrc", "key source", 0, 0, 0, 0, 0x20110 },
    { 9, "KeyScl", "KeyFollow", 1, 0, 100, 0, 0xF },
    { 10, "FMSrc", "FreqModSrc", 0, 1, 0, 0, 0x14 },
    { 11, "FMDpt", "FreqModDepth", 1, -120, 120, 0, 0xF },
    { 12, "PFreq", "Post-HPF Freq", 0, -1, 3, 0, 0x8 },
};

// Parameter index and the field it must address.
struct FieldCase {
    int32_t index;
    size_t offset;
    const char* field;
};

std::ostream& operator<<(std::ostream& out, const FieldCase& c)
{
    return out << "index " << c.index << " " << c.field;
}

#define HPF_FIELD(name) offsetof(KT_ZarnHPFParams, name), #name

const std::vector<FieldCase> kFieldCases = {
    { 0, HPF_FIELD(Model) },
    { 1, HPF_FIELD(InGain) },
    { 2, HPF_FIELD(Vol) },
    { 3, HPF_FIELD(Freq) },
    { 4, HPF_FIELD(CL) },
    { 5, HPF_FIELD(Offset) },
    { 6, HPF_FIELD(Res) },
    { 7, HPF_FIELD(Rev) },
    { 8, HPF_FIELD(KeySrc) },
    { 9, HPF_FIELD(KeyScl) },
    { 10, HPF_FIELD(FMSrc) },
    { 11, HPF_FIELD(FMDpt) },
    { 12, HPF_FIELD(PFreq) },
    { 13, HPF_FIELD(delayModSource[0]) },
    { 14, HPF_FIELD(delayModSource[1]) },
};

#undef HPF_FIELD

} // namespace

BOOST_AUTO_TEST_SUITE(ZarnHPFModule)

BOOST_DATA_TEST_CASE(records_match_the_table, kRecordCases, c)
{
    ZarnHPFRig rig;
    const ParameterInfo* info = rig.hpf.getParameterInfo(c.index);
    BOOST_REQUIRE(info != nullptr);
    ZarnTest::checkRecord(*info, c);
    BOOST_TEST(std::string(info->unitText).empty());
}

BOOST_AUTO_TEST_CASE(no_record_outside_the_table)
{
    ZarnHPFRig rig;
    for (int32_t index : { -1, 13, 14, 1000 })
        BOOST_TEST(rig.hpf.getParameterInfo(index) == nullptr);
}

BOOST_AUTO_TEST_CASE(construction_configures_the_module)
{
    ZarnTest::TestAudioMan audioMan;
    KT_ZarnHPF inVoices(&audioMan, "HPF: HPF", true, nullptr);
    KT_ZarnHPF outside(&audioMan, "HPF: HPF", false, nullptr);
    BOOST_TEST(inVoices.mNumParameters == 13);
    BOOST_TEST(inVoices.mNumChannels == 2);
    BOOST_TEST(inVoices.mNumModSources == 0);
    BOOST_TEST(inVoices.mNumModBuffers == 0);
    BOOST_TEST((inVoices.getFlags() & 0x40010) == 0x40010);
    BOOST_TEST((outside.getFlags() & 0x10) == 0x10);
    BOOST_TEST((outside.getFlags() & 0x40000) == 0);
    BOOST_TEST(std::string(inVoices.getShortName()) == "HPF");
    BOOST_TEST(inVoices.getChannelMode() == 0);
}

BOOST_DATA_TEST_CASE(parameter_pointers_follow_the_field_list, kFieldCases, c)
{
    ZarnHPFRig rig;
    auto* base = reinterpret_cast<uint8_t*>(&rig.params);
    BOOST_TEST(static_cast<uint8_t*>(rig.hpf.getParameterPointer(c.index)) == base + c.offset);
}

BOOST_AUTO_TEST_CASE(parameter_writes_land_in_their_fields)
{
    // Writing through the pointers as the framework does must reach the fields the renders
    // read, with the declared type of each parameter.
    ZarnHPFRig rig;
    rig.setParameter(0, 3);
    rig.setParameter(3, 87.5f);
    rig.setParameter(6, 42.f);
    rig.setParameter(7, 2);
    rig.setParameter(10, 5);
    rig.setParameter(11, -12.5f);
    rig.setParameter(12, -1);
    BOOST_TEST(rig.params.Model == 3);
    BOOST_TEST(rig.params.Freq == 87.5f);
    BOOST_TEST(rig.params.Res == 42.f);
    BOOST_TEST(rig.params.Rev == 2);
    BOOST_TEST(rig.params.FMSrc == 5);
    BOOST_TEST(rig.params.FMDpt == -12.5f);
    BOOST_TEST(rig.params.PFreq == -1);
}

BOOST_AUTO_TEST_CASE(parameter_pointers_are_distinct_and_inside_the_block)
{
    ZarnHPFRig rig;
    auto* base = reinterpret_cast<uint8_t*>(&rig.params);
    std::set<uint8_t*> fields;
    for (int32_t i = 0; i <= 14; ++i) {
        auto* field = static_cast<uint8_t*>(rig.hpf.getParameterPointer(i));
        BOOST_TEST_CONTEXT("index " << i)
        {
            BOOST_REQUIRE(field != nullptr);
            BOOST_TEST(field >= base);
            BOOST_TEST(field + 4 <= base + offsetof(KT_ZarnHPFParams, settings));
            BOOST_TEST(fields.insert(field).second);
        }
    }
    BOOST_TEST(rig.hpf.getSharedMemorySize() == int32_t(sizeof(KT_ZarnHPFParams)));
    BOOST_TEST(rig.hpf.getVoiceMemorySize() == int32_t(sizeof(KT_ZarnHPFVoice)));
}

BOOST_DATA_TEST_CASE(
    parameter_pointer_outside_the_fields_is_null, boost::unit_test::data::make({ 15, -1, 99 }), i)
{
    ZarnHPFRig rig;
    BOOST_TEST(rig.hpf.getParameterPointer(i) == nullptr);
}

BOOST_AUTO_TEST_CASE(parameter_pointer_before_memory_is_null)
{
    ZarnTest::TestAudioMan audioMan;
    KT_ZarnHPF hpf(&audioMan, "HPF: HPF", true, nullptr);
    BOOST_TEST(hpf.getParameterPointer(0) == nullptr);
}

BOOST_AUTO_TEST_CASE(model_list_holds_the_four_models)
{
    ZarnHPFRig rig;
    KT_ValueText* list = nullptr;
    BOOST_REQUIRE(rig.hpf.getValueList(0, &list) == 4);
    BOOST_REQUIRE(list != nullptr);
    const std::vector<std::string> expected = { "Feedback", "HPF post", "HPF pre", "HPF BITE" };
    for (size_t i = 0; i < expected.size(); ++i)
        BOOST_TEST(std::string(list[i].text) == expected[i]);
}

BOOST_DATA_TEST_CASE(other_parameters_have_no_list_and_leave_the_target_alone,
    boost::unit_test::data::make({ 1, 3, 7, 8, 10, 12, 13, -1 }), index)
{
    ZarnHPFRig rig;
    KT_ValueText untouched {};
    KT_ValueText* list = &untouched;
    BOOST_TEST(rig.hpf.getValueList(index, &list) == 0);
    BOOST_TEST(list == &untouched);
}

BOOST_DATA_TEST_CASE(only_a_gate_on_starts_a_note_and_only_on_its_voice,
    boost::unit_test::data::make({ 0, 1, 2, 3, 4 }), kind)
{
    ZarnHPFRig rig;
    rig.clearFlags();
    int32_t voiceIndex = 5;
    int32_t eventKind = kind;
    float value = 1.f;
    float value2 = 0.f;
    rig.hpf.voiceEvent(voiceIndex, eventKind, value, value2, nullptr);
    for (int32_t v = 0; v < ZarnHPFRig::kVoices; ++v) {
        BOOST_TEST_CONTEXT("voice " << v)
        {
            BOOST_TEST(rig.voice(v).noteStarted == ((v == 5 && kind == 1) ? 1 : 0));
            BOOST_TEST(rig.voice(v).needsClear == 0);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_gate_on_for_a_voice_outside_the_layout_touches_nothing)
{
    ZarnHPFRig rig;
    rig.clearFlags();
    for (int32_t index : { -1, ZarnHPFRig::kVoices, 1000 }) {
        int32_t voiceIndex = index;
        int32_t kind = 1;
        float value = 1.f;
        float value2 = 0.f;
        rig.hpf.voiceEvent(voiceIndex, kind, value, value2, nullptr);
    }
    for (int32_t v = 0; v < ZarnHPFRig::kVoices; ++v)
        BOOST_TEST(rig.voice(v).noteStarted == 0);
}

BOOST_AUTO_TEST_CASE(reset_links_the_settings_block_and_marks_every_voice)
{
    ZarnHPFRig rig;
    rig.clearFlags();
    BOOST_TEST(rig.params.settings == nullptr);
    rig.hpf.reset();
    BOOST_TEST(rig.params.settings == &rig.settings);
    for (int32_t v = 0; v < ZarnHPFRig::kVoices; ++v)
        BOOST_TEST(rig.voice(v).needsClear == 1);
}

BOOST_AUTO_TEST_CASE(reset_without_globals_keeps_the_block_unlinked)
{
    ZarnHPFRig rig;
    KT_ZarnHPF alone(&rig.audioMan, "HPF: HPF", true, nullptr);
    alone.mSharedMemory = reinterpret_cast<uint8_t*>(&rig.params);
    alone.reset();
    BOOST_TEST(rig.params.settings == nullptr);
}

BOOST_AUTO_TEST_CASE(channel_mode_takes_effect_at_the_next_setup)
{
    ZarnHPFRig rig;
    rig.clearFlags();
    rig.hpf.setup(nullptr);
    BOOST_TEST(rig.params.channelMode == 0);
    rig.hpf.setChannelMode(1);
    BOOST_TEST(rig.params.channelMode == 0);
    BOOST_TEST(rig.hpf.getChannelMode() == 1);
    rig.hpf.setup(nullptr);
    BOOST_TEST(rig.params.channelMode == 1);
    for (int32_t v = 0; v < ZarnHPFRig::kVoices; ++v)
        BOOST_TEST(rig.voice(v).needsClear == 1);
}

BOOST_AUTO_TEST_CASE(requests_reach_every_channel_instance_of_a_voice)
{
    // Run side by side on split channels, each voice has two blocks; a request for a voice must
    // reach both and no other voice.
    ZarnHPFRig rig(2);
    rig.clearFlags();
    int32_t voiceIndex = 3;
    int32_t kind = 1;
    float value = 1.f;
    float value2 = 0.f;
    rig.hpf.voiceEvent(voiceIndex, kind, value, value2, nullptr);
    for (int32_t v = 0; v < ZarnHPFRig::kVoices; ++v)
        for (int32_t i = 0; i < 2; ++i)
            BOOST_TEST(rig.voice(v, i).noteStarted == (v == 3 ? 1 : 0));
    rig.hpf.reset();
    for (int32_t v = 0; v < ZarnHPFRig::kVoices; ++v)
        for (int32_t i = 0; i < 2; ++i)
            BOOST_TEST(rig.voice(v, i).needsClear == 1);
    BOOST_TEST(rig.hpf.voice(0, 2) == nullptr);
}

BOOST_AUTO_TEST_SUITE_END()
