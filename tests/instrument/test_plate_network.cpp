// The plate reverb's network, sample by sample, against a plain model of the reverberator built
// here from its description: delay lines as histories, the four input diffusers, the two tank
// branches fed crosswise from each other's end delays, the modulated allpasses with their
// crossfaded interpolated reads, DC blockers and level limiters, and the fourteen output taps with
// their signs. Only the resampler around the network is shared with the product: both sides go
// to twice the rate and back through it, so what is compared is the network itself.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Math/KT_Polyphase.h"
#include "Projects/Zarn/Effects/Zarn_Plate.h"
#include "tests/framework/StereoEffectRig.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace {

/** Everything a line has been given, newest last; before anything was written it reads 0. */
class History {
public:
    static constexpr size_t kCapacity = size_t(1) << 16;

    void push(float x)
    {
        mData[mWritten % kCapacity] = x;
        ++mWritten;
    }
    /** The sample written k samples before the one about to be written (1 <= k < capacity). */
    float before(size_t k) const { return k <= mWritten ? mData[(mWritten - k) % kCapacity] : 0.f; }
    /** The sample written k samples before the newest one. */
    float ago(size_t k) const { return before(k + 1); }

private:
    std::vector<float> mData = std::vector<float>(kCapacity, 0.f);
    size_t mWritten = 0;
};

/** A plain delay line: a read before the write returns the input of length + 1 samples ago. */
struct Line {
    History history;
    size_t length = 0;
    float read() const { return history.before(length + 1); }
    void write(float x) { history.push(x); }
};

/** First-order allpass interpolator y = a (x - y1) + x1. */
struct Interpolator {
    size_t distance = 1; ///< the read is this many samples behind the write
    float a = 0.f;
    float x1 = 0.f;
    float y1 = 0.f;
    float step(float x)
    {
        const float y = a * (x - y1) + x1;
        x1 = x;
        y1 = y;
        return y;
    }
    /** The next read: the read moves on with the write, so its distance stays. */
    float next(const History& h) { return step(h.before(distance)); }
};

/** A tank branch's modulated allpass line. */
struct ModulatedLine {
    History history;
    Interpolator current;
    Interpolator next;
    bool moving = false;
    float lastDelay = -1.f;
    float dcIn = 0.f;
    float dcOut = 0.f;
    float gain = 1.f;
    float level = 1.f;
    float target = 1.f;
    float energy = 0.f;
};

struct PlateSettings {
    float pre, diff, damp, decay, size, dry, wet;
};

/** The reverberator as described, at twice the rate, one call of 32n samples at a time. */
class PlateModel {
public:
    PlateModel(const PlateSettings& p, double rate)
        : p(p)
        , sr(rate)
    {
    }

    /** One call: the oversampled interleaved pairs of `work`, replaced by the output pairs. */
    void call(float* work, int32_t n)
    {
        const float N = float(n);
        phase += 0.5 * double(n) / sr;
        if (phase > 1.0)
            phase -= 1.0;
        const float t = float(2.0 * phase >= 1.0 ? 2.0 - 2.0 * phase : 2.0 * phase);

        // Size x 0.02 is a float product, as the parameter is a float.
        const double s = double(p.size * 0.02f) * sr / 29761.0;
        const double diffLengths[4] = { 142, 107, 379, 277 };
        for (int32_t k = 0; k < 4; ++k)
            diffusers[k].length = size_t(diffLengths[k] * s);
        tank[0].length = size_t(4453 * s);
        tank[1].length = size_t(4217 * s);
        decayAllpass[0].length = size_t(1800 * s);
        decayAllpass[1].length = size_t(2656 * s);
        end[0].length = size_t(3720 * s);
        end[1].length = size_t(3163 * s);
        preDelay.length = size_t(p.pre * 0.001 * 2.0 * sr);
        const double tapOffsets[14]
            = { 266, 2974, 1913, 1996, 1990, 187, 1066, 353, 3627, 1228, 2673, 2111, 335, 121 };
        size_t tap[14];
        for (int32_t k = 0; k < 14; ++k)
            tap[k] = size_t(tapOffsets[k] * s);
        // Every line and tap of the cases fits the histories.
        BOOST_REQUIRE(tank[0].length + 2 < History::kCapacity);
        BOOST_REQUIRE(preDelay.length + 2 < History::kCapacity);

        const double modulatedBase[2] = { std::floor(672 * s), std::floor(908 * s) };
        for (int32_t side = 0; side < 2; ++side) {
            const float samples = float(modulatedBase[side]) + t * float(16 * s);
            const float ms = float(samples * 1000.0 / sr);
            const float delay = std::clamp(float(std::max(ms / 1000.0, 0.0001) * sr), 2.f, 65533.f);
            BOOST_REQUIRE(delay + 16.f < float(History::kCapacity));
            prepare(modulated[side], delay, first);
            ModulatedLine& line = modulated[side];
            line.target = line.level > 1.f ? 1.f / line.level : 1.f;
            line.energy = 0.f;
        }
        first = false;

        const float g1 = 0.625f * p.diff * 0.01f;
        const float g2 = 0.707f * p.diff * 0.01f;
        const float c = 0.6f * p.diff * 0.01f;
        const float b = 1.f - 0.00998f * p.damp;
        const float d = 0.00999f * p.damp;
        const float k = p.decay * 0.01f;
        const float pole = float(1.0 - 126.0 / sr);
        const float gains[4] = { g1, g1, g2, g2 };

        float m = 0.f;
        for (int32_t i = 0; i < n; ++i) {
            const float xL = work[2 * i];
            const float xR = work[2 * i + 1];

            const float pre = preDelay.read();
            preDelay.write(0.5f * (xL + xR));
            bandwidth = (1.f - b) * bandwidth + b * pre;
            float y = bandwidth;
            for (int32_t j = 0; j < 4; ++j) {
                const float z = diffusers[j].read();
                const float w = y - gains[j] * z;
                diffusers[j].write(w);
                y = z + gains[j] * w;
            }

            // The figure eight: the left branch hears the right end delay and vice versa.
            const float eL = end[1].read();
            const float eR = end[0].read();
            const float branchIn[2] = { k * eL + y, y + k * eR };
            float v[2];
            for (int32_t side = 0; side < 2; ++side) {
                ModulatedLine& line = modulated[side];
                float z = line.current.next(line.history);
                if (line.moving) {
                    const float zNew = line.next.next(line.history);
                    z = z + (zNew - z) * m;
                }
                const float w = branchIn[side] + c * z;
                const float q = pole * line.dcOut + (w - line.dcIn);
                line.dcIn = w;
                line.dcOut = q;
                line.history.push(q * (line.gain + (line.target - line.gain) * (m + 1.f / N)));
                line.energy += q * q;
                v[side] = tank[side].read();
                tank[side].write(z - c * w);
            }
            for (int32_t side = 0; side < 2; ++side) {
                damping[side] = (1.f - d) * v[side] + d * damping[side];
                const float z = decayAllpass[side].read();
                const float w = k * damping[side] - g2 * z;
                decayAllpass[side].write(w);
                end[side].write(g2 * w + z);
            }

            const float left = tank[1].history.ago(tap[0]) + tank[1].history.ago(tap[1])
                - decayAllpass[1].history.ago(tap[2]) + end[1].history.ago(tap[3])
                - tank[0].history.ago(tap[4]) - decayAllpass[0].history.ago(tap[5])
                - end[0].history.ago(tap[6]);
            const float right = tank[0].history.ago(tap[7]) + tank[0].history.ago(tap[8])
                - decayAllpass[0].history.ago(tap[9]) + end[0].history.ago(tap[10])
                - tank[1].history.ago(tap[11]) - decayAllpass[1].history.ago(tap[12])
                - end[1].history.ago(tap[13]);
            work[2 * i] = p.wet * 0.006f * left + p.dry * 0.01f * xL;
            work[2 * i + 1] = p.wet * 0.006f * right + p.dry * 0.01f * xR;
            m += 1.f / N;
        }

        for (ModulatedLine& line : modulated) {
            if (line.moving)
                line.current = line.next;
            line.moving = false;
            line.gain = line.target;
            const float rms = std::sqrt(line.energy / N);
            line.level = (line.level + (rms - line.level) * 0.01f) * 0.999f;
        }
    }

private:
    /** A new read when the delay changed: r whole samples behind the write, fraction f. */
    static void prepare(ModulatedLine& line, float delay, bool clear)
    {
        if (delay == line.lastDelay && !clear)
            return;
        line.lastDelay = delay;
        const double shifted = double(delay) - 0.3;
        const double r = std::floor(shifted) - 1.0;
        const float f = float(shifted - r - 0.7);
        Interpolator read;
        read.distance = size_t(r);
        read.a = (1.f - f) / (1.f + f);
        if (clear) {
            // From silence: nothing to fade from.
            line.current = read;
            return;
        }
        // Run in over the 8 samples before the new read position, oldest first.
        for (size_t j = 8; j >= 1; --j)
            read.step(line.history.before(read.distance + j));
        line.next = read;
        line.moving = true;
    }

    PlateSettings p;
    double sr;
    bool first = true;
    double phase = 0.0;
    float bandwidth = 0.f;
    float damping[2] = { 0.f, 0.f };
    Line preDelay;
    Line diffusers[4];
    Line tank[2]; ///< 4453 left, 4217 right
    Line decayAllpass[2]; ///< 1800 left, 2656 right
    Line end[2]; ///< 3720 left, 3163 right
    ModulatedLine modulated[2];
};

/** The model between a fresh interpolator and decimator, in calls of callFrames frames. */
void renderModel(const PlateSettings& p, double rate, const std::vector<float>& inL,
    const std::vector<float>& inR, int32_t callFrames, std::vector<float>& outL,
    std::vector<float>& outR)
{
    PlateModel model(p, rate);
    KT_PolyphaseState up, down;
    up.clear();
    down.clear();
    outL.assign(inL.size(), 0.f);
    outR.assign(inL.size(), 0.f);
    alignas(16) float work[2 * Zarn_Plate::kMaxOversampled];
    alignas(16) float blockL[64], blockR[64];
    for (size_t pos = 0; pos < inL.size(); pos += size_t(callFrames)) {
        const int32_t frames = int32_t(std::min(size_t(callFrames), inL.size() - pos));
        const int32_t whole = 16 * ((frames + 15) / 16);
        std::fill(blockL, blockL + 64, 0.f);
        std::fill(blockR, blockR + 64, 0.f);
        std::copy_n(inL.begin() + long(pos), frames, blockL);
        std::copy_n(inR.begin() + long(pos), frames, blockR);
        KT_Polyphase::upsample2x(work, blockL, blockR, whole, &up, true);
        model.call(work, 2 * whole);
        KT_Polyphase::downsample2x(blockL, blockR, work, whole, &down, true);
        std::copy_n(blockL, frames, outL.begin() + long(pos));
        std::copy_n(blockR, frames, outR.begin() + long(pos));
    }
}

struct NetworkCase {
    const char* name;
    double rate;
    PlateSettings settings;
    int32_t callFrames;
    /** 0: an impulse on the left; otherwise a 200 Hz burst of this amplitude for 0.25 s. */
    float burst;
};
std::ostream& operator<<(std::ostream& out, const NetworkCase& c)
{
    return out << c.name;
}

const NetworkCase kNetworkCases[] = {
    { "init patch at 44.1 kHz", 44100.0, { 0, 100, 80, 50, 150, 90, 40 }, 64, 0.f },
    { "long decay, pre-delay, wet only", 48000.0, { 12, 70, 30, 85, 100, 0, 100 }, 48, 0.f },
    { "no cross-feed at Decay 0", 96000.0, { 0, 100, 50, 0, 60, 0, 100 }, 32, 0.f },
    { "level limiter under a loud burst", 48000.0, { 0, 90, 20, 90, 120, 20, 100 }, 64, 40.f },
    { "single sub-block calls", 44100.0, { 5, 100, 0, 70, 200, 0, 100 }, 16, 0.f },
};

} // namespace

BOOST_AUTO_TEST_SUITE(PlateNetwork)

BOOST_DATA_TEST_CASE(the_network_matches_the_described_reverberator, bdata::make(kNetworkCases), c)
{
    const size_t frames = size_t(c.rate * 1.2);
    std::vector<float> inL(frames, 0.f), inR(frames, 0.f);
    if (c.burst > 0.f) {
        const std::vector<float> burst
            = StereoEffectTest::sine(size_t(c.rate * 0.25), 200.0, c.rate, c.burst);
        std::copy(burst.begin(), burst.end(), inL.begin());
        std::copy(burst.begin(), burst.end(), inR.begin());
    } else {
        inL[0] = 1.f;
    }

    StereoEffectTest::EffectRig<Zarn_Plate> rig(c.rate, "Plate1: Plate1");
    const float values[Zarn_Plate::kNumParameters] = { c.settings.pre, c.settings.diff,
        c.settings.damp, c.settings.decay, c.settings.size, c.settings.dry, c.settings.wet };
    for (int32_t i = 0; i < Zarn_Plate::kNumParameters; ++i)
        rig.set(i, values[i]);
    std::vector<float> outL, outR;
    rig.process(inL, inR, outL, outR, c.callFrames);

    std::vector<float> refL, refR;
    renderModel(c.settings, c.rate, inL, inR, c.callFrames, refL, refR);

    float peak = 0.f;
    float worst = 0.f;
    size_t worstAt = 0;
    for (size_t i = 0; i < frames; ++i) {
        peak = std::max({ peak, std::fabs(refL[i]), std::fabs(refR[i]) });
        const float e = std::max(std::fabs(outL[i] - refL[i]), std::fabs(outR[i] - refR[i]));
        if (e > worst) {
            worst = e;
            worstAt = i;
        }
    }
    BOOST_TEST_MESSAGE(
        c.name << ": peak " << peak << ", largest difference " << worst << " at frame " << worstAt);
    BOOST_REQUIRE(peak > 0.f);
    // Float rounding of the two descriptions only (-120 dB); a misrouted line or tap is heard.
    BOOST_TEST(worst <= 1e-6f * peak);
    if (c.burst > 0.f)
        BOOST_TEST(rig.module->modulatedLine(0).level > 1.f); // the limiter did act
}

BOOST_AUTO_TEST_SUITE_END()
