#pragma once
/**
 * `KT_View_Meter`: shows what the engine publishes for the editor, skin type "Meter" (103 x 16,
 * its name label below it). It only shows: it never sends a value, and it keeps no peak hold or
 * decay of its own. The editor's 25 ms tick (`timer`) reads the bound parameters and asks for a
 * redraw when what shows would change.
 *
 * Ports: 0 "Meter Value" (a read-only meter parameter), 1 "MultiMeter" and 2 "SurroundVU" (data
 * records: eight level bytes, the multi-meter's followed by the 32-bit divisor that means full
 * scale). An unchanged record is read again only every fifth tick.
 *
 * What port 0 shows:
 * - a level: a bar in colour "Value" from the zero point of the range (a bipolar range draws from
 *   its centre), a frame of the film strip "MeterValue" for the level, and the picture
 *   "MeterHandle" moved along the meter;
 * - a running light ("RunningLight"): one lamp of a chain, lit while the value lies in
 *   [runningStep, runningStep + runningRange); with "Dimming" it fades over that window. A copy
 *   of a lamp continues the chain at the next step, so a row of lamps is made by copying one.
 * Port 1 draws one marker line per level byte (255 hides it) in "Value" to "Value8"; port 2 a
 * grid of 16 cells (two rows of eight) whose brightness is each byte's high and low nibble.
 *
 * "direction" = "vertical" turns the meter upright; "ModuleUpdate" makes a change of the meter's
 * value re-send its module's values to the editor. The edit menu toggles the four flags.
 *
 * What the skin leaves out is drawn in the editor's own look, in vectors: without a background
 * colour or picture a dark track; without a "Value" colour, "MeterValue" or "MeterHandle" an
 * orange level bar from the minimum (from the centre for a symmetric range) or a round lamp;
 * markers without their colour in orange; without "MeterValue" the grid's cells in orange.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_ViewControl.h"

#include <cstdint>
#include <string>

class KT_View_Meter : public KT_ViewControl {
public:
    enum : int32_t { kValuePort = 0, kMultiMeterPort = 1, kSurroundPort = 2 };
    /** Colour slots: "Background", "Border", then "Value" to "Value8". */
    enum : int32_t { kBackground = 0, kBorder = 1, kValue = 2, kNumColourSlots = 10 };
    enum : int32_t { kBackgroundGraphic = 0, kValueGraphic = 1, kHandleGraphic = 2 };
    /** The edit menu's flag items: command (n << 16) + 5, n = 1 to 4. */
    enum : int32_t { kMenuVertical = 1, kMenuModuleUpdate, kMenuDimming, kMenuRunningLight };
    static constexpr int32_t kMenuGroup = 5;
    /** Level bytes of a record; a byte of this value hides its marker. */
    static constexpr int32_t kLevelBytes = 8;
    static constexpr uint8_t kHiddenLevel = 255;
    /** The full scale of the level bytes while the record names none. */
    static constexpr int32_t kDefaultDivisor = 254;
    /** Ticks an unchanged record waits before it is read again. */
    static constexpr int32_t kIdlePollTicks = 4;

    KT_CONTROL_TYPE()

    /** Named "Meter %d" by its id. */
    KT_View_Meter(KT_ViewMan* viewMan, const KT_Rect& bounds);
    ~KT_View_Meter() override;

    /** Port 0 keeps the parameter's range and default first. */
    bool connectParameterPort(int32_t index, const ParameterInfo* record) override;
    using KT_ViewControl::connectParameterPort;
    /** Port 0: the value shows (stored, then the base redraws). */
    void setParameterValue(int32_t portNumber, const void* value) override;
    void timer() override;
    bool buildEditMenu(const KT_Point& point, bool show) override;
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    void draw(KT_Context& context) override;
    /** A copy keeps the direction and dimming; a copied lamp continues the chain. */
    void setupFont(KT_ViewControl* copy) override;
    /** After the base lines: "direction" always, then the flags that are set and the chain. */
    void appendPropertyLines(std::string& out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;

    // ---- what shows, for drawing and tests ---------------------------------------------------
    float getMeterValue() const { return mMeterValue; }
    float getMeterMinimum() const { return mMeterMinimum; }
    float getMeterMaximum() const { return mMeterMaximum; }
    /** The value held inside the range, and its share of the range (0 to 1). */
    float clampedValue() const;
    float level() const;
    /** The bar of colour "Value" in the inner rectangle, drawn from the range's zero point:
     *  empty (w or h 0) at zero. */
    KT_Rect valueBar() const;
    /** A running light's brightness: 1 in its window (fading over it with Dimming), -1 outside
     *  it. Without running light: the level. */
    float brightness() const;
    /** The divisor the markers use (the record's, else `kDefaultDivisor`). */
    int32_t markerDivisor() const { return mDivisor >= 1 ? mDivisor : kDefaultDivisor; }
    /** Marker `i`'s line, false when its byte hides it (or i is no marker). */
    bool markerLine(int32_t i, KT_Rect& line) const;
    /** The surround grid's cell: column 0 to 7, upper or lower row. */
    KT_Rect surroundCell(int32_t column, bool upper) const;
    /** Level byte i of the last record read (0 outside). */
    uint8_t levelByte(int32_t i) const;

    bool isVertical() const { return mVertical; }
    bool isModuleUpdate() const { return mModuleUpdate; }
    bool isDimming() const { return mDimming; }
    bool isRunningLight() const { return mRunningLight; }
    float getRunningStep() const { return mRunningStep; }
    float getRunningRange() const { return mRunningRange; }
    void setVertical(bool on) { mVertical = on; }
    void setDimming(bool on) { mDimming = on; }
    void setRunningLight(bool on, float step, float range);

private:
    /** The record of port `port` when the parameter's block holds `bytes`; null otherwise. */
    const uint8_t* readRecord(int32_t port, size_t bytes) const;
    void pollMultiMeter();
    void pollSurround();
    void pollValue();
    /** Whether `value` lies in the running light's window. */
    bool inWindow(float value) const;
    /** Re-sends the values of the meter parameter's module to the editor. */
    void updateModule();
    /** Whether a change from `from` to `to` shows: past 0.01, or another film-strip frame. */
    bool changeShows(float from, float to) const;
    void drawValue(KT_Context& context);
    void drawMarkers(KT_Context& context);
    void drawSurround(KT_Context& context);

    float mMeterMinimum = 0.f;
    float mMeterMaximum = 1.f;
    float mMeterDefault = 0.f;
    float mMeterValue = 0.f;
    uint8_t mSegments[kLevelBytes] {};
    uint8_t mSurround[kLevelBytes] {};
    int32_t mDivisor = 0;
    int32_t mPollCountdown = 0;
    int32_t mSurroundCountdown = 0;
    bool mVertical = false;
    bool mModuleUpdate = false;
    bool mDimming = false;
    bool mRunningLight = false;
    float mRunningStep = 0.f;
    float mRunningRange = 1.f;
    /** Each log line of a bad record once per meter, not on every tick. */
    bool mMissingRecordLogged = false;
    bool mDivisorLogged = false;
};
