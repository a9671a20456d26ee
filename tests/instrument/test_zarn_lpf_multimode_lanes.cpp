// The Multimode section written once over the lane type: the four-lane step runs four sections
// that each come out bit for bit as the scalar step, over a table of states that reach the
// clipper's limits, both sides of the damping knee, NaN and infinity, side by side in one register;
// and both ways of closing the section's loop (the step with the previous output, the solver's
// four candidates) follow the section's formula written out here, each with its own knee
// arithmetic and low integrator, lane by lane and into the record a lane is committed to.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Math/KT_VF.h"
#include "ObjectLibrary/DSP/KT_SoftClip.h"
#include "ObjectLibrary/DSP/KT_SoftClipKnee.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFVoice.h"
#include "Projects/Zarn/LowPass/KT_ZarnMultimodeCore.h"
#include "tests/support/TestNumbers.h"

#include <array>
#include <cmath>
#include <ostream>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace MultimodeLanesTest {

using TestNumbers::kInf;
using TestNumbers::kNaN;
namespace M = KT_ZarnMultimode;

/** A section's memories, its coefficients g and c, and its input u at the first sample. */
struct SectionCase {
    const char* name;
    float band, low, output;
    float g, c;
    float u;
};
std::ostream& operator<<(std::ostream& os, const SectionCase& k)
{
    return os << k.name;
}

// Damping c: 2 at resonance 0, -0.01 at resonance 1. The drive into the cubic clipper is
// 2 a u - 0.78 y + 0.2 with a = 0.1 at resonance 0, so |u| = 40 drives it far past its limit
// 3.2825; the damping knee (0.22) sees 2 (c - 3) b + 0.22, so a band of -2 or 2 at c = 2 clips it
// above or below.
const std::vector<SectionCase> kCases = {
    { "rest (the knee input sits exactly on the knee)", 0.0f, 0.0f, 0.0f, 0.05f, 2.0f, 0.0f },
    { "small signal", 0.01f, -0.02f, 0.005f, 0.05f, 1.0f, 0.1f },
    { "resonance one", 0.3f, -0.2f, 0.4f, 0.1f, -0.01f, 0.5f },
    { "drive above the clipper's limit", 0.1f, 0.2f, 0.0f, 0.05f, 2.0f, 40.0f },
    { "drive below minus the limit", -0.1f, 0.2f, 0.0f, 0.05f, 2.0f, -40.0f },
    { "fed-back output past the limit", 0.0f, 0.0f, 10.0f, 0.05f, 1.5f, 0.2f },
    { "damping knee clipped above", -2.0f, 0.5f, 1.0f, 0.05f, 2.0f, 0.3f },
    { "damping knee clipped below", 2.0f, -0.5f, -1.0f, 0.05f, 2.0f, -0.3f },
    { "the top of the cutoff range", 0.2f, 0.1f, 0.3f, 0.7531707f, 2.0f, 1.0f },
    { "self-oscillating and loud", 1.5f, -3.0f, 4.0f, 0.3f, -0.01f, 2.0f },
    { "NaN input", 0.1f, 0.1f, 0.1f, 0.05f, 1.0f, kNaN },
    { "infinite input", 0.1f, 0.1f, 0.1f, 0.05f, 1.0f, kInf },
    { "minus infinite input", 0.1f, 0.1f, 0.1f, 0.05f, 1.0f, -kInf },
    { "NaN fed-back output", 0.1f, 0.1f, kNaN, 0.05f, 1.0f, 0.2f },
    { "NaN band memory", kNaN, 0.1f, 0.1f, 0.05f, 1.0f, 0.2f },
    { "infinite low memory", 0.1f, kInf, 0.1f, 0.05f, 1.0f, 0.2f },
    { "infinite band memory", -kInf, 0.1f, 0.1f, 0.05f, 2.0f, 0.2f },
    { "infinite gain", 0.1f, 0.1f, 0.1f, kInf, 1.0f, 0.2f },
};

/** Bit for bit; a NaN only has to stay a NaN (its payload is not the design's). */
bool sameValue(float want, float got)
{
    return TestNumbers::sameBits(want, got) || (std::isnan(want) && std::isnan(got));
}

float lane(VF v, int32_t l)
{
    return v[l];
}

/** The section memory of a case. */
KT_ZarnSvfSectionMemory memoryOf(const SectionCase& k)
{
    return { { k.band, k.low }, k.output, 0.0f };
}

/** The input of a case at sample i: its u, turning (infinities keep their size, NaN stays). */
float inputAt(const SectionCase& k, int32_t i)
{
    return k.u * std::cos(0.3f * float(i));
}

/** What one pass of the section gives, written out from its formula. */
struct FormulaPass {
    float h, b, l, y;
};

/**
 * The section for the fed-back output `fedBack` from memory `s`: drive a = ((c - 2)/2.01 + 1)
 * 0.06 + 0.04; v = 2 a u - 0.78 y + 0.2; h = S(v) - 0.197660834 (S(0.2)); b = h g + band; y = (K(2
 * (c - 3) b
 * + 0.22) - 0.22) / 2 + (3 b + l). The step advances l with the new b and divides the knee by
 * 1.22; the solver's loop advances l with the memory's b and multiplies by the reciprocal.
 */
FormulaPass formula(
    const KT_ZarnSvfSectionMemory& s, float g, float c, float u, float fedBack, bool solverLoop)
{
    const float drive = ((c - 2.0f) / 2.01f + 1.0f) * 0.06f + 0.04f;
    const float au = drive * u;
    float v = (au + au) - 0.78f * fedBack;
    v = v + 0.2f;
    const float h = softClipCubic(v) - 0.197660834f;
    const float b = h * g + s.c[0];
    const float l = (solverLoop ? s.c[0] : b) * g + s.c[1];
    float t = (c - 3.0f) * b;
    t = t + t;
    t = t + 0.22f;
    const float knee
        = solverLoop ? lane(softClipKnee4(VF(t), VF(0.22f)), 0) : softClipKnee(t, 0.22f);
    return { h, b, l, (knee - 0.22f) * 0.5f + (b * 3.0f + l) };
}

/** The cases in groups of four lanes, the last group filled up from the first cases. */
std::vector<std::array<SectionCase, 4>> groupsOfFour()
{
    std::vector<std::array<SectionCase, 4>> groups;
    for (size_t i = 0; i < kCases.size(); i += 4) {
        std::array<SectionCase, 4> g;
        for (size_t l = 0; l < 4; ++l)
            g[l] = kCases[(i + l) % kCases.size()];
        groups.push_back(g);
    }
    return groups;
}

template <bool HighPass> void checkFourLaneStep()
{
    for (const std::array<SectionCase, 4>& group : groupsOfFour()) {
        KT_ZarnSvfSectionMemory scalar[4];
        float g[4], c[4], drive[4];
        for (int32_t l = 0; l < 4; ++l) {
            scalar[l] = memoryOf(group[l]);
            g[l] = group[l].g;
            c[l] = group[l].c;
            drive[l] = M::driveOf(c[l]);
        }
        M::SectionLanes<VF> lanes { VF(scalar[0].c[0], scalar[1].c[0], scalar[2].c[0],
                                        scalar[3].c[0]),
            VF(scalar[0].c[1], scalar[1].c[1], scalar[2].c[1], scalar[3].c[1]),
            VF(scalar[0].x0, scalar[1].x0, scalar[2].x0, scalar[3].x0), VF() };
        const VF gs(g[0], g[1], g[2], g[3]);
        const VF cs(c[0], c[1], c[2], c[3]);
        const VF drives = M::driveOf(cs);
        for (int32_t l = 0; l < 4; ++l)
            BOOST_TEST_REQUIRE(sameValue(drive[l], lane(drives, l)));
        for (int32_t i = 0; i < 48; ++i) {
            float u[4];
            for (int32_t l = 0; l < 4; ++l) {
                u[l] = inputAt(group[l], i);
                const float tap = M::step<HighPass>(scalar[l], g[l], c[l], drive[l], u[l]);
                BOOST_TEST_REQUIRE(sameValue(scalar[l].x1, tap));
            }
            M::stepLanes<HighPass>(lanes, gs, cs, drives, VF(u[0], u[1], u[2], u[3]));
            for (int32_t l = 0; l < 4; ++l) {
                BOOST_TEST_CONTEXT(group[l] << ", lane " << l << ", sample " << i)
                {
                    const KT_ZarnSvfSectionMemory& s = scalar[l];
                    BOOST_TEST_REQUIRE(sameValue(s.c[0], lane(lanes.band, l)));
                    BOOST_TEST_REQUIRE(sameValue(s.c[1], lane(lanes.low, l)));
                    BOOST_TEST_REQUIRE(sameValue(s.x0, lane(lanes.output, l)));
                    BOOST_TEST_REQUIRE(sameValue(s.x1, lane(lanes.tap, l)));
                }
            }
        }
    }
}

} // namespace MultimodeLanesTest

using namespace MultimodeLanesTest;

BOOST_AUTO_TEST_SUITE(ZarnMultimodeLanes)

BOOST_AUTO_TEST_CASE(four_sections_in_the_lanes_step_as_the_scalar_step)
{
    // Finite, clipping and non-finite cases share registers: no lane may disturb another, and
    // each lane follows its scalar twin for 48 samples of feedback.
    checkFourLaneStep<false>();
    checkFourLaneStep<true>();
}

BOOST_DATA_TEST_CASE(the_step_follows_the_section_formula, bdata::make(kCases), k)
{
    for (const bool highPass : { false, true }) {
        KT_ZarnSvfSectionMemory s = memoryOf(k);
        const FormulaPass want = formula(s, k.g, k.c, k.u, k.output, false);
        const float drive = M::driveOf(k.c);
        const float tap = highPass ? M::step<true>(s, k.g, k.c, drive, k.u)
                                   : M::step<false>(s, k.g, k.c, drive, k.u);
        BOOST_TEST_CONTEXT((highPass ? "high-pass" : "low-pass") << " tap")
        {
            BOOST_TEST(sameValue(want.b, s.c[0]));
            BOOST_TEST(sameValue(want.l, s.c[1]));
            BOOST_TEST(sameValue(want.y, s.x0));
            BOOST_TEST(sameValue(highPass ? want.h : want.l, tap));
            BOOST_TEST(sameValue(tap, s.x1));
        }
    }
}

BOOST_DATA_TEST_CASE(
    the_solver_loop_follows_the_section_formula_in_every_lane, bdata::make(kCases), k)
{
    const KT_ZarnSvfSectionMemory start = memoryOf(k);
    const float drive = M::driveOf(k.c);
    const std::array<float, 4> candidateSets[] = {
        { k.output, -1.0f, 2.5f, kNaN },
        { kInf, -kInf, 0.0f, 20.0f },
    };
    for (const std::array<float, 4>& candidates : candidateSets) {
        M::SectionLoop4<false> low(start, k.g, k.c, drive, k.u);
        M::SectionLoop4<true> high(start, k.g, k.c, drive, k.u);
        const VF in(candidates[0], candidates[1], candidates[2], candidates[3]);
        const VF lowResidual = low.evaluate(in);
        const VF highResidual = high.evaluate(in);
        for (int32_t l = 0; l < 4; ++l) {
            BOOST_TEST_CONTEXT("candidate " << candidates[size_t(l)] << " in lane " << l)
            {
                const FormulaPass want = formula(start, k.g, k.c, k.u, candidates[size_t(l)], true);
                const float residual = candidates[size_t(l)] - want.y;
                BOOST_TEST(sameValue(residual, lane(lowResidual, l)));
                BOOST_TEST(sameValue(residual, lane(highResidual, l)));
                // A committed lane leaves y' (not the candidate) as the output, and the tap.
                KT_ZarnSvfSectionMemory s = start;
                low.commit(l, s);
                BOOST_TEST(sameValue(want.b, s.c[0]));
                BOOST_TEST(sameValue(want.l, s.c[1]));
                BOOST_TEST(sameValue(want.y, s.x0));
                BOOST_TEST(sameValue(want.l, s.x1));
                s = start;
                high.commit(l, s);
                BOOST_TEST(sameValue(want.y, s.x0));
                BOOST_TEST(sameValue(want.h, s.x1));
            }
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
