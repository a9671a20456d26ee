// The effect descriptions an AAX host reads at load, and the create functions it is given:
// one effect per plug-in definition row, two components each (mono and stereo), six meters.

#include "KT_AAX/KT_AAX_Describe.h"

#include "KT_AAX/KT_AAX_Algorithm.h"
#include "KT_AAX/KT_AAX_CustomData.h"
#include "KT_AAX/KT_AAX_EffectGUI.h"
#include "KT_AAX/KT_AAX_Parameters.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_PluginDefinition.h"

#include <array>
#include <cstdio>
#include <new>
#include <utility>

using KT_Aax::Result;

namespace {

/** Category bit by definition category code (index); codes outside the table have none. */
constexpr std::array<uint32_t, 9> kAaxDescCategories = {
    2048, // 0: software generator (an instrument)
    16, // 1
    32, // 2
    8, // 3
    64, // 4
    1, // 5
    2, // 6
    32, // 7
    64, // 8
};

struct AaxDescMeter {
    KT_Aax::TypeId id;
    const char* name;
    int32_t orientation; ///< 0 input, 1 output
};

constexpr std::array<AaxDescMeter, 6> kAaxDescMeters = { {
    { KT_fourCC("Min "), "Input", 0 },
    { KT_fourCC("MinL"), "LeftIn", 0 },
    { KT_fourCC("MinR"), "RightIn", 0 },
    { KT_fourCC("MdsO"), "Output", 1 },
    { KT_fourCC("MdsL"), "LeftOut", 1 },
    { KT_fourCC("MdsR"), "RightOut", 1 },
} };

/** The meters of a component's meter field. */
constexpr KT_Aax::TypeId kAaxDescMonoMeters[] = { KT_fourCC("Min "), KT_fourCC("MdsO") };
constexpr KT_Aax::TypeId kAaxDescStereoMeters[]
    = { KT_fourCC("MinL"), KT_fourCC("MinR"), KT_fourCC("MdsL"), KT_fourCC("MdsR") };

constexpr uint32_t kAaxDescMidiChannels = 0xFFFF;
/** The bypass port's packet: 4 bytes of type 1. */
constexpr uint32_t kAaxDescBypassBytes = 4;
constexpr int32_t kAaxDescBypassType = 1;

template <int32_t N> KT_Aax::EffectParameters* aaxDescCreate()
{
    KT_STD::debugPrint("Create %d", int(N));
    try {
        return new (std::nothrow) KT_AAX_Parameters(N);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

template <size_t... N>
constexpr std::array<KT_Aax::CreateEffectParametersProc, sizeof...(N)> aaxDescCreateTable(
    std::index_sequence<N...>)
{
    return { &aaxDescCreate<int32_t(N)>... };
}

constexpr auto kAaxDescCreateFunctions
    = aaxDescCreateTable(std::make_index_sequence<size_t(kAaxCreateFunctions)>());
static_assert(kAaxDescCreateFunctions.size() == 16, "one create function per row 0 .. 15");

} // namespace

uint32_t aaxCategoryOf(int32_t categoryCode)
{
    if (categoryCode < 0 || categoryCode >= int32_t(kAaxDescCategories.size()))
        return 0;
    return kAaxDescCategories[size_t(categoryCode)];
}

KT_Aax::ProcessProc aaxRenderCallbackOf(uint32_t stemFormat)
{
    if (stemFormat == kAaxStemFormatMono)
        return &aaxRenderCallback;
    if (stemFormat == kAaxStemFormatStereo)
        return &aaxRenderCallback2;
    return nullptr;
}

KT_Aax::CreateEffectParametersProc aaxCreateFunctionOf(int32_t rowIndex)
{
    if (rowIndex < 0 || rowIndex >= kAaxCreateFunctions) {
        KT_STD::debugPrint("AAX: Invalid indexInPlugDef %d", int(rowIndex));
        rowIndex = 0;
    }
    return kAaxDescCreateFunctions[size_t(rowIndex)];
}

KT_Aax::EffectGUI* aaxCreateEffectGUI()
{
    try {
        return new (std::nothrow) KT_AAX_EffectGUI_Win;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

Result describeAAXMidiNodes(
    KT_Aax::ComponentDescriptor& outDesc, const KT_PluginDefinition& row, uint32_t stemFormat)
{
    using KT_Aax::FieldKind;
    using KT_Aax::MidiNodeKind;
    const bool stereo = stemFormat == kAaxStemFormatStereo;
    const bool sideChain = row.numInputs == 2;
    const char* product = row.name != nullptr ? row.name : "";

    Result result = outDesc.addField(eAlgFieldID_AudioIn, FieldKind::kAudioIn);
    if (result == KT_Aax::kSuccess)
        result = outDesc.addField(eAlgFieldID_AudioOut, FieldKind::kAudioOut);
    if (result == KT_Aax::kSuccess)
        result = outDesc.addField(eAlgFieldID_BufferSize, FieldKind::kAudioBufferLength);
    if (result == KT_Aax::kSuccess && sideChain)
        result = outDesc.addField(eAlgFieldID_SideChain, FieldKind::kSideChainIn);
    if (result == KT_Aax::kSuccess) {
        result = stereo ? outDesc.addMeters(eAlgFieldID_Meters, kAaxDescStereoMeters,
                     int32_t(std::size(kAaxDescStereoMeters)))
                        : outDesc.addMeters(eAlgFieldID_Meters, kAaxDescMonoMeters,
                            int32_t(std::size(kAaxDescMonoMeters)));
    }
    if (result == KT_Aax::kSuccess)
        result = outDesc.addDataInPort(eAlgFieldID_Bypass, kAaxDescBypassBytes, kAaxDescBypassType);

    struct Node {
        int32_t field;
        MidiNodeKind kind;
        const char* format;
    };
    const Node nodes[] = {
        { eAlgFieldID_MidiIn, MidiNodeKind::kLocalInput, "%s MIDI In" },
        { eAlgFieldID_MidiOut, MidiNodeKind::kLocalOutput, "%s MIDI Out" },
        { eAlgFieldID_MidiTransport, MidiNodeKind::kTransport, "%s MIDI Transport" },
    };
    for (const Node& node : nodes) {
        if (result != KT_Aax::kSuccess)
            break;
        char name[128];
        std::snprintf(name, sizeof name, node.format, product);
        result = outDesc.addMidiNode(node.field, node.kind, name, kAaxDescMidiChannels);
    }
    if (result != KT_Aax::kSuccess)
        return result;

    KT_STD::debugPrint("outDesc.AddPrivateData");
    result = outDesc.addPrivateData(eAlgFieldID_AudioMan, kAaxAudioManFieldBytes);
    if (result == KT_Aax::kSuccess)
        result = outDesc.addPrivateData(eAlgFieldID_BypassDelays, kAaxBypassDelayFieldBytes);
    KT_STD::debugPrint("/ outDesc.AddPrivateData");
    if (result != KT_Aax::kSuccess)
        return result;

    const KT_Aax::ProcessProc proc = aaxRenderCallbackOf(stemFormat);
    if (proc == nullptr)
        return KT_Aax::kSuccess; // a layout we do not render has no process procedure
    KT_Aax::PropertyMap* properties = outDesc.newPropertyMap();
    if (properties == nullptr)
        return KT_Aax::kErrorNullObject;
    const uint32_t nativeId = row.pluginID + stemFormat * 8u;
    const std::pair<int32_t, int64_t> values[] = {
        { kAaxPropertyManufacturerId, int64_t(KT_AaxCustomData::kManufacturerId) },
        { kAaxPropertyProductId, int64_t(KT_AaxCustomData::kProductId) },
        { kAaxPropertyInputStemFormat, int64_t(stemFormat) },
        { kAaxPropertyOutputStemFormat, int64_t(stemFormat) },
        { kAaxPropertyProcessFlag, 1 },
    };
    for (const auto& [property, value] : values) {
        if (result == KT_Aax::kSuccess)
            result = properties->addProperty(property, value);
    }
    if (result == KT_Aax::kSuccess && sideChain)
        result = properties->addProperty(kAaxPropertySideChain, 1);
    if (result == KT_Aax::kSuccess)
        result = properties->addProperty(kAaxPropertyNativeId, int64_t(nativeId));
    KT_STD::debugPrint("aax NativeID %d", int(int32_t(nativeId)));
    if (result != KT_Aax::kSuccess)
        return result;
    return outDesc.addProcessProc(proc, properties);
}

Result describeAAXEffect(
    KT_Aax::EffectDescriptor& outDesc, const KT_PluginDefinition& row, int32_t rowIndex)
{
    Result result = outDesc.addName(row.name != nullptr ? row.name : "");
    KT_STD::debugPrint("AAX processCategory %d", int(row.flags));
    if (result == KT_Aax::kSuccess)
        result = outDesc.addCategory(aaxCategoryOf(row.flags));

    for (const uint32_t stemFormat : { kAaxStemFormatMono, kAaxStemFormatStereo }) {
        if (result != KT_Aax::kSuccess)
            return result;
        KT_Aax::ComponentDescriptor* component = outDesc.newComponentDescriptor();
        if (component == nullptr)
            return KT_Aax::kErrorNullObject;
        result = describeAAXMidiNodes(*component, row, stemFormat);
        if (result == KT_Aax::kSuccess)
            result = outDesc.addComponent(component);
    }
    if (result != KT_Aax::kSuccess)
        return result;

    const KT_Aax::CreateEffectParametersProc create = aaxCreateFunctionOf(rowIndex);
    KT_STD::debugPrint("iProcPtr %X", unsigned(reinterpret_cast<uintptr_t>(create)));
    result = outDesc.addEffectParametersProc(create);
    KT_STD::debugPrint("Describing KT_AAX_EffectGUI_...");
    if (result == KT_Aax::kSuccess)
        result = outDesc.addGUIProc(&aaxCreateEffectGUI);

    for (const AaxDescMeter& meter : kAaxDescMeters) {
        if (result != KT_Aax::kSuccess)
            return result;
        KT_Aax::PropertyMap* properties = outDesc.newPropertyMap();
        if (properties == nullptr)
            return KT_Aax::kErrorNullObject;
        result = properties->addProperty(kAaxPropertyMeterOrientation, meter.orientation);
        if (result == KT_Aax::kSuccess)
            result = properties->addProperty(kAaxPropertyMeterType, 0);
        if (result == KT_Aax::kSuccess)
            result = outDesc.addMeterDescription(meter.id, meter.name, properties);
    }
    return result;
}

Result GetEffectDescriptions(KT_Aax::Collection& collection)
{
    KT_STD::debugPrint("GetEffectDescriptions()");
    Result result = KT_Aax::kSuccess;
    for (int32_t i = 0; i < kMaxPluginDefinitions; ++i) {
        const KT_PluginDefinition* row = KT_pluginDefinitionAt(i);
        if (row == nullptr || row->name == nullptr || row->name[0] == 0)
            break;
        KT_Aax::EffectDescriptor* descriptor = collection.newDescriptor();
        if (descriptor == nullptr) {
            result = KT_Aax::kErrorNullObject;
            continue;
        }
        result = describeAAXEffect(*descriptor, *row, i);
        if (result != KT_Aax::kSuccess)
            continue;
        char effectId[160];
        std::snprintf(effectId, sizeof effectId, "com.k-vz.%s.aax.effect.id", row->name);
        KT_STD::debugPrint("%d - %s", int(i), effectId);
        collection.addEffect(effectId, descriptor);
    }
    collection.setManufacturerName("k-vz");
    collection.addPackageName("KT_PACKAGE_NAME");
    collection.setPackageVersion(1);
    KT_STD::debugPrint("GetEffectDescriptions() Done!");
    return result;
}
