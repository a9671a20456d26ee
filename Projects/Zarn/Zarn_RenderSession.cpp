#include "Projects/Zarn/Zarn_RenderSession.h"

#include "KantilFrame/Base/KT_TimerService.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "Projects/Zarn/Zarn_AudioMan.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

/** Data bytes that follow a channel status byte; -1 for anything that is not a channel message. */
int32_t channelMessageLength(uint8_t status)
{
    switch (status & 0xF0) {
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xB0:
    case 0xE0:
        return 3;
    case 0xC0:
    case 0xD0:
        return 2;
    default:
        return -1;
    }
}

/** Whether the text has a line "#KT=Zarn" (the product line of the instrument's presets). */
bool namesTheProduct(const std::string& text)
{
    static const char kLine[] = "#KT=Zarn";
    for (size_t at = text.find(kLine); at != std::string::npos; at = text.find(kLine, at + 1)) {
        const bool lineStart = at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r';
        const size_t end = at + sizeof(kLine) - 1;
        const bool lineEnd = end == text.size() || text[end] == '\n' || text[end] == '\r';
        if (lineStart && lineEnd)
            return true;
    }
    return false;
}

} // namespace

Zarn_RenderSession::Zarn_RenderSession(const Settings& settings)
    : mSettings(settings)
{
    if (!(mSettings.sampleRate >= kMinSampleRate))
        mSettings.sampleRate = kMinSampleRate;
    mSettings.sampleRate = std::min(mSettings.sampleRate, kMaxSampleRate);
    mSettings.blockSize = std::clamp(mSettings.blockSize, int32_t(1), kMaxBlockSize);
    mFramesPerTick = std::max<int64_t>(1, int64_t(std::llround(mSettings.sampleRate * 0.05)));

    // The session ticks the timer itself, between blocks (see the header).
    KT_TimerService::get().setBackgroundThreadAllowed(false);
    mAudioMan = std::make_unique<Zarn_AudioMan>(Zarn_AudioMan::kPluginID);
    mAudioMan->engage();

    KT_RenderIO* io = mAudioMan->getIORecord();
    if (io != nullptr) {
        const double rate = mSettings.sampleRate;
        io->mSampleRate = float(rate);
        io->mSampleRateD = rate;
        io->mSampleTime = float(1.0 / rate);
        io->mSampleTimeD = 1.0 / rate;
        io->mSampleRateInt = int32_t(rate);
        io->mBlockLength = 0;
        for (int32_t c = 0; c < 16; ++c) {
            io->mOutputs[c] = nullptr;
            io->mInputs[c] = nullptr;
            io->mSideChains[c] = nullptr;
        }
    }
    mAudioMan->setRenderMode(mSettings.offline ? 1 : 0);
    // Modules size their rate-dependent state at reset.
    mAudioMan->reset();
    setQuality(mSettings.quality);
}

Zarn_RenderSession::~Zarn_RenderSession() = default;

bool Zarn_RenderSession::loadPresetFile(const std::string& path, std::string& error)
{
    // A folder opens as a stream too, and then reports a size of its own.
    std::error_code folderError;
    if (std::filesystem::is_directory(path, folderError)) {
        error = "preset file '" + path + "' is a folder";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open preset file '" + path + "'";
        return false;
    }
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);
    if (size < 0) {
        error = "cannot read preset file '" + path + "'";
        return false;
    }
    if (size > kMaxPresetBytes) {
        error = "preset file '" + path + "' is too large (" + std::to_string(size) + " bytes)";
        return false;
    }
    std::string text(size_t(size), '\0');
    if (size > 0 && !file.read(text.data(), size)) {
        error = "cannot read preset file '" + path + "'";
        return false;
    }
    return loadPresetText(text, path, error);
}

bool Zarn_RenderSession::loadPresetText(
    const std::string& input, const std::string& name, std::string& error)
{
    std::string text = input;
    // The instrument writes its texts with trailing zero bytes; any other zero byte means the
    // file is not a preset text.
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    if (text.empty()) {
        error = "preset file '" + name + "' is empty";
        return false;
    }
    if (text.find('\0') != std::string::npos || !namesTheProduct(text)) {
        error = "'" + name + "' is not a Zarn preset (no \"#KT=Zarn\" line)";
        return false;
    }
    mAudioMan->setStateInfo(text.c_str(), int32_t(text.size() + 1), 0);
    KT_ParaMan* paraMan = mAudioMan->getParaMan();
    if (paraMan != nullptr && !paraMan->lastReadCompleted()) {
        error = "preset file '" + name + "' could not be read completely";
        return false;
    }
    setQuality(mSettings.quality);
    return true;
}

bool Zarn_RenderSession::setParameter(const char* module, const char* parameter, float value)
{
    const int32_t index = mAudioMan->findParameterID(module, parameter);
    if (index < 0)
        return false;
    mAudioMan->setParameterValue(index, value, false);
    return true;
}

void Zarn_RenderSession::setQuality(int32_t quality)
{
    if (quality < 0 || quality > 3)
        return;
    mSettings.quality = quality;
    setParameter("OPT", "Acc", float(quality));
    // Offline rendering would otherwise switch to the best accuracy when the patch asks for it.
    setParameter("OPT", "OffAcc", 0.f);
}

int64_t Zarn_RenderSession::framesOf(double seconds) const
{
    if (!(seconds > 0.0))
        return 0;
    return int64_t(std::llround(seconds * mSettings.sampleRate));
}

void Zarn_RenderSession::queueMessage(double seconds, const uint8_t* bytes, int32_t size)
{
    if (bytes == nullptr || size < 1)
        return;
    const int32_t length = channelMessageLength(bytes[0]);
    if (length < 0 || size < length)
        return;
    MidiMessage message { framesOf(seconds), { bytes[0], 0, 0 }, length };
    for (int32_t k = 1; k < length; ++k)
        message.bytes[k] = uint8_t(bytes[k] & 0x7F);
    if (!mEvents.empty() && message.frame < mEvents.back().frame)
        mEventsSorted = false;
    mEvents.push_back(message);
}

void Zarn_RenderSession::queueNote(
    double start, double length, int32_t note, int32_t velocity, int32_t channel)
{
    const uint8_t status = uint8_t(std::clamp(channel, 0, 15));
    const uint8_t key = uint8_t(std::clamp(note, 0, 127));
    const uint8_t on[3] = { uint8_t(0x90 | status), key, uint8_t(std::clamp(velocity, 1, 127)) };
    const uint8_t off[3] = { uint8_t(0x80 | status), key, 0 };
    queueMessage(start, on, 3);
    queueMessage(start + std::max(0.0, length), off, 3);
}

double Zarn_RenderSession::queueBuiltInPhrase()
{
    // A rising arpeggio of C major, then the chord held: single voices first, then several.
    const int32_t arpeggio[4] = { 48, 52, 55, 60 };
    for (int32_t k = 0; k < 4; ++k)
        queueNote(0.5 * k, 0.45, arpeggio[k], 100);
    for (const int32_t note : { 48, 55, 64 })
        queueNote(2.0, 1.5, note, 90);
    return 3.5;
}

double Zarn_RenderSession::eventsEndSeconds() const
{
    int64_t last = 0;
    for (const MidiMessage& m : mEvents)
        last = std::max(last, m.frame);
    return double(last) / mSettings.sampleRate;
}

void Zarn_RenderSession::sortEvents()
{
    if (mEventsSorted)
        return;
    // Messages already handed over stay where they are; the rest keep their queue order
    // among equal frames (a note off queued before a note on of the same frame stays first).
    std::stable_sort(mEvents.begin() + std::ptrdiff_t(mNextEvent), mEvents.end(),
        [](const MidiMessage& a, const MidiMessage& b) { return a.frame < b.frame; });
    mEventsSorted = true;
}

void Zarn_RenderSession::renderBlock(float* left, float* right, int32_t frames)
{
    KT_RenderIO* io = mAudioMan->getIORecord();
    frames = std::clamp(frames, int32_t(0), mSettings.blockSize);
    if (io == nullptr || left == nullptr || right == nullptr || frames == 0)
        return;
    sortEvents();
    const int64_t end = mRenderedFrames + frames;
    while (mNextEvent < mEvents.size() && mEvents[mNextEvent].frame < end) {
        const MidiMessage& m = mEvents[mNextEvent++];
        const int64_t offset = std::max<int64_t>(0, m.frame - mRenderedFrames);
        mAudioMan->putMidiEvent(m.bytes, int32_t(offset));
    }
    io->mBlockLength = frames;
    io->mOutputs[0] = left;
    io->mOutputs[1] = right;
    mAudioMan->render();
    io->mOutputs[0] = nullptr;
    io->mOutputs[1] = nullptr;
    mRenderedFrames = end;
    mFramesSinceTick += frames;
    if (mFramesSinceTick >= mFramesPerTick) {
        mFramesSinceTick -= mFramesPerTick;
        tickTimer();
    }
}

void Zarn_RenderSession::render(
    int64_t frames, std::vector<float>& left, std::vector<float>& right, const Progress& progress)
{
    if (frames <= 0)
        return;
    const size_t start = left.size();
    left.resize(start + size_t(frames), 0.f);
    right.resize(start + size_t(frames), 0.f);
    int64_t done = 0;
    while (done < frames) {
        const int32_t n = int32_t(std::min<int64_t>(mSettings.blockSize, frames - done));
        renderBlock(left.data() + start + size_t(done), right.data() + start + size_t(done), n);
        done += n;
        if (progress)
            progress(done, frames);
    }
}

void Zarn_RenderSession::tickTimer()
{
    mAudioMan->timerTick();
}
