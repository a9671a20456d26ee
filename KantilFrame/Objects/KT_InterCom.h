#pragma once
/**
 * InterCom: short text messages between the editor and the audio side of one instance.
 *
 * A message is one text: backslash '@', addressees separated by ',', backslash '#', the subject,
 * backslash '+', the body. There is no escaping: the three markers never occur inside names,
 * subject or body, and ',' never inside an addressee name.
 *
 * `KT_InterComObject` ("iCom", made by the audio manager at engage and placed below the parameter
 * manager) carries them through three parameters:
 * - "iMSG" (editor to audio side): writing a message text delivers it at once. Addressees that
 *   are class names ("AudioMan", "AudioMetaProcess", ...) reach every registered object of that
 *   class through object message 6, whose receivers ask the sender (`KT_InterComSource`) for the
 *   subject and body; other addressees are module names, found through the audio manager; the
 *   addressee "Preferences" goes to the receiver the audio preferences install on the audio
 *   manager (`KT_InterComPreferencesReceiver`).
 * - "MSGqd" and "iMSGt" (audio side to editor): `queueMessage` formats a message into a ring of
 *   fixed slots; the editor's poll reads the count from "MSGqd" and fetches the messages one by
 *   one through "iMSGt" (`getParameterData` (1)). A full ring drops its oldest message.
 *
 * Every message stays within its slot: texts are cut at the slot, parsed names at their fields.
 *
 * Thread contract: delivery through "iMSG" runs on the UI thread (through the parameter
 * manager). `queueMessage` runs on any thread but the audio thread and takes the process-wide
 * InterCom mutex; the audio thread uses `queueMessageRealTime`, which only tries the mutex and
 * drops (and logs) the message when the editor's poll holds it. The editor's poll holds the same
 * mutex (`getMutex`) for its whole pass; `getParameterData` (1) takes no lock itself.
 */
#include "KantilFrame/Objects/KT_AudioObject.h"
#include "KantilFrame/Objects/KT_InterComSource.h"

#include <cstdint>
#include <mutex>

class KT_IParameterProvider;
class KT_InterComObject;

/** Most addressees one message carries. */
constexpr int32_t InterCom_MAX_ADDRESSES = 8;
/** Bytes of one addressee name (31 characters and a terminator). */
constexpr int32_t InterCom_ADDRESSEE_LENGTH = 32;
/** Bytes of the subject (31 characters and a terminator). */
constexpr int32_t InterCom_SUBJECT_LENGTH = 32;
/** A message slot must be longer than this. */
constexpr int32_t InterCom_MIN_MESSAGE_LENGTH
    = InterCom_MAX_ADDRESSES * InterCom_ADDRESSEE_LENGTH + InterCom_SUBJECT_LENGTH + 128;
static_assert(InterCom_MIN_MESSAGE_LENGTH == 416);

/** The class names that address every object of a class; a name's position gives its bit.
 *  The last slot is empty. */
extern const char kInterComClassNames[17][32];

/** The class bit of a class name (0x1 "AudioMan" ... 0x8000 "ViewSceneObject"), or 0. */
int32_t KT_interComClassBit(const char* name);

/** Addressee names and subject of one split message. */
struct KT_InterComAddress {
    char addressees[InterCom_MAX_ADDRESSES][InterCom_ADDRESSEE_LENGTH];
    char subject[InterCom_SUBJECT_LENGTH];
};

/**
 * Prints the message text into buffer (maxLength bytes with the terminator), cut to fit.
 * Returns the length the whole text needs (without terminator); a result of maxLength or more
 * means the text was cut. Null texts count as empty. Any thread.
 */
int32_t formatInterComAddress(
    char* buffer, int32_t maxLength, const char* addressees, const char* subject, const char* body);

/**
 * Splits the first `length` characters of text (fewer when a terminator comes first) into
 * addressees, subject and body. Characters before the first marker land in the body. At most
 * InterCom_MAX_ADDRESSES addressees of at most 31 characters, a subject of at most 31 and a body
 * of at most bodyCapacity - 1 characters are kept; the rest of a field, and the addressees after
 * the eighth, are dropped. Every field is terminated. Returns the number of addressees kept.
 * Any thread.
 */
int32_t parseInterComAddress(KT_InterComAddress& address, char* body, int32_t bodyCapacity,
    const char* text, int32_t length);

/**
 * Where messages addressed to "Preferences" go: the product's audio preferences install one on
 * each instance's audio manager (`KT_AudioServices::setPreferencesReceiver`). UI thread, during
 * the delivery.
 */
class KT_InterComPreferencesReceiver {
public:
    /** interCom: the delivering object (to queue answers); provider: the instance's parameters. */
    virtual void receiveCom(const char* subject, const char* body, KT_InterComObject* interCom,
        KT_IParameterProvider* provider)
        = 0;

protected:
    KT_InterComPreferencesReceiver() = default;
    KT_InterComPreferencesReceiver(const KT_InterComPreferencesReceiver&) = default;
    KT_InterComPreferencesReceiver& operator=(const KT_InterComPreferencesReceiver&) = default;
    ~KT_InterComPreferencesReceiver() = default;
};

class KT_InterComObject : public KT_AudioObject, public KT_InterComSource {
public:
    /** Slots and slot size the audio manager gives its InterCom object. */
    static constexpr int32_t kDefaultMaxMessages = 64;
    static constexpr int32_t kDefaultMaxMessageLength = 512;

    /**
     * Class flags 0x108 and three parameters; the ring is allocated zeroed. A slot of 416 bytes
     * or less, or no slot at all, fails an assertion. Engaging thread.
     */
    KT_InterComObject(
        KT_Instance* audioMan, const char* name, int32_t maxMessages, int32_t maxMessageLength);
    /** Frees the ring; the audio manager forgets this object. */
    ~KT_InterComObject() override;

    // ---- KT_InterComSource ------------------------------------------------------------------
    const char* getCurrentSubject() const override { return mCurrentSubject; }
    const char* getCurrentBody() const override { return mCurrentBody; }

    // ---- KT_AudioObject ---------------------------------------------------------------------
    /** Nothing is rendered. */
    int32_t getVoiceMemorySize() override { return 0; }
    int32_t getSharedMemorySize() override { return 0; }
    ParameterInfo* getParameterInfo(int32_t index) override;
    /** "MSGqd" stores in `mNumQueued`; the two text parameters have no storage. */
    void* getParameterPointer(int32_t index) override;
    /**
     * Index 1: the next queued message text, or null when none is queued (the caller holds the
     * InterCom mutex, see `getMutex`). Null for other indices. UI thread.
     */
    void* getParameterData(int32_t index) override;
    /** Index 0: delivers the message text (at most `length` bytes). UI thread. */
    void setParameterComplex(int32_t index, const void* data, int32_t length) override;

    // ---- queue ------------------------------------------------------------------------------
    /**
     * Formats a message into the next ring slot for the editor, dropping the oldest message when
     * the ring is full. Waits for the InterCom mutex: any thread but the audio thread.
     */
    void queueMessage(const char* addressees, const char* subject, const char* body);
    /**
     * `queueMessage` for the audio thread: only tries the mutex; while the editor's poll holds
     * it the message is dropped with a log line. Returns whether it was queued.
     */
    bool queueMessageRealTime(const char* addressees, const char* subject, const char* body);
    /**
     * Copies the next queued message into buffer (cut to capacity) under the InterCom mutex;
     * false when none is queued. For readers that do not run inside the editor's poll. UI thread.
     */
    bool takeNextMessage(char* buffer, int32_t capacity);

    /** The process-wide mutex of every InterCom queue; the editor's poll holds it for its pass. */
    static std::mutex& getMutex();

    /** Messages waiting for the editor. Any thread (a snapshot). */
    int32_t getNumQueued() const;
    int32_t getMaxMessages() const { return mMaxMessages; }
    int32_t getMaxMessageLength() const { return mMaxMessageLength; }

    // ---- fields, in order -------------------------------------------------------------------
    float mNumQueued = 0.f;
    int32_t mReadIndex = 0;
    int32_t mWriteIndex = 0;
    int32_t mMaxMessages = 0;
    int32_t mMaxMessageLength = 0;
    char* mRing = nullptr;
    const char* mCurrentSubject = nullptr;
    const char* mCurrentBody = nullptr;

private:
    /** Formats into the next slot; the caller holds the mutex. */
    void queueLocked(const char* addressees, const char* subject, const char* body);
    char* slot(int32_t index) { return mRing + size_t(index) * size_t(mMaxMessageLength); }
    /** Delivers one split message to its addressees. */
    void deliver(const KT_InterComAddress& address, int32_t numAddressees);

    ParameterInfo mInfos[3];
};
