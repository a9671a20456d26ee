// A note of the init patch through the whole engaged instrument: the render entry, the MIDI
// chain, the voice circuit with oscillator, filters and mixer, the effect slots and the limiter.

#include "KantilFrame/AudioMan/KT_InstanceRecs.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/Base/KT_TimerService.h"
#include "Projects/Zarn/Zarn_AudioMan.h"
#include "tests/instrument/EngagedZarn.h"
#include "support/RecordRate.h"
#include "tests/support/TestNumbers.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace {

using TestNumbers::kBlock;

/** An engaged instrument at a chosen rate, rendering host blocks into two growing streams. */
struct NoteRig {
    explicit NoteRig(double rate)
    {
        KT_TimerService::get().setBackgroundThreadAllowed(false);
        KT_InstanceRecs::releaseUnusedForTesting();
        zarn = std::make_unique<ZarnTest::RateZarn>();
        zarn->engage();
        io = zarn->getIORecord();
        io->mTempo = 120.0;
        zarn->setSampleRate(rate);
    }
    ~NoteRig()
    {
        zarn.reset();
        KT_InstanceRecs::releaseUnusedForTesting();
    }

    void midi(uint8_t status, uint8_t data1, uint8_t data2)
    {
        const uint8_t bytes[3] = { status, data1, data2 };
        zarn->putMidiEvent(bytes, 0);
    }

    /** Renders at least `frames` in host blocks; returns the first frame it rendered. */
    size_t run(int64_t frames)
    {
        const size_t start = left.size();
        std::vector<float> l(kBlock), r(kBlock);
        for (int64_t done = 0; done < frames; done += kBlock) {
            io->mBlockLength = kBlock;
            io->mOutputs[0] = l.data();
            io->mOutputs[1] = r.data();
            zarn->render();
            left.insert(left.end(), l.begin(), l.end());
            right.insert(right.end(), r.begin(), r.end());
        }
        return start;
    }

    float peak(size_t from, size_t to) const
    {
        float p = 0.f;
        for (size_t i = from; i < to && i < left.size(); ++i)
            p = std::max({ p, std::fabs(left[i]), std::fabs(right[i]) });
        return p;
    }
    double rms(size_t from, size_t to) const
    {
        double sum = 0.0;
        size_t n = 0;
        for (size_t i = from; i < to && i < left.size(); ++i, ++n)
            sum += double(left[i]) * left[i] + double(right[i]) * right[i];
        return n > 0 ? std::sqrt(sum / double(2 * n)) : 0.0;
    }
    bool allFinite() const
    {
        return std::all_of(left.begin(), left.end(), [](float x) { return std::isfinite(x); })
            && std::all_of(right.begin(), right.end(), [](float x) { return std::isfinite(x); });
    }

    std::unique_ptr<ZarnTest::RateZarn> zarn;
    KT_RenderIO* io = nullptr;
    std::vector<float> left, right;
};

} // namespace

BOOST_AUTO_TEST_SUITE(ZarnNote)

BOOST_DATA_TEST_CASE(InitPatchPlaysANote, bdata::make({ 44100.0, 48000.0, 96000.0 }), rate)
{
    NoteRig rig(rate);
    const int64_t second = int64_t(rate);

    const size_t silentStart = rig.run(second / 10);
    const size_t silentEnd = rig.left.size();
    BOOST_CHECK_LT(rig.peak(silentStart, silentEnd), 1e-4f);

    rig.midi(0x90, 60, 100);
    const size_t noteStart = rig.run(second / 2);
    const size_t noteEnd = rig.left.size();
    rig.midi(0x80, 60, 0);
    rig.run(3 * second);
    const size_t end = rig.left.size();

    BOOST_REQUIRE(rig.allFinite());
    // Audible and well below clipping.
    const double noteRms = rig.rms(noteStart + size_t(second / 10), noteEnd);
    BOOST_CHECK_GT(noteRms, 1e-3);
    BOOST_CHECK_LT(rig.peak(noteStart, end), 1.f);
    // After the release (and the plate's tail) the instrument falls silent again.
    const double tailRms = rig.rms(end - size_t(second / 10), end);
    BOOST_CHECK_LE(tailRms, noteRms * 1e-3);
}

BOOST_AUTO_TEST_SUITE_END()
