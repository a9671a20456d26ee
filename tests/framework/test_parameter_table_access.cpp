// The shared parameter-table accessors: an index outside the table or a missing block gets null
// or 0, and the caller's list pointer changes only when a list is handed out.

#include "KantilFrame/Objects/KT_ParameterTableAccess.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <ostream>

namespace bdata = boost::unit_test::data;

namespace {

constexpr int32_t kSize = 3;

/** An index asked for and the slot it must reach (-1: none). */
struct IndexCase {
    int32_t index;
    int32_t slot;
};
std::ostream& operator<<(std::ostream& out, const IndexCase& c)
{
    return out << "index " << c.index;
}

const IndexCase kIndexCases[] = {
    { std::numeric_limits<int32_t>::min(), -1 },
    { -1, -1 },
    { 0, 0 },
    { 1, 1 },
    { 2, 2 },
    { 3, -1 },
    { std::numeric_limits<int32_t>::max(), -1 },
};

ParameterInfo gRecords[kSize];

/** A block whose fields do not lie in table order, so a wrong offset lands elsewhere. */
struct ShuffledBlock {
    float a, b, c;
};
constexpr std::size_t kOffsets[kSize]
    = { offsetof(ShuffledBlock, c), offsetof(ShuffledBlock, a), offsetof(ShuffledBlock, b) };

/** A block with one field more than there are records (like an undeclared selector word). */
struct WideBlock {
    float a, b, c, d;
};
constexpr std::size_t kWideOffsets[kSize + 1] = { offsetof(WideBlock, d), offsetof(WideBlock, c),
    offsetof(WideBlock, b), offsetof(WideBlock, a) };
std::size_t wideOffset(int32_t index)
{
    return kWideOffsets[index];
}

KT_ValueText gNames[2];
KT_ValueText gSentinel[1];

/** A table whose lookup finds a list for index 1, an empty one for 2 and none elsewhere. */
struct LookupTable {
    const KT_ValueText* valueList(int32_t index, int32_t& count) const
    {
        count = index == 1 ? 2 : 0;
        return index == 1 || index == 2 ? gNames : nullptr;
    }
};

} // namespace

BOOST_AUTO_TEST_SUITE(ParameterTableAccess)

BOOST_DATA_TEST_CASE(a_record_only_inside_the_table, bdata::make(kIndexCases), c)
{
    ParameterInfo* expected = c.slot < 0 ? nullptr : &gRecords[c.slot];
    BOOST_TEST(KT_tableRecord(gRecords, c.index) == expected);
}

BOOST_DATA_TEST_CASE(a_field_only_inside_the_table_and_with_a_block, bdata::make(kIndexCases), c)
{
    ShuffledBlock block {};
    auto* bytes = reinterpret_cast<uint8_t*>(&block);
    void* byArray = c.slot < 0 ? nullptr : bytes + kOffsets[c.slot];
    BOOST_TEST(KT_tableField(&block, kOffsets, c.index) == byArray);
    WideBlock wide {};
    auto* wideBytes = reinterpret_cast<uint8_t*>(&wide);
    void* byFunction = c.slot < 0 ? nullptr : wideBytes + kWideOffsets[c.slot];
    BOOST_TEST(KT_tableField<kSize>(&wide, &wideOffset, c.index) == byFunction);
    float* word = c.slot < 0 ? nullptr : &block.a + c.slot;
    BOOST_TEST(KT_tableWord<kSize>(&block.a, c.index) == word);

    BOOST_TEST(KT_tableField(nullptr, kOffsets, c.index) == nullptr);
    BOOST_TEST(KT_tableField<kSize>(nullptr, &wideOffset, c.index) == nullptr);
    BOOST_TEST(KT_tableWord<kSize>(static_cast<float*>(nullptr), c.index) == nullptr);
}

BOOST_DATA_TEST_CASE(a_wider_bound_reaches_the_undeclared_field, bdata::make({ 3, 4 }), index)
{
    WideBlock wide {};
    void* expected = index < kSize + 1 ? &wide.a : nullptr;
    BOOST_TEST(KT_tableField<kSize + 1>(&wide, &wideOffset, index) == expected);
}

BOOST_DATA_TEST_CASE(a_single_list_only_for_its_parameter, bdata::make(kIndexCases), c)
{
    const int32_t listIndex = 1;
    KT_ValueText* out = gSentinel;
    const int32_t count = KT_tableValueList(c.index, listIndex, gNames, &out);
    const bool handed = c.index == listIndex;
    BOOST_TEST(count == (handed ? 2 : 0));
    BOOST_TEST(out == (handed ? gNames : gSentinel));
    BOOST_TEST(KT_tableValueList(c.index, listIndex, gNames, nullptr) == count);
}

BOOST_DATA_TEST_CASE(a_looked_up_list_only_when_found_and_not_empty, bdata::make(kIndexCases), c)
{
    KT_ValueText* out = gSentinel;
    const int32_t count = KT_tableValueList(LookupTable {}, c.index, &out);
    const bool handed = c.index == 1;
    BOOST_TEST(count == (handed ? 2 : 0));
    BOOST_TEST(out == (handed ? gNames : gSentinel));
    BOOST_TEST(KT_tableValueList(LookupTable {}, c.index, nullptr) == count);
}

BOOST_AUTO_TEST_SUITE_END()
