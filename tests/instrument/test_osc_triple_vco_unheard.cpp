// The Triple VCO leaves out oscillators nobody hears: every sample comes out as the full render
// gives it, through silences short and long, when the level comes back, with FM or sync reading
// oscillator 1, and in the whole instrument, whose filters never hear row b + 1.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "support/AnalogOscRig.h"

#include "KantilFrame/Math/KT_Random.h"
#include "Projects/Zarn/Oscillator/KT_TripleVcoCoreImpl.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOsc.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOscSelection.h"
#include "Projects/Zarn/Zarn_AudioMan.h"
#include "Projects/Zarn/Zarn_RenderSession.h"
#include "tests/instrument/EngagedZarn.h"
#include "tests/support/TestNumbers.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

using namespace ZarnTest;
namespace bdata = boost::unit_test::data;

namespace {

/** Rows of the rig's modulation record that move the pitch, the shapes and the FM amount. */
constexpr int32_t kUnheardVibratoRow = 8;
constexpr int32_t kUnheardShapeRow = 9;
constexpr int32_t kUnheardFmRow = 10;

/** Bitwise equality: -0 and +0 differ, and a NaN equals itself. */
bool sameBits(float a, float b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

/** What one call of a schedule sets before it renders. */
struct UnheardCall {
    int32_t subBlocks;
    float level; ///< Vol of the oscillator under test
};

/** Both rows of every call of a schedule. */
struct UnheardRender {
    std::vector<std::vector<float>> rowB;
    std::vector<std::vector<float>> rowB1;
};

/**
 * A Triple VCO voice whose pitch, shapes and (when asked) FM amount move from control step to
 * control step, so that the record ramps inside every call.
 */
struct UnheardRig : AnalogOscRig {
    UnheardRig(uint8_t shortcuts, bool tuneModulation, bool sync2, bool sync3)
    {
        params.Model = 0;
        params.Noise = 0.0f;
        params.Vol1 = 60.0f;
        params.Vol2 = 70.0f;
        params.Vol3 = 80.0f;
        params.Tune2 = 7.0f;
        params.Tune3 = -5.0f;
        params.Shape1 = 2.0f;
        params.Shape2 = 4.0f;
        params.Shape3 = 8.0f;
        params.Drift = 40.0f;
        params.TM1On = tuneModulation ? 1 : 0;
        params.Sync2 = sync2 ? 1 : 0;
        params.Sync3 = sync3 ? 1 : 0;
        params.VtoS = kUnheardVibratoRow;
        params.VtoD = 30.0f;
        params.Sh1Src = kUnheardShapeRow;
        params.Sh1Dpt = 40.0f;
        params.SM1On = params.SM2On = params.SM3On = 1;
        voice().shortcuts = shortcuts;
    }

    /** The render the module's selection hands out for the current parameters. */
    KT_ProcessCallback selected() const
    {
        return KT_ZarnOscRenderTable::callbackFor(KT_ZarnOscSelection::select(params, 2));
    }

    /** Fills the moving rows for call `c`: a slow sine per control step. */
    void moveRows(int32_t c)
    {
        for (int32_t k = 0; k < 16; ++k) {
            const double t = 0.37 * double(16 * c + k);
            mod[16 * kUnheardVibratoRow + k] = float(std::sin(t * 0.11));
            mod[16 * kUnheardShapeRow + k] = float(0.5 * std::sin(t * 0.07 + 1.0));
            mod[16 * kUnheardFmRow + k] = float(0.5 + 0.5 * std::sin(t * 0.05));
        }
    }

    /**
     * Renders the schedule; before each call the level of oscillator `oscillator` becomes the
     * call's. Row b and row b + 1 of every call are kept.
     */
    UnheardRender run(int32_t oscillator, const std::vector<UnheardCall>& calls)
    {
        // Noise does not sound here, but draws: every run starts the shared sequence alike.
        KT_RandomSequence::setSharedState(KT_RandomSequence { 0x1234u, 0x5678u });
        float* level[3] = { &params.Vol1, &params.Vol2, &params.Vol3 };
        const KT_ProcessCallback render = selected();
        UnheardRender out;
        int32_t first = 0;
        for (size_t c = 0; c < calls.size(); ++c) {
            *level[oscillator - 1] = calls[c].level;
            moveRows(int32_t(c));
            const int32_t n = calls[c].subBlocks;
            if (first + n > 4)
                first = 0;
            call(render, first, n);
            out.rowB.emplace_back(audio + 16 * first, audio + 16 * (first + n));
            out.rowB1.emplace_back(audio + 64 + 16 * first, audio + 64 + 16 * (first + n));
            first += n;
        }
        return out;
    }
};

/** Calls of 1 to 4 sub-blocks in a fixed pattern: heard, `silent` calls at 0, heard again. */
std::vector<UnheardCall> unheardSchedule(int32_t silent)
{
    static constexpr int32_t kSizes[] = { 4, 1, 3, 2, 4, 2, 1, 1, 3, 4 };
    std::vector<UnheardCall> calls;
    int32_t i = 0;
    const auto add = [&](int32_t count, float level) {
        for (int32_t k = 0; k < count; ++k, ++i)
            calls.push_back({ kSizes[i % 10], level });
    };
    add(4, 75.0f);
    add(silent, 0.0f);
    add(6, 90.0f);
    add(2, 0.0f);
    add(3, 40.0f);
    return calls;
}

struct UnheardCase {
    int32_t oscillator;
    bool tuneModulation;
    bool sync2;
    bool sync3;
    int32_t silentCalls; ///< calls at level 0: shorter and longer than the rings reach
};

std::ostream& operator<<(std::ostream& os, const UnheardCase& c)
{
    return os << "oscillator " << c.oscillator << (c.tuneModulation ? ", 4x" : ", 1x")
              << (c.sync2 ? ", Sync2" : "") << (c.sync3 ? ", Sync3" : "") << ", " << c.silentCalls
              << " silent calls";
}

const UnheardCase kUnheardCases[] = {
    { 1, false, false, false, 2 },
    { 1, false, false, false, 12 },
    { 1, true, false, false, 2 },
    { 1, true, false, false, 7 },
    { 1, false, true, true, 12 },
    { 1, true, true, false, 5 },
    { 2, false, false, false, 3 },
    { 2, false, true, false, 12 },
    { 2, true, true, false, 6 },
    { 3, false, false, false, 12 },
    { 3, false, false, true, 4 },
    { 3, true, false, true, 9 },
};

/** Calls of the schedule in which oscillator 1 is left out: level 0 at their start and end. */
std::vector<bool> unheardCalls(const std::vector<UnheardCall>& calls)
{
    std::vector<bool> out(calls.size(), false);
    for (size_t c = 1; c < calls.size(); ++c)
        out[c] = calls[c].level == 0.0f && calls[c - 1].level == 0.0f;
    return out;
}

/** Every sample of row b, and of row b + 1 outside `skip`, as the full render gives it. */
void checkSameSamples(
    const UnheardRender& fast, const UnheardRender& full, const std::vector<bool>& skipRowB1)
{
    BOOST_REQUIRE_EQUAL(fast.rowB.size(), full.rowB.size());
    int32_t differing = 0;
    int32_t differingB1 = 0;
    int32_t compared = 0;
    for (size_t c = 0; c < full.rowB.size(); ++c) {
        for (size_t i = 0; i < full.rowB[c].size(); ++i) {
            differing += sameBits(fast.rowB[c][i], full.rowB[c][i]) ? 0 : 1;
            ++compared;
            if (!skipRowB1[c])
                differingB1 += sameBits(fast.rowB1[c][i], full.rowB1[c][i]) ? 0 : 1;
        }
    }
    BOOST_TEST(differing == 0, differing << " of " << compared << " samples of row b differ");
    BOOST_TEST(differingB1 == 0, differingB1 << " samples of row b + 1 differ");
}

/** Largest difference between two renders' row b. */
double largestDifference(const UnheardRender& a, const UnheardRender& b)
{
    double largest = 0.0;
    for (size_t c = 0; c < a.rowB.size(); ++c) {
        for (size_t i = 0; i < a.rowB[c].size(); ++i)
            largest = std::fmax(largest, std::fabs(double(a.rowB[c][i]) - double(b.rowB[c][i])));
    }
    return largest;
}

constexpr uint8_t kAllShortcuts = KT_OSCSKIP_Unheard | KT_OSCSKIP_SecondRowUnread;

} // namespace

BOOST_AUTO_TEST_SUITE(OscTripleVcoUnheard)

// A silent oscillator keeps its phase, its value and what its ring still holds, so the samples
// after its level comes back are the full render's, whether the silence was shorter or longer
// than the 256 samples its corrections reach.
BOOST_DATA_TEST_CASE(UnheardOscillatorsComeBackSampleForSample, bdata::make(kUnheardCases), c)
{
    const std::vector<UnheardCall> calls = unheardSchedule(c.silentCalls);
    UnheardRig fastRig(kAllShortcuts, c.tuneModulation, c.sync2, c.sync3);
    UnheardRig fullRig(0, c.tuneModulation, c.sync2, c.sync3);
    if (c.oscillator != 1) {
        // Oscillator 1 stays out too, while the slave under test comes and goes.
        fastRig.params.Vol1 = fullRig.params.Vol1 = 0.0f;
    }
    const UnheardRender fast = fastRig.run(c.oscillator, calls);
    const UnheardRender full = fullRig.run(c.oscillator, calls);
    // Row b + 1 (oscillator 1 alone, which nothing reads here) carries 0 while oscillator 1 is
    // left out: throughout when a slave is under test, else in the calls at level 0 from start
    // to end; at four times the rate its decimator remembers that silence from then on.
    std::vector<bool> rowB1Skip
        = c.oscillator == 1 ? unheardCalls(calls) : std::vector<bool>(calls.size(), true);
    for (size_t k = 1; c.tuneModulation && k < rowB1Skip.size(); ++k)
        rowB1Skip[k] = rowB1Skip[k] || rowB1Skip[k - 1];
    checkSameSamples(fast, full, rowB1Skip);
    const int32_t lane = c.oscillator - 1;
    BOOST_TEST(sameBits(fastRig.voice().phases[lane], fullRig.voice().phases[lane]));
    // The oscillator is heard after the silence: a render that kept it silent differs.
    std::vector<UnheardCall> keptSilent = calls;
    for (size_t k = 4; k < keptSilent.size(); ++k)
        keptSilent[k].level = 0.0f;
    UnheardRig silentRig(kAllShortcuts, c.tuneModulation, c.sync2, c.sync3);
    if (c.oscillator != 1)
        silentRig.params.Vol1 = 0.0f;
    BOOST_TEST(largestDifference(silentRig.run(c.oscillator, keptSilent), full) > 0.05);
}

// Oscillator 1 at level 0 is still heard through the FM of the slaves and through row b + 1
// when something reads that row; through a sync only its wrap is read, which its phase gives.
BOOST_DATA_TEST_CASE(ReadersOfOscillatorOneGetWhatTheFullRenderGives,
    bdata::make({ 0, 1, 2, 3 }) * bdata::make({ false, true }), reader, tuneModulation)
{
    const bool fm = reader == 0;
    const bool secondRowRead = reader == 1;
    const bool sync = reader >= 2;
    const uint8_t shortcuts = secondRowRead ? uint8_t(KT_OSCSKIP_Unheard) : kAllShortcuts;
    const auto prepare = [&](UnheardRig& rig) {
        if (fm) {
            rig.params.FM = 30.0f;
            rig.params.FmSrc = kUnheardFmRow;
            rig.params.FmDpt = 50.0f;
        }
    };
    UnheardRig fastRig(shortcuts, tuneModulation, sync, reader == 3);
    UnheardRig fullRig(0, tuneModulation, sync, reader == 3);
    prepare(fastRig);
    prepare(fullRig);
    // Oscillator 1 is silent throughout; the slaves sound.
    std::vector<UnheardCall> calls(24, UnheardCall { 4, 0.0f });
    for (size_t k = 0; k < calls.size(); ++k)
        calls[k].subBlocks = 1 + int32_t(k % 4);
    const UnheardRender fast = fastRig.run(1, calls);
    const UnheardRender full = fullRig.run(1, calls);
    // Row b + 1 must match wherever oscillator 1 is computed: with FM or a reader of the row.
    const std::vector<bool> skip
        = sync ? std::vector<bool>(calls.size(), true) : std::vector<bool>(calls.size(), false);
    checkSameSamples(fast, full, skip);
    if (secondRowRead) {
        // Oscillator 1 was computed for its row.
        double peak = 0.0;
        for (const std::vector<float>& row : fast.rowB1) {
            for (float x : row)
                peak = std::fmax(peak, std::fabs(double(x)));
        }
        BOOST_TEST(peak > 0.5, peak);
    } else {
        // What oscillator 1 gives the slaves matters: without it they sound otherwise.
        UnheardRig without(shortcuts, tuneModulation, false, false);
        BOOST_TEST(largestDifference(without.run(1, calls), full) > 0.05);
    }
}

// The phase that leaves out the breakpoint walk, and the walk without corrections, are the
// walk's own, bit for bit, at the edges of the cycle too.
BOOST_AUTO_TEST_CASE(PhaseOnlyStepsMatchTheWalk)
{
    const float phases[] = { 0.0f, 0.3f, 0.5f, 0.75f, 0.999999f, 1.0f, 0.6f };
    const float increments[] = { 0.0f, 1e-6f, 0.001f, 0.25f, 0.4f, 0.49f, 0.5f };
    const float shapes[] = { 0.0f, 0.1f, 0.25f, 0.4f, 0.5f, 0.6f, 0.75f, 0.9975f, 1.0f };
    const float syncs[] = { -2.0f, 0.0f, 0.3f, 0.999f };
    static float ring[256];
    const KT_TripleVcoRing target { ring, 0, &KT_BlepTable::stepResidual(1),
        &KT_BlepTable::rampResidual(1) };
    for (float shape : shapes) {
        const KT_ShapeSegments segments = buildShapeSegments(shape);
        const float* list = reinterpret_cast<const float*>(&segments);
        for (float phase : phases) {
            for (float increment : increments) {
                // One more case lands exactly on the cycle end.
                for (float step : { increment, 1.0f - phase }) {
                    KT_TripleVcoOsc walked { phase, 0.2f, 1.0f };
                    float walkedWrap = 0.0f;
                    KT_TripleVcoCore::walkSample(
                        walked, step, list, 0.0f, target, -2.0f, walkedWrap);
                    float wrap = 0.0f;
                    const float advanced = KT_TripleVcoCore::advancePhase(phase, step, wrap);
                    BOOST_TEST(sameBits(advanced, walked.phase), phase << " + " << step);
                    BOOST_TEST(sameBits(wrap, walkedWrap), phase << " + " << step);
                    KT_TripleVcoOsc settled { walked.phase, 0.2f, 1.0f };
                    KT_TripleVcoCore::settle(settled, list);
                    BOOST_TEST(sameBits(settled.value, walked.value));
                    BOOST_TEST(sameBits(settled.slope, walked.slope));
                    for (float sync : syncs) {
                        KT_TripleVcoOsc full { phase, 0.2f, 1.0f };
                        float unused = 0.0f;
                        KT_TripleVcoCore::walkSample(full, step, list, 0.0f, target, sync, unused);
                        KT_TripleVcoOsc quiet { phase, 0.2f, 1.0f };
                        KT_TripleVcoCore::walkUnheard(quiet, step, list, sync);
                        BOOST_TEST(sameBits(quiet.phase, full.phase));
                        BOOST_TEST(sameBits(quiet.value, full.value));
                        BOOST_TEST(sameBits(quiet.slope, full.slope));
                    }
                }
            }
        }
    }
}

// The instrument's filters read row b only: with the oscillator told so (which lets it leave out
// oscillator 1 of the init patch) every sample of a busy phrase stays the same, at every quality.
BOOST_DATA_TEST_CASE_F(SessionFixture, TheInstrumentNeverHearsRowBPlusOne,
    bdata::make({ 0, 1, 2, 3 }) * bdata::make({ 0.f, 40.f }), quality, fm)
{
    const auto render = [&](bool secondRowRead) {
        KT_RandomSequence::setSharedState(KT_RandomSequence { 0x2468u, 0x1357u });
        Zarn_RenderSession::Settings settings;
        settings.sampleRate = TestNumbers::kRate;
        settings.blockSize = TestNumbers::kBlock;
        settings.quality = quality;
        Zarn_RenderSession session(settings);
        BOOST_REQUIRE(session.setParameter("VCC", "Voices", 7.f));
        BOOST_REQUIRE(session.setParameter("OSC", "FM", fm));
        auto* osc = dynamic_cast<KT_ZarnOsc*>(session.audioMan().findModule("OSC"));
        BOOST_REQUIRE(osc != nullptr);
        osc->setSecondRowRead(secondRowRead);
        for (int32_t k = 0; k < 16; ++k)
            session.queueNote(0.11 * k, 0.05 + 0.03 * (k % 5), 40 + (7 * k) % 30, 50 + 3 * k);
        session.queueNote(0.2, 1.5, 45, 100);
        std::vector<float> left;
        std::vector<float> right;
        session.render(session.framesOf(2.0), left, right);
        left.insert(left.end(), right.begin(), right.end());
        return left;
    };
    const std::vector<float> read = render(true);
    const std::vector<float> unread = render(false);
    BOOST_REQUIRE_EQUAL(read.size(), unread.size());
    int32_t differing = 0;
    double peak = 0.0;
    for (size_t i = 0; i < read.size(); ++i) {
        differing += sameBits(read[i], unread[i]) ? 0 : 1;
        peak = std::fmax(peak, std::fabs(double(read[i])));
    }
    BOOST_TEST(differing == 0, differing << " samples differ");
    BOOST_TEST(peak > 0.01);
}

BOOST_AUTO_TEST_SUITE_END()
