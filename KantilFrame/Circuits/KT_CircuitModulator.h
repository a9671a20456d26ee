#pragma once
/**
 * `KT_CircuitModulator`: one link of a circuit's modulator list.
 *
 * An object that wants to modulate the parameter blocks of a circuit's children announces itself
 * to the circuit with object message 25 (pointer = the link); the link without a predecessor
 * becomes the head of the circuit's list. Before a child runs, every link from the head along its
 * successors is asked to modulate the child's parameters; after the run the links are asked,
 * along the predecessors, to restore them. No object of this system announces itself, so the
 * lists stay empty; the interface keeps the hook in one place.
 *
 * Thread contract: `modulate` and `restore` are called on the audio thread or a voice worker,
 * inside the circuit's render; they must not allocate or lock.
 */
#include <cstdint>

class KT_AudioObject;
struct KT_RenderIO;

class KT_CircuitModulator {
public:
    virtual ~KT_CircuitModulator() = default;

    /** Modulates the parameter block of module for the end of the call; true when it did. */
    virtual bool modulate(KT_AudioObject* module, void* parameters, KT_RenderIO* io) = 0;
    /** Undoes what `modulate` did to the module's parameters. */
    virtual void restore(KT_AudioObject* module, KT_RenderIO* io) = 0;

    KT_CircuitModulator* mPrevModulator = nullptr;
    KT_CircuitModulator* mNextModulator = nullptr;
};
