// zarn-bench: what one render pass of the voice circuit costs.
//
// An instance is engaged with the voice circuit built as the product builds it and two stub
// voice modules (the test rig's), set to poly with 16 voices. For 1, 2, 4, 8 and 16 held notes,
// with MultiCore off and on, it prints the median over repeated runs of the time one 64-frame
// pass takes, in nanoseconds. The stubs are cheap, so the figures show the circuit's own cost:
// voice visits, per-voice sources and, with MultiCore on, handing voices to the workers.
//
// The instance's user folders and its log go into a fresh temporary folder (ZARN_HOME), removed
// at the end.
//
// Usage: zarn-bench [runs] [blocks per run]

#include "tests/framework/VoiceCircuitRig.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

/** A temporary ZARN_HOME with the log file on its desktop, removed on exit. */
class TemporaryHome {
public:
    TemporaryHome()
    {
        char pattern[] = "/tmp/zarn-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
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

/** Median nanoseconds of one pass with `notes` held notes. */
double measure(bool multiCore, int32_t notes, int32_t runs, int32_t blocks)
{
    VoiceRig::VoiceCircuitRig rig(multiCore);
    rig.set("Voices", 7.f);
    rig.set("Voicing", 1.f);
    rig.set("ContEn", 1.f);
    rig.set("Mode", float(VoiceRig::kPoly));
    for (int32_t k = 0; k < notes; ++k)
        rig.noteOn(0, 36 + 5 * k, 100);
    // Past the note starts: every voice renders whole passes from here on.
    rig.renderBlocks(16);

    std::vector<double> perPass;
    perPass.reserve(size_t(runs));
    for (int32_t r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        rig.renderBlocks(blocks);
        const auto stop = std::chrono::steady_clock::now();
        const double ns
            = double(std::chrono::duration_cast<std::chrono::nanoseconds>(stop - start).count());
        perPass.push_back(ns / double(blocks));
    }
    std::sort(perPass.begin(), perPass.end());
    if (rig.soundingVoices() != notes)
        std::fprintf(
            stderr, "warning: %d voices sounding, %d expected\n", rig.soundingVoices(), notes);
    return perPass[perPass.size() / 2];
}

int32_t argumentOr(int argc, char** argv, int index, int32_t fallback)
{
    if (argc <= index)
        return fallback;
    const long value = std::strtol(argv[index], nullptr, 10);
    return value >= 1 && value <= 1000000 ? int32_t(value) : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    const int32_t runs = argumentOr(argc, argv, 1, 15);
    const int32_t blocks = argumentOr(argc, argv, 2, 200);
    TemporaryHome home;
    if (!home.ok()) {
        std::fprintf(stderr, "zarn-bench: cannot make a temporary folder\n");
        return 1;
    }
    std::printf(
        "voice circuit: one pass of 64 frames at 44100 Hz, median of %d runs of %d passes\n",
        int(runs), int(blocks));
    std::printf("%-8s %20s %20s\n", "voices", "MultiCore off (ns)", "MultiCore on (ns)");
    for (const int32_t notes : { 1, 2, 4, 8, 16 }) {
        const double off = measure(false, notes, runs, blocks);
        const double on = measure(true, notes, runs, blocks);
        std::printf("%-8d %20.0f %20.0f\n", int(notes), off, on);
    }
    return 0;
}
