// Every low-pass render in the render table (whatever families are linked in) under zero,
// extreme (+-1e5) and random input, at calm and extreme settings: its output stays finite and
// bounded, its voice never needs the non-finite guard, and the render allocates nothing. With
// the post-VCA feedback at full amount the output stays finite. A saw through every render comes
// out finite and not silent.

#include <boost/test/unit_test.hpp>

#include "tests/support/AllocationProbe.h"
#include "LPFFrameRig.h"

#include "KantilFrame/Math/KT_Random.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPF.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFSelection.h"

#include <cmath>
#include <string>
#include <vector>

using ZarnTest::LPFFrameRig;

namespace {

struct InstalledMember {
    std::string name;
    KT_ProcessCallback render;
    int32_t model;
};

/** Every installed member of the table. */
std::vector<InstalledMember> installedMembers()
{
    const KT_ZarnLPFRenderTable& t = KT_ZarnLPFRenderTable::get();
    std::vector<InstalledMember> members;
    auto add = [&](const std::string& name, KT_ProcessCallback render, int32_t model) {
        if (render != nullptr)
            members.push_back({ name, render, model });
    };
    for (int m = 0; m < 2; ++m)
        for (int q = 0; q < 4; ++q)
            for (int tu = 0; tu < 2; ++tu) {
                const std::string k = std::to_string(m) + "/" + std::to_string(q) + "/"
                    + std::to_string(tu);
                add("ladder " + k, t.ladder[m][q][tu], 0);
                add("cascade clean " + k, t.cascade[m][0][q][tu], 1);
                add("cascade rough " + k, t.cascade[m][1][q][tu], 1);
                add("bite " + k, t.bite[m][q][tu], 3);
                add("fenwie " + k, t.fenwie[m][q][tu], 4);
            }
    for (int s = 0; s < 4; ++s)
        for (int q = 0; q < 4; ++q)
            for (int tu = 0; tu < 2; ++tu)
                add("multimode " + std::to_string(s) + "/" + std::to_string(q) + "/"
                        + std::to_string(tu),
                    t.multimode[s][q][tu], 2);
    for (int r = 0; r < 2; ++r)
        for (int q = 0; q < 4; ++q)
            add("model 11 " + std::to_string(r) + "/" + std::to_string(q), t.model11[r][q], 11);
    for (int i = 0; i < 6; ++i)
        add("internal " + std::to_string(i + 5), t.internal[i], i + 5);
    return members;
}

enum class Input { Zero, Extreme, Random };
enum class StressSetting { Extreme, Calm, Feedback };

} // namespace

BOOST_AUTO_TEST_SUITE(ZarnLPFRobustness)

BOOST_AUTO_TEST_CASE(EveryRenderStaysFiniteBoundedAndAllocationFree)
{
    const std::vector<InstalledMember> members = installedMembers();
    BOOST_TEST_MESSAGE(members.size() << " low-pass renders installed");
    BOOST_REQUIRE(!members.empty());
    constexpr int32_t kBlocks = 40;
    for (const InstalledMember& member : members) {
        for (const StressSetting setting :
            { StressSetting::Extreme, StressSetting::Calm, StressSetting::Feedback }) {
            for (const Input input : { Input::Zero, Input::Extreme, Input::Random }) {
                BOOST_TEST_CONTEXT(member.name << ", setting " << int(setting) << ", input "
                                               << int(input))
                {
                    LPFFrameRig rig;
                    KT_ZarnLPFParams& p = rig.params();
                    p.Model = member.model;
                    p.InTune = 1;
                    if (setting == StressSetting::Calm) {
                        p.Freq = 30.0f;
                    } else {
                        p.Freq = 150.0f;
                        p.Res = 100.0f;
                        p.InGain = 24.0f;
                        p.FFM = 24.0f;
                        p.KeyScl = 100.0f;
                        p.KeySrc = 2;
                        rig.setRow(2, 1.0f);
                    }
                    if (setting == StressSetting::Feedback) {
                        // The post-VCA loop at full amount: for the unclipped models a gain
                        // above 1 by design; the voice must still never put out a non-finite
                        // value (the guard silences and clears it).
                        rig.rig.settings.oscModel = 0;
                        p.Fback = 100.0f;
                    }
                    KT_RandomSequence random;
                    float peak = 0.0f;
                    bool finite = true;
                    bool guarded = false;
                    const int64_t allocations = ZarnTest::allocationsDuring([&] {
                        for (int32_t b = 0; b < kBlocks; ++b) {
                            float* left = rig.row(LPFFrameRig::kInputBus);
                            float* right = rig.row(LPFFrameRig::kInputBus + 1);
                            for (int32_t i = 0; i < 64; ++i) {
                                float v = 0.0f;
                                if (input == Input::Extreme)
                                    v = ((b * 64 + i) / 32) % 2 ? 1e5f : -1e5f;
                                else if (input == Input::Random)
                                    v = 2.0f * random.drawUnit() - 1.0f;
                                left[i] = v;
                                right[i] = v;
                            }
                            std::fill(rig.row(0), rig.row(0) + 128, 0.0f);
                            rig.call(member.render);
                            guarded = guarded || rig.voice().mNeedsClear != 0;
                            for (int32_t i = 0; i < 128; ++i) {
                                const float y = rig.row(LPFFrameRig::kOutputBus)[i];
                                finite = finite && std::isfinite(y);
                                peak = std::max(peak, std::fabs(y));
                            }
                        }
                    });
                    BOOST_TEST(finite);
                    if (setting != StressSetting::Feedback) {
                        BOOST_TEST(!guarded);
                        // Linear resonant models scale their input; bounded means no runaway.
                        BOOST_TEST(peak < 1e3f * (input == Input::Extreme ? 1e5f : 1.0f));
                    }
                    BOOST_TEST(allocations == 0);
                }
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(ASawThroughEveryRenderIsFiniteAndNotSilent)
{
    for (const InstalledMember& member : installedMembers()) {
        BOOST_TEST_CONTEXT(member.name)
        {
            LPFFrameRig rig;
            KT_ZarnLPFParams& p = rig.params();
            p.Model = member.model;
            p.InTune = 1;
            p.Freq = 110.0f;
            p.Res = 30.0f;
            // A 220 Hz saw of amplitude 0.5 for half a second; the level of its second half.
            const auto saw = [](int32_t i) { return float(((i % 200) - 100) * 0.005); };
            const std::vector<float> out = rig.run(member.render, 22050, saw, saw);
            bool finite = true;
            double energy = 0.0;
            for (size_t i = 0; i < out.size(); ++i) {
                finite = finite && std::isfinite(out[i]);
                if (i >= out.size() / 2)
                    energy += double(out[i]) * double(out[i]);
            }
            BOOST_TEST(finite);
            BOOST_TEST(std::sqrt(energy / double(out.size() / 2)) > 1e-3);
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
