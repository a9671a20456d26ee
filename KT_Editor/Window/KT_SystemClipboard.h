#pragma once
/**
 * `KT_SystemClipboard`: the view manager's clipboard on the desktop (the X11 CLIPBOARD
 * selection). Its connection opens with the first copy or paste; the editor's window serves
 * other programs' requests for our text on every tick (`serve`). Without a display it answers
 * false, and the view manager keeps the text in-process.
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Window/KT_MenuPresenter.h"

#include <memory>
#include <string>

namespace KT_X11 {
class Clipboard;
}

class KT_SystemClipboard : public KT_Clipboard {
public:
    KT_SystemClipboard();
    ~KT_SystemClipboard() override;
    bool copyText(const std::string& text) override;
    bool readText(std::string& text) override;
    /** Answers the requests waiting for our text. */
    void serve();

private:
    KT_X11::Clipboard* connection();
    std::unique_ptr<KT_X11::Clipboard> mClipboard;
    bool mTried = false;
};
