#pragma once
/**
 * `KT_HostCallback`: how an instance notifies its host adapter. The adapter installs one with
 * `KT_AudioMan::setHostCallback`; the engine and the product call it through `callHost` with a
 * code and a value: 0 page, 1 parameter changed, 2 preset name changed, 3 latency, 4 LED colour,
 * 5 controller pages changed, 7 timer tick, 8 MIDI assignments. The user data is the adapter's.
 *
 * Thread contract: any thread; the adapter decides what each code may do on the thread it comes
 * from.
 */
#include <cstdint>

/** Host notification callback: (code, value, user data) -> result. */
using KT_HostCallback = int32_t (*)(int32_t code, int32_t value, void* userData);
