#pragma once
/**
 * `KT_View_RangeSlider`, skin type "RangeSlider" (24 x 103, its name label below it): two handles
 * that pick a sub-range (low, high) of 0 .. range maximum.
 *
 * Partners:
 * - port 0 "Min Value" and port 1 "Max Value" (continuous parameters), one for each end; and
 * - up to eight `iRangeSliderClient`s (a curve editor whose visible part it zooms, say). The
 *   slider tells its clients every new range; a client that changes its own range tells the
 *   slider (`iRangeSliderClient::rangeChanged`), which passes it on to the others. A client's
 *   limits (range maximum, minimum span) become the slider's when it connects or reports.
 *
 * Input (play mode; gestures and undo records come from the control base):
 * - a press takes the nearer handle within the glue distance (a tie goes to the low handle),
 *   with "Drag Middle" a press on the bar takes both; a drag moves what the press took, Shift
 *   at the press a hundredth as far; the minimum span and the range ends hold, and moving both
 *   keeps the width;
 * - with "Slidable" a press beside the handles slides the range by its width towards the press,
 *   animated over the timer ticks (seven ticks for the whole way);
 * - a double click on the bar toggles between the full range and the range before; after a
 *   press that started a slide, it centres the range on the point instead;
 * - the wheel moves the whole range by 1 % of the range per notch (a hundredth with Shift).
 *
 * A slider whose track is no longer than its two handles takes no value from the mouse.
 *
 * Look: "SliderBackground", the colours "Background", "Border" and "Bar" (between the handles),
 * the handle graphics "SliderMin" and "SliderMax" or triangles in "Value". A skin that sets none
 * of them gets the editor's own look: a dark body, the bar in the accent and light triangles.
 *
 * Thread contract: UI thread only (the clients' calls come from the view manager's events too).
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_ViewControl.h"

#include <cstdint>

class KT_View_RangeSlider;

/**
 * What a control adds to its bases to be driven by a range slider. A client belongs to at most
 * one slider; its destructor disconnects it. UI thread only.
 */
class iRangeSliderClient {
public:
    virtual ~iRangeSliderClient();
    /** The lower end of the client's full range (the slider's range starts at 0 regardless). */
    virtual float getRangeMin() = 0;
    /** The upper end of the client's full range. */
    virtual float getRangeMax() = 0;
    /** The smallest allowed distance between low and high. */
    virtual float getMinimumSpan() = 0;
    /** The slider tells the client a new range. */
    virtual void setRange(float low, float high) = 0;

    /** The client's own range changed: the slider (if any) takes it and tells the others. */
    void rangeChanged(float low, float high);
    KT_View_RangeSlider* getRangeSlider() const { return mRangeSlider; }

protected:
    iRangeSliderClient() = default;
    iRangeSliderClient(const iRangeSliderClient&) = delete;
    iRangeSliderClient& operator=(const iRangeSliderClient&) = delete;

private:
    friend class KT_View_RangeSlider;
    KT_View_RangeSlider* mRangeSlider = nullptr;
};

class KT_View_RangeSlider : public KT_ViewControl {
public:
    enum : int32_t { kMinPort = 0, kMaxPort = 1 };
    enum : int32_t { kBackground = 0, kBorder = 1, kValue = 2, kBar = 3 };
    enum : int32_t { kBackgroundGraphic = 0, kMinGraphic = 1, kMaxGraphic = 2 };
    /** What a press took. */
    enum Part : int32_t { kPartBoth = 0, kPartLow = 1, kPartHigh = 2, kPartNone = 3 };
    static constexpr int32_t kMaxClients = 8;
    /** The edit menu's client items (group 16). */
    static constexpr int32_t kClientItemCommand = 16;
    static constexpr uint32_t kShift = 1;
    /** Share of the slide distance each timer tick moves. */
    static constexpr float kSlideStep = 0.16f;

    KT_CONTROL_TYPE()

    /** Named "RangeSlider %d" by its id; vertical, range 0..100, no timer. */
    KT_View_RangeSlider(KT_ViewMan* viewMan, const KT_Rect& bounds);
    /** Every client lets go of this slider. */
    ~KT_View_RangeSlider() override;

    bool isValueControl() const override { return true; }
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;

    // ---- values ----------------------------------------------------------------------------
    /** Port 0's parameter value when bound, else the slider's own low (port 1 / high alike). */
    float getLow() const;
    float getHigh() const;
    /** The ends as shares 0..1: of the bound parameter's range (0 for an empty one), else of
     *  the slider's range (0 for an empty range). */
    float getNormalizedLow() const;
    float getNormalizedHigh() const;
    /** The value under `point` along the axis (not clamped; low values at the bottom or the
     *  left); 0 when the track has no length. */
    float valueAtPoint(const KT_Point& point) const;

    // ---- geometry ---------------------------------------------------------------------------
    KT_Rect lowHandleRect() const;
    KT_Rect highHandleRect() const;
    /** The space between the handles, across the whole width (vertical) or height. */
    KT_Rect barRect() const;
    /** The track's length along the axis: the extent less the two handles. */
    float trackLength() const;

    // ---- range requests and clients -----------------------------------------------------------
    /**
     * A new range from `source` (a client, or null / this slider's own input). With both ports
     * bound it is applied only inside the parameters' limits; otherwise it is fitted into
     * 0 .. range maximum keeping the current width, and ignored when it does not fit. The other
     * clients hear of it.
     */
    void clientRangeChanged(float low, float high, iRangeSliderClient* source);
    /** Connects (the first free slot; a client of another slider moves here) or disconnects. */
    void connectClient(iRangeSliderClient* client, bool connect);
    bool isClientConnected(const iRangeSliderClient* client) const;
    iRangeSliderClient* getClient(int32_t slot) const;

    // ---- auto slide --------------------------------------------------------------------------
    void startAutoSlide(float distance);
    void autoSlideStep();
    void stopAutoSlide();

    // ---- state, for the editor and tests -------------------------------------------------------
    float getRangeMaximum() const { return mRangeMax; }
    float getMinimumSpan() const { return mMinSpan; }
    int32_t getPressedPart() const { return mPart; }
    float getSlideTarget() const { return mSlideTarget; }
    bool isVertical() const { return mVertical; }
    bool hasStoredRange() const { return mHasStoredRange; }
    float getTriangleHeight() const { return mTriangleHeight; }
    float getGlueDistance() const { return mGlueDistance; }

    // ---- control overrides ----------------------------------------------------------------------
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    void mouseDrag(const KT_Point& point, uint32_t modifiers) override;
    void mouseUp(const KT_Point& point, uint32_t modifiers) override;
    void mouseDoubleClick(const KT_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    void timer() override { autoSlideStep(); }
    bool buildEditMenu(const KT_Point& point, bool show) override;
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    void draw(KT_Context& context) override;
    /** The base lines, then one "client" line per connected client that is a control. */
    void appendPropertyLines(std::string& out) override;
    /** "client" connects the named control when it is a client; the rest goes to the base. */
    void setProperty(const char* name, int32_t id, const char* value) override;
    /** A triangle height or glue distance read from a skin is held inside its descriptor's
     *  range (a value that is no number takes the made value); logged when changed. */
    void propertyApplied(const char* name) override;

private:
    /** The limits of `client`: its range maximum and minimum span (refused when not sane). */
    void takeLimitsFrom(iRangeSliderClient& client);
    bool isClient(const iRangeSliderClient* source) const;
    /** Sets both ends (through the ports) and tells every client but `source`. */
    void applyRange(float low, float high, iRangeSliderClient* source);
    float axisOf(const KT_Point& point) const { return mVertical ? point.y : point.x; }
    float axisCentre(const KT_Rect& r) const
    {
        return mVertical ? r.y + r.h * 0.5f : r.x + r.w * 0.5f;
    }
    void drawTriangle(KT_Context& context, const KT_Rect& r, bool high);
    void drawOwnLook(KT_Context& context);

    bool mFine = false;
    bool mVertical = true;
    bool mFlipTriangles = false;
    bool mDragMiddle = false;
    bool mSlidable = false;
    float mTriangleHeight = 6.f;
    float mGlueDistance = 12.f;
    float mDragStartLow = 0.f;
    float mDragStartHigh = 0.f;
    float mRangeMin = 0.f;
    float mHighestLow = 100.f;
    float mLowestHigh = 0.f;
    float mRangeMax = 100.f;
    float mMinSpan = 0.f;
    int32_t mPart = kPartBoth;
    KT_Point mPress {};
    bool mDragging = false;
    float mLow = 0.f;
    float mHigh = 100.f;
    iRangeSliderClient* mClients[kMaxClients] {};
    float mSlideDistance = 0.f;
    float mSlideTarget = 0.f;
    float mSlideWidth = 0.f;
    bool mHasStoredRange = false;
    float mStoredLow = 0.f;
    float mStoredHigh = 0.f;
};
