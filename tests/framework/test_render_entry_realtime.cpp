// The render paths allocate nothing: every `operator new` on this thread is counted while a
// block renders, and the tracked allocator's record must not move.

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_MidiInput.h"
#include "KantilFrame/Midi/KT_MidiEvent.h"
#include "KantilFrame/Base/KT_STD.h"
#include "tests/support/AllocationProbe.h"
#include "tests/framework/RenderRig.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace bdata = boost::unit_test::data;
using ZarnTest::AllocationCounter;
using RenderTest::RenderRig;

BOOST_FIXTURE_TEST_SUITE(RenderEntryRealTime, RenderTest::RenderFixture)

struct PathCase {
    uint32_t id;
    const char* name;
    bool baseLatency;
};
std::ostream& operator<<(std::ostream& os, const PathCase& c)
{
    return os << c.name << (c.baseLatency ? " with the buffer" : " without the buffer");
}
const PathCase kPaths[] = {
    { RenderTest::kStereoID, "RenderTest", true },
    { RenderTest::kStereoID, "RenderTest", false }, // block path, then the emergency
    { RenderTest::kQuadID, "RenderQuad", true },
    { RenderTest::kMultiID, "RenderMulti", false },
};

BOOST_DATA_TEST_CASE(no_render_path_allocates, bdata::make(kPaths), c)
{
    RenderRig rig(c.id, c.name);
    rig.setBaseLatency(c.baseLatency);
    rig.product.renderEntry().createBypassDelays();
    // Host buffers and input ramps are made here, before counting.
    const std::vector<int32_t> blocks = { 64, 128, 20, 7, 160, 33 };
    std::vector<std::vector<float>> buffers(8, std::vector<float>(256, 0.25f));
    for (int32_t k = 0; k < 4; ++k) {
        rig.io->mInputs[k] = buffers[size_t(k)].data();
        rig.io->mOutputs[k] = buffers[size_t(4 + k)].data();
    }
    rig.io->mBlockLength = 64;
    rig.product.render(); // first use of every path

    AllocationCounter counter;
    for (int32_t n : blocks) {
        rig.product.midiInput().pushEvent(
            KT_MidiEvent(0, 0, 60.f, 100.f, uint32_t(n + 3))); // carried over
        rig.product.midiInput().pushEvent(KT_MidiEvent(1, 0, 7.f, 64.f, 5));
        rig.io->mBlockLength = n;
        rig.product.render();
        rig.product.renderEntry().feedBypassDelays();
    }
    rig.product.renderEntry().renderBypassed();
    rig.product.renderEntry().updateTransport(64);
    BOOST_TEST(counter.allocations() == 0);
    BOOST_TEST(counter.trackedAllocations() == 0);
}

BOOST_AUTO_TEST_SUITE_END()
