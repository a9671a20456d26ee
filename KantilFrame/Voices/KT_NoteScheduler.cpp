#include "KantilFrame/Voices/KT_NoteScheduler.h"

#include "KantilFrame/Base/KT_RTLog.h"

#include <algorithm>
#include <climits>

namespace {

// The scheduler runs on the audio thread, once per note event: its alerts go through the
// real-time log, each at most once per timer tick.
KT_RTLog::Limiter gSelfInsertLog;
KT_RTLog::Limiter gChainLog;
KT_RTLog::Limiter gKeyLog;
KT_RTLog::Limiter gOrderLog;
KT_RTLog::Limiter gFullLog;
KT_RTLog::Limiter gCircularLog;
KT_RTLog::Limiter gPrevLog;
KT_RTLog::Limiter gQueueFaultLog;

int clampToInt(int64_t value)
{
    return int(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

} // namespace

// ---- the node chains ---------------------------------------------------------------------------

note_scheduler::List::List(int count)
    : nodes(std::make_unique<Node[]>(size_t(count)))
    , capacity(count)
{
    relink();
}

void note_scheduler::List::relink()
{
    for (int i = 0; i < capacity; ++i) {
        nodes[i].prev = i > 0 ? &nodes[i - 1] : nullptr;
        nodes[i].next = i + 1 < capacity ? &nodes[i + 1] : nullptr;
    }
    head = &nodes[0];
    tail = &nodes[capacity - 1];
}

void note_scheduler::List::unlink(Node* node)
{
    if (node->prev)
        node->prev->next = node->next;
    else
        head = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        tail = node->prev;
    node->next = nullptr;
    node->prev = nullptr;
}

void note_scheduler::List::pushFront(Node* node)
{
    if (node == head)
        return;
    unlink(node);
    node->next = head;
    if (head)
        head->prev = node;
    head = node;
    if (!tail)
        tail = node;
}

void note_scheduler::List::insertBefore(Node* node, Node* ref)
{
    if (node == ref) {
        KT_RTLog::postLimited(gSelfInsertLog, "self referencing insert_before...\n");
        return;
    }
    unlink(node);
    node->prev = ref->prev;
    node->next = ref;
    if (ref->prev)
        ref->prev->next = node;
    else
        head = node;
    ref->prev = node;
}

void note_scheduler::List::insertAfter(Node* node, Node* ref)
{
    if (node == ref) {
        KT_RTLog::postLimited(gSelfInsertLog, "self referencing insert_after...\n");
        return;
    }
    unlink(node);
    node->next = ref->next;
    node->prev = ref;
    if (ref->next)
        ref->next->prev = node;
    else
        tail = node;
    ref->next = node;
}

bool note_scheduler::List::findTail(const char* tooLongMessage)
{
    int count = 0;
    Node* last = nullptr;
    for (Node* n = head; n; n = n->next) {
        if (++count > capacity) {
            KT_RTLog::postLimited(gChainLog, "%s", tooLongMessage);
            return false;
        }
        last = n;
    }
    if (count != capacity)
        return false;
    tail = last;
    return true;
}

// ---- construction and reset --------------------------------------------------------------------

note_scheduler::note_scheduler()
{
    reset();
}

note_scheduler::~note_scheduler() = default;

void note_scheduler::reset()
{
    mReleaseCounter = 0;
    mTimeOffset = 0;
    for (int v = 0; v < kMaxVoices; ++v) {
        mInUse[v] = 0;
        mReleaseStamp[v] = 0;
        mPendingOff[v] = -1;
    }
    // Emptied through the arrays, so that even a broken chain leaves no note behind.
    for (List* list : { &mNotes, &mEvents })
        for (int i = 0; i < list->capacity; ++i)
            list->nodes[i].clear();
    // A chain that loops or lost nodes would make every later walk wrong: it is rebuilt.
    if (!mEvents.findTail("circular queue - tweak for thread safety"))
        mEvents.relink();
    if (!mNotes.findTail("circular, again! -"))
        mNotes.relink();
    mPedalMode = 0;
    for (uint8_t& count : mSoundCount)
        count = 0;
}

void note_scheduler::setVoiceCount(int numVoices, int keepStolen)
{
    mNumVoices = (numVoices < 1 || numVoices > kMaxVoices) ? kMaxVoices : numVoices;
    mKeepStolen = keepStolen != 0 ? 1 : 0;
    reset();
}

void note_scheduler::setPedal(int value)
{
    mPedalMode = value != 0 ? 1 : 2;
}

int note_scheduler::getSoundCount(int key) const
{
    return (key >= 0 && key < kNumKeys) ? mSoundCount[key] : 0;
}

void note_scheduler::raiseSoundCount(int key)
{
    if (key >= 0 && key < kNumKeys && mSoundCount[key] < UINT8_MAX)
        ++mSoundCount[key];
}

void note_scheduler::lowerSoundCount(int key)
{
    if (key >= 0 && key < kNumKeys && mSoundCount[key] > 0)
        --mSoundCount[key];
}

// ---- list searches (each bounded by the node count) --------------------------------------------

note_scheduler::Node* note_scheduler::firstNoteOfKey(int key)
{
    int steps = 0;
    for (Node* n = mNotes.head; n && steps < mNotes.capacity; n = n->next, ++steps)
        if (n->key == key)
            return n;
    return nullptr;
}

note_scheduler::Node* note_scheduler::firstVoicelessFromHead()
{
    int steps = 0;
    for (Node* n = mNotes.head; n && steps < mNotes.capacity; n = n->next, ++steps)
        if (n->voice < 0)
            return n;
    return nullptr;
}

note_scheduler::Node* note_scheduler::firstVoicelessFromTail()
{
    int steps = 0;
    for (Node* n = mNotes.tail; n && steps < mNotes.capacity; n = n->prev, ++steps)
        if (n->voice < 0)
            return n;
    return nullptr;
}

// ---- queueing ----------------------------------------------------------------------------------

void note_scheduler::putEvent(int key, int velocity, int timestamp)
{
    if (key < 0 || key >= kNumKeys) {
        KT_RTLog::postLimited(gKeyLog, "note_scheduler::putEvent key %d out of range", key);
        return;
    }
    if (mLastTimeSlice > timestamp)
        KT_RTLog::postLimited(gOrderLog,
            "note_scheduler::putEvent lastTimeSlice %d > inTimeStamp %d", mLastTimeSlice,
            timestamp);
    mLastTimeSlice = timestamp;
    // A stamp before the block start is due at once; no event time leaves the int range.
    const int time = std::max(clampToInt(int64_t(timestamp) + mTimeOffset), 0);

    // Events already handed out are reclaimed here; the last empty node is the slot.
    Node* freeSlot = nullptr;
    int steps = 0;
    for (Node* n = mEvents.head; n && steps < mEvents.capacity; n = n->next, ++steps) {
        if (n->key >= 0 && n->voice == kTaken)
            n->clear();
        if (n->key < 0)
            freeSlot = n;
    }

    if (velocity != 0) {
        if (freeSlot) { // a full queue drops the note on
            freeSlot->key = key;
            freeSlot->velocity = velocity;
            freeSlot->time = time;
            freeSlot->voice = kQueued;
        }
        return;
    }
    queueNoteOff(key, time, freeSlot);
}

void note_scheduler::queueNoteOff(int key, int time, Node* freeSlot)
{
    int sounding = 0;
    Node* waiting = nullptr;
    int steps = 0;
    for (Node* n = mNotes.head; n && steps < mNotes.capacity; n = n->next, ++steps) {
        if (n->key != key)
            continue;
        ++sounding;
        if (!waiting && n->voice < 0)
            waiting = n;
    }

    int offs = 1;
    int ons = 0;
    Node* latestOn = nullptr;
    steps = 0;
    for (Node* n = mEvents.head; n && steps < mEvents.capacity; n = n->next, ++steps) {
        if (!isQueued(*n) || n->key != key || n->time > time)
            continue;
        if (n->velocity == 0) {
            ++offs;
        } else {
            ++ons;
            if (!latestOn || n->time > latestOn->time)
                latestOn = n;
        }
    }
    if (latestOn && int64_t(time) - latestOn->time < kMinNoteFrames)
        time = clampToInt(int64_t(latestOn->time) + kMinNoteFrames);

    if (waiting) { // a note still waiting for a voice simply ends
        waiting->clear();
        mNotes.pushFront(waiting);
        lowerSoundCount(key);
        return;
    }
    // More note offs than notes that could end: the surplus is ignored.
    if ((sounding == 0 && ons == 0) || offs > sounding + ons)
        return;

    Node* slot = freeSlot;
    if (!slot && latestOn) { // the note never sounds instead
        latestOn->clear();
        return;
    }
    if (!slot) { // the first queued note on of any key, from the head, gives way
        steps = 0;
        for (Node* n = mEvents.head; n && steps < mEvents.capacity; n = n->next, ++steps)
            if (isQueued(*n) && n->velocity != 0) {
                slot = n;
                break;
            }
    }
    // All slots hold note offs: taking one over would end another note early, so this one goes.
    if (!slot) {
        KT_RTLog::postLimited(gFullLog, "You have to play slower for me!");
        return;
    }
    slot->key = key;
    slot->velocity = 0;
    slot->time = time;
    slot->voice = kQueued;
}

// ---- taking events -----------------------------------------------------------------------------

note_scheduler::Event note_scheduler::nextEvent(int timeSlice)
{
    const int slice = std::max(timeSlice, 0); // a negative slice would move times backwards
    // Each pass takes one queued event, so the passes are bounded by the event count.
    for (int pass = 0; pass <= kNumEventNodes; ++pass) {
        mLastTimeSlice = 0;

        if (mPedalMode == 2) {
            for (int v = 0; v < mNumVoices; ++v) {
                if (mPendingOff[v] < 0)
                    continue;
                Event released;
                released.key = mPendingOff[v];
                released.velocity = 0;
                released.voice = v;
                mPendingOff[v] = -1;
                return released;
            }
            mPedalMode = 0;
        }

        Node* due = nullptr;
        int steps = 0;
        for (Node* n = mEvents.tail; n; n = n->prev) {
            if (++steps > mEvents.capacity) {
                KT_RTLog::postLimited(gCircularLog, "circular, this is circular!\n");
                reset();
                return {};
            }
            if (isQueued(*n) && n->time < slice && (!due || n->time < due->time))
                due = n;
        }
        if (!due) {
            steps = 0;
            for (Node* n = mEvents.head; n && steps < mEvents.capacity; n = n->next, ++steps)
                if (n->time >= 0)
                    n->time -= slice;
            mTimeOffset = int(std::max<int64_t>(int64_t(mTimeOffset) - slice, 0));
            return {};
        }

        due->voice = kTaken;
        if (due->velocity != 0)
            return deliverNoteOn(*due);
        Event result;
        if (deliverNoteOff(*due, result))
            return result;
    }
    return {};
}

bool note_scheduler::deliverNoteOff(const Node& event, Event& result)
{
    lowerSoundCount(event.key);
    Node* node = firstNoteOfKey(event.key);
    if (!node)
        return false;
    if (node->voice < 0) { // a waiting note ends without ever getting its voice back
        node->clear();
        if (Node* ref = firstVoicelessFromHead())
            mNotes.insertBefore(node, ref);
        return false;
    }

    const int v = node->voice;
    node->clear();
    mNotes.pushFront(node);
    if (!isVoice(v))
        return false;
    result = { event.key, 0, event.time, v };
    if (mKeepStolen) {
        Node* waiting = firstVoicelessFromTail();
        if (waiting && waiting->key >= 0) { // the freed voice goes to the latest waiting note
            waiting->voice = v;
            result = { waiting->key, waiting->velocity, event.time, v };
            return true;
        }
    }
    ++mReleaseCounter;
    mReleaseStamp[v] = mReleaseCounter;
    mInUse[v] = 0;
    if (mPedalMode == 1) { // held back until the pedal is released
        mPendingOff[v] = event.key;
        return false;
    }
    return true;
}

int note_scheduler::pickFreeVoice() const
{
    int best = -1;
    for (int v = 0; v < mNumVoices; ++v)
        if (!mInUse[v] && (best < 0 || mReleaseStamp[v] <= mReleaseStamp[best]))
            best = v;
    return best < 0 ? 0 : best;
}

note_scheduler::Event note_scheduler::deliverNoteOn(const Node& event)
{
    raiseSoundCount(event.key);

    Node* examined = mNotes.tail;
    for (int i = 0; i < mNumVoices - 1; ++i) {
        if (!examined->prev) {
            KT_RTLog::postLimited(gPrevLog, "myNoteEvent->prev was NULL!\n");
            break;
        }
        examined = examined->prev;
    }
    int v;
    if (isVoice(examined->voice)) { // all voices taken: the oldest recent note gives its voice
        v = examined->voice;
        if (mKeepStolen) {
            examined->voice = -1;
        } else {
            // The stolen note has ended; its count goes with it, as its note off will be ignored.
            lowerSoundCount(examined->key);
            examined->clear();
        }
        mReleaseCounter = 0;
    } else {
        v = pickFreeVoice();
    }
    mReleaseStamp[v] = 0;
    mInUse[v] = 1;

    // Normally the head; when all 128 nodes hold notes, the oldest waiting note is given up
    // rather than a note that holds a voice.
    Node* node = firstVoicelessFromHead();
    if (!node)
        node = mNotes.head;
    if (node->key >= 0)
        lowerSoundCount(node->key);
    if (node == mNotes.head && !node->next)
        KT_RTLog::postLimited(gQueueFaultLog, "Queue Fault, firstMemory == NULL\n");
    node->key = event.key;
    node->velocity = event.velocity;
    node->time = -1;
    node->voice = v;
    mNotes.insertAfter(node, mNotes.tail);
    mPendingOff[v] = -1;
    return { event.key, event.velocity, event.time, v };
}
