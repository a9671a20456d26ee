// The lock-free line queue: order, wrap-around, a full queue that drops and counts, lines cut to
// their slot, drains that post, and many producers at once against a concurrent drain.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Base/KT_RTLogQueue.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace RTLogQueueTest {

/** Collects drained lines. */
struct Lines {
    std::vector<std::string> lines;

    static void sink(void* context, const char* line)
    {
        static_cast<Lines*>(context)->lines.emplace_back(line);
    }
    int32_t drainFrom(KT_RTLogQueue& queue) { return queue.drain(&Lines::sink, this); }
};

} // namespace RTLogQueueTest

using RTLogQueueTest::Lines;

BOOST_AUTO_TEST_SUITE(RTLogQueue)

BOOST_DATA_TEST_CASE(CapacityIsAPowerOfTwo,
    bdata::make({ -5, 0, 1, 2, 3, 4, 5, 100 }) ^ bdata::make({ 2, 2, 2, 2, 4, 4, 8, 128 }),
    requested, expected)
{
    KT_RTLogQueue queue(requested);
    BOOST_TEST(queue.capacity() == expected);
    // Exactly that many lines fit.
    for (int32_t i = 0; i < expected; ++i)
        BOOST_REQUIRE(queue.push("x"));
    BOOST_TEST(!queue.push("x"));
}

BOOST_AUTO_TEST_CASE(LinesComeOutInOrderAcrossManyLaps)
{
    KT_RTLogQueue queue(4);
    Lines out;
    int32_t next = 0;
    // Uneven batches so that the read and write positions wrap at different slots.
    for (int32_t batch = 0; batch < 40; ++batch) {
        const int32_t count = 1 + batch % 4;
        for (int32_t i = 0; i < count; ++i)
            BOOST_REQUIRE(queue.pushFormatted("line %d", next + i));
        BOOST_REQUIRE(out.drainFrom(queue) == count);
        for (int32_t i = 0; i < count; ++i)
            BOOST_REQUIRE(out.lines[size_t(next + i)] == "line " + std::to_string(next + i));
        next += count;
    }
    BOOST_TEST(out.drainFrom(queue) == 0);
    BOOST_TEST(queue.droppedTotal() == 0);
}

BOOST_AUTO_TEST_CASE(FullQueueDropsAndCounts)
{
    KT_RTLogQueue queue(4);
    for (int32_t i = 0; i < 4; ++i)
        BOOST_TEST(queue.pushFormatted("kept %d", i));
    BOOST_TEST(!queue.push("lost 1"));
    BOOST_TEST(!queue.pushFormatted("lost %d", 2));
    BOOST_TEST(queue.droppedTotal() == 2);
    BOOST_TEST(queue.takeDropped() == 2);
    BOOST_TEST(queue.takeDropped() == 0);
    Lines out;
    BOOST_TEST(out.drainFrom(queue) == 4);
    BOOST_TEST(out.lines == (std::vector<std::string> { "kept 0", "kept 1", "kept 2", "kept 3" }));
    // Room again after the drain; the total keeps its history.
    BOOST_TEST(queue.push("again"));
    BOOST_TEST(queue.droppedTotal() == 2);
}

BOOST_AUTO_TEST_CASE(LongLinesAreCutToTheSlot)
{
    KT_RTLogQueue queue(4);
    const std::string longText(1000, 'a');
    BOOST_TEST(queue.push(longText.c_str()));
    BOOST_TEST(queue.pushFormatted("%s%s", longText.c_str(), "tail"));
    BOOST_TEST(queue.push(nullptr)); // an empty line
    Lines out;
    out.drainFrom(queue);
    BOOST_REQUIRE(out.lines.size() == 3u);
    for (int i = 0; i < 2; ++i)
        BOOST_TEST(
            out.lines[size_t(i)] == std::string(size_t(KT_RTLogQueue::kMessageBytes - 1), 'a'));
    BOOST_TEST(out.lines[2].empty());
}

BOOST_AUTO_TEST_CASE(ADrainWhoseSinkPostsEndsAfterOneLap)
{
    KT_RTLogQueue queue(4);
    struct Echo {
        KT_RTLogQueue* queue;
        std::vector<std::string> seen;
    } echo { &queue, {} };
    const KT_RTLogQueue::Sink sink = [](void* context, const char* line) {
        auto* e = static_cast<Echo*>(context);
        e->seen.emplace_back(line);
        e->queue->pushFormatted("echo of %s", line);
    };
    queue.push("first");
    // The sink keeps the queue fed, yet every drain ends after one lap of the slots.
    BOOST_TEST(queue.drain(sink, &echo) == queue.capacity());
    BOOST_TEST(queue.drain(sink, &echo) == queue.capacity());
    BOOST_REQUIRE(echo.seen.size() == 2u * size_t(queue.capacity()));
    BOOST_TEST(echo.seen[0] == "first");
    BOOST_TEST(echo.seen[1] == "echo of first");
}

BOOST_AUTO_TEST_CASE(ZeroedStorageIsAnEmptyQueue)
{
    static KT_RTLogQueue::Slot storage[8];
    static constinit KT_RTLogQueue queue(storage, 8);
    Lines out;
    BOOST_TEST(out.drainFrom(queue) == 0);
    for (int32_t lap = 0; lap < 3; ++lap) {
        for (int32_t i = 0; i < 8; ++i)
            BOOST_REQUIRE(queue.pushFormatted("%d", lap * 8 + i));
        BOOST_TEST(!queue.push("over"));
        BOOST_TEST(out.drainFrom(queue) == 8);
    }
    BOOST_REQUIRE(out.lines.size() == 24u);
    for (int32_t i = 0; i < 24; ++i)
        BOOST_TEST(out.lines[size_t(i)] == std::to_string(i));
    BOOST_TEST(queue.droppedTotal() == 3);
}

// Producers push numbered lines while a consumer drains concurrently. Every line that was
// accepted comes out exactly once, each producer's lines in its own order, and every refused
// line is counted as dropped.
BOOST_DATA_TEST_CASE(ManyProducersOneConsumer, bdata::make({ 8, 64, 4096 }), capacity)
{
    constexpr int32_t kProducers = 4;
    constexpr int32_t kLines = 5000;
    KT_RTLogQueue queue(capacity);
    std::vector<std::vector<char>> accepted(kProducers, std::vector<char>(kLines, 0));
    std::atomic<int32_t> running { kProducers };
    std::atomic<bool> go { false };
    Lines out;

    std::vector<std::thread> producers;
    for (int32_t p = 0; p < kProducers; ++p)
        producers.emplace_back([&, p] {
            while (!go.load())
                std::this_thread::yield();
            for (int32_t i = 0; i < kLines; ++i) {
                accepted[size_t(p)][size_t(i)] = queue.pushFormatted("%d:%d", p, i) ? 1 : 0;
                if (i % 64 == 0)
                    std::this_thread::yield();
            }
            running.fetch_sub(1);
        });
    std::thread consumer([&] {
        go.store(true);
        while (running.load() > 0)
            if (out.drainFrom(queue) == 0)
                std::this_thread::yield();
        out.drainFrom(queue); // what was published after the last producer finished
    });
    for (std::thread& t : producers)
        t.join();
    consumer.join();

    std::vector<int32_t> last(kProducers, -1);
    std::vector<std::vector<char>> seen(kProducers, std::vector<char>(kLines, 0));
    for (const std::string& line : out.lines) {
        int p = -1;
        int i = -1;
        BOOST_REQUIRE(std::sscanf(line.c_str(), "%d:%d", &p, &i) == 2);
        BOOST_REQUIRE(p >= 0 && p < kProducers && i >= 0 && i < kLines);
        BOOST_REQUIRE(i > last[size_t(p)]); // a producer's order holds
        last[size_t(p)] = i;
        seen[size_t(p)][size_t(i)] = 1;
    }
    int64_t refused = 0;
    for (int32_t p = 0; p < kProducers; ++p)
        for (int32_t i = 0; i < kLines; ++i) {
            BOOST_REQUIRE(seen[size_t(p)][size_t(i)] == accepted[size_t(p)][size_t(i)]);
            refused += accepted[size_t(p)][size_t(i)] == 0 ? 1 : 0;
        }
    BOOST_TEST(queue.droppedTotal() == refused);
    BOOST_TEST(int64_t(out.lines.size()) + refused == int64_t(kProducers) * kLines);
}

BOOST_AUTO_TEST_SUITE_END()
