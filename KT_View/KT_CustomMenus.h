#pragma once
/**
 * Custom menus: product-defined lists of {number, text} that controls show by name (for example
 * the instrument's "ModulationMenu" of modulation sources). Menus are registered while the
 * library loads and never removed; a negative number marks an entry that cannot be chosen.
 *
 * Thread contract: `registerMenu` during static initialisation (or on the UI thread); lookups
 * from any thread. Records never move after registration.
 */
#include <cstdint>
#include <string>
#include <vector>

struct KT_CustomMenuEntry {
    int32_t number;
    std::string text;
};

struct KT_CustomMenu {
    std::string PluginName;
    std::string MenuName;
    std::vector<KT_CustomMenuEntry> entries;

    /** The first entry with that number, or null. */
    const KT_CustomMenuEntry* findEntry(int32_t number) const;
    /** The first selectable entry after the entry numbered `number`, or null. */
    const KT_CustomMenuEntry* findNextEntry(int32_t number) const;
    /** The last selectable entry before the entry numbered `number`, or null. */
    const KT_CustomMenuEntry* findPreviousEntry(int32_t number) const;
    /** The entry whose text best matches the typed letters (in order, case ignored), or null. */
    const KT_CustomMenuEntry* findEntryByAbbreviation(const char* typed) const;
    /**
     * A control's value in 0 .. maximum swept through the selectable entries in menu order: the
     * number of the entry it lands on; value itself when no entry can be chosen.
     */
    float mapOntoSelectable(float value, float maximum) const;
};

namespace KT_CustomMenus {

/** Registers a menu for every product; a second one of the same name fails an assertion. */
const KT_CustomMenu& registerMenu(
    const std::string& menuName, std::vector<KT_CustomMenuEntry> entries);

/** The product's own menu of that name, else the one for every product, else null. */
const KT_CustomMenu* findMenu(const std::string& menuName, const std::string& productName);

} // namespace KT_CustomMenus
