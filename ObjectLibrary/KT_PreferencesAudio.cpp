#include "ObjectLibrary/KT_PreferencesAudio.h"

#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Midi/KT_MidiCCNames.h"
#include "KantilFrame/Objects/KT_PluginDefinition.h"
#include "ObjectLibrary/KT_PreferencesDescriptors.h"
#include "ObjectLibrary/KT_PreferencesEntry.h"

#include <cstring>
#include <memory>

// ---- the values ---------------------------------------------------------------------------------

const MidiControlSmoothing MidiControlSmoothing::OFF("OFF", 0);
const MidiControlSmoothing MidiControlSmoothing::LIGHT("LIGHT", 1);
const MidiControlSmoothing MidiControlSmoothing::SMOOTH("SMOOTH", 2);

const BaseLatency BaseLatency::NO("NO", 0);
const BaseLatency BaseLatency::YES("YES", 1);

const RT_LatencyCompensation RT_LatencyCompensation::NO("NO", 0);
const RT_LatencyCompensation RT_LatencyCompensation::YES("YES", 1);

const AutoTag_Features AutoTag_Features::never("never", 0);
const AutoTag_Features AutoTag_Features::onLoad("on load", 1);
const AutoTag_Features AutoTag_Features::ifEmpty("if empty", 2);

const NKS_AutoMap NKS_AutoMap::NO("NO", 0);
const NKS_AutoMap NKS_AutoMap::YES("YES", 1);

const NKS_ColourFit NKS_ColourFit::NO("NO", 0);
const NKS_ColourFit NKS_ColourFit::YES("YES", 1);

namespace {

/**
 * Builds the members of one controller class from the controller option list, whose texts the
 * preferences menu shows and the file stores: slot 0 "none" = 0, slot i the name of controller
 * table entry i - 1 with its controller number as the value.
 */
template <typename Make> void buildControllerMembers(Make make)
{
    const KT_ValueText* options = KT_getControllerOptions();
    const auto& names = getMidiCCNames();
    make(options[0].text, 0);
    for (int32_t i = 1; i < kControllerOptionCount && size_t(i - 1) < names.size(); ++i)
        make(options[i].text, names[size_t(i - 1)].number);
}

/** "None" (older files) stands for "none". */
const char* canonicalControllerName(const char* name)
{
    return name != nullptr && std::strcmp(name, "None") == 0 ? "none" : name;
}

const AudioPrefEnum* memberNamed(const std::vector<const SmartEnum*>& members, const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (const SmartEnum* member : members)
        if (std::strcmp(member->getNameText(), name) == 0)
            return static_cast<const AudioPrefEnum*>(member);
    return nullptr;
}

/** Copies at most capacity - 1 characters and terminates. */
void copyCut(char* target, size_t capacity, const char* text, size_t length)
{
    const size_t n = length < capacity - 1 ? length : capacity - 1;
    std::memcpy(target, text, n);
    target[n] = '\0';
}

/** Longest InterCom body the decoders look at (a message slot is 512 bytes). */
constexpr size_t kMaxDecodedText = 1024;

bool splitAtColon(const char* text, char (&key)[KT_PreferencesAudio::kTextBytes],
    char (&value)[KT_PreferencesAudio::kTextBytes], const char* error)
{
    key[0] = '\0';
    value[0] = '\0';
    const size_t length = text != nullptr ? strnlen(text, kMaxDecodedText) : 0;
    const char* colon
        = length > 0 ? static_cast<const char*>(std::memchr(text, ':', length)) : nullptr;
    if (colon == nullptr) {
        KT_STD::debugPrint("%s", error);
        return false;
    }
    copyCut(key, sizeof key, text, size_t(colon - text));
    copyCut(value, sizeof value, colon + 1, length - size_t(colon - text) - 1);
    return true;
}

// Guards the instance table and the counter. Never destroyed: the instance records release
// their objects at process exit, after function-local statics may already be gone.
std::mutex& tableMutex()
{
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

KT_PreferencesAudio* gInstances[KT_PreferencesAudio::kMaxInstances] {};
int32_t gInstanceCount = 0;

} // namespace

const std::vector<const SmartEnum*>& ControlADefaultCC::members()
{
    static std::vector<std::unique_ptr<ControlADefaultCC>> values;
    static std::once_flag once;
    std::call_once(once, [] {
        buildControllerMembers([](const char* name, int32_t number) {
            values.emplace_back(new ControlADefaultCC(name, number));
        });
    });
    return memberList();
}

const AudioPrefEnum* ControlADefaultCC::findMember(const char* name) const
{
    return memberNamed(members(), canonicalControllerName(name));
}

const std::vector<const SmartEnum*>& ControlBDefaultCC::members()
{
    static std::vector<std::unique_ptr<ControlBDefaultCC>> values;
    static std::once_flag once;
    std::call_once(once, [] {
        buildControllerMembers([](const char* name, int32_t number) {
            values.emplace_back(new ControlBDefaultCC(name, number));
        });
    });
    return memberList();
}

const AudioPrefEnum* ControlBDefaultCC::findMember(const char* name) const
{
    return memberNamed(members(), canonicalControllerName(name));
}

// ---- the process-wide table -----------------------------------------------------------------

KT_PreferencesAudio* KT_PreferencesAudio::getInstance(
    const KT_PreferencesProduct& pluginInfo, bool hasControlAB)
{
    std::lock_guard<std::mutex> lock(tableMutex());
    for (KT_PreferencesAudio* instance : gInstances) {
        if (instance != nullptr
            && std::strncmp(instance->mProduct, pluginInfo.product, sizeof instance->mProduct - 1)
                == 0)
            return instance;
    }
    for (KT_PreferencesAudio*& slot : gInstances) {
        if (slot == nullptr) {
            slot = new KT_PreferencesAudio(pluginInfo, hasControlAB);
            return slot;
        }
    }
    KT_STD::debugPrint("ERROR more than %d %s KT_PreferencesAudio instances!", int(kMaxInstances),
        pluginInfo.product);
    return nullptr;
}

KT_PreferencesAudio* KT_PreferencesAudio::getInstance(const KT_PluginInfo& pluginInfo)
{
    return getInstance(
        KT_PreferencesProduct(pluginInfo.vendor, pluginInfo.productName), pluginInfo.mHasControlAB);
}

void KT_PreferencesAudio::destroy(KT_PreferencesAudio* instance)
{
    if (instance == nullptr)
        return;
    std::lock_guard<std::mutex> lock(tableMutex());
    for (KT_PreferencesAudio*& slot : gInstances) {
        if (slot == instance) {
            KT_STD::debugPrint("KT_PreferencesAudio::destroy instance destroyed");
            if (instance->getHost() != nullptr)
                instance->getHost()->remove(instance);
            delete instance;
            slot = nullptr;
            return;
        }
    }
}

int32_t KT_PreferencesAudio::getInstanceCount()
{
    std::lock_guard<std::mutex> lock(tableMutex());
    return gInstanceCount;
}

// Runs under the table mutex (getInstance, destroy).
KT_PreferencesAudio::KT_PreferencesAudio(const KT_PreferencesProduct& pluginInfo, bool hasControlAB)
    : mPluginInfo(pluginInfo)
{
    KT_copyPreferenceText(mProduct, pluginInfo.product);
    KT_copyPreferenceText(mMaker, pluginInfo.vendor);
    ++gInstanceCount;
    KT_STD::debugPrint(
        "new instance of  KT_PreferencesAudio created for %s # %d", mProduct, int(gInstanceCount));

    // Built here, off the audio thread, so that later look-ups never build.
    ControlADefaultCC::members();
    ControlBDefaultCC::members();

    auto append = [this](const AudioPrefEnum* item) {
        if (item != nullptr)
            mItems[mNumItems++].store(item);
    };
    append(&MidiControlSmoothing::LIGHT);
    append(&BaseLatency::YES);
    if (hasControlAB) {
        append(memberNamed(ControlADefaultCC::members(), "CC 2 Breath"));
        append(memberNamed(ControlBDefaultCC::members(), "CC 11 Expression"));
    } else {
        append(&RT_LatencyCompensation::NO);
    }
    append(&AutoTag_Features::never);
    append(&NKS_AutoMap::NO);
    append(&NKS_ColourFit::NO);
}

KT_PreferencesAudio::~KT_PreferencesAudio()
{
    --gInstanceCount;
    KT_STD::debugPrint("KT_PreferencesAudio::~KT_PreferencesAudio(), instanceCount after "
                       "destruction: %d",
        int(gInstanceCount));
    delete mMidiAssign.exchange(nullptr);
}

// ---- items ----------------------------------------------------------------------------------

std::vector<const AudioPrefEnum*> KT_PreferencesAudio::getItems() const
{
    std::vector<const AudioPrefEnum*> items;
    for (int32_t i = 0; i < mNumItems; ++i)
        items.push_back(mItems[i].load());
    return items;
}

const AudioPrefEnum* KT_PreferencesAudio::getItem(int32_t i) const
{
    return i >= 0 && i < mNumItems ? mItems[i].load() : nullptr;
}

int32_t KT_PreferencesAudio::findSlot(const char* key) const
{
    if (key == nullptr)
        return -1;
    for (int32_t i = 0; i < mNumItems; ++i) {
        const AudioPrefEnum* item = mItems[i].load();
        if (item != nullptr && std::strcmp(item->getKey(), key) == 0)
            return i;
    }
    return -1;
}

const AudioPrefEnum* KT_PreferencesAudio::findPreference(const char* key) const
{
    const int32_t slot = findSlot(key);
    return slot >= 0 ? mItems[slot].load() : nullptr;
}

const AudioPrefEnum* KT_PreferencesAudio::setPreference(const char* key, const char* valueText)
{
    const int32_t slot = findSlot(key);
    if (slot < 0)
        return nullptr;
    const AudioPrefEnum* member = mItems[slot].load()->findMember(valueText);
    if (member == nullptr) {
        KT_STD::debugPrint(
            "KT_AudioMan::setPreference called but didn't find matching preference value for "
            "\"%s\"",
            valueText != nullptr ? valueText : "");
        return nullptr;
    }
    mItems[slot].store(member);
    return member;
}

bool KT_PreferencesAudio::setPreferenceByKey(char (&buffer)[kTextBytes], const char* key) const
{
    buffer[0] = '\0';
    const AudioPrefEnum* item = findPreference(key);
    if (item == nullptr)
        return false;
    KT_STD::sprintv(buffer, sizeof buffer, "%s:%s", item->getKey(), item->getNameText());
    return true;
}

bool KT_PreferencesAudio::loadPreferences()
{
    AudioPreferenceExtractor extractor(*this);
    return KT_Preferences::loadPreferences(mPluginInfo, extractor);
}

// ---- InterCom texts -------------------------------------------------------------------------

bool KT_PreferencesAudio::decodeIntercomMessage(
    const char* text, char (&key)[kTextBytes], char (&value)[kTextBytes])
{
    return splitAtColon(text, key, value,
        "error: KT_PreferencesAudio::decodeIntercomMessage no delimiter ':' found");
}

bool KT_PreferencesAudio::decodeAudioPreferenceStateIntercomMessage(
    const char* text, char (&key)[kTextBytes], char (&value)[kTextBytes])
{
    return splitAtColon(text, key, value,
        "error: KT_PreferencesAudio::decodeAudioPreferenceStateIntercomMessage no delimiter ':' "
        "found");
}

// ---- object messages ------------------------------------------------------------------------

void KT_PreferencesAudio::receiveMessage(
    KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    if (code == KT_MSG_MidiAssignChanged) {
        KT_ObjectHost* host = getHost();
        KT_STD::debugPrint(
            "got the message! Host= %s", host != nullptr ? host->getName() : "(none)");
    }
    KT_Object::receiveMessage(sender, code, argument, pointer);
}

// ---- the file reader's consumer -------------------------------------------------------------

void AudioPreferenceExtractor::setPreference(
    const char* section, const char* key, const char* value, int32_t id, int32_t kind, bool save)
{
    if (kind != 3)
        return;
    const int32_t slot = mPreferences.findSlot(key);
    if (slot < 0) {
        KT_STD::debugPrint("Warning! AudioPreferenceExtractor::setPreference didn't find matching "
                           "preference for \"%s\"",
            key != nullptr ? key : "");
        return;
    }
    const AudioPrefEnum* member = mPreferences.mItems[slot].load()->findMember(value);
    if (member == nullptr) {
        KT_STD::debugPrint("Warning! AudioPreferenceExtractor::setPreference didn't find matching "
                           "preference value for \"%s\"",
            value != nullptr ? value : "");
        return;
    }
    mPreferences.mItems[slot].store(member);
}

const char* AudioPreferenceExtractor::getPreference(
    const char* section, const char* key, int32_t id)
{
    return nullptr;
}

void AudioPreferenceExtractor::setAuthor(const char* text) { }
