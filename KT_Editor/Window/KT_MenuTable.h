#pragma once
/**
 * `KT_MenuTable`: the flat table a popup menu is built in. Item 0 is the menu root; items are
 * counted from 1 in the order added, each naming the sub-menu it belongs to (0 the top menu).
 * A sub-menu is an item of its parent that opens the next sub-menu number, so sub-menus made one
 * after another get consecutive numbers. The view manager keeps one table; a control fills it
 * between `KT_ViewMan::beginMenu` and `KT_ViewMan::endMenu`, and whatever shows the menu (the
 * X11 popup, or a scripted choice in tests and tools) reads it.
 *
 * Bounds: at most `kMaxItems` - 1 items and `kMaxSubMenus` - 1 sub-menus; past that the last
 * record is reused (warned). Copied texts are cut to `kTextSize` - 1 bytes on a UTF-8 character
 * boundary.
 *
 * Thread contract: UI thread only.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KT_Graphic;

/** Bits of a menu item's flags word (the low 16 bits hold the item's sub-menu number). */
enum KT_MenuFlag : uint32_t {
    kMenuSubMenu = 0x10000,
    kMenuCheckable = 0x20000,
    kMenuChecked = 0x40000,
    kMenuSeparator = 0x80000,
    kMenuCopiedText = 0x100000,
    kMenuToSelection = 0x200000,
    kMenuDisabled = 0x400000,
    kMenuNumberBits = 0xFFFF,
};

/** One record of the table. */
struct KT_MenuItem {
    const char* text = nullptr;
    /** The sub-menu number (low 16 bits) or-ed with the `KT_MenuFlag` bits. */
    uint32_t flags = 0;
    /** The item's command; for a sub-menu entry the number of the sub-menu it opens. */
    int32_t command = 0;
    /** What the caller attaches (a graphic is shown as the item's picture). */
    const void* object = nullptr;
    /** A value the caller attaches (often a pointer, as an integer). */
    int64_t data = 0;
    /** The item's 16 x 16 picture (a graphic the caller attached), or null. */
    const KT_Graphic* picture = nullptr;

    int32_t menuNumber() const { return int32_t(flags & kMenuNumberBits); }
    bool isSubMenu() const { return (flags & kMenuSubMenu) != 0; }
    /** Separators: the flag, or the text "-". */
    bool isSeparator() const;
};

class KT_MenuTable {
public:
    static constexpr int32_t kMaxItems = 8192;
    static constexpr int32_t kMaxSubMenus = 256;
    /** Room of a copied text, terminator included. */
    static constexpr size_t kTextSize = 64;

    KT_MenuTable();
    ~KT_MenuTable();
    KT_MenuTable(const KT_MenuTable&) = delete;
    KT_MenuTable& operator=(const KT_MenuTable&) = delete;

    /** Clears the counters, sets the separator mark and fills item 0 with "MainMenu". */
    void begin(int32_t value);
    /** Answers the item's number, or 0 for a separator that was dropped (first in the menu or
     *  after another separator). */
    int32_t addItem(int32_t menu, int32_t command, const char* text, int64_t data, uint32_t flags,
        const void* object);
    /** Answers the number of the new sub-menu. */
    int32_t addSubMenu(int32_t parent, const char* text, int64_t data, bool copyText);
    /** Shows `graphic` as item n's picture. */
    void setPicture(int32_t n, const KT_Graphic* graphic);
    /** Frees the copied texts (logged) and clears their flags. */
    void end();

    int32_t itemCount() const { return mItemCount; }
    int32_t subMenuCount() const { return mSubMenuCount; }
    /** Item n (0 the root); null outside 0 to `itemCount`. */
    const KT_MenuItem* item(int32_t n) const;
    /** The first item (from 1) of that command that is no sub-menu entry; 0 when none. */
    int32_t findCommand(int32_t command) const;
    /** The first item (from 1) whose text equals `text` and that is no sub-menu entry; 0. */
    int32_t findText(const char* text) const;
    /** The items of sub-menu `menu` in order (separators included). */
    std::vector<int32_t> itemsOf(int32_t menu) const;

    /** Copies `text` into at most `size` - 1 bytes, cut before a UTF-8 character that would not
     *  fit whole; always terminated. */
    static void copyCut(char* out, size_t size, const char* text);

private:
    /** Counts one more item: its record number (the last one reused past the table). */
    int32_t countItem();
    /** A copy of the text the table owns until `end`. */
    const char* keepText(const char* text);

    std::unique_ptr<KT_MenuItem[]> mItems;
    std::vector<std::unique_ptr<char[]>> mTexts;
    int32_t mItemCount = 0;
    int32_t mSubMenuCount = 0;
    bool mSeparatorMark = true;
};
