// The skin-script reader and writer of a control: the lines every control writes (the CONTROL
// line with its slot and PARAMETER lines; the prototype, LISTENER and PROPERTY lines), the
// PROPERTY lines every control reads back, and the walks that write a whole tree.

#include "KT_Editor/Control/Companions/KT_ControlScript.h"

#include "KT_Editor/Control/Companions/KT_ControlLinks.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Control/KT_ValueToString.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Objects/KT_ModuleRecords.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

/** Appends printf-style text; the parts of a control's lines are short (names are 31 chars). */
void appendf(std::string& out, const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    const int length = KT_STD::sprintvV(text, sizeof text, format, args);
    va_end(args);
    if (length > 0)
        out.append(text, std::min(size_t(length), sizeof text - 1));
}

void writeOut(FILE* file, const std::string& text)
{
    if (file != nullptr && !text.empty())
        std::fwrite(text.data(), 1, text.size(), file);
}

const char* portNameOf(const KT_ParameterPort& port)
{
    return port.definition != nullptr ? port.definition->name : "";
}

/** A module's (first) short name. */
const char* moduleNameOf(KT_View_Interface& vi, int32_t moduleId)
{
    const KT_ObjectInfoRow* module = vi.getModuleInfo(moduleId);
    return module != nullptr ? module->shortName : "";
}

} // namespace

// ---- writing
// -------------------------------------------------------------------------------------

void KT_ControlScript::appendControlLines(std::string& out)
{
    if ((mControl.mControlFlags & kCtlDisposed) != 0)
        std::printf("%s OUTPUTTING DESPITE DISPOSEFLAG!!!!\n", mControl.getName());
    const KT_ControlTypeInfo* type = mControl.getTypeName();
    if (type == nullptr) {
        std::printf("\n# unspecified control %s", mControl.getName());
        return;
    }
    appendf(out, "\n\nCONTROL type='%s' name='%s'", type->typeName, mControl.getName());
    appendf(out, " bounds='%.2f %.2f %.2f %.2f'", double(mControl.getRelativeX()),
        double(mControl.getRelativeY()), double(mControl.mBounds.w), double(mControl.mBounds.h));
    if (const KT_ViewControl* parent = mControl.getParentControl())
        appendf(out, " parent='%s'", parent->getName());
    appendf(out, " layerMask='%x'", unsigned(mControl.mLayerMask));

    for (int32_t n = 0; n < mControl.getNumColourSlots(); ++n) {
        const KT_NamedColour* colour = mControl.mColours[size_t(n)];
        appendf(out, "\nPROPERTY control='%s' name='colours' id='%d' value='%s'",
            mControl.getName(), n, colour != nullptr ? colour->getName() : "none");
    }
    for (int32_t n = 0; n < mControl.getNumGraphicSlots(); ++n) {
        const KT_Graphic* graphic = mControl.mGraphics[size_t(n)];
        appendf(out, "\nPROPERTY control='%s' name='graphics' id='%d' value='%s'",
            mControl.getName(), n, graphic != nullptr ? graphic->getName() : "none");
    }

    KT_View_Interface* vi = mControl.viewInterface();
    for (const auto& port : mControl.mPorts) {
        if (!port->isBound() || vi == nullptr)
            continue;
        // Cloned module groups write the parameter of their prototype.
        const int32_t base = *port->parameter - port->parameterOffset;
        const ParameterInfo* record = vi->getParameterInfo(base, false);
        if (record == nullptr) {
            KT_STD::debugPrint("KT_ViewControl::writeControlLines: %s port %d names no parameter "
                               "(%d)",
                mControl.getName(), *port->portNumber, base);
            continue;
        }
        struct Attribute {
            const char* name;
            const char* value;
        };
        const Attribute attributes[] = {
            { "port", portNameOf(*port) },
            { "module", moduleNameOf(*vi, record->moduleID) },
            { "parameter", record->shortName },
            { "valuestring",
                port->valueToString != nullptr ? port->valueToString->getName() : nullptr },
        };
        appendf(out, "\nPARAMETER control='%s'", mControl.getName());
        // An empty quoted value joins the next attribute's name: empty values go last.
        for (const bool empty : { false, true })
            for (const Attribute& a : attributes)
                if (a.value != nullptr && (a.value[0] == '\0') == empty)
                    appendf(out, " %s='%s'", a.name, a.value);
    }
}

void KT_ControlScript::appendPropertyLines(std::string& out)
{
    if (mControl.mPrototype != nullptr)
        appendf(out, "\nPROPERTY control='%s' name='prototype' id='0' value='%s'",
            mControl.getName(), mControl.mPrototype->getName());
    for (int32_t i = 0; i < KT_ControlLinks(mControl).getNumListenerPorts(); ++i) {
        const KT_ParameterPort* link = mControl.mListenerLinks[size_t(i)];
        if (link == nullptr || link->control == nullptr)
            continue;
        appendf(out, "\nLISTENER control='%s' port='%s' listento='%s' extport='%s'",
            mControl.getName(), mControl.mListenerPorts[i].name, link->control->getName(),
            portNameOf(*link));
    }

    // A property is written when it differs from what the constructor sets, which the reader
    // leaves in place; a made control of the same type shows that. Its object id is given back.
    std::unique_ptr<KT_ViewControl> made;
    KT_PropertyDescriptor probe[kMaxPropertyDescriptors];
    if (mControl.mCreator != nullptr && mControl.getPropertyDescriptors(probe) > 0) {
        const int32_t nextId
            = mControl.mViewMan != nullptr ? mControl.mViewMan->peekNextObjectId() : 0;
        made.reset(mControl.mCreator(mControl.mViewMan, mControl.mBounds));
        if (mControl.mViewMan != nullptr)
            mControl.mViewMan->setNextObjectId(nextId);
    }
    writePropertyLines(out, &mControl, "PROPERTY", "control", mControl.getName(), 0, made.get());
}

void KT_ControlScript::appendControlLinesTree(std::string& out)
{
    // Later siblings in a loop, children by recursion: long sibling chains cost no stack depth.
    for (KT_Tree* node = &mControl; node != nullptr; node = node->getNextSibling()) {
        auto* control = dynamic_cast<KT_ViewControl*>(node);
        if (control == nullptr || !control->isMutable())
            continue;
        control->appendControlLines(out);
        if (auto* child = dynamic_cast<KT_ViewControl*>(control->getFirstChild()))
            KT_ControlScript(*child).appendControlLinesTree(out);
    }
}

void KT_ControlScript::appendPropertyLinesTree(std::string& out)
{
    for (KT_Tree* node = &mControl; node != nullptr; node = node->getNextSibling()) {
        auto* control = dynamic_cast<KT_ViewControl*>(node);
        if (control == nullptr || !control->isMutable())
            continue;
        control->appendPropertyLines(out);
        if (auto* child = dynamic_cast<KT_ViewControl*>(control->getFirstChild()))
            KT_ControlScript(*child).appendPropertyLinesTree(out);
    }
}

void KT_ControlScript::writeControlLines(FILE* file)
{
    std::string out;
    mControl.appendControlLines(out);
    writeOut(file, out);
}

void KT_ControlScript::outputProperties(FILE* file)
{
    std::string out;
    mControl.appendPropertyLines(out);
    writeOut(file, out);
}

// ---- reading
// -------------------------------------------------------------------------------------

void KT_ControlScript::setProperty(const char* name, int32_t id, const char* value)
{
    if (name == nullptr || value == nullptr)
        return;
    const bool none = std::strcmp(value, "none") == 0;
    if (std::strcmp(name, "colours") == 0) {
        if (id >= 0 && id < mControl.getNumColourSlots()) {
            // findColour answers the list's head for null, and logs names below 3 characters.
            mControl.mColours[size_t(id)] = none || mControl.mViewMan == nullptr || value[0] == '\0'
                ? nullptr
                : mControl.mViewMan->findColour(value);
            mControl.redrawSelf();
        }
        return;
    }
    if (std::strcmp(name, "graphics") == 0) {
        if (id >= 0 && id < mControl.getNumGraphicSlots()) {
            KT_Graphic* graphic = none || mControl.mViewMan == nullptr
                ? nullptr
                : mControl.mViewMan->findGraphic(value);
            if (graphic != nullptr)
                graphic->use();
            mControl.mGraphics[size_t(id)] = graphic;
            mControl.redrawSelf();
        }
        return;
    }
    if (KT_View_Property::Property_string(&mControl, name, value))
        return;
    if (std::strcmp(name, "prototype") == 0 && mControl.isInEditMode()
        && mControl.mViewMan != nullptr) {
        // Name lookups need three characters or more (shorter ones fail an assertion).
        KT_ViewControl* prototype
            = std::strlen(value) >= 3 && mControl.mViewMan->getRootControl() != nullptr
            ? findControlByName(mControl.mViewMan->getRootControl(), value)
            : nullptr;
        if (prototype != nullptr) {
            KT_ControlLinks(mControl).setPrototype(prototype);
            return;
        }
    }
    mControl.propertyApplied(name);
}

// The control's script hooks: the base answers of the control types that write and read no
// lines of their own.

void KT_ViewControl::appendControlLines(std::string& out)
{
    KT_ControlScript(*this).appendControlLines(out);
}

void KT_ViewControl::appendPropertyLines(std::string& out)
{
    KT_ControlScript(*this).appendPropertyLines(out);
}

void KT_ViewControl::setProperty(const char* name, int32_t id, const char* value)
{
    KT_ControlScript(*this).setProperty(name, id, value);
}
