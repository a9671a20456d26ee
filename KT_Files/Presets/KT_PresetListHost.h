#pragma once
/**
 * `KT_PresetListHost`: what a module preset list needs of the editor that keeps it.
 *
 * The lists belong to an editor, but they only use a narrow part of it: the preference storage
 * with its listeners, the instance's state and parameters (through the editor's view interface),
 * the editor's root control to tell the browser views of changes, its message boxes and undo
 * history, and its timer for the database poll. The view manager implements this interface; a
 * headless host implements it for tests and tools.
 *
 * Thread contract: UI thread (the editor's thread), like the lists themselves.
 */
#include "KantilFrame/Objects/KT_PluginDefinition.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class ControllerAssignmetChunk;
class KT_PreferencesView;
struct KT_PreferencesProduct;

namespace KT_Presets {
class Database;

/** The editor timer's hook: a registered database is polled once per tick. */
class TimerHost {
public:
    virtual ~TimerHost() = default;
    virtual void addTimerClient(Database* database) = 0;
    virtual void removeTimerClient(Database* database) = 0;
};
} // namespace KT_Presets

class KT_PresetListHost {
public:
    virtual ~KT_PresetListHost() = default;

    // ---- preferences -------------------------------------------------------------------------
    /** The editor's preference storage (records and their listeners); null when it has none. */
    virtual KT_PreferencesView* getPreferences() = 0;
    /** Names the preferences file a changed value is saved to; null: values are not saved. */
    virtual const KT_PreferencesProduct* getPreferencesProduct() = 0;

    // ---- the instance, through the editor's view interface ------------------------------------
    /** The state text of a module ("Presets": the whole instance); false when there is none. */
    virtual bool getStateInfo(const std::string& module, std::string& out) = 0;
    /** Applies state bytes to a module; false when they were refused. */
    virtual bool setStateInfo(const void* data, size_t size, const std::string& module) = 0;
    /** Whether the parameter exists (for example "PCore" "PFile"). */
    virtual bool findParameter(const char* module, const char* name) = 0;
    /** A text parameter's value; empty when the parameter does not exist. */
    virtual std::string getParameterText(const char* module, const char* name) = 0;
    /** Sets a parameter from its text; false when it does not exist. */
    virtual bool setParameterFromText(const char* module, const char* name, const char* text) = 0;
    /** Sets parameter `index` (full index) with a value pointer (a float, or a data parameter's
     *  bytes); false when there is no such parameter. */
    virtual bool setParameterValue(int32_t index, const void* value) = 0;
    /** A number parameter's value; std::nullopt when the parameter does not exist. */
    virtual std::optional<float> getParameterNumber(const char* module, const char* name) = 0;
    /** Asks the editor to refresh the controls of that module (nothing when unknown). */
    virtual void refreshModuleParameters(const std::string& module) = 0;
    /** The product's four-character plug-in id (the plug-in definition of the product name). */
    virtual int32_t getPluginMagic() = 0;
    virtual void sendInterComMessage(const char* addressees, const char* subject, const char* body)
        = 0;
    virtual int32_t getIntegerSetting(int32_t setting) = 0;
    /** The suffix presets are saved with (".vzp" unless the user chose another format). */
    virtual std::string getPresetSuffix() = 0;
    virtual KT_PluginInfo getPluginInfoCopy() = 0;
    /** The suffix of the plug-in format's own preset files ("fxp"); empty when it has none. */
    virtual std::string getNativePresetSuffix() { return {}; }
    /** The plug-in format's own preset image of the state; empty when the format has none. */
    virtual std::vector<uint8_t> getNativePresetImage() { return {}; }
    /** The patch as the XML text of the patch export; empty when there is none. */
    virtual std::vector<uint8_t> exportPatchXML() { return {}; }
    /** Tells the plug-in format the instance's preset is now `name` (after a save). */
    virtual void nativePresetChanged(const std::string& name) { (void)name; }
    /** Marks the instance as being saved ("PCore" "0Instnc"), or clears the mark. */
    virtual void setInstanceFlag(bool on) { (void)on; }
    /** Lays the instance's NKS controller pages out into the chunk (an NKS export); none when
     *  the editor has no pages to give. */
    virtual void addControllerPages(ControllerAssignmetChunk& chunk) { (void)chunk; }

    // ---- the editor
    // ------------------------------------------------------------------------------
    /** The product's data folder (skin, tag definitions, NKS map). */
    virtual std::filesystem::path getDataFolder() = 0;
    virtual std::string getProductName() = 0;
    /** False while the editor has no root control: view messages are then not sent. */
    virtual bool hasRootControl() = 0;
    /** A numbered message to the browser views, with the module name (or preset name) as
     *  pointer text. */
    virtual void postViewMessage(int32_t number, int32_t argument, const char* pointerText) = 0;
    /** A modal message box. */
    virtual void showMessage(const std::string& title, const std::string& text) = 0;
    /** Asks what to do with an existing preset file: 0 cancel, 1 keep the old file as a backup
     *  and save ("Backup + Save"), 2 overwrite it. */
    virtual int32_t askPresetExists(const std::string& fileName) = 0;
    /** Records an undo entry of the whole state under the name (for example "preset"). */
    virtual void pushUndoState(const char* name) = 0;
    /** Removes the undo entry of that name pushed last (a load that failed after it was
     *  pushed). */
    virtual void discardUndoState(const char* name) = 0;
    /** The editor's timer that polls the databases; null when there is none. */
    virtual KT_Presets::TimerHost* getTimerHost() = 0;
};
