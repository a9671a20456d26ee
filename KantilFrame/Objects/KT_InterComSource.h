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
