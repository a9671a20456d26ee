#pragma once
/**
 * `KT_StateExchange`: the state hand-over of one audio manager. It applies a state text under
 * the render lock (the save of the state to put back happens before, outside it), counting the
 * state change so the render entry stays silent meanwhile and cleans up a block it overlapped; it
 * hands out the current state and the state cache the host adapters fetch from, and keeps the
 * preset file name in "PCore" "PFile".
 *
 * Thread contract: `setStateInfo`, `getStateInfo`, the state cache, the preset file name and
 * `importStateInfo` on the UI thread. The state-change count, the in-progress flag and the
 * rendering flag are atomics: the render entry reads them (and sets the rendering flag) on the
 * audio thread. `stripPresetExtension` on any thread.
 */
#include <atomic>
#include <cstdint>
#include <memory>

class KT_AudioMan;

class KT_StateExchange {
public:
    explicit KT_StateExchange(KT_AudioMan& owner);
    KT_StateExchange(const KT_StateExchange&) = delete;
    KT_StateExchange& operator=(const KT_StateExchange&) = delete;

    /**
     * Applies a state text. First, without the render lock (the render plays on), it saves the
     * current state, to put back after a read that stops early. Then, under the render lock, it
     * counts the state change (odd while it runs), has the parameter manager read it (mode 0
     * preset, 1 saved state, 2 module preset), clears the bus rows and, with the count even again,
     * calls the owner's `reset`. A null text or a size below 1 is refused (logged) and the patch
     * stays. The in-progress flag and the count are restored on every exit path. UI thread.
     */
    void setStateInfo(const char* state, int32_t size, int32_t mode = 0);
    /** The parameter manager's current state text; null (size 0) before engage. UI thread. */
    const char* getStateInfo(int32_t* sizeOut, bool keepPatchSong, const char* prefix);
    /** Copies the current state into the state cache (phase 1); returns its size. UI thread. */
    int32_t prepareStateInfo();
    /** Hands out the cached state (phase back to 0); null (size 0) when empty. UI thread. */
    const char* fetchStateInfo(int32_t* sizeOut);
    /** Deprecated: only logs. */
    void importStateInfo(const char* state, int32_t size);

    /**
     * Stores the text without a known preset extension into "PCore" "PFile", cut (on a whole
     * UTF-8 character) to what the parameter holds. UI thread.
     */
    void setPresetFileName(const char* text);
    /** The preset file name without extension ("initialize" when there is none). UI thread. */
    void getPresetFileName(char* buffer, int32_t length);
    /**
     * Removes a known preset extension ("vzp,aupreset,vstpreset,fxp,fxb,nksf", exact case) in
     * place.
     */
    static void stripPresetExtension(char* text);

    /** State changes counted so far (two per `setStateInfo`; odd while one runs). Any thread. */
    int32_t getStateChangeCount() const { return mStateChangeCount.load(); }
    /** Whether a `setStateInfo` is under way (the render entry stays silent meanwhile). */
    bool isStateChangeInProgress() const { return mInSetStateInfo.load(); }
    /**
     * After the render entry cleaned up a block a load overlapped: an even count (no load under
     * way) goes back to 0; a load that began meanwhile keeps its odd count. Audio thread.
     */
    void settleStateChangeCount()
    {
        int32_t count = mStateChangeCount.load();
        if ((count & 1) == 0)
            mStateChangeCount.compare_exchange_strong(count, 0);
    }
    /** The count and the flag themselves, for test rigs that fake a load. */
    std::atomic<int32_t>& stateChangeCounter() { return mStateChangeCount; }
    std::atomic<bool>& stateChangeFlag() { return mInSetStateInfo; }
    /** Set by the render entries around a block; read by `setStateInfo` for its alert. */
    void setRendering(bool on) { mRendering.store(on); }
    bool isRendering() const { return mRendering.load(); }

private:
    struct TrackedBlockDeleter {
        void operator()(char* block) const;
    };

    KT_AudioMan& mOwner;
    std::atomic<bool> mInSetStateInfo { false };
    std::atomic<int32_t> mStateChangeCount { 0 };
    std::atomic<bool> mRendering { false };
    /** The state cache (tracked allocation) and its size; phase 1 between prepare and fetch. */
    std::unique_ptr<char, TrackedBlockDeleter> mStateInfoCache;
    int32_t mStateInfoCacheSize = 0;
    int32_t mStateInfoCachePhase = 0;
};
