#pragma once
// Scratch folders below ZARN_HOME for the file-layer tests.
#include <boost/test/unit_test.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace FileTest {

namespace fs = std::filesystem;

/** What the preset files of the file-layer tests hold. */
inline constexpr char kContent[] = "preset file content";

inline std::string home()
{
    const char* h = std::getenv("ZARN_HOME");
    BOOST_REQUIRE(h != nullptr && *h != 0);
    return h;
}

/** A fresh, empty folder $ZARN_HOME/<prefix>-<n>, removed when the scope ends. */
struct ScratchFolder {
    std::string path;

    explicit ScratchFolder(const std::string& prefix)
    {
        static int counter = 0;
        path = home() + "/" + prefix + "-" + std::to_string(++counter);
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

inline void writeText(const std::string& file, const std::string& text)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string readText(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace FileTest
