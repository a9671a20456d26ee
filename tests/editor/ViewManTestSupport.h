#pragma once
// Helpers of the view manager's tests: a control that counts what the view manager asks of it,
// an object that answers the image-loading passes, pixel copies of a context and the process's
// thread count.

#include "KT_Editor/Control/KT_BuiltInControls.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KantilFrame/Objects/KT_Object.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace ViewManTest {

constexpr uint32_t kEveryLayer = 0xFFFFFFFFu;

/** Whether any of `lines` (a menu as a script saw it, say) holds `fragment`. */
inline bool anyLineHas(const std::vector<std::string>& lines, const std::string& fragment)
{
    return std::any_of(lines.begin(), lines.end(),
        [&](const std::string& line) { return line.find(fragment) != std::string::npos; });
}

/** A control that counts its timer calls, priority draws and list hand-overs. */
class ProbeControl : public KT_ViewControl {
public:
    ProbeControl(
        KT_ViewMan* viewMan, const KT_Rect& bounds, int32_t priority = 0, bool wantsTimer = false)
        : KT_ViewControl(viewMan, bounds)
    {
        setupSlots(0, 1, nullptr, wantsTimer);
        setPriority(priority);
    }
    void timer() override { ++timers; }
    void drawAsPriority(KT_Context& context, const KT_Rect& area) override { ++priorityDraws; }
    bool coversRect(const KT_Rect& area) const override { return covers; }
    void setPriorityLists(
        KT_ViewControl** first, KT_ViewControl** second, bool sorted, int32_t extra) override
    {
        ++listsHanded;
        lastSorted = sorted;
    }

    int timers = 0;
    int priorityDraws = 0;
    int listsHanded = 0;
    bool lastSorted = false;
    bool covers = false;
};

/** Answers the image-loading passes (message 116): asks for `more` further passes. */
class PassProbe : public KT_Object {
public:
    explicit PassProbe(int more)
        : mMore(more)
    {
    }
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override
    {
        if (code != 116) {
            KT_Object::receiveMessage(sender, code, argument, pointer);
            return;
        }
        ++passes;
        if (mMore > 0 && pointer != nullptr) {
            --mMore;
            *static_cast<int32_t*>(pointer) = 1;
        }
    }
    int passes = 0;

private:
    int mMore;
};

/** The context's pixel words, row by row. */
inline std::vector<uint32_t> pixelsOf(const KT_Context& context)
{
    std::vector<uint32_t> pixels;
    pixels.reserve(size_t(context.getWidth()) * size_t(context.getHeight()));
    for (int y = 0; y < context.getHeight(); ++y)
        for (int x = 0; x < context.getWidth(); ++x)
            pixels.push_back(getContextPixel(&context, x, y));
    return pixels;
}

/** Pixels that differ between two copies of one context, inside and outside a device
 *  rectangle. */
struct PixelChange {
    int64_t inside = 0;
    int64_t outside = 0;
};

inline PixelChange changedPixels(const std::vector<uint32_t>& before,
    const std::vector<uint32_t>& after, int width, int x0, int y0, int x1, int y1)
{
    PixelChange change;
    for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
        if (before[i] == after[i])
            continue;
        const int x = int(i % size_t(width));
        const int y = int(i / size_t(width));
        if (x >= x0 && x < x1 && y >= y0 && y < y1)
            ++change.inside;
        else
            ++change.outside;
    }
    return change;
}

/** Threads of this process. */
inline int threadCount()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Threads:", 0) == 0)
            return std::stoi(line.substr(8));
    return -1;
}

/** Applies every PROPERTY line of `lines` for the control `name` to `control`, as the skin reader
 *  does. */
inline void applyPropertyLines(
    KT_ViewControl& control, const std::string& lines, const std::string& name)
{
    static const std::regex line("PROPERTY control='([^']*)' name='([^']*)' id='(-?[0-9]+)' "
                                 "value='([^']*)'");
    for (auto it = std::sregex_iterator(lines.begin(), lines.end(), line);
         it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        if (m[1] == name)
            control.setProperty(m[2].str().c_str(), std::stoi(m[3].str()), m[4].str().c_str());
    }
}

/** A new built-in control of type `type` (its registered name) with bounds `rect`, made by
 *  the type's own factory as the registry would; null for an unknown type. */
inline KT_ViewControl* makeBuiltInControl(
    KT_ViewMan& viewMan, const char* type, const KT_Rect& rect)
{
    for (int32_t i = 0; i < KT_numBuiltInControlTypes(); ++i)
        if (std::string(KT_builtInControlType(i)->name) == type)
            return KT_builtInControlFactory(i)(&viewMan, rect);
    return nullptr;
}

} // namespace ViewManTest
