#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Objects/KT_Tree.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> gDeleted;

class Node : public KT_Tree {
public:
    explicit Node(std::string name)
        : mNodeName(std::move(name))
    {
    }
    ~Node() override { gDeleted.push_back(mNodeName); }
    const char* getName() const override { return mNodeName.c_str(); }

private:
    std::string mNodeName;
};

/** Names of a node's children, following the next links, checking the back links on the way. */
std::string childOrder(const KT_Tree& parent)
{
    std::string order;
    const KT_Tree* previous = nullptr;
    for (const KT_Tree* node = parent.getFirstChild(); node != nullptr;
         node = node->getNextSibling()) {
        BOOST_TEST(node->getPrevSibling() == previous);
        BOOST_TEST(node->getParent() == &parent);
        order += node->getName();
        previous = node;
    }
    return order;
}

/** A parent P with children A, B, C (owned by P). */
struct ThreeChildNodes {
    Node* parent = new Node("P");
    Node* a = new Node("A");
    Node* b = new Node("B");
    Node* c = new Node("C");
    ThreeChildNodes()
    {
        parent->addChild(a);
        parent->addChild(b);
        parent->addChild(c);
        gDeleted.clear();
    }
    ~ThreeChildNodes() { delete parent; }
    Node* byName(char name) { return name == 'A' ? a : name == 'B' ? b : c; }
};

} // namespace

BOOST_AUTO_TEST_SUITE(Tree)

BOOST_AUTO_TEST_CASE(names_and_counts)
{
    ThreeChildNodes t;
    BOOST_TEST(childOrder(*t.parent) == "ABC");
    BOOST_TEST(t.parent->countChildren() == 3);
    BOOST_TEST(t.a->countChildren() == 0);
    KT_Tree plain;
    BOOST_TEST(std::string(plain.getName()) == "Tree Object");
}

BOOST_AUTO_TEST_CASE(deleting_a_node_deletes_its_subtree_and_later_siblings)
{
    gDeleted.clear();
    Node* first = new Node("first");
    Node* second = new Node("second");
    Node* third = new Node("third");
    first->appendSibling(second);
    first->appendSibling(third);
    second->addChild(new Node("child"));
    first->mNextSibling = nullptr; // first keeps nothing: deleting second must take the rest
    delete second;
    BOOST_TEST(gDeleted == (std::vector<std::string> { "second", "child", "third" }),
        boost::test_tools::per_element());
    gDeleted.clear();
    delete first;
    BOOST_TEST(gDeleted == std::vector<std::string> { "first" }, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(unlinked_node_goes_alone)
{
    ThreeChildNodes t;
    t.b->addChild(new Node("B1"));
    t.b->unlink();
    BOOST_TEST(t.b->getParent() == nullptr);
    BOOST_TEST(t.b->getNextSibling() == nullptr);
    BOOST_TEST(t.b->getPrevSibling() == nullptr);
    BOOST_TEST(t.b->countChildren() == 1); // children stay with the node
    delete t.b;
    BOOST_TEST(
        gDeleted == (std::vector<std::string> { "B", "B1" }), boost::test_tools::per_element());
    BOOST_TEST(childOrder(*t.parent) == "AC");
}

BOOST_AUTO_TEST_CASE(unlinking_the_first_child_moves_the_parents_link)
{
    ThreeChildNodes t;
    t.a->unlink();
    BOOST_TEST(childOrder(*t.parent) == "BC");
    delete t.a;
}

BOOST_AUTO_TEST_CASE(append_sibling_keeps_the_appended_chain)
{
    ThreeChildNodes t;
    Node* d = new Node("D");
    Node* e = new Node("E");
    d->appendSibling(e);
    t.b->appendSibling(d); // forwarded to the last sibling C
    BOOST_TEST(t.c->getNextSibling() == d);
    BOOST_TEST(d->getPrevSibling() == t.c);
    BOOST_TEST(d->getParent() == t.parent);
    BOOST_TEST(d->getNextSibling() == e);
    // Only the appended node takes the parent; the rest of its chain keeps its own link.
    BOOST_TEST(e->getParent() == nullptr);
    BOOST_TEST(t.parent->countChildren() == 5);
}

// Operation on one of A, B, C and the order that results.
const char* const kMoves[] = { "first C", "last A", "first A", "last C", "first B", "last B",
    "after A C", "before C A", "after C A", "before A C" };
const char* const kMoveResults[]
    = { "CAB", "BCA", "ABC", "ABC", "BAC", "ACB", "ACB", "BAC", "BCA", "CAB" };

BOOST_DATA_TEST_CASE(move_operations,
    boost::unit_test::data::make(kMoves) ^ boost::unit_test::data::make(kMoveResults), move,
    expected)
{
    ThreeChildNodes t;
    const std::string op(move);
    if (op.rfind("first ", 0) == 0) {
        t.byName(op[6])->moveToFirst();
    } else if (op.rfind("last ", 0) == 0) {
        t.byName(op[5])->moveToLast();
    } else if (op.rfind("after ", 0) == 0) {
        t.byName(op[8])->insertAfter(t.byName(op[6])); // "after A C": C behind A
    } else {
        t.byName(op[9])->insertBefore(t.byName(op[7])); // "before C A": A in front of C
    }
    BOOST_TEST(childOrder(*t.parent) == std::string(expected));
}

BOOST_AUTO_TEST_CASE(insert_moves_a_node_to_another_parent)
{
    ThreeChildNodes t;
    Node* other = new Node("Q");
    Node* x = new Node("X");
    other->addChild(x);
    t.b->insertAfter(x);
    BOOST_TEST(childOrder(*t.parent) == "AC");
    BOOST_TEST(childOrder(*other) == "XB");
    t.a->insertBefore(x);
    BOOST_TEST(childOrder(*t.parent) == "C");
    BOOST_TEST(childOrder(*other) == "AXB");
    delete other;
}

BOOST_AUTO_TEST_CASE(searches_by_name_and_prefix)
{
    Node root("main: Main Output");
    Node* vca = new Node("VCA1: VoiceMix1");
    Node* vcf = new Node("VCF1: VCF1");
    Node* inner = new Node("LFO1: LFO1");
    root.addChild(vca);
    root.addChild(vcf);
    vca->addChild(inner);
    BOOST_TEST(root.findByNamePrefix("VCF", 0) == vcf);
    BOOST_TEST(root.findByNamePrefix("VCA", 0) == vca);
    BOOST_TEST(root.findByNamePrefix("VCF1: xyz", 4) == vcf);
    BOOST_TEST(root.findByName("VCF1") == nullptr);
    BOOST_TEST(root.findByName("VCF1: VCF1") == vcf);
    BOOST_TEST(root.findByName("LFO1: LFO1") == inner);
    BOOST_TEST(root.findByName("main: Main Output") == &root);
    // A search covers the node's subtree and its later siblings, not earlier ones.
    BOOST_TEST(vcf->findByName("VCA1: VoiceMix1") == nullptr);
    BOOST_TEST(vca->findByName("VCF1: VCF1") == vcf);
    BOOST_TEST(root.findByName(nullptr) == nullptr);
}

BOOST_AUTO_TEST_CASE(set_host_reaches_subtree_and_later_siblings)
{
    KT_ObjectHost host(64);
    Node root("R");
    Node* a = new Node("A");
    Node* b = new Node("B");
    root.addChild(a);
    root.addChild(b);
    a->addChild(new Node("A1"));
    Node* c = new Node("C");
    b->appendSibling(c);

    root.setHost(&host);
    BOOST_TEST(host.getNumEntries() == 5);
    const KT_Tree* const hosted[] = { &root, a, a->getFirstChild(), b, c };
    for (const KT_Tree* node : hosted)
        BOOST_TEST(node->getHost() == &host);

    // Nodes attached under a hosted node register.
    Node* d = new Node("D");
    c->addChild(d);
    Node* e = new Node("E");
    a->appendSibling(e);
    BOOST_TEST(d->getHost() == &host);
    BOOST_TEST(e->getHost() == &host);
    BOOST_TEST(host.getNumEntries() == 7);

    // A node reaches its later siblings, not its parent or earlier siblings.
    b->setHost(nullptr);
    BOOST_TEST(b->getHost() == nullptr);
    BOOST_TEST(c->getHost() == nullptr);
    BOOST_TEST(d->getHost() == nullptr);
    BOOST_TEST(e->getHost() == nullptr);
    BOOST_TEST(a->getHost() == &host);
    BOOST_TEST(root.getHost() == &host);
    BOOST_TEST(host.getNumEntries() == 3);
    root.setHost(nullptr);
    BOOST_TEST(host.getNumEntries() == 0);
}

BOOST_AUTO_TEST_CASE(set_host_stops_at_a_sibling_that_already_has_it)
{
    KT_ObjectHost host(16);
    Node root("R");
    Node* a = new Node("A");
    Node* b = new Node("B");
    Node* c = new Node("C");
    root.addChild(a);
    root.addChild(b);
    root.addChild(c);
    b->KT_Object::setHost(&host); // B alone, as if registered by itself
    a->setHost(&host);
    BOOST_TEST(a->getHost() == &host);
    BOOST_TEST(c->getHost() == nullptr); // the walk ends at B, as the recursive form does
    a->setHost(nullptr);
    b->KT_Object::setHost(nullptr);
}

BOOST_AUTO_TEST_CASE(long_sibling_chains_need_no_deep_stack)
{
    constexpr int kCount = 300000;
    Node* root = new Node("root");
    Node* last = new Node("n");
    root->addChild(last);
    for (int i = 1; i < kCount; ++i) {
        Node* node = new Node(i == kCount - 1 ? "last" : "n");
        last->appendSibling(node); // last has no next sibling: no walk
        last = node;
    }
    BOOST_TEST(root->countChildren() == kCount);
    BOOST_TEST(root->findByName("last") == last);
    BOOST_TEST(root->findByNamePrefix("la", 0) == last);
    gDeleted.clear();
    delete root;
    BOOST_TEST(gDeleted.size() == size_t(kCount) + 1);
}

BOOST_AUTO_TEST_SUITE_END()
