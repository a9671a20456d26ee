#include <boost/test/unit_test.hpp>

#include "tests/framework/FrameworkTestModules.h"
#include "tests/support/TestLog.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using ZarnTest::TestModule;

namespace {

/** True when `bytes` at p hold the pattern a module's setup writes into voice 0. */
bool holdsSetupPattern(const uint8_t* p, int32_t bytes)
{
    for (int32_t i = 0; i < bytes; ++i) {
        if (p[i] != uint8_t(0xA0 + i))
            return false;
    }
    return true;
}

} // namespace

BOOST_AUTO_TEST_SUITE(AudioObjectMemory)

BOOST_AUTO_TEST_CASE(voice_state_is_counted_in_16_byte_steps)
{
    TestModule module(nullptr, "M: M", 20);
    BOOST_TEST(module.sumVoiceMemorySize() == 32);
    BOOST_TEST(module.mVoiceWords == 8);
    TestModule empty(nullptr, "E: E", 0);
    BOOST_TEST(empty.sumVoiceMemorySize() == 0);
    TestModule exact(nullptr, "X: X", 48);
    BOOST_TEST(exact.sumVoiceMemorySize() == 48);
}

/**
 * A voice-circuit-like parent P (24 bytes of its own) running its children M (20 bytes) and
 * N (8 bytes) for 16 voices; the chain of children takes 32 + 16 = 48 bytes per voice.
 */
struct VoiceTree {
    std::vector<std::string> log;
    TestModule* parent = new TestModule(nullptr, "P: P", 24, 72);
    TestModule* m = new TestModule(nullptr, "M: M", 20, 4);
    TestModule* n = new TestModule(nullptr, "N: N", 8, 0);
    VoiceTree()
    {
        parent->mChildVoices = 16;
        parent->addChild(m);
        parent->addChild(n);
        for (TestModule* module : { parent, m, n })
            module->log = &log;
    }
    ~VoiceTree() { delete parent; }
};

BOOST_AUTO_TEST_CASE(children_of_a_voice_parent_exist_once_per_voice)
{
    VoiceTree t;
    const int32_t voiceBytes = t.parent->sumVoiceMemorySize();
    const int32_t sharedBytes = t.parent->sumSharedMemorySize();
    BOOST_TEST(voiceBytes == 32 + 48 * 16);
    BOOST_TEST(sharedBytes == 80 + 16 + 0);

    constexpr int32_t kGuard = 64;
    std::vector<uint8_t> voice(size_t(voiceBytes + kGuard), 0xEE);
    std::vector<uint8_t> shared(size_t(sharedBytes + kGuard), 0xEE);
    uint8_t* voiceCursor = voice.data();
    uint8_t* sharedCursor = shared.data();
    t.parent->assignMemory(voiceCursor, sharedCursor, nullptr);

    // The cursors end exactly where the sums said.
    BOOST_TEST(voiceCursor == voice.data() + voiceBytes);
    BOOST_TEST(sharedCursor == shared.data() + sharedBytes);
    BOOST_TEST(t.parent->getChannelMemory(0) == static_cast<void*>(voice.data()));
    BOOST_TEST(t.m->getChannelMemory(0) == static_cast<void*>(voice.data() + 32));
    BOOST_TEST(t.n->getChannelMemory(0) == static_cast<void*>(voice.data() + 64));
    BOOST_TEST(t.parent->getSharedMemory() == static_cast<void*>(shared.data()));
    BOOST_TEST(t.m->getSharedMemory() == static_cast<void*>(shared.data() + 80));
    BOOST_TEST(t.n->getSharedMemory() == static_cast<void*>(shared.data() + 96));

    for (TestModule* module : { t.parent, t.m, t.n })
        BOOST_TEST(module->setupCalls == 1);
    // Every voice of M and N is a copy of voice 0 as setup left it.
    for (int32_t v = 0; v < 16; ++v) {
        BOOST_TEST(holdsSetupPattern(voice.data() + 32 + 48 * v, 20), "M voice " << v);
        BOOST_TEST(holdsSetupPattern(voice.data() + 64 + 48 * v, 8), "N voice " << v);
    }
    for (int32_t i = voiceBytes; i < voiceBytes + kGuard; ++i)
        BOOST_TEST(voice[size_t(i)] == 0xEE);

    BOOST_TEST(t.m->mVoiceStride == 48);
    BOOST_TEST(t.m->mVoiceCount == 16);
    BOOST_TEST(t.n->mVoiceCount == 16);
    BOOST_TEST(t.parent->mVoiceCount == 1);
    // The layout hook runs after the later siblings have been laid out.
    BOOST_TEST(t.log == (std::vector<std::string> { "layout N: N", "layout M: M" }),
        boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(channel_instances_are_all_counted)
{
    TestModule parent(nullptr, "P: P", 0);
    auto* split = new TestModule(nullptr, "S: S", 20);
    auto* after = new TestModule(nullptr, "A: A", 16);
    split->setChannelInstances(2);
    parent.addChild(split);
    parent.addChild(after);
    const int32_t bytes = parent.sumVoiceMemorySize();
    BOOST_TEST(bytes == 2 * 32 + 16);
    std::vector<uint8_t> voice(static_cast<size_t>(bytes));
    std::vector<uint8_t> shared(16);
    uint8_t* voiceCursor = voice.data();
    uint8_t* sharedCursor = shared.data();
    parent.assignMemory(voiceCursor, sharedCursor, nullptr);
    BOOST_TEST(split->getChannelMemory(1) == static_cast<void*>(voice.data() + 32));
    BOOST_TEST(after->getChannelMemory(0) == static_cast<void*>(voice.data() + 64));
    BOOST_TEST(voiceCursor == voice.data() + bytes);
}

BOOST_AUTO_TEST_CASE(no_memory_before_assignment)
{
    TestModule module(nullptr, "M: M", 20);
    BOOST_TEST(module.getChannelMemory(0) == nullptr);
    BOOST_TEST(module.getSharedMemory() == nullptr);
    module.setVoiceLayout(4, 32); // nothing to copy yet
    BOOST_TEST(module.mVoiceCount == 4);
}

BOOST_AUTO_TEST_CASE(shared_block_is_reused_and_grown)
{
    ZarnTest::LogCapture log;
    TestModule module(nullptr, "FX1: Effect1");
    auto* first = static_cast<uint8_t*>(module.getSharedMemoryBlock(200));
    BOOST_REQUIRE(first != nullptr);
    BOOST_TEST(log.contains("size: 200 FX1: Effect1"));
    BOOST_TEST(reinterpret_cast<uintptr_t>(first) % 16 == 0u);
    for (int i = 0; i < 200; ++i)
        BOOST_TEST(first[i] == 0);
    std::memset(first, 0x77, 200);

    ZarnTest::LogCapture quiet;
    BOOST_TEST(module.getSharedMemoryBlock(100) == static_cast<void*>(first));
    BOOST_TEST(!quiet.contains("size:"));

    auto* grown = static_cast<uint8_t*>(module.getSharedMemoryBlock(300));
    BOOST_REQUIRE(grown != nullptr);
    for (int i = 0; i < 300; ++i)
        BOOST_TEST(grown[i] == 0);
    BOOST_TEST(quiet.contains("size: 300 FX1: Effect1"));
    BOOST_TEST(module.getSharedMemoryRecord()->size == 300);
    BOOST_TEST(module.getSharedMemoryRecord()->count == 1);
    BOOST_TEST(module.getSharedMemoryRecord()->owner == &module);
}

BOOST_AUTO_TEST_CASE(shared_records_are_counted_and_freed_by_the_last_holder)
{
    auto a = std::make_unique<TestModule>(nullptr, "A: A");
    auto b = std::make_unique<TestModule>(nullptr, "B: B");
    auto c = std::make_unique<TestModule>(nullptr, "C: C");
    a->getSharedMemoryBlock(64);
    KT_SharedMemoryRecord* shared = a->getSharedMemoryRecord();
    b->setSharedMemoryRecord(shared);
    BOOST_TEST(b->getSharedMemoryRecord() == shared);
    BOOST_TEST(shared->count == 2);
    BOOST_TEST(b->getSharedMemoryBlock(32) == shared->block); // the shared block serves B too

    c->getSharedMemoryBlock(16);
    KT_SharedMemoryRecord* own = c->getSharedMemoryRecord();
    ZarnTest::LogCapture log;
    c->setSharedMemoryRecord(shared);
    BOOST_TEST(log.contains("Duplicate Shared Memory Pointer ERROR in C: C"));
    BOOST_TEST(c->getSharedMemoryRecord() == own);
    BOOST_TEST(shared->count == 2);
    BOOST_TEST(own->count == 1);

    a.reset();
    BOOST_TEST(!log.contains("deletes sharedMemoryRec"));
    BOOST_TEST(shared->count == 1);
    b.reset();
    BOOST_TEST(log.contains("B: B deletes sharedMemoryRec of size 64"));
    c.reset();
    BOOST_TEST(log.contains("C: C deletes sharedMemoryRec of size 16"));
}

BOOST_AUTO_TEST_SUITE_END()
