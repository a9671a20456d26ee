#include "KT_Editor/Window/KT_MenuTable.h"

#include "KantilFrame/Base/KT_STD.h"

#include <cstring>

bool KT_MenuItem::isSeparator() const
{
    return (flags & kMenuSeparator) != 0 || (text != nullptr && std::strcmp(text, "-") == 0);
}

KT_MenuTable::KT_MenuTable() = default;

KT_MenuTable::~KT_MenuTable() = default;

void KT_MenuTable::begin(int32_t value)
{
    end();
    // The table is made with the first menu: most editors never open one.
    if (mItems == nullptr)
        mItems = std::make_unique<KT_MenuItem[]>(size_t(kMaxItems));
    mSeparatorMark = true;
    mItemCount = 0;
    mSubMenuCount = 0;
    mItems[0] = KT_MenuItem {};
    mItems[0].text = "MainMenu";
    mItems[0].flags = kMenuSubMenu;
    mItems[0].command = value;
}

int32_t KT_MenuTable::countItem()
{
    ++mItemCount;
    if (mItemCount >= kMaxItems) {
        KT_STD::debugPrint("WARNING: more than max MenuItems!");
        mItemCount = kMaxItems - 1;
    }
    return mItemCount;
}

const char* KT_MenuTable::keepText(const char* text)
{
    auto block = std::make_unique<char[]>(kTextSize);
    copyCut(block.get(), kTextSize, text);
    mTexts.push_back(std::move(block));
    return mTexts.back().get();
}

int32_t KT_MenuTable::addItem(int32_t menu, int32_t command, const char* text, int64_t data,
    uint32_t flags, const void* object)
{
    if (mItems == nullptr)
        begin(0);
    const bool separator = (flags & kMenuSeparator) != 0;
    if (separator) {
        if (mSeparatorMark)
            return 0;
        mSeparatorMark = true;
    } else {
        mSeparatorMark = false;
    }
    const int32_t n = countItem();
    KT_MenuItem& record = mItems[size_t(n)];
    const bool copy = (flags & kMenuCopiedText) != 0 && text != nullptr;
    record.text = copy ? keepText(text) : (text != nullptr ? text : (separator ? "-" : ""));
    record.flags = (uint32_t(menu) & kMenuNumberBits) | (flags & ~uint32_t(kMenuNumberBits));
    if (!copy)
        record.flags &= ~uint32_t(kMenuCopiedText);
    record.command = command;
    record.object = object;
    record.data = data;
    record.picture = nullptr;
    return n;
}

void KT_MenuTable::setPicture(int32_t n, const KT_Graphic* graphic)
{
    if (mItems != nullptr && n > 0 && n <= mItemCount)
        mItems[size_t(n)].picture = graphic;
}

int32_t KT_MenuTable::addSubMenu(int32_t parent, const char* text, int64_t data, bool copyText)
{
    if (mItems == nullptr)
        begin(0);
    mSeparatorMark = false;
    const int32_t n = countItem();
    ++mSubMenuCount;
    if (mSubMenuCount >= kMaxSubMenus) {
        KT_STD::debugPrint("WARNING: more than max SubMenus!");
        mSubMenuCount = kMaxSubMenus - 1;
    }
    KT_MenuItem& record = mItems[size_t(n)];
    const bool copy = copyText && text != nullptr;
    record.text = copy ? keepText(text) : (text != nullptr ? text : "");
    record.flags = (uint32_t(parent) & kMenuNumberBits) | kMenuSubMenu
        | (copy ? uint32_t(kMenuCopiedText) : 0u);
    record.command = mSubMenuCount;
    record.object = nullptr;
    record.data = data;
    record.picture = nullptr;
    return mSubMenuCount;
}

void KT_MenuTable::end()
{
    for (int32_t i = 1; mItems != nullptr && i <= mItemCount; ++i) {
        KT_MenuItem& record = mItems[size_t(i)];
        if ((record.flags & kMenuCopiedText) != 0) {
            KT_STD::debugPrint("KT_ViewMan::endMenu() freeing %s", record.text);
            record.flags &= ~uint32_t(kMenuCopiedText);
            record.text = "";
        }
    }
    mTexts.clear();
}

const KT_MenuItem* KT_MenuTable::item(int32_t n) const
{
    return mItems != nullptr && n >= 0 && n <= mItemCount ? &mItems[size_t(n)] : nullptr;
}

int32_t KT_MenuTable::findCommand(int32_t command) const
{
    for (int32_t i = 1; i <= mItemCount; ++i)
        if (!mItems[size_t(i)].isSubMenu() && !mItems[size_t(i)].isSeparator()
            && mItems[size_t(i)].command == command)
            return i;
    return 0;
}

int32_t KT_MenuTable::findText(const char* text) const
{
    for (int32_t i = 1; text != nullptr && i <= mItemCount; ++i) {
        const KT_MenuItem& record = mItems[size_t(i)];
        if (!record.isSubMenu() && record.text != nullptr && std::strcmp(record.text, text) == 0)
            return i;
    }
    return 0;
}

std::vector<int32_t> KT_MenuTable::itemsOf(int32_t menu) const
{
    std::vector<int32_t> items;
    for (int32_t i = 1; i <= mItemCount; ++i)
        if (mItems[size_t(i)].menuNumber() == menu)
            items.push_back(i);
    return items;
}

void KT_MenuTable::copyCut(char* out, size_t size, const char* text)
{
    if (out == nullptr || size == 0)
        return;
    size_t length = text != nullptr ? std::strlen(text) : 0;
    if (length > size - 1) {
        length = size - 1;
        // Step back over continuation bytes to the start of the character that was cut.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0u) == 0x80u)
            --length;
    }
    if (length > 0)
        std::memcpy(out, text, length);
    out[length] = '\0';
}
