// The editor's side of InterCom: messages written into the audio side's InterCom object, and
// the poll that takes the audio side's queued messages and hands them to the view manager, to
// classes of the editor's objects or to named controls.

#include "KT_Editor/Interface/KT_View_Interface.h"

#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_InterCom.h"
#include "KantilFrame/Objects/KT_InterComSource.h"
#include "KantilFrame/Objects/KT_Object.h"
#include "KantilFrame/Parameters/KT_PresetText.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

namespace {

/** The object message of an InterCom delivery (6). */
constexpr int32_t kInterComMessage = KT_MSG_InterCom;

/** Most messages one poll takes when the queue's meter gives no sensible maximum. */
constexpr int32_t kMaxQueuedMessages = 1024;

const char* textOrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

/** Bytes a text parameter holds, terminator included: its maximum, within `limit`. */
int32_t textRoom(const ParameterInfo& record, int32_t limit)
{
    if (!(record.maxValue >= 1.f) || record.maxValue >= float(limit))
        return limit;
    return int32_t(record.maxValue);
}

} // namespace

class KT_ViewManInterComTarget::Sender : public KT_Object, public KT_InterComSource {
public:
    const char* getCurrentSubject() const override { return subject; }
    const char* getCurrentBody() const override { return body; }
    const char* subject = nullptr;
    const char* body = nullptr;
};

KT_ViewManInterComTarget::KT_ViewManInterComTarget(KT_ViewMan* viewMan)
    : mViewMan(viewMan)
    , mSender(std::make_unique<Sender>())
{
}

KT_ViewManInterComTarget::~KT_ViewManInterComTarget() = default;

void KT_ViewManInterComTarget::receiveCom(const char* subject, const char* body)
{
    if (mViewMan != nullptr)
        mViewMan->receiveCom(subject, body);
}

void KT_ViewManInterComTarget::broadcastCom(int32_t mask, const char* subject, const char* body)
{
    KT_ObjectHost* host = mViewMan != nullptr ? mViewMan->getObjectHost() : nullptr;
    if (host == nullptr) {
        KT_STD::debugPrint("InterCom broadcast 0x%x '%s': the editor has no object host",
            unsigned(mask), textOrEmpty(subject));
        return;
    }
    // The sender is known to no host, so every object of the classes receives the message.
    mSender->subject = subject;
    mSender->body = body;
    host->broadcast(mSender.get(), mask, kInterComMessage, 0, nullptr);
    mSender->subject = nullptr;
    mSender->body = nullptr;
}

bool KT_ViewManInterComTarget::sendComToObject(
    const char* name, const char* subject, const char* body)
{
    KT_ViewControl* root = mViewMan != nullptr ? mViewMan->getRootControl() : nullptr;
    // The lookup refuses names of fewer than 3 characters (by an assertion).
    if (root == nullptr || name == nullptr || std::strlen(name) < 3)
        return false;
    KT_ViewControl* control = findControlByName(root, name);
    if (control == nullptr)
        return false;
    control->receiveCom(subject, body);
    return true;
}

KT_InterComTarget* KT_View_Interface::getInterComTarget() const
{
    if (mInterComTarget != nullptr)
        return mInterComTarget;
    return mViewMan != nullptr ? mViewManTarget.get() : nullptr;
}

void KT_View_Interface::attachViewManTarget()
{
    if (mViewMan == nullptr) {
        mViewManTarget.reset();
        return;
    }
    if (mViewManTarget == nullptr || mViewManTarget->getViewMan() != mViewMan)
        mViewManTarget = std::make_unique<KT_ViewManInterComTarget>(mViewMan);
}

void KT_View_Interface::sendInterComMessage(
    const char* addressees, const char* subject, const char* body)
{
    addressees = textOrEmpty(addressees);
    subject = textOrEmpty(subject);
    body = textOrEmpty(body);
    if (std::strlen(subject) > kInterComNameLength) {
        KT_STD::debugPrint("this subject string will explode in your face (32 chars max). will "
                           "return instead.. it's for your own good. trust me.");
        return;
    }
    if (std::strlen(addressees) > kInterComNameLength) {
        KT_STD::debugPrint("this addressee string will explode in your face (32 chars max). will "
                           "return instead.. it's for your own good. trust me.");
        return;
    }
    const ParameterInfo* record = findParameter("iCom", "iMSG");
    if (record == nullptr) {
        KT_STD::debugPrint("CAN'T FIND iCom:iMSG");
        return;
    }
    // A cut message would reach its addressees with half a body: it is refused whole.
    const int32_t room = textRoom(*record, kInterComMessageBytes);
    char text[kInterComMessageBytes];
    const int32_t needed
        = formatInterComAddress(text, int32_t(sizeof(text)), addressees, subject, body);
    if (needed >= room) {
        KT_STD::debugPrint("InterCom message '%s' to '%s' refused: %d bytes do not fit %d", subject,
            addressees, needed + 1, room);
        return;
    }
    setParameterFromEditor(record->ParamID, text);
}

void KT_View_Interface::pollInterComMessages()
{
    std::vector<std::string> messages;
    {
        // The audio side queues under this lock; it is held only while the queue is copied, so
        // a handler may send (and the audio side answer) without waiting for this poll.
        std::lock_guard<std::mutex> lock(KT_InterComObject::getMutex());
        // The search by module and name costs more than the rest of an idle tick's poll: it is
        // made again only when the row found last no longer carries the name.
        const ParameterInfo* queued
            = mInterComQueueIndex >= 0 ? getParameterInfo(mInterComQueueIndex, false) : nullptr;
        if (queued == nullptr || queued->moduleID != mInterComQueueModule
            || !KT_PresetText::matchesShortName(
                queued->shortName, sizeof(queued->shortName), queued->reserved2 != 0, "MSGqd")) {
            queued = findParameter("iCom", "MSGqd");
            mInterComQueueIndex = queued != nullptr ? queued->ParamID : -1;
            mInterComQueueModule = queued != nullptr ? queued->moduleID : -1;
        }
        if (queued == nullptr) {
            // Every tick polls: an instance without InterCom says so once.
            if (!mInterComMissingLogged)
                KT_STD::debugPrint("can't find InterCom message queue parameter");
            mInterComMissingLogged = true;
            return;
        }
        const void* value = getParameterValuePointer(queued->ParamID);
        if (value == nullptr) {
            KT_STD::debugPrint("can't get InterCom message queue value");
            return;
        }
        const float count = *static_cast<const float*>(value);
        // The queue never holds more than its meter's maximum.
        const int32_t most = queued->maxValue >= 1.f && queued->maxValue < float(kMaxQueuedMessages)
            ? int32_t(queued->maxValue)
            : kMaxQueuedMessages;
        const int32_t n = std::clamp(wholeOf(count), 0, most);
        if (n != 0)
            KT_STD::debugPrint("%d messages Queued (%f)", n, double(count));
        const ParameterInfo* next = n != 0 ? findParameter("iCom", "iMSGt") : nullptr;
        for (int32_t i = 0; i < n; ++i) {
            if (next == nullptr) {
                KT_STD::debugPrint("CAN'T FIND iCom:iMSG");
                break;
            }
            const auto* text = static_cast<const char*>(getParameterValuePointer(next->ParamID));
            if (text == nullptr)
                break;
            messages.emplace_back(
                text, strnlen(text, size_t(textRoom(*next, kInterComMessageBytes))));
        }
    }
    for (const std::string& text : messages)
        dispatchInterComMessage(text);
}

void KT_View_Interface::dispatchInterComMessage(const std::string& text)
{
    KT_InterComAddress address;
    std::vector<char> body(size_t(kInterComMessageBytes), '\0');
    const int32_t count = parseInterComAddress(
        address, body.data(), kInterComMessageBytes, text.c_str(), int32_t(text.size()));
    KT_CurrentMessageScope current(mInterComSubject, mInterComBody, address.subject, body.data());

    KT_InterComTarget* target = getInterComTarget();
    if (target == nullptr) {
        KT_STD::debugPrint(
            "InterCom message '%s' drained: no editor to receive it", address.subject);
        return;
    }
    bool handled[InterCom_MAX_ADDRESSES] {};
    int32_t mask = 0;
    bool toViewMan = false;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t bit = KT_interComClassBit(address.addressees[i]);
        if (bit == 0)
            continue;
        mask |= bit;
        handled[i] = true;
        toViewMan = toViewMan || std::strcmp(address.addressees[i], "ViewMan") == 0;
    }
    // A handler's exception ends this message only: the others were already taken from the
    // queue.
    try {
        if (mask != 0) {
            if (toViewMan)
                target->receiveCom(mInterComSubject, mInterComBody);
            else
                target->broadcastCom(mask, mInterComSubject, mInterComBody);
        }
        for (int32_t i = 0; i < count; ++i)
            if (!handled[i] && address.addressees[i][0] != '\0')
                target->sendComToObject(address.addressees[i], mInterComSubject, mInterComBody);
    } catch (const std::exception& e) {
        KT_STD::debugPrint("InterCom message '%s' failed: %s", address.subject, e.what());
    } catch (const char* message) {
        KT_STD::debugPrint("InterCom message '%s' failed: %s", address.subject, message);
    }
}
