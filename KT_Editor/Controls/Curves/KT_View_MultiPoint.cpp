#include "KT_Editor/Controls/Curves/KT_View_MultiPoint.h"

#include "KT_Editor/Control/Companions/KT_PortValues.h"
#include "KT_Editor/Control/KT_ControlRegistry.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Controls/Curves/KT_View_MultiOrder.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_View/KT_VectorMath.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr int32_t kMpDataTypes[] = { kPortComplex };
constexpr int32_t kMpValueTypes[] = { kPortDiscrete, kPortContinuous };
constexpr KT_PortDefinition kMpPorts[] = {
    { 0, "Curve", 1, kMpDataTypes },
    { 1, "Wavetables", 1, kMpDataTypes },
    { 2, "Select", 2, kMpValueTypes },
    { 3, "Mode", 2, kMpValueTypes },
};
constexpr KT_SlotName kMpColourSlots[]
    = { "Background", "Border", "Dot", "Line", "Text", "SelectDot", "MorphCurve", "Curve Fill" };
constexpr KT_SlotName kMpGraphicSlots[] = { "Background" };
constexpr KT_ChoiceName kMpDotShapes[] = { "square", "circle", "" };

/** Handles count within this squared screen distance. */
constexpr float kMpHitReach = 59.f;
constexpr int32_t kMpSegmentSteps = 32;

std::mutex gMpPreviewLock;
float gMpPreview[KT_View_Multipoint::kPreviewSize] = {};

float finiteOr(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}

/** A block's x as a sample index 0..256: block data may hold anything. */
int32_t sampleIndexOf(float x)
{
    const float held = std::clamp(finiteOr(x, 0.f), 0.f, 1.f);
    return int32_t(held * float(KT_View_Multipoint::kPreviewSize));
}

/** One set's points in arrays of 32 (a set of the block, or a blend of two). */
struct SetArrays {
    const float* x;
    const float* v;
    const float* l;
    const float* r;
};

/** The curve of segment `k` of a set with `n` points at t (mode 0 closed, 1 open). */
float segmentValue(const SetArrays& s, int32_t n, int32_t mode, int32_t k, float t, float* xOut)
{
    const bool closed = mode == KT_View_Multipoint::kModeClosed;
    const float endValue = closed ? s.v[0] : 1.f;
    const float y0 = s.v[k];
    const float x0 = s.x[k];
    const float x1 = k < n - 1 ? s.x[k + 1] : 1.f;
    const float y1 = k < n - 1 ? s.v[k + 1] : endValue;
    const float arriving = k < n - 1 ? s.l[k + 1] : s.l[0];
    const float before = k == 0 ? (closed ? s.v[n - 1] : s.v[0]) : s.v[k - 1];
    float after = 0.f;
    if (k <= n - 3)
        after = s.v[k + 2];
    else if (k == n - 2)
        after = endValue;
    else
        after = closed ? s.v[1] : 1.f;
    const float t0 = (y1 - y0) - 1.5f * s.r[k] * (before - 2.f * y0 + y1);
    const float t1 = (y1 - y0) + 1.5f * arriving * (after - 2.f * y1 + y0);
    if (xOut != nullptr)
        *xOut = x0 + (x1 - x0) * t;
    return y0 + t0 * t + (3.f * (y1 - y0) - 2.f * t0 - t1) * t * t
        + (2.f * (y0 - y1) + t0 + t1) * t * t * t;
}

SetArrays arraysOf(const KT_View_Multipoint::CurveBlock& block, int32_t set)
{
    return { block.x[set], block.value[set], block.left[set], block.right[set] };
}

void setPaintOf(KT_Context& context, KT_NamedColour* colour)
{
    if (colour != nullptr)
        context.setPaint(colour);
}

} // namespace

KT_DEFINE_CONTROL_TYPE(
    KT_View_Multipoint, "MultiPoint", 200.f, 100.f, 23, false, "Multipoint", true)

KT_View_Multipoint::KT_View_Multipoint(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(0, 4, kMpPorts, 0, nullptr, 8, kMpColourSlots, 1, kMpGraphicSlots, false);
    KT_adoptControlType(*this);
    static constexpr float kStartX[] = { 0.f, 0.1f, 0.5f, 0.9f };
    static constexpr float kStartValue[] = { 0.f, 0.5f, 0.f, -0.5f };
    for (int32_t s = 0; s < kNumSets; ++s)
        for (int32_t k = 0; k < kMinPoints; ++k) {
            mCurve.x[s][k] = kStartX[k];
            mCurve.value[s][k] = kStartValue[k];
        }
    mCurve.count = kMinPoints;
    mPlot = plotOf(mBounds);
}

KT_View_Multipoint::~KT_View_Multipoint()
{
    // The strip must not call an editor that is gone.
    if (mOrderView != nullptr && mOrderView->getClient() == this)
        mOrderView->clientGone();
}

KT_Rect KT_View_Multipoint::plotOf(const KT_Rect& bounds)
{
    return { bounds.x + 5.f, bounds.y + 5.f, bounds.w - 10.f, bounds.h - 10.f };
}

int32_t KT_View_Multipoint::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    array[0] = KT_PropertyDescriptor::makeFloat("line width", &mLineWidth, 1.f, 10.f, 1.f, 0.1f);
    array[1] = KT_PropertyDescriptor::makeFloat("dot size", &mDotSize, 3.f, 10.f, 5.f, 0.1f);
    array[2] = KT_PropertyDescriptor::makeInt("dot shape", &mDotShape, 0.f, 1.f, 0.f, kMpDotShapes);
    array[2].step = 1.f;
    return 3;
}

// ---- ports ------------------------------------------------------------------------------------

void KT_View_Multipoint::sendBlock(int32_t port, const void* block, int32_t bytes)
{
    const ParameterInfo* record = getParamInfo(port);
    const float declared = record != nullptr ? finiteOr(record->maxValue, 0.f) : 0.f;
    if (declared <= float(bytes)) {
        changeParameterValue(port, block);
        return;
    }
    // The module side reads the declared size from what it is handed: a larger declaration
    // gets the block padded with zeros, never a read past the block.
    if (declared > float(kMaxPaddedSend)) {
        KT_STD::debugPrint("KT_View_Multipoint: port %d declares %g bytes, block not sent",
            int(port), double(declared));
        return;
    }
    std::vector<uint8_t> padded(size_t(declared), 0);
    std::memcpy(padded.data(), block, size_t(bytes));
    changeParameterValue(port, padded.data());
}

void KT_View_Multipoint::sendCurve()
{
    sendBlock(kPortCurve, &mCurve, kCurveBytes);
}

void KT_View_Multipoint::sendTables()
{
    sendBlock(kPortTables, &mTables, kTableBytes);
}

void KT_View_Multipoint::markDirty(int32_t set)
{
    if (mOrderView != nullptr)
        mOrderView->markPreviewDirty(set);
}

void KT_View_Multipoint::markAllDirty()
{
    for (int32_t s = 0; s < kNumSets; ++s)
        markDirty(s);
}

int32_t KT_View_Multipoint::heldSet(float position)
{
    if (!std::isfinite(position))
        return 0;
    return int32_t(std::clamp(position, 0.f, float(kNumSets - 1)));
}

int32_t KT_View_Multipoint::nearestSet() const
{
    return heldSet(std::round(mMorph));
}

void KT_View_Multipoint::setParameterValue(int32_t port, const void* value)
{
    if (port == kPortCurve || port == kPortTables) {
        KT_ViewControl::setParameterValue(port, value);
        void* own = port == kPortCurve ? static_cast<void*>(&mCurve) : static_cast<void*>(&mTables);
        if (value == own)
            return;
        const ParameterInfo* record = getParamInfo(port);
        if (record == nullptr || value == nullptr) {
            std::printf("KT_View_Multipoint::setParameterValue ( int inNumPort, void* inValue ) "
                        "value NULL\n");
            return;
        }
        const float declaredSize = finiteOr(record->maxValue, 0.f);
        const int32_t declared = declaredSize > 0.f ? int32_t(std::min(declaredSize, 1e9f)) : 0;
        const int32_t room = port == kPortCurve ? kCurveBytes : kTableBytes;
        if (port == kPortTables && declared != kTableBytes)
            std::printf("oops... Wavevalues size is %d\n", int(declared));
        // The parameter may declare more than the block holds: the block is the limit.
        const size_t bytes = size_t(std::min(declared, room));
        if (port == kPortCurve) {
            CurveBlock incoming = mCurve;
            std::memcpy(&incoming, value, bytes);
            if (incoming.count < kMinPoints || incoming.count > kMaxPoints) {
                KT_STD::debugPrint(
                    "KT_View_Multipoint: Curve block with %d points refused", int(incoming.count));
                return;
            }
            mCurve = incoming;
            // Flags above the count would address points that are gone.
            for (int32_t k = mCurve.count + 1; k <= kMaxPoints; ++k)
                if (mFlags[k]) {
                    mFlags[k] = false;
                    --mNumFlags;
                }
        } else {
            std::memcpy(&mTables, value, bytes);
        }
        markAllDirty();
        redrawSelf();
        return;
    }
    if (port == kPortSelect) {
        KT_ViewControl::setParameterValue(port, value);
        const ParameterInfo* record = getParamInfo(kPortSelect);
        if (record != nullptr && value != nullptr) {
            const float v = *static_cast<const float*>(value) - record->minValue;
            if (!std::isfinite(v)) {
                KT_STD::debugPrint("KT_View_Multipoint: Select value not finite");
                return;
            }
            mMorph = v;
            if (mWaveSelect == kFollowSelect) {
                const int32_t set = nearestSet();
                if (set != mCurrentSet) {
                    mCurrentSet = set;
                    if (mOrderView != nullptr)
                        mOrderView->setCurrentSet(set);
                }
            }
        }
        redrawSelf();
        return;
    }
    if (port == kPortMode) {
        if (value == nullptr)
            return;
        const float v = *static_cast<const float*>(value);
        const int32_t m = std::isfinite(v) && std::fabs(v) < 1e6f ? int32_t(v + 0.1f) : -1;
        const int32_t mode = m == 1 ? kModeOpen : (m == 2 || m == 3) ? kModeTable : kModeClosed;
        if (mode != mMode) {
            mMode = mode;
            markAllDirty();
        }
        redrawSelf();
        return;
    }
    KT_ViewControl::setParameterValue(port, value);
}

void KT_View_Multipoint::selectWaveSet(int32_t set)
{
    if (set < 0 || set >= kNumSets) {
        KT_STD::debugPrint("KT_View_Multipoint::selectWaveSet: no set %d", int(set));
        return;
    }
    mCurrentSet = set;
    if (mWaveSelect == kFollowSelect && isPortBound(kPortSelect)) {
        const float value = float(set) + KT_PortValues(*this).getMinValue(kPortSelect);
        changeParameterValue(kPortSelect, &value);
    }
    redrawSelf();
}

void KT_View_Multipoint::attachOrderView(KT_View_MultiOrder* view)
{
    mOrderView = view;
    if (view != nullptr)
        view->setCurrentSet(mCurrentSet);
}

// ---- curves and previews ----------------------------------------------------------------------

float KT_View_Multipoint::curveValue(int32_t set, int32_t k, float t) const
{
    const int32_t n = std::clamp(mCurve.count, kMinPoints, kMaxPoints);
    if (set < 0 || set >= kNumSets || k < 0 || k >= n)
        return 0.f;
    return segmentValue(arraysOf(mCurve, set), n, mMode, k, t, nullptr);
}

void KT_View_Multipoint::renderPreview(int32_t set)
{
    if (set < 0 || set >= kNumSets)
        return;
    float samples[kPreviewSize] = {};
    if (mMode == kModeTable) {
        for (int32_t j = 0; j < kPreviewSize; ++j)
            samples[j] = mTables.value[set][int32_t(float(j) / 256.f * 127.f)];
    } else {
        const int32_t n = std::clamp(mCurve.count, kMinPoints, kMaxPoints);
        const SetArrays s = arraysOf(mCurve, set);
        for (int32_t k = 0; k < n; ++k) {
            const int32_t start = k == 0 ? 0 : sampleIndexOf(s.x[k]);
            const int32_t end = k == n - 1 ? kPreviewSize : sampleIndexOf(s.x[k + 1]);
            const int32_t m = end - start;
            if (m <= 0)
                continue;
            float t = 0.f;
            const float step = 1.f / float(m);
            for (int32_t j = start; j < end; ++j, t += step)
                samples[j] = -segmentValue(s, n, mMode, k, t, nullptr);
        }
    }
    const std::lock_guard<std::mutex> lock(gMpPreviewLock);
    std::memcpy(gMpPreview, samples, sizeof samples);
}

const float* KT_View_Multipoint::getPreview(int32_t set, int32_t count)
{
    count = std::clamp(count, 1, kPreviewSize);
    renderPreview(set);
    float samples[kPreviewSize];
    {
        const std::lock_guard<std::mutex> lock(gMpPreviewLock);
        std::memcpy(samples, gMpPreview, sizeof samples);
    }
    const float step = float(kPreviewSize) / float(count);
    float bound = 0.f;
    int32_t start = 0;
    for (int32_t i = 0; i < count; ++i) {
        bound += step;
        const int32_t end = std::clamp(int32_t(bound), start, kPreviewSize);
        float best = 0.f;
        for (int32_t j = start; j < end; ++j)
            if (std::fabs(samples[j]) > std::fabs(best))
                best = samples[j];
        mPreviewOut[i] = best;
        start = end;
    }
    return mPreviewOut;
}

// ---- mouse ------------------------------------------------------------------------------------

KT_Point KT_View_Multipoint::handlePosition(int32_t index) const
{
    const int32_t n = mCurve.count;
    const int32_t set = mCurrentSet;
    const float w = mPlot.w;
    const float h = mPlot.h;
    if (index >= n)
        return { mPlot.x + w, mPlot.y + h * (mCurve.value[set][0] + 1.f) * 0.5f };
    return { mPlot.x + mCurve.x[set][index] * w,
        mPlot.y + h * (mCurve.value[set][index] + 1.f) * 0.5f };
}

int32_t KT_View_Multipoint::hitTest(const KT_Point& point) const
{
    int32_t best = -1;
    float bestDistance = kMpHitReach;
    for (int32_t k = 0; k <= mCurve.count; ++k) {
        const KT_Point p = handlePosition(k);
        const float dx = p.x - point.x;
        const float dy = p.y - point.y;
        const float d = dx * dx + dy * dy;
        if (d < bestDistance) {
            bestDistance = d;
            best = k;
        }
    }
    return best;
}

void KT_View_Multipoint::clearFlags()
{
    std::fill(std::begin(mFlags), std::end(mFlags), false);
    mNumFlags = 0;
}

bool KT_View_Multipoint::takeContextPress()
{
    // Taking the press keeps the editor from opening its parameter menu over ours (a declined
    // context click gets one); the rest of the gesture changes nothing.
    mContextPress = true;
    return true;
}

bool KT_View_Multipoint::mouseDown(const KT_Point& point, uint32_t flags)
{
    mContextPress = false;
    mReference = point;
    mLastDrag = point;
    if (mMode == kModeTable) {
        mTableAnchor = -1;
        if ((flags & kContext) != 0) {
            openTableMenu(point);
            return takeContextPress();
        }
        mDragMode = (flags & kAlt) != 0 ? kTableZero
            : (flags & kControl) != 0   ? kTableLine
                                        : kTableFreehand;
        tableStroke(point, true);
        return true;
    }
    const int32_t n = mCurve.count;
    const int32_t h = hitTest(point);
    mDragMode = 0;
    if ((flags & kContext) != 0) {
        if (h > 0 && (flags & kAlt) != 0 && n > kMinPoints) {
            removePoint(h);
            return takeContextPress();
        }
        if (h < 0 && (flags & kAlt) != 0 && n < kMaxPoints) {
            insertPoint((point.x - mPlot.x) / mPlot.w, 2.f * (point.y - mPlot.y) / mPlot.h - 1.f);
            return takeContextPress();
        }
        openContextMenu(point, h);
        return takeContextPress();
    }
    if (h < 0) {
        if ((flags & kShift) == 0)
            clearFlags();
        mRubberBand = true;
        mBand = { point.x, point.y, 0.f, 0.f };
        redrawSelf();
        return true;
    }
    if ((flags & kShift) != 0) {
        mFlags[h] = !mFlags[h];
        mNumFlags += mFlags[h] ? 1 : -1;
        redrawSelf();
        return false;
    }
    if (!mFlags[h]) {
        clearFlags();
        mFlags[h] = true;
        mNumFlags = 1;
    }
    if ((flags & kControl) != 0)
        mDragMode |= kDragLeftSmooth;
    if ((flags & kAlt) != 0)
        mDragMode |= kDragRightSmooth;
    float dxMin = -1.f;
    float dxMax = 1.f;
    float dyMin = -2.f;
    float dyMax = 2.f;
    const int32_t set = mCurrentSet;
    for (int32_t k = 0; k < n; ++k) {
        if (!mFlags[k])
            continue;
        const float x = mCurve.x[set][k];
        const float v = mCurve.value[set][k];
        if (k != 0)
            dxMin = std::max(dxMin, -x);
        dxMax = std::min(dxMax, 1.f - x);
        dyMin = std::max(dyMin, -(v + 1.f));
        dyMax = std::min(dyMax, 1.f - v);
    }
    mBand = { mReference.x + dxMin * mPlot.w, mReference.y + dyMin * mPlot.h * 0.5f,
        (dxMax - dxMin) * mPlot.w, (dyMax - dyMin) * mPlot.h * 0.5f };
    mRubberBand = false;
    redrawSelf();
    return true;
}

void KT_View_Multipoint::mouseDrag(const KT_Point& point, uint32_t flags)
{
    if (mContextPress)
        return;
    if (point.x == mLastDrag.x && point.y == mLastDrag.y && !mRubberBand)
        return;
    mLastDrag = point;
    dragTo(point, true);
}

void KT_View_Multipoint::swapPoints(int32_t set, int32_t a, int32_t b, bool withFlags)
{
    std::swap(mCurve.x[set][a], mCurve.x[set][b]);
    std::swap(mCurve.value[set][a], mCurve.value[set][b]);
    std::swap(mCurve.left[set][a], mCurve.left[set][b]);
    std::swap(mCurve.right[set][a], mCurve.right[set][b]);
    if (withFlags)
        std::swap(mFlags[a], mFlags[b]);
}

void KT_View_Multipoint::tableStroke(const KT_Point& point, bool press)
{
    if (!(mPlot.w > 0.f) || !(mPlot.h > 0.f))
        return;
    if (press
        && !(point.x >= mPlot.x && point.x <= mPlot.x + mPlot.w && point.y >= mPlot.y
            && point.y <= mPlot.y + mPlot.h))
        return;
    const float position = (point.x - mPlot.x) * 127.f / mPlot.w;
    if (!(position >= 0.f && position < 128.f))
        return;
    const int32_t index = int32_t(position);
    float value = 0.f;
    if (mDragMode != kTableZero) {
        const float half = mPlot.h * 0.5f;
        value = std::clamp((mPlot.y + half - point.y) / half, -1.f, 1.f);
    }
    float* table = mTables.value[mCurrentSet];
    table[index] = value;
    if (press) {
        mTableAnchor = index;
        sendTables();
        return;
    }
    const int32_t a = mTableAnchor;
    if (a >= 0 && std::abs(a - index) > 1) {
        const int32_t step = index > a ? 1 : -1;
        const float from = table[a];
        const float span = float(index - a);
        for (int32_t j = a + step; j != index; j += step)
            table[j] = from + (value - from) * float(j - a) / span;
    }
    if (a < 0)
        mTableAnchor = index;
    if (mDragMode != kTableLine)
        mTableAnchor = index;
}

void KT_View_Multipoint::dragTo(const KT_Point& point, bool send)
{
    if (mMode == kModeTable) {
        tableStroke(point, false);
        mChanged = true;
        if (send)
            sendTables();
        return;
    }
    float dx0 = mReference.x - point.x;
    float dy0 = mReference.y - point.y;
    if (mRubberBand) {
        mBand = { std::min(mReference.x, point.x) - 1.f, std::min(mReference.y, point.y) - 1.f,
            std::fabs(dx0) + 2.f, std::fabs(dy0) + 2.f };
        if (send)
            redrawSelf();
        return;
    }
    if (!(mPlot.w > 0.f) || !(mPlot.h > 0.f))
        return;
    const int32_t n = mCurve.count;
    const int32_t set = mCurrentSet;
    if (mDragMode == 0) {
        const float mx = std::clamp(point.x, mBand.x, mBand.x + std::max(mBand.w, 0.f));
        const float my = std::clamp(point.y, mBand.y, mBand.y + std::max(mBand.h, 0.f));
        dx0 = mReference.x - mx;
        dy0 = mReference.y - my;
        const float dx = dx0 / mPlot.w;
        const float dy = 2.f * dy0 / mPlot.h;
        bool pending[kMaxPoints] = {};
        for (int32_t k = 0; k < n; ++k)
            pending[k] = mFlags[k];
        for (int32_t pass = 0; pass < mNumFlags; ++pass) {
            int32_t j = 0;
            while (j < n && !pending[j])
                ++j;
            if (j >= n)
                break;
            pending[j] = false;
            float x = j == 0 ? mCurve.x[set][0] : mCurve.x[set][j] - dx;
            const float v = mCurve.value[set][j] - dy;
            if (j != 0 && x > mCurve.x[set][j]) {
                x = std::min(x, 1.f);
                while (j < n - 1 && x > mCurve.x[set][j + 1]) {
                    swapPoints(set, j, j + 1, true);
                    std::swap(pending[j], pending[j + 1]);
                    ++j;
                }
            } else if (j != 0 && x < mCurve.x[set][j]) {
                // Point 0 is the start: a dragged point stops at it, never passes it.
                x = std::max(x, std::max(0.f, mCurve.x[set][0]));
                while (j > 1 && x < mCurve.x[set][j - 1]) {
                    swapPoints(set, j, j - 1, true);
                    std::swap(pending[j], pending[j - 1]);
                    --j;
                }
            }
            mCurve.x[set][j] = x;
            mCurve.value[set][j] = std::clamp(v, -1.f, 1.f);
        }
    } else {
        for (int32_t k = 0; k < n; ++k) {
            if (!mFlags[k])
                continue;
            if ((mDragMode & kDragLeftSmooth) != 0)
                mCurve.left[set][k] = std::clamp(mCurve.left[set][k] - 0.01f * dy0, -1.f, 1.f);
            if ((mDragMode & kDragRightSmooth) != 0)
                mCurve.right[set][k] = std::clamp(mCurve.right[set][k] - 0.01f * dy0, -1.f, 1.f);
        }
    }
    mChanged = true;
    if (send)
        sendCurve();
    mReference.x -= dx0;
    mReference.y -= dy0;
    redrawSelf();
}

void KT_View_Multipoint::mouseUp(const KT_Point& point, uint32_t flags)
{
    if (mContextPress) {
        mContextPress = false;
        return;
    }
    mouseDrag(point, flags);
    mChanged = false;
    if (mMode != kModeTable && mRubberBand) {
        const KT_Rect& r = mBand;
        for (int32_t k = 0; k <= mCurve.count; ++k) {
            const KT_Point p = handlePosition(k);
            const int32_t flag = k >= mCurve.count ? 0 : k;
            if (p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h && !mFlags[flag]) {
                mFlags[flag] = true;
                ++mNumFlags;
            }
        }
    } else {
        markDirty(mCurrentSet);
    }
    mRubberBand = false;
    mDragMode = 0;
    redrawSelf();
}

// ---- drawing ----------------------------------------------------------------------------------

void KT_View_Multipoint::draw(KT_Context& context)
{
    context.pushClip();
    context.intersectClipRect(mBounds);
    mPlot = plotOf(mBounds);
    if (KT_NamedColour* colour = getSlotColour(kBackground)) {
        context.setPaint(colour);
        context.fillRect(mBounds);
    }
    if (KT_NamedColour* colour = getSlotColour(kBorder)) {
        context.setPaint(colour);
        context.frameRect(
            { mBounds.x + 0.5f, mBounds.y + 0.5f, mBounds.w - 1.f, mBounds.h - 1.f }, 0.8f);
    }
    if (KT_Graphic* graphic = getSlotGraphic(0))
        graphic->draw(&context, mBounds, 1.f, 0.f, 1.f, nullptr, nullptr);
    if (KT_NamedColour* colour = getSlotColour(kText)) {
        context.setPaint(colour);
        context.setFontSize(32.f);
        char text[32];
        KT_STD::sprintv(text, "Wave %d", int(mCurrentSet + 1));
        context.drawText(text, mPlot, 1, 1);
    }
    if (mPlot.w > 0.f && mPlot.h > 0.f) {
        if (mMode == kModeTable)
            drawTable(context);
        else
            drawPoints(context);
    }
    if (mRubberBand) {
        setPaintOf(context, getSlotColour(kSelectDot));
        context.frameRect(mBand, 1.f);
    }
    context.popClip();
}

void KT_View_Multipoint::drawTable(KT_Context& context)
{
    const float px = mPlot.x;
    const float py = mPlot.y;
    const float w = mPlot.w;
    const float half = mPlot.h * 0.5f;
    const int32_t m = heldSet(std::trunc(mMorph));
    const int32_t next = m + 1 < kNumSets ? m + 1 : m;
    const float f = mMorph >= 0.f && mMorph < float(kNumSets) ? mMorph - std::trunc(mMorph) : 0.f;
    setPaintOf(context, getSlotColour(kMorphCurve));
    KT_Point last {};
    for (int32_t j = 0; j < kTableSize; ++j) {
        const float a = mTables.value[m][j];
        const float b = mTables.value[next][j];
        const KT_Point p { px + 0.5f + float(j) * w / 127.f,
            py + half + 0.5f - finiteOr(a + (b - a) * f, 0.f) * half };
        if (j > 0)
            context.drawLine(last, p, 1.f);
        last = p;
    }
    setPaintOf(context, getSlotColour(kLine));
    for (int32_t j = 0; j < kTableSize; ++j) {
        const float x = px + 0.5f + float(j) * w / 127.f;
        context.drawLine({ x, py + half },
            { x, py + half - finiteOr(mTables.value[mCurrentSet][j], 0.f) * half }, 1.f);
    }
}

namespace {

/** The polyline of segment `k` (at most `room` points); its count. */
int32_t segmentPolyline(const SetArrays& s, int32_t n, int32_t mode, int32_t k, const KT_Rect& plot,
    KT_Point* out, int32_t room)
{
    if (room <= 0)
        return 0;
    KT_Point points[kMpSegmentSteps];
    float t = 0.f;
    for (int32_t i = 0; i < kMpSegmentSteps; ++i, t += 1.f / 31.f) {
        float x = 0.f;
        const float v = segmentValue(s, n, mode, k, i == kMpSegmentSteps - 1 ? 1.f : t, &x);
        points[i] = { plot.x + 0.5f + finiteOr(x, 0.f) * plot.w,
            plot.y + plot.h * (finiteOr(v, 0.f) + 1.f) * 0.5f };
    }
    const KT_Point& a = points[0];
    const KT_Point& b = points[kMpSegmentSteps - 1];
    if (a.x == b.x && a.y == b.y)
        return 0;
    int32_t count = KT_VectorMath::simplifyPath(points, kMpSegmentSteps, 0.5f, 0.2f);
    if (count >= room) {
        out[0] = points[count - 1];
        return 1;
    }
    std::copy(points, points + count, out);
    return count;
}

} // namespace

void KT_View_Multipoint::drawPoints(KT_Context& context)
{
    const int32_t n = std::clamp(mCurve.count, kMinPoints, kMaxPoints);
    const SetArrays current = arraysOf(mCurve, mCurrentSet);
    const float midY = mPlot.y + mPlot.h * 0.5f;
    if (KT_NamedColour* fill = getSlotColour(kCurveFill)) {
        static constexpr int32_t kRoom = 1000;
        KT_Point polygon[1024];
        int32_t count = 1;
        for (int32_t k = 0; k < n && count - 1 < kRoom; ++k)
            count += segmentPolyline(
                current, n, mMode, k, mPlot, polygon + count, kRoom - (count - 1));
        if (count > 1) {
            polygon[0] = { polygon[1].x, midY };
            polygon[count] = { polygon[count - 1].x, midY };
            ++count;
            context.setPaint(fill);
            context.fillPolygon(polygon, count);
        }
    }
    // The morph curve: the set blended between its two neighbours by the position's fraction.
    {
        const int32_t m = heldSet(std::trunc(mMorph));
        const int32_t next = (m + 1) % kNumSets;
        const float f
            = mMorph >= 0.f && mMorph < float(kNumSets) ? mMorph - std::trunc(mMorph) : 0.f;
        float x[kMaxPoints], v[kMaxPoints], l[kMaxPoints], r[kMaxPoints];
        for (int32_t k = 0; k < kMaxPoints; ++k) {
            x[k] = mCurve.x[m][k] + (mCurve.x[next][k] - mCurve.x[m][k]) * f;
            v[k] = mCurve.value[m][k] + (mCurve.value[next][k] - mCurve.value[m][k]) * f;
            l[k] = mCurve.left[m][k] + (mCurve.left[next][k] - mCurve.left[m][k]) * f;
            r[k] = mCurve.right[m][k] + (mCurve.right[next][k] - mCurve.right[m][k]) * f;
        }
        const SetArrays blend { x, v, l, r };
        setPaintOf(context, getSlotColour(kMorphCurve));
        for (int32_t k = 0; k < n; ++k) {
            float sx = 0.f;
            float sv = segmentValue(blend, n, mMode, k, 0.f, &sx);
            KT_Point last { mPlot.x + 0.5f + finiteOr(sx, 0.f) * mPlot.w,
                mPlot.y + mPlot.h * (finiteOr(sv, 0.f) + 1.f) * 0.5f };
            for (int32_t i = 1; i <= 10; ++i) {
                sv = segmentValue(blend, n, mMode, k, float(i) * 0.1f, &sx);
                const KT_Point p { mPlot.x + 0.5f + finiteOr(sx, 0.f) * mPlot.w,
                    mPlot.y + mPlot.h * (finiteOr(sv, 0.f) + 1.f) * 0.5f };
                context.drawLine(last, p, 1.f);
                last = p;
            }
        }
    }
    setPaintOf(context, getSlotColour(kLine));
    for (int32_t k = 0; k < n; ++k) {
        KT_Point line[100];
        int32_t count = segmentPolyline(current, n, mMode, k, mPlot, line, 100);
        count = count > 0 ? KT_VectorMath::simplifyPath(line, count, 0.5f, 0.2f) : 0;
        if (count >= 2)
            context.strokePolyline(line, count, mLineWidth, false);
    }
    KT_NamedColour* dot = getSlotColour(kDot);
    KT_NamedColour* selected = getSlotColour(kSelectDot);
    for (int32_t k = 0; k <= n; ++k) {
        KT_Point p = handlePosition(k);
        if (k == n && mMode == kModeOpen)
            p.y = mPlot.y + mPlot.h;
        const bool on = mFlags[k < n ? k : 0];
        setPaintOf(context, on ? selected : dot);
        if (mDotShape == 1)
            context.fillCircle(p, mDotSize * 0.5f);
        else
            context.fillRect({ p.x - mDotSize * 0.5f, p.y - mDotSize * 0.5f, mDotSize, mDotSize });
    }
}
