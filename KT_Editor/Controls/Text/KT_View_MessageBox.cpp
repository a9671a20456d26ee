// The modal message boxes: their three built-in layouts, the binding of their named controls,
// showing and hiding, and the simple, base-latency and question boxes.

#include "KT_Editor/Controls/Text/KT_View_MessageBox.h"

#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/Controls/Panes/KT_View_Pane.h"
#include "KT_Editor/ViewMan/KT_MessageBoxes.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KantilFrame/Base/KT_STD.h"

#include <cstdio>
#include <string>

namespace {

constexpr uint32_t kBoxAllLayers = 0xFFFFFFFFu;

/** The lines of one layout script, written as the skin reader reads them. */
class BoxLayoutWriter {
public:
    /** A control with every colour and graphic slot "none" but those `colours` names ("slot:
     *  colour" pairs, slots 0 to 4). */
    BoxLayoutWriter& control(const char* type, const char* name, const char* parent, float x,
        float y, float w, float h, const char* layerMask,
        std::initializer_list<std::pair<int, const char*>> colours)
    {
        char line[320];
        std::snprintf(line, sizeof line,
            "\nCONTROL type='%s' name='%s' bounds='%.2f %.2f %.2f %.2f' parent='%s' "
            "layerMask='%s'",
            type, name, double(x), double(y), double(w), double(h), parent, layerMask);
        mText += line;
        mCurrent = name;
        for (int slot = 0; slot < 5; ++slot) {
            const char* colour = "none";
            for (const auto& [s, c] : colours)
                if (s == slot)
                    colour = c;
            property("colours", slot, colour);
        }
        for (int slot = 0; slot < 4; ++slot)
            property("graphics", slot, "none");
        return *this;
    }
    BoxLayoutWriter& property(const char* name, int id, const char* value)
    {
        char line[320];
        std::snprintf(line, sizeof line, "\nPROPERTY control='%s' name='%s' id='%d' value='%s'",
            mCurrent.c_str(), name, id, value);
        mText += line;
        return *this;
    }
    /** A pane's first layer, "Layer 1", with rounded corners. */
    BoxLayoutWriter& paneLook()
    {
        return property("layer", 0, "Layer 1").property("Radius", 0, "12");
    }
    /** A button's label: parentLabel and clickThrough, its text replaced by the box. */
    BoxLayoutWriter& buttonLabel(const char* name, const char* button, float x, float y, float w,
        float h, const char* colour, const char* fontSize, const char* text)
    {
        control("Label", name, button, x, y, w, h, "ffffffff", { { 1, colour } });
        if (fontSize != nullptr)
            property("FontSize", 0, fontSize);
        return property("labeltext", 0, text)
            .property("parentLabel", 0, "yes")
            .property("clickThrough", 0, "yes");
    }
    const std::string& text() const { return mText; }

private:
    std::string mText;
    std::string mCurrent;
};

using Box = KT_View_BaseModalMessageBox;

const char* boxOneButtonLayout()
{
    static const std::string text = [] {
        BoxLayoutWriter w;
        w.control("Pane", Box::kBoxPane, KT_SkinLoader::kPlaceholder, 168, 98, 290, 220, "1",
             { { 0, "grey40" } })
            .paneLook();
        w.control("Pane", "Pane 5891", Box::kBoxPane, 0, 0, 290, 34, "1", { { 0, "orange" } })
            .paneLook();
        w.control(
             "Label", Box::kHeadlineLabel, Box::kBoxPane, 10, 2, 270, 30, "1", { { 1, "white" } })
            .property("FontSize", 0, "18")
            .property("labeltext", 0, "headline");
        w.control(
             "Label", Box::kMessageLabel, Box::kBoxPane, 15, 52, 265, 124, "1", { { 1, "white" } })
            .property("FontSize", 0, "12")
            .property("FontAlignment", 0, "0")
            .property("FontVAlignment", 0, "0")
            .property("fitTextToRect", 0, "yes")
            .property("labeltext", 0, "this is an important message");
        w.control("Button On-Off", Box::kConfirmButton, Box::kBoxPane, 75, 180, 140, 30, "1",
             { { 1, "greyA0" } })
            .property("ActionID", 1, "6D6D4343");
        w.buttonLabel(
            Box::kConfirmLabel, Box::kConfirmButton, 22, 5, 96, 20, "trans white", "14", "OK");
        return w.text();
    }();
    return text.c_str();
}

const char* boxTwoButtonLayout()
{
    static const std::string text = [] {
        BoxLayoutWriter w;
        w.control("Pane", Box::kBoxPane, KT_SkinLoader::kPlaceholder, 96, 77, 290, 220, "1",
             { { 0, "grey40" } })
            .paneLook();
        w.control("Pane", "Pane 5891", Box::kBoxPane, 0, 0, 290, 40, "1", { { 0, "orange" } })
            .paneLook();
        w.control(
             "Label", Box::kHeadlineLabel, Box::kBoxPane, 10, 5, 270, 30, "1", { { 1, "white" } })
            .property("FontSize", 0, "18")
            .property("labeltext", 0, "headline");
        w.control(
             "Label", Box::kMessageLabel, Box::kBoxPane, 15, 51, 260, 110, "1", { { 1, "orange" } })
            .property("FontSize", 0, "12")
            .property("FontAlignment", 0, "0")
            .property("FontVAlignment", 0, "0")
            .property("labeltext", 0, "this is an important message");
        w.control("Button On-Off", Box::kAbortButton, Box::kBoxPane, 10, 180, 160, 30, "1",
             { { 1, "orange" } })
            .property("ActionID", 1, "6D6D4143");
        w.buttonLabel(Box::kAbortLabel, Box::kAbortButton, 5, 5, 150, 20, "orange", "14", "Cancel");
        w.control("Button On-Off", Box::kConfirmButton, Box::kBoxPane, 180, 180, 100, 30, "1",
             { { 1, "greyA0" } })
            .property("ActionID", 1, "6D6D4343");
        w.buttonLabel(
            Box::kConfirmLabel, Box::kConfirmButton, 2, 5, 96, 20, "trans white", "14", "Yes");
        return w.text();
    }();
    return text.c_str();
}

const char* boxThreeButtonLayout()
{
    static const std::string text = [] {
        BoxLayoutWriter w;
        w.control("Pane", Box::kBoxPane, KT_SkinLoader::kPlaceholder, 342, 153, 298, 226, "1",
             { { 0, "defaultBackground" }, { 1, "defaultBorder" } })
            .paneLook();
        w.control("Label", Box::kHeadlineLabel, Box::kBoxPane, 10, 7, 277, 26, "1",
             { { 1, "defaultText" } })
            .property("labeltext", 0, "headline");
        w.control("Label", Box::kMessageLabel, Box::kBoxPane, 10, 46, 277, 98, "1",
             { { 1, "defaultText" } })
            .property("fitTextToRect", 0, "yes")
            .property("labeltext", 0, "this is an important message");
        const struct {
            const char* button;
            const char* label;
            float x, y, w, h;
            float lx, ly, lw, lh;
            const char* command;
            const char* text;
        } buttons[] = {
            { Box::kAbortButton, Box::kAbortLabel, 19, 164, 86, 40, 6, 7, 74, 25, "6D6D4143",
                "Abort" },
            { Box::kDisagreeButton, Box::kDisagreeLabel, 115, 164, 78, 41, 4, 6, 70, 28, "6D6D4443",
                "No" },
            { Box::kConfirmButton, Box::kConfirmLabel, 202, 163, 82, 42, 4, 5, 76, 33, "6D6D4343",
                "Yes" },
        };
        for (const auto& b : buttons) {
            w.control("Button On-Off", b.button, Box::kBoxPane, b.x, b.y, b.w, b.h, "1",
                 { { 0, "defaultBackground" }, { 1, "defaultBorder" } })
                .property("ActionID", 1, b.command);
            w.buttonLabel(
                b.label, b.button, b.lx, b.ly, b.lw, b.lh, "defaultText", nullptr, b.text);
        }
        return w.text();
    }();
    return text.c_str();
}

const char* boxSavePresetLayout()
{
    static const std::string text = [] {
        BoxLayoutWriter w;
        w.control("Pane", Box::kBoxPane, KT_SkinLoader::kPlaceholder, 130, 30, 380, 400, "1",
             { { 0, "grey40" } })
            .paneLook();
        w.control("Pane", "Pane 5892", Box::kBoxPane, 0, 0, 380, 34, "1", { { 0, "orange" } })
            .paneLook();
        w.control(
             "Label", Box::kHeadlineLabel, Box::kBoxPane, 10, 2, 360, 30, "1", { { 1, "white" } })
            .property("FontSize", 0, "18")
            .property("labeltext", 0, "headline");
        const char* captions[4]
            = { "Enter Presetname", "Author", "Description - What is it? What does it sound like?",
                  "Usage - How to use and/or play it. What does MIDI do?" };
        const char* captionNames[4] = { "SavePresetNameCaption", "SavePresetAuthorCaption",
            "SavePresetDescriptionCaption", "SavePresetUsageCaption" };
        // The description and the usage hold several lines: three show at once.
        const float fieldHeights[4] = { 22.f, 22.f, 52.f, 52.f };
        float y = 44.f;
        for (int i = 0; i < 4; ++i) {
            w.control(
                 "Label", captionNames[i], Box::kBoxPane, 15, y, 350, 16, "1", { { 1, "white" } })
                .property("FontSize", 0, "11")
                .property("FontAlignment", 0, "0")
                .property("labeltext", 0, captions[i]);
            w.control("Pane", Box::kFieldAreas[i], Box::kBoxPane, 15, y + 18.f, 350,
                fieldHeights[i], "1", {});
            y += 26.f + fieldHeights[i];
        }
        w.control(
             "Label", Box::kMessageLabel, Box::kBoxPane, 15, 298, 350, 34, "1", { { 1, "orange" } })
            .property("FontSize", 0, "11")
            .property("FontAlignment", 0, "0")
            .property("FontVAlignment", 0, "0")
            .property("labeltext", 0, "message");
        w.control("Button On-Off", Box::kAbortButton, Box::kBoxPane, 15, 350, 160, 34, "1",
             { { 1, "orange" } })
            .property("ActionID", 1, "6D6D4143");
        w.buttonLabel(Box::kAbortLabel, Box::kAbortButton, 5, 7, 150, 20, "orange", "14", "Cancel");
        w.control("Button On-Off", Box::kConfirmButton, Box::kBoxPane, 205, 350, 160, 34, "1",
             { { 1, "greyA0" } })
            .property("ActionID", 1, "6D6D4343");
        w.buttonLabel(
            Box::kConfirmLabel, Box::kConfirmButton, 5, 7, 150, 20, "trans white", "14", "OK");
        return w.text();
    }();
    return text.c_str();
}

void boxShow(KT_ViewControl* control)
{
    if (control != nullptr)
        control->setLayerVisible(true, kBoxAllLayers, false);
}

} // namespace

const KT_ModalBoxConfiguration kModalOneButton { false, false, &boxOneButtonLayout };
const KT_ModalBoxConfiguration kModalTwoButtons { true, false, &boxTwoButtonLayout };
const KT_ModalBoxConfiguration kModalThreeButtons { true, true, &boxThreeButtonLayout };
const KT_ModalBoxConfiguration kModalSavePreset { true, false, &boxSavePresetLayout };

// ---- the base box -------------------------------------------------------------------------------

KT_View_BaseModalMessageBox::KT_View_BaseModalMessageBox(const char* title, const char* message,
    const char* confirmText, const KT_ModalBoxConfiguration& configuration, KT_ViewMan* viewMan)
    : mConfiguration(configuration)
    , mTitle(title != nullptr ? title : "")
    , mMessage(message != nullptr ? message : "")
    , mConfirmText(confirmText != nullptr ? confirmText : "")
    , mViewMan(viewMan)
{
}

KT_ViewControl* KT_View_BaseModalMessageBox::bind(const char* name)
{
    KT_ViewControl* root = mViewMan != nullptr ? mViewMan->getRootControl() : nullptr;
    KT_ViewControl* control = root != nullptr ? findControlByName(root, name) : nullptr;
    if (control == nullptr)
        KT_STD::debugPrint("Error! KT_View_BaseModalMessageBox::init can't find %s", name);
    return control;
}

void KT_View_BaseModalMessageBox::setLabel(KT_ViewControl* label, const char* text)
{
    if (label != nullptr)
        label->setText(text);
}

bool KT_View_BaseModalMessageBox::init()
{
    if (mViewMan == nullptr)
        return false;
    bool result = true;
    mViewMan->messageBoxes().createOverlayPane();
    mBlockerPane = bind(kBlockerPane);
    if (mBlockerPane != nullptr) {
        // The previous box's controls go before this box's script brings its own.
        mViewMan->messageBoxes().removeModalBoxPane();
        mViewMan->messageBoxes().ensureDefaultColours();
        mViewMan->skin().parseScriptText(getLayoutScript(), 0, kBlockerPane);
    } else {
        result = false;
    }
    mBoxPane = bind(kBoxPane);
    result = result && mBoxPane != nullptr;
    if (mConfiguration.hasAbort) {
        mAbortButton = bind(kAbortButton);
        mAbortLabel = bind(kAbortLabel);
        setLabel(mAbortLabel, getAbortText());
        result = result && mAbortButton != nullptr && mAbortLabel != nullptr;
    }
    mConfirmButton = bind(kConfirmButton);
    result = result && mConfirmButton != nullptr;
    if (mConfiguration.hasDisagree) {
        mDisagreeButton = bind(kDisagreeButton);
        mDisagreeLabel = bind(kDisagreeLabel);
        setLabel(mDisagreeLabel, getDisagreeText());
        result = result && mDisagreeButton != nullptr && mDisagreeLabel != nullptr;
    }
    mConfirmLabel = bind(kConfirmLabel);
    setLabel(mConfirmLabel, getConfirmText());
    mHeadlineLabel = bind(kHeadlineLabel);
    setLabel(mHeadlineLabel, getTitle());
    mMessageLabel = bind(kMessageLabel);
    if (mMessageLabel == nullptr)
        return false;
    setLabel(mMessageLabel, getMessage());
    return result && mConfirmLabel != nullptr && mHeadlineLabel != nullptr;
}

void KT_View_BaseModalMessageBox::show()
{
    if (mBlockerPane == nullptr || mBoxPane == nullptr)
        return;
    const KT_Rect& blocker = mBlockerPane->getBounds();
    const KT_Rect& box = mBoxPane->getBounds();
    mBoxPane->moveTo({ blocker.x + float(int((blocker.w - box.w) / 2.f)),
        blocker.y + float(int((blocker.h - box.h) / 2.f)) });
    // The blocker is shown on purpose (it hides on any cascade), its controls with it.
    if (auto* pane = dynamic_cast<KT_View_Pane*>(mBlockerPane))
        pane->selectVisibleLayer(true, kBoxAllLayers);
    else
        boxShow(mBlockerPane);
    for (KT_ViewControl* control :
        { mBoxPane, mConfirmButton, mConfirmLabel, mHeadlineLabel, mMessageLabel })
        boxShow(control);
    // Only the configured buttons show; a layout may hold others.
    const struct {
        bool configured;
        const char* button;
    } optional[] = { { mConfiguration.hasAbort, kAbortButton },
        { mConfiguration.hasDisagree, kDisagreeButton } };
    for (const auto& o : optional) {
        KT_ViewControl* button = findControlByName(mBoxPane, o.button);
        if (button != nullptr)
            button->setLayerVisible(o.configured, kBoxAllLayers, false);
    }
    if (mBlockerPane->getPriority() > 0 && mViewMan != nullptr) {
        // Raised again: the box is drawn above every other priority control of its rank.
        mViewMan->unregisterPriorityControl(mBlockerPane);
        mViewMan->registerPriorityControl(mBlockerPane, true, 0);
    }
    mBlockerPane->redrawSelf();
}

void KT_View_BaseModalMessageBox::hide()
{
    if (mBlockerPane == nullptr)
        return;
    mBlockerPane->setLayerVisible(false, kBoxAllLayers, false);
    if (mBlockerPane->getPriority() > 0 && mViewMan != nullptr)
        mViewMan->unregisterPriorityControl(mBlockerPane);
}

void KT_View_BaseModalMessageBox::close()
{
    hide();
    mClosed = true;
}

// ---- the boxes ----------------------------------------------------------------------------------

KT_View_SimpleMessageBox::KT_View_SimpleMessageBox(
    KT_ViewMan* viewMan, const char* title, const char* message)
    : KT_View_BaseModalMessageBox(title, message, "OK", kModalOneButton, viewMan)
{
}

void KT_View_SimpleMessageBox::onConfirmButtonClicked()
{
    mClosed = true;
    KT_STD::debugPrint("onConfirmButtonClicked");
}

void KT_View_SimpleMessageBox::onAbortButtonClicked()
{
    mClosed = true;
    KT_STD::debugPrint("onAbortButtonClicked");
}

void KT_View_SimpleMessageBox::onDisagreeButtonClicked()
{
    KT_STD::debugPrint("onDisagreeButtonClicked");
}

KT_View_BaseLatencyEmergencyMessageBox::KT_View_BaseLatencyEmergencyMessageBox(KT_ViewMan* viewMan)
    : KT_View_SimpleMessageBox(viewMan, kTitle, kMessage)
{
}

KT_View_QuestionBox::KT_View_QuestionBox(KT_ViewMan* viewMan, const char* title,
    const char* message, const char* confirmText, const char* disagreeText, const char* abortText,
    std::function<void(int32_t)> onAnswer)
    // Without a disagree text the question has two answers: no empty middle button.
    : KT_View_BaseModalMessageBox(title, message, confirmText,
        disagreeText != nullptr && disagreeText[0] != '\0' ? kModalThreeButtons : kModalTwoButtons,
        viewMan)
    , mDisagreeText(disagreeText != nullptr ? disagreeText : "")
    , mAbortText(abortText != nullptr ? abortText : "")
    , mOnAnswer(std::move(onAnswer))
{
}

KT_View_QuestionBox::~KT_View_QuestionBox()
{
    // A box that goes without an answer (closed otherwise, refused, or the editor closing)
    // answers "cancel", so that the caller always hears back once.
    answer(0);
}

void KT_View_QuestionBox::answer(int32_t value)
{
    mClosed = true;
    if (!mOnAnswer)
        return;
    std::function<void(int32_t)> onAnswer = std::move(mOnAnswer);
    mOnAnswer = nullptr;
    onAnswer(value);
}
