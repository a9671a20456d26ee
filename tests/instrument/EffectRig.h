#pragma once
// One stereo effect of the effect slots, set up as engage does (memory, set-up, reset), with a
// render record whose rows 0 and 1 carry the input and rows 2 and 3 the output, and helpers to
// run a whole signal through it call by call and to measure the result.

#include "KantilFrame/Math/KT_Polyphase.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "tests/framework/CircuitFixture.h"
#include "tests/framework/FrameworkTestModules.h"
#include "support/RecordRate.h"

#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace EffectTest {

/** A stereo signal, one vector per channel. */
struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
    explicit Stereo(size_t frames = 0)
        : left(frames, 0.f)
        , right(frames, 0.f)
    {
    }
    size_t size() const { return left.size(); }
};

template <class Effect> struct EffectRig {
    template <class... Args>
    explicit EffectRig(double sampleRate, const char* name, Args... args)
        : module(std::make_unique<Effect>(&audioMan, name, args...))
        , rows(64 * 4, 0.f)
    {
        ZarnTest::setRecordRate(io, sampleRate);
        io.mTempo = 120.0;
        io.mAudioRows = rows.data();
        io.mNumBuses = 4;
        memory = std::make_unique<CircuitTest::Memory>(module.get(), &io);
        for (int32_t i = 0; i < module->getNumParameters(false); ++i)
            set(i, module->getParameterInfo(i)->defaultValue);
        module->reset();
        frame.myData = module->getChannelMemory(0);
        frame.myParams = module->getSharedMemory();
        frame.module = module.get();
        frame.inputBus = 0;
        frame.outputBus = 2;
        frame.built = 1;
        frame.frameFlags = KT_FRAME_Active | KT_FRAME_Built;
        refresh();
    }

    /** Stores a value as the parameter manager does; a render change takes `refresh`. */
    void set(int32_t index, float value)
    {
        void* slot = module->getParameterPointer(index);
        BOOST_REQUIRE(slot != nullptr);
        if (module->getParameterInfo(index)->type == KT_PARAM_DISCRETE)
            *static_cast<int32_t*>(slot) = int32_t(std::floor(value + 0.5f));
        else
            *static_cast<float*>(slot) = value;
    }
    /** Asks for the render of the current settings, as a circuit does on message 14. */
    void refresh() { frame.callback = module->getProcessCallback(&io); }

    /** One call of count sub-blocks from first over rows 0/1 into rows 2/3. */
    void call(int32_t first, int32_t count)
    {
        int32_t f = first;
        int32_t c = count;
        frame.callback(&f, &c, &frame, &io);
    }

    /** Runs the signal through in calls of `subBlocks` sub-blocks (the rest silent). */
    Stereo run(const Stereo& in, int32_t subBlocks = 4)
    {
        const size_t span = size_t(16 * subBlocks);
        Stereo out(in.size());
        for (size_t at = 0; at < in.size(); at += span) {
            const size_t n = std::min(span, in.size() - at);
            std::fill(rows.begin(), rows.end(), 0.f);
            std::copy_n(in.left.begin() + long(at), n, rows.begin());
            std::copy_n(in.right.begin() + long(at), n, rows.begin() + 64);
            call(0, subBlocks);
            std::copy_n(rows.begin() + 128, n, out.left.begin() + long(at));
            std::copy_n(rows.begin() + 192, n, out.right.begin() + long(at));
        }
        return out;
    }

    ZarnTest::TestAudioMan audioMan;
    std::unique_ptr<Effect> module;
    KT_RenderIO io {};
    std::vector<float> rows;
    std::unique_ptr<CircuitTest::Memory> memory;
    KT_ProcessFrame frame {};
};

/** A deterministic noise signal in [-amplitude, amplitude]. */
inline Stereo noise(size_t frames, float amplitude, uint32_t seed = 12345)
{
    Stereo s(frames);
    uint32_t x = seed;
    auto next = [&] {
        x = x * 1664525u + 1013904223u;
        return (float(x >> 8) / 16777216.f * 2.f - 1.f) * amplitude;
    };
    for (size_t i = 0; i < frames; ++i) {
        s.left[i] = next();
        s.right[i] = next();
    }
    return s;
}

inline Stereo sine(size_t frames, double hz, double sampleRate, float amplitude)
{
    Stereo s(frames);
    for (size_t i = 0; i < frames; ++i) {
        const float v = amplitude * float(std::sin(2.0 * M_PI * hz * double(i) / sampleRate));
        s.left[i] = v;
        s.right[i] = v;
    }
    return s;
}

/**
 * The signal through a fresh 1:factor interpolator and factor:1 decimator (flag 0, as the
 * effects use them) in calls of 64 frames, each oversampled value passed through fn(value,
 * channel) on the way.
 */
template <class Fn> Stereo roundTrip(const Stereo& in, int32_t factor, Fn fn)
{
    KT_PolyphaseState up[2];
    KT_PolyphaseState down[2];
    for (auto* s : { &up[0], &up[1], &down[0], &down[1] })
        s->clear();
    alignas(16) float buffer[2 * 256];
    Stereo out(in.size());
    for (size_t at = 0; at < in.size(); at += 64) {
        float l[64] {};
        float r[64] {};
        const size_t n = std::min<size_t>(64, in.size() - at);
        std::copy_n(in.left.begin() + long(at), n, l);
        std::copy_n(in.right.begin() + long(at), n, r);
        if (factor == 4)
            KT_Polyphase::upsample4x(buffer, l, r, 64, &up[0], &up[1], false);
        else
            KT_Polyphase::upsample2x(buffer, l, r, 64, &up[0], false);
        for (int32_t i = 0; i < 64 * factor; ++i) {
            buffer[2 * i] = fn(buffer[2 * i], 0);
            buffer[2 * i + 1] = fn(buffer[2 * i + 1], 1);
        }
        float ol[64];
        float orr[64];
        if (factor == 4)
            KT_Polyphase::downsample4x(ol, orr, buffer, 64, &down[0], &down[1], false);
        else
            KT_Polyphase::downsample2x(ol, orr, buffer, 64, &down[0], false);
        std::copy_n(ol, n, out.left.begin() + long(at));
        std::copy_n(orr, n, out.right.begin() + long(at));
    }
    return out;
}

/** Largest absolute difference between two signals (both channels). */
inline float maxDifference(const Stereo& a, const Stereo& b)
{
    float m = 0.f;
    for (size_t i = 0; i < a.size(); ++i) {
        m = std::max(m, std::fabs(a.left[i] - b.left[i]));
        m = std::max(m, std::fabs(a.right[i] - b.right[i]));
    }
    return m;
}

inline float peak(const std::vector<float>& v, size_t begin = 0, size_t end = SIZE_MAX)
{
    float m = 0.f;
    for (size_t i = begin; i < std::min(end, v.size()); ++i)
        m = std::max(m, std::fabs(v[i]));
    return m;
}

/** Index of the largest magnitude in [begin, end). */
inline size_t peakIndex(const std::vector<float>& v, size_t begin, size_t end)
{
    size_t best = begin;
    for (size_t i = begin; i < std::min(end, v.size()); ++i) {
        if (std::fabs(v[i]) > std::fabs(v[best]))
            best = i;
    }
    return best;
}

inline bool allFinite(const Stereo& s)
{
    for (size_t i = 0; i < s.size(); ++i) {
        if (!std::isfinite(s.left[i]) || !std::isfinite(s.right[i]))
            return false;
    }
    return true;
}

} // namespace EffectTest
