#pragma once
/**
 * `KT_View_MultiDataGraph`: a display of curves a module hands over, skin type "MultiDataGraph"
 * (128 x 128, its name label below it, placement code 23).
 *
 * Ports: 0 "RenderData" (data: the address of a `Plot::GraphList*`, see KT_View/KT_Plot.h),
 * 1 "RenderConfig" (data: a `Plot::RenderConfig`, copied at each read; defaults while unbound),
 * 2 "DoUpdate" (meter: non-zero when the module has new curves), 3 "Blur" (continuous, only a
 * parameter whose maximum is 8200: the blur of the background graphic, value x 0.1).
 *
 * The curves are drawn into an offscreen trail layer (the control's size times the GUI scale)
 * with 1-pixel lines, in axis units mapped with a 2-unit margin: linear x from xMin at 2 to xMax
 * at w - 2, y from yMin at trunc(h - 2) upwards, or logarithmic (`Plot::LogRange`). Each update
 * first ages the layer by the graph mode shared by every multi-curve graph of the process
 * (`KT_GraphTrails`, family "MultiDataGraph"): "eco" and "fast" start afresh, "glow", "fire" and
 * "wind" leave decaying trails. A context click offers the modes (all five with curves bound,
 * else three); the choice is kept in the view preferences.
 *
 * Curve list entry i takes its colour from slot `colour` of the curve only while slot i has a
 * colour (curves past the fourteenth keep the colour before them); an index outside 0..13 is an
 * empty slot, opaque black. A curve draws at most `kMaxPoints` points (the rest is cut, logged
 * once); points that map to no number are left out. A curve without points ends the update's
 * drawing. Axis marks come from the configuration's mark sources, at most `kMaxMarks` per axis.
 *
 * Update pacing on the timer: with "DoUpdate" bound, an update whenever it is non-zero; without,
 * every second tick (every third in "eco"); a plain redraw every third tick in between.
 *
 * Thread contract: UI thread only; the graph mode and its preference record are process-wide
 * (see KT_GraphTrails.h).
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Controls/Text/KT_FontControl.h"
#include "KT_View/KT_Plot.h"

#include <cstdint>
#include <memory>
#include <vector>

class KT_AGG_Context;
class KT_Context;
class KT_Graphic;

class KT_View_MultiDataGraph : public KT_FontControl {
public:
    enum : int32_t { kRenderDataPort = 0, kRenderConfigPort = 1, kDoUpdatePort = 2, kBlurPort = 3 };
    /** Colour slots: the graph colours 0..9, then these. */
    enum : int32_t {
        kGraphColours = 10,
        kBackground = 10,
        kBorder = 11,
        kMarks = 12,
        kGrid = 13,
        kColourSlots = 14,
    };
    /** Graphic slots. */
    enum : int32_t { kBackgroundGraphic = 0, kAlphaMaskGraphic = 1 };
    /** Points one curve draws at most. */
    static constexpr int32_t kMaxPoints = 16386;
    /** Marks one axis draws at most: a mark source that never ends cannot hang the editor. */
    static constexpr int32_t kMaxMarks = 1024;
    /** The only "Blur" parameter maximum port 3 takes. */
    static constexpr float kBlurMaximum = 8200.f;
    /** Mouse modifier that opens the mode menu. */
    static constexpr uint32_t kContext = 2;

    KT_CONTROL_TYPE()

    /** Named "MultiDataGraph %d" by its id; on the timer. */
    KT_View_MultiDataGraph(KT_ViewMan* viewMan, const KT_Rect& bounds);
    ~KT_View_MultiDataGraph() override;

    // ---- ports and records -----------------------------------------------------------------
    using KT_ViewControl::connectParameterPort;
    /** Port 3 refuses (and logs) a parameter whose maximum is not 8200; the rest is the base's. */
    bool connectParameterPort(int32_t index, const ParameterInfo* record) override;
    /** The axis configuration now: port 1's record, or the defaults while it is unbound or its
     *  block is too small to hold one. */
    Plot::RenderConfig readConfig() const;
    /** The curve list now, or null (port 0 unbound, its block too small, or no list). */
    const Plot::GraphList* readCurves() const;

    // ---- rendering -------------------------------------------------------------------------
    /** The points of `graph` mapped into trail-layer units with the configuration of the last
     *  read (`readConfig`); 0 for a curve of another kind. At most `kMaxPoints`. */
    virtual int32_t computePoints(const Plot::Graph& graph, KT_Point* points);
    /** One update of the trail layer: mode from the preference, aging, curves, alpha mask. */
    virtual void renderTrail();
    /** The background layer (colour and blurred graphic) into the bounds of `context`. */
    virtual void drawBackground(KT_Context& context);
    /** The axis marks in view units on `context`. */
    virtual void drawMarks(KT_Context& context);
    /** Draws the curve list into `layer`; false when nothing could be drawn or a curve without
     *  points ended the drawing. */
    virtual bool drawGraphs(KT_Context& layer);

    /** The trail layer (null until the first update with curves bound). */
    KT_Context* getTrailLayer() const;
    /** Whether an over-long curve was cut (logged once). */
    bool wasCurveCut() const { return mCurveCutLogged; }
    float getLineWidthNormal() const { return mLineWidthNormal; }
    float getLineWidthThick() const { return mLineWidthThick; }

    // ---- input, timer, drawing --------------------------------------------------------------
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    void timer() override;
    void draw(KT_Context& context) override;
    void boundsChanged() override;

    /** The font control's, then "Line Width Normal" and "Line Width Thick" (0.5..5, default 1;
     *  kept for the skin: the curves are stroked 1 pixel wide). */
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;

private:
    /** Modes the menu and the preference offer: 5 with curves bound, else 3. */
    int32_t offeredModes() const;
    /** The bytes of a data port's block when its parameter says it holds at least `bytes`. */
    const void* readBlock(int32_t port, size_t bytes) const;
    /** The control's size in layer pixels at scale `scale` (at least 1 x 1). */
    void layerSize(float scale, int& width, int& height) const;
    KT_Point mapPoint(float x, float y) const;
    float guiScale() const;

    std::unique_ptr<KT_AGG_Context> mTrailLayer;
    std::unique_ptr<KT_AGG_Context> mBackgroundLayer;
    std::unique_ptr<KT_AGG_Context> mGraphicLayer;
    std::unique_ptr<KT_AGG_Context> mMaskLayer;
    /** The graphic the mask layer was made from (compared by address only). */
    const KT_Graphic* mMaskSource = nullptr;
    std::vector<KT_Point> mPoints;
    Plot::RenderConfig mConfig;
    int32_t mTickCounter = 0;
    int32_t mUpdateCounter = 0;
    float mLineWidthNormal = 1.f;
    float mLineWidthThick = 1.f;
    bool mPreferenceRegistered = false;
    bool mCurveCutLogged = false;
    mutable bool mBlockSizeLogged = false;
};
