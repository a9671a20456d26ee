// What the editor tells the user inside its window: the queue of modal message boxes with their
// blocker pane, and the message pane of an editor that cannot be built.

#include "KT_Editor/ViewMan/KT_MessageBoxes.h"

#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/Controls/Text/KT_View_Label.h"
#include "KT_Editor/Controls/Text/KT_View_MessageBox.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KantilFrame/Base/KT_STD.h"

#include <string>

namespace {

constexpr uint32_t kMsgAllLayers = 0xFFFFFFFFu;
/** The blocker pane is drawn above the skin's priority controls. */
constexpr int32_t kMsgBlockerPriority = 40;
/** The message pane's size and its line texts' size. */
constexpr float kMsgPaneWidth = 600.f;
constexpr float kMsgPaneHeight = 400.f;
constexpr float kMsgFontSize = 20.f;
constexpr const char* kMsgSupportLine
    = "Please contact support at https://zarn.example.org/support";

/** The message pane: three lines on a plain pane, placed into the editor's top control. */
constexpr const char* kMsgPaneScript
    = "\nCONTROL type='Pane' name='MsgPane' bounds='0.00 0.00 600.00 400.00' "
      "parent='*placeholder*' layerMask='ffffffff'"
      "\nPROPERTY control='MsgPane' name='colours' id='0' value='defaultBackground'"
      "\nPROPERTY control='MsgPane' name='colours' id='1' value='defaultBorder'"
      "\nPROPERTY control='MsgPane' name='colours' id='2' value='none'"
      "\nPROPERTY control='MsgPane' name='colours' id='3' value='none'"
      "\nPROPERTY control='MsgPane' name='layer' id='0' value='Layer 1'"
      "\nCONTROL type='Label' name='Message3' bounds='0.00 0.00 600.00 100.00' parent='MsgPane' "
      "layerMask='ffffffff'"
      "\nCONTROL type='Label' name='Message' bounds='0.00 100.00 600.00 100.00' parent='MsgPane' "
      "layerMask='ffffffff'"
      "\nCONTROL type='Label' name='Message2' bounds='0.00 200.00 600.00 100.00' "
      "parent='MsgPane' layerMask='ffffffff'";

void msgSetLine(KT_ViewControl* root, const char* name, const char* text)
{
    KT_ViewControl* control = findControlByName(root, name);
    if (control == nullptr)
        return;
    control->setText(text);
    if (auto* font = dynamic_cast<KT_FontControl*>(control))
        font->setFontSize(kMsgFontSize);
    control->redrawSelf();
}

} // namespace

KT_MessageBoxes::KT_MessageBoxes(KT_ViewMan& owner)
    : mOwner(owner)
{
}

KT_MessageBoxes::~KT_MessageBoxes() = default;

// ---- the queue ----------------------------------------------------------------------------------

void KT_MessageBoxes::showModal(std::unique_ptr<KT_View_IModalMessageBox> box)
{
    if (box != nullptr)
        mQueue.push_back(std::move(box));
}

void KT_MessageBoxes::showBox(const char* title, const char* text)
{
    const std::string heading = title != nullptr ? title : "";
    const std::string body = text != nullptr ? text : "";
    mLastMessage = heading.empty() ? body : heading + ": " + body;
    KT_STD::debugPrint("%s", mLastMessage.c_str());
    showModal(std::make_unique<KT_View_SimpleMessageBox>(&mOwner, heading.c_str(), body.c_str()));
}

void KT_MessageBoxes::reportBaseLatencyEmergency()
{
    mOwner.setPreference("AudioPrefs", "BaseLatencyBuffer16", "YES", 0, 3, true);
    showModal(std::make_unique<KT_View_BaseLatencyEmergencyMessageBox>(&mOwner));
}

bool KT_MessageBoxes::showAtOnce(std::unique_ptr<KT_View_IModalMessageBox>& box)
{
    if (mCurrent != nullptr || box == nullptr || !box->init())
        return false;
    box->show();
    mCurrent = std::move(box);
    return true;
}

void KT_MessageBoxes::clear()
{
    mQueue.clear();
    mCurrent.reset();
    mMessagePane = nullptr;
}

void KT_MessageBoxes::tick()
{
    if (mCurrent != nullptr) {
        if (!mCurrent->isClosed())
            return;
        mCurrent.reset();
    }
    // One box a tick at most: a refused box is deleted and the next one waits for the next tick.
    if (mQueue.empty() || mOwner.getRootControl() == nullptr)
        return;
    std::unique_ptr<KT_View_IModalMessageBox> box = std::move(mQueue.front());
    mQueue.pop_front();
    if (!box->init()) {
        KT_STD::debugPrint("message box '%s' refused: its layout lacks a control", box->getTitle());
        return;
    }
    box->show();
    mCurrent = std::move(box);
}

bool KT_MessageBoxes::answer(uint32_t code)
{
    KT_View_IModalMessageBox* box = mCurrent.get();
    if (box == nullptr || box->isClosed())
        return false;
    switch (code) {
    case KT_View_BaseModalMessageBox::kConfirmCommand:
        box->onConfirmButtonClicked();
        break;
    case KT_View_BaseModalMessageBox::kAbortCommand:
        box->onAbortButtonClicked();
        break;
    case KT_View_BaseModalMessageBox::kDisagreeCommand:
        box->onDisagreeButtonClicked();
        break;
    default:
        return false;
    }
    box->close();
    return true;
}

// ---- the panes ----------------------------------------------------------------------------------

KT_ViewControl* KT_MessageBoxes::createOverlayPane()
{
    KT_ViewControl* root = mOwner.getRootControl();
    if (root == nullptr)
        return nullptr;
    if (KT_ViewControl* pane = findControlByName(root, KT_View_BaseModalMessageBox::kBlockerPane))
        return pane;
    const KT_ViewControl* first = mOwner.getRootPane() != nullptr ? mOwner.getRootPane() : root;
    KT_ViewControl* pane = mOwner.createControl("Pane", &first->getBounds());
    if (pane == nullptr)
        return nullptr;
    if (pane->getNumColourSlots() > 0)
        pane->setColour(mOwner.findColour("trans black"), 0);
    for (int32_t n = 1; n < pane->getNumColourSlots(); ++n)
        pane->setColour(nullptr, n);
    pane->setEditFlag(false);
    pane->setProperty("hideOnInit", 0, "YES");
    pane->setPriority(kMsgBlockerPriority);
    pane->setControlFlags(pane->getControlFlags() | kCtlEditorBox);
    pane->setName(KT_View_BaseModalMessageBox::kBlockerPane);
    root->addChildControl(pane, kMsgAllLayers, false);
    pane->setLayerVisible(false, kMsgAllLayers, false);
    // The program's own control: the skin writers leave it out, edit mode cannot select it.
    pane->setObjectFlags(false, true, false);
    root->redrawSelf();
    return pane;
}

void KT_MessageBoxes::removeModalBoxPane()
{
    KT_ViewControl* root = mOwner.getRootControl();
    KT_ViewControl* blocker = root != nullptr
        ? findControlByName(root, KT_View_BaseModalMessageBox::kBlockerPane)
        : nullptr;
    KT_ViewControl* old = blocker != nullptr
        ? findControlByName(
            firstControlFrom(blocker->getFirstChild()), KT_View_BaseModalMessageBox::kBoxPane)
        : nullptr;
    if (old == nullptr)
        return;
    old->redrawSelf();
    mOwner.forgetControls(old);
    mOwner.unregisterPriorityControl(old);
    old->unlink();
    delete old;
    mOwner.rebuildTimerChain();
}

void KT_MessageBoxes::ensureDefaultColours()
{
    const struct {
        const char* name;
        uint32_t rgba;
    } colours[] = { { "defaultBackground", 0xC0C0C0FFu }, { "defaultBorder", 0x000000FFu },
        { "defaultText", 0x000000FFu } };
    for (const auto& c : colours)
        if (mOwner.findColour(c.name) == nullptr)
            mOwner.addColour(new KT_NamedColour(&mOwner, c.name, c.rgba));
}

void KT_MessageBoxes::showMessage(const char* text)
{
    mLastMessage = text != nullptr ? text : "";
    KT_STD::debugPrint("%s", mLastMessage.c_str());
}

void KT_MessageBoxes::showMessage(const char* text, bool centre)
{
    mLastMessage = text != nullptr ? text : "unspecified error";
    KT_STD::debugPrint("%s", mLastMessage.c_str());
    KT_ViewControl* root = mOwner.getRootControl();
    if (root == nullptr)
        return;
    // A second message replaces the first pane.
    if (KT_ViewControl* old = findControlByName(root, "MsgPane")) {
        old->redrawSelf();
        mOwner.forgetControls(old);
        mMessagePane = nullptr;
        old->unlink();
        delete old;
        mOwner.rebuildTimerChain();
    }
    ensureDefaultColours();
    // Beside the root pane, like the editor's tools: the skin's size and its writers never see
    // it.
    mOwner.skin().parseScriptText(kMsgPaneScript, 0, root->getName());
    msgSetLine(root, "Message", mLastMessage.c_str());
    msgSetLine(root, "Message2", kMsgSupportLine);
    msgSetLine(root, "Message3", mOwner.getProductName().c_str());
    KT_ViewControl* pane = findControlByName(root, "MsgPane");
    if (pane != nullptr && centre) {
        const KT_Rect& r = root->getBounds();
        pane->moveBy(float(int((r.w - kMsgPaneWidth) / 2.f)),
            float(int((r.h - kMsgPaneHeight) / 2.f)), false);
    }
    mMessagePane = findControlByName(root, "Message3");
}
