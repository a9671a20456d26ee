#include "KT_Editor/Drawing/KT_Graphic.h"

#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/ViewMan/KT_ScriptText.h"
#include "KantilFrame/Base/KT_STD.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

/** Numbers the unnamed graphics of every editor of the process. */
std::atomic<int32_t> gGraphicNameCounter { 0 };

void appendFormatted(std::string& out, const char* format, const char* a, double value)
{
    char line[256];
    std::snprintf(line, sizeof(line), format, a, value);
    out += line;
}

/** Whether `node` may become a child of `parent`: not linked anywhere yet, and not the parent
 *  or one of its ancestors (which would close a loop). */
bool isFreeNodeFor(const KT_Tree* parent, const KT_Tree* node)
{
    if (node->getParent() != nullptr || node->getPrevSibling() != nullptr
        || node->getNextSibling() != nullptr)
        return false;
    for (const KT_Tree* above = parent; above != nullptr; above = above->getParent())
        if (above == node)
            return false;
    return true;
}

void logRefusedChild()
{
    KT_STD::debugPrint("TROUBLE in KT_Graphic::add! you can only add KT_Graphics as children of "
                       "KT_Graphic.. right? call will be ignored");
}

} // namespace

// ---- KT_Graphic ---------------------------------------------------------------------------------

KT_Graphic::KT_Graphic(KT_ViewMan* viewMan, int32_t themeId)
    : KT_GuiObject(viewMan)
    , mThemeId(themeId)
{
    mFlags |= kObjGraphic;
    char name[sizeof(mName)];
    std::snprintf(name, sizeof(name), "Shape %d", int(takeNameNumber()));
    KT_GuiObject::setName(name);
}

KT_Graphic::~KT_Graphic() = default;

int32_t KT_Graphic::takeNameNumber()
{
    return gGraphicNameCounter.fetch_add(1);
}

int32_t KT_Graphic::peekNameCounter()
{
    return gGraphicNameCounter.load();
}

void KT_Graphic::setName(const char* name)
{
    if (KT_acceptScriptName(name, "KT_Graphic"))
        KT_GuiObject::setName(name);
}

void KT_Graphic::addChild(KT_Tree* node)
{
    if (node == nullptr)
        return;
    if (dynamic_cast<KT_Graphic*>(node) == nullptr || !isFreeNodeFor(this, node)) {
        logRefusedChild();
        return;
    }
    KT_GuiObject::addChild(node);
}

void KT_Graphic::receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    if (code == kMsgWriteScriptLines && isMutable())
        writeScriptLines(static_cast<FILE*>(pointer));
    else if (code == kMsgWriteExtraLines && isMutable())
        writeExtraLines(static_cast<FILE*>(pointer));
    KT_GuiObject::receiveMessage(sender, code, argument, pointer);
}

void KT_Graphic::use()
{
    if (mUseCount++ != 0)
        return;
    for (KT_Tree* child = getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (auto* graphic = dynamic_cast<KT_Graphic*>(child))
            graphic->use();
}

KT_Graphic* KT_Graphic::findGraphic(const char* name, int32_t themeId)
{
    if (name == nullptr)
        return nullptr;
    // Along the siblings in a loop, into the children by recursion: a long list costs no stack.
    for (KT_Tree* node = this; node != nullptr; node = node->getNextSibling()) {
        auto* graphic = dynamic_cast<KT_Graphic*>(node);
        if (graphic == nullptr)
            continue;
        if (graphic->mThemeId == themeId && std::strcmp(graphic->getName(), name) == 0)
            return graphic;
        if (auto* child = dynamic_cast<KT_Graphic*>(node->getFirstChild())) {
            if (KT_Graphic* found = child->findGraphic(name, themeId))
                return found;
        }
    }
    return nullptr;
}

bool KT_Graphic::reloadImages()
{
    bool any = false;
    for (KT_Tree* node = this; node != nullptr; node = node->getNextSibling()) {
        auto* graphic = dynamic_cast<KT_Graphic*>(node);
        if (graphic == nullptr)
            continue;
        any = graphic->reloadOwnImage() || any;
        if (auto* child = dynamic_cast<KT_Graphic*>(node->getFirstChild()))
            any = child->reloadImages() || any;
    }
    return any;
}

void KT_Graphic::setDisplayValue(float value)
{
    for (KT_Tree* node = this; node != nullptr; node = node->getNextSibling())
        if (auto* graphic = dynamic_cast<KT_Graphic*>(node))
            graphic->takeDisplayValue(value);
}

void KT_Graphic::drawDefault(KT_Context* context, const KT_Rect& rect)
{
    draw(context, rect, 0.f, 0.f, 1.f, nullptr, nullptr);
}

void KT_Graphic::writeScriptLines(std::string& out)
{
    const char* name = getName();
    char head[256];
    std::snprintf(head, sizeof(head), "\n\nGRAPHIC name='%s' path='%d' type='%s'", name,
        int(getPathIndex()), getTypeName());
    out += head;
    writeHeadAttributes(out);
    appendFormatted(out, "\nGR_PROPERTY graphic='%s' name='width' id='0' value='%.2f'", name,
        double(getWidth()));
    appendFormatted(out, "\nGR_PROPERTY graphic='%s' name='height' id='0' value='%.2f'", name,
        double(getHeight()));
    out += "\nGR_PROPERTY graphic='";
    out += name;
    out += isScalable() ? "' name='scalable' id='0' value='yes'"
                        : "' name='scalable' id='0' value='no'";
    writePropertyLines(out, this, "GR_PROPERTY", "graphic", name, 0);
}

void KT_Graphic::writeScriptLines(FILE* file)
{
    if (file == nullptr)
        return;
    std::string text;
    writeScriptLines(text);
    std::fputs(text.c_str(), file);
}

void KT_Graphic::writeExtraLines(FILE* file)
{
    if (file == nullptr)
        return;
    std::string text;
    writeExtraLines(text);
    std::fputs(text.c_str(), file);
}

void KT_Graphic::setProperty(const char* name, int32_t id, const char* value)
{
    if (name == nullptr || value == nullptr)
        return;
    float number = 0.f;
    if (std::strcmp(name, "width") == 0) {
        if (std::sscanf(value, "%f", &number) == 1)
            setWidth(number);
    } else if (std::strcmp(name, "height") == 0) {
        if (std::sscanf(value, "%f", &number) == 1)
            setHeight(number);
    } else if (std::strcmp(name, "scalable") == 0) {
        setScalable(std::strcmp(value, "yes") == 0);
    }
    KT_View_Property::Property_string(this, name, value);
}

// ---- KT_MultiFrameGraphic -----------------------------------------------------------------------

KT_MultiFrameGraphic::KT_MultiFrameGraphic(KT_ViewMan* viewMan, int32_t themeId)
    : KT_Graphic(viewMan, themeId)
{
}

void KT_MultiFrameGraphic::setName(const char* name)
{
    KT_Graphic::setName(name);
    // Read from the name kept, so that a refused name changes nothing.
    const char* own = getName();
    mIsLed = std::strstr(own, "_LED") != nullptr;
    mRotation = 0.f;
    if (const char* rot = std::strstr(own, "_rot")) {
        int degrees = 0;
        if (std::sscanf(rot, "_rot%d", &degrees) == 1 && degrees != 0)
            mRotation = float(degrees);
    }
}

void KT_MultiFrameGraphic::addChild(KT_Tree* node)
{
    if (node == nullptr)
        return;
    auto* frame = dynamic_cast<KT_Graphic*>(node);
    if (frame == nullptr || !isFreeNodeFor(this, node)) {
        logRefusedChild();
        return;
    }
    insertFrameSorted(frame);
}

void KT_MultiFrameGraphic::insertFrameSorted(KT_Graphic* frame)
{
    if (frame == nullptr)
        return;
    if (!isFreeNodeFor(this, frame)) {
        logRefusedChild();
        return;
    }
    ++mFrameCount;
    KT_Tree* first = getFirstChild();
    if (first == nullptr) {
        KT_Graphic::addChild(frame);
        return;
    }
    KT_Tree* at = first;
    while (std::strcmp(at->getName(), frame->getName()) < 0 && at->getNextSibling() != nullptr)
        at = at->getNextSibling();
    if (std::strcmp(frame->getName(), at->getName()) < 0)
        frame->insertBefore(at);
    else
        frame->insertAfter(at);
    if (mHost != nullptr && frame->getHost() != mHost)
        frame->setHost(mHost);
}

void KT_MultiFrameGraphic::use()
{
    KT_Graphic::use();
    if (auto* first = dynamic_cast<KT_Graphic*>(getFirstChild())) {
        setWidth(first->getWidth());
        setHeight(first->getHeight());
    }
}

KT_Graphic* KT_MultiFrameGraphic::getFrame(int32_t index) const
{
    if (index < 0)
        return nullptr;
    KT_Tree* child = getFirstChild();
    for (int32_t i = 0; i < index && child != nullptr; ++i)
        child = child->getNextSibling();
    return dynamic_cast<KT_Graphic*>(child);
}

int32_t KT_MultiFrameGraphic::getFrameIndex(const char* name) const
{
    if (name == nullptr)
        return -1;
    int32_t index = 0;
    for (KT_Tree* child = getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        if (std::strcmp(child->getName(), name) == 0)
            return index;
        ++index;
    }
    return -1;
}

void KT_MultiFrameGraphic::getFrameName(int32_t index, char* out, size_t capacity) const
{
    if (out == nullptr || capacity == 0)
        return;
    out[0] = '\0';
    KT_Tree* frame = getFirstChild();
    for (int32_t i = 0; i < index && frame != nullptr && frame->getNextSibling() != nullptr; ++i)
        frame = frame->getNextSibling();
    if (frame == nullptr)
        return;
    std::snprintf(out, capacity, "%s", frame->getName());
}

void KT_MultiFrameGraphic::takeDisplayValue(float value)
{
    if (!mIsLed)
        return;
    sendMessage(kObjControl, kMsgLedChanged, 0, nullptr);
    mLedValue = value;
}

void KT_MultiFrameGraphic::draw(KT_Context* context, const KT_Rect& rect, float value,
    float rotation, float opacity, KT_Colour* colourA, KT_Colour* colourB)
{
    const int32_t n = mFrameCount > 1 ? mFrameCount : 1;
    // The frame at a position of the strip, or null outside it (not a number included).
    const auto frameAt = [this, n](float position) -> KT_Graphic* {
        if (!(position >= 0.f && position < float(n)))
            return nullptr;
        return getFrame(int32_t(position));
    };
    if (mIsLed) {
        const float d = float(n - 1) * mLedValue;
        const float k = std::floor(d);
        const float f = d - k;
        if (KT_Graphic* frame = frameAt(k))
            frame->draw(context, rect, 1.f, 0.f, value, colourA, colourB);
        if (KT_Graphic* next = frameAt(k + 1.f))
            next->draw(context, rect, 1.f, 0.f, f * value, colourA, colourB);
        return;
    }
    if (n > 1 && mRotation != 0.f && value != 0.f && value != 1.f) {
        const float s = mRotation / float(n - 1);
        const float d = float(n - 1) * value;
        const float k = std::floor(d);
        const float f = d - k;
        if (KT_Graphic* frame = frameAt(k))
            frame->draw(context, rect, value, -s * f, 1.f, colourA, colourB);
        if (KT_Graphic* next = frameAt(k + 1.f))
            next->draw(context, rect, value, s * (1.f - f), f, colourA, colourB);
        return;
    }
    if (KT_Graphic* frame = frameAt(std::trunc(float(n - 1) * value + 0.5f)))
        frame->drawDefault(context, rect);
}

void KT_MultiFrameGraphic::writeScriptLines(std::string& out)
{
    if (mUseCount == 0)
        return;
    KT_Graphic::writeScriptLines(out);
}

// ---- KT_PngGraphic ------------------------------------------------------------------------------

KT_PngGraphic::KT_PngGraphic(KT_ViewMan* viewMan, const char* fileName, int32_t themeId)
    : KT_Graphic(viewMan, themeId)
{
    const char* pngFileName = fileName != nullptr ? fileName : "";
    KT_ASSERT(std::strlen(pngFileName) < sizeof(mFileName) - 1,
        "strlen(pngFileName) < sizeof(fileName) - 1");
    std::snprintf(mFileName, sizeof(mFileName), "%s", pngFileName);
    mSourceType = 1;
    const size_t length = std::strlen(mFileName);
    char name[sizeof(mName)];
    if (length > 30) {
        std::snprintf(name, sizeof(name), "png %d", int(takeNameNumber()));
    } else {
        // Without its extension (the last four characters).
        const size_t kept = length > 4 ? length - 4 : length;
        std::memcpy(name, mFileName, kept);
        name[kept] = '\0';
    }
    setName(name);
}

bool KT_PngGraphic::fileNameFits(const char* fileName)
{
    if (fileName != nullptr && std::strlen(fileName) < kFileNameBytes - 1)
        return true;
    KT_STD::debugPrint("KT_PngGraphic: file name of %d characters refused (at most %d)",
        fileName != nullptr ? int(std::strlen(fileName)) : 0, int(kFileNameBytes - 2));
    return false;
}

void KT_PngGraphic::receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    if (code == kMsgLoadImages && pointer != nullptr && mUseCount > 0 && !isLoaded()
        && !mLoadFailed) {
        auto* counter = static_cast<int32_t*>(pointer);
        if (*counter < 10) {
            ++*counter;
            mLoadFailed = !loadImage();
        }
    }
    KT_Graphic::receiveMessage(sender, code, argument, pointer);
}

void KT_PngGraphic::draw(KT_Context* context, const KT_Rect& rect, float value, float rotation,
    float opacity, KT_Colour* colourA, KT_Colour* colourB)
{
    if (mNoPixelsLogged)
        return;
    mNoPixelsLogged = true;
    KT_STD::debugPrint(
        "KT_PngGraphic::draw: %s (%s) has no pixels: no image decoder yet", getName(), mFileName);
}

void KT_PngGraphic::writeScriptLines(std::string& out)
{
    if (mUseCount == 0)
        return;
    KT_Graphic::writeScriptLines(out);
}

void KT_PngGraphic::writeHeadAttributes(std::string& out) const
{
    if (!KT_isScriptSafeName(mFileName)) {
        KT_STD::debugPrint("KT_PngGraphic: file name of %s not written, a skin line could not "
                           "hold it",
            getName());
        return;
    }
    out += " filename='";
    out += mFileName;
    out += '\'';
}

KT_PngGraphic* KT_PngGraphic::findByFileName(const char* fileName)
{
    if (fileName == nullptr)
        return nullptr;
    for (KT_Tree* node = this; node != nullptr; node = node->getNextSibling()) {
        auto* png = dynamic_cast<KT_PngGraphic*>(node);
        if (png != nullptr && std::strcmp(png->mFileName, fileName) == 0)
            return png;
    }
    return nullptr;
}

bool KT_PngGraphic::loadImage()
{
    KT_STD::debugPrint("KT_PngGraphic::loadImage: %s not loaded: no image decoder yet", mFileName);
    return false;
}

bool KT_PngGraphic::reloadOwnImage()
{
    mLoadFailed = false;
    return mUseCount > 0;
}
