#pragma once
/**
 * `KT_View_MetaXY`: an XY pad that moves several parameters at once, skin type "MetaXY" (28 x 28,
 * its name label below it, placement code 23).
 *
 * Ports 0..3 "MetaX Value1".."MetaX Value4" follow horizontal travel, ports 4..7 "MetaY
 * Value1".."MetaY Value4" vertical travel (up is positive); each takes a continuous or an XY
 * parameter. The pad keeps no position of its own: a drag moves every bound parameter by the same
 * amount from the value it had at the press, held inside that parameter's own range, so the pad
 * works as a relative meta control over whatever the skin binds to it. The travel per pixel comes
 * from the range of the parameter last bound on an axis (`stepForRange`), times 0.5 and the
 * axis's sensitivity; with shift (fine) a pixel moves a hundredth of the step (at least 0.01).
 * With alt at the press in display mode 0, ports 2 and 4 of both axes move the other way. The
 * wheel moves the Y parameters by one step a notch; a double click sets the defaults (display
 * mode 1: pan centred, width toggled between full and none).
 *
 * Display modes: 0 nothing, 1 a pan-and-width range (two lines and a fill in "DisplayInfoColour"),
 * 2 a grab handle ("MetaXYGrabFeedback", which must be hit to start a drag and fades back in on
 * the timer) with four quadrant indicators, 3 nothing. The graphics "MetaXYBackground" and, while
 * dragging, "MetaXYActiveState" cover the pad.
 *
 * Edit menu: the display mode, "Selection 2 X" / "Selection 2 Y" (the axis's four ports take the
 * first-port parameters of the selected controls, in selection order), and the value formatter
 * each axis writes the info line with (the formatter of port 0 for X, of port 4 for Y).
 *
 * Skin lines: besides the inspector properties, a pad in a display mode other than 0 writes its
 * six settings as "displayMode", "displayLineWidth", "displayPaddingHigh", "displayPaddingSides",
 * "controlSensitivityX" and "controlSensitivityY" lines after its CONTROL line; both spellings of
 * the sensitivities read back.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_ViewControl.h"

#include <cstdint>

class KT_ValueToStringObject;

class KT_View_MetaXY : public KT_ViewControl {
public:
    static constexpr int32_t kPortsPerAxis = 4;
    static constexpr int32_t kFirstYPort = kPortsPerAxis;
    /** Colour slot. */
    enum : int32_t { kDisplayInfoColour = 0 };
    /** Graphic slots. */
    enum : int32_t {
        kBackgroundGraphic = 0,
        kActiveGraphic = 1,
        kGrabGraphic = 2,
        kIndicatorGraphic1 = 3,
    };
    /** Display modes. */
    enum : int32_t { kModeNone = 0, kModePanWidth = 1, kModeGrab = 2, kModeNoneToo = 3 };
    /** Modifier bits of presses and wheel steps. */
    static constexpr uint32_t kFineModifier = 1;
    static constexpr uint32_t kInvertModifier = 8;
    /** The grab diameter without the "MetaXYGrabFeedback" graphic. */
    static constexpr float kDefaultGrabDiameter = 60.f;
    /** Edit-menu commands (index << 16 | group). */
    static constexpr int32_t kGroupOwn = 5;
    static constexpr int32_t kGroupItems = 16;
    static constexpr int32_t kIndexSelectionX = 1;
    static constexpr int32_t kIndexSelectionY = 2;
    static constexpr int32_t kIndexFirstMode = 3;
    static constexpr int32_t kIndexFormatterX = 7;
    static constexpr int32_t kIndexFormatterY = 11;

    KT_CONTROL_TYPE()
    /** The travel step of an axis for a parameter range (X and Y differ for wide ranges). */
    static float stepForRange(float range, bool yAxis);

    /** Named "MetaXY %d" by its id; on the timer. */
    KT_View_MetaXY(KT_ViewMan* viewMan, const KT_Rect& bounds);

    bool isValueControl() const override { return true; }

    // ---- settings --------------------------------------------------------------------------
    int32_t getDisplayMode() const { return mDisplayMode; }
    void setDisplayMode(int32_t mode);
    float getStepX() const { return mStepX; }
    float getStepY() const { return mStepY; }
    float getSensitivityX() const { return mSensitivityX; }
    float getSensitivityY() const { return mSensitivityY; }
    float getLineWidth() const { return mLineWidth; }
    float getGrabAlpha() const { return mGrabAlpha; }
    bool isDragging() const { return mDragging; }
    /** The formatter an axis writes the info line with: port 0's (X) or port 4's (Y). */
    KT_ValueToStringObject* getAxisFormatter(bool yAxis) const;

    // ---- ports -----------------------------------------------------------------------------
    using KT_ViewControl::connectParameterPort;
    /** Binding takes the parameter's range for the port and the axis's step from it. */
    bool connectParameterPort(int32_t index, const ParameterInfo* record) override;
    /** The pad value of port `index`: the parameter's current value through the inverse value
     *  curve; 0 for a free port. */
    float padValue(int32_t index) const;
    /** Posts the value with the axis's formatter (nothing when the axis has none). */
    void updateInfoLine(int32_t portNumber, const void* value) override;

    // ---- input -----------------------------------------------------------------------------
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    void mouseDrag(const KT_Point& point, uint32_t modifiers) override;
    void mouseUp(const KT_Point& point, uint32_t modifiers) override;
    void mouseDoubleClick(const KT_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    void timer() override;

    // ---- menus -----------------------------------------------------------------------------
    bool buildEditMenu(const KT_Point& point, bool show) override;
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    /** Frees the axis's four ports, then binds the first-port parameters of the selected
     *  controls (selection order; the pad itself, controls without ports or without a parameter
     *  on their first port are skipped; past four the rest are ignored). */
    void assignFromSelection(bool yAxis);

    // ---- drawing and script lines --------------------------------------------------------------
    void draw(KT_Context& context) override;
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    void appendControlLines(std::string& out) override;

private:
    bool isYPort(int32_t index) const { return index >= kFirstYPort; }
    /** Writes `value` to port `index` when it differs from the parameter's current value. */
    void writePad(int32_t index, float value);
    /** The drag's offsets applied to the start values. */
    void applyDrag(const KT_Point& point);
    /** Port `index`'s parameter default (or minimum / maximum) as a pad value, written. */
    void setPortTo(int32_t index, float parameterValue);
    /** Settings read from a skin or the inspector, held inside their descriptor ranges. */
    void sanitizeSettings();
    void drawPanWidth(KT_Context& context);
    void drawGrab(KT_Context& context);
    /** Where in its range port `index`'s value sits, as the pan-width display reads it. */
    float panWidthShare(int32_t index, bool widthAxis) const;

    float mStartX[kPortsPerAxis] {};
    float mStartY[kPortsPerAxis] {};
    float mMinX[kPortsPerAxis] { -100.f, -100.f, -100.f, -100.f };
    float mMinY[kPortsPerAxis] { -100.f, -100.f, -100.f, -100.f };
    float mMaxX[kPortsPerAxis] { 100.f, 100.f, 100.f, 100.f };
    float mMaxY[kPortsPerAxis] { 100.f, 100.f, 100.f, 100.f };
    KT_Point mDownPoint {};
    KT_Point mDragPoint {};
    float mStepX = 1.f;
    float mStepY = 1.f;
    float mSensitivityX = 1.f;
    float mSensitivityY = 1.f;
    bool mFineDrag = false;
    bool mInvertOdd = false;
    bool mDragging = false;
    float mGrabAlpha = 0.f;
    int32_t mDisplayMode = kModeNone;
    float mLineWidth = 1.5f;
    float mPaddingSides = 0.f;
    float mPaddingHigh = 0.f;
};
