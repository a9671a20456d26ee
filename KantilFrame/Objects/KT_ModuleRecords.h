#pragma once
/**
 * Fixed-size records that modules write for the audio manager and the parameter manager:
 * the object-info row (message 8), the modulation-source name record (message 11) and the
 * shared-memory record that modules of one module switch share.
 *
 * Thread contract: filled while the instance is engaged (the engaging thread); read from any
 * thread afterwards.
 */
#include <cstdint>

class KT_AudioObject;

/** One row per module ID, written on message 8 (68 bytes). */
struct KT_ObjectInfoRow {
    /** The module's short name field. */
    char shortName[32];
    /** The display name (the text after the colon and its blank), at most 23 characters. */
    char displayName[24];
    int32_t moduleID;
    int32_t inheritedTag;
    /** Set when `shortName` holds several zero-separated names; 0 as written by a module. */
    uint8_t alternativeNames;
};
static_assert(sizeof(KT_ObjectInfoRow) == 68, "object-info rows are 68 bytes");

/** Name record of one modulation source (32 bytes). */
struct KT_ModSourceName {
    /** At most 23 characters and a terminator. */
    char name[24];
    /** Bit 0 bipolar; bits 16..19 group number; other bits select reduced lists and defaults. */
    int32_t flags;
    /** Number of modulation buffers the source fills. */
    int32_t width;
};
static_assert(sizeof(KT_ModSourceName) == 32, "modulation-source name records are 32 bytes");

/** Modulation-source flag word that the base module writes: group 10. */
constexpr int32_t KT_MODSOURCE_DefaultFlags = 0xa0000;

/** A zeroed block shared by several modules; freed when the last holder goes. */
struct KT_SharedMemoryRecord {
    void* block;
    int32_t size;
    KT_AudioObject* owner;
    int32_t count;
};
