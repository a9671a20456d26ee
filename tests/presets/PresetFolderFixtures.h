#pragma once
// Shared helpers of the item and folder tests: assertion texts, a scratch directory in the test
// home, small folder trees.

#include "KT_Files/Presets/PresetFolder.h"
#include "tests/support/TestLog.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace PresetFolderFixtures {

namespace fs = std::filesystem;

/** For BOOST_CHECK_EXCEPTION: a failed KT_ASSERT whose quoted text is `text`. */
inline auto assertsWith(const std::string& text)
{
    return [text](const char* message) {
        const std::string m(message);
        const std::string tail = ": \"" + text + "\"";
        return m.rfind("Assert failed at ", 0) == 0 && m.size() >= tail.size()
            && m.compare(m.size() - tail.size(), tail.size(), tail) == 0;
    };
}

/** A fresh empty directory below the test home, removed with the object. */
class ScratchDir {
public:
    explicit ScratchDir(const std::string& label)
    {
        static std::atomic<int> counter { 0 };
        mPath = fs::path(ZarnTest::home()) / ("presets-" + label + "-" + std::to_string(++counter));
        fs::remove_all(mPath);
        fs::create_directories(mPath);
    }
    ~ScratchDir()
    {
        std::error_code error;
        fs::remove_all(mPath, error);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const fs::path& path() const { return mPath; }
    /** Creates the directory (and its parents) below the scratch directory. */
    fs::path dir(const std::string& relative) const
    {
        fs::create_directories(mPath / relative);
        return mPath / relative;
    }
    /** Writes a small file below the scratch directory. */
    fs::path file(const std::string& relative, const std::string& content = "preset") const
    {
        const fs::path p = mPath / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << content;
        return p;
    }

private:
    fs::path mPath;
};

/** The names of the folder's children, in order. */
inline std::vector<std::string> childNames(const PresetFolder& folder)
{
    std::vector<std::string> names;
    for (const PresetFolder* child : folder.getChildren())
        names.push_back(child->getName());
    return names;
}

/** Appends a virtual folder and returns it. */
inline PresetFolder* addVirtual(PresetFolder& parent, const std::string& name)
{
    return parent.addChild(std::make_unique<PresetVirtualFolder>(name));
}

} // namespace PresetFolderFixtures
