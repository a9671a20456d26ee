// Drag and drop inside the process, driven by synthetic pointer positions: what reaches the
// control under the pointer, what a drag that leaves the window or is cancelled drops (nothing),
// the checks of dropped data that claims any size and ends anywhere, dropped MIDI files, and the
// dragged MIDI file in its private folder (never written through a link).

#include "KT_Editor/Window/KT_DragDrop.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace drag_drop_tests {

namespace fs = std::filesystem;
constexpr uint32_t kDragTestAll = 0xFFFFFFFFu;

/** A control that answers drags with a fixed answer and keeps what is dropped on it. */
class DropTarget : public KT_ViewControl {
public:
    DropTarget(KT_ViewMan* viewMan, const KT_Rect& bounds, int32_t answer)
        : KT_ViewControl(viewMan, bounds)
        , mAnswer(answer)
    {
        setupSlots(0, 0, nullptr, false);
    }
    int32_t dragOver(const KT_Point& point, uint32_t modifiers, KT_DragDropType kind) override
    {
        ++overs;
        lastKind = kind;
        return mAnswer;
    }
    void dragLeave() override { ++leaves; }
    void dropData(const KT_Point& point, uint32_t modifiers, KT_DragDropType kind, int32_t size,
        const void* data) override
    {
        dropKinds.push_back(kind);
        drops.emplace_back(static_cast<const char*>(data), size_t(size));
    }
    int overs = 0;
    int leaves = 0;
    KT_DragDropType lastKind = KT_DragDropType::Unknown;
    std::vector<KT_DragDropType> dropKinds;
    std::vector<std::string> drops;

private:
    int32_t mAnswer;
};

/** A control that starts a drag of its bytes when dragged. */
class DragSource : public KT_ViewControl {
public:
    DragSource(KT_ViewMan* viewMan, const KT_Rect& bounds)
        : KT_ViewControl(viewMan, bounds)
    {
        setupSlots(0, 0, nullptr, false);
    }
    bool mouseDown(const KT_Point&, uint32_t) override { return true; }
    void mouseDrag(const KT_Point&, uint32_t) override
    {
        ++drags;
        movedFar = mViewMan->eventRouter().startDrag(this, kind, int32_t(bytes.size()), bytes.data());
    }
    void mouseUp(const KT_Point&, uint32_t) override { ++ups; }
    KT_DragDropType kind = KT_DragDropType::Text;
    std::vector<char> bytes;
    bool movedFar = false;
    int drags = 0;
    int ups = 0;
};

/** A temporary folder of the test's own, removed afterwards. */
struct TempFolder {
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "zarn-dragtest-XXXXXX").string();
        BOOST_REQUIRE(::mkdtemp(pattern.data()) != nullptr);
        path = pattern;
    }
    ~TempFolder()
    {
        std::error_code error;
        fs::permissions(path, fs::perms::owner_all, error);
        fs::remove_all(path, error);
    }
    fs::path path;
};

std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/**
 * An editor of 400 x 300 in play mode: a source at (10, 10, 50, 50), a target answering copy at
 * (200, 100, 100, 100) and one answering "none" at (100, 200, 50, 50). The drag file goes into
 * a temporary folder.
 */
struct DragRig {
    DragRig()
    {
        viewMan.registerBuiltIns();
        viewMan.setEditorSize(400.f, 300.f);
        viewMan.clearControls();
        KT_ViewControl* editRoot = viewMan.getEditRoot();
        editRoot->setLayerVisible(true, kDragTestAll, false);
        source = new DragSource(&viewMan, { 10.f, 10.f, 50.f, 50.f });
        target
            = new DropTarget(&viewMan, { 200.f, 100.f, 100.f, 100.f }, KT_ViewControl::kDropCopy);
        refuser = new DropTarget(&viewMan, { 100.f, 200.f, 50.f, 50.f }, KT_ViewControl::kDropNone);
        for (KT_ViewControl* c : { static_cast<KT_ViewControl*>(source),
                 static_cast<KT_ViewControl*>(target), static_cast<KT_ViewControl*>(refuser) })
            viewMan.getRootPane()->addChildControl(c, kDragTestAll, false);
        editRoot->setEditFlag(false);
        viewMan.eventRouter().setDragTracker(&script);
        viewMan.eventRouter().setDragFileBase(temp.path.string());
    }
    ~DragRig() { viewMan.shutdown(); }

    TempFolder temp;
    KT_ViewMan viewMan { nullptr };
    KT_ScriptedDrag script;
    DragSource* source = nullptr;
    DropTarget* target = nullptr;
    DropTarget* refuser = nullptr;
};

BOOST_AUTO_TEST_SUITE(DragDrop)

BOOST_AUTO_TEST_CASE(a_dragged_text_of_100_unterminated_bytes_reaches_the_control_under_the_pointer)
{
    DragRig rig;
    // 100 bytes and no terminator anywhere after them.
    rig.source->bytes.assign(100, 'x');
    for (size_t i = 0; i < 100; ++i)
        rig.source->bytes[i] = char('A' + i % 26);
    rig.script.moveTo(30.f, 30.f);
    rig.script.moveTo(250.f, 150.f);
    rig.script.releaseAt(250.f, 150.f);
    BOOST_TEST(rig.viewMan.eventRouter().handleMouseDown({ 30.f, 30.f }, 0));
    rig.viewMan.eventRouter().handleMouseDrag({ 32.f, 31.f });
    BOOST_TEST(rig.source->drags == 1);
    // Over the source nothing is accepted; over the target copy.
    BOOST_TEST(
        rig.script.answers == (std::vector<int32_t> { 0, 2 }), boost::test_tools::per_element());
    BOOST_REQUIRE(rig.target->drops.size() == 1u);
    BOOST_TEST(rig.target->drops[0].size() == 101u);
    BOOST_TEST(rig.target->drops[0].substr(0, 100)
        == std::string(rig.source->bytes.begin(), rig.source->bytes.end()));
    BOOST_TEST(rig.target->drops[0].back() == '\0');
    BOOST_TEST((rig.target->dropKinds[0] == KT_DragDropType::Text));
    BOOST_TEST(rig.target->leaves >= 1);
    // The drag moved: not a click; the press that started it ended.
    BOOST_TEST(rig.source->movedFar);
    BOOST_TEST(!rig.viewMan.eventRouter().isMouseDown());
    BOOST_TEST(rig.source->ups == 1);
    BOOST_TEST(!rig.viewMan.eventRouter().isDragging());
}

BOOST_AUTO_TEST_CASE(only_a_release_inside_the_window_over_an_accepting_control_drops)
{
    struct Step {
        int kind; // 0 move, 1 release, 2 escape
        float x;
        float y;
        bool inside;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        size_t drops;
        KT_DragSession::End end;
    };
    const Case cases[] = {
        { "released over the target", { { 0, 250, 150, true }, { 1, 250, 150, true } }, 1,
            KT_DragSession::End::kDropped },
        { "left the window and released there",
            { { 0, 250, 150, true }, { 0, 500, 150, false }, { 1, 500, 150, false } }, 0,
            KT_DragSession::End::kLeftWindow },
        { "released outside at a point our window would hold",
            { { 0, 250, 150, true }, { 1, 250, 150, false } }, 0,
            KT_DragSession::End::kLeftWindow },
        { "left and came back",
            { { 0, 500, 150, false }, { 0, 260, 160, true }, { 1, 260, 160, true } }, 1,
            KT_DragSession::End::kDropped },
        { "Escape over the target",
            { { 0, 250, 150, true }, { 2, 0, 0, false }, { 1, 250, 150, true } }, 0,
            KT_DragSession::End::kCancelled },
        { "released over a control that takes nothing",
            { { 0, 250, 150, true }, { 1, 120, 220, true } }, 0, KT_DragSession::End::kRefused },
        { "released over no control", { { 0, 250, 150, true }, { 1, 390, 290, true } }, 0,
            KT_DragSession::End::kRefused },
        { "the steps run out", { { 0, 250, 150, true } }, 0, KT_DragSession::End::kCancelled },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            DragRig rig;
            KT_ScriptedDrag script;
            for (const Step& s : c.steps) {
                if (s.kind == 0)
                    script.moveTo(s.x, s.y, s.inside);
                else if (s.kind == 1)
                    script.releaseAt(s.x, s.y, s.inside);
                else
                    script.pressEscape();
            }
            const char text[] = "some text";
            KT_DragSession session(rig.viewMan, KT_DragDropType::Text, text, 9);
            script.trackDrag(session);
            BOOST_TEST((session.end() == c.end));
            BOOST_TEST(rig.target->drops.size() == c.drops);
            BOOST_TEST(rig.refuser->drops.empty());
            // Whatever the end, the target was left: nothing stays hovered.
            BOOST_TEST(rig.target->leaves >= 1);
            BOOST_TEST(rig.viewMan.eventRouter().getHoverControl() == nullptr);
            if (c.drops == 1)
                BOOST_TEST(rig.target->drops[0] == std::string("some text", 10));
        }
    }
}

BOOST_AUTO_TEST_CASE(a_drag_without_a_tracker_or_window_runs_nothing)
{
    DragRig rig;
    rig.viewMan.eventRouter().setDragTracker(nullptr);
    ZarnTest::LogCapture log;
    const char text[] = "abc";
    BOOST_TEST(!rig.viewMan.eventRouter().startDrag(nullptr, KT_DragDropType::Text, 3, text));
    BOOST_TEST(log.contains("NO DRAG AND DROP HANDLER! (vst3?)"));
    BOOST_TEST(rig.target->overs == 0);
}

BOOST_AUTO_TEST_CASE(dropped_data_is_cut_at_its_claimed_size_and_terminated_and_bad_claims_refused)
{
    struct Case {
        const char* what;
        KT_DragDropType kind;
        std::string bytes; // what lies at the pointer
        int64_t claimed; // what the drop says
        bool accepted;
        std::string delivered;
    };
    const Case cases[] = {
        { "unterminated text", KT_DragDropType::Text, "hello", 5, true, std::string("hello\0", 6) },
        { "text claims fewer bytes", KT_DragDropType::Text, "hello world", 5, true,
            std::string("hello\0", 6) },
        { "text ends early", KT_DragDropType::Text, std::string("ab\0cd", 5), 5, true,
            std::string("ab\0", 3) },
        { "empty text", KT_DragDropType::Text, "", 0, true, std::string(1, '\0') },
        { "negative size", KT_DragDropType::Text, "hello", -1, false, "" },
        { "kind Unknown", KT_DragDropType::Unknown, "hello", 5, false, "" },
        { "kind Num", KT_DragDropType::Num, "hello", 5, false, "" },
        { "MIDI kept as it is", KT_DragDropType::MidiFile, std::string("MT\0hd", 5), 5, true,
            std::string("MT\0hd", 5) },
        { "MIDI over the cap", KT_DragDropType::MidiFile, "MThdMThd", 8, false, "" },
        { "empty MIDI", KT_DragDropType::MidiFile, "", 0, false, "" },
        { "text over the cap", KT_DragDropType::Text, std::string(20, 't'), 20, false, "" },
    };
    KT_DropRules rules;
    rules.maxMidiBytes = 6;
    rules.maxTextBytes = 16;
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            // The bytes in a buffer of exactly their size: a read beyond shows under the sanitizer.
            std::vector<char> buffer(c.bytes.begin(), c.bytes.end());
            std::vector<char> out { 'o', 'l', 'd' };
            const bool accepted = KT_checkDropData(
                c.kind, buffer.empty() ? nullptr : buffer.data(), c.claimed, rules, out);
            BOOST_TEST(accepted == c.accepted);
            BOOST_TEST(std::string(out.begin(), out.end()) == c.delivered);
        }
    }
    std::vector<char> out;
    BOOST_TEST(!KT_checkDropData(KT_DragDropType::Text, nullptr, 4, rules, out));
}

BOOST_AUTO_TEST_CASE(preset_paths_are_taken_only_inside_the_preset_folders)
{
    TempFolder temp;
    const fs::path root = temp.path / "Presets";
    const fs::path outside = temp.path / "Elsewhere";
    fs::create_directories(root / "Bass");
    fs::create_directories(outside);
    std::ofstream(root / "Bass" / "Deep.preset") << "p";
    std::ofstream(outside / "Other.preset") << "p";
    fs::create_directory_symlink(outside, root / "Link");
    const std::string r = root.string();
    struct Case {
        const char* what;
        KT_DragDropType kind;
        std::string bytes;
        bool accepted;
    };
    const Case cases[] = {
        { "a preset in the folder", KT_DragDropType::PresetFile, r + "/Bass/Deep.preset", true },
        { "unterminated, several lines", KT_DragDropType::PresetFile,
            r + "/Bass/Deep.preset\n" + r + "/Bass/New.preset", true },
        { "one path of the list outside", KT_DragDropType::PresetFile,
            r + "/Bass/Deep.preset\n" + outside.string() + "/Other.preset", false },
        { "outside", KT_DragDropType::PresetFile, outside.string() + "/Other.preset", false },
        { "out by ..", KT_DragDropType::PresetFile, r + "/Bass/../../Elsewhere/Other.preset",
            false },
        { "out through a link", KT_DragDropType::PresetFile, r + "/Link/Other.preset", false },
        { "a relative path", KT_DragDropType::PresetFile, "Bass/Deep.preset", false },
        { "the folder itself as a file", KT_DragDropType::PresetFile, r, false },
        { "the folder itself as a folder", KT_DragDropType::PresetFolder, r, true },
        { "a sub-folder", KT_DragDropType::PresetFolder, r + "/Bass", true },
        { "a folder beside it with the same start", KT_DragDropType::PresetFolder, r + "Extra",
            false },
        { "nothing", KT_DragDropType::PresetFolder, "", false },
    };
    KT_DropRules rules;
    rules.presetRoots = { "/nonexistent/zarn", r };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            std::vector<char> buffer(c.bytes.begin(), c.bytes.end());
            std::vector<char> out;
            BOOST_TEST(KT_checkDropData(c.kind, buffer.data(), int64_t(buffer.size()), rules, out)
                == c.accepted);
            if (c.accepted)
                BOOST_TEST(std::string(out.data()) == c.bytes);
        }
    }
    KT_DropRules none;
    std::vector<char> out;
    const std::string path = r + "/Bass/Deep.preset";
    BOOST_TEST(!KT_checkDropData(
        KT_DragDropType::PresetFile, path.data(), int64_t(path.size()), none, out));
}

BOOST_AUTO_TEST_CASE(dropped_files_are_read_when_they_are_mid_files_of_at_most_the_cap)
{
    TempFolder temp;
    const std::string midi = std::string("MThd\0\0\0\6", 8) + std::string(40, 'm');
    std::ofstream(temp.path / "Song.MID", std::ios::binary) << midi;
    std::ofstream(temp.path / "notes.txt") << "text";
    std::ofstream(temp.path / "big.mid", std::ios::binary) << std::string(100, 'b');
    BOOST_REQUIRE(::mkfifo((temp.path / "pipe.mid").c_str(), 0600) == 0);
    fs::create_directory(temp.path / "folder.mid");
    struct Case {
        const char* name;
        bool read;
    };
    const Case cases[] = {
        { "Song.MID", true },
        { "notes.txt", false },
        { "big.mid", false },
        { "pipe.mid", false },
        { "folder.mid", false },
        { "missing.mid", false },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            std::vector<char> out;
            BOOST_TEST(KT_readDroppedMidiFile((temp.path / c.name).c_str(), out, 64) == c.read);
            if (c.read)
                BOOST_TEST(std::string(out.begin(), out.end()) == midi);
        }
    }

    // Through the view manager: the control under the pointer gets kind 3 with the file's bytes.
    DragRig rig;
    BOOST_TEST(
        rig.viewMan.eventRouter().handleDroppedFile({ 250.f, 150.f }, 0, (temp.path / "Song.MID").c_str()));
    BOOST_REQUIRE(rig.target->drops.size() == 1u);
    BOOST_TEST((rig.target->dropKinds[0] == KT_DragDropType::MidiFile));
    BOOST_TEST(rig.target->drops[0] == midi);
    BOOST_TEST(
        !rig.viewMan.eventRouter().handleDroppedFile({ 250.f, 150.f }, 0, (temp.path / "notes.txt").c_str()));
    BOOST_TEST(rig.target->drops.size() == 1u);
}

BOOST_AUTO_TEST_CASE(the_dragged_midi_file_lands_in_a_private_folder_and_never_through_a_link)
{
    const std::string data = std::string("MThd\0\0\0\6", 8) + "track";
    struct Case {
        const char* what;
        int plant; // 0 nothing, 1 a link at the file's name, 2 a link for the folder, 3 an open
                   // folder of ours
        bool written;
    };
    const Case cases[] = {
        { "fresh", 0, true },
        { "a link planted at the file's name", 1, true },
        { "a link in place of the folder", 2, false },
        { "our folder open to others", 3, true },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            TempFolder temp;
            const fs::path folder = KT_privateDragFolder(temp.path.string());
            BOOST_TEST(folder.parent_path() == temp.path);
            const fs::path victim = temp.path / "victim";
            std::ofstream(victim) << "keep";
            if (c.plant == 1) {
                fs::create_directory(folder);
                fs::permissions(folder, fs::perms::owner_all);
                fs::create_symlink(victim, folder / kDragMidiFileName);
            } else if (c.plant == 2) {
                fs::create_directory(temp.path / "elsewhere");
                fs::create_directory_symlink(temp.path / "elsewhere", folder);
            } else if (c.plant == 3) {
                fs::create_directory(folder);
                fs::permissions(
                    folder, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
            }
            std::string path;
            ZarnTest::LogCapture log;
            BOOST_TEST(KT_writeDragMidiFile(temp.path.string(), data.data(), data.size(), path)
                == c.written);
            BOOST_TEST(readAll(victim) == "keep");
            if (c.written) {
                BOOST_TEST(path == (folder / kDragMidiFileName).string());
                BOOST_TEST(fs::is_regular_file(fs::symlink_status(path)));
                BOOST_TEST(readAll(path) == data);
                struct stat info { };
                BOOST_REQUIRE(::lstat(folder.c_str(), &info) == 0);
                BOOST_TEST(S_ISDIR(info.st_mode));
                BOOST_TEST((info.st_mode & 0777) == 0700u);
                BOOST_TEST(info.st_uid == ::getuid());
                // Nothing else is left in the folder (no temporary file).
                BOOST_TEST(
                    std::distance(fs::directory_iterator(folder), fs::directory_iterator()) == 1);
            } else {
                BOOST_TEST(path.empty());
                BOOST_TEST(!fs::exists(temp.path / "elsewhere" / kDragMidiFileName));
                BOOST_TEST(log.contains("refused"));
            }
        }
    }

    // A MIDI drag writes it on the way and still drops the bytes in the process.
    DragRig rig;
    rig.script.moveTo(250.f, 150.f);
    rig.script.releaseAt(250.f, 150.f);
    BOOST_TEST(!rig.viewMan.eventRouter().startDrag(
        nullptr, KT_DragDropType::MidiFile, int32_t(data.size()), data.data()));
    BOOST_TEST(rig.viewMan.eventRouter().getDragFilePath()
        == (fs::path(KT_privateDragFolder(rig.temp.path.string())) / kDragMidiFileName).string());
    BOOST_TEST(readAll(rig.viewMan.eventRouter().getDragFilePath()) == data);
    BOOST_REQUIRE(rig.target->drops.size() == 1u);
    BOOST_TEST(rig.target->drops[0] == data);
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace drag_drop_tests
