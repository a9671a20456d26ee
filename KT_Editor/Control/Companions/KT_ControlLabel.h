#pragma once
/**
 * `KT_ControlLabel`: the name label a control carries, apart from the control itself. A label is
 * a "Label" child of the control: the one `createLabel` made (placed by a placement code), else
 * the first "Label" child a skin gave it. The first bound port names it after its parameter.
 *
 * A `KT_ControlLabel` is made on the stack for one call and holds nothing but the control whose
 * label it serves; the label stays the control's child.
 *
 * Thread contract: UI thread only.
 */
#include <cstdint>

class KT_ViewControl;

class KT_ControlLabel {
public:
    explicit KT_ControlLabel(KT_ViewControl& control)
        : mControl(control)
    {
    }

    /** Makes a "Label" child carrying the control's name, placed by the placement code (0 to
     *  35: horizontal code / 6, vertical code % 6), edit flag set, shown; a label made before is
     *  placed again and answered. Null when the view manager has no "Label" type. */
    KT_ViewControl* createLabel(int32_t placementCode);
    /** The control's name label: the one `createLabel` made, else its first "Label" child. */
    KT_ViewControl* labelControl() const;
    /** The label shows `text` (nothing without a label). */
    void setLabelText(const char* text);
    /** The label's text; empty without a label. */
    const char* getLabelText() const;

private:
    KT_ViewControl& mControl;
};
