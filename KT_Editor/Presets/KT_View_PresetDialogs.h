#pragma once
/**
 * The "Save Preset" box: the name and the author on one line each, the description and the usage
 * on several lines, with Cancel and OK, drawn inside the editor from its own layout script like
 * the message boxes.
 *
 * Tab and shift+Tab move between the fields, a click focuses one, Escape cancels. Return confirms,
 * except in the description and the usage, where it starts a new line (Ctrl+Return confirms from
 * any field). Confirming checks the name first: a name holding '/', '\', ".." or a control
 * character is refused with a box that says why, after which the dialog comes back with the
 * texts as they were typed. Otherwise the author (cleaned, at most 127 bytes), description and
 * usage (at most 511 bytes each, all cut on a character boundary) go to the patch's three meta
 * parameters ("PCore" "MetaA" and its two successors), the author is remembered, and a non-empty
 * name is saved through the preset host (`KT_ViewPresetHost::savePreset`) for the selected
 * module ("Presets" when none is selected), by that module's preset list
 * (`ModulePresetList::savePreset`). A file that exists is asked about in the box "Preset exists":
 * "Backup + Save" (1) and "Overwrite" (2) run the save again with that answer, "Cancel" (0)
 * leaves everything as it was.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Controls/Text/KT_View_MessageBox.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class KT_View_TextField;

class KT_View_SavePresetBox : public KT_View_BaseModalMessageBox {
public:
    enum Field : int32_t { kName = 0, kAuthor = 1, kDescription = 2, kUsage = 3, kFieldCount = 4 };
    /** The most bytes each field holds. */
    static constexpr size_t kFieldBytes[kFieldCount] = { 255, 127, 511, 511 };
    /** The longest preset name the dialog opens with. */
    static constexpr size_t kOpeningNameBytes = 63;
    static constexpr const char* kTitle = "Save Preset";
    static constexpr const char* kRefusedTitle = "Saving preset failed";

    /** The texts of the four fields. */
    using Texts = std::array<std::string, kFieldCount>;

    /** A box for `module` showing `texts` (each cut to its field's bytes). */
    KT_View_SavePresetBox(KT_ViewMan* viewMan, std::string module, const Texts& texts);

    bool init() override;
    void show() override;
    void onConfirmButtonClicked() override;
    void onAbortButtonClicked() override;
    void onDisagreeButtonClicked() override { }
    bool takesTyping() const override { return !mClosed; }
    /** Tab moves the focus (shift: back), Return confirms (a new line in a multi-line field,
     *  where Ctrl+Return confirms), Escape cancels, the rest goes to the focused field. */
    bool handleKey(int32_t keyCode, uint32_t modifiers, const char* text) override;

    /** The field's text now (the opening text before the box is shown). */
    std::string getText(int32_t field) const;
    KT_View_TextField* getField(int32_t field) const { return mFields[size_t(field)]; }
    int32_t getFocus() const { return mFocus; }
    void setFocus(int32_t field);
    const std::string& getModule() const { return mModule; }

    /** Why a typed preset name cannot be used ("it holds '/'", ...), or null when it can. */
    static const char* whyNameRefused(const std::string& name);
    /** Whether a field holds several lines (the description and the usage). */
    static bool isMultiLineField(int32_t field) { return field == kDescription || field == kUsage; }

private:
    /** The text a one-line field shows for an opening text: line ends and other control
     *  characters as blanks. */
    static std::string oneLine(const std::string& text);
    /** The text a field shows for an opening text: a multi-line field keeps the lines (each
     *  line end as one line feed), a one-line field shows `oneLine`. */
    static std::string shownText(int32_t field, const std::string& text);

    std::string mModule;
    /** The opening texts, and how their fields showed them: a field left as shown gives its
     *  opening text back, line ends and all. */
    Texts mOpening;
    Texts mShown;
    std::array<KT_ViewControl*, kFieldCount> mAreas {};
    std::array<KT_View_TextField*, kFieldCount> mFields {};
    int32_t mFocus = kName;
};
