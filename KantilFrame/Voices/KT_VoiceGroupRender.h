#pragma once
/**
 * Group renders: a module render that takes several voices at once (the low-pass filter runs four
 * voices in the four lanes of one vector register). The voice circuit renders the voices that
 * sound together side by side, module by module, and hands such a module all of them in one call
 * instead of one call per voice.
 *
 * A group render must give every voice exactly what its own call of the ordinary render would
 * give, whatever voices share the call: the circuit groups only where it is free to, and renders
 * one voice at a time everywhere else (a block with a note event, modulated circuit slots), so a
 * voice's samples never depend on the grouping. With the voice workers on, a group is one job:
 * a group render runs on the audio thread or on one voice worker.
 *
 * A module announces its group render by pairing it with its ordinary render
 * (`KT_registerGroupRender`); the circuit looks the pair up by the callback of a child's frame.
 *
 * Thread contract: `KT_registerGroupRender` on the engaging thread (before the render it pairs
 * runs for the first time); `KT_findGroupRender` on any thread; a group render on the audio
 * thread or a voice worker, as its single render.
 */
#include "KantilFrame/Objects/KT_ProcessFrame.h"

#include <cstdint>

struct KT_RenderIO;
class KT_RandomSequence;

/** One voice of a group render: its own call's arguments and the sequence its noise comes from. */
struct KT_VoiceGroupCall {
    int32_t firstSubBlock = 0;
    int32_t numSubBlocks = 0;
    KT_ProcessFrame* frame = nullptr;
    KT_RenderIO* io = nullptr;
    /** The voice's random sequence (null: the sequence the rendering thread draws from now). */
    KT_RandomSequence* noise = nullptr;
};

/** Renders `count` (1..kVoiceGroupSize) voices; each as its own call of the paired render would. */
using KT_GroupProcessCallback = void (*)(KT_VoiceGroupCall* voices, int32_t count);

/** Voices of one group call at most. */
constexpr int32_t kVoiceGroupSize = 4;

/** Pairs `single` with its group render; a full table logs and keeps the voices apart. */
void KT_registerGroupRender(KT_ProcessCallback single, KT_GroupProcessCallback group);

/** The group render paired with `single`, or null. */
KT_GroupProcessCallback KT_findGroupRender(KT_ProcessCallback single);
