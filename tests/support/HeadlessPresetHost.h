#pragma once
/**
 * A preset-list host without an editor, for tests: records what the lists tell the editor and
 * answers from a script.
 *
 * It owns the view preferences of a product name of its own (unique per host, so that the
 * listeners and values of one test never reach another), a small store of text parameters
 * (the core module "PCore" with "PFile", "PFold" and "DFold" by default), number parameters
 * and value parameters by full index (none by default), the module states, and a timer whose
 * clients (the databases) are polled on `tick()`. View messages, message boxes, undo entries,
 * InterCom messages, state and value writes and module refreshes are recorded in order.
 *
 * Thread contract: one test thread.
 */
#include "KT_Files/Presets/KT_PresetListHost.h"
#include "ObjectLibrary/KT_Preferences.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class HeadlessPresetHost : public KT_PresetListHost, public KT_Presets::TimerHost {
public:
    struct ViewMessage {
        int32_t number = 0;
        int32_t argument = 0;
        std::string text;
        bool operator==(const ViewMessage& other) const
        {
            return number == other.number && argument == other.argument && text == other.text;
        }
    };
    struct MessageBox {
        std::string title;
        std::string text;
    };
    struct InterComMessage {
        std::string addressees;
        std::string subject;
        std::string body;
    };

    /** A host with preferences of a fresh product name, the data folder `dataFolder` and the
     *  plug-in names of Zarn. */
    explicit HeadlessPresetHost(std::filesystem::path dataFolder = {});
    HeadlessPresetHost(const HeadlessPresetHost&) = delete;
    HeadlessPresetHost& operator=(const HeadlessPresetHost&) = delete;
    ~HeadlessPresetHost() override;

    // ---- KT_PresetListHost ----------------------------------------------------------------------
    KT_PreferencesView* getPreferences() override { return mPreferences; }
    const KT_PreferencesProduct* getPreferencesProduct() override;
    bool getStateInfo(const std::string& module, std::string& out) override;
    bool setStateInfo(const void* data, size_t size, const std::string& module) override;
    bool findParameter(const char* module, const char* name) override;
    std::string getParameterText(const char* module, const char* name) override;
    bool setParameterFromText(const char* module, const char* name, const char* text) override;
    bool setParameterValue(int32_t index, const void* value) override;
    std::optional<float> getParameterNumber(const char* module, const char* name) override;
    void refreshModuleParameters(const std::string& module) override;
    int32_t getPluginMagic() override { return mPluginMagic; }
    void sendInterComMessage(
        const char* addressees, const char* subject, const char* body) override;
    int32_t getIntegerSetting(int32_t setting) override;
    std::string getPresetSuffix() override { return mPresetSuffix; }
    KT_PluginInfo getPluginInfoCopy() override { return mPluginInfo; }
    std::filesystem::path getDataFolder() override { return mDataFolder; }
    std::string getProductName() override { return mPluginInfo.productName; }
    bool hasRootControl() override { return mHasRootControl; }
    void postViewMessage(int32_t number, int32_t argument, const char* pointerText) override;
    void showMessage(const std::string& title, const std::string& text) override;
    int32_t askPresetExists(const std::string& fileName) override;
    void pushUndoState(const char* name) override;
    void discardUndoState(const char* name) override;
    KT_Presets::TimerHost* getTimerHost() override { return mHasTimer ? this : nullptr; }

    // ---- KT_Presets::TimerHost ------------------------------------------------------------------
    void addTimerClient(KT_Presets::Database* database) override;
    void removeTimerClient(KT_Presets::Database* database) override;

    // ---- the script
    // -------------------------------------------------------------------------------
    /** Polls every timer client once, in registration order (a database registered by several
     *  lists once). */
    void tick();
    const std::vector<KT_Presets::Database*>& getTimerClients() const { return mTimerClients; }

    void setDataFolder(std::filesystem::path folder) { mDataFolder = std::move(folder); }
    void setHasRootControl(bool value) { mHasRootControl = value; }
    void setHasTimer(bool value) { mHasTimer = value; }
    void setPresetSuffix(std::string suffix) { mPresetSuffix = std::move(suffix); }
    void setIntegerSetting(int32_t setting, int32_t value) { mIntegerSettings[setting] = value; }
    KT_PluginInfo& pluginInfo() { return mPluginInfo; }
    /** Saving of preference values into a file named after this product (off by default:
     *  values stay in memory). */
    void setSavesPreferences(bool value) { mSavesPreferences = value; }
    /** The product name of this host's preferences. */
    const std::string& getPreferencesName() const { return mPreferencesName; }

    /** Adds (or sets) a text parameter; `removeParameter` takes it away. */
    void setParameter(const std::string& module, const std::string& name, std::string text);
    void removeParameter(const std::string& module, const std::string& name);
    std::optional<std::string> parameter(const std::string& module, const std::string& name) const;
    /** Every write through setParameterFromText, in order: (module/name, text). */
    const std::vector<std::pair<std::string, std::string>>& getParameterWrites() const
    {
        return mParameterWrites;
    }

    /** A value parameter of that full index whose value is `byteCount` bytes (4 for a float);
     *  setParameterValue records a copy of that many bytes. */
    void addValueParameter(int32_t index, size_t byteCount) { mValueParameters[index] = byteCount; }
    /** Every write through setParameterValue, in order: (index, the value's bytes). */
    const std::vector<std::pair<int32_t, std::string>>& getValueWrites() const
    {
        return mValueWrites;
    }
    /** Adds (or sets) a number parameter; getParameterNumber answers none for the others. */
    void setParameterNumber(const std::string& module, const std::string& name, float value)
    {
        mNumbers[parameterKey(module, name)] = value;
    }
    /** The modules refreshModuleParameters was asked for, in order. */
    const std::vector<std::string>& getRefreshedModules() const { return mRefreshedModules; }
    void setPluginMagic(int32_t magic) { mPluginMagic = magic; }

    /** The state text getStateInfo answers for a module; setStateInfo stores here too. */
    void setModuleState(const std::string& module, std::string state);
    /** Whether setStateInfo accepts states (default true). */
    void setAcceptsStates(bool value) { mAcceptsStates = value; }
    const std::vector<std::pair<std::string, std::string>>& getAppliedStates() const
    {
        return mAppliedStates;
    }
    /** Every setStateInfo call, accepted or refused, in order: (module, bytes). */
    const std::vector<std::pair<std::string, std::string>>& getStateCalls() const
    {
        return mStateCalls;
    }

    /** Answers of askPresetExists, in order; without one left the answer is 0 (cancel). */
    void scriptPresetExistsAnswer(int32_t answer) { mPresetExistsAnswers.push_back(answer); }
    const std::vector<std::string>& getPresetExistsQuestions() const
    {
        return mPresetExistsQuestions;
    }

    const std::vector<ViewMessage>& getViewMessages() const { return mViewMessages; }
    /** The numbers of the view messages, in order. */
    std::vector<int32_t> getViewMessageNumbers() const;
    /** How many view messages of that number were posted. */
    size_t countViewMessages(int32_t number) const;
    const std::vector<MessageBox>& getMessageBoxes() const { return mMessageBoxes; }
    /** The titles of the boxes shown, in order. */
    std::vector<std::string> getMessageBoxTitles() const
    {
        std::vector<std::string> titles;
        for (const MessageBox& box : mMessageBoxes)
            titles.push_back(box.title);
        return titles;
    }
    /** The undo history: pushed entries less the discarded ones. */
    const std::vector<std::string>& getUndoNames() const { return mUndoNames; }
    /** The names discardUndoState was called with, in order (found or not). */
    const std::vector<std::string>& getDiscardedUndoNames() const { return mDiscardedUndoNames; }
    const std::vector<InterComMessage>& getInterComMessages() const { return mInterComMessages; }
    /** Forgets the recorded messages, boxes, undo entries, InterCom messages, writes, state
     *  calls and refreshes. */
    void clearRecords();

private:
    static std::string parameterKey(const std::string& module, const std::string& name);

    std::string mPreferencesName;
    KT_PreferencesView* mPreferences = nullptr;
    KT_PreferencesProduct mPreferencesProduct;
    bool mSavesPreferences = false;
    KT_PluginInfo mPluginInfo;
    std::filesystem::path mDataFolder;
    std::string mPresetSuffix = ".vzp";
    bool mHasRootControl = true;
    bool mHasTimer = true;
    bool mAcceptsStates = true;
    std::map<int32_t, int32_t> mIntegerSettings;
    std::map<std::string, std::string> mParameters;
    std::map<std::string, float> mNumbers;
    std::map<int32_t, size_t> mValueParameters;
    std::vector<std::pair<int32_t, std::string>> mValueWrites;
    std::vector<std::string> mRefreshedModules;
    int32_t mPluginMagic = int32_t(KT_fourCC("ZaRn"));
    std::vector<std::pair<std::string, std::string>> mStateCalls;
    std::vector<std::string> mDiscardedUndoNames;
    std::map<std::string, std::string> mModuleStates;
    std::vector<std::pair<std::string, std::string>> mParameterWrites;
    std::vector<std::pair<std::string, std::string>> mAppliedStates;
    std::deque<int32_t> mPresetExistsAnswers;
    std::vector<std::string> mPresetExistsQuestions;
    std::vector<ViewMessage> mViewMessages;
    std::vector<MessageBox> mMessageBoxes;
    std::vector<std::string> mUndoNames;
    std::vector<InterComMessage> mInterComMessages;
    std::vector<KT_Presets::Database*> mTimerClients;
    std::map<KT_Presets::Database*, int32_t> mTimerRegistrations;
};
