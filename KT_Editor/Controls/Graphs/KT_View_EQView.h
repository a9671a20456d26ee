#pragma once
/**
 * The fixed-size equaliser views: `KT_View_EQView` (four bands, skin type "EQView") and, in
 * KT_View_EQ6_View.h, `KT_View_EQ6_View` (six bands). Both are 221 x 117 by default and do not
 * scale with their size: a margin of 10, 2 pixels per frequency step (0 ... 100 over 200 pixels)
 * and 2 pixels per dB, curves of 101 points.
 *
 * `KT_View_EQBands` holds what the two share. With B bands and V = 3·B + 1 values, ports
 * 0 ... V − 1 are the set values (B frequencies, B gains, B Q values, the output gain), ports
 * V ... 2·V − 1 follow the same quantities as meter parameters (polled on the timer: meters send
 * no change notices), port 2·V is the EQ mode. Each draw rebuilds the value curve (from the set
 * values) and the meter curve (from the meter values) with one stylised band shape per band
 * (KT_EQCurves.h), the mode deciding the shapes; then one handle graphic per band and one for
 * the output gain.
 *
 * Gestures: a band handle dragged with the primary button follows the pointer (frequency and
 * gain), with the secondary button its Q changes by the vertical travel; the output-gain handle
 * changes the output gain. Alt-click copies the meter values into the set values. A secondary
 * click off the handles opens the menu: copy, paste, clear and the modes. The copy buffer is one
 * per view class for the whole process, guarded by a mutex because two editors may run on two
 * host threads.
 *
 * Thread contract: UI thread only (the copy buffers: any thread, each behind its mutex).
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/Window/KT_MenuCommand.h"
#include "KT_View/KT_Rect.h"

#include <array>
#include <cstdint>
#include <mutex>

class KT_View_EQBands : public KT_ViewControl {
public:
    static constexpr int32_t kMaxBands = 6;
    static constexpr int32_t kMaxValues = 3 * kMaxBands + 1;
    static constexpr int32_t kCurvePoints = 101;
    static constexpr float kMargin = 10.f;
    /** Colour slots. */
    enum : int32_t { kBackground = 0, kBorder = 1, kValue = 2, kMeter = 3 };
    /** Graphic slots: the background, then one per band, then the output-gain handle. */
    static constexpr int32_t kBackgroundGraphic = 0;
    /** Selection states besides a band number. */
    static constexpr int32_t kNothingSelected = -1;
    /** Press modifiers. */
    static constexpr uint32_t kSecondaryButton = 2;
    static constexpr uint32_t kAltKey = 8;
    /** Menu commands: group in the low 16 bits, item in the high 16 bits. */
    static constexpr int32_t kMenuGroup = 5;
    enum MenuItem : int32_t { kItemCopy = 1, kItemPaste = 2, kItemClear = 3, kItemFirstMode = 4 };
    static constexpr int32_t menuCommand(int32_t item)
    {
        return KT_MenuCommand::pack(kMenuGroup, item);
    }
    /** Edit clamps. */
    static constexpr float kMaxGain = 24.f;
    static constexpr float kMaxOutputGain = 36.f;
    /** Beyond ±24 dB the output-gain handle shows at ±28 dB. */
    static constexpr float kOutputHandleBeyond = 28.f;

    /** The band shapes a mode gives each band. */
    enum Shape : int32_t {
        kNoShape = -1,
        kPeak,
        kLowShelf,
        kHighShelf,
        kLowPass,
        kHighPass,
        kBandPass
    };

    /** A class's copy buffer: the values of ports 0 ... V − 1. */
    struct CopyBuffer {
        std::mutex lock;
        std::array<float, kMaxValues> values {};
    };

    int32_t bandCount() const { return mBands; }
    int32_t valueCount() const { return 3 * mBands + 1; }
    int32_t freqPort(int32_t band) const { return band; }
    int32_t gainPort(int32_t band) const { return mBands + band; }
    int32_t qPort(int32_t band) const { return 2 * mBands + band; }
    int32_t outputPort() const { return 3 * mBands; }
    int32_t meterPort(int32_t valuePort) const { return valueCount() + valuePort; }
    int32_t modePort() const { return 2 * valueCount(); }

    // ---- own shape operations (the fixed-variant shapes) -------------------------------------
    virtual void addPeak(KT_Point* pts, int32_t count, float p, float g, float q);
    virtual void addLowShelf(KT_Point* pts, int32_t count, float p, float g, float q);
    virtual void addHighShelf(KT_Point* pts, int32_t count, float p, float g, float q);
    virtual void addLowPass(KT_Point* pts, int32_t count, float p, float g, float q);
    virtual void addHighPass(KT_Point* pts, int32_t count, float p, float g, float q);
    virtual void addBandPass(KT_Point* pts, int32_t count, float p, float g, float q);
    /** The shape band `band` takes in mode `mode` (`kNoShape`: the band is not drawn). */
    virtual Shape bandShape(int32_t mode, int32_t band) const = 0;

    // ---- values ------------------------------------------------------------------------------
    /** Ports 0 ... V − 1: the address of the stored set value; null for the others. */
    const float* getStoredValue(int32_t port) const;
    /** The meter value kept for value port `valuePort` (0 ... V − 1); 0 outside. */
    float getMeterValue(int32_t valuePort) const;
    int32_t getMode() const { return mMode; }
    int32_t getSelected() const { return mSelected; }
    /** Set values, meter values (non-finite ones stored as 0, logged) or the mode, rounded;
     *  then the control base. */
    void setParameterValue(int32_t portNumber, const void* value) override;
    /** Reads every connected meter port's parameter (meters bring no change notices). */
    void timer() override;

    // ---- geometry and curves -----------------------------------------------------------------
    /** The baseline of the value curve: the middle in modes below 2, near the bottom else. */
    float valueBaseline() const;
    float meterBaseline() const;
    /** The drawn rectangle of band `band`'s handle (its graphic's size); empty without one. */
    KT_Rect bandHandleRect(int32_t band) const;
    /** Where a press hits band `band`'s handle: half a pixel below the drawn rectangle. */
    KT_Rect bandHitRect(int32_t band) const;
    KT_Rect outputHandleRect() const;
    /** Rebuilds the kept value curve from the set values. */
    void buildValueCurve();
    /** Fills `out` (`kCurvePoints` points) with the meter curve. */
    void buildMeterCurve(KT_Point* out);
    const std::array<KT_Point, kCurvePoints>& getValueCurve() const { return mValueCurve; }

    // ---- input, menus, drawing -----------------------------------------------------------------
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    void mouseDrag(const KT_Point& point, uint32_t modifiers) override;
    void mouseUp(const KT_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override { }
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    void draw(KT_Context& context) override;

protected:
    /** `bands` of at most `kMaxBands`; ports, slots and names are set up by the class. */
    KT_View_EQBands(KT_ViewMan* viewMan, const KT_Rect& bounds, int32_t bands);

    /** The class's process-wide copy buffer. */
    virtual CopyBuffer& copyBuffer() const = 0;
    /** Adds the mode items after "clear" (the port is connected). */
    virtual void addModeItems(KT_ViewMan& viewMan) = 0;
    /** Builds and shows the context menu; the menu's answer. */
    bool showContextMenu(const KT_Point& point);
    /** The frequencies a new view starts with, set and meter values alike (`bandCount`). */
    void setDefaultFrequencies(const float* frequencies);
    /** Stores `value` as set value `port` and sends it as a user change. */
    void applyUserChange(int32_t port, float value);

private:
    /** Applies every band's shape onto `pts`; `meter` takes the meter values. */
    void addBandShapes(KT_Point* pts, bool meter);
    void applyShape(Shape shape, KT_Point* pts, float p, float g, float q);
    KT_Rect handleRect(int32_t slot, float centreX, float gain) const;

    int32_t mBands;
    std::array<float, kMaxValues> mValues {};
    std::array<float, kMaxValues> mMeters {};
    int32_t mMode = 0;
    int32_t mSelected = kNothingSelected;
    bool mSecondaryGesture = false;
    float mLastY = 0.f;
    std::array<KT_Point, kCurvePoints> mValueCurve {};
};

class KT_View_EQView : public KT_View_EQBands {
public:
    static constexpr int32_t kBands = 4;
    static constexpr int32_t kOutputHandle = kBands;

    KT_CONTROL_TYPE()
    /** The buffer "copy" fills and "paste" reads, one for every four-band view. */
    static CopyBuffer& sharedCopyBuffer();

    /** Named "EQView %d" by its id; on the timer. */
    KT_View_EQView(KT_ViewMan* viewMan, const KT_Rect& bounds);

    Shape bandShape(int32_t mode, int32_t band) const override;

protected:
    CopyBuffer& copyBuffer() const override { return sharedCopyBuffer(); }
    void addModeItems(KT_ViewMan& viewMan) override;
};
