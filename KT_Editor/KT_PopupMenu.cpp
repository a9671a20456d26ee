#include "KT_Editor/KT_PopupMenu.h"

#include "KT_Editor/KT_AGG_Context.h"
#include "KT_Editor/KT_Graphic.h"
#include "KT_Editor/KT_MenuTable.h"
#include "KT_Editor/KT_ViewMan.h"

#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cmath>

namespace {

// Lighter than the page with a dark edge and a light rim, so the menu stands above the editor
// even without a compositor to draw a shadow; the hover takes the instrument's orange.
constexpr uint32_t kPopupEdge = 0x101216FFu;
constexpr uint32_t kPopupRim = 0x6C7584FFu;
constexpr uint32_t kPopupBodyTop = 0x444A55FFu;
constexpr uint32_t kPopupBodyBottom = 0x383D46FFu;
constexpr uint32_t kPopupHover = 0xF0A030FFu;
constexpr uint32_t kPopupHoverText = 0x1A1C20FFu;
constexpr uint32_t kPopupText = 0xEEF1F5FFu;
constexpr uint32_t kPopupGrey = 0x8A919EFFu;
constexpr uint32_t kPopupRule = 0x596170FFu;
constexpr float kPopupFontSize = 13.f;
constexpr int kPopupPad = 4;
/** Left of the text: the check mark's and the picture's columns. */
constexpr int kPopupTextLeft = 44;
/** Right of the text: the sub-menu mark. */
constexpr int kPopupTextRight = 24;

/** The colour a fraction t of the way from a to b (0xRRGGBBAA). */
uint32_t mixColour(uint32_t a, uint32_t b, float t)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float x = float((a >> shift) & 0xFFu);
        const float y = float((b >> shift) & 0xFFu);
        out |= uint32_t(std::lround(x + (y - x) * std::clamp(t, 0.f, 1.f))) << shift;
    }
    return out;
}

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
    // Two pixels of edge and rim, two of air above the first row and below the last.
    int top = kPopupPad;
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
    mHeight = top + kPopupPad;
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
    c.setColour(kPopupEdge);
    c.fillRect({ 0.f, 0.f, float(mWidth), float(mHeight) });
    c.setColour(kPopupRim);
    c.fillRect({ 1.f, 1.f, float(mWidth - 2), float(mHeight - 2) });
    // The body shades from top to bottom in bands of a few pixels.
    const float bodyHeight = float(mHeight - 4);
    constexpr int kBand = 4;
    for (int band = 0; band * kBand < mHeight - 4; ++band) {
        const float t = bodyHeight > 0.f ? float(band * kBand) / bodyHeight : 0.f;
        c.setColour(mixColour(kPopupBodyTop, kPopupBodyBottom, t));
        const float top = float(2 + band * kBand);
        c.fillRect(
            { 2.f, top, float(mWidth - 4), std::min(float(kBand), float(mHeight - 2) - top) });
    }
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
        const bool hovered = r == mHover && row.enabled;
        if (hovered) {
            c.setColour(kPopupHover);
            c.fillRect({ 3.f, y, float(mWidth - 6), float(row.height) });
        }
        const uint32_t ink = hovered ? kPopupHoverText : row.enabled ? kPopupText : kPopupGrey;
        const KT_Rect textRect { float(kPopupTextLeft), y,
            float(mWidth - kPopupTextLeft - kPopupTextRight), float(row.height) };
        c.setColour(ink);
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
            c.setColour(ink);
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
