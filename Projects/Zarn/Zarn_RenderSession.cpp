#include "Projects/Zarn/Zarn_RenderSession.h"

#include "KT_Files/KT_PresetFileReader.h"
#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/AudioMan/KT_RenderEntry.h"
#include "KantilFrame/Base/KT_TimerService.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "Projects/Zarn/Zarn_AudioMan.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

namespace {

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

/** The rate within the session's range (a rate that is not a number reads as the lowest). */
double clampedRate(double rate)
{
    return std::min(
        rate >= Zarn_RenderSession::kMinSampleRate ? rate : Zarn_RenderSession::kMinSampleRate,
        Zarn_RenderSession::kMaxSampleRate);
}

} // namespace

Zarn_RenderSession::Zarn_RenderSession(const Settings& settings)
    : mSettings(settings)
    , mSchedule(clampedRate(settings.sampleRate))
{
    mSettings.sampleRate = clampedRate(mSettings.sampleRate);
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
    mAudioMan->renderEntry().setRenderMode(mSettings.offline ? 1 : 0);
    // Modules size their rate-dependent state at reset.
    mAudioMan->reset();
    setQuality(mSettings.quality);
}

Zarn_RenderSession::~Zarn_RenderSession() = default;

bool Zarn_RenderSession::loadPresetFile(const std::string& path, std::string& error)
{
    std::error_code fileError;
    if (std::filesystem::is_directory(path, fileError)) {
        error = "preset file '" + path + "' is a folder";
        return false;
    }
    if (!std::filesystem::exists(path, fileError)) {
        error = "cannot open preset file '" + path + "'";
        return false;
    }
    // A command line may name the suffix in any letter case.
    std::string suffix = std::filesystem::path(path).extension().string();
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
        [](unsigned char c) { return char(std::tolower(c)); });
    const KT_PresetFile::Format format = KT_PresetFile::formatOfSuffix(suffix);
    if (format != KT_PresetFile::Format::kNative && format != KT_PresetFile::Format::kFxp
        && format != KT_PresetFile::Format::kVstPreset && format != KT_PresetFile::Format::kNks) {
        error = "'" + path + "' is not a preset file that can be played (" + kPresetFormats + ")";
        return false;
    }
    KT_PresetFile::Options options;
    options.pluginMagic = Zarn_AudioMan::kPluginID;
    options.productName = mAudioMan->getProductName();
    const KT_PresetFile::Result preset = KT_PresetFile::readFileAs(path, format, options);
    if (!preset.ok) {
        error = "cannot load preset file '" + path + "': " + preset.reason;
        return false;
    }
    return loadPresetText(preset.state, path, error);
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
    if (paraMan != nullptr && !paraMan->lastReadProblem().empty()) {
        error = "preset file '" + name + "' is damaged: " + paraMan->lastReadProblem();
        return false;
    }
    if (paraMan != nullptr && !paraMan->lastReadCompleted()) {
        error = "preset file '" + name + "' could not be read completely";
        return false;
    }
    setQuality(mSettings.quality);
    return true;
}

bool Zarn_RenderSession::setParameter(const char* module, const char* parameter, float value)
{
    const int32_t index = mAudioMan->parameterAccess().findParameterID(module, parameter);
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
    return mSchedule.framesOf(seconds);
}

void Zarn_RenderSession::renderBlock(float* left, float* right, int32_t frames)
{
    KT_RenderIO* io = mAudioMan->getIORecord();
    frames = std::clamp(frames, int32_t(0), mSettings.blockSize);
    if (io == nullptr || left == nullptr || right == nullptr || frames == 0)
        return;
    const int64_t end = mRenderedFrames + frames;
    mSchedule.takeBefore(end, [this](const MidiMessage& m) {
        const int64_t offset = std::max<int64_t>(0, m.frame - mRenderedFrames);
        mAudioMan->putMidiEvent(m.bytes, int32_t(offset));
    });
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
