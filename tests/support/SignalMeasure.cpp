#include "tests/support/SignalMeasure.h"

#include <algorithm>
#include <cmath>

namespace ZarnTest {

double rms(const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    to = std::min(to, x.size());
    for (size_t i = from; i < to; ++i)
        sum += double(x[i]) * x[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

double measuredPitch(const std::vector<float>& x, size_t from, size_t length, double rate)
{
    const int32_t minLag = int32_t(rate / 2000.0);
    const int32_t maxLag = int32_t(rate / 30.0);
    std::vector<double> r(size_t(maxLag + 2), 0.0);
    for (int32_t lag = minLag - 1; lag <= maxLag + 1; ++lag) {
        double sum = 0.0;
        for (size_t i = from; i < from + length; ++i)
            sum += double(x[i]) * x[i + size_t(lag)];
        r[size_t(lag)] = sum;
    }
    const double strongest = *std::max_element(r.begin() + minLag, r.begin() + maxLag + 1);
    int32_t best = minLag;
    for (int32_t lag = minLag; lag <= maxLag; ++lag) {
        if (r[size_t(lag)] >= 0.9 * strongest && r[size_t(lag)] >= r[size_t(lag - 1)]
            && r[size_t(lag)] >= r[size_t(lag + 1)]) {
            best = lag;
            break;
        }
    }
    const double a = r[size_t(best - 1)], b = r[size_t(best)], c = r[size_t(best + 1)];
    const double shift = (a - c) / (2.0 * (a - 2.0 * b + c));
    return rate / (double(best) + (std::isfinite(shift) ? shift : 0.0));
}

int64_t onset(const std::vector<float>& x, float threshold)
{
    for (size_t i = 0; i < x.size(); ++i)
        if (std::fabs(x[i]) > threshold)
            return int64_t(i);
    return -1;
}

} // namespace ZarnTest
