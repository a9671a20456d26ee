#pragma once
/**
 * The codes of the small integer messages objects broadcast through their `KT_ObjectHost`
 * (`KT_Object::sendMessage` / `receiveMessage`). What `argument` and `pointer` carry is listed
 * per code. The values are the protocol between modules of any product: never renumber them.
 */
#include <cstdint>

enum KT_ObjectMessage : int32_t {
    /** The host is going away (pointer: the host); the receiver forgets it. */
    KT_MSG_HostClosing = 0,
    /** An InterCom delivery; the receiver asks the sender for subject and body. */
    KT_MSG_InterCom = 6,
    /** Engage: each module writes its row of the object-info table (pointer: the rows). */
    KT_MSG_WriteObjectInfo = 8,
    /** Engage: modulation sources are numbered (pointer: the running int32 count). */
    KT_MSG_NumberModSources = 9,
    /** Engage: modulation buffers are numbered (pointer: the running int32 count). */
    KT_MSG_NumberModBuffers = 10,
    /** Each module writes the names of its modulation sources (pointer: the name records). */
    KT_MSG_WriteModSourceNames = 11,
    /** Engage: modules take their IDs (pointer: the running int32 count). */
    KT_MSG_NumberModules = 12,
    /** Engage: each module enters itself into the object table (pointer: the table). */
    KT_MSG_FillObjectTable = 13,
    /** Circuits fetch their modules' render callbacks again (pointer: one module's shared
     *  memory, or null for all). */
    KT_MSG_RefreshCallbacks = 14,
    /** A module's answer to the count request (`KT_MSG_ReplyRequest` with argument 22). */
    KT_MSG_CountReply = 22,
    /** Engage: circuits are numbered (pointer: the running int32 count). */
    KT_MSG_NumberCircuits = 23,
    /** Engage: circuits enter their module IDs (pointer: the int32 table per circuit index). */
    KT_MSG_ListCircuits = 24,
    /** A modulator announces itself to its circuit (pointer: the modulator link). */
    KT_MSG_ModulatorLink = 25,
    /** The voice circuit's last sounding voice fell silent. */
    KT_MSG_AllVoicesSilent = 26,
    /** The voice circuit reset its voices. */
    KT_MSG_VoicesReset = 27,
    /** Diagnostics: modules print their state; also handed to the product hook. */
    KT_MSG_PrintDiagnostics = 28,
    /** Every receiver answers the sender with the code given as argument. */
    KT_MSG_ReplyRequest = 29,
    /** Handed to the product hook of the audio manager. */
    KT_MSG_ProductHook = 59,
    /** An LFO cycle started (argument: the voice, -1 for all). */
    KT_MSG_CycleStart = 72,
    /** An LFO passed half its cycle (argument: the voice, -1 for all). */
    KT_MSG_HalfCycle = 73,
    /** The first key went down (arpeggiator phrase start, voice circuit's held keys). */
    KT_MSG_FirstKeyDown = 74,
    /** The last held key went up. */
    KT_MSG_LastKeyUp = 75,
    /** A state write begins (argument 0) or ends (argument 1). */
    KT_MSG_StateWrite = 80,
    /** A preset read begins (argument 0) or ends (argument: the preset's revision). */
    KT_MSG_PresetRead = 81,
    /** The editor changed the preset. */
    KT_MSG_PresetChangedByEditor = 82,
    /** Reads a module preset (argument: the module ID; pointer: the text). */
    KT_MSG_ReadModulePreset = 83,
    /** The instance's version number changed (argument: the version). */
    KT_MSG_Version = 90,
    /** The host's render mode changed (argument: the mode, 1 offline). */
    KT_MSG_RenderMode = 102,
    /** The MIDI-assign map changed; the audio manager tells the host. */
    KT_MSG_MidiAssignChanged = 180,
};
