// The render entry flushes subnormals for the whole call on every path it can take (stereo
// base-latency, block, latency emergency, routed, multi-channel, a render that fails), and hands
// the host's thread back in the mode it came with.

#include "KantilFrame/Math/KT_DenormalGuard.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "tests/framework/RenderRig.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <cfenv>
#include <ostream>
#include <vector>

namespace bdata = boost::unit_test::data;
using SignalMode = RenderTest::SignalModule::Mode;

namespace {

/** The test signal, noting whether every one of its calls ran with subnormals flushed. */
class FlushProbe : public RenderTest::SignalModule {
public:
    using SignalModule::SignalModule;
    void process(int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame,
        KT_RenderIO* io) override
    {
        ++probed;
        unflushed += KT_DenormalGuard::isFlushing() ? 0 : 1;
        SignalModule::process(firstSubBlock, numSubBlocks, frame, io);
    }
    int32_t probed = 0;
    int32_t unflushed = 0;
};

class ProbeProduct : public RenderTest::RenderProduct {
public:
    using RenderProduct::RenderProduct;
    void createModules() override
    {
        probe = new FlushProbe(this, "Gen1: Generator");
        signal = probe;
        addModule(probe);
    }
    FlushProbe* probe = nullptr;
};

struct FlushPathCase {
    const char* name;
    uint32_t id;
    const char* productName;
    bool baseLatency;
    int32_t frames;
    SignalMode mode;
};
std::ostream& operator<<(std::ostream& out, const FlushPathCase& c)
{
    return out << c.name;
}

const FlushPathCase kPaths[] = {
    { "stereo base-latency path", RenderTest::kStereoID, "RenderTest", true, 100,
        SignalMode::Counter },
    { "block path", RenderTest::kStereoID, "RenderTest", false, 128, SignalMode::Counter },
    { "latency emergency", RenderTest::kStereoID, "RenderTest", false, 50, SignalMode::Counter },
    { "routed path", RenderTest::kQuadID, "RenderQuad", true, 100, SignalMode::Counter },
    { "multi-channel path", RenderTest::kMultiID, "RenderMulti", false, 100, SignalMode::Counter },
    { "failing render", RenderTest::kStereoID, "RenderTest", true, 64, SignalMode::Throw },
};

} // namespace

BOOST_FIXTURE_TEST_SUITE(RenderEntryFlush, RenderTest::RenderFixture)

BOOST_DATA_TEST_CASE(every_path_renders_flushed_and_restores_the_host_mode, bdata::make(kPaths), c)
{
    ProbeProduct product(c.id, c.productName);
    product.engage();
    KT_RenderIO* io = product.getIORecord();
    ZarnTest::setRecordRate(*io, RenderTest::kRate);
    io->mTempo = 120.0;
    product.reset();
    product.setOption(1, c.baseLatency ? 1 : 0);
    product.probe->mode = c.mode;

    std::vector<std::vector<float>> outputs(4, std::vector<float>(size_t(c.frames), 0.f));
    for (int32_t k = 0; k < 4; ++k)
        io->mOutputs[k] = outputs[size_t(k)].data();
    io->mBlockLength = c.frames;

    // A host thread that does not flush gets its mode back as it was: rounding included.
    BOOST_REQUIRE(std::fesetround(FE_DOWNWARD) == 0);
    BOOST_REQUIRE(!KT_DenormalGuard::isFlushing());
    product.render();
    BOOST_TEST(!KT_DenormalGuard::isFlushing());
    BOOST_TEST(std::fegetround() == FE_DOWNWARD);
    std::fesetround(FE_TONEAREST);
    // One that flushes itself keeps flushing.
    {
        KT_DenormalGuard host;
        product.render();
        BOOST_TEST(KT_DenormalGuard::isFlushing());
    }
    BOOST_TEST(product.probe->probed >= 2);
    BOOST_TEST(product.probe->unflushed == 0);
}

BOOST_AUTO_TEST_SUITE_END()
