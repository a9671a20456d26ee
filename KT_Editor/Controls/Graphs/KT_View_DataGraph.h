#pragma once
/**
 * `KT_View_DataGraph` ("DataGraph"): a display of data the audio side publishes through its
 * ports: an 8-bit oscilloscope trace, a magnitude spectrum on a logarithmic frequency axis in
 * decibels, value curves, or a cloud of points. The plot is rendered on the editor timer into an
 * offscreen layer that keeps fading trails in the aging graph modes (`KT_GraphTrails`, section
 * "DataGraph"); `draw` composes background, border, scale and plot.
 *
 * Ports: 0 "DataGraph Value" (n curves of m floats after the words n and m), 1 "Oscilloscope"
 * (512 bytes), 2 "DoUpdate", 3 "Plain Spectrum" (an 8200-byte record: N, the sample rate, 1024
 * first and 1024 second bin components), 4 "Blur", 5 "Meter Value (On)", 6 "Points" (x, y float
 * pairs), 7 "Meter Value (Off)". The plot comes from the first bound of ports 1, 3, 0, 6 in that
 * order (`plotSource` only moves forward).
 *
 * Blocks come from the module side, so from presets and host state too: every count is clamped to
 * the block's size (the record's maximum, in bytes) and to the fixed buffers below. A spectrum
 * whose N lies outside 16 .. 2048 or whose rate lies outside 10000 .. 300000 plots the flat
 * default spectrum. One sample per curve plots at the left edge.
 *
 * The graph reads the audio side only through the view interface's value and data pointers, on
 * the editor's UI thread; it writes nothing back.
 *
 * Thread contract: UI thread of its editor. The graph mode it shares with the other data graphs
 * and the sample-rate warning countdown are atomics.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Controls/Text/KT_FontControl.h"

#include <cstdint>
#include <memory>

class KT_AGG_Context;
class KT_Graphic;
struct KT_ControlTypeInfo;

class KT_View_DataGraph : public KT_FontControl {
public:
    enum Port : int32_t {
        kPortValues = 0,
        kPortScope = 1,
        kPortDoUpdate = 2,
        kPortSpectrum = 3,
        kPortBlur = 4,
        kPortMeterOn = 5,
        kPortPoints = 6,
        kPortMeterOff = 7,
    };
    enum ColourSlot : int32_t { kBackground, kBorder, kValue, kValue2, kMarks, kGrid };
    enum GraphicSlot : int32_t { kBackgroundGraphic, kAlphaMask };
    enum Source : int32_t {
        kSourceScope = 0,
        kSourceSpectrum = 1,
        kSourceValues = 2,
        kSourcePoints = 3,
        kSourceNone = 4,
    };

    static constexpr int32_t kNumPorts = 8;
    static constexpr int32_t kMaxPoints = 1024;
    static constexpr int32_t kMaxColumns = kMaxPoints - 1;
    static constexpr int32_t kMaxMarks = 32;
    static constexpr int32_t kMarkSpacing = 23;
    static constexpr int32_t kScopeSamples = 512;
    static constexpr int32_t kSpectrumBytes = 8200;
    static constexpr int32_t kBins = 1024;
    static constexpr int32_t kMinTransform = 16;
    static constexpr int32_t kMaxTransform = 2048;
    static constexpr float kMinRate = 10000.f;
    static constexpr float kMaxRate = 300000.f;
    /** The mark entry after the last one. */
    static constexpr int32_t kEndMark = 100000;

    KT_CONTROL_TYPE()

    KT_View_DataGraph(KT_ViewMan* viewMan, const KT_Rect& bounds);
    /** Deletes its own layers only: the shared "Graph Mode" record stays with the process. */
    ~KT_View_DataGraph() override;

    /** The font properties, then "min dB", "range dB", "Line Width Normal", "Line Width Thick"
     *  and "Redraws before Standby". */
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;
    /** Port 3 takes only a record of exactly 8200 bytes (logged and left free otherwise). */
    bool connectParameterPort(int32_t index, const ParameterInfo* record) override;
    /** A context click offers the graph modes (five with a bound "Oscilloscope", else three);
     *  any other press only redraws. Never takes the press. */
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    void timer() override;
    void draw(KT_Context& context) override;
    void boundsChanged() override;

    /** Fills the plot from the current source. */
    virtual void buildPlot();
    /** Builds the plot, ages the layer's trails and draws the plot into it. */
    virtual void renderPlot();
    virtual void renderBackground(KT_Context& context);
    /** Frequency labels and the level scale of a spectrum. */
    virtual void drawScale(KT_Context& context);

    // ---- state (for the tests and the inspector) ----
    int32_t getPlotSource() const { return mPlotSource; }
    int32_t getPointCount() const { return mPointCount; }
    const KT_Point* getPlotPoints() const { return mPlotPoints; }
    int32_t getMarkCount() const { return mMarkCount; }
    int32_t getMarkPixel(int32_t i) const;
    float getMarkFrequency(int32_t i) const;
    float getLowFrequency() const { return mLowFrequency; }
    float getHighFrequency() const { return mHighFrequency; }
    /** Renders that ran (`renderPlot` calls), for the standby rule. */
    int32_t getRenderCount() const { return mRenderCount; }
    KT_Context* getPlotContext() const;
    /** The decibel value at a spectrum column (0 outside). */
    float getColumnDb(int32_t column) const;

private:
    /** The port's current value or data block through the view interface; null when free. */
    const void* portData(int32_t port) const;
    /** The block size of a bound data port in bytes (its record's maximum); 0 when free. */
    int32_t portBytes(int32_t port) const;
    /** The first float of a bound port; `fallback` when free. */
    float portFloat(int32_t port, float fallback) const;
    int32_t scopeModeCount() const;
    void registerPreferenceOnce();
    void buildScope();
    void buildSpectrum();
    void buildValues();
    void buildPoints();
    void drawPlot();
    void applyMask();
    void updateMeter(int32_t port, float& stored, bool& due);

    float mMinDb = -24.f;
    float mRangeDb = 48.f;
    float mLineWidthNormal = 1.f;
    float mLineWidthThick = 1.f;
    int32_t mRedrawsBeforeStandby = 5;

    int32_t mPlotSource = kSourceScope;
    float mLowFrequency = 50.f;
    float mHighFrequency = 21000.f;
    int32_t mMarkCount = 1;
    float mMarkFrequency[kMaxMarks] {};
    int32_t mMarkPixel[kMaxMarks + 1] {};
    float mScopeTable[256] {};
    float mDbValues[kMaxColumns] {};
    KT_Point mPlotPoints[kMaxPoints] {};
    int32_t mPointCount = 0;
    int32_t mLineMode = 1;
    int32_t mRangeStart = 0;
    int32_t mRangeEnd = 0;
    float mMeterOn = 0.f;
    float mMeterOff = 0.f;
    float mLastUpdateValue = 0.f;
    int32_t mUnchangedTicks = 0;
    int32_t mRedrawCountdown = 0;
    int32_t mRedrawPeriod = 1;
    int32_t mRenderCountdown = 0;
    int32_t mRenderCount = 0;
    bool mPreferenceRegistered = false;

    std::unique_ptr<KT_AGG_Context> mPlotContext;
    std::unique_ptr<KT_AGG_Context> mBackgroundContext;
    std::unique_ptr<KT_AGG_Context> mBackgroundGraphicContext;
    std::unique_ptr<KT_AGG_Context> mMaskContext;
    const KT_Graphic* mMaskGraphic = nullptr;
    int32_t mMaskWidth = 0;
    int32_t mMaskHeight = 0;
};
