#include "KT_AAX/KT_AAX_EffectGUI.h"
#include "KT_AAX/KT_AAX_ParameterIds.h"

#include "KT_AAX/KT_AAX_ViewInterface.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_WindowsWindow.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"

#include <climits>

KT_AAX_EffectGUI_Win::KT_AAX_EffectGUI_Win() = default;

KT_AAX_EffectGUI_Win::~KT_AAX_EffectGUI_Win()
{
    KT_STD::debugPrint("~KT_AAX_EffectGUI_Win");
    tearDown();
}

KT_Aax::Result KT_AAX_EffectGUI_Win::GetViewSize(KT_Aax::Point* size) const
{
    KT_STD::debugPrint("KT_AAX_EffectGUI_Win::GetViewSize (AAX_Point * oViewSize ) const");
    if (size == nullptr)
        return KT_Aax::kErrorNullObject;
    const KT_ViewControl* root = mViewMan != nullptr ? mViewMan->getRootControl() : nullptr;
    if (root != nullptr) {
        size->vertical = root->getBounds().h;
        size->horizontal = root->getBounds().w;
    } else {
        size->vertical = kDefaultViewSide;
        size->horizontal = kDefaultViewSide;
    }
    return KT_Aax::kSuccess;
}

int32_t KT_AAX_EffectGUI_Win::publishedIndexOf(const std::string& id)
{
    size_t digits = 0;
    return KT_AaxIds::leadingHexValue(id, digits);
}

KT_Aax::Result KT_AAX_EffectGUI_Win::ParameterUpdated(const std::string& id)
{
    if (mViewInterface == nullptr)
        return KT_Aax::kSuccess;
    const int32_t published = publishedIndexOf(id);
    const ParameterInfo* record = mViewInterface->getParameterInfo(published, true);
    if (record == nullptr || record->type == KT_PARAM_METER
        || (record->flags & KT_PF_Internal) != 0)
        return KT_Aax::kSuccess;
    const int32_t index = record->ParamID;
    mViewInterface->setParameterFromEngine(
        index, mViewInterface->getParameterValuePointer(index), false);
    return KT_Aax::kSuccess;
}

void KT_AAX_EffectGUI_Win::CreateViewContents()
{
    KT_STD::debugPrint("Hello CreateViewContents");
}

void KT_AAX_EffectGUI_Win::CreateViewContainer()
{
    KT_Aax::ViewContainer* container = viewContainer();
    if (container == nullptr || container->getKind() != KT_Aax::ViewContainer::Kind::kNativeWindow
        || container->getNativeWindow() == 0) {
        KT_STD::debugPrint(
            "KT_AAX_EffectGUI_Win::CreateViewContainer: the view container is no native window; "
            "no editor");
        return;
    }
    if (effect() == nullptr) {
        KT_STD::debugPrint("KT_AAX_EffectGUI_Win::CreateViewContainer: no effect parameters");
        return;
    }
    tearDown();
    auto* window = reinterpret_cast<void*>(container->getNativeWindow());
    mViewInterface = std::make_unique<KT_AAX_ViewInterface>(effect(), this, window);
    // The mirror of the engine and the view's registration with the effect need no window.
    mViewInterface->initializeConnections(nullptr);
    mViewInterface->presentPresetChanged();
    // The view manager and its child window run in the host's message loop, which only a
    // platform with an AAX host has.
    KT_STD::debugPrint(
        "KT_AAX_EffectGUI_Win::CreateViewContainer: no AAX editor window on this platform");
}

void KT_AAX_EffectGUI_Win::adoptViewMan(std::unique_ptr<KT_ViewMan> viewMan)
{
    if (viewMan == nullptr)
        return;
    if (mViewInterface == nullptr) {
        KT_STD::debugPrint("KT_AAX_EffectGUI_Win::adoptViewMan without a view interface");
        viewMan->shutdown();
        return;
    }
    if (mViewMan != nullptr) {
        mViewInterface->releaseConnections();
        mViewMan->shutdown();
    }
    mViewMan = std::move(viewMan);
}

void KT_AAX_EffectGUI_Win::DeleteViewContainer()
{
    KT_STD::debugPrint("/KT_AAX_EffectGUI_Win::DeleteViewContainer");
    tearDown();
    KT_STD::debugPrint("/KT_AAX_EffectGUI_Win::DeleteViewContainer");
}

void KT_AAX_EffectGUI_Win::tearDown()
{
    mWindow.reset();
    if (mViewMan != nullptr) {
        // The controls go with the view manager: nothing may reach them afterwards.
        if (mViewInterface != nullptr)
            mViewInterface->releaseConnections();
        mViewMan->shutdown();
        mViewMan.reset();
    }
    mViewInterface.reset();
}
