#include "KT_Editor/KT_ViewMan.h"

#include "KT_Editor/KT_AGG_Context.h"
#include "KT_Editor/KT_View_Interface.h"
#include "KantilFrame/Base/KT_STD.h"

#include <cmath>
#include <cstdio>

namespace {
// The stand-in look: a dark panel with the product name and version.
constexpr uint32_t kBackground = 0x23272EFF;
constexpr uint32_t kPanel = 0x2D333CFF;
constexpr uint32_t kAccent = 0xE08A2CFF;
constexpr uint32_t kNameColour = 0xF2F2F2FF;
constexpr uint32_t kVersionColour = 0xA9B1BCFF;
} // namespace

KT_ViewMan::KT_ViewMan(KT_View_Interface* viewInterface)
    : mViewInterface(viewInterface)
{
}

KT_ViewMan::~KT_ViewMan() = default;

void KT_ViewMan::setPluginInfo(const char* productName, const char* versionText)
{
    mProductName = productName != nullptr ? productName : "";
    mVersionText = versionText != nullptr ? versionText : "";
}

void KT_ViewMan::setFolder(FolderKind kind, const char* path)
{
    if (kind < kScripts || kind > kFonts) {
        KT_STD::debugPrint("KT_ViewMan::setFolder: unknown folder kind %d", int(kind));
        return;
    }
    mFolders[kind - kScripts] = path != nullptr ? path : "";
    if (kind == kFonts && mContext != nullptr)
        mContext->setFontFolder(mFolders[kind - kScripts].c_str());
}

const std::string& KT_ViewMan::getFolder(FolderKind kind) const
{
    static const std::string none;
    return kind >= kScripts && kind <= kFonts ? mFolders[kind - kScripts] : none;
}

void KT_ViewMan::setEditorSize(float width, float height)
{
    if (!(width >= 1.f && height >= 1.f && width <= 16384.f && height <= 16384.f)) {
        KT_STD::debugPrint(
            "KT_ViewMan::setEditorSize: %f x %f refused", double(width), double(height));
        return;
    }
    mRootBounds = { 0.f, 0.f, width, height };
}

bool KT_ViewMan::initialize(KT_Rect& area)
{
    // Until skins exist the editor has its own size, whatever was proposed.
    area = mRootBounds;
    const int width = int(std::ceil(mRootBounds.w * mScale));
    const int height = int(std::ceil(mRootBounds.h * mScale));
    mContext = std::make_unique<KT_AGG_Context>(width, height);
    mContext->setScale(mScale, 0.f, 0.f);
    const std::string& fonts = getFolder(kFonts);
    if (!fonts.empty())
        mContext->setFontFolder(fonts.c_str());
    if (mViewInterface != nullptr)
        mViewInterface->initializeConnections(this);
    mFullRedraw.store(true, std::memory_order_release);
    return true;
}

void KT_ViewMan::setScale(float scale)
{
    if (!(scale >= 0.25f && scale <= 4.f)) {
        KT_STD::debugPrint("KT_ViewMan::setScale: %f refused", double(scale));
        return;
    }
    mScale = scale;
    if (mContext != nullptr)
        mContext->setScale(scale, mRootBounds.w * scale, mRootBounds.h * scale);
    mFullRedraw.store(true, std::memory_order_release);
}

void KT_ViewMan::shutdown()
{
    mContext.reset();
}

void KT_ViewMan::onTimer()
{
    if (mViewInterface != nullptr) {
        if (mParameterRefresh.exchange(false, std::memory_order_acq_rel))
            mViewInterface->refreshAllParameters();
        mViewInterface->applyParameterMarks();
    }
    if (mRepaintCountdown > 0 && --mRepaintCountdown == 1) {
        mRepaintCountdown = 0;
        mFullRedraw.store(true, std::memory_order_release);
    }
    if (mFullRedraw.exchange(false, std::memory_order_acq_rel))
        redrawAll();
}

void KT_ViewMan::redrawAll()
{
    if (mContext == nullptr)
        return;
    mContext->beginDraw();
    drawAll();
    mContext->endDraw();
    mContext->blitToWindow(mRootBounds, false);
    ++mRedrawCount;
}

void KT_ViewMan::drawAll()
{
    KT_AGG_Context& c = *mContext;
    const KT_Rect& r = mRootBounds;
    c.setColour(kBackground);
    c.fillRect(r);
    // A title panel with an accent line, the name large and the version beneath it.
    const KT_Rect panel { r.x + 24.f, r.y + 24.f, r.w - 48.f, 132.f };
    c.setColour(kPanel);
    c.fillRect(panel);
    c.setColour(kAccent);
    c.fillRect({ panel.x, panel.y + panel.h - 4.f, panel.w, 4.f });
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
    // Until the controls are drawn here, the host's own parameter view edits the sound.
    c.setColour(kVersionColour);
    c.setFontSize(15.f);
    c.drawText("The controls are not shown here yet: your host's parameter list edits every "
               "parameter.",
        { panel.x, r.y + r.h - 56.f, panel.w, 24.f }, 1, 0);
}

bool KT_ViewMan::handleMouseDown(const KT_Point&, uint32_t)
{
    return false;
}

void KT_ViewMan::handleDoubleClick(const KT_Point&, uint32_t) { }

void KT_ViewMan::handleMouseDrag(const KT_Point&) { }

void KT_ViewMan::handleMouseUp(const KT_Point&) { }

void KT_ViewMan::handleMouseWheel(const KT_Point&, uint32_t, int32_t) { }

bool KT_ViewMan::handleKeyEvent(int32_t keyCode, uint32_t)
{
    mLastKeyCode = keyCode;
    return false;
}
