#include "KT_Editor/KT_GuiObject.h"

#include "KT_Editor/KT_ViewMan.h"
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

// Names are compared by their first four bytes as one word first: most names differ there.
bool sameName(const char* own, const char* name, int32_t nameWord)
{
    int32_t ownWord = 0;
    std::memcpy(&ownWord, own, sizeof(ownWord));
    if (ownWord != nameWord)
        return false;
    // A three-character name ends inside the word; both ended there.
    return name[3] == '\0' || std::strcmp(own + sizeof(int32_t), name + sizeof(int32_t)) == 0;
}

KT_GuiObject* searchByName(KT_Tree* start, const char* name, int32_t nameWord, int32_t flags)
{
    for (KT_Tree* node = start; node != nullptr; node = node->getNextSibling()) {
        auto* object = dynamic_cast<KT_GuiObject*>(node);
        // The name field is 32 zero-filled bytes, so its first word can be read for any name.
        if (object != nullptr && (object->mFlags & flags) == flags
            && sameName(object->getName(), name, nameWord))
            return object;
        if (KT_GuiObject* found = searchByName(node->getFirstChild(), name, nameWord, flags))
            return found;
    }
    return nullptr;
}

} // namespace

KT_GuiObject* findGuiObjectByName(KT_Tree* start, const char* inName, int32_t requiredFlags)
{
    KT_ASSERT(inName != nullptr && (std::strlen(inName) + 1) >= sizeof(int32_t),
        "(::strlen(inName) + 1) >= sizeof(int32_t)");
    int32_t nameWord = 0;
    std::memcpy(&nameWord, inName, sizeof(nameWord));
    return searchByName(start, inName, nameWord, requiredFlags);
}
