#pragma once
/**
 * `KT_View_ShapeView`: skin type "ShapeEditView" (300 x 100), the skin designer's shape lab. It
 * shows the selected vector shape at value 0 (small preview P, left), at the "Value" listener's
 * value (large preview L, centre, scaled by "Preview Width" / "Preview Height") and at value 1
 * (medium preview M, right), and lists the shape's parameters in a 16-pixel strip along the
 * bottom: a press picks the parameter under the mouse and a vertical drag changes it. A press
 * elsewhere opens a menu to create a shape, select one of the view manager's shapes and put
 * colours into its slots. The colour views of the skin ("*i*Col_Co1" .. "*i*Col_Co16") are told
 * the selected shape's colours.
 *
 * The shape is not owned: it belongs to the view manager's graphics, which outlive the controls.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_ViewControl.h"

#include <cstdint>
#include <memory>

class KT_AGG_Context;
class KT_Shape;

class KT_View_ShapeView : public KT_ViewControl {
public:
    /** The strip's height. */
    static constexpr float kStripHeight = 16.f;
    /** Colour views told about the selected shape's slots. */
    static constexpr int32_t kColourViews = 16;
    /** Own menu commands (`KT_ViewMan::kMenuOwn`): new shapes 1..7 << 16 | 5, native drawing. */
    static constexpr int32_t kCmdNewBase = 5;
    static constexpr int32_t kCmdNativeDrawing = 0x640005;
    static constexpr int32_t kCmdSelectShape = 17;
    static constexpr int32_t kCmdColourSlot = 18;
    /** Replies of graphics and colours to the menu's report request. */
    static constexpr int32_t kReplyGraphic = 54;
    static constexpr int32_t kReplyColour = 53;
    /** Message 100: argument the slot, pointer the colour for the selected shape's slot. */
    static constexpr int32_t kMsgSetShapeColour = 100;

    KT_CONTROL_TYPE()

    /** Named "ShapeView %d"; no shape; laid out for `bounds`. */
    KT_View_ShapeView(KT_ViewMan* viewMan, const KT_Rect& bounds);
    ~KT_View_ShapeView() override;

    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;
    /** 0 "Value", 1 "Preview Width", 2 "Preview Height": a float each. */
    void listenerValueChanged(int32_t listenerPort, const void* value) override;
    /** In the strip with a shape: picks the parameter; elsewhere the menu. Always taken. */
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    /** With a picked parameter: the upward travel since the last position adjusts it. */
    void mouseDrag(const KT_Point& point, uint32_t modifiers) override;
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    void draw(KT_Context& context) override;
    /** Recomputes the previews and the strip; fits the offscreen context to the size. */
    void boundsChanged() override;
    /** The base's move, then the layout: the base does not call `boundsChanged` here. */
    void setBounds(const KT_Rect& bounds) override;
    KT_Context* getOffscreenContext() const override;
    /** Sends each colour view its slot of the selected shape (null when there is none). */
    virtual void updateColourViews();

    /** Selects `shape` (null: none): the parameter count, the label and the colour views follow. */
    void selectShape(KT_Shape* shape);
    KT_Shape* getShape() const { return mShape; }
    int32_t getPickedParameter() const { return mPickedParameter; }
    bool prefersNativeDrawing() const { return mNativeDrawing; }
    const KT_Rect& getSmallPreview() const { return mSmall; }
    const KT_Rect& getLargePreview() const { return mLarge; }
    const KT_Rect& getMediumPreview() const { return mMedium; }
    const KT_Rect& getStrip() const { return mStrip; }
    /** L shrunk by the preview width and height factors: where the value preview is drawn. */
    KT_Rect getValuePreview() const;

private:
    void openMenu(const KT_Point& point);
    void takeShape(KT_Shape* shape);

    KT_Shape* mShape = nullptr;
    KT_Rect mSmall {};
    KT_Rect mLarge {};
    KT_Rect mMedium {};
    KT_Rect mStrip {};
    float mPreviewValue = 0.f;
    float mPreviewWidth = 0.f;
    float mPreviewHeight = 0.f;
    int32_t mNumParameters = 0;
    int32_t mPickedParameter = 0;
    float mLastX = 0.f;
    float mLastY = 0.f;
    std::unique_ptr<KT_AGG_Context> mOffscreen;
    bool mNativeDrawing = false;
    /** While the menu is built: the sub-menus the report replies fill (-1: none). */
    int32_t mSelectMenu = -1;
    int32_t mColourMenus[16] {};
    int32_t mNumColourMenus = 0;
};
