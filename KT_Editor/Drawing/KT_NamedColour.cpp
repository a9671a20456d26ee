#include "KT_Editor/Drawing/KT_NamedColour.h"

#include "KT_Editor/ViewMan/KT_ScriptText.h"
#include "KantilFrame/Base/KT_STD.h"

#include <atomic>
#include <cstring>

namespace {

/** Numbers the unnamed colours of every editor of the process. */
std::atomic<int32_t> gColourNameCounter { 0 };

/** Whether `node` may become a child of `parent`: a colour, not linked anywhere yet, and not
 *  the parent or one of its ancestors (which would close a loop). */
bool acceptsAsStop(const KT_Tree* parent, const KT_Tree* node)
{
    if (dynamic_cast<const KT_NamedColour*>(node) == nullptr)
        return false;
    if (node->getParent() != nullptr || node->getPrevSibling() != nullptr
        || node->getNextSibling() != nullptr)
        return false;
    for (const KT_Tree* above = parent; above != nullptr; above = above->getParent())
        if (above == node)
            return false;
    return true;
}

} // namespace

KT_NamedColour::KT_NamedColour(KT_ViewMan* viewMan, const char* name, uint32_t rgba)
    : KT_GuiObject(viewMan)
    , KT_Colour(rgba)
{
    mFlags |= kObjColour;
    const int32_t number = gColourNameCounter.fetch_add(1);
    if (name != nullptr && name[0] != '\0')
        setName(name);
    if (mName[0] == '\0')
        nameByCounter("Colour %d", number);
}

KT_NamedColour::KT_NamedColour(KT_ViewMan* viewMan, const char* name)
    : KT_GuiObject(viewMan)
{
    mFlags |= kObjColour;
    const int32_t number = gColourNameCounter.fetch_add(1);
    if (name != nullptr && std::strcmp(name, "GRADIENT") == 0)
        nameByCounter("Gradient %d", number);
    else if (name != nullptr && name[0] != '\0')
        setName(name);
    if (mName[0] == '\0')
        nameByCounter("Colour %d", number);
}

KT_NamedColour::KT_NamedColour(const KT_NamedColour& source)
    : KT_GuiObject(nullptr)
    , KT_Colour(source)
{
    mIsElement = source.mIsElement;
    char name[sizeof(mName) + 8];
    std::snprintf(name, sizeof(name), "Copy of %s", source.getName());
    KT_GuiObject::setName(name);
    for (const KT_Tree* child = source.getFirstChild(); child != nullptr;
         child = child->getNextSibling()) {
        if (const auto* stop = dynamic_cast<const KT_NamedColour*>(child))
            KT_GuiObject::addChild(new KT_NamedColour(*stop));
    }
}

KT_NamedColour::~KT_NamedColour() = default;

int32_t KT_NamedColour::peekNameCounter()
{
    return gColourNameCounter.load();
}

void KT_NamedColour::nameByCounter(const char* format, int32_t number)
{
    char name[sizeof(mName)];
    std::snprintf(name, sizeof(name), format, int(number));
    KT_GuiObject::setName(name);
}

void KT_NamedColour::setName(const char* name)
{
    if (KT_acceptScriptName(name, "KT_NamedColour"))
        KT_GuiObject::setName(name);
}

void KT_NamedColour::addChild(KT_Tree* node)
{
    if (node == nullptr)
        return;
    if (!acceptsAsStop(this, node)) {
        KT_STD::debugPrint("KT_NamedColour::addChild: %s takes only new colours as its stops; "
                           "call ignored",
            getName());
        return;
    }
    KT_GuiObject::addChild(node);
}

void KT_NamedColour::addElement(KT_NamedColour* element)
{
    if (element == nullptr || !acceptsAsStop(this, element)) {
        addChild(element); // logs the refusal
        return;
    }
    element->mIsElement = true;
    KT_GuiObject::addChild(element);
}

bool KT_NamedColour::isGradient() const
{
    return getFirstChild() != nullptr;
}

int32_t KT_NamedColour::getNumElements() const
{
    return int32_t(countChildren()) + 1;
}

KT_Colour* KT_NamedColour::getElement(int32_t n)
{
    if (n == 0)
        return this;
    if (n < 0)
        return nullptr;
    KT_Tree* child = getFirstChild();
    for (int32_t i = 1; i < n && child != nullptr; ++i)
        child = child->getNextSibling();
    return dynamic_cast<KT_NamedColour*>(child);
}

void KT_NamedColour::fadeAlpha(float factor)
{
    // An element passes the fade on to its later siblings: along the chain in a loop, into the
    // stops of a gradient by recursion.
    for (KT_NamedColour* colour = this; colour != nullptr;) {
        colour->mAlpha *= factor;
        if (auto* first = dynamic_cast<KT_NamedColour*>(colour->getFirstChild()))
            first->fadeAlpha(factor);
        colour = colour->mIsElement ? dynamic_cast<KT_NamedColour*>(colour->getNextSibling())
                                    : nullptr;
    }
}

bool KT_NamedColour::hasTransparency(bool withNextSibling) const
{
    for (const KT_NamedColour* colour = this; colour != nullptr;) {
        if (colour->mAlpha < 1.f)
            return true;
        // Every stop of a gradient counts, not only the first.
        if (const auto* first = dynamic_cast<const KT_NamedColour*>(colour->getFirstChild())) {
            if (first->hasTransparency(true))
                return true;
        }
        if (!withNextSibling)
            return false;
        colour = dynamic_cast<const KT_NamedColour*>(colour->getNextSibling());
    }
    return false;
}

void KT_NamedColour::writeScriptLines(std::string& out) const
{
    uint32_t rgba = getPacked();
    // The reader ignores rgba 0; transparent white draws the same (premultiplied, both are 0).
    if (rgba == 0)
        rgba = 0xffffff00u;
    char line[256];
    const auto* parent = dynamic_cast<const KT_GuiObject*>(getParent());
    if (mIsElement && parent != nullptr) {
        std::snprintf(line, sizeof(line),
            "\n\nCOL_ELEMENT name='%s' parent='%s' rgba='%x' location='%f'", getName(),
            parent->getName(), unsigned(rgba), double(mLocation));
    } else if (mLocation == 0.f) {
        std::snprintf(
            line, sizeof(line), "\n\nCOLOUR name='%s' rgba='%x'", getName(), unsigned(rgba));
    } else {
        std::snprintf(line, sizeof(line), "\n\nCOLOUR name='%s' rgba='%x' location='%f'", getName(),
            unsigned(rgba), double(mLocation));
    }
    out += line;
}

void KT_NamedColour::writeScriptLines(FILE* file) const
{
    if (file == nullptr)
        return;
    std::string text;
    writeScriptLines(text);
    std::fputs(text.c_str(), file);
}

void KT_NamedColour::receiveMessage(
    KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    if (code == kMsgWriteScriptLines && isMutable())
        writeScriptLines(static_cast<FILE*>(pointer));
    KT_GuiObject::receiveMessage(sender, code, argument, pointer);
}
