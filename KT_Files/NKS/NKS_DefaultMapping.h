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
 * Thread contract: filled once while the tag description loads, read-only afterwards.
 */
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class NKS_DefaultMapping {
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
