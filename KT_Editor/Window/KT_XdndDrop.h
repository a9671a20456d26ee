#pragma once
/**
 * Drops from other programs (XDND, Platform/X11/KT_X11Dnd.h) handed to the event router as the
 * drops inside the process are: the control under the pointer answers and takes the data.
 *
 * - Data of our own kinds goes through `KT_EventRouter::handleDrop` and its checks (a preset path
 *   must lie in a preset folder).
 * - A "text/uri-list" is read strictly (`KT_parseUriList`): its preset files (the suffixes the
 *   preset loader reads) go to the control under the pointer as files
 *   (`KT_EventRouter::handleDroppedPresetFiles`; the preset views copy them into the library), its
 *   first ".mid" file as MIDI data (`KT_EventRouter::handleDroppedFile`). A list that breaks the
 *   rules, or files of any other kind, are refused with a message and change nothing.
 * - While the drag is over the window, a list of files asks the control first for preset files,
 *   then for MIDI data; copy is the only action offered (files are never moved out of the
 *   sender's folders).
 *
 * Thread contract: UI thread only.
 */
#include "Platform/X11/KT_X11Dnd.h"

#include <string>
#include <vector>

class KT_ViewMan;

/** Whether a path names a file the preset loader reads (".vzp", ".fxp", ".vstpreset",
 *  ".nksf", any letter case). */
bool KT_isDroppablePresetFile(const std::string& path);

class KT_XdndDropClient : public KT_X11::DropClient {
public:
    explicit KT_XdndDropClient(KT_ViewMan& viewMan)
        : mViewMan(viewMan)
    {
    }
    int over(int x, int y, unsigned kinds, bool files, unsigned modifiers) override;
    void leave() override;
    bool drop(int x, int y, int kind, const std::string& data, unsigned modifiers) override;
    bool dropUriList(int x, int y, const std::string& list, unsigned modifiers) override;

private:
    void refuse(const std::string& why);
    KT_ViewMan& mViewMan;
};
