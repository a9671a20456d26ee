// The MIDI-assignment map: entries, pages and their changes, the process-wide generation
// counter and the announcement of a rewritten map. Lines and files: KT_MidiAssignText.cpp.

#include "ObjectLibrary/KT_MidiAssign.h"

#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_InterCom.h"
#include "ObjectLibrary/KT_MidiAssignDetail.h"

#include <algorithm>
#include <cstring>

namespace KT_MidiAssignDetail {

std::atomic<int32_t>& generation()
{
    static std::atomic<int32_t> counter { 0 };
    return counter;
}

std::mutex& fileMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace KT_MidiAssignDetail

namespace {

bool actsDirectly(const MidiAssignEntry& entry)
{
    return entry.mMode != kMidiAssign_selected && entry.mMode != kMidiAssign_fineSelected;
}

} // namespace

MidiAssignMap::MidiAssignMap() = default;

MidiAssignMap::~MidiAssignMap() = default;

MidiAssignEntry* MidiAssignMap::findEntry(int32_t channel, int32_t controller)
{
    for (int32_t i = 0; i < mNumEntries; ++i) {
        MidiAssignEntry& entry = mEntries[i];
        if (entry.mChannel == channel && entry.mController == controller && actsDirectly(entry))
            return &entry;
    }
    return nullptr;
}

MidiAssignEntry* MidiAssignMap::findEntryOfParameter(int32_t parameter)
{
    for (int32_t i = 0; i < mNumEntries; ++i) {
        MidiAssignEntry& entry = mEntries[i];
        if (entry.mParameter == parameter && actsDirectly(entry))
            return &entry;
    }
    return nullptr;
}

bool MidiAssignMap::add(const MidiAssignEntry& entry)
{
    if (mNumEntries >= kMaxEntries) {
        KT_STD::debugPrint("error: too many midi assigns. cannot set any more!");
        return false;
    }
    mEntries[mNumEntries++] = entry;
    return true;
}

bool MidiAssignMap::remove(int32_t index)
{
    std::lock_guard<std::mutex> guard(mLock);
    if (index < 0 || index >= mNumEntries)
        return false;
    std::memmove(&mEntries[index], &mEntries[index + 1],
        size_t(mNumEntries - index - 1) * sizeof(MidiAssignEntry));
    --mNumEntries;
    mEntries[mNumEntries] = MidiAssignEntry {};
    for (MidiAssignKeptLine& line : mKeptLines) {
        if (line.position > index)
            --line.position;
    }
    return true;
}

bool MidiAssignMap::remove(const MidiAssignEntry* entry)
{
    if (entry < mEntries || entry >= mEntries + kEntryCapacity)
        return false;
    return remove(int32_t(entry - mEntries));
}

int32_t MidiAssignMap::removeParameter(int32_t parameter)
{
    std::lock_guard<std::mutex> guard(mLock);
    // Kept lines are in file order, so their positions never fall: one walk moves them along.
    size_t line = 0;
    int32_t kept = 0;
    for (int32_t i = 0; i < mNumEntries; ++i) {
        for (; line < mKeptLines.size() && mKeptLines[line].position <= i; ++line)
            mKeptLines[line].position = kept;
        if (mEntries[i].mParameter != parameter)
            mEntries[kept++] = mEntries[i];
    }
    for (; line < mKeptLines.size(); ++line)
        mKeptLines[line].position = kept;
    const int32_t removed = mNumEntries - kept;
    for (int32_t i = kept; i < mNumEntries; ++i)
        mEntries[i] = MidiAssignEntry {};
    mNumEntries = kept;
    return removed;
}

void MidiAssignMap::setNumberOfMIDIassigns(int32_t n)
{
    std::lock_guard<std::mutex> guard(mLock);
    if (n < kEntryCapacity) {
        mNumEntries = n > 0 ? n : 0;
    } else {
        KT_STD::debugPrint(
            "error: MidiAssignMap::setNumberOfMIDIassigns, number of assigns is limited to 1024");
        mNumEntries = kMaxEntries;
    }
    for (MidiAssignKeptLine& line : mKeptLines)
        line.position = std::min(line.position, mNumEntries);
}

void MidiAssignMap::clearKeptLines()
{
    std::lock_guard<std::mutex> guard(mLock);
    mKeptLines.clear();
}

std::string MidiAssignMap::getMidiAssignPath(const char* product, const char* maker)
{
    return std::string("/support/com.") + (maker != nullptr ? maker : "") + "."
        + (product != nullptr ? product : "") + ".midiassign.txt";
}

int32_t MidiAssignMap::getMidiAssignMapGeneration()
{
    return KT_MidiAssignDetail::generation().load();
}

bool KT_sendMidiAssignMapChanged(KT_InterComObject* interCom)
{
    if (interCom == nullptr)
        return false;
    char text[16];
    KT_STD::sprintv(text, "%d", int(MidiAssignMap::getMidiAssignMapGeneration()));
    interCom->queueMessage("Preferences", kMidiAssignMapChangedSubject, text);
    interCom->queueMessage("MidiLearnPane", kMidiAssignMapChangedSubject, text);
    interCom->queueMessage("MidiAssignMenu", kMidiAssignMapChangedSubject, text);
    interCom->sendMessage(KT_TYPE_AudioMan, KT_MSG_MidiAssignChanged, 0, nullptr);
    return true;
}
