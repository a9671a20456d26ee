// The view manager's redraw: dirty rectangles, the tick, the priority controls, the busy count,
// the timer chain and the image-loading passes. Controls only mark rectangles dirty; the tick
// draws each dirty rectangle (aligned outward to device pixels) and puts only that to the window.

#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_MessageBoxes.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"

#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KantilFrame/Base/KT_STD.h"
#include "Platform/X11/KT_X11Window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The stand-in look, shared with the pages' placeholders: a dark background and panels.
constexpr uint32_t kBackground = 0x23272EFF;
constexpr uint32_t kPanel = 0x2D333CFF;
constexpr uint32_t kAccent = 0xE08A2CFF;
constexpr uint32_t kNameColour = 0xF2F2F2FF;
constexpr uint32_t kVersionColour = 0xA9B1BCFF;

float areaOf(const KT_Rect& r)
{
    return r.w * r.h;
}

KT_Rect unionOf(const KT_Rect& a, const KT_Rect& b)
{
    KT_Rect u = a;
    u.unite(b);
    return u;
}

/** Unsets the timer flags of the chain walked so far (a loop ends at the first clear one). */
void clearTimerMarks(KT_ViewControl* chain)
{
    for (KT_ViewControl* c = chain; c != nullptr && c->mInTimer; c = c->mNextInTimerChain)
        c->mInTimer = false;
}

} // namespace

KT_Rect KT_ViewMan::rootBounds() const
{
    return mRootControl != nullptr ? mRootControl->getBounds() : mRootBounds;
}

void KT_ViewMan::setClipRect(const KT_Rect* rect)
{
    mClipRect = rect != nullptr ? *rect : KT_Rect {};
}

void KT_ViewMan::setExcludedRect(const KT_Rect* rect)
{
    mExcludedRect = rect != nullptr ? *rect : KT_Rect {};
}

// ---- dirty rectangles ---------------------------------------------------------------------------

void KT_ViewMan::invalidateRect(const KT_Rect* rect)
{
    const KT_Rect bounds = rootBounds();
    KT_Rect r = rect != nullptr ? *rect : bounds;
    // Into the root: the origin moves in, then the far edges are cut.
    if (bounds.x > r.x)
        r.x = bounds.x;
    if (bounds.y > r.y)
        r.y = bounds.y;
    if (r.x + r.w > bounds.x + bounds.w)
        r.w -= (r.x + r.w) - (bounds.x + bounds.w);
    if (r.y + r.h > bounds.y + bounds.h)
        r.h -= (r.y + r.h) - (bounds.y + bounds.h);
    if (!(r.w >= 1.f && r.h >= 1.f))
        return;
    if (mClipRect.w > 0.f) {
        r.intersect(mClipRect);
        if (!(r.w > 0.f && r.h > 0.f))
            return;
    }
    if (!mHasDirty) {
        mDirtyRects[0] = r;
        mHasDirty = true;
        return;
    }

    const float a = areaOf(r);
    int32_t freeSlot = -1;
    int32_t growthSlot = -1;
    float leastGrowth = 0.f;
    for (int32_t i = 0; i < kDirtySlots; ++i) {
        KT_Rect& slot = mDirtyRects[i];
        const float t = areaOf(slot);
        if (t < 1.f) {
            if (freeSlot < 0 || (freeSlot == 0 && i > 0))
                freeSlot = i;
            continue;
        }
        const KT_Rect u = unionOf(r, slot);
        const float uArea = areaOf(u);
        if (uArea == t)
            return; // already dirty
        if (uArea == a) {
            // The new rectangle holds the slot's: the slot goes, the rectangle is placed anew.
            slot = {};
            invalidateRect(&r);
            return;
        }
        if (a + t + 500.f > uArea) {
            // Close neighbours: one rectangle costs less than two.
            slot = {};
            invalidateRect(&u);
            return;
        }
        const float growth = uArea - t;
        if (growthSlot < 0 || growth < leastGrowth) {
            growthSlot = i;
            leastGrowth = growth;
        }
    }
    if (growthSlot >= 0 && !(a < leastGrowth)) {
        const KT_Rect u = unionOf(r, mDirtyRects[growthSlot]);
        mDirtyRects[growthSlot] = {};
        invalidateRect(&u);
        return;
    }
    if (freeSlot >= 0) {
        mDirtyRects[freeSlot] = r;
        return;
    }
    mDirtyRects[growthSlot].unite(r);
}

// ---- drawing ------------------------------------------------------------------------------------

void KT_ViewMan::redrawAll()
{
    invalidateRect(nullptr);
    redraw(nullptr);
}

void KT_ViewMan::redraw(const KT_Rect* rect)
{
    if (mContext == nullptr)
        return;
    if (rect == nullptr && !mHasDirty) {
        // The idle tick's usual case: nothing to draw, so neither the preferences nor the
        // context are looked at.
        mPixelsPutLastTick = 0;
        mPutCount = 0;
        return;
    }
    const auto sinceStart = [this] {
        return std::chrono::duration<double, std::milli>(
            std::chrono::steady_clock::now() - mConstructedAt)
            .count();
    };
    const bool firstDraw = !mFirstDrawDone;
    if (firstDraw)
        KT_STD::debugPrint("time since ViewMan started %f", sinceStart());
    mPixelsPutLastTick = 0;
    mPutCount = 0;
    mContext->setTextAntialiasing(prefersSmoothText());
    mContext->beginDraw();
    if (rect != nullptr) {
        drawRect(*rect, false);
    } else {
        // Never more than the window a tick: slots that together hold more than the root's
        // area (overlapping unions) are drawn and put as their one union.
        const KT_Rect root = rootBounds();
        float total = 0.f;
        KT_Rect all {};
        for (const KT_Rect& slot : mDirtyRects) {
            if (!(areaOf(slot) > 1.f))
                continue;
            total += areaOf(slot);
            all = all.w > 0.f ? unionOf(all, slot) : slot;
        }
        if (total > areaOf(root)) {
            for (KT_Rect& slot : mDirtyRects)
                slot = {};
            mDirtyRects[mRedrawRoundRobin] = all;
        }
        int32_t start = mRedrawRoundRobin;
        for (int32_t pass = 0; pass < kDirtySlots; ++pass) {
            int32_t found = -1;
            for (int32_t k = 0; k < kDirtySlots; ++k) {
                const int32_t i = (start + k) % kDirtySlots;
                if (areaOf(mDirtyRects[i]) > 1.f) {
                    found = i;
                    break;
                }
            }
            if (found < 0)
                break;
            const KT_Rect slot = mDirtyRects[found];
            mDirtyRects[found] = {};
            start = (found + 1) % kDirtySlots;
            drawRect(slot, true);
        }
        mRedrawRoundRobin = start;
        mHasDirty = std::any_of(std::begin(mDirtyRects), std::end(mDirtyRects),
            [](const KT_Rect& r) { return areaOf(r) >= 1.f; });
    }
    mContext->endDraw();
    if (mPutCount > 0) {
        ++mRedrawCount;
        // What the server sent while the pictures went out is read now, so its events never
        // pile up in the socket between our ticks.
        if (KT_X11::ChildWindow* window = mContext->getWindow())
            window->readPending();
    }
    if (firstDraw) {
        mFirstDrawDone = true;
        KT_STD::debugPrint("first draw time since ViewMan started %f", sinceStart());
    }
}

void KT_ViewMan::drawRect(const KT_Rect& area, bool fromDirtySlot)
{
    const KT_Rect& e = mExcludedRect;
    if (!(e.w > 0.f) || !e.touches(area)) {
        drawAndPut(area, fromDirtySlot);
        return;
    }
    // Around the excluded area: the bands above and below across the whole width, then the
    // bands left and right of it in the rows between.
    KT_Rect rest = area;
    float nh = e.y - rest.y;
    if (nh > 0.f) {
        if (nh > rest.h) {
            KT_STD::debugPrint("nh > partial.h");
            nh = rest.h;
        }
        drawBand({ rest.x, rest.y, rest.w, nh });
        rest.y += nh;
        rest.h -= nh;
    }
    nh = (rest.y + rest.h) - (e.y + e.h);
    if (nh > 0.f && rest.h > 0.f) {
        if (nh > rest.h) {
            KT_STD::debugPrint("nh > partial.h 2");
            nh = rest.h;
        }
        drawBand({ rest.x, rest.y + rest.h - nh, rest.w, nh });
        rest.h -= nh;
    }
    if (!(rest.h > 0.f))
        return;
    float nw = e.x - rest.x;
    if (nw > 0.f) {
        if (nw > rest.w) {
            KT_STD::debugPrint("nw > partial.w");
            nw = rest.w;
        }
        drawBand({ rest.x, rest.y, nw, rest.h });
    }
    nw = (rest.x + rest.w) - (e.x + e.w);
    if (nw > 0.f) {
        if (nw > rest.w) {
            KT_STD::debugPrint("nw > partial.h 2");
            nw = rest.w;
        }
        drawBand({ rest.x + rest.w - nw, rest.y, nw, rest.h });
    }
}

void KT_ViewMan::drawBand(const KT_Rect& band)
{
    if (!(band.w > 0.f && band.h > 0.f))
        return;
    mContext->pushClip();
    mContext->setClipRect(band);
    drawArea(band);
    drawPriorityControls(band, false);
    putRect(band);
    mContext->popClip();
}

void KT_ViewMan::drawAndPut(const KT_Rect& area, bool fromDirtySlot)
{
    // Outward to whole device pixels with one pixel to spare, inside the root's device area.
    const double s = mScale;
    const KT_Rect root = rootBounds();
    const double limitX = std::ceil((double(root.x) + root.w) * s);
    const double limitY = std::ceil((double(root.y) + root.h) * s);
    const double left = std::max(std::floor(double(area.x) * s) - 1.0, 0.0);
    const double top = std::max(std::floor(double(area.y) * s) - 1.0, 0.0);
    const double right = std::min(std::ceil((double(area.x) + area.w) * s) + 1.0, limitX);
    const double bottom = std::min(std::ceil((double(area.y) + area.h) * s) + 1.0, limitY);
    if (!(right > left && bottom > top))
        return;
    const KT_Rect aligned { float(left / s), float(top / s), float((right - left) / s),
        float((bottom - top) / s) };

    mContext->pushClip();
    mContext->setClipRect(aligned);
    bool covered = false;
    if (mPriorityControls != nullptr) {
        for (int32_t i = 0; i < kPriorityCapacity && mPriorityControls[i] != nullptr; ++i) {
            KT_ViewControl* control = mPriorityControls[i];
            if (drawsAsPriority(*control) && control->getBounds().touches(aligned)
                && control->coversRect(aligned)) {
                covered = true;
                break;
            }
        }
    }
    if (!covered)
        drawArea(aligned);
    drawPriorityControls(aligned, fromDirtySlot);
    putRect(aligned);
    mContext->popClip();
}

bool KT_ViewMan::drawsAsPriority(const KT_ViewControl& control) const
{
    // A pane shown above the overlays keeps the skin's priority controls (cables) off it; the
    // editor's own boxes (messages, the Save Preset box, text fields) must show over it, or they
    // would take keys unseen.
    return mBusyCount == 0 || (control.getControlFlags() & kCtlEditorBox) != 0;
}

void KT_ViewMan::drawPriorityControls(const KT_Rect& area, bool fromDirtySlot)
{
    if (mPriorityControls == nullptr)
        return;
    for (int32_t i = 0; i < kPriorityCapacity && mPriorityControls[i] != nullptr; ++i) {
        KT_ViewControl* control = mPriorityControls[i];
        if (!drawsAsPriority(*control))
            continue;
        // Their effect bounds: a cable reaches far beyond its plug.
        if (!control->getEffectBounds().touches(area)
            && !(control->isInEditMode() && !fromDirtySlot))
            continue;
        mContext->setClipRect(area);
        control->drawAsPriority(*mContext, area);
    }
}

void KT_ViewMan::putRect(const KT_Rect& area)
{
    mContext->blitToWindow(area, false);
    const KT_AGG_Context::BlitArea pixels = mContext->blitArea(area);
    if (!pixels.empty())
        mPixelsPutLastTick += int64_t(pixels.w) * int64_t(pixels.h);
    if (mPutCount < int32_t(std::size(mPutRects)))
        mPutRects[mPutCount] = area;
    ++mPutCount;
}

void KT_ViewMan::drawArea(const KT_Rect& area)
{
    mContext->setColour(kBackground);
    mContext->fillRect(area);
    if (mRootControl != nullptr)
        mRootControl->drawTree(*mContext, area, true, true, true);
    // Without a skin (none loaded, or a damaged installation) the editor still says what it is
    // and what went wrong.
    if (mRootPane == nullptr || mRootPane->getFirstChild() == nullptr)
        drawStandIn(area);
}

void KT_ViewMan::drawStandIn(const KT_Rect& area)
{
    // An editor without pages (no instance) still says what it is.
    KT_AGG_Context& c = *mContext;
    const KT_Rect& r = mRootBounds;
    const KT_Rect panel { r.x + 24.f, r.y + 24.f, r.w - 48.f, 132.f };
    c.setColour(kPanel);
    c.fillRect(panel);
    c.setColour(kAccent);
    c.fillRect({ panel.x, panel.y + panel.h - 4.f, panel.w, 4.f });
    // The stand-in's large name is always smooth; the rest of the pass keeps the preference.
    const bool smoothText = c.getTextAntialiasing();
    c.setTextAntialiasing(true);
    c.setColour(kNameColour);
    c.setFontSize(56.f);
    c.drawText(
        mProductName.c_str(), { panel.x + 28.f, panel.y + 14.f, panel.w - 56.f, 64.f }, 0, 0);
    if (!mVersionText.empty()) {
        char version[64];
        std::snprintf(version, sizeof version, "Version %s", mVersionText.c_str());
        c.setColour(kVersionColour);
        c.setFontSize(20.f);
        c.drawText(version, { panel.x + 30.f, panel.y + 84.f, panel.w - 60.f, 28.f }, 0, 0);
    }
    const std::string& message = mMessageBoxes->getLastMessage();
    if (!message.empty()) {
        c.setColour(kAccent);
        c.setFontSize(16.f);
        c.drawText(message.c_str(),
            { panel.x + 30.f, panel.y + panel.h + 16.f, panel.w - 60.f, 24.f }, 0, 0);
    }
    c.setTextAntialiasing(smoothText);
}

// ---- the tick -----------------------------------------------------------------------------------

void KT_ViewMan::onTimer()
{
    if (mInTimer)
        return;
    if (mSelectedSkin >= 0) {
        // Asked for from a control's menu: that control goes with the old skin, here, where
        // no control is running.
        const int32_t skin = mSelectedSkin;
        mSelectedSkin = -1;
        reloadSkin(skin);
    }
    if (mViewInterface != nullptr) {
        mViewInterface->applyParameterMarks();
        if (mParameterRefresh.load(std::memory_order_acquire)) {
            // Cleared after the refresh: controls look at the pending mark while it runs.
            if (mFullParameterRefresh.exchange(false, std::memory_order_acq_rel))
                mViewInterface->refreshAllParameters();
            else
                mViewInterface->refreshChangedParameters();
            mParameterRefresh.store(false, std::memory_order_release);
        }
    }
    if (mRepaintCountdown > 0 && --mRepaintCountdown == 1) {
        mRepaintCountdown = 0;
        requestFullRedraw();
    }
    if (mViewInterface != nullptr) {
        mViewInterface->pollInterComMessages();
        mViewInterface->pollPresetDatabases();
    }
    if (mViewInterface != nullptr && mUpdCplxIndex > 0) {
        // The engine names a complex parameter whose data changed; its controls read it again.
        if (const void* value = mViewInterface->getParameterValuePointer(mUpdCplxIndex)) {
            int32_t changed = 0;
            std::memcpy(&changed, value, sizeof(changed));
            if (changed > 0)
                mViewInterface->setParameterFromEngine(
                    changed, mViewInterface->getParameterValuePointer(changed), false);
        }
    }

    mInTimer = true;
    if (mModulatorActivityPending) {
        if (mViewInterface != nullptr)
            mViewInterface->updateModulationUsage(false);
        mModulatorActivityPending = false;
    }
    if (mTimerChainRebuildRequested)
        rebuildTimerChain();
    mEventRouter->tickWheelGesture();
    tickPresetSteps();
    mMessageBoxes->tick();
    for (KT_ViewControl* control = mTimerChain; control != nullptr;
         control = control->mNextInTimerChain) {
        if (control->mInTimer) {
            KT_STD::debugPrint("circular timer!");
            break;
        }
        control->mInTimer = true;
        control->timer();
    }
    clearTimerMarks(mTimerChain);

    if (mImageLoaderAllowed && mInitialized && mImagePassCounter != 0
        && std::chrono::steady_clock::now() - mImagePassStart >= kImagePassDelay
        && mObjectHost != nullptr) {
        // One pass a tick; a receiver that has more to load sets the counter again.
        mImagePassCounter = 0;
        mObjectHost->broadcast(this, 0, 116, 0, &mImagePassCounter);
        ++mImagePassCount;
    }

    // Puts the window held back while the server was behind go out again once it has caught up.
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    if (KT_X11::ChildWindow* window = mContext != nullptr ? mContext->getWindow() : nullptr;
        window != nullptr && window->takeWithheld(x, y, w, h) && mScale > 0.f) {
        const KT_Rect withheld { float(x) / mScale, float(y) / mScale, float(w) / mScale,
            float(h) / mScale };
        invalidateRect(&withheld);
    }
    if (mFullRedraw.exchange(false, std::memory_order_acq_rel))
        redrawAll();
    else
        redraw(nullptr);
    mInTimer = false;
}

// ---- priority controls, busy count, timer chain -------------------------------------------------

void KT_ViewMan::registerPriorityControl(KT_ViewControl* control, bool sorted, int32_t extra)
{
    if (control == nullptr)
        return;
    if (mPriorityControls == nullptr) {
        mPriorityControls = std::make_unique<KT_ViewControl*[]>(kPriorityCapacity);
        mPriorityControls2 = std::make_unique<KT_ViewControl*[]>(kPriorityCapacity);
    }
    unregisterPriorityControl(control);
    KT_ViewControl** list = mPriorityControls.get();
    if (!sorted) {
        control->setPriorityLists(list, mPriorityControls2.get(), false, extra);
        return;
    }
    int32_t used = 0;
    while (used < kPriorityCapacity && list[used] != nullptr)
        ++used;
    const int32_t priority = control->getPriority();
    int32_t at = -1;
    for (int32_t i = 0; i < used; ++i) {
        if (list[i]->getPriority() > priority) {
            at = i;
            break;
        }
    }
    if (at < 0) {
        if (used >= kPriorityCapacity)
            return; // full of controls that come first
        at = used;
    } else {
        // The last entry of a full list falls off the end.
        for (int32_t j = std::min(used, kPriorityCapacity - 1); j > at; --j)
            list[j] = list[j - 1];
    }
    list[at] = control;
    control->setPriorityLists(list, mPriorityControls2.get(), true, extra);
}

bool KT_ViewMan::unregisterPriorityControl(KT_ViewControl* control)
{
    const int32_t index = getPriorityIndex(control);
    if (index < 0)
        return false;
    KT_ViewControl** list = mPriorityControls.get();
    for (int32_t i = index; i < kPriorityCapacity - 1; ++i)
        list[i] = list[i + 1];
    list[kPriorityCapacity - 1] = nullptr;
    return true;
}

int32_t KT_ViewMan::getPriorityIndex(KT_ViewControl* control) const
{
    if (control == nullptr || mPriorityControls == nullptr)
        return -1;
    for (int32_t i = 0; i < kPriorityCapacity && mPriorityControls[i] != nullptr; ++i)
        if (mPriorityControls[i] == control)
            return i;
    return -1;
}

void KT_ViewMan::changeBusyCount(bool up)
{
    const bool wasBusy = mBusyCount > 0;
    if (up)
        ++mBusyCount;
    else if (mBusyCount > 0)
        --mBusyCount;
    if (wasBusy != (mBusyCount > 0)) {
        const KT_Rect all = rootBounds();
        redraw(&all);
    }
}

namespace {

void linkTimers(KT_Tree* first, KT_ViewControl*& head, KT_ViewControl*& tail)
{
    // Each control, then its subtree, then its later siblings.
    for (KT_Tree* node = first; node != nullptr; node = node->getNextSibling()) {
        auto* control = dynamic_cast<KT_ViewControl*>(node);
        if (control != nullptr && !control->isInEditMode() && control->isTimerEnabled()) {
            control->mNextInTimerChain = nullptr;
            if (tail != nullptr)
                tail->mNextInTimerChain = control;
            else
                head = control;
            tail = control;
        }
        if (node->getFirstChild() != nullptr)
            linkTimers(node->getFirstChild(), head, tail);
    }
}

} // namespace

void KT_ViewMan::rebuildTimerChain()
{
    mTimerChainRebuildRequested = false;
    KT_ViewControl* head = nullptr;
    KT_ViewControl* tail = nullptr;
    linkTimers(mRootControl, head, tail);
    mTimerChain = head;
}
