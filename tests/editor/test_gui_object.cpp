// GUI objects: ids and names, the listed and immutable flags over subtrees and siblings, and the
// searches by name.

#include "KT_Editor/Control/KT_GuiObject.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <string>

namespace gui_object_tests {

KT_GuiObject* named(KT_ViewMan* viewMan, const char* name)
{
    auto* object = new KT_GuiObject(viewMan);
    object->setName(name);
    return object;
}

/**
 * head ─ "alpha" with children "childA1" and "childA2" (grandchild "deepA")
 *        "beta" (later sibling) with child "target"
 */
struct SmallTree {
    SmallTree()
    {
        head = named(nullptr, "alpha");
        childA1 = named(nullptr, "childA1");
        childA2 = named(nullptr, "childA2");
        deepA = named(nullptr, "deepA");
        beta = named(nullptr, "beta");
        target = named(nullptr, "target");
        head->addChild(childA1);
        head->addChild(childA2);
        childA2->addChild(deepA);
        head->appendSibling(beta);
        beta->addChild(target);
    }
    ~SmallTree() { delete head; } // owns the subtree and the later siblings

    KT_GuiObject* head;
    KT_GuiObject* childA1;
    KT_GuiObject* childA2;
    KT_GuiObject* deepA;
    KT_GuiObject* beta;
    KT_GuiObject* target;
};

bool isPlainListed(const KT_GuiObject* object)
{
    return object->isListed() && object->isMutable();
}

bool isHiddenImmutable(const KT_GuiObject* object)
{
    return !object->isListed() && !object->isMutable() && !object->isEditable();
}

BOOST_AUTO_TEST_SUITE(GuiObjects)

BOOST_AUTO_TEST_CASE(a_new_object_has_its_id_flags_and_no_name)
{
    KT_GuiObject alone(nullptr);
    BOOST_TEST(alone.getObjectId() == 0);
    BOOST_TEST(std::string(alone.getName()).empty());
    BOOST_TEST(alone.getObjectFlags() == 0x100400);
    BOOST_TEST(alone.getViewMan() == nullptr);

    KT_ViewMan viewMan(nullptr);
    KT_GuiObject first(&viewMan);
    KT_ViewControl second(&viewMan, 1);
    BOOST_TEST(first.getObjectId() != second.getObjectId());
    BOOST_TEST(first.getObjectId() > 0);
    BOOST_TEST(second.getObjectFlags() == (0x100400 | kObjControl));
    BOOST_TEST(second.getViewMan() == &viewMan);
}

BOOST_AUTO_TEST_CASE(names_keep_at_most_31_characters)
{
    KT_GuiObject object(nullptr);
    object.setName("0123456789012345678901234567890123456789");
    BOOST_TEST(std::string(object.getName()) == "0123456789012345678901234567890");
    object.setName("short");
    BOOST_TEST(std::string(object.getName()) == "short");
    object.setName(nullptr);
    BOOST_TEST(std::string(object.getName()).empty());
}

BOOST_AUTO_TEST_CASE(object_flags_reach_the_subtree_and_siblings_only_when_asked)
{
    SmallTree tree;
    tree.head->setObjectFlags(false, true, false);
    for (const KT_GuiObject* object : { tree.head, tree.childA1, tree.childA2, tree.deepA })
        BOOST_TEST(isHiddenImmutable(object), object->getName());
    for (const KT_GuiObject* object : { tree.beta, tree.target })
        BOOST_TEST(isPlainListed(object), object->getName());

    tree.head->setObjectFlags(true, false, true);
    for (const KT_GuiObject* object :
        { tree.head, tree.childA1, tree.childA2, tree.deepA, tree.beta, tree.target })
        BOOST_TEST(isPlainListed(object), object->getName());

    // From a middle child: that child, its subtree and its later siblings; nothing above.
    tree.childA1->setObjectFlags(false, true, true);
    BOOST_TEST(isHiddenImmutable(tree.childA2));
    BOOST_TEST(isHiddenImmutable(tree.deepA));
    BOOST_TEST(isPlainListed(tree.head));
    BOOST_TEST(isPlainListed(tree.beta));
    // The other bits stay.
    BOOST_TEST((tree.childA1->getObjectFlags() & 0x400) != 0);
}

BOOST_AUTO_TEST_CASE(the_search_looks_down_and_forwards_never_back_or_up)
{
    SmallTree tree;
    BOOST_TEST(findGuiObjectByName(tree.head, "target") == tree.target);
    BOOST_TEST(findGuiObjectByName(tree.head, "deepA") == tree.deepA);
    BOOST_TEST(findGuiObjectByName(tree.childA2, "deepA") == tree.deepA);
    // Earlier siblings and the parent are not searched.
    BOOST_TEST(findGuiObjectByName(tree.childA2, "childA1") == nullptr);
    BOOST_TEST(findGuiObjectByName(tree.beta, "alpha") == nullptr);
    BOOST_TEST(findGuiObjectByName(tree.target, "beta") == nullptr);
    BOOST_TEST(findGuiObjectByName(tree.head, "nothing") == nullptr);
}

BOOST_AUTO_TEST_CASE(a_visit_budget_ends_the_search_once_spent)
{
    SmallTree tree;
    // Each node looked at takes one: a miss looks at all six, "target" is the sixth.
    int64_t visits = 100;
    BOOST_TEST(findGuiObjectByName(tree.head, "nothing", 0, &visits) == nullptr);
    BOOST_TEST(visits == 94);
    visits = 6;
    BOOST_TEST(findGuiObjectByName(tree.head, "target", 0, &visits) == tree.target);
    BOOST_TEST(visits == 0);
    visits = 5;
    BOOST_TEST(findGuiObjectByName(tree.head, "target", 0, &visits) == nullptr);
    BOOST_TEST(visits < 0);
    // A spent budget finds nothing, not even the first node.
    BOOST_TEST(findGuiObjectByName(tree.head, "alpha", 0, &visits) == nullptr);
}

BOOST_AUTO_TEST_CASE(names_are_compared_whole)
{
    SmallTree tree;
    // Same first word, different rest; a three-letter name ends inside the first word.
    tree.childA1->setName("abc");
    tree.deepA->setName("abcd");
    tree.target->setName("childA3");
    BOOST_TEST(findGuiObjectByName(tree.head, "abc") == tree.childA1);
    BOOST_TEST(findGuiObjectByName(tree.head, "abcd") == tree.deepA);
    BOOST_TEST(findGuiObjectByName(tree.head, "abcde") == nullptr);
    BOOST_TEST(findGuiObjectByName(tree.head, "childA3") == tree.target);
    BOOST_TEST(findGuiObjectByName(tree.head, "childA") == nullptr);
}

BOOST_AUTO_TEST_CASE(names_shorter_than_three_characters_fail_the_assertion)
{
    SmallTree tree;
    auto assertion = [](const char* message) {
        return std::string(message).find("(::strlen(inName) + 1) >= sizeof(int32_t)")
            != std::string::npos;
    };
    BOOST_CHECK_EXCEPTION(findGuiObjectByName(tree.head, "ab"), const char*, assertion);
    BOOST_CHECK_EXCEPTION(findControlByName(tree.head, ""), const char*, assertion);
}

BOOST_AUTO_TEST_CASE(the_control_search_passes_other_objects_of_that_name)
{
    SmallTree tree;
    auto* control = new KT_ViewControl(nullptr, 1);
    control->setName("target");
    tree.target->addChild(control);
    BOOST_TEST(findGuiObjectByName(tree.head, "target") == tree.target);
    BOOST_TEST(findControlByName(tree.head, "target") == control);
    BOOST_TEST(findControlByName(tree.head, "beta") == nullptr);
}

BOOST_AUTO_TEST_CASE(the_tree_dump_names_every_object_in_order)
{
    ZarnTest::LogCountScope counts;
    SmallTree tree;
    ZarnTest::LogCapture log;
    tree.head->dumpTree();
    const std::string text = log.text();
    size_t at = 0;
    for (const char* name : { "alpha ", "childA1 ", "childA2 ", "deepA ", "beta ", "target " }) {
        const size_t found = text.find(name, at);
        BOOST_TEST(found != std::string::npos, name);
        at = found;
    }
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace gui_object_tests
