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
    if (record->preferences == nullptr) {
        KT_PreferencesAudio* preferences
            = KT_PreferencesAudio::getInstance(productOf(mPluginInfo), mPluginInfo.mHasControlAB);
        // The object lives in the preferences' own table; the record releases it through there.
        if (preferences != nullptr)
            record->preferences.reset(
                preferences, [](KT_PreferencesAudio* p) { KT_PreferencesAudio::destroy(p); });
    }
    if (record->preferences != nullptr) {
        record->preferences->loadPreferences();
        // InterCom messages addressed to "Preferences" reach the shared object.
        mServices->setPreferencesReceiver(record->preferences.get());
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
    KT_PreferencesAudio* preferences = record != nullptr ? record->preferences.get() : nullptr;
    // Program changes and MIDI learn find the shared program list and MIDI-assign map without
    // the records' lock.
    mMidiInput->prepareMidiRealTime();
    if (getInstanceCount() == 1) {
        mProgramBanks->readMidiBankCache();
        createMidiPrograms();
        if (record != nullptr && record->customParamTable == nullptr)
            record->customParamTable = createCustomParamTable();
        char fileName[160];
        std::snprintf(fileName, sizeof(fileName), "com.%s.%s.midiassign.txt", mPluginInfo.vendor,
            mPluginInfo.productName);
        KT_STD::debugPrint("getMidiAssignPath(): %s", fileName);
        if (preferences != nullptr)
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

    mCustomParamTable = record != nullptr ? record->customParamTable : nullptr;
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
