#pragma once
// How the editor window's connection hands a popup menu the events of its windows. Only files of
// this folder include it (it needs Xlib's types). UI thread only.
#include <X11/Xlib.h>

namespace KT_X11 {

/** An event of a window other than the editor's, while a popup is open (`state` is the popup's
    `Popup::State`); events of none of its windows are dropped. */
void popupTakeEvent(void* state, XEvent& event);
/** The connection closes under an open popup: it sends nothing more and counts as closed. */
void popupLoseConnection(void* state);

} // namespace KT_X11
