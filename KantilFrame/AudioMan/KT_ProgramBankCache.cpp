// The MIDI bank cache beside the program folders: written with the MIDI-assign file, read by the
// first instance of a product to learn whether it is up to date.

#include "KantilFrame/AudioMan/KT_ProgramBanks.h"

#include "KT_Files/KT_Filesystem.h"
#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_InstanceRecs.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Midi/KT_MidiBankCache.h"
#include "KantilFrame/Midi/KT_MidiPrograms.h"

#include <string>
#include <vector>

void KT_ProgramBanks::writeMidiBankCache()
{
    saveMidiBankCache();
}

bool KT_ProgramBanks::saveMidiBankCache()
{
    const std::shared_ptr<KT_Filesystem>& filesystem = mOwner.mFilesystem;
    KT_ASSERT_AT(filesystem != nullptr, "KantilFrame/KT_AudioManager", 2700,
        "Plugin must call createFilesystem() in it's constructor!");
    if (!filesystem->isDirectory(KT_MidiBankCache::kFolder)) {
        KT_STD::debugPrint("Can't open midiBankCacheFile for writing");
        return false;
    }
    std::shared_ptr<KT_VirtualFile> file
        = filesystem->open(path(KT_MidiBankCache::kPath), KT_Filesystem::kWrite);
    if (file == nullptr || !file->canWrite()) {
        KT_STD::debugPrint("Can't open midiBankCacheFile for writing");
        return false;
    }
    KT_STD::debugPrint("WRITING midiBankCache");
    file->fprintf(128, "%s\n\n\n", KT_MidiBankCache::kHeader);
    file->fprintf(128, "%s\n", KT_MidiBankCache::kUpToDate);
    KT_MidiProgramBank* bank = getMidiProgramBank();
    int32_t written = 0;
    for (const path& folder : bank != nullptr ? bank->getFolders() : std::vector<path>()) {
        if (!filesystem->isDirectory(folder))
            continue;
        const std::string name = folder.filename().utf8();
        // A name with a line break or the like would make the file unreadable: leave it out.
        if (!KT_MidiBankCache::isPlainFolderName(name)
            || name.size() + 32 > size_t(KT_MidiBankCache::kMaxLineBytes)) {
            KT_STD::debugPrint("ALERT! MIDI bank cache: bank folder left out: %s", name.c_str());
            continue;
        }
        file->fprintf(600, "Bank %d: %s (%d)\n", int(written), name.c_str(),
            int(filesystem->list(folder).size()));
        ++written;
    }
    if (!file->commit()) {
        KT_STD::debugPrint(
            "ALERT! MIDI bank cache could not be written: %s", KT_MidiBankCache::kPath);
        return false;
    }
    return true;
}

bool KT_ProgramBanks::readMidiBankCache()
{
    const std::shared_ptr<KT_Filesystem>& filesystem = mOwner.mFilesystem;
    KT_ASSERT_AT(filesystem != nullptr, "KantilFrame/KT_AudioManBankCache.cpp", __LINE__,
        "Plugin must call createFilesystem() in it's constructor!");
    bool upToDate = false;
    std::shared_ptr<KT_VirtualFile> file
        = filesystem->open(path(KT_MidiBankCache::kPath), KT_Filesystem::kRead);
    if (file == nullptr || !file->canRead()) {
        KT_STD::debugPrint("Can't just load cache file... bugger");
    } else {
        const int64_t size = file->getContentSize();
        std::vector<KT_MidiBankCacheEntry> banks;
        std::string error;
        if (size > KT_MidiBankCache::kMaxBytes) {
            // Refused before its content is read into memory.
            KT_STD::debugPrint("ALERT! MIDI bank cache ignored: it is larger than %d bytes",
                int(KT_MidiBankCache::kMaxBytes));
        } else if (size > 1) {
            if (!KT_MidiBankCache::parse(file->getContentBuffer(), size, banks, error))
                KT_STD::debugPrint("ALERT! MIDI bank cache ignored: %s", error.c_str());
            else {
                upToDate = true;
                for (const KT_MidiBankCacheEntry& entry : banks) {
                    // The name is a plain folder name, so this stays inside the folder.
                    const std::string folder
                        = std::string(KT_MidiBankCache::kFolder) + "/" + entry.name;
                    if (!filesystem->isDirectory(path(folder))) {
                        KT_STD::debugPrint(
                            "MIDI bank cache out of date: no bank folder %s", entry.name.c_str());
                        upToDate = false;
                        break;
                    }
                }
            }
        }
    }
    if (KT_InstanceRecord* record = mOwner.getInstanceRecord()) {
        std::lock_guard<std::recursive_mutex> guard(KT_InstanceRecs::mutex());
        record->midiBankCacheUpToDate = upToDate;
    }
    return upToDate;
}

bool KT_ProgramBanks::isMidiBankCacheUpToDate()
{
    KT_InstanceRecord* record = mOwner.getInstanceRecord();
    if (record == nullptr)
        return false;
    std::lock_guard<std::recursive_mutex> guard(KT_InstanceRecs::mutex());
    return record->midiBankCacheUpToDate;
}
