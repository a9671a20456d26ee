#pragma once
/**
 * `KT_View_Multipoint`: the wave-set editor, skin type "MultiPoint" (200 x 100). It edits a bank
 * of 16 wave sets and hands the whole bank to its module through two data ports:
 *
 * - port 0 "Curve": the Curve block (8196 bytes, little-endian floats): point x (16 x 32, 0..1),
 *   point value (16 x 32, -1 at the top of the plot, +1 at the bottom), left and right
 *   smoothness (16 x 32 each, -1..1), then the point count (int32, 4..32, shared by every set);
 * - port 1 "Wavetables": the table block (8192 bytes): 16 x 128 values, -1..1, +1 at the top;
 * - port 2 "Select": the morph position (value minus the parameter's minimum) between sets;
 * - port 3 "Mode": 0 closed curve, 1 open curve, 2 (or 3) table.
 *
 * Blocks that come in are outside input (presets, host state): at most the block's own size is
 * copied, whatever the parameter declares, and a Curve block whose point count lies outside
 * 4..32 is refused (logged) and the old data stays. Coordinates read from a block are held
 * inside the plot wherever they index a buffer.
 *
 * An order strip (`KT_View_MultiOrder`) may be attached; the editor tells it which previews are
 * stale and which set is current, the strip calls the set operations below.
 *
 * The wave-set clipboard and the preview buffer are shared by every editor of the process; each
 * is guarded by its own small mutex held only for the copy in or out (a host may run two
 * editors on two threads). Everything else: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/Window/KT_MenuCommand.h"

#include <cstdint>

class KT_View_MultiOrder;

class KT_View_Multipoint : public KT_ViewControl {
public:
    static constexpr int32_t kNumSets = 16;
    static constexpr int32_t kMaxPoints = 32;
    static constexpr int32_t kMinPoints = 4;
    static constexpr int32_t kTableSize = 128;
    static constexpr int32_t kPreviewSize = 256;
    /** Wave select value that follows the Select parameter. */
    static constexpr int32_t kFollowSelect = 16;

    struct CurveBlock {
        float x[kNumSets][kMaxPoints];
        float value[kNumSets][kMaxPoints];
        float left[kNumSets][kMaxPoints];
        float right[kNumSets][kMaxPoints];
        int32_t count;
    };
    struct TableBlock {
        float value[kNumSets][kTableSize];
    };
    static constexpr int32_t kCurveBytes = 8196;
    static constexpr int32_t kTableBytes = 8192;

    enum Port : int32_t { kPortCurve = 0, kPortTables = 1, kPortSelect = 2, kPortMode = 3 };
    enum Mode : int32_t { kModeClosed = 0, kModeOpen = 1, kModeTable = 2 };
    enum ColourSlot : int32_t {
        kBackground = 0,
        kBorder,
        kDot,
        kLine,
        kText,
        kSelectDot,
        kMorphCurve,
        kCurveFill,
    };
    /** Drag modes: point modes are bits (0 moves), table mode is a value. */
    enum : int32_t { kDragLeftSmooth = 1, kDragRightSmooth = 2 };
    enum : int32_t { kTableFreehand = 0, kTableLine = 1, kTableZero = 2 };
    /** Mouse flags. */
    enum : uint32_t { kShift = 1, kContext = 2, kControl = 4, kAlt = 8 };
    /** Menu codes (item command = code << 16 | 5). */
    enum Command : int32_t {
        kCmdFollow = 16,
        kCmdCopy = 32,
        kCmdPaste = 33,
        kCmdInsert = 35,
        kCmdRemove = 36,
        kCmdSmooth = 40,
        kCmdLinear = 41,
        kCmdPeaks = 42,
        kCmdDistribute = 45,
        kCmdClear = 46,
        kCmdBlur = 50,
        kCmdSharpen = 51,
        kCmdMaximize = 52,
    };
    static constexpr int32_t kCommandGroup = 5;
    static int32_t commandId(int32_t code) { return KT_MenuCommand::pack(5u, code); }

    KT_CONTROL_TYPE()

    /** Named "Multipoint %d"; every set holds the four start points, tables are 0. */
    KT_View_Multipoint(KT_ViewMan* viewMan, const KT_Rect& bounds);
    ~KT_View_Multipoint() override;

    void setParameterValue(int32_t port, const void* value) override;
    bool mouseDown(const KT_Point& point, uint32_t flags) override;
    void mouseDrag(const KT_Point& point, uint32_t flags) override;
    void mouseUp(const KT_Point& point, uint32_t flags) override;
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    void draw(KT_Context& context) override;
    /** "line width", "dot size" and "dot shape" (no base properties). */
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;

    // ---- operations the order strip calls ------------------------------------------------------
    virtual int32_t getCurrentWaveSet() const { return mCurrentSet; }
    /** Makes `set` current (outside 0..15: ignored, logged); in follow mode also moves Select. */
    virtual void selectWaveSet(int32_t set);
    /** Takes set `from` out and puts it at `to`, the sets between shift by one. */
    virtual void moveWaveSet(int32_t from, int32_t to);
    virtual void copyWaveSet(int32_t from, int32_t to);
    /** Every set strictly between `a` and `b` becomes the linear blend of the two. */
    virtual void morphWaveSets(int32_t a, int32_t b);
    /** Stores the strip (may be null) and tells it the current set. */
    virtual void attachOrderView(KT_View_MultiOrder* view);
    /** The set's preview reduced to `count` values (1..256) of largest magnitude; valid until
     *  the next call on this editor. */
    virtual const float* getPreview(int32_t set, int32_t count);
    /** Renders the set's 256-sample preview into the shared preview buffer. */
    virtual void renderPreview(int32_t set);
    /** One drag step; `send` hands the changed block to its port. */
    virtual void dragTo(const KT_Point& point, bool send);

    // ---- state (tests and the strip read it) ---------------------------------------------------
    const CurveBlock& curveBlock() const { return mCurve; }
    const TableBlock& tableBlock() const { return mTables; }
    int32_t getMode() const { return mMode; }
    int32_t getWaveSelect() const { return mWaveSelect; }
    float getMorphPosition() const { return mMorph; }
    int32_t getPointCount() const { return mCurve.count; }
    bool isFlagSet(int32_t index) const
    {
        return index >= 0 && index <= kMaxPoints && mFlags[index];
    }
    int32_t getFlagCount() const { return mNumFlags; }
    bool isRubberBandOn() const { return mRubberBand; }
    const KT_Rect& getPlotRect() const { return mPlot; }
    KT_View_MultiOrder* getOrderView() const { return mOrderView; }
    /** The handle under `point` (0..n, n the end handle) or -1, on the last plot drawn. */
    int32_t hitTest(const KT_Point& point) const;
    /** The value of set `set`'s curve (current mode) in segment `k` at `t`. */
    float curveValue(int32_t set, int32_t k, float t) const;
    /** Whether the process clipboard holds a copied wave set. */
    static bool isClipboardFilled();

    // ---- commands (KT_View_MultiPointCommands.cpp) ---------------------------------------------
    /** Inserts a point at (x, v) into every set (refused at 32 points). */
    void insertPoint(float x, float value);
    /** Removes point `index` (0..n) from every set (refused at 4 points). */
    void removePoint(int32_t index);
    void setSmoothness(float value);
    void distributeAll();
    void clearOrLineUp();
    void copyToClipboard();
    void pasteFromClipboard();
    void blurTable();
    void sharpenTable();
    void maximizeTable();

protected:
    /** The plot rectangle of `bounds`: inset by 5 on every side. */
    static KT_Rect plotOf(const KT_Rect& bounds);
    /** Hands `bytes` of `block` to data port `port` (zero-padded to a larger declared size). */
    void sendBlock(int32_t port, const void* block, int32_t bytes);
    static constexpr int32_t kMaxPaddedSend = 1 << 20;
    void sendCurve();
    void sendTables();
    void markDirty(int32_t set);
    void markAllDirty();
    int32_t nearestSet() const;
    /** Held within 0..15: a morph position from outside may span any range. */
    static int32_t heldSet(float position);
    /** A context click taken by a menu or a shortcut: the press is kept, its drag ignored. */
    bool takeContextPress();
    void openContextMenu(const KT_Point& point, int32_t handle);
    void openTableMenu(const KT_Point& point);
    void clearFlags();
    void swapPoints(int32_t set, int32_t a, int32_t b, bool withFlags);
    /** Point modes: the screen position of handle `index` (0..n). */
    KT_Point handlePosition(int32_t index) const;
    void tableStroke(const KT_Point& point, bool press);
    void applySmoothCurve(float* x, float* v, float* l, float* r, int32_t count) const;
    void drawPoints(KT_Context& context);
    void drawTable(KT_Context& context);

    CurveBlock mCurve {};
    TableBlock mTables {};
    int32_t mMode = kModeClosed;
    int32_t mCurrentSet = 0;
    int32_t mWaveSelect = kFollowSelect;
    float mMorph = 0.f;
    bool mFlags[kMaxPoints + 1] {};
    int32_t mNumFlags = 0;
    KT_Rect mPlot {};
    KT_Point mReference {};
    KT_Point mLastDrag {};
    int32_t mDragMode = 0;
    bool mRubberBand = false;
    /** The rubber band, or the move limits while points are moved. */
    KT_Rect mBand {};
    int32_t mTableAnchor = -1;
    float mInsertX = 0.f;
    float mInsertValue = 0.f;
    int32_t mRemoveIndex = -1;
    bool mChanged = false;
    bool mContextPress = false;
    KT_View_MultiOrder* mOrderView = nullptr;
    float mLineWidth = 1.f;
    float mDotSize = 5.f;
    int32_t mDotShape = 0;
    float mPreviewOut[kPreviewSize] {};
};

static_assert(sizeof(KT_View_Multipoint::CurveBlock) == KT_View_Multipoint::kCurveBytes);
static_assert(sizeof(KT_View_Multipoint::TableBlock) == KT_View_Multipoint::kTableBytes);
