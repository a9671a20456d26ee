#pragma once
/**
 * `KT_ControlScript`: the skin-script reader and writer of one control, apart from the control
 * itself. It writes the lines every control writes (the CONTROL line with its colour and graphic
 * slots and PARAMETER lines; the prototype, LISTENER and PROPERTY lines), reads the PROPERTY
 * lines every control takes, and writes a whole tree of controls.
 *
 * A control type with lines of its own overrides the control's script hooks
 * (`appendControlLines`, `appendPropertyLines`, `setProperty`, `propertyApplied`) and adds to
 * the lines made here; the tree walks go through those hooks. A `KT_ControlScript` is made on
 * the stack for one call and holds nothing but the control it serves.
 *
 * Thread contract: UI thread only.
 */
#include <cstdint>
#include <cstdio>
#include <string>

class KT_ViewControl;

class KT_ControlScript {
public:
    explicit KT_ControlScript(KT_ViewControl& control)
        : mControl(control)
    {
    }

    /**
     * Appends the CONTROL line (type, name, bounds relative to the parent, parent, layer mask),
     * one PROPERTY line per colour slot and per graphic slot ("none" when empty), and one
     * PARAMETER line per bound port (naming the base parameter: the bound index minus the
     * port's parameterOffset; empty values last, so that they read back). A disposed control
     * still writes (console: "%s OUTPUTTING DESPITE DISPOSEFLAG!!!!"); a control without type
     * record writes nothing (console: "# unspecified control %s").
     */
    void appendControlLines(std::string& out);
    /** Appends the prototype line, one LISTENER line per linked listener port and the PROPERTY
     *  lines of the descriptors whose values differ from those of a newly made control of the
     *  same type (text properties always). */
    void appendPropertyLines(std::string& out);
    /**
     * Applies one PROPERTY line: "colours" and "graphics" set slot `id` ("none" empties it; a
     * name not found empties it too); otherwise the descriptors of that name take the value;
     * in edit mode "prototype" names the prototype (searched from the root); what is left
     * reaches the control's `propertyApplied`.
     */
    void setProperty(const char* name, int32_t id, const char* value);
    /** The control's own lines (its hooks) for the control, its subtree and its later siblings,
     *  leaving out immutable controls with their subtrees. */
    void appendControlLinesTree(std::string& out);
    void appendPropertyLinesTree(std::string& out);
    /** The control's own CONTROL or property lines (its hooks) into an open file; nothing is
     *  written without one. */
    void writeControlLines(FILE* file);
    void outputProperties(FILE* file);

private:
    KT_ViewControl& mControl;
};
