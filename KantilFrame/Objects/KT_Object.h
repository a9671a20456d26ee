#pragma once
/**
 * Objects and their message hub.
 *
 * Every framework object of the audio side and of the editor derives from `KT_Object`. An object
 * knows one `KT_ObjectHost`, the message hub of its instance or editor, and broadcasts small
 * integer messages to every other registered object whose class flags share a bit with the mask
 * (mask 0 reaches all). Delivery is synchronous, in registration order, never to the sender.
 *
 * Thread contract: no locking. A host and its objects belong to one side of one instance and are
 * used from the thread that owns that side (the audio objects from the thread that builds and
 * renders the instance, the editor objects from the UI thread).
 *
 * The message codes are named in KT_ObjectMessages.h.
 */
#include "KantilFrame/Objects/KT_ObjectMessages.h"

#include <cstdint>

class KT_ObjectHost;

/** Class flags: the low 16 bits name object classes (also used as InterCom addressees). */
enum KT_ObjectClassFlag : int32_t {
    KT_TYPE_AudioMan = 0x1,
    KT_TYPE_AudioObject = 0x2,
    KT_TYPE_AudioCircuit = 0x4,
    KT_TYPE_AudioMetaProcess = 0x8,
    KT_TYPE_AudioModulator = 0x10,
    KT_TYPE_AudioMixer = 0x20,
    KT_TYPE_AudioEffect = 0x40,
    KT_TYPE_AudioProxy = 0x80,
    KT_TYPE_ViewMan = 0x100,
    KT_TYPE_ViewObject = 0x200,
    KT_TYPE_ViewControl = 0x400,
    KT_TYPE_ViewGraphic = 0x800,
    KT_TYPE_ViewColour = 0x1000,
    KT_TYPE_ViewSurface = 0x2000,
    KT_TYPE_ViewFilter = 0x4000,
    KT_TYPE_ViewSceneObject = 0x8000,
};

/** The class name of one class-flag bit ("AudioMan" ... "ViewSceneObject"), or null. */
const char* KT_getClassFlagName(int32_t bit);

class KT_Object {
public:
    KT_Object();
    /** Registers with the host (when not null) with flags 0. */
    explicit KT_Object(KT_ObjectHost* host);
    KT_Object(const KT_Object&) = delete;
    KT_Object& operator=(const KT_Object&) = delete;
    virtual ~KT_Object();

    /** Unregisters from the old host, stores and registers with the new one. */
    virtual void setHost(KT_ObjectHost* host);
    /** Broadcasts through the host (nothing without one). Thread: the side's owning thread. */
    virtual void sendMessage(int32_t mask, int32_t code, int32_t argument, void* pointer);
    /** `KT_MSG_HostClosing`: forgets the host; `KT_MSG_ReplyRequest`: answers the sender.
     *  Others are ignored. */
    virtual void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer);
    virtual const char* getName() const;

    int32_t getFlags() const { return mFlags; }
    KT_ObjectHost* getHost() const { return mHost; }

    int32_t mFlags = 0;
    KT_ObjectHost* mHost = nullptr;
};

class KT_ObjectHost {
public:
    struct Entry {
        KT_Object* object;
        int32_t flags;
    };

    explicit KT_ObjectHost(int32_t capacity);
    KT_ObjectHost(const KT_ObjectHost&) = delete;
    KT_ObjectHost& operator=(const KT_ObjectHost&) = delete;
    virtual ~KT_ObjectHost();

    virtual void add(KT_Object* object);
    virtual void remove(KT_Object* object);
    virtual void broadcast(
        KT_Object* sender, int32_t mask, int32_t code, int32_t argument, void* pointer);

    void setName(const char* name);
    const char* getName() const { return mName; }
    int32_t getNumEntries() const { return mNumEntries; }
    int32_t getCapacity() const { return mCapacity; }
    const Entry& getEntry(int32_t index) const { return mEntries[index]; }

    /** Largest table the host grows to. */
    static constexpr int32_t kMaxCapacity = 100000;

private:
    Entry* mEntries = nullptr;
    int32_t mNumEntries = 0;
    int32_t mCapacity = 0;
    char mName[32] {};
};
