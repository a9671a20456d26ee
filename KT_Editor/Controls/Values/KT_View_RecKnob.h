#pragma once
/**
 * `KT_View_Rec_Knob`: a knob that edits one value and records a row of step values, skin type
 * "Rec_Knob" (28 x 28, its name label below it).
 *
 * Ports: 0 "Value" (continuous or XY), 1 "Menu" (a choice whose value's name the knob's label
 * shows; "..." for a value named "none"), 2 "RecParam" (the first of a series of step
 * parameters, continuous or XY) and 3 "RecStep" (the engine's running step counter, a read-only
 * meter parameter).
 *
 * Playing: a drag up raises the value by half the sensitivity per pixel (the sensitivity follows
 * the range: 4 above 190, 2 above 130; below that 1, or for a parameter with the fine-step flag
 * 0.04 below 8, 0.2 below 16, 0.4 below 75); with shift (fine) a pixel moves 0.01. Control +
 * press and a double click set the default. A right click opens the parameter menu of the
 * existing menu code, led by the "Menu" value names when that port is bound.
 *
 * Recording: alt + press (with "RecParam" bound) arms the knob. From the next timer tick on, while
 * the knob is shown, it follows the step counter: each tick the step after the counter's value
 * (wrapping past its maximum to its minimum) receives the value being dragged (starting at 0,
 * held inside the "RecParam" range), written into parameter "RecParam" + recParamOffset x step.
 * A step and value already written are not written again. An index outside the parameter table,
 * or one that names no continuous parameter, writes nothing (logged once per recording). The
 * release ends recording.
 *
 * Look: "Rec_KnobBackground" (display value 1) and the film strip "Rec_KnobForeGround" (the
 * value's share; while recording the recorded value's share) when the skin sets them; otherwise
 * the plain knob's vector face, with a red dot while armed or recording.
 *
 * Property "recParamOffset" (0 to 4096; the edit menu's sub-menu "Rec Param Offset" offers 1 to
 * 16).
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_ValueNames.h"
#include "KT_Editor/Control/KT_ViewControl.h"

#include <array>
#include <cstdint>
#include <vector>

class KT_View_Rec_Knob : public KT_ViewControl {
public:
    enum : int32_t { kValuePort = 0, kMenuPort = 1, kRecParamPort = 2, kRecStepPort = 3 };
    enum : int32_t { kBackgroundGraphic = 0, kForeGroundGraphic = 1 };
    /** Modifier bits of presses. */
    static constexpr uint32_t kFineModifier = 1;
    static constexpr uint32_t kMenuModifier = 2;
    static constexpr uint32_t kResetModifier = 4;
    static constexpr uint32_t kRecordModifier = 8;
    /** Recording states. */
    enum : int32_t { kRecordOff = 0, kRecordArmed = 1, kRecording = 2 };
    /** A value-menu item's command: the value's index in the high 16 bits. */
    static constexpr int32_t kMenuValueCommand = 5;
    /** The edit menu's "Param +n" items. */
    static constexpr int32_t kOffsetCommand = (1 << 16) + 5;
    static constexpr int32_t kMenuOffsets = 16;
    static constexpr int32_t kMaxRecParamOffset = 4096;
    static constexpr int32_t kNameSize = kValueNameSize;
    static constexpr int32_t kMaxNames = 512;

    KT_CONTROL_TYPE()
    /** The drag sensitivity of a range; `fineStepFlag`: the parameter's flag bit 0. */
    static float sensitivityForRange(float range, bool fineStepFlag);

    /** Named "Rec_Knob %d" by its id. It joins the timer chain while recording is armed. */
    KT_View_Rec_Knob(KT_ViewMan* viewMan, const KT_Rect& bounds);
    ~KT_View_Rec_Knob() override;

    bool isValueControl() const override { return true; }
    bool isRound() const override { return true; }

    // ---- values ---------------------------------------------------------------------------
    /** Port 0 keeps its range, default and sensitivity; port 1 its range and name
     *  list. Then the base's. */
    bool connectParameterPort(int32_t index, const ParameterInfo* record) override;
    using KT_ViewControl::connectParameterPort;
    /** Port 0 keeps the value; port 1 too, and the label shows its name. Others: the base's. */
    void setParameterValue(int32_t portNumber, const void* value) override;
    float getKnobValue() const { return mValue; }
    float getDragSensitivity() const { return mDragSensitivity; }
    int32_t getNumMenuNames() const { return int32_t(mMenuValueNames.size()); }
    /** The name of the "Menu" value, null without a list or outside it. */
    const char* getCurrentMenuName() const;
    bool isMenuNameShown() const { return mMenuNameShown; }

    // ---- recording --------------------------------------------------------------------------
    int32_t getRecording() const { return mRecording; }
    int32_t getRecStep() const { return mRecStep; }
    float getRecordedValue() const { return mRecordedValue; }
    int32_t getRecParamOffset() const { return mRecParamOffset; }
    void setRecParamOffset(int32_t offset);
    /** While recording, writes the recorded value into the current step's parameter (once per
     *  step and value). */
    virtual void writeRecordedValue();

    // ---- input, timer, menus, drawing, properties -------------------------------------------
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    void mouseDrag(const KT_Point& point, uint32_t modifiers) override;
    void mouseUp(const KT_Point& point, uint32_t modifiers) override;
    void mouseDoubleClick(const KT_Point& point, uint32_t modifiers) override;
    /** The pointer over the knob: the info line shows its value. */
    bool mouseEnter(const KT_Point& point) override;
    void timer() override;
    /** The "Menu" value names (when port 1 is bound), then the base's parameter items. */
    void buildParameterMenu(int32_t menu) override;
    /** The base's items, a separator and the sub-menu "Rec Param Offset". */
    bool buildEditMenu(const KT_Point& point, bool show) override;
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    void draw(KT_Context& context) override;
    /** The base's; a label child with a name list shows the "Menu" value's name. */
    void addChildControl(KT_ViewControl* child, uint32_t layerMask, bool relative) override;
    /** The base's, then "recParamOffset". */
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;
    /** The base's reading; the offset is then held inside 0 to `kMaxRecParamOffset`. */
    void setProperty(const char* name, int32_t id, const char* value) override;

private:
    /** The label child shows the "Menu" value's name, or "..." for "none". */
    void updateLabelName();
    /** The value's share of its range (the recorded value's while recording), 0 to 1. */
    float displayShare() const;

    float mValueMinimum = 0.f;
    float mValueMaximum = 100.f;
    float mValueDefault = 50.f;
    float mValue = 50.f;
    float mMenuMinimum = 0.f;
    float mMenuMaximum = 16.f;
    float mMenuValue = 0.f;
    KT_ValueNameList mMenuValueNames;
    float mDragStartValue = 0.f;
    float mPressY = 0.f;
    float mDragSensitivity = 1.f;
    bool mFineDrag = false;
    bool mDragging = false;
    bool mMenuNameShown = true;
    float mRecordedValue = 0.f;
    int32_t mRecParamOffset = 0;
    int32_t mRecStep = 0;
    int32_t mRecording = kRecordOff;
    float mLastWrittenValue = 1000.f;
    int32_t mLastWrittenStep = -1;
    /** A write outside the table was logged in this recording. */
    bool mOutsideLogged = false;
    int32_t mPreselectItem = 0;
};
