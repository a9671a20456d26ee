#include "Projects/Zarn/Zarn_ModulationMenu.h"

#include "KT_View/KT_CustomMenus.h"
#include "Projects/Zarn/Zarn_ModSources.h"

#include <string>
#include <vector>

namespace {

const KT_CustomMenu& registerModulationMenu()
{
    std::vector<KT_CustomMenuEntry> entries;
    entries.reserve(size_t(Zarn_ModSources::kMenuEntries));
    const Zarn_ModSources::MenuEntry* menu = Zarn_ModSources::menuEntries();
    for (int32_t i = 0; i < Zarn_ModSources::kMenuEntries; ++i)
        entries.push_back(KT_CustomMenuEntry { menu[i].id, std::string(menu[i].text) });
    return KT_CustomMenus::registerMenu("ModulationMenu", std::move(entries));
}

} // namespace

const KT_CustomMenu& Zarn_ModulationMenu::get()
{
    // Once, whichever comes first: the load-time registration below or an earlier caller.
    static const KT_CustomMenu& menu = registerModulationMenu();
    return menu;
}

namespace {

// Registered while the library loads, as every product menu is.
const KT_CustomMenu& gRegisteredAtLoad = Zarn_ModulationMenu::get();

} // namespace
