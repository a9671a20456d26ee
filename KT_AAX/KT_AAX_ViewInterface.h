#pragma once
/**
 * `KT_AAX_ViewInterface`: the editor's view interface in an AAX instance.
 *
 * In AAX the editor does not hold the audio manager: everything it knows of the engine comes
 * through the host's interface to the effect of the same instance (`KT_Aax::
 * EffectParametersAccess`), never through a pointer to the effect's class. `initializeConnections`
 * reads a mirror of the engine's module records and parameter records through custom data
 * (KT_AAX/KT_AAX_CustomData.h) and registers this object with the effect, so that the effect's
 * preset and internal-parameter news reach an open editor. From then on:
 *   - automatable parameters (flag 4 with a published index) are read and written as AAX
 *     parameters, whose ID is the published index in lower-case hexadecimal, normalised over
 *     the record's range; edit gestures become the host's touch and release;
 *   - every other parameter (data parameters included) is read and written as the custom-data
 *     block of its internal index;
 *   - value texts of stepped parameters and the plug-in description are custom-data blocks too;
 *   - a state moves whole through the k_State block (a module preset with that module selected
 *     through "PCore" "SelMod").
 * Host news of an AAX parameter reaches the controls through the GUI object
 * (`KT_AAX_EffectGUI_Win::ParameterUpdated` -> `setParameterFromEngine`).
 *
 * The view's preset file suffix is "tfx". There is no VST2 program image here: `getFxpProgram`
 * answers an empty one.
 *
 * Thread contract: UI thread for everything (the host calls the GUI and the effect's custom data
 * on its main thread, which is the UI thread).
 */
#include "KT_AAX/common/KT_AaxApi.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KantilFrame/Base/KT_Types.h"

#include <cstdint>
#include <string>
#include <vector>

class KT_AAX_EffectGUI_Win;

class KT_AAX_ViewInterface : public KT_View_Interface {
public:
    /** The mouse-down event code the host handles for a parameter's control. */
    static constexpr int32_t kParameterMouseDownEvent = 14;
    /** Most modules and parameter records the mirror takes (a larger answer is refused). */
    static constexpr uint32_t kMaxMirroredModules = 65536;
    static constexpr uint32_t kMaxMirroredParameters = 1u << 20;

    /**
     * `effect`: the host's interface to this instance's effect (not owned); `gui`: the GUI
     * object whose view container takes sizes, modifier keys and parameter mouse-downs (not
     * owned, may be null); `nativeWindow`: the host window the editor lives in.
     */
    KT_AAX_ViewInterface(
        KT_Aax::EffectParametersAccess* effect, KT_AAX_EffectGUI_Win* gui, void* nativeWindow);
    /** Unregisters from the effect (k_ViewInterface = null), then frees the mirror. */
    ~KT_AAX_ViewInterface() override;
    KT_AAX_ViewInterface(const KT_AAX_ViewInterface&) = delete;
    KT_AAX_ViewInterface& operator=(const KT_AAX_ViewInterface&) = delete;

    // ---- the mirror ---------------------------------------------------------------------------
    /** The mirrored record `index`, or the record at published position `index`; null without
     *  a mirror or a published map. */
    ::ParameterInfo* getParameterInfo(int32_t index, bool published) override;
    /** Published: the automatable records; else every mirrored record. */
    int32_t getNumParameters(bool published) override;
    int32_t getNumAllParameters() override { return mNumAllParameters; }
    /**
     * Reads the mirror: the module records (all marked active) and the parameter records through
     * custom data; then the base's connection rows, the published map and the modulation-source
     * texts; registers this view with the effect. A custom-data error is logged and leaves the
     * editor without modules or parameters and unregistered (the view manager is still kept).
     */
    void initializeConnections(KT_ViewMan* viewMan) override;
    /** Frees the mirror and the published map (the editor then has no parameters). */
    void releaseMirror();

    // ---- values -------------------------------------------------------------------------------
    /**
     * Data parameter: its data read into a buffer of this object (grown to the largest size
     * asked, terminated one byte past the data); automatable: minimum + (maximum - minimum) x
     * the AAX parameter's normalised value, rounded for whole-number types (0 and 5) as the
     * engine rounds them; other: the custom-data float. Null for an index the
     * mirror does not hold. The pointer stays valid until the next call.
     */
    const void* getParameterValuePointer(int32_t index) override;
    /** An automatable parameter's edit gesture: the host's touch (begin) or release. */
    void setParameterEditState(int32_t index, bool begin) override;
    /**
     * A mouse-down on a parameter's control (event 14 only): the host's own handling (its
     * automation menus) with the modifier keys held now. False for other events, a parameter
     * without an AAX ID or without a view container.
     */
    bool parameterMouseDown(int32_t index, int32_t eventCode);
    /** Stepped parameters: the effect's value text (k_ValueText); "err %d" when it refuses.
     *  Other types: the base's text. */
    void getParameterText(
        int32_t index, const float* value, char* text, size_t size = kParameterTextSize) override;

    // ---- instance, window, presets, state -----------------------------------------------------
    /** The plug-in description (k_PluginInfo); unchanged when the effect gives none. */
    void getPluginInfoCopy(KT_PluginInfo& info) override;
    /** The host's view container takes the size (vertical = height, horizontal = width). */
    void resizeView(int32_t width, int32_t height) override;
    void* getWindowHandle() override { return mNativeWindow; }
    void nativePresetChanged(const char* name) override;
    /** The "Presets" list selects the preset named by "PCore" "PFile" (name up to the first
     *  dot after its first character, suffix to the next dot); the view manager shows it. */
    void presentPresetChanged() override;
    /** The state text of the instance (k_State); a module list's state is taken with its module
     *  selected ("SelMod"), which is set back to 0 afterwards. Empty when the effect gives none. */
    std::vector<uint8_t> getStateInfo(const char* module) override;
    /** Applies a state text through k_State (a module list's with its module selected), then
     *  every control shows its parameter's value. */
    void setStateInfo(const char* state, int32_t size, const char* module) override;
    /** No program image in AAX: empty. */
    std::vector<uint8_t> getFxpProgram() override { return {}; }

    /** The AAX ID of a published index: lower-case hexadecimal without leading zeros. */
    static std::string aaxParameterId(int32_t published);
    /** The AAX ID of a mirrored record; empty when it is no automatable parameter. */
    std::string aaxIdOf(const ::ParameterInfo& record) const;

protected:
    /**
     * A change from the editor (the view has no audio manager: this is its way to the engine):
     * data -> custom data (`dataBytes`: a text up to its terminator within the record's room,
     * binary data whole); automatable -> the AAX parameter's normalised value
     * (`KT_ParameterRange`); other -> the custom-data float. A refusal is logged.
     */
    void tellHostFromEditor(int32_t index, const ::ParameterInfo& record, const void* value,
        uint32_t dataBytes) override;

private:
    /** The byte count of a custom-data block (k_PropertySize). */
    KT_Aax::Result blockSize(KT_Aax::TypeId block, uint32_t* size);
    bool readModules();
    bool readParameterRecords();
    /** "SelMod" set to the module's index for a module preset list; null when there is none. */
    const ::ParameterInfo* selectModuleFor(const char* module, float* index);

    KT_Aax::EffectParametersAccess* mEffectParameters;
    KT_AAX_EffectGUI_Win* mGUI;
    int32_t mNumAllParameters = 0;
    std::vector<::ParameterInfo> mParameterRecords;
    float mValue = 0.f;
    std::vector<uint8_t> mDataBuffer;
    uint32_t mDataBufferSize = 0;
    void* mNativeWindow;
};
