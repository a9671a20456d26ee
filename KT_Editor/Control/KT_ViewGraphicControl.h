#pragma once
/**
 * `KT_ViewGraphicControl`: skin type "GraphicControl" (128 x 128), the workbench of graphic
 * stacks. It shows the edited stack in an offscreen context of its size, over two rows of
 * property cells: the top row the selection (x, y, w, h and the preview value), the bottom row
 * the properties of the stack's selected element. Dragging or wheeling over a cell changes it;
 * a drag elsewhere moves the selected layers (control: resizes them about their centres, with
 * shift uniformly). Its own popup ("New Stack", the stacks to edit, "New Folder", "Add New...",
 * "Add Graphic") creates stacks and layers; an attached node view shows the layer tree.
 *
 * The control is the controller of the elements it makes: every change redraws it. Stacks and
 * their elements belong to the view manager's graphic list; the control forgets a stack that goes.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/Drawing/KT_GraphicStack.h"

#include <cstdint>
#include <memory>
#include <string>

class KT_View_NodeView;

class KT_ViewGraphicControl : public KT_ViewControl, public iView_StackController {
public:
    /** Commands of the own popup: 5 in the low half, the action in the high half. */
    enum Action : int32_t {
        kActionNewStack = 500,
        kActionNewFolder = 501,
        kActionEditStack = 502,
        kActionAddEffect = 503,
    };
    /** Drag modes of a press. */
    enum DragMode : int32_t {
        kDragElementCell = 0,
        kDragMove = 1,
        kDragResize = 2,
        kDragResizeUniform = 3,
        kDragSelectionCell = 4,
    };
    static constexpr int32_t kNumWorkValues = 10;
    static constexpr float kRowHeight = 40.f;
    /** Resizing never makes the narrowest selected layer smaller than this. */
    static constexpr float kMinResize = 10.f;

    KT_CONTROL_TYPE()

    KT_ViewGraphicControl(KT_ViewMan* viewMan, const KT_Rect& bounds);
    ~KT_ViewGraphicControl() override;

    void StackHasChanged() override;

    /** Message 50 redraws; a stack that goes is forgotten; a node view that goes is detached. */
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    void mouseDrag(const KT_Point& point, uint32_t modifiers) override;
    void mouseWheel(int32_t delta, uint32_t modifiers) override;
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    bool buildEditMenu(const KT_Point& point, bool show) override;
    void draw(KT_Context& context) override;
    void boundsChanged() override;
    /** After the base's lines, "blendMode" when its index is not 0. */
    void appendControlLines(std::string& out) override;
    /** After the base's lines, "clientNodeView" with the attached node view's name. */
    void appendPropertyLines(std::string& out) override;
    void setProperty(const char* name, int32_t id, const char* value) override;

    /** Makes `stack` the edited one: sized to the control, shown in the node view. */
    void attachStack(KT_View_StackGraphic* stack);
    void attachNodeView(KT_View_NodeView* nodeView);
    /** Recomputes the selection row from the selected image layers. */
    virtual void updateSelectionProperties();
    virtual void drawSelectionRow(KT_Context& context);
    virtual void drawElementRow(KT_Context& context);
    /** The cell of the row under `point`, or -1. */
    int32_t hitSelectionRow(const KT_Point& point) const;
    int32_t hitElementRow(const KT_Point& point) const;
    /** The selected element's descriptors (kept while it stays selected); their number. */
    int32_t fetchElementProperties();
    /** value + delta × step, clamped (integers take whole steps; bools: delta > 0). */
    static void adjustDescriptorValue(const KT_PropertyDescriptor& descriptor, float delta);

    KT_View_StackGraphic* getEditStack() const { return mEditStack; }
    KT_View_NodeView* getClientNodeView() const { return mClientNodeView; }
    int32_t getDragMode() const { return mDragMode; }
    int32_t getSelectionPropertyIndex() const { return mSelectionPropertyIndex; }
    int32_t getBlendModeIndex() const { return mBlendModeIndex; }
    float getWorkValue(int32_t i) const
    {
        return i >= 0 && i < kNumWorkValues ? mWorkValues[i] : 0.f;
    }
    int32_t getWheelValueIndex() const { return mWheelValueIndex; }
    const KT_Rect& getSelectionBounds() const { return mSelectionBounds; }
    float getPreviewValue() const { return mPreviewValue; }
    KT_Context* getOffscreen() const { return mOffscreen.get(); }

private:
    void moveSelection(float dx, float dy);
    void resizeSelection(float dw, float dh, bool aboutCentre);
    /** Puts a new element into the edited stack, controlled by this control and selected. */
    void addToStack(KT_View_StackElement* element);
    void forgetStack();

    KT_View_StackGraphic* mEditStack = nullptr;
    KT_View_NodeView* mClientNodeView = nullptr;
    KT_Point mLastMouse { 0.f, 0.f };
    int32_t mDragMode = kDragMove;
    float mWorkValues[kNumWorkValues] = { 1.f, 1.f, 0.f, 0.f, 1.f, 2.f, 2.f, 0.f, 1.f, 1.f };
    int32_t mBlendModeIndex = 1;
    int32_t mWheelValueIndex = 0;
    std::unique_ptr<KT_Context> mOffscreen;
    int32_t mElementRowIndex = -1;
    KT_PropertyDescriptor mElementProperties[kMaxPropertyDescriptors];
    int32_t mElementPropertyCount = 0;
    KT_View_StackElement* mLastElement = nullptr;
    int32_t mSelectionPropertyIndex = -1;
    KT_PropertyDescriptor mSelectionProperties[kMaxPropertyDescriptors];
    int32_t mSelectionPropertyCount = 0;
    KT_Rect mSelectionBounds { 0.f, 0.f, 0.f, 0.f };
    float mPreviewValue = 0.f;
};
