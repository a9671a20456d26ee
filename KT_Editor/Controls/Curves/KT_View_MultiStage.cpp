#include "KT_Editor/Controls/Curves/KT_View_MultiStage.h"

#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuCommand.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KT_View/KT_VectorMath.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

using namespace KT_MultiStage;

namespace {

constexpr KT_SlotName kMsegColourSlots[]
    = { "Background", "Border", "Dot", "Line", "Text", "SelectDot", "Grid", "SelectLoop",
          "LoopRegion", "ShadeEnv", "LoopPoint", "PhaseLine", "OffLine", "Fill" };
constexpr KT_SlotName kMsegGraphicSlots[]
    = { "Background", "EnvDrag0", "EnvDrag1", "EnvDrag2", "MultiEnv" };
constexpr int32_t kMsegBlockTypes[] = { kPortComplex };
constexpr int32_t kMsegPhaseTypes[] = { kPortMeter };
constexpr KT_PortDefinition kMsegPorts[] = {
    { 0, "MSEG1", 1, kMsegBlockTypes },
    { 1, "MSEG2", 1, kMsegBlockTypes },
    { 2, "MSEG3", 1, kMsegBlockTypes },
    { 3, "MSEG4", 1, kMsegBlockTypes },
    { 4, "Phase1", 1, kMsegPhaseTypes },
    { 5, "Phase2", 1, kMsegPhaseTypes },
    { 6, "Phase3", 1, kMsegPhaseTypes },
    { 7, "Phase4", 1, kMsegPhaseTypes },
    { 8, "MSEG5", 1, kMsegBlockTypes },
    { 9, "MSEG6", 1, kMsegBlockTypes },
    { 10, "MSEG7", 1, kMsegBlockTypes },
    { 11, "MSEG8", 1, kMsegBlockTypes },
    { 12, "Phase5", 1, kMsegPhaseTypes },
    { 13, "Phase6", 1, kMsegPhaseTypes },
    { 14, "Phase7", 1, kMsegPhaseTypes },
    { 15, "Phase8", 1, kMsegPhaseTypes },
};
constexpr int32_t kEnvelopePorts[] = { 0, 1, 2, 3, 8, 9, 10, 11 };
constexpr int32_t kPhasePorts[] = { 4, 5, 6, 7, 12, 13, 14, 15 };
const KT_ChoiceName kDotShapeNames[] = { "square", "circle", "" };

// Menu items carry a pointer to their value (static, so it outlives every menu).
constexpr float kUnitSnapValues[] = { 0.f, 3.f, 4.f, 6.f, 8.f };
constexpr const char* kUnitSnapTexts[]
    = { "Unit snap off", "Unit snap 3", "Unit snap 4", "Unit snap 6", "Unit snap 8" };
constexpr float kValueSnapValues[] = { 0.f, 12.f, 24.f, 36.f, 48.f, 15.f };
constexpr const char* kValueSnapTexts[] = { "Value snap off", "Value snap 12", "Value snap 24",
    "Value snap 36", "Value snap 48", "Value snap 15" };
constexpr float kPointerValues[] = { 0.f, 1.f, 2.f };
constexpr const char* kPointerTexts[] = { "Pointer off", "Pointer coarse", "Pointer fine" };

/** The process-wide clipboard: every editor of the process shares it. */
struct Clipboard {
    std::mutex lock;
    MultiStageEnvelope record {};
    bool filled = false;
};
Clipboard& clipboard()
{
    static Clipboard board;
    return board;
}

int32_t commandId(int32_t c)
{
    return c * 65536 + KT_View_MultiStage::kCommandGroup;
}

int64_t itemData(const float* value)
{
    return int64_t(reinterpret_cast<intptr_t>(value));
}

float clamp01(float v)
{
    return std::min(1.f, std::max(0.f, v));
}

bool isFinite(const MultiStagePoint& p)
{
    return std::isfinite(p.time) && std::isfinite(p.level) && std::isfinite(p.sShape)
        && std::isfinite(p.bend);
}

} // namespace

// ---- record operations
// ---------------------------------------------------------------------------

void KT_MultiStage::initEnvelope(MultiStageEnvelope& env)
{
    std::memset(&env, 0, sizeof env);
    env.numSegments = 16;
    env.loopStart = 4;
    env.loopEnd = 12;
    for (int32_t i = 0; i < kNumPoints - 1; ++i)
        env.points[i] = { float(i), 0.f, 0.f, -0.3f };
}

const char* KT_MultiStage::checkEnvelope(const MultiStageEnvelope& env)
{
    const int32_t n = env.numSegments;
    if (n < 1 || n > kMaxSegments)
        return "segment count outside 1..32";
    if (env.loopStart < 0 || env.loopStart > n || env.loopEnd < 0 || env.loopEnd > n)
        return "loop point outside 0..n";
    for (int32_t i = 0; i <= n; ++i)
        if (!isFinite(env.points[i]))
            return "non-finite point value";
    return nullptr;
}

bool KT_MultiStage::readEnvelope(MultiStageEnvelope& env, const void* data, size_t size)
{
    if (data == nullptr)
        return false;
    MultiStageEnvelope incoming = env;
    std::memcpy(&incoming, data, std::min(size, kRecordSize));
    if (const char* why = checkEnvelope(incoming)) {
        KT_STD::debugPrint("MultiStage: envelope refused (%s: %d segments, loop %d..%d)", why,
            int(incoming.numSegments), int(incoming.loopStart), int(incoming.loopEnd));
        return false;
    }
    env = incoming;
    return true;
}

int32_t KT_MultiStage::editModeOf(int32_t settings)
{
    return std::min(settings & 7, 2);
}

int32_t KT_MultiStage::unitSnapOf(int32_t settings)
{
    return (settings >> 8) & 0x7F;
}

int32_t KT_MultiStage::valueSnapOf(int32_t settings)
{
    return (settings >> 16) & 0x7F;
}

bool KT_MultiStage::insertPoint(MultiStageEnvelope& env, float t, float level)
{
    const int32_t n = env.numSegments;
    if (n < 1 || n >= kMaxSegments)
        return false;
    t = std::min(kMaxTime, std::max(0.f, t));
    level = clamp01(level);
    int32_t k = 1;
    while (k <= n && !(env.points[k].time > t))
        ++k;
    for (int32_t i = n; i >= k; --i)
        env.points[i + 1] = env.points[i];
    env.points[k] = env.points[k - 1];
    env.points[k].time = t;
    env.points[k].level = level;
    if (env.loopStart >= k)
        ++env.loopStart;
    if (env.loopEnd >= k)
        ++env.loopEnd;
    env.numSegments = n + 1;
    return true;
}

bool KT_MultiStage::removePoint(MultiStageEnvelope& env, int32_t k)
{
    const int32_t n = env.numSegments;
    if (k <= 0 || k > n || n < 2)
        return false;
    const MultiStagePoint removed = env.points[k];
    for (int32_t i = k; i < n; ++i)
        env.points[i] = env.points[i + 1];
    env.points[n] = removed;
    if (env.loopStart > k)
        --env.loopStart;
    if (env.loopEnd >= k)
        --env.loopEnd;
    if (env.loopStart > env.loopEnd)
        env.loopStart = env.loopEnd;
    env.numSegments = n - 1;
    return true;
}

SegmentCurve KT_MultiStage::computeSegmentCurve(
    float x0, float y0, float s, float b, float x1, float y1)
{
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    float p1x = x0 + 0.33333f * dx, p1y = y0 + 0.33333f * dy;
    float p2x = x0 + 0.66667f * dx, p2y = y0 + 0.66667f * dy;
    auto toward = [](float& px, float& py, float tx, float ty, float k) {
        px += (tx - px) * k;
        py += (ty - py) * k;
    };
    if (std::fabs(s) > std::fabs(b)) {
        const float k = std::fabs(s);
        if (s < 0.f) {
            toward(p1x, p1y, x1, y0, k);
            toward(p2x, p2y, x0, y1, k);
        } else {
            toward(p1x, p1y, x0, y1, k);
            toward(p2x, p2y, x1, y0, k);
        }
    } else {
        const float k = std::fabs(b);
        const float tx = b < 0.f ? x0 : x1;
        const float ty = b < 0.f ? y1 : y0;
        toward(p1x, p1y, tx, ty, k);
        toward(p2x, p2y, tx, ty, k);
    }
    SegmentCurve c {};
    c.x0 = x0;
    c.cx = 3.f * (p1x - x0);
    c.bx = 3.f * (p2x - p1x) - c.cx;
    c.ax = dx - c.cx - c.bx;
    c.y0 = y0;
    c.cy = 3.f * (p1y - y0);
    c.by = 3.f * (p2y - p1y) - c.cy;
    c.ay = dy - c.cy - c.by;
    return c;
}

// ---- type record and making --------------------------------------------------------------------

KT_DEFINE_CONTROL_TYPE(
    KT_View_MultiStage, "MultiStage", 200.f, 100.f, 23, false, "MultiStage", true)

KT_View_MultiStage::KT_View_MultiStage(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(
        0, kNumPorts, kMsegPorts, 0, nullptr, 14, kMsegColourSlots, 5, kMsegGraphicSlots, true);
    KT_adoptControlType(*this);
    for (MultiStageEnvelope& env : mEnvelopes)
        initEnvelope(env);
    updatePlotRect();
}

int32_t KT_View_MultiStage::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    const int32_t base = KT_ViewControl::getPropertyDescriptors(array);
    KT_PropertyDescriptor* own = array + base;
    own[0] = KT_PropertyDescriptor::makeInt("layerOffset", &mLayerOffset, 0, 28, 0);
    own[1] = KT_PropertyDescriptor::makeFloat("alpha icon off", &mAlphaIconOff, 0, 100, 100, 1);
    own[2] = KT_PropertyDescriptor::makeFloat("line width", &mLineWidth, 1, 10, 1, 0.1f);
    own[3] = KT_PropertyDescriptor::makeFloat("dot size", &mDotSize, 3, 10, 5, 0.1f);
    own[4] = KT_PropertyDescriptor::makeInt("dot shape", &mDotShape, 0, 1, 0, kDotShapeNames);
    return base + 5;
}

// ---- ports and records
// ---------------------------------------------------------------------------

int32_t KT_View_MultiStage::envelopePort(int32_t e)
{
    return e >= 0 && e < kNumEnvelopes ? kEnvelopePorts[e] : -1;
}

int32_t KT_View_MultiStage::phasePort(int32_t e)
{
    return e >= 0 && e < kNumEnvelopes ? kPhasePorts[e] : -1;
}

int32_t KT_View_MultiStage::envelopeOfPort(int32_t port)
{
    for (int32_t e = 0; e < kNumEnvelopes; ++e)
        if (kEnvelopePorts[e] == port)
            return e;
    return -1;
}

bool KT_View_MultiStage::isConnected(int32_t e) const
{
    return e >= 0 && e < kNumEnvelopes && isPortBound(kEnvelopePorts[e]);
}

const MultiStageEnvelope& KT_View_MultiStage::getEnvelope(int32_t e) const
{
    return mEnvelopes[std::min(std::max(e, 0), kNumEnvelopes - 1)];
}

bool KT_View_MultiStage::isActive(int32_t e) const
{
    return e >= 0 && e < kNumEnvelopes && mActive[e];
}

bool KT_View_MultiStage::connectParameterPort(int32_t index, const ParameterInfo* record)
{
    const int32_t e = envelopeOfPort(index);
    if (e >= 0 && record != nullptr) {
        bool earlier = false;
        for (int32_t i = 0; i <= e; ++i)
            earlier = earlier || isConnected(i);
        if (!earlier)
            mCurrent = e;
    }
    return KT_ViewControl::connectParameterPort(index, record);
}

void KT_View_MultiStage::setParameterValue(int32_t portNumber, const void* value)
{
    const int32_t e = envelopeOfPort(portNumber);
    if (e < 0)
        return;
    KT_ViewControl::setParameterValue(portNumber, value);
    if (value == &mEnvelopes[e])
        return;
    const ParameterInfo* record = getParamInfo(portNumber);
    if (record == nullptr || value == nullptr) {
        std::printf("KT_View_MultiStage::setParameterValue ( int inNumPort, void* inValue ) value "
                    "NULL\n");
        return;
    }
    // The declared size may exceed the record: never copy more than the record holds.
    const float declared = record->maxValue;
    size_t size = 0;
    if (std::isfinite(declared) && declared > 0.f)
        size = declared >= float(kRecordSize) ? kRecordSize : size_t(declared);
    if (std::isfinite(declared) && declared > float(kRecordSize))
        KT_STD::debugPrint("MultiStage: parameter declares %d bytes, record holds %d",
            int(std::min(declared, 1e9f)), int(kRecordSize));
    if (readEnvelope(mEnvelopes[e], value, size))
        readSettings();
    redrawSelf();
}

void KT_View_MultiStage::receiveMessage(
    KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    if (code == 31 && pointer != nullptr) {
        const char* name = static_cast<const char*>(pointer);
        for (int32_t e = 0; e < kNumEnvelopes; ++e) {
            if (!isConnected(e))
                continue;
            char module[16];
            std::snprintf(module, sizeof module, "MSEG%d", int(e + 1));
            if (std::strcmp(module, name) != 0)
                continue;
            const bool on = argument != 0;
            if (on != mActive[e]) {
                mActive[e] = on;
                redrawSelf();
            }
            break;
        }
    }
    KT_ViewControl::receiveMessage(sender, code, argument, pointer);
}

void KT_View_MultiStage::setLayerVisible(bool visible, uint32_t layerMask, bool siblingsToo)
{
    KT_ViewControl::setLayerVisible(visible, layerMask, siblingsToo);
    if (!visible)
        return;
    int32_t b = 0;
    while (b < 32 && (layerMask & (1u << b)) == 0)
        ++b;
    const int32_t e = b - mLayerOffset;
    if (e >= 0 && e < kNumEnvelopes && isConnected(e)) {
        mCurrent = e;
        readSettings();
    }
}

void KT_View_MultiStage::timer()
{
    const int32_t port = phasePort(mCurrent);
    if (!isVisible() || mPointerMode == 0 || !isPortBound(port))
        return;
    KT_View_Interface* vi = viewInterface();
    const KT_ParameterPort* p = getPort(port);
    if (vi == nullptr || p == nullptr || p->parameter == nullptr)
        return;
    const auto* value = static_cast<const float*>(vi->getParameterValuePointer(*p->parameter));
    if (value == nullptr || !std::isfinite(*value))
        return;
    const float step = mPointerMode == 1 ? 0.1f : 0.02f;
    if (std::fabs(*value - mPhase) > step) {
        mPhase = *value;
        redrawSelf();
    }
}

void KT_View_MultiStage::send()
{
    changeParameterValue(envelopePort(mCurrent), &current());
    redrawSelf();
}

void KT_View_MultiStage::storeSettings()
{
    current().settings = mEditMode + mUnitSnap * 256 + mValueSnap * 65536;
    send();
}

void KT_View_MultiStage::readSettings()
{
    const int32_t settings = current().settings;
    mEditMode = editModeOf(settings);
    mUnitSnap = unitSnapOf(settings);
    mValueSnap = valueSnapOf(settings);
}

bool KT_View_MultiStage::isClipboardFilled()
{
    Clipboard& board = clipboard();
    std::lock_guard<std::mutex> guard(board.lock);
    return board.filled;
}

// ---- view
// ------------------------------------------------------------------------------------------

void KT_View_MultiStage::updatePlotRect()
{
    // A plot narrower or lower than a pixel keeps one, so the mapping never divides by zero.
    mPlot = { mBounds.x + 5.f, mBounds.y + 12.f, std::max(1.f, mBounds.w - 10.f),
        std::max(1.f, mBounds.h - 28.f) };
}

float KT_View_MultiStage::screenX(float time) const
{
    return (time - mViewStart) / mViewLength * mPlot.w + mPlot.x;
}

float KT_View_MultiStage::screenY(float level) const
{
    return mPlot.y + mPlot.h - mPlot.h * level;
}

float KT_View_MultiStage::timeAt(float x) const
{
    return (x - mPlot.x) / mPlot.w * mViewLength + mViewStart;
}

float KT_View_MultiStage::levelAt(float y) const
{
    return (mPlot.h - (y - mPlot.y)) / mPlot.h;
}

float KT_View_MultiStage::maxViewLength() const
{
    return std::max(1.f, std::min(kMaxTime, std::floor(mPlot.w)));
}

void KT_View_MultiStage::setView(float length, float start)
{
    if (!std::isfinite(length) || !std::isfinite(start))
        return;
    // Keep at least one pixel per unit: a narrow plot shows fewer units.
    length = std::min(std::max(length, 1.f), maxViewLength());
    mRequestedLength = length;
    mRequestedStart = start;
    const float p = mPlot.w / length;
    const float r = std::max(1.f, std::trunc(p + 0.5f));
    mViewLength = length * p / r;
    mViewStart = start + (std::trunc(mPlot.x) - mPlot.x) / mPlot.w * mViewLength;
}

void KT_View_MultiStage::loopMarkerX(float& l1, float& l2) const
{
    const MultiStageEnvelope& env = current();
    l1 = screenX(env.points[env.loopStart].time);
    l2 = screenX(env.points[env.loopEnd].time);
}

// ---- hit tests
// -------------------------------------------------------------------------------------

int32_t KT_View_MultiStage::findPointAt(const KT_Point& point)
{
    const MultiStageEnvelope& env = current();
    float best = 60.f;
    int32_t found = -1;
    for (int32_t i = 0; i <= env.numSegments; ++i) {
        const float dx = screenX(env.points[i].time) - point.x;
        const float dy = screenY(env.points[i].level) - point.y;
        const float d = dx * dx + dy * dy;
        if (d < 59.f && d < best) {
            best = d;
            found = i;
            mGrabOffset = { dx, dy };
        }
    }
    return found;
}

int32_t KT_View_MultiStage::findSegmentAt(const KT_Point& point) const
{
    const MultiStageEnvelope& env = current();
    const int32_t n = env.numSegments;
    const float tm = timeAt(point.x);
    if (env.points[0].time > tm)
        return -1;
    int32_t s = -1;
    for (int32_t i = 0; i < n && s < 0; ++i)
        if (env.points[i + 1].time > tm)
            s = i;
    if (s < 0)
        return -1;
    const MultiStagePoint& a = env.points[s];
    const MultiStagePoint& b = env.points[s + 1];
    const SegmentCurve c = computeSegmentCurve(a.time, a.level, a.sShape, a.bend, b.time, b.level);
    for (float start : { 0.f, 0.1f }) {
        float t = start;
        KT_Point prev { screenX(c.x(t)), screenY(c.y(t)) };
        for (int32_t step = 0; step < 5; ++step) {
            t += 0.2f;
            const KT_Point next { screenX(c.x(t)), screenY(c.y(t)) };
            if (start > 0.f && step == 4)
                break; // the odd run ends at 0.9
            const float w = next.x - prev.x;
            if (w >= 0.f) {
                float top = std::min(prev.y, next.y);
                float bottom = std::max(prev.y, next.y);
                if (bottom - top < 5.f) {
                    top -= 2.5f;
                    bottom += 2.5f;
                }
                if (point.x >= prev.x && point.x <= next.x && point.y >= top && point.y <= bottom)
                    return s;
            }
            prev = next;
        }
    }
    return -1;
}

int32_t KT_View_MultiStage::segmentPolyline(
    const MultiStageEnvelope& env, int32_t k, KT_Point* out, int32_t room) const
{
    if (room < 1 || k < 0 || k >= kMaxSegments)
        return 0;
    const MultiStagePoint& a = env.points[k];
    const MultiStagePoint& b = env.points[k + 1];
    const float x0 = screenX(a.time);
    const float x1 = screenX(b.time);
    if (x1 < mPlot.x || x0 > mPlot.x + mPlot.w)
        return 0;
    const SegmentCurve c
        = computeSegmentCurve(x0, screenY(a.level), a.sShape, a.bend, x1, screenY(b.level));
    KT_Point samples[21];
    float t = 0.f;
    for (KT_Point& p : samples) {
        p = { c.x(t) + 0.5f, c.y(t) + 0.5f };
        t += 0.05f;
    }
    const int32_t count = KT_VectorMath::simplifyPath(samples, 21, 0.5f, 0.2f);
    if (count > room) {
        out[0] = samples[count - 1];
        return 1;
    }
    std::copy(samples, samples + count, out);
    return count;
}

// ---- mouse
// -----------------------------------------------------------------------------------------

bool KT_View_MultiStage::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    mLastMouse = point;
    mLastDrag = { 0.f, 0.f };
    mChanged = false;
    MultiStageEnvelope& env = current();
    const KT_Rect& b = mBounds;

    if (point.y > b.y + b.h - 14.f) {
        for (int32_t i = 0; i < 3; ++i) {
            const KT_Rect& r = mIconRects[i];
            if (r.w > 0.f && point.x >= r.x && point.x <= r.x + r.w && point.y >= r.y
                && point.y <= r.y + r.h) {
                if (i != mEditMode) {
                    mEditMode = i;
                    storeSettings();
                }
                return false;
            }
        }
    }
    if (point.y < b.y + 10.f) {
        float l1 = 0.f, l2 = 0.f;
        loopMarkerX(l1, l2);
        bool taken = true;
        if (std::fabs(l1 - 3.f - point.x) < 8.f)
            mDragType
                = env.loopStart == env.loopEnd && point.x > l1 ? kDragLoopEnd : kDragLoopStart;
        else if (std::fabs(l2 + 3.f - point.x) < 8.f)
            mDragType = kDragLoopEnd;
        else
            taken = false;
        if (taken) {
            redrawSelf();
            return true;
        }
    }
    const int32_t k = findPointAt(point);
    if (k >= 0) {
        mSelectedPoint = k;
        if ((modifiers & kContext) != 0) {
            showPointMenu(point, k);
            return true;
        }
        if ((modifiers & kAlt) != 0) {
            mSelectedPoint = -1;
            if (env.numSegments < 2)
                return false;
            removePoint(env, k);
            send();
            mDragType = kDragErasePoints;
            return true;
        }
        mNoSnap = (modifiers & kShift) != 0;
        const bool paint = (mEditMode >= 2) != ((modifiers & kControl) != 0);
        mDragType = paint ? kDragPaintLevels : kDragMovePoint;
        redrawSelf();
        return true;
    }
    mSelectedPoint = -1;
    if ((modifiers & kAlt) != 0) {
        if (env.numSegments < kMaxSegments && insertPoint(env, timeAt(point.x), levelAt(point.y)))
            send();
        return false;
    }
    const int32_t s = findSegmentAt(point);
    if (s >= 0) {
        mSelectedSegment = s;
        mDragType = kDragShapeSegment;
        MultiStagePoint& p = env.points[s];
        if (std::fabs(p.sShape) <= std::fabs(p.bend))
            p.sShape = 0.f;
        else
            p.bend = 0.f;
        mShapeAcc1 = p.sShape;
        mShapeAcc2 = p.bend;
        mAllSegments = (modifiers & kControl) != 0;
        redrawSelf();
        return true;
    }
    if ((modifiers & kContext) == 0) {
        mDragType = kDragPanZoom;
        mShapeAcc1 = 0.f;
        mShapeAcc2 = 0.f;
        return true;
    }
    showEnvelopeMenu(point);
    // Taken, so the editor does not open its parameter menu on top: those items are in ours.
    return true;
}

void KT_View_MultiStage::mouseDrag(const KT_Point& point, uint32_t modifiers)
{
    if (point.x == mLastDrag.x && point.y == mLastDrag.y)
        return;
    mLastDrag = point;
    dragTo(point, true);
}

void KT_View_MultiStage::dragTo(const KT_Point& point, bool doSend)
{
    MultiStageEnvelope& env = current();
    const int32_t n = env.numSegments;
    const float dx = mLastMouse.x - point.x;
    const float dy = mLastMouse.y - point.y;
    bool changed = false;
    switch (mDragType) {
    case kDragMovePoint: {
        const int32_t k = mSelectedPoint;
        if (k < 0 || k > n)
            return;
        float t = timeAt(point.x + mGrabOffset.x);
        float v = clamp01(levelAt(point.y + mGrabOffset.y));
        t = k == 0 ? 0.f : std::max(t, env.points[k - 1].time);
        if (k == n)
            t = std::min(t, kMaxTime);
        else if (mEditMode != 1)
            t = std::min(t, env.points[k + 1].time);
        t = std::min(kMaxTime, std::max(0.f, t));
        MultiStagePoint& p = env.points[k];
        if (t == p.time && v == p.level)
            return;
        if (t > p.time && t - mViewLength - mViewStart > 0.f)
            mViewStart = t - mViewLength;
        else if (t < p.time && t - mViewStart < 0.f)
            mViewStart = t;
        if (!mNoSnap) {
            if (mUnitSnap > 0) {
                const float u = float(mUnitSnap);
                t = std::min(kMaxTime, std::trunc(u * t + 0.5f) / u);
            }
            if (mValueSnap > 0) {
                const float q = float(mValueSnap);
                v = std::min(1.f, std::trunc(q * v + 0.5f) / q);
            }
        }
        if (mEditMode == 1) {
            const float shift = t - p.time;
            for (int32_t i = k; i <= n; ++i)
                env.points[i].time = std::min(kMaxTime, env.points[i].time + shift);
        } else {
            p.time = t;
        }
        p.level = v;
        changed = true;
        break;
    }
    case kDragPanZoom: {
        float z = std::trunc(dy * 0.25f) * 0.25f;
        const float longest = maxViewLength();
        if (mRequestedLength + z < 1.f)
            z = 1.f - mRequestedLength;
        if (mRequestedLength + z > longest)
            z = longest - mRequestedLength;
        if (z != 0.f) {
            mRequestedLength += z;
            mRequestedStart += (mPlot.x - mLastMouse.x) * z / mPlot.w;
            mLastMouse.y = point.y;
        }
        mRequestedStart += mRequestedLength * dx / mPlot.w;
        mRequestedStart = std::min(std::max(mRequestedStart, 0.f), kMaxTime - mRequestedLength);
        mLastMouse.x = point.x;
        setView(mRequestedLength, mRequestedStart);
        redrawSelf();
        return;
    }
    case kDragShapeSegment: {
        const int32_t s = mSelectedSegment;
        if (s < 0 || s >= n)
            return;
        // A move event that did not move keeps the press a plain click.
        if (dx == 0.f && dy == 0.f)
            return;
        mShapeAcc1 += 0.01f * dx;
        mShapeAcc2 += 0.01f * dy;
        mLastMouse = point;
        const float shape = std::min(1.f, std::max(-1.f, mShapeAcc1));
        const float bend = std::min(1.f, std::max(-1.f, mShapeAcc2));
        for (int32_t i = mAllSegments ? 0 : s; i < (mAllSegments ? n : s + 1); ++i) {
            env.points[i].sShape = shape;
            env.points[i].bend = bend;
        }
        mChanged = true;
        changed = true;
        break;
    }
    case kDragPaintLevels: {
        int32_t chosen = -1;
        for (int32_t i = 0; i <= n; ++i)
            if (std::fabs(screenX(env.points[i].time) - point.x) < 6.f)
                chosen = i;
        if (chosen < 0)
            return;
        const float v = clamp01(levelAt(point.y));
        changed = v != env.points[chosen].level;
        env.points[chosen].level = v;
        break;
    }
    case kDragErasePoints: {
        const int32_t k = findPointAt(point);
        changed = k >= 0 && removePoint(env, k);
        break;
    }
    case kDragLoopStart:
    case kDragLoopEnd: {
        const float tm = timeAt(point.x);
        const bool start = mDragType == kDragLoopStart;
        int32_t& index = start ? env.loopStart : env.loopEnd;
        const int32_t lo = start ? 0 : env.loopStart;
        const int32_t hi = start ? env.loopEnd : n;
        int32_t next = index;
        if (dx > 0.f) {
            for (int32_t i = lo; i < index; ++i)
                if (env.points[i].time > tm) {
                    next = i;
                    break;
                }
        } else {
            for (int32_t i = index + 1; i <= hi; ++i)
                if (env.points[i].time < tm)
                    next = i;
        }
        changed = next != index;
        index = next;
        mLastMouse = point;
        break;
    }
    default:
        mLastMouse = point;
        return;
    }
    if (changed && doSend)
        send();
}

void KT_View_MultiStage::mouseUp(const KT_Point& point, uint32_t modifiers)
{
    mSelectedPoint = -1;
    if (mDragType == kDragShapeSegment) {
        MultiStageEnvelope& env = current();
        if (!mChanged && mSelectedSegment >= 0 && mSelectedSegment < env.numSegments) {
            const int32_t first = mAllSegments ? 0 : mSelectedSegment;
            const int32_t last = mAllSegments ? env.numSegments : mSelectedSegment + 1;
            for (int32_t i = first; i < last; ++i)
                env.points[i].sShape = env.points[i].bend = 0.f;
        }
        mSelectedSegment = -1;
    }
    send();
    mDragType = kDragNone;
}

void KT_View_MultiStage::mouseDoubleClick(const KT_Point& point, uint32_t modifiers)
{
    const MultiStageEnvelope& env = current();
    const float t = env.points[env.numSegments].time;
    float length = std::trunc(t + 0.5f);
    if (t > length)
        length += 1.f;
    setView(std::max(length, 4.f), 0.f);
    redrawSelf();
}

// ---- menus
// -----------------------------------------------------------------------------------------

void KT_View_MultiStage::showPointMenu(const KT_Point& point, int32_t k)
{
    KT_ViewMan* vm = editorViewMan();
    if (vm == nullptr)
        return;
    const MultiStageEnvelope& env = current();
    vm->beginMenu(this, point, KT_ViewMan::kMenuOwn);
    if (env.numSegments > 1 && k > 0)
        vm->addMenuItem(0, commandId(kCmdRemovePoint), "remove point", 0, 0, nullptr);
    if (k < env.loopEnd)
        vm->addMenuItem(0, commandId(kCmdLoopStart), "loop start", 0, 0, nullptr);
    if (k > env.loopStart)
        vm->addMenuItem(0, commandId(kCmdLoopEnd), "loop end", 0, 0, nullptr);
    vm->showMenu();
}

void KT_View_MultiStage::showEnvelopeMenu(const KT_Point& point)
{
    KT_ViewMan* vm = editorViewMan();
    if (vm == nullptr)
        return;
    const MultiStageEnvelope& env = current();
    vm->beginMenu(this, point, KT_ViewMan::kMenuOwn);
    auto item = [&](int32_t c, const char* text) {
        vm->addMenuItem(0, commandId(c), text, 0, 0, nullptr);
    };
    auto separator = [&]() { vm->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr); };
    auto checks = [&](int32_t c, const char* const* texts, const float* values, int32_t count,
                      int32_t currentValue) {
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t flags = kMenuCheckable
                | (int32_t(values[i]) == currentValue ? uint32_t(kMenuChecked) : 0u);
            vm->addMenuItem(0, commandId(c), texts[i], itemData(&values[i]), flags, nullptr);
        }
    };
    item(kCmdCopy, "copy");
    if (isClipboardFilled())
        item(kCmdPaste, "paste");
    separator();
    item(kCmdHalfSize, "half size");
    if (env.points[env.numSegments].time <= 64.f)
        item(kCmdDoubleSize, "double size");
    item(kCmdUpsideDown, "upside down");
    separator();
    checks(kCmdUnitSnap, kUnitSnapTexts, kUnitSnapValues, 5, mUnitSnap);
    separator();
    checks(kCmdValueSnap, kValueSnapTexts, kValueSnapValues, 6, mValueSnap);
    separator();
    if (mUnitSnap != 0 || mValueSnap != 0)
        item(kCmdQuantise, "quantise to snap");
    item(kCmdUnitSpacing, "unit spacing");
    item(kCmdEvenSpacing, "even spacing");
    separator();
    checks(kCmdPointer, kPointerTexts, kPointerValues, 3, mPointerMode);
    separator();
    buildParameterMenu(0);
    vm->showMenu();
}

bool KT_View_MultiStage::runCommand(int32_t command, const KT_MenuItem& item)
{
    MultiStageEnvelope& env = current();
    const int32_t n = env.numSegments;
    // Only our own items carry a value pointer; anything else reads as 0.
    const float* value = reinterpret_cast<const float*>(intptr_t(item.data));
    auto itemValue = [value](const float* table, int32_t count) {
        for (int32_t i = 0; i < count; ++i)
            if (value == table + i)
                return int32_t(table[i]);
        return 0;
    };
    switch (command) {
    case kCmdCopy: {
        Clipboard& board = clipboard();
        std::lock_guard<std::mutex> guard(board.lock);
        board.record = env;
        board.filled = true;
        return true;
    }
    case kCmdPaste: {
        MultiStageEnvelope pasted {};
        {
            Clipboard& board = clipboard();
            std::lock_guard<std::mutex> guard(board.lock);
            if (!board.filled)
                return true;
            pasted = board.record;
        }
        env = pasted;
        break;
    }
    case kCmdHalfSize:
        for (int32_t i = 0; i <= n; ++i)
            env.points[i].time *= 0.5f;
        break;
    case kCmdDoubleSize:
        for (int32_t i = 0; i <= n; ++i)
            env.points[i].time *= 2.f;
        break;
    case kCmdUpsideDown:
        for (int32_t i = 0; i <= n; ++i)
            env.points[i].level = 1.f - env.points[i].level;
        break;
    case kCmdUnitSnap:
        mUnitSnap = itemValue(kUnitSnapValues, 5);
        storeSettings();
        return true;
    case kCmdValueSnap:
        mValueSnap = itemValue(kValueSnapValues, 6);
        storeSettings();
        return true;
    case kCmdQuantise:
        for (int32_t i = 0; i <= n; ++i) {
            MultiStagePoint& p = env.points[i];
            if (mUnitSnap > 0) {
                const float u = float(mUnitSnap);
                p.time = std::min(kMaxTime, std::max(0.f, std::trunc(u * p.time + 0.5f) / u));
            }
            if (mValueSnap > 0) {
                const float q = float(mValueSnap);
                p.level = clamp01(std::trunc(q * p.level + 0.5f) / q);
            }
        }
        break;
    case kCmdUnitSpacing:
        for (int32_t i = 0; i <= n; ++i)
            env.points[i].time = float(i);
        break;
    case kCmdEvenSpacing: {
        if (n < 2)
            return true;
        const float step = env.points[n].time / float(n);
        float t = 0.f;
        for (int32_t i = 0; i <= n; ++i) {
            env.points[i].time = t;
            t += step;
        }
        break;
    }
    case kCmdPointer:
        mPointerMode = itemValue(kPointerValues, 3);
        return true;
    case kCmdRemovePoint:
        removePoint(env, mSelectedPoint);
        mSelectedPoint = -1;
        break;
    case kCmdLoopStart:
    case kCmdLoopEnd:
        if (mSelectedPoint >= 0 && mSelectedPoint <= n) {
            (command == kCmdLoopStart ? env.loopStart : env.loopEnd) = mSelectedPoint;
            if (env.loopStart > env.loopEnd)
                env.loopStart = env.loopEnd;
        }
        mSelectedPoint = -1;
        break;
    default:
        return false;
    }
    send();
    return true;
}

bool KT_View_MultiStage::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (index == 0 || item == nullptr)
        return true;
    if (menuId != KT_ViewMan::kMenuOwn)
        return KT_ViewControl::performMenu(point, menuId, index, item);
    bool handled = false;
    if (KT_MenuCommand(item->command).group() == kCommandGroup && (item->flags & kMenuSubMenu) == 0)
        handled = runCommand(KT_MenuCommand(item->command).signedCode(), *item);
    const bool base = KT_ViewControl::performMenu(point, menuId, index, item);
    return handled || base;
}

// ---- drawing
// -----------------------------------------------------------------------------------------

void KT_View_MultiStage::drawIcon(KT_Context& context, int32_t mode, bool faded)
{
    KT_Graphic* icon = getSlotGraphic(kEnvDrag0 + mode);
    if (icon == nullptr)
        return;
    const float gw = icon->getWidth();
    const float gh = icon->getHeight();
    const KT_Rect r { mBounds.x + 10.f + float(mode) * gw, mBounds.y + mBounds.h - gh - 3.f, gw,
        gh };
    const float alpha = faded ? std::min(100.f, std::max(0.f, mAlphaIconOff)) / 100.f : 1.f;
    icon->draw(&context, r, 1.f, 0.f, alpha, nullptr, nullptr);
    mIconRects[mode] = r;
}

void KT_View_MultiStage::drawBackdrop(KT_Context& context, bool loopDragged)
{
    KT_NamedColour* background = getSlotColour(kBackground);
    if (background == nullptr)
        return;
    const KT_Rect& b = mBounds;
    KT_NamedColour* region = getSlotColour(kLoopRegion);
    KT_NamedColour* grid = getSlotColour(kGrid);
    if (region != nullptr) {
        KT_NamedColour* selected = getSlotColour(kSelectLoop);
        KT_NamedColour* marker = loopDragged && selected != nullptr ? selected : region;
        const MultiStageEnvelope& env = current();
        float l1 = 0.f, l2 = 0.f;
        loopMarkerX(l1, l2);
        if (env.loopStart == env.loopEnd) {
            context.setPaint(background);
            context.fillRect({ b.x, b.y, b.w, 12.f });
            if (l1 > b.x - 8.f && l1 < b.x + b.w + 8.f) {
                const KT_Point tri[]
                    = { { l1 - 8.f, b.y + 2.f }, { l1, b.y + 11.f }, { l1 + 8.f, b.y + 2.f } };
                context.setPaint(marker);
                context.fillPolygon(tri, 3);
            }
        } else {
            if (l1 > b.x) {
                context.setPaint(background);
                context.fillRect({ b.x, b.y, std::min(l1, b.x + b.w) - b.x, 12.f });
            }
            if (l1 < b.x + b.w && l2 > b.x) {
                const float from = std::max(b.x, l1);
                const float to = std::min(b.x + b.w, l2);
                context.setPaint(marker);
                context.fillRect({ from, b.y, std::max(2.f, to - from), 12.f });
            }
            if (l2 < b.x + b.w) {
                const float from = std::max(b.x, l2);
                context.setPaint(background);
                context.fillRect({ from, b.y, b.x + b.w - from, 12.f });
            }
        }
    } else {
        context.setPaint(background);
        context.fillRect(b);
    }
    if (grid != nullptr) {
        context.setPaint(grid);
        context.drawLine({ b.x + 1.5f, b.y + 11.5f }, { b.x + b.w - 0.5f, b.y + 11.5f }, 0.5f);
    }
    context.setPaint(background);
    context.fillRect({ b.x, b.y + 12.f, b.w, b.h - 12.f });
    if (grid != nullptr) {
        context.setPaint(grid);
        context.drawLine(
            { b.x + 1.5f, b.y + b.h - 15.5f }, { b.x + b.w - 0.5f, b.y + b.h - 15.5f }, 0.5f);
    }
}

void KT_View_MultiStage::drawGrid(KT_Context& context)
{
    context.setFontSize(9.f);
    const int32_t j0 = int32_t(std::trunc(mViewStart));
    const int32_t j1 = int32_t(std::trunc(mViewStart + mViewLength));
    int32_t c = 1;
    int32_t span = j1 - j0;
    while (span > 24) {
        c *= 2;
        span /= 2;
    }
    KT_NamedColour* grid = getSlotColour(kGrid);
    KT_NamedColour* text = getSlotColour(kText);
    const float bottom = mPlot.y + mPlot.h + 0.5f;
    for (int32_t j = j0; j <= j1; ++j) {
        const float xj = screenX(float(j));
        const bool major = (j & (c - 1)) == 0;
        if (grid != nullptr)
            context.setPaint(grid);
        const float top = major ? mPlot.y - 12.f : mPlot.y;
        context.drawLine({ xj + 0.5f, bottom }, { xj + 0.5f, top + 0.5f }, 0.5f);
        if (major && xj <= mPlot.x + mPlot.w - 16.f) {
            char label[16];
            std::snprintf(label, sizeof label, "%d", int(j + 1));
            if (text != nullptr)
                context.setPaint(text);
            context.drawText(label, { xj + 3.5f, mPlot.y - 12.f, 32.f, 12.f }, 0, 0);
        }
    }
}

void KT_View_MultiStage::drawCurve(KT_Context& context, const MultiStageEnvelope& env, float width)
{
    KT_Point line[64];
    for (int32_t k = 0; k < env.numSegments; ++k) {
        const bool selected = &env == &current() && k == mSelectedSegment;
        KT_Colour* before = context.getPaint();
        KT_NamedColour* select = getSlotColour(kSelectDot);
        if (selected && select != nullptr)
            context.setPaint(select);
        const int32_t count = segmentPolyline(env, k, line, 60);
        if (count >= 2)
            context.strokePolyline(line, count, width, false);
        if (selected && select != nullptr)
            context.setPaint(before);
    }
}

void KT_View_MultiStage::drawPoint(KT_Context& context, const MultiStagePoint& p)
{
    const float d = std::min(10.f, std::max(3.f, mDotSize));
    const float cx = screenX(p.time);
    const float cy = screenY(p.level);
    const KT_Rect square { cx - d * 0.5f, cy - d * 0.5f, d, d };
    if (square.x + d < mPlot.x || square.x > mPlot.x + mPlot.w || square.y + d < mPlot.y
        || square.y > mPlot.y + mPlot.h)
        return;
    if (mDotShape == 1)
        context.fillCircle({ cx, cy }, d * 0.5f);
    else
        context.fillRect(square);
}

void KT_View_MultiStage::draw(KT_Context& context)
{
    const KT_Rect& b = mBounds;
    context.pushClip();
    context.intersectClipRect(b);
    updatePlotRect();
    for (int32_t i = 0; i < 3; ++i)
        if (i != mEditMode)
            drawIcon(context, i, true);
    drawBackdrop(context, mDragType == kDragLoopStart || mDragType == kDragLoopEnd);
    if (KT_NamedColour* phase = getSlotColour(kPhaseLine);
        phase != nullptr && mPointerMode != 0 && mPhase >= 0.f) {
        const float xp = std::trunc(screenX(mPhase)) + 0.5f;
        context.setPaint(phase);
        context.drawLine({ xp, mPlot.y + mPlot.h - 3.f }, { xp, mPlot.y + 1.5f }, 1.f);
    }
    if (KT_NamedColour* border = getSlotColour(kBorder)) {
        context.setPaint(border);
        context.frameRect({ b.x + 0.5f, b.y + 0.5f, b.w - 1.f, b.h - 1.f }, 0.8f);
    }
    drawIcon(context, mEditMode, false);
    if (KT_Graphic* backdrop = getSlotGraphic(kBackgroundGraphic))
        backdrop->drawDefault(&context, b);

    const MultiStageEnvelope& env = current();
    const float width = std::min(10.f, std::max(1.f, mLineWidth));
    if (KT_NamedColour* fill = getSlotColour(kFill)) {
        static constexpr int32_t kRoom = 1024;
        KT_Point polygon[kRoom];
        int32_t count = 1;
        for (int32_t k = 0; k < env.numSegments; ++k)
            count += segmentPolyline(env, k, polygon + count, 1020 - (count - 1));
        if (count > 1) {
            polygon[0] = { polygon[1].x, mPlot.y + mPlot.h };
            polygon[count] = { polygon[count - 1].x, mPlot.y + mPlot.h };
            context.setPaint(fill);
            context.fillPolygon(polygon, count + 1);
        }
    }
    drawGrid(context);
    if (KT_NamedColour* shade = getSlotColour(kShadeEnv)) {
        context.setPaint(shade);
        for (int32_t e = 0; e < kNumEnvelopes; ++e)
            if (e != mCurrent && isConnected(e) && mActive[e])
                drawCurve(context, mEnvelopes[e], width);
    }
    KT_NamedColour* line = getSlotColour(kLine);
    KT_NamedColour* off = getSlotColour(kOffLine);
    KT_NamedColour* curve = !mActive[mCurrent] && off != nullptr ? off : line;
    if (curve != nullptr)
        context.setPaint(curve);
    drawCurve(context, env, width);

    KT_NamedColour* dot = getSlotColour(kDot);
    KT_NamedColour* selectDot = getSlotColour(kSelectDot);
    KT_NamedColour* loopPoint = getSlotColour(kLoopPoint);
    for (int32_t i = 0; i <= env.numSegments; ++i) {
        KT_NamedColour* colour = dot;
        if (i == mSelectedPoint && selectDot != nullptr)
            colour = selectDot;
        else if (i != mSelectedPoint && (i == env.loopStart || i == env.loopEnd)
            && loopPoint != nullptr)
            colour = loopPoint;
        if (colour != nullptr)
            context.setPaint(colour);
        drawPoint(context, env.points[i]);
    }
    context.popClip();
}
