#include "KT_Editor/Control/KT_GuiObject.h"

#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KantilFrame/Base/KT_STD.h"

#include <cstring>

KT_GuiObject::KT_GuiObject(KT_ViewMan* viewMan)
    : mViewMan(viewMan)
    , mObjectId(viewMan != nullptr ? viewMan->getNextObjectId() : 0)
{
    mFlags = kObjGui | kObjListed;
}

KT_GuiObject::~KT_GuiObject() = default;

void KT_GuiObject::setName(const char* name)
{
    std::memset(mName, 0, sizeof(mName));
    if (name != nullptr)
        std::strncpy(mName, name, sizeof(mName) - 1);
}

void KT_GuiObject::setObjectFlags(bool listed, bool immutable, bool siblingsToo)
{
    // Siblings in a loop, children by recursion: long sibling chains cost no stack depth.
    for (KT_Tree* node = this; node != nullptr; node = node->getNextSibling()) {
        if (auto* object = dynamic_cast<KT_GuiObject*>(node)) {
            object->mFlags
                = listed ? (object->mFlags | kObjListed) : (object->mFlags & ~kObjListed);
            object->mFlags
                = immutable ? (object->mFlags | kObjImmutable) : (object->mFlags & ~kObjImmutable);
        }
        if (auto* child = dynamic_cast<KT_GuiObject*>(node->getFirstChild()))
            child->setObjectFlags(listed, immutable, true);
        if (!siblingsToo)
            break;
    }
}

void KT_GuiObject::receiveCom(const char* subject, const char* body) { }

void KT_GuiObject::dumpTree()
{
    for (KT_Tree* node = this; node != nullptr; node = node->getNextSibling()) {
        KT_STD::debugPrint("%s %x", node->getName(), unsigned(reinterpret_cast<uintptr_t>(node)));
        if (auto* child = dynamic_cast<KT_GuiObject*>(node->getFirstChild()))
            child->dumpTree();
    }
}

int32_t KT_GuiObject::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    return 0;
}

namespace {

KT_GuiObject* searchByName(KT_Tree* start, const char* name, int32_t flags, int64_t* visits)
{
    for (KT_Tree* node = start; node != nullptr; node = node->getNextSibling()) {
        if (visits != nullptr && --*visits < 0)
            return nullptr;
        // Flags and name first: the type check costs more than both and most nodes fail them.
        if ((node->mFlags & flags) == flags) {
            const char* own = node->getName();
            if (own[0] == name[0] && own[0] != '\0' && std::strcmp(own, name) == 0) {
                if (auto* object = dynamic_cast<KT_GuiObject*>(node))
                    return object;
            }
        }
        if (KT_GuiObject* found = searchByName(node->getFirstChild(), name, flags, visits))
            return found;
    }
    return nullptr;
}

} // namespace

KT_GuiObject* findGuiObjectByName(
    KT_Tree* start, const char* inName, int32_t requiredFlags, int64_t* visitBudget)
{
    KT_ASSERT(inName != nullptr && (std::strlen(inName) + 1) >= sizeof(int32_t),
        "(::strlen(inName) + 1) >= sizeof(int32_t)");
    return searchByName(start, inName, requiredFlags, visitBudget);
}
