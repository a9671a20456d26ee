#include "KT_Editor/Window/KT_SystemClipboard.h"

#include "Platform/X11/KT_X11Clipboard.h"

KT_SystemClipboard::KT_SystemClipboard() = default;

KT_SystemClipboard::~KT_SystemClipboard() = default;

KT_X11::Clipboard* KT_SystemClipboard::connection()
{
    // One try: without a display the view manager's own clipboard serves.
    if (!mTried) {
        mTried = true;
        mClipboard = KT_X11::Clipboard::open();
    }
    return mClipboard.get();
}

bool KT_SystemClipboard::copyText(const std::string& text)
{
    KT_X11::Clipboard* clipboard = connection();
    return clipboard != nullptr && clipboard->copyText(text);
}

bool KT_SystemClipboard::readText(std::string& text)
{
    KT_X11::Clipboard* clipboard = connection();
    return clipboard != nullptr && clipboard->readText(text);
}

void KT_SystemClipboard::serve()
{
    if (mClipboard)
        mClipboard->serve();
}
