#pragma once
/**
 * `KT_ViewPresetHost`: what the module preset lists of one view interface reach of the editor.
 *
 * Each view interface owns one (made on first use) and hands it to the preset manager for every
 * list it makes. The host answers through the view interface (the instance's state and
 * parameters, InterCom, the save format) and, while the editor is open, through its view
 * manager (the product's preference records, the root control for the browser views' messages,
 * the message display). A view interface without a view manager gives its lists preference
 * records of their own that no file keeps.
 *
 * The editor has no undo history and no timer hook for the preset database yet: undo entries
 * and the overwrite question are logged (the question answers "cancel"), and there is no timer
 * host.
 *
 * Thread contract: UI thread, like the lists and the view interface.
 */
#include "KT_Files/Presets/KT_PresetListHost.h"
#include "ObjectLibrary/KT_Preferences.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

class KT_ViewMan;
class KT_View_Interface;
struct ParameterInfo;

class KT_ViewPresetHost : public KT_PresetListHost {
public:
    explicit KT_ViewPresetHost(KT_View_Interface& view);
    ~KT_ViewPresetHost() override;
    KT_ViewPresetHost(const KT_ViewPresetHost&) = delete;
    KT_ViewPresetHost& operator=(const KT_ViewPresetHost&) = delete;

    // ---- preferences ---------------------------------------------------------------------------
    /** The view manager's product records; without one, records of this host's own. */
    KT_PreferencesView* getPreferences() override;
    /** The view manager's product (its preferences file); null without a view manager. */
    const KT_PreferencesProduct* getPreferencesProduct() override;

    // ---- the instance --------------------------------------------------------------------------
    /** The view interface's state text of the module's list ("Presets": the whole instance). */
    bool getStateInfo(const std::string& module, std::string& out) override;
    /** Hands the bytes to the view interface ("Presets" and "": the whole instance); false for
     *  no bytes or more than a state can hold. */
    bool setStateInfo(const void* data, size_t size, const std::string& module) override;
    bool findParameter(const char* module, const char* name) override;
    /** A data parameter's text (within its size); a number parameter's value text. */
    std::string getParameterText(const char* module, const char* name) override;
    /** A data parameter takes the text; a number parameter takes the number the text holds
     *  (false when it holds none). */
    bool setParameterFromText(const char* module, const char* name, const char* text) override;
    bool setParameterValue(int32_t index, const void* value) override;
    /** Null for a data parameter too: it holds no number. */
    std::optional<float> getParameterNumber(const char* module, const char* name) override;
    /** By the module's short name, else its long name. */
    void refreshModuleParameters(const std::string& module) override;
    /** The plug-in id of the product name's plug-in definition; 0 when there is none. */
    int32_t getPluginMagic() override;
    void sendInterComMessage(
        const char* addressees, const char* subject, const char* body) override;
    int32_t getIntegerSetting(int32_t setting) override;
    /** The suffix of the save format setting (".vzp" for an unknown one). */
    std::string getPresetSuffix() override;
    /** The instance's plug-in information; the view manager's when the instance names none. */
    KT_PluginInfo getPluginInfoCopy() override;

    // ---- the editor
    // ------------------------------------------------------------------------------
    /** The product's data folder; empty when it cannot be found. */
    std::filesystem::path getDataFolder() override;
    std::string getProductName() override;
    bool hasRootControl() override;
    /** Broadcast by the root control (mask 0) with the text as pointer. */
    void postViewMessage(int32_t number, int32_t argument, const char* pointerText) override;
    /** Shown by the view manager ("<title>: <text>"), logged without one; kept. */
    void showMessage(const std::string& title, const std::string& text) override;
    /** Logged; answers 0 (cancel). */
    int32_t askPresetExists(const std::string& fileName) override;
    /** Logged: the editor keeps no undo history yet. */
    void pushUndoState(const char* name) override;
    void discardUndoState(const char* name) override;
    /** None: the editor's tick does not poll the preset databases yet. */
    KT_Presets::TimerHost* getTimerHost() override { return nullptr; }

    /** The last message box's title and text (empty before the first). */
    const std::string& getLastMessageTitle() const { return mLastMessageTitle; }
    const std::string& getLastMessageText() const { return mLastMessageText; }

private:
    KT_ViewMan* viewMan() const;
    /** The record of a parameter, or null. */
    const ::ParameterInfo* record(const char* module, const char* name);

    KT_View_Interface& mView;
    /** Records of a view interface without a view manager (made on first use). */
    KT_PreferencesView* mOwnPreferences = nullptr;
    KT_PreferencesProduct mPreferencesProduct;
    std::string mLastMessageTitle;
    std::string mLastMessageText;
};
