// The shared MIDI program list: published by pointer swap, freed when no reader holds it.

#include "KantilFrame/Midi/KT_MidiPrograms.h"

KT_MidiProgramBank::~KT_MidiProgramBank()
{
    // The bank goes with its instance record at process exit: no reader is left then.
    for (KT_MidiProgramList* list : mRetired)
        delete list;
    delete mCurrent.load();
}

void KT_MidiProgramBank::publish(KT_MidiProgramList* list)
{
    KT_MidiProgramList* old = mCurrent.exchange(list);
    if (old != nullptr) {
        std::lock_guard<std::mutex> guard(mRetiredLock);
        mRetired.push_back(old);
    }
    collectRetired();
}

void KT_MidiProgramBank::collectRetired()
{
    std::lock_guard<std::mutex> guard(mRetiredLock);
    // A reader counts itself in before it loads the pointer (both sequentially consistent), so
    // one that may still see a retired list is counted here.
    if (mRetired.empty() || mReaders.load() != 0)
        return;
    for (KT_MidiProgramList* list : mRetired)
        delete list;
    mRetired.clear();
}

int32_t KT_MidiProgramBank::getNumRetired()
{
    std::lock_guard<std::mutex> guard(mRetiredLock);
    return int32_t(mRetired.size());
}

KT_MidiProgramReader::KT_MidiProgramReader(KT_MidiProgramBank* bank)
    : mBank(bank)
{
    if (mBank == nullptr)
        return;
    mBank->mReaders.fetch_add(1);
    mList = mBank->mCurrent.load();
}

KT_MidiProgramReader::~KT_MidiProgramReader()
{
    if (mBank != nullptr)
        mBank->mReaders.fetch_sub(1);
}

void KT_MidiProgramBank::setFolders(std::vector<path> folders)
{
    std::lock_guard<std::mutex> guard(mRetiredLock);
    mFolders = std::move(folders);
}

std::vector<path> KT_MidiProgramBank::getFolders()
{
    std::lock_guard<std::mutex> guard(mRetiredLock);
    return mFolders;
}
