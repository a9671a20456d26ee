#pragma once
/**
 * `KT_AAX_Parameters`: the effect-parameters object of one AAX instance. It owns the instance's
 * audio manager, publishes the engine's parameters as host parameters behind a master bypass,
 * keeps both sides in step, saves and restores the state as the 'k-vz' chunk, reports latency,
 * fills the algorithm's private data and answers the custom-data blocks the GUI reads the engine
 * through (KT_AAX_CustomData.h).
 *
 * Host parameters, in order: "MasterBypassID", then one per published engine parameter that is
 * not a meter, in published order, whose ID is the published index in lower-case hexadecimal.
 * Meters are skipped, so positions and published indices may part: every look-up goes through
 * the explicit maps below, never through "position = published index + 1".
 *
 * Source files: KT_AAX_Parameters.cpp (life cycle, host parameters, engine news, fields),
 * KT_AAX_ParametersChunk.cpp (the chunk), KT_AAX_ParametersCustomData.cpp (custom data).
 *
 * Engine news (the audio manager's host callback) may come from the audio thread (MIDI learn, a
 * program change): there a parameter change is only marked and a preset or latency change
 * flagged; the host's next call on its UI thread (`GenerateCoefficients`, chunk and custom-data
 * calls, automation) hands them on. News from the UI thread itself is handed on at once.
 *
 * Thread contract: the host calls every entry on its UI thread (its main thread); the render
 * callbacks (KT_AAX_Algorithm) see the same audio manager on the audio thread, whose own render
 * lock guards state loads against rendering. The host callback: any thread.
 */
#include "KT_AAX/KT_AAX_CustomData.h"
#include "KT_AAX/common/KT_AaxApi.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class Zarn_AudioMan;
class KT_SampleDelay;
class KT_View_Interface;
struct KT_PluginDefinition;

class KT_AAX_Parameters : public KT_Aax::EffectParameters {
public:
    /** Algorithm fields this object fills (`ResetFieldData`) or posts to. */
    static constexpr int32_t kFieldBypass = 0; ///< the master bypass, a 4-byte packet
    static constexpr int32_t kFieldAudioMan = 4; ///< pointer slots of the audio manager
    static constexpr int32_t kFieldBypassDelays = 10; ///< the 16 bypass-delay pointers
    static constexpr int32_t kNumBypassDelays = 16;
    /** Slots of a bypass delay (mask slots - 1). */
    static constexpr int32_t kBypassDelaySlots = 4096;

    /** The master bypass's ID and name. */
    static constexpr const char* kMasterBypassId = "MasterBypassID";

    /** For a plug-in definition row (a null row takes the product's own 'ZaRn'). UI thread. */
    explicit KT_AAX_Parameters(const KT_PluginDefinition* row);
    /** For plug-in definition row index 0 .. 31 (an empty row or one outside: row 0). */
    explicit KT_AAX_Parameters(int32_t rowIndex);
    ~KT_AAX_Parameters() override;

    // ---- the host's calls (UI thread) ------------------------------------------------------
    KT_Aax::Result EffectInit() override;
    KT_Aax::Result Uninitialize() override;
    KT_Aax::Result UpdateParameterNormalizedValue(const std::string& id, double value) override;
    KT_Aax::Result GenerateCoefficients() override;
    KT_Aax::Result NotificationReceived(
        KT_Aax::TypeId type, const void* data, uint32_t bytes) override;
    /** Field 4: the audio manager in every pointer slot, the host's rate into the render
     *  record; field 10: the 16 bypass delays (128 bytes). Any other field: -20025. */
    KT_Aax::Result ResetFieldData(int32_t field, void* data, uint32_t bytes) override;

    KT_Aax::Result GetChunkIDFromIndex(int32_t index, KT_Aax::TypeId* chunkId) const override;
    KT_Aax::Result GetChunkSize(KT_Aax::TypeId chunkId, uint32_t* size) override;
    /** Needs `GetChunkSize` first; `bytes` must hold the header and the prepared state. */
    KT_Aax::Result GetChunk(KT_Aax::TypeId chunkId, uint8_t* chunk, uint32_t bytes) override;
    /**
     * Restores the state of a 'k-vz' chunk. The header must hold: at least 56 bytes, a size
     * field from 1 to `bytes` - 56 (a chunk without state is refused too), chunk ID 'k-vz' and
     * version 1; anything else is logged, answered `KT_AaxCustomData::kChunkErrorInvalid` and the
     * state stays. Other chunk IDs are ignored.
     */
    KT_Aax::Result SetChunk(KT_Aax::TypeId chunkId, const uint8_t* chunk, uint32_t bytes) override;
    KT_Aax::Result CompareActiveChunk(
        KT_Aax::TypeId chunkId, const uint8_t* chunk, uint32_t bytes, bool* isEqual) override;

    /** The blocks of KT_AAX_CustomData.h. */
    KT_Aax::Result GetCustomData(
        KT_Aax::TypeId block, uint32_t bytes, void* data, uint32_t* written) override;
    KT_Aax::Result SetCustomData(KT_Aax::TypeId block, uint32_t bytes, const void* data) override;

    // ---- engine side (UI thread) -----------------------------------------------------------
    /** Bytes of a custom-data block; for k_State prepares the state text. 0 for an unknown ID. */
    uint32_t getPropertySize(KT_Aax::TypeId block);
    /** Every published host parameter takes the engine's current value. */
    void UpdateParametersInHost();
    /** An engine change of an internal parameter index reaches its host parameter (or the view
     *  interface for parameters that are not published). */
    void setParameterFromEngine(int32_t index);
    /** Tells the host the description's latency and sets the bypass delays to it. */
    void reportLatency();

    // ---- look-ups ----------------------------------------------------------------------------
    /** The instance's audio manager; null before `EffectInit` and after `Uninitialize`. */
    Zarn_AudioMan* getAudioMan() const { return mAudioMan.get(); }
    /** The plug-in code handed to the audio manager. */
    uint32_t getPluginCode() const { return mPluginCode; }
    /** The host parameter ID of a published index ("1a" for 26). */
    static std::string parameterIdOf(int32_t publishedIndex);
    /**
     * The published index a host ID names: its leading hexadecimal digits, either case; -1 for
     * "MasterBypassID", an ID without leading digits, an overlong one or one that names no host
     * parameter of this instance.
     */
    int32_t publishedIndexOf(const std::string& id) const;
    /** Host parameter position of a published index; -1 when it has none (meters, outside). */
    int32_t positionOfPublished(int32_t publishedIndex) const;
    /** The registered view interface (k_ViewInterface), or null. */
    KT_View_Interface* viewInterface() const { return mViewInterface; }
    /** Host edits since the last applied chunk. */
    int32_t changesSinceChunk() const { return mChangeCount; }
    bool bypassChangePending() const { return mBypassChanged; }
    /** A bypass delay slot (0 .. 15); null when empty or outside. */
    KT_SampleDelay* bypassDelay(int32_t slot) const;
    /** The time `EffectInit` ended, in whole seconds (project-load detection). Tests move it. */
    int64_t creationTime() const { return mCreationTime; }
    void setCreationTime(int64_t seconds) { mCreationTime = seconds; }

    /** The audio manager's host callback (user data: this object). Any thread. */
    static int32_t hostCallback(int32_t code, int32_t value, void* user);
    /** Hands on the engine news marked off the UI thread. UI thread. */
    void takeEngineNews();

protected:
    /** Makes the instance's audio manager, not yet engaged (`EffectInit` sets it up). A test
     *  may give a product of its own. UI thread. */
    virtual std::unique_ptr<Zarn_AudioMan> createAudioMan(uint32_t pluginCode);

private:
    enum PendingNews : uint32_t { kPendingPreset = 1, kPendingLatency = 2 };
    void onEngineNews(int32_t code, int32_t value);
    bool onHostThread() const { return std::this_thread::get_id() == mHostThread; }
    void addEngineParameters();
    /** The host parameter of a published index, or null. */
    KT_Aax::Parameter* hostParameterOf(int32_t publishedIndex) const;
    /** Sets a host parameter from the engine's current value of its published index. */
    void pushEngineValue(KT_Aax::Parameter& parameter, int32_t publishedIndex);
    void deleteBypassDelays();
    KT_Aax::Result getCustomBlock(
        KT_Aax::TypeId block, uint32_t bytes, void* data, uint32_t* written);
    KT_Aax::Result getParameterBlock(int32_t index, uint32_t bytes, void* data, uint32_t* written);
    KT_Aax::Result setParameterBlock(int32_t index, uint32_t bytes, const void* data);
    KT_Aax::Result setStateBlock(uint32_t bytes, const void* data);

    std::string mMasterBypassID;
    bool mBypassChanged = false;
    uint32_t mPluginCode = 0;
    std::unique_ptr<Zarn_AudioMan> mAudioMan;
    KT_SampleDelay* mBypassDelays[kNumBypassDelays] {};
    int64_t mCreationTime = 0;
    int32_t mChangeCount = 0;
    /** A copy of the state text of the last k_State size query; mStatePrepared until then
     *  false. */
    std::vector<char> mStateData;
    uint32_t mStateSize = 0;
    bool mStatePrepared = false;
    KT_View_Interface* mViewInterface = nullptr;
    /** Published index -> host parameter position (-1: none); position -> published index. */
    std::vector<int32_t> mPositionOfPublished;
    std::vector<int32_t> mPublishedOfPosition;
    /** The thread that ran `EffectInit` (the host's UI thread). */
    std::thread::id mHostThread;
    /** Engine news from other threads: internal indices changed (one bit each), and
     *  `PendingNews` bits. Sized once by `EffectInit`. */
    std::unique_ptr<std::atomic<uint32_t>[]> mChangedIndices;
    int32_t mChangedWords = 0;
    std::atomic<uint32_t> mPendingNews { 0 };
};
