#pragma once
/**
 * `KT_View_ColourView`: skin type "ColourView" (100 x 100). A swatch of one colour: the colour a
 * control's slot holds, handed over with message `kMsgColourViewShow` (the inspector puts one
 * beside each colour row). Without a colour it draws a crossed frame.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_ViewControl.h"

class KT_View_ColourView : public KT_ViewControl {
public:
    /** The "ColourView" type record. */
    KT_CONTROL_TYPE()

    /** Named "ColourView %d" by its id; shows no colour. */
    KT_View_ColourView(KT_ViewMan* viewMan, const KT_Rect& bounds);

    /** The colour shown, or null. */
    KT_NamedColour* getShownColour() const { return mShown; }
    /** The control and slot the colour came from (null and -1 without one). */
    const KT_ViewControl* getShownControl() const { return mShownControl; }
    int32_t getShownSlot() const { return mShownSlot; }

    void draw(KT_Context& context) override;
    /** `kMsgColourViewShow`: pointer = `ColourViewShow` (null: nothing shown); a control that
     *  goes (message 34) and whose colour is shown leaves the view empty. */
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;

private:
    KT_NamedColour* mShown = nullptr;
    const KT_ViewControl* mShownControl = nullptr;
    int32_t mShownSlot = -1;
};
