#pragma once
/**
 * The custom menu "ModulationMenu" of the instrument's modulation sources, registered for every
 * product while the library loads (static initialisation of Zarn_ModulationMenu.cpp).
 *
 * A static library only links the objects something refers to, so the instrument's audio
 * manager calls `Zarn_ModulationMenu::get` once; that reference is what keeps the registration
 * in the library.
 *
 * Thread contract: `get` from any thread (the registration ran before `main`).
 */
struct KT_CustomMenu;

namespace Zarn_ModulationMenu {

/** The registered menu. */
const KT_CustomMenu& get();

} // namespace Zarn_ModulationMenu
