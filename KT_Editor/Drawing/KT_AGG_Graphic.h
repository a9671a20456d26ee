#pragma once
/**
 * `KT_AGG_Graphic`: a skin image (a PNG file of an image folder) decoded into a pixel map and
 * drawn by the AGG context.
 *
 * The pixel map is shared through the process-wide pixmap cache (`KT_PixMapCache`, keyed by path
 * and file name): the graphic holds one use of it while loaded. Loading happens on the first
 * drawing or size query, on the view manager's image passes (message 't' of `KT_PngGraphic`),
 * and again after a change of the graphics gamma (`reloadImages`), which reaches every graphic
 * sharing the image. A graphic drawn at a device width other than the image's keeps up to
 * sixteen scaled copies, one a width, so that a GUI scale does not filter the image on every
 * redraw; they are dropped by message 'C' and when the shared pixels change.
 *
 * Graphic flags: 1 when the image has a pixel that is not fully opaque (drawn by blending), 0
 * when it is opaque (copied); in edit mode always 1, so that a selected control shows through.
 *
 * Thread contract: UI thread (loads take the image-load lock, so an image-loader thread may load
 * too).
 */
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_PixMapCache.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KT_AGG_Context;

class KT_AGG_Graphic : public KT_PngGraphic {
public:
    static constexpr int32_t kScaledCopies = 16;
    /** Message 'C': the scaled copies go. */
    static constexpr int32_t kMsgDropCopies = 'C';
    /** Sent to the controls (mask `kObjControl`, pointer: the graphic) after a reload. */
    static constexpr int32_t kMsgImageReloaded = 50;
    /** Room of the path, terminator included. */
    static constexpr size_t kPathBytes = 512;

    /**
     * `path` is the image file's full path (refused, logged, when it does not fit
     * `kPathBytes`: the graphic then never loads), `fileName` its name. The name is the file
     * name without its last four characters (".png") when it has at most 30 characters, else
     * its first 30 characters. Not loaded.
     */
    KT_AGG_Graphic(KT_ViewMan* viewMan, const char* path, const char* fileName, int32_t themeId);
    ~KT_AGG_Graphic() override;

    /** The screen gamma of a graphics gamma setting: 0 → 2.6, 1 → 2.4, 3 → 2.05, 4 → 1.9, any
     *  other (2 included) → 2.2. */
    static float screenGammaFor(int32_t graphicsGamma);

    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;
    /** The image's size in pixels (loading it when needed); the base's without an image. */
    float getWidth() const override;
    float getHeight() const override;
    /** Loads when needed; turned (rotation ≠ 0) or faded (opacity ≠ 1) through the rotated
     *  path, otherwise `drawImage`. Only an AGG context draws images. */
    void draw(KT_Context* context, const KT_Rect& rect, float value, float rotation, float opacity,
        KT_Colour* colourA, KT_Colour* colourB) override;
    /** Plain: through a scaled copy when the device width differs from the image's, else
     *  stretched (1:1 when within a pixel). */
    void drawImage(KT_Context* context, const KT_Rect& rect);

    bool isLoaded() const override { return mPixelMap != nullptr; }
    /** Loads unless loaded; answers whether the pixels are there. A failure is remembered. */
    bool loadImage() override;
    /** Loads again when the last load failed or nothing is loaded; answers whether loaded. */
    bool ensureLoaded();
    /** Gives the cache its use back; nothing is loaded afterwards. */
    void unloadImage();
    /** 2.2 without a view manager, else `screenGammaFor` its graphics gamma. */
    float getScreenGamma() const;
    /** The pixel map, loaded when needed; null when it cannot be. */
    const KT_PixelMap* getPixelMap();
    const char* getPath() const { return mPath; }
    /** Scaled copies held (tests). */
    int32_t getScaledCopyCount() const;

    /**
     * The image as a size × size picture for a menu item (1 to 256): stretched, premultiplied
     * BGRA words (0xAARRGGBB), rows top down. False (and `out` empty) without pixels.
     */
    bool makeMenuBitmap(int32_t size, std::vector<uint32_t>& out);

protected:
    /** Reloads a loaded image at the current screen gamma and tells the controls; an unloaded
     *  one only clears a failed load (the base's answer). */
    bool reloadOwnImage() override;
    /** Takes the image from the cache, or decodes and adds it; true when loaded. */
    bool loadPng(float screenGamma);
    void dropScaledCopies();

    struct ScaledCopy {
        KT_PixelMap map;
        uint32_t generation = 0;
    };

    char mPath[kPathBytes] {};
    KT_PixelMap* mPixelMap = nullptr;
    std::unique_ptr<ScaledCopy> mScaledCopies[kScaledCopies];
    bool mNoCacheLogged = false;
};
