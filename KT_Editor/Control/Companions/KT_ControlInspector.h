#pragma once
/**
 * `KT_ControlInspector`: the edit-mode inspector of one control, apart from the control itself.
 * The skin's inspector rows ("*i*..." edit fields) are bound to the control's colour and graphic
 * slots, ports, name and properties, and each section is sized to its rows. A skin lays out the
 * first row of each list; the rows a control needs beyond those are cloned from the row before.
 *
 * The control's `updateInspector` hook runs it (a type with inspector rows of its own adds them
 * there); a `KT_ControlInspector` is made on the stack for one call and holds nothing but the
 * control it shows.
 *
 * Thread contract: UI thread only.
 */
#include <cstdint>

class KT_ViewControl;

class KT_ControlInspector {
public:
    /** The height of one inspector row. */
    static constexpr float kRowHeight = 20.f;

    explicit KT_ControlInspector(KT_ViewControl& control)
        : mControl(control)
    {
    }

    /** Fills the skin's inspector rows with the control's colour and graphic slots, ports, name
     *  and properties; missing rows are cloned from the row before. */
    void update();
    /** Sizes one inspector section: the list pane `rows` rows high, the header over it. */
    static void sizeSection(KT_ViewControl* header, KT_ViewControl* pane, int32_t rows);

private:
    KT_ViewControl& mControl;
};
