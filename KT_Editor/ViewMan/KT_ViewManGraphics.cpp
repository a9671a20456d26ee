// The view manager's graphic list: the graphics the skin and the image folders make, owned by
// the view and found by name and theme.

#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KantilFrame/Base/KT_STD.h"

void KT_ViewMan::addGraphic(KT_Graphic* graphic)
{
    if (graphic == nullptr)
        return;
    if (graphic == mGraphics || graphic->getParent() != nullptr
        || graphic->getPrevSibling() != nullptr || graphic->getNextSibling() != nullptr) {
        KT_STD::debugPrint(
            "KT_ViewMan::addGraphic: %s is linked already; call ignored", graphic->getName());
        return;
    }
    if (mGraphics == nullptr) {
        mGraphics = graphic;
        graphic->setHost(mObjectHost.get());
    } else {
        // The tail is only a shortcut: one that has been unlinked meanwhile is not trusted.
        KT_Tree* last = mGraphicsTail;
        const bool tailLinked = last != nullptr && last->getParent() == nullptr
            && (last == mGraphics || last->getPrevSibling() != nullptr);
        if (!tailLinked)
            last = mGraphics;
        last->appendSibling(graphic);
    }
    mGraphicsTail = graphic;
}

KT_Graphic* KT_ViewMan::findGraphicInList(const char* name, int32_t themeId) const
{
    if (mGraphics == nullptr || name == nullptr)
        return nullptr;
    return mGraphics->findGraphic(name, themeId);
}

KT_Graphic* KT_ViewMan::findGraphic(const char* name) const
{
    if (KT_Graphic* themed = findGraphicInList(name, mCurrentTheme))
        return themed;
    return mCurrentTheme != 0 ? findGraphicInList(name, 0) : nullptr;
}

bool KT_ViewMan::reloadGraphics()
{
    return mGraphics != nullptr && mGraphics->reloadImages();
}

void KT_ViewMan::deleteGraphics()
{
    KT_Graphic* graphics = mGraphics;
    mGraphics = nullptr;
    mGraphicsTail = nullptr;
    delete graphics; // the head owns its children and its later siblings
}
