#include "KT_Editor/Controls/Text/KT_View_Display.h"

#include "KT_Editor/Control/Companions/KT_PortValues.h"
#include "KT_Editor/Control/KT_ControlLook.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Control/KT_TextUtil.h"
#include "KT_Editor/Controls/Panes/KT_View_Pane.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KT_View/KT_CustomMenus.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Objects/KT_ModuleRecords.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace {

constexpr KT_SlotName kDisplayColourSlots[] = { "Background", "Border", "Text", "TextInactive" };
constexpr KT_SlotName kDisplayGraphicSlots[] = { "DisplayBackground", "DisplayValue" };
constexpr int32_t kDisplayIntegerTypes[] = { kPortDiscrete, kPortReference };
constexpr int32_t kDisplayMeterTypes[] = { kPortMeter };
constexpr int32_t kDisplayTargetTypes[] = { kPortContinuous, kPortDiscrete };
constexpr KT_PortDefinition kDisplayPorts[] = {
    { 0, "integer", 2, kDisplayIntegerTypes },
    { 1, "meter", 1, kDisplayMeterTypes },
    { 2, "target", 2, kDisplayTargetTypes },
};

// The editor's own look (the knob's and the button's palette).
constexpr uint32_t kDisplayFill = 0x1B1F25FFu;
constexpr uint32_t kDisplayFrame = 0x56606EFFu;
constexpr uint32_t kDisplayTextColour = 0xE6E6E6FFu;
constexpr uint32_t kDisplayAccent = 0xE08A2CFFu;
/** Room the chevron takes at the right of the own look. */
constexpr float kDisplayChevronRoom = 10.f;

/** The view manager's "ModulationMenu" for this editor's product, or null. */
const KT_CustomMenu* displayModulationMenu(KT_ViewMan* viewMan)
{
    const char* product = viewMan != nullptr ? viewMan->getPluginInfo().productName : "";
    return KT_CustomMenus::findMenu("ModulationMenu", product);
}

/** A whole number from a skin text, or `fallback` when it holds none. */
int32_t displayReadInt(const char* value, int32_t fallback)
{
    if (value == nullptr)
        return fallback;
    char* end = nullptr;
    const long read = std::strtol(value, &end, 10);
    if (end == value)
        return fallback;
    return int32_t(std::clamp(read, long(INT_MIN), long(INT_MAX)));
}

} // namespace

int32_t KT_View_Display::roundValue(float x)
{
    const double r = std::floor(double(x) + 0.5);
    if (!(r > double(INT_MIN)))
        return r == r ? INT_MIN : 0;
    return r < double(INT_MAX) ? int32_t(r) : INT_MAX;
}

bool KT_View_Display::isActionParameter(const ParameterInfo& record)
{
    return (uint32_t(record.flags) & kActionFlag) != 0;
}

// ---- type record and making ---------------------------------------------------------------------

KT_DEFINE_CONTROL_TYPE(KT_View_Display, "Display", 64.f, 12.f, 17, false, "Display", true)

KT_View_Display::KT_View_Display(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_FontControl(viewMan, bounds)
{
    setupSlots(
        0, 3, kDisplayPorts, 0, nullptr, 4, kDisplayColourSlots, 2, kDisplayGraphicSlots, false);
    KT_adoptControlType(*this);
    mWantsWheelUndo = true;
}

KT_View_Display::~KT_View_Display()
{
    if (sBeamTarget == this)
        sBeamTarget = nullptr;
    if (mBeamActive)
        sBeamTarget = nullptr;
}

// ---- value --------------------------------------------------------------------------------------

bool KT_View_Display::isReference() const
{
    const ParameterInfo* record = getParamInfo(0);
    return record != nullptr && (record->type & 0xFF) == KT_PARAM_TARGET;
}

bool KT_View_Display::connectParameterPort(int32_t index, const ParameterInfo* record)
{
    // A parameter the port refuses leaves the display as it was (the base logs the refusal).
    const KT_PortDefinition* definition = getPortDefinition(index);
    if (record != nullptr && definition != nullptr && !definition->acceptsType(record->type))
        return KT_ViewControl::connectParameterPort(index, record);
    if (index == 0 && record != nullptr) {
        mValueNames.clear();
        mCustomMenu = nullptr;
        if ((record->type & 0xFF) == KT_PARAM_DISCRETE) {
            mMinimum = record->minValue;
            mMaximum = record->maxValue;
            mDefault = record->defaultValue;
            if ((record->flags & KT_PF_ModSource) != 0 && record->maxValue > 10.f)
                mCustomMenu = displayModulationMenu(editorViewMan());
            const double span = double(mMaximum) - double(mMinimum);
            KT_View_Interface* vi = viewInterface();
            if (mCustomMenu == nullptr && vi != nullptr) {
                // A range from outside may be anything: the table stays bounded, and a value
                // without a name shows its number.
                if (std::isfinite(span) && span >= 0.0 && span < double(kMaxValueNames)
                    && std::fabs(mMinimum) <= kLargestWhole) {
                    const int32_t count = int32_t(span) + 1;
                    mValueNames.resize(size_t(count));
                    for (int32_t i = 0; i < count; ++i) {
                        const float v = mMinimum + float(i);
                        ValueName& name = mValueNames[size_t(i)];
                        name.fill('\0');
                        vi->getParameterText(record->ParamID, &v, name.data(), name.size());
                        name.back() = '\0';
                    }
                } else {
                    KT_STD::debugPrint("%s: range %f..%f gets no value names", getName(),
                        double(mMinimum), double(mMaximum));
                }
            }
        } else if ((record->type & 0xFF) == KT_PARAM_TARGET) {
            mMinimum = -1.f;
            mMaximum = record->maxValue;
            mDefault = -1.f;
        }
    } else if (index == 1 && record != nullptr) {
        mMeterMinimum = record->minValue;
        mMeterMaximum = record->maxValue;
        mMeterValue = 0.f;
        enableTimer(true);
    }
    return KT_ViewControl::connectParameterPort(index, record);
}

void KT_View_Display::setParameterValue(int32_t portNumber, const void* value)
{
    KT_ViewControl::setParameterValue(portNumber, value);
    if (portNumber != 0 || value == nullptr)
        return;
    // The port keeps a drag's unrounded position while the parameter holds it rounded.
    mValue = getValue(0);
    if (mClientPane != nullptr && getParamInfo(0) != nullptr) {
        const int32_t page = roundValue(mValue - mMinimum);
        if (page >= 0 && page < mClientPane->getNumLayers()
            && page != mClientPane->getCurrentLayer()) {
            mClientPane->selectLayer(page);
            sendMessage(0, kMsgPageFollowed, page, nullptr);
        }
    }
}

bool KT_View_Display::valueText(float value, bool forInfo, char* text, size_t size) const
{
    if (text == nullptr || size == 0)
        return false;
    text[0] = '\0';
    const ParameterInfo* record = getParamInfo(0);
    if (record == nullptr)
        return false;
    const int32_t rounded = roundValue(value);
    if (!mValueNames.empty()) {
        // Drawing takes the name the value has reached, the info line the nearest one.
        const double offset = double(value) - double(mMinimum);
        const double at = forInfo ? std::floor(offset + 0.5) : std::trunc(offset);
        if (at >= 0.0 && at < double(mValueNames.size())) {
            KT_copyBounded(text, size, mValueNames[size_t(at)].data());
            return true;
        }
        std::snprintf(text, size, "%d", int(rounded));
        return true;
    }
    if (mCustomMenu != nullptr) {
        if (const KT_CustomMenuEntry* entry = mCustomMenu->findEntry(rounded)) {
            KT_copyBounded(text, size, entry->text.c_str());
            return true;
        }
        if (forInfo)
            std::snprintf(text, size, "%d", int(rounded));
        return forInfo;
    }
    if ((record->type & 0xFF) == KT_PARAM_TARGET) {
        if (rounded == -1) {
            KT_copyBounded(text, size, "none");
            return true;
        }
        KT_View_Interface* vi = viewInterface();
        const ParameterInfo* target
            = vi != nullptr ? vi->getParameterInfo(rounded, false) : nullptr;
        const KT_ObjectInfoRow* module
            = target != nullptr ? vi->getModuleInfo(target->moduleID) : nullptr;
        if (target == nullptr || module == nullptr) {
            if (forInfo)
                std::snprintf(text, size, "%d", int(rounded));
            return forInfo;
        }
        std::snprintf(text, size, "%.*s: %.*s", int(sizeof(module->shortName)), module->shortName,
            int(sizeof(target->longName)), target->longName);
        return true;
    }
    // A choice too wide for a table of names shows its number.
    const bool number = forInfo || (record->type & 0xFF) == KT_PARAM_DISCRETE;
    if (number)
        std::snprintf(text, size, "%d", int(rounded));
    return number;
}

void KT_View_Display::updateInfoLine(int32_t portNumber, const void* value)
{
    if (portNumber != 0) {
        KT_ViewControl::updateInfoLine(portNumber, value);
        return;
    }
    const ParameterInfo* record = getParamInfo(0);
    KT_View_Interface* vi = viewInterface();
    if (record == nullptr || vi == nullptr)
        return;
    KT_ViewMan* viewMan = editorViewMan();
    if (viewMan != nullptr && viewMan->isRefreshPending())
        return;
    const float number = value != nullptr ? *static_cast<const float*>(value) : mValue;
    char text[64];
    valueText(number, true, text, sizeof text);
    KT_PortValues::postValueInfo(*this, viewMan, vi, *record, text);
}

void KT_View_Display::sendValue(float value)
{
    if (!std::isfinite(value))
        return;
    changeParameterValue(0, &value);
}

void KT_View_Display::setClientPane(KT_View_Pane* pane)
{
    mClientPane = pane;
    redrawSelf();
}

void KT_View_Display::followPage(int32_t page)
{
    if (mClientPane != nullptr && page >= 0 && page < mClientPane->getNumLayers()
        && page != mClientPane->getCurrentLayer())
        mClientPane->selectLayer(page);
}

// ---- input --------------------------------------------------------------------------------------

bool KT_View_Display::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    const ParameterInfo* record = getParamInfo(0);
    KT_ViewMan* viewMan = editorViewMan();
    if (record == nullptr || record->minValue == record->maxValue)
        return false;
    const bool context = (modifiers & kContextClick) != 0;
    if ((record->type & 0xFF) == KT_PARAM_TARGET) {
        if (context) {
            // The menu holds the parameter items too, so the view manager opens no second one.
            showTargetMenu(point,
                viewMan != nullptr ? viewMan->eventRouter().getLastParameterRecord() : nullptr);
            return true;
        }
        mLastMouse = point;
        mPressPointInView = point;
        mPressedBefore
            = viewMan != nullptr ? viewMan->eventRouter().getLastParameterRecord() : nullptr;
        mBeamOrigin = { mBounds.x + mBounds.w * 0.5f, mBounds.y + mBounds.h * 0.5f };
        mBeamActive = true;
        sBeamTarget = nullptr;
        if (viewMan != nullptr)
            viewMan->registerPriorityControl(this, true, 0);
        updateBeamRect(true);
        invalidateBeam();
        return true;
    }
    if ((record->type & 0xFF) != KT_PARAM_DISCRETE)
        return false;
    const float range = mMaximum - mMinimum;
    if (context) {
        if (viewMan == nullptr)
            return false;
        viewMan->beginMenu(this, point, KT_ViewMan::kMenuOwn);
        int32_t checked = 0;
        if (mIterate || range < kContextMenuRange) {
            checked = buildValueMenu(0);
            viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
        }
        if (mMenuSorted)
            viewMan->sortMenus();
        buildParameterMenu(0);
        viewMan->showMenu(checked);
        return true;
    }
    if (mIterate) {
        float next = float(roundValue(mValue)) + 1.f;
        if (next > mMaximum)
            next = mMinimum;
        sendValue(next);
        return true;
    }
    if (range <= kPlainMenuRange && !mForceDrag) {
        if (viewMan == nullptr)
            return false;
        viewMan->beginMenu(this, point, KT_ViewMan::kMenuOwn);
        const int32_t checked = buildValueMenu(0);
        if (mMenuSorted)
            viewMan->sortMenus();
        // The choice was made inside this press: its undo step closes with it.
        viewMan->showMenu(checked);
        return false;
    }
    mLastMouse = point;
    mDragging = true;
    return true;
}

void KT_View_Display::mouseDrag(const KT_Point& point, uint32_t modifiers)
{
    if (mBeamActive) {
        hideOverlays(true);
        updateBeamRect(true);
        mLastMouse = point;
        sBeamTarget = nullptr;
        KT_ViewMan* viewMan = editorViewMan();
        KT_ViewControl* root = viewMan != nullptr ? viewMan->getRootControl() : nullptr;
        KT_ViewControl* hit
            = root != nullptr ? root->getControlInPoint(point, false, nullptr) : nullptr;
        if (hit != nullptr && hit != this && beamParameterOf(hit) != nullptr)
            sBeamTarget = hit;
        updateBeamRect(false);
        invalidateBeam();
        return;
    }
    const ParameterInfo* record = getParamInfo(0);
    if (record == nullptr || (record->type & 0xFF) != KT_PARAM_DISCRETE)
        return;
    if (mDragging) {
        float dy = point.y - mLastMouse.y;
        if (mNormedMouseTravel != 0) {
            KT_ViewMan* viewMan = editorViewMan();
            const KT_ViewControl* root = viewMan != nullptr ? viewMan->getRootControl() : nullptr;
            const float height = root != nullptr ? root->getBounds().h : 0.f;
            const float sweep = float(mNormedMouseTravel) / 100.f * height;
            if (sweep > 0.f)
                dy = dy / sweep * (mMaximum - mMinimum);
        }
        if (std::fabs(dy) >= 1.f) {
            mLastMouse = point;
            sendValue(std::clamp(mValue - dy, mMinimum, std::max(mMinimum, mMaximum)));
        }
        return;
    }
    if (!mIterate)
        return;
    // Painting: a press on one of a row of alike displays, dragged over the others, gives them
    // this value.
    KT_ViewControl* parent = getParentControl();
    if (parent == nullptr)
        return;
    KT_ViewControl* other = nullptr;
    for (KT_Tree* node = parent->getFirstChild(); node != nullptr; node = node->getNextSibling()) {
        auto* child = dynamic_cast<KT_ViewControl*>(node);
        if (child != nullptr && child->isVisible() && child->getBounds().contains(point))
            other = child;
    }
    if (other == nullptr || other == this || other->getBounds().w != mBounds.w
        || other->getBounds().h != mBounds.h)
        return;
    const ParameterInfo* theirs = other->getParamInfo(0);
    if (theirs == nullptr || theirs->minValue != record->minValue
        || theirs->maxValue != record->maxValue || theirs->shortName[0] != record->shortName[0])
        return;
    const float value = mValue;
    other->changeParameterValue(0, &value);
}

void KT_View_Display::mouseDoubleClick(const KT_Point& point, uint32_t modifiers)
{
    const ParameterInfo* record = getParamInfo(0);
    if (record == nullptr || (record->type & 0xFF) != KT_PARAM_DISCRETE)
        return;
    if (mIterate) {
        float next = float(roundValue(mValue)) + 1.f;
        if (next > mMaximum)
            next = mMinimum;
        sendValue(next);
    } else if (mDragging) {
        sendValue(float(roundValue(mDefault)));
    }
}

void KT_View_Display::mouseWheel(int32_t delta, uint32_t modifiers)
{
    const ParameterInfo* record = getParamInfo(0);
    if (record == nullptr || delta == 0 || (record->type & 0xFF) != KT_PARAM_DISCRETE
        || isActionParameter(*record))
        return;
    const int32_t current = roundValue(mValue);
    int32_t next = current;
    if (mCustomMenu != nullptr) {
        const KT_CustomMenuEntry* entry = delta >= 1 ? mCustomMenu->findNextEntry(current)
                                                     : mCustomMenu->findPreviousEntry(current);
        if (entry == nullptr)
            return;
        next = entry->number;
    } else {
        // One value per event, however many notches it carries.
        next = int32_t(std::clamp(
            int64_t(current) + std::clamp(delta, -1, 1), int64_t(INT_MIN), int64_t(INT_MAX)));
    }
    const float lo = std::ceil(std::min(mMinimum, mMaximum));
    const float hi = std::floor(std::max(mMinimum, mMaximum));
    const float value = std::clamp(float(next), lo, hi);
    if (value != mValue)
        sendValue(value);
}

bool KT_View_Display::mouseEnter(const KT_Point& point)
{
    const ParameterInfo* record = getParamInfo(0);
    if (record == nullptr)
        return true;
    if ((record->flags & KT_PF_Hidden) != 0)
        return false;
    const float value = mValue;
    updateInfoLine(0, &value);
    return true;
}

void KT_View_Display::timer()
{
    if (!isVisible() || getParamInfo(1) == nullptr)
        return;
    const float* level = KT_PortValues(*this).getParameterValue(1);
    if (level != nullptr && *level != mMeterValue) {
        mMeterValue = *level;
        redrawSelf();
    }
}

// ---- drawing ------------------------------------------------------------------------------------

bool KT_View_Display::hasBody() const
{
    return KT_hasSkinBody(*this, kBackground, kBorder, kDisplayBackground, kDisplayValue);
}

void KT_View_Display::draw(KT_Context& context)
{
    const KT_Rect& r = mBounds;
    if (r.w <= 0.f || r.h <= 0.f)
        return;
    const ParameterInfo* record = getParamInfo(0);
    if (mInvisibleDefault && record != nullptr && float(roundValue(mValue)) == mDefault)
        return;
    char text[64];
    const bool shown = valueText(mValue, false, text, sizeof text);
    const bool menu = record != nullptr
        && (!mValueNames.empty() || mCustomMenu != nullptr
            || (record->type & 0xFF) == KT_PARAM_TARGET);
    context.pushClip();
    context.intersectClipRect(r);
    context.setFont(mFont);
    context.setFontSize(mFontSize);
    if (!hasBody()) {
        drawOwnLook(context, shown ? text : nullptr, menu);
        context.popClip();
        return;
    }
    KT_NamedColour* background = getSlotColour(kBackground);
    KT_NamedColour* border = getSlotColour(kBorder);
    KT_drawSkinBody(context, r, getSlotGraphic(kDisplayBackground), background, border);
    if (KT_Graphic* graphic = getSlotGraphic(kDisplayValue)) {
        float position = 0.f;
        if (getParamInfo(1) != nullptr && mMeterMaximum != mMeterMinimum)
            position = (mMeterValue - mMeterMinimum) / (mMeterMaximum - mMeterMinimum);
        else if (mMaximum != mMinimum)
            position = (mValue - mMinimum) / (mMaximum - mMinimum);
        position = std::isfinite(position) ? std::clamp(position, 0.f, 1.f) : 0.f;
        graphic->draw(&context, r, position, 0.f, 1.f, background, border);
    } else if (shown) {
        KT_NamedColour* colour = getSlotColour(kText);
        if (float(mInactiveValue) == mValue && getSlotColour(kTextInactive) != nullptr)
            colour = getSlotColour(kTextInactive);
        context.setColourAt(colour, 0.f);
        context.drawText(text, { r.x, r.y + mFontVOffset, r.w, r.h }, mFontAlignment,
            mFontVAlignment != 0 ? 1 : 0);
    }
    context.popClip();
}

void KT_View_Display::drawOwnLook(KT_Context& context, const char* text, bool menu)
{
    const KT_Rect& r = mBounds;
    context.setColour(kDisplayFill);
    context.fillRect(r);
    context.setColour(kDisplayFrame);
    context.frameRect({ r.x + 0.5f, r.y + 0.5f, r.w - 1.f, r.h - 1.f }, 1.f);
    const bool chevron = menu && r.w >= 3.f * kDisplayChevronRoom && r.h >= 8.f;
    const float room = r.w - 6.f - (chevron ? kDisplayChevronRoom : 0.f);
    if (chevron) {
        // A small "v" at the right: a menu opens here.
        const float cx = r.x + r.w - kDisplayChevronRoom * 0.5f - 2.f;
        const float cy = r.y + r.h * 0.5f;
        const float s = std::min(3.f, r.h * 0.2f);
        context.setColour(kDisplayAccent);
        context.drawLine({ cx - s, cy - s * 0.5f }, { cx, cy + s * 0.5f }, 1.2f);
        context.drawLine({ cx, cy + s * 0.5f }, { cx + s, cy - s * 0.5f }, 1.2f);
    }
    if (text == nullptr || text[0] == '\0' || room <= 0.f)
        return;
    KT_NamedColour* colour = getSlotColour(kText);
    if (float(mInactiveValue) == mValue && getSlotColour(kTextInactive) != nullptr)
        colour = getSlotColour(kTextInactive);
    if (colour != nullptr)
        context.setColourAt(colour, 0.f);
    else
        context.setColour(kDisplayTextColour);
    fitFontSize(context, text, room);
    context.drawText(text, { r.x + 3.f, r.y + mFontVOffset, room, r.h }, mFontAlignment,
        mFontVAlignment != 0 ? 1 : 0);
}

// ---- messages, copies, lines --------------------------------------------------------------------

void KT_View_Display::receiveMessage(
    KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    if (code == kMsgControlGone && sender != nullptr) {
        if (sender == mClientPane)
            mClientPane = nullptr;
        if (sender == sBeamTarget)
            sBeamTarget = nullptr;
    }
    KT_FontControl::receiveMessage(sender, code, argument, pointer);
}

KT_ViewControl* KT_View_Display::clone(
    bool siblingsToo, KT_ViewControl* newParent, float dx, float dy)
{
    KT_ViewControl* copy = KT_FontControl::clone(siblingsToo, newParent, dx, dy);
    if (auto* display = dynamic_cast<KT_View_Display*>(copy)) {
        display->mIterate = mIterate;
        display->mForceDrag = mForceDrag;
    }
    return copy;
}

int32_t KT_View_Display::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    int32_t count = KT_FontControl::getPropertyDescriptors(array);
    array[count++]
        = KT_PropertyDescriptor::makeBool("Value Menu upside down", &mMenuUpsideDown, 0.f);
    array[count++] = KT_PropertyDescriptor::makeBool("Sort Menu alphabetically", &mMenuSorted, 0.f);
    array[count++]
        = KT_PropertyDescriptor::makeInt("normedMouseTravel", &mNormedMouseTravel, 0.f, 100.f, 0.f);
    array[count++]
        = KT_PropertyDescriptor::makeInt("inactiveValue", &mInactiveValue, -100.f, 100.f, 0.f);
    return count;
}

void KT_View_Display::appendPropertyLines(std::string& out)
{
    KT_FontControl::appendPropertyLines(out);
    if (mClientPane != nullptr)
        KT_appendPropertyLine(out, getName(), "clientpane", 1, mClientPane->getName());
    if (mIterate)
        KT_appendPropertyLine(out, getName(), "iterate", 1, "yes");
    if (mInvisibleDefault)
        KT_appendPropertyLine(out, getName(), "invisibleDefault", 1, "yes");
    if (mForceDrag)
        KT_appendPropertyLine(out, getName(), "forceDrag", 1, "yes");
}

void KT_View_Display::setProperty(const char* name, int32_t id, const char* value)
{
    KT_FontControl::setProperty(name, id, value);
    if (name == nullptr || value == nullptr)
        return;
    if (std::strcmp(name, "clientpane") == 0) {
        KT_ViewMan* viewMan = editorViewMan();
        KT_Tree* root = viewMan != nullptr ? viewMan->getEditRoot() : nullptr;
        auto* pane = dynamic_cast<KT_View_Pane*>(
            root != nullptr && std::strlen(value) >= 3 ? findControlByName(root, value) : nullptr);
        if (pane == nullptr) {
            std::printf(
                "WOOOPS... %s wants clientpane %s, but it doesn't exist...\n", getName(), value);
            return;
        }
        mClientPane = pane;
        if (getParamInfo(0) != nullptr)
            followPage(roundValue(mValue - mMinimum));
    } else if (std::strcmp(name, "iterate") == 0) {
        mIterate = true;
    } else if (std::strcmp(name, "forceDrag") == 0) {
        mForceDrag = true;
    } else if (std::strcmp(name, "invisibleDefault") == 0) {
        mInvisibleDefault = true;
    } else if (std::strcmp(name, "displayTextAlignment") == 0) {
        mFontAlignment = std::clamp(displayReadInt(value, mFontAlignment), 0, 2);
    } else if (std::strcmp(name, "displayTextVAlignment") == 0) {
        mFontVAlignment = std::clamp(displayReadInt(value, mFontVAlignment), 0, 2);
    } else if (std::strcmp(name, "displayTextSize") == 0) {
        const float size = std::strtof(value, nullptr);
        if (std::isfinite(size) && size > 0.f)
            mFontSize = std::clamp(size, 7.f, 100.f);
    } else if (std::strcmp(name, "displayTextVOffset") == 0) {
        const float offset = std::strtof(value, nullptr);
        if (std::isfinite(offset))
            mFontVOffset = std::clamp(offset, -20.f, 20.f);
    } else if (std::strcmp(name, "normedMouseTravel") == 0) {
        mNormedMouseTravel = std::clamp(displayReadInt(value, 0), 0, 100);
    }
}
