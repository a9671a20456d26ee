#include "KantilFrame/Objects/KT_AudioObject.h"

#include "KantilFrame/Objects/KT_Instance.h"
#include "KantilFrame/Objects/KT_InterComSource.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/Base/KT_STD.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// The tree-wide operations of this file (memory, chains, tags, parameter walks) recurse along
// first children and next siblings through the virtual operations, so an override in a module
// takes part wherever the walk reaches it. Module trees hold hundreds of modules at most.

namespace {

constexpr const char* kSource = "KantilFrame/KT_AudioObject";

KT_AudioObject* asModule(KT_Tree* node)
{
    return dynamic_cast<KT_AudioObject*>(node);
}

int32_t roundUp16(int32_t bytes)
{
    return bytes > 0 ? (bytes + 15) & ~15 : 0;
}

/** Copies at most size - 1 characters and zero-fills the rest of the field. */
void copyField(char* field, size_t size, const char* text)
{
    std::memset(field, 0, size);
    size_t length = 0;
    while (length < size - 1 && text[length] != '\0')
        ++length;
    std::memcpy(field, text, length);
}

uint32_t floatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

/** The base process callback: the module renders in its virtual `process`. */
void callModuleProcess(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    frame->module->process(firstSubBlock, numSubBlocks, frame, io);
}

} // namespace

// ---- construction ---------------------------------------------------------------------------

KT_AudioObject::KT_AudioObject(KT_Instance* audioMan, const char* name)
    : mAudioMan(audioMan)
{
    mFlags = KT_TYPE_AudioObject;
    copyField(mName, sizeof(mName), name != nullptr ? name : "untitled");

    int32_t i = 0;
    while (i < 7 && mName[i] != '\0' && mName[i] != ':') {
        mShortName[i] = mName[i];
        ++i;
    }
    mShortName[i] = '\0';
    KT_ASSERT_AT(i == 0 || mShortName[i - 1] != ' ', "KantilFrame/KT_AudioObject", 71,
        "shortname[i] != ' '");
}

KT_AudioObject::~KT_AudioObject()
{
    if (mSharedRecord != nullptr) {
        KT_SharedMemoryRecord* record = mSharedRecord;
        mSharedRecord = nullptr;
        if (--record->count <= 0) {
            KT_STD::debugPrint("%s deletes sharedMemoryRec of size %d", mName, int(record->size));
            if (record->block != nullptr)
                KT_STD::freeTracked(record->block, kSource, 96);
            delete record;
        }
    }
}

void KT_AudioObject::configure(int32_t flags, int32_t numParameters, int32_t numChannels,
    int32_t numModSources, int32_t numModBuffers)
{
    mFlags |= flags;
    mNumParameters = numParameters;
    mNumChannels = numChannels;
    mNumModSources = numModSources;
    mNumModBuffers = numModBuffers;
}

// ---- tree overrides and messages ------------------------------------------------------------

void KT_AudioObject::receiveMessage(
    KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    int32_t* counter = static_cast<int32_t*>(pointer);
    switch (code) {
    case KT_MSG_InterCom:
        // Only the InterCom object can say what is being delivered.
        if (auto* source = dynamic_cast<KT_InterComSource*>(sender))
            receiveInterCom(source->getCurrentSubject(), source->getCurrentBody());
        break;
    case KT_MSG_WriteObjectInfo:
        if (pointer != nullptr)
            writeObjectInfo(static_cast<KT_ObjectInfoRow*>(pointer));
        break;
    case KT_MSG_NumberModSources:
        if (mNumModSources > 0 && counter != nullptr) {
            mFirstModSource = *counter;
            *counter += mNumModSources;
        }
        break;
    case KT_MSG_NumberModBuffers:
        if (mNumModBuffers > 0 && counter != nullptr) {
            mFirstModBuffer = *counter;
            *counter += mNumModBuffers;
        }
        break;
    case KT_MSG_WriteModSourceNames:
        if (pointer != nullptr)
            writeModSourceNames(static_cast<KT_ModSourceName*>(pointer));
        break;
    case KT_MSG_NumberModules:
        if (counter != nullptr) {
            mModuleID = *counter;
            *counter += 1;
        }
        break;
    case KT_MSG_FillObjectTable:
        if (pointer != nullptr)
            static_cast<KT_AudioObject**>(pointer)[mModuleID] = this;
        break;
    case KT_MSG_NumberCircuits:
        if ((mFlags & KT_TYPE_AudioCircuit) != 0 && counter != nullptr) {
            mCircuitIndex = *counter;
            *counter += 1;
        }
        break;
    case KT_MSG_ListCircuits:
        if ((mFlags & KT_TYPE_AudioCircuit) != 0 && mCircuitIndex >= 0 && counter != nullptr)
            counter[mCircuitIndex] = mModuleID;
        break;
    case KT_MSG_PrintDiagnostics:
        printDiagnostics();
        break;
    default:
        break;
    }
    KT_Tree::receiveMessage(sender, code, argument, pointer);
}

const char* KT_AudioObject::getName() const
{
    return mName;
}

void KT_AudioObject::addChild(KT_Tree* node)
{
    KT_Tree::addChild(node);
    if (KT_AudioObject* module = asModule(node))
        module->setInheritedTag(mInheritedTag, true, false);
}

void KT_AudioObject::writeObjectInfo(KT_ObjectInfoRow* rows)
{
    KT_ObjectInfoRow& row = rows[mModuleID];
    std::memset(&row, 0, sizeof(row));
    std::memcpy(row.shortName, mShortName, sizeof(row.shortName));
    copyField(row.displayName, sizeof(row.displayName), getDisplayName());
    row.moduleID = mModuleID;
    row.inheritedTag = mInheritedTag;
    row.alternativeNames = mNameEnd;
}

void KT_AudioObject::writeModSourceNames(KT_ModSourceName* records)
{
    for (int32_t i = 0; i < mNumModSources; ++i)
        getModSourceName(i, &records[mFirstModSource + i]);
}

// ---- simple operations ----------------------------------------------------------------------

void KT_AudioObject::traceProcess(const char* label, KT_ProcessFrame* frame, KT_RenderIO* io) { }

bool KT_AudioObject::hasConstParameters()
{
    return true;
}

void KT_AudioObject::onVisit() { }

void KT_AudioObject::setRevision(int32_t number)
{
    mRevision = number;
    if (KT_AudioObject* child = asModule(mFirstChild))
        child->setRevision(number);
}

int32_t KT_AudioObject::getRevision()
{
    return mRevision;
}

void KT_AudioObject::voiceLayoutChanged() { }

void* KT_AudioObject::getSharedMemoryBlock(int32_t size)
{
    if (mSharedRecord == nullptr)
        mSharedRecord = new KT_SharedMemoryRecord { nullptr, 0, this, 1 };
    if (mSharedRecord->size >= size)
        return mSharedRecord->block;
    if (mSharedRecord->block != nullptr)
        KT_STD::freeTracked(mSharedRecord->block, kSource, 231);
    void* block = KT_STD::allocTracked(size_t(size), 16, kSource, 232);
    if (block != nullptr)
        std::memset(block, 0, size_t(size));
    mSharedRecord->block = block;
    mSharedRecord->size = size;
    KT_STD::debugPrint("size: %d %s", int(size), mName);
    return block;
}

void KT_AudioObject::setSharedMemoryRecord(KT_SharedMemoryRecord* record)
{
    if (record == nullptr)
        return;
    if (mSharedRecord == nullptr) {
        mSharedRecord = record;
        ++record->count;
    } else {
        KT_STD::debugPrint("Duplicate Shared Memory Pointer ERROR in %s", mName);
    }
}

bool KT_AudioObject::hasShortName(const char* text)
{
    if (text == nullptr)
        return false;
    // Same length: the last character may differ (VCF2 names VCF1); a longer text meets the
    // short name's terminator and fails; a shorter one matches as a prefix.
    const size_t length = std::strlen(text);
    const size_t compared
        = length == std::strlen(mShortName) ? length - (length > 0 ? 1 : 0) : length;
    for (size_t k = 0; k < compared; ++k) {
        if (text[k] != mShortName[k])
            return false;
    }
    return true;
}

ParameterInfo* KT_AudioObject::getParameterInfo(int32_t index)
{
    return nullptr;
}

int32_t KT_AudioObject::getValueList(int32_t index, KT_ValueText** list)
{
    return 0;
}

void* KT_AudioObject::getParameterPointer(int32_t index)
{
    return nullptr;
}

float KT_AudioObject::getParameterValue(int32_t index)
{
    void* storage = getParameterPointer(index);
    if (storage == nullptr)
        return 0.f;
    const ParameterInfo* info = getParameterInfo(index);
    const int32_t type = info != nullptr ? info->type : KT_PARAM_CONTINUOUS;
    // Complex storage is a byte block or text, not a number.
    if (KT_isComplexType(type))
        return 0.f;
    // Discrete values and parameter targets are stored as integers.
    if (type == KT_PARAM_DISCRETE || type == KT_PARAM_TARGET)
        return float(*static_cast<const int32_t*>(storage));
    return *static_cast<const float*>(storage);
}

void* KT_AudioObject::getParameterData(int32_t index)
{
    return nullptr;
}

void KT_AudioObject::parameterChanged(int32_t& index, float& value, float& extra) { }

void KT_AudioObject::setParameterComplex(int32_t index, const void* data, int32_t length) { }

void KT_AudioObject::writeParameter(int32_t index, float value, bool notify)
{
    if (mAudioMan == nullptr)
        return;
    const int32_t global = mParameterOffset + index;
    mAudioMan->setParameterValue(global, value, false);
    if (notify)
        mAudioMan->callHost(1, global);
}

float KT_AudioObject::readParameter(int32_t index)
{
    if (mAudioMan == nullptr)
        return 0.f;
    return mAudioMan->getParameterValue(mParameterOffset + index, false);
}

KT_AudioObjectMethod* KT_AudioObject::getScriptMethod(const char* const* parts, int32_t numParts)
{
    return nullptr;
}

bool KT_AudioObject::writeComplexValue(const char* path, float value)
{
    return false;
}

bool KT_AudioObject::readComplexValue(const char* path, float& result)
{
    return false;
}

bool KT_AudioObject::callComplexMethod(
    const char* path, void* argument1, void* argument2, void* argument3)
{
    return false;
}

int32_t KT_AudioObject::getParameterOffset()
{
    return mParameterOffset;
}

int32_t KT_AudioObject::voiceEvent(
    int32_t& voice, int32_t& kind, float& value, float& value2, KT_RenderIO* io)
{
    return 0;
}

KT_ProcessCallback KT_AudioObject::getProcessCallback(KT_RenderIO* context)
{
    return &callModuleProcess;
}

void KT_AudioObject::process(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
}

bool KT_AudioObject::wantsSecondPass()
{
    return false;
}

bool KT_AudioObject::runsWhileIdle()
{
    return true;
}

void KT_AudioObject::reset() { }

int32_t KT_AudioObject::getNumModSources()
{
    return mNumModSources;
}

int32_t KT_AudioObject::getFirstModSource()
{
    return mFirstModSource;
}

void KT_AudioObject::getModSourceName(int32_t index, KT_ModSourceName* record)
{
    if (record == nullptr)
        return;
    copyField(record->name, sizeof(record->name), getDisplayName());
    if (mNumModSources >= 2) {
        // " %d" behind the name, cut where the 24-byte field ends.
        char number[16];
        std::snprintf(number, sizeof(number), " %d", int(index));
        const size_t used = std::strlen(record->name);
        copyField(record->name + used, sizeof(record->name) - used, number);
    }
    record->flags = KT_MODSOURCE_DefaultFlags;
    record->width = 1;
}

void KT_AudioObject::setInheritedTag(int32_t tag, bool children, bool siblings)
{
    mInheritedTag = tag;
    if (children) {
        if (KT_AudioObject* child = asModule(mFirstChild))
            child->setInheritedTag(tag, true, true);
    }
    if (siblings) {
        if (KT_AudioObject* next = asModule(mNextSibling))
            next->setInheritedTag(tag, children, true);
    }
}

int32_t KT_AudioObject::getInheritedTag()
{
    return mInheritedTag;
}

int32_t KT_AudioObject::requestActive(bool on)
{
    const int32_t step = on ? 1 : -1;
    mActiveRequests += step;
    return step;
}

bool KT_AudioObject::isActiveRequested()
{
    if ((mFlags & KT_TYPE_AudioCircuit) != 0) {
        for (KT_Tree* node = mFirstChild; node != nullptr; node = node->mNextSibling) {
            KT_AudioObject* child = asModule(node);
            if (child != nullptr && child->isActiveRequested())
                return true;
        }
    }
    return mActiveRequests != 0;
}

void KT_AudioObject::printDiagnostics()
{
    static constexpr char kDashes[]
        = "--------------------------------------------------------------------";
    static_assert(sizeof(kDashes) == 69, "a line of 68 dashes");
    std::printf("%s\n", kDashes);
    std::printf("DataDiagnostics Object %s:\n", mName);
    std::printf("%s\n\n", kDashes);
}

void KT_AudioObject::setTestValuePointer(float* pointer)
{
    mTestValue = pointer;
}

void KT_AudioObject::printTestValue(const char* label)
{
    if (mTestValue == nullptr)
        std::printf("#TEST# NULL @ %s - (%s)\n", label, mName);
    else if (*mTestValue != 0.f)
        std::printf("#TEST# %f @ %s - (%s)\n", double(*mTestValue), label, mName);
}

void KT_AudioObject::randomizeParameters(float amount)
{
    if (mAudioMan == nullptr)
        return;
    for (int32_t i = 0; i < mNumParameters; ++i) {
        const int32_t global = mAudioMan->findParameterIndex(mModuleID, i);
        if (global < 0)
            continue;
        const ParameterInfo* info = mAudioMan->getParameterInfo(global, false);
        if (info == nullptr || (info->flags & (KT_PF_Hidden | KT_PF_NoKeyStep)) != 0)
            continue;
        const float current = mAudioMan->getParameterValue(global, false);
        float value;
        if (info->type == KT_PARAM_CONTINUOUS) {
            const float r = mAudioMan->nextRandom(info->minValue, info->maxValue);
            value = current + amount * 0.01f * (r - current);
        } else if (info->type == KT_PARAM_DISCRETE) {
            const float d = mAudioMan->nextRandom(0.f, 150.f);
            value = current;
            if (d > 100.f)
                value = info->defaultValue;
            if (amount > d)
                value = std::floor(mAudioMan->nextRandom(info->minValue, info->maxValue) + 0.5f);
        } else {
            continue;
        }
        mAudioMan->setParameterValue(global, value, false);
    }
}

int32_t KT_AudioObject::getCoupledModules(KT_AudioObject*** list)
{
    if (list != nullptr)
        *list = nullptr;
    return 0;
}

// ---- chains ---------------------------------------------------------------------------------

void KT_AudioObject::collectMidiChain(KT_MidiEventChain**& link)
{
    if ((mFlags & KT_FLAG_MidiChain) != 0 && link != nullptr) {
        *link = this;
        mMidiChainNext = nullptr; // the chain ends here until a later member is appended
        link = &mMidiChainNext;
    }
    if (KT_AudioObject* child = asModule(mFirstChild))
        child->collectMidiChain(link);
    if (KT_AudioObject* next = asModule(mNextSibling))
        next->collectMidiChain(link);
}

void KT_AudioObject::collectTriggerChain(KT_AudioObject**& link)
{
    if ((mFlags & KT_FLAG_TriggerChain) != 0 && link != nullptr) {
        *link = this;
        mTriggerChainNext = nullptr;
        link = &mTriggerChainNext;
    }
    if (KT_AudioObject* child = asModule(mFirstChild))
        child->collectTriggerChain(link);
    if (KT_AudioObject* next = asModule(mNextSibling))
        next->collectTriggerChain(link);
}

int32_t KT_AudioObject::runTriggerChain(
    int32_t& voice, int32_t& kind, float& value, float& value2, KT_RenderIO* io)
{
    const int32_t result = voiceEvent(voice, kind, value, value2, io);
    if (mTriggerChainNext != nullptr)
        return mTriggerChainNext->runTriggerChain(voice, kind, value, value2, io);
    return result;
}

// ---- memory ---------------------------------------------------------------------------------

int32_t KT_AudioObject::sumVoiceMemorySize()
{
    const int32_t own = roundUp16(getVoiceMemorySize());
    mVoiceWords = own * mChannelInstances / 4;
    // All channel instances count: assignMemory hands out mVoiceWords words for this module.
    int32_t total = mVoiceWords * 4;
    if (KT_AudioObject* child = asModule(mFirstChild))
        total += child->sumVoiceMemorySize() * mChildVoices;
    if (KT_AudioObject* next = asModule(mNextSibling))
        total += next->sumVoiceMemorySize();
    return total;
}

int32_t KT_AudioObject::sumSharedMemorySize()
{
    const int32_t own = roundUp16(getSharedMemorySize());
    mSharedWords = own / 4;
    int32_t total = own;
    if (KT_AudioObject* child = asModule(mFirstChild))
        total += child->sumSharedMemorySize();
    if (KT_AudioObject* next = asModule(mNextSibling))
        total += next->sumSharedMemorySize();
    return total;
}

void KT_AudioObject::assignMemory(
    uint8_t*& voiceCursor, uint8_t*& sharedCursor, KT_RenderIO* context)
{
    mVoiceMemory = voiceCursor;
    mSharedMemory = sharedCursor;
    voiceCursor += size_t(mVoiceWords) * 4;
    sharedCursor += size_t(mSharedWords) * 4;
    if (KT_AudioObject* child = asModule(mFirstChild)) {
        child->assignMemory(voiceCursor, sharedCursor, context);
        if (mChildVoices > 1) {
            const int32_t chainSize = child->sumVoiceMemorySize();
            child->setVoiceLayout(mChildVoices, chainSize);
            voiceCursor += (size_t(chainSize) * size_t(mChildVoices - 1)) & ~size_t(3);
        }
    }
    if (KT_AudioObject* next = asModule(mNextSibling))
        next->assignMemory(voiceCursor, sharedCursor, context);
    setup(context);
}

void KT_AudioObject::setup(KT_RenderIO* context) { }

void KT_AudioObject::visitAll()
{
    if (KT_AudioObject* child = asModule(mFirstChild))
        child->visitAll();
    if (KT_AudioObject* next = asModule(mNextSibling))
        next->visitAll();
    onVisit();
}

void KT_AudioObject::setVoiceLayout(int32_t count, int32_t strideBytes)
{
    mVoiceStride = strideBytes;
    mVoiceCount = count;
    const size_t bytes = size_t(mVoiceWords > 0 ? mVoiceWords : 0) * 4;
    const size_t step = strideBytes > 0 ? size_t(strideBytes) & ~size_t(3) : 0;
    // A stride shorter than the block would make the copies overlap; the chain's stride is
    // always at least as long as any of its modules' blocks.
    if (mVoiceMemory != nullptr && bytes > 0 && step >= bytes) {
        for (int32_t voice = 1; voice < count; ++voice)
            std::memcpy(mVoiceMemory + size_t(voice) * step, mVoiceMemory, bytes);
    }
    if (KT_AudioObject* child = asModule(mFirstChild))
        child->setVoiceLayout(count, strideBytes);
    if (KT_AudioObject* next = asModule(mNextSibling))
        next->setVoiceLayout(count, strideBytes);
    voiceLayoutChanged();
}

void* KT_AudioObject::getChannelMemory(int32_t instance)
{
    if (mVoiceMemory == nullptr)
        return nullptr;
    const int32_t wordsPerInstance = mChannelInstances > 0 ? mVoiceWords / mChannelInstances : 0;
    return mVoiceMemory + size_t(instance) * size_t(wordsPerInstance) * 4;
}

void* KT_AudioObject::getSharedMemory()
{
    return mSharedMemory;
}

// ---- parameters over the tree ---------------------------------------------------------------

int32_t KT_AudioObject::getNumParameters(bool recursive)
{
    int32_t count = mNumParameters;
    if (recursive) {
        if (KT_AudioObject* child = asModule(mFirstChild))
            count += child->getNumParameters(true);
        if (KT_AudioObject* next = asModule(mNextSibling))
            count += next->getNumParameters(true);
    }
    return count;
}

ParameterInfo* KT_AudioObject::getParameterInfoRecursive(int32_t index)
{
    if (index < 0)
        return nullptr;
    if (index < mNumParameters) {
        ParameterInfo* info = getParameterInfo(index);
        if (info == nullptr) {
            KT_STD::debugPrint("getParameterInfo ( %d ) is NULL in %s", int(index), mName);
            KT_ASSERT_AT(false, "KantilFrame/KT_AudioObject", 610,
                "Object does not return ParameterInfo for declared numer of parameters");
        }
        return info;
    }
    index -= mNumParameters;
    if (KT_AudioObject* child = asModule(mFirstChild)) {
        const int32_t inChildren = child->getNumParameters(true);
        if (index < inChildren)
            return child->getParameterInfoRecursive(index);
        index -= inChildren;
    }
    if (KT_AudioObject* next = asModule(mNextSibling))
        return next->getParameterInfoRecursive(index);
    return nullptr;
}

void KT_AudioObject::copyParameterInfo(int32_t index, ParameterInfo* record)
{
    if (index < 0 || record == nullptr)
        return;
    if (index < mNumParameters) {
        if (const ParameterInfo* info = getParameterInfo(index))
            *record = *info;
        record->moduleID = mModuleID;
        record->moduleParamIndex = index;
        return;
    }
    index -= mNumParameters;
    if (KT_AudioObject* child = asModule(mFirstChild)) {
        const int32_t inChildren = child->getNumParameters(true);
        if (index < inChildren) {
            child->copyParameterInfo(index, record);
            return;
        }
        index -= inChildren;
    }
    if (KT_AudioObject* next = asModule(mNextSibling))
        next->copyParameterInfo(index, record);
}

void* KT_AudioObject::getParameterPointerRecursive(int32_t index)
{
    if (index < 0)
        return nullptr;
    if (index < mNumParameters)
        return getParameterPointer(index);
    index -= mNumParameters;
    if (KT_AudioObject* child = asModule(mFirstChild)) {
        const int32_t inChildren = child->getNumParameters(true);
        if (index < inChildren)
            return child->getParameterPointerRecursive(index);
        index -= inChildren;
    }
    if (KT_AudioObject* next = asModule(mNextSibling))
        return next->getParameterPointerRecursive(index);
    return nullptr;
}

void KT_AudioObject::setParameterOffset(int32_t offset)
{
    mParameterOffset = offset;
}

// ---- tags, resets, activity -----------------------------------------------------------------

int32_t KT_AudioObject::getTag()
{
    return mTag;
}

void KT_AudioObject::setTag(int32_t tag)
{
    mTag = tag;
}

void KT_AudioObject::resetAll()
{
    if (KT_AudioObject* child = asModule(mFirstChild)) {
        if (isOutputInUse(0))
            child->resetAll();
    }
    if (KT_AudioObject* next = asModule(mNextSibling))
        next->resetAll();
    reset();
}

void KT_AudioObject::randomizeAll(float amount)
{
    if (KT_AudioObject* child = asModule(mFirstChild))
        child->randomizeAll(amount);
    if (KT_AudioObject* next = asModule(mNextSibling))
        next->randomizeAll(amount);
    randomizeParameters(amount);
}

int32_t KT_AudioObject::getID()
{
    return mModuleID;
}

bool KT_AudioObject::isOutputInUse(int32_t moduleID)
{
    if ((mFlags & KT_FLAG_AlwaysActive) != 0)
        return true;
    if (KT_AudioObject* parent = asModule(mParent)) {
        if (!parent->isOutputInUse(mModuleID))
            return false;
    }
    if ((mFlags & KT_TYPE_AudioMixer) == 0)
        return true;

    const KT_RenderIO* io = mAudioMan != nullptr ? mAudioMan->getIORecord() : nullptr;
    for (int32_t i = 0; i < mNumModBuffers; ++i) {
        const int32_t buffer = mFirstModBuffer + i;
        KT_ASSERT_AT(buffer > 0, "KantilFrame/KT_AudioObject", 721, "ModBuffer > 0");
        // Without a render record no usage mask is known yet.
        if (io == nullptr)
            continue;
        // The two masks carry 23 bits each; a buffer beyond them cannot be shown unused.
        if (buffer > 46)
            return true;
        const uint32_t mask = floatBits(buffer <= 23 ? io->mModUsage1 : io->mModUsage2);
        const int32_t bit = buffer <= 23 ? buffer - 1 : buffer - 24;
        if (((mask >> bit) & 1u) != 0)
            return true;
    }
    return false;
}

void KT_AudioObject::setAlwaysActive(bool on)
{
    if (on)
        mFlags |= KT_FLAG_AlwaysActive;
    else
        mFlags &= ~int32_t(KT_FLAG_AlwaysActive);
}

void KT_AudioObject::receiveInterCom(const char* subject, const char* body) { }

// ---- channels -------------------------------------------------------------------------------

int32_t KT_AudioObject::getNumChannels()
{
    return mNumChannels;
}

void KT_AudioObject::setChannelRouting(int32_t input, int32_t output)
{
    mInputChannel = input;
    mOutputChannel = output;
}

int32_t KT_AudioObject::getInputChannel()
{
    return mInputChannel;
}

int32_t KT_AudioObject::getOutputChannel()
{
    return mOutputChannel;
}

void KT_AudioObject::setSideChainBuffer(int32_t index, float* buffer)
{
    KT_STD::debugPrint("ALERT! KT_AudioObject::setSideChainBuffer called on side chain agnostic "
                       "module %s SideChain: %d\n",
        mName, int(index));
}

bool KT_AudioObject::resetComplexParameter(int32_t index)
{
    return false;
}

// ---- look-ups -------------------------------------------------------------------------------

KT_AudioObject* KT_AudioObject::findByID(int32_t id)
{
    for (KT_AudioObject* node = this; node != nullptr; node = asModule(node->mNextSibling)) {
        if (node->mModuleID == id)
            return node;
        if (KT_AudioObject* child = asModule(node->mFirstChild)) {
            if (KT_AudioObject* found = child->findByID(id))
                return found;
        }
    }
    return nullptr;
}

KT_AudioObject* KT_AudioObject::findByFullName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (KT_AudioObject* node = this; node != nullptr; node = asModule(node->mNextSibling)) {
        if (std::strcmp(node->mName, name) == 0)
            return node;
        if (KT_AudioObject* child = asModule(node->mFirstChild)) {
            if (KT_AudioObject* found = child->findByFullName(name))
                return found;
        }
    }
    return nullptr;
}

const char* KT_AudioObject::getDisplayName() const
{
    const char* colon = std::strchr(mName, ':');
    if (colon == nullptr)
        return mName;
    const char* display = colon + 1;
    if (*display == ' ')
        ++display;
    return display;
}

uint8_t* KT_AudioObject::voiceBytes(int32_t voice) const
{
    if (mVoiceMemory == nullptr || voice < 0)
        return nullptr;
    if (voice == 0)
        return mVoiceMemory;
    if (mVoiceStride <= 0 || voice >= mVoiceCount)
        return nullptr;
    const size_t stride = size_t(mVoiceStride) & ~size_t(3);
    return mVoiceMemory + size_t(voice) * stride;
}
