// A state loaded right after the host set parameters, before the next block: the values set never
// outlive the load. The host sets them between blocks on its audio thread (written at once,
// smoothed ones as ramps that the next blocks run) or on a second thread while it streams (kept
// for the next block, which a load first writes). Either way the instance reads back as one that
// loaded the state after letting the values settle.

#include "tests/support/ThreadCaseSupport.h"
#include "tests/vst2/VstTestHost.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace Vst2LoadAfterSetCases {

using namespace Vst2Test;

namespace {

enum class Setter { AudioThread, SecondThread };

std::ostream& operator<<(std::ostream& out, Setter setter)
{
    return out << (setter == Setter::AudioThread ? "audio thread" : "second thread");
}

/** Every published parameter moved to a value of the sweep's last pass. */
void setAll(Instance& instance)
{
    for (int32_t i = 0; i < instance.effect()->numParams; ++i)
        instance.set(i, float(ZarnTest::ThreadCases::sweepValue(size_t(i), 4)));
}

/**
 * The values after `state` loads into an instance that played a block, had every parameter set
 * by `setter` and then, when `settle`, played on until every ramp ended.
 */
std::vector<float> valuesAfterLoad(const std::string& state, Setter setter, bool settle)
{
    Instance instance;
    std::vector<float> left, right;
    instance.render(Instance::kMaxBlock, left, right);
    if (setter == Setter::AudioThread) {
        setAll(instance);
    } else {
        // Within a second of the block: the host streams, and the values wait for the render.
        std::thread editor([&] { setAll(instance); });
        editor.join();
    }
    if (settle)
        instance.render(int64_t(Instance::kRate * 0.2f), left, right);
    BOOST_REQUIRE(instance.setChunk(state) == 1);
    return publishedValues(instance);
}

const Setter kSetters[] = { Setter::AudioThread, Setter::SecondThread };

} // namespace

BOOST_AUTO_TEST_SUITE(Vst2LoadAfterSet)

BOOST_DATA_TEST_CASE(values_set_just_before_a_load_do_not_outlive_it, bdata::make(kSetters), setter)
{
    std::string state;
    {
        Instance fresh;
        state = fresh.chunk();
    }
    const std::vector<float> settled = valuesAfterLoad(state, setter, true);
    const std::vector<float> values = valuesAfterLoad(state, setter, false);
    BOOST_REQUIRE(values.size() == settled.size());
    for (size_t i = 0; i < values.size(); ++i)
        BOOST_TEST(values[i] == settled[i], "parameter " << i);
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace Vst2LoadAfterSetCases
