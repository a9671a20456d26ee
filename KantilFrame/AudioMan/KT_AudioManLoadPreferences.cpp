// The audio manager's second start stage: the product's audio preferences, the MIDI programs,
// the published-parameter table and the MIDI-assign map shared through the instance record,
// then the default patch.

#include "KT_Files/KT_Filesystem.h"
#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_AudioServices.h"
#include "KantilFrame/AudioMan/KT_InstanceRecs.h"
#include "KantilFrame/AudioMan/KT_MidiInput.h"
#include "KantilFrame/AudioMan/KT_ProgramBanks.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "ObjectLibrary/KT_PreferencesAudio.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

constexpr const char* kDefaultPreset = "/patches/default.vzp";

KT_PreferencesProduct productOf(const KT_PluginInfo& info)
{
    return KT_PreferencesProduct(info.vendor, info.productName);
}

} // namespace

void KT_AudioMan::attachAudioPreferences()
{
    KT_InstanceRecord* record = getInstanceRecord();
    if (record == nullptr)
        return;
    // Instances of one ID may start on several threads at once: the record's owner is tested
    // and installed under the records' lock, so the process holds one owner of the object.
    std::shared_ptr<KT_PreferencesAudio> preferences;
    {
        std::lock_guard<std::recursive_mutex> lock(KT_InstanceRecs::mutex());
        if (record->preferences == nullptr) {
            KT_PreferencesAudio* created = KT_PreferencesAudio::getInstance(
                productOf(mPluginInfo), mPluginInfo.mHasControlAB);
            // The object lives in the preferences' own table; the record releases it through
            // there.
            if (created != nullptr)
                record->preferences.reset(
                    created, [](KT_PreferencesAudio* p) { KT_PreferencesAudio::destroy(p); });
        }
        preferences = record->preferences;
    }
    if (preferences != nullptr) {
        preferences->loadPreferences();
        // InterCom messages addressed to "Preferences" reach the shared object.
        mServices->setPreferencesReceiver(preferences.get());
    } else
        KT_STD::debugPrint("AudioMan::engage: No preferences yet?!?");
}

void KT_AudioMan::loadPreferences()
{
    if (std::strcmp(mPluginInfo.productName, "KT_Plugin") == 0)
        return;
    KT_STD::debugPrint("loadPreferences() - %s", mPluginInfo.productName);
    KT_ASSERT_AT(mFilesystem != nullptr, "KantilFrame/KT_AudioManLoadPreferences.cpp", __LINE__,
        "Plugin must call createFilesystem() in it's constructor!");

    KT_InstanceRecord* record = getInstanceRecord();
    // Instances may start on several threads at once: exactly one of them fills the shared parts,
    // and the others wait here until the published-parameter table they take is complete. The
    // MIDI-assign map's lock is never taken inside this one (a map's holder may look up the
    // records), so its file is read after.
    std::unique_lock<std::recursive_mutex> recordLock(KT_InstanceRecs::mutex());
    KT_PreferencesAudio* preferences = record != nullptr ? record->preferences.get() : nullptr;
    // Program changes and MIDI learn find the shared program list and MIDI-assign map without
    // the records' lock.
    mMidiInput->prepareMidiRealTime();
    const bool first = record != nullptr && !record->sharedPartsLoaded;
    if (first) {
        record->sharedPartsLoaded = true;
        mProgramBanks->readMidiBankCache();
        createMidiPrograms();
        if (record->customParamTable == nullptr)
            record->customParamTable = createCustomParamTable();
    }
    mCustomParamTable = record != nullptr ? record->customParamTable : nullptr;
    recordLock.unlock();

    if (first && preferences != nullptr) {
        char fileName[160];
        std::snprintf(fileName, sizeof(fileName), "com.%s.%s.midiassign.txt", mPluginInfo.vendor,
            mPluginInfo.productName);
        KT_STD::debugPrint("getMidiAssignPath(): %s", fileName);
        preferences->loadMidiAssignMap(
            *mFilesystem, path(std::string("/support/") + fileName), this);
    }

    // Options bound to preferences take effect in every instance.
    if (preferences != nullptr) {
        for (const AudioPrefEnum* item : preferences->getItems()) {
            if (item != nullptr)
                setPreference(item->getKey(), item->getNameText());
        }
    }

    if (mCustomParamTable != nullptr)
        mParaMan->applyCustomParameterTable(mCustomParamTable.get());
    else
        KT_STD::debugPrint("NO CParamTable in INSTANCE REC");

    loadDefaultPatch();

    if (mFilesystem->exists(kDefaultPreset)) {
        mParaMan->setAcceptOptionLines(true);
        loadPreset(kDefaultPreset);
        mParaMan->setAcceptOptionLines(false);
    }
}
