// The NKS extension of the VST2 plug-in object: property queries from the host, and the light
// guide, key states and controller pages handed to the host on its own threads.

#include "KT_VST/KT_VST_Edit.h"

#include "KT_Files/NKS/NKS_ControllerAssignmetChunk.h"
#include "KantilFrame/AudioMan/KT_ControllerPages.h"
#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

namespace {

/** A property of the NKS extension: its value's byte count, the value a get answers, and
 *  whether a set takes it. */
struct NksProperty {
    int32_t number;
    int32_t bytes;
    int64_t value;
    bool settable;
};

constexpr NksProperty kNksProperties[] = {
    { 12, 4, 3, false }, { 13, 4, 0, true }, // view mode
    { 28, 1, 1, false }, { 32, 8, 1, true }, // NKS version
};

/** Controller assignments changed on the host's side: a set only. */
constexpr int32_t kNksAssignmentsChanged = 34;
constexpr int32_t kNksViewMode = 13;
constexpr int32_t kNksVersion = 32;

constexpr char kNksHostCapability[] = "NIMKPIVendorSpecificCallbacks";
constexpr char kNksPluginCapability[] = "NKSCallbacks";

const NksProperty* findNksProperty(int32_t number)
{
    for (const NksProperty& property : kNksProperties) {
        if (property.number == number)
            return &property;
    }
    return nullptr;
}

/** The value in the property's width, in the host's byte order. */
void writeNksValue(const NksProperty& property, void* data)
{
    switch (property.bytes) {
    case 1: {
        const auto value = uint8_t(property.value);
        std::memcpy(data, &value, sizeof value);
        break;
    }
    case 4: {
        const auto value = int32_t(property.value);
        std::memcpy(data, &value, sizeof value);
        break;
    }
    default: {
        const int64_t value = property.value;
        std::memcpy(data, &value, sizeof value);
        break;
    }
    }
}

const char* viewModeName(int32_t mode)
{
    switch (mode) {
    case 2:
        return "compact";
    case 1:
        return "big";
    default:
        return "not embedded";
    }
}

} // namespace

KT_VST_Edit::KT_VST_Edit(KT_Vst::HostCallback host, int32_t pluginID)
    : KT_VST_base(host, pluginID)
{
    if (KT_VstAudioMan* audioMan = getAudioMan()) {
        mKeysParameter = audioMan->parameterAccess().findParameterID("VCC", "KeyP");
        if (mKeysParameter < 1)
            mKeysParameter = audioMan->parameterAccess().findParameterID("MIDI", "KeyP");
    }
}

KT_VST_Edit::~KT_VST_Edit()
{
    // The marks below go with this object: the engine's news stops here, before the base goes.
    // The timer stops first: a tick under way may still be calling the host through it.
    if (KT_VstAudioMan* audioMan = getAudioMan()) {
        audioMan->shutdown();
        audioMan->setHostCallback(nullptr, nullptr);
    }
}

int32_t KT_VST_Edit::canDo(const char* text)
{
    if (std::strcmp(text, kNksPluginCapability) == 0) {
        KT_STD::debugPrint("nks::vse::effect_can_nks_string()");
        return 1;
    }
    return KT_VST_base::canDo(text);
}

// ---- host to plug-in ----------------------------------------------------------------------------

intptr_t KT_VST_Edit::vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt)
{
    (void)opt;
    const auto call = uint32_t(index);
    const auto kind = int32_t(call >> 16);
    const auto property = int32_t(call & 0xFFFFu);
    // A negative count holds nothing.
    const size_t bytes = value > 0 ? size_t(value) : 0;
    switch (kind) {
    case kNksPropertyGet:
        KT_STD::debugPrint("nks::vse::PROPERTY_GET");
        return propertyGet(property, bytes, ptr);
    case kNksPropertyInfo:
        KT_STD::debugPrint("nks::vse::PROPERTY_INFO");
        return propertyInfo(property, bytes, ptr);
    case kNksPropertySet:
        KT_STD::debugPrint("nks::vse::PROPERTY_SET");
        return propertySet(property, bytes, ptr);
    default:
        return 0;
    }
}

intptr_t KT_VST_Edit::propertyGet(int32_t property, size_t bytes, void* data)
{
    const NksProperty* entry = findNksProperty(property);
    if (entry == nullptr || data == nullptr || bytes < size_t(entry->bytes))
        return 0;
    writeNksValue(*entry, data);
    return 1;
}

intptr_t KT_VST_Edit::propertyInfo(int32_t property, size_t bytes, void* data)
{
    const NksProperty* entry = findNksProperty(property);
    if (entry == nullptr || data == nullptr || bytes < kNksInfoBytes)
        return 0;
    const int64_t size = entry->bytes;
    const uint8_t settable = entry->settable ? 1 : 0;
    auto* out = static_cast<uint8_t*>(data);
    std::memcpy(out, &size, sizeof size);
    out[sizeof size] = settable;
    return 1;
}

intptr_t KT_VST_Edit::propertySet(int32_t property, size_t bytes, const void* data)
{
    if (property == kNksAssignmentsChanged) {
        if (bytes != 0)
            KT_STD::debugPrint("nks::vse::CONTROLLER_ASSIGNMENTS_CHANGED %d",
                int(std::min<size_t>(bytes, size_t(INT32_MAX))));
        return 1;
    }
    // The view mode is an int32; the version an int32 in an int64's room, read from its low
    // (first) four bytes where the host gives only those.
    int32_t number = 0;
    if (data == nullptr || bytes < sizeof number)
        return 0;
    if (property == kNksViewMode) {
        std::memcpy(&number, data, sizeof number);
        KT_STD::debugPrint("Set the plugin to %s view", viewModeName(number));
        return 1;
    }
    if (property == kNksVersion) {
        std::memcpy(&number, data, sizeof number);
        KT_STD::debugPrint("Current nks version of the host is: %d", int(number));
        return 1;
    }
    return 0;
}

// ---- plug-in to host ----------------------------------------------------------------------------

bool KT_VST_Edit::hostTakesNksMessages()
{
    return callHost(KT_Vst::kHostCanDo, 0, 0, const_cast<char*>(kNksHostCapability)) == 1;
}

bool KT_VST_Edit::sendNksMessage(int32_t number, const void* data, int32_t size)
{
    const int32_t index = int32_t((uint32_t(kNksToHost) << 16) | (uint32_t(number) & 0xFFFFu));
    return callHost(KT_Vst::kHostVendorSpecific, index, size, const_cast<void*>(data)) == 1;
}

void KT_VST_Edit::onEngineNews(int32_t code, int32_t value)
{
    KT_VST_base::onEngineNews(code, value);
    switch (code) {
    case 4:
        // The latest value wins; it is published before its mark.
        mLedHundredths.store(value, std::memory_order_relaxed);
        mLedDirty.store(true, std::memory_order_release);
        break;
    case 5:
        mPagesDirty.store(true, std::memory_order_release);
        break;
    case 7:
        mKeysTick.store(true, std::memory_order_release);
        break;
    default:
        break;
    }
}

void KT_VST_Edit::beforeHostCall()
{
    KT_VST_base::beforeHostCall();
    sendWaitingNks();
}

void KT_VST_Edit::idle()
{
    KT_VST_base::idle();
    sendWaitingNks();
}

void KT_VST_Edit::sendWaitingNks()
{
    if (getAudioMan() == nullptr)
        return;
    if (!mLedDirty.load(std::memory_order_relaxed) && !mPagesDirty.load(std::memory_order_relaxed)
        && !mKeysTick.load(std::memory_order_relaxed))
        return;
    // One hand-over at a time: a second host thread, or a host that calls back into the
    // dispatcher while it takes a message, leaves the marks to the one under way (what it marks
    // meanwhile waits for the next call).
    if (mSending.exchange(true, std::memory_order_acquire))
        return;
    const bool led = mLedDirty.exchange(false, std::memory_order_acquire);
    const int32_t hundredths = mLedHundredths.load(std::memory_order_relaxed);
    const bool pages = mPagesDirty.exchange(false, std::memory_order_acquire);
    const bool keys = mKeysTick.exchange(false, std::memory_order_acquire);
    if (hostTakesNksMessages()) {
        if (led)
            sendKeyValues(hundredths);
        if (pages)
            sendControllerPages();
        if (keys)
            sendKeyChanges();
    }
    mSending.store(false, std::memory_order_release);
}

void KT_VST_Edit::sendKeyValues(int32_t hundredths)
{
    // LED x 100 onto the light guide's 0..15; a value outside the LED's range is held at its ends.
    const int32_t level = std::clamp(int32_t(int64_t(hundredths) * 15 / 100), 0, 15);
    for (int32_t key = 0; key < kNumKeys; ++key) {
        const uint8_t message[2] = { uint8_t(key), uint8_t(level) };
        sendNksMessage(kNksKeyValue, message, int32_t(sizeof message));
    }
}

void KT_VST_Edit::sendControllerPages()
{
    KT_VstAudioMan* audioMan = getAudioMan();
    ControllerAssignmetChunk chunk;
    try {
        if (fillControllerPages(*audioMan, chunk) == 0) {
            KT_STD::debugPrint("NKS: no controller pages to send");
            return;
        }
        msgpack::sbuffer packed;
        chunk.pack(packed);
        if (packed.size() > size_t(INT32_MAX)) {
            KT_STD::debugPrint("NKS: controller pages of %zu bytes not sent", packed.size());
            return;
        }
        mPagesSent.assign(packed.data(), packed.data() + packed.size());
    } catch (const std::exception& error) {
        KT_STD::debugPrint("NKS: controller pages not sent: %s", error.what());
        return;
    }
    sendNksMessage(kNksControllerPages, mPagesSent.data(), int32_t(mPagesSent.size()));
}

bool KT_VST_Edit::readPressedKeys(std::array<uint8_t, kKeyBytes>& keys)
{
    keys.fill(0);
    KT_VstAudioMan* audioMan = getAudioMan();
    if (audioMan == nullptr || mKeysParameter < 1)
        return false;
    const ::ParameterInfo* record = audioMan->getParameterInfo(mKeysParameter, false);
    void* data = audioMan->getParameterDataPointer(mKeysParameter);
    if (record == nullptr || data == nullptr || !KT_isComplexType(record->type))
        return false;
    // The engine's set may be shorter than 128 keys; the rest reads as silent.
    const float size = record->maxValue;
    const size_t count
        = std::isfinite(size) ? size_t(std::clamp(size, 0.f, float(kKeyBytes))) : size_t(0);
    // The audio thread writes the set as four 32-bit words, each at once (key k: bit k % 32 of
    // word k / 32): read them as it writes them.
    if (count == kKeyBytes && reinterpret_cast<uintptr_t>(data) % alignof(uint32_t) == 0) {
        auto* words = static_cast<uint32_t*>(data);
        for (size_t w = 0; w < kKeyBytes / 4; ++w) {
            const uint32_t bits
                = std::atomic_ref<uint32_t>(words[w]).load(std::memory_order_relaxed);
            for (size_t b = 0; b < 4; ++b)
                keys[w * 4 + b] = uint8_t(bits >> (8 * b));
        }
        return true;
    }
    std::memcpy(keys.data(), data, count);
    return true;
}

void KT_VST_Edit::sendKeyChanges()
{
    std::array<uint8_t, kKeyBytes> keys {};
    if (!readPressedKeys(keys))
        return;
    for (int32_t key = 0; key < kNumKeys; ++key) {
        const auto bit = uint8_t(1u << (key % 8));
        const bool was = (mLastKeysSent[size_t(key / 8)] & bit) != 0;
        const bool is = (keys[size_t(key / 8)] & bit) != 0;
        if (was == is)
            continue;
        const uint8_t message[2] = { uint8_t(key), uint8_t(is ? 127 : 0) };
        sendNksMessage(kNksKeyState, message, int32_t(sizeof message));
    }
    mLastKeysSent = keys;
}
