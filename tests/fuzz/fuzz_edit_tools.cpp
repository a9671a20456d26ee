// The skin designer's hotspots and tree graphs over a control tree a layout script built, as a
// skin is read. Every hotspot writes its help page: the names the script gave go into the page
// escaped, so no page line holds markup from a name. Every tree graph lists, draws and is worked
// with the mouse (eye painting, selection painting, moves, stepping in and out, scrolling): the
// tree stays a tree whose links agree.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Values/KT_View_Hotspot.h"
#include "KT_Editor/Controls/Graphs/KT_View_TreeGraph.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

/** Parents, children and siblings agree below `control`. */
void checkTree(const KT_Tree* control, int64_t& nodes)
{
    for (const KT_Tree* node = control->getFirstChild(); node != nullptr;
         node = node->getNextSibling()) {
        if (++nodes > 1000000 || node->getParent() != control)
            __builtin_trap();
        if (node->getNextSibling() != nullptr && node->getNextSibling()->getPrevSibling() != node)
            __builtin_trap();
        checkTree(node, nodes);
    }
}

template <typename T> void collect(KT_Tree* control, std::vector<T*>& found)
{
    for (KT_Tree* node = control->getFirstChild(); node != nullptr; node = node->getNextSibling()) {
        if (auto* wanted = dynamic_cast<T*>(node))
            found.push_back(wanted);
        collect(node, found);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZarnFuzz::prepareProcess();
    ZarnFuzz::beginInput();
    if (size > (1u << 18))
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    KT_ViewMan viewMan(nullptr);
    viewMan.registerBuiltIns();
    const KT_Rect area { 0.f, 0.f, 800.f, 600.f };
    KT_ViewControl* root = viewMan.createControl("Pane", &area);
    if (root == nullptr)
        __builtin_trap();
    root->setName("root");
    viewMan.addControl(root, nullptr);
    viewMan.skin().parseSetupScript(bytes.data(), int32_t(bytes.size()), true);

    std::vector<KT_View_Hotspot*> hotspots;
    collect(root, hotspots);
    for (size_t i = 0; i < hotspots.size() && i < 8; ++i) {
        const std::string name = KT_View_Hotspot::escapeHtml(hotspots[i]->getName());
        if (name.find_first_of("<>\"'") != std::string::npos)
            __builtin_trap();
        hotspots[i]->writePage();
    }

    std::vector<KT_View_TreeGraph*> graphs;
    collect(root, graphs);
    KT_AGG_Context picture(64, 64);
    picture.beginDraw();
    for (size_t i = 0; i < graphs.size() && i < 4; ++i) {
        KT_View_TreeGraph& graph = *graphs[i];
        const KT_Rect b = graph.getBounds();
        graph.setNode(root);
        graph.draw(picture);
        // The gestures' places and modifiers come from the input's bytes.
        for (size_t g = 0; g + 3 < size && g < 48; g += 4) {
            const auto frac = [&](size_t k) { return float(data[g + k]) / 255.f; };
            const KT_Point from { b.x + frac(0) * b.w, b.y + frac(1) * b.h };
            const KT_Point to { b.x + frac(2) * (b.w + 20.f) - 10.f, b.y + frac(3) * b.h };
            const uint32_t modifiers = data[g] & 1u;
            graph.mouseDown(from, modifiers);
            graph.mouseDrag(to, modifiers);
            graph.mouseUp(to, modifiers);
            if ((data[g + 1] & 3u) == 0)
                graph.mouseWheel(int32_t(data[g + 2] % 5) - 2, 0);
        }
        graph.draw(picture);
    }
    int64_t nodes = 0;
    checkTree(root, nodes);
    viewMan.shutdown();
    return 0;
}
