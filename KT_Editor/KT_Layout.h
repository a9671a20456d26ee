#pragma once
/**
 * What a control tells the layouts about how it may be resized: per direction a resize type
 * (0 "Fixed", 1 "Flexible") and a weight (1..1000) that shares out the room a flexible layout
 * hands on. Controls that take part carry a `KT_Layout::ResizeSetable` and hand its four
 * descriptors on with their own.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/KT_PropertyInterface.h"

#include <cstdint>

namespace KT_Layout {

enum ResizeType : int32_t { kFixed = 0, kFlexible = 1 };

struct ResizePolicy {
    int32_t typeH = kFixed;
    int32_t typeV = kFixed;
    float weightH = 100.f;
    float weightV = 100.f;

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
};

/** The resize policy a control carries for the layouts. */
class ResizeSetable {
public:
    void setResizePolicy(const ResizePolicy& policy) { mResizePolicy = policy; }
    const ResizePolicy& getResizePolicy() const { return mResizePolicy; }

protected:
    ~ResizeSetable() = default;
    ResizePolicy mResizePolicy;
};

} // namespace KT_Layout
