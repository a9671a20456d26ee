// Shared value lists and the DSP and math constant tables.
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Math/KT_SharedTables.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <string>

namespace {

struct ListRef {
    const char* name;
    const KT_ValueText* slots;
    int count;
};

template <size_t N> ListRef listOf(const char* name, const KT_ValueText (&table)[N])
{
    return ListRef { name, table, static_cast<int>(N) };
}
#define LIST(table) listOf(#table, table)

const ListRef kLists[] = {
    LIST(kGraphicsGammaOptions),
    LIST(kUISizeOptions),
    LIST(kBlendModeNames),
    LIST(kResampleFilterNames),
    LIST(kDragDataKindNames),
    LIST(kMidiAssignModeNames),
    LIST(kMidiControllerTypeNames),
    LIST(kMidiChannelNames),
    LIST(kMidiControllerNames),
    LIST(kDotShapeNames),
    LIST(kAutoTagOptions),
    LIST(kSmoothingOptions),
    LIST(kThreadCountOptions),
    LIST(kNoYesOptions),
    LIST(kFilterTypeNames),
    LIST(kFilterTypeNamesAllPass),
};

std::string slot(const KT_ValueText* list, int index)
{
    return list[index].text;
}

uint32_t bitsOf(float v)
{
    return std::bit_cast<uint32_t>(v);
}

} // namespace

BOOST_AUTO_TEST_SUITE(KT_SharedTableLists)

BOOST_AUTO_TEST_CASE(every_text_fits_its_slot)
{
    static_assert(sizeof(KT_ValueText) == 32);
    for (const ListRef& list : kLists) {
        BOOST_TEST_CONTEXT(list.name)
        {
            for (int i = 0; i < list.count; ++i)
                BOOST_CHECK_LE(std::strlen(list.slots[i].text), 31u);
        }
    }
}

BOOST_AUTO_TEST_CASE(midi_controller_names)
{
    BOOST_CHECK_EQUAL(std::size(kMidiControllerNames), 159u);
    BOOST_CHECK_EQUAL(slot(kMidiControllerNames, 0), "1");
    BOOST_CHECK_EQUAL(slot(kMidiControllerNames, 126), "127");
    BOOST_CHECK_EQUAL(slot(kMidiControllerNames, 127), "00+32");
    BOOST_CHECK_EQUAL(slot(kMidiControllerNames, 128), "01+33");
    BOOST_CHECK_EQUAL(slot(kMidiControllerNames, 137), "10+42");
    BOOST_CHECK_EQUAL(slot(kMidiControllerNames, 158), "31+63");
    for (int i = 0; i < 127; ++i)
        BOOST_CHECK_EQUAL(slot(kMidiControllerNames, i), std::to_string(i + 1));
    for (int msb = 0; msb < 32; ++msb) {
        char expected[8];
        std::snprintf(expected, sizeof expected, "%02d+%d", msb, msb + 32);
        BOOST_CHECK_EQUAL(slot(kMidiControllerNames, 127 + msb), expected);
    }
}

BOOST_AUTO_TEST_CASE(option_lists_in_index_order)
{
    BOOST_CHECK_EQUAL(slot(kUISizeOptions, 3), "100%");
    BOOST_CHECK_EQUAL(slot(kUISizeOptions, 0), "70%");
    BOOST_CHECK_EQUAL(slot(kUISizeOptions, 13), "200%");
    BOOST_CHECK_EQUAL(slot(kGraphicsGammaOptions, 2), "neutral");
    BOOST_CHECK_EQUAL(slot(kGraphicsGammaOptions, 5), "");
    BOOST_CHECK_EQUAL(slot(kBlendModeNames, 7), "colourdodge");
    BOOST_CHECK_EQUAL(slot(kBlendModeNames, 12), "erase");
    BOOST_CHECK_EQUAL(slot(kBlendModeNames, 13), "");
    BOOST_CHECK_EQUAL(slot(kResampleFilterNames, 0), "Nearest Neighbour");
    BOOST_CHECK_EQUAL(slot(kResampleFilterNames, 7), "Mitchell 2pass");
    BOOST_CHECK_EQUAL(slot(kDragDataKindNames, 2), "preset directory");
    BOOST_CHECK_EQUAL(slot(kMidiAssignModeNames, 10), "pageLeftRight");
    BOOST_CHECK_EQUAL(slot(kMidiAssignModeNames, 14), "pageDown");
    BOOST_CHECK_EQUAL(slot(kMidiControllerTypeNames, 3), "Continuous14bit");
    BOOST_CHECK_EQUAL(slot(kMidiChannelNames, 0), "1");
    BOOST_CHECK_EQUAL(slot(kMidiChannelNames, 15), "16");
    BOOST_CHECK_EQUAL(slot(kDotShapeNames, 1), "circle");
    BOOST_CHECK_EQUAL(slot(kAutoTagOptions, 2), "if empty");
    BOOST_CHECK_EQUAL(slot(kSmoothingOptions, 1), "LIGHT");
    BOOST_CHECK_EQUAL(slot(kThreadCountOptions, 0), "2");
    BOOST_CHECK_EQUAL(slot(kThreadCountOptions, 6), "8");
    BOOST_CHECK_EQUAL(slot(kNoYesOptions, 1), "YES");
}

BOOST_AUTO_TEST_CASE(filter_type_lists_have_32_slots_with_empty_tails)
{
    BOOST_CHECK_EQUAL(std::size(kFilterTypeNames), 32u);
    BOOST_CHECK_EQUAL(std::size(kFilterTypeNamesAllPass), 32u);
    BOOST_CHECK_EQUAL(slot(kFilterTypeNames, 4), "Peaking");
    BOOST_CHECK_EQUAL(slot(kFilterTypeNames, 8), "Gain");
    BOOST_CHECK_EQUAL(slot(kFilterTypeNamesAllPass, 4), "Low Shelving");
    BOOST_CHECK_EQUAL(slot(kFilterTypeNamesAllPass, 7), "All Pass");
    for (int i = 9; i < 32; ++i)
        BOOST_CHECK_EQUAL(slot(kFilterTypeNames, i), "");
    for (int i = 8; i < 32; ++i)
        BOOST_CHECK_EQUAL(slot(kFilterTypeNamesAllPass, i), "");
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(KT_SharedTableConstants)

BOOST_AUTO_TEST_CASE(half_band_vectors_pair_coefficients_a_a_b_b)
{
    // The coefficients to eight decimals, in order.
    const double setA[12] = { 0.01677467, 0.06501319, 0.13902149, 0.2309413, 0.33250111, 0.43649423,
        0.53766108, 0.63296098, 0.72141838, 0.80378085, 0.88218582, 0.95996875 };
    const double setB[12] = { 0.0366815, 0.13654763, 0.27463177, 0.42313862, 0.56109899, 0.67754006,
        0.76974183, 0.83988965, 0.89226079, 0.93154198, 0.96209455, 0.98781639 };
    const double setC[4] = { 0.12073212, 0.39036217, 0.66320205, 0.89078683 };
    const auto check = [](const KT_VFConstant* vectors, const double* coefficients, int count) {
        for (int k = 0; k < count / 2; ++k) {
            BOOST_CHECK_EQUAL(reinterpret_cast<uintptr_t>(vectors[k].lanes) % 16, 0u);
            const VF v = vectors[k].load();
            BOOST_CHECK_EQUAL(v[0], v[1]);
            BOOST_CHECK_EQUAL(v[2], v[3]);
            // Each stored coefficient, rounded to eight decimals, gives the listed value.
            BOOST_CHECK_LE(std::fabs(v[0] - coefficients[2 * k]), 5e-9);
            BOOST_CHECK_LE(std::fabs(v[2] - coefficients[2 * k + 1]), 5e-9);
        }
    };
    check(kHalfBandCoefficientsA, setA, 12);
    check(kHalfBandCoefficientsB, setB, 12);
    check(kHalfBandCoefficientsC, setC, 4);
    // The first coefficients of A and B are the floats 0x3C896B07 and 0x3D163F58.
    BOOST_CHECK_EQUAL(bitsOf(kHalfBandCoefficientsA[0].lanes[0]), 0x3C896B07u);
    BOOST_CHECK_EQUAL(bitsOf(kHalfBandCoefficientsB[0].lanes[0]), 0x3D163F58u);
}

BOOST_AUTO_TEST_CASE(math_constants)
{
    volatile float two = 2.0f;
    const float ln2 = std::log(static_cast<float>(two));
    BOOST_CHECK_EQUAL(kLn2f, ln2);
    BOOST_CHECK_EQUAL(kInvLn2, 1.0f / ln2);
    BOOST_CHECK_EQUAL(bitsOf(kInvLn2), 0x3FB8AA3Bu);
    BOOST_CHECK_EQUAL(kVF_ExponentConstants.lanes[0], 2.0f / ln2);
    BOOST_CHECK_CLOSE(kVF_ExponentConstants.lanes[0], 2.0f * std::log2(std::exp(1.0f)), 1e-5f);
    BOOST_CHECK_EQUAL(kInvFastLog2E, 1.0f / fastLog2(2.7182817f));
    BOOST_CHECK_CLOSE(kInvFastLog2E, 0.6931472f, 0.5f);

    const auto lanesEqual = [](const KT_VFConstant& c, float a, float b, float d, float e) {
        const VF v = c.load();
        return allEqual(v, VF(a, b, d, e));
    };
    BOOST_CHECK(lanesEqual(kVF_RoundingMagic, 12582912.0f, 12582912.0f, 12582912.0f, 12582912.0f));
    BOOST_CHECK(
        lanesEqual(kVF_FastExpCoefficients, 12582912.0f, 0.69606566f, 0.22449434f, 0.079440236f));
    BOOST_CHECK(lanesEqual(kVF_SoftClipConstants, 3.2825f, -3.2825f, 27.0f, 9.0f));
    BOOST_CHECK(lanesEqual(kVF_Four, 4, 4, 4, 4));
    BOOST_CHECK(lanesEqual(kVF_Half, 0.5f, 0.5f, 0.5f, 0.5f));
    BOOST_CHECK(lanesEqual(kVF_One, 1, 1, 1, 1));
    BOOST_CHECK(lanesEqual(kVF_Two, 2, 2, 2, 2));
    BOOST_CHECK(lanesEqual(kVF_Zero, 0, 0, 0, 0));
    BOOST_CHECK(lanesEqual(kVF_NearOne, 0.99998999f, 0.99998999f, 0.99998999f, 0.99998999f));
    BOOST_CHECK(lanesEqual(kVF_LaneIndex, 0, 1, 2, 3));
    for (float lane : kVF_AllBits.lanes)
        BOOST_CHECK_EQUAL(bitsOf(lane), 0xFFFFFFFFu);
    BOOST_CHECK_EQUAL(bitsOf(kVF_RoundingMagic.lanes[0]), 0x4B400000u);
    BOOST_CHECK_EQUAL(bitsOf(kVF_FastExpCoefficients.lanes[1]), 0x3F32315Cu);
    BOOST_CHECK_EQUAL(bitsOf(kVF_FastExpCoefficients.lanes[2]), 0x3E65E1D8u);
    BOOST_CHECK_EQUAL(bitsOf(kVF_FastExpCoefficients.lanes[3]), 0x3DA2B190u);
}

BOOST_AUTO_TEST_SUITE_END()
