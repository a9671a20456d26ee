// Which notifications make a counted folder's count pending again, kind by kind: a count that
// misses one shows a stale number, one that follows too many recounts for nothing.

#include "KT_Files/Presets/PresetCountedFolders.h"

#include <boost/test/unit_test.hpp>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace PresetFolderInvalidationTests {

struct Notification {
    const char* name;
    std::function<void(PresetFolder&)> send;
};

const Notification kNotifications[] = {
    { "database ready", [](PresetFolder& f) { f.onDatabaseReady(); } },
    { "tags", [](PresetFolder& f) { f.onTagsChanged(); } },
    { "meta 1", [](PresetFolder& f) { f.onMetaChanged(1); } },
    { "meta 2", [](PresetFolder& f) { f.onMetaChanged(2); } },
    { "meta 3", [](PresetFolder& f) { f.onMetaChanged(3); } },
    { "meta 4", [](PresetFolder& f) { f.onMetaChanged(4); } },
    { "folder selected", [](PresetFolder& f) { f.onFolderSelected(); } },
    { "folders", [](PresetFolder& f) { f.onFoldersChanged(); } },
    { "names", [](PresetFolder& f) { f.onNamesChanged(); } },
    { "searches", [](PresetFolder& f) { f.onSearchesChanged(); } },
    { "search texts", [](PresetFolder& f) { f.onSearchTextsChanged(); } },
};

struct InvalidationCase {
    const char* kind;
    std::function<std::unique_ptr<PresetFolderWithCountInName>()> make;
    std::set<std::string> invalidating;
};

const std::set<std::string> kQueryNotifications
    = { "database ready", "tags", "folder selected", "folders" };

const InvalidationCase kInvalidationCases[] = {
    { "query",
        [] {
            return std::make_unique<PresetQueryBasedFolder>(
                "Anna", "p.author=?", std::vector<std::string> { "Anna" });
        },
        kQueryNotifications },
    { "tag", [] { return std::make_unique<PresetTagFolder>("Sub", 20001); }, kQueryNotifications },
    { "favourite", [] { return std::make_unique<PresetFavouriteFolder>(3); }, kQueryNotifications },
    { "untagged", [] { return std::make_unique<PresetUntaggedFolder>(); }, kQueryNotifications },
    // Duplicate names follow renames, not tags.
    { "duplicate names", [] { return std::make_unique<PresetDoubleNameFolder>(); },
        { "database ready", "folder selected", "folders", "names", "meta 4" } },
};

} // namespace PresetFolderInvalidationTests

using namespace PresetFolderInvalidationTests;

BOOST_AUTO_TEST_SUITE(PresetFolderInvalidation)

BOOST_AUTO_TEST_CASE(EachKindRecountsOnItsOwnNotifications)
{
    for (const InvalidationCase& c : kInvalidationCases) {
        // Without a list every count is 0: what is checked is only whether it is pending.
        PresetRootFolder root(nullptr);
        auto* folder = static_cast<PresetFolderWithCountInName*>(root.addChild(c.make()));
        for (const Notification& n : kNotifications) {
            BOOST_TEST_CONTEXT(c.kind << ", " << n.name)
            {
                folder->updateCount();
                BOOST_REQUIRE(!folder->isCountPending());
                n.send(*folder);
                const bool pending = c.invalidating.count(n.name) > 0;
                BOOST_TEST(folder->isCountPending() == pending);
                BOOST_TEST((folder->getDisplayName().find("(*)") != std::string::npos) == pending);
            }
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
