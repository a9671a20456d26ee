#pragma once
// A temporary ZARN_HOME for the command-line tools that must not touch the user's folders.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace ZarnTool {

/** A temporary ZARN_HOME with the log file on its desktop, removed on exit. */
class TemporaryHome {
public:
    /** `name` goes into the folder's name (<temporary folder, TMPDIR>/<name>-XXXXXX). */
    explicit TemporaryHome(const char* name)
    {
        std::error_code noTemp;
        std::filesystem::path temp = std::filesystem::temp_directory_path(noTemp);
        if (noTemp)
            temp = "/tmp";
        std::string pattern = (temp / (std::string(name) + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        mPath = pattern;
        std::error_code error;
        std::filesystem::create_directories(mPath / "Desktop", error);
        // The framework log writes into this file when it exists, not to the console.
        std::FILE* log = std::fopen((mPath / "Desktop" / "Zarn.log").c_str(), "w");
        if (log != nullptr)
            std::fclose(log);
        setenv("ZARN_HOME", mPath.c_str(), 1);
    }
    ~TemporaryHome()
    {
        std::error_code error;
        if (!mPath.empty())
            std::filesystem::remove_all(mPath, error);
    }
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;
    bool ok() const { return !mPath.empty(); }

private:
    std::filesystem::path mPath;
};

} // namespace ZarnTool
