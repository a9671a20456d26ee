#pragma once
/**
 * `KT_VST_View_Interface`: the VST2 editor's link to the instance's audio manager. The editor
 * (`KT_VST_Editor`) makes it when the host opens the editor and deletes it after the view
 * manager when the host closes it.
 *
 * Controls' changes take the view interface's one path (`setParameterFromEditor`); this class's
 * hook tells the host of an automatable parameter's change (`kHostAutomate` with its published
 * index and normalised value), and gestures are framed with `kHostBeginEdit` / `kHostEndEdit`. A
 * state applied through the editor does not report its values back to the host as automation.
 *
 * Thread contract: UI thread (the thread that opened the editor), except
 * `markParameterChanged` / `markAllParametersChanged`, which the plug-in object calls from any
 * host thread (atomics only). The marks are made in the constructor, before any other thread can
 * reach the object.
 */
#include "KT_Editor/Interface/KT_Base_View_Interface.h"

#include <cstdint>

class KT_VST_base;
class KT_VST_Editor;

class KT_VST_View_Interface : public KT_Base_View_Interface {
public:
    KT_VST_View_Interface(KT_VST_base* effect, KT_VST_Editor* editor);
    ~KT_VST_View_Interface() override;

    /** The base's set-up; from then on the view reports to the host. */
    void initializeConnections(KT_ViewMan* viewMan) override;
    KT_AudioMan* getAudioMan() override;
    /** A gesture on an automatable parameter begins or ends at the host. */
    void setParameterEditState(int32_t index, bool begin) override;
    /** The base's refreshes, then the name becomes the plug-in's program name. */
    void nativePresetChanged(const char* name) override;
    void setStateInfo(const char* data, int32_t size, const char* moduleName) override;
    /** Asks the editor for the new size (the host is asked first where it can resize). */
    void resizeView(int32_t width, int32_t height) override;
    /** The editor's child window id; null while it has none. */
    void* getWindowHandle() override;

    /** From the end of `initializeConnections`. */
    bool isReady() const { return mReady; }
    bool isApplyingState() const { return mApplyingState; }

protected:
    /** An automatable parameter's new value (as the engine holds it after the gate) goes to the
     *  host as automation; nothing before `initializeConnections` ends or while a state is
     *  applied through the editor. */
    void tellHostFromEditor(int32_t index, const ::ParameterInfo& record, const void* value,
        uint32_t dataBytes) override;

private:
    /** The host's normalised value of parameter `index` (full table) as the engine holds it. */
    float normalizedValue(int32_t index);

    KT_VST_base* mEffect;
    KT_VST_Editor* mEditor;
    bool mReady = false;
    bool mApplyingState = false;
};
