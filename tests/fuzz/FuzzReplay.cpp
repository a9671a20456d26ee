// Runs fuzz inputs through a target without libFuzzer: every regular file of the folders (or
// the single files) named on the command line, or of the target's corpus folder (linked in
// beside this driver) when none is named, in name order. A target that traps or crashes ends the
// process with the signal; the last "replay:" line names the input. A missing or empty corpus
// folder fails too, so that a replay never passes without having run anything.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
/** The target's corpus folder, run when no file or folder is named. */
extern const char kZarnFuzzCorpus[];

namespace {

namespace fs = std::filesystem;

/** The files named, with folders replaced by their regular files, each folder sorted. */
bool collect(const std::string& name, std::vector<fs::path>& files)
{
    std::error_code error;
    if (fs::is_regular_file(name, error)) {
        files.emplace_back(name);
        return true;
    }
    if (!fs::is_directory(name, error)) {
        std::fprintf(stderr, "replay: no such file or folder: %s\n", name.c_str());
        return false;
    }
    std::vector<fs::path> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(name, error)) {
        if (entry.is_regular_file(error))
            found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize != nullptr)
        LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::string> names(argv + 1, argv + argc);
    if (names.empty())
        names.emplace_back(kZarnFuzzCorpus);
    std::vector<fs::path> files;
    bool ok = !names.empty();
    for (const std::string& name : names)
        ok = collect(name, files) && ok;
    if (!ok || files.empty()) {
        std::fprintf(stderr, "replay: nothing to run (usage: %s [FILE|FOLDER]...)\n", argv[0]);
        return 2;
    }
    for (const fs::path& file : files) {
        std::fprintf(stderr, "replay: %s\n", file.c_str());
        std::fflush(stderr);
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes(
            (std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "replay: cannot read %s\n", file.c_str());
            return 2;
        }
        // An exact-size copy on the heap, so that a read past the input's end is caught.
        const std::unique_ptr<uint8_t[]> data(new uint8_t[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), data.get());
        LLVMFuzzerTestOneInput(data.get(), bytes.size());
    }
    std::fprintf(stderr, "replay: %zu inputs ran\n", files.size());
    return 0;
}
