// The editor's graphic list: the graphics the skin and the image folders make, owned by the
// store and found by name and theme.

#include "KT_Editor/ViewMan/KT_GraphicStore.h"

#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KantilFrame/Base/KT_STD.h"

KT_GraphicStore::KT_GraphicStore(KT_ViewMan& owner)
    : mOwner(owner)
{
}

void KT_GraphicStore::add(KT_Graphic* graphic)
{
    if (graphic == nullptr)
        return;
    if (graphic == mHead || graphic->getParent() != nullptr || graphic->getPrevSibling() != nullptr
        || graphic->getNextSibling() != nullptr) {
        KT_STD::debugPrint(
            "KT_GraphicStore::add: %s is linked already; call ignored", graphic->getName());
        return;
    }
    if (mHead == nullptr) {
        mHead = graphic;
        graphic->setHost(mOwner.getObjectHost());
    } else {
        // The tail is only a shortcut: one that has been unlinked meanwhile is not trusted.
        KT_Tree* last = mTail;
        const bool tailLinked = last != nullptr && last->getParent() == nullptr
            && (last == mHead || last->getPrevSibling() != nullptr);
        if (!tailLinked)
            last = mHead;
        last->appendSibling(graphic);
    }
    mTail = graphic;
}

KT_Graphic* KT_GraphicStore::findInList(const char* name, int32_t themeId) const
{
    if (mHead == nullptr || name == nullptr)
        return nullptr;
    return mHead->findGraphic(name, themeId);
}

KT_Graphic* KT_GraphicStore::find(const char* name) const
{
    if (KT_Graphic* themed = findInList(name, mCurrentTheme))
        return themed;
    return mCurrentTheme != 0 ? findInList(name, 0) : nullptr;
}

bool KT_GraphicStore::reloadImages()
{
    return mHead != nullptr && mHead->reloadImages();
}

void KT_GraphicStore::deleteAll()
{
    KT_Graphic* graphics = mHead;
    mHead = nullptr;
    mTail = nullptr;
    delete graphics; // the head owns its children and its later siblings
}

KT_Graphic* KT_ViewMan::findGraphic(const char* name) const
{
    return mGraphicStore->find(name);
}
