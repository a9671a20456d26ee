// MIDI programs built from the "/patches/MIDI Programs" folder, program changes that apply
// them, and the loading of preset files by their extension.

#include "KantilFrame/AudioMan/KT_ProgramBanks.h"

#include "KT_Files/KT_Filesystem.h"
#include "KT_Files/KT_PresetFileReader.h"
#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_InstanceRecs.h"
#include "KantilFrame/AudioMan/KT_MidiInput.h"
#include "KantilFrame/AudioMan/KT_StateExchange.h"
#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Base/KT_Relaxed.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Midi/KT_MidiPrograms.h"
#include "KantilFrame/Objects/KT_LevelDisplay.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kProgramsFolder = "/patches/MIDI Programs";

std::string lowerExtension(const path& file)
{
    std::string extension = file.extension().utf8();
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

} // namespace

KT_ProgramBanks::KT_ProgramBanks(KT_AudioMan& owner)
    : mOwner(owner)
{
}

KT_MidiProgramBank* KT_ProgramBanks::getMidiProgramBank()
{
    if (KT_MidiProgramBank* bank = mProgramBank.load())
        return bank;
    KT_InstanceRecord* record = mOwner.getInstanceRecord();
    if (record == nullptr)
        return nullptr;
    std::lock_guard<std::recursive_mutex> guard(KT_InstanceRecs::mutex());
    if (record->midiPrograms == nullptr)
        record->midiPrograms = std::make_shared<KT_MidiProgramBank>();
    KT_MidiProgramBank* bank = record->midiPrograms.get();
    mProgramBank.store(bank);
    return bank;
}

bool KT_ProgramBanks::setMidiProgram(int32_t program, char* outText)
{
    // Program changes arrive on the audio thread: the line goes through the real-time log.
    KT_RTLog::post("KT_AudioMan::setMidiProgram( int inProgram, char* outText )");
    KT_Relaxed::store(mOwner.getLevelDisplay().midiActivity, 1.f);
    // Only the bank found at set-up: a program change never looks up the instance records.
    KT_MidiProgramReader reader(mProgramBank.load());
    const KT_MidiProgramList* list = reader.get();
    KT_ParaMan* paraMan = mOwner.mParaMan;
    if (list == nullptr || paraMan == nullptr)
        return false;
    const int32_t bankSelect = mOwner.midiInput().getBankSelect();
    for (const KT_MidiProgram& entry : *list) {
        if (entry.bank != bankSelect || entry.program != program)
            continue;
        if (outText != nullptr) {
            std::memcpy(outText, entry.name, sizeof(entry.name));
            outText[sizeof(entry.name) - 1] = 0;
        }
        paraMan->applyBinaryParameterList(entry.state.data(), entry.stateSize);
        return true;
    }
    return false;
}

void KT_ProgramBanks::createMidiBank(
    const std::vector<path>& files, int32_t bank, std::vector<KT_MidiProgram>& programs)
{
    KT_STD::debugPrint("void KT_AudioMan::createMidiBank()");
    const std::shared_ptr<KT_Filesystem>& filesystem = mOwner.mFilesystem;
    KT_ASSERT_AT(filesystem != nullptr, "KantilFrame/KT_AudioManPrograms.cpp", __LINE__,
        "Plugin must call createFilesystem() in it's constructor!");
    int32_t number = 0;
    for (const path& file : files) {
        if (filesystem->isDirectory(file))
            continue;
        const std::string extension = lowerExtension(file);
        if (extension != "vzp" && extension != "fxp")
            continue;
        // A file that does not load would make a program of the patch before it; its number
        // stays taken, so the programs after it keep theirs.
        if (!mOwner.loadPreset(file.utf8('/').c_str())) {
            KT_STD::debugPrint("MIDI program %d:%d skipped: %s did not load", int(bank),
                int(number), file.filename().utf8().c_str());
            ++number;
            continue;
        }
        char text[320];
        std::snprintf(
            text, sizeof(text), "%d:%d %s", int(bank), int(number), file.filename().utf8().c_str());
        mOwner.stateExchange().setPresetFileName(text);
        KT_StateExchange::stripPresetExtension(text);
        int32_t size = 0;
        KT_ParaMan* paraMan = mOwner.mParaMan;
        const uint8_t* state
            = paraMan != nullptr ? paraMan->getBinaryParameterList(&size) : nullptr;
        if (state != nullptr && size > 0) {
            KT_MidiProgram entry;
            entry.file = file;
            std::memcpy(entry.name, text, strnlen(text, sizeof(entry.name) - 1));
            entry.bank = bank;
            entry.program = number;
            entry.state.assign(size_t(size) + 4, 0);
            std::memcpy(entry.state.data(), state, size_t(size));
            entry.stateSize = size;
            programs.push_back(std::move(entry));
        }
        ++number;
    }
}

void KT_AudioMan::createMidiPrograms()
{
    KT_STD::debugPrint("void KT_AudioMan::createMidiPrograms()");
    int32_t savedSize = 0;
    const char* current = getStateInfo(&savedSize, true, nullptr);
    std::vector<char> saved;
    if (current != nullptr && savedSize > 0) {
        saved.assign(current, current + savedSize);
        saved.push_back(0);
    }

    if (KT_MidiProgramBank* programBank = mProgramBanks->getMidiProgramBank()) {
        // Built here, off the audio thread; a program change reading the old list keeps it
        // until it is done (the bank frees it later).
        auto list = std::make_unique<KT_MidiProgramList>();
        std::vector<path> folders;
        if (mFilesystem != nullptr && mFilesystem->exists(kProgramsFolder)) {
            const std::vector<path> listing = mFilesystem->list(kProgramsFolder);
            const bool cacheOnly = listing.size() == 1 && !mFilesystem->isDirectory(listing[0]);
            if (!listing.empty() && !cacheOnly) {
                mProgramBanks->createMidiBank(listing, 0, *list);
                int32_t bank = 1;
                for (const path& entry : listing) {
                    if (!mFilesystem->isDirectory(entry))
                        continue;
                    folders.push_back(entry);
                    mProgramBanks->createMidiBank(mFilesystem->list(entry), bank++, *list);
                }
            }
        }
        programBank->setFolders(std::move(folders));
        programBank->publish(list.release());
    }

    if (!saved.empty())
        setStateInfo(saved.data(), savedSize, 1);
}

bool KT_AudioMan::loadPreset(const char* filePath)
{
    KT_STD::debugPrint("void KT_AudioMan::loadPreset()");
    KT_ASSERT_AT(mFilesystem != nullptr, "KantilFrame/KT_AudioManPrograms.cpp", __LINE__,
        "Plugin must call createFilesystem() in it's constructor!");
    if (filePath == nullptr)
        return false;
    const path file(filePath);
    const std::string extension = lowerExtension(file);
    KT_PresetFile::Format format = KT_PresetFile::Format::kUnknown;
    if (extension == "vzp")
        format = KT_PresetFile::Format::kNative;
    else if (extension == "fxp")
        format = KT_PresetFile::Format::kFxp;
    else if (extension == "nksf")
        format = KT_PresetFile::Format::kNks;
    else
        return false; // "aupreset", "vstpreset", "fxb" and the rest load nothing

    std::shared_ptr<KT_VirtualFile> handle = mFilesystem->open(file, KT_Filesystem::kRead);
    if (handle == nullptr || !handle->canRead())
        return false;
    if (format == KT_PresetFile::Format::kNks)
        std::printf("loading .nksf\n");
    const char* data = handle->getContentBuffer();
    const int64_t size = handle->getContentSize();
    if (data == nullptr || size <= 0) {
        KT_STD::debugPrint("ALERT! loadPreset: %s has no usable content", filePath);
        return false;
    }
    // The reader refuses a file above its cap (far below a state size's limit) before reading.
    KT_PresetFile::Options options;
    options.pluginMagic = getPluginID();
    const KT_PresetFile::Result preset = KT_PresetFile::readBytes(
        reinterpret_cast<const uint8_t*>(data), size_t(size), format, options, filePath);
    if (!preset.ok)
        return false;
    setStateInfo(preset.state.data(), int32_t(preset.state.size()));
    return true;
}
