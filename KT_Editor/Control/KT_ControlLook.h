#pragma once
/**
 * Drawing pieces the editor's controls share when they draw their own look: a skin colour with
 * the editor's fallback, the framed body a skin gives with picture, fill and border, and the
 * plain knob's vector face with the drag rate that goes with it.
 *
 * Thread contract: UI thread only.
 */
#include "KT_View/KT_Rect.h"

#include <cstdint>

class KT_Context;
class KT_Graphic;
class KT_NamedColour;
class KT_ViewControl;
class KT_ViewMan;

/** The packed colour of `control`'s colour slot `slot`, `fallback` when the slot is empty. */
uint32_t KT_slotColourOr(const KT_ViewControl& control, int32_t slot, uint32_t fallback);

/** Sets the colour of `control`'s slot `slot` on `context`, else `viewMan`'s colour named
 *  `fallback` (when both are given); false, and nothing set, when neither exists. */
bool KT_setSlotOrNamedColour(KT_Context& context, const KT_ViewControl& control, int32_t slot,
    KT_ViewMan* viewMan, const char* fallback);

/** Whether the skin gives `control` a body: a colour in slot `background` or `border`, or a
 *  picture in graphic slot `picture` or `valuePicture`. */
bool KT_hasSkinBody(const KT_ViewControl& control, int32_t background, int32_t border,
    int32_t picture, int32_t valuePicture);

/**
 * A skin's body over `r`: the picture `graphic` (display value 1) when set, then the fill in
 * `background` and a one-unit frame in `border`, each when set.
 */
void KT_drawSkinBody(KT_Context& context, const KT_Rect& r, KT_Graphic* graphic,
    KT_NamedColour* background, KT_NamedColour* border);

/** The colours of the knob face that vary between knobs. */
struct KT_KnobFaceColours {
    uint32_t track;
    uint32_t accent;
    uint32_t pointer;
};

/** The editor's own knob palette, for knobs whose skin sets no colours. */
inline constexpr KT_KnobFaceColours kKnobFacePalette { 0x3A414CFFu, 0xE08A2CFFu, 0xF2F2F2FFu };

/** The knob face's turn: the minimum's and the maximum's angle, degrees from straight up. */
constexpr float kKnobFaceStartAngle = -135.f;
constexpr float kKnobFaceSweep = 270.f;

/**
 * The plain knob's face in vectors: a body disc, a track ring over `kKnobFaceSweep` degrees, the
 * value's arc from `zeroShare` to `share` (shares of the range, 0 to 1) in the accent and a
 * pointer. Nothing for a radius below 3.
 */
void KT_drawKnobFace(KT_Context& context, const KT_Point& centre, float radius, float share,
    float zeroShare, const KT_KnobFaceColours& colours);

/**
 * The drag sensitivity of a knob over a range (a pixel moves half of it): 0.04 below 8, 0.2
 * below 16, 0.4 below 75, 1 up to 130, 2 up to 190 and 4 above.
 */
float KT_knobSensitivity(float range);
