#include "KT_Editor/KT_PopupMenu.h"

#include "KT_Editor/KT_AGG_Context.h"
#include "KT_Editor/KT_Graphic.h"
#include "KT_Editor/KT_MenuTable.h"
#include "KT_Editor/KT_ViewMan.h"

#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kPopupBackground = 0x2B2F36FFu;
constexpr uint32_t kPopupFrame = 0x5A6270FFu;
constexpr uint32_t kPopupHover = 0x3D6FB4FFu;
constexpr uint32_t kPopupText = 0xE8ECF2FFu;
constexpr uint32_t kPopupGrey = 0x7C8391FFu;
constexpr uint32_t kPopupRule = 0x4A515CFFu;
constexpr float kPopupFontSize = 13.f;
/** Left of the text: the check mark's and the picture's columns. */
constexpr int kPopupTextLeft = 44;
/** Right of the text: the sub-menu mark. */
constexpr int kPopupTextRight = 24;

} // namespace

KT_PopupMenu::KT_PopupMenu(std::function<bool(int&, int&)> where, std::function<void()> tick)
    : mWhere(std::move(where))
    , mTick(std::move(tick))
{
}

KT_PopupMenu::~KT_PopupMenu() = default;

int32_t KT_PopupMenu::presentMenu(KT_ViewMan& viewMan, int32_t preselect)
{
    int x = 0;
    int y = 0;
    if (!mWhere || !mWhere(x, y))
        return 0;
    mPath.clear();
    mChosen = 0;
    layout(viewMan, 0);
    if (preselect > 0)
        for (int r = 0; r < rowCount(); ++r)
            if (mRows[size_t(r)].item == preselect)
                hover(r);
    const bool chosen = KT_X11::runPopup(*this, x, y);
    const int32_t answer = chosen ? mChosen : 0;
    mViewMan = nullptr;
    mContext.reset();
    return answer;
}

void KT_PopupMenu::layout(KT_ViewMan& viewMan, int32_t menu)
{
    mViewMan = &viewMan;
    const KT_MenuTable& table = viewMan.getMenuTable();
    if (!mContext) {
        mContext = std::make_unique<KT_AGG_Context>(kMinWidth, kRowHeight);
        const std::string& fonts = viewMan.getFolder(KT_ViewMan::kFonts);
        if (!fonts.empty())
            mContext->setFontFolder(fonts.c_str());
    }
    mContext->setFontSize(kPopupFontSize);
    mRows.clear();
    mHover = -1;
    int top = 1;
    float widest = 0.f;
    if (!mPath.empty()) {
        mRows.push_back({ 0, top, kRowHeight, false, true });
        top += kRowHeight;
    }
    for (const int32_t n : table.itemsOf(menu)) {
        const KT_MenuItem* item = table.item(n);
        const bool separator = item->isSeparator();
        const int h = separator ? kSeparatorHeight : kRowHeight;
        mRows.push_back({ n, top, h, separator, !separator && (item->flags & kMenuDisabled) == 0 });
        top += h;
        if (!separator && item->text != nullptr)
            widest = std::max(widest, mContext->getTextWidthDevice(item->text));
    }
    if (mRows.empty()) {
        mRows.push_back({ -1, top, kRowHeight, false, false });
        top += kRowHeight;
    }
    mWidth = std::clamp(
        int(std::ceil(widest)) + kPopupTextLeft + kPopupTextRight, kMinWidth, kMaxWidth);
    mHeight = top + 1;
    draw();
}

int32_t KT_PopupMenu::itemOfRow(int row) const
{
    if (row < 0 || row >= rowCount() || mRows[size_t(row)].separator)
        return 0;
    return std::max(0, mRows[size_t(row)].item);
}

void KT_PopupMenu::draw()
{
    if (!mContext || mViewMan == nullptr)
        return;
    KT_AGG_Context& c = *mContext;
    c.setBounds({ 0.f, 0.f, float(mWidth), float(mHeight) });
    c.setColour(kPopupFrame);
    c.fillRect({ 0.f, 0.f, float(mWidth), float(mHeight) });
    c.setColour(kPopupBackground);
    c.fillRect({ 1.f, 1.f, float(mWidth - 2), float(mHeight - 2) });
    c.setTextAntialiasing(true);
    c.setFontSize(kPopupFontSize);
    const KT_MenuTable& table = mViewMan->getMenuTable();
    for (int r = 0; r < rowCount(); ++r) {
        const Row& row = mRows[size_t(r)];
        const float y = float(row.top);
        if (row.separator) {
            c.setColour(kPopupRule);
            c.fillRect({ 6.f, y + float(row.height / 2), float(mWidth - 12), 1.f });
            continue;
        }
        if (r == mHover && row.enabled) {
            c.setColour(kPopupHover);
            c.fillRect({ 1.f, y, float(mWidth - 2), float(row.height) });
        }
        const KT_Rect textRect { float(kPopupTextLeft), y,
            float(mWidth - kPopupTextLeft - kPopupTextRight), float(row.height) };
        c.setColour(row.enabled ? kPopupText : kPopupGrey);
        if (row.item == 0) {
            const KT_MenuItem* entry = nullptr;
            const int32_t open = mPath.back();
            for (int32_t i = 1; i <= table.itemCount() && entry == nullptr; ++i)
                if (table.item(i)->isSubMenu() && table.item(i)->command == open)
                    entry = table.item(i);
            c.drawText("<", { 10.f, y, 16.f, float(row.height) }, 0, 1);
            c.drawText(entry != nullptr ? entry->text : "", textRect, 0, 1);
            continue;
        }
        if (row.item < 0) {
            c.drawText("(empty)", textRect, 0, 1);
            continue;
        }
        const KT_MenuItem* item = table.item(row.item);
        if ((item->flags & kMenuChecked) != 0) {
            // A check mark: two strokes.
            const float cy = y + float(row.height) * 0.5f;
            c.drawLine({ 8.f, cy }, { 12.f, cy + 4.f }, 2.f);
            c.drawLine({ 12.f, cy + 4.f }, { 19.f, cy - 5.f }, 2.f);
        }
        if (item->picture != nullptr) {
            const float py = y + float(row.height - kPictureSize) * 0.5f;
            const_cast<KT_Graphic*>(item->picture)
                ->drawDefault(&c, { 22.f, py, float(kPictureSize), float(kPictureSize) });
            c.setColour(row.enabled ? kPopupText : kPopupGrey);
        }
        c.drawText(item->text != nullptr ? item->text : "", textRect, 0, 1);
        if (item->isSubMenu())
            c.drawText(">", { float(mWidth - 18), y, 12.f, float(row.height) }, 0, 1);
    }
}

void KT_PopupMenu::picture(const uint32_t*& pixels, int& width, int& height, int& stride)
{
    pixels = mContext ? mContext->getPixels() : nullptr;
    width = mContext ? mContext->getWidth() : 0;
    height = mContext ? mContext->getHeight() : 0;
    stride = mContext ? mContext->getStride() : 0;
}

int KT_PopupMenu::rowAt(int x, int y)
{
    if (x < 0 || x >= mWidth)
        return -1;
    for (int r = 0; r < rowCount(); ++r)
        if (y >= mRows[size_t(r)].top && y < mRows[size_t(r)].top + mRows[size_t(r)].height)
            return r;
    return -1;
}

bool KT_PopupMenu::hover(int row)
{
    if (row >= rowCount())
        row = -1;
    if (row == mHover)
        return false;
    mHover = row;
    draw();
    return true;
}

bool KT_PopupMenu::step(int direction)
{
    const int count = rowCount();
    int row = mHover;
    for (int i = 0; i < count; ++i) {
        row = row < 0 ? (direction > 0 ? 0 : count - 1) : (row + direction + count) % count;
        if (mRows[size_t(row)].enabled)
            return hover(row);
    }
    return false;
}

int KT_PopupMenu::activate()
{
    if (mHover < 0 || mHover >= rowCount() || !mRows[size_t(mHover)].enabled || mViewMan == nullptr)
        return -1;
    const Row& row = mRows[size_t(mHover)];
    if (row.item == 0)
        return back() ? 0 : -1;
    const KT_MenuItem* item = mViewMan->getMenuTable().item(row.item);
    if (item == nullptr)
        return -1;
    if (item->isSubMenu()) {
        mPath.push_back(item->command);
        layout(*mViewMan, item->command);
        return 0;
    }
    mChosen = row.item;
    return 1;
}

bool KT_PopupMenu::back()
{
    if (mPath.empty() || mViewMan == nullptr)
        return false;
    mPath.pop_back();
    layout(*mViewMan, mPath.empty() ? 0 : mPath.back());
    return true;
}

void KT_PopupMenu::idle()
{
    if (mTick)
        mTick();
}

std::string KT_PopupMenu::rowsText()
{
    std::string text;
    if (mViewMan == nullptr)
        return text;
    const KT_MenuTable& table = mViewMan->getMenuTable();
    for (const Row& row : mRows) {
        const KT_MenuItem* item = row.item > 0 ? table.item(row.item) : nullptr;
        const char* name = row.separator               ? "-"
            : row.item == 0                            ? "<"
            : item != nullptr && item->text != nullptr ? item->text
                                                       : "";
        text += std::to_string(row.top) + " " + std::to_string(row.height) + " "
            + (row.enabled ? "1 " : "0 ") + name + "\n";
    }
    return text;
}
