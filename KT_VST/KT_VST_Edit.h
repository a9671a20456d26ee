#pragma once
/**
 * `KT_VST_Edit`: the VST2 plug-in object the library's entry makes, `KT_VST_base` with the NKS
 * extension of VST2 hosts.
 *
 * An NKS host asks the plug-in's properties with vendor-specific calls, and hears from the
 * plug-in through the host's vendor-specific call (audio-master opcode 35). The first integer of
 * a call holds a class in its high 16 bits and a property or message number in its low 16 bits;
 * the second is a byte count:
 *   - host to plug-in: 'N','I' property get, 'N','i' property info, 'n','i' property set;
 *   - plug-in to host, class 'K','I': 34 the controller pages (a controller-assignment chunk's
 *     msgpack bytes), 0x4E14 a key's light-guide value (key, 0..15), 0x4E13 a key that starts or
 *     stops sounding (key, 127 or 0).
 *
 * A property get writes only when the host's pointer is there and its byte count holds the value
 * (4 bytes for an int32, 1 for a uint8, 8 for an int64); a property info writes the 9 bytes
 * {int64 size at offset 0, uint8 settable at offset 8}, which both the packed (9 bytes) and the
 * naturally aligned (16 bytes) form of the host's record hold; a set reads no more bytes than
 * the count gives. Otherwise the call answers 0 and writes nothing.
 *
 * What the host hears comes from the audio manager's 50 ms timer (`onEngineNews` codes 4, 5
 * and 7), which may tick on a thread of its own: it only marks what changed (the light-guide
 * value, kept as the latest; the pages; a key tick). The next dispatcher or idle call on a host
 * thread hands the marks over (`beforeHostCall`, `idle`), and only when the host announces
 * "NIMKPIVendorSpecificCallbacks". The pages come from the audio manager
 * (`fillControllerPages`), whether an editor is open or not.
 *
 * Thread contract: as `KT_VST_base`; `vendorSpecific`, `sendNksMessage` and the hand-over run on
 * the UI thread (any host thread but the audio thread), `onEngineNews` on any thread.
 */
#include "KT_VST/KT_VST_base.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

class KT_VST_Edit : public KT_VST_base {
public:
    /** Call classes (high 16 bits of the first integer). */
    static constexpr int32_t kNksPropertyGet = 0x4E49; ///< 'N','I'
    static constexpr int32_t kNksPropertyInfo = 0x4E69; ///< 'N','i'
    static constexpr int32_t kNksPropertySet = 0x6E69; ///< 'n','i'
    static constexpr int32_t kNksToHost = 0x4B49; ///< 'K','I'
    /** Messages to the host (low 16 bits). */
    static constexpr int32_t kNksControllerPages = 34;
    static constexpr int32_t kNksKeyValue = 0x4E14;
    static constexpr int32_t kNksKeyState = 0x4E13;
    /** Bytes a property info writes: int64 size, uint8 settable. */
    static constexpr size_t kNksInfoBytes = 9;
    /** Keys of the pressed-keys bitmap. */
    static constexpr int32_t kNumKeys = 128;
    static constexpr size_t kKeyBytes = kNumKeys / 8;

    /** The base's construction, then the pressed-keys parameter is looked up. UI thread. */
    KT_VST_Edit(KT_Vst::HostCallback host, int32_t pluginID);
    ~KT_VST_Edit() override;

    /** "NKSCallbacks" answers 1 (logged); everything else as the base. UI thread. */
    int32_t canDo(const char* text) override;
    /** Property get, info and set of the NKS extension: 1 handled, 0 not. UI thread. */
    intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) override;
    /** The base's news, then codes 4 (light-guide value), 5 (pages) and 7 (key tick) are
     *  marked. Any thread. */
    void onEngineNews(int32_t code, int32_t value) override;
    /** The base's hand-over, then what the NKS marks hold. UI thread. */
    void beforeHostCall() override;
    /** The timer pump, then what its ticks marked goes to the host in the same call. UI thread. */
    void idle() override;

    /**
     * One message to the host: opcode 35 with index 'K','I' << 16 | number, the byte count as
     * value and the bytes as pointer; true when the host answers 1. The caller checks that the
     * host takes NKS messages. UI thread.
     */
    bool sendNksMessage(int32_t number, const void* data, int32_t size);
    /** Whether the host announces "NIMKPIVendorSpecificCallbacks". UI thread. */
    bool hostTakesNksMessages();

    /** The pressed-keys parameter (full index), or a value below 1 when there is none. */
    int32_t getKeysParameter() const { return mKeysParameter; }

private:
    intptr_t propertyGet(int32_t property, size_t bytes, void* data);
    intptr_t propertyInfo(int32_t property, size_t bytes, void* data);
    intptr_t propertySet(int32_t property, size_t bytes, const void* data);
    /** Hands the host what the marks hold; one host thread at a time, not re-entered. */
    void sendWaitingNks();
    void sendKeyValues(int32_t hundredths);
    void sendControllerPages();
    void sendKeyChanges();
    /** The pressed-keys bitmap as the engine holds it now; false without one. */
    bool readPressedKeys(std::array<uint8_t, kKeyBytes>& keys);

    int32_t mKeysParameter = -1;
    /** The bitmap last reported (key k: bit k % 8 of byte k / 8); all clear at first. */
    std::array<uint8_t, kKeyBytes> mLastKeysSent {};
    /** The controller pages last sent, kept until the next send. */
    std::vector<char> mPagesSent;

    // Marks the timer leaves for a host thread.
    std::atomic<int32_t> mLedHundredths { 0 };
    std::atomic<bool> mLedDirty { false };
    std::atomic<bool> mPagesDirty { false };
    std::atomic<bool> mKeysTick { false };
    /** A host thread is handing the marks over (another one, or a call back into us, skips). */
    std::atomic<bool> mSending { false };
};
