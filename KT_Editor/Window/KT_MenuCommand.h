#pragma once
/**
 * `KT_MenuCommand`: a menu item's packed command word. The low 16 bits name the group (which
 * control or job the item belongs to), the high 16 bits the code within the group (an item
 * number, an index, a kind). Menus are built with `make` and their choices read back with
 * `group` and `code`; nothing else takes the word apart.
 *
 * Thread contract: a value type; any thread.
 */
#include <cstdint>

class KT_MenuCommand {
public:
    static constexpr int32_t kGroupBits = 0xFFFF;
    static constexpr int32_t kCodeShift = 16;

    constexpr explicit KT_MenuCommand(int32_t packed)
        : mPacked(packed)
    {
    }

    /** The word of `group` (its low 16 bits kept) and `code` (its low 16 bits kept). */
    static constexpr KT_MenuCommand make(int32_t group, int32_t code)
    {
        return KT_MenuCommand(
            int32_t((uint32_t(code) << kCodeShift) | uint32_t(group & kGroupBits)));
    }
    /** The packed word as a menu item keeps it. */
    static constexpr int32_t pack(int32_t group, int32_t code)
    {
        return make(group, code).packed();
    }

    constexpr int32_t packed() const { return mPacked; }
    /** The group: 0 to 65535. */
    constexpr int32_t group() const { return mPacked & kGroupBits; }
    /** The code: 0 to 65535. */
    constexpr int32_t code() const { return int32_t(uint32_t(mPacked) >> kCodeShift); }
    /** The code read as a signed 16-bit number (-32768 to 32767), for groups that keep negative
     *  codes. */
    constexpr int32_t signedCode() const
    {
        return int32_t(int16_t(uint16_t(uint32_t(mPacked) >> kCodeShift)));
    }
    constexpr bool inGroup(int32_t group) const { return this->group() == group; }

private:
    int32_t mPacked;
};
