#pragma once
/**
 * Graphic stacks: a graphic (type "stack") composed at draw time from a tree of layers, as in an
 * image editor. Folders group layers and composite them through their own offscreen context with
 * an opacity and a blend mode; image layers draw another graphic (a PNG, a shape, or one of the
 * adjustment graphics "blur" and "hsv" below) at their own bounds. Siblings paint last to first,
 * so the first sibling ends on top.
 *
 * The skin stores a stack as a GRAPHIC line plus, in the second writing pass, one group of
 * GR_PROPERTY lines per element in pre-order, numbered from id 1 (the root folder):
 *
 *   GR_PROPERTY graphic='<stack>' name='Folder|Image' id='<n>' value='<element name>'
 *   GR_PROPERTY graphic='<stack>' name='Parent' id='<n>' value='<parent name>'
 *   GR_PROPERTY graphic='<stack>' name='Bounds' id='<n>' value='x y w h'
 *   GR_PROPERTY graphic='<stack>' name='Opacity|Blendmode|Name|...' id='<n>' value='...'
 *
 * Reading them back (`KT_View_StackGraphic::setProperty`) is outside input: lines out of order,
 * parents that are not folders, cycles and nesting deeper than `kMaxDepth` are logged and ignored,
 * and an element that never found its parent is deleted rather than left detached.
 *
 * Ownership: the stack owns its element tree; an element owns its first child and next sibling;
 * folders own their contexts; image layers only point at their graphic (the view manager owns
 * graphics).
 *
 * Thread contract: UI thread only, except the element name counter, which two editors on two host
 * threads may share (atomic).
 */
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_View/KT_Rect.h"
#include "KantilFrame/Objects/KT_Tree.h"

#include <cstdint>
#include <memory>
#include <string>

class KT_Context;
class KT_ViewMan;
class KT_View_StackGraphic;

/** Told of every change of an element it controls (the stack editor redraws). */
class iView_StackController {
public:
    virtual void StackHasChanged() = 0;

protected:
    ~iView_StackController() = default;
};

/** A named tree node with properties: the base of the layer tree. */
class KT_ViewNode : public KT_Tree, public iView_PropertyInterface {
public:
    KT_ViewNode() = default;
    ~KT_ViewNode() override = default;
    const char* getName() const override { return mName; }
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override { return 0; }

protected:
    char mName[32] {};
};

/** The blend-mode names: index 0 "selected" (keep the target's mode), 1..12 the modes, then an
 *  empty entry. */
extern const KT_ChoiceName kStackBlendModeNames[14];

class KT_View_StackElement : public KT_ViewNode {
public:
    static constexpr int32_t kMaxNameLength = 31;
    /** Trees read from a skin nest at most this deep (paint and write recurse per level). */
    static constexpr int32_t kMaxDepth = 64;

    /** Bounds (0, 0, 100, 100), opacity 100, blend mode 1, named "Element %d". */
    KT_View_StackElement();

    /** The next element in pre-order (children, later siblings, then up), not climbing to or
     *  past `stop`; null at the end. Iterative, so wide or deep trees cost no stack. */
    KT_View_StackElement* nextInPreOrder(const KT_Tree* stop = nullptr) const;
    KT_View_StackElement* firstChildElement() const;
    KT_View_StackElement* nextSiblingElement() const;
    KT_View_StackElement* parentElement() const;

    bool isSelected() const { return mSelected != 0; }
    /** Selecting clears the selection of the ancestors and of everything below; clearing only
     *  clears this flag. Notifies either way. */
    virtual void setSelected(bool selected);
    /** Clears this element, its descendants and its later siblings with theirs. */
    virtual void deselectTree();
    bool isHidden() const { return mHidden != 0; }
    virtual void setHidden(bool hidden);
    /** Writable by the caller. */
    KT_Rect& getBounds() { return mBounds; }
    virtual bool isFolder() const { return false; }
    virtual int32_t getFolderState() const { return 0; }
    virtual void setFolderState(int32_t state) { }
    /** Tells the controller, when one is set. */
    void notifyChanged();
    /** Cut to 31 characters; a name a skin line could not hold is refused (logged). */
    virtual void setName(const char* name);
    /** Adds to x and y; a folder moves its direct children instead. */
    virtual void moveBy(float dx, float dy);
    /** Adds to w and h, never below 1; a folder resizes its direct children instead. */
    virtual void resizeBy(float dw, float dh);
    /** Paints the later siblings first, then (unless hidden) this element into `target`. */
    virtual void paint(KT_Context* target, float value);
    /** Whether the bounds are the element's own (images), not the stack's (folders). */
    virtual bool hasOwnBounds() const { return false; }
    /** Folders create or resize their contexts; nothing for images. */
    virtual void prepare(KT_ViewMan* viewMan, const KT_Rect& rect) { }
    void setController(iView_StackController* controller) { mController = controller; }
    iView_StackController* getController() const { return mController; }
    /** Appends this element's own lines as element `id` of `stack` (the stack walks the tree). */
    virtual void writeLines(std::string& out, const KT_View_StackGraphic& stack, int32_t id);

    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;

    float getOpacity() const { return mOpacity; }
    void setOpacity(float opacity) { mOpacity = opacity; }
    int32_t getBlendMode() const { return mBlendMode; }
    void setBlendMode(int32_t mode) { mBlendMode = mode; }
    int32_t getCreateId() const { return mCreateId; }
    void setCreateId(int32_t id) { mCreateId = id; }
    /** Levels above this element (0 at a top-level element). */
    int32_t depth() const;

protected:
    /** This element's own part of `paint`: nothing in the base. */
    virtual void paintSelf(KT_Context* target, float value) { }
    /** The keyword of its first line: "Folder" or "Image". */
    virtual const char* lineKeyword() const { return "Element"; }
    /** The value of its first line: the name that finds it (or its graphic) again. */
    virtual const char* lineValue() const { return getName(); }

    KT_Rect mBounds { 0.f, 0.f, 100.f, 100.f };
    iView_StackController* mController = nullptr;
    float mOpacity = 100.f;
    int32_t mBlendMode = 1;
    int32_t mCreateId = 0;
    uint8_t mSelected = 0;
    uint8_t mHidden = 0;
};

class KT_View_StackFolder : public KT_View_StackElement {
public:
    KT_View_StackFolder();
    ~KT_View_StackFolder() override;

    bool isFolder() const override { return true; }
    int32_t getFolderState() const override { return mFolderState; }
    void setFolderState(int32_t state) override { mFolderState = state; }
    void moveBy(float dx, float dy) override;
    void resizeBy(float dw, float dh) override;
    /** First call: three contexts from the view manager; later: resized to the GUI scale × the
     *  size. Scale set, contexts cleared, bounds (0, 0, w, h). Nothing without a view manager. */
    void prepare(KT_ViewMan* viewMan, const KT_Rect& rect) override;
    /** Context 0 receives the folder's layers; null before `prepare`. */
    KT_Context* getContext(int32_t index) const;

protected:
    void paintSelf(KT_Context* target, float value) override;
    const char* lineKeyword() const override { return "Folder"; }

    std::unique_ptr<KT_Context> mContexts[3];
    int32_t mFolderState = 0;
};

class KT_View_StackImage : public KT_View_StackElement {
public:
    bool hasOwnBounds() const override { return true; }
    /** Takes the graphic and its name; with `rect` also its size, centred in `rect`. */
    void setGraphic(KT_Graphic* graphic, const KT_Rect* rect = nullptr);
    KT_Graphic* getGraphic() const { return mGraphic; }
    /** The element's three, then the graphic's. */
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;

protected:
    void paintSelf(KT_Context* target, float value) override;
    const char* lineKeyword() const override { return "Image"; }
    /** The graphic's name, so that a renamed layer still finds its graphic on reading. */
    const char* lineValue() const override;

    KT_Graphic* mGraphic = nullptr;
};

/** An adjustment layer: blurs everything below it in its folder (type "blur"). */
class KT_View_StackBlur : public KT_Graphic {
public:
    KT_View_StackBlur(KT_ViewMan* viewMan, int32_t themeId);
    const char* getTypeName() const override { return "blur"; }
    /** Filters the whole target; rectangle, value, rotation and opacity are not used. */
    void draw(KT_Context* context, const KT_Rect& rect, float value, float rotation, float opacity,
        KT_Colour* colourA, KT_Colour* colourB) override;
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;
    float mBlur = 0.f;
};

/** An adjustment layer: shifts hue, saturation and value below it (type "hsv"). */
class KT_View_StackHSV : public KT_Graphic {
public:
    KT_View_StackHSV(KT_ViewMan* viewMan, int32_t themeId);
    const char* getTypeName() const override { return "hsv"; }
    void draw(KT_Context* context, const KT_Rect& rect, float value, float rotation, float opacity,
        KT_Colour* colourA, KT_Colour* colourB) override;
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;
    float mHue = 0.f;
    float mSaturation = 0.f;
    float mValue = 0.f;
};

class KT_View_StackGraphic : public KT_Graphic {
public:
    /** Sent to the controls (mask `kObjControl`, pointer: the stack) as a stack is deleted, so
     *  that editors and node views forget it and its elements. */
    static constexpr int32_t kMsgStackGone = 0x53544B47; // 'STKG'

    /** Source type 3, path index 8, named "Stack %d" by the first number the view manager's
     *  graphic list does not hold. No root. */
    KT_View_StackGraphic(KT_ViewMan* viewMan, int32_t themeId = 0);
    ~KT_View_StackGraphic() override;

    const char* getTypeName() const override { return "stack"; }
    /** Paints the root folder and draws its context into `context` over (0, 0, rect w, rect h).
     *  Nothing without a root folder or its contexts; a stack reached again while drawing
     *  itself (through an image layer) draws nothing there. */
    void draw(KT_Context* context, const KT_Rect& rect, float value, float rotation, float opacity,
        KT_Colour* colourA, KT_Colour* colourB) override;
    /** Keeps (0, 0, w, h) and prepares every element. */
    void setSize(const KT_Rect& rect);
    const KT_Rect& getSize() const { return mSize; }
    /** The only selected element of the tree, or null (none or several). */
    KT_View_StackElement* getSelectedElement() const;
    /** Before the selected element; without one (or with the root selected) as the root's first
     *  child. Takes ownership; an element without a root to go into is deleted. */
    void addElement(KT_View_StackElement* element);
    /** Gives the stack its root (owned); only while it has none. */
    void setRoot(KT_View_StackElement* root);
    KT_View_StackElement* getRoot() const { return mRoot; }
    void setNumFrames(int32_t frames);
    void bake();
    /** The elements' lines in pre-order. */
    void writeExtraLines(std::string& out) override;
    using KT_Graphic::writeExtraLines;
    /** One GR_PROPERTY line; lines with an id build the element tree (see the file comment). */
    void setProperty(const char* name, int32_t id, const char* value) override;

private:
    /** Deletes the element being read when it never joined the tree. */
    void dropDetachedCreating();

    KT_View_StackElement* mRoot = nullptr;
    KT_Rect mSize { 0.f, 0.f, 0.f, 0.f };
    int32_t mCurrentCreateId = 0;
    KT_View_StackElement* mCreating = nullptr;
    bool mDrawing = false;
};
