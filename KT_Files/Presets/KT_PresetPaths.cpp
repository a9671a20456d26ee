#include "KT_Files/Presets/KT_PresetPaths.h"

namespace KT_Presets {

std::string escapeGlobPattern(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (const char c : text) {
        if (c == '[')
            out += "[[]";
        else if (c == ']')
            out += "[]]";
        else
            out += c;
    }
    return out;
}

std::string folderKey(const path& treePath)
{
    std::string key = treePath.utf8();
    if (key.empty() || key.back() != '\\')
        key += '\\';
    return key;
}

path treePathFromKey(const std::string& key)
{
    if (key.size() > 1 && key.back() == '\\')
        return path(key.substr(0, key.size() - 1));
    return path(key);
}

std::string folderPattern(const path& treePath)
{
    return escapeGlobPattern(folderKey(treePath)) + "*";
}

} // namespace KT_Presets
