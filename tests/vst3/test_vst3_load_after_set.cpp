// A state loaded right after the host set parameters through the controller, before the next
// block: the values set never outlive the load. The host sets them on its audio thread between
// blocks (written at once, smoothed ones as ramps that the next blocks run) or on a second thread
// while it streams (kept for the next block, which a load first writes). Either way the instance
// reads back as one that loaded the state after letting the values settle.

#include "tests/support/ThreadCaseSupport.h"
#include "tests/vst3/Vst3TestHost.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace Vst3LoadAfterSetCases {

using namespace KT_Vst3;
using namespace Vst3Test;

namespace {

/** Frames after which a change a host made outside the render has taken effect. */
constexpr int64_t kSettle = 2048;

enum class Setter { AudioThread, SecondThread };

std::ostream& operator<<(std::ostream& out, Setter setter)
{
    return out << (setter == Setter::AudioThread ? "audio thread" : "second thread");
}

/** Every parameter a host may set moved to a value of the sweep's last pass. */
void setAll(Instance& instance)
{
    IEditController* controller = instance.controller();
    for (int32_t i = 0; i < controller->getParameterCount(); ++i) {
        KT_Vst3::ParameterInfo info {};
        if (controller->getParameterInfo(i, info) != kResultOk
            || (info.flags & (kParamIsReadOnly | kParamIsProgramChange)) != 0)
            continue;
        controller->setParamNormalized(info.id, ZarnTest::ThreadCases::sweepValue(size_t(i), 4));
    }
}

/** Every parameter's normalized value, in the controller's order. */
std::vector<double> valuesOf(Instance& instance)
{
    std::vector<double> all;
    for (int32_t i = 0; i < instance.controller()->getParameterCount(); ++i) {
        KT_Vst3::ParameterInfo info {};
        BOOST_REQUIRE(instance.controller()->getParameterInfo(i, info) == kResultOk);
        all.push_back(instance.controller()->getParamNormalized(info.id));
    }
    return all;
}

/**
 * The values after `state` loads into an instance that played a block, had every parameter set
 * by `setter` and then, when `settle`, played on until every ramp ended.
 */
std::vector<double> valuesAfterLoad(const std::string& state, Setter setter, bool settle)
{
    Instance instance;
    std::vector<float> left, right;
    instance.render(512, left, right);
    if (setter == Setter::AudioThread) {
        setAll(instance);
    } else {
        // Within a second of the block: the host streams, and the values wait for the render.
        std::thread editor([&] { setAll(instance); });
        editor.join();
    }
    if (settle)
        instance.render(int64_t(Instance::kRate * 0.2), left, right);
    BOOST_REQUIRE(instance.setState(state) == kResultOk);
    // Controllers the host set reach the engine in the render.
    instance.render(kSettle, left, right);
    return valuesOf(instance);
}

const Setter kSetters[] = { Setter::AudioThread, Setter::SecondThread };

} // namespace

BOOST_AUTO_TEST_SUITE(Vst3LoadAfterSet)

BOOST_DATA_TEST_CASE(values_set_just_before_a_load_do_not_outlive_it, bdata::make(kSetters), setter)
{
    std::string state;
    {
        Instance fresh;
        state = fresh.state();
    }
    const std::vector<double> settled = valuesAfterLoad(state, setter, true);
    const std::vector<double> values = valuesAfterLoad(state, setter, false);
    BOOST_REQUIRE(values.size() == settled.size());
    for (size_t i = 0; i < values.size(); ++i)
        BOOST_TEST(values[i] == settled[i], "parameter " << i);
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace Vst3LoadAfterSetCases
