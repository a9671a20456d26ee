#pragma once
/**
 * `KT_View_Slider` (skin type "Slider", 24 x 103) and `KT_View_FaderBox` (skin type
 * "FaderBox16", 161 x 103): the linear slider and the box of sixteen faders of a step display.
 *
 * Slider. Port 0 "Slider Value" takes a continuous, XY or discrete parameter; port 1 "Feedback"
 * a meter, polled on the timer and drawn as the value bar (or, with "feedbackIsValue", used as
 * the value). Vertical by default (minimum at the bottom); "order" = "upsideDown" puts the
 * maximum at the bottom (left). Insets (0..16 each) shrink the travel area inside the bounds.
 * - A press on a vertical slider, or on the handle graphic of a horizontal one, drags relatively
 *   (scaled by `getDragScale`); a horizontal press beside the handle with a range above 3, or any
 *   press on a discrete parameter, sets the whole number under the mouse. A slider with more than
 *   100 pixels per unit sets the value under the mouse in steps of 0.01 instead. Shift drags
 *   0.01 per pixel from the value at the press.
 * - Control + press and a double click set the default; "wantRTZ" returns to it on release and
 *   turns the wheel off. A wheel notch moves 1, or 0.01 on a range up to 1 (always with shift).
 * - A parameter whose minimum equals its maximum draws at the start and takes no value.
 * - The slider drives the shown layer of up to eight layered containers ("clientpane"): the
 *   value's share of the range picks the layer among those all of them have.
 *
 * Fader box. Port 0 "Hilite Step" is a meter whose whole value modulo 16 highlights one fader
 * (negative: none); ports 1..16 "Value 1" .. "Value 16" each take a continuous or XY parameter.
 * A press or drag sets the fader under the mouse to the mouse position; the 1-unit gaps between
 * faders hit nothing.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_ViewControl.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class KT_ViewMan;

/**
 * The slider's link to up to eight layered containers (panes, racks, composite views). The
 * clients are not owned; one that goes away (message 34) is let go by the owner.
 */
class LayerSelectionExtension {
public:
    static constexpr int32_t kNumClients = 8;
    /** Layers a client can have. */
    static constexpr int32_t kMaxLayers = 32;
    static constexpr int32_t kAttachCommand = 16;

    /** index 1..7 while slot 0 is taken: into that slot, the layer count unchanged, false.
     *  Null: every slot cleared, true. A client already held: let go (detach), true. Otherwise
     *  the first free slot, true; none free: false. */
    bool attachPane(KT_ViewControl* control, int32_t index);
    /** Highest layer = the smallest client layer count - 1 (0 without clients); the current
     *  layer is held below it, and with `apply` a changed layer is selected on the clients. */
    void updateLayerCount(bool apply);
    /** Current layer = round(highest layer x share), halves away from zero; then selected. */
    void setNormalizedValue(float share);
    /** Selects the current layer on every client that has it (logged for one that has not). */
    void applyLayer();
    /** Flag 2: a separator before; the "Attach Pane" sub-menu of the layered containers; flag
     *  1: a separator after. */
    void buildMenu(KT_ViewMan* viewMan, int32_t flags);
    /** An item of this extension's "Attach Pane" sub-menu toggles its pane: true. */
    bool handleMenuChoice(int32_t menuId, int32_t chosen, const KT_MenuItem* item);
    /** "clientpane" with id 0..7 and an existing control's name attaches it; true when the
     *  name was "clientpane". */
    bool setProperty(const char* name, int32_t id, const char* value, KT_ViewMan* viewMan);
    /** One "clientpane" line per client. */
    void outputProperties(std::string& out, const char* controlName) const;
    /** A control going away: every slot holding it is cleared. */
    void forget(const KT_Object* control);

    KT_ViewControl* getClient(int32_t slot) const;
    int32_t getHighestLayer() const { return mHighestLayer; }
    int32_t getCurrentLayer() const { return mCurrentLayer; }
    int32_t getMenuNumber() const { return mMenu; }

    /** The layer count of a layered container; 0 for any other control. */
    static int32_t layersOf(const KT_ViewControl* control);

private:
    static void selectOn(KT_ViewControl* control, int32_t layer);

    std::array<KT_ViewControl*, kNumClients> mClients {};
    int32_t mHighestLayer = 0;
    int32_t mCurrentLayer = 0;
    /** The "Attach Pane" sub-menu of the menu being built (-1: none). */
    int32_t mMenu = -1;
};

class KT_View_Slider : public KT_ViewControl {
public:
    enum : int32_t { kBackground = 0, kBorder = 1, kValue = 2 };
    enum : int32_t { kSliderBackground = 0, kSliderValue = 1, kSliderHandle = 2 };
    enum : int32_t { kValuePort = 0, kFeedbackPort = 1 };
    static constexpr uint32_t kShift = 1;
    static constexpr uint32_t kContext = 2;
    static constexpr uint32_t kControl = 4;
    /** Edit menu items (command 5, number in the high 16 bits). */
    static constexpr int32_t kEditGroup = 5;
    enum : int32_t { kMenuVertical = 1, kMenuUpsideDown = 2 };
    static constexpr int32_t kFormatterCommand = 16;
    /** A control link lists knobs and sliders: argument = its sub-menu, pointer = its current
     *  control. */
    static constexpr int32_t kMsgListLinkable = 179;
    /** Value names kept at most; a wider discrete range shows numbers. */
    static constexpr int32_t kMaxValueNames = 512;
    using ValueName = std::array<char, 32>;

    KT_CONTROL_TYPE()

    /** Named "Slider %d" by its id. */
    KT_View_Slider(KT_ViewMan* viewMan, const KT_Rect& bounds);

    bool isValueControl() const override { return true; }

    // ---- value ------------------------------------------------------------------------------
    /** Port 0: range, default, discrete names; port 1: the timer polls it. Then the base. */
    bool connectParameterPort(int32_t index, const ParameterInfo* record) override;
    using KT_ViewControl::connectParameterPort;
    void setParameterValue(int32_t portNumber, const void* value) override;
    /** Clamped into the range, the layer selection follows, then the base; a discrete slider
     *  posts its value name. */
    void changeParameterValue(int32_t portNumber, const void* value) override;
    float getSliderValue() const { return mValue; }
    float getFeedbackValue() const { return mFeedbackValue; }
    float getMinimum() const { return mMinimum; }
    float getMaximum() const { return mMaximum; }
    float getDefault() const { return mDefault; }
    bool isDiscrete() const { return mDiscrete; }
    int32_t getNumValueNames() const { return int32_t(mValueNames.size()); }
    /** The text the info line shows for the value of a discrete slider. */
    void valueNameText(char* text, size_t size) const;

    // ---- geometry ---------------------------------------------------------------------------
    KT_Rect innerRect() const;
    virtual float valueFromPoint(const KT_Point& point);
    virtual float getNormalizedPosition() const;
    virtual float getDragScale();
    virtual void updateHandleRect();
    virtual bool isPointInHandle(const KT_Point& point);
    const KT_Rect& getHandleRect() const { return mHandleRect; }
    float getHandleLength() const { return mHandleLength; }

    bool isVertical() const { return mVertical; }
    void setVertical(bool on) { mVertical = on; }
    bool isUpsideDown() const { return mUpsideDown; }
    void setUpsideDown(bool on) { mUpsideDown = on; }
    bool isStraight() const { return mStraight; }
    bool isFine() const { return mFine; }
    bool isHandleGrabbed() const { return mHandleGrabbed; }
    LayerSelectionExtension& layerSelection() { return mLayers; }

    // ---- input, timer, drawing, menus, lines --------------------------------------------------
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    void mouseDrag(const KT_Point& point, uint32_t modifiers) override;
    void mouseUp(const KT_Point& point, uint32_t modifiers) override;
    void mouseDoubleClick(const KT_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    bool mouseEnter(const KT_Point& point) override;
    void timer() override;
    void draw(KT_Context& context) override;
    bool buildEditMenu(const KT_Point& point, bool show) override;
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;
    /** A copy keeps the direction and the order. */
    KT_ViewControl* clone(bool siblingsToo, KT_ViewControl* newParent, float dx, float dy) override;
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;
    /** The base lines, then the direction and (when set) the order. */
    void appendControlLines(std::string& out) override;
    /** The base lines, then the clients' "clientpane" lines. */
    void appendPropertyLines(std::string& out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;

private:
    /** Whether port 0's range is empty: nothing can be set. */
    bool emptyRange() const { return !(mMaximum > mMinimum); }
    /** The extent of the handle along the axis for the geometry (0 without a handle). */
    float handleExtent(float length);
    void setValue(float value);
    float defaultPosition() const;
    void postValueName();

    float mMinimum = 0.f;
    float mMaximum = 1.f;
    float mDefault = 0.f;
    float mValue = 0.f;
    float mFeedbackValue = 0.f;
    float mAnchorValue = 0.f;
    KT_Point mPress { 0.f, 0.f };
    bool mFeedbackIsValue = false;
    bool mWantRTZ = false;
    bool mVertical = true;
    bool mUpsideDown = false;
    bool mFine = false;
    bool mHandleGrabbed = false;
    bool mDiscrete = false;
    bool mStraight = false;
    float mHandleLength = 0.f;
    KT_Rect mHandleRect { 0.f, 0.f, 0.f, 0.f };
    float mLeftInset = 0.f;
    float mTopInset = 0.f;
    float mRightInset = 0.f;
    float mBottomInset = 0.f;
    std::vector<ValueName> mValueNames;
    LayerSelectionExtension mLayers;
    /** The "Value To String" sub-menu of the edit menu being built (-1: none). */
    int32_t mFormatterMenu = -1;
};

class KT_View_FaderBox : public KT_ViewControl {
public:
    enum : int32_t { kBackground = 0, kBorder = 1, kValue = 2, kHilite = 3 };
    enum : int32_t { kSliderBackground = 0, kSliderValue = 1, kSliderHandle = 2 };
    static constexpr int32_t kMaxFaders = 16;
    static constexpr int32_t kEditGroup = 5;
    static constexpr int32_t kMenuVertical = 1;
    static constexpr uint32_t kContext = 2;

    KT_CONTROL_TYPE()

    /** Named "FaderBox %d"; `count` faders (held to 1..16). */
    KT_View_FaderBox(KT_ViewMan* viewMan, const KT_Rect& bounds, int32_t count);

    int32_t getFaderCount() const { return mCount; }
    float getFaderValue(int32_t i) const;
    int32_t getHighlightedStep() const { return mHighlight; }
    bool isVertical() const { return mVertical; }
    /** Fader i's cell (i in 0..count-1). */
    KT_Rect cellRect(int32_t i) const;
    /** The fader under `point` along the stepping axis, or -1 (a gap, outside). */
    int32_t faderAt(const KT_Point& point) const;
    /** The whole step of a "Hilite Step" value: trunc(v) modulo the count (sign of v). */
    int32_t stepOf(float value) const;

    bool connectParameterPort(int32_t index, const ParameterInfo* record) override;
    using KT_ViewControl::connectParameterPort;
    void setParameterValue(int32_t portNumber, const void* value) override;
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    void mouseDrag(const KT_Point& point, uint32_t modifiers) override;
    void mouseUp(const KT_Point& point, uint32_t modifiers) override;
    void timer() override;
    void draw(KT_Context& context) override;
    bool buildEditMenu(const KT_Point& point, bool show) override;
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    void appendControlLines(std::string& out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;

private:
    int32_t mCount = kMaxFaders;
    std::array<float, kMaxFaders> mMinimum {};
    std::array<float, kMaxFaders> mMaximum {};
    std::array<float, kMaxFaders> mDefault {};
    std::array<float, kMaxFaders> mValues {};
    float mSetValue = 0.f;
    bool mVertical = true;
    int32_t mHighlight = -1;
};
