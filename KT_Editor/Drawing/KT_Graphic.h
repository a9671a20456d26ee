#pragma once
/**
 * Graphics: the named, drawable pictures of the skin.
 *
 * `KT_Graphic` is the base of every picture (vector shapes, images, film strips, composites,
 * stacks). Controls find graphics by name through the view manager's graphic list
 * (`KT_GraphicStore::add`, which owns them; `KT_GraphicStore::find`) and ask them to draw
 * into a context at a rectangle, with a value (film strips pick their frame by it), a rotation and
 * an opacity. A graphic's children are graphics too (a film strip's frames, a composite's parts).
 *
 * The skin script stores a graphic as
 *
 *   GRAPHIC name='<name>' path='<%d>' type='<type name>'
 *   GR_PROPERTY graphic='<name>' name='width' id='0' value='<%.2f>'
 *   GR_PROPERTY graphic='<name>' name='height' id='0' value='<%.2f>'
 *   GR_PROPERTY graphic='<name>' name='scalable' id='0' value='yes|no'
 *
 * followed by a GR_PROPERTY line for each entry of its property list that differs from its
 * default (`writePropertyLines`). The reader finds the graphic by name and calls `setProperty`.
 * Image graphics (film strips, PNG files) write nothing until a control uses them.
 *
 * Names must read back from a script line: `setName` refuses (and logs) a name holding a single
 * quote, '=', "//" or a line end, or an empty one (`KT_isScriptSafeName`), keeping the name it
 * had. Unnamed graphics are "Shape %d" by a
 * running counter shared by all graphic constructors.
 *
 * Messages answered: '#' (35, pointer: FILE) a mutable graphic writes its lines; '$' (36) its
 * extra lines; 't' (116, pointer: the int32 pass counter) a used PNG graphic that is not loaded
 * loads its image while the counter is below 10.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_GuiObject.h"
#include "KT_View/KT_Rect.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class KT_Colour;
class KT_Context;

class KT_Graphic : public KT_GuiObject {
public:
    static constexpr int32_t kMsgWriteScriptLines = '#';
    static constexpr int32_t kMsgWriteExtraLines = '$';
    static constexpr int32_t kMsgLoadImages = 't';
    /** Sent to the controls (mask `kObjControl`) when an LED strip takes a new value. */
    static constexpr int32_t kMsgLedChanged = 50;

    /** Flag `kObjGraphic`, 256 × 256, scalable, path index 0, named "Shape %d". `themeId` is the
     *  theme being loaded (0: common to all themes). */
    KT_Graphic(KT_ViewMan* viewMan, int32_t themeId);
    ~KT_Graphic() override;

    /** Running number the next graphic takes for its generated name. */
    static int32_t peekNameCounter();

    /** Copies the name (cut to 31 characters); refuses a name that would not read back. */
    void setName(const char* name) override;
    /** Only graphics not linked elsewhere become children (appended last); anything else is
     *  refused with a log line and stays the caller's. */
    void addChild(KT_Tree* node) override;
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;

    /** 0 in the base; subclasses give it a meaning. */
    virtual int32_t getGraphicFlags() const { return mGraphicFlags; }
    /** Counts a user (a control slot); the first use also uses every child. */
    virtual void use();
    int32_t getUseCount() const { return mUseCount; }
    /** The number written as path: the graphic's category in the edit menus. */
    virtual void setPathIndex(int32_t index) { mPathIndex = index; }
    virtual int32_t getPathIndex() const { return mPathIndex; }
    /** The first graphic named `name` with theme `themeId` among this one, its children and its
     *  later siblings (depth first), or null. */
    virtual KT_Graphic* findGraphic(const char* name, int32_t themeId);
    /** The type written in GRAPHIC lines: "no type" in the base. */
    virtual const char* getTypeName() const { return "no type"; }
    /** 0; 1 for PNG graphics. */
    virtual int32_t getSourceType() const { return mSourceType; }
    int32_t getThemeId() const { return mThemeId; }
    virtual float getWidth() const { return mWidth; }
    virtual float getHeight() const { return mHeight; }
    virtual void setWidth(float width) { mWidth = width; }
    virtual void setHeight(float height) { mHeight = height; }
    virtual bool isScalable() const { return mScalable != 0; }
    virtual void setScalable(bool scalable) { mScalable = scalable ? 1 : 0; }
    /**
     * Asks this graphic, its children and its later siblings to reload their images (after a
     * gamma change); answers whether any did.
     */
    virtual bool reloadImages();
    /** Hands `value` (the LED parameter) to this graphic and its later siblings. */
    virtual void setDisplayValue(float value);
    /**
     * Draws into `rect`. `value` picks a film strip's frame (0..1), `rotation` is in degrees,
     * `opacity` 0..1; `colourA` and `colourB` are the calling control's colours (background and
     * border), either may be null.
     */
    virtual void draw(KT_Context* context, const KT_Rect& rect, float value, float rotation,
        float opacity, KT_Colour* colourA, KT_Colour* colourB)
        = 0;
    /** `draw` with value 0, rotation 0, opacity 1 and no colours. */
    void drawDefault(KT_Context* context, const KT_Rect& rect);

    /** Appends the GRAPHIC line, the width, height and scalable lines and the property lines. */
    virtual void writeScriptLines(std::string& out);
    /** The same into a file; nothing without a file. */
    void writeScriptLines(FILE* file);
    /** Lines written after every GRAPHIC line (message '$'): none in these classes. */
    virtual void writeExtraLines(std::string& out) { }
    void writeExtraLines(FILE* file);
    /**
     * One GR_PROPERTY line (`id` unused): "width" and "height" read a float, "scalable" is true
     * for "yes"; then the property list's entries of that name take the value (floats and texts
     * go on to later entries of the same name, integers and bools stop; "YES" is true).
     */
    virtual void setProperty(const char* name, int32_t id, const char* value);

protected:
    /** Appended to the GRAPHIC line after the type: nothing in the base. */
    virtual void writeHeadAttributes(std::string& out) const { }
    /** This graphic's own part of `reloadImages`: false in the base. */
    virtual bool reloadOwnImage() { return false; }
    /** This graphic's own part of `setDisplayValue`: nothing in the base. */
    virtual void takeDisplayValue(float value) { }
    /** Takes a number of the shared running counter. */
    static int32_t takeNameNumber();

    int32_t mGraphicFlags = 0;
    int32_t mPathIndex = 0;
    int32_t mSourceType = 0;
    float mHeight = 256.f;
    float mWidth = 256.f;
    int32_t mScalable = 1;
    int32_t mThemeId;
    int32_t mUseCount = 0;
};

/**
 * A film strip: its frames are its children, kept sorted by name. A value 0..1 picks the frame;
 * a name ending in "_rot<degrees>" makes a rotating strip (the whole strip covers that many
 * degrees, neighbouring frames are turned and cross-faded to the exact angle), a name holding
 * "_LED" an LED strip (the LED value picks and cross-fades frames, the drawn value is the
 * opacity). Written only once used.
 */
class KT_MultiFrameGraphic : public KT_Graphic {
public:
    KT_MultiFrameGraphic(KT_ViewMan* viewMan, int32_t themeId);

    /** Also takes the rotation from "_rot%d" (when not 0) and the LED mark from "_LED". */
    void setName(const char* name) override;
    /** A graphic frame joins in name order; the frame count counts accepted frames. */
    void addChild(KT_Tree* node) override;
    /** The base's use, then the size of the first frame. */
    void use() override;
    const char* getTypeName() const override { return "multi"; }
    /**
     * With n = max(frame count, 1): an LED strip draws frame floor((n − 1) × LED value) with
     * opacity `value` and the next frame with the fraction as opacity; a rotating strip (n > 1,
     * value strictly between 0 and 1) draws frame k = floor((n − 1) × value) turned back by the
     * fraction of a frame's angle and frame k + 1 turned forward, faded in by the fraction;
     * otherwise frame trunc((n − 1) × value + 0.5) is drawn plainly. Missing frames draw nothing.
     */
    void draw(KT_Context* context, const KT_Rect& rect, float value, float rotation, float opacity,
        KT_Colour* colourA, KT_Colour* colourB) override;
    /** Nothing while unused. */
    void writeScriptLines(std::string& out) override;
    using KT_Graphic::writeScriptLines;

    /** Inserts before the first frame whose name is not smaller, or after the last, and counts
     *  it; a graphic linked elsewhere is refused with a log line. */
    virtual void insertFrameSorted(KT_Graphic* frame);
    virtual int32_t getFrameCount() const { return mFrameCount; }
    /** The frame's place in child order, or −1. */
    virtual int32_t getFrameIndex(const char* name) const;
    /** Copies the name of frame `index` (the last frame past the end, the first below 0) into
     *  `out` of `capacity` bytes; an empty text without frames. */
    virtual void getFrameName(int32_t index, char* out, size_t capacity) const;
    /** Frame `index` in child order, or null. */
    KT_Graphic* getFrame(int32_t index) const;
    float getRotation() const { return mRotation; }
    bool isLed() const { return mIsLed; }
    float getLedValue() const { return mLedValue; }

protected:
    /** An LED strip tells the controls (message 50) and keeps the value. */
    void takeDisplayValue(float value) override;

    int32_t mFrameCount = 0;
    float mRotation = 0.f;
    float mLedValue = 0.f;
    bool mIsLed = false;
};

/**
 * A graphic made from an image file. The name comes from the file name ("background.png" gives
 * "background"; names longer than 30 characters give "png %d"). The pixels are the image
 * subclass's: this class holds no pixel map, so it draws nothing (and says so once in the log)
 * and loads nothing. Written only once used, with the file name as an extra attribute.
 */
class KT_PngGraphic : public KT_Graphic {
public:
    static constexpr size_t kFileNameBytes = 256;

    /** The file name must be shorter than 255 characters (the framework assertion fails
     *  otherwise; `fileNameFits` checks first). Source type 1. */
    KT_PngGraphic(KT_ViewMan* viewMan, const char* fileName, int32_t themeId);

    /** Whether the constructor takes `fileName`; logs when it does not. */
    static bool fileNameFits(const char* fileName);

    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;
    const char* getTypeName() const override { return "png"; }
    /** No pixels here: draws nothing, logs that once. */
    void draw(KT_Context* context, const KT_Rect& rect, float value, float rotation, float opacity,
        KT_Colour* colourA, KT_Colour* colourB) override;
    /** Nothing while unused. */
    void writeScriptLines(std::string& out) override;
    using KT_Graphic::writeScriptLines;

    virtual int32_t getFrameCount() const { return 1; }
    const char* getFileName() const { return mFileName; }
    float getScaleFactor() const { return mScaleFactor; }
    /** This graphic or a later PNG sibling with exactly that file name, or null. */
    virtual KT_PngGraphic* findByFileName(const char* fileName);
    /** Whether the pixels are there: never in this class. */
    virtual bool isLoaded() const { return false; }
    /** Loads the pixels; answers whether that worked. This class has no decoder: false, with a
     *  log line. A failed load is not tried again until the images are reloaded. */
    virtual bool loadImage();
    bool hasLoadFailed() const { return mLoadFailed; }

protected:
    void writeHeadAttributes(std::string& out) const override;
    /** Clears a failed load so the next image pass tries again; answers whether it will. */
    bool reloadOwnImage() override;

    char mFileName[kFileNameBytes] {};
    float mScaleFactor = 1.f;
    bool mLoadFailed = false;
    bool mNoPixelsLogged = false;
};
