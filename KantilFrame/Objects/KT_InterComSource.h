#pragma once
/**
 * What a receiver of object message 6 (InterCom delivery) asks of the sender: the subject and
 * the body of the message being delivered. The InterCom object implements it; a module's
 * `receiveMessage` hands both to its `receiveInterCom` when the sender provides them.
 *
 * Thread contract: valid only during the delivery, on the delivering thread.
 */

class KT_InterComSource {
public:
    /** Subject of the message being delivered (null otherwise). */
    virtual const char* getCurrentSubject() const = 0;
    /** Body of the message being delivered (null otherwise). */
    virtual const char* getCurrentBody() const = 0;

protected:
    KT_InterComSource() = default;
    KT_InterComSource(const KT_InterComSource&) = default;
    KT_InterComSource& operator=(const KT_InterComSource&) = default;
    ~KT_InterComSource() = default;
};

/** Makes a message the one being delivered for the scope's life, then restores the one before
 *  (also when a receiver throws). */
class KT_CurrentMessageScope {
public:
    KT_CurrentMessageScope(
        const char*& subject, const char*& body, const char* newSubject, const char* newBody)
        : mSubject(subject)
        , mBody(body)
        , mOldSubject(subject)
        , mOldBody(body)
    {
        mSubject = newSubject;
        mBody = newBody;
    }
    ~KT_CurrentMessageScope()
    {
        mSubject = mOldSubject;
        mBody = mOldBody;
    }
    KT_CurrentMessageScope(const KT_CurrentMessageScope&) = delete;
    KT_CurrentMessageScope& operator=(const KT_CurrentMessageScope&) = delete;

private:
    const char*& mSubject;
    const char*& mBody;
    const char* mOldSubject;
    const char* mOldBody;
};
