#pragma once
/**
 * Value names of a discrete parameter as the controls that show or offer them keep them: one
 * bounded name per whole value of the range, and the checkable menu items that pick one.
 *
 * Thread contract: UI thread only.
 */
#include <array>
#include <cstdint>
#include <vector>

struct ParameterInfo;
class KT_View_Interface;
class KT_ViewMan;

/** The size of one value name, its terminating zero included. */
constexpr int32_t kValueNameSize = 32;
using KT_ValueName = std::array<char, kValueNameSize>;
using KT_ValueNameList = std::vector<KT_ValueName>;

/**
 * `names` becomes one name per whole value of `record`'s range, from its minimum up, at most
 * `maxNames` (a wider range keeps its first names; a reversed or broken range has none). Without
 * a view interface the names are empty.
 */
void KT_fillValueNames(KT_ValueNameList& names, const ParameterInfo& record,
    KT_View_Interface* viewInterface, int32_t maxNames);

/**
 * Adds `names` to menu `menu` as checkable items, the one at `checked` checked, then a
 * separator; nothing for an empty list. An item's command is `command` with the name's index in
 * the high 16 bits, its data `data`. Returns the checked item, 0 when none is.
 */
int32_t KT_addValueNameItems(KT_ViewMan& viewMan, int32_t menu, const KT_ValueNameList& names,
    int32_t checked, int32_t command, int64_t data);
