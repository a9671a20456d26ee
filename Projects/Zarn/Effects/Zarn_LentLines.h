#pragma once
/**
 * `Zarn_LentLines`: an effect's delay lines of fixed lengths (Sizes, in samples), laid one after
 * another over the module's shared block.
 *
 * The lines borrow the block: the lent form of `KT_SampleDelay` allocates nothing and zeroes the
 * memory it is given. A new (larger) block drops the lines laid over the old one; `create` lays
 * them again once there is a block, and does nothing while they are there.
 *
 * Thread contract: `adopt` and `layOver` on the engaging thread; `create` there or under the
 * render lock (an effect's reset); `line` from the render.
 */
#include "ObjectLibrary/KT_SampleDelay.h"

#include <cstdint>
#include <optional>

template <int32_t... Sizes> class Zarn_LentLines {
public:
    static constexpr int32_t kCount = int32_t(sizeof...(Sizes));
    /** Bytes the lines take, one float per sample. */
    static constexpr int32_t kBytes = (Sizes + ...) * int32_t(sizeof(float));

    /** Takes block as the lines' memory; lines over another block are dropped. */
    void adopt(void* block)
    {
        auto* memory = static_cast<float*>(block);
        if (memory == mMemory)
            return;
        for (auto& l : mLines)
            l.reset();
        mMemory = memory;
    }

    /** Lays the lines over the memory once there is some and they are not laid yet. */
    void create()
    {
        if (mLines[0].has_value() || mMemory == nullptr)
            return;
        float* at = mMemory;
        int32_t k = 0;
        ((mLines[k++].emplace(Sizes, at), at += Sizes), ...);
    }

    /** `adopt` then `create`: at set-up, so that no render has to zero the lines. */
    void layOver(void* block)
    {
        adopt(block);
        create();
    }

    /** Line index; null outside 0..kCount-1 or before the lines are laid. */
    KT_SampleDelay* line(int32_t index)
    {
        if (index < 0 || index >= kCount || !mLines[index].has_value())
            return nullptr;
        return &*mLines[index];
    }

private:
    float* mMemory = nullptr;
    std::optional<KT_SampleDelay> mLines[kCount];
};
