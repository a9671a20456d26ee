#include "KT_Editor/Control/KT_ButtonAction.h"

#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cstring>

namespace {

/** The name written between the quotes of a script value: at most `limit` bytes. */
std::string buttonActionCut(const char* text, size_t length, size_t limit)
{
    return std::string(text, std::min(length, limit));
}

} // namespace

// ---- action ------------------------------------------------------------------------------------

View_ButtonAction::View_ButtonAction(
    View_AbstractButtonActionProvider* provider, const char* actionName, int32_t useTypeName)
    : mProvider(provider)
    , mActionName(buttonActionCut(actionName != nullptr ? actionName : "",
          actionName != nullptr ? std::strlen(actionName) : 0, 31))
    , mUseTypeName(useTypeName)
{
    setActionName();
}

void View_ButtonAction::setActionName()
{
    const char* provider = nullptr;
    if (mProvider != nullptr)
        provider
            = mUseTypeName != 0 ? mProvider->getProviderTypeName() : mProvider->getProviderName();
    mFullName = provider != nullptr ? provider : "";
    mFullName += ':';
    mFullName += mActionName;
}

const char* View_ButtonAction::getFullName()
{
    setActionName();
    return mFullName.c_str();
}

// ---- provider ----------------------------------------------------------------------------------

View_AbstractButtonActionProvider::~View_AbstractButtonActionProvider() = default;

void View_AbstractButtonActionProvider::collectActions(std::vector<View_ButtonAction*>& list)
{
    for (const auto& action : mProvidedActions)
        list.push_back(action.get());
}

void View_AbstractButtonActionProvider::addProvidedAction(std::unique_ptr<View_ButtonAction> action)
{
    if (action != nullptr)
        mProvidedActions.push_back(std::move(action));
}

// ---- client ------------------------------------------------------------------------------------

void View_ButtonActionClient::addAction(View_ButtonAction* action)
{
    if (action != nullptr)
        mActions.push_back(action);
}

bool View_ButtonActionClient::setButtonActionProperty(
    const char* name, int32_t id, const char* value, KT_ViewMan* viewMan)
{
    (void)id;
    if (name == nullptr || std::strcmp(name, "buttonAction") != 0)
        return false;
    const char* text = value != nullptr ? value : "";
    const char* arrow = std::strstr(text, "->");
    if (arrow == nullptr) {
        KT_STD::debugPrint(
            "View_ButtonActionClient::setButtonActionProperty no delimiter '->' found, will "
            "ignore: %s",
            text);
        return true;
    }
    const std::string providerName = buttonActionCut(text, size_t(arrow - text), kMaxNameLength);
    const std::string actionName
        = buttonActionCut(arrow + 2, std::strlen(arrow + 2), kMaxNameLength);
    if (providerName.size() < 3) {
        KT_STD::debugPrint(
            "View_ButtonActionClient: provider name '%s' is too short", providerName.c_str());
        return true;
    }
    KT_Tree* root = viewMan != nullptr ? viewMan->getEditRoot() : nullptr;
    KT_ViewControl* control
        = root != nullptr ? findControlByName(root, providerName.c_str()) : nullptr;
    if (control == nullptr || std::strcmp(control->getName(), providerName.c_str()) != 0) {
        KT_STD::debugPrint(
            "Okay.. provider control with name %s totally not found..", providerName.c_str());
        return true;
    }
    View_AbstractButtonActionProvider* provider = control->getButtonActionProvider();
    if (provider == nullptr)
        return true;
    std::vector<View_ButtonAction*> offered;
    provider->collectActions(offered);
    for (View_ButtonAction* action : offered) {
        if (action != nullptr && actionName == action->getActionName()) {
            KT_STD::debugPrint("yo, action found");
            addAction(action);
        }
    }
    return true;
}

void View_ButtonActionClient::writeActionProperties(std::string& out) const
{
    for (View_ButtonAction* action : mActions) {
        View_AbstractButtonActionProvider* provider = action->getProvider();
        const char* providerName = provider != nullptr ? provider->getProviderName() : nullptr;
        if (providerName == nullptr)
            providerName = "";
        const char* actionName = action->getActionName();
        if (std::strstr(providerName, "->") != nullptr
            || std::strstr(actionName, "->") != nullptr) {
            KT_STD::debugPrint(
                "ERROR! And the lord said: You shall not use \"->\" in your action or control "
                "names for that will be see as a separator in the script file! Now go forth and "
                "multiply..");
            KT_STD::debugPrint("provider: %s", providerName);
            KT_STD::debugPrint("provider: %s", actionName);
            continue;
        }
        const std::string value = std::string(providerName) + "->" + actionName;
        KT_appendPropertyLine(out, getClientName(), "buttonAction", 0, value.c_str());
    }
}

void View_ButtonActionClient::performActions()
{
    // A copy: an action may change the list it is in.
    const std::vector<View_ButtonAction*> actions = mActions;
    for (View_ButtonAction* action : actions)
        if (action != nullptr)
            action->perform();
}

void View_ButtonActionClient::removeActionsOf(const View_AbstractButtonActionProvider* provider)
{
    mActions.erase(
        std::remove_if(mActions.begin(), mActions.end(),
            [provider](const View_ButtonAction* a) { return a->getProvider() == provider; }),
        mActions.end());
}
