// zarn-render --plugin: the render through a built plug-in, loaded as a host loads it.
//
// The host reports no transport, as the direct render has none. The plug-in's render differs from
// the direct one by its random start only: the adapters reset the instance once more after the
// host gives the sample rate (a new render window), and that reset draws the oscillators' start
// phases again. Level, length and timing agree; the two formats agree with each other exactly.

#include "tools/pluginhost/PluginHost.h"
#include "tools/pluginhost/PluginStateFile.h"
#include "tools/zarn_render.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace ZarnRender {

int renderThroughPlugin(const PluginJob& job, Zarn_MidiSchedule& schedule)
{
    using namespace ZarnPluginHost;
    std::string error;
    // The state file is checked before the plug-in loads: a refused one leaves no output.
    std::string state;
    if (!job.stateIn.empty()
        && !StateFile::read(
            job.stateIn, formatOfPath(job.plugin), PluginHost::kMaxStateBytes, state, error)) {
        say(error);
        return 1;
    }
    std::unique_ptr<PluginHost> host = openPlugin(job.plugin, error);
    if (host == nullptr) {
        say(error);
        return 1;
    }
    Setup setup;
    setup.sampleRate = job.rate;
    setup.maxBlock = job.block;
    setup.offline = job.offline;
    setup.hostName = "zarn-render";
    if (!host->start(setup, error)) {
        say("'" + job.plugin + "': " + error);
        return 1;
    }
    if (!job.stateIn.empty() && !host->restoreState(state, error)) {
        say("state file '" + job.stateIn + "': " + error);
        return 1;
    }

    std::vector<MidiMessage> messages;
    messages.reserve(size_t(PluginHost::kMaxMessagesPerBlock));
    int64_t rendered = 0;
    int64_t leftOut = 0;
    const auto source = [&](float* left, float* right, int32_t frames) {
        messages.clear();
        schedule.takeBefore(rendered + frames, [&](const Zarn_MidiSchedule::MidiMessage& m) {
            if (messages.size() == size_t(PluginHost::kMaxMessagesPerBlock)) {
                ++leftOut;
                return;
            }
            MidiMessage message { int32_t(std::max<int64_t>(0, m.frame - rendered)), {}, m.size };
            std::memcpy(message.bytes, m.bytes, sizeof message.bytes);
            messages.push_back(message);
        });
        host->renderBlock(frames, messages.data(), int32_t(messages.size()));
        const float* l = host->output(0);
        const float* r = host->output(std::min(1, host->outputCount() - 1));
        std::copy_n(l, frames, left);
        std::copy_n(r, frames, right);
        rendered += frames;
    };
    const int64_t total = schedule.framesOf(job.playing + job.tail);
    const int code = job.stateOnly ? 0 : writeWav(job.out, job.rate, job.block, total, source);
    leftOut += host->droppedMessages();
    if (leftOut > 0)
        say(std::to_string(leftOut) + " MIDI messages had no " + host->formatName()
            + " counterpart and were left out");
    if (code != 0 || job.stateOut.empty())
        return code;
    if (!host->saveState(state, error)) {
        say("'" + job.plugin + "': " + error);
        return 1;
    }
    if (!StateFile::writeReplacing(
            job.stateOut, StateFile::encode(host->formatName(), state), error)) {
        say(error);
        return 1;
    }
    say("saved the plug-in's state to " + job.stateOut);
    return 0;
}

} // namespace ZarnRender
