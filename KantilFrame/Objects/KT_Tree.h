#pragma once
/**
 * `KT_Tree`: named parent, child and sibling links on top of `KT_Object`.
 *
 * A node owns its first child and its next sibling: deleting a node deletes its subtree and every
 * later sibling. Setting the host of a node reaches its subtree and its later siblings. The audio
 * side builds its module graph with `addChild` and `appendSibling`; the move operations serve the
 * editor.
 *
 * Thread contract: as `KT_Object` (the side's owning thread).
 */
#include "KantilFrame/Objects/KT_Object.h"

#include <cstdint>

class KT_Tree : public KT_Object {
public:
    KT_Tree();
    ~KT_Tree() override;

    void setHost(KT_ObjectHost* host) override;
    const char* getName() const override;

    virtual void appendSibling(KT_Tree* node);
    virtual void addChild(KT_Tree* node);
    virtual int countChildren() const;
    /** Depth-first pre-order over this subtree and the later siblings' subtrees. */
    virtual KT_Tree* findByName(const char* name);
    /** As findByName, comparing the first `length` characters (0: the name's length). */
    virtual KT_Tree* findByNamePrefix(const char* name, int length);

    void insertAfter(KT_Tree* target);
    void insertBefore(KT_Tree* target);
    void moveToFirst();
    void moveToLast();
    void unlink();

    /**
     * A number that changes whenever any tree of the process changes shape (a node added, moved,
     * unlinked or deleted) or a node changes what a count over the tree adds up: caches of such
     * counts keep the number they were made at and compare it. Any thread.
     */
    static uint64_t structureGeneration();

    KT_Tree* getParent() const { return mParent; }
    KT_Tree* getFirstChild() const { return mFirstChild; }
    KT_Tree* getNextSibling() const { return mNextSibling; }
    KT_Tree* getPrevSibling() const { return mPrevSibling; }

    KT_Tree* mPrevSibling = nullptr;
    KT_Tree* mNextSibling = nullptr;
    KT_Tree* mParent = nullptr;
    KT_Tree* mFirstChild = nullptr;

protected:
    /** Changes `structureGeneration`. Any thread. */
    static void noteStructureChange();

private:
    // Set on a sibling while the head of its chain hands it the host: that node then leaves its
    // own later siblings to the head's loop, so long chains are walked without deep recursion.
    bool mHostWalkedByChain = false;
};
