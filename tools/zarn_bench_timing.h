#pragma once
// The timing every zarn-bench table uses: the median over runs of the time one pass takes.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

/**
 * Median nanoseconds of one pass: `runBlocks(blocks)` renders `blocks` passes and is timed
 * `runs` times. The caller warms up first, so that every timed pass is a plain render.
 */
template <class RunBlocks>
double medianNanosPerPass(RunBlocks&& runBlocks, int32_t runs, int32_t blocks)
{
    std::vector<double> perPass;
    perPass.reserve(size_t(runs));
    for (int32_t r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        runBlocks(blocks);
        const auto stop = std::chrono::steady_clock::now();
        perPass.push_back(
            double(std::chrono::duration_cast<std::chrono::nanoseconds>(stop - start).count())
            / double(blocks));
    }
    std::sort(perPass.begin(), perPass.end());
    return perPass[perPass.size() / 2];
}
