#pragma once
/**
 * `KT_View_MultiOrder`: the order strip of a wave-set editor, skin type "MultiOrder" (200 x 16):
 * 16 boxes, one per wave set, each with a 20-value preview of its set.
 *
 * A click selects the set its client edits; a control-drag reorders (the other boxes slide
 * aside to show the slot); an alt-click marks the range from the previous selection and morphs
 * the sets between on release; control+alt copies the selected set into the box; the context
 * menu on another box offers "morph", "duplicate" and "exchange". The client is named by the
 * skin property "clientmultipoint" or chosen in the edit menu ("Attach MultiPoint").
 *
 * On the timer the boxes slide towards their places, the marker of a morph range walks back to
 * the selected box, and one stale preview is fetched per tick.
 *
 * The four ports ("Curve", "Cluster", "Select", "Mode") are declared for the skin and ignored.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/Window/KT_MenuCommand.h"

#include <cstdint>
#include <string>

class KT_View_Multipoint;

class KT_View_MultiOrder : public KT_ViewControl {
public:
    static constexpr int32_t kNumBoxes = 16;
    static constexpr int32_t kPreviewPoints = 20;
    enum ColourSlot : int32_t {
        kBackground = 0,
        kBorder,
        kDot,
        kLine,
        kText,
        kSelectBorder,
        kTweenBorder,
    };
    enum DragMode : int32_t { kDragSelect = 0, kDragReorder = 1, kDragMorph = 2 };
    enum Command : int32_t { kCmdMorph = 1, kCmdDuplicate = 2, kCmdExchange = 3 };
    static int32_t commandId(int32_t code) { return KT_MenuCommand::pack(5u, code); }
    /** Message a layered control sends with the layer it selected. */
    static constexpr int32_t kMsgLayerSelected = 41;

    KT_CONTROL_TYPE()

    /** Named "MultiOrder %d"; on the timer; no client. */
    KT_View_MultiOrder(KT_ViewMan* viewMan, const KT_Rect& bounds);
    ~KT_View_MultiOrder() override;

    void setParameterValue(int32_t port, const void* value) override { }
    void draw(KT_Context& context) override;
    bool mouseDown(const KT_Point& point, uint32_t flags) override;
    void mouseDrag(const KT_Point& point, uint32_t flags) override;
    void mouseUp(const KT_Point& point, uint32_t flags) override;
    void timer() override;
    bool buildEditMenu(const KT_Point& point, bool show) override;
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    void appendPropertyLines(std::string& out) override;
    void boundsChanged() override;
    void setLayerVisible(bool visible, uint32_t layerMask, bool siblingsToo) override;

    // ---- own operations ------------------------------------------------------------------------
    virtual void layoutBox(int32_t i);
    virtual void markPreviewDirty(int32_t i);
    virtual void setCurrentSet(int32_t i);

    /** Detaches from the old client and attaches to `client` (may be null). */
    void setClient(KT_View_Multipoint* client);
    KT_View_Multipoint* getClient() const { return mClient; }
    /** The client is being deleted: forget it without calling it. */
    void clientGone() { mClient = nullptr; }

    // ---- state (tests read it) -----------------------------------------------------------------
    int32_t getSelected() const { return mSelected; }
    int32_t getShown() const { return mShown; }
    int32_t getInsertSlot() const { return mInsertSlot; }
    int32_t getDragMode() const { return mDragMode; }
    int32_t getDirtyCount() const { return mNumDirty; }
    bool isDirty(int32_t i) const { return i >= 0 && i < kNumBoxes && mBoxes[i].dirty; }
    float getPosition(int32_t i) const { return mBoxes[clampBox(i)].position; }
    float getTarget(int32_t i) const { return mBoxes[clampBox(i)].target; }
    const KT_Rect& getBoxRect(int32_t i) const { return mBoxes[clampBox(i)].rect; }
    const float* getBoxPreview(int32_t i) const { return mBoxes[clampBox(i)].preview; }
    /** The first box whose rectangle holds `point` (edges included), or -1. */
    int32_t boxAt(const KT_Point& point) const;

private:
    struct Box {
        float position = 8.f / 17.f;
        float target = 0.f;
        KT_Rect rect {};
        float preview[kPreviewPoints] {};
        bool dirty = false;
    };
    static int32_t clampBox(int32_t i) { return i < 0 ? 0 : i >= kNumBoxes ? kNumBoxes - 1 : i; }
    void markRange(int32_t a, int32_t b, bool inclusive);
    KT_NamedColour* colourOr(int32_t slot, const char* fallback) const;

    Box mBoxes[kNumBoxes];
    int32_t mNumDirty = 0;
    KT_Point mPress {};
    int32_t mContextTarget = -1;
    int32_t mSelected = 0;
    int32_t mShown = 0;
    int32_t mInsertSlot = 0;
    int32_t mDragMode = kDragSelect;
    int32_t mCountdown = 0;
    bool mContextPress = false;
    KT_View_Multipoint* mClient = nullptr;
};
