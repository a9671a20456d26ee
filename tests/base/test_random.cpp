// The framework's pseudo-random sequences.
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Math/KT_Random.h"

#include <bit>
#include <cstdint>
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

BOOST_AUTO_TEST_CASE(voice_streams_leave_the_shared_sequence_alone_and_differ)
{
    // Two threads draw inside scopes of two voices' sequences at once: each gets exactly its
    // voice's sequence, the shared pair does not move, and the two voices do not play the same
    // noise shifted by a draw.
    KT_RandomSequence streams[2]
        = { KT_RandomSequence::forVoice(0), KT_RandomSequence::forVoice(1) };
    std::vector<float> drawn[2] = { std::vector<float>(4096), std::vector<float>(4096) };
    const KT_RandomSequence before = KT_RandomSequence::getSharedState();
    auto voice = [&](int32_t v) {
        KT_RandomSequence::StreamScope scope(streams[v]);
        for (float& x : drawn[v])
            x = KT_RandomSequence::drawShared();
    };
    std::thread first(voice, 0);
    std::thread second(voice, 1);
    first.join();
    second.join();
    const KT_RandomSequence after = KT_RandomSequence::getSharedState();
    BOOST_TEST(after.adder == before.adder);
    BOOST_TEST(after.value == before.value);

    for (int32_t v = 0; v < 2; ++v) {
        KT_RandomSequence expected = KT_RandomSequence::forVoice(v);
        int32_t mismatches = 0;
        for (float x : drawn[v])
            mismatches += x == expected.draw() ? 0 : 1;
        BOOST_TEST(mismatches == 0, "voice " << v);
        // The scope drew on the voice's own record: it goes on from there next time.
        BOOST_TEST(streams[v].value == expected.value);
        for (float x : drawn[v])
            BOOST_TEST((x >= 1.0f && x < 2.0f));
    }
    for (int32_t shift = -2; shift <= 2; ++shift) {
        int32_t same = 0;
        for (int32_t i = 2; i < 4094; ++i)
            same += drawn[0][size_t(i)] == drawn[1][size_t(i + shift)] ? 1 : 0;
        BOOST_TEST(same < 8, "shift " << shift);
    }
}

BOOST_AUTO_TEST_CASE(scopes_nest_and_the_shared_sequence_comes_back_after_them)
{
    KT_RandomSequence outer = KT_RandomSequence::forVoice(3);
    KT_RandomSequence inner = KT_RandomSequence::forVoice(4);
    KT_RandomSequence expectOuter = outer;
    KT_RandomSequence expectInner = inner;
    {
        KT_RandomSequence::StreamScope a(outer);
        BOOST_TEST(KT_RandomSequence::drawShared() == expectOuter.draw());
        {
            KT_RandomSequence::StreamScope b(inner);
            BOOST_TEST(KT_RandomSequence::drawShared() == expectInner.draw());
        }
        BOOST_TEST(KT_RandomSequence::drawShared() == expectOuter.draw());
    }
    // Back on the shared sequence, a draw advances the pair again.
    const KT_RandomSequence start = KT_RandomSequence::getSharedState();
    KT_RandomSequence expected = start;
    BOOST_TEST(KT_RandomSequence::drawShared() == expected.draw());
    BOOST_TEST(KT_RandomSequence::getSharedState().value == expected.value);
}

BOOST_AUTO_TEST_CASE(a_block_of_draws_is_the_calls_it_stands_for)
{
    // Inside a voice's scope and on the shared sequence alike, a block gives the numbers of as
    // many single draws, in order, and leaves the sequence where they would; an empty block
    // draws nothing.
    auto check = [](const char* where, auto drawSingle, auto state) {
        const auto before = state();
        float single[37];
        for (float& x : single)
            x = drawSingle();
        const auto afterSingles = state();
        state(before);
        float block[37] = {};
        KT_RandomSequence::drawSharedUnitBlock(block, 0);
        BOOST_TEST(state().value == before.value, where);
        KT_RandomSequence::drawSharedUnitBlock(block, 37);
        int32_t mismatches = 0;
        for (int32_t i = 0; i < 37; ++i)
            mismatches
                += std::bit_cast<uint32_t>(block[i]) == std::bit_cast<uint32_t>(single[i]) ? 0 : 1;
        BOOST_TEST(mismatches == 0, where);
        BOOST_TEST(state().adder == afterSingles.adder, where);
        BOOST_TEST(state().value == afterSingles.value, where);
    };

    KT_RandomSequence stream = KT_RandomSequence::forVoice(5);
    {
        KT_RandomSequence::StreamScope scope(stream);
        const KT_RandomSequence shared = KT_RandomSequence::getSharedState();
        check(
            "voice stream", [] { return KT_RandomSequence::drawSharedUnit(); },
            [&](auto... set) {
                if constexpr (sizeof...(set) > 0)
                    ((stream = set), ...);
                return stream;
            });
        BOOST_TEST(KT_RandomSequence::getSharedState().value == shared.value);
    }
    check(
        "shared sequence", [] { return KT_RandomSequence::drawSharedUnit(); },
        [](auto... set) {
            if constexpr (sizeof...(set) > 0)
                (KT_RandomSequence::setSharedState(set), ...);
            return KT_RandomSequence::getSharedState();
        });
}

BOOST_AUTO_TEST_SUITE_END()
