// The view manager's undo history: ten steps kept, undo and redo walking them (from the keys
// too, alt+u and alt+r, through the window's event routing), a new change ending the undone
// branch, unchanged gestures dropped, a series of key moves as one step, and the undo buttons.

#include "KT_Editor/ViewMan/KT_UndoObject.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_WindowsWindow.h"
#include "KT_Editor/ViewMan/KT_UndoHistory.h"
#include "Platform/X11/KT_X11Window.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kUndoTestLayers = 0xFFFFFFFFu;
constexpr uint32_t kUndoTestAlt = 8;

/** A knob whose drag up by n units raises port 0 by n. */
class UndoTestKnob : public KT_ViewControl {
public:
    UndoTestKnob(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : KT_ViewControl(viewMan, bounds)
    {
        setupSlots(0, 1, nullptr, false);
        setName("knob");
    }
    bool mouseDown(const KT_Point&, uint32_t) override
    {
        mStart = getValue(0);
        return true;
    }
    void mouseDrag(const KT_Point& point, uint32_t) override
    {
        const float value = mStart + (mPressPoint.y - point.y);
        changeParameterValue(0, &value);
    }

private:
    float mStart = 0.f;
};

/** A view manager whose skin-editing keys are on (the layout editor's arrow moves). */
class UndoTestViewMan : public ViewRig::RigViewMan {
public:
    using RigViewMan::RigViewMan;
    void enableSkinEditingKeys() { mSkinEditingAvailable = true; }
};

/** Does nothing: the routing's window side. */
class UndoTestTarget : public KT_WindowEventTarget {
public:
    void takeFocus() override { }
    void grabPointer() override { }
    void releasePointer() override { }
    void blitToWindow(const KT_Rect&) override { }
};

/** "Cut" 0..1000 at 0 bound to one knob of 100 x 50 at (50, 50) in a 400 x 300 editor. */
struct UndoEditor {
    UndoEditor()
    {
        const int32_t module = audio.addModule("VCF1", "Filter");
        cut = audio.add(module, "Cut", "Cutoff", KT_PARAM_CONTINUOUS, 0, 1000, 0, KT_PF_Automatable);
        view.initializeConnections(&viewMan);
        viewMan.setEditorSize(400.f, 300.f);
        viewMan.clearControls();
        KT_ViewControl* editRoot = viewMan.getEditRoot();
        editRoot->setLayerVisible(true, kUndoTestLayers, false);
        knob = new UndoTestKnob(&viewMan, { 50.f, 50.f, 100.f, 50.f });
        viewMan.getRootPane()->addChildControl(knob, kUndoTestLayers, false);
        editRoot->setEditFlag(false);
        BOOST_REQUIRE(knob->connectParameterPort(0, view.getParameterInfo(cut, false)));
    }
    ~UndoEditor() { viewMan.shutdown(); }
    /** One gesture: press, drag up by `units`, release. */
    void drag(float units)
    {
        viewMan.eventRouter().handleMouseDown({ 100.f, 75.f }, 0);
        viewMan.eventRouter().handleMouseDrag({ 100.f, 75.f - units });
        viewMan.eventRouter().handleMouseUp({ 100.f, 75.f - units });
    }
    float value() { return *static_cast<const float*>(view.getParameterValuePointer(cut)); }

    ViewRig::RigAudioMan audio;
    ViewRig::GestureView view { audio };
    UndoTestViewMan viewMan { &view };
    UndoTestKnob* knob = nullptr;
    int32_t cut = 0;
};

} // namespace

BOOST_AUTO_TEST_SUITE(UndoHistory)

BOOST_AUTO_TEST_CASE(eleven_changes_keep_ten_and_ten_undos_reach_the_first_change)
{
    // Each way of asking: the calls, the view manager's keys, and X key events through the
    // window's routing (alt held, the small letter's key).
    enum class Way { kCalls, kKeys, kWindow };
    for (const Way way : { Way::kCalls, Way::kKeys, Way::kWindow }) {
        BOOST_TEST_CONTEXT("way " << int(way))
        {
            UndoEditor e;
            UndoTestTarget target;
            KT_WindowEventRouter router(&e.viewMan, target);
            auto step = [&](bool back) {
                switch (way) {
                case Way::kCalls:
                    back ? e.viewMan.undoHistory().undo() : e.viewMan.undoHistory().redo();
                    break;
                case Way::kKeys:
                    BOOST_TEST(e.viewMan.eventRouter().handleKeyEvent(back ? 'u' : 'r', kUndoTestAlt));
                    break;
                case Way::kWindow: {
                    KT_X11::Event key;
                    key.type = KT_X11::Event::Type::kKeyDown;
                    key.keysym = back ? 0x75 : 0x72; // 'u', 'r'
                    key.modifiers = kUndoTestAlt;
                    router.dispatch(key);
                    break;
                }
                }
            };
            // Change n sets the value to 10 n.
            for (int n = 1; n <= 11; ++n)
                e.drag(10.f);
            BOOST_TEST(e.value() == 110.f);
            BOOST_TEST(e.viewMan.undoHistory().getSteps().size() == 10u);
            for (int n = 1; n <= 10; ++n)
                step(true);
            BOOST_TEST(e.value() == 10.f);
            BOOST_TEST(e.viewMan.undoHistory().getUndoStepIndex() == -1);
            // Nothing older is kept: one more undo changes nothing.
            step(true);
            BOOST_TEST(e.value() == 10.f);
            for (int n = 1; n <= 10; ++n)
                step(false);
            BOOST_TEST(e.value() == 110.f);
            BOOST_TEST(e.viewMan.undoHistory().getRedoStepIndex() == -1);
            BOOST_TEST(e.knob->getValue(0) == 110.f);
        }
    }
}

BOOST_AUTO_TEST_CASE(a_change_after_undo_ends_the_undone_steps)
{
    UndoEditor e;
    e.drag(10.f);
    e.drag(10.f);
    e.drag(10.f);
    e.viewMan.undoHistory().undo();
    e.viewMan.undoHistory().undo();
    BOOST_TEST(e.value() == 10.f);
    BOOST_TEST(e.viewMan.undoHistory().getRedoStepIndex() == 1);
    e.drag(5.f);
    BOOST_TEST(e.value() == 15.f);
    BOOST_TEST(e.viewMan.undoHistory().getSteps().size() == 2u);
    BOOST_TEST(e.viewMan.undoHistory().getRedoStepIndex() == -1);
    e.viewMan.undoHistory().redo();
    BOOST_TEST(e.value() == 15.f);
    e.viewMan.undoHistory().undo();
    BOOST_TEST(e.value() == 10.f);
}

BOOST_AUTO_TEST_CASE(a_click_that_changes_nothing_keeps_no_step)
{
    UndoEditor e;
    ZarnTest::LogCapture log;
    e.drag(0.f);
    BOOST_TEST(e.viewMan.undoHistory().getSteps().empty());
    BOOST_TEST(log.contains("undoObject Change Parameter reports invalid!"));
}

BOOST_AUTO_TEST_CASE(five_arrow_moves_are_one_step)
{
    UndoEditor e;
    e.viewMan.enableSkinEditingKeys();
    e.viewMan.setEditMode(true);
    e.viewMan.selectControl(e.knob, true);
    BOOST_REQUIRE(e.viewMan.getSelectionHead() == e.knob);
    for (int n = 0; n < 5; ++n)
        e.viewMan.eventRouter().handleKeyEvent(29, 0); // right
    BOOST_TEST(e.knob->getBounds().x == 55.f);
    // The series is still open; undo ends it first and takes all five back.
    BOOST_TEST(e.viewMan.undoHistory().getSteps().empty());
    e.viewMan.eventRouter().handleKeyEvent('u', kUndoTestAlt);
    BOOST_TEST(e.knob->getBounds().x == 50.f);
    BOOST_TEST(e.viewMan.undoHistory().getSteps().size() == 1u);
    e.viewMan.undoHistory().redo();
    BOOST_TEST(e.knob->getBounds().x == 55.f);
}

BOOST_AUTO_TEST_CASE(flushing_forgets_every_step)
{
    UndoEditor e;
    e.drag(10.f);
    e.drag(10.f);
    e.viewMan.undoHistory().undo();
    ZarnTest::LogCapture log;
    e.viewMan.undoHistory().flush();
    BOOST_TEST(log.contains("flushing Undo History"));
    BOOST_TEST(e.viewMan.undoHistory().getSteps().empty());
    e.viewMan.undoHistory().redo();
    e.viewMan.undoHistory().undo();
    BOOST_TEST(e.value() == 10.f);
}

BOOST_AUTO_TEST_SUITE_END()
