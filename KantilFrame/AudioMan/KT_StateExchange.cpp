// The audio manager's state hand-over: applying a state text under the render lock, the state
// cache the host adapters fetch from, and the preset file name kept in "PCore" "PFile".

#include "KantilFrame/AudioMan/KT_StateExchange.h"
#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_AudioObject.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>

namespace {

constexpr const char* kSource = "KT_StateExchange.cpp";
constexpr const char* kPresetExtensions[]
    = { "vzp", "aupreset", "vstpreset", "fxp", "fxb", "nksf" };
/** Bytes of the "PFile" text. */
constexpr int32_t kFileNameBytes = 64;
/** Bytes of the name `setPresetFileName` works on (longer names are cut). */
constexpr int32_t kNameBufferBytes = 256;

/** Ends text at byte `length` or before, never inside a UTF-8 character. */
void cutUtf8(char* text, size_t length)
{
    if (std::strlen(text) <= length)
        return;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xc0) == 0x80)
        --length;
    text[length] = 0;
}

/**
 * Marks a state change for its whole length: the in-progress flag and an odd change count.
 * Whatever way the load ends (a failing module reset, a throwing reader), both are put back,
 * so the render entry never stays silent after a bad state.
 */
class StateChangeScope {
public:
    StateChangeScope(std::atomic<bool>& inProgress, std::atomic<int32_t>& count)
        : mInProgress(inProgress)
        , mCount(count)
        , mWasInProgress(inProgress.exchange(true))
    {
        mCount.fetch_add(1);
    }
    ~StateChangeScope() { finish(); }
    /** Ends the change early (count even again, flag back); later calls do nothing. */
    void finish()
    {
        if (mFinished)
            return;
        mFinished = true;
        mCount.fetch_add(1);
        mInProgress.store(mWasInProgress);
    }
    StateChangeScope(const StateChangeScope&) = delete;
    StateChangeScope& operator=(const StateChangeScope&) = delete;

private:
    std::atomic<bool>& mInProgress;
    std::atomic<int32_t>& mCount;
    bool mWasInProgress;
    bool mFinished = false;
};

template <class Step> void guarded(const char* what, Step&& step)
{
    try {
        step();
    } catch (const char* message) {
        KT_STD::debugPrint("ALERT! setStateInfo: %s failed: %s", what, message);
    } catch (const std::exception& e) {
        KT_STD::debugPrint("ALERT! setStateInfo: %s failed: %s", what, e.what());
    } catch (...) {
        KT_STD::debugPrint("ALERT! setStateInfo: %s failed", what);
    }
}

} // namespace

KT_StateExchange::KT_StateExchange(KT_AudioMan& owner)
    : mOwner(owner)
{
}

void KT_StateExchange::TrackedBlockDeleter::operator()(char* block) const
{
    KT_STD::freeTracked(block, kSource, __LINE__);
}

void KT_StateExchange::setStateInfo(const char* state, int32_t size, int32_t mode)
{
    KT_ParaMan* loader = mOwner.mParaManLoader != nullptr ? mOwner.mParaManLoader : mOwner.mParaMan;
    if (state == nullptr || size <= 0 || loader == nullptr) {
        // Nothing to read: the current patch stays as it is.
        KT_STD::debugPrint("ALERT! setStateInfo refused a state of %d bytes", int(size));
        return;
    }
    // A read that stops early must not leave a half-loaded patch: keep the current one to put
    // back. This is a whole save, the larger part of a load's work; it reads what a host's save
    // reads and takes no lock, so the render keeps playing meanwhile. (UI thread: the copy may
    // allocate.)
    std::vector<char> previous;
    if (loader == mOwner.mParaMan) {
        int32_t previousSize = 0;
        guarded("saving the current state", [&] {
            if (const char* text = getStateInfo(&previousSize, true, nullptr);
                text && previousSize > 0)
                previous.assign(text, text + previousSize);
        });
    }
    // From here to the reset the render is skipped: only the read itself and its follow-ups.
    std::lock_guard<std::recursive_mutex> lock(mOwner.mRenderLock);
    // Under the lock these can only be this thread's own load or render, re-entered.
    if (mInSetStateInfo.load())
        KT_STD::debugPrint("ALERT: setStateInfo interrupts setStateInfo");
    StateChangeScope scope(mInSetStateInfo, mStateChangeCount);
    if (mRendering.load())
        KT_STD::debugPrint("ALERT PRESET INTERRUPTS RENDER");
    // Values a host thread set before the load go in first: the loaded state wins over them.
    mOwner.parameterAccess().applyDeferredChanges();
    bool completed = false;
    bool began = true;
    std::string problem;
    guarded("readSetting", [&] {
        loader->readSetting(state, size, mode);
        completed = loader->lastReadCompleted();
        problem = loader->lastReadProblem();
        // A text refused before its first line changed nothing: there is nothing to put back.
        began = !problem.empty() ? loader->lastReadBegan() : true;
    });
    if (!completed && !previous.empty() && began) {
        KT_STD::debugPrint("ALERT! setStateInfo: the state could not be read completely, the "
                           "previous patch is restored");
        guarded("restoring the previous state",
            [&] { loader->readSetting(previous.data(), int32_t(previous.size()), mode); });
    }
    if (!problem.empty()) {
        // The caller learns why the state was refused, also after the previous one came back.
        guarded("keeping the refusal", [&] { loader->setLastReadProblem(problem); });
    }
    if (KT_RenderIO* io = mOwner.getIORecord(); io != nullptr && io->mAudioRows != nullptr) {
        const size_t rows
            = size_t(std::max(0, mOwner.mPluginInfo.numOutputs + mOwner.getNumBuses()));
        std::memset(io->mAudioRows, 0, rows * 64 * sizeof(float));
    }
    // The count turns even before the reset, as the load itself is complete by now. The reset
    // is the owner's, which a product may refine.
    scope.finish();
    guarded("reset", [&] { mOwner.reset(); });
}

const char* KT_StateExchange::getStateInfo(int32_t* sizeOut, bool keepPatchSong, const char* prefix)
{
    if (mOwner.mParaMan == nullptr) {
        if (sizeOut != nullptr)
            *sizeOut = 0;
        return nullptr;
    }
    return mOwner.mParaMan->writeState(sizeOut, keepPatchSong, prefix);
}

int32_t KT_StateExchange::prepareStateInfo()
{
    if (mStateInfoCachePhase != 0)
        KT_STD::debugPrint("stateInfoCachePhase not 0 during prepare");
    mStateInfoCache.reset();
    mStateInfoCacheSize = 0;
    int32_t size = 0;
    const char* state = getStateInfo(&size, true, nullptr);
    if (state == nullptr || size <= 0) {
        mStateInfoCachePhase = 1;
        return 0;
    }
    char* block = static_cast<char*>(KT_STD::allocTracked(size_t(size) + 1, 16, kSource, __LINE__));
    std::memcpy(block, state, size_t(size));
    block[size] = 0;
    mStateInfoCache.reset(block);
    mStateInfoCacheSize = size;
    mStateInfoCachePhase = 1;
    return size;
}

const char* KT_StateExchange::fetchStateInfo(int32_t* sizeOut)
{
    if (mStateInfoCachePhase != 1)
        KT_STD::debugPrint("stateInfoCachePhase not 1 during fetch");
    if (mStateInfoCache != nullptr && mStateInfoCacheSize != 0) {
        if (sizeOut != nullptr)
            *sizeOut = mStateInfoCacheSize;
        mStateInfoCachePhase = 0;
        return mStateInfoCache.get();
    }
    KT_STD::debugPrint("stateInfoCache was empty during fetchStateInfo");
    if (sizeOut != nullptr)
        *sizeOut = 0;
    return nullptr;
}

void KT_StateExchange::stripPresetExtension(char* text)
{
    if (text == nullptr)
        return;
    char* dot = std::strrchr(text, '.');
    if (dot == nullptr)
        return;
    for (const char* extension : kPresetExtensions) {
        if (std::strcmp(dot + 1, extension) == 0) {
            *dot = 0;
            return;
        }
    }
}

void KT_StateExchange::setPresetFileName(const char* text)
{
    const ParameterInfo* info = mOwner.findParameter("PCore", "PFile");
    if (info == nullptr || mOwner.mParaMan == nullptr)
        return;
    char name[kNameBufferBytes] {};
    if (text != nullptr)
        std::strncpy(name, text, sizeof(name) - 1);
    stripPresetExtension(name);
    // The parameter holds at most its maximum in bytes; the size handed on never reaches past
    // the buffer, and a longer name is cut rather than refused.
    const float maximum = info->maxValue;
    if (!(maximum >= 1.f))
        return;
    const int32_t size = maximum < float(kNameBufferBytes) ? int32_t(maximum) : kNameBufferBytes;
    cutUtf8(name, size_t(size - 1));
    mOwner.mParaMan->setParameterValueComplex(info->ParamID, name, size);
}

void KT_StateExchange::getPresetFileName(char* buffer, int32_t length)
{
    if (buffer == nullptr || length <= 0)
        return;
    length = std::min(length, int32_t(256));
    char name[kFileNameBytes] {};
    const ParameterInfo* info
        = mOwner.mParaMan != nullptr ? mOwner.findParameter("PCore", "PFile") : nullptr;
    const char* stored = info != nullptr
        ? static_cast<const char*>(mOwner.getParameterDataPointer(info->ParamID))
        : nullptr;
    if (stored != nullptr)
        std::memcpy(name, stored, strnlen(stored, sizeof(name) - 1));
    stripPresetExtension(name);
    name[std::min<size_t>(size_t(length - 1), sizeof(name) - 1)] = 0;
    const bool meaningless
        = name[0] == 0 || (name[0] == '.' && (std::strlen(name) < 3 || name[1] == '.'));
    const char* result = meaningless ? "initialize" : name;
    std::strncpy(buffer, result, size_t(length - 1));
    buffer[length - 1] = 0;
}

void KT_StateExchange::importStateInfo(const char* state, int32_t size)
{
    KT_STD::debugPrint("Call to deprecated method KT_AudioMan::importStateInfo()");
}
