// The module switch: one selected child of several runs; the selection is the "Module" parameter.

#include "KantilFrame/Modules/KT_ModuleSwitch.h"

#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Base/KT_Relaxed.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Modules/KT_FurtherModuleTables.h"
#include "KantilFrame/Objects/KT_ModuleRecords.h"
#include "KantilFrame/Objects/KT_RenderIO.h"

#include <atomic>
#include <cstring>

namespace {

constexpr const char* kSource = "KantilFrame/KT_ModuleSwitch";

KT_AudioObject* asModule(KT_Tree* node)
{
    return dynamic_cast<KT_AudioObject*>(node);
}

/** The reset request lives in the first word after the circuit's own per-voice state. */
int32_t* requestWordOf(void* voiceState)
{
    if (voiceState == nullptr)
        return nullptr;
    return reinterpret_cast<int32_t*>(
        static_cast<uint8_t*>(voiceState) + sizeof(KT_CircuitVoiceState));
}

static_assert(std::atomic_ref<int32_t>::required_alignment <= 4,
    "the reset request is a word of the voice state");

} // namespace

KT_ModuleSwitch::KT_ModuleSwitch(KT_Instance* audioMan, const char* name, int32_t channels,
    int32_t channelOffset, int32_t sharedSize)
    : KT_CircuitObject(audioMan, name, channels, channelOffset)
    , mModuleInfo(KT_FurtherModuleTables::get().moduleSwitch[0])
{
    configure(kSwitchFlags, getNumCircuitParameters() + 1, channels, 0, 0);
    mValueList = nullptr;
    if (sharedSize != 0)
        getSharedMemoryBlock(sharedSize);
}

KT_ModuleSwitch::~KT_ModuleSwitch()
{
    if (mValueList != nullptr)
        KT_STD::freeTracked(mValueList, kSource, __LINE__);
    mValueList = nullptr;
}

void KT_ModuleSwitch::receiveMessage(
    KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    KT_CircuitObject::receiveMessage(sender, code, argument, pointer);
}

void KT_ModuleSwitch::addChild(KT_Tree* node)
{
    KT_AudioObject* module = asModule(node);
    if (module != nullptr && (module->mFlags & KT_FLAG_MayDeactivate) != 0)
        KT_STD::debugPrint("KT_FLAG_MayDeactivate on %s", module->getName());
    KT_CircuitObject::addChild(node);
    if (module == nullptr)
        return;
    ++mNumEmbedded;
    // All alternatives work in one block: only the selected one runs, and it is reset (its
    // memory cleared) when it becomes selected.
    module->setSharedMemoryRecord(getSharedMemoryRecord());
    KT_STD::debugPrint("adding %s", module->getName());
}

int32_t KT_ModuleSwitch::getVoiceMemorySize()
{
    return KT_CircuitObject::getVoiceMemorySize() + kExtraBytes;
}

int32_t KT_ModuleSwitch::getSharedMemorySize()
{
    return KT_CircuitObject::getSharedMemorySize() + kExtraBytes;
}

ParameterInfo* KT_ModuleSwitch::getParameterInfo(int32_t index)
{
    const int32_t last = getModuleParameterIndex();
    if (index < 0 || index > last)
        return nullptr;
    if (index < last)
        return KT_CircuitObject::getParameterInfo(index);
    KT_STD::debugPrint("modulesEmbedded %d", int(mNumEmbedded));
    mModuleInfo.maxValue = float(mNumEmbedded - 1);
    return &mModuleInfo;
}

int32_t KT_ModuleSwitch::getValueList(int32_t index, KT_ValueText** list)
{
    const int32_t last = getModuleParameterIndex();
    if (index < last)
        return KT_CircuitObject::getValueList(index, list);
    if (index > last || mNumEmbedded == 0)
        return 0;
    if (mValueList == nullptr) {
        const int32_t count = mNumEmbedded;
        mValueList = static_cast<KT_ValueText*>(
            KT_STD::allocTracked(sizeof(KT_ValueText) * size_t(count), 16, kSource, __LINE__));
        std::memset(mValueList, 0, sizeof(KT_ValueText) * size_t(count));
        int32_t k = 0;
        for (KT_Tree* node = mFirstChild; node != nullptr && k < count; node = node->mNextSibling) {
            if (KT_AudioObject* module = asModule(node))
                KT_setValueText(mValueList[k++], module->getDisplayName());
        }
        mValueCount = count;
    }
    if (list != nullptr)
        *list = mValueList;
    return mValueCount;
}

void* KT_ModuleSwitch::getParameterPointer(int32_t index)
{
    const int32_t last = getModuleParameterIndex();
    if (index < last)
        return KT_CircuitObject::getParameterPointer(index);
    if (index > last)
        return nullptr;
    return selectionWord();
}

void KT_ModuleSwitch::parameterChanged(int32_t& index, float& value, float& extra)
{
    if (index != getModuleParameterIndex()) {
        KT_CircuitObject::parameterChanged(index, value, extra);
        return;
    }
    // The parameter manager has stored the new selection already; the render takes the request.
    const int32_t copies = mVoiceStride > 0 ? mVoiceCount : 1;
    for (int32_t voice = 0; voice < copies; ++voice) {
        if (int32_t* word = resetWord(voice))
            std::atomic_ref<int32_t>(*word).store(1, std::memory_order_release);
    }
    // A program change switches the slot on the audio thread: the line takes the real-time log.
    KT_RTLog::post("KT_ModuleSwitch %d", int(value));
}

KT_ProcessCallback KT_ModuleSwitch::getProcessCallback(KT_RenderIO* context)
{
    return &KT_ModuleSwitch::processCallback;
}

void KT_ModuleSwitch::processCallback(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    if (frame != nullptr && frame->module != nullptr)
        frame->module->process(firstSubBlock, numSubBlocks, frame, io);
}

void KT_ModuleSwitch::process(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    const int32_t first = *firstSubBlock;
    const int32_t count = *numSubBlocks;
    if (first < 0 || count < 1 || first + count > 4 || frame == nullptr)
        return;
    if (auto* state = static_cast<KT_CircuitVoiceState*>(frame->myData)) {
        state->numSubBlocks = count;
        state->firstSubBlock = first;
    }
    // Every assignment of the slot moves its target, whether its module runs or not.
    applySlotModulations(first, count, io);

    KT_ProcessFrame* child = selectedFrame();
    if (child != nullptr && child->module != nullptr) {
        int32_t* request = requestWordOf(frame->myData);
        if (request != nullptr
            && std::atomic_ref<int32_t>(*request).exchange(0, std::memory_order_acq_rel) != 0)
            child->module->reset();
        child->passThrough = frame->passThrough;
        child->stateOffset = frame->stateOffset;
        void* const saved = child->myData;
        if (saved != nullptr)
            child->myData = static_cast<uint8_t*>(saved) + size_t(frame->stateOffset) * 4;
        runModule(first, count, child, io);
        child->myData = saved;
    }

    restoreSlotModulations(io);
}

void KT_ModuleSwitch::setup(KT_RenderIO* context)
{
    KT_CircuitObject::setup(context);
    if (int32_t* selection = selectionWord())
        *selection = 0;
    const int32_t copies = mVoiceStride > 0 ? mVoiceCount : 1;
    for (int32_t voice = 0; voice < copies; ++voice) {
        if (int32_t* word = resetWord(voice))
            std::atomic_ref<int32_t>(*word).store(0, std::memory_order_relaxed);
    }
}

bool KT_ModuleSwitch::isOutputInUse(int32_t moduleID)
{
    KT_AudioObject* parent = asModule(mParent);
    const bool inUse = parent != nullptr ? parent->isOutputInUse(mModuleID) : true;
    if (!inUse || moduleID == 0 || moduleID == mModuleID)
        return inUse;
    const KT_AudioObject* selected = getSelectedModule();
    return selected != nullptr && selected->mModuleID == moduleID;
}

void KT_ModuleSwitch::reset() { }

int32_t KT_ModuleSwitch::getSelection() const
{
    const int32_t* selection = selectionWord();
    return selection != nullptr ? KT_Relaxed::load(*selection) : 0;
}

KT_AudioObject* KT_ModuleSwitch::getSelectedModule() const
{
    const KT_ProcessFrame* child = selectedFrame();
    return child != nullptr ? child->module : nullptr;
}

bool KT_ModuleSwitch::isResetPending() const
{
    int32_t* word = resetWord(0);
    return word != nullptr && std::atomic_ref<int32_t>(*word).load(std::memory_order_acquire) != 0;
}

int32_t* KT_ModuleSwitch::selectionWord() const
{
    KT_CircuitBlock* block = getBlock();
    return block != nullptr ? block->runListEnd : nullptr;
}

int32_t* KT_ModuleSwitch::resetWord(int32_t voice) const
{
    return requestWordOf(voiceBytes(voice));
}

KT_ProcessFrame* KT_ModuleSwitch::selectedFrame() const
{
    KT_CircuitBlock* block = getBlock();
    const int32_t* selection = selectionWord();
    if (block == nullptr || selection == nullptr || block->runList == nullptr)
        return nullptr;
    // The render writes the selection (a parameter's storage) while a state save asks.
    const int32_t index = KT_Relaxed::load(*selection);
    // The parameter manager clamps the selection; the run list may still be shorter.
    if (index < 0 || index >= block->runLength)
        return nullptr;
    return getFrame(block->runList[index]);
}
