// The idle tail of the whole instrument through its render entry: after a note has been played
// and released into silence, every effect (both slots), the resamplers and the output mix keep
// decaying. None of them may compute on subnormal floats: no audio row the modules write, no
// host output and no float of an effect's state or delay lines may become subnormal.

#include "KantilFrame/AudioMan/KT_InstanceRecs.h"
#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/Base/KT_TimerService.h"
#include "KantilFrame/Math/KT_Polyphase.h"
#include "KantilFrame/Objects/KT_ModuleRecords.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "Projects/Zarn/Effects/Zarn_Chorus.h"
#include "Projects/Zarn/Effects/Zarn_Delay.h"
#include "Projects/Zarn/Effects/Zarn_Phaser.h"
#include "Projects/Zarn/Effects/Zarn_Plate.h"
#include "Projects/Zarn/Zarn_AudioMan.h"
#include "tests/instrument/EngagedZarn.h"
#include "support/RecordRate.h"
#include "tests/support/TestNumbers.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <bit>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace {

using TestNumbers::kBlock;
using TestNumbers::kRate;

/** Exponent field 0, fraction not: a subnormal float. */
bool isSubnormal(float x)
{
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    return (bits & 0x7f800000u) == 0 && (bits & 0x007fffffu) != 0;
}

/** Subnormal floats found, and where the first one was. */
struct Findings {
    int64_t count = 0;
    std::string first;

    void scan(const char* what, const float* values, size_t n)
    {
        for (size_t i = 0; i < n; ++i) {
            if (!isSubnormal(values[i]))
                continue;
            if (count++ == 0)
                first = std::string(what) + " [" + std::to_string(i) + "]";
        }
    }
    void scan(const char* what, const KT_PolyphaseState& s)
    {
        scan(what, &s.vectors[0][0], sizeof(s.vectors) / sizeof(float));
    }
    void scan(const char* what, const KT_SampleDelay* line)
    {
        BOOST_REQUIRE(line != nullptr);
        scan(what, line->buffer, size_t(line->max));
    }
    void scan(const char* what, const KT_Biquad& f)
    {
        scan(what, f.state, 4);
        scan(what, f.delta, KT_Biquad::kNumCoefficients);
        scan(what, f.coefficient, KT_Biquad::kNumCoefficients);
    }
};

/** Every float of a module's state and lines that the render computes. */
void scanEffect(Findings& f, KT_AudioObject* module)
{
    if (auto* chorus = dynamic_cast<Zarn_Chorus*>(module)) {
        const Zarn_Chorus::State& s = chorus->state();
        f.scan("chorus buffer", s.buffer, std::size(s.buffer));
        for (int32_t k = 0; k < 2; ++k) {
            f.scan("chorus up", s.up[k]);
            f.scan("chorus down", s.down[k]);
            f.scan("chorus line", chorus->line(k));
        }
        f.scan("chorus wet filter", s.wetFilter);
        f.scan("chorus last wet", s.lastWet, 2);
    } else if (auto* phaser = dynamic_cast<Zarn_Phaser*>(module)) {
        const Zarn_Phaser::State& s = phaser->state();
        f.scan("phaser buffer", s.buffer, std::size(s.buffer));
        for (int32_t k = 0; k < 2; ++k) {
            f.scan("phaser up", s.up[k]);
            f.scan("phaser down", s.down[k]);
            f.scan("phaser line", phaser->line(k));
            f.scan("phaser stages", &s.stages[k][0].previousInput, 8);
        }
        f.scan("phaser high-pass in", s.hpInput, 2);
        f.scan("phaser high-pass out", s.hpOutput, 2);
        f.scan("phaser feedback", s.feedback, 2);
        f.scan("phaser wet filter", s.wetFilter);
    } else if (auto* delay = dynamic_cast<Zarn_Delay*>(module)) {
        const Zarn_Delay::State& s = delay->state();
        f.scan("delay buffer", s.buffer, std::size(s.buffer));
        f.scan("delay up", s.up);
        f.scan("delay down", s.down);
        f.scan("delay line", delay->line(0));
        const float filters[3] = { s.lowPass, s.highPassInput, s.highPassOutput };
        f.scan("delay feedback filters", filters, 3);
    } else if (auto* plate = dynamic_cast<Zarn_Plate*>(module)) {
        BOOST_REQUIRE(plate->linesCreated());
        f.scan("plate pre-delay", &plate->preDelay());
        for (int32_t k = 0; k < Zarn_Plate::kNumLines; ++k)
            f.scan("plate line", &plate->line(k));
        for (int32_t side = 0; side < 2; ++side) {
            const Zarn_Plate::ModulatedLine& line = plate->modulatedLine(side);
            f.scan("plate modulated line", line.memory, size_t(line.mask) + 1);
            const float memories[8] = { line.x1, line.y1, line.newX1, line.newY1, line.dcIn,
                line.dcOut, line.gain, line.level };
            f.scan("plate modulated line state", memories, 8);
            f.scan("plate resampler", plate->resamplerState(side));
        }
        const float memories[3]
            = { plate->bandwidthMemory(), plate->dampMemory(0), plate->dampMemory(1) };
        f.scan("plate filter memories", memories, 3);
    } else {
        BOOST_FAIL("not an effect of the slots");
    }
}

struct TailCase {
    const char* name;
    float module; ///< the slots' "Module" value
    const char* typeParameter; ///< nullptr: the effect has no type
    float type;
};
std::ostream& operator<<(std::ostream& out, const TailCase& c)
{
    return out << c.name;
}

const TailCase kCases[] = {
    { "chorus classic", 0.f, "Type", 0.f },
    { "chorus ensemble", 0.f, "Type", 2.f },
    { "phaser stoned", 1.f, "Type", 0.f },
    { "phaser flanged", 1.f, "Type", 1.f },
    { "plate", 2.f, nullptr, 0.f },
    { "delay", 3.f, nullptr, 0.f },
};

/** The instrument as a host runs it, both effect slots on. */
struct TailRig {
    TailRig()
    {
        KT_TimerService::get().setBackgroundThreadAllowed(false);
        KT_InstanceRecs::releaseUnusedForTesting();
        zarn = std::make_unique<ZarnTest::RateZarn>();
        zarn->engage();
        io = zarn->getIORecord();
        io->mTempo = 120.0;
        zarn->setSampleRate(kRate);
        for (const char* active : { "#FX1", "#FX2" })
            set("main", active, 1.f);
    }
    ~TailRig()
    {
        zarn.reset();
        KT_InstanceRecs::releaseUnusedForTesting();
    }
    void set(const char* module, const char* parameter, float value)
    {
        const int32_t index = zarn->parameterAccess().findParameterID(module, parameter);
        BOOST_REQUIRE_MESSAGE(index >= 0, std::string("missing ") + module + " " + parameter);
        zarn->setParameterValue(index, value, false);
    }
    void midi(uint8_t status, uint8_t key, uint8_t velocity)
    {
        const uint8_t bytes[3] = { status, key, velocity };
        zarn->putMidiEvent(bytes, 0);
    }
    /** One host block through the render entry. */
    void block()
    {
        io->mBlockLength = kBlock;
        io->mOutputs[0] = left.data();
        io->mOutputs[1] = right.data();
        zarn->render();
    }

    std::unique_ptr<ZarnTest::RateZarn> zarn;
    KT_RenderIO* io = nullptr;
    std::vector<float> left = std::vector<float>(kBlock, 0.f);
    std::vector<float> right = std::vector<float>(kBlock, 0.f);
};

} // namespace

BOOST_AUTO_TEST_SUITE(EffectTails)

BOOST_DATA_TEST_CASE(an_idle_tail_computes_on_no_subnormal_float, bdata::make(kCases), c)
{
    TailRig rig;
    const char* const names[4][2] = { { "Chrs1", "Chrs2" }, { "Phase1", "Phase2" },
        { "Plate1", "Plate2" }, { "Delay1", "Delay2" } };
    std::vector<KT_AudioObject*> effects;
    for (int32_t slot = 0; slot < 2; ++slot) {
        rig.set(slot == 0 ? "FX1" : "FX2", "Module", c.module);
        const char* name = names[int32_t(c.module)][slot];
        if (c.typeParameter != nullptr)
            rig.set(name, c.typeParameter, c.type);
        effects.push_back(rig.zarn->findModule(name));
        BOOST_REQUIRE(effects.back() != nullptr);
    }

    // A short note, then silence: the voice ends and only the tails go on.
    float heard = 0.f;
    auto listen = [&] {
        for (int32_t j = 0; j < kBlock; ++j)
            heard = std::max(
                { heard, std::fabs(rig.left[size_t(j)]), std::fabs(rig.right[size_t(j)]) });
    };
    rig.midi(0x90, 57, 110);
    for (int32_t b = 0; b < int32_t(0.2 * kRate) / kBlock; ++b) {
        rig.block();
        listen();
    }
    rig.midi(0x80, 57, 0);
    Findings found;
    const int32_t rows = rig.io->mNumBuses + 2;
    BOOST_REQUIRE(rows >= 4);
    const int32_t tailBlocks = int32_t(2.5 * kRate) / kBlock;
    for (int32_t b = 0; b < tailBlocks; ++b) {
        rig.block();
        listen();
        found.scan("host output", rig.left.data(), size_t(kBlock));
        found.scan("host output", rig.right.data(), size_t(kBlock));
        found.scan("audio rows", rig.io->mAudioRows, size_t(64 * rows));
        if (b % 32 == 31 || b == tailBlocks - 1) {
            for (KT_AudioObject* effect : effects)
                scanEffect(found, effect);
        }
    }
    BOOST_TEST(heard > 1e-3f); // the note did reach the effects
    BOOST_TEST(found.count == 0, found.count << " subnormal floats, the first in " << found.first);
}

BOOST_AUTO_TEST_SUITE_END()
