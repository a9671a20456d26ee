// The view interface's module preset lists, the module state their presets hold, the preset
// name a state brings, the text and flag parameters the preset views set, and the patch export.

#include "KT_Editor/Interface/KT_View_Interface.h"

#include "KT_Editor/Presets/KT_ViewPresetHost.h"
#include "KT_Files/Presets/KT_PresetManager.h"
#include "KT_Files/Presets/ModulePresetList.h"
#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace {

/** Longest stored preset name read from "PFile". */
constexpr size_t kMaxStoredPresetName = 255;

/** Sets a parameter to `value` when constructed and to 0 when it goes, also by an exception. */
class SelectedModuleScope {
public:
    SelectedModuleScope(KT_View_Interface& view, const ParameterInfo* record, float value)
        : mView(view)
        , mRecord(record)
    {
        if (mRecord != nullptr)
            mView.setParameterFromEditor(mRecord->ParamID, &value);
    }
    ~SelectedModuleScope()
    {
        if (mRecord == nullptr)
            return;
        const float none = 0.f;
        mView.setParameterFromEditor(mRecord->ParamID, &none);
    }
    SelectedModuleScope(const SelectedModuleScope&) = delete;
    SelectedModuleScope& operator=(const SelectedModuleScope&) = delete;

private:
    KT_View_Interface& mView;
    const ParameterInfo* mRecord;
};

} // namespace

std::string KT_View_Interface::presetsListName()
{
    const ModulePresetList* list = findModulePresetList(kDefaultPresetsModuleName);
    return list != nullptr ? list->getCurrentPresetName() : std::string();
}

void KT_View_Interface::presentPresetChanged()
{
    ModulePresetList* list = findModulePresetList(kDefaultPresetsModuleName);
    const std::string current = list != nullptr ? list->getCurrentPresetName() : std::string();
    if (current.empty()) {
        KT_STD::debugPrint("KT_View_Interface::presentPresetChanged - NULL");
        return;
    }
    KT_STD::debugPrint("KT_View_Interface::presentPresetChanged - '%s'", current.c_str());
    if (current != "..." && current != "initialize")
        return;

    // The name the state carries: "PFile" without its extension.
    std::string stored;
    if (const ParameterInfo* file = findParameter("PCore", "PFile")) {
        const ParameterInfo* record = getParameterInfo(file->ParamID, false);
        const auto* data = record != nullptr && KT_isComplexType(record->type)
            ? static_cast<const char*>(getParameterValuePointer(file->ParamID))
            : nullptr;
        if (data != nullptr) {
            // Within the parameter's room and the longest name taken.
            const size_t room = record->maxValue >= 1.f && record->maxValue < 4096.f
                ? size_t(record->maxValue)
                : kMaxStoredPresetName;
            stored.assign(data, strnlen(data, std::min(room, kMaxStoredPresetName)));
        }
    }
    if (stored.size() >= 5) {
        const size_t dot = stored.rfind('.');
        if (dot != std::string::npos && dot > 0)
            stored.resize(dot);
    }
    if (stored.empty())
        return;
    KT_STD::debugPrint(
        "KT_View_Interface::presentPresetChanged stored preset: '%s'", stored.c_str());
    if (current == "initialize") {
        KT_STD::debugPrint("would normally return here... wrong?");
        return;
    }
    // A stored name may carry the folder it was loaded from: the preset's name follows its last
    // separator (which is not part of it).
    const size_t separator = stored.find_last_of("/\\");
    const std::string name = separator != std::string::npos ? stored.substr(separator + 1) : stored;
    if (name.empty())
        return;
    KT_STD::debugPrint(
        "KT_View_Interface::presentPresetChanged settingpreset to '%s'", name.c_str());
    list->setCurrentPreset(name, ".vzp");
}

std::vector<uint8_t> KT_View_Interface::getStateInfo(const char* module)
{
    std::vector<uint8_t> state;
    KT_AudioMan* audioMan = getAudioMan();
    if (audioMan == nullptr)
        return state;

    // A module preset holds the state of its module alone: the state is written with that
    // module selected, and the selection is undone afterwards whatever happens.
    const ParameterInfo* select = nullptr;
    float selected = 0.f;
    const ModulePresetList* list = findModulePresetList(module);
    if (list != nullptr && list->getKind() == ModulePresetList::kKindModule) {
        if (const KT_ObjectInfoRow* found = findModuleByName(module)) {
            selected = float(found->moduleID);
            KT_STD::debugPrint("setting ModuleSelect %f - %s\n", double(selected), module);
            select = findParameter("PCore", "SelMod");
            if (select == nullptr)
                KT_STD::debugPrint("findParameter ( PCore, SelMod ) FAILED\n");
        } else {
            KT_STD::debugPrint("getStateInfo Module not found: %s", module);
        }
    }
    SelectedModuleScope selection(*this, select, selected);
    int32_t size = 0;
    const char* text = audioMan->getStateInfo(&size, true, nullptr);
    if (text != nullptr && size > 0)
        state.assign(text, text + size);
    return state;
}

void KT_View_Interface::pollPresetDatabases()
{
    if (mPresetHost != nullptr)
        mPresetHost->tick(std::chrono::steady_clock::now());
}

void KT_View_Interface::pollPresetDatabase()
{
    ModulePresetList* list = findModulePresetList(kDefaultPresetsModuleName);
    if (list == nullptr)
        return;
    try {
        list->pollDatabase();
    } catch (const std::exception& e) {
        KT_STD::debugPrint("preset database poll failed: %s", e.what());
    } catch (const char* message) {
        KT_STD::debugPrint("preset database poll failed: %s", message);
    }
}

KT_ViewPresetHost* KT_View_Interface::getPresetHost()
{
    if (mPresetHost == nullptr) {
        mPresetHost = std::make_unique<KT_ViewPresetHost>(*this);
        // A module's presets are saved by its list: the instrument's and one module's lists
        // save, the tuning lists do not.
        mPresetHost->setPresetSaverLookup(
            [this](const std::string& module) -> KT_ViewPresetHost::PresetSaver {
                ModulePresetList* list = findModulePresetList(module.c_str());
                if (list == nullptr || list->getKind() == ModulePresetList::kKindTuning)
                    return {};
                return [list](const std::string& name, bool withoutAsking, bool keepList) {
                    return list->savePreset(name, withoutAsking, keepList);
                };
            });
    }
    return mPresetHost.get();
}

ModulePresetList* KT_View_Interface::makeModulePresetList(const char* module, int32_t kind)
{
    if (module == nullptr || module[0] == '\0') {
        KT_STD::debugPrint("createModulePresetList without a module name");
        return nullptr;
    }
    // The lists read files and databases of the user: whatever fails there leaves the editor
    // without that list, never without its other work.
    try {
        std::unique_ptr<ModulePresetList> list
            = KT_PresetManager::getInstance().createModulePresetList(getPresetHost(), module, kind);
        if (list == nullptr) {
            KT_STD::debugPrint("createModulePresetList %s: no list made", module);
            return nullptr;
        }
        mModulePresetLists.push_back(std::move(list));
        return mModulePresetLists.back().get();
    } catch (const std::exception& e) {
        KT_STD::debugPrint("createModulePresetList %s failed: %s", module, e.what());
    } catch (const char* message) {
        KT_STD::debugPrint("createModulePresetList %s failed: %s", module, message);
    }
    return nullptr;
}

void KT_View_Interface::createModulePresetList(const char* module, int32_t kind)
{
    makeModulePresetList(module, kind);
}

ModulePresetList* KT_View_Interface::findModulePresetList(const char* module)
{
    if (module == nullptr || module[0] == '\0')
        return nullptr;
    for (const std::unique_ptr<ModulePresetList>& list : mModulePresetLists)
        if (list->getName() == module)
            return list.get();
    return nullptr;
}

void KT_View_Interface::clearModulePresetLists()
{
    // Last made first: a later list may share what an earlier one made (the database).
    while (!mModulePresetLists.empty())
        mModulePresetLists.pop_back();
}

std::string KT_View_Interface::getTuningName(const ParameterInfo* record)
{
    static const std::string kNotApplicable = "not applicable";
    const KT_ObjectInfoRow* module = record != nullptr ? getModuleInfo(record->moduleID) : nullptr;
    if (module == nullptr) {
        KT_STD::debugPrint("getTuningName: no module for the parameter");
        return kNotApplicable;
    }
    const std::string name = std::string(module->displayName,
                                 strnlen(module->displayName, sizeof(module->displayName)))
        + " Tuning";
    if (findModulePresetList(name.c_str()) != nullptr)
        return name;
    ModulePresetList* list = makeModulePresetList(name.c_str(), ModulePresetList::kKindTuning);
    if (list == nullptr)
        return kNotApplicable;
    list->setTuneParameterID(record->ParamID + 1);
    return name;
}

void KT_View_Interface::setInstanceFlag(bool on)
{
    const ParameterInfo* record = findParameter("PCore", "0Instnc");
    if (record == nullptr)
        return;
    const float value = on ? 1.f : 0.f;
    setParameterFromEditor(record->ParamID, &value);
}

void KT_View_Interface::setParameterFromText(const ParameterInfo* record, const char* text)
{
    if (record == nullptr)
        return;
    if (!KT_isComplexType(record->type)) {
        KT_STD::debugPrint("setParameterFromText: %s holds no text", record->shortName);
        return;
    }
    // A broken maximum must not size the buffer.
    constexpr float kMostBytes = float(1 << 20);
    if (!(record->maxValue >= 1.f) || record->maxValue > kMostBytes) {
        KT_STD::debugPrint("setParameterFromText: %s has no room (%f)", record->shortName,
            double(record->maxValue));
        return;
    }
    const size_t room = size_t(record->maxValue);
    // One byte more than the parameter holds: the text stays terminated even when it fills it.
    std::vector<char> buffer(room + 1, '\0');
    if (text != nullptr)
        std::memcpy(buffer.data(), text, strnlen(text, room));
    setParameterFromEditor(record->ParamID, buffer.data());
}

// ---- the patch export ---------------------------------------------------------------------------

namespace {

/** Most characters of a property name written (the room the export table gives it). */
constexpr size_t kPropertyBytes = 32;

void appendFormat(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

void appendFormat(std::string& out, const char* format, ...)
{
    char line[256];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    if (length > 0)
        out.append(line, std::min(size_t(length), sizeof(line) - 1));
}

} // namespace

const std::vector<KT_View_Interface::PatchExportRow>& KT_View_Interface::getPatchExportRows()
{
    // The sound-shaping controls a patch browser shows first: the oscillator, the low-pass
    // filter, both envelopes and the output level.
    static const std::vector<PatchExportRow> rows = {
        { "OSC", "Model", "oscillator_model" },
        { "VCF1", "Model", "filter_model" },
        { "VCF1", "Freq", "filter_cutoff" },
        { "VCF1", "Res", "filter_resonance" },
        { "ENV1", "Atk", "amp_env_attack" },
        { "ENV1", "Dec", "amp_env_decay" },
        { "ENV1", "Sus", "amp_env_sustain" },
        { "ENV1", "Rel", "amp_env_release" },
        { "ENV2", "Atk", "mod_env_attack" },
        { "ENV2", "Dec", "mod_env_decay" },
        { "VCA1", "Vol", "volume" },
    };
    return rows;
}

std::vector<uint8_t> KT_View_Interface::exportPatchXML()
{
    const std::vector<PatchExportRow>& rows = getPatchExportRows();
    std::string xml;
    xml.reserve(4000 + 1000 * rows.size());
    appendFormat(xml,
        "<?xml version=\"1.0\"?>\n<JukeboxPatch version=\"1.0\" >\n\t<DeviceNameInEnglish>\n"
        "\t\t%s\n\t</DeviceNameInEnglish>\n",
        kPatchDeviceName);
    appendFormat(xml,
        "\t<Properties deviceProductID=\"%s\"  deviceVersion=\"0.0\" >\n"
        "\t\t<Object name=\"custom_properties\" >\n",
        kPatchDeviceId);

    auto answer = [&xml]() {
        KT_STD::debugPrint("%s", xml.c_str());
        return std::vector<uint8_t>(xml.begin(), xml.end());
    };
    const int32_t most = std::max(getNumAllParameters(), 0);
    for (size_t r = 0; r < rows.size() && r < size_t(most); ++r) {
        const PatchExportRow& row = rows[r];
        const ParameterInfo* record = findParameter(row.module, row.parameter);
        if (record == nullptr) {
            KT_STD::debugPrint("can't find %s:%s", row.module, row.parameter);
            return answer();
        }
        const char* property = row.property;
        const float value = getParameterValue(record->ParamID, false);
        if (record->type == KT_PARAM_DISCRETE) {
            appendFormat(xml,
                "\t\t\t<Value property=\"%.*s\"  type=\"number\" >\n\t\t\t\t%d\n\t\t\t</Value>\n",
                int(kPropertyBytes), property, wholeOf(value + 0.1f - record->minValue));
        } else if (record->type == KT_PARAM_CONTINUOUS) {
            const float span = record->maxValue - record->minValue;
            const double normal = span != 0.f ? double((value - record->minValue) / span) : 0.0;
            appendFormat(xml,
                "\t\t\t<Value property=\"%.*s\"  type=\"number\" >\n\t\t\t\t%.6f\n\t\t\t</Value>\n",
                int(kPropertyBytes), property, normal);
        }
    }
    xml += "\t\t</Object>\n\t</Properties>\n</JukeboxPatch>";
    return answer();
}
