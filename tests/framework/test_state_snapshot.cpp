// What a state save takes of the render's running state: the sub-block counter that the render
// advances every block (shown by "PCore" "Slice") is no part of a patch, so saves of an
// unchanged patch are the same bytes however far the render has come, and a load leaves the
// counter where the render has it.

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_StateExchange.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "tests/framework/MidiTestProduct.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <cstdint>
#include <vector>

namespace {

struct SnapshotFixture : MidiTest::Fixture {
    SnapshotFixture() { product.engage(); }
    KT_RenderIO& io() { return *product.getIORecord(); }
    MidiTest::Product product { MidiTest::kStateID, "StateTest" };
};

struct SnapshotCounterCase {
    uint64_t atSave;
    uint64_t later;
};
std::ostream& operator<<(std::ostream& os, const SnapshotCounterCase& c)
{
    return os << c.atSave << " then " << c.later;
}
// Counters whose low four bytes differ in every byte, in the high bytes only, and wrap.
const SnapshotCounterCase kSnapshotCounters[] = {
    { 1000, 0x11223344 },
    { 0x1'0000'0005, 0x7'0000'0005 },
    { 0xffffffff, 0x1'0000'0000 },
};

} // namespace

BOOST_FIXTURE_TEST_SUITE(StateSnapshot, SnapshotFixture)

BOOST_DATA_TEST_CASE(
    saves_do_not_follow_the_render_counter, boost::unit_test::data::make(kSnapshotCounters), c)
{
    product.set("OSC1", "Vol", 42.f);
    io().mSubBlockCounter = c.atSave;
    const std::vector<char> first = product.state();
    io().mSubBlockCounter = c.later;
    const std::vector<char> second = product.state();
    BOOST_REQUIRE(!first.empty());
    BOOST_TEST(first == second);
}

BOOST_DATA_TEST_CASE(
    a_load_leaves_the_render_counter_alone, boost::unit_test::data::make(kSnapshotCounters), c)
{
    product.set("OSC1", "Vol", 42.f);
    io().mSubBlockCounter = c.atSave;
    const std::vector<char> saved = product.state();
    product.set("OSC1", "Vol", 7.f);
    io().mSubBlockCounter = c.later;
    // Mode 1 (a saved state) reads the instance's own values too, the counter's among them.
    for (int32_t mode : { 0, 1 }) {
        product.setStateInfo(saved.data(), int32_t(saved.size()), mode);
        BOOST_TEST(io().mSubBlockCounter == c.later);
        BOOST_TEST(product.value("OSC1", "Vol") == 42.f);
    }
    BOOST_TEST(product.state() == saved);
}

BOOST_AUTO_TEST_SUITE_END()
