// The editor's save reaches the instrument's preset list: the "Save Preset" box writes the file
// through the list the view interface made, and the overwrite question's answers reach that
// save ("Backup + Save" keeps the old file, "Cancel" changes nothing).
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Presets/KT_ViewPresetHost.h"
#include "KT_Editor/Controls/Text/KT_View_MessageBox.h"
#include "KT_Editor/Presets/KT_View_PresetDialogs.h"
#include "KT_Editor/Controls/Text/KT_View_TextField.h"
#include "KT_Editor/ViewMan/KT_MessageBoxes.h"
#include "KT_Files/Presets/ModulePresetList.h"
#include "KT_Files/Presets/PresetFileFolders.h"
#include "tests/editor/ViewInterfaceRig.h"

#include <boost/test/unit_test.hpp>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string editorSaveRead(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/** A view interface whose instance answers a new state text at each save. */
class EditorSaveView : public ViewRig::RigView {
public:
    using RigView::RigView;
    std::vector<uint8_t> getStateInfo(const char* module) override
    {
        const std::string text = "#cm=PCore\nName=state " + std::to_string(++mStates) + "\n";
        return std::vector<uint8_t>(text.begin(), text.end());
    }

private:
    int32_t mStates = 0;
};

/** An editor over a small instrument whose view interface made its "Presets" list. */
struct EditorSaveRig {
    EditorSaveRig()
    {
        audio.addModule("PCore", "Core");
        viewMan = std::make_unique<ViewRig::RigViewMan>(&view);
        view.initializeConnections(viewMan.get());
        viewMan->registerBuiltIns();
        viewMan->setEditorSize(800.f, 500.f);
        viewMan->clearControls();
        view.createModulePresetList("Presets", ModulePresetList::kKindInstrument);
        list = view.findModulePresetList("Presets");
    }
    ~EditorSaveRig()
    {
        viewMan->shutdown();
        view.releaseConnections();
    }
    EditorSaveRig(const EditorSaveRig&) = delete;
    EditorSaveRig& operator=(const EditorSaveRig&) = delete;

    /** Opens the box with the name and confirms it. */
    void save(const std::string& name)
    {
        viewMan->openSavePresetDialog("Presets", name.c_str(), 0);
        viewMan->eventRouter().handleKeyEvent(KT_View_TextField::kKeyReturn, 0);
        viewMan->messageBoxes().tick();
    }
    std::string shownTitle()
    {
        KT_View_IModalMessageBox* box = viewMan->messageBoxes().getCurrent();
        return box != nullptr && !box->isClosed() ? box->getTitle() : "<none>";
    }

    ViewRig::RigAudioMan audio;
    EditorSaveView view { audio };
    std::unique_ptr<ViewRig::RigViewMan> viewMan;
    ModulePresetList* list = nullptr;
};

} // namespace

BOOST_AUTO_TEST_SUITE(preset_saving_editor)

BOOST_AUTO_TEST_CASE(the_save_box_saves_through_the_instrument_list)
{
    EditorSaveRig rig;
    BOOST_REQUIRE(rig.list != nullptr);
    PresetFileFolder* target = rig.list->getSaveTargetFolder();
    BOOST_REQUIRE(target != nullptr);
    const std::string name = "Editor Save " + std::to_string(::getpid());
    const fs::path file = target->getDirectory() / (name + ".vzp");
    fs::path backup = file;
    backup += ".bak";

    rig.save(name);
    BOOST_REQUIRE(fs::exists(file));
    BOOST_TEST(rig.list->getCurrentPresetName() == name);
    const std::string first = editorSaveRead(file);
    BOOST_TEST(!first.empty());

    // Over the file: the question; "Cancel" leaves it alone.
    rig.save(name);
    BOOST_TEST(rig.shownTitle() == KT_ViewPresetHost::kPresetExistsTitle);
    rig.viewMan->messageBoxes().answer(KT_View_BaseModalMessageBox::kAbortCommand);
    BOOST_TEST(!fs::exists(backup));

    // "Backup + Save" runs the save again with that answer.
    rig.save(name);
    BOOST_TEST(rig.shownTitle() == KT_ViewPresetHost::kPresetExistsTitle);
    rig.viewMan->messageBoxes().answer(KT_View_BaseModalMessageBox::kConfirmCommand);
    BOOST_TEST(editorSaveRead(backup) == first);
    BOOST_TEST(fs::exists(file));
}

BOOST_AUTO_TEST_CASE(a_refused_name_writes_nothing)
{
    EditorSaveRig rig;
    BOOST_REQUIRE(rig.list != nullptr);
    const std::string name = "Refused:" + std::to_string(::getpid());
    rig.save(name);
    BOOST_TEST(rig.shownTitle() == "Saving preset failed");
    PresetFileFolder* target = rig.list->getSaveTargetFolder();
    BOOST_REQUIRE(target != nullptr);
    BOOST_TEST(!fs::exists(target->getDirectory() / (name + ".vzp")));
}

BOOST_AUTO_TEST_SUITE_END()
