#pragma once
/**
 * `KT_AudioMan`: the audio manager of one plug-in instance.
 *
 * It owns (or joins) the instance's object host, heads the MIDI event chain, owns the render
 * record (`KT_RenderIO`) and answers the parameter services of `KT_IParameterProvider` over the
 * parameter manager's global table. Modules reach it through `KT_AudioObject::mAudioMan` for
 * random numbers, the render record, parameter look-ups and host notifications.
 *
 * This stage holds what the modules call; construction of the module graph, `engage`, the
 * render entries and the parameter manager join it later. Until a parameter manager exists the
 * parameter services answer "no parameters" (null, 0, -1): that is what an audio manager
 * without a parameter table has to say.
 *
 * Thread contract: construction, destruction and set-up on the UI thread; `nextRandom` and
 * `getIORecord` from the thread that renders the instance or sets it up (not from two threads
 * at once); the parameter services as stated in `KT_IParameterProvider`.
 */
#include "KantilFrame/KT_IParameterProvider.h"
#include "KantilFrame/KT_MidiEventChain.h"
#include "KantilFrame/KT_Object.h"

#include <cstdint>

struct KT_RenderIO;

/** Host notification callback: (code, value, user data) -> result. */
using KT_HostCallback = int32_t (*)(int32_t code, int32_t value, void* userData);

class KT_AudioMan : public KT_Object, public KT_MidiEventChain, public KT_IParameterProvider {
public:
    /**
     * With a null host the manager makes its own object host "AudioHost" of 256 entries;
     * otherwise it joins the given one. Either way it registers with flags 1 ("AudioMan").
     * numBuses: internal buses of the root circuit; numModulatedSlots: modulated-parameter slots.
     */
    KT_AudioMan(KT_ObjectHost* host, int32_t numBuses, int32_t numModulatedSlots);
    ~KT_AudioMan() override;

    const char* getName() const override;

    /** Keeps the host notification callback. UI thread, before engage. */
    virtual void setHostCallback(KT_HostCallback callback, void* userData);
    /**
     * Calls the host callback with (code, value, user data) while the instance is engaged
     * (state 2) and returns its result; otherwise does nothing and returns 0. Codes: 0 page,
     * 1 parameter changed, 2 preset name changed, 3 latency, 8 MIDI assignments. Any thread
     * the host accepts the call on.
     */
    virtual int32_t callHost(int32_t code, int32_t value);

    /** The instance's render record; null until `engage` has allocated it. */
    virtual KT_RenderIO* getIORecord();
    /** Installs the render record; done by `engage`, which owns the record's memory block. */
    void setIORecord(KT_RenderIO* record) { mIORecord = record; }

    /** 0 constructed, 1 engaging, 2 engaged. */
    int32_t getEngageState() const { return mEngageState; }

    /**
     * A pseudo-random float in [a, b) from the instance's two multiply-with-carry generators.
     * Same thread as the module operation that asks (randomisation runs on the UI thread).
     */
    float nextRandom(float a, float b);

    /** Global index of the parameter (moduleID, moduleParamIndex); -1 without such a record. */
    virtual int32_t findParameterIndex(int32_t moduleID, int32_t moduleParamIndex);

    // KT_IParameterProvider: without a parameter manager there are no parameters.
    ParameterInfo* getParameterInfo(int32_t index, bool published) override;
    int32_t getNumParameters(bool published) override;
    int32_t getNumAllParameters() override;
    int32_t getNumModules() override;
    KT_ObjectInfoRow* findModuleInfo(const char* name) override;
    KT_ObjectInfoRow* getModuleInfo(int32_t index) override;
    bool hasBypassParameter() override;
    float getParameterValue(int32_t index, bool published) override;
    void setParameterValue(int32_t index, float value, bool published) override;

    int32_t getNumBuses() const { return mNumBuses; }
    int32_t getNumModulatedSlots() const { return mNumModulatedSlots; }

protected:
    /** The host this manager made for itself (null when it joined a given one). */
    KT_ObjectHost* mOwnHost = nullptr;
    KT_RenderIO* mIORecord = nullptr;
    int32_t mEngageState = 0;
    int32_t mNumBuses = 0;
    int32_t mNumModulatedSlots = 0;
    KT_HostCallback mHostCallback = nullptr;
    void* mHostCallbackData = nullptr;
    uint32_t mRandomA = 5687865;
    uint32_t mRandomB = 65107134;
};
