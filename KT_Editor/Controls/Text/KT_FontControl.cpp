#include "KT_Editor/Controls/Text/KT_FontControl.h"

#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Font.h"
#include "KT_Editor/ViewMan/KT_ScriptText.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Files/KT_String.h"
#include "KantilFrame/Base/KT_Print.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

const KT_ChoiceName kHorizontalChoices[] = { "left", "center", "right", "" };
const KT_ChoiceName kVerticalChoices[] = { "top", "center", "bottom", "" };

/** Fonts in one folder are few; the scan stops here whatever the folder holds. */
constexpr size_t kMaxSharedFonts = 256;

struct SharedFonts {
    int32_t users = 0;
    std::vector<std::unique_ptr<KT_Font>> fonts;
};

SharedFonts& sharedFonts()
{
    static SharedFonts shared;
    return shared;
}

bool isFontFile(const std::filesystem::path& path)
{
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".ttf" || extension == ".otf";
}

void scanFontFolder(const std::string& folder)
{
    if (folder.empty())
        return;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error)
        return;
    SharedFonts& shared = sharedFonts();
    for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
        if (error || shared.fonts.size() >= kMaxSharedFonts)
            break;
        if (!it->is_regular_file(error) || !isFontFile(it->path()))
            continue;
        const KT_FileObject file(KT_String(it->path().string().c_str()), KT_FileObject::kKindFile);
        KT_FontControl::addFont(new KT_Font(file));
    }
}

} // namespace

KT_FontControl::KT_FontControl(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_ViewControl(viewMan, bounds)
{
    SharedFonts& shared = sharedFonts();
    if (shared.users++ == 0 && viewMan != nullptr)
        scanFontFolder(viewMan->getFolder(KT_ViewMan::kFonts));
}

KT_FontControl::~KT_FontControl()
{
    SharedFonts& shared = sharedFonts();
    if (--shared.users <= 0) {
        shared.users = 0;
        shared.fonts.clear();
    }
}

KT_Font* KT_FontControl::findFont(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (const auto& font : sharedFonts().fonts)
        if (font->getName() == name)
            return font.get();
    return nullptr;
}

KT_Font* KT_FontControl::addFont(KT_Font* font)
{
    std::unique_ptr<KT_Font> owned(font);
    SharedFonts& shared = sharedFonts();
    if (owned == nullptr || shared.users <= 0 || findFont(owned->getName().c_str()) != nullptr)
        return nullptr;
    // A name a skin line could not hold could never be chosen again.
    if (!KT_isScriptSafeName(owned->getName().c_str())) {
        KT_STD::debugPrint("KT_FontControl: font name '%s' refused", owned->getName().c_str());
        return nullptr;
    }
    shared.fonts.push_back(std::move(owned));
    return shared.fonts.back().get();
}

int32_t KT_FontControl::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    array[0] = KT_PropertyDescriptor::makeFloat(
        "FontSize", &mFontSize, 7.f, 100.f, kDefaultFontSize, 1.f);
    array[1] = KT_PropertyDescriptor::makeFloat(
        "FontVOffset", &mFontVOffset, -20.f, 20.f, kDefaultFontVOffset, 1.f);
    array[2] = KT_PropertyDescriptor::makeInt(
        "FontAlignment", &mFontAlignment, 0.f, 2.f, float(kDefaultAlignment), kHorizontalChoices);
    array[3] = KT_PropertyDescriptor::makeInt(
        "FontVAlignment", &mFontVAlignment, 0.f, 2.f, float(kDefaultAlignment), kVerticalChoices);
    return 4;
}

void KT_FontControl::setProperty(const char* name, int32_t id, const char* value)
{
    if (name != nullptr && value != nullptr && std::strcmp(name, "font") == 0) {
        if (KT_Font* font = findFont(value))
            setFont(font);
        else
            KT_STD::debugPrint("%s - Font unavailable: %s", getName(), value);
        return;
    }
    KT_ViewControl::setProperty(name, id, value);
}

void KT_FontControl::fitFontSize(KT_Context& context, const char* text, float room) const
{
    const float scale = context.getScale() > 0.f ? context.getScale() : 1.f;
    float size = mFontSize;
    while (size > kSmallestFittedFontSize && context.getTextWidthDevice(text) / scale > room) {
        size -= 1.f;
        context.setFontSize(size);
    }
}

void KT_FontControl::appendPropertyLines(std::string& out)
{
    if (mFont != nullptr) {
        KT_appendPropertyLine(out, getName(), "font", 0, mFont->getName().c_str());
    }
    KT_ViewControl::appendPropertyLines(out);
}

void KT_FontControl::setupFont(KT_ViewControl* copy)
{
    auto* target = dynamic_cast<KT_FontControl*>(copy);
    if (target == nullptr)
        return;
    target->mFont = mFont;
    target->mFontAlignment = mFontAlignment;
    target->mFontVAlignment = mFontVAlignment;
    target->mFontSize = mFontSize;
    target->mFontVOffset = mFontVOffset;
}
