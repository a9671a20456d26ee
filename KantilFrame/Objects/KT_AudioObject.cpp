// Identity, tree messages and the defaults of the audio object's operations. Parameter access is
// in KT_AudioObjectParameters.cpp, memory and chains for rendering in KT_AudioObjectSetup.cpp.

#include "KantilFrame/Objects/KT_AudioObject.h"

#include "KantilFrame/Base/KT_Relaxed.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_AudioObjectDetail.h"
#include "KantilFrame/Objects/KT_Instance.h"
#include "KantilFrame/Objects/KT_InterComSource.h"
#include "KantilFrame/Objects/KT_RenderIO.h"

#include <cstdio>
#include <cstring>

// The tree-wide operations of the audio object (memory, chains, tags, parameter walks) recurse
// along first children and next siblings through the virtual operations, so an override in a
// module takes part wherever the walk reaches it. Module trees hold hundreds of modules at most.

namespace {

using KT_AudioObjectDetail::asModule;
using KT_AudioObjectDetail::kSource;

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

} // namespace

// ---- construction -------------------------------------------------------------------------------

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
    noteStructureChange();
    mNumChannels = numChannels;
    mNumModSources = numModSources;
    mNumModBuffers = numModBuffers;
}

// ---- tree overrides and messages ----------------------------------------------------------------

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

// ---- simple operations --------------------------------------------------------------------------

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

int32_t KT_AudioObject::getCoupledModules(KT_AudioObject*** list)
{
    if (list != nullptr)
        *list = nullptr;
    return 0;
}

void KT_AudioObject::visitAll()
{
    if (KT_AudioObject* child = asModule(mFirstChild))
        child->visitAll();
    if (KT_AudioObject* next = asModule(mNextSibling))
        next->visitAll();
    onVisit();
}

// ---- tags, resets, activity ---------------------------------------------------------------------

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
        // The render refreshes the masks while a state save asks (atomically, word by word).
        const uint32_t mask
            = floatBits(KT_Relaxed::load(buffer <= 23 ? io->mModUsage1 : io->mModUsage2));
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

// ---- channels -----------------------------------------------------------------------------------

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

// ---- look-ups -----------------------------------------------------------------------------------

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
