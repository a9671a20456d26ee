#pragma once
/**
 * Vector shapes: graphics whose look is computed from a few numbers instead of read from an image.
 *
 * A skin declares a shape with a GRAPHIC line of its type ("rounded rect", "captioned rect",
 * "lolli rect", "circ", "rotate tri", "star shape", "tick ring"; `KT_Shape::create`) and tunes it
 * with GR_PROPERTY lines. Any control slot that draws a graphic can then draw a shape: the shape
 * draws itself at the position between 0 and 1 it is given (the control's value), so that knob
 * arcs, pointers and stars move with the value without image frames.
 *
 * A shape has up to 16 colour slots (named colours of the view manager, not owned; a shape uses
 * the first `getNumColours`) and up to 10 float members. The members are described by a table
 * (`KT_ShapeMember`: script name and id, editor name, construction value, range, step a pixel),
 * so that reading, writing and mouse editing share one description:
 * - the rectangles, the circ and the star write every member as a GR_PROPERTY line of its own
 *   ("%.2f") after their colour lines;
 * - the rotate tri and the tick ring publish their members as float property descriptors, written
 *   with the graphic base's lines when they differ from their defaults.
 *
 * Script lines, after the graphic base's GRAPHIC, width, height and scalable lines:
 *
 *   GR_PROPERTY graphic='<name>' name='colour' id='<slot>' value='<colour name>'
 *   GR_PROPERTY graphic='<name>' name='<member>' id='<id>' value='<%.2f>'
 *
 * Skins come from anywhere: every member read from a line is limited to its range (a value that
 * is not a number is ignored, both logged), so a star keeps 3 to 23 corners and a tick ring at most
 * 100 ticks with 10 divisions, and every outline is built into a fixed buffer that it never
 * overruns.
 *
 * Messages: a shape answers message 52 (a colour changed) for one of its used colour slots by
 * broadcasting `kMsgShapeChanged` (50, to the controls) with itself as the pointer; so do
 * `setColour` and `adjustParameter`.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Drawing/KT_Graphic.h"

#include <cstdint>
#include <string>

class KT_NamedColour;
struct KT_Point;

/** One float member of a shape. */
struct KT_ShapeMember {
    /** The GR_PROPERTY name. */
    const char* scriptName;
    /** The GR_PROPERTY id that selects the member, or -1 when any id does. */
    int32_t id;
    /** `getParameterName`. */
    const char* editorName;
    /** The name the info line shows while the member is edited. */
    const char* infoName;
    float construction;
    float min;
    float max;
    /** Change for one pixel of vertical mouse travel (the descriptor step of published members). */
    float perPixel;
};

class KT_Shape : public KT_Graphic {
public:
    static constexpr int32_t kMaxColours = 16;
    static constexpr int32_t kMaxMembers = 10;
    /** The source type by which editors recognise shapes. */
    static constexpr int32_t kShapeSourceType = 2;
    /** Broadcast to the controls (mask `kObjControl`) when a shape's look changed. */
    static constexpr int32_t kMsgShapeChanged = 50;
    /** A colour changed (pointer: the colour). */
    static constexpr int32_t kMsgColourChanged = 52;
    /** The info line a member edit fills. */
    static constexpr int32_t kEditInfoLine = 1;

    /** A new shape of a GRAPHIC line's type, or null for any other type. */
    static KT_Shape* create(const char* typeName, KT_ViewMan* viewMan, int32_t themeId);

    /** Source type 2 and the object flag `kObjShape`; members at their construction values. */
    KT_Shape(KT_ViewMan* viewMan, int32_t themeId);

    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;
    /** The graphic base's lines, the used colour slots that hold a colour, then the members. */
    void writeScriptLines(std::string& out) override;
    using KT_Graphic::writeScriptLines;
    /** The graphic base's reading, then "colour" (slot id 0..15, by the view manager's colour of
     *  that name, none when unknown) and the members (limited to their ranges). */
    void setProperty(const char* name, int32_t id, const char* value) override;
    /** Float descriptors of the members for the rotate tri and the tick ring; none otherwise. */
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override;

    /** Colour slots the shape draws with (or carries). */
    virtual int32_t getNumColours() const = 0;
    /** Stores slot `index` (0..15, others ignored) and broadcasts `kMsgShapeChanged`. */
    void setColour(int32_t index, KT_NamedColour* colour);
    /** Slot `index`, or null. */
    KT_NamedColour* getColour(int32_t index) const;
    /** Editable members. */
    int32_t getNumParameters() const { return getNumMembers(); }
    /** The editor name of member `index`; "huh?" outside ("none" for the published ones). */
    const char* getParameterName(int32_t index) const;
    /**
     * Changes member `index` by a vertical mouse travel of `delta` pixels (up is positive): by its
     * step a pixel, within its range. Shapes that write member lines then show the member in info
     * line 1 ("RRParam", the circ "CircParam"; "%s: %.2f"); every shape broadcasts
     * `kMsgShapeChanged`, also for an index outside its members (which changes nothing).
     */
    void adjustParameter(int32_t index, float delta);
    /**
     * The shape's outline for the rectangle at position `value` into `points` (at most `capacity`
     * points); answers the count, 0 for shapes without an outline (all but rotate tri and star)
     * or when it does not fit.
     */
    virtual int32_t getOutline(
        KT_Point* points, const KT_Rect& rect, float value, float rotation, int32_t capacity)
    {
        return 0;
    }

    /** Member `index` (table order), 0 outside. */
    float getMember(int32_t index) const;
    /** Sets member `index` limited to its range; a value that is not a number is ignored. */
    void setMember(int32_t index, float value);
    /** The member of that script name and id, or -1. */
    int32_t findMember(const char* scriptName, int32_t id) const;
    virtual int32_t getNumMembers() const = 0;
    virtual const KT_ShapeMember* getMemberTable() const = 0;

protected:
    /** Whether the members are published as property descriptors instead of member lines. */
    virtual bool publishesMembers() const { return false; }
    /** The label of info line 1 while a member is edited. */
    virtual const char* getInfoLabel() const { return "RRParam"; }
    /** The member written n-th (table order in all but the circ). */
    virtual int32_t getWrittenMember(int32_t n) const { return n; }
    /** The range of member `index` for a mouse edit (the circ ties its radii together). */
    virtual void getEditRange(int32_t index, float& min, float& max) const;
    /** Takes the construction values of the table. */
    void initialiseMembers();
    /** Broadcasts `kMsgShapeChanged`. */
    void announceChange();
    /**
     * Makes `colour`'s value at `position` the context's paint with its alpha times `alpha` (when
     * below 1); false for no colour.
     */
    static bool paintWith(
        KT_Context& context, const KT_Colour* colour, float alpha, float position = 0.f);

    float mMembers[kMaxMembers] {};
    KT_NamedColour* mColours[kMaxColours] {};
};

// ---- the rectangles (KT_ShapeRects.cpp) ---------------------------------------------------------

/** "rounded rect": colour 0 fill, 1 outline; "border" (× 25 pixels), "radius" (× 100 pixels). */
class KT_RoundRect : public KT_Shape {
public:
    enum Member : int32_t { kBorder, kRadius };
    KT_RoundRect(KT_ViewMan* viewMan, int32_t themeId);
    const char* getTypeName() const override { return "rounded rect"; }
    int32_t getNumColours() const override { return 2; }
    int32_t getNumMembers() const override { return 2; }
    const KT_ShapeMember* getMemberTable() const override;
    /** The first colour replaces the fill, the second the outline. A radius under 1 pixel fills
     *  and frames a plain rectangle; the radius and the border are limited to half the rectangle.
     *  Opacity 0 draws nothing. */
    void draw(KT_Context* context, const KT_Rect& rect, float value, float rotation, float opacity,
        KT_Colour* colourA, KT_Colour* colourB) override;
};

/** "captioned rect": colours 0 body, 1 caption band, 2 outline (top and left; all of it without
 *  colour 3), 3 outline (bottom and right); "border", "radius", "caption" (band height, pixels). */
class KT_CaptionRect : public KT_Shape {
public:
    enum Member : int32_t { kBorder, kRadius, kCaption };
    KT_CaptionRect(KT_ViewMan* viewMan, int32_t themeId);
    const char* getTypeName() const override { return "captioned rect"; }
    int32_t getNumColours() const override { return 4; }
    int32_t getNumMembers() const override { return 3; }
    const KT_ShapeMember* getMemberTable() const override;
    /** The first colour replaces the body, the second the caption band; opacity is ignored. */
    void draw(KT_Context* context, const KT_Rect& rect, float value, float rotation, float opacity,
        KT_Colour* colourA, KT_Colour* colourB) override;
};

/** "lolli rect": colours 0 fill, 1 outline, 2 shadow (3 carried); "border", "radius",
 *  "shadowSize" (× 10 pixels), "shadowAlpha" (opacity of the innermost shadow layer). */
class KT_LolliRect : public KT_Shape {
public:
    enum Member : int32_t { kBorder, kRadius, kShadowSize, kShadowAlpha };
    KT_LolliRect(KT_ViewMan* viewMan, int32_t themeId);
    const char* getTypeName() const override { return "lolli rect"; }
    int32_t getNumColours() const override { return 4; }
    int32_t getNumMembers() const override { return 4; }
    const KT_ShapeMember* getMemberTable() const override;
    /** Value, opacity and the colour arguments are ignored; under 16 pixels there is no shadow. */
    void draw(KT_Context* context, const KT_Rect& rect, float value, float rotation, float opacity,
        KT_Colour* colourA, KT_Colour* colourB) override;
};

// ---- the dials (KT_ShapeDials.cpp) --------------------------------------------------------------

/**
 * "circ": a ring sector that moves from its minimum configuration (position 0) to its maximum
 * (position 1): start angle and arc in degrees (0 up, clockwise), inner and outer radius as
 * fractions of the smaller side. Colours 0, 1, 2 at positions 0, 0.5 and 1 of the arc, 3 the
 * pointer line at the arc's end; 4 to 8 carried. Slot n starts as the view manager's colour
 * "defaultCirc<n + 1>" when there is one.
 */
class KT_ShapeCirc : public KT_Shape {
public:
    enum Member : int32_t {
        kMinAngleStart,
        kMinAngleArc,
        kMinRadiusInner,
        kMinRadiusOuter,
        kMaxAngleStart,
        kMaxAngleArc,
        kMaxRadiusInner,
        kMaxRadiusOuter,
    };
    KT_ShapeCirc(KT_ViewMan* viewMan, int32_t themeId);
    const char* getTypeName() const override { return "circ"; }
    int32_t getNumColours() const override { return 9; }
    int32_t getNumMembers() const override { return 8; }
    const KT_ShapeMember* getMemberTable() const override;
    void draw(KT_Context* context, const KT_Rect& rect, float value, float rotation, float opacity,
        KT_Colour* colourA, KT_Colour* colourB) override;
    /** The arc's colour at `value` (opacity applied), as drawn. */
    KT_Colour colourAt(float value, float opacity) const;

    /** The centre as a fraction of the width and height (not written). */
    float mCentreX = 0.5f;
    float mCentreY = 0.5f;

protected:
    const char* getInfoLabel() const override { return "CircParam"; }
    /** "angles" ids 0 to 3, then "radius" ids 0 to 3. */
    int32_t getWrittenMember(int32_t n) const override;
    /** An inner radius stays within 0 and its outer radius, an outer radius within its inner
     *  radius and 0.499. */
    void getEditRange(int32_t index, float& min, float& max) const override;
};

/** "rotate tri": a triangle pointing from the centre at an angle that moves with the value;
 *  colour 0 fills it. Members published as descriptors. */
class KT_ShapeRotateTri : public KT_Shape {
public:
    enum Member : int32_t { kMinAngle, kMaxAngle, kInnerRadius, kOuterRadius, kArrowAngle };
    KT_ShapeRotateTri(KT_ViewMan* viewMan, int32_t themeId);
    const char* getTypeName() const override { return "rotate tri"; }
    int32_t getNumColours() const override { return 1; }
    int32_t getNumMembers() const override { return 5; }
    const KT_ShapeMember* getMemberTable() const override;
    void draw(KT_Context* context, const KT_Rect& rect, float value, float rotation, float opacity,
        KT_Colour* colourA, KT_Colour* colourB) override;
    /** First base point, tip, second base point (a fourth point repeats the third when it fits);
     *  answers 3. */
    int32_t getOutline(KT_Point* points, const KT_Rect& rect, float value, float rotation,
        int32_t capacity) override;

protected:
    bool publishesMembers() const override { return true; }
};

/** "star shape": colour 0 fills, colour 1 strokes "outlineWidth" pixels wide; the star turns from
 *  "minAngle" to "maxAngle" with the value. "numEdges" is kept within 3 and 23. */
class KT_ShapeStar : public KT_Shape {
public:
    enum Member : int32_t { kMinAngle, kMaxAngle, kNumEdges, kCornerRadius, kEdgeBow, kOutline };
    /** The star's outline buffer. */
    static constexpr int32_t kOutlinePoints = 600;
    KT_ShapeStar(KT_ViewMan* viewMan, int32_t themeId);
    const char* getTypeName() const override { return "star shape"; }
    int32_t getNumColours() const override { return 2; }
    int32_t getNumMembers() const override { return 6; }
    const KT_ShapeMember* getMemberTable() const override;
    void draw(KT_Context* context, const KT_Rect& rect, float value, float rotation, float opacity,
        KT_Colour* colourA, KT_Colour* colourB) override;
    /** 0 when the outline has as many points as `capacity` or more. */
    int32_t getOutline(KT_Point* points, const KT_Rect& rect, float value, float rotation,
        int32_t capacity) override;

private:
    int32_t buildOutline(
        KT_Point* points, int32_t capacity, const KT_Rect& rect, float value) const;
};

/**
 * "tick ring": ticks from "minAngle" to "maxAngle" (degrees, 0 up, clockwise): "numTicks" main
 * ticks with "numDivs" division ticks between two of them, bars or dots ("shape" 0, 1). Colour 0
 * is taken at the gradient position of each tick. Members published as descriptors.
 */
class KT_ShapeTickRing : public KT_Shape {
public:
    enum Member : int32_t {
        kMinAngle,
        kMaxAngle,
        kNumTicks,
        kNumDivs,
        kInnerRadius,
        kOuterRadius,
        kTickWidth,
        kDivWidth,
        kDivLen,
        kShape,
    };
    /** One tick's outline buffer. */
    static constexpr int32_t kTickPoints = 50;
    KT_ShapeTickRing(KT_ViewMan* viewMan, int32_t themeId);
    const char* getTypeName() const override { return "tick ring"; }
    int32_t getNumColours() const override { return 1; }
    int32_t getNumMembers() const override { return 10; }
    const KT_ShapeMember* getMemberTable() const override;
    void draw(KT_Context* context, const KT_Rect& rect, float value, float rotation, float opacity,
        KT_Colour* colourA, KT_Colour* colourB) override;
    /** Ticks the ring draws: (numDivs + 1) × (numTicks − 1) + 1; 1 when that count is 0 and none
     *  when it is negative. */
    int32_t getTickCount() const;

protected:
    bool publishesMembers() const override { return true; }
};
