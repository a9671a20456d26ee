#pragma once
/**
 * What a control tells the layouts about how it may be resized: per direction a resize type
 * (0 "Fixed", 1 "Flexible") and a weight (1..1000) that shares out the room a flexible layout
 * hands on. Controls that take part carry a `KT_Layout::ResizeSetable` and hand its four
 * descriptors on with their own (`appendPropertyDescriptors`).
 *
 * `KT_Layout::ILayouter` is anything that lays out children: the layout containers
 * (KT_ViewLayout.h) and the section header.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_View/KT_Rect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

class KT_Context;

namespace KT_Layout {

enum ResizeType : int32_t { kFixed = 0, kFlexible = 1 };

inline constexpr float kMinWeight = 1.f;
inline constexpr float kMaxWeight = 1000.f;
inline constexpr float kDefaultWeight = 100.f;

/** `value` within [lo, hi]; a value that is not a number becomes `fallback`. Settings read from
 *  skins pass through this before they size or divide anything. */
inline float keepWithin(float value, float lo, float hi, float fallback)
{
    return std::isnan(value) ? fallback : std::clamp(value, lo, hi);
}
inline int32_t keepWithin(int32_t value, int32_t lo, int32_t hi)
{
    return std::clamp(value, lo, hi);
}

struct ResizePolicy {
    int32_t typeH = kFixed;
    int32_t typeV = kFixed;
    float weightH = kDefaultWeight;
    float weightV = kDefaultWeight;

    bool isFlexibleH() const { return typeH == kFlexible; }
    bool isFlexibleV() const { return typeV == kFlexible; }
    /** The weights as the layouts use them: within 1..1000, so that a share never divides by
     *  zero. */
    float usableWeightH() const
    {
        return keepWithin(weightH, kMinWeight, kMaxWeight, kDefaultWeight);
    }
    float usableWeightV() const
    {
        return keepWithin(weightV, kMinWeight, kMaxWeight, kDefaultWeight);
    }

    /** Writes "Resize Type H", "Resize Type V", "Weight H" and "Weight V" into `array` (room
     *  for four) and answers 4. */
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array)
    {
        static const KT_ChoiceName kTypes[] = { "Fixed", "Flexible", "" };
        array[0] = KT_PropertyDescriptor::makeInt("Resize Type H", &typeH, 0.f, 1.f, 0.f, kTypes);
        array[1] = KT_PropertyDescriptor::makeInt("Resize Type V", &typeV, 0.f, 1.f, 0.f, kTypes);
        array[2] = KT_PropertyDescriptor::makeFloat("Weight H", &weightH, 1.f, 1000.f, 100.f, 1.f);
        array[3] = KT_PropertyDescriptor::makeFloat("Weight V", &weightV, 1.f, 1000.f, 100.f, 1.f);
        return 4;
    }

    /**
     * Copies `ownCount` descriptors of `own` to `array` at `start`, appends the four policy
     * descriptors after them and answers start + ownCount + 4. The own list and its count are
     * given together or not at all (assertion otherwise).
     */
    int32_t appendPropertyDescriptors(KT_PropertyDescriptor* array, int32_t start,
        const KT_PropertyDescriptor* own, int32_t ownCount);

    /** Puts the weights back within 1..1000 (logged when one was not). */
    void keepWeightsWithin(const char* owner);
};

/** The resize policy a control carries for the layouts. */
class ResizeSetable {
public:
    void setResizePolicy(const ResizePolicy& policy) { mResizePolicy = policy; }
    const ResizePolicy& getResizePolicy() const { return mResizePolicy; }

    int32_t getResizeTypeH() const { return mResizePolicy.typeH; }
    int32_t getResizeTypeV() const { return mResizePolicy.typeV; }
    float getWeightH() const { return mResizePolicy.weightH; }
    float getWeightV() const { return mResizePolicy.weightV; }
    /** Types outside 0..1 and weights outside 1..1000 are kept within. */
    void setResizeTypeH(int32_t type) { mResizePolicy.typeH = keepWithin(type, 0, 1); }
    void setResizeTypeV(int32_t type) { mResizePolicy.typeV = keepWithin(type, 0, 1); }
    void setWeightH(float weight)
    {
        mResizePolicy.weightH = keepWithin(weight, kMinWeight, kMaxWeight, kDefaultWeight);
    }
    void setWeightV(float weight)
    {
        mResizePolicy.weightV = keepWithin(weight, kMinWeight, kMaxWeight, kDefaultWeight);
    }

protected:
    ~ResizeSetable() = default;
    ResizePolicy mResizePolicy;
};

/** Anything that lays out its children. */
class ILayouter {
public:
    /** Lays the children out (children that are layouters first); `context` may be null when
     *  laid out without drawing. True when done. */
    virtual bool layout(KT_Context* context, const KT_Rect& clip) = 0;
    /** Re-places the children at the current position without sizing them again. */
    virtual void reposition() = 0;

protected:
    ~ILayouter() = default;
};

} // namespace KT_Layout
