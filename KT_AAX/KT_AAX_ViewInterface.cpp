#include "KT_AAX/KT_AAX_ViewInterface.h"
#include "KT_AAX/KT_AAX_ParameterIds.h"

#include "KT_AAX/KT_AAX_CustomData.h"
#include "KT_AAX/KT_AAX_EffectGUI.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Files/Presets/ModulePresetList.h"
#include "KantilFrame/Base/KT_ParameterRange.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_PluginDefinition.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace CD = KT_AaxCustomData;

namespace {

constexpr int32_t kAaxViewMeterType = KT_PARAM_METER;
/** Records the state refresh leaves out besides meters: no key steps, internal. */
constexpr int32_t kAaxViewSkippedOnRefresh = KT_PF_NoKeyStep | KT_PF_Internal;

/** Sets "SelMod" to a module's index while it lives and back to 0 when it goes. */
class AaxViewModuleSelection {
public:
    AaxViewModuleSelection(KT_View_Interface& view, const ParameterInfo* select, float index)
        : mView(view)
        , mSelect(select)
    {
        if (mSelect != nullptr)
            mView.setParameterFromEditor(mSelect->ParamID, &index);
    }
    ~AaxViewModuleSelection()
    {
        if (mSelect == nullptr)
            return;
        const float none = 0.f;
        mView.setParameterFromEditor(mSelect->ParamID, &none);
    }
    AaxViewModuleSelection(const AaxViewModuleSelection&) = delete;
    AaxViewModuleSelection& operator=(const AaxViewModuleSelection&) = delete;

private:
    KT_View_Interface& mView;
    const ParameterInfo* mSelect;
};

/** A text field read from outside ends within its room. */
template <size_t N> void aaxViewTerminate(char (&text)[N])
{
    text[N - 1] = '\0';
}

} // namespace

KT_AAX_ViewInterface::KT_AAX_ViewInterface(
    KT_Aax::EffectParametersAccess* effect, KT_AAX_EffectGUI_Win* gui, void* nativeWindow)
    : mEffectParameters(effect)
    , mGUI(gui)
    , mNativeWindow(nativeWindow)
{
    mPresetSuffix = "tfx";
}

KT_AAX_ViewInterface::~KT_AAX_ViewInterface()
{
    // The effect must not reach a view that is gone.
    if (mEffectParameters != nullptr) {
        KT_View_Interface* none = nullptr;
        mEffectParameters->SetCustomData(CD::kViewInterface, CD::kViewInterfaceBytes, &none);
    }
    releaseMirror();
}

// ---- the mirror ---------------------------------------------------------------------------------

ParameterInfo* KT_AAX_ViewInterface::getParameterInfo(int32_t index, bool published)
{
    if (mParameterRecords.empty())
        return nullptr;
    if (published) {
        if (mPublishedMap.empty() || index < 0 || index >= int32_t(mPublishedMap.size()))
            return nullptr;
        index = mPublishedMap[size_t(index)];
    }
    if (index < 0 || index >= mNumAllParameters)
        return nullptr;
    return &mParameterRecords[size_t(index)];
}

int32_t KT_AAX_ViewInterface::getNumParameters(bool published)
{
    return published ? mNumAutomatable : getNumAllParameters();
}

KT_Aax::Result KT_AAX_ViewInterface::blockSize(KT_Aax::TypeId block, uint32_t* size)
{
    *size = 0;
    if (mEffectParameters == nullptr)
        return KT_Aax::kErrorNullObject;
    uint32_t io = block; // in: the block asked; out: its size
    uint32_t written = 0;
    const KT_Aax::Result result
        = mEffectParameters->GetCustomData(CD::kPropertySize, sizeof io, &io, &written);
    if (result == KT_Aax::kSuccess && written >= sizeof io)
        *size = io;
    return result;
}

bool KT_AAX_ViewInterface::readModules()
{
    uint32_t bytes = 0;
    KT_Aax::Result result = blockSize(CD::kModuleList, &bytes);
    if (result != KT_Aax::kSuccess) {
        KT_STD::debugPrint(
            "well... AudioUnitGetProperty( editAU, 100002, 0, 0, NULL, &numModules ) says %d\n",
            int(result));
        return false;
    }
    const uint32_t count = bytes / CD::kModuleRecordBytes;
    if (count > kMaxMirroredModules) {
        KT_STD::debugPrint(
            "KT_AAX_ViewInterface: %u modules are more than the editor takes", unsigned(count));
        return false;
    }
    if (count == 0)
        return true;
    std::vector<KT_ModuleRecord> modules(count);
    uint32_t written = 0;
    result = mEffectParameters->GetCustomData(
        CD::kModuleList, count * CD::kModuleRecordBytes, modules.data(), &written);
    if (result != KT_Aax::kSuccess) {
        KT_STD::debugPrint(
            "well... AudioUnitGetProperty( editAU, 100002, 0, 0, &ModuleInfo, &size ) says %d\n",
            int(result));
        return true; // the editor goes on without modules
    }
    modules.resize(std::min(written, count * CD::kModuleRecordBytes) / CD::kModuleRecordBytes);
    for (KT_ModuleRecord& module : modules) {
        aaxViewTerminate(module.shortName);
        aaxViewTerminate(module.displayName);
        module.inheritedTag |= kModuleActive;
    }
    mModules = std::move(modules);
    mNumModules = int32_t(mModules.size());
    return true;
}

bool KT_AAX_ViewInterface::readParameterRecords()
{
    uint32_t bytes = 0;
    KT_Aax::Result result = blockSize(CD::kParamInfoList, &bytes);
    if (result != KT_Aax::kSuccess) {
        KT_STD::debugPrint(
            "well... AudioUnitGetProperty( editAU, 100001, 0, 0, NULL, &numParams ) says %d\n",
            int(result));
        return false;
    }
    const uint32_t count = bytes / CD::kParameterRecordBytes;
    if (count > kMaxMirroredParameters) {
        KT_STD::debugPrint(
            "KT_AAX_ViewInterface: %u parameters are more than the editor takes", unsigned(count));
        return false;
    }
    std::vector<ParameterInfo> records(count);
    if (count > 0) {
        uint32_t written = 0;
        result = mEffectParameters->GetCustomData(
            CD::kParamInfoList, count * CD::kParameterRecordBytes, records.data(), &written);
        if (result != KT_Aax::kSuccess) {
            KT_STD::debugPrint(
                "well... AudioUnitGetProperty( editAU, 100001, 0, 0, &ParamInfo, &size ) says %d\n",
                int(result));
            return false;
        }
        records.resize(
            std::min(written, count * CD::kParameterRecordBytes) / CD::kParameterRecordBytes);
    }
    for (size_t i = 0; i < records.size(); ++i) {
        ParameterInfo& record = records[i];
        record.ParamID = int32_t(i); // the view addresses a record by its place in the table
        aaxViewTerminate(record.shortName);
        aaxViewTerminate(record.longName);
        aaxViewTerminate(record.partnerName);
        aaxViewTerminate(record.unitText);
    }
    mParameterRecords = std::move(records);
    mNumAllParameters = int32_t(mParameterRecords.size());
    return true;
}

void KT_AAX_ViewInterface::releaseMirror()
{
    mParameterRecords.clear();
    mNumAllParameters = 0;
    mModules.clear();
    mNumModules = 0;
    mPublishedMap.clear();
    mNumAutomatable = 0;
    mDataBuffer.clear();
    mDataBuffer.shrink_to_fit();
    mDataBufferSize = 0;
}

void KT_AAX_ViewInterface::initializeConnections(KT_ViewMan* viewMan)
{
    releaseMirror();
    bool mirrored = false;
    if (mEffectParameters == nullptr)
        KT_STD::debugPrint("KT_AAX_ViewInterface::initializeConnections without an effect");
    else
        mirrored = readModules() && readParameterRecords();
    if (!mirrored)
        releaseMirror(); // no half mirror: the editor has no parameters
    // The rows (none without a mirror) and the view manager are kept either way.
    KT_View_Interface::initializeConnections(viewMan);
    if (!mirrored)
        return;

    int32_t automatable = 0;
    const ParameterInfo* selector = nullptr;
    for (const ParameterInfo& record : mParameterRecords) {
        if ((record.flags & KT_PF_Automatable) != 0 && !KT_isComplexType(record.type))
            ++automatable;
        if (record.type != KT_PARAM_DISCRETE || (record.flags & KT_PF_ModSource) == 0)
            continue;
        // The widest selector names the sources: one covering the kept one's range replaces it.
        if (selector == nullptr
            || (record.minValue <= selector->minValue && record.maxValue >= selector->maxValue))
            selector = &record;
    }
    if (automatable > 0) {
        KT_STD::debugPrint("numAutomatable %d - numParams %d", automatable, mNumAllParameters);
        mNumAutomatable = automatable;
        mPublishedMap.assign(size_t(automatable), -1);
        for (const ParameterInfo& record : mParameterRecords) {
            if ((record.flags & KT_PF_Automatable) == 0 || KT_isComplexType(record.type))
                continue;
            if (record.hostIndex >= 0 && record.hostIndex < automatable)
                mPublishedMap[size_t(record.hostIndex)] = record.ParamID;
            else
                KT_STD::debugPrint("published index %d of %s outside %d", record.hostIndex,
                    record.shortName, automatable);
        }
    }
    if (selector != nullptr)
        buildValueTexts(selector);

    KT_View_Interface* self = this;
    const KT_Aax::Result result
        = mEffectParameters->SetCustomData(CD::kViewInterface, CD::kViewInterfaceBytes, &self);
    if (result != KT_Aax::kSuccess)
        KT_STD::debugPrint("KT_AAX_ViewInterface: the effect refused the view (%d)", int(result));
}

// ---- values -------------------------------------------------------------------------------------

std::string KT_AAX_ViewInterface::aaxParameterId(int32_t published)
{
    return KT_AaxIds::parameterId(published);
}

std::string KT_AAX_ViewInterface::aaxIdOf(const ParameterInfo& record) const
{
    if ((record.flags & KT_PF_Automatable) == 0 || KT_isComplexType(record.type)
        || record.hostIndex < 0 || record.hostIndex >= mNumAutomatable)
        return {};
    return aaxParameterId(record.hostIndex);
}

const void* KT_AAX_ViewInterface::getParameterValuePointer(int32_t index)
{
    const ParameterInfo* record = getParameterInfo(index, false);
    if (record == nullptr || mEffectParameters == nullptr)
        return nullptr;
    uint32_t written = 0;
    if (KT_isComplexType(record->type)) {
        const uint32_t bytes = dataRoomOf(*record);
        if (bytes == 0)
            return nullptr;
        if (bytes > mDataBufferSize) {
            mDataBufferSize = bytes;
            mDataBuffer.assign(size_t(bytes) + 1, 0); // one more: a text stays terminated
        }
        std::fill(mDataBuffer.begin(), mDataBuffer.end(), uint8_t(0));
        const KT_Aax::Result result = mEffectParameters->GetCustomData(
            KT_Aax::TypeId(index), bytes, mDataBuffer.data(), &written);
        if (result != KT_Aax::kSuccess) {
            KT_STD::debugPrint(
                "KT_AAX_ViewInterface: no data of %s (%d)", record->shortName, int(result));
            std::fill(mDataBuffer.begin(), mDataBuffer.end(), uint8_t(0));
        }
        return mDataBuffer.data();
    }
    const std::string id = aaxIdOf(*record);
    double normalized = 0.0;
    if (!id.empty()
        && mEffectParameters->GetParameterNormalizedValue(id, &normalized) == KT_Aax::kSuccess) {
        mValue = KT_ParameterRange::of(*record).toPlain(normalized);
        // The engine holds whole numbers for these: the controls show what it holds.
        if (record->type == KT_PARAM_DISCRETE || record->type == KT_PARAM_TARGET)
            mValue = std::floor(mValue + 0.5f);
        return &mValue;
    }
    // Not automatable (or the host has no such parameter): the engine's value as custom data.
    float value = 0.f;
    const KT_Aax::Result result
        = mEffectParameters->GetCustomData(KT_Aax::TypeId(index), sizeof value, &value, &written);
    mValue = result == KT_Aax::kSuccess && written >= sizeof value ? value : 0.f;
    return &mValue;
}

void KT_AAX_ViewInterface::tellHostFromEditor(
    int32_t index, const ParameterInfo& record, const void* value, uint32_t dataBytes)
{
    if (mEffectParameters == nullptr)
        return;
    KT_Aax::Result result = KT_Aax::kSuccess;
    if (KT_isComplexType(record.type)) {
        result = dataBytes > 0
            ? mEffectParameters->SetCustomData(KT_Aax::TypeId(index), dataBytes, value)
            : KT_Aax::kErrorNullObject;
    } else {
        const float v = *static_cast<const float*>(value);
        const std::string id = aaxIdOf(record);
        if (!id.empty()) {
            double normalized = KT_ParameterRange::of(record).toNormalized(v);
            if (!std::isfinite(normalized))
                normalized = 0.0;
            result = mEffectParameters->SetParameterNormalizedValue(
                id, std::clamp(normalized, 0.0, 1.0));
        } else {
            result = mEffectParameters->SetCustomData(KT_Aax::TypeId(index), sizeof v, &v);
        }
    }
    if (result != KT_Aax::kSuccess)
        KT_STD::debugPrint("KT_AAX_ViewInterface::tellHostFromEditor %s refused (%d)",
            record.shortName, int(result));
}

void KT_AAX_ViewInterface::setParameterEditState(int32_t index, bool begin)
{
    const ParameterInfo* record = getParameterInfo(index, false);
    if (record == nullptr || mEffectParameters == nullptr)
        return;
    const std::string id = aaxIdOf(*record);
    if (id.empty())
        return;
    if (begin)
        mEffectParameters->TouchParameter(id);
    else
        mEffectParameters->ReleaseParameter(id);
}

bool KT_AAX_ViewInterface::parameterMouseDown(int32_t index, int32_t eventCode)
{
    if (eventCode != kParameterMouseDownEvent)
        return false;
    const ParameterInfo* record = getParameterInfo(index, false);
    KT_Aax::ViewContainer* container = mGUI != nullptr ? mGUI->viewContainer() : nullptr;
    const std::string id = record != nullptr ? aaxIdOf(*record) : std::string();
    if (container == nullptr || id.empty())
        return false;
    uint32_t modifiers = 0;
    if (container->getModifiers(&modifiers) != KT_Aax::kSuccess)
        modifiers = 0;
    container->handleParameterMouseDown(id, modifiers);
    return true;
}

void KT_AAX_ViewInterface::getParameterText(
    int32_t index, const float* value, char* text, size_t size)
{
    const ParameterInfo* record = getParameterInfo(index, false);
    if (record == nullptr || record->type != KT_PARAM_DISCRETE || mEffectParameters == nullptr) {
        KT_View_Interface::getParameterText(index, value, text, size);
        return;
    }
    if (text == nullptr || size == 0)
        return;
    const void* current = value != nullptr ? value : getParameterValuePointer(index);
    if (current == nullptr) {
        KT_STD::sprintv(text, size, "void");
        return;
    }
    CD::KT_AaxValueTextRequest request {};
    request.index = index;
    request.value = *static_cast<const float*>(current);
    uint32_t written = 0;
    const KT_Aax::Result result
        = mEffectParameters->GetCustomData(CD::kValueText, CD::kValueTextBytes, &request, &written);
    if (result != KT_Aax::kSuccess) {
        KT_STD::sprintv(text, size, "err %d", int(result));
        return;
    }
    aaxViewTerminate(request.text);
    KT_STD::sprintv(text, size, "%s", request.text);
}

// ---- instance, window, presets, state -----------------------------------------------------------

void KT_AAX_ViewInterface::getPluginInfoCopy(KT_PluginInfo& info)
{
    std::vector<uint8_t> block(CD::kPluginInfoBytes, 0);
    uint32_t written = 0;
    const KT_Aax::Result result = mEffectParameters != nullptr ? mEffectParameters->GetCustomData(
                                      CD::kPluginInfo, CD::kPluginInfoBytes, block.data(), &written)
                                                               : KT_Aax::kErrorNullObject;
    if (result != KT_Aax::kSuccess || written < sizeof(KT_PluginInfo)) {
        KT_STD::debugPrint("unable to retrieve plugin info...\n");
        return;
    }
    KT_PluginInfo copy;
    std::memcpy(static_cast<void*>(&copy), block.data(), sizeof copy);
    aaxViewTerminate(copy.className);
    aaxViewTerminate(copy.componentName);
    aaxViewTerminate(copy.vendor);
    aaxViewTerminate(copy.productName);
    aaxViewTerminate(copy.makerName);
    aaxViewTerminate(copy.subProductName);
    info = copy;
}

void KT_AAX_ViewInterface::resizeView(int32_t width, int32_t height)
{
    KT_Aax::ViewContainer* container = mGUI != nullptr ? mGUI->viewContainer() : nullptr;
    if (container == nullptr)
        return;
    KT_Aax::Point size;
    size.vertical = float(height);
    size.horizontal = float(width);
    container->setViewSize(size);
}

void KT_AAX_ViewInterface::nativePresetChanged(const char* name)
{
    presentPresetChanged();
}

void KT_AAX_ViewInterface::presentPresetChanged()
{
    // The file name the state carries makes the preset list's current preset: a project brings
    // back the preset it was saved with.
    ModulePresetList* list = findModulePresetList(kDefaultPresetsModuleName);
    const std::string stored = getStoredPresetFile();
    if (list != nullptr && !stored.empty()) {
        KT_STD::debugPrint("KT_AAX_ViewInterface::presentPresetChanged() 1 %s", stored.c_str());
        if (stored.size() >= 5) {
            // The name ends at the first dot after its first character; the suffix runs to the
            // next dot.
            std::string name;
            std::string suffix;
            splitPresetFileName(stored, 1, name, suffix);
            list->setCurrentPreset(name, suffix);
        }
    }
    if (mViewMan != nullptr)
        mViewMan->refreshPresetNameDisplay();
}

const ParameterInfo* KT_AAX_ViewInterface::selectModuleFor(const char* module, float* index)
{
    *index = 0.f;
    const ModulePresetList* list = findModulePresetList(module);
    if (list == nullptr || list->getKind() != ModulePresetList::kKindModule)
        return nullptr;
    const KT_ObjectInfoRow* found = findModuleByName(module);
    if (found == nullptr) {
        KT_STD::debugPrint("getStateInfo Module not found: %s/n", module);
        return nullptr;
    }
    *index = float(found->moduleID);
    KT_STD::debugPrint("setting ModuleSelect %f - %s\n", double(*index), module);
    const ParameterInfo* select = findParameter("PCore", "SelMod");
    if (select == nullptr)
        KT_STD::debugPrint("findParameter ( PCore, SelMod ) FAILED\n");
    return select;
}

std::vector<uint8_t> KT_AAX_ViewInterface::getStateInfo(const char* module)
{
    std::vector<uint8_t> state;
    if (mEffectParameters == nullptr)
        return state;
    float index = 0.f;
    const ParameterInfo* select = selectModuleFor(module, &index);
    // A module preset holds its module's state alone: written with the module selected, the
    // selection undone afterwards whatever happens.
    AaxViewModuleSelection selection(*this, select, index);
    uint32_t size = 0;
    // The size query makes the effect prepare the state text.
    const KT_Aax::Result asked = blockSize(CD::kState, &size);
    KT_STD::debugPrint("State size %d", int(size));
    if (asked != KT_Aax::kSuccess || size == 0 || size > CD::kMaxStateBytes)
        return state;
    state.resize(size);
    uint32_t written = 0;
    const KT_Aax::Result result
        = mEffectParameters->GetCustomData(CD::kState, size, state.data(), &written);
    if (result != KT_Aax::kSuccess) {
        KT_STD::debugPrint("KT_AAX_ViewInterface::getStateInfo: no state (%d)", int(result));
        state.clear();
        return state;
    }
    state.resize(std::min(written, size));
    return state;
}

void KT_AAX_ViewInterface::setStateInfo(const char* state, int32_t size, const char* module)
{
    if (mEffectParameters == nullptr || state == nullptr || size <= 0
        || uint32_t(size) > CD::kMaxStateBytes) {
        KT_STD::debugPrint("KT_AAX_ViewInterface::setStateInfo: no state to apply (%d)", size);
        return;
    }
    {
        float index = 0.f;
        const ParameterInfo* select = selectModuleFor(module, &index);
        AaxViewModuleSelection selection(*this, select, index);
        const KT_Aax::Result result
            = mEffectParameters->SetCustomData(CD::kState, uint32_t(size), state);
        if (result != KT_Aax::kSuccess)
            KT_STD::debugPrint("KT_AAX_ViewInterface::setStateInfo refused (%d)", int(result));
    }
    for (int32_t i = 0; i < mNumAllParameters; ++i) {
        const ParameterInfo& record = mParameterRecords[size_t(i)];
        if (record.type == kAaxViewMeterType || (record.flags & kAaxViewSkippedOnRefresh) != 0)
            continue;
        setParameterFromEngine(i, getParameterValuePointer(i), false);
    }
}
