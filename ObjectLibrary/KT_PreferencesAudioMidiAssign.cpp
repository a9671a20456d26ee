// The product's MIDI-assignment map as the audio preferences keep it: created on first use,
// changed entry by entry by the editor's InterCom messages, written back and announced.

#include "ObjectLibrary/KT_PreferencesAudio.h"

#include "KT_Files/KT_Filesystem.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_Instance.h"

#include <charconv>
#include <cstring>
#include <memory>

namespace {

constexpr const char* kNoProviderError
    = "error: KT_PreferencesAudio::receiveCom -> no parameter provider set, can't update midi "
      "assign";
constexpr const char* kBadIndexError
    = "error: KT_PreferencesAudio::receiveCom -> wtf are you sending me?";

/** Longest entry index text before "->". */
constexpr size_t kMaxIndexText = 15;

/**
 * The entry index of a message: a decimal number and nothing else (blanks around it are
 * allowed). -1 for anything else, which no entry has.
 */
int32_t parseIndex(const char* text, size_t length)
{
    while (length > 0 && (*text == ' ' || *text == '\t')) {
        ++text;
        --length;
    }
    while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t'))
        --length;
    if (length == 0 || length > kMaxIndexText)
        return -1;
    int32_t index = -1;
    const auto [end, error] = std::from_chars(text, text + length, index);
    if (error != std::errc() || end != text + length)
        return -1;
    return index;
}

/** The body cut to `limit` characters. */
std::string bounded(const char* body, size_t limit)
{
    return body != nullptr ? std::string(body, strnlen(body, limit)) : std::string();
}

} // namespace

MidiAssignMap* KT_PreferencesAudio::getMidiAssign()
{
    MidiAssignMap* map = mMidiAssign.load();
    if (map != nullptr)
        return map;
    std::lock_guard<std::mutex> lock(mMidiAssignCreation);
    map = mMidiAssign.load();
    if (map == nullptr) {
        map = new MidiAssignMap();
        mMidiAssign.store(map);
    }
    return map;
}

bool KT_PreferencesAudio::loadMidiAssignMap(
    KT_Filesystem& filesystem, const path& filePath, KT_IParameterProvider* provider)
{
    return getMidiAssign()->readFile(filesystem, filePath, provider);
}

void KT_PreferencesAudio::sendUpdateMessage(KT_InterComObject* interCom)
{
    if (!KT_sendMidiAssignMapChanged(interCom))
        KT_STD::debugPrint("KT_PreferencesAudio::sendUpdateMessage: can't send message because "
                           "intercom pointer is NULL!");
}

void KT_PreferencesAudio::receiveCom(const char* subject, const char* body,
    KT_InterComObject* interCom, KT_IParameterProvider* provider)
{
    KT_Instance* audioMan = interCom != nullptr ? interCom->getAudioMan() : nullptr;
    std::shared_ptr<KT_Filesystem> filesystem
        = audioMan != nullptr ? audioMan->getFilesystem() : nullptr;
    receiveCom(subject, body, interCom, provider, filesystem.get());
}

void KT_PreferencesAudio::mapChanged(
    KT_InterComObject* interCom, KT_IParameterProvider* provider, KT_Filesystem* filesystem)
{
    MidiAssignMap* map = mMidiAssign.load();
    if (filesystem != nullptr && map != nullptr) {
        const std::string filePath = MidiAssignMap::getMidiAssignPath(mProduct, mMaker);
        if (!map->writeFile(*filesystem, path(filePath), provider))
            KT_STD::debugPrint("KT_PreferencesAudio::receiveCom can't write %s", filePath.c_str());
    } else {
        KT_STD::debugPrint("KT_PreferencesAudio::receiveCom no file system, midi assign file not "
                           "written");
    }
    sendUpdateMessage(interCom);
}

void KT_PreferencesAudio::receiveCom(const char* subject, const char* body,
    KT_InterComObject* interCom, KT_IParameterProvider* provider, KT_Filesystem* filesystem)
{
    if (subject == nullptr)
        subject = "";
    if (body == nullptr)
        body = "";
    MidiAssignMap* current = mMidiAssign.load();
    KT_STD::debugPrint("KT_PreferencesAudio::receiveCom %d, %s %s",
        int(current != nullptr ? current->getMidiAssignCount() : 0), subject, body);

    if (std::strcmp(subject, kSingleMidiAssignChangedSubject) == 0) {
        const std::string text = bounded(body, size_t(kMaxEntryText));
        const size_t arrow = text.find("->");
        if (arrow == std::string::npos) {
            KT_STD::debugPrint("error: KT_PreferencesAudio::receiveCom no delimiter '->' found");
            return;
        }
        const int32_t index = parseIndex(text.data(), arrow);
        if (provider == nullptr) {
            KT_STD::debugPrint("%s", kNoProviderError);
            return;
        }
        MidiAssignEntry entry {};
        const bool parsed = MidiAssignMap::parseLine(text.c_str() + arrow + 2, entry, provider);
        MidiAssignMap* map = mMidiAssign.load();
        if (map == nullptr || index < 0 || index >= map->getMidiAssignCount()) {
            KT_STD::debugPrint("%s", kBadIndexError);
            return;
        }
        // A line that does not parse would overwrite the entry with garbage.
        if (!parsed) {
            KT_STD::debugPrint(
                "error: KT_PreferencesAudio::receiveCom -> entry line not parsed: %s",
                text.c_str() + arrow + 2);
            return;
        }
        {
            std::lock_guard<MidiAssignMap> lock(*map);
            if (index >= map->getMidiAssignCount())
                return; // removed by MIDI learn meanwhile
            map->getEntries()[index] = entry;
        }
        mapChanged(interCom, provider, filesystem);
        return;
    }

    if (std::strcmp(subject, kAddMidiAssignSubject) == 0) {
        const std::string text = bounded(body, size_t(kMaxEntryText));
        if (provider == nullptr) {
            KT_STD::debugPrint("%s", kNoProviderError);
            return;
        }
        MidiAssignEntry entry {};
        if (!MidiAssignMap::parseLine(text.c_str(), entry, provider))
            return;
        MidiAssignMap* map = getMidiAssign();
        bool added = false;
        {
            std::lock_guard<MidiAssignMap> lock(*map);
            added = map->add(entry);
        }
        if (added)
            mapChanged(interCom, provider, filesystem);
        return;
    }

    if (std::strcmp(subject, kSingleMidiAssignDeletedSubject) == 0) {
        if (provider == nullptr)
            return;
        const int32_t index = parseIndex(body, strnlen(body, kMaxIndexText + 1));
        MidiAssignMap* map = mMidiAssign.load();
        if (map == nullptr || index < 0 || index >= map->getMidiAssignCount())
            return;
        if (map->remove(index))
            mapChanged(interCom, provider, filesystem);
        return;
    }
}
