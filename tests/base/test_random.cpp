// The framework's pseudo-random sequences.
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Math/KT_Random.h"

#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

BOOST_AUTO_TEST_SUITE(KT_RandomSequences)

BOOST_AUTO_TEST_CASE(text_seeded_generator_gives_the_stored_response)
{
    const uint64_t response[16] = {
        0x739E6114750FE062,
        0x92165249AC55A722,
        0xEAF6E40D975884EC,
        0x468D2DDE57008EE5,
        0xF710FE53172196B8,
        0xBA17BEF4BC977B95,
        0x3B3B85B0BF061022,
        0x59F3328474FC5482,
        0xC91B684250C6CCAB,
        0xAD677C9C2BA50BF2,
        0x6247A786A104FD65,
        0xAD18F8EB696B0DDF,
        0x8EBA976F1CC94C04,
        0x69D06859661B5F9C,
        0x803481F525B50E23,
        0x723837FA1A878CFF,
    };
    KT_RandomSequenceGenerator generator;
    BOOST_CHECK_EQUAL(generator.getState(), 0x5EA2AFBCu);
    generator.seed("Hello");
    BOOST_CHECK_EQUAL(generator.getState(), 0x10EBB5F0A184A120u);
    for (uint64_t expected : response)
        BOOST_CHECK_EQUAL(generator.next(), expected);
}

BOOST_AUTO_TEST_CASE(an_empty_seed_leaves_the_state)
{
    KT_RandomSequenceGenerator generator;
    generator.seed("");
    BOOST_CHECK_EQUAL(generator.getState(), 0x5EA2AFBCu);
}

BOOST_AUTO_TEST_CASE(sequence_steps_and_range)
{
    KT_RandomSequence a, b;
    // First step from (0, 0): adder 0x3336A4C3, value 0x8C52F + 0x3336A4C3.
    const float first = a.draw();
    BOOST_CHECK_EQUAL(a.adder, 0x3336A4C3u);
    BOOST_CHECK_EQUAL(a.value, 0x333F69F2u);
    BOOST_CHECK_EQUAL(first, KT_RandomSequence::toFloat(0x333F69F2u));
    BOOST_CHECK_EQUAL(b.drawUnit(), first - 1.0f);
    for (int i = 0; i < 10000; ++i) {
        const float r = a.draw();
        BOOST_CHECK_GE(r, 1.0f);
        BOOST_CHECK_LT(r, 2.0f);
        BOOST_CHECK_EQUAL(b.draw(), r); // two instances from (0, 0) give the same sequence
    }
}

BOOST_AUTO_TEST_CASE(concurrent_shared_draws_lose_no_step)
{
    KT_RandomSequence start;
    start.adder = 12345;
    start.value = 678;
    KT_RandomSequence::setSharedState(start);
    constexpr int kThreads = 4;
    constexpr int kDraws = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < kDraws; ++i)
                (void)KT_RandomSequence::drawSharedUnit();
        });
    for (auto& thread : threads)
        thread.join();
    KT_RandomSequence expected = start;
    for (int i = 0; i < kThreads * kDraws; ++i)
        expected.draw();
    const KT_RandomSequence after = KT_RandomSequence::getSharedState();
    BOOST_CHECK_EQUAL(after.adder, expected.adder);
    BOOST_CHECK_EQUAL(after.value, expected.value);
}

BOOST_AUTO_TEST_CASE(worker_streams_leave_the_shared_sequence_alone_and_differ)
{
    // Two threads that each take a stream of their own: their draws do not move the shared
    // pair, and the two streams are not the same noise shifted by a draw.
    std::vector<float> a(64), b(64);
    KT_RandomSequence before;
    KT_RandomSequence after;
    auto worker = [](std::vector<float>& out) {
        KT_RandomSequence::useThreadStream(true);
        for (float& v : out)
            v = KT_RandomSequence::drawShared();
        KT_RandomSequence::useThreadStream(false);
    };
    std::thread first(worker, std::ref(a));
    first.join();
    before = KT_RandomSequence::getSharedState();
    std::thread second(worker, std::ref(b));
    second.join();
    after = KT_RandomSequence::getSharedState();
    // Taking a stream draws nothing from the shared sequence: a worker that starts late must
    // not move the sequence the audio thread draws from.
    BOOST_TEST(after.adder == before.adder);
    BOOST_TEST(after.value == before.value);
    for (int32_t shift = -2; shift <= 2; ++shift) {
        int32_t same = 0;
        for (int32_t i = 2; i < 62; ++i)
            same += a[size_t(i)] == b[size_t(i + shift)] ? 1 : 0;
        BOOST_TEST(same < 4, "shift " << shift);
    }
    for (float v : a)
        BOOST_TEST((v >= 1.0f && v < 2.0f));

    // Back on the shared sequence, a draw advances the pair again.
    const KT_RandomSequence start = KT_RandomSequence::getSharedState();
    KT_RandomSequence::drawShared();
    BOOST_TEST(KT_RandomSequence::getSharedState().value != start.value);
}

BOOST_AUTO_TEST_SUITE_END()
