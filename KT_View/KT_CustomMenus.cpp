#include "KT_View/KT_CustomMenus.h"

#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>

namespace {

struct Registry {
    std::mutex mutex; // registration is rare; held only for the append and the walks
    std::deque<KT_CustomMenu> menus; // a deque never moves its records
};

Registry& registry()
{
    static Registry r;
    return r;
}

} // namespace

const KT_CustomMenuEntry* KT_CustomMenu::findEntry(int32_t number) const
{
    for (const KT_CustomMenuEntry& e : entries) {
        if (e.number == number)
            return &e;
    }
    return nullptr;
}

const KT_CustomMenuEntry* KT_CustomMenu::findNextEntry(int32_t number) const
{
    bool passed = false;
    for (const KT_CustomMenuEntry& e : entries) {
        if (passed && e.number >= 0)
            return &e;
        if (e.number == number)
            passed = true;
    }
    return nullptr;
}

const KT_CustomMenuEntry* KT_CustomMenu::findPreviousEntry(int32_t number) const
{
    const KT_CustomMenuEntry* remembered = nullptr;
    for (const KT_CustomMenuEntry& e : entries) {
        if (e.number == number)
            return remembered;
        if (e.number >= 0)
            remembered = &e;
    }
    return nullptr;
}

const KT_CustomMenuEntry* KT_CustomMenu::findEntryByAbbreviation(const char* typed) const
{
    if (typed == nullptr || *typed == 0)
        return nullptr;
    const KT_CustomMenuEntry* best = nullptr;
    int bestPosition = 64;
    for (const KT_CustomMenuEntry& e : entries) {
        const int position = KT_STD::findNoCase(e.text.c_str(), typed);
        if (position > 0 && position < bestPosition) {
            best = &e;
            bestPosition = position;
        }
    }
    return best;
}

float KT_CustomMenu::mapOntoSelectable(float value, float maximum) const
{
    int32_t selectable = 0;
    for (const KT_CustomMenuEntry& e : entries)
        selectable += e.number >= 0 ? 1 : 0;
    if (selectable == 0)
        return value;
    // A range of 0 would divide by zero: the first entry then stands for every value.
    int32_t k
        = maximum > 0.f ? int32_t(std::floor(float(selectable - 1) / maximum * value + 0.5f)) : 0;
    k = std::clamp(k, 0, selectable - 1);
    for (const KT_CustomMenuEntry& e : entries) {
        if (e.number < 0)
            continue;
        if (k-- == 0)
            return float(e.number);
    }
    return value;
}

namespace KT_CustomMenus {

const KT_CustomMenu& registerMenu(
    const std::string& menuName, std::vector<KT_CustomMenuEntry> entries)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (const KT_CustomMenu& menu : r.menus) {
        KT_ASSERT_AT(!(menu.PluginName.empty() && menu.MenuName == menuName),
            "KT_View/KT_CustomMenus", 58,
            "!((menu.PluginName == \"\") && (menuName == menu.MenuName))");
    }
    r.menus.push_back(KT_CustomMenu { std::string(), menuName, std::move(entries) });
    return r.menus.back();
}

const KT_CustomMenu* findMenu(const std::string& menuName, const std::string& productName)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!productName.empty()) {
        for (const KT_CustomMenu& menu : r.menus) {
            if (menu.MenuName == menuName && menu.PluginName == productName)
                return &menu;
        }
    }
    for (const KT_CustomMenu& menu : r.menus) {
        if (menu.MenuName == menuName && menu.PluginName.empty())
            return &menu;
    }
    return nullptr;
}

} // namespace KT_CustomMenus
