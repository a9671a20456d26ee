#pragma once
/**
 * The sound types and modes NKS hosts understand, one set for instruments and one for effects,
 * and the membership tests the preset conversion and the tag database use. A type is a pair of
 * type and sub-type; an empty sub-type stands for the type alone. Comparisons are exact and
 * case-sensitive; the lists are the standard's as they stand, irregular rows included (no row
 * for "Brass" alone, "koto" in lower case, "Saxophone" twice, "Specialized Resample").
 *
 * Thread contract: constant tables; any thread.
 */
#include <cstddef>
#include <string>

struct NKS_TypeRow {
    const char* type;
    const char* subType; ///< "" for the type alone
};

namespace NKS_Vocabularies {

/** Rows of each list. */
size_t instrumentModeCount();
size_t effectModeCount();
size_t instrumentTypeCount();
size_t effectTypeCount();
/** Row `index` of a list (no bounds beyond the count). */
const char* instrumentMode(size_t index);
const char* effectMode(size_t index);
const NKS_TypeRow& instrumentType(size_t index);
const NKS_TypeRow& effectType(size_t index);

} // namespace NKS_Vocabularies

/** True when (type, sub-type) is a row of the effect types (`effect`) or the instrument types. */
bool isKnownNksType(const std::string& type, const std::string& subType, bool effect);
/** False for an empty mode; else true when it is an effect mode (`effect`) or instrument mode. */
bool isKnownNksMode(const std::string& mode, bool effect);
