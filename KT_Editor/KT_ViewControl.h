#pragma once
/**
 * `KT_ViewControl`: the control base, as far as the view interface needs it today. A control is
 * a GUI object with parameter ports; the view interface pushes every change of a bound parameter
 * into the port (`setParameterValue`, which only stores and marks a redraw, never sending back),
 * and a control sends its own changes through `sendParameterValue`. Input, drawing, edit mode and
 * skin lines come with the full control base.
 *
 * A control connects its ports through one view interface and disconnects them from it when it
 * is deleted, so the view interface must outlive its controls (it is made before the view manager
 * and deleted after it).
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/KT_GuiObject.h"
#include "KT_Editor/KT_ParameterPort.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KT_View_Interface;

class KT_ViewControl : public KT_GuiObject {
public:
    KT_ViewControl(KT_ViewMan* viewMan, int32_t numPorts);
    ~KT_ViewControl() override;

    int32_t getNumPorts() const { return int32_t(mPorts.size()); }
    /** The port record, or null outside 0 to count - 1. */
    KT_ParameterPort* getPort(int32_t index) const;

    /**
     * Binds port `index` to parameter `parameter` through the view interface and shows its
     * current value; true when the port follows the parameter from then on. False when the index
     * is outside the ports or the parameter has no record (nothing changes), or when 8 ports
     * follow that parameter already (the port is bound and shows the value without following).
     */
    bool connectParameterPort(int32_t index, int32_t parameter, KT_View_Interface& viewInterface);
    /** Unbinds port `index` and takes it out of its parameter's row. */
    void disconnectParameterPort(int32_t index);

    /** Stores a value for display and marks a redraw; never sends it back. For a data parameter
     *  the pointer is kept as it is. */
    virtual void setParameterValue(int32_t portNumber, const void* value);
    /** A change made by the control: to the view interface, then the info line. */
    virtual void sendParameterValue(int32_t portNumber, const void* value);
    /** Shows the bound parameter's name and value text in the info line. */
    virtual void showInfoLine(int32_t portNumber, const void* value);

    /** The value last stored on a port (0 before any, or for a data port). */
    float getPortValue(int32_t portNumber) const;
    /** The data pointer last stored on a data port (null otherwise). */
    const void* getPortData(int32_t portNumber) const;
    bool needsRedraw() const { return mNeedsRedraw; }
    void clearRedraw() { mNeedsRedraw = false; }
    /** The text of the last `showInfoLine`: "<long name>: <value text>". */
    const std::string& getInfoText() const { return mInfoText; }

protected:
    struct PortState {
        float value = 0.f;
        const void* data = nullptr;
    };

    // Ports point into themselves, so each lives at a fixed address.
    std::vector<std::unique_ptr<KT_ParameterPort>> mPorts;
    std::vector<PortState> mPortStates;
    KT_View_Interface* mViewInterface = nullptr;
    bool mNeedsRedraw = false;
    std::string mInfoText;
};

/** As `findGuiObjectByName`, counting controls only. */
KT_ViewControl* findControlByName(KT_Tree* start, const char* inName);
