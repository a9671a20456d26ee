#include "KT_Editor/Controls/Values/KT_View_RangeSlider.h"

#include "KT_Editor/Control/Companions/KT_ControlMenus.h"
#include "KT_Editor/Control/Companions/KT_PortValues.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuCommand.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr KT_SlotName kRangeColourSlots[] = { "Background", "Border", "Value", "Bar" };
constexpr KT_SlotName kRangeGraphicSlots[] = { "SliderBackground", "SliderMin", "SliderMax" };
constexpr int32_t kRangeValueTypes[] = { kPortContinuous };
constexpr KT_PortDefinition kRangePorts[] = {
    { 0, "Min Value", 1, kRangeValueTypes },
    { 1, "Max Value", 1, kRangeValueTypes },
};
constexpr uint32_t kRangeBody = 0x262B32FFu;
constexpr uint32_t kRangeRim = 0x4B5463FFu;
constexpr uint32_t kRangeAccent = 0xE08A2CFFu;
constexpr uint32_t kRangeHandle = 0xF2F2F2FFu;
/** Controls the edit menu's client search visits at most. */
constexpr int32_t kRangeMenuVisitBudget = 1 << 20;

int64_t rangeMenuData(const void* pointer)
{
    return int64_t(reinterpret_cast<intptr_t>(pointer));
}

/** The share of `value` in [minimum, maximum]; 0 for an empty or broken range. */
float rangeShare(float value, float minimum, float maximum)
{
    if (!(maximum != minimum))
        return 0.f;
    const float share = (value - minimum) / (maximum - minimum);
    return std::isfinite(share) ? share : 0.f;
}

} // namespace

// ---- the client interface ----------------------------------------------------------------------

iRangeSliderClient::~iRangeSliderClient()
{
    if (mRangeSlider != nullptr)
        mRangeSlider->connectClient(this, false);
}

void iRangeSliderClient::rangeChanged(float low, float high)
{
    if (mRangeSlider != nullptr)
        mRangeSlider->clientRangeChanged(low, high, this);
}

// ---- type record and making --------------------------------------------------------------------

KT_DEFINE_CONTROL_TYPE(
    KT_View_RangeSlider, "RangeSlider", 24.f, 103.f, 23, false, "RangeSlider", true)

KT_View_RangeSlider::KT_View_RangeSlider(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(0, 2, kRangePorts, 0, nullptr, 4, kRangeColourSlots, 3, kRangeGraphicSlots, false);
    KT_adoptControlType(*this);
    // A run of wheel notches is one gesture with one undo step.
    mWantsWheelUndo = true;
}

KT_View_RangeSlider::~KT_View_RangeSlider()
{
    for (iRangeSliderClient*& client : mClients) {
        if (client == nullptr)
            continue;
        KT_STD::debugPrint("disConnect!");
        if (client->mRangeSlider == this) {
            KT_STD::debugPrint("RangeSlider %X -> NULL", unsigned(getObjectId()));
            client->mRangeSlider = nullptr;
        }
        client = nullptr;
    }
}

int32_t KT_View_RangeSlider::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    const int32_t base = KT_ViewControl::getPropertyDescriptors(array);
    KT_PropertyDescriptor* own = array + base;
    // The glue distance starts at 12 against a default of 6: the writer compares with a new
    // slider, so either value reads back as written.
    own[0] = KT_PropertyDescriptor::makeFloat("triangle Height", &mTriangleHeight, 3, 16, 6, 1);
    own[1] = KT_PropertyDescriptor::makeFloat("Glue Distance", &mGlueDistance, 3, 24, 6, 1);
    own[2] = KT_PropertyDescriptor::makeBool("Vertical", &mVertical, 1);
    own[3] = KT_PropertyDescriptor::makeBool("Flip Triangles", &mFlipTriangles, 0);
    own[4] = KT_PropertyDescriptor::makeBool("Drag Middle", &mDragMiddle, 0);
    own[5] = KT_PropertyDescriptor::makeBool("Slidable", &mSlidable, 0);
    return base + 6;
}

// ---- values ------------------------------------------------------------------------------------

float KT_View_RangeSlider::getLow() const
{
    const float* value = KT_PortValues(*this).getParameterValue(kMinPort);
    return value != nullptr ? *value : mLow;
}

float KT_View_RangeSlider::getHigh() const
{
    const float* value = KT_PortValues(*this).getParameterValue(kMaxPort);
    return value != nullptr ? *value : mHigh;
}

float KT_View_RangeSlider::getNormalizedLow() const
{
    if (const ParameterInfo* record = getParamInfo(kMinPort); record != nullptr)
        return rangeShare(getLow(), record->minValue, record->maxValue);
    return rangeShare(mLow, mRangeMin, mRangeMax);
}

float KT_View_RangeSlider::getNormalizedHigh() const
{
    if (const ParameterInfo* record = getParamInfo(kMaxPort); record != nullptr)
        return rangeShare(getHigh(), record->minValue, record->maxValue);
    return rangeShare(mHigh, mRangeMin, mRangeMax);
}

float KT_View_RangeSlider::trackLength() const
{
    return (mVertical ? mBounds.h : mBounds.w) - 2.f * mTriangleHeight;
}

float KT_View_RangeSlider::valueAtPoint(const KT_Point& point) const
{
    const float track = trackLength();
    if (!(track > 0.f))
        return mRangeMin;
    const float t = mTriangleHeight;
    // Low values lie at the bottom of a vertical slider, as its handles show them.
    const float share = mVertical ? (mBounds.y + mBounds.h - t - point.y) / track
                                  : (point.x - (mBounds.x + t)) / track;
    return (mRangeMax - mRangeMin) * share + mRangeMin;
}

// ---- geometry ----------------------------------------------------------------------------------

KT_Rect KT_View_RangeSlider::lowHandleRect() const
{
    const float t = mTriangleHeight;
    const float n = getNormalizedLow();
    const KT_Rect& r = mBounds;
    if (mVertical)
        return { r.x, r.y + t + (1.f - n) * (r.h - 2.f * t), r.w, t };
    return { r.x + n * (r.w - 2.f * t), r.y, t, r.h };
}

KT_Rect KT_View_RangeSlider::highHandleRect() const
{
    const float t = mTriangleHeight;
    const float n = getNormalizedHigh();
    const KT_Rect& r = mBounds;
    if (mVertical)
        return { r.x, r.y + (1.f - n) * (r.h - 2.f * t), r.w, t };
    return { r.x + t + n * (r.w - 2.f * t), r.y, t, r.h };
}

KT_Rect KT_View_RangeSlider::barRect() const
{
    const KT_Rect low = lowHandleRect();
    const KT_Rect high = highHandleRect();
    return KT_Rect::fromPoints({ low.x + low.w, low.y }, { high.x, high.y + high.h });
}

// ---- press, drag, release, wheel, double click -------------------------------------------------

bool KT_View_RangeSlider::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    stopAutoSlide();
    mSlideDistance = 0.f;
    const float c = axisOf(point);
    const KT_Rect low = lowHandleRect();
    const KT_Rect high = highHandleRect();
    const float lowCentre = axisCentre(low);
    const float highCentre = axisCentre(high);
    const float dHigh = std::fabs(c - highCentre);
    const float dLow = std::fabs(c - lowCentre);
    if (dLow > dHigh)
        mPart = dHigh < mGlueDistance ? kPartHigh : kPartNone;
    else
        mPart = dLow < mGlueDistance ? kPartLow : kPartNone;
    const KT_Rect bar = barRect();
    if (mDragMiddle && bar.contains(point))
        mPart = kPartBoth;
    if (mSlidable && mPart == kPartNone) {
        const float width = getHigh() - getLow();
        if (lowCentre > c)
            startAutoSlide(-width);
        if (c > highCentre)
            startAutoSlide(width);
    }
    if (!bar.contains(point))
        mHasStoredRange = false;
    mDragStartLow = getLow();
    mDragStartHigh = getHigh();
    mPress = point;
    mFine = (modifiers & kShift) != 0;
    mDragging = true;
    return true;
}

void KT_View_RangeSlider::mouseDrag(const KT_Point& point, uint32_t modifiers)
{
    const float track = trackLength();
    if (!mDragging || mPart == kPartNone || !(track > 0.f))
        return;
    float d = (mRangeMax - mLowestHigh) * (axisOf(mPress) - axisOf(point)) / track;
    if (mFine)
        d *= 0.01f;
    if (!mVertical)
        d = -d;
    if (!std::isfinite(d))
        return;
    const bool lowMoves = mPart == kPartBoth || mPart == kPartLow;
    const bool highMoves = mPart == kPartBoth || mPart == kPartHigh;
    if (d < 0.f) {
        float newLow = mDragStartLow;
        if (lowMoves) {
            newLow = mDragStartLow + d;
            if (newLow < mRangeMin) {
                newLow = mRangeMin;
                d = mRangeMin - mDragStartLow;
            }
            changeParameterValue(kMinPort, &newLow);
            mLow = newLow;
        }
        if (highMoves) {
            float newHigh = mDragStartHigh + d;
            newHigh = std::max(newHigh, (mPart == kPartBoth ? newLow : mDragStartLow) + mMinSpan);
            newHigh = std::max(newHigh, mLowestHigh);
            changeParameterValue(kMaxPort, &newHigh);
            mHigh = newHigh;
        }
    } else {
        float newHigh = mDragStartHigh;
        if (highMoves) {
            newHigh = mDragStartHigh + d;
            if (newHigh > mRangeMax) {
                newHigh = mRangeMax;
                d = mRangeMax - mDragStartHigh;
            }
            changeParameterValue(kMaxPort, &newHigh);
            mHigh = newHigh;
        }
        if (lowMoves) {
            float newLow = mDragStartLow + d;
            newLow = std::min(newLow, (mPart == kPartBoth ? newHigh : mDragStartHigh) - mMinSpan);
            newLow = std::min(newLow, mHighestLow);
            changeParameterValue(kMinPort, &newLow);
            mLow = newLow;
        }
    }
    for (iRangeSliderClient* client : mClients)
        if (client != nullptr)
            client->setRange(mLow, mHigh);
}

void KT_View_RangeSlider::mouseUp(const KT_Point& point, uint32_t modifiers)
{
    mDragging = false;
}

void KT_View_RangeSlider::mouseWheel(int32_t delta, uint32_t modifiers)
{
    mHasStoredRange = false;
    if (mDragging || delta == 0)
        return;
    float d = (mRangeMax - mLowestHigh) * float(delta) / 100.f;
    if ((modifiers & kShift) != 0)
        d *= 0.01f;
    clientRangeChanged(getLow() + d, getHigh() + d, nullptr);
}

void KT_View_RangeSlider::mouseDoubleClick(const KT_Point& point, uint32_t modifiers)
{
    if (mSlidable && mPart == kPartNone && mSlideDistance != 0.f) {
        stopAutoSlide();
        if (!(trackLength() > 0.f))
            return;
        const double width = double(getHigh()) - double(getLow());
        const double centre = double(valueAtPoint(point));
        double low = centre - width / 2.0;
        double high = centre + width / 2.0;
        if (high > double(mRangeMax)) {
            low = double(mRangeMax) - width;
            high = double(mRangeMax);
        }
        if (low < double(mRangeMin)) {
            low = double(mRangeMin);
            high = double(mRangeMin) + width;
        }
        clientRangeChanged(float(low), float(high), nullptr);
        return;
    }
    if (!barRect().contains(point))
        return;
    if (mHasStoredRange) {
        mHasStoredRange = false;
        clientRangeChanged(mStoredLow, mStoredHigh, nullptr);
    } else {
        mStoredLow = getLow();
        mStoredHigh = getHigh();
        mHasStoredRange = true;
        clientRangeChanged(mRangeMin, mRangeMax, nullptr);
    }
}

// ---- range requests and clients ----------------------------------------------------------------

bool KT_View_RangeSlider::isClient(const iRangeSliderClient* source) const
{
    return source != nullptr && isClientConnected(source);
}

void KT_View_RangeSlider::takeLimitsFrom(iRangeSliderClient& client)
{
    const float maximum = client.getRangeMax();
    const float span = client.getMinimumSpan();
    // A client's limits divide the drag and the shares: an empty, negative or broken range, or
    // a span wider than it, would leave no range to move in.
    if (!std::isfinite(maximum) || !std::isfinite(span) || !(maximum > 0.f) || span < 0.f
        || span > maximum) {
        KT_STD::debugPrint("RangeSlider %s: client limits %f / %f refused", getName(),
            double(maximum), double(span));
        return;
    }
    mMinSpan = span;
    mRangeMin = 0.f;
    mHighestLow = maximum - span;
    mRangeMax = maximum;
    mLowestHigh = span;
}

void KT_View_RangeSlider::applyRange(float low, float high, iRangeSliderClient* source)
{
    // Through the ports: a bound one sends its parameter, a free one keeps the value.
    changeParameterValue(kMinPort, &low);
    changeParameterValue(kMaxPort, &high);
    mLow = low;
    mHigh = high;
    for (iRangeSliderClient* client : mClients)
        if (client != nullptr && client != source)
            client->setRange(low, high);
    redrawSelf();
}

void KT_View_RangeSlider::clientRangeChanged(float low, float high, iRangeSliderClient* source)
{
    if (!std::isfinite(low) || !std::isfinite(high))
        return;
    if (isClient(source))
        takeLimitsFrom(*source);
    const ParameterInfo* minRecord = getParamInfo(kMinPort);
    const ParameterInfo* maxRecord = getParamInfo(kMaxPort);
    if (minRecord != nullptr && maxRecord != nullptr) {
        if (low >= minRecord->minValue && high <= maxRecord->maxValue)
            applyRange(low, high, source);
        return;
    }
    const float width = getHigh() - getLow();
    if (low < mRangeMin) {
        low = mRangeMin;
        high = mRangeMin + width;
    }
    if (high > mRangeMax) {
        low = mRangeMax - width;
        high = mRangeMax;
    }
    if (low < 0.f || high > mRangeMax)
        return;
    applyRange(low, high, source);
}

void KT_View_RangeSlider::connectClient(iRangeSliderClient* client, bool connect)
{
    if (client == nullptr)
        return;
    for (iRangeSliderClient*& slot : mClients) {
        if (slot != client)
            continue;
        KT_STD::debugPrint("disConnect!");
        if (client->mRangeSlider == this) {
            KT_STD::debugPrint("RangeSlider %X -> NULL", unsigned(getObjectId()));
            client->mRangeSlider = nullptr;
        }
        slot = nullptr;
    }
    if (!connect)
        return;
    iRangeSliderClient** free = std::find(std::begin(mClients), std::end(mClients), nullptr);
    if (free == std::end(mClients))
        return;
    KT_STD::debugPrint("inConnect! %X", unsigned(getObjectId()));
    if (client->mRangeSlider != nullptr) {
        KT_STD::debugPrint("disconnecting");
        client->mRangeSlider->connectClient(client, false);
    }
    KT_STD::debugPrint("RangeSlider %X",
        unsigned(client->mRangeSlider != nullptr ? client->mRangeSlider->getObjectId() : 0));
    client->mRangeSlider = this;
    *free = client;
    takeLimitsFrom(*client);
    mLow = mRangeMin;
    mHigh = mRangeMax;
}

bool KT_View_RangeSlider::isClientConnected(const iRangeSliderClient* client) const
{
    return client != nullptr
        && std::find(std::begin(mClients), std::end(mClients), client) != std::end(mClients);
}

iRangeSliderClient* KT_View_RangeSlider::getClient(int32_t slot) const
{
    return slot >= 0 && slot < kMaxClients ? mClients[slot] : nullptr;
}

// ---- auto slide --------------------------------------------------------------------------------

void KT_View_RangeSlider::startAutoSlide(float distance)
{
    KT_STD::debugPrint("startAutoSlide %f", double(distance));
    mSlideDistance = distance;
    mSlideTarget = getHigh() + distance;
    if (mSlideTarget > mRangeMax)
        mSlideTarget = mRangeMax;
    if (getLow() + distance < mRangeMin)
        mSlideTarget = getHigh() + (mRangeMin - getLow());
    mSlideWidth = getHigh() - getLow();
    if (!isTimerEnabled())
        enableTimer(true);
}

void KT_View_RangeSlider::autoSlideStep()
{
    if (mSlideDistance == 0.f) {
        stopAutoSlide();
        return;
    }
    float newHigh = getHigh() + kSlideStep * mSlideDistance;
    float newLow = getLow() + kSlideStep * mSlideDistance;
    const bool passed = mSlideDistance > 0.f ? newHigh >= mSlideTarget : newHigh <= mSlideTarget;
    if (passed) {
        newHigh = mSlideTarget;
        newLow = mSlideTarget - mSlideWidth;
        stopAutoSlide();
    }
    clientRangeChanged(newLow, newHigh, nullptr);
}

void KT_View_RangeSlider::stopAutoSlide()
{
    if (isTimerEnabled())
        enableTimer(false);
}

// ---- menus -------------------------------------------------------------------------------------

bool KT_View_RangeSlider::buildEditMenu(const KT_Point& point, bool show)
{
    KT_ViewMan* viewMan = KT_ControlMenus(*this).beginEditMenu(point, show);
    if (viewMan == nullptr)
        return false;
    KT_ViewControl::buildEditMenu(point, false);
    const int32_t menu = viewMan->addSubMenu(0, "Range Slider Clients", 0, false);
    int32_t visited = 0;
    int32_t found = 0;
    // Depth first over the whole tree from the root, without recursion.
    std::vector<KT_ViewControl*> pending;
    if (KT_ViewControl* root = viewMan->getRootControl())
        pending.push_back(root);
    while (!pending.empty() && visited < kRangeMenuVisitBudget) {
        KT_ViewControl* control = pending.back();
        pending.pop_back();
        ++visited;
        if (KT_ViewControl* next = nextControlAfter(control))
            pending.push_back(next);
        if (KT_ViewControl* child = firstControlFrom(control->getFirstChild()))
            pending.push_back(child);
        auto* client = dynamic_cast<iRangeSliderClient*>(control);
        if (client == nullptr || control->isDisposed())
            continue;
        ++found;
        viewMan->addMenuItem(menu, kClientItemCommand, control->getName(), rangeMenuData(client),
            kMenuCopiedText | kMenuCheckable
                | (isClientConnected(client) ? uint32_t(kMenuChecked) : 0u),
            nullptr);
    }
    KT_STD::debugPrint(
        "RangeSlider_MenuMaker visitied %d controls, found %d sliders", int(visited), int(found));
    return show ? viewMan->showMenu(0) : true;
}

bool KT_View_RangeSlider::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (index == 0 || item == nullptr)
        return true;
    if (menuId == KT_ViewMan::kMenuEdit
        && KT_MenuCommand(item->command).group() == kClientItemCommand
        && (item->flags & kMenuSubMenu) == 0) {
        // The menu was built from live controls and is shown before anything can go.
        auto* client = reinterpret_cast<iRangeSliderClient*>(intptr_t(item->data));
        connectClient(client, !isClientConnected(client));
        return true;
    }
    return KT_ViewControl::performMenu(point, menuId, index, item);
}

// ---- script lines ------------------------------------------------------------------------------

void KT_View_RangeSlider::appendPropertyLines(std::string& out)
{
    KT_ViewControl::appendPropertyLines(out);
    for (int32_t i = 0; i < kMaxClients; ++i) {
        const auto* control = dynamic_cast<const KT_ViewControl*>(mClients[i]);
        if (control == nullptr)
            continue;
        KT_STD::debugPrint("Name %d %s", int(i), control->getName());
        KT_appendPropertyLine(out, getName(), "client", i, control->getName());
    }
}

void KT_View_RangeSlider::setProperty(const char* name, int32_t id, const char* value)
{
    if (name == nullptr || value == nullptr || std::strcmp(name, "client") != 0) {
        KT_ViewControl::setProperty(name, id, value);
        return;
    }
    KT_ViewMan* viewMan = editorViewMan();
    KT_ViewControl* root = viewMan != nullptr ? viewMan->getRootControl() : nullptr;
    // Name lookups need three characters or more.
    KT_ViewControl* control
        = root != nullptr && std::strlen(value) >= 3 ? findControlByName(root, value) : nullptr;
    if (control == nullptr) {
        KT_ViewControl::setProperty(name, id, value);
        return;
    }
    if (auto* client = dynamic_cast<iRangeSliderClient*>(control))
        connectClient(client, true);
    else
        KT_STD::debugPrint(
            "NULL -> iRangeSliderClient* client = dynamic_cast<iRangeSliderClient*>( inClient );");
}

void KT_View_RangeSlider::propertyApplied(const char* name)
{
    struct Limit {
        const char* name;
        float* value;
        float low, high, made;
    };
    const Limit limits[] = {
        { "triangle Height", &mTriangleHeight, 3.f, 16.f, 6.f },
        { "Glue Distance", &mGlueDistance, 3.f, 24.f, 12.f },
    };
    for (const Limit& limit : limits) {
        if (name == nullptr || std::strcmp(name, limit.name) != 0)
            continue;
        const float read = *limit.value;
        const float held
            = std::isfinite(read) ? std::clamp(read, limit.low, limit.high) : limit.made;
        if (held != read)
            KT_STD::debugPrint("RangeSlider %s: %s %f becomes %f", getName(), limit.name,
                double(read), double(held));
        *limit.value = held;
    }
    KT_ViewControl::propertyApplied(name);
}

// ---- drawing -----------------------------------------------------------------------------------

void KT_View_RangeSlider::drawTriangle(KT_Context& context, const KT_Rect& r, bool high)
{
    // Corners top left, top right, bottom left, bottom right; each triangle has its full edge on
    // the side that faces the other handle.
    const KT_Point corner[4]
        = { { r.x, r.y }, { r.x + r.w, r.y }, { r.x, r.y + r.h }, { r.x + r.w, r.y + r.h } };
    enum : int32_t { TL = 0, TR = 1, BL = 2, BR = 3 };
    // [high][vertical][flip]
    static constexpr int32_t kOrder[2][2][2][3] = {
        { { { TL, BR, TR }, { BL, BR, TR } }, { { BR, TL, TR }, { BL, TL, TR } } },
        { { { TR, TL, BL }, { BR, TL, BL } }, { { TR, BL, BR }, { TL, BL, BR } } },
    };
    const int32_t* order = kOrder[high ? 1 : 0][mVertical ? 1 : 0][mFlipTriangles ? 1 : 0];
    const KT_Point points[3] = { corner[order[0]], corner[order[1]], corner[order[2]] };
    context.fillPolygon(points, 3);
}

void KT_View_RangeSlider::draw(KT_Context& context)
{
    const KT_Rect& r = mBounds;
    if (!(r.w > 0.f) || !(r.h > 0.f))
        return;
    bool skinned = false;
    for (int32_t n = 0; n < getNumGraphicSlots(); ++n)
        skinned = skinned || getSlotGraphic(n) != nullptr;
    for (int32_t n = 0; n < getNumColourSlots(); ++n)
        skinned = skinned || getSlotColour(n) != nullptr;
    if (!skinned) {
        drawOwnLook(context);
        return;
    }
    if (KT_Graphic* background = getSlotGraphic(kBackgroundGraphic))
        background->draw(&context, r, 1.f, 0.f, 1.f, nullptr, nullptr);
    if (KT_NamedColour* colour = getSlotColour(kBackground)) {
        context.setPaint(colour);
        context.fillRect(r);
    }
    if (KT_NamedColour* colour = getSlotColour(kBorder)) {
        context.setPaint(colour);
        context.frameRect({ r.x + 0.5f, r.y + 0.5f, r.w - 1.f, r.h - 1.f }, 1.f);
    }
    if (KT_NamedColour* colour = getSlotColour(kBar)) {
        context.setPaint(colour);
        context.fillRect(barRect());
    }
    const KT_Rect handles[2] = { lowHandleRect(), highHandleRect() };
    for (int32_t i = 0; i < 2; ++i) {
        if (KT_Graphic* graphic = getSlotGraphic(i == 0 ? kMinGraphic : kMaxGraphic)) {
            graphic->draw(&context, handles[i], 1.f, 0.f, 1.f, nullptr, nullptr);
        } else if (KT_NamedColour* colour = getSlotColour(kValue)) {
            context.setPaint(colour);
            drawTriangle(context, handles[i], i == 1);
        }
    }
}

void KT_View_RangeSlider::drawOwnLook(KT_Context& context)
{
    // The editor's own look where the skin gives none: the panel palette and the knob's accent.
    const KT_Rect& r = mBounds;
    context.setColour(kRangeBody);
    context.fillRect(r);
    context.setColour(kRangeRim);
    context.frameRect({ r.x + 0.5f, r.y + 0.5f, r.w - 1.f, r.h - 1.f }, 1.f);
    context.setColour(kRangeAccent);
    context.fillRect(barRect());
    context.setColour(kRangeHandle);
    drawTriangle(context, lowHandleRect(), false);
    drawTriangle(context, highHandleRect(), true);
}
