#pragma once
/**
 * `KT_AAX_EffectGUI_Win`: the GUI object an AAX host makes for each instance (through the GUI
 * create function of the effect's description).
 *
 * The host gives it the instance's effect parameters (`Initialize`) and, when it opens the
 * editor, a view container (`SetViewContainer`). The GUI builds the editor's view interface
 * (`KT_AAX_ViewInterface`, the mirror of the engine through custom data) over a native-window
 * container; the host reports every change of an AAX parameter through `ParameterUpdated`,
 * which pushes the value into the controls of that published parameter.
 *
 * The editor's window (view manager and child window in the host's window, driven by the host's
 * message loop) needs a platform with an AAX host: on this platform `CreateViewContainer`
 * builds the view interface and its mirror and says that the window waits. A platform's window
 * code hands the GUI the view manager it built over that view interface (`adoptViewMan`);
 * `GetViewSize` then answers the editor's size.
 *
 * Thread contract: UI thread (the host's main thread) for every call.
 */
#include "KT_AAX/common/KT_AaxApi.h"

#include <cstdint>
#include <memory>
#include <string>

class KT_AAX_ViewInterface;
class KT_ViewMan;
class KT_WindowsWindow;

class KT_AAX_EffectGUI_Win : public KT_Aax::EffectGUI {
public:
    /** The size answered while there is no editor. */
    static constexpr float kDefaultViewSide = 300.f;

    KT_AAX_EffectGUI_Win();
    /** Logs "~KT_AAX_EffectGUI_Win"; whatever the editor still holds goes. */
    ~KT_AAX_EffectGUI_Win() override;

    /** The root control's height and width (vertical, horizontal) with a view manager; else
     *  300 x 300. */
    KT_Aax::Result GetViewSize(KT_Aax::Point* size) const override;
    /**
     * The host changed AAX parameter `id`: its leading hexadecimal digits give the published
     * index (0 when there are none); unless that parameter is a meter or internal, its controls
     * show the value the view interface reads now.
     */
    KT_Aax::Result ParameterUpdated(const std::string& id) override;

    /** The published index an AAX parameter ID names: its leading hexadecimal digits (either
     *  case), 0 when there are none; -1 when they overflow an int32. */
    static int32_t publishedIndexOf(const std::string& id);

    /** The editor's view interface; null while no editor is open. */
    KT_AAX_ViewInterface* getViewInterface() const { return mViewInterface.get(); }
    KT_ViewMan* getViewMan() const { return mViewMan.get(); }
    /**
     * The platform's window code built a view manager over `getViewInterface()`: the GUI owns
     * it until the container goes. Refused (logged, the view manager deleted) while there is no
     * view interface.
     */
    void adoptViewMan(std::unique_ptr<KT_ViewMan> viewMan);

protected:
    /** Logs "Hello CreateViewContents". */
    void CreateViewContents() override;
    /** A native-window container: the view interface with its mirror (the window waits, see
     *  above). Any other container: no editor (logged). */
    void CreateViewContainer() override;
    /** The window, the view manager (after the view interface let go of its controls) and the
     *  view interface go. */
    void DeleteViewContainer() override;

private:
    /** Deletes what the editor holds, in order: window, view manager, view interface. */
    void tearDown();

    std::unique_ptr<KT_AAX_ViewInterface> mViewInterface;
    std::unique_ptr<KT_WindowsWindow> mWindow;
    std::unique_ptr<KT_ViewMan> mViewMan;
};
