#include "KT_Files/NKS/NKS_DefaultMapping.h"

bool NKS_DefaultMapping::addTypeMapping(int32_t mapType, const std::string& category,
    const std::string& subCategory, const std::string& type, const std::string& subType)
{
    if (mapType < kMapTypeAll || mapType >= kMapTypeCount)
        return false;
    mTypeRows.push_back(TypeRow { mapType, category, subCategory, type, subType });
    return true;
}

void NKS_DefaultMapping::addModeMapping(const std::string& feature, const std::string& mode)
{
    mModeRows.push_back(ModeRow { feature, mode });
}

std::vector<std::pair<std::string, std::string>> NKS_DefaultMapping::findTypes(
    int32_t mapType, const std::string& category, const std::string& subCategory) const
{
    std::vector<std::pair<std::string, std::string>> found;
    for (const TypeRow& row : mTypeRows) {
        if (row.mapType == mapType && row.category == category && row.subCategory == subCategory)
            found.emplace_back(row.type, row.subType);
    }
    return found;
}

std::vector<std::string> NKS_DefaultMapping::findModes(const std::string& feature) const
{
    std::vector<std::string> found;
    for (const ModeRow& row : mModeRows) {
        if (row.feature == feature)
            found.push_back(row.mode);
    }
    return found;
}

void NKS_DefaultMapping::clear()
{
    mTypeRows.clear();
    mModeRows.clear();
}
