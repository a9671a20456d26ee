#include "ObjectLibrary/MidiModules/KT_ClockKeyTracker.h"

#include <cstring>

namespace {
constexpr float kPedalDown = 0.001f;
constexpr int32_t kTypeNote = 0;
constexpr int32_t kTypeAllNotesOff = 6;
constexpr int32_t kTypeSustain = 8;
} // namespace

void KT_ClockKeyTracker::clear()
{
    mPedal = 0.f;
    mHeld = 0;
    std::memset(mKeyCount, 0, sizeof mKeyCount);
    std::memset(mDeferred, 0, sizeof mDeferred);
}

void KT_ClockKeyTracker::feed(int32_t type, int32_t id, float field1, float field2)
{
    if (type == kTypeNote) {
        // Keys above 127 (and keys that are not a number) are dropped before anything else.
        if (!(field1 <= 127.f))
            return;
        const int32_t key = field1 >= 0.f ? int32_t(field1) : -1;
        const float velocity = field2;
        if (velocity > 0.f || mPedal < kPedalDown) {
            chordNote(key, velocity);
            return;
        }
        if (id >= 0 && id < 16 && key >= 0)
            ++mDeferred[id][key];
        else if (key >= 0)
            chordNote(key, velocity);
        return;
    }
    if (type == kTypeAllNotesOff) {
        releaseDeferred();
        mHeld = 0;
        std::memset(mKeyCount, 0, sizeof mKeyCount);
        return;
    }
    if (type == kTypeSustain) {
        mPedal = field2;
        if (mPedal < kPedalDown)
            releaseDeferred();
    }
}

void KT_ClockKeyTracker::chordNote(int32_t key, float velocity)
{
    if (key < 0 || key > 127)
        return;
    if (velocity > 0.f) {
        if (mHeld < kMaxHeld) {
            ++mKeyCount[key];
            ++mHeld;
        }
    } else if (velocity == 0.f && mKeyCount[key] > 0) {
        --mKeyCount[key];
        --mHeld;
    }
}

void KT_ClockKeyTracker::releaseDeferred()
{
    for (int32_t channel = 0; channel < 16; ++channel) {
        for (int32_t key = 0; key < 128; ++key) {
            // Each held-back release removes one entry; more releases than entries change nothing.
            int32_t count = mDeferred[channel][key];
            mDeferred[channel][key] = 0;
            while (count-- > 0 && mKeyCount[key] > 0)
                chordNote(key, 0.f);
        }
    }
}
