// The view manager's one text input: the inline field over a control, the "Enter Text" box,
// committing and aborting, renaming controls in edit mode, and the cleaning of typed text.

#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/Controls/Text/KT_View_MessageBox.h"
#include "KT_Editor/Controls/Text/KT_View_TextField.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_MessageBoxes.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kTextAllLayers = 0xFFFFFFFFu;
/** The field is drawn above the skin's priority controls and the blocker pane. */
constexpr int32_t kTextFieldPriority = 50;
/** The heights of the "Enter Text" box's field: one line, and several. */
constexpr float kTextLineHeight = 20.f;
constexpr float kTextMultiLineHeight = 84.f;

/** The "Enter Text" box: Cancel and OK around a field where the message would be. */
class TextEntryBox : public KT_View_BaseModalMessageBox {
public:
    TextEntryBox(KT_ViewMan* viewMan)
        : KT_View_BaseModalMessageBox("Enter Text", "", "OK", kModalTwoButtons, viewMan)
    {
    }
    void onConfirmButtonClicked() override
    {
        mClosed = true;
        if (mViewMan->getTextField() != nullptr)
            mViewMan->commitTextInput();
    }
    void onAbortButtonClicked() override
    {
        mClosed = true;
        if (mViewMan->getTextField() != nullptr)
            mViewMan->cancelTextInput();
    }
    void onDisagreeButtonClicked() override { }
};

} // namespace

std::string KT_ViewMan::sanitizeInputText(const char* text)
{
    if (text == nullptr || std::strcmp(text, kTextInputPlaceholder) == 0)
        return {};
    std::string clean = text;
    for (char& c : clean)
        if (static_cast<unsigned char>(c) <= 31u)
            c = ' ';
    return clean;
}

bool KT_ViewMan::openTextInput(
    KT_ViewControl* control, int32_t maxLength, char* destination, void* userData, bool multiLine)
{
    if (mTextInputState != 0)
        return false;
    mTextInputState = 1;
    beginTextInput(control, maxLength, destination, userData, multiLine);
    if (mOpenTextInputs == 0)
        mTextInputState = 0;
    return mOpenTextInputs > 0;
}

void KT_ViewMan::beginTextInput(
    KT_ViewControl* control, int32_t maxLength, char* destination, void* userData, bool multiLine)
{
    if (mOpenTextInputs > 0) {
        KT_STD::debugPrint("not starting new text input, because there seems to be one other "
                           "open input window");
        return;
    }
    if (maxLength < 1 || maxLength > kTextInputBufferSize || mRootControl == nullptr) {
        KT_STD::debugPrint(
            "text input refused: length %d (1 to %d)", int(maxLength), int(kTextInputBufferSize));
        return;
    }
    mTextInputControl = control;
    mTextInputMaxLength = maxLength;
    mTextInputDestination = destination;
    mTextInputUserData = userData;
    ++mOpenTextInputs;
    const char* text
        = destination != nullptr && destination[0] != '\0' ? destination : kTextInputPlaceholder;
    // The box comes first (the field lies over its message area), ahead of any queued box.
    auto entry = std::make_unique<TextEntryBox>(this);
    TextEntryBox& shown = *entry;
    std::unique_ptr<KT_View_IModalMessageBox> box = std::move(entry);
    if (mMessageBoxes->showAtOnce(box)) {
        KT_Rect r = shown.messageLabel()->getBounds();
        // Several lines take the message's whole area (five lines of text), one line a row.
        r.h = std::min(r.h, multiLine ? kTextMultiLineHeight : kTextLineHeight);
        openTextField(r, maxLength, text, multiLine);
    } else {
        // Another box is up: the field lies over the asking control instead.
        KT_Rect r = control != nullptr ? control->getBounds() : KT_Rect { 0.f, 0.f, 200.f, 20.f };
        const float least = multiLine ? kTextMultiLineHeight : 12.f;
        openTextField({ r.x, r.y + 1.f, std::max(r.w, 40.f), std::max(r.h - 3.f, least) },
            maxLength, text, multiLine);
    }
}

bool KT_ViewMan::beginInlineTextEdit(
    KT_ViewControl* control, int32_t maxLength, char* destination, void* userData)
{
    if (mInlineEditActive || mOpenTextInputs > 0 || control == nullptr || mRootControl == nullptr)
        return false;
    if (maxLength < 1 || maxLength > kTextInputBufferSize)
        return false;
    mTextInputControl = control;
    mTextInputMaxLength = maxLength;
    mTextInputDestination = destination;
    mTextInputUserData = userData;
    ++mOpenTextInputs;
    mInlineEditActive = true;
    mTextInputState = 1;
    const KT_Rect& r = control->getBounds();
    openTextField({ r.x, r.y + 1.f, std::max(r.w, 24.f), std::max(r.h - 3.f, 10.f) }, maxLength,
        destination != nullptr ? destination : "");
    return true;
}

void KT_ViewMan::openTextField(
    const KT_Rect& area, int32_t maxLength, const char* text, bool multiLine)
{
    auto* field = new KT_View_TextField(this, area, size_t(maxLength - 1));
    field->setMultiLine(multiLine);
    field->editor().setText(text);
    field->setPriority(kTextFieldPriority);
    field->setControlFlags(field->getControlFlags() | kCtlEditorBox);
    mRootControl->addChildControl(field, kTextAllLayers, false);
    field->setLayerVisible(true, kTextAllLayers, false);
    field->setObjectFlags(false, true, false);
    registerPriorityControl(field, true, 0);
    mTextField = field;
    field->redrawSelf();
}

void KT_ViewMan::closeTextField()
{
    KT_View_TextField* field = mTextField;
    if (field == nullptr)
        return;
    mTextField = nullptr;
    field->redrawSelf();
    unregisterPriorityControl(field);
    forgetControls(field, false);
    field->unlink();
    delete field;
}

void KT_ViewMan::closeTextInputs()
{
    closeTextField();
    mTextInputControl = nullptr;
    mTextInputDestination = nullptr;
    mTextInputUserData = nullptr;
    mOpenTextInputs = 0;
    mInlineEditActive = false;
    mTextInputState = 0;
    mRenameTarget = nullptr;
}

void KT_ViewMan::abortTextInput(bool aborted)
{
    std::string typed = mTextField != nullptr ? mTextField->editor().text() : std::string();
    closeTextField();
    mInlineEditActive = false;
    KT_STD::debugPrint("KT_ViewMan::abortTextInput()");
    if (!aborted && mTextInputDestination != nullptr && mTextInputMaxLength > 0) {
        const size_t kept = KT_LineEditor::cutOnCharacter(
            typed.c_str(), typed.size(), size_t(mTextInputMaxLength - 1));
        std::memcpy(mTextInputDestination, typed.data(), kept);
        mTextInputDestination[kept] = '\0';
    }
    if (mRenameTarget != nullptr && !aborted && mTextInputDestination == mRenameBuffer) {
        mRenameTarget->setName(mRenameBuffer);
        mRenameTarget->redrawSelf();
    }
    mRenameTarget = nullptr;
    mTextInputState = 0;
    KT_ViewControl* control = mTextInputControl;
    void* userData = mTextInputUserData;
    mTextInputControl = nullptr;
    mTextInputDestination = nullptr;
    mTextInputUserData = nullptr;
    mTextInputMaxLength = 0;
    mEventRouter->releaseEventGuard();
    if (mOpenTextInputs > 0)
        --mOpenTextInputs;
    // The "Enter Text" box goes with its input.
    KT_View_IModalMessageBox* box = mMessageBoxes->getCurrent();
    if (box != nullptr && !box->isClosed() && std::strcmp(box->getTitle(), "Enter Text") == 0)
        box->close();
    if (control != nullptr)
        control->receiveMessage(this, kMsgTextInputEnded, aborted ? 1 : 0, userData);
    KT_STD::debugPrint("KT_ViewMan::abortTextInput called");
}

void KT_ViewMan::commitTextInput()
{
    if (mTextField == nullptr) {
        KT_STD::debugPrint("commitTextInput: no text field is open");
        return;
    }
    abortTextInput(false);
}

void KT_ViewMan::cancelTextInput()
{
    if (mTextField == nullptr) {
        KT_STD::debugPrint("cancelTextInput: no text field is open");
        return;
    }
    abortTextInput(true);
}

bool KT_ViewMan::wantsKeyboardFocus() const
{
    return mTextField != nullptr
        || (mMessageBoxes->getCurrent() != nullptr && !mMessageBoxes->getCurrent()->isClosed()
            && mMessageBoxes->getCurrent()->takesTyping());
}

bool KT_ViewMan::handleTextKey(int32_t keyCode, uint32_t modifiers, const char* text)
{
    if (mTextField != nullptr) {
        mTextField->typeKey(keyCode, modifiers, text);
        // Every key belongs to the field while it is open.
        return true;
    }
    if (!wantsKeyboardFocus())
        return false;
    mMessageBoxes->getCurrent()->handleKey(keyCode, modifiers, text);
    return true;
}

void KT_ViewMan::handleFocusLost()
{
    if (mTextField != nullptr)
        commitTextInput();
}

void KT_ViewMan::openRenameInput(KT_ViewControl* control)
{
    if (control == nullptr)
        return;
    KT_STD::debugPrint("rename %s", control->getName());
    std::strncpy(mRenameBuffer, control->getName(), sizeof mRenameBuffer - 1);
    mRenameBuffer[sizeof mRenameBuffer - 1] = '\0';
    if (beginInlineTextEdit(control, int32_t(sizeof mRenameBuffer), mRenameBuffer, nullptr))
        mRenameTarget = control;
}
