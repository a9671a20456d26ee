#include "KT_Editor/Control/Companions/KT_ControlLabel.h"

#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"

#include <cstring>

namespace {

constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

} // namespace

KT_ViewControl* KT_ControlLabel::createLabel(int32_t placementCode)
{
    KT_ViewControl*& made = mControl.mLabel;
    if (made != nullptr) {
        KT_Rect placed = made->getBounds();
        placed.alignTo(mControl.mBounds, placementCode);
        made->setBounds(placed);
        return made;
    }
    KT_ViewMan* viewMan = mControl.mViewMan;
    if (viewMan == nullptr)
        return nullptr;
    KT_ViewControl* label = viewMan->createControl("Label", nullptr);
    if (label == nullptr)
        return nullptr;
    label->setText(mControl.getName());
    KT_Rect placed = label->mBounds;
    placed.alignTo(mControl.mBounds, placementCode);
    label->mBounds = placed;
    mControl.addChildControl(label, mControl.mLayerMask, false);
    label->setEditFlag(mControl.isInEditMode());
    label->setLayerVisible(true, kAllLayers, false);
    made = label;
    return label;
}

KT_ViewControl* KT_ControlLabel::labelControl() const
{
    if (mControl.mLabel != nullptr)
        return mControl.mLabel;
    // A control read from a skin has its label as a child of type "Label".
    for (KT_Tree* node = mControl.getFirstChild(); node != nullptr; node = node->getNextSibling()) {
        auto* child = dynamic_cast<KT_ViewControl*>(node);
        const KT_ControlTypeInfo* type = child != nullptr ? child->getTypeName() : nullptr;
        if (type != nullptr && std::strcmp(type->typeName, "Label") == 0)
            return child;
    }
    return nullptr;
}

void KT_ControlLabel::setLabelText(const char* text)
{
    KT_ViewControl* label = labelControl();
    if (label == nullptr)
        return;
    label->setText(text);
    label->redrawSelf();
}

const char* KT_ControlLabel::getLabelText() const
{
    const KT_ViewControl* label = labelControl();
    return label != nullptr ? label->getText().c_str() : "";
}
