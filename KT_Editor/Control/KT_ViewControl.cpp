#include "KT_Editor/Control/KT_ViewControl.h"

#include "KT_Editor/Control/Companions/KT_ControlLabel.h"
#include "KT_Editor/Control/Companions/KT_ControlLinks.h"
#include "KT_Editor/Control/Companions/KT_ControlMenus.h"
#include "KT_Editor/Control/Companions/KT_PortValues.h"
#include "KT_Editor/Control/Companions/KT_TypedValueEntry.h"
#include "KT_Editor/Control/KT_TextUtil.h"
#include "KT_Editor/Control/KT_ValueToString.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

// Edit-mode frames by kind (ordinary; surface or filter; light or primitive) and state (plain,
// selected, inside a selected container, both); 0xRRGGBBAA.
constexpr uint32_t kEditFrameColours[3][4] = {
    { 0x8080FF40, 0xFF0000FF, 0x8080FFA0, 0xFF0000A0 },
    { 0x80FFFF40, 0x00FFFFFF, 0x8080FFA0, 0x00FFFFA0 },
    { 0x80FF8040, 0x00FF00FF, 0x80FF80A0, 0x00FF00A0 },
};
constexpr uint32_t kFocusMarkColour = 0xFF800080;
constexpr uint32_t kLockedTextColour = 0xFF8800FF;
constexpr float kBaseTextSize = 10.f;
constexpr float kHandleSize = 5.f;

bool isShapedType(int32_t type)
{
    return type == kPortDiscrete || type == kPortContinuous || type == kPortXY
        || type == kPortReference;
}

} // namespace

KT_ViewControl::KT_ViewControl(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_GuiObject(viewMan)
    , mBounds(bounds)
{
    mFlags |= kObjControl;
    // A new control ends a running typed entry.
    KT_TypedValueEntry::end();
    char name[32];
    KT_STD::sprintv(name, "Control %d", getObjectId());
    setName(name);
}

KT_ViewControl::KT_ViewControl(KT_ViewMan* viewMan, int32_t numPorts)
    : KT_ViewControl(viewMan, KT_Rect {})
{
    setupSlots(0, numPorts, nullptr, false);
}

KT_ViewControl::~KT_ViewControl()
{
    KT_ControlLinks(*this).release();
    // The view interface's rows must not keep a port of a deleted control.
    for (int32_t i = 0; i < getNumPorts(); ++i)
        disconnectParameterPort(i);
}

// ---- type and set-up ---------------------------------------------------------------------------

void KT_ViewControl::setupSlots(
    int32_t objectFlags, int32_t numPorts, const KT_PortDefinition* ports, bool wantsTimer)
{
    mFlags |= objectFlags;
    if (wantsTimer)
        mFlags |= kObjTimer;
    for (int32_t i = 0; i < getNumPorts(); ++i)
        disconnectParameterPort(i);
    const int32_t count = numPorts > 0 ? numPorts : 0;
    mPorts.clear();
    mPorts.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        mPorts.push_back(
            std::make_unique<KT_ParameterPort>(this, i, ports != nullptr ? &ports[i] : nullptr));
    mPortStates.assign(size_t(count), PortState {});
}

// ---- ports -------------------------------------------------------------------------------------

KT_ParameterPort* KT_ViewControl::getPort(int32_t index) const
{
    return index >= 0 && index < getNumPorts() ? mPorts[size_t(index)].get() : nullptr;
}

bool KT_ViewControl::isPortBound(int32_t index) const
{
    const KT_ParameterPort* port = getPort(index);
    return port != nullptr && port->isBound();
}

const KT_PortDefinition* KT_ViewControl::getPortDefinition(int32_t index) const
{
    const KT_ParameterPort* port = getPort(index);
    return port != nullptr ? port->definition : nullptr;
}

KT_View_Interface* KT_ViewControl::viewInterface() const
{
    if (mViewInterface != nullptr)
        return mViewInterface;
    return mViewMan != nullptr ? mViewMan->getViewInterface() : nullptr;
}

KT_ViewMan* KT_ViewControl::editorViewMan() const
{
    if (mViewMan != nullptr)
        return mViewMan;
    return mViewInterface != nullptr ? mViewInterface->getViewMan() : nullptr;
}

bool KT_ViewControl::connectParameterPort(int32_t index, const ParameterInfo* record)
{
    KT_ParameterPort* port = getPort(index);
    if (port == nullptr)
        return false;
    if (record == nullptr) {
        disconnectParameterPort(index);
        return true;
    }
    if (port->definition != nullptr && !port->definition->acceptsType(record->type)) {
        KT_STD::debugPrint(
            "trying to connect wrong parameter type! %s %d %s", getName(), index, record->longName);
        return false;
    }
    KT_View_Interface* vi = viewInterface();
    if (vi == nullptr)
        return false;
    const int32_t parameter = record->ParamID;
    const int32_t type = record->type & 0xFF;
    if (type != kPortMeter) {
        // connect takes the port out of its old row first, so a refused port is free.
        if (!vi->connect(port, parameter, true)) {
            KT_STD::debugPrint("Error: KT_ViewControl::connectParameterPort failed to connect the "
                               "parameter, will simply return. param: %s",
                record->longName);
            port->unbind();
            mPortStates[size_t(index)] = PortState {};
            return false;
        }
    } else if (port->isBound()) {
        // A meter is read, never followed: it sits in no row.
        vi->connect(port, -1, false);
    }
    mViewInterface = vi;
    port->bind(parameter, record->type);
    mPortStates[size_t(index)] = PortState {};
    if ((type == kPortContinuous || type == kPortXY)
        && (port->valueToString == nullptr || !port->valueToString->accepts(record))) {
        if (KT_ViewMan* viewMan = editorViewMan()) {
            if (KT_ValueToStringObject* generic = viewMan->findValueToString("generic"))
                port->valueToString = generic;
        }
    }
    setParameterValue(index, vi->getParameterValuePointer(parameter));
    bool earlierBound = false;
    for (int32_t i = 0; i < index && !earlierBound; ++i)
        earlierBound = getPort(i)->isBound();
    if (!earlierBound)
        KT_ControlLabel(*this).setLabelText(record->longName);
    return true;
}

bool KT_ViewControl::connectParameterPort(
    int32_t index, int32_t parameter, KT_View_Interface& viewInterface)
{
    KT_ParameterPort* port = getPort(index);
    const ParameterInfo* record = viewInterface.getParameterInfo(parameter, false);
    if (port == nullptr || record == nullptr)
        return false;
    if (mViewInterface != nullptr && mViewInterface != &viewInterface)
        disconnectParameterPort(index);
    mViewInterface = &viewInterface;
    const bool following = viewInterface.connect(port, parameter, true);
    // Bound even when its row is full: it shows the value of the moment without following.
    port->bind(parameter, record->type);
    mPortStates[size_t(index)] = PortState {};
    if (const void* value = viewInterface.getParameterValuePointer(parameter))
        setParameterValue(index, value);
    return following;
}

void KT_ViewControl::disconnectParameterPort(int32_t index)
{
    KT_ParameterPort* port = getPort(index);
    if (port == nullptr || !port->isBound())
        return;
    if (KT_View_Interface* vi = viewInterface())
        vi->connect(port, -1, false);
    port->unbind();
    mPortStates[size_t(index)] = PortState {};
}

bool KT_ViewControl::connectParameter(
    const char* portName, const char* module, const char* parameter, const char* formatter)
{
    KT_ParameterPort* port = KT_PortValues(*this).findPort(portName);
    if (port == nullptr) {
        KT_STD::debugPrint("KT_ViewControl::connectParameter wrong port!");
        return false;
    }
    KT_View_Interface* vi = viewInterface();
    ParameterInfo* record = vi != nullptr && module != nullptr && parameter != nullptr
        ? vi->findParameter(module, parameter)
        : nullptr;
    if (record == nullptr) {
        KT_STD::debugPrint("KT_ViewControl::connectParameter no target -> '%s' '%s'!!!",
            module != nullptr ? module : "", parameter != nullptr ? parameter : "");
        return false;
    }
    // A named formatter is chosen before binding, so the generic one does not replace it.
    if (formatter != nullptr && formatter[0] != '\0') {
        if (KT_ViewMan* viewMan = editorViewMan()) {
            if (KT_ValueToStringObject* found = viewMan->findValueToString(formatter))
                port->valueToString = found;
        }
    }
    return connectParameterPort(*port->portNumber, record);
}

// ---- values ------------------------------------------------------------------------------------

void KT_ViewControl::changeParameterValue(int32_t portNumber, const void* value)
{
    KT_ParameterPort* port = getPort(portNumber);
    if (port == nullptr || value == nullptr)
        return;
    if (!port->isBound()) {
        setParameterValue(portNumber, value);
        return;
    }
    if ((port->parameterType() & 0xFF) == kPortComplex) {
        sendParameterValue(portNumber, value);
        return;
    }
    const float x = *static_cast<const float*>(value);
    const float y = KT_PortValues(*this).applyValueCurve(portNumber, true, x);
    PortState& state = mPortStates[size_t(portNumber)];
    state.echoPending = true;
    state.sentValue = y;
    state.gestureValue = x;
    sendParameterValue(portNumber, &y);
    port->value = x;
    redrawSelf();
}

void KT_ViewControl::setParameterValue(int32_t portNumber, const void* value)
{
    KT_ParameterPort* port = getPort(portNumber);
    if (port == nullptr || value == nullptr)
        return;
    PortState& state = mPortStates[size_t(portNumber)];
    const int32_t type = port->parameterType() & 0xFF;
    if (port->isBound() && type == kPortComplex) {
        state.data = value;
    } else {
        const float v = *static_cast<const float*>(value);
        if (!port->isBound() || !isShapedType(type)) {
            port->value = v;
        } else if (state.echoPending && v == state.sentValue) {
            // Our own value coming back: the control stays where the gesture put it.
            port->value = state.gestureValue;
        } else {
            port->value = KT_PortValues(*this).applyValueCurve(portNumber, false, v);
            state.echoPending = false;
        }
    }
    redrawSelf();
}

void KT_ViewControl::sendParameterValue(int32_t portNumber, const void* value)
{
    const KT_ParameterPort* port = getPort(portNumber);
    KT_View_Interface* vi = viewInterface();
    if (port == nullptr || !port->isBound() || vi == nullptr)
        return;
    // The other ports follow through the view interface, which also writes the info line; this
    // one takes its value here, once, as an unbound port does.
    vi->setParameterFromEditor(*port->parameter, value, port);
    setParameterValue(portNumber, value);
}

void KT_ViewControl::updateInfoLine(int32_t portNumber, const void* value)
{
    const KT_ParameterPort* port = getPort(portNumber);
    KT_View_Interface* vi = viewInterface();
    if (port == nullptr || !port->isBound() || vi == nullptr || port->valueToString == nullptr)
        return;
    KT_ViewMan* viewMan = editorViewMan();
    if (viewMan != nullptr && viewMan->isRefreshPending())
        return;
    const ParameterInfo* record = vi->getParameterInfo(*port->parameter, false);
    if (record == nullptr)
        return;
    // A data parameter has no float: its formatter reads the port's own value.
    const float number = value != nullptr && !KT_isComplexType(record->type)
        ? *static_cast<const float*>(value)
        : port->value;
    char text[KT_ValueToStringObject::kTextSize] = {};
    port->valueToString->formatValue(viewMan, record, &number, text, sizeof(text));
    text[sizeof(text) - 1] = '\0';
    KT_PortValues::postValueInfo(*this, viewMan, vi, *record, text);
}

float KT_ViewControl::getValue(int32_t portNumber) const
{
    const KT_ParameterPort* port = getPort(portNumber);
    if (port == nullptr) {
        KT_STD::debugPrint(
            "KT_ViewControl::getValue( %d ) exceeds port in %s", portNumber, getName());
        return 0.f;
    }
    return port->value;
}

const ParameterInfo* KT_ViewControl::getParamInfo(int32_t portNumber) const
{
    const KT_ParameterPort* port = getPort(portNumber);
    if (port == nullptr) {
        KT_STD::debugPrint(
            "KT_ViewControl::getParamInfo( %d ) exceeds port in %s", portNumber, getName());
        return nullptr;
    }
    KT_View_Interface* vi = viewInterface();
    if (!port->isBound() || vi == nullptr)
        return nullptr;
    return vi->getParameterInfo(*port->parameter, false);
}

// ---- geometry and tree -------------------------------------------------------------------------

KT_ViewControl* KT_ViewControl::getParentControl() const
{
    return dynamic_cast<KT_ViewControl*>(getParent());
}

void KT_ViewControl::addChildControl(KT_ViewControl* child, uint32_t layerMask, bool relative)
{
    if (child == nullptr || child == this)
        return;
    addChild(child);
    if (relative)
        child->offsetTree(mBounds.x, mBounds.y);
    child->setLayerMask(layerMask);
    if (mViewMan != nullptr)
        mViewMan->addControl(child, this);
    child->setLayerVisible(mVisible, kAllLayers, false);
}

// ---- layers, flags, visibility -----------------------------------------------------------------

void KT_ViewControl::setLayerVisible(bool visible, uint32_t layerMask, bool siblingsToo)
{
    if ((mLayerMask & layerMask) != 0) {
        if (mVisible && !visible)
            redrawSelf();
        mControlFlags &= ~uint32_t(kCtlSelected);
        mVisible = visible;
        if (KT_ViewControl* child = firstControlFrom(getFirstChild()))
            child->setLayerVisible(visible, kAllLayers, true);
    }
    // Later siblings in a loop (each by its own override), so long chains cost no stack depth.
    if (siblingsToo) {
        for (KT_Tree* node = getNextSibling(); node != nullptr; node = node->getNextSibling())
            if (auto* sibling = dynamic_cast<KT_ViewControl*>(node))
                sibling->setLayerVisible(visible, layerMask, false);
    }
    redrawSelf();
}

void KT_ViewControl::setEditFlag(bool on)
{
    mControlFlags = on ? (mControlFlags | kCtlEditMode) : (mControlFlags & ~uint32_t(kCtlEditMode));
    for (KT_Tree* node = getFirstChild(); node != nullptr; node = node->getNextSibling()) {
        if (auto* child = dynamic_cast<KT_ViewControl*>(node))
            child->setEditFlag(on);
    }
}

void KT_ViewControl::enableTimer(bool on)
{
    mFlags = on ? (mFlags | kObjTimer) : (mFlags & ~int32_t(kObjTimer));
    if (mViewMan != nullptr)
        mViewMan->requestTimerChainRebuild();
}

// ---- drawing -----------------------------------------------------------------------------------

void KT_ViewControl::drawTree(
    KT_Context& context, const KT_Rect& clip, bool content, bool overlays, bool siblingsToo)
{
    if (isVisible()) {
        context.setFont(nullptr);
        if (mBounds.touches(clip)) {
            context.setFont(nullptr);
            if (content)
                draw(context);
            if (overlays)
                drawEditOverlay(context);
            if (KT_ViewControl* child = firstControlFrom(getFirstChild()))
                child->drawTree(context, clip, content, overlays, true);
            context.setFont(nullptr);
            if (overlays)
                drawLockMark(context);
        } else if (isInEditMode() || !isContainer()) {
            // Children may reach outside their parent (a label under its knob); only a
            // container in play mode clips them away.
            if (KT_ViewControl* child = firstControlFrom(getFirstChild()))
                child->drawTree(context, clip, content, overlays, true);
        }
    }
    if (siblingsToo) {
        for (KT_Tree* node = getNextSibling(); node != nullptr; node = node->getNextSibling())
            if (auto* sibling = dynamic_cast<KT_ViewControl*>(node))
                sibling->drawTree(context, clip, content, overlays, false);
    }
}

void KT_ViewControl::drawAll(KT_Context& context, bool siblingsToo)
{
    draw(context);
    if (KT_ViewControl* child = firstControlFrom(getFirstChild()))
        child->drawAll(context, true);
    if (siblingsToo) {
        for (KT_Tree* node = getNextSibling(); node != nullptr; node = node->getNextSibling())
            if (auto* sibling = dynamic_cast<KT_ViewControl*>(node))
                sibling->drawAll(context, false);
    }
}

void KT_ViewControl::drawEditOverlay(KT_Context& context)
{
    if (!isInEditMode()) {
        if (mViewMan != nullptr && mViewMan->eventRouter().getFocusControl() == this
            && isKeyboardControllable()) {
            context.setColour(kFocusMarkColour);
            drawMarkShape(context, false, nullptr, nullptr);
            mFocusMarkShown = true;
        }
        return;
    }
    const bool selected = (mControlFlags & kCtlSelected) != 0;
    const bool inSelection = (mControlFlags & kCtlInSelection) != 0;
    const int32_t kind = (mFlags & kObjLight) != 0   ? 2
        : (mFlags & (kObjSurface | kObjFilter)) != 0 ? 1
                                                     : 0;
    const int32_t state = (selected ? 1 : 0) + (inSelection ? 2 : 0);
    const uint32_t colour = kEditFrameColours[kind][state];
    const KT_Rect& b = mBounds;
    context.setColour(colour);
    context.frameRect({ b.x + 0.5f, b.y + 0.5f, b.w - 1.f, b.h - 1.f }, 1.f);

    const uint32_t fixed = kCtlLocked | kCtlNoLockItem | kCtlNoResize;
    const bool liveScale = mViewMan == nullptr || mViewMan->getLiveScale();
    if (selected && !inSelection && (mControlFlags & fixed) == 0 && liveScale) {
        const float midX = b.x + b.w / 2.f - 2.f;
        const float midY = b.y + b.h / 2.f - 2.f;
        const float right = b.x + b.w - 5.f;
        const float bottom = b.y + b.h - 5.f;
        const KT_Point handles[] = { { b.x, b.y }, { midX, b.y }, { right, b.y }, { b.x, midY },
            { right, midY }, { b.x, bottom }, { midX, bottom }, { right, bottom } };
        for (const KT_Point& h : handles)
            context.fillRect({ h.x, h.y, kHandleSize, kHandleSize });
    }
    // Surfaces, filters, lights and primitives have no look of their own: their name shows.
    if ((mFlags & (kObjSurface | kObjFilter | kObjLight)) != 0) {
        const float size = context.getFontSize();
        context.setFontSize(kBaseTextSize);
        // Inside the frame: smooth glyphs reach a pixel beyond their box.
        context.pushClip();
        context.intersectClipRect(b);
        context.drawText(getName(), b, 0, 1);
        context.popClip();
        context.setFontSize(size);
    }
}

void KT_ViewControl::drawLockMark(KT_Context& context)
{
    if (!isVisible())
        return;
    bool locked = false;
    for (int32_t i = 0; i < getNumPorts() && !locked; ++i) {
        if (!getPort(i)->isBound())
            continue;
        const ParameterInfo* record = getParamInfo(i);
        locked = record != nullptr && (record->flags & KT_PF_Locked) != 0;
    }
    if (!locked)
        return;
    const KT_Rect& b = mBounds;
    KT_Graphic* graphic = mViewMan != nullptr ? mViewMan->findGraphic("Lock") : nullptr;
    if (graphic != nullptr && graphic->getWidth() > 0.f && graphic->getHeight() > 0.f) {
        // Its first use lets an image graphic load its pixels.
        if (graphic->getUseCount() == 0)
            graphic->use();
        const float w = graphic->getWidth();
        const float h = graphic->getHeight();
        const float scale = std::min({ 1.f, b.w / w, b.h / h });
        const float dw = w * scale;
        const float dh = h * scale;
        graphic->drawDefault(&context, { b.x + (b.w - dw) / 2.f, b.y + b.h - dh, dw, dh });
        return;
    }
    const float size = context.getFontSize();
    context.setColour(kLockedTextColour);
    context.setFontSize(kBaseTextSize);
    context.drawText("locked", b, 1, 1);
    context.setFontSize(size);
}

void KT_ViewControl::drawMarkShape(
    KT_Context& context, bool fill, const KT_Colour* frameColour, const KT_Colour* fillColour)
{
    const KT_Rect r { mBounds.x + 1.f, mBounds.y + 1.f, mBounds.w - 2.f, mBounds.h - 2.f };
    if (isRound()) {
        const KT_Point centre { r.x + r.w / 2.f, r.y + r.h / 2.f };
        const float radius = std::min(r.w, r.h) / 2.f - 1.f;
        if (radius <= 0.f)
            return;
        if (fill && fillColour != nullptr) {
            context.setColourAt(fillColour, 0.f);
            context.fillCircle(centre, radius);
        }
        if (frameColour != nullptr)
            context.setColourAt(frameColour, 0.f);
        context.frameCircle(centre, radius, 1.f);
        return;
    }
    if (fill) {
        if (fillColour != nullptr)
            context.setColourAt(fillColour, 0.f);
        context.fillRect(r);
    }
    if (frameColour != nullptr)
        context.setColourAt(frameColour, 0.f);
    context.frameRect(r, 1.f);
}

void KT_ViewControl::drawMidiLearnOverlay(KT_Context& context, const MidiLearnQuery& query)
{
    bool learnable = false;
    bool assigned = false;
    bool picked = false;
    for (int32_t i = 0; i < getNumPorts(); ++i) {
        if (!getPort(i)->isBound())
            continue;
        const ParameterInfo* record = getParamInfo(i);
        if (record == nullptr || !KT_ControlMenus::isMidiLearnable(*record))
            continue;
        learnable = true;
        assigned = assigned || query.isAssigned(record->ParamID);
        picked = picked || query.isPicked(record->ParamID);
    }
    if (!learnable)
        return;
    const KT_NamedColour* frame = nullptr;
    const KT_NamedColour* fill = nullptr;
    if (mViewMan != nullptr) {
        frame = mViewMan->findColour(picked ? "CC select" : "CC unset");
        fill = mViewMan->findColour("CC set");
    }
    drawMarkShape(context, assigned, frame, fill);
}

bool KT_ViewControl::isKeyboardControllable() const
{
    if (isContainer() || getNumPorts() == 0 || !getPort(0)->isBound())
        return false;
    KT_ViewMan* viewMan = editorViewMan();
    if (viewMan == nullptr || !viewMan->isKeyControlEnabled())
        return false;
    const ParameterInfo* record = getParamInfo(0);
    if (record == nullptr)
        return false;
    const int32_t type = record->type & 0xFF;
    return (type == kPortDiscrete || type == kPortContinuous)
        && (record->flags & KT_PF_NoKeyStep) == 0;
}

void KT_ViewControl::redrawSelf()
{
    if (!mVisible || mViewMan == nullptr)
        return;
    const KT_Rect area = getVisibleBounds();
    if (isInEditMode() || (area.w > 0.f && area.h > 0.f))
        mViewMan->invalidateRect(&area);
}

KT_ViewControl* firstControlFrom(KT_Tree* node)
{
    for (; node != nullptr; node = node->getNextSibling())
        if (auto* control = dynamic_cast<KT_ViewControl*>(node))
            return control;
    return nullptr;
}

KT_ViewControl* nextControlAfter(const KT_Tree* node)
{
    return firstControlFrom(node->getNextSibling());
}

bool isInSameTree(const KT_Tree* node, const KT_Tree* control)
{
    constexpr int32_t kVisitBudget = 1 << 20;
    if (node == nullptr || control == nullptr)
        return false;
    // The top of the tree, then the first of that level: the root and the controls put beside it.
    const KT_Tree* top = node;
    int32_t steps = 0;
    while (top->getParent() != nullptr && steps++ < kVisitBudget)
        top = top->getParent();
    while (top->getPrevSibling() != nullptr && steps++ < kVisitBudget)
        top = top->getPrevSibling();
    std::vector<const KT_Tree*> pending { top };
    int32_t visits = 0;
    while (!pending.empty() && visits++ < kVisitBudget) {
        const KT_Tree* at = pending.back();
        pending.pop_back();
        if (at == control)
            return true;
        if (const KT_Tree* next = at->getNextSibling())
            pending.push_back(next);
        if (const KT_Tree* child = at->getFirstChild())
            pending.push_back(child);
    }
    return false;
}

KT_ViewControl* findControlByName(KT_Tree* start, const char* inName, int64_t* visitBudget)
{
    return dynamic_cast<KT_ViewControl*>(
        findGuiObjectByName(start, inName, kObjControl, visitBudget));
}
