#pragma once
/**
 * One level of the script compiler's scope chain. The context owns the chain from its innermost
 * scope outwards; `enter` and `leave` count how often the level was opened. Thread: the preset
 * reader's.
 */
#include <cstdint>

class KT_PScript;

class ExpScope {
public:
    ExpScope(ExpScope* outer, KT_PScript* owner)
        : mOuter(outer)
        , mOwner(owner)
    {
    }
    ExpScope(const ExpScope&) = delete;
    ExpScope& operator=(const ExpScope&) = delete;
    /** Deletes only this scope; the context unlinks and deletes the chain itself. */
    virtual ~ExpScope() = default;

    virtual int32_t getKind() { return mKind; }
    /** Adds 1 to the depth. */
    virtual bool enter()
    {
        ++mDepth;
        return true;
    }
    /** Subtracts 1 from the depth; true while it is still above 0. */
    virtual bool leave() { return --mDepth > 0; }
    virtual bool isMarked() { return mFlag != 0; }

    ExpScope* mOuter = nullptr;
    int32_t mDepth = 0;
    KT_PScript* mOwner = nullptr;
    int32_t mFlag = 0;
    int32_t mKind = 1;
};
