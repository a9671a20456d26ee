// The parameter plumbing the four effects of the effect slots answer from their tables: every
// value's field in the parameter block, no storage out of range or before set-up, the memory
// sizes, and a value list only for the one parameter that has one.

#include "Projects/Zarn/Effects/Zarn_Chorus.h"
#include "Projects/Zarn/Effects/Zarn_Delay.h"
#include "Projects/Zarn/Effects/Zarn_Phaser.h"
#include "Projects/Zarn/Effects/Zarn_Plate.h"
#include "tests/instrument/EffectRig.h"

#include <boost/test/unit_test.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

/** What an effect's table must answer. */
struct EffectTableCase {
    const char* moduleName;
    /** Each parameter's byte offset in the block, in index order. */
    std::vector<std::size_t> offsets;
    int32_t blockBytes;
    int32_t voiceBytes;
    /** The parameter with a value list and its entry count (0: no parameter has one). */
    int32_t listIndex;
    int32_t listCount;
};

template <class Effect> void checkEffectTable(const EffectTableCase& c)
{
    const int32_t n = int32_t(c.offsets.size());
    const int32_t outside[] = { -1, n, n + 100 };
    {
        // Not set up: there is no block to point into.
        Effect bare(nullptr, c.moduleName);
        for (int32_t i = -1; i <= n; ++i)
            BOOST_TEST(bare.getParameterPointer(i) == nullptr, "index " << i);
    }
    EffectTest::EffectRig<Effect> rig(48000.0, c.moduleName);
    Effect& m = *rig.module;
    BOOST_TEST(m.getNumParameters(false) == n);
    BOOST_TEST(m.getSharedMemorySize() == c.blockBytes);
    BOOST_TEST(m.getVoiceMemorySize() == c.voiceBytes);
    auto* block = static_cast<uint8_t*>(m.getSharedMemory());
    BOOST_REQUIRE(block != nullptr);
    for (int32_t i = 0; i < n; ++i) {
        BOOST_TEST(m.getParameterPointer(i) == static_cast<void*>(block + c.offsets[size_t(i)]),
            "index " << i);
    }
    for (int32_t i : outside) {
        BOOST_TEST(m.getParameterInfo(i) == nullptr, "index " << i);
        BOOST_TEST(m.getParameterPointer(i) == nullptr, "index " << i);
    }
    for (int32_t i = -1; i <= n; ++i) {
        KT_ValueText untouched {};
        KT_ValueText* list = &untouched;
        const int32_t count = m.getValueList(i, &list);
        if (c.listCount > 0 && i == c.listIndex) {
            BOOST_TEST(count == c.listCount, "index " << i);
            BOOST_TEST(list != &untouched, "index " << i);
        } else {
            // No list: 0 entries and the caller's pointer as it was.
            BOOST_TEST(count == 0, "index " << i);
            BOOST_TEST(list == &untouched, "index " << i);
        }
    }
}

std::vector<std::size_t> floatOffsets(int32_t count)
{
    std::vector<std::size_t> offsets;
    for (int32_t i = 0; i < count; ++i)
        offsets.push_back(size_t(i) * sizeof(float));
    return offsets;
}

} // namespace

BOOST_AUTO_TEST_SUITE(EffectTables)

BOOST_AUTO_TEST_CASE(chorus)
{
    using B = Zarn_Chorus::Block;
    checkEffectTable<Zarn_Chorus>({ "Chrs1: Chorus1",
        { offsetof(B, type), offsetof(B, rate), offsetof(B, depth), offsetof(B, wet) },
        int32_t(sizeof(B)), 0, Zarn_Chorus::kType, 3 });
}

BOOST_AUTO_TEST_CASE(phaser)
{
    using B = Zarn_Phaser::Block;
    checkEffectTable<Zarn_Phaser>({ "Phase1: Phaser1",
        { offsetof(B, type), offsetof(B, rate), offsetof(B, feedback), offsetof(B, stereo),
            offsetof(B, sync), offsetof(B, phase), offsetof(B, wet), offsetof(B, depth),
            offsetof(B, center) },
        int32_t(sizeof(B)), 0, Zarn_Phaser::kType, 2 });
}

BOOST_AUTO_TEST_CASE(delay)
{
    // The eleven values in table order, one float each.
    checkEffectTable<Zarn_Delay>(
        { "Delay1: Delay1", floatOffsets(11), int32_t(sizeof(Zarn_Delay::Block)), 0, 0, 0 });
}

BOOST_AUTO_TEST_CASE(plate)
{
    using B = Zarn_Plate::Block;
    // The plate asks for voice memory although it keeps its state in the module.
    checkEffectTable<Zarn_Plate>({ "Plate1: Plate1",
        { offsetof(B, pre), offsetof(B, diff), offsetof(B, damp), offsetof(B, decay),
            offsetof(B, size), offsetof(B, dry), offsetof(B, wet) },
        int32_t(sizeof(B)), 16, 0, 0 });
}

BOOST_AUTO_TEST_SUITE_END()
