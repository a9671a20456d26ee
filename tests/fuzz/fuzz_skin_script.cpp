// A layout script, read by an editor's view manager without a window, as a skin is read. The
// bytes are also the script folder's "Fuzz.txt", so that INCLUDE, ALTERNATIVE and THEME lines can
// load the script itself; the script folder lies inside a folder holding a script of its own,
// which no line may reach. Inputs of odd length are read as the edited skin, the others as the
// system's. Whatever the lines make, the control tree stays a tree whose links agree, every
// control in it belongs to this view manager, and nothing is loaded from outside the folder.
// Every graphic the lines made is then drawn at three values into a small picture, so that the
// members a skin gives a vector shape reach its outline builders.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

/** A control no script line may create: it stands in the folder above the script folder. */
constexpr const char* kOutsideName = "OutsideOfTheScriptFolder";

void writeFile(const std::string& path, const std::string& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        __builtin_trap();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

/** The folder with the script folder in it, made once. */
const std::string& dataFolder()
{
    static const std::string folder = [] {
        const std::string data = ZarnFuzz::home() + "/skin";
        std::error_code error;
        std::filesystem::create_directories(data + "/Scripts", error);
        writeFile(data + "/Outside.txt",
            std::string("CONTROL type='Knob' name='") + kOutsideName + "' parent='root'\n");
        return data;
    }();
    return folder;
}

/** Walks the tree below `control`: parents, children and siblings agree; counts the nodes. */
void checkTree(const KT_ViewControl* control, const KT_ViewMan& viewMan, int64_t& nodes)
{
    for (const KT_Tree* node = control->getFirstChild(); node != nullptr;
         node = node->getNextSibling()) {
        if (++nodes > 1000000 || node->getParent() != control)
            __builtin_trap();
        if (node->getNextSibling() != nullptr && node->getNextSibling()->getPrevSibling() != node)
            __builtin_trap();
        const auto* child = dynamic_cast<const KT_ViewControl*>(node);
        if (child == nullptr)
            continue;
        if (child->getViewMan() != &viewMan)
            __builtin_trap();
        checkTree(child, viewMan, nodes);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZarnFuzz::prepareProcess();
    ZarnFuzz::beginInput();
    // Scripts are read whole; far bigger inputs than any skin only slow the search.
    if (size > (1u << 20))
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string scripts = dataFolder() + "/Scripts/";
    writeFile(scripts + "Fuzz.txt", bytes);

    KT_ViewMan viewMan(nullptr);
    viewMan.registerBuiltIns();
    viewMan.setFolder(KT_ViewMan::kScripts, scripts.c_str());
    const KT_Rect area { 0.f, 0.f, 800.f, 600.f };
    KT_ViewControl* root = viewMan.createControl("Pane", &area);
    if (root == nullptr)
        __builtin_trap();
    root->setName("root");
    viewMan.addControl(root, nullptr);

    viewMan.skin().parseSetupScript(bytes.data(), int32_t(bytes.size()), (size % 2) != 0);

    if (viewMan.getRootControl() != root || root->getParent() != nullptr)
        __builtin_trap();
    int64_t nodes = 0;
    checkTree(root, viewMan, nodes);
    if (findControlByName(root, kOutsideName) != nullptr)
        __builtin_trap();
    KT_AGG_Context picture(48, 48);
    // Drawing runs what the lines set up: layouts, composite layers, filters, offscreen panes.
    picture.beginDraw();
    root->drawTree(picture, { 0.f, 0.f, 48.f, 48.f }, false);
    int32_t drawn = 0;
    for (KT_Tree* node = viewMan.graphics().getHead(); node != nullptr && drawn < 64;
         node = node->getNextSibling(), ++drawn) {
        auto* graphic = dynamic_cast<KT_Graphic*>(node);
        if (graphic == nullptr)
            continue;
        for (const float value : { 0.f, 0.5f, 1.f })
            graphic->draw(&picture, { 2.f, 2.f, 44.f, 44.f }, value, 0.f, 1.f, nullptr, nullptr);
    }
    viewMan.shutdown();
    return 0;
}
