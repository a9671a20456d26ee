// The NKS vocabularies: the size of each list, the rows per type, and membership (exact and
// case-sensitive), including the irregular rows the standard lists.

#include "KT_Files/NKS/NKS_Vocabularies.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <map>
#include <ostream>

namespace bdata = boost::unit_test::data;

namespace {

struct TypeCase {
    const char* type;
    const char* subType;
    bool effect;
    bool known;
};

std::ostream& operator<<(std::ostream& os, const TypeCase& c)
{
    return os << c.type << ":" << c.subType << (c.effect ? " (effect)" : " (instrument)");
}

const TypeCase kTypes[] = {
    { "Bass", "", false, true },
    { "Brass", "", false, false },
    { "Brass", "Tuba", false, true },
    { "Specialized", "Resample", true, false },
    { "Specialized Resample", "Resample", true, true },
    { "Specialized", "Spectral", true, true },
    { "Specialized", "", true, true },
    { "Plucked Strings", "koto", false, true },
    { "Plucked Strings", "Koto", false, false },
    { "Synth Misc", "", false, true },
    { "Synth Misc", "", true, false },
    { "bass", "", false, false },
    { "Bass", "", true, false },
    { "Amps & Cabinets", "bass", true, false },
    { "Filter", "Modulated", true, true },
    { "Modulation", "AM", true, true },
    { "Reed Instruments", "Saxophone", false, true },
    { "Synth Lead", "Dirty Lead", false, true },
    { "Synth Lead", "Dirty Lead ", false, false },
    { "", "", false, false },
};

struct ModeCase {
    const char* mode;
    bool effect;
    bool known;
};

std::ostream& operator<<(std::ostream& os, const ModeCase& c)
{
    return os << c.mode << (c.effect ? " (effect)" : " (instrument)");
}

const ModeCase kModes[] = {
    { "Synthetic", false, true },
    { "Synthetic", true, false },
    { "Bass", true, true },
    { "Bass", false, false },
    { "bass", true, false },
    { "Glide/Pitch Mod", false, true },
    { "Tempo-synced", false, true },
    { "Special FX", true, true },
    { "", false, false },
    { "", true, false },
};

// Rows per type as the standard lists them.
const std::map<std::string, size_t> kInstrumentRows
    = { { "Bass", 11 }, { "Bowed Strings", 7 }, { "Brass", 6 }, { "Drums", 15 }, { "Flute", 7 },
          { "Guitar", 6 }, { "Mallet Instruments", 10 }, { "Multitrack", 19 }, { "Organ", 7 },
          { "Percussion", 13 }, { "Piano/Keys", 8 }, { "Plucked Strings", 7 },
          { "Reed Instruments", 11 }, { "Sound Effects", 11 }, { "Soundscapes", 9 },
          { "Synth Lead", 9 }, { "Synth Misc", 8 }, { "Synth Pad", 11 }, { "Vocal", 7 } };
const std::map<std::string, size_t> kEffectRows = { { "Amps & Cabinets", 6 }, { "Audio Repair", 6 },
    { "Character", 6 }, { "Delay", 7 }, { "Distortion", 11 }, { "Dynamics", 9 }, { "EQ", 7 },
    { "Filter", 12 }, { "Mix Chain", 4 }, { "Modulation", 12 }, { "Multi FX", 17 }, { "Pitch", 9 },
    { "Reverb", 11 }, { "Specialized", 3 }, { "Specialized Resample", 1 }, { "Surround", 1 },
    { "Utilities", 8 } };

template <typename Row> std::map<std::string, size_t> rowsPerType(size_t count, Row row)
{
    std::map<std::string, size_t> rows;
    for (size_t k = 0; k < count; ++k)
        ++rows[row(k).type];
    return rows;
}

} // namespace

BOOST_AUTO_TEST_SUITE(NksVocabularies)

BOOST_AUTO_TEST_CASE(ListSizes)
{
    BOOST_CHECK_EQUAL(NKS_Vocabularies::instrumentModeCount(), 19u);
    BOOST_CHECK_EQUAL(NKS_Vocabularies::effectModeCount(), 13u);
    BOOST_CHECK_EQUAL(NKS_Vocabularies::instrumentTypeCount(), 182u);
    BOOST_CHECK_EQUAL(NKS_Vocabularies::effectTypeCount(), 130u);
}

BOOST_AUTO_TEST_CASE(RowsPerType)
{
    const auto instrument
        = rowsPerType(NKS_Vocabularies::instrumentTypeCount(), NKS_Vocabularies::instrumentType);
    const auto effect
        = rowsPerType(NKS_Vocabularies::effectTypeCount(), NKS_Vocabularies::effectType);
    BOOST_CHECK(instrument == kInstrumentRows);
    BOOST_CHECK(effect == kEffectRows);
}

BOOST_AUTO_TEST_CASE(EveryRowIsKnownInItsOwnListOnly)
{
    for (size_t k = 0; k < NKS_Vocabularies::instrumentTypeCount(); ++k) {
        const NKS_TypeRow& row = NKS_Vocabularies::instrumentType(k);
        BOOST_CHECK(isKnownNksType(row.type, row.subType, false));
    }
    for (size_t k = 0; k < NKS_Vocabularies::effectTypeCount(); ++k) {
        const NKS_TypeRow& row = NKS_Vocabularies::effectType(k);
        BOOST_CHECK(isKnownNksType(row.type, row.subType, true));
    }
    for (size_t k = 0; k < NKS_Vocabularies::instrumentModeCount(); ++k)
        BOOST_CHECK(isKnownNksMode(NKS_Vocabularies::instrumentMode(k), false));
    for (size_t k = 0; k < NKS_Vocabularies::effectModeCount(); ++k)
        BOOST_CHECK(isKnownNksMode(NKS_Vocabularies::effectMode(k), true));
}

BOOST_DATA_TEST_CASE(TypeMembership, bdata::make(kTypes), c)
{
    BOOST_CHECK_EQUAL(isKnownNksType(c.type, c.subType, c.effect), c.known);
}

BOOST_DATA_TEST_CASE(ModeMembership, bdata::make(kModes), c)
{
    BOOST_CHECK_EQUAL(isKnownNksMode(c.mode, c.effect), c.known);
}

BOOST_AUTO_TEST_SUITE_END()
