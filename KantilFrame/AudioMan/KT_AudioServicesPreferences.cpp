// The audio manager's side of the product's audio preferences: applying a value (and the
// option it drives), reading values back, and the InterCom messages of the editor's
// preferences.

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_AudioServices.h"
#include "KantilFrame/AudioMan/KT_InstanceRecs.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_InterCom.h"
#include "ObjectLibrary/KT_PreferencesAudio.h"

#include <cstring>

KT_PreferencesAudio* KT_AudioServices::getAudioPreferences()
{
    if (mAudioPreferences != nullptr)
        return mAudioPreferences;
    KT_InstanceRecord* record = mOwner.getInstanceRecord();
    return record != nullptr ? record->preferences.get() : nullptr;
}

void KT_AudioServices::setAudioPreferences(KT_PreferencesAudio* preferences)
{
    mAudioPreferences = preferences;
    setPreferencesReceiver(preferences);
}

void KT_AudioServices::setPreference(const char* key, const char* value)
{
    KT_PreferencesAudio* preferences = getAudioPreferences();
    const AudioPrefEnum* item
        = preferences != nullptr ? preferences->setPreference(key, value) : nullptr;
    if (item == nullptr) {
        KT_STD::debugPrint(
            "KT_AudioMan::setPreference called but didn't find matching preference value for "
            "\"%s\"",
            value != nullptr ? value : "");
        KT_STD::debugPrint(
            "KT_AudioMan setPreference called but didn't find matching preference for \"%s\"",
            key != nullptr ? key : "");
        return;
    }
    // Through the owner: a product may refine both.
    if (item->getOptionIndex() >= 0)
        mOwner.setOption(item->getOptionIndex(), item->getValue());
    mOwner.preferenceChanged(item->getKey(), item->getNameText());
}

const AudioPrefEnum* KT_AudioServices::findAudioPreference(const char* key)
{
    KT_PreferencesAudio* preferences = getAudioPreferences();
    return preferences != nullptr ? preferences->findPreference(key) : nullptr;
}

bool KT_AudioServices::findAudioPreferenceValue(const char* key, int32_t* value)
{
    const AudioPrefEnum* item = findAudioPreference(key);
    if (item == nullptr)
        return false;
    if (value != nullptr)
        *value = item->getValue();
    return true;
}

void KT_AudioServices::receiveInterComMessage(KT_Object* sender)
{
    auto* source = dynamic_cast<KT_InterComSource*>(sender);
    if (source == nullptr)
        return;
    const char* subject = source->getCurrentSubject();
    const char* body = source->getCurrentBody();
    if (subject == nullptr)
        return;
    if (body == nullptr)
        body = "";

    if (std::strcmp(subject, "COM_SET_AUDIO_PREF") == 0) {
        char key[KT_PreferencesAudio::kTextBytes];
        char value[KT_PreferencesAudio::kTextBytes];
        if (KT_PreferencesAudio::decodeIntercomMessage(body, key, value))
            mOwner.setPreference(key, value);
    } else if (std::strcmp(subject, "COM_REQUEST_AUDIO_PREF") == 0) {
        char text[KT_PreferencesAudio::kTextBytes] {};
        KT_PreferencesAudio* preferences = getAudioPreferences();
        if (preferences != nullptr && preferences->setPreferenceByKey(text, body)) {
            messageToInterCom("ViewMan", "COM_AUDIO_PREF_STATE_REPORT", text);
        } else {
            KT_STD::debugPrint("KT_AudioMan received INTERCOM_MESSAGE_REQUEST_AUDIO_PREF but "
                               "didn't find matching preference for message: %s",
                body);
        }
    } else if (std::strcmp(subject, "PRESET_CHANGED_VIA_GUI") == 0) {
        mOwner.sendMessage(KT_TYPE_AudioObject, KT_MSG_PresetChangedByEditor, 0, nullptr);
    }
}
