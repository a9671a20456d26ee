// Graphic stacks read from a skin's GRAPHIC and GR_PROPERTY lines: whatever the lines say, every
// stack is a tree whose links agree, whose parents are folders and which nests no deeper than
// the limit; it sizes, draws and writes its lines, and those lines read back into stacks that
// keep the same rules.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_GraphicStack.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstring>
#include <string>

namespace {

void checkStack(KT_View_StackGraphic& stack)
{
    int64_t nodes = 0;
    for (KT_View_StackElement* e = stack.getRoot(); e != nullptr; e = e->nextInPreOrder()) {
        if (++nodes > 1000000)
            __builtin_trap();
        KT_Tree* parent = e->getParent();
        if (parent != nullptr && !static_cast<KT_View_StackElement*>(parent)->isFolder())
            __builtin_trap();
        if (e->depth() >= KT_View_StackElement::kMaxDepth)
            __builtin_trap();
        if (e->getNextSibling() != nullptr && e->getNextSibling()->getPrevSibling() != e)
            __builtin_trap();
        if (e == stack.getRoot() && (parent != nullptr || e->getPrevSibling() != nullptr))
            __builtin_trap();
        if (std::strlen(e->getName()) > 31)
            __builtin_trap();
    }
}

/** Checks, sizes and draws every stack of the list; answers the graphics' skin lines. */
std::string exercise(KT_ViewMan& viewMan)
{
    KT_AGG_Context picture(16, 16);
    picture.beginDraw();
    std::string lines;
    int32_t listed = 0;
    for (KT_Tree* node = viewMan.graphics().getHead(); node != nullptr && listed < 64;
         node = node->getNextSibling(), ++listed) {
        auto* graphic = dynamic_cast<KT_Graphic*>(node);
        if (graphic == nullptr)
            continue;
        if (auto* stack = dynamic_cast<KT_View_StackGraphic*>(graphic)) {
            checkStack(*stack);
            stack->setSize({ 0.f, 0.f, 16.f, 16.f });
            stack->draw(&picture, { 0.f, 0.f, 16.f, 16.f }, 0.5f, 0.f, 1.f, nullptr, nullptr);
            stack->getSelectedElement();
        }
        graphic->writeScriptLines(lines);
    }
    for (KT_Tree* node = viewMan.graphics().getHead(); node != nullptr; node = node->getNextSibling())
        if (auto* graphic = dynamic_cast<KT_Graphic*>(node))
            graphic->writeExtraLines(lines);
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZarnFuzz::prepareProcess();
    ZarnFuzz::beginInput();
    if (size > (1u << 16))
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::string written;
    {
        KT_ViewMan viewMan(nullptr);
        viewMan.skin().parseScriptText(text.c_str(), 1, nullptr);
        written = exercise(viewMan);
    }
    KT_ViewMan again(nullptr);
    again.skin().parseScriptText(written.c_str(), 1, nullptr);
    exercise(again);
    return 0;
}
