// Graphic stacks: the layer tree, its painting through folder contexts, the skin lines it writes
// and the reader that rebuilds it.

#include "KT_Editor/Drawing/KT_GraphicStack.h"

#include "KT_Editor/Drawing/KT_AGG_Context.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/ViewMan/KT_ScriptText.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

const KT_ChoiceName kStackBlendModeNames[14]
    = { "selected", "normal", "multiply", "screen", "overlay", "darken", "lighten", "colourdodge",
          "colourburn", "difference", "colour", "alpha", "erase", "" };

namespace {

// Two editors on two host threads may make elements at once.
std::atomic<int32_t> gStackElementCounter { 1 };

constexpr int32_t kMaxStackNumber = 100000;

float clampedFraction(float percent, float lo, float hi)
{
    if (!std::isfinite(percent))
        return 0.f;
    return std::min(std::max(percent, lo), hi) / 100.f;
}

int32_t usableBlendMode(int32_t mode)
{
    return mode >= 1 && mode <= 12 ? mode : 1;
}

void appendLine(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

void appendLine(std::string& out, const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    out += line;
}

} // namespace

// ---- KT_View_StackElement -----------------------------------------------------------------------

KT_View_StackElement::KT_View_StackElement()
{
    std::snprintf(mName, sizeof mName, "Element %d", int(gStackElementCounter.fetch_add(1)));
}

KT_View_StackElement* KT_View_StackElement::firstChildElement() const
{
    return dynamic_cast<KT_View_StackElement*>(getFirstChild());
}

KT_View_StackElement* KT_View_StackElement::nextSiblingElement() const
{
    return dynamic_cast<KT_View_StackElement*>(getNextSibling());
}

KT_View_StackElement* KT_View_StackElement::parentElement() const
{
    return dynamic_cast<KT_View_StackElement*>(getParent());
}

KT_View_StackElement* KT_View_StackElement::nextInPreOrder(const KT_Tree* stop) const
{
    if (getFirstChild() != nullptr)
        return dynamic_cast<KT_View_StackElement*>(getFirstChild());
    const KT_Tree* node = this;
    while (node != nullptr && node != stop) {
        if (node->getNextSibling() != nullptr)
            return dynamic_cast<KT_View_StackElement*>(node->getNextSibling());
        node = node->getParent();
        if (node == stop)
            break;
    }
    return nullptr;
}

int32_t KT_View_StackElement::depth() const
{
    int32_t levels = 0;
    for (const KT_Tree* node = getParent(); node != nullptr; node = node->getParent())
        ++levels;
    return levels;
}

void KT_View_StackElement::setSelected(bool selected)
{
    if (selected) {
        for (KT_View_StackElement* up = parentElement(); up != nullptr; up = up->parentElement())
            up->mSelected = 0;
        for (KT_View_StackElement* below = firstChildElement(); below != nullptr;
             below = below->nextInPreOrder(this))
            below->mSelected = 0;
    }
    mSelected = selected ? 1 : 0;
    notifyChanged();
}

void KT_View_StackElement::deselectTree()
{
    const KT_Tree* stop = getParent();
    for (KT_View_StackElement* e = this; e != nullptr; e = e->nextInPreOrder(stop))
        e->mSelected = 0;
}

void KT_View_StackElement::setHidden(bool hidden)
{
    mHidden = hidden ? 1 : 0;
    notifyChanged();
}

void KT_View_StackElement::notifyChanged()
{
    if (mController != nullptr)
        mController->StackHasChanged();
}

void KT_View_StackElement::setName(const char* name)
{
    if (!KT_acceptScriptName(name, "KT_View_StackElement"))
        return;
    std::snprintf(mName, sizeof mName, "%s", name);
}

void KT_View_StackElement::moveBy(float dx, float dy)
{
    mBounds.x += dx;
    mBounds.y += dy;
    notifyChanged();
}

void KT_View_StackElement::resizeBy(float dw, float dh)
{
    mBounds.w = std::max(1.f, mBounds.w + dw);
    mBounds.h = std::max(1.f, mBounds.h + dh);
    notifyChanged();
}

void KT_View_StackElement::paint(KT_Context* target, float value)
{
    // The first sibling must end on top: paint the chain from its end back to this element.
    KT_Tree* last = this;
    while (last->getNextSibling() != nullptr)
        last = last->getNextSibling();
    for (KT_Tree* node = last; node != nullptr; node = node->getPrevSibling()) {
        auto* element = dynamic_cast<KT_View_StackElement*>(node);
        if (element != nullptr && !element->isHidden())
            element->paintSelf(target, value);
        if (node == this)
            break;
    }
}

void KT_View_StackElement::writeLines(
    std::string& out, const KT_View_StackGraphic& stack, int32_t id)
{
    const char* stackName = stack.getName();
    appendLine(out, "\n%s %s='%s' name='%s' id='%d' value='%s'", "GR_PROPERTY", "graphic",
        stackName, lineKeyword(), int(id), lineValue());
    if (getParent() != nullptr)
        appendLine(out, "\nGR_PROPERTY graphic='%s' name='Parent' id='%d' value='%s'", stackName,
            int(id), getParent()->getName());
    appendLine(out, "\nGR_PROPERTY graphic='%s' name='Bounds' id='%d' value='%.2f %.2f %.2f %.2f'",
        stackName, int(id), double(mBounds.x), double(mBounds.y), double(mBounds.w),
        double(mBounds.h));
    writePropertyLines(out, this, "GR_PROPERTY", "graphic", stackName, id);
}

int32_t KT_View_StackElement::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    array[0] = KT_PropertyDescriptor::makeFloat("Opacity", &mOpacity, 0.f, 100.f, 100.f, 1.f);
    array[1] = KT_PropertyDescriptor::makeInt(
        "Blendmode", &mBlendMode, 1.f, 12.f, 1.f, kStackBlendModeNames);
    array[2] = KT_PropertyDescriptor::makeText("Name", mName, int32_t(sizeof mName));
    return 3;
}

// ---- KT_View_StackFolder ------------------------------------------------------------------------

KT_View_StackFolder::KT_View_StackFolder() = default;

KT_View_StackFolder::~KT_View_StackFolder() = default;

KT_Context* KT_View_StackFolder::getContext(int32_t index) const
{
    return index >= 0 && index < 3 ? mContexts[index].get() : nullptr;
}

void KT_View_StackFolder::moveBy(float dx, float dy)
{
    for (KT_View_StackElement* child = firstChildElement(); child != nullptr;
         child = child->nextSiblingElement())
        child->moveBy(dx, dy);
}

void KT_View_StackFolder::resizeBy(float dw, float dh)
{
    for (KT_View_StackElement* child = firstChildElement(); child != nullptr;
         child = child->nextSiblingElement())
        child->resizeBy(dw, dh);
}

void KT_View_StackFolder::prepare(KT_ViewMan* viewMan, const KT_Rect& rect)
{
    if (viewMan == nullptr)
        return;
    const float scale = viewMan->getGuiScale() > 0.f ? viewMan->getGuiScale() : 1.f;
    if (mContexts[0] == nullptr) {
        for (auto& context : mContexts) {
            context = viewMan->createOffscreenContext({ 0.f, 0.f, rect.w, rect.h });
            if (context == nullptr) {
                // The view manager logged the size; a folder without contexts paints nothing.
                for (auto& made : mContexts)
                    made.reset();
                return;
            }
        }
    } else {
        const float w = std::floor(scale * rect.w);
        const float h = std::floor(scale * rect.h);
        if (!(w >= 1.f && w <= 16384.f && h >= 1.f && h <= 16384.f)) {
            KT_STD::debugPrint(
                "KT_View_StackFolder::prepare: %f x %f refused", double(rect.w), double(rect.h));
            return;
        }
        for (auto& context : mContexts)
            context->setSize(int(w), int(h));
    }
    for (auto& context : mContexts) {
        context->setScale(scale);
        context->clear();
    }
    mBounds = { 0.f, 0.f, rect.w, rect.h };
}

void KT_View_StackFolder::paintSelf(KT_Context* target, float value)
{
    KT_Context* own = mContexts[0].get();
    if (own == nullptr)
        return;
    own->clear();
    if (KT_View_StackElement* first = firstChildElement())
        first->paint(own, value);
    if (target == nullptr)
        return;
    if (mOpacity != 100.f)
        own->fade(clampedFraction(mOpacity, 0.f, 100.f));
    own->drawInto(target, mBounds, usableBlendMode(mBlendMode));
}

// ---- KT_View_StackImage -------------------------------------------------------------------------

void KT_View_StackImage::setGraphic(KT_Graphic* graphic, const KT_Rect* rect)
{
    mGraphic = graphic;
    if (graphic == nullptr)
        return;
    if (rect != nullptr) {
        mBounds.w = graphic->getWidth();
        mBounds.h = graphic->getHeight();
        mBounds.x = rect->w / 2.f - mBounds.w / 2.f;
        mBounds.y = rect->h / 2.f - mBounds.h / 2.f;
    }
    std::snprintf(mName, sizeof mName, "%s", graphic->getName());
}

const char* KT_View_StackImage::lineValue() const
{
    return mGraphic != nullptr ? mGraphic->getName() : getName();
}

int32_t KT_View_StackImage::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    int32_t count = KT_View_StackElement::getPropertyDescriptors(array);
    if (mGraphic == nullptr)
        return count;
    KT_PropertyDescriptor own[kMaxPropertyDescriptors];
    const int32_t more = std::min(mGraphic->getPropertyDescriptors(own), kMaxPropertyDescriptors);
    for (int32_t i = 0; i < more && count < kMaxPropertyDescriptors; ++i)
        array[count++] = own[i];
    return count;
}

void KT_View_StackImage::paintSelf(KT_Context* target, float value)
{
    if (target == nullptr || mGraphic == nullptr)
        return;
    target->setBlendMode(usableBlendMode(mBlendMode));
    mGraphic->draw(
        target, mBounds, value, 0.f, clampedFraction(mOpacity, 0.f, 100.f), nullptr, nullptr);
}

// ---- the adjustment graphics --------------------------------------------------------------------

KT_View_StackBlur::KT_View_StackBlur(KT_ViewMan* viewMan, int32_t themeId)
    : KT_Graphic(viewMan, themeId)
{
    char name[32];
    std::snprintf(name, sizeof name, "Blur #%d", int(getObjectId()));
    setName(name);
}

void KT_View_StackBlur::draw(
    KT_Context* context, const KT_Rect&, float, float, float, KT_Colour*, KT_Colour*)
{
    if (context == nullptr)
        return;
    const float blur = clampedFraction(mBlur, 0.f, 100.f);
    context->directionalBlur(blur, blur, blur, blur);
}

int32_t KT_View_StackBlur::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    array[0] = KT_PropertyDescriptor::makeFloat("Blur", &mBlur, 0.f, 100.f, 0.f, 1.f);
    return 1;
}

KT_View_StackHSV::KT_View_StackHSV(KT_ViewMan* viewMan, int32_t themeId)
    : KT_Graphic(viewMan, themeId)
{
    char name[32];
    std::snprintf(name, sizeof name, "HSV #%d", int(getObjectId()));
    setName(name);
}

void KT_View_StackHSV::draw(
    KT_Context* context, const KT_Rect&, float, float, float, KT_Colour*, KT_Colour*)
{
    if (context == nullptr)
        return;
    const float hue = std::isfinite(mHue) ? std::min(std::max(mHue, -180.f), 180.f) : 0.f;
    context->shiftHSV(
        hue, clampedFraction(mSaturation, -100.f, 100.f), clampedFraction(mValue, -100.f, 100.f));
}

int32_t KT_View_StackHSV::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    array[0] = KT_PropertyDescriptor::makeFloat("Hue", &mHue, -180.f, 180.f, 0.f, 1.f);
    array[1]
        = KT_PropertyDescriptor::makeFloat("Saturation", &mSaturation, -100.f, 100.f, 0.f, 1.f);
    array[2] = KT_PropertyDescriptor::makeFloat("Value", &mValue, -100.f, 100.f, 0.f, 1.f);
    return 3;
}

// ---- KT_View_StackGraphic -----------------------------------------------------------------------

KT_View_StackGraphic::KT_View_StackGraphic(KT_ViewMan* viewMan, int32_t themeId)
    : KT_Graphic(viewMan, themeId)
{
    mSourceType = 3;
    mPathIndex = 8;
    char name[32];
    for (int32_t n = 1; n <= kMaxStackNumber; ++n) {
        std::snprintf(name, sizeof name, "Stack %d", int(n));
        if (viewMan == nullptr || viewMan->findGraphic(name) == nullptr)
            break;
    }
    setName(name);
}

KT_View_StackGraphic::~KT_View_StackGraphic()
{
    sendMessage(kObjControl, kMsgStackGone, 0, this);
    dropDetachedCreating();
    delete mRoot; // deletes the whole tree below and after it
}

void KT_View_StackGraphic::dropDetachedCreating()
{
    KT_View_StackElement* element = mCreating;
    mCreating = nullptr;
    if (element != nullptr && element != mRoot && element->getParent() == nullptr
        && element->getPrevSibling() == nullptr && element->getNextSibling() == nullptr) {
        KT_STD::debugPrint(
            "%s: element %s never found its parent, dropped", getName(), element->getName());
        delete element;
    }
}

void KT_View_StackGraphic::draw(
    KT_Context* context, const KT_Rect& rect, float value, float, float, KT_Colour*, KT_Colour*)
{
    if (mRoot == nullptr) {
        KT_STD::debugPrint("trying to paint an empty paintWorkbench");
        return;
    }
    auto* folder = dynamic_cast<KT_View_StackFolder*>(mRoot);
    if (folder == nullptr || folder->getContext(0) == nullptr)
        return;
    if (mDrawing) {
        // An image layer showing this stack (directly or through another stack) would recurse
        // without end.
        KT_STD::debugPrint("%s: a stack cannot draw itself inside itself", getName());
        return;
    }
    mDrawing = true;
    mRoot->paint(nullptr, value);
    if (context != nullptr)
        folder->getContext(0)->drawInto(context, { 0.f, 0.f, rect.w, rect.h }, 0);
    mDrawing = false;
}

void KT_View_StackGraphic::setSize(const KT_Rect& rect)
{
    mSize = { 0.f, 0.f, rect.w, rect.h };
    for (KT_View_StackElement* e = mRoot; e != nullptr; e = e->nextInPreOrder())
        e->prepare(mViewMan, mSize);
}

KT_View_StackElement* KT_View_StackGraphic::getSelectedElement() const
{
    KT_View_StackElement* found = nullptr;
    int32_t count = 0;
    for (KT_View_StackElement* e = mRoot; e != nullptr; e = e->nextInPreOrder()) {
        if (e->isSelected()) {
            found = e;
            ++count;
        }
    }
    return count == 1 ? found : nullptr;
}

void KT_View_StackGraphic::addElement(KT_View_StackElement* element)
{
    if (element == nullptr)
        return;
    if (mRoot == nullptr) {
        KT_STD::debugPrint("%s: no root to add %s to", getName(), element->getName());
        delete element;
        return;
    }
    KT_View_StackElement* selected = getSelectedElement();
    // Inserting before the root would put the element outside the tree the stack walks.
    if (selected != nullptr && selected != mRoot && selected->getParent() != nullptr)
        element->insertBefore(selected);
    else if (mRoot->getFirstChild() != nullptr)
        element->insertBefore(mRoot->getFirstChild());
    else
        mRoot->addChild(element);
}

void KT_View_StackGraphic::setRoot(KT_View_StackElement* root)
{
    if (root == nullptr || mRoot != nullptr)
        return;
    mRoot = root;
    if (mCurrentCreateId == 0)
        root->setCreateId(1);
}

void KT_View_StackGraphic::setNumFrames(int32_t)
{
    KT_STD::debugPrint("KT_View_StackGraphic::setNumFrames()");
}

void KT_View_StackGraphic::bake()
{
    KT_STD::debugPrint("KT_View_StackGraphic::bake()");
}

void KT_View_StackGraphic::writeExtraLines(std::string& out)
{
    int32_t id = 1;
    for (KT_View_StackElement* e = mRoot; e != nullptr; e = e->nextInPreOrder())
        e->writeLines(out, *this, id++);
}

void KT_View_StackGraphic::setProperty(const char* name, int32_t id, const char* value)
{
    KT_Graphic::setProperty(name, id, value);
    if (id == 0 || name == nullptr || value == nullptr)
        return;
    const bool isFolderLine = std::strcmp(name, "Folder") == 0;
    const bool isImageLine = std::strcmp(name, "Image") == 0;
    if (id != mCurrentCreateId && (isFolderLine || isImageLine)) {
        if (mCreating != nullptr && mCreating->getParent() == nullptr
            && mCreating->getCreateId() != 1) {
            KT_STD::debugPrint("ALERT! Stack Element %s has no Parent", mCreating->getName());
            return;
        }
        // A second top-level element (a repeated id 1) could never join the tree.
        dropDetachedCreating();
        KT_View_StackElement* made = nullptr;
        if (isFolderLine) {
            made = new KT_View_StackFolder();
            made->setName(value);
        } else {
            auto* image = new KT_View_StackImage();
            KT_Graphic* graphic = mViewMan != nullptr ? mViewMan->findGraphic(value) : nullptr;
            if (graphic != nullptr)
                image->setGraphic(graphic);
            else
                image->setName(value);
            made = image;
        }
        made->setCreateId(id);
        mCreating = made;
        mCurrentCreateId = id;
        if (mRoot == nullptr)
            mRoot = made;
        return;
    }
    if (mCreating == nullptr) {
        KT_STD::debugPrint("ALERT, starting properties without object created");
        return;
    }
    if (id != mCreating->getCreateId()) {
        KT_STD::debugPrint(
            "creating->createID %d != inID %d", int(mCreating->getCreateId()), int(id));
        return;
    }
    if (std::strcmp(name, "Parent") == 0) {
        KT_View_StackElement* parent = nullptr;
        for (KT_View_StackElement* e = mRoot; e != nullptr; e = e->nextInPreOrder()) {
            if (e->isFolder() && std::strcmp(e->getName(), value) == 0) {
                parent = e;
                break;
            }
        }
        if (parent == nullptr) {
            for (KT_View_StackElement* e = mRoot; e != nullptr; e = e->nextInPreOrder())
                KT_STD::debugPrint("%s", e->getName());
            KT_STD::debugPrint(
                "ALERT! Stack Element %s Parent %s without Stack", mCreating->getName(), value);
            return;
        }
        // Only a new, unattached element may take a parent: anything else would make a cycle
        // or tear the element out of the tree it is in.
        if (mCreating == mRoot || mCreating->getParent() != nullptr
            || mCreating->getPrevSibling() != nullptr || mCreating->getNextSibling() != nullptr) {
            KT_STD::debugPrint("ALERT! Stack Element %s has a place already; Parent %s ignored",
                mCreating->getName(), value);
            return;
        }
        if (parent->depth() + 1 >= KT_View_StackElement::kMaxDepth) {
            KT_STD::debugPrint("ALERT! Stack Element %s nests deeper than %d levels, ignored",
                mCreating->getName(), int(KT_View_StackElement::kMaxDepth));
            return;
        }
        parent->addChild(mCreating);
        return;
    }
    if (std::strcmp(name, "Bounds") == 0) {
        float b[4] {};
        if (std::sscanf(value, "%f %f %f %f", &b[0], &b[1], &b[2], &b[3]) != 4
            || !std::all_of(b, b + 4, [](float f) { return std::isfinite(f); })) {
            KT_STD::debugPrint(
                "%s: Bounds '%s' of element %d unreadable, ignored", getName(), value, int(id));
            return;
        }
        mCreating->getBounds() = { b[0], b[1], b[2], b[3] };
        return;
    }
    KT_View_Property::Property_string(mCreating, name, value);
}
