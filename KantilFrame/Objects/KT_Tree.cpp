#include "KantilFrame/Objects/KT_Tree.h"

#include <atomic>
#include <cstring>

// The operations that would recurse along the sibling chain (destructor, setHost, appendSibling,
// countChildren and the searches) walk the chain in a loop instead and recurse only into first
// children, so a long list of siblings (thousands of controls) costs no stack depth. The order
// in which nodes are visited is that of the recursive definition.

namespace {

// Starts at 1: a cache that was never filled holds 0.
std::atomic<uint64_t> gStructureGeneration { 1 };

} // namespace

uint64_t KT_Tree::structureGeneration()
{
    return gStructureGeneration.load(std::memory_order_acquire);
}

void KT_Tree::noteStructureChange()
{
    gStructureGeneration.fetch_add(1, std::memory_order_acq_rel);
}

KT_Tree::KT_Tree() = default;

KT_Tree::~KT_Tree()
{
    noteStructureChange();
    KT_Tree* child = mFirstChild;
    mFirstChild = nullptr;
    delete child;

    KT_Tree* next = mNextSibling;
    mNextSibling = nullptr;
    while (next != nullptr) {
        KT_Tree* after = next->mNextSibling;
        next->mNextSibling = nullptr; // that node deletes only its own subtree
        delete next;
        next = after;
    }
}

void KT_Tree::setHost(KT_ObjectHost* host)
{
    const bool walkSiblings = !mHostWalkedByChain;
    mHostWalkedByChain = false;
    if (host == mHost)
        return;
    KT_Object::setHost(host);
    if (mFirstChild != nullptr)
        mFirstChild->setHost(host);
    if (!walkSiblings)
        return;
    // A sibling that already has the host ends the walk, as it would end the recursion.
    for (KT_Tree* node = mNextSibling; node != nullptr && node->mHost != host;
         node = node->mNextSibling) {
        node->mHostWalkedByChain = true;
        node->setHost(host);
        node->mHostWalkedByChain = false;
    }
}

const char* KT_Tree::getName() const
{
    return "Tree Object";
}

void KT_Tree::appendSibling(KT_Tree* node)
{
    if (node == nullptr)
        return;
    noteStructureChange();
    KT_Tree* last = this;
    while (last->mNextSibling != nullptr)
        last = last->mNextSibling;
    last->mNextSibling = node;
    node->mPrevSibling = last;
    node->mParent = last->mParent;
    if (last->mHost != nullptr)
        node->setHost(last->mHost);
}

void KT_Tree::addChild(KT_Tree* node)
{
    if (node == nullptr)
        return;
    noteStructureChange();
    if (mFirstChild == nullptr) {
        mFirstChild = node;
        node->mParent = this;
        if (mHost != nullptr)
            node->setHost(mHost);
    } else {
        mFirstChild->appendSibling(node);
    }
}

int KT_Tree::countChildren() const
{
    int count = 0;
    for (const KT_Tree* node = mFirstChild; node != nullptr; node = node->mNextSibling)
        ++count;
    return count;
}

KT_Tree* KT_Tree::findByName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (KT_Tree* node = this; node != nullptr; node = node->mNextSibling) {
        const char* own = node->getName();
        if (own != nullptr && std::strcmp(own, name) == 0)
            return node;
        if (node->mFirstChild != nullptr) {
            if (KT_Tree* found = node->mFirstChild->findByName(name))
                return found;
        }
    }
    return nullptr;
}

KT_Tree* KT_Tree::findByNamePrefix(const char* name, int length)
{
    if (name == nullptr)
        return nullptr;
    const size_t compared = length > 0 ? size_t(length) : std::strlen(name);
    for (KT_Tree* node = this; node != nullptr; node = node->mNextSibling) {
        const char* own = node->getName();
        if (own != nullptr && std::strncmp(own, name, compared) == 0)
            return node;
        if (node->mFirstChild != nullptr) {
            if (KT_Tree* found = node->mFirstChild->findByNamePrefix(name, length))
                return found;
        }
    }
    return nullptr;
}

void KT_Tree::unlink()
{
    noteStructureChange();
    if (mPrevSibling != nullptr) {
        mPrevSibling->mNextSibling = mNextSibling;
        if (mNextSibling != nullptr)
            mNextSibling->mPrevSibling = mPrevSibling;
    } else {
        if (mNextSibling != nullptr)
            mNextSibling->mPrevSibling = nullptr;
        if (mParent != nullptr && mParent->mFirstChild == this)
            mParent->mFirstChild = mNextSibling;
    }
    mPrevSibling = nullptr;
    mNextSibling = nullptr;
    mParent = nullptr;
}

void KT_Tree::insertAfter(KT_Tree* target)
{
    if (target == nullptr || target == this)
        return;
    noteStructureChange();
    unlink();
    mPrevSibling = target;
    mNextSibling = target->mNextSibling;
    if (mNextSibling != nullptr)
        mNextSibling->mPrevSibling = this;
    target->mNextSibling = this;
    mParent = target->mParent;
}

void KT_Tree::insertBefore(KT_Tree* target)
{
    if (target == nullptr || target == this)
        return;
    noteStructureChange();
    unlink();
    mNextSibling = target;
    mPrevSibling = target->mPrevSibling;
    if (mPrevSibling != nullptr)
        mPrevSibling->mNextSibling = this;
    else if (target->mParent != nullptr)
        target->mParent->mFirstChild = this;
    target->mPrevSibling = this;
    mParent = target->mParent;
}

void KT_Tree::moveToFirst()
{
    while (mPrevSibling != nullptr)
        mPrevSibling->insertAfter(this);
}

void KT_Tree::moveToLast()
{
    while (mNextSibling != nullptr)
        mNextSibling->insertBefore(this);
}
