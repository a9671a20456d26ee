// The case that stands for the math cases' FFT entry: it makes no check by design, so a run at
// message log level shows Boost.Test's note that a case checked nothing.

#include <boost/test/unit_test.hpp>

BOOST_AUTO_TEST_CASE(fft) { }
