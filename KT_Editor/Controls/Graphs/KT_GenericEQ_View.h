#pragma once
/**
 * `KT_View_GenericEQ_View`, skin type "GenericEQ_View" (221 x 117, name label code 23): shows and
 * edits an equaliser or filter section of up to eight bands whose layout follows the "EQ Mode"
 * parameter (port 50).
 *
 * Layouts: the first draw after port 50 is bound reads the mode's value names (at most
 * `kMaxModeTexts`; further values are logged and left out) and turns each known name into a
 * `FilterConfiguration` keyed by the mode value; the mode of the parameter's current value is then
 * shown. A value without a configuration, and every mode before that first draw, shows the
 * six-band layout (low shelf, four peaks, high shelf).
 *
 * Geometry: the view is the 221 x 117 design scaled by sx = width / 221 and sy = height / 117,
 * taken from the bounds however they change. Frequencies 0..100 map at 2·sx pixels per step,
 * gains at 2·sy pixels per dB; a band's handle sits at (x0 + 2·f·sx, y + (h − 1) / 2 − 2·g·sy)
 * with x0 = x + 10·sx. The curves hold int(101·sx) points, two pixels apart, at most
 * `kMaxPoints`. Band shapes are the scaled shapes of `KT_EQCurves`.
 *
 * Input: a press on a band's handle grabs it (the offset to the handle's centre is kept, so a
 * press without a move changes nothing); a drag moves frequency and gain, or with the secondary
 * button changes Q by the vertical movement. The triangle at the right edge drags the output gain.
 * A double click on a handle resets the band's gain to its parameter's default (the control base
 * frames it as one undo step). Alt-press resends the 25 set values. A secondary press elsewhere
 * opens the menu: "copy", "paste", "clear" and the mode names; a mode item sets the mode value
 * it shows (minimum + position).
 *
 * Process-wide state: one copy buffer of 25 values for every view of this class, guarded by a
 * mutex held only while values are copied in or out (two editors may run on two host threads).
 *
 * Thread contract: UI thread only (the copy buffer: any thread).
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Controls/Text/KT_FontControl.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct KT_MenuItem;

/** The band kinds of one EQ mode. */
class FilterConfiguration {
public:
    FilterConfiguration(int32_t modeId, const int32_t* bandKinds, int32_t bandCount);
    virtual ~FilterConfiguration() = default;

    /** The "EQ Mode" value this layout belongs to. */
    int32_t id = 0;
    /** One `KT_EQCurves::BandKind` per band. */
    std::vector<int32_t> kinds;
    int32_t count = 0;
};

class KT_View_GenericEQ_View : public KT_FontControl {
public:
    static constexpr int32_t kMaxBands = 8;
    /** Ports: per quantity eight band ports, then the output gain; the meter ports follow in
     *  the same order; the mode last. */
    enum Port : int32_t {
        kFreqPort = 0,
        kGainPort = 8,
        kQPort = 16,
        kOutputGainPort = 24,
        kMeterFreqPort = 25,
        kMeterGainPort = 33,
        kMeterQPort = 41,
        kMeterOutputGainPort = 49,
        kModePort = 50,
        kNumPorts = 51,
    };
    /** The set values copied, pasted and cleared: ports 0 .. 24. */
    static constexpr int32_t kNumSetValues = 25;
    enum ColourSlot : int32_t {
        kBackground = 0,
        kBorder = 1,
        kValue = 2,
        kMeter = 3,
        kHandle1 = 4,
        kHandleOutline = 12,
        kHandleText = 13,
        kFill1 = 14,
        kOutline1 = 22,
        kNeutralLine = 30,
        kGainHandle = 31,
        kNumColourSlots = 32,
    };
    enum : int32_t { kBackgroundGraphic = 0 };
    /** Press modifiers. */
    static constexpr uint32_t kSecondary = 2;
    static constexpr uint32_t kAlt = 8;
    /** The menu group of the view's own items, and the items. */
    static constexpr int32_t kMenuGroup = 5;
    enum MenuItem : int32_t { kItemCopy = 1, kItemPaste = 2, kItemClear = 3, kItemMode = 4 };
    /** Mode names read from the parameter, for the layouts and the menu. */
    static constexpr int32_t kMaxModeTexts = 10;
    /** The design the geometry scales from. */
    static constexpr float kDesignWidth = 221.f;
    static constexpr float kDesignHeight = 117.f;
    static constexpr float kMargin = 10.f;
    static constexpr int32_t kBasePoints = 101;
    /** The most curve points; a wider view draws its curves over this many. */
    static constexpr int32_t kMaxPoints = 2048;
    /** The six-band layout of a mode without a configuration. */
    static constexpr std::array<int32_t, 6> kFallbackKinds { 2, 0, 0, 0, 0, 4 };

    KT_CONTROL_TYPE()

    /** Named "EQ_Generic_View %d"; six bands, band k + 1 at frequency 100 / k. */
    KT_View_GenericEQ_View(KT_ViewMan* viewMan, const KT_Rect& bounds);
    ~KT_View_GenericEQ_View() override;

    // ---- band shapes (the scaled shapes of KT_EQCurves with this view's sx, sy) ---------------
    virtual void addPeak(KT_Point* pts, int32_t count, float p, float g, float q);
    virtual void addLowShelf(KT_Point* pts, int32_t count, float p, float g, float q);
    virtual void addHighShelf(KT_Point* pts, int32_t count, float p, float g, float q);
    virtual void addLowPass(KT_Point* pts, int32_t count, float p, float g, float q);
    virtual void addHighPass(KT_Point* pts, int32_t count, float p, float g, float q);
    virtual void addBandPass(KT_Point* pts, int32_t count, float p, float g, float q);
    /** The shape of `kind`; other kinds change nothing. */
    virtual void addBandShape(
        KT_Point* pts, int32_t count, float p, float g, float q, int32_t kind);
    /** Shows the layout of mode `id` (the last configuration with that id, else the six-band
     *  layout); ignored (logged) before the configurations are read, and for the current id. */
    virtual void selectEqMode(int32_t id);

    // ---- layouts ------------------------------------------------------------------------------
    /** A configuration for one of the known names, keyed by `id`; other names are logged. */
    void addFilterConfigurationForName(int32_t id, const char* name);
    /** Reads the mode's value names once port 50 is bound (logged "no ports yet?" before). */
    void initializeFilterConfigurations();
    bool isFilterConfigurationInitialized() const { return mConfigurationsReady; }
    const std::vector<std::unique_ptr<FilterConfiguration>>& getConfigurations() const
    {
        return mConfigurations;
    }
    int32_t getModeId() const { return mModeId; }
    int32_t getBandCount() const { return mBandCount; }
    int32_t getBandKind(int32_t band) const;
    /** -1 none, a band, or the band count for the output-gain handle. */
    int32_t getSelected() const { return mSelected; }

    // ---- values -------------------------------------------------------------------------------
    /** The stored value of ports 0 .. 24 (set values and output gain) and of the meter ports
     *  25 .. 49; null for the mode port and outside the ports. */
    const float* getStoredValue(int32_t port) const;
    /** Keeps the value of a band, output-gain or meter port, switches the mode for port 50. */
    void setParameterValue(int32_t portNumber, const void* value) override;

    // ---- geometry -----------------------------------------------------------------------------
    float scaleX() const;
    float scaleY() const;
    /** int(101·sx), within 0 .. `kMaxPoints`. */
    int32_t pointCount() const;
    /** x + 10·sx. */
    float curveX0() const;
    /** y + (h − 1) / 2 for modes below 2, y + h − 10 otherwise. */
    float baseline() const;
    KT_Point handleCentre(int32_t band) const;
    KT_Rect handleHitRect(int32_t band) const;
    /** The triangle's three points; its right half lies outside the bounds. */
    std::array<KT_Point, 3> gainHandleTriangle() const;
    KT_Rect gainHandleHitRect() const;

    // ---- input, menus, drawing ----------------------------------------------------------------
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    void mouseDrag(const KT_Point& point, uint32_t modifiers) override;
    void mouseUp(const KT_Point& point, uint32_t modifiers) override;
    void mouseDoubleClick(const KT_Point& point, uint32_t modifiers) override;
    /** The wheel changes nothing here (and is not passed on). */
    void mouseWheel(int32_t delta, uint32_t modifiers) override { }
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    void draw(KT_Context& context) override;
    /** Polls the meter ports (bound without change notices) and redraws when one moved. */
    void timer() override;
    /** The font control's four, then "MeterLineWidth", "NeutralLineWidth", "HandleSize",
     *  "BandOutlineWidth", "HandleInactiveAlpha", "BandOutlineAlpha", "HandleHighlightAlpha" and
     *  "BandOutlineCompleteEQ". */
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;

    /** The curve buffer as last drawn: the value curve, or the meter curve when "Meter" is set
     *  (its point count is `pointCount()` at that draw). */
    const std::vector<KT_Point>& getValueCurve() const { return mValueCurve; }
    /** The handle width of a band as last set by a draw. */
    float getHandleWidth(int32_t band) const;

    /** The process-wide copy buffer, read and written under its mutex. */
    static std::array<float, kNumSetValues> readCopyBuffer();
    static void writeCopyBuffer(const std::array<float, kNumSetValues>& values);

    float meterLineWidth = 1.f;
    float neutralLineWidth = 0.1f;
    float handleSize = 10.f;
    float bandOutlineWidth = 0.1f;
    float handleInactiveAlpha = 0.5f;
    float bandOutlineAlpha = 0.5f;
    float handleHighlightAlpha = 0.1f;
    bool bandOutlineCompleteEQ = false;

private:
    struct Band {
        float freq = 0.f;
        float gain = 0.f;
        float q = 0.f;
        float meterFreq = 0.f;
        float meterGain = 0.f;
        float meterQ = 0.f;
        int32_t kind = 0;
        float handleWidth = 10.f;
        float handleHeight = 10.f;
    };

    void useLayout(const int32_t* kinds, int32_t count);
    /** The stored value of a band, output-gain or meter port; null otherwise. */
    float* valueSlot(int32_t port);
    void buildContextMenu(const KT_Point& point, bool& answer);
    void runMenuItem(int32_t item, int64_t data);
    /** The mode's value names (at most `kMaxModeTexts`); logs the values left out. */
    void readModeNames(std::vector<std::array<char, 32>>& names) const;
    /** One drag step at `point` for the selected handle. */
    void dragTo(const KT_Point& point);
    void sendValue(int32_t port, float value);
    /** The alpha an unselected band's outline takes. */
    float inactiveOutlineAlpha(const KT_Colour& colour) const;
    void drawBand(KT_Context& context, int32_t band, float base);
    void drawBandHandle(KT_Context& context, int32_t band);
    void drawGainHandle(KT_Context& context);
    /** A property value inside its descriptor's range (its default when not a number). */
    static float limited(float value, float low, float high, float fallback);

    Band mBands[kMaxBands];
    float mOutputGain = 0.f;
    float mMeterOutputGain = 0.f;
    int32_t mBandCount = 0;
    int32_t mModeId = -1;
    int32_t mSelected = -1;
    bool mSecondaryDrag = false;
    KT_Point mGrab {};
    float mLastY = 0.f;
    bool mConfigurationsReady = false;
    std::vector<std::unique_ptr<FilterConfiguration>> mConfigurations;
    int32_t mBufferPoints = -1;
    std::vector<KT_Point> mValueCurve;
    std::vector<KT_Point> mClosedPath;
};
