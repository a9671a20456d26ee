// The published-parameter table: default entries from the audio manager's published order,
// the product's file of fixed published IDs, and the gap filling that makes the rest follow the
// automation slots in order.

#include "KantilFrame/Parameters/KT_CustomParamTable.h"

#include "KT_Files/KT_DirectoryManager.h"
#include "KT_Files/KT_FileObject.h"
#include "KT_Files/KT_Filesystem.h"
#include "KT_Files/KT_VirtualFile.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_Instance.h"
#include "KantilFrame/Objects/KT_PluginDefinition.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kOutOfBounds = "CustomParamTable::getInternalIDFromPublished out of bounds!";
/** Module and parameter short names end within their first 8 characters. */
constexpr int32_t kShortNameSpan = 8;

} // namespace

CustomParamTable::CustomParamTable() = default;

CustomParamTable::~CustomParamTable()
{
    mCount = 0;
}

const char* CustomParamTable::getName() const
{
    return "CustomParamTable";
}

void CustomParamTable::copyName(char* field, const char* name)
{
    std::memset(field, 0, size_t(kNameCapacity));
    if (name == nullptr)
        return;
    const size_t length = strnlen(name, size_t(kNameCapacity - 1));
    std::memcpy(field, name, length);
}

void CustomParamTable::buildDefault(KT_Instance* audioMan)
{
    const int32_t count = audioMan != nullptr ? audioMan->getNumParameters(true) : 0;
    mCount = count > 0 ? count : 0;
    mEntries.assign(size_t(mCount), Entry {});
    mPublishedToSlot.assign(size_t(mCount), -1);
    mPublishedToInternal.assign(size_t(mCount), -1);
    for (int32_t k = 0; k < mCount; ++k) {
        Entry& entry = mEntries[size_t(k)];
        entry.publishedID = -1;
        entry.slot = k;
        const ParameterInfo* info = audioMan->getParameterInfo(k, true);
        copyName(entry.name, info != nullptr ? info->longName : nullptr);
    }
}

void CustomParamTable::load(KT_Instance* audioMan)
{
    if (audioMan == nullptr)
        return;
    const KT_PluginInfo* plugin = audioMan->getPluginInfo();
    char fileName[160];
    std::snprintf(fileName, sizeof(fileName), "com.%s.%s.publicparams.txt", plugin->vendor,
        plugin->productName);

    int error = 0;
    KT_Directory folder;
    KT_DirectoryManager::getFolder(
        error, folder, KT_DirectoryManager::kFolderSupport, 1, plugin->vendor, plugin->productName);
    KT_STD::debugPrint("publicparams path: %s", folder.getPathUtf8().c_str());

    std::shared_ptr<KT_Filesystem> files = audioMan->getFilesystem();
    const path logical(std::string("/support/") + fileName);
    if (files != nullptr && files->exists(logical)) {
        std::shared_ptr<KT_VirtualFile> file = files->open(logical, KT_Filesystem::kRead);
        if (file == nullptr || file->hasError() || !file->canRead()) {
            KT_STD::debugPrint("Can't load Published: %d", 1);
        } else {
            KT_STD::debugPrint("LOADING CUSTOM PARAMS");
            const int64_t size = file->getSize();
            if (size < 1) {
                KT_STD::debugPrint("published file Size < 1");
            } else if (size > kMaxFileBytes) {
                KT_STD::debugPrint("published file too large: %d bytes", int(size));
            } else {
                const char* text = file->getContentBuffer();
                if (text != nullptr) {
                    applyText(audioMan, text, size);
                    return;
                }
                KT_STD::debugPrint("Can't load Published: %d", 2);
            }
        }
    }
    fillGaps(audioMan);
}

void CustomParamTable::applyText(KT_Instance* audioMan, const char* text, int64_t size)
{
    int32_t last = -1;
    int64_t at = 0;
    while (text != nullptr && at < size) {
        // A line ends at CR, LF or CR LF; a zero byte ends the content.
        int64_t end = at;
        while (end < size && text[end] != '\r' && text[end] != '\n' && text[end] != '\0')
            ++end;
        char line[kMaxLineLength + 1] {};
        const int64_t length = end - at < kMaxLineLength ? end - at : kMaxLineLength;
        std::memcpy(line, text + at, size_t(length));
        if (length > 0)
            applyLine(audioMan, line, last);
        if (end >= size || text[end] == '\0')
            break;
        at = end + 1;
        if (text[end] == '\r' && at < size && text[at] == '\n')
            ++at;
    }
    fillGaps(audioMan);
}

void CustomParamTable::applyLine(KT_Instance* audioMan, const char* line, int32_t& last)
{
    int32_t id = 0;
    char names[kMaxLineLength + 1] {};
    char display[kMaxLineLength + 1] {};
    if (KT_STD::sscanv(line, "%d:%s\"%s\" ", &id, names, display) != 3)
        return;
    if (id != last + 1)
        KT_STD::debugPrint("Out Of order: Param %d after %d", int(id), int(last));
    last = id;
    if (id < 0 || id >= mCount) {
        KT_STD::debugPrint("published ID %d outside 0..%d - ignored", int(id), int(mCount - 1));
        return;
    }
    if (mPublishedToInternal[size_t(id)] != -1) {
        KT_STD::debugPrint("double assignemnt to Param %d - ignored", int(id));
        return;
    }

    // Module short name up to a colon within its first characters, then the parameter short
    // name up to a blank or colon (or the end of the text).
    const char* colon = nullptr;
    for (int32_t i = 0; i < kShortNameSpan && names[i] != '\0'; ++i) {
        if (names[i] == ':') {
            colon = names + i;
            break;
        }
    }
    if (colon == nullptr || colon == names)
        return;
    char module[kShortNameSpan + 1] {};
    std::memcpy(module, names, size_t(colon - names));
    const char* start = colon + 1;
    int32_t n = 0;
    while (n < kShortNameSpan && start[n] != '\0' && start[n] != ' ' && start[n] != ':')
        ++n;
    if (n == 0 || n == kShortNameSpan)
        return;
    char parameter[kShortNameSpan + 1] {};
    std::memcpy(parameter, start, size_t(n));

    const ParameterInfo* info = audioMan->findParameter(module, parameter);
    if (info == nullptr)
        return;
    const int32_t slot = info->hostIndex;
    if ((info->flags & KT_PF_Automatable) == 0 || slot < 0 || slot >= mCount) {
        KT_STD::debugPrint("non-automatable parameter %s %s can not be assigned automation slot",
            module, parameter);
        return;
    }
    Entry& entry = mEntries[size_t(slot)];
    // Two published IDs on one slot would publish one parameter twice and leave another out.
    if (entry.publishedID != -1) {
        KT_STD::debugPrint("parameter %s %s already has published ID %d - Param %d ignored", module,
            parameter, int(entry.publishedID), int(id));
        return;
    }
    entry.publishedID = id;
    mPublishedToSlot[size_t(id)] = slot;
    mPublishedToInternal[size_t(id)] = info->ParamID;
    copyName(entry.name, display);
}

void CustomParamTable::fillGaps(KT_Instance* audioMan)
{
    int32_t k = -1;
    for (int32_t j = 0; j < mCount; ++j) {
        if (mPublishedToSlot[size_t(j)] != -1)
            continue;
        ++k;
        while (k < mCount && mEntries[size_t(k)].publishedID != -1)
            ++k;
        if (k >= mCount)
            break;
        mEntries[size_t(k)].publishedID = j;
        mPublishedToSlot[size_t(j)] = k;
        mPublishedToInternal[size_t(j)] = audioMan != nullptr ? audioMan->mapParameterIndex(k) : k;
    }
}

int32_t CustomParamTable::getInternalIDFromPublished(int32_t id)
{
    if (id < 0 || id >= mCount) {
        KT_STD::debugPrint(kOutOfBounds);
        return 0;
    }
    return mPublishedToInternal[size_t(id)];
}

const char* CustomParamTable::getEntryFromPublished(int32_t id)
{
    if (id < 0 || id >= mCount) {
        KT_STD::debugPrint(kOutOfBounds);
        return "";
    }
    const int32_t slot = mPublishedToSlot[size_t(id)];
    return slot >= 0 && slot < mCount ? mEntries[size_t(slot)].name : "";
}

int32_t CustomParamTable::getSlotFromPublished(int32_t id) const
{
    return id >= 0 && id < mCount ? mPublishedToSlot[size_t(id)] : -1;
}

const CustomParamTable::Entry* CustomParamTable::getEntry(int32_t slot) const
{
    return slot >= 0 && slot < mCount ? &mEntries[size_t(slot)] : nullptr;
}
