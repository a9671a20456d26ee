// Structure of a circuit: children, frames, parameter block, own parameters and messages.
// The render path is in KT_CircuitRender.cpp.

#include "KantilFrame/Circuits/KT_Circuit.h"

#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Base/KT_Relaxed.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Circuits/KT_CircuitModulator.h"
#include "KantilFrame/Objects/KT_Instance.h"
#include "KantilFrame/Objects/KT_RenderIO.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr const char* kSource = "KantilFrame/KT_Circuit";

// Template records, built once when the library loads: routing (its maximum is set per circuit),
// Active (names are made per child) and the sync trigger.
ParameterInfo gRoutingTemplate;
ParameterInfo gActiveTemplate;
ParameterInfo gSyncTemplate;
KT_ValueText gOffOn[2];

const bool gTablesBuilt = [] {
    ParameterInfo("CrcR", "Circuit Routing", KT_PARAM_DISCRETE, 0.f, 1.f, 0.f, "")
        .setFlags(KT_PF_Automatable | KT_PF_Notify)
        .assignChecked(gRoutingTemplate);
    ParameterInfo("#short", "Active %s", KT_PARAM_DISCRETE, 0.f, 1.f, 1.f, "")
        .setFlags(KT_PF_Automatable | KT_PF_Notify)
        .assignChecked(gActiveTemplate);
    ParameterInfo("CiTr", "Sync Trigger", KT_PARAM_DISCRETE, 0.f, 1.f, 1.f, "")
        .setFlags(KT_PF_Automatable | KT_PF_Hidden)
        .assignChecked(gSyncTemplate);
    static const char* const kOffOn[] = { "Off", "On" };
    KT_fillValueList(gOffOn, kOffOn, 2);
    return true;
}();

KT_AudioObject* asModule(KT_Tree* node)
{
    return dynamic_cast<KT_AudioObject*>(node);
}

} // namespace

// ---- construction ---------------------------------------------------------------------------

KT_CircuitObject::KT_CircuitObject(
    KT_Instance* audioMan, const char* name, int32_t channels, int32_t channelOffset)
    : KT_AudioObject(audioMan, name)
{
    (void)gTablesBuilt;
    configure(int32_t(KT_FLAG_MidiChain) | int32_t(KT_TYPE_AudioCircuit), 0, channels, 0, 0);
    mCircuitChannels = channels;
    mChannelOffset = channelOffset;
}

KT_CircuitObject::~KT_CircuitObject()
{
    if (mParamTable != nullptr)
        KT_STD::freeTracked(mParamTable, kSource, __LINE__);
    mParamTable = nullptr;
}

// ---- children -------------------------------------------------------------------------------

void KT_CircuitObject::addChild(KT_Tree* node)
{
    KT_AudioObject* module = asModule(node);
    if (module != nullptr && module->getNumChannels() > mCircuitChannels) {
        KT_STD::debugPrint(
            "CIRCUIT ERROR: AudioObject %s needs more Channels than available! %d vs %d",
            module->getName(), int(module->getNumChannels()), int(mCircuitChannels));
        KT_ASSERT_AT(false, "KantilFrame/KT_Circuit", __LINE__,
            "module->getNumChannels() <= mCircuitChannels");
    }
    KT_AudioObject::addChild(node);
    if (module == nullptr)
        return;

    if (mChannelSplit != 0 && (module->mFlags & KT_TYPE_AudioModulator) != 0) {
        // A module without channels of its own still runs once.
        const int32_t channels = module->getNumChannels();
        const int32_t instances = channels > 0 ? std::max(mCircuitChannels / channels, 1) : 1;
        module->setChannelInstances(instances);
        mNumFrames += instances;
    } else {
        mNumFrames += 1;
    }
    if ((module->mFlags & KT_FLAG_MayDeactivate) != 0) {
        mNumParameters += 1;
        mNumActiveParams += 1;
        noteStructureChange();
    }
}

// ---- sizes ----------------------------------------------------------------------------------

int32_t KT_CircuitObject::getVoiceMemorySize()
{
    return int32_t(sizeof(KT_CircuitVoiceState));
}

int32_t KT_CircuitObject::getSharedMemorySize()
{
    return int32_t(sizeof(KT_CircuitBlock)) + int32_t(sizeof(KT_ProcessFrame) + 4) * mNumFrames
        + int32_t(sizeof(KT_ActivePair)) * mNumActiveParams;
}

KT_CircuitBlock* KT_CircuitObject::getBlock() const
{
    return mBlock;
}

KT_ProcessFrame* KT_CircuitObject::getFrame(int32_t index) const
{
    KT_CircuitBlock* block = getBlock();
    if (block == nullptr || block->frames == nullptr || index < 0 || index >= block->numFrames)
        return nullptr;
    return &block->frames[index];
}

// ---- own parameters -------------------------------------------------------------------------

int32_t KT_CircuitObject::getNumCircuitParameters() const
{
    return (mRoutingCount > 0 ? 1 : 0) + mNumActiveParams + (mSyncTrigger != 0 ? 1 : 0);
}

KT_CircuitObject::ParamKind KT_CircuitObject::classifyParameter(
    int32_t index, int32_t& activeIndex) const
{
    activeIndex = -1;
    if (index < 0)
        return ParamKind::None;
    if (mRoutingCount > 0) {
        if (index == 0)
            return ParamKind::Routing;
        --index;
    }
    if (index < mNumActiveParams) {
        activeIndex = index;
        return ParamKind::Active;
    }
    index -= mNumActiveParams;
    if (mSyncTrigger != 0 && index == 0)
        return ParamKind::Sync;
    return ParamKind::None;
}

ParameterInfo* KT_CircuitObject::getParameterInfo(int32_t index)
{
    int32_t active = -1;
    const ParamKind kind = classifyParameter(index, active);
    if (kind == ParamKind::None)
        return nullptr;
    if (mParamTable != nullptr && index < mParamTableCount)
        return &mParamTable[index];
    KT_STD::debugPrint("FYI: KT_CircuitObject::getParameterInfo ( int id ) gets to this point");
    switch (kind) {
    case ParamKind::Routing:
        return &gRoutingTemplate;
    case ParamKind::Active:
        return &gActiveTemplate;
    default:
        return &gSyncTemplate;
    }
}

int32_t KT_CircuitObject::getValueList(int32_t index, KT_ValueText** list)
{
    int32_t active = -1;
    switch (classifyParameter(index, active)) {
    case ParamKind::Routing:
        if (list != nullptr)
            *list = mRoutingNames;
        return mRoutingNames != nullptr ? mRoutingCount : 0;
    case ParamKind::Active:
        if (list != nullptr)
            *list = gOffOn;
        return 2;
    default:
        return 0;
    }
}

void* KT_CircuitObject::getParameterPointer(int32_t index)
{
    KT_CircuitBlock* block = getBlock();
    if (block == nullptr)
        return nullptr;
    int32_t active = -1;
    switch (classifyParameter(index, active)) {
    case ParamKind::Routing:
        return &block->routingValue;
    case ParamKind::Active:
        return block->activePairs != nullptr ? &block->activePairs[active].value : nullptr;
    default:
        return nullptr;
    }
}

void KT_CircuitObject::parameterChanged(int32_t& index, float& value, float& extra)
{
    int32_t active = -1;
    const ParamKind kind = classifyParameter(index, active);
    KT_CircuitBlock* block = getBlock();
    if (kind == ParamKind::Routing) {
        if (mAudioMan != nullptr && block != nullptr)
            mAudioMan->routingChanged(this, block->routingValue, block->activePairs);
        return;
    }
    if (kind == ParamKind::Sync)
        return;
    if (kind == ParamKind::None) {
        if (mSyncTrigger == 0)
            KT_RTLog::post("ALERT: KT_CircuitObject got bypass info for non-existing Module\n");
        return;
    }
    if (block == nullptr || block->activePairs == nullptr)
        return;
    const KT_ActivePair& pair = block->activePairs[active];
    KT_ProcessFrame* frame = getFrame(pair.frameIndex);
    if (frame == nullptr || frame->module == nullptr)
        return;

    const int32_t on = pair.value != 0 ? 1 : 0;
    if (on == (frame->frameFlags & KT_FRAME_Active))
        return;
    // A ramp in progress turns back from where it is.
    const int32_t ramp = kRampLength - ((frame->frameFlags & kRampMask) >> kRampShift);
    KT_AudioObject* child = frame->module;
    switchFrames(child, on, ramp, false);
    if (on != 0)
        child->reset();

    KT_AudioObject** coupled = nullptr;
    const int32_t numCoupled = child->getCoupledModules(&coupled);
    for (int32_t i = 0; i < numCoupled && coupled != nullptr; ++i) {
        if (coupled[i] != nullptr && coupled[i] != child)
            switchFrames(coupled[i], on, ramp, true);
    }
}

void KT_CircuitObject::switchFrames(
    KT_AudioObject* module, int32_t active, int32_t ramp, bool skipFirst)
{
    KT_CircuitBlock* block = getBlock();
    if (block == nullptr)
        return;
    // Every frame of the module: in split mode a child runs in several frames.
    for (int32_t i = skipFirst ? 1 : 0; i < block->numFrames; ++i) {
        KT_ProcessFrame& frame = block->frames[i];
        if (frame.module != module)
            continue;
        // A state save asks whether the module is active beside the render (`isOutputInUse`).
        KT_Relaxed::store(frame.frameFlags,
            (frame.frameFlags & ~(kRampMask | KT_FRAME_Active)) | (ramp << kRampShift) | active);
    }
}

// ---- set-up operations ----------------------------------------------------------------------

void KT_CircuitObject::setChannelSplit(bool split)
{
    mChannelSplit = split ? 1 : 0;
}

void KT_CircuitObject::setSyncTrigger(bool on)
{
    const uint8_t flag = on ? 1 : 0;
    if (flag == mSyncTrigger)
        return;
    mSyncTrigger = flag;
    mNumParameters += on ? 1 : -1;
    noteStructureChange();
}

void KT_CircuitObject::setRoutingCount(int32_t n)
{
    if (n < 0)
        n = 0;
    // The parameter exists once, however often the count is set.
    if (mRoutingCount == 0 && n > 0)
        mNumParameters += 1;
    else if (mRoutingCount > 0 && n == 0)
        mNumParameters -= 1;
    mRoutingCount = n;
    noteStructureChange();
}

void KT_CircuitObject::setRoutingNames(KT_ValueText* list)
{
    mRoutingNames = list;
}

void KT_CircuitObject::setRunCount(int32_t n)
{
    KT_CircuitBlock* block = getBlock();
    if (block != nullptr)
        block->runLength = std::clamp(n, 0, block->numFrames);
}

int32_t KT_CircuitObject::setModule(const char* fullName, int32_t inputBus, int32_t outputBus)
{
    KT_CircuitBlock* block = getBlock();
    int32_t found = -1;
    for (int32_t i = 0; block != nullptr && fullName != nullptr && i < block->numFrames; ++i) {
        KT_AudioObject* module = block->frames[i].module;
        if (module != nullptr && std::strcmp(module->getName(), fullName) == 0) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        KT_STD::debugPrint(
            "KT_CircuitObject::setModule( '%s' ) failed\n", fullName != nullptr ? fullName : "");
        KT_ASSERT_AT(false, "KantilFrame/KT_Circuit", __LINE__, "setModule found no frame");
    }
    // The run list has one entry per frame; appending beyond it would write into later memory.
    if (block->runLength >= block->numFrames) {
        KT_STD::debugPrint("KT_CircuitObject::setModule( '%s' ) failed\n", fullName);
        KT_ASSERT_AT(false, "KantilFrame/KT_Circuit", __LINE__, "run list is full");
    }
    block->runList[block->runLength++] = found;
    block->frames[found].inputBus = uint8_t(inputBus);
    block->frames[found].outputBus = uint8_t(outputBus);
    return found;
}

int32_t KT_CircuitObject::getChannelOffset()
{
    return mChannelOffset;
}

void KT_CircuitObject::setChannelOffset(int32_t offset)
{
    mChannelOffset = offset;
}

// ---- set-up ---------------------------------------------------------------------------------

void KT_CircuitObject::setup(KT_RenderIO* context)
{
    mSetupContext = context;
    buildParameterTable();
    mBlock = nullptr;
    if (mSharedMemory == nullptr)
        return;
    layoutBlock();
    KT_CircuitBlock* block = reinterpret_cast<KT_CircuitBlock*>(mSharedMemory);
    const int32_t made = buildFrames(context);
    block->runLength = made;
    block->numActive = mNumActiveParams;
    mBlock = block;
    if (mVoiceMemory != nullptr) {
        auto* state = reinterpret_cast<KT_CircuitVoiceState*>(mVoiceMemory);
        state->extension = mVoiceMemory + sizeof(KT_CircuitVoiceState);
    }
    prepareScratch();
}

void KT_CircuitObject::buildParameterTable()
{
    if (mParamTable != nullptr)
        KT_STD::freeTracked(mParamTable, kSource, __LINE__);
    mParamTable = nullptr;
    mParamTableCount = getNumCircuitParameters();
    if (mParamTableCount == 0)
        return;
    mParamTable = static_cast<ParameterInfo*>(KT_STD::allocTracked(
        sizeof(ParameterInfo) * size_t(mParamTableCount), 16, kSource, __LINE__));
    int32_t next = 0;
    if (mRoutingCount > 0) {
        ParameterInfo* record = new (&mParamTable[next++]) ParameterInfo(gRoutingTemplate);
        record->maxValue = float(mRoutingCount - 1);
    }
    // The Active records get their names when the frames are built; until then the template.
    for (int32_t k = 0; k < mNumActiveParams; ++k) {
        ParameterInfo* record = new (&mParamTable[next++]) ParameterInfo(gActiveTemplate);
        record->ParamID = -1;
        record->moduleParamIndex = -1;
    }
    if (mSyncTrigger != 0)
        new (&mParamTable[next++]) ParameterInfo(gSyncTemplate);
}

void KT_CircuitObject::setActiveRecord(int32_t pairIndex, KT_AudioObject* child, int32_t frameIndex)
{
    KT_CircuitBlock* block = reinterpret_cast<KT_CircuitBlock*>(mSharedMemory);
    block->activePairs[pairIndex] = KT_ActivePair { 0, frameIndex };
    if (mParamTable == nullptr)
        return;
    ParameterInfo& record = mParamTable[(mRoutingCount > 0 ? 1 : 0) + pairIndex];
    char shortName[8] {};
    shortName[0] = '#';
    const char* source = child->getShortName();
    for (int32_t i = 0; i < 6 && source[i] != '\0'; ++i)
        shortName[i + 1] = source[i];
    char longName[60] {};
    std::snprintf(longName, sizeof(longName), "Active %s", shortName);
    record.setNames(shortName, longName);
    record.ParamID = frameIndex;
    record.moduleParamIndex = frameIndex;
}

void KT_CircuitObject::layoutBlock()
{
    auto* block = reinterpret_cast<KT_CircuitBlock*>(mSharedMemory);
    std::memset(mSharedMemory, 0, size_t(getSharedMemorySize()));
    uint8_t* cursor = mSharedMemory + sizeof(KT_CircuitBlock);
    block->activePairs = reinterpret_cast<KT_ActivePair*>(cursor);
    cursor += sizeof(KT_ActivePair) * size_t(mNumActiveParams);
    block->frames = reinterpret_cast<KT_ProcessFrame*>(cursor);
    cursor += sizeof(KT_ProcessFrame) * size_t(mNumFrames);
    block->runList = reinterpret_cast<int32_t*>(cursor);
    block->runListEnd = block->runList + mNumFrames;
    block->numFrames = mNumFrames;
    block->circuitIndex = mCircuitIndex;
}

int32_t KT_CircuitObject::buildFrames(KT_RenderIO* context)
{
    auto* block = reinterpret_cast<KT_CircuitBlock*>(mSharedMemory);
    int32_t made = 0;
    int32_t pairs = 0;
    for (KT_Tree* node = mFirstChild; node != nullptr && made < mNumFrames;
         node = node->mNextSibling) {
        KT_AudioObject* child = asModule(node);
        if (child == nullptr)
            continue;
        const bool split = mChannelSplit != 0 && (child->mFlags & KT_TYPE_AudioModulator) != 0;
        const int32_t instances = split ? std::max(child->mChannelInstances, 1) : 1;
        const int32_t firstFrame = made;
        for (int32_t k = 0; k < instances && made < mNumFrames; ++k) {
            int32_t input = child->getInputChannel();
            int32_t output = child->getOutputChannel();
            if (mChannelSplit != 0) {
                input = split ? k * child->getNumChannels() : 0;
                output = input;
            }
            KT_ProcessFrame& frame = block->frames[made];
            frame = KT_ProcessFrame {};
            frame.myData = child->getChannelMemory(split ? k : 0);
            frame.myParams = child->getSharedMemory();
            frame.module = child;
            frame.callback = child->getProcessCallback(context);
            frame.inputBus = uint8_t(input + mChannelOffset);
            frame.outputBus = uint8_t(output + mChannelOffset);
            frame.built = 1;
            KT_Relaxed::store(frame.frameFlags, int32_t(KT_FRAME_Active | KT_FRAME_Built));
            block->runList[made] = made;
            ++made;
        }
        if ((child->mFlags & KT_FLAG_MayDeactivate) != 0 && pairs < mNumActiveParams)
            setActiveRecord(pairs++, child, firstFrame);
    }
    // Pairs of children that were not found keep no frame.
    for (int32_t k = pairs; k < mNumActiveParams; ++k)
        block->activePairs[k] = KT_ActivePair { 0, -1 };
    if (mChannelSplit != 0 && made < mNumFrames)
        std::printf("ERROR: %d CircuitModules set up, %d expected\n", int(made), int(mNumFrames));
    return made;
}

void KT_CircuitObject::prepareScratch()
{
    // Renderers that may run this circuit's children at once: one per voice of every
    // voice-rendering circuit at or above this one.
    int32_t lanes = 1;
    for (KT_AudioObject* node = this; node != nullptr; node = asModule(node->mParent))
        lanes = std::min(lanes * std::max(node->mChildVoices, 1), 256);

    int32_t largest = 0;
    KT_CircuitBlock* block = getBlock();
    for (int32_t i = 0; block != nullptr && i < block->numFrames; ++i) {
        KT_AudioObject* module = block->frames[i].module;
        if (module == nullptr)
            continue;
        const int32_t size = module->getSharedMemorySize();
        if (size > kMaxParameterBlock) {
            KT_STD::debugPrint("KT_CircuitObject %s: module %s has a parameter block of %d bytes",
                mName, module->getName(), int(size));
            KT_ASSERT_AT(
                false, "KantilFrame/KT_Circuit", __LINE__, "module->getSharedMemorySize() <= 8192");
        }
        // Circuits are only compared by address; their blocks need no copy.
        if ((module->mFlags & KT_TYPE_AudioCircuit) == 0)
            largest = std::max(largest, size);
    }
    mScratch.prepare(lanes, largest);
}

// ---- messages and output use ----------------------------------------------------------------

void KT_CircuitObject::receiveMessage(
    KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    if (code == KT_MSG_RefreshCallbacks) {
        KT_CircuitBlock* block = getBlock();
        for (int32_t i = 0; block != nullptr && i < block->numFrames; ++i) {
            KT_ProcessFrame& frame = block->frames[i];
            if (frame.module != nullptr && (pointer == nullptr || frame.myParams == pointer))
                frame.callback = frame.module->getProcessCallback(mSetupContext);
        }
        return;
    }
    if (code == KT_MSG_ModulatorLink) {
        auto* modulator = static_cast<KT_CircuitModulator*>(pointer);
        if (modulator != nullptr && modulator->mPrevModulator == nullptr)
            mModulatorHead = modulator;
        return;
    }
    KT_AudioObject::receiveMessage(sender, code, argument, pointer);
}

bool KT_CircuitObject::isOutputInUse(int32_t moduleID)
{
    KT_AudioObject* parent = asModule(mParent);
    const bool inUse = parent != nullptr ? parent->isOutputInUse(mModuleID) : true;
    if (!inUse || moduleID == 0 || moduleID == mModuleID)
        return inUse;
    KT_CircuitBlock* block = getBlock();
    for (int32_t i = 0; block != nullptr && i < block->numFrames; ++i) {
        const KT_ProcessFrame& frame = block->frames[i];
        if (frame.module != nullptr && frame.module->mModuleID == moduleID)
            return (KT_Relaxed::load(frame.frameFlags) & KT_FRAME_Active) != 0;
    }
    return false;
}
