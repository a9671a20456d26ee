#include "KantilFrame/Objects/KT_Object.h"

#include "KantilFrame/Base/KT_STD.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kClassFlagNames[16] = {
    "AudioMan",
    "AudioObject",
    "AudioCircuit",
    "AudioMetaProcess",
    "AudioModulator",
    "AudioMixer",
    "AudioEffect",
    "AudioProxy",
    "ViewMan",
    "ViewObject",
    "ViewControl",
    "ViewGraphic",
    "ViewColour",
    "ViewSurface",
    "ViewFilter",
    "ViewSceneObject",
};

constexpr const char* kHostSource = "KantilFrame/KT_Object";

/** The next capacity of a full table; the same value when the table may not grow any more. */
int32_t grownCapacity(int32_t capacity)
{
    if (capacity < 100)
        return capacity + 10;
    if (capacity < 1000)
        return capacity + 100;
    if (capacity < 10000)
        return capacity + 1000;
    if (capacity < KT_ObjectHost::kMaxCapacity)
        return capacity + 10000;
    return capacity;
}

} // namespace

const char* KT_getClassFlagName(int32_t bit)
{
    for (int i = 0; i < 16; ++i) {
        if (bit == (int32_t(1) << i))
            return kClassFlagNames[i];
    }
    return nullptr;
}

// ---- KT_Object ------------------------------------------------------------------------------

KT_Object::KT_Object() = default;

KT_Object::KT_Object(KT_ObjectHost* host)
    : mHost(host)
{
    if (mHost != nullptr)
        mHost->add(this);
}

KT_Object::~KT_Object()
{
    if (mHost != nullptr)
        mHost->remove(this);
}

void KT_Object::setHost(KT_ObjectHost* host)
{
    if (mHost != nullptr)
        mHost->remove(this);
    mHost = host;
    if (mHost != nullptr)
        mHost->add(this);
}

void KT_Object::sendMessage(int32_t mask, int32_t code, int32_t argument, void* pointer)
{
    if (mHost != nullptr)
        mHost->broadcast(this, mask, code, argument, pointer);
}

void KT_Object::receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    if (code == KT_MSG_HostClosing) {
        // The host is going away: forget it without touching it again.
        mHost = nullptr;
    } else if (code == KT_MSG_ReplyRequest) {
        if (sender != nullptr)
            sender->receiveMessage(this, argument, KT_MSG_ReplyRequest, pointer);
    }
}

const char* KT_Object::getName() const
{
    return "Object";
}

// ---- KT_ObjectHost --------------------------------------------------------------------------

KT_ObjectHost::KT_ObjectHost(int32_t capacity)
    : mCapacity(capacity > 0 ? capacity : 0)
{
    if (mCapacity > 0) {
        mEntries = static_cast<Entry*>(
            KT_STD::allocTracked(sizeof(Entry) * size_t(mCapacity), 16, kHostSource, 40));
        for (int32_t i = 0; i < mCapacity; ++i)
            mEntries[i] = Entry { nullptr, 0 };
    }
    setName("ObjectHost");
}

KT_ObjectHost::~KT_ObjectHost()
{
    // The count is read again after each call: a receiver may still unregister while it is told.
    for (int32_t i = 0; i < mNumEntries; ++i) {
        KT_Object* object = mEntries[i].object;
        object->receiveMessage(nullptr, KT_MSG_HostClosing, 0, this);
        KT_STD::debugPrint("Object still alive while shutting down: %s", object->getName());
    }
    if (mEntries != nullptr)
        KT_STD::freeTracked(mEntries, kHostSource, 121);
    mEntries = nullptr;
}

void KT_ObjectHost::add(KT_Object* object)
{
    if (object == nullptr)
        return;
    if (mNumEntries >= mCapacity - 1) {
        std::printf("Number of Objects exceeded %d. Please increase initial size in KT_Host!\n",
            int(mCapacity));
        const int32_t newCapacity = grownCapacity(mCapacity);
        if (newCapacity == mCapacity) {
            // Past the last growth step the object is refused rather than written past the table.
            KT_STD::debugPrint("ERROR! ObjectHost %s is full (%d objects): %s is not registered",
                mName, int(mNumEntries), object->getName());
            object->mHost = nullptr;
            return;
        }
        Entry* grown = static_cast<Entry*>(
            KT_STD::allocTracked(sizeof(Entry) * size_t(newCapacity), 16, kHostSource, 87));
        for (int32_t i = 0; i < newCapacity; ++i)
            grown[i] = i < mNumEntries ? mEntries[i] : Entry { nullptr, 0 };
        if (mEntries != nullptr)
            KT_STD::freeTracked(mEntries, kHostSource, 90);
        mEntries = grown;
        mCapacity = newCapacity;
    }
    mEntries[mNumEntries] = Entry { object, object->mFlags };
    ++mNumEntries;
}

void KT_ObjectHost::remove(KT_Object* object)
{
    if (object == nullptr)
        return;
    for (int32_t i = 0; i < mNumEntries; ++i) {
        if (mEntries[i].object == object) {
            mEntries[i] = mEntries[mNumEntries - 1];
            mEntries[mNumEntries - 1] = Entry { nullptr, 0 };
            --mNumEntries;
            break;
        }
    }
    object->mHost = nullptr;
}

void KT_ObjectHost::broadcast(
    KT_Object* sender, int32_t mask, int32_t code, int32_t argument, void* pointer)
{
    // The count is read again after every delivery: receivers may register or leave meanwhile.
    for (int32_t i = 0; i < mNumEntries; ++i) {
        const Entry entry = mEntries[i];
        if (mask != 0 && (entry.flags & mask) == 0)
            continue;
        if (entry.object != sender)
            entry.object->receiveMessage(sender, code, argument, pointer);
    }
}

void KT_ObjectHost::setName(const char* name)
{
    std::memset(mName, 0, sizeof(mName));
    if (name != nullptr)
        std::strncpy(mName, name, sizeof(mName) - 1);
}
