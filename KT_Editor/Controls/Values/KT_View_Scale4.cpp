#include "KT_Editor/Controls/Values/KT_View_Scale4.h"

#include "KT_Editor/Control/Companions/KT_ControlMenus.h"
#include "KT_Editor/Control/KT_ControlLook.h"
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Objects/KT_ModuleRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr KT_SlotName kScaleColourSlots[]
    = { "Background", "Border", "Dot", "Line", "Text", "SelectDot", "Meter", "Fill" };
constexpr KT_SlotName kScaleGraphicSlots[] = { "Background" };
constexpr int32_t kScaleBlockTypes[] = { kPortComplex };
constexpr int32_t kScaleMeterTypes[] = { kPortMeter };
constexpr KT_PortDefinition kScalePorts[] = {
    { 0, "Scale", 1, kScaleBlockTypes },
    { 1, "Meter", 1, kScaleMeterTypes },
};
constexpr KT_ChoiceName kScaleDotShapes[] = { "square", "circle", "" };
constexpr const char* kScaleNoteNames[12]
    = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

// The editor's own palette for colour slots the skin leaves empty.
constexpr uint32_t kScaleBackground = 0x1A1D22FF;
constexpr uint32_t kScaleBorder = 0x3A414CFF;
constexpr uint32_t kScaleGrid = 0x272C34FF;
constexpr uint32_t kScaleLine = 0xE08A2CFF;
constexpr uint32_t kScaleFill = 0xE08A2C40;
constexpr uint32_t kScaleDot = 0xF2F2F2FF;
constexpr uint32_t kScaleSelectDot = 0xF4A848FF;
constexpr uint32_t kScaleText = 0x8A93A3FF;

/** Inputs 48, 64, 80, 96 and levels 127. */
constexpr uint32_t kScaleDefaultInputs = 0x30405060u;
constexpr uint32_t kScaleDefaultOutputs = 0x7F7F7F7Fu;

} // namespace

KT_DEFINE_CONTROL_TYPE(KT_View_Scale4, "Scale4", 132.f, 68.f, 23, false, "Scale4", true)

KT_View_Scale4::KT_View_Scale4(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    setupSlots(0, 2, kScalePorts, 0, nullptr, 8, kScaleColourSlots, 1, kScaleGraphicSlots, false);
    KT_adoptControlType(*this);
    mCurveBlock
        = { kScaleDefaultInputs, kScaleDefaultOutputs, kScaleDefaultInputs, kScaleDefaultOutputs };
    mInnerRect = innerRect();
}

// ---- the curve ----------------------------------------------------------------------------------

int32_t KT_View_Scale4::pointValue(uint32_t word, int32_t i)
{
    return i >= 0 && i < 4 ? int32_t((word >> (24 - 8 * i)) & 0x7F) : 0;
}

uint32_t KT_View_Scale4::withPointValue(uint32_t word, int32_t i, int32_t value)
{
    if (i < 0 || i > 3)
        return word;
    const int32_t shift = 24 - 8 * i;
    return (word & ~(0xFFu << shift)) | (uint32_t(std::clamp(value, 0, 127)) << shift);
}

int32_t KT_View_Scale4::inputOf(int32_t i) const
{
    return pointValue(mCurveBlock[size_t(inputWord())], i);
}

int32_t KT_View_Scale4::outputOf(int32_t i) const
{
    return pointValue(mCurveBlock[size_t(inputWord() + 1)], i);
}

void KT_View_Scale4::setMode(int32_t mode)
{
    mMode = mode == kMode_Velocity ? kMode_Velocity : kMode_Key;
    redrawSelf();
}

KT_Rect KT_View_Scale4::innerRect() const
{
    return { mBounds.x + kInset, mBounds.y + kInset, mBounds.w - 2.f * kInset,
        mBounds.h - 2.f * kInset };
}

KT_Point KT_View_Scale4::getVelocityPoint(uint32_t inputs, uint32_t outputs, int32_t i) const
{
    const KT_Rect r = innerRect();
    const float in = float(pointValue(inputs, i));
    const float out = float(pointValue(outputs, i));
    return { in / 127.f * r.w + r.x, (1.f - out / 127.f) * r.h + r.y };
}

KT_Point KT_View_Scale4::getKeyPoint(uint32_t inputs, uint32_t outputs, int32_t i) const
{
    const KT_Rect r = innerRect();
    const float k = float(std::clamp(pointValue(inputs, i) - 20, 0, 90));
    const float out = float(pointValue(outputs, i));
    return { k / 90.f * r.w + r.x, (1.f - out / 127.f) * r.h + r.y };
}

KT_Point KT_View_Scale4::pointPosition(int32_t i) const
{
    const uint32_t inputs = mCurveBlock[size_t(inputWord())];
    const uint32_t outputs = mCurveBlock[size_t(inputWord() + 1)];
    return mMode == kMode_Velocity ? getVelocityPoint(inputs, outputs, i)
                                   : getKeyPoint(inputs, outputs, i);
}

std::string KT_View_Scale4::noteName(int32_t note)
{
    note = std::clamp(note, 0, 127);
    char text[16];
    std::snprintf(text, sizeof text, "%s%d", kScaleNoteNames[note % 12], int(note / 12 - 3));
    return text;
}

std::string KT_View_Scale4::infoText(int32_t input, int32_t output) const
{
    char text[40];
    if (mMode == kMode_Velocity)
        std::snprintf(text, sizeof text, "Vel%d -> %d", int(input), int(output));
    else
        std::snprintf(text, sizeof text, "%s -> %d", noteName(input).c_str(), int(output));
    return text;
}

// ---- values
// ---------------------------------------------------------------------------------------

void KT_View_Scale4::setParameterValue(int32_t portNumber, const void* value)
{
    if (value == nullptr)
        return;
    if (portNumber == 0) {
        const KT_ParameterPort* port = getPort(0);
        const ParameterInfo* record
            = port != nullptr && port->isBound() ? getParamInfo(0) : nullptr;
        if (value != static_cast<const void*>(mCurveBlock.data()) && record != nullptr) {
            // The parameter's maximum is its byte size; the block takes no more than its own.
            const float size = record->maxValue;
            const int32_t count
                = std::isfinite(size) ? int32_t(std::clamp(size, 0.f, float(kBlockBytes))) : 0;
            if (count < kBlockBytes)
                KT_STD::debugPrint("%s: the curve parameter holds %d bytes of %d", getName(),
                    int(count), int(kBlockBytes));
            std::memcpy(mCurveBlock.data(), value, size_t(count));
            // Every point is 7 bits.
            for (uint32_t& word : mCurveBlock)
                word &= 0x7F7F7F7Fu;
        }
        KT_ViewControl::setParameterValue(portNumber, value);
        return;
    }
    if (portNumber == 1)
        KT_ViewControl::setParameterValue(portNumber, value);
}

void KT_View_Scale4::updateInfoLine(int32_t portNumber, const void* value)
{
    const KT_ParameterPort* port = getPort(portNumber);
    KT_View_Interface* vi = viewInterface();
    if (port == nullptr || !port->isBound() || vi == nullptr)
        return;
    const char* label = mMode == kMode_Velocity ? "Velocity Scale" : "Key Scale";
    const std::string text = infoText(mSelectedInput, mSelectedOutput);
    mInfoText = std::string(label) + ": " + text;
    KT_ViewMan* viewMan = editorViewMan();
    const ParameterInfo* record = vi->getParameterInfo(*port->parameter, false);
    if (viewMan == nullptr || record == nullptr)
        return;
    if (KT_InfoLine* line = viewMan->getInfoLine(0)) {
        line->owner = vi->getModuleInfo(record->moduleID);
        std::snprintf(line->label, sizeof line->label, "%s", label);
        std::snprintf(line->text, sizeof line->text, "%s", text.c_str());
        viewMan->postInfoLine(0, true);
    }
}

// ---- editing ------------------------------------------------------------------------------------

bool KT_View_Scale4::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    mLastMouse = point;
    mSelectedPoint = -1;
    float best = 1000.f;
    for (int32_t i = 0; i < 4; ++i) {
        const KT_Point p = pointPosition(i);
        const float dx = point.x - p.x;
        const float dy = point.y - p.y;
        const float d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            mSelectedPoint = i;
        }
    }
    if (!(best <= kGrabDistanceSquared)) {
        mSelectedPoint = -1;
        return false;
    }
    mDragAnchor = pointPosition(mSelectedPoint);
    mSelectedOutput = outputOf(mSelectedPoint);
    mSelectedInput = inputOf(mSelectedPoint);
    changeParameterValue(0, mCurveBlock.data());
    redrawSelf();
    return true;
}

void KT_View_Scale4::mouseDrag(const KT_Point& point, uint32_t modifiers)
{
    if (mSelectedPoint < 0 || mSelectedPoint > 3 || !std::isfinite(point.x)
        || !std::isfinite(point.y))
        return;
    const float dx = point.x - mLastMouse.x;
    mDragAnchor.x += point.x - mLastMouse.x;
    mDragAnchor.y += point.y - mLastMouse.y;
    mLastMouse = point;

    const KT_Rect r = innerRect();
    const float t = r.w > 0.f ? (mDragAnchor.x - r.x) / r.w : 0.f;
    const float u = r.h > 0.f ? (mDragAnchor.y - r.y) / r.h : 0.f;
    // Large moves far outside are cut before they become integers.
    const float tt = std::clamp(t, -2.f, 2.f);
    const float uu = std::clamp(u, -2.f, 2.f);
    // Values come from the same scales the points are drawn with, rounded, so that a point
    // taken and moved straight up or down keeps its input.
    const int32_t input = mMode == kMode_Velocity
        ? std::clamp(int32_t(std::lround(127.f * tt)), 0, 127)
        : std::clamp(20 + int32_t(std::lround(90.f * tt)), 21, 109);
    const int32_t output = std::clamp(127 - int32_t(std::lround(127.f * uu)), 0, 127);

    int32_t ins[4];
    int32_t outs[4];
    for (int32_t i = 0; i < 4; ++i) {
        ins[i] = inputOf(i);
        outs[i] = outputOf(i);
    }
    int32_t s = mSelectedPoint;
    ins[s] = input;
    outs[s] = output;
    // Past a neighbour the point takes its place, so that the inputs stay in order.
    if (dx > 0.f) {
        while (s < 3 && ins[s + 1] < input) {
            ins[s] = ins[s + 1];
            outs[s] = outs[s + 1];
            ++s;
            ins[s] = input;
            outs[s] = output;
        }
    } else if (dx < 0.f) {
        while (s > 0 && ins[s - 1] > input) {
            ins[s] = ins[s - 1];
            outs[s] = outs[s - 1];
            --s;
            ins[s] = input;
            outs[s] = output;
        }
    }
    uint32_t inWord = 0;
    uint32_t outWord = 0;
    for (int32_t i = 0; i < 4; ++i) {
        inWord = withPointValue(inWord, i, ins[i]);
        outWord = withPointValue(outWord, i, outs[i]);
    }
    mCurveBlock[size_t(inputWord())] = inWord;
    mCurveBlock[size_t(inputWord() + 1)] = outWord;
    mSelectedPoint = s;
    mSelectedInput = ins[s];
    mSelectedOutput = outs[s];
    changeParameterValue(0, mCurveBlock.data());
    redrawSelf();
}

void KT_View_Scale4::handleDoubleClick(const KT_Point& point, uint32_t modifiers)
{
    if (isInEditMode())
        KT_ViewControl::handleDoubleClick(point, modifiers);
}

void KT_View_Scale4::mouseUp(const KT_Point& point, uint32_t modifiers)
{
    mouseDrag(point, modifiers);
    mSelectedPoint = -1;
    redrawSelf();
}

// ---- drawing ------------------------------------------------------------------------------------

void KT_View_Scale4::draw(KT_Context& context)
{
    const KT_Rect& b = mBounds;
    if (b.w <= 0.f || b.h <= 0.f)
        return;
    mInnerRect = innerRect();
    const KT_Rect& r = mInnerRect;
    context.pushClip();
    context.intersectClipRect(b);
    context.setColour(KT_slotColourOr(*this, kBackground, kScaleBackground));
    context.fillRect(b);
    KT_Graphic* picture = getSlotGraphic(0);
    if (picture != nullptr) {
        picture->draw(&context, b, 0.f, 0.f, 1.f, nullptr, nullptr);
    } else if (r.w > 0.f && r.h > 0.f) {
        // A faint grid at quarters, so that levels and positions read at a glance.
        context.setColour(kScaleGrid);
        for (int32_t q = 1; q < 4; ++q) {
            const float x = r.x + r.w * float(q) * 0.25f;
            const float y = r.y + r.h * float(q) * 0.25f;
            context.drawLine({ x, r.y }, { x, r.y + r.h }, 1.f);
            context.drawLine({ r.x, y }, { r.x + r.w, y }, 1.f);
        }
    }
    context.setColour(KT_slotColourOr(*this, kBorder, kScaleBorder));
    context.frameRect({ b.x + 0.5f, b.y + 0.5f, b.w - 1.f, b.h - 1.f }, 0.8f);

    KT_Point p[4];
    for (int32_t i = 0; i < 4; ++i)
        p[i] = pointPosition(i);
    const KT_Point curve[6] = { { r.x, p[0].y }, p[0], p[1], p[2], p[3], { r.x + r.w, p[3].y } };
    const KT_Point area[8] = { curve[0], p[0], p[1], p[2], p[3], curve[5], { r.x + r.w, r.y + r.h },
        { r.x, r.y + r.h } };
    context.setColour(KT_slotColourOr(*this, kFill, kScaleFill));
    context.fillPolygon(area, 8);

    context.setFontSize(8.f);
    context.setColour(KT_slotColourOr(*this, kText, kScaleText));
    context.drawText(mMode == kMode_Velocity ? "Velocity" : "Key",
        { r.x + 2.f, r.y + r.h - 11.f, r.w * 0.5f, 10.f }, 0, 1);

    context.setColour(KT_slotColourOr(*this, kLine, kScaleLine));
    context.strokePolyline(curve, 6, std::clamp(mLineWidth, 0.5f, 10.f), false);

    const float size = std::clamp(mDotSize, 1.f, 20.f);
    for (int32_t i = 0; i < 4; ++i) {
        const KT_Rect dot { p[i].x - size * 0.5f, p[i].y - size * 0.5f, size, size };
        // A dot wholly outside the bounds is left out.
        if (dot.x > b.x + b.w || dot.x + dot.w < b.x || dot.y > b.y + b.h || dot.y + dot.h < b.y)
            continue;
        context.setColour(i == mSelectedPoint ? KT_slotColourOr(*this, kSelectDot, kScaleSelectDot)
                                              : KT_slotColourOr(*this, kDot, kScaleDot));
        if (mDotShape == 1)
            context.fillCircle(p[i], size * 0.5f);
        else
            context.fillRect(dot);
    }
    context.popClip();
}

// ---- menus, script lines, properties, copies
// -----------------------------------------------------

bool KT_View_Scale4::buildEditMenu(const KT_Point& point, bool show)
{
    KT_ViewMan* viewMan = KT_ControlMenus(*this).beginEditMenu(point, show);
    if (viewMan == nullptr)
        return false;
    KT_ViewControl::buildEditMenu(point, false);
    viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    viewMan->addMenuItem(0, kMenuSecondary, "secondary", 0,
        kMenuCheckable | (mMode == kMode_Velocity ? uint32_t(kMenuChecked) : 0u), nullptr);
    return show ? viewMan->showMenu(0) : true;
}

bool KT_View_Scale4::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (index == 0 || item == nullptr)
        return true;
    if (menuId == KT_ViewMan::kMenuEdit && item->command == kMenuSecondary) {
        setMode(mMode == kMode_Velocity ? kMode_Key : kMode_Velocity);
        return true;
    }
    return KT_ViewControl::performMenu(point, menuId, index, item);
}

void KT_View_Scale4::appendPropertyLines(std::string& out)
{
    KT_ViewControl::appendPropertyLines(out);
    if (mMode == kMode_Velocity) {
        KT_appendPropertyLine(out, getName(), "scaleVal", 0, "YES");
    }
}

void KT_View_Scale4::setProperty(const char* name, int32_t id, const char* value)
{
    KT_ViewControl::setProperty(name, id, value);
    if (name == nullptr || value == nullptr)
        return;
    if (std::strcmp(name, "scaleVal") == 0 && std::strcmp(value, "YES") == 0)
        setMode(kMode_Velocity);
    // Sizes outside their ranges (or not numbers) fall back to the defaults.
    if (!std::isfinite(mLineWidth) || mLineWidth < 1.f || mLineWidth > 10.f)
        mLineWidth = 1.f;
    if (!std::isfinite(mDotSize) || mDotSize < 3.f || mDotSize > 10.f)
        mDotSize = 5.f;
    if (mDotShape != 0 && mDotShape != 1)
        mDotShape = 0;
}

int32_t KT_View_Scale4::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    int32_t count = KT_ViewControl::getPropertyDescriptors(array);
    array[count++]
        = KT_PropertyDescriptor::makeFloat("line width", &mLineWidth, 1.f, 10.f, 1.f, 0.1f);
    array[count++] = KT_PropertyDescriptor::makeFloat("dot size", &mDotSize, 3.f, 10.f, 5.f, 0.1f);
    array[count++]
        = KT_PropertyDescriptor::makeInt("dot shape", &mDotShape, 0.f, 1.f, 0.f, kScaleDotShapes);
    return count;
}

KT_ViewControl* KT_View_Scale4::clone(
    bool siblingsToo, KT_ViewControl* newParent, float dx, float dy)
{
    KT_ViewControl* copy = KT_ViewControl::clone(siblingsToo, newParent, dx, dy);
    if (auto* scale = dynamic_cast<KT_View_Scale4*>(copy))
        scale->mMode = mMode;
    return copy;
}
