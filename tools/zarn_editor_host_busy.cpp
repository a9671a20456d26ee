#include "tools/zarn_editor_host_busy.h"

#include "tools/pluginhost/EditorHost.h"
#include "tools/pluginhost/XTestDriver.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>

namespace ZarnBusy {

namespace {

using Clock = std::chrono::steady_clock;
using ZarnPluginHost::MidiMessage;

constexpr int32_t kBlock = 64;
constexpr double kRate = 48000.0;
/** The parameter thread's pace: 2,000 values a second at most. */
constexpr auto kParameterPause = std::chrono::microseconds(500);
/** The UI thread's round: serve the editor, save, load, click. */
constexpr double kRoundSeconds = 0.05;

/** A value between 0 and 1 for step `step` of a sweep, different for neighbouring steps. */
double sweep(int64_t step)
{
    return std::fmod(0.618034 * double(step + 1), 1.0);
}

/** What the audio thread saw. */
struct AudioReport {
    int64_t blocks = 0;
    bool finite = true;
};

/** Renders in real time until `stop`: a chord struck and let go in turn, the mod wheel moving,
 *  and an automation point for one parameter every fourth block. */
void renderBlocks(const BusyTarget& target, const std::atomic<bool>& stop, AudioReport& report)
{
    ZarnPluginHost::PluginHost& plugin = target.host.plugin();
    const uint8_t chord[] = { 48, 55, 60, 64, 67 };
    auto due = Clock::now();
    for (int64_t block = 0; !stop.load(); ++block) {
        MidiMessage messages[8] {};
        int32_t count = 0;
        if (block % 32 == 0) {
            const bool on = block % 64 == 0;
            for (uint8_t key : chord)
                messages[count++]
                    = { 0, { uint8_t(on ? 0x90 : 0x80), key, uint8_t(on ? 100 : 0) }, 3 };
        }
        if (block % 8 == 0)
            messages[count++] = { 1, { 0xB0, 1, uint8_t(block / 8 % 128) }, 3 };
        if (block % 4 == 0 && !target.parameters.empty()) {
            const size_t at = size_t(block / 4) % target.parameters.size();
            target.automate(target.parameters[at], sweep(block));
        }
        plugin.renderBlock(kBlock, messages, count);
        for (int32_t c = 0; c < plugin.outputCount(); ++c) {
            const float* out = plugin.output(c);
            for (int32_t i = 0; i < kBlock; ++i)
                report.finite = report.finite && std::isfinite(out[i]);
        }
        report.blocks = block + 1;
        // At the pace of a sound card (a slow build falls behind and renders on at once).
        due += std::chrono::microseconds(int64_t(1e6 * kBlock / kRate));
        std::this_thread::sleep_until(due);
    }
}

} // namespace

bool runBusy(const BusyTarget& target, ZarnPluginHost::HostDisplay& display, unsigned long window,
    const std::string& skinPath, double seconds)
{
    ZarnInteract::InteractHost& host = target.host;
    const char* label = host.label();
    float x = 0.f;
    float y = 0.f;
    float w = 0.f;
    float h = 0.f;
    if (!ZarnInteract::skinControlBox(skinPath, "VCF1_BpFenw", x, y, w, h)) {
        std::fprintf(stderr, "%s busy: no control VCF1_BpFenw in %s\n", label, skinPath.c_str());
        return false;
    }
    std::string error;
    std::unique_ptr<ZarnPluginHost::XTestDriver> driver = ZarnPluginHost::XTestDriver::open(
        display, [&host] { host.pump(0.01); }, error);
    if (!driver) {
        std::fprintf(stderr, "%s busy: %s\n", label, error.c_str());
        return false;
    }
    std::string initial;
    if (!host.plugin().saveState(initial, error)) {
        std::fprintf(stderr, "%s busy: no state: %s\n", label, error.c_str());
        return false;
    }

    std::atomic<bool> stop { false };
    AudioReport audio;
    std::thread audioThread([&] { renderBlocks(target, stop, audio); });
    int64_t values = 0;
    std::thread parameterThread([&] {
        for (int64_t step = 0; !stop.load() && !target.parameters.empty(); ++step) {
            const size_t at = size_t(step) % target.parameters.size();
            target.setFromHost(target.parameters[at], sweep(step * 7));
            values = step + 1;
            std::this_thread::sleep_for(kParameterPause);
        }
    });

    // The UI thread's rounds: the editor served, the state saved and loaded (what was just saved,
    // or the initial patch), a click on the button.
    int32_t rounds = 0;
    int32_t refused = 0;
    int32_t clicks = 0;
    const auto end = Clock::now() + std::chrono::microseconds(int64_t(seconds * 1e6));
    while (Clock::now() < end) {
        host.pump(kRoundSeconds);
        std::string saved;
        if (!host.plugin().saveState(saved, error)
            || !host.plugin().restoreState(rounds % 2 == 0 ? saved : initial, error))
            ++refused;
        if (driver->moveTo(window, int(x + w / 2.f), int(y + h / 2.f))) {
            driver->click();
            ++clicks;
        }
        ++rounds;
    }
    stop = true;
    audioThread.join();
    parameterThread.join();
    host.pump(0.05);

    std::printf("%s busy: %d rounds (save, load, click), %d clicks, %lld blocks, %lld values from "
                "the parameter thread\n",
        label, rounds, clicks, static_cast<long long>(audio.blocks),
        static_cast<long long>(values));
    bool good = true;
    if (!audio.finite) {
        std::fprintf(stderr, "%s busy: the output went non-finite\n", label);
        good = false;
    }
    if (refused != 0) {
        std::fprintf(
            stderr, "%s busy: %d save or load(s) failed: %s\n", label, refused, error.c_str());
        good = false;
    }
    if (rounds == 0 || clicks == 0 || audio.blocks == 0) {
        std::fprintf(stderr, "%s busy: a thread did no work\n", label);
        good = false;
    }
    return good;
}

} // namespace ZarnBusy
