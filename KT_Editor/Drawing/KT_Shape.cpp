// The shape base: colour slots, the member table's reading, writing and mouse editing, and the
// factory by GRAPHIC type name. The concrete shapes draw in KT_ShapeRects.cpp and
// KT_ShapeDials.cpp.

#include "KT_Editor/Drawing/KT_Shape.h"

#include "KT_Editor/Drawing/KT_Colour.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

void shapeAppendLine(
    std::string& out, const char* graphic, const char* name, int32_t id, const char* value)
{
    char line[256];
    KT_STD::sprintv(line, sizeof(line), "\nGR_PROPERTY graphic='%s' name='%s' id='%d' value='%s'",
        graphic, name, int(id), value);
    out += line;
}

} // namespace

// ---- making -------------------------------------------------------------------------------------

KT_Shape* KT_Shape::create(const char* typeName, KT_ViewMan* viewMan, int32_t themeId)
{
    if (typeName == nullptr)
        return nullptr;
    const auto is = [typeName](const char* name) { return std::strcmp(typeName, name) == 0; };
    if (is("rounded rect"))
        return new KT_RoundRect(viewMan, themeId);
    if (is("captioned rect"))
        return new KT_CaptionRect(viewMan, themeId);
    if (is("lolli rect"))
        return new KT_LolliRect(viewMan, themeId);
    if (is("circ"))
        return new KT_ShapeCirc(viewMan, themeId);
    if (is("rotate tri"))
        return new KT_ShapeRotateTri(viewMan, themeId);
    if (is("star shape"))
        return new KT_ShapeStar(viewMan, themeId);
    if (is("tick ring"))
        return new KT_ShapeTickRing(viewMan, themeId);
    return nullptr;
}

KT_Shape::KT_Shape(KT_ViewMan* viewMan, int32_t themeId)
    : KT_Graphic(viewMan, themeId)
{
    mSourceType = kShapeSourceType;
    mFlags |= kObjShape;
}

void KT_Shape::initialiseMembers()
{
    const KT_ShapeMember* table = getMemberTable();
    for (int32_t i = 0; i < getNumMembers() && i < kMaxMembers; ++i)
        mMembers[i] = table[i].construction;
}

// ---- colours ------------------------------------------------------------------------------------

void KT_Shape::setColour(int32_t index, KT_NamedColour* colour)
{
    if (index < 0 || index >= kMaxColours)
        return;
    mColours[index] = colour;
    announceChange();
}

KT_NamedColour* KT_Shape::getColour(int32_t index) const
{
    return index >= 0 && index < kMaxColours ? mColours[index] : nullptr;
}

void KT_Shape::receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    if (code == kMsgColourChanged && pointer != nullptr) {
        for (int32_t i = 0; i < getNumColours() && i < kMaxColours; ++i) {
            if (mColours[i] != nullptr && static_cast<KT_Object*>(mColours[i]) == pointer) {
                announceChange();
                break;
            }
        }
    }
    KT_Graphic::receiveMessage(sender, code, argument, pointer);
}

void KT_Shape::announceChange()
{
    sendMessage(kObjControl, kMsgShapeChanged, 0, this);
}

bool KT_Shape::paintWith(KT_Context& context, const KT_Colour* colour, float alpha, float position)
{
    if (colour == nullptr)
        return false;
    KT_Colour value;
    value.blend(colour, position);
    float a = value.getAlpha();
    if (alpha < 1.f)
        a *= std::max(alpha, 0.f);
    context.setColourRGBA(value.getRed(), value.getGreen(), value.getBlue(), a);
    return true;
}

// ---- members ------------------------------------------------------------------------------------

float KT_Shape::getMember(int32_t index) const
{
    return index >= 0 && index < getNumMembers() && index < kMaxMembers ? mMembers[index] : 0.f;
}

void KT_Shape::setMember(int32_t index, float value)
{
    if (index < 0 || index >= getNumMembers() || index >= kMaxMembers || std::isnan(value))
        return;
    const KT_ShapeMember& m = getMemberTable()[index];
    mMembers[index] = std::clamp(value, m.min, m.max);
}

int32_t KT_Shape::findMember(const char* scriptName, int32_t id) const
{
    if (scriptName == nullptr)
        return -1;
    const KT_ShapeMember* table = getMemberTable();
    for (int32_t i = 0; i < getNumMembers(); ++i)
        if (std::strcmp(table[i].scriptName, scriptName) == 0
            && (table[i].id < 0 || table[i].id == id))
            return i;
    return -1;
}

const char* KT_Shape::getParameterName(int32_t index) const
{
    if (index >= 0 && index < getNumMembers())
        return getMemberTable()[index].editorName;
    return publishesMembers() ? "none" : "huh?";
}

void KT_Shape::getEditRange(int32_t index, float& min, float& max) const
{
    const KT_ShapeMember& m = getMemberTable()[index];
    min = m.min;
    max = m.max;
}

void KT_Shape::adjustParameter(int32_t index, float delta)
{
    const bool inside = index >= 0 && index < getNumMembers() && std::isfinite(delta);
    if (inside) {
        const KT_ShapeMember& m = getMemberTable()[index];
        float min = m.min;
        float max = m.max;
        getEditRange(index, min, max);
        // Limited to the maximum first, then the minimum: a range left empty by a tied member
        // ends at the minimum.
        mMembers[index] = std::max(std::min(mMembers[index] + delta * m.perPixel, max), min);
    }
    if (!publishesMembers() && mViewMan != nullptr) {
        if (KT_InfoLine* line = mViewMan->getInfoLine(kEditInfoLine)) {
            line->owner = this;
            KT_STD::sprintv(line->label, sizeof(line->label), "%s", getInfoLabel());
            if (inside)
                KT_STD::sprintv(line->text, sizeof(line->text), "%s: %.2f",
                    getMemberTable()[index].infoName, double(mMembers[index]));
            mViewMan->postInfoLine(kEditInfoLine, true);
        }
    }
    announceChange();
}

int32_t KT_Shape::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    if (!publishesMembers() || array == nullptr)
        return 0;
    const KT_ShapeMember* table = getMemberTable();
    const int32_t count = std::min(getNumMembers(), kMaxMembers);
    for (int32_t i = 0; i < count; ++i) {
        const KT_ShapeMember& m = table[i];
        array[i] = KT_PropertyDescriptor::makeFloat(
            m.scriptName, &mMembers[i], m.min, m.max, m.construction, m.perPixel);
    }
    return count;
}

// ---- script lines -------------------------------------------------------------------------------

void KT_Shape::writeScriptLines(std::string& out)
{
    KT_Graphic::writeScriptLines(out);
    const char* name = getName();
    for (int32_t i = 0; i < getNumColours() && i < kMaxColours; ++i)
        if (mColours[i] != nullptr)
            shapeAppendLine(out, name, "colour", i, mColours[i]->getName());
    if (publishesMembers())
        return;
    const KT_ShapeMember* table = getMemberTable();
    for (int32_t n = 0; n < getNumMembers(); ++n) {
        const int32_t i = getWrittenMember(n);
        char value[48];
        KT_STD::sprintv(value, sizeof(value), "%.2f", double(mMembers[i]));
        shapeAppendLine(out, name, table[i].scriptName, table[i].id < 0 ? 0 : table[i].id, value);
    }
}

void KT_Shape::setProperty(const char* name, int32_t id, const char* value)
{
    KT_Graphic::setProperty(name, id, value);
    if (name == nullptr || value == nullptr)
        return;
    if (std::strcmp(name, "colour") == 0) {
        if (id < 0 || id >= kMaxColours)
            return;
        // Names under 3 characters are never a colour's (the lookup refuses them).
        mColours[id] = mViewMan != nullptr && std::strlen(value) >= 3 ? mViewMan->findColour(value)
                                                                      : nullptr;
        announceChange();
        return;
    }
    const KT_ShapeMember* table = getMemberTable();
    if (publishesMembers()) {
        // The base's descriptor reading took the text as it stood: keep it within the range.
        const int32_t i = findMember(name, id);
        if (i < 0)
            return;
        const float read = mMembers[i];
        if (std::isnan(read)) {
            KT_STD::debugPrint("%s: %s '%s' is not a number, %.2f kept", getName(), name, value,
                double(table[i].construction));
            mMembers[i] = table[i].construction;
        } else if (read < table[i].min || read > table[i].max) {
            mMembers[i] = std::clamp(read, table[i].min, table[i].max);
            KT_STD::debugPrint("%s: %s %s out of range, limited to %.2f", getName(), name, value,
                double(mMembers[i]));
        }
        return;
    }
    const int32_t i = findMember(name, id);
    if (i < 0)
        return;
    float read = 0.f;
    if (std::sscanf(value, "%f", &read) != 1 || std::isnan(read)) {
        KT_STD::debugPrint(
            "%s: %s '%s' is not a number, %.2f kept", getName(), name, value, double(mMembers[i]));
        return;
    }
    setMember(i, read);
    if (mMembers[i] != read)
        KT_STD::debugPrint(
            "%s: %s %s out of range, limited to %.2f", getName(), name, value, double(mMembers[i]));
}
