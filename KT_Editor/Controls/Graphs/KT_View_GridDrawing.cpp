// The grid's drawing: background, cells (with the one-column slide preview while a module is
// dragged), the connection lines and curves, and the picked module at the mouse.

#include "KT_Editor/Controls/Graphs/KT_View_Grid.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace KT_Grid;

namespace {

/** Bound on the pieces of one connection curve (bounds come from skins). */
constexpr int32_t kMaxCurvePieces = 1024;

} // namespace

// ---- drawing ------------------------------------------------------------------------------------

void KT_View_Grid::drawCellName(
    KT_Context& context, const KT_Rect& box, int32_t column, int32_t row)
{
    if (column < 0 || column >= kMaxColumns || row < 0 || row >= kMaxRows)
        return;
    const GridObject& cell = mGrid.cells[cellIndex(column, row)];
    char name[8];
    readName(cell, name);
    const size_t length = std::strlen(name);
    if ((cell.flags & kGridDropIndexDigit) != 0 && length > 0 && name[length - 1] == '1')
        name[length - 1] = '\0';
    context.drawText(name, box, 1, 1);
}

void KT_View_Grid::draw(KT_Context& context)
{
    if (KT_NamedColour* back = getSlotColour(kBackground)) {
        context.setPaint(back);
        context.fillRect(mBounds);
    }
    if (KT_NamedColour* border = getSlotColour(kBorder)) {
        context.setPaint(border);
        context.frameRect(
            { mBounds.x + 0.5f, mBounds.y + 0.5f, mBounds.w - 1.f, mBounds.h - 1.f }, 0.8f);
    }
    if (KT_Graphic* graphic = getSlotGraphic(kBackgroundGraphic))
        graphic->draw(&context, mBounds, 1.f, 0.f, 1.f, nullptr, nullptr);
    // A link's curve bulges above its cells; it must not paint over the neighbours.
    context.pushClip();
    context.intersectClipRect(mBounds);
    drawCells(context);
    drawConnections(context);
    context.popClip();
    drawPicked(context);
    mNoHideLogged = true;
}

void KT_View_Grid::drawCells(KT_Context& context)
{
    const float ch = cellHeight();
    KT_NamedColour* moduleBack = getSlotColour(kModuleBack);
    KT_NamedColour* text = getSlotColour(kText);
    KT_Graphic* moduleGraphic = getSlotGraphic(kModuleGraphic);
    KT_Graphic* selectGraphic = getSlotGraphic(kModuleSelectGraphic);
    for (int32_t r = 0; r < mRows; ++r) {
        for (int32_t c = 0; c < mColumns; ++c) {
            KT_Rect box = cellBox(c, r);
            const KT_Rect unshifted = box;
            // One column previews the slide of the rows a drag passes over.
            if (mColumns == 1) {
                if (mDropRow != -1 && mDropRow <= r && r < mSelRow)
                    box.y += ch;
                else if (mSelRow != -1 && mSelRow < r && r <= mDropRow)
                    box.y -= ch;
            }
            const GridObject& cell = mGrid.cells[cellIndex(c, r)];
            const bool picked = c == mSelColumn && r == mSelRow;
            if (isOccupied(cell) && !picked) {
                char name[8];
                readName(cell, name);
                const bool selected = std::strcmp(name, mSelectedName) == 0;
                const bool active = (cell.flags & kGridActive) != 0;
                if (moduleGraphic != nullptr) {
                    if (active)
                        (selected && selectGraphic != nullptr ? selectGraphic : moduleGraphic)
                            ->draw(&context, box, 1.f, 0.f, 1.f, nullptr, nullptr);
                    if ((cell.flags & kGridPermanent) != 0 && !mNoHideLogged)
                        KT_STD::debugPrint("no hide: %s", name);
                }
                if (moduleBack != nullptr) {
                    KT_NamedColour* selectColour = getSlotColour(kModuleSelect);
                    KT_NamedColour* colour
                        = selected && selectColour != nullptr ? selectColour : moduleBack;
                    KT_NamedColour* offColour = getSlotColour(kModuleBackOff);
                    if (active) {
                        context.setPaint(colour);
                        context.fillRect(box);
                    } else if (offColour != nullptr) {
                        context.setPaint(offColour);
                        context.fillRect(box);
                    } else {
                        context.setPaint(colour);
                        context.frameRect(box, 0.5f);
                    }
                }
                if (text != nullptr) {
                    KT_NamedColour* textSelect = getSlotColour(kTextSelect);
                    KT_NamedColour* textOff = getSlotColour(kTextOff);
                    context.setFontSize(9.f);
                    context.setPaint(selected && textSelect != nullptr ? textSelect
                            : !active && textOff != nullptr            ? textOff
                                                                       : text);
                    drawCellName(context, { box.x, box.y - 1.f, box.w, box.h }, c, r);
                }
            } else if (KT_NamedColour* frame = getSlotColour(kModuleBorder)) {
                context.setPaint(frame);
                context.frameRect({ box.x + 0.5f, box.y + 0.5f, box.w, box.h }, 1.f);
            }
            if (c == mDropColumn && r == mDropRow) {
                if (KT_NamedColour* shade = getSlotColour(kModuleShade)) {
                    context.setPaint(shade);
                    context.frameRect(
                        { unshifted.x + 0.5f, unshifted.y + 0.5f, unshifted.w, unshifted.h }, 1.f);
                }
            }
        }
    }
}

int32_t KT_View_Grid::findSource(int32_t m, int32_t k, int32_t r) const
{
    for (int32_t row = m < k ? r : r - 1; row >= 0; --row)
        if ((mGrid.cells[cellIndex(m, row)].flags & kGridActive) != 0)
            return row;
    return -1;
}

void KT_View_Grid::drawCurve(KT_Context& context, const KT_Point& p1, const KT_Point& p2)
{
    const float distance = std::hypot(p2.x - p1.x, p2.y - p1.y);
    if (!std::isfinite(distance) || distance < 2.f)
        return;
    const int32_t pieces = std::min(kMaxCurvePieces, int32_t(distance / 2.f));
    const float ch = cellHeight();
    // Outer points straight above and below: the curve leaves and enters both cells vertically.
    const KT_Point p0 { p2.x, p1.y + 5.f * ch };
    const KT_Point p3 { p1.x, p2.y - 5.f * ch };
    auto at = [&](float t, float a0, float a1, float a2, float a3) {
        return 0.5f
            * (2.f * a1 + (a2 - a0) * t + (2.f * a0 - 5.f * a1 + 4.f * a2 - a3) * t * t
                + (-a0 + 3.f * a1 - 3.f * a2 + a3) * t * t * t);
    };
    std::vector<KT_Point> points;
    points.reserve(size_t(pieces) + 2);
    points.push_back(p1);
    for (int32_t i = 1; i <= pieces; ++i) {
        const float t = float(i) / float(pieces);
        points.push_back({ at(t, p0.x, p1.x, p2.x, p3.x), at(t, p0.y, p1.y, p2.y, p3.y) });
    }
    context.strokePolyline(points.data(), int(points.size()), 1.f, false);
}

void KT_View_Grid::drawConnections(KT_Context& context)
{
    KT_NamedColour* line = getSlotColour(kLine);
    if (line == nullptr)
        return;
    context.setPaint(line);
    const float cw = cellWidth();
    const float ch = cellHeight();
    auto x = [&](int32_t i) { return mBounds.x + (float(i) + 0.5f) * cw; };
    auto top = [&](int32_t r) { return mBounds.y + float(r) * ch + 3.f; };
    auto bottom = [&](int32_t r) { return mBounds.y + float(r + 1) * ch - 3.f; };
    auto active = [&](int32_t c, int32_t r) {
        return (mGrid.cells[cellIndex(c, r)].flags & kGridActive) != 0;
    };
    for (int32_t i = 0; i < mColumns; ++i) {
        for (int32_t n = mRows - 1; n >= 0; --n) {
            if (!active(i, n))
                continue;
            context.drawLine(
                { x(i) + 0.5f, bottom(n) }, { x(i) + 0.5f, mBounds.y + mBounds.h }, 1.f);
            break;
        }
    }
    for (int32_t r = 0; r < mRows; ++r) {
        for (int32_t k = 0; k < mColumns; ++k) {
            if (!active(k, r))
                continue;
            const int32_t flags = mGrid.cells[cellIndex(k, r)].flags;
            for (int32_t m = 0; m < mColumns; ++m) {
                if ((flags & (kGridInputColumn << m)) == 0)
                    continue;
                const int32_t n = findSource(m, k, r);
                if (n < 0)
                    continue;
                if (m == k)
                    context.drawLine({ x(k) + 0.5f, top(r) }, { x(k) + 0.5f, bottom(n) }, 1.f);
                else
                    drawCurve(context, { x(k), top(r) }, { x(m), bottom(n) });
            }
            for (int32_t m = 0; m < mColumns; ++m) {
                if ((flags & (kGridSideChainColumn << m)) == 0)
                    continue;
                const int32_t n = findSource(m, k, r);
                if (n < 0)
                    continue;
                const float side = m < k ? -0.25f : 0.25f;
                drawCurve(context, { mBounds.x + (float(k) + 0.5f + side) * cw, top(r) },
                    { x(m), bottom(n) });
            }
        }
    }
}

void KT_View_Grid::drawPicked(KT_Context& context)
{
    if (mSelColumn < 0 || mSelRow < 0)
        return;
    const float cw = cellWidth();
    const float ch = cellHeight();
    KT_Rect box { mMouse.x - cw / 2.f + 3.f, mMouse.y - ch / 2.f + 1.f, cw - 6.f, ch - 2.f };
    box.x = std::max(box.x, mBounds.x);
    box.y = std::max(box.y, mBounds.y);
    box.x = std::min(box.x, mBounds.x + mBounds.w - box.w);
    box.y = std::min(box.y, mBounds.y + mBounds.h - box.h);
    if (KT_NamedColour* back = getSlotColour(kModuleBack)) {
        context.setPaint(back);
        context.fillRect(box);
    }
    if (KT_NamedColour* text = getSlotColour(kText)) {
        context.setFontSize(9.f);
        context.setPaint(text);
        drawCellName(context, box, mSelColumn, mSelRow);
    }
}
