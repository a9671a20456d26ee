// The wave-set editor's menus, commands, the process clipboard and the set operations.
#include "KT_Editor/Controls/Curves/KT_View_MultiOrder.h"
#include "KT_Editor/Controls/Curves/KT_View_MultiPoint.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuCommand.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

/** Shared by every wave-set editor of the process: copy in one instance, paste in another. */
struct WaveSetClipboard {
    std::mutex lock;
    KT_View_Multipoint::CurveBlock curve {};
    KT_View_Multipoint::TableBlock tables {};
    bool filled = false;
};

WaveSetClipboard& clipboard()
{
    static WaveSetClipboard board;
    return board;
}

/** Two passes of a three-tap kernel (wrapping), then the peak scaled back to the one before. */
void filterTable(float* table, float side, float centre)
{
    constexpr int32_t n = KT_View_Multipoint::kTableSize;
    float tmp[n];
    float peakBefore = 0.f;
    for (int32_t j = 0; j < n; ++j) {
        tmp[j] = side * table[(j + n - 1) % n] + centre * table[j] + side * table[(j + 1) % n];
        peakBefore = std::max(peakBefore, std::fabs(table[j]));
    }
    float peakAfter = 0.f;
    for (int32_t j = 0; j < n; ++j) {
        table[j] = side * tmp[(j + n - 1) % n] + centre * tmp[j] + side * tmp[(j + 1) % n];
        peakAfter = std::max(peakAfter, std::fabs(table[j]));
    }
    if (peakAfter > 0.f) {
        const float scale = peakBefore / peakAfter;
        for (int32_t j = 0; j < n; ++j)
            table[j] *= scale;
    }
}

} // namespace

bool KT_View_Multipoint::isClipboardFilled()
{
    WaveSetClipboard& board = clipboard();
    const std::lock_guard<std::mutex> guard(board.lock);
    return board.filled;
}

// ---- menus ------------------------------------------------------------------------------------

void KT_View_Multipoint::openContextMenu(const KT_Point& point, int32_t handle)
{
    KT_ViewMan* viewMan = editorViewMan();
    if (viewMan == nullptr)
        return;
    viewMan->beginMenu(this, point, KT_ViewMan::kMenuOwn);
    auto item = [&](int32_t code, const char* text) {
        viewMan->addMenuItem(0, commandId(code), text, 0, 0, nullptr);
    };
    auto separator = [&] { viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr); };
    const int32_t n = mCurve.count;
    if (handle < 0 && n < kMaxPoints) {
        mInsertX = (point.x - mPlot.x) / mPlot.w;
        mInsertValue = 2.f * (point.y - mPlot.y) / mPlot.h - 1.f;
        item(kCmdInsert, "insert point");
        separator();
    } else if (handle >= 0 && n > kMinPoints) {
        mRemoveIndex = handle;
        item(kCmdRemove, "remove point");
        separator();
    }
    const bool none = mNumFlags == 0;
    item(kCmdSmooth, none ? "all smooth" : "smooth selected");
    item(kCmdLinear, none ? "all linear" : "linear selected");
    item(kCmdPeaks, none ? "all peaks" : "peaks selected");
    separator();
    item(kCmdDistribute, "distribute all");
    item(kCmdClear, mNumFlags < 3 ? "clear" : "line up selected");
    separator();
    item(kCmdCopy, "copy waveset");
    if (isClipboardFilled())
        item(kCmdPaste, "paste waveset");
    separator();
    buildParameterMenu(0);
    viewMan->showMenu();
}

void KT_View_Multipoint::openTableMenu(const KT_Point& point)
{
    KT_ViewMan* viewMan = editorViewMan();
    if (viewMan == nullptr)
        return;
    viewMan->beginMenu(this, point, KT_ViewMan::kMenuOwn);
    viewMan->addMenuItem(0, commandId(kCmdBlur), "blur", 0, 0, nullptr);
    viewMan->addMenuItem(0, commandId(kCmdSharpen), "sharpen", 0, 0, nullptr);
    viewMan->addMenuItem(0, commandId(kCmdMaximize), "maximize", 0, 0, nullptr);
    viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    viewMan->addMenuItem(0, commandId(kCmdCopy), "copy waveset", 0, 0, nullptr);
    if (isClipboardFilled())
        viewMan->addMenuItem(0, commandId(kCmdPaste), "Paste waveset", 0, 0, nullptr);
    viewMan->showMenu();
}

bool KT_View_Multipoint::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (index == 0 || item == nullptr)
        return true;
    if (menuId != KT_ViewMan::kMenuOwn || KT_MenuCommand(item->command).group() != kCommandGroup)
        return KT_ViewControl::performMenu(point, menuId, index, item);
    const int32_t code = KT_MenuCommand(item->command).code();
    if (code <= kCmdFollow) {
        mWaveSelect = code;
        mCurrentSet = code < kFollowSelect ? code : nearestSet();
        redrawSelf();
        return KT_ViewControl::performMenu(point, menuId, index, item);
    }
    const bool points = mMode != kModeTable;
    switch (code) {
    case kCmdCopy:
        copyToClipboard();
        break;
    case kCmdPaste:
        pasteFromClipboard();
        break;
    case kCmdInsert:
        if (points)
            insertPoint(mInsertX, mInsertValue);
        break;
    case kCmdRemove:
        if (points)
            removePoint(mRemoveIndex);
        break;
    case kCmdSmooth:
    case kCmdLinear:
    case kCmdPeaks:
        if (points)
            setSmoothness(code == kCmdSmooth ? 1.f / 3.f : code == kCmdLinear ? 0.f : -1.f);
        break;
    case kCmdDistribute:
        if (points)
            distributeAll();
        break;
    case kCmdClear:
        if (points)
            clearOrLineUp();
        break;
    case kCmdBlur:
        if (!points)
            blurTable();
        break;
    case kCmdSharpen:
        if (!points)
            sharpenTable();
        break;
    case kCmdMaximize:
        if (!points)
            maximizeTable();
        break;
    default:
        break;
    }
    redrawSelf();
    return true;
}

// ---- points -----------------------------------------------------------------------------------

void KT_View_Multipoint::insertPoint(float x, float value)
{
    const int32_t n = mCurve.count;
    if (n >= kMaxPoints || n < 1) {
        KT_STD::debugPrint("KT_View_Multipoint: no room to insert a point (%d)", int(n));
        return;
    }
    if (!std::isfinite(x) || !std::isfinite(value)) {
        KT_STD::debugPrint("KT_View_Multipoint: insertion position not finite");
        return;
    }
    if (x > 1.f)
        x = 0.999f;
    if (x < 0.f)
        x = 0.001f;
    for (int32_t k = 0; k < n; ++k)
        mFlags[k] = false;
    mFlags[n] = true;
    mNumFlags = 1;
    // Each set's value at x on its curve before the insertion: the others keep their shape.
    float onCurve[kNumSets] {};
    for (int32_t s = 0; s < kNumSets; ++s) {
        int32_t k = n - 1;
        while (k > 0 && x < mCurve.x[s][k])
            --k;
        const float x0 = mCurve.x[s][k];
        const float x1 = k < n - 1 ? mCurve.x[s][k + 1] : 1.f;
        const float t = x1 != x0 ? (x - x0) / (x1 - x0) : 0.5f;
        onCurve[s] = std::isfinite(t) ? curveValue(s, k, t) : mCurve.value[s][k];
    }
    mCurve.count = n + 1;
    for (int32_t s = 0; s < kNumSets; ++s) {
        mCurve.x[s][n] = x;
        mCurve.value[s][n] = value;
        mCurve.left[s][n] = 0.f;
        mCurve.right[s][n] = 0.f;
        for (int32_t k = n - 1; k >= 0; --k) {
            if (x >= mCurve.x[s][k]) {
                if (s != mCurrentSet)
                    mCurve.value[s][k + 1] = onCurve[s];
                break;
            }
            if (k == 0)
                break; // never before the start: it stays at index 1 with value v
            swapPoints(s, k, k + 1, s == mCurrentSet);
        }
    }
    sendCurve();
    markAllDirty();
}

void KT_View_Multipoint::removePoint(int32_t index)
{
    const int32_t n = mCurve.count;
    if (n <= kMinPoints || index < 0 || index > n) {
        KT_STD::debugPrint(
            "KT_View_Multipoint: point %d not removed (%d points)", int(index), int(n));
        return;
    }
    if (mFlags[index]) {
        mFlags[index] = false;
        --mNumFlags;
    }
    for (int32_t s = 0; s < kNumSets; ++s) {
        for (int32_t k = index; k < n - 1; ++k)
            swapPoints(s, k, k + 1, false);
        markDirty(s);
    }
    mCurve.count = n - 1;
    // A flag left on the old end handle would stand for a point that is gone.
    if (mFlags[n]) {
        mFlags[n] = false;
        --mNumFlags;
    }
    sendCurve();
}

void KT_View_Multipoint::setSmoothness(float value)
{
    const int32_t set = mCurrentSet;
    for (int32_t k = 0; k < kMaxPoints; ++k)
        if (mNumFlags == 0 || mFlags[k]) {
            mCurve.left[set][k] = value;
            mCurve.right[set][k] = value;
        }
    sendCurve();
}

void KT_View_Multipoint::distributeAll()
{
    const int32_t n = mCurve.count;
    if (n >= 2) {
        const float step = 1.f / float(n);
        float x = 0.f;
        for (int32_t k = 1; k < n; ++k) {
            x += step;
            mCurve.x[mCurrentSet][k] = x;
        }
    }
    sendCurve();
}

void KT_View_Multipoint::clearOrLineUp()
{
    const int32_t n = mCurve.count;
    float* x = mCurve.x[mCurrentSet];
    float* v = mCurve.value[mCurrentSet];
    if (mNumFlags < 3) {
        if (n >= 2)
            for (int32_t k = 1; k < n; ++k)
                v[k] = v[0];
        sendCurve();
        return;
    }
    int32_t s = 0;
    while (s < n && !mFlags[s])
        ++s;
    if (s >= n) {
        std::printf("damn, havn't found selected start...\n");
        return;
    }
    int32_t e = s;
    for (int32_t k = s; k < n; ++k)
        if (mFlags[k])
            e = k;
    float dx = x[e] - x[s];
    float dy = v[e] - v[s];
    if (dx == 0.f)
        dx = 1e-9f;
    if (s == 0) {
        dx = 1.f;
        dy = 0.f;
    }
    for (int32_t k = s + 1; k < n; ++k)
        if (mFlags[k])
            v[k] = std::clamp((x[k] - x[s]) * dy / dx + v[s], -1.f, 1.f);
    sendCurve();
}

// ---- clipboard and tables ---------------------------------------------------------------------

void KT_View_Multipoint::copyToClipboard()
{
    WaveSetClipboard& board = clipboard();
    const std::lock_guard<std::mutex> guard(board.lock);
    board.curve = mCurve;
    board.tables = mTables;
    board.filled = true;
}

void KT_View_Multipoint::pasteFromClipboard()
{
    {
        WaveSetClipboard& board = clipboard();
        const std::lock_guard<std::mutex> guard(board.lock);
        if (!board.filled)
            return;
        mCurve = board.curve;
        mTables = board.tables;
    }
    sendCurve();
    sendTables();
    clearFlags();
}

void KT_View_Multipoint::blurTable()
{
    filterTable(mTables.value[mCurrentSet], 0.25f, 0.5f);
    sendTables();
}

void KT_View_Multipoint::sharpenTable()
{
    filterTable(mTables.value[mCurrentSet], -0.1f, 0.8f);
    sendTables();
}

void KT_View_Multipoint::maximizeTable()
{
    float* table = mTables.value[mCurrentSet];
    float hi = 0.f;
    float lo = 0.f;
    for (int32_t j = 0; j < kTableSize; ++j) {
        hi = std::max(hi, table[j]);
        lo = std::min(lo, table[j]);
    }
    if (hi - lo > 0.f) {
        const float mid = (lo + hi) * 0.5f;
        const float scale = 2.f / (hi - lo);
        for (int32_t j = 0; j < kTableSize; ++j)
            table[j] = (table[j] - mid) * scale;
    }
    sendTables();
}

// ---- set operations ---------------------------------------------------------------------------

namespace {

bool validSet(int32_t set)
{
    return set >= 0 && set < KT_View_Multipoint::kNumSets;
}

/** Moves row `from` of a [16][N] array to `to`, the rows between shift towards `from`. */
template <size_t N>
void moveRow(float (&rows)[KT_View_Multipoint::kNumSets][N], int32_t from, int32_t to)
{
    float saved[N];
    std::memcpy(saved, rows[from], sizeof saved);
    const int32_t step = to > from ? 1 : -1;
    for (int32_t s = from; s != to; s += step)
        std::memcpy(rows[s], rows[s + step], sizeof saved);
    std::memcpy(rows[to], saved, sizeof saved);
}

template <size_t N>
void morphRows(float (&rows)[KT_View_Multipoint::kNumSets][N], int32_t lo, int32_t hi)
{
    const float step = 1.f / float(hi - lo);
    float w = 0.f;
    for (int32_t k = lo + 1; k < hi; ++k) {
        w += step;
        for (size_t j = 0; j < N; ++j)
            rows[k][j] = rows[lo][j] + (rows[hi][j] - rows[lo][j]) * w;
    }
}

} // namespace

void KT_View_Multipoint::moveWaveSet(int32_t from, int32_t to)
{
    if (!validSet(from) || !validSet(to)) {
        KT_STD::debugPrint("KT_View_Multipoint::moveWaveSet: %d to %d", int(from), int(to));
        return;
    }
    if (mMode == kModeTable) {
        moveRow(mTables.value, from, to);
        sendTables();
        return;
    }
    moveRow(mCurve.x, from, to);
    moveRow(mCurve.value, from, to);
    moveRow(mCurve.left, from, to);
    moveRow(mCurve.right, from, to);
    sendCurve();
}

void KT_View_Multipoint::copyWaveSet(int32_t from, int32_t to)
{
    if (!validSet(from) || !validSet(to)) {
        KT_STD::debugPrint("KT_View_Multipoint::copyWaveSet: %d to %d", int(from), int(to));
        return;
    }
    if (from == to)
        return;
    if (mMode == kModeTable) {
        std::memcpy(mTables.value[to], mTables.value[from], sizeof mTables.value[0]);
        sendTables();
        return;
    }
    std::memcpy(mCurve.x[to], mCurve.x[from], sizeof mCurve.x[0]);
    std::memcpy(mCurve.value[to], mCurve.value[from], sizeof mCurve.value[0]);
    std::memcpy(mCurve.left[to], mCurve.left[from], sizeof mCurve.left[0]);
    std::memcpy(mCurve.right[to], mCurve.right[from], sizeof mCurve.right[0]);
    sendCurve();
}

void KT_View_Multipoint::morphWaveSets(int32_t a, int32_t b)
{
    if (!validSet(a) || !validSet(b)) {
        KT_STD::debugPrint("KT_View_Multipoint::morphWaveSets: %d and %d", int(a), int(b));
        return;
    }
    const int32_t lo = std::min(a, b);
    const int32_t hi = std::max(a, b);
    if (hi - lo < 2)
        return;
    if (mMode == kModeTable) {
        morphRows(mTables.value, lo, hi);
        sendTables();
        return;
    }
    morphRows(mCurve.x, lo, hi);
    morphRows(mCurve.value, lo, hi);
    morphRows(mCurve.left, lo, hi);
    morphRows(mCurve.right, lo, hi);
    sendCurve();
}
