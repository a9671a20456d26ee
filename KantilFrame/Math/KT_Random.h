#pragma once
/**
 * The framework's pseudo-random sequences.
 *
 * `KT_RandomSequence` is the engine's noise source: two 32-bit words, an adder and a value. One
 * draw adds 859219139 to the adder and sets the value to (value xor 0x8C52F) plus the new adder
 * (modulo 2^32); it yields the float with the exponent of 1.0 and the value's low 23 bits as
 * fraction, in [1, 2). A local instance starting at (0, 0) always yields the same sequence.
 *
 * The process-wide sequence (`drawShared`) is the pair that modules and the script function
 * "rand" advance outside voice renders; a shared draw is one atomic step of both words: no data
 * race, no lock, no lost or repeated draws. While a voice renders, the rendering thread draws
 * from that voice's own sequence instead (`StreamScope`, `forVoice`): the voice's noise then
 * depends only on the voice, never on which thread renders it, on when, or on what the other
 * voices drew; and audio-rate noise costs no atomic step on a word that every core shares.
 *
 * `KT_RandomSequenceGenerator` is a 64-bit xorshift generator (shifts 13, 7, 17) seeded from a
 * text.
 *
 * Thread contract: a `KT_RandomSequence` or generator object belongs to one thread at a time; the
 * shared sequence may be drawn from any thread.
 */
#include <bit>
#include <cstdint>
#include <string_view>

class KT_RandomSequence {
public:
    uint32_t adder = 0;
    uint32_t value = 0;

    /** One draw, in [1, 2). */
    float draw()
    {
        adder += kAdderStep;
        value = (value ^ kValueMask) + adder;
        return toFloat(value);
    }

    /** One draw, in [0, 1). */
    float drawUnit() { return draw() - 1.0f; }

    /** out[i] = the i-th of `count` draws in [0, 1), the words kept in registers meanwhile. */
    void drawUnitBlock(float* out, int32_t count)
    {
        KT_RandomSequence local = *this;
        for (int32_t i = 0; i < count; ++i)
            out[i] = local.drawUnit();
        *this = local;
    }

    /** One draw of the process-wide sequence, in [1, 2). Any thread. */
    static float drawShared();
    /** One draw of the process-wide sequence, in [0, 1). Any thread. */
    static float drawSharedUnit() { return drawShared() - 1.0f; }

    /**
     * out[i] = what the i-th of `count` calls of `drawSharedUnit` would give, in the same order
     * and from the same sequence. A render fetches a block of its noise at once: the thread's
     * stream is looked up once, and a voice's draws then run inline. Any thread.
     */
    static void drawSharedUnitBlock(float* out, int32_t count);

    /**
     * While a scope lives, `drawShared` on the thread that made it draws from `stream` (which
     * that thread alone touches meanwhile) and leaves the shared pair alone. Scopes nest: the
     * stream before comes back at the scope's end.
     */
    class StreamScope {
    public:
        explicit StreamScope(KT_RandomSequence& stream);
        ~StreamScope();
        StreamScope(const StreamScope&) = delete;
        StreamScope& operator=(const StreamScope&) = delete;

    private:
        KT_RandomSequence* mPrevious;
    };

    /** The start of voice `voice`'s own sequence: the same in every instance, another adder for
     * every voice, so no two voices play the same noise. */
    static KT_RandomSequence forVoice(int32_t voice);

    /** The process-wide pair (adder, value), read or replaced at once. Any thread. */
    static KT_RandomSequence getSharedState();
    static void setSharedState(const KT_RandomSequence& state);

    static constexpr uint32_t kAdderStep = 859219139u; // 0x3336A4C3
    static constexpr uint32_t kValueMask = 0x8C52Fu;

    /** The float in [1, 2) whose fraction is the low 23 bits of v (inline: audio-rate noise). */
    static float toFloat(uint32_t v)
    {
        return std::bit_cast<float>((v & 0x007FFFFFu) | 0x3F800000u);
    }
};

class KT_RandomSequenceGenerator {
public:
    static constexpr uint64_t kInitialState = 0x5EA2AFBCu;

    /** Folds the text into the state from its last byte to its first: xor into bits 56..63, step.
     */
    void seed(std::string_view text);

    /** One step; returns the new state. */
    uint64_t next();

    uint64_t getState() const { return mState; }

private:
    void step();

    uint64_t mState = kInitialState;
};
