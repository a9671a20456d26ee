// The preset folder tree: attaching, paths and levels, stepping in display order, look-ups,
// counting, the rules of the file folders and the drop action codes.

#include "KT_Files/Presets/ModulePresetList.h"
#include "KT_Files/Presets/PresetFileFolders.h"
#include "KT_Files/Presets/PresetFolder.h"
#include "tests/presets/PresetFolderFixtures.h"
#include "tests/support/HeadlessPresetHost.h"

#include <boost/test/unit_test.hpp>

#include <map>
#include <string>
#include <vector>

namespace PresetFolderTreeTests {

namespace fs = std::filesystem;
using PresetFolderFixtures::addVirtual;
using PresetFolderFixtures::assertsWith;
using PresetFolderFixtures::childNames;

/**
 * root
 *   A (open)
 *     A1
 *     A2 (closed)
 *       A2x
 *   B (closed)
 *     B1
 *   C
 */
struct SampleTree {
    PresetRootFolder root { nullptr };
    std::map<std::string, PresetFolder*> f;

    SampleTree()
    {
        // A's sub-tree is built detached and attached as a whole.
        auto a = std::make_unique<PresetVirtualFolder>("A");
        f["A1"] = addVirtual(*a, "A1");
        f["A2"] = addVirtual(*a, "A2");
        f["A2x"] = addVirtual(*f["A2"], "A2x");
        f["A"] = root.addChild(std::move(a));
        f["B"] = addVirtual(root, "B");
        f["B1"] = addVirtual(*f["B"], "B1");
        f["C"] = addVirtual(root, "C");
        f["A"]->setOpen(true);
    }

    std::string nameOf(const PresetFolder* folder) const
    {
        return folder ? folder->getName() : std::string("-");
    }
};

BOOST_AUTO_TEST_SUITE(PresetFolderTree)

BOOST_AUTO_TEST_CASE(AttachingSetsPathsAndLevelsOfTheWholeSubTree)
{
    auto a = std::make_unique<PresetVirtualFolder>("A");
    PresetFolder* a2 = addVirtual(*a, "A2");
    PresetFolder* a2x = addVirtual(*a2, "A2 x[1]");
    // Detached: no path, no level yet.
    BOOST_TEST(a2x->getPath().empty());
    BOOST_TEST(a2x->getLevel() == 0);
    BOOST_TEST((a2x->getFullName() == path("A\\A2\\A2 x[1]")));

    PresetRootFolder root(nullptr);
    BOOST_TEST((root.getPath() == path("\\")));
    BOOST_TEST(root.isOpen());
    root.addChild(std::move(a));
    struct Expected {
        const PresetFolder* folder;
        const char* path;
        int32_t level;
    };
    for (const Expected& e : { Expected { root.getFirstChild(), "\\A", 1 },
             Expected { a2, "\\A\\A2", 2 }, Expected { a2x, "\\A\\A2\\A2 x[1]", 3 } }) {
        BOOST_TEST_CONTEXT(e.path)
        {
            BOOST_TEST((e.folder->getPath() == path(e.path)));
            BOOST_TEST((e.folder->getFullName() == path(e.path)));
            BOOST_TEST(e.folder->getLevel() == e.level);
        }
    }
    // A folder taken out keeps its parent pointer cleared; put back elsewhere it gets new paths.
    std::unique_ptr<PresetFolder> moved = a2->getParent()->removeChild(a2);
    BOOST_TEST(moved->getParent() == nullptr);
    PresetFolder* b = addVirtual(root, "B");
    b->addChild(std::move(moved));
    BOOST_TEST((a2x->getPath() == path("\\B\\A2\\A2 x[1]")));
    BOOST_TEST(a2x->getLevel() == 3);
}

BOOST_AUTO_TEST_CASE(NextAndPreviousStepInDisplayOrder)
{
    SampleTree t;
    struct Step {
        const char* from;
        bool enter;
        const char* next;
        const char* previous;
    };
    // "-": no folder.
    const Step steps[] = {
        { "A", false, "A1", "-" },
        { "A1", false, "A2", "A" },
        { "A2", false, "B", "A1" },
        { "A2x", false, "B", "A2" },
        { "B", false, "C", "A2" },
        { "B1", false, "C", "B" },
        { "C", false, "-", "B" },
        { "A2", true, "A2x", "A1" },
        { "B", true, "B1", "A2x" },
        { "C", true, "-", "B1" },
    };
    for (const Step& s : steps) {
        BOOST_TEST_CONTEXT(s.from << (s.enter ? " entering" : ""))
        {
            BOOST_TEST(t.nameOf(t.f[s.from]->nextFolder(s.enter)) == s.next);
            BOOST_TEST(t.nameOf(t.f[s.from]->previousFolder(s.enter)) == s.previous);
        }
    }
    // The whole tree from the root, entering every folder.
    std::vector<std::string> order;
    for (PresetFolder* f = t.root.nextFolder(true); f; f = f->nextFolder(true))
        order.push_back(f->getName());
    const std::vector<std::string> expected = { "A", "A1", "A2", "A2x", "B", "B1", "C" };
    BOOST_TEST(order == expected, boost::test_tools::per_element());
    BOOST_CHECK_EXCEPTION(t.root.previousFolder(false), const char*, assertsWith("!isRoot()"));
}

BOOST_AUTO_TEST_CASE(TopFolderVisibilityAndOpeningAncestors)
{
    SampleTree t;
    BOOST_TEST(t.f["A2x"]->getTopFolder(true) == t.f["A"]);
    BOOST_TEST(t.f["A2x"]->getTopFolder(false) == &t.root);
    BOOST_TEST(t.f["A"]->getTopFolder(true) == t.f["A"]);
    BOOST_CHECK_EXCEPTION(t.root.getTopFolder(true), const char*, assertsWith("this->getParent()"));

    const std::map<std::string, bool> visible = { { "A", true }, { "A1", true }, { "A2", true },
        { "A2x", false }, { "B", true }, { "B1", false }, { "C", true } };
    for (const auto& [name, expected] : visible)
        BOOST_TEST_CONTEXT(name)
        {
            BOOST_TEST(t.f[name]->isVisible() == expected);
        }

    t.f["A"]->setOpen(false);
    t.f["A2x"]->openAncestors();
    BOOST_TEST(t.f["A2"]->isOpen());
    BOOST_TEST(t.f["A"]->isOpen());
    BOOST_TEST(t.f["A2x"]->isVisible());
    BOOST_TEST(!t.f["B"]->isOpen());
}

BOOST_AUTO_TEST_CASE(CountingVisitingAndFinding)
{
    SampleTree t;
    // All: 7 folders. Open ones only: A's children and A, B, C, but not below the closed A2, B.
    BOOST_TEST(t.root.countFolders(true) == 7);
    BOOST_TEST(t.root.countFolders(false) == 5);
    BOOST_TEST(t.f["A"]->countFolders(false) == 2);

    std::vector<std::string> visited;
    t.root.visitAll([&visited](PresetFolder* f) { visited.push_back(f->getName()); });
    const std::vector<std::string> postOrder = { "A1", "A2x", "A2", "A", "B1", "B", "C", "\\" };
    BOOST_TEST(visited == postOrder, boost::test_tools::per_element());

    // The direct children are searched before any grandchild.
    PresetFolder* deep = addVirtual(*t.f["A1"], "C");
    BOOST_TEST(t.root.findFolderByName("C", false) == t.f["C"]);
    BOOST_TEST(t.f["A"]->findFolderByName("C", false) == deep);
    BOOST_TEST(t.root.findFolderByName("c", false) == nullptr);
    std::vector<std::string> asked;
    t.root.findFirst([&asked](PresetFolder* f) {
        asked.push_back(f->getName());
        return false;
    });
    const std::vector<std::string> findOrder = { "A", "B", "C", "A1", "A2", "C", "A2x", "B1" };
    BOOST_TEST(asked == findOrder, boost::test_tools::per_element());

    // Paths compare element by element, whatever separators were written.
    for (const char* p : { "\\A\\A2\\A2x", "/A/A2/A2x", "\\A\\\\A2\\A2x\\" })
        BOOST_TEST_CONTEXT(p)
        {
            BOOST_TEST(t.root.findFolderByPath(path(p), false) == t.f["A2x"]);
        }
    BOOST_TEST(t.root.findFolderByPath(path("\\A\\A2"), false) == t.f["A2"]);
    BOOST_TEST(t.root.findFolderByPath(path("\\A\\A2x"), false) == nullptr);
    BOOST_TEST(t.root.findFolderByPath(path("\\A\\A2\\A2x"), true) == nullptr);

    BOOST_TEST(PresetFolder::isInSubtree(t.f["A2x"], t.f["A"]));
    BOOST_TEST(PresetFolder::isInSubtree(t.f["A"], t.f["A"]));
    BOOST_TEST(!PresetFolder::isInSubtree(t.f["A"], t.f["A2x"]));
    BOOST_TEST(!PresetFolder::isInSubtree(t.f["B1"], t.f["A"]));
}

BOOST_AUTO_TEST_CASE(ChildrenOfTheWrongParentAreRefused)
{
    SampleTree t;
    BOOST_TEST(t.f["A"]->getChildBefore(t.f["A1"]) == nullptr);
    BOOST_TEST(t.f["A"]->getChildBefore(t.f["A2"]) == t.f["A1"]);
    BOOST_CHECK_EXCEPTION(t.f["A"]->getChildBefore(t.f["B1"]), const char*,
        assertsWith("inPresetFolder->getParent() == this"));
    BOOST_CHECK_EXCEPTION(
        t.f["A"]->removeChild(t.f["B1"]), const char*, assertsWith("iter != std::end(mChildren)"));
    // The tree is unchanged by the refusals.
    BOOST_TEST(childNames(*t.f["B"]) == std::vector<std::string> { "B1" });
}

BOOST_AUTO_TEST_CASE(FoldersReachTheirListThroughTheRoot)
{
    HeadlessPresetHost host;
    ModulePresetList list(&host, "Zarn", "Presets", ModulePresetList::kKindInstrument);
    PresetRootFolder* root = list.createRootFolder();
    PresetFolder* leaf = addVirtual(*addVirtual(*root, "Tags"), "Bass");
    BOOST_TEST(leaf->getModulePresetList() == &list);

    PresetVirtualFolder detached("Loose");
    BOOST_CHECK_EXCEPTION(detached.getModulePresetList(), const char*, assertsWith("mParent"));
}

// ---- file folders ----------------------------------------------------------------------------

/** "\Local\L2\L3\L4\L5\L6" of database folders (levels 1 to 6) and "\User". */
struct FileTree {
    PresetRootFolder root { nullptr };
    std::vector<PresetFileFolder*> chain;
    PresetFileFolder* user = nullptr;
    PresetFileFolder* midi = nullptr;

    FileTree()
    {
        PresetFolder* parent = &root;
        fs::path directory = "/lib/Local";
        for (const char* name : { "Local", "L2", "L3", "L4", "L5", "L6" }) {
            if (parent != &root)
                directory /= name;
            parent = parent->addChild(std::make_unique<PresetDBFolder>(name, directory));
            chain.push_back(parent->asFileFolder());
        }
        user
            = root.addChild(std::make_unique<PresetDBFolder>("User", "/lib/User/"))->asFileFolder();
        midi = chain[0]
                   ->addChild(std::make_unique<PresetDBFolder>("MIDI Programs", "/lib/Local/M"))
                   ->asFileFolder();
    }
};

BOOST_AUTO_TEST_CASE(FileFolderRulesByLevelAndName)
{
    FileTree t;
    struct Rule {
        const PresetFileFolder* folder;
        int32_t level;
        bool rename, move, remove, subFolder;
    };
    const Rule rules[] = {
        { t.chain[0], 1, false, false, false, true }, // "Local"
        { t.user, 1, false, false, false, true },
        { t.midi, 2, false, true, true, true },
        { t.chain[1], 2, true, true, true, true },
        { t.chain[4], 5, true, true, true, true },
        { t.chain[5], 6, true, true, true, false },
    };
    for (const Rule& r : rules) {
        BOOST_TEST_CONTEXT(r.folder->getPath())
        {
            BOOST_TEST(r.folder->getLevel() == r.level);
            BOOST_TEST(r.folder->canRename() == r.rename);
            BOOST_TEST(r.folder->canMove() == r.move);
            BOOST_TEST(r.folder->canDelete() == r.remove);
            BOOST_TEST(r.folder->canCreateSubFolder() == r.subFolder);
            BOOST_TEST(r.folder->hasContent());
            BOOST_TEST(r.folder->holdsFileFolders());
        }
    }
    // A trailing separator of the directory is dropped.
    BOOST_TEST(t.user->getDirectory() == fs::path("/lib/User"));
    // The new folder under level 5 is of level 6.
    PresetFolder* created = t.chain[4]->createSubFolder("New");
    BOOST_TEST(created->getLevel() == 6);
    BOOST_TEST(!created->canCreateSubFolder());
}

BOOST_AUTO_TEST_CASE(CreatedSubFoldersAreOfTheSameKindAndSorted)
{
    PresetRootFolder root(nullptr);
    auto* db
        = root.addChild(std::make_unique<PresetDBFolder>("Local", "/lib/Local"))->asFileFolder();
    auto* fsFolder
        = root.addChild(std::make_unique<PresetFSFolder>("Tunings", "/nonexistent/Tunings"))
              ->asFileFolder();
    for (PresetFileFolder* parent : { db, fsFolder }) {
        BOOST_TEST_CONTEXT(parent->getName())
        {
            for (const char* name : { "beta", "Alpha", "alpha" })
                parent->createSubFolder(name);
            const std::vector<std::string> sorted = { "Alpha", "alpha", "beta" };
            BOOST_TEST(childNames(*parent) == sorted, boost::test_tools::per_element());
            PresetFileFolder* alpha = parent->findFolderByName("alpha", true)->asFileFolder();
            BOOST_TEST(alpha->getDirectory() == parent->getDirectory() / "alpha");
            BOOST_TEST((alpha->getPath() == parent->getPath() / path("alpha")));
            BOOST_TEST((typeid(*alpha) == typeid(*parent)));
        }
    }
}

BOOST_AUTO_TEST_CASE(SortingChildrenKeepsTheOrderOfEqualNames)
{
    PresetRootFolder root(nullptr);
    const char* const variants[] = { "x", "X", "y", "Y" };
    for (int i = 0; i < 40; ++i)
        root.addChild(
            std::make_unique<PresetDBFolder>(variants[(i * 7) % 4], "/d/" + std::to_string(i)));
    root.sortChildren();
    std::vector<int> xs;
    std::vector<int> ys;
    for (const PresetFolder* child : root.getChildren()) {
        const int index = std::stoi(child->asFileFolder()->getDirectory().filename().string());
        ((child->getName() == "x" || child->getName() == "X") ? xs : ys).push_back(index);
    }
    // All x before all y, each in creation order.
    BOOST_TEST(xs.size() == 20u);
    BOOST_TEST(std::is_sorted(xs.begin(), xs.end()));
    BOOST_TEST(std::is_sorted(ys.begin(), ys.end()));
    const std::vector<std::string> names = childNames(root);
    for (size_t i = 0; i < names.size(); ++i)
        BOOST_TEST_CONTEXT(i)
        {
            BOOST_TEST((names[i] == "x" || names[i] == "X") == (i < 20));
        }
}

BOOST_AUTO_TEST_CASE(FolderDropActions)
{
    FileTree t;
    PresetVirtualFolder emptyQuery("Bass");
    PresetVirtualFolder queryWithChildren("Categories");
    addVirtual(queryWithChildren, "Pads");
    PresetFileFolder* local = t.chain[0];
    PresetFileFolder* l2 = t.chain[1];
    PresetFileFolder* l4 = t.chain[3];
    struct Case {
        const char* what;
        PresetFileFolder* target;
        PresetFolder* dragged;
        bool copy;
        int32_t action;
    };
    const Case cases[] = {
        { "query folder without children", l2, &emptyQuery, false, PresetFolder::kDropCopy },
        { "query folder with children", l2, &queryWithChildren, false, PresetFolder::kDropNone },
        { "query folder with children, copy", l2, &queryWithChildren, true,
            PresetFolder::kDropNone },
        { "onto its own sub-folder", l4, l2, false, PresetFolder::kDropNone },
        { "onto itself", l2, l2, false, PresetFolder::kDropNone },
        { "onto its own sub-folder, copy", l4, l2, true, PresetFolder::kDropCopy },
        { "onto another domain", t.user, l4, false, PresetFolder::kDropMove },
        { "onto an ancestor", local, l4, false, PresetFolder::kDropMove },
        { "onto another domain, copy", t.user, l4, true, PresetFolder::kDropCopy },
    };
    for (const Case& c : cases)
        BOOST_TEST_CONTEXT(c.what)
        {
            BOOST_TEST(c.target->getFolderDropAction(c.dragged, c.copy) == c.action);
        }
}

BOOST_AUTO_TEST_CASE(PresetDropActions)
{
    FileTree t;
    PresetFileFolder* l2 = t.chain[1];
    auto item = [](const char* folder) {
        PresetDescription d;
        d.mName = "P";
        d.mSuffix = ".vzp";
        d.mFolderPath = folder;
        return PresetListItem(d, nullptr);
    };
    PresetListItem here1 = item("/lib/Local/L2");
    PresetListItem here2 = item("/lib/Local/L2/");
    PresetListItem below = item("/lib/Local/L2/L3");
    PresetListItem elsewhere = item("/lib/User");
    struct Case {
        const char* what;
        PresetItemRefs items;
        bool copy;
        int32_t action;
    };
    const Case cases[] = {
        { "all from this folder", { &here1, &here2 }, false, PresetFolder::kDropNone },
        { "all from this folder, copy", { &here1 }, true, PresetFolder::kDropNone },
        { "one from a sub-folder", { &here1, &below }, false, PresetFolder::kDropMove },
        { "one from elsewhere, copy", { &elsewhere, &here1 }, true, PresetFolder::kDropCopy },
        { "nothing", {}, false, PresetFolder::kDropMove },
    };
    for (const Case& c : cases)
        BOOST_TEST_CONTEXT(c.what)
        {
            BOOST_TEST(l2->getPresetDropAction(c.items, c.copy) == c.action);
        }
    // Folders that are not file folders accept nothing by default.
    PresetVirtualFolder tags("Tags");
    BOOST_TEST(tags.getPresetDropAction({ &elsewhere }, false) == PresetFolder::kDropNone);
    BOOST_TEST(tags.getFolderDropAction(l2, false) == PresetFolder::kDropNone);
}

BOOST_AUTO_TEST_CASE(DebugDumpListsLevelsAndNames)
{
    SampleTree t;
    ZarnTest::LogCountScope count;
    ZarnTest::LogCapture log;
    t.f["A"]->dumpTree();
    const std::vector<std::string> lines = ZarnTest::linesOf(log.text());
    const std::vector<std::string> expected = { "1 - A", "2 - A1", "2 - A2", "3 - A2x" };
    BOOST_TEST(lines == expected, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace PresetFolderTreeTests
