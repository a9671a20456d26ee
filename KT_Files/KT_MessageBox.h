#pragma once
/**
 * Message boxes of the base library.
 *
 * The base library has no window of its own: a box is written to the log at once and kept in a
 * small process-wide queue, from which the editor takes the boxes and shows them when one is
 * open. The queue holds the newest `kMaxPending` boxes; older ones stay only in the log.
 *
 * Thread contract: any thread except the audio thread and voice workers (a mutex guards the
 * queue).
 */
#include <cstddef>
#include <string>
#include <vector>

namespace KT_MessageBox {

struct Box {
    std::string title;
    std::string text;
};

constexpr size_t kMaxPending = 16;

/** Logs "Message box \"<title>\": <text>" and queues the box for the editor. */
void showError(const std::string& title, const std::string& text);

/** Takes every queued box, oldest first, and empties the queue. */
std::vector<Box> takePending();

} // namespace KT_MessageBox
