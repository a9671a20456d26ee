#include "KT_Editor/Control/Companions/KT_ControlSearch.h"

#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"

#include <cstring>

int32_t KT_ControlSearch::priorityOrder(const KT_ViewControl* control) const
{
    KT_ViewMan* viewMan = mControl.mViewMan;
    return viewMan != nullptr && control != nullptr
        ? viewMan->getPriorityIndex(const_cast<KT_ViewControl*>(control))
        : -1;
}

KT_ViewControl* KT_ControlSearch::handOnCandidate(const KT_Point& point, KT_ViewControl* candidate)
{
    if (!mControl.isVisible() || !mControl.mBounds.contains(point))
        return candidate;
    const int32_t p = mControl.mPriority;
    const int32_t f = candidate != nullptr ? candidate->mPriority : 0;
    if (p != 0 && f >= p) {
        if (f == p && priorityOrder(candidate) < priorityOrder(&mControl))
            return &mControl;
        return candidate;
    }
    return &mControl;
}

KT_ViewControl* KT_ControlSearch::getControlBelow(const KT_Point& point) const
{
    for (KT_Tree* node = mControl.getPrevSibling(); node != nullptr;
         node = node->getPrevSibling()) {
        auto* control = dynamic_cast<KT_ViewControl*>(node);
        if (control != nullptr && control->isVisible() && control->mBounds.contains(point))
            return control;
    }
    return nullptr;
}

void KT_ControlSearch::findControlsByType(const char* typeName, std::vector<KT_ViewControl*>& list)
{
    if (typeName == nullptr)
        return;
    for (KT_ViewControl* c = &mControl; c != nullptr; c = nextControlAfter(c)) {
        const KT_ControlTypeInfo* type = c->getTypeName();
        if (type != nullptr && std::strncmp(type->typeName, typeName, sizeof(type->typeName)) == 0)
            list.push_back(c);
        if (KT_ViewControl* child = firstControlFrom(c->getFirstChild()))
            KT_ControlSearch(*child).findControlsByType(typeName, list);
    }
}

KT_ViewControl* KT_ControlSearch::findParentRack() const
{
    for (KT_ViewControl* parent = mControl.getParentControl(); parent != nullptr;
         parent = parent->getParentControl()) {
        const KT_ControlTypeInfo* type = parent->getTypeName();
        if (type == nullptr)
            return nullptr;
        if (std::strncmp(type->typeName, "Rack", sizeof(type->typeName)) == 0)
            return parent;
    }
    return nullptr;
}
