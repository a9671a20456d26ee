// Graphic stacks: sibling order and folder opacity measured in the composed pixels, selection
// rules, insertion, the skin lines written and read back (with the adjustment layers), and the
// refusal of lines that arrive out of order or would damage the tree.

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_GraphicStack.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "tests/editor/ControlTestRig.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace graphic_stack_tests {

/** A graphic that fills its rectangle with one colour (0xRRGGBBAA) at the opacity it is given
 *  and notes its letter in `order` when drawn. */
class FillGraphic : public KT_Graphic {
public:
    FillGraphic(KT_ViewMan* viewMan, const char* name, uint32_t rgba, std::string* order)
        : KT_Graphic(viewMan, 0)
        , mRgba(rgba)
        , mOrder(order)
    {
        setName(name);
        setWidth(20.f);
        setHeight(10.f);
    }
    void draw(KT_Context* context, const KT_Rect& rect, float, float, float opacity, KT_Colour*,
        KT_Colour*) override
    {
        if (mOrder != nullptr)
            *mOrder += getName();
        context->setColourRGBA(float(mRgba >> 24 & 0xFF) / 255.f, float(mRgba >> 16 & 0xFF) / 255.f,
            float(mRgba >> 8 & 0xFF) / 255.f, float(mRgba & 0xFF) / 255.f * opacity);
        context->fillRect(rect);
    }

private:
    uint32_t mRgba;
    std::string* mOrder;
};

/** An editor with an empty graphic list. */
struct StackRig {
    StackRig() { editor.open(200.f, 200.f); }
    KT_View_StackGraphic* newStack(float w = 40.f, float h = 40.f)
    {
        auto* stack = new KT_View_StackGraphic(&editor.viewMan, 0);
        stack->setRoot(new KT_View_StackFolder());
        editor.viewMan.graphics().add(stack);
        stack->setSize({ 0.f, 0.f, w, h });
        return stack;
    }
    FillGraphic* fill(const char* name, uint32_t rgba, std::string* order = nullptr)
    {
        auto* graphic = new FillGraphic(&editor.viewMan, name, rgba, order);
        editor.viewMan.graphics().add(graphic);
        return graphic;
    }
    KT_View_StackImage* image(KT_Graphic* graphic, const KT_Rect& bounds)
    {
        auto* made = new KT_View_StackImage();
        made->setGraphic(graphic);
        made->getBounds() = bounds;
        return made;
    }
    ViewRig::ControlTestEditor editor;
};

/** The pixel (x, y) of a context as 0xRRGGBBAA (premultiplied bytes). */
uint32_t pixelAt(const KT_Context& c, int x, int y)
{
    const uint32_t p = c.getPixels()[y * c.getStride() + x];
    // Memory order blue, green, red, alpha.
    const uint32_t b = p & 0xFF, g = p >> 8 & 0xFF, r = p >> 16 & 0xFF, a = p >> 24 & 0xFF;
    return r << 24 | g << 16 | b << 8 | a;
}

/** The elements in pre-order as "name(depth)". */
std::string shape(KT_View_StackGraphic& stack)
{
    std::string out;
    for (KT_View_StackElement* e = stack.getRoot(); e != nullptr; e = e->nextInPreOrder())
        out += std::string(e->getName()) + "(" + std::to_string(e->depth()) + ")";
    return out;
}

BOOST_AUTO_TEST_SUITE(GraphicStack)

BOOST_AUTO_TEST_CASE(the_first_sibling_is_painted_last_and_ends_on_top)
{
    StackRig rig;
    std::string order;
    KT_View_StackGraphic* stack = rig.newStack();
    KT_View_StackElement* root = stack->getRoot();
    // Appended in the order A, B, C over the same square.
    for (auto [name, rgba] : { std::pair { "A", 0xFF0000FFu }, std::pair { "B", 0x00FF00FFu },
             std::pair { "C", 0x0000FFFFu } })
        root->addChild(rig.image(rig.fill(name, rgba, &order), { 10.f, 10.f, 10.f, 10.f }));
    KT_AGG_Context target(40, 40);
    stack->draw(&target, { 0.f, 0.f, 40.f, 40.f }, 0.f, 0.f, 1.f, nullptr, nullptr);
    BOOST_TEST(order == "CBA");
    BOOST_TEST(pixelAt(target, 15, 15) == 0xFF0000FFu);
    BOOST_TEST(pixelAt(target, 5, 5) == 0u);

    // A hidden top layer shows the next one.
    order.clear();
    root->firstChildElement()->setHidden(true);
    stack->draw(&target, { 0.f, 0.f, 40.f, 40.f }, 0.f, 0.f, 1.f, nullptr, nullptr);
    BOOST_TEST(order == "CB");
    BOOST_TEST(pixelAt(target, 15, 15) == 0x00FF00FFu);
}

BOOST_AUTO_TEST_CASE(a_folder_is_faded_by_its_opacity_before_it_is_composited)
{
    struct Case {
        float opacity;
        int alpha;
    };
    for (const Case& c : { Case { 100.f, 255 }, Case { 50.f, 127 }, Case { 0.f, 0 } }) {
        BOOST_TEST_CONTEXT("opacity " << c.opacity)
        {
            StackRig rig;
            KT_View_StackGraphic* stack = rig.newStack();
            auto* folder = new KT_View_StackFolder();
            stack->getRoot()->addChild(folder);
            stack->setSize({ 0.f, 0.f, 40.f, 40.f }); // gives the new folder its contexts
            folder->addChild(rig.image(rig.fill("white", 0xFFFFFFFFu), { 0.f, 0.f, 40.f, 40.f }));
            folder->setOpacity(c.opacity);
            KT_AGG_Context target(40, 40);
            stack->draw(&target, { 0.f, 0.f, 40.f, 40.f }, 0.f, 0.f, 1.f, nullptr, nullptr);
            const int alpha = int(pixelAt(target, 20, 20) & 0xFF);
            BOOST_TEST(std::abs(alpha - c.alpha) <= 1);
        }
    }
}

BOOST_AUTO_TEST_CASE(selecting_clears_ancestors_and_descendants_and_two_selections_give_none)
{
    StackRig rig;
    KT_View_StackGraphic* stack = rig.newStack();
    KT_View_StackElement* root = stack->getRoot();
    auto* left = new KT_View_StackFolder();
    auto* right = new KT_View_StackFolder();
    root->addChild(left);
    root->addChild(right);
    KT_View_StackImage* a = rig.image(nullptr, { 0.f, 0.f, 5.f, 5.f });
    KT_View_StackImage* c = rig.image(nullptr, { 0.f, 0.f, 5.f, 5.f });
    left->addChild(a);
    right->addChild(c);

    a->setSelected(true);
    left->setSelected(true); // clears the child a
    BOOST_TEST(!a->isSelected());
    BOOST_TEST(stack->getSelectedElement() == left);
    a->setSelected(true); // clears the parent
    BOOST_TEST(!left->isSelected());
    BOOST_TEST(stack->getSelectedElement() == a);
    c->setSelected(true); // another branch: both stay, so there is no single selection
    BOOST_TEST(a->isSelected());
    BOOST_TEST(stack->getSelectedElement() == nullptr);
    root->deselectTree();
    BOOST_TEST(!a->isSelected());
    BOOST_TEST(!c->isSelected());
    BOOST_TEST(stack->getSelectedElement() == nullptr);
}

BOOST_AUTO_TEST_CASE(new_elements_go_before_the_selection_and_never_beside_the_root)
{
    StackRig rig;
    KT_View_StackGraphic* stack = rig.newStack();
    KT_View_StackElement* root = stack->getRoot();
    root->setName("Root");
    auto named = [&](const char* name) {
        KT_View_StackImage* made = rig.image(nullptr, { 0.f, 0.f, 5.f, 5.f });
        made->setName(name);
        return made;
    };
    stack->addElement(named("one")); // empty root: first child
    stack->addElement(named("two")); // no selection: before the first child
    root->firstChildElement()->nextSiblingElement()->setSelected(true); // "one"
    stack->addElement(named("three"));
    BOOST_TEST(shape(*stack) == "Root(0)two(1)three(1)one(1)");
    root->deselectTree();
    root->setSelected(true);
    stack->addElement(named("four"));
    BOOST_TEST(shape(*stack) == "Root(0)four(1)two(1)three(1)one(1)");
    BOOST_TEST(root->getPrevSibling() == nullptr);
}

BOOST_AUTO_TEST_CASE(a_written_stack_reads_back_as_the_same_tree_with_its_adjustment_layers)
{
    StackRig rig;
    KT_ViewMan& vm = rig.editor.viewMan;
    rig.fill("paper", 0xFFFFFFFFu);
    auto* blur = new KT_View_StackBlur(&vm, 0);
    blur->mBlur = 30.f;
    vm.graphics().add(blur);
    auto* hsv = new KT_View_StackHSV(&vm, 0);
    hsv->mHue = -20.f;
    hsv->mValue = 15.f;
    vm.graphics().add(hsv);

    KT_View_StackGraphic* stack = rig.newStack(64.f, 48.f);
    stack->setName("Plate");
    KT_View_StackElement* root = stack->getRoot();
    root->setName("Root");
    auto* group = new KT_View_StackFolder();
    group->setName("Group");
    group->setOpacity(50.f);
    group->setBlendMode(2);
    root->addChild(group);
    KT_View_StackImage* paper = rig.image(vm.findGraphic("paper"), { 1.5f, 2.f, 30.f, 20.25f });
    paper->setName("Renamed paper"); // the image line must still find its graphic
    paper->setBlendMode(12);
    group->addChild(paper);
    group->addChild(rig.image(blur, { 0.f, 0.f, 64.f, 48.f }));
    KT_View_StackImage* shift = rig.image(hsv, { 3.f, 4.f, 5.f, 6.f });
    shift->setOpacity(100.f); // equal to the default: not written, read back the same
    root->addChild(shift);
    root->addChild(rig.image(nullptr, { 0.f, 0.f, 8.f, 8.f })); // lost graphic: name only

    std::string skin;
    for (KT_Tree* g = vm.graphics().getHead(); g != nullptr; g = g->getNextSibling())
        if (auto* graphic = dynamic_cast<KT_Graphic*>(g); graphic != nullptr && graphic != stack)
            if (std::string(graphic->getTypeName()) != "no type")
                graphic->writeScriptLines(skin);
    stack->writeScriptLines(skin);
    stack->writeExtraLines(skin);
    BOOST_TEST(skin.find("type='blur'") != std::string::npos);
    BOOST_TEST(skin.find("name='Image' id='3' value='paper'") != std::string::npos);

    StackRig other;
    KT_ViewMan& copy = other.editor.viewMan;
    other.fill("paper", 0xFFFFFFFFu);
    copy.skin().parseScriptText(skin.c_str(), 1, nullptr);
    auto* read = dynamic_cast<KT_View_StackGraphic*>(copy.findGraphic("Plate"));
    BOOST_REQUIRE(read != nullptr);
    BOOST_TEST(shape(*read) == shape(*stack));
    KT_View_StackElement* b = read->getRoot();
    for (KT_View_StackElement* a = stack->getRoot(); a != nullptr;
         a = a->nextInPreOrder(), b = b->nextInPreOrder()) {
        BOOST_REQUIRE(b != nullptr);
        BOOST_TEST_CONTEXT(a->getName())
        {
            BOOST_TEST(a->isFolder() == b->isFolder());
            BOOST_TEST(b->getBounds().x == a->getBounds().x);
            BOOST_TEST(b->getBounds().y == a->getBounds().y);
            BOOST_TEST(b->getBounds().w == a->getBounds().w);
            BOOST_TEST(b->getBounds().h == a->getBounds().h);
            BOOST_TEST(b->getOpacity() == a->getOpacity());
            BOOST_TEST(b->getBlendMode() == a->getBlendMode());
            auto* ia = dynamic_cast<KT_View_StackImage*>(a);
            auto* ib = dynamic_cast<KT_View_StackImage*>(b);
            if (ia != nullptr && ib != nullptr && ia->getGraphic() != nullptr) {
                BOOST_REQUIRE(ib->getGraphic() != nullptr);
                BOOST_TEST(std::string(ib->getGraphic()->getTypeName())
                    == ia->getGraphic()->getTypeName());
                BOOST_TEST(std::string(ib->getGraphic()->getName()) == ia->getGraphic()->getName());
            } else if (ib != nullptr) {
                BOOST_TEST(ib->getGraphic() == nullptr);
            }
        }
    }
    auto* readBlur = dynamic_cast<KT_View_StackBlur*>(copy.findGraphic(blur->getName()));
    auto* readHsv = dynamic_cast<KT_View_StackHSV*>(copy.findGraphic(hsv->getName()));
    BOOST_REQUIRE(readBlur != nullptr);
    BOOST_REQUIRE(readHsv != nullptr);
    BOOST_TEST(readBlur->mBlur == 30.f);
    BOOST_TEST(readHsv->mHue == -20.f);
    BOOST_TEST(readHsv->mSaturation == 0.f);
    BOOST_TEST(readHsv->mValue == 15.f);

    // Written again, the copy gives the same lines.
    std::string again;
    read->writeExtraLines(again);
    std::string first;
    stack->writeExtraLines(first);
    BOOST_TEST(again == first);
}

BOOST_AUTO_TEST_CASE(lines_out_of_order_or_against_the_tree_are_logged_and_ignored)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> lines; // "name id", value
        const char* logged;
        const char* tree;
    };
    const std::vector<Case> cases = {
        { "a property before any element", { { "Bounds 1", "0 0 1 1" } },
            "ALERT, starting properties without object created", "" },
        { "element 3 while 2 has no parent",
            { { "Folder 1", "Root" }, { "Folder 2", "Loose" }, { "Folder 3", "Late" } },
            "ALERT! Stack Element Loose has no Parent", "Root(0)" },
        { "a line for another id",
            { { "Folder 1", "Root" }, { "Image 2", "x" }, { "Opacity 5", "10" } },
            "creating->createID 2 != inID 5", "Root(0)" },
        { "a parent that is not there",
            { { "Folder 1", "Root" }, { "Image 2", "pic" }, { "Parent 2", "Nobody" } },
            "ALERT! Stack Element pic Parent Nobody without Stack", "Root(0)" },
        { "an image as parent",
            { { "Folder 1", "Root" }, { "Image 2", "pic" }, { "Parent 2", "Root" },
                { "Image 3", "kid" }, { "Parent 3", "pic" } },
            "Parent pic without Stack", "Root(0)pic(1)" },
        { "the root as its own parent", { { "Folder 1", "Root" }, { "Parent 1", "Root" } },
            "has a place already", "Root(0)" },
        { "a second parent",
            { { "Folder 1", "Root" }, { "Folder 2", "Sub" }, { "Parent 2", "Root" },
                { "Parent 2", "Sub" } },
            "has a place already", "Root(0)Sub(1)" },
        { "unreadable bounds", { { "Folder 1", "Root" }, { "Bounds 1", "1 2 nan 4" } },
            "unreadable", "Root(0)" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            StackRig rig;
            auto* stack = new KT_View_StackGraphic(&rig.editor.viewMan, 0);
            rig.editor.viewMan.graphics().add(stack);
            ZarnTest::LogCapture log;
            for (const auto& [head, value] : c.lines) {
                const size_t space = head.find(' ');
                stack->setProperty(head.substr(0, space).c_str(), std::stoi(head.substr(space + 1)),
                    value.c_str());
            }
            BOOST_TEST(log.contains(c.logged));
            BOOST_TEST(shape(*stack) == c.tree);
            if (stack->getRoot() != nullptr) {
                BOOST_TEST(stack->getRoot()->getBounds().w == 100.f);
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(trees_read_from_a_skin_nest_at_most_the_limit_deep)
{
    StackRig rig;
    auto* stack = new KT_View_StackGraphic(&rig.editor.viewMan, 0);
    rig.editor.viewMan.graphics().add(stack);
    stack->setProperty("Folder", 1, "F1");
    for (int i = 2; i <= KT_View_StackElement::kMaxDepth + 5; ++i) {
        const std::string name = "F" + std::to_string(i);
        stack->setProperty("Folder", i, name.c_str());
        stack->setProperty("Parent", i, ("F" + std::to_string(i - 1)).c_str());
    }
    int32_t deepest = 0;
    for (KT_View_StackElement* e = stack->getRoot(); e != nullptr; e = e->nextInPreOrder())
        deepest = std::max(deepest, e->depth());
    BOOST_TEST(deepest == KT_View_StackElement::kMaxDepth - 1);
    stack->setSize({ 0.f, 0.f, 8.f, 8.f });
    KT_AGG_Context target(8, 8);
    stack->draw(&target, { 0.f, 0.f, 8.f, 8.f }, 0.f, 0.f, 1.f, nullptr, nullptr);
}

BOOST_AUTO_TEST_CASE(a_stack_shown_inside_itself_draws_once_and_says_so)
{
    StackRig rig;
    KT_View_StackGraphic* stack = rig.newStack();
    stack->getRoot()->addChild(rig.image(stack, { 0.f, 0.f, 10.f, 10.f }));
    ZarnTest::LogCapture log;
    KT_AGG_Context target(40, 40);
    stack->draw(&target, { 0.f, 0.f, 40.f, 40.f }, 0.f, 0.f, 1.f, nullptr, nullptr);
    BOOST_TEST(log.contains("cannot draw itself inside itself"));
}

BOOST_AUTO_TEST_CASE(element_names_stay_unique_when_two_threads_make_elements)
{
    std::vector<std::string> names[2];
    auto make = [](std::vector<std::string>& out) {
        for (int i = 0; i < 2000; ++i) {
            KT_View_StackFolder folder;
            out.emplace_back(folder.getName());
        }
    };
    std::thread first(make, std::ref(names[0]));
    std::thread second(make, std::ref(names[1]));
    first.join();
    second.join();
    std::set<std::string> all(names[0].begin(), names[0].end());
    all.insert(names[1].begin(), names[1].end());
    BOOST_TEST(all.size() == names[0].size() + names[1].size());
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace graphic_stack_tests
