#pragma once
/**
 * `KT_CircuitScratch`: the buffers a circuit needs while it runs one child: a snapshot of the
 * child's parameter block (to see afterwards whether the child wrote into it) and a private copy
 * the child may run on while modulators change it.
 *
 * The buffers are made at set-up and hold one lane per renderer that may run the circuit's
 * children at the same time: the voice circuit runs the same children for different voices on
 * its worker threads, so one pair of buffers per circuit would be shared between threads. A
 * renderer claims a free lane (one atomic exchange per lane tried) and gives it back after the
 * run; when no lane is free the caller goes without (it runs the child unchecked).
 *
 * Thread contract: `prepare` and destruction on the engaging thread while nothing renders;
 * `claim`, `release` and the buffer accessors on the audio thread or a voice worker: no
 * allocation, no lock.
 */
#include <atomic>
#include <cstdint>
#include <memory>

class KT_CircuitScratch {
public:
    KT_CircuitScratch() = default;
    KT_CircuitScratch(const KT_CircuitScratch&) = delete;
    KT_CircuitScratch& operator=(const KT_CircuitScratch&) = delete;
    ~KT_CircuitScratch();

    /** Makes lanes x 2 buffers of bufferBytes (rounded up to 16); frees earlier buffers. */
    void prepare(int32_t lanes, int32_t bufferBytes);
    /** A free lane whose buffers hold bytes, marked busy; -1 when none. */
    int32_t claim(int32_t bytes);
    /** Gives a claimed lane back. */
    void release(int32_t lane);

    uint8_t* getSnapshot(int32_t lane) const;
    uint8_t* getCopy(int32_t lane) const;
    int32_t getLanes() const { return mLanes; }
    int32_t getBufferBytes() const { return mBufferBytes; }

private:
    void freeBuffers();

    uint8_t* mBlock = nullptr;
    std::unique_ptr<std::atomic<bool>[]> mBusy;
    int32_t mLanes = 0;
    int32_t mBufferBytes = 0;
};
