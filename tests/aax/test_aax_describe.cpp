// What an AAX host learns at load: one effect per plug-in definition row, its name and category,
// the mono and stereo components with their fields in order, properties and render callbacks,
// the meters, the create functions (each making a working object) and the collection's names.

#include "tests/aax/AaxFakeAlgorithm.h"
#include "tests/aax/AaxFakeHost.h"

#include "KT_AAX/KT_AAX_Algorithm.h"
#include "KT_AAX/KT_AAX_CustomData.h"
#include "KT_AAX/KT_AAX_Describe.h"
#include "KT_AAX/KT_AAX_EffectGUI.h"
#include "KT_AAX/KT_AAX_Parameters.h"
#include "KantilFrame/Objects/KT_PluginDefinition.h"
#include "Projects/Zarn/Zarn_AudioMan.h"
#include "tests/support/TestLog.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;
using AaxFakeAlgorithm::FakeCollection;
using AaxFakeAlgorithm::FakeComponent;
using AaxFakeAlgorithm::FakeEffectDescriptor;
using KT_Aax::FieldKind;
using KT_Aax::MidiNodeKind;

namespace {

constexpr uint32_t kAaxDescSideCode = KT_fourCC("ZaSc");

/** A definition row with a side-chain input (2 inputs) and category code 3; its row index. */
int32_t aaxDescSideChainRow()
{
    static const int32_t index = [] {
        KT_addPluginDefinition(
            { 3, kAaxDescSideCode, 2, "ZarnSide", KT_fourCC("QVfX"), "k-vz", 2, 2, 1, 800, 600 });
        for (int32_t i = 0; i < kMaxPluginDefinitions; ++i)
            if (KT_pluginDefinitionAt(i)->pluginID == kAaxDescSideCode)
                return i;
        return -1;
    }();
    BOOST_REQUIRE(index > 0);
    return index;
}

/** The named rows up to the first row without a product name. */
std::vector<const KT_PluginDefinition*> aaxDescNamedRows()
{
    std::vector<const KT_PluginDefinition*> rows;
    for (int32_t i = 0; i < kMaxPluginDefinitions; ++i) {
        const KT_PluginDefinition* row = KT_pluginDefinitionAt(i);
        if (row->name == nullptr || row->name[0] == 0)
            break;
        rows.push_back(row);
    }
    return rows;
}

struct AaxDescComponentCase {
    bool sideChain; ///< the row with 2 inputs
    uint32_t stemFormat;
};
std::ostream& operator<<(std::ostream& os, const AaxDescComponentCase& c)
{
    return os << (c.sideChain ? "side-chain row" : "product row") << ", stem " << std::hex
              << c.stemFormat;
}
const AaxDescComponentCase kAaxDescComponents[] = {
    { false, kAaxStemFormatMono },
    { false, kAaxStemFormatStereo },
    { true, kAaxStemFormatMono },
    { true, kAaxStemFormatStereo },
};

/** A created effect that a host can initialise and that runs its own audio manager. */
void aaxDescCheckWorkingEffect(KT_Aax::EffectParameters* made, uint32_t pluginCode)
{
    BOOST_REQUIRE(made != nullptr);
    std::unique_ptr<KT_Aax::EffectParameters> effect(made);
    auto* parameters = dynamic_cast<KT_AAX_Parameters*>(effect.get());
    BOOST_REQUIRE(parameters != nullptr);
    BOOST_TEST(parameters->getPluginCode() == pluginCode);
    AaxFakeHost::Controller controller;
    BOOST_REQUIRE(effect->Initialize(&controller) == KT_Aax::kSuccess);
    BOOST_REQUIRE(parameters->getAudioMan() != nullptr);
    BOOST_TEST(uint32_t(parameters->getAudioMan()->getPluginID()) == pluginCode);
    BOOST_TEST(effect->parameters().find(KT_AAX_Parameters::kMasterBypassId) != nullptr);
    BOOST_TEST(effect->parameters().count() > 1);
    effect->Uninitialize();
}

} // namespace

BOOST_AUTO_TEST_SUITE(AaxDescribe)

BOOST_DATA_TEST_CASE(
    a_component_adds_its_fields_properties_and_callback, bdata::make(kAaxDescComponents), c)
{
    const int32_t rowIndex = c.sideChain ? aaxDescSideChainRow() : 0;
    const KT_PluginDefinition& row = *KT_pluginDefinitionAt(rowIndex);
    const bool stereo = c.stemFormat == kAaxStemFormatStereo;
    FakeComponent component;
    ZarnTest::LogCapture log;
    BOOST_REQUIRE(describeAAXMidiNodes(component, row, c.stemFormat) == KT_Aax::kSuccess);

    std::vector<int32_t> order = { 5, 6, 7, 8, 0, 1, 2, 3, 4, 10 };
    if (c.sideChain)
        order.insert(order.begin() + 3, 9);
    BOOST_TEST(component.fieldOrder() == order, boost::test_tools::per_element());

    BOOST_TEST((component.field(eAlgFieldID_AudioIn)->kind == FieldKind::kAudioIn));
    BOOST_TEST((component.field(eAlgFieldID_AudioOut)->kind == FieldKind::kAudioOut));
    BOOST_TEST((component.field(eAlgFieldID_BufferSize)->kind == FieldKind::kAudioBufferLength));
    if (c.sideChain)
        BOOST_TEST((component.field(eAlgFieldID_SideChain)->kind == FieldKind::kSideChainIn));
    const std::vector<KT_Aax::TypeId> meters = stereo
        ? std::vector<KT_Aax::TypeId> { KT_fourCC("MinL"), KT_fourCC("MinR"), KT_fourCC("MdsL"),
              KT_fourCC("MdsR") }
        : std::vector<KT_Aax::TypeId> { KT_fourCC("Min "), KT_fourCC("MdsO") };
    BOOST_TEST(
        component.field(eAlgFieldID_Meters)->meters == meters, boost::test_tools::per_element());
    const auto* bypass = component.field(eAlgFieldID_Bypass);
    BOOST_TEST((bypass->kind == FieldKind::kDataInPort));
    BOOST_TEST(bypass->bytes == 4u);
    BOOST_TEST(bypass->type == 1);

    const std::string product = row.name;
    const struct {
        int32_t field;
        MidiNodeKind kind;
        std::string name;
    } nodes[] = {
        { eAlgFieldID_MidiIn, MidiNodeKind::kLocalInput, product + " MIDI In" },
        { eAlgFieldID_MidiOut, MidiNodeKind::kLocalOutput, product + " MIDI Out" },
        { eAlgFieldID_MidiTransport, MidiNodeKind::kTransport, product + " MIDI Transport" },
    };
    for (const auto& node : nodes) {
        const auto* field = component.field(node.field);
        BOOST_TEST((field->kind == FieldKind::kMidiNode));
        BOOST_TEST((field->nodeKind == node.kind));
        BOOST_TEST(field->name == node.name);
        BOOST_TEST(field->channelMask == 0xFFFFu);
    }
    BOOST_TEST(component.field(eAlgFieldID_AudioMan)->bytes == 8u);
    BOOST_TEST(component.field(eAlgFieldID_BypassDelays)->bytes == 128u);
    BOOST_TEST(log.contains("outDesc.AddPrivateData"));
    BOOST_TEST(log.contains("/ outDesc.AddPrivateData"));

    BOOST_TEST(component.procCount == 1);
    BOOST_TEST((component.proc == (stereo ? &aaxRenderCallback2 : &aaxRenderCallback)));
    const AaxFakeAlgorithm::FakePropertyMap& properties = *component.procProperties;
    BOOST_TEST(properties.value(11) == int64_t(KT_fourCC("QVfX")));
    BOOST_TEST(properties.value(12) == int64_t(KT_fourCC("ZaRn")));
    BOOST_TEST(properties.value(51) == int64_t(c.stemFormat));
    BOOST_TEST(properties.value(52) == int64_t(c.stemFormat));
    BOOST_TEST(properties.value(60) == 1);
    BOOST_TEST(properties.has(116) == c.sideChain);
    if (c.sideChain)
        BOOST_TEST(properties.value(116) == 1);
    const uint32_t nativeId = row.pluginID + c.stemFormat * 8u;
    BOOST_TEST(properties.value(13) == int64_t(nativeId));
    BOOST_TEST(log.contains("aax NativeID " + std::to_string(int32_t(nativeId))));
}

BOOST_AUTO_TEST_CASE(a_layout_other_than_mono_and_stereo_gets_no_process_procedure)
{
    FakeComponent component;
    BOOST_TEST(
        describeAAXMidiNodes(component, *KT_pluginDefinitionAt(0), 0x50005) == KT_Aax::kSuccess);
    BOOST_TEST(component.procCount == 0);
    BOOST_TEST(component.fields.size() == 10u);
}

BOOST_AUTO_TEST_CASE(every_named_row_becomes_an_effect)
{
    const int32_t side = aaxDescSideChainRow();
    const std::vector<const KT_PluginDefinition*> rows = aaxDescNamedRows();
    BOOST_REQUIRE(rows.size() > size_t(side));
    FakeCollection collection;
    ZarnTest::LogCapture log;
    BOOST_TEST(GetEffectDescriptions(collection) == KT_Aax::kSuccess);

    // One effect per named row, in row order, and none for the empty rows behind them.
    BOOST_REQUIRE_EQUAL(collection.effects.size(), rows.size());
    BOOST_TEST(collection.descriptorsMade == int32_t(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string id = std::string("com.k-vz.") + rows[i]->name + ".aax.effect.id";
        BOOST_TEST_CONTEXT("row " << i)
        {
            BOOST_TEST(collection.effects[i].first == id);
            const FakeEffectDescriptor& effect = *collection.effects[i].second;
            BOOST_TEST(effect.names == std::vector<std::string> { rows[i]->name },
                boost::test_tools::per_element());
            BOOST_TEST(effect.categories == std::vector<uint32_t> { aaxCategoryOf(rows[i]->flags) },
                boost::test_tools::per_element());
            BOOST_REQUIRE_EQUAL(effect.components.size(), 2u);
            BOOST_TEST((effect.components[0]->proc == &aaxRenderCallback));
            BOOST_TEST((effect.components[1]->proc == &aaxRenderCallback2));
            BOOST_TEST((effect.createProc == aaxCreateFunctionOf(int32_t(i))));
            BOOST_TEST((effect.guiProc == &aaxCreateEffectGUI));
            BOOST_TEST(log.contains(std::to_string(i) + " - " + id));
        }
    }
    const FakeEffectDescriptor& zarn = *collection.effect("com.k-vz.Zarn.aax.effect.id");
    BOOST_TEST(zarn.categories.front() == 2048u);
    const FakeEffectDescriptor& sideEffect = *collection.effect("com.k-vz.ZarnSide.aax.effect.id");
    BOOST_TEST(sideEffect.categories.front() == 8u);
    BOOST_TEST(sideEffect.components[1]->field(eAlgFieldID_SideChain) != nullptr);
    BOOST_TEST(zarn.components[1]->field(eAlgFieldID_SideChain) == nullptr);

    BOOST_TEST(collection.manufacturer == "k-vz");
    BOOST_TEST(collection.packageNames == std::vector<std::string> { "KT_PACKAGE_NAME" },
        boost::test_tools::per_element());
    BOOST_TEST(collection.packageVersion == 1u);
    BOOST_TEST(log.contains("GetEffectDescriptions()"));
    BOOST_TEST(log.contains("AAX processCategory 0"));
    BOOST_TEST(log.contains("AAX processCategory 3"));
    BOOST_TEST(log.contains("Describing KT_AAX_EffectGUI_"));
    BOOST_TEST(log.contains("GetEffectDescriptions() Done!"));
}

BOOST_AUTO_TEST_CASE(every_effect_describes_the_six_meters)
{
    FakeCollection collection;
    BOOST_REQUIRE(GetEffectDescriptions(collection) == KT_Aax::kSuccess);
    const FakeEffectDescriptor& zarn = *collection.effect("com.k-vz.Zarn.aax.effect.id");
    const struct {
        KT_Aax::TypeId id;
        const char* name;
        int64_t orientation;
    } expected[] = {
        { KT_fourCC("Min "), "Input", 0 },
        { KT_fourCC("MinL"), "LeftIn", 0 },
        { KT_fourCC("MinR"), "RightIn", 0 },
        { KT_fourCC("MdsO"), "Output", 1 },
        { KT_fourCC("MdsL"), "LeftOut", 1 },
        { KT_fourCC("MdsR"), "RightOut", 1 },
    };
    BOOST_REQUIRE_EQUAL(zarn.meters.size(), std::size(expected));
    for (size_t m = 0; m < std::size(expected); ++m) {
        BOOST_TEST_CONTEXT("meter " << expected[m].name)
        {
            BOOST_TEST(zarn.meters[m].id == expected[m].id);
            BOOST_TEST(zarn.meters[m].name == expected[m].name);
            BOOST_REQUIRE(zarn.meters[m].properties != nullptr);
            BOOST_TEST(zarn.meters[m].properties->value(200) == expected[m].orientation);
            BOOST_TEST(zarn.meters[m].properties->value(201) == 0);
        }
    }
}

struct AaxDescCategoryCase {
    int32_t code;
    uint32_t bit;
};
std::ostream& operator<<(std::ostream& os, const AaxDescCategoryCase& c)
{
    return os << "code " << c.code;
}
const AaxDescCategoryCase kAaxDescCategories[] = { { 0, 2048 }, { 1, 16 }, { 2, 32 }, { 3, 8 },
    { 4, 64 }, { 5, 1 }, { 6, 2 }, { 7, 32 }, { 8, 64 }, { 9, 0 }, { -1, 0 }, { 1000, 0 } };

BOOST_DATA_TEST_CASE(a_category_code_maps_to_its_bit, bdata::make(kAaxDescCategories), c)
{
    BOOST_TEST(aaxCategoryOf(c.code) == c.bit);
}

BOOST_DATA_TEST_CASE(a_row_index_outside_0_to_15_takes_the_first_row,
    bdata::make({ 0, 16, 17, 31, -1, 1000 }), index)
{
    ZarnTest::LogCapture log;
    const KT_Aax::CreateEffectParametersProc create = aaxCreateFunctionOf(index);
    BOOST_REQUIRE(create != nullptr);
    const bool invalid = index < 0 || index > 15;
    BOOST_TEST(log.contains("AAX: Invalid indexInPlugDef " + std::to_string(index)) == invalid);
    BOOST_TEST((create == aaxCreateFunctionOf(0)));
    aaxDescCheckWorkingEffect(create(), KT_fourCC("ZaRn"));
    BOOST_TEST(log.contains("Create 0"));
}

BOOST_AUTO_TEST_CASE(the_create_function_of_a_row_makes_that_row_effect)
{
    const int32_t side = aaxDescSideChainRow();
    const KT_Aax::CreateEffectParametersProc create = aaxCreateFunctionOf(side);
    BOOST_TEST((create != aaxCreateFunctionOf(0)));
    ZarnTest::LogCapture log;
    aaxDescCheckWorkingEffect(create(), kAaxDescSideCode);
    BOOST_TEST(log.contains("Create " + std::to_string(side)));
}

BOOST_AUTO_TEST_CASE(the_gui_create_function_makes_a_gui_object)
{
    std::unique_ptr<KT_Aax::EffectGUI> gui(aaxCreateEffectGUI());
    BOOST_REQUIRE(gui != nullptr);
    BOOST_TEST(dynamic_cast<KT_AAX_EffectGUI_Win*>(gui.get()) != nullptr);
    AaxFakeHost::Instance host;
    gui->Initialize(&host.access());
    KT_Aax::Point size;
    BOOST_TEST(gui->GetViewSize(&size) == KT_Aax::kSuccess);
    BOOST_TEST(size.vertical == 300.f);
    BOOST_TEST(size.horizontal == 300.f);
}

struct AaxDescRefusalCase {
    bool noComponents;
    bool noEffectMaps;
    bool noComponentMaps;
};
std::ostream& operator<<(std::ostream& os, const AaxDescRefusalCase& c)
{
    return os << (c.noComponents ? "no components " : "") << (c.noEffectMaps ? "no maps " : "")
              << (c.noComponentMaps ? "no component maps" : "");
}
const AaxDescRefusalCase kAaxDescRefusals[]
    = { { true, false, false }, { false, true, false }, { false, false, true } };

BOOST_DATA_TEST_CASE(
    a_host_without_descriptors_or_maps_gets_a_null_object_error, bdata::make(kAaxDescRefusals), c)
{
    FakeEffectDescriptor descriptor;
    descriptor.refuseComponents = c.noComponents;
    descriptor.refuseMaps = c.noEffectMaps;
    descriptor.refuseComponentMaps = c.noComponentMaps;
    BOOST_TEST(
        describeAAXEffect(descriptor, *KT_pluginDefinitionAt(0), 0) == KT_Aax::kErrorNullObject);

    // The collection adds no effect it could not describe, and still names the package.
    FakeCollection collection;
    collection.refuseComponents = c.noComponents;
    collection.refuseMaps = c.noEffectMaps;
    collection.refuseComponentMaps = c.noComponentMaps;
    BOOST_TEST(GetEffectDescriptions(collection) == KT_Aax::kErrorNullObject);
    BOOST_TEST(collection.effects.empty());
    BOOST_TEST(collection.descriptorsMade >= 1);
    BOOST_TEST(collection.manufacturer == "k-vz");
    BOOST_TEST(collection.packageVersion == 1u);
}

BOOST_AUTO_TEST_SUITE_END()
