#pragma once
/**
 * `note_scheduler`: the note queue of the voice circuit's step-arpeggiator mode.
 *
 * Notes arrive between renders with a frame time inside the coming block (`putEvent`) and wait
 * in the event list (64 nodes). The render takes them slice by slice (`nextEvent`), and each
 * note on is given one of a fixed number of voices: a free voice that was released longest ago,
 * or, when all voices are taken, the voice of the oldest of the most recent notes. The note list
 * (128 nodes) remembers which note holds which voice; its tail end holds the most recent notes and
 * freed nodes go back to the head end. While the sustain pedal is down note offs are held back per
 * voice and handed out once the pedal is released. With keepStolen a note whose voice was taken
 * waits in the note list and gets the next voice that is freed.
 *
 * Both lists are allocated once by the constructor and only relinked afterwards: nothing is
 * allocated while notes are played. Every walk over a list is bounded by its node count.
 *
 * Thread contract: audio thread only (MIDI delivery and the render of the same instance call it in
 * turn); nothing locks. Construction and destruction: any thread, while no render runs.
 */
#include <cstdint>
#include <memory>

class note_scheduler {
public:
    static constexpr int kNumKeys = 128;
    static constexpr int kNumNoteNodes = 128;
    static constexpr int kNumEventNodes = 64;
    static constexpr int kMaxVoices = 24;
    /** A note off is delivered at least this many frames after its queued note on. */
    static constexpr int kMinNoteFrames = 128;

    /** One event handed to the voice circuit; key -1 means none is left in this slice. */
    struct Event {
        int key = -1;
        /** 0 for a note off. */
        int velocity = 0;
        /** Frames from the start of the slice; -1 for a note off let go by the released pedal. */
        int time = -1;
        int voice = -1;
    };

    /** 24 voices, no stolen notes kept, empty lists. Any thread. */
    note_scheduler();
    /** Frees both node chains. Any thread, while no render runs. */
    ~note_scheduler();
    note_scheduler(const note_scheduler&) = delete;
    note_scheduler& operator=(const note_scheduler&) = delete;

    /** Forgets every queued event and sounding note, frees all voices, pedal up. Audio thread. */
    void reset();

    /** Pedal down for a value other than 0; 0 lets the held note offs go. Audio thread. */
    void setPedal(int value);

    /**
     * Queues a note on (velocity other than 0) or note off (velocity 0) of key 0..127 at
     * `timestamp` frames from the start of the current block (plus the time offset). A key outside
     * 0..127 is logged and dropped. Audio thread.
     */
    void putEvent(int key, int velocity, int timestamp);

    /**
     * The next event due within `timeSlice` frames, with its voice. Call repeatedly until it
     * returns key -1; that call moves the queued times on by the slice. Audio thread.
     */
    Event nextEvent(int timeSlice);

    /**
     * Sets the voice count (outside 1..24 gives 24) and whether stolen notes wait for a voice
     * (keepStolen other than 0), and resets, so that no voice beyond the new count stays in use.
     * Audio thread (or before rendering starts).
     */
    void setVoiceCount(int numVoices, int keepStolen);
    int getNumVoices() const { return mNumVoices; }
    int getKeepStolen() const { return mKeepStolen; }

    /** Frames added to the timestamps of the events queued next. Audio thread. */
    void setTimeOffset(int offset) { mTimeOffset = offset; }
    int getTimeOffset() const { return mTimeOffset; }

    /** 0 normal, 1 pedal down (note offs held back), 2 pedal released (held note offs due). */
    int getPedalMode() const { return mPedalMode; }

    /** Started notes of `key` not yet ended (holding or waiting for a voice); 0 outside 0..127. */
    int getSoundCount(int key) const;

private:
    struct Node {
        int key = -1;
        int velocity = 0;
        int time = -1;
        /** Note list: the voice (-1 none). Event list: -1 queued, 0 taken. */
        int voice = -1;
        Node* next = nullptr;
        Node* prev = nullptr;

        void clear()
        {
            key = -1;
            velocity = 0;
            time = -1;
            voice = -1;
        }
    };

    /** A doubly linked chain over a fixed array of nodes. */
    struct List {
        std::unique_ptr<Node[]> nodes;
        int capacity = 0;
        Node* head = nullptr;
        Node* tail = nullptr;

        explicit List(int count);
        /** Links the nodes in array order. */
        void relink();
        void unlink(Node* node);
        void pushFront(Node* node);
        void insertBefore(Node* node, Node* ref);
        void insertAfter(Node* node, Node* ref);
        /** Walks from the head to find the tail again; false when the chain is broken. */
        bool findTail(const char* tooLongMessage);
    };

    static constexpr int kQueued = -1;
    static constexpr int kTaken = 0;

    static bool isQueued(const Node& n) { return n.key >= 0 && n.voice == kQueued; }
    bool isVoice(int v) const { return v >= 0 && v < mNumVoices; }

    void queueNoteOff(int key, int time, Node* freeSlot);
    /** Delivers a due note off; false when nothing is to be returned for it now. */
    bool deliverNoteOff(const Node& event, Event& result);
    Event deliverNoteOn(const Node& event);
    int pickFreeVoice() const;
    Node* firstNoteOfKey(int key);
    Node* firstVoicelessFromHead();
    Node* firstVoicelessFromTail();
    void raiseSoundCount(int key);
    void lowerSoundCount(int key);

    List mNotes { kNumNoteNodes };
    List mEvents { kNumEventNodes };

    int mNumVoices = kMaxVoices;
    int mKeepStolen = 0;
    uint32_t mReleaseCounter = 0;
    int mPedalMode = 0;
    int mTimeOffset = 0;
    int mLastTimeSlice = 0;

    uint8_t mInUse[kMaxVoices] {};
    uint32_t mReleaseStamp[kMaxVoices] {};
    int mPendingOff[kMaxVoices] {};
    uint8_t mSoundCount[kNumKeys] {};
};
