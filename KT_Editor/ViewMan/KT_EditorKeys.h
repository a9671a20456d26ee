#pragma once
/**
 * The editor's key codes for the virtual keys both plug-in formats share (their hosts number
 * return, escape, the arrows and the function keys alike): return 13, escape 27, the arrows 28 to
 * 31, F1 to F5 the edit-mode keys 'g', 'c', 's', 'i', 'h'. 0 for every other key; each adapter
 * adds what its format numbers differently.
 *
 * Thread contract: a pure function; any thread.
 */
#include <cstdint>

inline int32_t KT_editorKeyForVirtualKey(int32_t virtualKey)
{
    switch (virtualKey) {
    case 4:
        return 13; // return
    case 6:
        return 27; // escape
    case 11:
        return 28; // left
    case 12:
        return 30; // up
    case 13:
        return 29; // right
    case 14:
        return 31; // down
    case 40:
        return 'g'; // F1
    case 41:
        return 'c'; // F2
    case 42:
        return 's'; // F3
    case 43:
        return 'i'; // F4
    case 44:
        return 'h'; // F5
    default:
        return 0;
    }
}
