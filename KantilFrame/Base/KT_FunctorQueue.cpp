#include "KantilFrame/Base/KT_FunctorQueue.h"

size_t KT_FunctorQueue::run(uint32_t now)
{
    // The due ones leave the queue before any is called: a call may queue more, or end the
    // queue's owner, and must find the queue whole.
    std::vector<std::unique_ptr<MyFunctorV>> due;
    std::vector<std::unique_ptr<MyFunctorV>> waiting;
    for (std::unique_ptr<MyFunctorV>& functor : mQueue)
        (isDue(functor->due(), now) ? due : waiting).push_back(std::move(functor));
    mQueue = std::move(waiting);
    for (std::unique_ptr<MyFunctorV>& functor : due) {
        (*functor)();
        functor.reset();
    }
    return due.size();
}
