#pragma once
/**
 * `KT_PageBuilder`: the generated skin's pages of one editor, owned by its view manager.
 *
 * One page ("Pane") per module of the instrument, each with its name as the title and a control
 * for every shown parameter, every meter, every parameter reference and every automatable
 * parameter, the pages laid out in columns on a backdrop: what `zarn-skin-gen` writes the
 * shipped skin from, and what the edit menu's "create controls" of a pane makes.
 *
 * It reads the instance's parameters through the view interface and makes controls through the
 * control registry, both of the view manager that owns it.
 *
 * Thread contract: UI thread only.
 */
#include <cstdint>

class KT_ViewControl;
class KT_ViewMan;

class KT_PageBuilder {
public:
    explicit KT_PageBuilder(KT_ViewMan& owner);
    KT_PageBuilder(const KT_PageBuilder&) = delete;
    KT_PageBuilder& operator=(const KT_PageBuilder&) = delete;

    /** Lays out a control for every shown parameter of module `module` inside `parent`. */
    void createControlsForModule(KT_ViewControl* parent, int32_t module);
    /**
     * The generated skin's pages: a backdrop "Pane" ("Pages") in `parent` at its corner, and on
     * it one "Pane" per module with something to show, named by the module's short name, with a
     * "Label" of its display name, the controls of `createControlsForModule`, then a "Meter"
     * for each meter, a "Display" for each parameter reference and a control for each
     * automatable parameter the grid leaves out. The pages lie in columns; the backdrop takes
     * their size. Every control gets a name of its own that a skin line can hold (a page whose
     * module's name cannot be one gets a number after it, logged). Answers the backdrop (null
     * without a view interface or registry).
     */
    KT_ViewControl* buildModulePages(KT_ViewControl* parent);

private:
    KT_ViewMan& mOwner;
};
