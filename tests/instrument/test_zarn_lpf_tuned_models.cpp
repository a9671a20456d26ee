// What every tuned low-pass model does alike through the frame: with FilterInTune off a call
// consumes a pending tuning refresh without a build or a log, and without a sample rate a tuned
// member plays silence and marks its voice for a clear.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "LPFFrameRig.h"
#include "LPFMemberVoices.h"
#include "support/LPFVoiceRenderRig.h"
#include "tests/support/TestLog.h"

#include "KantilFrame/Base/KT_RTLog.h"
#include "Projects/Zarn/FilterTunings/ZarnFilterTunings.h"

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

using namespace ZarnTest;
namespace bdata = boost::unit_test::data;

namespace TunedLPFModelsTest {

/** A tuned low-pass model: its name and the Model and switches that select it. */
struct TunedLPFModel {
    const char* name;
    LPFModelSwitches switches;
};

std::ostream& operator<<(std::ostream& os, const TunedLPFModel& m)
{
    return os << m.name;
}

/** Every tuned model that reads a tuning sub-table of its own; a new one adds a row. */
const std::vector<TunedLPFModel> kTunedLPFModels = {
    { "Ladder", { 0, 0, 0, 0 } },
    { "Cascade clean", { 1, 0, 0, 0 } },
    { "Cascade rough", { 1, 0, 1, 0 } },
    { "Multimode LP 24 dB", { 2, 0, 0, 0 } },
    { "Multimode LP 12 dB", { 2, 1, 0, 0 } },
    { "Multimode HP", { 2, 2, 0, 0 } },
    { "Multimode BP", { 2, 3, 0, 0 } },
    { "BITE revision 1", { 3, 0, 0, 1 } },
    { "BITE revision 2", { 3, 0, 0, 2 } },
    { "Fenwie", { 4, 0, 0, 0 } },
    { "Fenwie band-pass", { 4, 1, 0, 0 } },
};

} // namespace TunedLPFModelsTest

BOOST_AUTO_TEST_SUITE(ZarnLPFTunedModels)

using namespace TunedLPFModelsTest;

BOOST_DATA_TEST_CASE(in_tune_off_clears_the_rebuild_flag_without_a_build_or_a_log,
    bdata::make(kTunedLPFModels), model)
{
    for (const bool tuned : { false, true }) {
        SelectedLPFVoice voice(model.switches, 1, tuned, 48000.0);
        voice.play(64);
        voice.rig.lpf.tuningRebuildPending = true;
        KT_RTLog::drain();
        LogCapture log;
        const int32_t builds = getFilterTuningStats().builds;
        voice.play(64);
        KT_RTLog::drain();
        BOOST_TEST_CONTEXT("InTune " << tuned)
        {
            BOOST_TEST(!voice.rig.lpf.tuningRebuildPending.load());
            BOOST_TEST(getFilterTuningStats().builds == builds);
            BOOST_TEST(log.contains("Updating tuning tables") == tuned);
        }
    }
}

BOOST_DATA_TEST_CASE(without_a_sample_rate_a_tuned_member_plays_silence,
    bdata::make(kTunedLPFModels) * bdata::make({ 0, 1, 2, 3 }), model, quality)
{
    // At rate 0 no tuning set exists: the member neither reads a missing table nor throws; the
    // voice is silenced and marked for a clear.
    SelectedLPFVoice voice(model.switches, quality, true, 0.0);
    BOOST_REQUIRE(voice.rig.lpf.tuning().table(0) == nullptr);
    std::fill(voice.row(LPFFrameRig::kOutputBus), voice.row(LPFFrameRig::kOutputBus) + 128, 7.0f);
    voice.row(LPFFrameRig::kInputBus)[3] = 0.5f;
    KT_RTLog::drain();
    LogCapture log;
    BOOST_CHECK_NO_THROW(voice.call(voice.render));
    KT_RTLog::drain();
    BOOST_TEST(std::all_of(voice.row(LPFFrameRig::kOutputBus),
        voice.row(LPFFrameRig::kOutputBus) + 128, [](float v) { return v == 0.0f; }));
    BOOST_TEST(voice.voice().mNeedsClear == 1);
    BOOST_TEST(log.contains("no sample rate"));
}

BOOST_AUTO_TEST_SUITE_END()
