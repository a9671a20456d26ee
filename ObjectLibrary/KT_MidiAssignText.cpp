// The MIDI-assignment map as text: entry and page lines, the whole file text and the file.

#include "KT_Files/KT_Filesystem.h"
#include "KT_Files/KT_VirtualFile.h"
#include "KantilFrame/Base/KT_LogBudget.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Math/KT_SharedTables.h"
#include "KantilFrame/Objects/KT_IParameterProvider.h"
#include "KantilFrame/Objects/KT_ModuleRecords.h"
#include "KantilFrame/Parameters/KT_PresetText.h"
#include "ObjectLibrary/KT_MidiAssign.h"
#include "ObjectLibrary/KT_MidiAssignDetail.h"

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

/** Log calls one parse may make: a large damaged file must not use up the process's log. */
constexpr int32_t kLogLinesPerParse = 200;

/** Copies a name field that may lack its terminator. */
template <size_t N, size_t M> void copyName(char (&target)[N], const char (&field)[M])
{
    const size_t length = strnlen(field, M < N ? M : N - 1);
    std::memcpy(target, field, length);
    target[length] = '\0';
}

const char* modeName(uint8_t mode)
{
    return kMidiAssignModeNames[mode < kMidiAssign_NumModes ? mode : 0].text;
}

const char* typeName(uint8_t type)
{
    return kMidiControllerTypeNames[type < kMidiController_NumTypes ? type : 0].text;
}

template <size_t N> uint8_t indexOfName(const KT_ValueText (&names)[N], const char* text)
{
    for (size_t i = 0; i < N; ++i) {
        if (std::strcmp(names[i].text, text) == 0)
            return uint8_t(i);
    }
    return 0;
}

/** Whether name is the short name of the record, or one of its alternative names. */
bool matchesShortName(const ParameterInfo& info, const char* name)
{
    return KT_PresetText::matchesShortName(
        info.shortName, sizeof(info.shortName), info.reserved2 != 0, name);
}

/** Global index of the module's parameter with that short name; -1 when none. */
int32_t findParameter(KT_IParameterProvider& provider, const char* module, const char* name)
{
    const KT_ObjectInfoRow* row = provider.findModuleInfo(module);
    if (row == nullptr)
        return -1;
    const int32_t count = provider.getNumAllParameters();
    for (int32_t k = 0; k < count; ++k) {
        const ParameterInfo* info = provider.getParameterInfo(k, false);
        if (info != nullptr && info->moduleID == row->moduleID && matchesShortName(*info, name))
            return k;
    }
    return -1;
}

const KT_ObjectInfoRow* findModuleRow(KT_IParameterProvider& provider, int32_t moduleID)
{
    const int32_t count = provider.getNumModules();
    for (int32_t i = 0; i < count; ++i) {
        const KT_ObjectInfoRow* row = provider.getModuleInfo(i);
        if (row != nullptr && row->moduleID == moduleID)
            return row;
    }
    return nullptr;
}

/** The "channel:controller=" start of an entry line, which the scanner itself does not check. */
bool hasEntryStart(const char* line)
{
    const char* p = line;
    while (*p == ' ' || *p == '\t')
        ++p;
    for (int part = 0; part < 2; ++part) {
        while (*p == ' ' || *p == '\t')
            ++p;
        const char* digits = p;
        while (*p >= '0' && *p <= '9')
            ++p;
        if (p == digits || *p != (part == 0 ? ':' : '='))
            return false;
        ++p;
    }
    return true;
}

void reportUnparsed(const char* line, KT_LogBudget* budget)
{
    const std::string trimmed = KT_STD::stdString_trimWhitespaces(line, true);
    if (trimmed.empty() || trimmed.compare(0, 2, "//") == 0)
        return;
    if (budget == nullptr || budget->allow())
        KT_STD::debugPrint("Error: was not able to parse line: '%s'", line);
}

/** What an entry line turned out to be. */
enum class LineKind {
    Entry,
    /** A well-formed entry line naming a parameter the provider does not know. */
    UnknownParameter,
    Other,
};

LineKind parseEntryLine(
    const char* line, MidiAssignEntry& entry, KT_IParameterProvider* provider, KT_LogBudget* budget)
{
    if (line == nullptr)
        return LineKind::Other;
    int32_t channel = -1;
    int32_t controller = -1;
    int32_t page = -1;
    char parameterText[128] {};
    char modeText[128] {};
    char typeText[128] {};
    char boundText[128] {};
    const int fields = KT_STD::sscanv(line, "%d:%d=%s, %s, %d, %s, %s ", &channel, &controller,
        parameterText, modeText, &page, typeText, boundText);
    // The scanner counts a field even where no digit stood; the start and the ranges tell a
    // real entry line from other text.
    if (fields < 7 || !hasEntryStart(line) || channel < 0 || channel > 16 || controller < 0
        || controller > 255 || page < 0 || page > 255) {
        reportUnparsed(line, budget);
        return LineKind::Other;
    }

    int32_t parameter = -1;
    if (static_cast<signed char>(parameterText[0]) < '!') {
        if (budget == nullptr || budget->allow())
            KT_STD::debugPrint("Param starts non-ascii '%s'", parameterText);
    } else {
        const char* colon
            = static_cast<const char*>(std::memchr(parameterText, ':', strnlen(parameterText, 8)));
        if (controller <= 127 && colon != nullptr) {
            char module[8] {};
            std::memcpy(module, parameterText, size_t(colon - parameterText));
            char name[9] {};
            for (int i = 0; i < 8 && colon[1 + i] != '\0' && colon[1 + i] != ' '; ++i)
                name[i] = colon[1 + i];
            parameter = provider != nullptr ? findParameter(*provider, module, name) : -1;
            if (parameter < 0) {
                if (budget == nullptr || budget->allow())
                    KT_STD::debugPrint(
                        "MidiAssignMap: no parameter %s:%s, line kept as it is", module, name);
                return LineKind::UnknownParameter;
            }
        }
    }

    entry = MidiAssignEntry {};
    entry.mChannel = uint8_t(channel);
    entry.mController = uint8_t(controller);
    entry.mParameter = parameter;
    entry.mPage = uint8_t(page);
    entry.mType = indexOfName(kMidiControllerTypeNames, typeText);
    entry.mMode = indexOfName(kMidiAssignModeNames, modeText);
    entry.mPageBound = std::strcmp(boundText, "Yes") == 0 ? 1 : 0;
    entry.mLoaded = 1;
    entry.mLoaded2 = 1;
    return LineKind::Entry;
}

/** A page line into page; false when it does not scan. */
bool parsePageLine(const char* line, MidiAssignPage& page, KT_LogBudget& budget)
{
    if (budget.allow())
        KT_STD::debugPrint("PAGE!");
    int32_t id = -1;
    int32_t left = -1;
    int32_t right = -1;
    int32_t up = -1;
    int32_t down = -1;
    char name[128] {};
    const int fields
        = KT_STD::sscanv(line, "Page%d:%s, %d, %d, %d, %d", &id, name, &left, &right, &up, &down);
    if (fields != 6) {
        if (budget.allow())
            KT_STD::debugPrint("%d results", fields);
        return false;
    }
    auto isByte = [](int32_t v) { return v >= 0 && v <= 255; };
    if (!isByte(id) || !isByte(left) || !isByte(right) || !isByte(up) || !isByte(down)) {
        if (budget.allow())
            KT_STD::debugPrint("Error: was not able to parse line: '%s'", line);
        return false;
    }
    if (budget.allow())
        KT_STD::debugPrint("result: Page id %d, %s, %d, %d, %d, %d ", int(id), name, int(left),
            int(right), int(up), int(down));
    page = MidiAssignPage {};
    std::memcpy(page.mName, name, strnlen(name, sizeof(page.mName) - 1));
    page.mPageID = uint8_t(id);
    page.mLeft = uint8_t(left);
    page.mRight = uint8_t(right);
    page.mUp = uint8_t(up);
    page.mDown = uint8_t(down);
    return true;
}

} // namespace

// ---- lines ----------------------------------------------------------------------------------

int MidiAssignMap::writeEntry(
    char* target, size_t size, const MidiAssignEntry& entry, KT_IParameterProvider* provider)
{
    if (target == nullptr || size == 0)
        return 0;
    const char* bound = entry.mPageBound != 0 ? "Yes" : "No";
    if (entry.mParameter >= 0) {
        const ParameterInfo* info
            = provider != nullptr ? provider->getParameterInfo(entry.mParameter, false) : nullptr;
        const KT_ObjectInfoRow* row
            = info != nullptr ? findModuleRow(*provider, info->moduleID) : nullptr;
        if (row != nullptr) {
            char moduleShort[32], moduleLong[24], parameterShort[32], parameterLong[60];
            copyName(moduleShort, row->shortName);
            copyName(moduleLong, row->displayName);
            copyName(parameterShort, info->shortName);
            copyName(parameterLong, info->longName);
            return KT_STD::sprintv(target, size, "%d:%d=%s:%s, %s, %d, %s, %s //%s:%s",
                int(entry.mChannel), int(entry.mController), moduleShort, parameterShort,
                modeName(entry.mMode), int(entry.mPage), typeName(entry.mType), bound, moduleLong,
                parameterLong);
        }
        KT_STD::debugPrint("MidiAssignMap::writeEntry parameter %d has no record, written "
                           "without parameter",
            int(entry.mParameter));
    }
    return KT_STD::sprintv(target, size, "%d:%d=none, %s, %d, %s, %s //no parameter",
        int(entry.mChannel), int(entry.mController), modeName(entry.mMode), int(entry.mPage),
        typeName(entry.mType), bound);
}

bool MidiAssignMap::parseLine(
    const char* line, MidiAssignEntry& entry, KT_IParameterProvider* provider)
{
    return parseEntryLine(line, entry, provider, nullptr) == LineKind::Entry;
}

bool MidiAssignMap::parse(const char* text, KT_IParameterProvider* provider)
{
    std::lock_guard<std::mutex> guard(mLock);
    std::memset(mEntries, 0, sizeof(mEntries));
    std::memset(mPages, 0, sizeof(mPages));
    mNumEntries = 0;
    mNumPages = 0;
    mKeptLines.clear();
    KT_LogBudget budget(kLogLinesPerParse, "MidiAssignMap");
    bool entriesCapped = false;
    bool pagesCapped = false;
    bool keptCapped = false;

    KT_TextReader reader;
    reader.text = text;
    // The whole line (as long as a written one can be) is kept for a line this build cannot
    // take; the fields are scanned from its first kMaxLineLength characters.
    char whole[kMaxKeptLineLength + 1];
    char line[kMaxLineLength + 1];
    while (reader.readLine(whole, kMaxKeptLineLength) > 0) {
        const size_t length = strnlen(whole, kMaxLineLength);
        std::memcpy(line, whole, length);
        line[length] = '\0';
        if (line[0] == 'P') {
            MidiAssignPage page;
            if (!parsePageLine(line, page, budget))
                continue;
            if (mNumPages < kMaxPages) {
                mPages[mNumPages++] = page;
            } else if (!pagesCapped) {
                pagesCapped = true;
                KT_STD::debugPrint(
                    "MidiAssignMap: more than %d pages, the rest is left out", int(kMaxPages));
            }
            continue;
        }
        MidiAssignEntry entry;
        const LineKind kind = parseEntryLine(line, entry, provider, &budget);
        if (kind == LineKind::UnknownParameter) {
            if (int32_t(mKeptLines.size()) < kMaxKeptLines) {
                mKeptLines.push_back(MidiAssignKeptLine { whole, mNumEntries });
            } else if (!keptCapped) {
                keptCapped = true;
                KT_STD::debugPrint("MidiAssignMap: more than %d lines of unknown parameters, the "
                                   "rest is left out",
                    int(kMaxKeptLines));
            }
            continue;
        }
        if (kind != LineKind::Entry)
            continue;
        if (mNumEntries < kMaxEntries) {
            mEntries[mNumEntries++] = entry;
        } else if (!entriesCapped) {
            entriesCapped = true;
            KT_STD::debugPrint("error: MidiAssignMap::setNumberOfMIDIassigns, number of assigns "
                               "is limited to 1024");
        }
    }
    return true;
}

// ---- files ----------------------------------------------------------------------------------

bool MidiAssignMap::readFile(
    KT_Filesystem& filesystem, const path& filePath, KT_IParameterProvider* provider)
{
    std::lock_guard<std::mutex> fileLock(KT_MidiAssignDetail::fileMutex());
    if (!filesystem.isExcluded(filePath)) {
        std::shared_ptr<KT_VirtualFile> file = filesystem.open(filePath, KT_Filesystem::kRead);
        if (!file->hasError() && file->canRead() && file->getSize() > 0) {
            KT_STD::debugPrint("READING midiAssignFile");
            const char* content = file->getContentBuffer();
            if (content != nullptr) {
                KT_STD::debugPrint("midiAssignFile READ");
                parse(content, provider);
                return true;
            }
        }
    }
    KT_STD::debugPrint("No midiassign-file");
    return false;
}

void MidiAssignMap::buildHeader()
{
    if (mHeaderLength == 0)
        mHeaderLength = KT_STD::sprintv(mHeader, "// %s %s %s\n\n\n", "Global", "MidiCC", "Map");
}

bool MidiAssignMap::writeFile(
    KT_Filesystem& filesystem, const path& filePath, KT_IParameterProvider* provider)
{
    std::lock_guard<std::mutex> fileLock(KT_MidiAssignDetail::fileMutex());
    std::vector<MidiAssignEntry> entries;
    std::vector<MidiAssignPage> pages;
    std::vector<MidiAssignKeptLine> keptLines;
    {
        // A copy, so that MIDI learn is not kept waiting while the file is written.
        std::lock_guard<std::mutex> guard(mLock);
        buildHeader();
        entries.assign(mEntries, mEntries + mNumEntries);
        pages.assign(mPages, mPages + mNumPages);
        keptLines = mKeptLines;
    }

    std::shared_ptr<KT_VirtualFile> file;
    if (!filesystem.isExcluded(filePath))
        file = filesystem.open(filePath, KT_Filesystem::kWrite);
    if (file == nullptr || file->hasError() || !file->canWrite()) {
        KT_STD::debugPrint("Can't open midiAssignFile for writing");
        return false;
    }

    KT_STD::debugPrint("WRITING midiAssignFile");
    bool complete = true;
    auto put = [&](const char* text, int length) {
        if (length <= 0)
            return;
        if (file->write(text, length) < length) {
            if (complete)
                KT_STD::debugPrint("write bytes to midimap file failed a bit");
            complete = false;
        }
    };
    put(mHeader, mHeaderLength);

    char line[kLineBufferSize];
    if (!pages.empty()) {
        KT_STD::debugPrint("// writing PAGE Layout\n\n");
        for (const MidiAssignPage& page : pages) {
            char name[sizeof(page.mName)];
            copyName(name, page.mName);
            const int length
                = KT_STD::sprintv(line, "Page%d:%s, %d, %d, %d, %d\n", int(page.mPageID), name,
                    int(page.mLeft), int(page.mRight), int(page.mUp), int(page.mDown));
            put(line, length);
        }
    }
    if (!entries.empty() || !keptLines.empty()) {
        KT_STD::debugPrint("// writing Controller List\n\n");
        // Kept lines go back unchanged, each before the entry it stood before.
        size_t kept = 0;
        auto putKeptLinesBefore = [&](size_t index) {
            for (; kept < keptLines.size() && size_t(keptLines[kept].position) <= index; ++kept) {
                put(keptLines[kept].text.data(), int(keptLines[kept].text.size()));
                put("\n", 1);
            }
        };
        for (size_t i = 0; i < entries.size(); ++i) {
            putKeptLinesBefore(i);
            // One byte is kept back for the line break.
            int length = writeEntry(line, sizeof(line) - 1, entries[i], provider);
            line[length++] = '\n';
            put(line, length);
        }
        putKeptLinesBefore(std::numeric_limits<size_t>::max());
    }

    // The temporary file replaces the old one only when everything reached it.
    if (!file->commit())
        complete = false;
    if (!complete)
        return false;
    KT_MidiAssignDetail::generation().fetch_add(1);
    return true;
}
