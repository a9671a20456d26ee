#include "KT_Editor/Window/KT_PopupMenu.h"

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/ViewMan/KT_ViewMenus.h"
#include "KT_Editor/Window/KT_MenuTable.h"

#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <climits>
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

KT_PopupMenu::KT_PopupMenu(std::function<bool(int&, int&, int&, int&)> where, Opener opener)
    : mWhere(std::move(where))
    , mOpener(std::move(opener))
{
}

KT_PopupMenu::~KT_PopupMenu() = default;

int32_t KT_PopupMenu::presentMenu(KT_ViewMan& viewMan, int32_t preselect)
{
    finishShowing();
    int x = 0;
    int y = 0;
    int screenWidth = 0;
    int screenHeight = 0;
    if (!mWhere || !mWhere(x, y, screenWidth, screenHeight))
        return 0;
    open(viewMan, x, y, screenWidth, screenHeight);
    if (preselect > 0)
        for (int r = 0; r < rowCount(0); ++r)
            if (mLevels[0].rows[size_t(r)].item == preselect)
                hover(r);
    if (mOpener)
        mPopup = mOpener(*this);
    if (!mPopup) {
        finishShowing();
        return 0;
    }
    return kMenuPending;
}

void KT_PopupMenu::cancelMenu()
{
    finishShowing();
}

void KT_PopupMenu::serve()
{
    if (!mPopup || mPopup->answer() == KT_X11::Popup::kOpen)
        return;
    const int32_t answer = mPopup->answer() == KT_X11::Popup::kChosen ? mChosen : 0;
    KT_ViewMan* viewMan = mViewMan;
    // The windows close and the grabs go before the choice acts (it may open a box or a menu).
    finishShowing();
    if (viewMan != nullptr)
        viewMan->menus().answer(answer);
}

unsigned long KT_PopupMenu::windowOf(int level) const
{
    return mPopup ? mPopup->windowOf(level) : 0;
}

void KT_PopupMenu::finishShowing()
{
    mPopup.reset();
    mLevels.clear();
    mActive = 0;
}

KT_PopupMenu::Box KT_PopupMenu::placeSubMenu(int parentLeft, int parentRight, int rowTop, int width,
    int height, int screenWidth, int screenHeight)
{
    const int right = parentRight - kSubMenuOverlap;
    const int left = parentLeft + kSubMenuOverlap - width;
    Box box;
    if (right + width <= screenWidth)
        box.x = right;
    else if (left >= 0)
        box.x = left;
    else
        box.x = screenWidth - parentRight >= parentLeft ? right : left;
    box.x = std::max(0, std::min(box.x, screenWidth - width));
    // Its first row beside the entry's row.
    box.y = rowTop - kPad;
    box.y = std::max(0, std::min(box.y, screenHeight - height));
    return box;
}

void KT_PopupMenu::open(KT_ViewMan& viewMan, int x, int y, int screenWidth, int screenHeight)
{
    mViewMan = &viewMan;
    mLevels.clear();
    mActive = 0;
    mChosen = 0;
    mScreenWidth = screenWidth;
    mScreenHeight = screenHeight;
    layoutLevel(0, 0, x, y);
}

void KT_PopupMenu::layout(KT_ViewMan& viewMan, int32_t menu)
{
    open(viewMan, 0, 0, INT_MAX / 4, INT_MAX / 4);
    if (menu != 0)
        layoutLevel(0, menu, 0, 0);
}

void KT_PopupMenu::layoutLevel(size_t index, int32_t menu, int x, int y)
{
    if (mViewMan == nullptr)
        return;
    closeFrom(index + 1);
    if (mLevels.size() <= index)
        mLevels.resize(index + 1);
    MenuLevel& level = mLevels[index];
    const KT_MenuTable& table = mViewMan->menus().getTable();
    if (!level.context) {
        level.context = std::make_unique<KT_AGG_Context>(kMinWidth, kRowHeight);
        const std::string& fonts = mViewMan->getFolder(KT_ViewMan::kFonts);
        if (!fonts.empty())
            level.context->setFontFolder(fonts.c_str());
    }
    level.context->setFontSize(kPopupFontSize);
    level.menu = menu;
    level.rows.clear();
    level.hover = -1;
    // Two pixels of edge and rim, two of air above the first row and below the last.
    int top = kPad;
    float widest = 0.f;
    for (const int32_t n : table.itemsOf(menu)) {
        const KT_MenuItem* item = table.item(n);
        const bool separator = item->isSeparator();
        const int h = separator ? kSeparatorHeight : kRowHeight;
        level.rows.push_back({ n, top, h, separator,
            !separator && (item->flags & kMenuDisabled) == 0, item->isSubMenu() });
        top += h;
        if (!separator && item->text != nullptr)
            widest = std::max(widest, level.context->getTextWidthDevice(item->text));
    }
    if (level.rows.empty()) {
        level.rows.push_back({ -1, top, kRowHeight, false, false, false });
        top += kRowHeight;
    }
    level.width = std::clamp(
        int(std::ceil(widest)) + kPopupTextLeft + kPopupTextRight, kMinWidth, kMaxWidth);
    level.height = top + kPad;
    level.x = std::max(0, std::min(x, mScreenWidth - level.width));
    level.y = std::max(0, std::min(y, mScreenHeight - level.height));
    draw(level);
}

void KT_PopupMenu::closeFrom(size_t index)
{
    if (mLevels.size() > index)
        mLevels.resize(index);
    if (!mLevels.empty())
        mActive = std::min(mActive, int(mLevels.size()) - 1);
    else
        mActive = 0;
}

bool KT_PopupMenu::openSubMenuOf(size_t index)
{
    if (index >= mLevels.size() || mViewMan == nullptr)
        return false;
    const MenuLevel& parent = mLevels[index];
    if (parent.hover < 0 || parent.hover >= int(parent.rows.size()))
        return false;
    const Row row = parent.rows[size_t(parent.hover)];
    if (!row.subMenu || !row.enabled)
        return false;
    const KT_MenuItem* item = mViewMan->menus().getTable().item(row.item);
    if (item == nullptr)
        return false;
    if (mLevels.size() > index + 1 && mLevels[index + 1].menu == item->command)
        return true; // open already
    const int parentLeft = parent.x;
    const int parentRight = parent.x + parent.width;
    const int rowTop = parent.y + row.top;
    layoutLevel(index + 1, item->command, 0, 0);
    MenuLevel& level = mLevels[index + 1];
    const Box box = placeSubMenu(
        parentLeft, parentRight, rowTop, level.width, level.height, mScreenWidth, mScreenHeight);
    level.x = box.x;
    level.y = box.y;
    return true;
}

int KT_PopupMenu::rowCount(int level) const
{
    return level >= 0 && size_t(level) < mLevels.size() ? int(mLevels[size_t(level)].rows.size())
                                                        : 0;
}

int32_t KT_PopupMenu::itemOfRow(int level, int row) const
{
    if (row < 0 || row >= rowCount(level))
        return 0;
    const Row& r = mLevels[size_t(level)].rows[size_t(row)];
    return r.separator ? 0 : std::max(0, r.item);
}

int KT_PopupMenu::hoverOf(int level) const
{
    return level >= 0 && size_t(level) < mLevels.size() ? mLevels[size_t(level)].hover : -1;
}

int KT_PopupMenu::width() const
{
    return mLevels.empty() ? 0 : mLevels[size_t(mActive)].width;
}

int KT_PopupMenu::height() const
{
    return mLevels.empty() ? 0 : mLevels[size_t(mActive)].height;
}

void KT_PopupMenu::draw(MenuLevel& level)
{
    ++level.version;
    if (!level.context || mViewMan == nullptr)
        return;
    KT_AGG_Context& c = *level.context;
    const int width = level.width;
    const int height = level.height;
    c.setBounds({ 0.f, 0.f, float(width), float(height) });
    c.setColour(kPopupEdge);
    c.fillRect({ 0.f, 0.f, float(width), float(height) });
    c.setColour(kPopupRim);
    c.fillRect({ 1.f, 1.f, float(width - 2), float(height - 2) });
    // The body shades from top to bottom in bands of a few pixels.
    const float bodyHeight = float(height - 4);
    constexpr int kBand = 4;
    for (int band = 0; band * kBand < height - 4; ++band) {
        const float t = bodyHeight > 0.f ? float(band * kBand) / bodyHeight : 0.f;
        c.setColour(mixColour(kPopupBodyTop, kPopupBodyBottom, t));
        const float top = float(2 + band * kBand);
        c.fillRect({ 2.f, top, float(width - 4), std::min(float(kBand), float(height - 2) - top) });
    }
    c.setTextAntialiasing(true);
    c.setFontSize(kPopupFontSize);
    const KT_MenuTable& table = mViewMan->menus().getTable();
    for (int r = 0; r < int(level.rows.size()); ++r) {
        const Row& row = level.rows[size_t(r)];
        const float y = float(row.top);
        if (row.separator) {
            c.setColour(kPopupRule);
            c.fillRect({ 6.f, y + float(row.height / 2), float(width - 12), 1.f });
            continue;
        }
        const bool hovered = r == level.hover && row.enabled;
        if (hovered) {
            c.setColour(kPopupHover);
            c.fillRect({ 3.f, y, float(width - 6), float(row.height) });
        }
        const uint32_t ink = hovered ? kPopupHoverText : row.enabled ? kPopupText : kPopupGrey;
        const KT_Rect textRect { float(kPopupTextLeft), y,
            float(width - kPopupTextLeft - kPopupTextRight), float(row.height) };
        c.setColour(ink);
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
        if (row.subMenu) {
            // The sub-menu's mark: a small triangle pointing to where it opens.
            const float cx = float(width - 14);
            const float cy = y + float(row.height) * 0.5f;
            c.drawLine({ cx, cy - 4.f }, { cx + 4.f, cy }, 1.5f);
            c.drawLine({ cx + 4.f, cy }, { cx, cy + 4.f }, 1.5f);
        }
    }
}

void KT_PopupMenu::picture(const uint32_t*& pixels, int& width, int& height, int& stride)
{
    const Level box = level(mActive);
    pixels = box.pixels;
    width = box.width;
    height = box.height;
    stride = box.stride;
}

KT_X11::PopupClient::Level KT_PopupMenu::level(int index) const
{
    Level box;
    if (index < 0 || size_t(index) >= mLevels.size())
        return box;
    const MenuLevel& level = mLevels[size_t(index)];
    box.x = level.x;
    box.y = level.y;
    box.version = level.version;
    if (level.context) {
        box.pixels = level.context->getPixels();
        box.width = std::min(level.width, level.context->getWidth());
        box.height = std::min(level.height, level.context->getHeight());
        box.stride = level.context->getStride();
    }
    return box;
}

int KT_PopupMenu::rowAt(int x, int y) const
{
    if (mLevels.empty())
        return -1;
    const MenuLevel& level = mLevels[size_t(mActive)];
    if (x < 0 || x >= level.width)
        return -1;
    for (int r = 0; r < int(level.rows.size()); ++r)
        if (y >= level.rows[size_t(r)].top
            && y < level.rows[size_t(r)].top + level.rows[size_t(r)].height)
            return r;
    return -1;
}

bool KT_PopupMenu::setHover(size_t index, int row)
{
    if (index >= mLevels.size())
        return false;
    MenuLevel& level = mLevels[index];
    if (row >= int(level.rows.size()))
        row = -1;
    if (row == level.hover)
        return false;
    level.hover = row;
    draw(level);
    return true;
}

bool KT_PopupMenu::hover(int row)
{
    if (mLevels.empty())
        return false;
    const size_t index = size_t(mActive);
    const bool changed = setHover(index, row);
    if (!openSubMenuOf(index))
        closeFrom(index + 1);
    return changed;
}

bool KT_PopupMenu::step(int direction)
{
    if (mLevels.empty())
        return false;
    const MenuLevel& level = mLevels[size_t(mActive)];
    const int count = int(level.rows.size());
    int row = level.hover;
    for (int i = 0; i < count; ++i) {
        row = row < 0 ? (direction > 0 ? 0 : count - 1) : (row + direction + count) % count;
        if (level.rows[size_t(row)].enabled) {
            // The keys open a sub-menu only when asked (Right, Return).
            closeFrom(size_t(mActive) + 1);
            return setHover(size_t(mActive), row);
        }
    }
    return false;
}

int KT_PopupMenu::activate()
{
    if (mLevels.empty() || mViewMan == nullptr)
        return -1;
    const size_t index = size_t(mActive);
    const MenuLevel& level = mLevels[index];
    if (level.hover < 0 || level.hover >= int(level.rows.size())
        || !level.rows[size_t(level.hover)].enabled)
        return -1;
    const Row row = level.rows[size_t(level.hover)];
    if (row.subMenu) {
        if (!openSubMenuOf(index))
            return -1;
        mActive = int(index) + 1;
        return 0;
    }
    if (row.item <= 0)
        return -1;
    mChosen = row.item;
    return 1;
}

bool KT_PopupMenu::back()
{
    if (mLevels.size() <= 1)
        return false;
    closeFrom(mLevels.size() - 1);
    return true;
}

std::string KT_PopupMenu::rowsText(int index) const
{
    std::string text;
    if (mViewMan == nullptr || index < 0 || size_t(index) >= mLevels.size())
        return text;
    const KT_MenuTable& table = mViewMan->menus().getTable();
    for (const Row& row : mLevels[size_t(index)].rows) {
        const KT_MenuItem* item = row.item > 0 ? table.item(row.item) : nullptr;
        const char* name = row.separator               ? "-"
            : item != nullptr && item->text != nullptr ? item->text
                                                       : "";
        text += std::to_string(row.top) + " " + std::to_string(row.height) + " "
            + (row.enabled ? "1 " : "0 ") + name + "\n";
    }
    return text;
}

bool KT_PopupMenu::find(int screenX, int screenY, int& level, int& row) const
{
    // The deepest level first: sub-menus lie over their parents' edges.
    for (int i = int(mLevels.size()) - 1; i >= 0; --i) {
        const MenuLevel& l = mLevels[size_t(i)];
        const int x = screenX - l.x;
        const int y = screenY - l.y;
        if (x < 0 || y < 0 || x >= l.width || y >= l.height)
            continue;
        level = i;
        row = -1;
        for (int r = 0; r < int(l.rows.size()); ++r)
            if (y >= l.rows[size_t(r)].top && y < l.rows[size_t(r)].top + l.rows[size_t(r)].height)
                row = r;
        return true;
    }
    return false;
}

bool KT_PopupMenu::contains(int screenX, int screenY) const
{
    int level = 0;
    int row = 0;
    return find(screenX, screenY, level, row);
}

void KT_PopupMenu::pointerMoved(int screenX, int screenY)
{
    if (mLevels.empty())
        return;
    int level = 0;
    int row = -1;
    if (!find(screenX, screenY, level, row)) {
        // Off the menu: the deepest level lets its row go (the rows leading to it stay lit).
        setHover(mLevels.size() - 1, -1);
        return;
    }
    if (row < 0)
        return;
    mActive = level;
    hover(row);
}

int KT_PopupMenu::pointerReleased(int screenX, int screenY)
{
    int level = 0;
    int row = -1;
    if (!find(screenX, screenY, level, row) || row < 0)
        return 0;
    mActive = level;
    hover(row);
    return activate() > 0 ? 1 : 0;
}

int KT_PopupMenu::key(KT_X11::PopupKey key)
{
    using K = KT_X11::PopupKey;
    switch (key) {
    case K::kUp:
    case K::kDown:
        step(key == K::kUp ? -1 : 1);
        return 0;
    case K::kRight: {
        const int before = mActive;
        if (activate() == 0 && mActive > before)
            step(1); // entered: its first row
        return 0;
    }
    case K::kReturn: {
        const int before = mActive;
        const int answer = activate();
        if (answer == 0 && mActive > before)
            step(1);
        return answer > 0 ? 1 : 0;
    }
    case K::kLeft:
        back();
        return 0;
    case K::kEscape:
        return back() ? 0 : -1;
    }
    return 0;
}
