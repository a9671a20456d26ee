#include "KantilFrame/Objects/KT_InterCom.h"

#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_Instance.h"

#include <atomic>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kSource = "KantilFrame/KT_InterCom";

const char* orEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

float loadRelaxed(const float& field)
{
    return std::atomic_ref<float>(const_cast<float&>(field)).load(std::memory_order_relaxed);
}

void storeRelaxed(float& field, float value)
{
    std::atomic_ref<float>(field).store(value, std::memory_order_relaxed);
}

/** The output a split is currently writing into: at most capacity - 1 characters. */
struct SplitOutput {
    char* data = nullptr;
    int32_t capacity = 0;
    int32_t used = 0;

    void put(char c)
    {
        if (data == nullptr || used + 1 >= capacity)
            return; // the rest of an overlong field is dropped
        data[used++] = c;
        data[used] = '\0';
    }
};

} // namespace

const char kInterComClassNames[17][32]
    = { "AudioMan", "AudioObject", "AudioCircuit", "AudioMetaProcess", "AudioModulator",
          "AudioMixer", "AudioEffect", "AudioProxy", "ViewMan", "ViewObject", "ViewControl",
          "ViewGraphic", "ViewColour", "ViewSurface", "ViewFilter", "ViewSceneObject", "" };

int32_t KT_interComClassBit(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return 0;
    for (int32_t i = 0; kInterComClassNames[i][0] != '\0'; ++i) {
        if (std::strcmp(kInterComClassNames[i], name) == 0)
            return int32_t(1) << i;
    }
    return 0;
}

int32_t formatInterComAddress(
    char* buffer, int32_t maxLength, const char* addressees, const char* subject, const char* body)
{
    const char* a = orEmpty(addressees);
    const char* s = orEmpty(subject);
    const char* b = orEmpty(body);
    const size_t needed = 6 + std::strlen(a) + std::strlen(s) + std::strlen(b);
    if (buffer != nullptr && maxLength > 0)
        KT_STD::sprintv(buffer, size_t(maxLength), "\\@%s\\#%s\\+%s", a, s, b);
    return needed > size_t(INT32_MAX) ? INT32_MAX : int32_t(needed);
}

int32_t parseInterComAddress(
    KT_InterComAddress& address, char* body, int32_t bodyCapacity, const char* text, int32_t length)
{
    std::memset(&address, 0, sizeof(address));
    if (body == nullptr)
        bodyCapacity = 0;
    if (bodyCapacity > 0)
        body[0] = '\0';

    SplitOutput out { body, bodyCapacity, 0 };
    int32_t count = 0; // addressees started, including those dropped
    bool addresseeMode = false;
    auto nextAddressee = [&]() {
        ++count;
        if (count <= InterCom_MAX_ADDRESSES)
            out = SplitOutput { address.addressees[count - 1], InterCom_ADDRESSEE_LENGTH, 0 };
        else
            out = SplitOutput {}; // a ninth addressee and later ones are dropped
    };

    for (int32_t i = 0; text != nullptr && i < length && text[i] != '\0'; ++i) {
        const char c = text[i];
        if (c == '\\' && i + 1 < length) {
            const char marker = text[i + 1];
            if (marker == '@') {
                nextAddressee();
                addresseeMode = true;
                ++i;
                continue;
            }
            if (marker == '#') {
                out = SplitOutput { address.subject, InterCom_SUBJECT_LENGTH, 0 };
                addresseeMode = false;
                ++i;
                continue;
            }
            if (marker == '+') {
                out = SplitOutput { body, bodyCapacity, 0 };
                addresseeMode = false;
                ++i;
                continue;
            }
        }
        if (addresseeMode && c == ',') {
            nextAddressee();
            continue;
        }
        out.put(c);
    }
    return count < InterCom_MAX_ADDRESSES ? count : InterCom_MAX_ADDRESSES;
}

// ---- the object -----------------------------------------------------------------------------

KT_InterComObject::KT_InterComObject(
    KT_Instance* audioMan, const char* name, int32_t maxMessages, int32_t maxMessageLength)
    : KT_AudioObject(audioMan, name)
{
    const int32_t inMaxMessageLength = maxMessageLength;
    KT_ASSERT_AT(inMaxMessageLength
            > (InterCom_MAX_ADDRESSES * InterCom_ADDRESSEE_LENGTH + InterCom_SUBJECT_LENGTH + 128),
        "KantilFrame/KT_InterCom", __LINE__,
        "inMaxMessageLength > ( InterCom_MAX_ADDRESSES * InterCom_ADDRESSEE_LENGTH + "
        "InterCom_SUBJECT_LENGTH + 128 )");
    KT_ASSERT_AT(maxMessages > 0, "KantilFrame/KT_InterCom", __LINE__, "inMaxMessages > 0");
    configure(KT_TYPE_AudioMetaProcess | KT_TYPE_ViewMan, 3, 0, 0, 0);
    mMaxMessages = maxMessages;
    mMaxMessageLength = maxMessageLength;
    const size_t bytes = size_t(maxMessages) * size_t(maxMessageLength);
    mRing = static_cast<char*>(KT_STD::allocTracked(bytes, 16, kSource, __LINE__));
    std::memset(mRing, 0, bytes);

    ParameterInfo(
        "iMSG", "intercom MSG", KT_PARAM_COMPLEX_TEXT, 0.f, float(maxMessageLength - 1), 1.f, "")
        .setFlags(KT_PF_Notify | KT_PF_Hidden | KT_PF_TableMark | KT_PF_ByteData)
        .assignChecked(mInfos[0]);
    ParameterInfo(
        "iMSGt", "MSG transmit", KT_PARAM_COMPLEX_TEXT, 0.f, float(maxMessageLength - 1), 1.f, "")
        .setFlags(KT_PF_Notify | KT_PF_Hidden | KT_PF_ByteData)
        .assignChecked(mInfos[1]);
    ParameterInfo("MSGqd", "messages queued", KT_PARAM_METER, 0.f, float(maxMessages), 0.f, "")
        .assignChecked(mInfos[2]);
}

KT_InterComObject::~KT_InterComObject()
{
    if (mAudioMan != nullptr && mAudioMan->getInterCom() == this)
        mAudioMan->setInterCom(nullptr);
    KT_STD::freeTracked(mRing, kSource, __LINE__);
    mRing = nullptr;
}

ParameterInfo* KT_InterComObject::getParameterInfo(int32_t index)
{
    if (index < 0 || index >= 3)
        return nullptr;
    mInfos[0].maxValue = float(mMaxMessageLength - 1);
    mInfos[1].maxValue = float(mMaxMessageLength - 1);
    mInfos[2].maxValue = float(mMaxMessages);
    return &mInfos[index];
}

void* KT_InterComObject::getParameterPointer(int32_t index)
{
    return index == 2 ? &mNumQueued : nullptr;
}

int32_t KT_InterComObject::getNumQueued() const
{
    return int32_t(loadRelaxed(mNumQueued));
}

std::mutex& KT_InterComObject::getMutex()
{
    static std::mutex mutex;
    return mutex;
}

// ---- editor to audio side -------------------------------------------------------------------

void KT_InterComObject::setParameterComplex(int32_t index, const void* data, int32_t length)
{
    if (index != 0 || data == nullptr)
        return;
    const int32_t limit = length > 0 && length < mMaxMessageLength ? length : mMaxMessageLength;
    KT_InterComAddress address;
    // Delivery may lead a receiver to write another message; each delivery has its own text.
    std::vector<char> body(size_t(mMaxMessageLength), '\0');
    const int32_t numAddressees = parseInterComAddress(
        address, body.data(), mMaxMessageLength, static_cast<const char*>(data), limit);
    KT_CurrentMessageScope current(mCurrentSubject, mCurrentBody, address.subject, body.data());
    deliver(address, numAddressees);
}

void KT_InterComObject::deliver(const KT_InterComAddress& address, int32_t numAddressees)
{
    bool handled[InterCom_MAX_ADDRESSES] {};
    int32_t mask = 0;
    for (int32_t i = 0; i < numAddressees; ++i) {
        const int32_t bit = KT_interComClassBit(address.addressees[i]);
        if (bit != 0) {
            mask |= bit;
            handled[i] = true;
        }
    }
    if (mask != 0)
        sendMessage(mask, KT_MSG_InterCom, 0, nullptr);

    for (int32_t i = 0; i < numAddressees; ++i) {
        if (handled[i])
            continue;
        const char* name = address.addressees[i];
        KT_AudioObject* module = mAudioMan != nullptr ? mAudioMan->findModule(name) : nullptr;
        if (module != nullptr) {
            module->receiveInterCom(mCurrentSubject, mCurrentBody);
            continue;
        }
        KT_InterComPreferencesReceiver* preferences
            = mAudioMan != nullptr ? mAudioMan->getPreferencesReceiver() : nullptr;
        if (preferences != nullptr && std::strcmp(name, "Preferences") == 0) {
            preferences->receiveCom(mCurrentSubject, mCurrentBody, this, mAudioMan);
            continue;
        }
        KT_STD::debugPrint(
            "KT_InterComObject::setParameterComplex addressee not found for name: \"%s\"", name);
    }
}

// ---- audio side to editor -------------------------------------------------------------------

void KT_InterComObject::queueMessage(const char* addressees, const char* subject, const char* body)
{
    std::lock_guard<std::mutex> lock(getMutex());
    queueLocked(addressees, subject, body);
}

bool KT_InterComObject::queueMessageRealTime(
    const char* addressees, const char* subject, const char* body)
{
    std::unique_lock<std::mutex> lock(getMutex(), std::try_to_lock);
    if (!lock.owns_lock()) {
        // The editor's poll holds the queue; the audio thread does not wait for it.
        KT_STD::debugPrint(
            "KT_InterComObject::queueMessageRealTime queue busy, message dropped: %s",
            orEmpty(subject));
        return false;
    }
    queueLocked(addressees, subject, body);
    return true;
}

void KT_InterComObject::queueLocked(const char* addressees, const char* subject, const char* body)
{
    auto next
        = [this](int32_t index) { return index >= 0 && index < mMaxMessages - 1 ? index + 1 : 0; };
    mWriteIndex = next(mWriteIndex);
    const float queued = loadRelaxed(mNumQueued);
    if (queued >= float(mMaxMessages)) {
        KT_STD::debugPrint("numMessagesQueued >= maxNumMessages");
        mReadIndex = next(mReadIndex);
    }
    const int32_t needed
        = formatInterComAddress(slot(mWriteIndex), mMaxMessageLength, addressees, subject, body);
    if (needed >= mMaxMessageLength)
        KT_STD::debugPrint("KT_InterComObject::queueMessage message of %d bytes cut to %d: %s",
            int(needed), int(mMaxMessageLength - 1), orEmpty(subject));
    if (queued < float(mMaxMessages))
        storeRelaxed(mNumQueued, queued + 1.f);
}

void* KT_InterComObject::getParameterData(int32_t index)
{
    if (index != 1)
        return nullptr;
    const float queued = loadRelaxed(mNumQueued);
    if (queued <= 0.5f)
        return nullptr;
    mReadIndex = mReadIndex >= 0 && mReadIndex < mMaxMessages - 1 ? mReadIndex + 1 : 0;
    storeRelaxed(mNumQueued, queued - 1.f > 0.f ? queued - 1.f : 0.f);
    return slot(mReadIndex);
}

bool KT_InterComObject::takeNextMessage(char* buffer, int32_t capacity)
{
    std::lock_guard<std::mutex> lock(getMutex());
    const char* message = static_cast<const char*>(getParameterData(1));
    if (message == nullptr)
        return false;
    if (buffer != nullptr && capacity > 0) {
        const size_t length = strnlen(message,
            size_t(mMaxMessageLength) < size_t(capacity - 1) ? size_t(mMaxMessageLength)
                                                             : size_t(capacity - 1));
        std::memcpy(buffer, message, length);
        buffer[length] = '\0';
    }
    return true;
}
