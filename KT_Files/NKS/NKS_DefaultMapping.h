#pragma once
/**
 * `NKS_DefaultMapping`: the rows the tag description keeps for the NKS export: which NKS types a
 * preset category stands for and which NKS modes a feature stands for.
 *
 * A type row maps a category and sub-category of the preset tags (a sub-group of "Categories"
 * and one of its tags; an empty sub-category stands for the whole category) to an NKS type and
 * sub-type. Map type 0 applies to every preset, 1 to presets with the feature "Mono", 2 to the
 * others. A mode row maps a feature tag to an NKS mode. Rows keep the order they were added in;
 * a category or feature may have several rows. The rows are checked against the NKS
 * vocabularies and the tag names by whoever adds them (the tag description); this class only
 * keeps them.
 *
 * As an `NKS_Mapping` it answers the export's questions: a category pair resolved in the tag
 * description takes the rows of map type 0, then those of map type 1 when the preset's features
 * hold the canonical "Mono" exactly, else those of map type 2; a feature that resolves takes its
 * modes and "Synthetic". Those operations resolve names through the tag description and are
 * defined with it (KT_Files/Presets/KT_TagsNksMapping.cpp).
 *
 * Thread contract: filled once while the tag description loads, read-only afterwards.
 */
#include "KT_Files/NKS/NKS_Mapping.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class NKS_DefaultMapping : public NKS_Mapping {
public:
    static constexpr int32_t kMapTypeAll = 0;
    static constexpr int32_t kMapTypeMono = 1;
    static constexpr int32_t kMapTypePoly = 2;
    static constexpr int32_t kMapTypeCount = 3;

    struct TypeRow {
        int32_t mapType = kMapTypeAll;
        std::string category;
        std::string subCategory;
        std::string type;
        std::string subType;
    };
    struct ModeRow {
        std::string feature;
        std::string mode;
    };

    /** Appends a type row; false (nothing added) for a map type outside 0..2. */
    bool addTypeMapping(int32_t mapType, const std::string& category,
        const std::string& subCategory, const std::string& type, const std::string& subType);
    /** Appends a mode row. */
    void addModeMapping(const std::string& feature, const std::string& mode);

    // ---- the mapping operations, over the names of a tag description -------------------------
    std::vector<NKS_TypePair> mapTypes(const NKS_TypePair& category,
        const std::vector<std::string>& features, const std::vector<std::string>& characters,
        const KT_Tags::Description* tags) const override;
    std::vector<std::string> mapModes(const std::string& feature,
        const std::vector<NKS_TypePair>& categories, const std::vector<std::string>& characters,
        const KT_Tags::Description* tags) const override;
    bool isEffectKind(const KT_Tags::Description* tags) const override;
    /** Resolves the pair; a row under the canonical names when it resolves (else nothing). */
    void addTypeMapping(int32_t mapType, const std::string& category,
        const std::string& subCategory, const std::string& type, const std::string& subType,
        const KT_Tags::Description* tags) override;
    /** Resolves the feature in "Features"; a row under its canonical name when it resolves. */
    void addModeMapping(const std::string& feature, const std::string& mode,
        const KT_Tags::Description* tags) override;

    const std::vector<TypeRow>& getTypeRows() const { return mTypeRows; }
    const std::vector<ModeRow>& getModeRows() const { return mModeRows; }

    /** The (type, sub-type) pairs of one map type for a category pair, in row order. */
    std::vector<std::pair<std::string, std::string>> findTypes(
        int32_t mapType, const std::string& category, const std::string& subCategory) const;
    /** The modes of a feature, in row order. */
    std::vector<std::string> findModes(const std::string& feature) const;

    bool empty() const { return mTypeRows.empty() && mModeRows.empty(); }
    void clear();

private:
    std::vector<TypeRow> mTypeRows;
    std::vector<ModeRow> mModeRows;
};
