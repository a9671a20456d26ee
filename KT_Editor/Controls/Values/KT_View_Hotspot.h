#pragma once
/**
 * `KT_View_Hotspot`: a rectangle of the editor marked for a help page on the web, skin type
 * "Hotspot" (24 x 24, its name label centred just below it). Drawn, it shows graphic slot 0
 * ("HotSpotBackground") stretched over its bounds, else nothing.
 *
 * A click in play mode writes an HTML page to the log, one log call per line: a style sheet that
 * sizes the picture (the parent's background graphic, "<name>.jpg") as an image map, then one
 * absolutely placed anchor and one tooltip block per hotspot of the editor. The hotspot writes the
 * head; its parent broadcasts message 96 (arguments 0, 1, 2) through the object host so that every
 * hotspot of the editor adds its position rule, its anchor and its tooltip block. A hotspot
 * without a parent writes the head alone.
 *
 * Texts put into the page (names, the image base address) are escaped for HTML, so a control name
 * cannot inject markup. The image base address is a process-wide setting, empty by default: the
 * page then names its pictures relative to its own folder. When the page file setting is not
 * empty the whole page is also written to that file through a temporary file renamed over it, so
 * the file is never left half-written.
 *
 * Thread contract: controls run on the UI thread; the two settings are guarded and may be set
 * from any thread.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_ViewControl.h"

#include <cstdint>
#include <string>

class KT_View_Hotspot : public KT_ViewControl {
public:
    /** The broadcast every hotspot answers with its lines of the page. */
    static constexpr int32_t kMsgPageLines = 96;
    /** Arguments of message 96. */
    enum : int32_t { kPagePositions = 0, kPageAnchors = 1, kPageTips = 2 };
    enum : int32_t { kBackgroundGraphic = 0 };

    KT_CONTROL_TYPE()

    /** The web folder the page's pictures are taken from, written in front of their names (with
     *  its own trailing '/'); empty means the page's own folder. */
    static void setImageBaseAddress(const std::string& address);
    static std::string imageBaseAddress();
    /** The file a click also writes the page to; empty (the default) writes the log only. */
    static void setPageFile(const std::string& path);
    static std::string pageFile();
    /** `text` with & < > " ' as HTML character references. */
    static std::string escapeHtml(const char* text);

    /** Named "Hotspot %d" by its id. */
    KT_View_Hotspot(KT_ViewMan* viewMan, const KT_Rect& bounds);

    /** Message 96 writes this hotspot's lines; everything goes on to the base. */
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;
    /** Writes the page; always taken in play mode. */
    bool mouseDown(const KT_Point& point, uint32_t modifiers) override;
    void draw(KT_Context& context) override;

    /** The page a click writes, line by line into the log (and the page file when one is set).
     *  Answers false only when a page file was asked for and could not be written. */
    bool writePage();
};
