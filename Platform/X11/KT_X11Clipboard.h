#pragma once
// The desktop's clipboard (the X11 CLIPBOARD selection, as UTF8_STRING): a text placed on it is
// handed to whoever asks while we own it (`serve`), and a text is read from its owner with a
// bounded wait. A connection and a hidden window of our own carry it; Xlib stays inside
// KT_X11Clipboard.cpp. UI thread only (each object on one thread).

#include <cstddef>
#include <memory>
#include <string>

namespace KT_X11 {

class Clipboard {
public:
    /** The longest text taken or handed over. */
    static constexpr size_t kMaxBytes = 1 << 20;
    /** How long a read waits for the owner's answer. */
    static constexpr int kReadWaitMs = 500;

    /** Null (logged) when no display can be opened. */
    static std::unique_ptr<Clipboard> open();
    ~Clipboard();
    Clipboard(const Clipboard&) = delete;
    Clipboard& operator=(const Clipboard&) = delete;

    /** Takes the clipboard with this text; false when the server refused or it is too long. */
    bool copyText(const std::string& text);
    /** The clipboard's text: ours when we own it, else the owner's answer within `waitMs`;
        false when nobody owns it, the owner has no text or did not answer in time. */
    bool readText(std::string& text, int waitMs = kReadWaitMs);
    /** Answers the requests of other programs for our text; call it often (every tick). */
    void serve();
    /** True while the clipboard is ours. */
    bool ownsClipboard() const { return mOwned; }

private:
    struct Connection;
    explicit Clipboard(std::unique_ptr<Connection> connection);
    void handle(void* event);
    std::unique_ptr<Connection> mConnection;
    std::string mText;
    bool mOwned = false;
};

} // namespace KT_X11
