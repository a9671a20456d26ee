#pragma once
/**
 * `KT_Base_View_Interface`: the format-neutral view interface the plug-in format views build on.
 *
 * At `initializeConnections` it copies the audio manager's module and parameter records (the
 * copies are what the controls read from then on, so range changes by the MIDI-assignment texts
 * stay on the editor side), builds the published-to-full index map and the modulation-source
 * texts. Controls' changes take the view interface's one path (`setParameterFromEditor`: the
 * audio manager's value gate, data of complex parameters to its complex setter, then the ports);
 * this class tells no host of them. It also builds a VST2 program image of the
 * current state, and lays the audio manager's NKS controller pages out for an NKS export.
 *
 * A subclass answers `getAudioMan` and the window, preset and state operations of its format.
 *
 * Thread contract: UI thread, as `KT_View_Interface` (`markParameterChanged`: any thread).
 */
#include "KT_Editor/Interface/KT_View_Interface.h"

#include <cstdint>
#include <string>
#include <vector>

class KT_Base_View_Interface : public KT_View_Interface {
public:
    /** Tag of a live object (cleared by the destructor). */
    static constexpr uint32_t kLiveTag = 0x61755649;

    explicit KT_Base_View_Interface(int32_t markCapacity = kDefaultMarkCapacity);
    ~KT_Base_View_Interface() override;

    /** Copies modules (all marked active) and records, then the base set-up, the published map
     *  and the selector's value texts; asks for a preset-name refresh. */
    void initializeConnections(KT_ViewMan* viewMan) override;
    /** From the copies: record `index`, or the record at published position `index`; null. */
    ::ParameterInfo* getParameterInfo(int32_t index, bool published) override;
    /** Published: the automatable count; else the record count. */
    int32_t getNumParameters(bool published) override;
    int32_t getNumAllParameters() override { return int32_t(mRecords.size()); }
    /** A complex parameter's data pointer, else a pointer to the current value (kept in this
     *  object until the next call). */
    const void* getParameterValuePointer(int32_t index) override;
    /** Whole-number parameters with a value list show the entry of their value; a value outside
     *  the list shows its number. */
    void getParameterText(
        int32_t index, const float* value, char* text, size_t size = kParameterTextSize) override;
    void getPluginInfoCopy(KT_PluginInfo& info) override;
    /** Logs, then asks the view manager for a parameter and a preset-name refresh. */
    void nativePresetChanged(const char* name) override;
    /**
     * After a state load or program change: the "Presets" list's current preset is set again
     * with this view's suffix ("..." becomes "initialize"), and with the extension of the stored
     * file name ("PCore" "PFile") when that name is the current one; then the placeholder step
     * of `KT_View_Interface` and the view manager's refreshes. Right after a state the view
     * applied itself (`setIgnorePresetNotification`) the first two steps are left out.
     */
    void presentPresetChanged() override;
    /** "CcnK"/"FPCh" program image of the state without header; empty without a state. */
    std::vector<uint8_t> getFxpProgram() override;
    /** The host or a state chunk names the current program: it becomes the "Presets" list's
     *  current preset (".fxp"); when it is the name of the state's preset file ("PCore"
     *  "PFile"), whole or cut as a host is shown it (its head and "..."), that file is the
     *  current preset, under its whole name and with its extension. */
    virtual void externSetPresetName(const char* name);
    /**
     * The audio manager's controller pages for the current patch (`updateAutomappings`, 8 knobs
     * a page), each page a page of the chunk: a knob's slot holds the parameter's published
     * index and the knob's name, the first knob of a section also the section's name; a knob
     * without a published parameter is an "unset" slot. Knobs past the 8th of a page are left
     * out (logged). The engine's `fillControllerPages` lays them out, the same one the VST2
     * adapter hands an NKS host with no editor open.
     */
    void addControllerPages(ControllerAssignmetChunk& chunk) override;
    bool hasControllerPages() const override { return true; }

    uint32_t getLiveTag() const { return mLiveTag; }
    /** Set by a format view when it applies a state: the next `presentPresetChanged` only clears
     *  it. */
    void setIgnorePresetNotification(bool ignore) { mIgnorePresetNotification = ignore; }

protected:
    /** The current preset name of the "Presets" list ("" without that list). */
    virtual std::string currentPresetName();
    /** Reads "PFile" and, when its name is the list's current one, sets it again with the
     *  file's extension. */
    void bringInStepWithStoredName(ModulePresetList* list);

    uint32_t mLiveTag = kLiveTag;
    std::vector<::ParameterInfo> mRecords;
    float mValue = 0.f;
    bool mIgnorePresetNotification = false;
};
