// The tracked allocator: origins, the block table, thread safety and the exit report.
#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Base/KT_STD.h"
#include "tests/support/TestLog.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace {

const size_t kAlignments[] = { 1, 8, 16, 32, 64, 4096 };

std::string lateFreeLine(int left, const void* block, const char* origin)
{
    char line[128];
    std::snprintf(line, sizeof line, "%d late free %X - %s\n", left,
                  unsigned(uint32_t(reinterpret_cast<uintptr_t>(block))), origin);
    return line;
}

/** Makes sure the table is on (an allocation switches it on after an exit report). */
void ensureTableOn()
{
    KT_STD::freeTracked(KT_STD::allocTracked(1, 16, "src/On.cpp", 1), "src/On.cpp", 2);
}

} // namespace

BOOST_AUTO_TEST_SUITE(Memory)

BOOST_AUTO_TEST_CASE(zero_size_and_null_are_logged)
{
    ZarnTest::LogCapture log;
    BOOST_TEST(KT_STD::allocTracked(0, 16, "src/Some.cpp", 12) == nullptr);
    KT_STD::freeTracked(nullptr, "src/Some.cpp", 13);
    BOOST_TEST(log.text() == "Allocating 0 bytes in src/Some.cpp - 12\nfreeing NULL in src/Some.cpp 13\n");
}

BOOST_DATA_TEST_CASE(blocks_are_aligned_and_usable, bdata::make(kAlignments), alignment)
{
    for (size_t size : { size_t(1), size_t(17), size_t(1000) }) {
        void* block = KT_STD::allocTracked(size, alignment, "src/Align.cpp", 5);
        BOOST_TEST_REQUIRE(block != nullptr);
        const size_t expected = alignment < 8 ? 8 : alignment;
        BOOST_TEST(reinterpret_cast<uintptr_t>(block) % expected == 0u);
        std::memset(block, 0xAB, size);
        BOOST_TEST(std::string(KT_STD::getTrackedOrigin(block)) == "Align.cpp-5");
        KT_STD::freeTracked(block, "src/Align.cpp", 9);
    }
}

// Small zeroed blocks come from the heap and are cleared; large ones are mapped from the system's
// zero pages. Either way every byte reads zero, also where a freed block's memory is taken again.
BOOST_DATA_TEST_CASE(zeroed_blocks_read_zero_at_every_size,
    bdata::make({ size_t(1), size_t(1000), size_t(300) << 10, size_t(5) << 20 })
        * bdata::make({ size_t(16), size_t(64), size_t(4096) }),
    size, alignment)
{
    ensureTableOn();
    const KT_STD::MemoryRecordStats before = KT_STD::getMemoryRecordStats();
    for (int round = 0; round < 2; ++round) {
        auto* block = static_cast<unsigned char*>(
            KT_STD::allocTrackedZeroed(size, alignment, "src/Zero.cpp", 7));
        BOOST_TEST_REQUIRE(block != nullptr);
        BOOST_TEST(reinterpret_cast<uintptr_t>(block) % alignment == 0u);
        size_t nonZero = 0;
        for (size_t i = 0; i < size; ++i)
            nonZero += block[i] != 0;
        BOOST_TEST(nonZero == 0u);
        BOOST_TEST(std::string(KT_STD::getTrackedOrigin(block)) == "Zero.cpp-7");
        BOOST_TEST(KT_STD::getMemoryRecordStats().liveEntries == before.liveEntries + 1);
        std::memset(block, 0xCD, size); // the next round must not see this
        KT_STD::freeTracked(block, "src/Zero.cpp", 8);
    }
    BOOST_TEST(KT_STD::getMemoryRecordStats().liveEntries == before.liveEntries);
    BOOST_TEST(KT_STD::getMemoryRecordStats().outstanding == before.outstanding);
}

BOOST_AUTO_TEST_CASE(origin_names_file_and_line)
{
    struct Case {
        const char* path;
        int line;
        const char* origin;
    };
    const Case cases[] = {
        { "/work/src/KT_Thing.cpp", 42, "KT_Thing.cpp-42" },
        { "C:\\src\\Other.cpp", 7, "Other.cpp-7" },
        { "/rooted", 3, "/rooted-3" },          // a separator at the start does not count
        { "folder/", 4, "folder/-4" },          // nor one at the end
        { "Static.cpp", -1, "Static.cpp--1" },
    };
    for (const Case& c : cases) {
        void* block = KT_STD::allocTracked(24, 16, c.path, c.line);
        BOOST_TEST(std::string(KT_STD::getTrackedOrigin(block)) == c.origin);
        KT_STD::freeTracked(block, c.path, c.line);
    }
}

BOOST_AUTO_TEST_CASE(counters_follow_allocations)
{
    ensureTableOn();
    const KT_STD::MemoryRecordStats before = KT_STD::getMemoryRecordStats();
    void* a = KT_STD::allocTracked(100, 16, "src/Count.cpp", 1);
    void* b = KT_STD::allocTracked(200, 16, "src/Count.cpp", 2);
    const KT_STD::MemoryRecordStats during = KT_STD::getMemoryRecordStats();
    BOOST_TEST(during.liveEntries == before.liveEntries + 2);
    BOOST_TEST(during.recordsAllocated == before.recordsAllocated + 2);
    BOOST_TEST(during.outstanding == before.outstanding + 2);
    KT_STD::freeTracked(a, "src/Count.cpp", 3);
    KT_STD::freeTracked(b, "src/Count.cpp", 4);
    const KT_STD::MemoryRecordStats after = KT_STD::getMemoryRecordStats();
    BOOST_TEST(after.liveEntries == before.liveEntries);
    BOOST_TEST(after.freesRecorded == before.freesRecorded + 2);
    BOOST_TEST(after.outstanding == before.outstanding);
}

BOOST_AUTO_TEST_CASE(out_of_memory_asserts)
{
    const int32_t outstanding = KT_STD::getMemoryRecordStats().outstanding;
    BOOST_CHECK_EXCEPTION(KT_STD::allocTracked(SIZE_MAX - 8, 16, "src/Huge.cpp", 1), const char*,
                          [](const char* m) {
                              return std::string(m) ==
                                     "Assert failed at KantilFrame/KT_STD line 193: \"Out of Memory?\"";
                          });
    BOOST_TEST(KT_STD::getMemoryRecordStats().outstanding == outstanding);
}

BOOST_AUTO_TEST_CASE(threads_allocate_and_free_together)
{
    ensureTableOn();
    const KT_STD::MemoryRecordStats before = KT_STD::getMemoryRecordStats();
    constexpr int kThreads = 4;
    constexpr int kSteps = 4000;
    std::vector<int> allocations(kThreads, 0);
    std::vector<int> corrupted(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &allocations, &corrupted] {
            std::mt19937 random(uint32_t(t + 1));
            std::vector<std::pair<unsigned char*, size_t>> held;
            auto release = [&](size_t index) {
                auto [block, size] = held[index];
                for (size_t i = 0; i < size; ++i)
                    corrupted[size_t(t)] += block[i] != (unsigned char)(t + 1);
                KT_STD::freeTracked(block, "src/Stress.cpp", 2);
                held[index] = held.back();
                held.pop_back();
            };
            for (int step = 0; step < kSteps; ++step) {
                if (held.size() < 16 && (held.empty() || random() % 2 == 0)) {
                    const size_t size = 1 + random() % 300;
                    auto* block = static_cast<unsigned char*>(
                        KT_STD::allocTracked(size, 16, "src/Stress.cpp", 1));
                    std::memset(block, t + 1, size);
                    held.emplace_back(block, size);
                    ++allocations[size_t(t)];
                } else {
                    release(random() % held.size());
                }
            }
            while (!held.empty())
                release(held.size() - 1);
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    int total = 0;
    for (int t = 0; t < kThreads; ++t) {
        total += allocations[size_t(t)];
        BOOST_TEST(corrupted[size_t(t)] == 0);
    }
    const KT_STD::MemoryRecordStats after = KT_STD::getMemoryRecordStats();
    BOOST_TEST(after.liveEntries == before.liveEntries);
    BOOST_TEST(after.outstanding == before.outstanding);
    BOOST_TEST(after.recordsAllocated - before.recordsAllocated == total);
    BOOST_TEST(after.freesRecorded - before.freesRecorded == total);
}

BOOST_AUTO_TEST_CASE(full_table_leaves_a_block_untracked)
{
    ensureTableOn();
    const KT_STD::MemoryRecordStats before = KT_STD::getMemoryRecordStats();
    std::vector<void*> blocks;
    for (int i = before.liveEntries; i < 10000; ++i)
        blocks.push_back(KT_STD::allocTracked(8, 16, "src/Fill.cpp", i));
    BOOST_TEST(KT_STD::getMemoryRecordStats().liveEntries == 10000);

    void* extra = KT_STD::allocTracked(8, 16, "src/Extra.cpp", 1);
    BOOST_TEST_REQUIRE(extra != nullptr);
    BOOST_TEST(KT_STD::getMemoryRecordStats().liveEntries == 10000);
    ZarnTest::LogCapture log;
    KT_STD::freeTracked(extra, "src/Extra.cpp", 2);
    BOOST_TEST(log.text() == "free on non-existant memory block src/Extra.cpp\n");

    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        KT_STD::freeTracked(*it, "src/Fill.cpp", 0);
    const KT_STD::MemoryRecordStats after = KT_STD::getMemoryRecordStats();
    BOOST_TEST(after.liveEntries == before.liveEntries);
    BOOST_TEST(after.outstanding == before.outstanding);
}

BOOST_AUTO_TEST_CASE(exit_report_and_late_frees)
{
    ensureTableOn();
    const int32_t base = KT_STD::getMemoryRecordStats().outstanding;
    BOOST_TEST_REQUIRE(base < 100);

    // Blocks until 101 are outstanding; the one freed when 4 remain is a static block.
    std::vector<void*> blocks;
    std::vector<int> leftAfterFree;
    for (int32_t count = base; count < 101; ++count) {
        const int32_t leftAfter = 101 - 1 - int32_t(blocks.size());
        leftAfterFree.push_back(leftAfter);
        blocks.push_back(KT_STD::allocTracked(32, 16, "src/Late.cpp", leftAfter == 4 ? -1 : 7));
    }
    const KT_STD::MemoryRecordStats open = KT_STD::getMemoryRecordStats();
    {
        ZarnTest::LogCapture log;
        KT_STD::closeMemoryRecord();
        BOOST_TEST(log.text() == "KT_MemoryRecord closing down with " +
                                     std::to_string(open.recordsAllocated) + " allocations vs " +
                                     std::to_string(open.freesRecorded) + " freed\n");
        BOOST_TEST(!KT_STD::getMemoryRecordStats().tableOn);
    }

    const std::set<int> reported = { 100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 4, 3, 2, 1 };
    for (size_t i = 0; i < blocks.size(); ++i) {
        const int left = leftAfterFree[i];
        std::string expected;
        if (left == 0)
            expected = "0 allocations left, all memory purged.\n";
        else if (left == 4)
            expected = "4 allocations left\n";
        else if (reported.count(left))
            expected = lateFreeLine(left, blocks[i], "Late.cpp-7");
        ZarnTest::LogCapture log;
        KT_STD::freeTracked(blocks[i], "src/Late.cpp", 9);
        BOOST_TEST(log.text() == expected, "free leaving " << left);
    }
    BOOST_TEST(KT_STD::getMemoryRecordStats().outstanding == base);

    // The next allocation switches the table on again with zeroed counters.
    void* fresh = KT_STD::allocTracked(16, 16, "src/Fresh.cpp", 1);
    const KT_STD::MemoryRecordStats reopened = KT_STD::getMemoryRecordStats();
    BOOST_TEST(reopened.tableOn);
    BOOST_TEST(reopened.liveEntries == 1);
    BOOST_TEST(reopened.recordsAllocated == 1);
    BOOST_TEST(reopened.freesRecorded == 0);
    KT_STD::freeTracked(fresh, "src/Fresh.cpp", 2);
}

BOOST_AUTO_TEST_SUITE_END()
