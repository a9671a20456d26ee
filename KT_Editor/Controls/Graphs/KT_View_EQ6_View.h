#pragma once
/**
 * `KT_View_EQ6_View`: the six-band form of the EQ view (skin type "EQ6_View"): a low shelf, four
 * mid bands and a high shelf, plus an output gain. Geometry, gestures, polling and menu work as
 * in `KT_View_EQBands` (KT_View_EQView.h) over 19 values; its menu offers only the mode "EQ",
 * and modes other than 0 draw four bands (all six handles stay).
 *
 * Thread contract: UI thread only (the copy buffer: any thread, behind its mutex).
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Controls/Graphs/KT_View_EQView.h"

#include <cstdint>

class KT_View_EQ6_View : public KT_View_EQBands {
public:
    static constexpr int32_t kBands = 6;
    static constexpr int32_t kOutputHandle = kBands;

    KT_CONTROL_TYPE()
    /** The buffer "copy" fills and "paste" reads, one for every six-band view. */
    static CopyBuffer& sharedCopyBuffer();

    /** Named "EQ6_View %d" by its id; on the timer. */
    KT_View_EQ6_View(KT_ViewMan* viewMan, const KT_Rect& bounds);

    Shape bandShape(int32_t mode, int32_t band) const override;

protected:
    CopyBuffer& copyBuffer() const override { return sharedCopyBuffer(); }
    void addModeItems(KT_ViewMan& viewMan) override;
};
