// The render paths allocate nothing: every `operator new` on this thread is counted while a
// block renders, and the tracked allocator's record must not move.

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/Midi/KT_MidiEvent.h"
#include "KantilFrame/Base/KT_STD.h"
#include "tests/framework/AllocationProbe.h"
#include "tests/framework/RenderRig.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

thread_local bool gCounting = false;
std::atomic<int64_t> gAllocations { 0 };

/** Counts this thread's allocations while it lives. */
class AllocationCounter {
public:
    AllocationCounter()
    {
        gAllocations.store(0);
        mTracked = KT_STD::getMemoryRecordStats().recordsAllocated;
        gCounting = true;
    }
    ~AllocationCounter() { gCounting = false; }
    int64_t allocations() const { return gAllocations.load(); }
    int32_t trackedAllocations() const
    {
        return KT_STD::getMemoryRecordStats().recordsAllocated - mTracked;
    }

private:
    int32_t mTracked = 0;
};

} // namespace

// The test executable's global allocation functions: plain malloc and free, counted on demand.
// Every plain, array and nothrow form is replaced together, so that whatever form allocates a
// block, the delete that frees it is ours too (a library's nothrow new freed by our delete would
// otherwise mix two allocators). The aligned forms stay the library's, with their deletes.
// (The compiler sees free() meet the replaced new and cannot know they are a pair.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
void* countedAllocate(std::size_t size) noexcept
{
    if (gCounting)
        gAllocations.fetch_add(1);
    return std::malloc(size != 0 ? size : 1);
}
void* countedAllocateOrThrow(std::size_t size)
{
    void* block = countedAllocate(size);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}
} // namespace
void* operator new(std::size_t size) { return countedAllocateOrThrow(size); }
void* operator new[](std::size_t size) { return countedAllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return countedAllocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return countedAllocate(size);
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
#pragma GCC diagnostic pop

int64_t ZarnTest::countAllocations(void (*fn)(void*), void* context)
{
    AllocationCounter counter;
    fn(context);
    return counter.allocations() + counter.trackedAllocations();
}

namespace bdata = boost::unit_test::data;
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
    rig.product.createBypassDelays();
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
        rig.product.pushEvent(KT_MidiEvent(0, 0, 60.f, 100.f, uint32_t(n + 3))); // carried over
        rig.product.pushEvent(KT_MidiEvent(1, 0, 7.f, 64.f, 5));
        rig.io->mBlockLength = n;
        rig.product.render();
        rig.product.feedBypassDelays();
    }
    rig.product.renderBypassed();
    rig.product.updateTransport(64);
    BOOST_TEST(counter.allocations() == 0);
    BOOST_TEST(counter.trackedAllocations() == 0);
}

BOOST_AUTO_TEST_SUITE_END()
