#pragma once
/**
 * `KT_View_Header`, skin type "Header" (64 x 12): the title bar of a collapsible section. It
 * holds one child, the section's content, which it keeps right under its bar at its own width;
 * its height is the bar's plus the child's, or the bar's alone while collapsed. A click on the
 * disclosure triangle (left or right, "triangle position") opens or closes it, and a layout
 * parent re-flows. The text may be cut on the left ("text truncation"), once per text.
 *
 * A header without a child counts the child's height as 0; children after the first are left
 * where they are.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_Layout.h"
#include "KT_Editor/Controls/Text/KT_FontControl.h"
#include "KT_Editor/ViewMan/KT_ViewDelegates.h"

#include <cstdint>
#include <string>

class KT_View_Header : public KT_FontControl,
                       public KT_Layout::ResizeSetable,
                       public KT_Layout::ILayouter,
                       public KT_UserDataMixIn {
public:
    enum TrianglePosition : int32_t { kTriangleNone = 0, kTriangleLeft = 1, kTriangleRight = 2 };

    KT_CONTROL_TYPE()

    KT_View_Header(KT_ViewMan* viewMan, const KT_Rect& bounds);
    ~KT_View_Header() override;

    // ---- text and state -------------------------------------------------------------------
    void setText(const char* text) override;
    void setText(const std::string& text) { setText(text.c_str()); }
    void clearText();
    /** Nothing when unchanged; otherwise a layout parent is invalidated and the listener told. */
    void setCollapsed(bool collapsed);
    bool isCollapsed() const { return mCollapsed; }
    float getBarHeight() const { return mBarHeight; }
    void setBarHeight(float height)
    {
        mBarHeight = KT_Layout::keepWithin(height, 0.f, 999.f, 16.f);
    }
    void setTrianglePosition(int32_t position)
    {
        mTrianglePosition = KT_Layout::keepWithin(position, 0, 2);
    }
    int32_t getTrianglePosition() const { return mTrianglePosition; }
    void setTextTruncation(int32_t mode) { mTextTruncation = KT_Layout::keepWithin(mode, 0, 1); }
    int32_t getTextTruncation() const { return mTextTruncation; }
    void setEnflateListener(KT_EnflateListener* listener) { mEnflateListener = listener; }
    void setMenuDelegate(KT_View_MenuDelegate* delegate) { mMenuDelegate = delegate; }
    /** The text drawn for a width limit in device pixels. */
    const std::string& getDisplayText(KT_Context& context, int32_t width);
    /** The height from the child (see above); the child is put back under the bar. */
    void updateHeight();
    /** The section's content: the first child control, or null. */
    KT_ViewControl* content() const;

    // ---- layouter ---------------------------------------------------------------------------
    bool layout(KT_Context* context, const KT_Rect& clip) override;
    void reposition() override;

    // ---- control ----------------------------------------------------------------------------
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    /** Edit mode: '+' and '-' change the font size. */
    bool keyDown(int32_t key, uint32_t modifiers) override;
    void draw(KT_Context& context) override;
    bool buildEditMenu(const KT_Point& point, bool show) override;
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;
    void setProperty(const char* name, int32_t id, const char* value) override;
    /** "text truncation", "render style", "triangle position", then the resize policy's four.
     */
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;

private:
    /** The triangle's square holds the point (edges included). */
    bool hitsTriangle(const KT_Point& point) const;
    void invalidateParentLayout();

    std::string mDisplayText;
    float mBarHeight = 16.f;
    int32_t mTextTruncation = 1;
    bool mCollapsed = false;
    int32_t mRenderStyle = 0;
    int32_t mTrianglePosition = kTriangleNone;
    KT_EnflateListener* mEnflateListener = nullptr;
    KT_View_MenuDelegate* mMenuDelegate = nullptr;
};
