#pragma once
/**
 * Modal message boxes drawn inside the editor.
 *
 * A box object carries its texts and its button configuration; the view manager queues boxes
 * (`KT_MessageBoxes::showModal`) and shows one at a time from its tick. `init` has the view
 * manager make (or find) the blocker pane "ModalMessageBlockerPane", which covers the editor,
 * parses the configuration's layout script into it (the controls are the program's own, never
 * written with the skin), finds the named controls and fills their texts. `show` centres the box
 * pane in the blocker pane and shows the configured buttons and labels; the buttons send the
 * view commands 'mmCC' (confirm), 'mmAC' (abort) and 'mmDC' (disagree), which the view manager
 * answers with the box's handler followed by `close` (`KT_MessageBoxes::answer`). A box
 * that cannot bind its controls is deleted unshown; a closed box is deleted by the next tick.
 *
 * Thread contract: UI thread only.
 */
#include <cstdint>
#include <functional>
#include <string>

class KT_ViewControl;
class KT_ViewMan;

/** What the view manager asks of a box, in order of use: init, show, the handlers, close. */
class KT_View_IModalMessageBox {
public:
    virtual ~KT_View_IModalMessageBox() = default;
    virtual const char* getTitle() const = 0;
    virtual const char* getMessage() const = 0;
    virtual const char* getConfirmText() const = 0;
    virtual const char* getAbortText() const = 0;
    virtual const char* getDisagreeText() const = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    /** Builds and binds the box's controls; false when one is missing (the box is deleted). */
    virtual bool init() = 0;
    virtual void onConfirmButtonClicked() = 0;
    virtual void onAbortButtonClicked() = 0;
    virtual void onDisagreeButtonClicked() = 0;
    /** Hides the box and marks it closed. */
    virtual void close() = 0;
    virtual const char* getLayoutScript() const = 0;
    virtual bool isClosed() const = 0;
    /** Whether the box has an abort button (Escape answers with it). */
    virtual bool hasAbortButton() const = 0;
    /** Whether the box has fields of its own that take the keyboard while it is shown. */
    virtual bool takesTyping() const { return false; }
    /** A key with its typed text (UTF-8, may be null) while `takesTyping`; true when taken. */
    virtual bool handleKey(int32_t keyCode, uint32_t modifiers, const char* text) { return false; }
};

/** A box's buttons and its built-in layout. */
struct KT_ModalBoxConfiguration {
    bool hasAbort;
    bool hasDisagree;
    /** The layout script text; its box pane names "*placeholder*" as its parent. */
    const char* (*layout)();
};

/** One, two and three buttons (confirm; abort and confirm; abort, disagree and confirm). */
extern const KT_ModalBoxConfiguration kModalOneButton;
extern const KT_ModalBoxConfiguration kModalTwoButtons;
extern const KT_ModalBoxConfiguration kModalThreeButtons;
/** The save dialog: Cancel and OK under four labelled field areas (`KT_View_SavePresetBox`). */
extern const KT_ModalBoxConfiguration kModalSavePreset;

class KT_View_BaseModalMessageBox : public KT_View_IModalMessageBox {
public:
    /** The names the layouts give their controls. */
    static constexpr const char* kBlockerPane = "ModalMessageBlockerPane";
    static constexpr const char* kBoxPane = "ModalMessageBoxPane";
    static constexpr const char* kAbortButton = "ModalMessageAbortButton";
    static constexpr const char* kConfirmButton = "ModalMessageConfirmButton";
    static constexpr const char* kDisagreeButton = "ModalMessageDisagreeButton";
    static constexpr const char* kAbortLabel = "ModalMessageAbortLabel";
    static constexpr const char* kConfirmLabel = "ModalMessageConfirmLabel";
    static constexpr const char* kDisagreeLabel = "ModalMessageDisagreeLabel";
    static constexpr const char* kHeadlineLabel = "ModalMessageHeadlineLabel";
    static constexpr const char* kMessageLabel = "ModalMessageMessageLabel";
    /** The save dialog's field areas: name, author, description, usage. */
    static constexpr const char* kFieldAreas[4] = { "SavePresetNameArea", "SavePresetAuthorArea",
        "SavePresetDescriptionArea", "SavePresetUsageArea" };
    /** The button commands. */
    static constexpr uint32_t kConfirmCommand = 0x6D6D4343u; // 'mmCC'
    static constexpr uint32_t kAbortCommand = 0x6D6D4143u; // 'mmAC'
    static constexpr uint32_t kDisagreeCommand = 0x6D6D4443u; // 'mmDC'

    KT_View_BaseModalMessageBox(const char* title, const char* message, const char* confirmText,
        const KT_ModalBoxConfiguration& configuration, KT_ViewMan* viewMan);

    const char* getTitle() const override { return mTitle.c_str(); }
    const char* getMessage() const override { return mMessage.c_str(); }
    const char* getConfirmText() const override { return mConfirmText.c_str(); }
    const char* getAbortText() const override { return "Cancel"; }
    const char* getDisagreeText() const override { return "No"; }
    void show() override;
    void hide() override;
    bool init() override;
    void onAbortButtonClicked() override { mClosed = true; }
    void close() override;
    const char* getLayoutScript() const override { return mConfiguration.layout(); }
    bool isClosed() const override { return mClosed; }
    bool hasAbortButton() const override { return mConfiguration.hasAbort; }

    /** The bound controls (null before `init` or when missing). */
    KT_ViewControl* blockerPane() const { return mBlockerPane; }
    KT_ViewControl* boxPane() const { return mBoxPane; }
    KT_ViewControl* confirmButton() const { return mConfirmButton; }
    KT_ViewControl* abortButton() const { return mAbortButton; }
    KT_ViewControl* disagreeButton() const { return mDisagreeButton; }
    KT_ViewControl* headlineLabel() const { return mHeadlineLabel; }
    KT_ViewControl* messageLabel() const { return mMessageLabel; }

protected:
    const KT_ModalBoxConfiguration& mConfiguration;
    std::string mTitle;
    std::string mMessage;
    std::string mConfirmText;
    KT_ViewMan* mViewMan;
    bool mClosed = false;

private:
    /** The control of that name below the root; logs and answers null when there is none. */
    KT_ViewControl* bind(const char* name);
    /** Sets the text of the control that `bind` found. */
    static void setLabel(KT_ViewControl* label, const char* text);

    KT_ViewControl* mBlockerPane = nullptr;
    KT_ViewControl* mBoxPane = nullptr;
    KT_ViewControl* mAbortButton = nullptr;
    KT_ViewControl* mConfirmButton = nullptr;
    KT_ViewControl* mDisagreeButton = nullptr;
    KT_ViewControl* mAbortLabel = nullptr;
    KT_ViewControl* mConfirmLabel = nullptr;
    KT_ViewControl* mDisagreeLabel = nullptr;
    KT_ViewControl* mHeadlineLabel = nullptr;
    KT_ViewControl* mMessageLabel = nullptr;
};

/** One button, "OK": a title and a message. */
class KT_View_SimpleMessageBox : public KT_View_BaseModalMessageBox {
public:
    KT_View_SimpleMessageBox(KT_ViewMan* viewMan, const char* title, const char* message);
    void onConfirmButtonClicked() override;
    void onAbortButtonClicked() override;
    void onDisagreeButtonClicked() override;
};

/** The notice that the base latency went back to its default. */
class KT_View_BaseLatencyEmergencyMessageBox : public KT_View_SimpleMessageBox {
public:
    static constexpr const char* kTitle = "Base Latency Reset";
    static constexpr const char* kMessage
        = "'Base Latency' was reset to the default setting of '16 samples' due to your host "
          "sending irregular buffer sizes.\n\nFor more information refer to the manual section "
          "Configuration > Audio > Base Latency\n";
    explicit KT_View_BaseLatencyEmergencyMessageBox(KT_ViewMan* viewMan);
};

/**
 * A question with three answers (two without a disagree text), answered asynchronously: the box
 * stays open while the editor keeps running, and the answer goes to `onAnswer` once: 1 for confirm,
 * 2 for disagree, 0 for abort (and for a box closed without an answer, or deleted unshown).
 */
class KT_View_QuestionBox : public KT_View_BaseModalMessageBox {
public:
    KT_View_QuestionBox(KT_ViewMan* viewMan, const char* title, const char* message,
        const char* confirmText, const char* disagreeText, const char* abortText,
        std::function<void(int32_t)> onAnswer);
    ~KT_View_QuestionBox() override;
    const char* getAbortText() const override { return mAbortText.c_str(); }
    const char* getDisagreeText() const override { return mDisagreeText.c_str(); }
    void onConfirmButtonClicked() override { answer(1); }
    void onAbortButtonClicked() override { answer(0); }
    void onDisagreeButtonClicked() override { answer(2); }

private:
    void answer(int32_t value);

    std::string mDisagreeText;
    std::string mAbortText;
    std::function<void(int32_t)> mOnAnswer;
};
