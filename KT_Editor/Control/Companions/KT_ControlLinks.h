#pragma once
/**
 * `KT_ControlLinks`: a control's links to other controls, apart from the control itself. Its
 * listener ports (by the class table `setupSlots` gave) each follow another control's port,
 * which counts its listeners; its prototype is the control whose look it follows, which counts
 * its followers. A control going away (`release`) tells its followers and listeners
 * (`kMsgControlGone`) and lets go of its own links; a control told so lets go of the one gone
 * (`letGoOf`).
 *
 * A `KT_ControlLinks` is made on the stack for one call and holds nothing but the control whose
 * links it serves; the links themselves stay the control's.
 *
 * Thread contract: UI thread only.
 */
#include <cstdint>

class KT_ViewControl;
struct KT_ParameterPort;
struct KT_PortDefinition;

class KT_ControlLinks {
public:
    explicit KT_ControlLinks(KT_ViewControl& control)
        : mControl(control)
    {
    }

    // ---- listener ports -------------------------------------------------------------------------
    int32_t getNumListenerPorts() const;
    /** The class table entry of listener port i, or null. */
    const KT_PortDefinition* getListenerPort(int32_t i) const;
    /** The listener port of that name, or -1. */
    int32_t findListenerPort(const char* name) const;
    /** The other control's port listener port i follows, or null. */
    KT_ParameterPort* getListenerLink(int32_t i) const;
    /** Links listener port i to `link` (null frees it); the old and new source ports count their
     *  listeners down (never below 0) and up. An index outside the listener ports does nothing. */
    void setListener(int32_t i, KT_ParameterPort* link);

    // ---- prototype ------------------------------------------------------------------------------
    KT_ViewControl* getPrototype() const;
    /** The control whose look this one follows (itself is refused: none). */
    void setPrototype(KT_ViewControl* prototype);

    // ---- going away -----------------------------------------------------------------------------
    /** Before the control goes: its followers and listeners let go of it (message 34), and it
     *  lets go of its own prototype and listener sources. */
    void release();
    /** `gone` is going (message 34): a prototype link to it passes on to its prototype, listener
     *  links to its ports are freed. */
    void letGoOf(const KT_ViewControl& gone);

private:
    KT_ViewControl& mControl;
};
