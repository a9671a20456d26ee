// Loading a listed preset by the list's kind and the file's format, and stepping to the next or
// previous preset across folders.
//
// Every preset file comes from outside: it is read whole and checked by the preset-file reader
// before anything reaches the instance, so that a damaged or foreign file is refused with one
// message box and the instance, the current preset and the undo history stay as they were.
#include "KT_Files/Presets/ModulePresetList.h"

#include "KT_Files/KT_PresetFileReader.h"
#include "KT_Files/KT_TuneFile.h"
#include "KT_Files/Presets/PresetFileFolders.h"
#include "KT_Files/Presets/PresetFolder.h"
#include "KT_Files/Presets/PresetListItem.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <tuple>

namespace {

using Format = KT_PresetFile::Format;

constexpr const char* kLoadFailedTitle = "Loading preset failed";
constexpr const char* kCoreModule = "PCore";
constexpr const char* kFileParameter = "PFile";

/** The formats an instrument list hands to the reader (which refuses Audio Unit presets with
 *  its own reason); none for any other suffix. */
std::optional<Format> instrumentFormatOf(const std::string& suffix)
{
    const Format format = KT_PresetFile::formatOfSuffix(suffix);
    switch (format) {
    case Format::kNative:
    case Format::kFxp:
    case Format::kVstPreset:
    case Format::kNks:
    case Format::kAudioUnit:
        return format;
    default:
        return std::nullopt;
    }
}

const char* formatName(Format format)
{
    switch (format) {
    case Format::kNative:
        return "a .vzp preset";
    case Format::kFxp:
        return "an .fxp program";
    case Format::kVstPreset:
        return "a .vstpreset";
    case Format::kNks:
        return "an .nksf sound";
    case Format::kTuning:
        return "a .tun tuning";
    default:
        return "a preset";
    }
}

} // namespace

// ---- the failure path -------------------------------------------------------------------------

bool ModulePresetList::reportLoadFailure(const PresetListItem& item, const std::string& reason)
{
    const std::string file = presetPathToUtf8(item.getFullPath());
    if (mKind == kKindModule || mKind == kKindTuning) {
        KT_STD::debugPrint("Error while loading '%s': %s", file.c_str(), reason.c_str());
    } else {
        switch (KT_PresetFile::formatOfSuffix(item.getSuffix())) {
        case Format::kNative:
            KT_STD::debugPrint("exception while trying to load vzp file: %s", reason.c_str());
            break;
        case Format::kFxp:
            KT_STD::debugPrint("exception while trying to load VST2/fxp file: %s", reason.c_str());
            break;
        case Format::kVstPreset:
            KT_STD::debugPrint(
                "exception while trying to load VST3/vstpreset file: %s", reason.c_str());
            break;
        case Format::kNks:
            KT_STD::debugPrint("exception while trying to load nksf: %s", reason.c_str());
            break;
        default:
            KT_STD::debugPrint("Error while loading '%s': %s", file.c_str(), reason.c_str());
            break;
        }
    }
    mHost->showMessage(kLoadFailedTitle, item.getName() + item.getSuffix() + ": " + reason);
    return false;
}

// ---- reading ----------------------------------------------------------------------------------

bool ModulePresetList::readPresetFile(
    const PresetListItem& item, KT_PresetFile::Format format, LoadedPreset& out)
{
    if (KT_PresetFile::formatOfSuffix(item.getSuffix()) != format)
        return reportLoadFailure(item, std::string("the file is not ") + formatName(format));
    const std::filesystem::path file = item.getFullPath();
    // A vanished file has told the user and asked for a refresh.
    if (!checkFileExists(file, true))
        return false;
    KT_PresetFile::Options options;
    options.pluginMagic = mHost->getPluginMagic();
    // Whole-patch states must name this product; a module's preset is a part of a patch.
    if (mKind == kKindInstrument || mKind == kKindInstrumentAlt)
        options.productName = mHost->getProductName();
    if (format == Format::kVstPreset)
        KT_STD::debugPrint("loading .vstpreset...");
    KT_PresetFile::Result result = KT_PresetFile::readFileAs(file, format, options);
    if (!result.ok)
        return reportLoadFailure(item, result.reason);
    if (format == Format::kVstPreset)
        KT_STD::debugPrint("component state size: %d", int32_t(result.state.size()));
    out.state = std::move(result.state);
    out.isTuning = false;
    return true;
}

bool ModulePresetList::readTuning(const PresetListItem& item, LoadedPreset& out)
{
    if (!mTuneParameterID) {
        KT_STD::debugPrint("Error can't load tuning: Tune Parameter ID not set.");
        return reportLoadFailure(item, "there is no tuning parameter to load it into");
    }
    if (!readPresetFile(item, Format::kTuning, out))
        return false;
    // The reader answers the text with one terminating NUL. A text that stops inside a line was
    // cut short (a shortened or half-copied file): its last note would be read as a wrong pitch.
    const size_t textEnd = out.state.size() >= 2 ? out.state.size() - 2 : 0;
    if (out.state.size() < 2 || (out.state[textEnd] != '\n' && out.state[textEnd] != '\r'))
        return reportLoadFailure(item, "the file ends in the middle of a line");
    // The suffix without its dot.
    const std::string suffix = item.getSuffix().substr(1);
    try {
        const KT_TuneFile tuning(suffix.c_str(), out.state.c_str());
        if (!tuning.isUsable())
            return reportLoadFailure(item, "the file has no tuning section");
        out.notes.resize(size_t(KT_TuneFile::kNoteCount));
        for (int32_t note = 0; note < KT_TuneFile::kNoteCount; ++note)
            out.notes[size_t(note)] = tuning.getNote(note);
    } catch (const char* text) {
        return reportLoadFailure(item, text);
    } catch (const std::exception& error) {
        return reportLoadFailure(item, error.what());
    }
    out.state.clear();
    out.isTuning = true;
    return true;
}

bool ModulePresetList::readPreset(const PresetListItem& item, LoadedPreset& out)
{
    switch (mKind) {
    case kKindInstrument:
    case kKindInstrumentAlt: {
        const std::optional<Format> format = instrumentFormatOf(item.getSuffix());
        if (!format)
            return reportLoadFailure(item, "the instrument does not load files of this kind");
        return readPresetFile(item, *format, out);
    }
    case kKindModule:
        return readPresetFile(item, Format::kNative, out);
    case kKindTuning:
        return readTuning(item, out);
    default:
        KT_ASSERT(false, "false");
        return false;
    }
}

// ---- applying ---------------------------------------------------------------------------------

bool ModulePresetList::applyPreset(const PresetListItem& item, const LoadedPreset& preset)
{
    if (preset.isTuning) {
        // All 128 notes at once: the voices never play a half-written table.
        if (!mTuneParameterID || !mHost->setParameterValue(*mTuneParameterID, preset.notes.data()))
            return reportLoadFailure(item, "the tuning parameter does not exist");
        return true;
    }
    bool applied = false;
    std::string reason = "the instrument refused the preset's state";
    try {
        applied = mHost->setStateInfo(preset.state.data(), preset.state.size(), mName);
    } catch (const std::exception& error) {
        reason = error.what();
    }
    if (!applied)
        return reportLoadFailure(item, reason);
    if (mKind == kKindModule)
        mHost->refreshModuleParameters(mName);
    return true;
}

bool ModulePresetList::loadFormat(const PresetListItem& item, KT_PresetFile::Format format)
{
    LoadedPreset preset;
    return readPresetFile(item, format, preset) && applyPreset(item, preset);
}

// ---- the loaders ------------------------------------------------------------------------------

bool ModulePresetList::loadPreset(const PresetListItem& item, bool isTemporary)
{
    const std::lock_guard<std::recursive_mutex> lock(*mMutex);
    bool loaded = false;
    switch (mKind) {
    case kKindInstrument:
    case kKindInstrumentAlt:
        loaded = loadInstrumentPreset(item);
        break;
    case kKindModule:
        KT_ASSERT(!isTemporary, "!isTemporary");
        loaded = loadModulePreset(item);
        break;
    case kKindTuning:
        KT_ASSERT(!isTemporary, "!isTemporary");
        loaded = loadTuning(item);
        break;
    default:
        KT_ASSERT(false, "false");
        break;
    }
    if (loaded)
        warnIfPresetTooNew();
    return loaded;
}

bool ModulePresetList::loadInstrumentPreset(const PresetListItem& item)
{
    const std::string& suffix = item.getSuffix();
    bool loaded = false;
    if (suffix == ".vzp") {
        loaded = loadNativePreset(item);
    } else if (suffix == ".fxp") {
        loaded = loadFxpPreset(item);
    } else if (suffix == ".vstpreset") {
        loaded = loadVstPreset(item);
    } else if (suffix == ".nksf") {
        loaded = loadNksPreset(item);
    } else {
        // The reader says why it refuses the formats it knows (Audio Unit presets).
        LoadedPreset refused;
        readPreset(item, refused);
    }
    // Only a preset that reached the instance is named to the audio manager.
    if (loaded && mName == kDefaultPresetsModuleName) {
        sendPresetNameToAudioMan(nullptr, nullptr);
        sendPresetFolderToAudioMan(nullptr);
    }
    return loaded;
}

bool ModulePresetList::loadNativePreset(const PresetListItem& item)
{
    return loadFormat(item, Format::kNative);
}

bool ModulePresetList::loadFxpPreset(const PresetListItem& item)
{
    return loadFormat(item, Format::kFxp);
}

bool ModulePresetList::loadVstPreset(const PresetListItem& item)
{
    return loadFormat(item, Format::kVstPreset);
}

bool ModulePresetList::loadNksPreset(const PresetListItem& item)
{
    return loadFormat(item, Format::kNks);
}

bool ModulePresetList::loadModulePreset(const PresetListItem& item)
{
    return loadFormat(item, Format::kNative);
}

bool ModulePresetList::loadTuning(const PresetListItem& item)
{
    LoadedPreset preset;
    return readTuning(item, preset) && applyPreset(item, preset);
}

void ModulePresetList::warnIfPresetTooNew()
{
    const std::optional<float> outdated = mHost->getParameterNumber(kCoreModule, "outDtd");
    if (!outdated || *outdated == 0.0f)
        return;
    mHost->showMessage("Plug-In too old for Preset!",
        "This preset was created with a much newer software version. It may not sound as "
        "intended.\n\nPlease download the latest update from our web site.");
}

// ---- stepping ---------------------------------------------------------------------------------

bool ModulePresetList::canStep() const
{
    return mDB == nullptr || getDatabase(TransactionType::kRead) != nullptr;
}

std::pair<PresetListItem*, int64_t> ModulePresetList::listCurrentPresetForStep(
    PresetFolder*& current)
{
    current = nullptr;
    PresetFolder* presetFolder
        = mCurrentPresetFolderPath.empty() ? nullptr : folderAtPath(mCurrentPresetFolderPath);
    if (presetFolder == nullptr)
        return { nullptr, -1 };
    if (!isCurrentPresetInList())
        updatePresetList(presetFolder, true);
    auto [item, index] = findCurrentPreset();
    current = getCurrentFolder();
    if (item != nullptr && current != nullptr && current != item->getFolder()) {
        // The listed items change: the current preset is found again among the new ones.
        updatePresetList(current, true);
        std::tie(item, index) = findCurrentPreset();
    }
    return { item, index };
}

void ModulePresetList::selectNextPreset()
{
    if (!canStep())
        return;
    const std::lock_guard<std::recursive_mutex> lock(*mMutex);
    PresetFolder* current = nullptr;
    const auto [item, index] = listCurrentPresetForStep(current);
    if (item != nullptr) {
        if (size_t(index) + 1 < mPresets.size()) {
            selectPreset(&mPresets[size_t(index) + 1]);
            return;
        }
        if (current != nullptr) {
            for (PresetFolder* folder = current->nextFolder(true); folder != nullptr;
                 folder = folder->nextFolder(true)) {
                updatePresetList(folder, true);
                if (!mPresets.empty()) {
                    selectPreset(&mPresets.front());
                    return;
                }
            }
            if (PresetFolder* local = getLocalFolder())
                updatePresetList(local, true);
        }
    }
    // Past the last preset (or without a known current one): around to the first.
    if (PresetListItem* first = findFirstPreset(true))
        selectPreset(first);
}

void ModulePresetList::selectPreviousPreset()
{
    if (!canStep())
        return;
    const std::lock_guard<std::recursive_mutex> lock(*mMutex);
    PresetFolder* current = nullptr;
    const auto [item, index] = listCurrentPresetForStep(current);
    if (item != nullptr) {
        if (index >= 1) {
            selectPreset(&mPresets[size_t(index) - 1]);
            return;
        }
        if (current != nullptr && !current->isRoot()) {
            for (PresetFolder* folder = current->previousFolder(true); folder != nullptr;
                 folder = folder->previousFolder(true)) {
                updatePresetList(folder, true);
                if (!mPresets.empty()) {
                    selectPreset(&mPresets.back());
                    return;
                }
            }
        }
        // Before the first preset: around to the last one of the whole tree.
        if (PresetListItem* last = findLastPreset(false))
            selectPreset(last);
        return;
    }
    if (PresetListItem* last = findLastPreset(true))
        selectPreset(last);
}

PresetListItem* ModulePresetList::findFirstPreset(bool fromLocal)
{
    PresetFolder* folder = nullptr;
    if (!fromLocal && !mCurrentPresetFolderPath.empty())
        folder = folderAtPath(mCurrentPresetFolderPath);
    if (folder == nullptr)
        folder = getLocalFolder();
    while (folder != nullptr) {
        updatePresetList(folder, true);
        if (!mPresets.empty())
            return &mPresets.front();
        PresetFolder* next = folder->nextFolder(true);
        folder = next != nullptr && next->holdsFileFolders() ? next : nullptr;
    }
    return nullptr;
}

PresetListItem* ModulePresetList::findLastPreset(bool fileFoldersOnly)
{
    PresetFolder* folder = nullptr;
    if (!mCurrentPresetFolderPath.empty())
        folder = folderAtPath(mCurrentPresetFolderPath);
    if (folder == nullptr)
        folder = getLocalFolder();
    if (folder == nullptr)
        return nullptr;
    for (PresetFolder* next = folder->nextFolder(true); next != nullptr;
         next = next->nextFolder(true)) {
        if (fileFoldersOnly && !next->holdsFileFolders())
            break;
        folder = next;
    }
    while (folder != nullptr) {
        updatePresetList(folder, true);
        if (!mPresets.empty())
            return &mPresets.back();
        folder = folder->isRoot() ? nullptr : folder->previousFolder(true);
    }
    return nullptr;
}

// ---- the preset name in the audio manager ------------------------------------------------------

void getPresetnameFromState(KT_PresetListHost* host, char* buffer, size_t size, bool keepExtension)
{
    if (host == nullptr || buffer == nullptr || size == 0
        || !host->findParameter(kCoreModule, kFileParameter))
        return;
    const std::string text = host->getParameterText(kCoreModule, kFileParameter);
    const size_t length = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = 0;
    KT_STD::debugPrint("KT_View_Interface::getPresetnameFromState %s", buffer);
    const size_t stored = std::strlen(buffer);
    if (keepExtension || stored <= 4)
        return;
    // A dot at the very start is part of the name, not a suffix.
    for (size_t i = stored - 1; i >= 1; --i)
        if (buffer[i] == '.') {
            buffer[i] = 0;
            return;
        }
}
