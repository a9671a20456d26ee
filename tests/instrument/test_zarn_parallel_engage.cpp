// Instrument instances made on several threads at once, as hosts make them: each counts the
// same parameters as an instance made alone, and its count agrees with its module tree.

#include <boost/test/unit_test.hpp>

#include "EngagedZarn.h"

#include "KantilFrame/Objects/KT_AudioObject.h"

#include <array>
#include <memory>
#include <thread>

using namespace ZarnTest;

namespace {

/** Every module's own parameters, walked over the tree without the kept counts. */
int32_t parallelWalkedCount(KT_Tree* node)
{
    int32_t count = 0;
    for (; node != nullptr; node = node->getNextSibling()) {
        if (auto* module = dynamic_cast<KT_AudioObject*>(node))
            count += module->getNumParameters(false);
        count += parallelWalkedCount(node->getFirstChild());
    }
    return count;
}

struct ParallelCounts {
    int32_t all = -1; ///< getNumParameters(false): every parameter
    int32_t published = -1;
    int32_t tree = -1; ///< the root's recursive count
    int32_t walked = -2;
};

ParallelCounts parallelCountsOf(Zarn_AudioMan& am)
{
    return { am.getNumParameters(false), am.getNumParameters(true),
        am.getRoot()->getNumParameters(true), parallelWalkedCount(am.getRoot()) };
}

} // namespace

BOOST_AUTO_TEST_SUITE(ZarnParallelEngage)

BOOST_FIXTURE_TEST_CASE(instances_engaged_on_two_threads_count_as_one_alone, SessionFixture)
{
    KT_TimerService::get().setBackgroundThreadAllowed(false);
    ParallelCounts alone;
    {
        Zarn_AudioMan am(Zarn_AudioMan::kPluginID);
        am.engage();
        alone = parallelCountsOf(am);
    }
    BOOST_TEST(alone.all > 0);
    BOOST_TEST(alone.tree == alone.walked);

    std::array<std::unique_ptr<Zarn_AudioMan>, 2> instances;
    std::array<ParallelCounts, 2> counts;
    std::array<std::thread, 2> threads;
    for (size_t i = 0; i < threads.size(); ++i) {
        threads[i] = std::thread([&, i] {
            instances[i] = std::make_unique<Zarn_AudioMan>(Zarn_AudioMan::kPluginID);
            instances[i]->engage();
            counts[i] = parallelCountsOf(*instances[i]);
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (const ParallelCounts& c : counts) {
        BOOST_TEST(c.all == alone.all);
        BOOST_TEST(c.published == alone.published);
        BOOST_TEST(c.tree == alone.tree);
        BOOST_TEST(c.walked == alone.walked);
    }
    instances = {};
}

BOOST_AUTO_TEST_SUITE_END()
