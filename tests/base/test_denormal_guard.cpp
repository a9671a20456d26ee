// The denormal guard: inside it subnormal results become 0 and subnormal operands count as 0;
// leaving it brings back exactly the mode the thread had, also when guards nest; the mode
// belongs to the thread that made the guard.

#include <boost/test/unit_test.hpp>

#include "KantilFrame/Math/KT_DenormalGuard.h"

#include <cfenv>
#include <cmath>
#include <limits>
#include <thread>

namespace {

// Volatile, so that the compiler cannot fold the arithmetic away from the thread's mode.
volatile float gSmallest = std::numeric_limits<float>::min(); // smallest ordinary float
volatile float gSubnormal = std::numeric_limits<float>::denorm_min();
volatile float gTenth = 0.1f;
volatile float gHuge = 0x1p100f;

/** A product whose exact value is subnormal. */
float subnormalResult()
{
    return gSmallest * gTenth;
}
/** A subnormal operand scaled up into the ordinary range. */
float subnormalOperand()
{
    return gSubnormal * gHuge;
}

} // namespace

BOOST_AUTO_TEST_SUITE(DenormalGuard)

BOOST_AUTO_TEST_CASE(subnormals_are_flushed_only_inside_the_guard)
{
    BOOST_REQUIRE(!KT_DenormalGuard::isFlushing());
    BOOST_TEST(std::fpclassify(subnormalResult()) == FP_SUBNORMAL);
    BOOST_TEST(subnormalOperand() > 1e-16f);
    {
        KT_DenormalGuard flush;
        BOOST_TEST(KT_DenormalGuard::isFlushing());
        BOOST_TEST(subnormalResult() == 0.f);
        BOOST_TEST(subnormalOperand() == 0.f);
        // Ordinary arithmetic is untouched.
        BOOST_TEST(gSmallest * 2.f == 2.f * std::numeric_limits<float>::min());
    }
    BOOST_TEST(!KT_DenormalGuard::isFlushing());
    BOOST_TEST(std::fpclassify(subnormalResult()) == FP_SUBNORMAL);
}

BOOST_AUTO_TEST_CASE(nested_guards_leave_the_outer_one_flushing)
{
    {
        KT_DenormalGuard outer;
        {
            KT_DenormalGuard inner;
            BOOST_TEST(KT_DenormalGuard::isFlushing());
        }
        BOOST_TEST(KT_DenormalGuard::isFlushing());
        BOOST_TEST(subnormalResult() == 0.f);
    }
    BOOST_TEST(!KT_DenormalGuard::isFlushing());
}

BOOST_AUTO_TEST_CASE(the_rest_of_the_thread_mode_comes_back_unchanged)
{
    // The rounding direction shares the register with the flush bits.
    BOOST_REQUIRE(std::fesetround(FE_UPWARD) == 0);
    {
        KT_DenormalGuard flush;
        BOOST_TEST(std::fegetround() == FE_UPWARD);
    }
    BOOST_TEST(std::fegetround() == FE_UPWARD);
    BOOST_TEST(!KT_DenormalGuard::isFlushing());
    std::fesetround(FE_TONEAREST);
}

BOOST_AUTO_TEST_CASE(the_mode_belongs_to_the_thread_that_made_the_guard)
{
    bool otherFlushing = false;
    float otherResult = 1.f;
    std::thread other([&] {
        KT_DenormalGuard flush;
        otherFlushing = KT_DenormalGuard::isFlushing();
        otherResult = subnormalResult();
    });
    other.join();
    BOOST_TEST(otherFlushing);
    BOOST_TEST(otherResult == 0.f);
    BOOST_TEST(!KT_DenormalGuard::isFlushing());
    BOOST_TEST(std::fpclassify(subnormalResult()) == FP_SUBNORMAL);
}

BOOST_AUTO_TEST_SUITE_END()
