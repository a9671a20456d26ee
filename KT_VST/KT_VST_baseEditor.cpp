// The editor's opcodes of the VST2 plug-in object, and the marks host threads leave for an open
// editor.

#include "KT_VST/KT_VST_base.h"

#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_VST/KT_VST_Editor.h"

#include <thread>

bool KT_VST_base::editGetRect(KT_Vst::Rect** rect)
{
    return mEditor != nullptr && mEditor->getRect(rect);
}

bool KT_VST_base::editOpen(void* parent)
{
    return mEditor != nullptr && mAudioMan != nullptr && mEditor->open(parent);
}

void KT_VST_base::editClose()
{
    if (mEditor != nullptr)
        mEditor->close();
}

void KT_VST_base::editIdle()
{
    idle();
    if (mEditor != nullptr)
        mEditor->idle();
}

int32_t KT_VST_base::editKeyDown(int32_t character, int32_t virtualKey, int32_t modifiers)
{
    return mEditor != nullptr ? mEditor->onKeyDown(character, virtualKey, modifiers) : 0;
}

int32_t KT_VST_base::editKeyUp(int32_t character, int32_t virtualKey, int32_t modifiers)
{
    return mEditor != nullptr ? mEditor->onKeyUp(character, virtualKey, modifiers) : 0;
}

bool KT_VST_base::editWheel(float distance)
{
    return mEditor != nullptr && mEditor->onWheel(distance);
}

void KT_VST_base::viewOpened(KT_View_Interface* view)
{
    mView.store(view, std::memory_order_seq_cst);
}

void KT_VST_base::viewClosing(KT_View_Interface* view)
{
    KT_View_Interface* expected = view;
    mView.compare_exchange_strong(expected, nullptr, std::memory_order_seq_cst);
    // A host thread that found the view before it was taken away counted itself in first: once
    // the count is zero, no thread holds the view any longer. A mark is a few atomic operations,
    // so this waits for a moment at most.
    while (mViewUsers.load(std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
}

void KT_VST_base::noteForView(int32_t index)
{
    mViewUsers.fetch_add(1, std::memory_order_seq_cst);
    if (KT_View_Interface* view = mView.load(std::memory_order_seq_cst))
        view->markParameterChanged(index);
    mViewUsers.fetch_sub(1, std::memory_order_release);
}

void KT_VST_base::noteAllForView()
{
    mViewUsers.fetch_add(1, std::memory_order_seq_cst);
    if (KT_View_Interface* view = mView.load(std::memory_order_seq_cst))
        view->markAllParametersChanged();
    mViewUsers.fetch_sub(1, std::memory_order_release);
}
