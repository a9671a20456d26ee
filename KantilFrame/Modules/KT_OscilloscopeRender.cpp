// The oscilloscope's render: input selection, pitch measurement, the two-level trigger and the
// condensing of samples into display columns. Nothing here allocates, locks or throws.

#include "KantilFrame/Modules/KT_OscilloscopeRender.h"

#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Modules/KT_Oscilloscope.h"
#include "KantilFrame/Objects/KT_RenderIO.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using Block = KT_Oscilloscope::Block;
using VoiceState = KT_Oscilloscope::VoiceState;
constexpr int32_t kColumns = KT_Oscilloscope::kColumns;
/** Scaled values are kept within this bound so that a column sum stays finite. */
constexpr float kValueBound = 1.0e6f;

float finiteOr0(float v)
{
    return std::isfinite(v) ? v : 0.f;
}

void restartSweepState(VoiceState& s)
{
    s.armed = 0;
    s.lastValue = 0.f;
    s.sum = 0.f;
    s.columnMax = -1.f;
    s.columnMin = 1.f;
    s.samplesInColumn = 0;
    s.columns = 0;
}

/** Samples per column: 2^Frequency seconds per 512 columns, at least 1. */
int32_t columnWidth(const Block& b, const KT_RenderIO& io)
{
    const double width
        = std::exp2(double(finiteOr0(b.frequency))) * double(io.mSampleRate) / double(kColumns);
    if (!(width >= 1.0))
        return 1;
    return width >= 1.0e8 ? 100000000 : int32_t(width);
}

/** Zero crossings of the first channel; logs the measured frequency every 2^p crossings. */
void measurePitch(VoiceState& s, const float* left, int32_t n, int32_t p, float sampleRate)
{
    if (p <= 0 || left == nullptr)
        return;
    const int32_t target = 1 << std::min(p, 15);
    for (int32_t i = 0; i < n; ++i) {
        const float x = finiteOr0(left[i]);
        ++s.samplesCounted;
        if (x > 1e-8f && s.lastLeft < 0.f)
            ++s.crossings;
        s.lastLeft = x;
        if (s.crossings >= target) {
            KT_RTLog::post("frequency %.2f",
                double(sampleRate) * double(s.crossings) / double(s.samplesCounted));
            s.crossings = 0;
            s.samplesCounted = 0;
        }
        // A signal without crossings would otherwise run the counter past its range.
        if (s.samplesCounted >= 0x40000000) {
            s.crossings = 0;
            s.samplesCounted = 0;
        }
    }
}

/** The trigger while a sweep is complete; true when a new sweep begins. */
bool trigger(VoiceState& s, float v, float l1, float l2)
{
    const float previous = s.lastValue;
    if (s.armed == 0) {
        if (v <= l1 && previous > l1)
            s.armed = 1;
        return false;
    }
    if (previous < l2 && v >= l2) {
        s.armed = 0;
        return previous <= 0.f;
    }
    return false;
}

} // namespace

namespace KT_OscilloscopeRender {

uint8_t toDisplayByte(float value)
{
    if (std::isnan(value))
        return KT_Oscilloscope::kZeroByte;
    const float v = std::clamp(value, -1.f, 1.f);
    return uint8_t(std::lround((v + 1.f) * 127.f));
}

void scopeCallback(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    if (firstSubBlock == nullptr || numSubBlocks == nullptr || frame == nullptr || io == nullptr)
        return;
    const int32_t first = *firstSubBlock;
    const int32_t count = *numSubBlocks;
    auto* scope = static_cast<KT_Oscilloscope*>(frame->module);
    const auto* block = static_cast<const Block*>(frame->myParams);
    auto* state = static_cast<VoiceState*>(frame->myData);
    if (first < 0 || count < 1 || first + count > 4 || scope == nullptr || block == nullptr
        || state == nullptr)
        return;
    VoiceState& s = *state;
    const Block& b = *block;

    // 1. Inputs.
    const float* left = nullptr;
    const float* right = nullptr;
    if (io->mAudioRows != nullptr) {
        left = io->mAudioRows + 64 * frame->inputBus + 16 * first;
        right = io->mAudioRows + 64 * (frame->inputBus + 1) + 16 * first;
    }
    const float* modRow = nullptr;
    int32_t n = 16 * count;
    if (b.input == KT_Oscilloscope::kInputModSource) {
        if (io->mModRows == nullptr || b.modSource < 0 || b.modSource >= io->mNumModBuffers)
            return;
        modRow = io->mModRows + 16 * b.modSource + 4 * first;
        n = 4 * count;
    } else if (left == nullptr) {
        return;
    }

    // 2. Gain, column width and trigger levels.
    const float scale = std::clamp(finiteOr0(b.scale), -30.f, 30.f);
    const float gain = float(std::exp2(double(scale)));
    const int32_t width = columnWidth(b, *io);
    const float l1 = finiteOr0(b.crossing1) * 0.01f;
    const float l2 = finiteOr0(b.crossing2) * 0.01f;
    const bool buffered = b.mode == KT_Oscilloscope::kBuffered;

    // 3. A clear request empties both buffers and restarts the sweep.
    if (s.clearRequest != 0) {
        std::memset(s.bufferA, KT_Oscilloscope::kZeroByte, sizeof(s.bufferA));
        std::memset(s.bufferB, KT_Oscilloscope::kZeroByte, sizeof(s.bufferB));
        s.clearRequest = 0;
        restartSweepState(s);
        scope->publishTrace(s.bufferA);
    }

    // 4. Pitch measurement on the first channel.
    if (left != nullptr)
        measurePitch(s, left, 16 * count, b.pitchCrossings, io->mSampleRate);

    // 5. Trigger and columns.
    bool wroteColumn = false;
    for (int32_t i = 0; i < n; ++i) {
        float v;
        if (modRow != nullptr)
            v = modRow[i];
        else if (b.input == KT_Oscilloscope::kInputFirst)
            v = left[i];
        else if (b.input == KT_Oscilloscope::kInputSecond)
            v = right[i];
        else
            v = (left[i] + right[i]) * 0.5f;
        v = finiteOr0(v);

        if (s.columns >= kColumns) {
            if (trigger(s, v, l1, l2)) {
                s.columns = 0;
                s.selector ^= 1;
            }
            s.lastValue = v;
            if (s.columns >= kColumns)
                continue;
        }
        s.lastValue = v;

        const float x = std::clamp(v * gain, -kValueBound, kValueBound);
        s.sum += x;
        s.columnMax = std::max(s.columnMax, x);
        s.columnMin = std::min(s.columnMin, x);
        if (++s.samplesInColumn < width)
            continue;

        uint8_t* target = (buffered && s.selector != 0) ? s.bufferB : s.bufferA;
        const int32_t column = std::clamp(s.columns, 0, kColumns - 1);
        target[column] = toDisplayByte(s.sum / float(s.samplesInColumn));
        target[kColumns + column] = toDisplayByte(s.columnMax);
        target[2 * kColumns + column] = toDisplayByte(s.columnMin);
        ++s.columns;
        s.sum = 0.f;
        s.columnMax = -1.f;
        s.columnMin = 1.f;
        s.samplesInColumn = 0;
        if (!buffered) {
            wroteColumn = true;
            scope->flagNewData();
        } else if (s.columns >= kColumns) {
            scope->publishTrace(target);
            scope->flagNewData();
        }
    }
    if (wroteColumn)
        scope->publishTrace(s.bufferA);
}

} // namespace KT_OscilloscopeRender
