#include "KT_Files/KT_MessageBox.h"

#include "KantilFrame/Base/KT_STD.h"

#include <deque>
#include <mutex>

namespace KT_MessageBox {

namespace {

std::mutex& queueMutex()
{
    static std::mutex m;
    return m;
}

std::deque<Box>& queue()
{
    static std::deque<Box> q;
    return q;
}

} // namespace

void showError(const std::string& title, const std::string& text)
{
    KT_STD::debugPrint("Message box \"%s\": %s", title.c_str(), text.c_str());
    std::lock_guard<std::mutex> lock(queueMutex());
    auto& q = queue();
    if (q.size() >= kMaxPending)
        q.pop_front();
    q.push_back(Box { title, text });
}

std::vector<Box> takePending()
{
    std::lock_guard<std::mutex> lock(queueMutex());
    auto& q = queue();
    std::vector<Box> boxes(q.begin(), q.end());
    q.clear();
    return boxes;
}

} // namespace KT_MessageBox
