#include "KT_Editor/Window/KT_XdndDrop.h"

#include "KT_Editor/Control/KT_TextUtil.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_MessageBoxes.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_DragDrop.h"
#include "KT_Editor/Window/KT_UriList.h"
#include "KantilFrame/Base/KT_STD.h"

#include <cstring>
#include <strings.h>

namespace {

bool xdndEndsWith(const std::string& text, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    return text.size() > n && strcasecmp(text.c_str() + text.size() - n, suffix) == 0;
}

bool xdndTaken(int32_t answer)
{
    return answer == KT_ViewControl::kDropCopy || answer == KT_ViewControl::kDropMove
        || answer == KT_ViewControl::kDropLink;
}

} // namespace

bool KT_isDroppablePresetFile(const std::string& path)
{
    for (const char* suffix : { ".vzp", ".fxp", ".vstpreset", ".nksf" })
        if (xdndEndsWith(path, suffix))
            return true;
    return false;
}

int KT_XdndDropClient::over(int x, int y, unsigned kinds, bool files, unsigned modifiers)
{
    mViewMan.eventRouter().setOutsideDrag(true);
    const KT_Point point { float(x), float(y) };
    KT_EventRouter& router = mViewMan.eventRouter();
    // Our own kinds: the highest offered, as one drop delivers it.
    for (int kind = 4; kind >= 1; --kind)
        if ((kinds & (1u << kind)) != 0)
            return xdndTaken(router.handleDragOver(point, modifiers, KT_DragDropType(kind))) ? 1
                                                                                             : 0;
    if (!files)
        return 0;
    for (KT_DragDropType kind : { KT_DragDropType::PresetFile, KT_DragDropType::MidiFile })
        if (xdndTaken(router.handleDragOver(point, modifiers, kind)))
            return 1;
    return 0;
}

void KT_XdndDropClient::leave()
{
    mViewMan.eventRouter().handleDragOver(
        { -1.f, -1.f }, mViewMan.eventRouter().getModifiers(), KT_DragDropType::Unknown);
    mViewMan.eventRouter().setOutsideDrag(false);
}

bool KT_XdndDropClient::drop(int x, int y, int kind, const std::string& data, unsigned modifiers)
{
    const KT_Point point { float(x), float(y) };
    const bool taken = kind >= 1 && kind <= 4
        && mViewMan.eventRouter().handleDrop(
            point, modifiers, KT_DragDropType(kind), int32_t(data.size()), data.data());
    mViewMan.eventRouter().setOutsideDrag(false);
    return taken;
}

void KT_XdndDropClient::refuse(const std::string& why)
{
    KT_STD::debugPrint("XDND drop refused: %s", why.c_str());
    mViewMan.messageBoxes().showBox("Drop Refused", why.c_str());
}

bool KT_XdndDropClient::dropUriList(int x, int y, const std::string& list, unsigned modifiers)
{
    const KT_Point point { float(x), float(y) };
    std::vector<std::string> paths;
    std::string error;
    bool taken = false;
    if (!KT_parseUriList(list.data(), list.size(), paths, error)) {
        leave();
        refuse("The dropped file list was refused: " + error + ".");
        return false;
    }
    std::vector<std::string> presets;
    std::string midi;
    std::vector<std::string> others;
    for (const std::string& path : paths) {
        if (KT_isDroppablePresetFile(path))
            presets.push_back(path);
        else if (xdndEndsWith(path, ".mid") && midi.empty())
            midi = path;
        else
            others.push_back(path);
    }
    if (!others.empty()) {
        leave();
        const std::string name
            = others.front().substr(0, KT_utf8CutAt(others.front().c_str(), 300));
        refuse("'" + name + "' is neither a preset nor a MIDI file.");
        return false;
    }
    if (!presets.empty())
        taken = mViewMan.eventRouter().handleDroppedPresetFiles(point, modifiers, presets);
    if (!midi.empty())
        taken = mViewMan.eventRouter().handleDroppedFile(point, modifiers, midi.c_str()) || taken;
    leave();
    return taken;
}
