#pragma once
/**
 * `KT_NamedColour`: a colour of the skin. It is a GUI object (tree links, view manager, name,
 * object flags) and a `KT_Colour` value at once, so a named colour can be handed to the drawing
 * context as its paint.
 *
 * A plain colour has one RGBA value. A gradient is a colour with children: the children are its
 * elements (stops), in child order, each a `KT_NamedColour` marked as an element with a location
 * in 0..1; the colour itself is the stop at location 0 (see `KT_Colour::blend`).
 *
 * Colours live in the view manager's colour list (`KT_ViewMan::addColour`, which owns them), are
 * found by name (`KT_ViewMan::findColour`) and are stored in the skin script as lines
 *
 *   COLOUR name='<name>' rgba='<hex>'                       (location 0)
 *   COLOUR name='<name>' rgba='<hex>' location='<%f>'       (another location)
 *   COL_ELEMENT name='<name>' parent='<parent>' rgba='<hex>' location='<%f>'
 *
 * each preceded by two line feeds; rgba is 0xRRGGBBAA in lower-case hex without leading zeros.
 * The skin reader ignores an rgba of 0, so a colour whose value packs to 0 is written as
 * transparent white ("ffffff00"), which draws the same. Each mutable colour and element writes
 * its own line when the skin writer broadcasts message '#' (35) with the file as its pointer.
 *
 * Names must read back from a script line: `setName` refuses (and logs) a name that holds a
 * single quote, '=', "//" or a line end, or is empty (`KT_isScriptSafeName`), keeping the name it
 * had.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_GuiObject.h"
#include "KT_Editor/Drawing/KT_Colour.h"

#include <cstdint>
#include <cstdio>
#include <string>

class KT_NamedColour : public KT_GuiObject, public KT_Colour {
public:
    /** The message with which the skin writer asks for script lines (pointer: the FILE). */
    static constexpr int32_t kMsgWriteScriptLines = '#';

    /**
     * From a name and 0xRRGGBBAA, at location 0, not an element; flag `kObjColour`. Without a
     * name (or with one that is refused) the colour is named "Colour %d" by the running counter.
     */
    KT_NamedColour(KT_ViewMan* viewMan, const char* name, uint32_t rgba);
    /**
     * Opaque black, the head of a gradient whose stops are added afterwards (`addElement`): the
     * name "GRADIENT" gives "Gradient %d", none gives "Colour %d", any other is copied.
     */
    KT_NamedColour(KT_ViewMan* viewMan, const char* name);
    /**
     * A copy without view manager and without `kObjColour` (so `findColour` never finds it),
     * named "Copy of " + the source's name; the value, location and element mark are copied,
     * and a gradient's elements are copied as children (each named "Copy of " + its name).
     */
    KT_NamedColour(const KT_NamedColour& source);
    KT_NamedColour& operator=(const KT_NamedColour&) = delete;
    ~KT_NamedColour() override;

    /** Running number of the next unnamed colour; every construction with a view manager
     *  counts, named or not. */
    static int32_t peekNameCounter();

    /** The colour as the drawing context's paint. */
    KT_Colour& colour() { return *this; }
    const KT_Colour& colour() const { return *this; }

    /** Copies the name (cut to 31 characters); refuses a name that would not read back. */
    void setName(const char* name) override;
    /** Children must be colours not linked elsewhere: anything else is refused with a log line
     *  (and stays the caller's). */
    void addChild(KT_Tree* node) override;
    /** Appends `element` as the last stop and marks it as an element (the colour owns it). */
    void addElement(KT_NamedColour* element);
    void setIsElement(bool element) { mIsElement = element; }
    bool isElement() const { return mIsElement; }

    /** True with at least one child. */
    bool isGradient() const override;
    /** Children + 1. */
    int32_t getNumElements() const override;
    /** 0: this colour; n ≥ 1: the n-th child; null past the end. */
    KT_Colour* getElement(int32_t n) override;
    using KT_Colour::getElement;
    /** Fades this colour; a gradient also fades its stops, an element its later siblings, so
     *  one call on a gradient fades it whole. */
    void fadeAlpha(float factor) override;
    /** Alpha below 1 here or in any stop of this colour; with `withNextSibling`, also in a later
     *  sibling (the later stops when asked of an element). */
    bool hasTransparency(bool withNextSibling) const override;

    /** Appends this colour's one line (COLOUR or COL_ELEMENT), two line feeds first. */
    void writeScriptLines(std::string& out) const;
    /** The same line into a file; nothing without a file. */
    void writeScriptLines(FILE* file) const;
    /** '#': a mutable colour writes its line into the FILE of the message; every message then
     *  goes to the base. */
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;

private:
    /** The generated name "<format>" with the counter's current number. */
    void nameByCounter(const char* format, int32_t number);

    bool mIsElement = false;
};
