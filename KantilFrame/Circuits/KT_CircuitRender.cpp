// The render path of a circuit: slot modulation, running children, the switch cross-fade and
// the publication of modulation-source values. Nothing here allocates, locks or throws.

#include "KantilFrame/Circuits/KT_Circuit.h"

#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Base/KT_Relaxed.h"
#include "KantilFrame/Circuits/KT_CircuitModulator.h"
#include "KantilFrame/Objects/KT_RenderIO.h"

#include <cmath>
#include <cstring>

namespace {

// Checks the render makes in every pass: one line per timer tick at most.
KT_RTLog::Limiter gModSourceMismatchLog;
KT_RTLog::Limiter gParameterBlockMovedLog;
KT_RTLog::Limiter gNonConstLog;

/** A call covers sub-blocks first .. first + count - 1 of a 4-sub-block pass. */
bool isValidCall(int32_t first, int32_t count)
{
    return first >= 0 && count >= 1 && first + count <= 4;
}

/** Value of modulation row `row` at element `position`; 0 for a row the record lacks. */
float rowValue(const KT_RenderIO* io, int32_t row, int32_t position)
{
    if (io->mModRows == nullptr || row < 0 || row >= io->mNumModBuffers || row >= 64)
        return 0.f;
    return io->mModRows[16 * row + position];
}

/** The apply (A) or restore (B) list of circuit k; false when the record holds none. */
bool slotList(
    const KT_RenderIO* io, int32_t circuit, bool apply, const int32_t*& list, int32_t& length)
{
    if (io == nullptr || io->mModulatedSlots == nullptr || circuit < 0
        || circuit >= io->mNumCircuits)
        return false;
    const int32_t* counts = apply ? io->mCircuitSlotCountA : io->mCircuitSlotCountB;
    const int32_t* lists = apply ? io->mCircuitSlotsA : io->mCircuitSlotsB;
    if (counts == nullptr || lists == nullptr)
        return false;
    length = counts[circuit];
    if (length > io->mNumModulatedSlots)
        length = io->mNumModulatedSlots;
    list = lists + size_t(circuit) * size_t(io->mNumModulatedSlots);
    return length > 0;
}

uint32_t pointerBits(const void* pointer)
{
    return uint32_t(reinterpret_cast<uintptr_t>(pointer));
}

/** The circuit's callback: the circuit renders in its `process`. */
void circuitCallback(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    frame->module->process(firstSubBlock, numSubBlocks, frame, io);
}

/** Frames of one sub-block, and of the whole cross-fade. */
constexpr int32_t kSubBlockFrames = 16;
constexpr float kRampStepPerFrame = 1.f / float(KT_CircuitObject::kRampLength * kSubBlockFrames);

} // namespace

KT_ProcessCallback KT_CircuitObject::getProcessCallback(KT_RenderIO* context)
{
    return &circuitCallback;
}

bool KT_CircuitObject::reportOnce(std::atomic<bool>& flag)
{
    return !flag.exchange(true, std::memory_order_relaxed);
}

// ---- process --------------------------------------------------------------------------------

void KT_CircuitObject::process(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    const int32_t first = *firstSubBlock;
    const int32_t count = *numSubBlocks;
    if (!isValidCall(first, count))
        return;
    if (auto* state = static_cast<KT_CircuitVoiceState*>(frame->myData)) {
        state->numSubBlocks = count;
        state->firstSubBlock = first;
    }
    applySlotModulations(first, count, io);
    runChildren(first, count, frame, io);
    restoreSlotModulations(io);
}

void KT_CircuitObject::runChildren(
    int32_t first, int32_t count, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    KT_CircuitBlock* block = getBlock();
    if (block == nullptr)
        return;
    for (int32_t i = 0; i < block->runLength; ++i) {
        const int32_t index = block->runList[i];
        if (index < 0 || index >= block->numFrames)
            continue;
        KT_ProcessFrame& child = block->frames[index];
        child.passThrough = frame->passThrough;
        runModule(first, count, &child, io);
    }
}

// ---- modulated-parameter slots --------------------------------------------------------------

void KT_CircuitObject::applySlotModulations(int32_t first, int32_t count, KT_RenderIO* io)
{
    const int32_t* list = nullptr;
    int32_t length = 0;
    if (!isValidCall(first, count) || !slotList(io, mCircuitIndex, true, list, length))
        return;
    const int32_t position = 4 * (first + count) - 1;
    for (int32_t i = 0; i < length; ++i) {
        const int32_t j = list[i];
        if (j < 0 || j >= io->mNumModulatedSlots)
            continue;
        KT_ModulatedSlot& slot = io->mModulatedSlots[j];
        if (slot.mValue == nullptr)
            continue;
        const float base = *slot.mValue;
        slot.mBaseValue = base;
        const float v = rowValue(io, slot.mSource, position);
        const bool hasVia = slot.mViaSource != 0;
        const float w = hasVia ? rowValue(io, slot.mViaSource, position) : 0.f;
        const float a = hasVia ? slot.mViaAmount / 100.f : 0.f;
        float value = base + slot.mRangeHundredth * slot.mDepth * (1.f - a + a * w) * v;
        // A non-finite product (a source gone wild) must not reach the parameter.
        if (!std::isfinite(value))
            value = base;
        if (value < slot.mMinValue)
            value = slot.mMinValue;
        if (value > slot.mMaxValue)
            value = slot.mMaxValue;
        *slot.mValue = value;
        slot.mLastValue = value;
        slot.mApplied = 1;
    }
}

void KT_CircuitObject::restoreSlotModulations(KT_RenderIO* io)
{
    const int32_t* list = nullptr;
    int32_t length = 0;
    if (!slotList(io, mCircuitIndex, false, list, length))
        return;
    for (int32_t i = length - 1; i >= 0; --i) {
        const int32_t j = list[i];
        if (j < 0 || j >= io->mNumModulatedSlots)
            continue;
        KT_ModulatedSlot& slot = io->mModulatedSlots[j];
        // Only what was applied is undone; a value written meanwhile stays.
        if (slot.mApplied != 0 && slot.mValue != nullptr && *slot.mValue == slot.mLastValue)
            *slot.mValue = slot.mBaseValue;
        slot.mApplied = 0;
    }
}

// ---- modulator list -------------------------------------------------------------------------

KT_CircuitModulator* KT_CircuitObject::applyModulators(
    KT_AudioObject* module, KT_RenderIO* context, void* parameters)
{
    if (mModulatorHead == nullptr || module == nullptr || !module->isActiveRequested()
        || (module->mFlags & KT_TYPE_AudioCircuit) != 0)
        return nullptr;
    bool any = false;
    for (KT_CircuitModulator* link = mModulatorHead; link != nullptr; link = link->mNextModulator)
        any = link->modulate(module, parameters, context) || any;
    return any ? mModulatorHead : nullptr;
}

KT_CircuitModulator* KT_CircuitObject::applyModulatorsForFrame(
    KT_AudioObject* module, void* parameters)
{
    return applyModulators(module, mSetupContext, parameters);
}

void KT_CircuitObject::restoreModulators(
    KT_AudioObject* module, KT_CircuitModulator* head, KT_RenderIO* io)
{
    if (head == nullptr)
        return;
    KT_CircuitModulator* last = head;
    while (last->mNextModulator != nullptr)
        last = last->mNextModulator;
    for (KT_CircuitModulator* link = last; link != nullptr; link = link->mPrevModulator) {
        link->restore(module, io);
        if (link == head)
            break;
    }
}

void KT_CircuitObject::restoreModulatorsForFrame(KT_AudioObject* module, KT_CircuitModulator* head)
{
    restoreModulators(module, head, mSetupContext);
}

// ---- one child ------------------------------------------------------------------------------

void KT_CircuitObject::runModule(
    int32_t first, int32_t count, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    KT_AudioObject* module = frame != nullptr ? frame->module : nullptr;
    if (module == nullptr || !isValidCall(first, count))
        return;
    const bool constParameters = module->hasConstParameters();
    const int32_t size = module->getSharedMemorySize();
    if (size > kMaxParameterBlock) {
        // Set-up refuses such children; one that grew afterwards is skipped, not thrown at.
        if (reportOnce(mOversizeReported))
            KT_RTLog::post("ALERT! Module %s parameter block of %d bytes exceeds 8192 - "
                           "not rendered",
                module->getName(), int(size));
        return;
    }
    const bool isCircuit = (module->mFlags & KT_TYPE_AudioCircuit) != 0;
    void* const realParams = frame->myParams;

    int32_t lane = -1;
    if (constParameters && !isCircuit && realParams != nullptr && size > 0) {
        lane = mScratch.claim(size);
        if (lane < 0 && reportOnce(mNoLaneReported))
            KT_RTLog::post("ALERT! KT_CircuitObject %s has no scratch for %s - parameter "
                           "check skipped",
                mName, module->getName());
    }
    if (lane >= 0)
        std::memcpy(mScratch.getSnapshot(lane), realParams, size_t(size));

    const int32_t flags = frame->frameFlags;
    const bool active = (flags & KT_FRAME_Active) != 0;
    const int32_t ramp = (flags & kRampMask) >> kRampShift;
    bool privateCopy = false;
    KT_CircuitModulator* modulated = nullptr;
    if (active) {
        if (lane >= 0 && module->isActiveRequested()) {
            std::memcpy(mScratch.getCopy(lane), realParams, size_t(size));
            frame->myParams = mScratch.getCopy(lane);
            privateCopy = true;
        }
        modulated = applyModulatorsForFrame(module, frame->myParams);
    }

    bool ran = false;
    if (ramp != 0) {
        processBypassed(first, count, frame, io);
        ran = true;
    } else if (active && frame->callback != nullptr) {
        // The callback gets copies: what it does to them stays with this call.
        int32_t callFirst = first;
        int32_t callCount = count;
        frame->callback(&callFirst, &callCount, frame, io);
        ran = true;
    }

    publishModSourceValues(module, first, count, io);

    if (privateCopy)
        frame->myParams = realParams;
    else if (modulated != nullptr)
        restoreModulatorsForFrame(module, modulated);

    if (ran && constParameters)
        checkConstParameters(module, realParams,
            lane >= 0 && !isCircuit ? mScratch.getSnapshot(lane) : nullptr, size);
    if (lane >= 0)
        mScratch.release(lane);
}

void KT_CircuitObject::publishModSourceValues(
    KT_AudioObject* module, int32_t first, int32_t count, KT_RenderIO* io)
{
    if (io == nullptr || io->mModRows == nullptr)
        return;
    const int32_t position = 4 * (first + count) - 1;
    int32_t begin = 0;
    int32_t end = io->mNumModBuffers;
    if ((module->mFlags & KT_FLAG_GlobalModSources) == 0) {
        begin = module->getFirstModSource();
        end = begin + module->getNumModSources();
    }
    if (begin < 0)
        begin = 0;
    if (end > io->mNumModBuffers)
        end = io->mNumModBuffers;
    if (end > 64)
        end = 64;
    for (int32_t s = begin; s < end; ++s) {
        float value = io->mModRows[16 * s + position];
        if (value == -5.f) {
            KT_RTLog::postLimited(gModSourceMismatchLog,
                "ALERT! ModSource value <-> buffer section mismatch %s %d", module->getName(), s);
            value = 0.f;
        }
        io->mModSourceValues[s] = value;
    }
}

void KT_CircuitObject::checkConstParameters(
    KT_AudioObject* module, const void* block, const uint8_t* snapshot, int32_t size)
{
    void* const current = module->getSharedMemory();
    if (current != block)
        KT_RTLog::postLimited(gParameterBlockMovedLog,
            "Module %s testAgainst != memorizePtr! %X <-> %X", module->getName(),
            unsigned(pointerBits(current)), unsigned(pointerBits(block)));
    if (snapshot == nullptr || block == nullptr)
        return;
    const auto* now = static_cast<const uint8_t*>(block);
    const size_t wholeWords = size_t(size / 4) * 4;
    // Nearly every call finds the block unchanged: one library compare settles that, and only a
    // changed block is walked word by word for the first difference.
    if (std::memcmp(snapshot, now, wholeWords) == 0)
        return;
    for (int32_t word = 0; word < size / 4; ++word) {
        uint32_t before;
        uint32_t after;
        std::memcpy(&before, snapshot + 4 * word, 4);
        std::memcpy(&after, now + 4 * word, 4);
        if (before != after) {
            KT_RTLog::postLimited(gNonConstLog, "Module %s has non-Const parameters! %d, %X -> %X",
                module->getName(), int(word), unsigned(before), unsigned(after));
            return;
        }
    }
}

// ---- switch cross-fade ----------------------------------------------------------------------

void KT_CircuitObject::processBypassed(
    int32_t first, int32_t count, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    const int32_t ramp = (frame->frameFlags & kRampMask) >> kRampShift;
    if (ramp == 0 || !isValidCall(first, count))
        return;
    const bool rowsKnown = io != nullptr && io->mAudioRows != nullptr && io->mOutputRows != nullptr;
    int32_t channels = frame->module != nullptr ? frame->module->getNumChannels() : 0;
    // The scratch rows are the first rows of the output rows (at least four per output channel).
    if (channels > 16)
        channels = 16;
    const int32_t begin = kSubBlockFrames * first;
    const int32_t frames = kSubBlockFrames * count;

    if (rowsKnown) {
        for (int32_t i = 0; i < channels; ++i)
            std::memcpy(io->mOutputRows + 64 * i + begin,
                io->mAudioRows + 64 * (frame->inputBus + i) + begin,
                sizeof(float) * size_t(frames));
    }
    if (frame->callback != nullptr) {
        int32_t callFirst = first;
        int32_t callCount = count;
        frame->callback(&callFirst, &callCount, frame, io);
    }

    const int32_t remaining = ramp > count ? ramp - count : 0;
    // Module output weight: falls to 0 when switching off, rises to 1 when switching on, at one
    // constant slope, so the fade takes 511 sub-blocks whatever the call sizes.
    const bool switchingOn = (frame->frameFlags & KT_FRAME_Active) != 0;
    const float e = float(ramp) / float(kRampLength);
    const float start = switchingOn ? 1.f - e : e;
    const float step = switchingOn ? kRampStepPerFrame : -kRampStepPerFrame;

    if (rowsKnown) {
        for (int32_t i = 0; i < channels; ++i) {
            float* out = io->mAudioRows + 64 * (frame->outputBus + i) + begin;
            const float* dry = io->mOutputRows + 64 * i + begin;
            for (int32_t f = 0; f < frames; ++f) {
                float weight = start + step * float(f);
                weight = weight < 0.f ? 0.f : (weight > 1.f ? 1.f : weight);
                out[f] = dry[f] + (out[f] - dry[f]) * weight;
            }
        }
    }
    // A state save asks whether the module is active beside the render (`isOutputInUse`).
    KT_Relaxed::store(
        frame->frameFlags, (frame->frameFlags & ~kRampMask) | (remaining << kRampShift));
}
