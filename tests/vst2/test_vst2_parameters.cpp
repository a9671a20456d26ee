// Parameters through the host's indices: the published ones below 10000, the internal ones from
// 10000 on, and indices outside both tables.

#include "tests/vst2/VstTestHost.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;
using namespace Vst2Test;
using namespace KT_Vst;

namespace {

constexpr int32_t kInternal = 10000;

std::string nameOf(Instance& instance, int32_t index)
{
    return instance.text(kEffGetParamName, index, kProgramNameBytes).second;
}

std::string displayOf(Instance& instance, int32_t index)
{
    return instance.text(kEffGetParamDisplay, index, kProgramNameBytes).second;
}

/** The internal parameters: the host indices from 10000 on up to the first without a name. */
int32_t countInternal(Instance& instance)
{
    int32_t count = 0;
    while (count < 100000 && !nameOf(instance, kInternal + count).empty())
        ++count;
    return count;
}

} // namespace

BOOST_AUTO_TEST_SUITE(Vst2Parameters)

BOOST_AUTO_TEST_CASE(published_parameters_have_names_and_values)
{
    Instance instance;
    const int32_t count = instance.effect()->numParams;
    BOOST_REQUIRE(count > 0);
    for (int32_t i = 0; i < count; ++i) {
        const std::string name = nameOf(instance, i);
        BOOST_TEST_CONTEXT("parameter " << i << " " << name)
        {
            // "Module: name", within the 23 characters the host shows.
            BOOST_TEST(name.find(": ") != std::string::npos);
            BOOST_TEST(name.size() <= 23u);
            const float value = instance.get(i);
            BOOST_TEST((value >= 0.f && value <= 1.f));
            BOOST_TEST(!displayOf(instance, i).empty());
        }
    }
}

BOOST_AUTO_TEST_CASE(a_published_parameter_is_an_internal_one_too)
{
    Instance instance;
    const int32_t internal = countInternal(instance);
    BOOST_REQUIRE(internal > instance.effect()->numParams);
    // Each published parameter appears once among the internal ones, by name; a value set
    // through either index reads back through the other.
    int32_t checked = 0;
    for (int32_t i = 0; i < instance.effect()->numParams && checked < 12; i += 7, ++checked) {
        const std::string name = nameOf(instance, i);
        int32_t match = -1;
        for (int32_t k = 0; k < internal && match < 0; ++k)
            if (nameOf(instance, kInternal + k) == name)
                match = kInternal + k;
        BOOST_TEST_CONTEXT("parameter " << i << " " << name)
        {
            BOOST_REQUIRE(match >= 0);
            const float target = instance.get(i) > 0.5f ? 0.f : 1.f;
            instance.set(match, target);
            BOOST_TEST(instance.get(i) == target);
            BOOST_TEST(instance.get(match) == target);
            BOOST_TEST(displayOf(instance, i) == displayOf(instance, match));
        }
    }
}

BOOST_AUTO_TEST_CASE(set_then_get_round_trips)
{
    Instance instance;
    for (int32_t i = 0; i < instance.effect()->numParams; ++i) {
        for (const float x : { 0.f, 1.f }) {
            instance.set(i, x);
            BOOST_TEST_CONTEXT("parameter " << i << " " << nameOf(instance, i) << " at " << x)
            {
                BOOST_TEST(std::fabs(instance.get(i) - x) < 1e-4f);
            }
        }
    }
}

BOOST_AUTO_TEST_CASE(values_outside_zero_to_one_are_held_to_the_range)
{
    Instance instance;
    for (const float x : { -3.f, 7.f, NAN, INFINITY }) {
        const float before = instance.get(0);
        instance.set(0, x);
        const float after = instance.get(0);
        BOOST_TEST_CONTEXT("value " << x)
        {
            BOOST_TEST((after >= 0.f && after <= 1.f));
            if (!std::isfinite(x))
                BOOST_TEST(after == before);
        }
    }
}

const int32_t kOutside[] = { -1, -10000, 9999, INT_MIN, INT_MAX };

BOOST_DATA_TEST_CASE(indices_outside_the_tables_are_neutral, bdata::make(kOutside), index)
{
    Instance instance;
    const std::vector<float> before = publishedValues(instance);
    instance.set(index, 1.f);
    instance.set(index, 0.f);
    BOOST_TEST(instance.get(index) == 0.f);
    BOOST_TEST(nameOf(instance, index).empty());
    BOOST_TEST(displayOf(instance, index).empty());
    BOOST_TEST(instance.text(kEffGetParamLabel, index, kProgramNameBytes).second.empty());
    BOOST_TEST(instance.dispatch(kEffCanBeAutomated, index) == 0);
    BOOST_TEST(publishedValues(instance) == before, boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(first_index_past_the_internal_table_is_neutral)
{
    Instance instance;
    const int32_t past = kInternal + countInternal(instance);
    const std::vector<float> before = publishedValues(instance);
    instance.set(past, 1.f);
    BOOST_TEST(instance.get(past) == 0.f);
    BOOST_TEST(publishedValues(instance) == before, boost::test_tools::per_element());
    // The published count is the first published index past the table.
    const int32_t published = instance.effect()->numParams;
    BOOST_TEST(nameOf(instance, published).empty());
    BOOST_TEST(instance.get(published) == 0.f);
}

BOOST_AUTO_TEST_SUITE_END()
