#pragma once
/**
 * `KT_ControlMenus`: the context menus of one control, apart from the control itself. The
 * play-mode parameter menu (lock, MIDI learn, the wheel raster, the meta-page assignment) and
 * the edit menu (create control, module pages, parameters, listeners, graphics and colours,
 * layers, order, lock, rename, children), and what their choices do.
 *
 * A control type that builds menus of its own overrides the control's menu hooks
 * (`buildEditMenu`, `buildParameterMenu`, `performMenu`, `collectLearnableParameters`); the
 * base hooks and the overrides that add to the base items come here. A `KT_ControlMenus` is made
 * on the stack for one call and holds nothing but the control it serves; the menu ids and
 * commands stay the control's (`KT_ViewControl::MenuCommand`), as the menu items carry them.
 *
 * Thread contract: UI thread only.
 */
#include "KT_View/KT_Rect.h"

#include <cstdint>
#include <vector>

class KT_Object;
class KT_ViewControl;
class KT_ViewMan;
struct KT_ControlTypeInfo;
struct KT_MenuItem;
struct ParameterInfo;

class KT_ControlMenus {
public:
    explicit KT_ControlMenus(KT_ViewControl& control)
        : mControl(control)
    {
    }

    /** Adds the play-mode items of the first `kMenuPorts` ports to sub-menu `menu`: "Lock" or
     *  "Locked", the MIDI learn items (unless the skin has a "MidiLearnPane"), and "MouseWheel is
     *  rastered". */
    void buildParameterMenu(int32_t menu);
    /** Only the MIDI learn items of the learnable parameters. */
    void buildMidiLearnMenu(int32_t menu);
    /** Appends the learnable parameters of the control's ports (at most `kMenuPorts` in all). */
    static void collectLearnableParameters(
        const KT_ViewControl& control, std::vector<const ParameterInfo*>& list);
    /** Whether parameter `record` can be MIDI-learned. */
    static bool isMidiLearnable(const ParameterInfo& record);
    /** Whether a parameter can be locked (not a meter, not per instance, open to keys). */
    static bool isLockable(const ParameterInfo& record);
    /** The start of an edit menu: with `show`, the menu begins at `point` with the control's
     *  name as its title. The editor's view manager, null without one (no menu then). */
    KT_ViewMan* beginEditMenu(const KT_Point& point, bool show);
    /**
     * The edit menu: with `show` it begins at `point` with the control's name as title and is
     * shown (the answer is the menu's); otherwise the items are added to the menu being built
     * and the answer is true. Items beyond the title only in edit mode: the layer mask, order,
     * lock, rename and the children's selection.
     */
    bool buildEditMenu(const KT_Point& point, bool show);
    /** A chosen item of menu `menuId`; `index` 0 (nothing chosen) answers true. True when the
     *  command was handled. */
    bool performMenu(const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item);
    /** The layer mask after the "LayerMask" item of `layer` (0 to 31, 32 all layers): bit
     *  `layer` toggles, an emptied mask keeps that bit alone; 32 and above: every layer. */
    static uint32_t toggledLayerMask(uint32_t mask, int32_t layer);
    /** The "assign to" sub-menus of the continuous ports open to meta assignment: one item per
     *  meta page, checked when one of the page's slots holds the port's parameter. */
    void buildAssignMenu(int32_t menu);
    /** The module a large "Parameters" sub-menu offers; one for every control of the process. */
    static int32_t getMenuModule();
    static void setMenuModule(int32_t module);
    /** Rebinds every bound port of the control and its later siblings to the parameter of the
     *  same short name in module `module` (ports without one there keep their binding). */
    void reconnectPorts(int32_t module);
    /** The menu answers (43, 45, 46, 47, 48) and the rename check (61) of a message the control
     *  received; true when taken. */
    bool answerMenuMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer);

private:
    /** The edit menu's items for ports, listeners, graphics and colours. */
    void buildSlotMenus(KT_ViewMan& viewMan);
    /** The edit menu's "Parameters" sub-menu. */
    void buildParametersMenu(KT_ViewMan& viewMan, int32_t menu);
    /** Command 1: a control of type `type` at `point`, relative to the control. */
    KT_ViewControl* createControlFromMenu(const KT_ControlTypeInfo* type, const KT_Point& point);
    /** `performMenu`'s steps: a choice of the control's own menu (learn, lock, meta page, value,
     *  wheel raster), of its edit menu, and the lock of its ports. */
    bool performOwnMenu(const KT_MenuItem& item);
    bool performEditMenu(const KT_Point& point, const KT_MenuItem& item);
    void lockPortsFromMenu(bool unlock);

    KT_ViewControl& mControl;
};
