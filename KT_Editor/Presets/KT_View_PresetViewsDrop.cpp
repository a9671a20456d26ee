// Drops on the preset views: preset files from the library or from another program.

#include "KT_Editor/Presets/KT_View_PresetViews.h"
#include "KT_Files/Presets/ModulePresetList.h"
#include "KantilFrame/Base/KT_STD.h"

#include <filesystem>

int32_t KT_View_PresetView::dragOver(const KT_Point&, uint32_t, KT_DragDropType kind)
{
    return kind == KT_DragDropType::PresetFile && presetList() != nullptr ? kDropCopy : kDropNone;
}

void KT_View_PresetView::dropData(
    const KT_Point& point, uint32_t modifiers, KT_DragDropType kind, int32_t size, const void* data)
{
    if (kind != KT_DragDropType::PresetFile || size <= 0 || data == nullptr)
        return;
    // One path a line, terminated inside `size` (the view manager's checks).
    const std::string text(static_cast<const char*>(data));
    std::vector<std::string> paths;
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        if (end > begin)
            paths.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    dropFiles(point, modifiers, paths);
}

bool KT_View_PresetView::dropFiles(const KT_Point&, uint32_t, const std::vector<std::string>& paths)
{
    ModulePresetList* list = presetList();
    if (list == nullptr || paths.empty())
        return false;
    std::vector<std::filesystem::path> files;
    for (const std::string& path : paths)
        files.emplace_back(path);
    bool taken = false;
    guarded("drop of preset files", [&] { taken = list->dropPresetFiles(files); });
    redrawSelf();
    return taken;
}
