#include "KT_Editor/Controls/Values/KT_View_Hotspot.h"

#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KantilFrame/Base/KT_STD.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>
#include <vector>

namespace {

constexpr KT_SlotName kHotspotGraphicSlots[] = { "HotSpotBackground" };

std::mutex& hotspotSettingsMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::string& hotspotImageBase()
{
    static std::string address;
    return address;
}
std::string& hotspotPageFile()
{
    static std::string path;
    return path;
}

// The page being written on this thread, collected for the page file; two editors on two host
// threads each collect their own.
thread_local std::vector<std::string>* tHotspotPage = nullptr;

void hotspotLine(const std::string& line)
{
    KT_STD::debugPrint("%s", line.c_str());
    if (tHotspotPage != nullptr)
        tHotspotPage->push_back(line);
}

/** Pixels as the page writes them: truncated, and 0 for what no integer holds. */
long long hotspotPixels(float value)
{
    if (!std::isfinite(value) || std::fabs(value) > 1e9f)
        return 0;
    return static_cast<long long>(value);
}

std::string hotspotPx(float value)
{
    return std::to_string(hotspotPixels(value)) + "px";
}

/** Writes `lines` to `path` through a temporary file beside it, renamed over it when complete. */
bool hotspotWriteFile(const std::string& path, const std::vector<std::string>& lines)
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        for (const std::string& line : lines)
            out << line << '\n';
        out.flush();
        if (!out) {
            out.close();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            KT_STD::debugPrint("Hotspot page not written: %s", path.c_str());
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        KT_STD::debugPrint("Hotspot page not written: %s", path.c_str());
        return false;
    }
    return true;
}

} // namespace

// ---- settings -------------------------------------------------------------------------------

void KT_View_Hotspot::setImageBaseAddress(const std::string& address)
{
    std::lock_guard<std::mutex> lock(hotspotSettingsMutex());
    hotspotImageBase() = address;
}

std::string KT_View_Hotspot::imageBaseAddress()
{
    std::lock_guard<std::mutex> lock(hotspotSettingsMutex());
    return hotspotImageBase();
}

void KT_View_Hotspot::setPageFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(hotspotSettingsMutex());
    hotspotPageFile() = path;
}

std::string KT_View_Hotspot::pageFile()
{
    std::lock_guard<std::mutex> lock(hotspotSettingsMutex());
    return hotspotPageFile();
}

std::string KT_View_Hotspot::escapeHtml(const char* text)
{
    std::string out;
    if (text == nullptr)
        return out;
    for (const char* c = text; *c != 0; ++c) {
        switch (*c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += *c;
            break;
        }
    }
    return out;
}

// ---- type record and making -----------------------------------------------------------------

KT_DEFINE_CONTROL_TYPE(KT_View_Hotspot, "Hotspot", 24.f, 24.f, 23, false, "Hotspot", true)

KT_View_Hotspot::KT_View_Hotspot(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(0, 0, nullptr, 0, nullptr, 0, nullptr, 1, kHotspotGraphicSlots, false);
    KT_adoptControlType(*this);
}

// ---- drawing and the click ------------------------------------------------------------------

void KT_View_Hotspot::draw(KT_Context& context)
{
    if (KT_Graphic* graphic = getSlotGraphic(kBackgroundGraphic))
        graphic->draw(&context, mBounds, 1.f, 0.f, 1.f, nullptr, nullptr);
}

bool KT_View_Hotspot::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    // Edit mode belongs to the base's move and resize handling; no page then.
    if (isInEditMode())
        return false;
    writePage();
    return true;
}

bool KT_View_Hotspot::writePage()
{
    float width = mBounds.w;
    float height = mBounds.h;
    const char* imageName = getName();
    KT_ViewControl* parent = getParentControl();
    if (parent != nullptr) {
        width = parent->getBounds().w;
        height = parent->getBounds().h;
        if (KT_Graphic* picture = parent->getSlotGraphic(0))
            imageName = picture->getName();
    }
    if (imageName == nullptr || imageName[0] == 0)
        imageName = "bg_graphicname";
    const std::string base = escapeHtml(imageBaseAddress().c_str());

    std::vector<std::string> page;
    std::vector<std::string>* outer = tHotspotPage;
    tHotspotPage = &page;
    hotspotLine("<HTML><HEAD></HEAD><BODY>");
    hotspotLine("<style type=\"text/css\">");
    hotspotLine("DIV.image_map {display:block; width:" + hotspotPx(width)
        + "; height:" + hotspotPx(height) + "; background:url(" + base + escapeHtml(imageName)
        + ".jpg); position:relative; margin:2px auto 2px auto;}");
    hotspotLine("a.HotSpot { display:block;width: 24px; height: 24px; background:url(" + base
        + "HotSpot.png); padding-top:2px; overflow:visible; }");
    if (parent != nullptr)
        parent->sendMessage(0, kMsgPageLines, kPagePositions, nullptr);
    hotspotLine("</style>");
    hotspotLine("<DIV class=\"image_map\">");
    if (parent != nullptr)
        parent->sendMessage(0, kMsgPageLines, kPageAnchors, nullptr);
    hotspotLine("</DIV>");
    if (parent != nullptr)
        parent->sendMessage(0, kMsgPageLines, kPageTips, nullptr);
    tHotspotPage = outer;

    const std::string path = pageFile();
    return path.empty() || hotspotWriteFile(path, page);
}

void KT_View_Hotspot::receiveMessage(
    KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    if (code != kMsgPageLines) {
        KT_ViewControl::receiveMessage(sender, code, argument, pointer);
        return;
    }
    float left = mBounds.x;
    float top = mBounds.y;
    if (KT_ViewControl* parent = getParentControl()) {
        left -= parent->getBounds().x;
        top -= parent->getBounds().y;
    }
    const std::string name = escapeHtml(getName());
    switch (argument) {
    case kPagePositions:
        hotspotLine("#hotspot_" + name + " { display:block; left: " + hotspotPx(left)
            + "; top: " + hotspotPx(top) + "; width: " + hotspotPx(mBounds.w) + "; height: "
            + hotspotPx(mBounds.h) + "; padding-top:2px; overflow:hidden; position:absolute;}");
        break;
    case kPageAnchors:
        hotspotLine("\t<DIV id=\"hotspot_" + name + "\"><a class=\"HotSpot\" "
            + "rel=\"{content:'tipContainer_" + name + "',position:-1}\"></a></DIV>");
        break;
    case kPageTips:
        hotspotLine("\t<DIV id=\"tipContainer_" + name + "\" class=\"tipContainer\">");
        hotspotLine("\t\t<H3>" + name + "</H3>");
        hotspotLine("\t\tsome text about " + name);
        hotspotLine("\t</DIV>");
        break;
    default:
        break;
    }
}
