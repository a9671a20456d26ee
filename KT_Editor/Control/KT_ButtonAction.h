#pragma once
/**
 * Button actions: named operations that controls offer and buttons run when pressed.
 *
 * - `View_ButtonAction`: one operation of a provider. Its full name is the provider's name (its
 *   control name, or its skin type name when the action's flag is not 0), ":" and the action
 *   name; it is built again each time it is asked for, so a renamed provider shows its new name.
 * - `View_AbstractButtonActionProvider`: mixed into a control that offers actions; it owns them
 *   and hands them out in order. The control answers `getButtonActionProvider` with it. A
 *   provider control that goes away tells the clients, as every control does, with
 *   `kMsgControlGone`; a client then drops that provider's actions.
 * - `View_ButtonActionClient`: an ordered list of actions it does not own (every on-off button
 *   is one). The skin stores each assignment as a "buttonAction" PROPERTY line
 *   "<provider>-><action>", so "->" may appear in neither name.
 *
 * Thread contract: UI thread only.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KT_ViewMan;
class View_AbstractButtonActionProvider;

class View_ButtonAction {
public:
    /** The name is cut to 31 bytes. `useTypeName` other than 0: the full name starts with the
     *  provider's skin type name instead of its control name. */
    View_ButtonAction(
        View_AbstractButtonActionProvider* provider, const char* actionName, int32_t useTypeName);
    virtual ~View_ButtonAction() = default;
    View_ButtonAction(const View_ButtonAction&) = delete;
    View_ButtonAction& operator=(const View_ButtonAction&) = delete;

    virtual void perform() = 0;

    View_AbstractButtonActionProvider* getProvider() const { return mProvider; }
    const char* getActionName() const { return mActionName.c_str(); }
    bool usesTypeName() const { return mUseTypeName != 0; }
    /** Builds the full name again and answers it. */
    const char* getFullName();

private:
    void setActionName();

    View_AbstractButtonActionProvider* mProvider;
    std::string mFullName;
    std::string mActionName;
    int32_t mUseTypeName;
};

class View_AbstractButtonActionProvider {
public:
    virtual ~View_AbstractButtonActionProvider();
    /** Appends this provider's actions to `list`, in order. */
    virtual void collectActions(std::vector<View_ButtonAction*>& list);
    /** The control's name and its skin type name. */
    virtual const char* getProviderName() const = 0;
    virtual const char* getProviderTypeName() const = 0;
    /** Takes an action; it goes with the provider. */
    void addProvidedAction(std::unique_ptr<View_ButtonAction> action);

private:
    std::vector<std::unique_ptr<View_ButtonAction>> mProvidedActions;
};

class View_ButtonActionClient {
public:
    /** Names are cut to this many bytes when a "buttonAction" value is read. */
    static constexpr size_t kMaxNameLength = 30;

    virtual ~View_ButtonActionClient() = default;
    /** The client control's name. */
    virtual const char* getClientName() const = 0;
    /** Appends (the same action may be assigned twice). */
    virtual void addAction(View_ButtonAction* action);

    /**
     * Reads a "buttonAction" value "<provider>-><action>": the provider control is searched by
     * exact name from the view manager's root, and each of its actions with that name is
     * appended. Without "->", without such a control, or with a provider name shorter than 3
     * characters nothing is added (logged); a control that provides no actions is ignored.
     * Other property names are not this client's: false.
     */
    bool setButtonActionProperty(
        const char* name, int32_t id, const char* value, KT_ViewMan* viewMan);
    /** Appends one "buttonAction" line per action in order, leaving out (logged) any whose
     *  provider or action name holds "->". */
    void writeActionProperties(std::string& out) const;
    /** `perform` of every action, in order. */
    void performActions();
    /** Drops every action of `provider` (it is going away). */
    void removeActionsOf(const View_AbstractButtonActionProvider* provider);
    const std::vector<View_ButtonAction*>& getActions() const { return mActions; }
    void clearActions() { mActions.clear(); }

protected:
    std::vector<View_ButtonAction*> mActions;
};
