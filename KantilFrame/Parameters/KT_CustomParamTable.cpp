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

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kOutOfBounds = "CustomParamTable::getInternalIDFromPublished out of bounds!";
/** Module and parameter short names end within their first 8 characters. */
constexpr int32_t kShortNameSpan = 8;
/** Digits of a published ID; more cannot be an ID of any table (and would wrap when read). */
constexpr int32_t kMaxIDDigits = 9;

/** The audio manager's published parameters as the table reads them. */
class InstanceParameters final : public CustomParamTable::Parameters {
public:
    explicit InstanceParameters(KT_Instance* audioMan)
        : mAudioMan(audioMan)
    {
    }
    int32_t getSlotCount() override
    {
        return mAudioMan != nullptr ? mAudioMan->getNumParameters(true) : 0;
    }
    const ParameterInfo* getSlotParameter(int32_t slot) override
    {
        return mAudioMan != nullptr ? mAudioMan->getParameterInfo(slot, true) : nullptr;
    }
    const ParameterInfo* findParameter(const char* module, const char* parameter) override
    {
        return mAudioMan != nullptr ? mAudioMan->findParameter(module, parameter) : nullptr;
    }

private:
    KT_Instance* mAudioMan;
};

/** Digits of the decimal ID a line begins with (after blanks, tabs and a minus sign). */
int32_t idDigits(const char* line)
{
    while (*line == ' ' || *line == '\t')
        ++line;
    if (*line == '-')
        ++line;
    int32_t digits = 0;
    while (line[digits] >= '0' && line[digits] <= '9')
        ++digits;
    return digits;
}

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

void CustomParamTable::report(Reading& reading, const char* format, ...)
{
    if (reading.logged++ >= kMaxLoggedLines)
        return;
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    KT_STD::debugPrint("%s", text);
}

void CustomParamTable::buildDefault(KT_Instance* audioMan)
{
    InstanceParameters parameters(audioMan);
    buildDefault(parameters);
}

void CustomParamTable::buildDefault(Parameters& parameters)
{
    const int32_t count = parameters.getSlotCount();
    mCount = count > 0 ? count : 0;
    mEntries.assign(size_t(mCount), Entry {});
    mPublishedToSlot.assign(size_t(mCount), -1);
    mPublishedToInternal.assign(size_t(mCount), -1);
    for (int32_t k = 0; k < mCount; ++k) {
        Entry& entry = mEntries[size_t(k)];
        entry.publishedID = -1;
        entry.slot = k;
        const ParameterInfo* info = parameters.getSlotParameter(k);
        copyName(entry.name, info != nullptr ? info->longName : nullptr);
    }
}

void CustomParamTable::load(KT_Instance* audioMan)
{
    if (audioMan == nullptr)
        return;
    InstanceParameters parameters(audioMan);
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
                char text[128];
                std::snprintf(text, sizeof(text), "published file Size %lld above %lld - not read",
                    static_cast<long long>(size), static_cast<long long>(kMaxFileBytes));
                KT_STD::debugPrint("%s", text);
            } else {
                const char* text = file->getContentBuffer();
                if (text != nullptr) {
                    applyText(parameters, text, size);
                    return;
                }
                KT_STD::debugPrint("Can't load Published: %d", 2);
            }
        }
    }
    fillGaps(parameters);
}

void CustomParamTable::applyText(KT_Instance* audioMan, const char* text, int64_t size)
{
    InstanceParameters parameters(audioMan);
    applyText(parameters, text, size);
}

void CustomParamTable::applyText(Parameters& parameters, const char* text, int64_t size)
{
    Reading reading;
    int64_t at = 0;
    while (text != nullptr && at < size) {
        // A line ends at CR, LF or CR LF; a zero byte ends the content.
        int64_t end = at;
        while (end < size && text[end] != '\r' && text[end] != '\n' && text[end] != '\0')
            ++end;
        ++reading.line;
        char line[kMaxLineLength + 1] {};
        const int64_t length = end - at < kMaxLineLength ? end - at : kMaxLineLength;
        std::memcpy(line, text + at, size_t(length));
        if (length > 0)
            applyLine(parameters, line, reading);
        if (reading.unknown >= kMaxUnknownParameters) {
            KT_STD::debugPrint("published file: %d unknown parameters - rest of the file ignored",
                int(reading.unknown));
            break;
        }
        if (end >= size || text[end] == '\0')
            break;
        at = end + 1;
        if (text[end] == '\r' && at < size && text[at] == '\n')
            ++at;
    }
    if (reading.logged > kMaxLoggedLines)
        KT_STD::debugPrint(
            "published file: %d more problems not logged", int(reading.logged - kMaxLoggedLines));
    fillGaps(parameters);
}

void CustomParamTable::applyLine(Parameters& parameters, const char* line, Reading& reading)
{
    int32_t id = 0;
    char names[kMaxLineLength + 1] {};
    char display[kMaxLineLength + 1] {};
    if (KT_STD::sscanv(line, "%d:%s\"%s\" ", &id, names, display) != 3)
        return;
    // The scanner counts an ID it could not read as read (and wraps long ones).
    const int32_t digits = idDigits(line);
    if (digits == 0) {
        report(reading, "published file line %d has no published ID - ignored", int(reading.line));
        return;
    }
    if (digits > kMaxIDDigits) {
        report(reading, "published file line %d: ID outside 0..%d - ignored", int(reading.line),
            int(mCount - 1));
        return;
    }
    if (id != reading.last + 1)
        report(reading, "Out Of order: Param %d after %d", int(id), int(reading.last));
    reading.last = id;
    if (id < 0 || id >= mCount) {
        report(reading, "published ID %d outside 0..%d - ignored", int(id), int(mCount - 1));
        return;
    }
    if (mPublishedToInternal[size_t(id)] != -1) {
        report(reading, "double assignemnt to Param %d - ignored", int(id));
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
    const char* start = colon != nullptr ? colon + 1 : names;
    int32_t n = 0;
    while (n < kShortNameSpan && start[n] != '\0' && start[n] != ' ' && start[n] != ':')
        ++n;
    if (colon == nullptr || colon == names || n == 0 || n == kShortNameSpan) {
        report(reading, "published file line %d: no module:parameter for Param %d - ignored",
            int(reading.line), int(id));
        return;
    }
    char module[kShortNameSpan + 1] {};
    std::memcpy(module, names, size_t(colon - names));
    char parameter[kShortNameSpan + 1] {};
    std::memcpy(parameter, start, size_t(n));

    const ParameterInfo* info = parameters.findParameter(module, parameter);
    if (info == nullptr) {
        ++reading.unknown;
        report(reading, "published file: no parameter %s %s for Param %d - ignored", module,
            parameter, int(id));
        return;
    }
    const int32_t slot = info->hostIndex;
    if ((info->flags & KT_PF_Automatable) == 0 || slot < 0 || slot >= mCount) {
        report(reading, "non-automatable parameter %s %s can not be assigned automation slot",
            module, parameter);
        return;
    }
    Entry& entry = mEntries[size_t(slot)];
    // Two published IDs on one slot would publish one parameter twice and leave another out.
    if (entry.publishedID != -1) {
        report(reading, "parameter %s %s already has published ID %d - Param %d ignored", module,
            parameter, int(entry.publishedID), int(id));
        return;
    }
    entry.publishedID = id;
    mPublishedToSlot[size_t(id)] = slot;
    mPublishedToInternal[size_t(id)] = info->ParamID;
    copyName(entry.name, display);
    if (std::strlen(display) >= size_t(kNameCapacity))
        report(reading, "published file line %d: display name cut to \"%s\"", int(reading.line),
            entry.name);
}

void CustomParamTable::fillGaps(Parameters& parameters)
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
        const ParameterInfo* info = parameters.getSlotParameter(k);
        mPublishedToInternal[size_t(j)] = info != nullptr ? info->ParamID : -1;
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
