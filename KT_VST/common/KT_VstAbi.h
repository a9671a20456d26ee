#pragma once
/**
 * The VST 2.4 binary interface as a Linux x86-64 host and plug-in see it: the records the two
 * sides hand each other and the numbers they exchange. Declared here from the documented layout
 * of the interface; nothing else in the project declares it.
 *
 * How the two sides meet:
 *   - the plug-in library exports `VSTPluginMain` (see `EntryProc`); the host calls it with its
 *     callback (`HostCallback`) and gets back the plug-in's effect record (`Effect`), which the
 *     plug-in owns until the host sends `kEffClose`;
 *   - the host drives the plug-in through the record's function pointers: `dispatcher` for
 *     everything named by an `EffectOpcode`, `processReplacing` (and its double twin) for audio,
 *     `setParameter`/`getParameter` for normalised parameter values;
 *   - the plug-in asks the host through the callback, with a `HostOpcode`;
 *   - MIDI reaches the plug-in as an `Events` list sent with `kEffProcessEvents` before the
 *     audio call of the same block; each entry points to an `Event`, which is a `MidiEvent` or a
 *     `SysexEvent` by its type;
 *   - the host answers `kHostGetTime` with a pointer to its `TimeInfo` for the current block.
 *
 * Every function is a plain C function (on x86-64 Linux the platform's one calling convention).
 * Pointer-sized fields are `intptr_t`; 32-bit fields are `int32_t` on every platform. Only the
 * opcodes that a current host or plug-in uses are named; numbers left out are retired ones or
 * belong to the offline-processing calls.
 *
 * The layout checks at the end hold for x86-64, the project's only target.
 */
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace KT_Vst {

/** Four characters packed big-endian into one 32-bit value, as the interface's tags are. */
constexpr int32_t fourCharacters(char a, char b, char c, char d)
{
    return int32_t((uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16)
        | (uint32_t(uint8_t(c)) << 8) | uint32_t(uint8_t(d)));
}

/** `Effect::magic` of every valid effect record. */
constexpr int32_t kEffectMagic = fourCharacters('V', 's', 't', 'P');

/** The interface version a 2.4 host answers to `kHostVersion` and a plug-in to
 * `kEffGetVstVersion`. */
constexpr intptr_t kInterfaceVersion = 2400;

struct Effect;

/** The plug-in's entry for everything named by an `EffectOpcode`. */
using DispatcherProc = intptr_t (*)(
    Effect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
/** Audio: `inputs` and `outputs` hold `numInputs`/`numOutputs` channel pointers. */
using ProcessProc = void (*)(Effect* effect, float** inputs, float** outputs, int32_t frames);
using ProcessDoubleProc
    = void (*)(Effect* effect, double** inputs, double** outputs, int32_t frames);
using SetParameterProc = void (*)(Effect* effect, int32_t index, float value);
using GetParameterProc = float (*)(Effect* effect, int32_t index);

/** The host's entry for everything named by a `HostOpcode`; `effect` is null before the plug-in
 * has made its record (during `VSTPluginMain`). */
using HostCallback = intptr_t (*)(
    Effect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

/** `VSTPluginMain`: the one exported entry of a plug-in library; null when it cannot start. */
using EntryProc = Effect* (*)(HostCallback host);

/** The exported name of the entry. */
constexpr const char* kEntryName = "VSTPluginMain";

/**
 * The effect record: made and owned by the plug-in, read by the host. Fields the interface
 * retired keep their place and must stay zero.
 */
struct Effect {
    int32_t magic; ///< `kEffectMagic`
    DispatcherProc dispatcher;
    /** Retired accumulating audio call; hosts use processReplacing. */
    ProcessProc processAccumulating;
    SetParameterProc setParameter;
    GetParameterProc getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags; ///< `EffectFlags`
    intptr_t reserved1; ///< zero
    intptr_t reserved2; ///< zero
    int32_t initialDelay; ///< latency in frames
    int32_t retiredRealQualities; ///< zero
    int32_t retiredOffQualities; ///< zero
    float retiredIoRatio; ///< zero
    void* object; ///< the plug-in's own object
    void* user; ///< the host's own pointer
    int32_t uniqueId; ///< four-character identifier of the plug-in
    int32_t version; ///< the plug-in's own version
    ProcessProc processReplacing; ///< audio, writing (not adding to) the outputs
    ProcessDoubleProc processDoubleReplacing; ///< the same in double precision
    char future[56]; ///< zero
};

/** Bits of `Effect::flags`. */
enum EffectFlags : int32_t {
    kFlagHasEditor = 1 << 0,
    kFlagCanReplacing = 1 << 4, ///< required by 2.4 hosts
    kFlagProgramChunks = 1 << 5, ///< state travels as one opaque chunk
    kFlagIsSynth = 1 << 8,
    kFlagNoSoundInStop = 1 << 9,
    kFlagCanDoubleReplacing = 1 << 12,
};

/** Host to plug-in, through `Effect::dispatcher`. What `index`, `value`, `ptr` and `opt` carry
 * is given where it is not obvious; unused arguments are zero. */
enum EffectOpcode : int32_t {
    kEffOpen = 0, ///< after `VSTPluginMain`, before anything else
    kEffClose = 1, ///< the last call; the plug-in frees its record
    kEffSetProgram = 2, ///< value: program
    kEffGetProgram = 3,
    kEffSetProgramName = 4, ///< ptr: text
    kEffGetProgramName = 5, ///< ptr: 24-byte text buffer
    kEffGetParamLabel = 6, ///< index: parameter; ptr: 8-byte text buffer (unit)
    kEffGetParamDisplay = 7, ///< index: parameter; ptr: 8-byte text buffer (value)
    kEffGetParamName = 8, ///< index: parameter; ptr: 8-byte text buffer
    kEffSetSampleRate = 10, ///< opt: rate in Hz
    kEffSetBlockSize = 11, ///< value: largest frame count of one audio call
    kEffMainsChanged = 12, ///< value: 1 resumes, 0 suspends audio
    kEffEditGetRect = 13, ///< ptr: receives a `Rect*`
    kEffEditOpen = 14, ///< ptr: the parent window (an X11 window id on Linux)
    kEffEditClose = 15,
    kEffEditIdle = 19,
    kEffIdentify = 22, ///< retired; answered with `kIdentifyAnswer`
    kEffGetChunk = 23, ///< index: 1 program, 0 bank; ptr: receives the data pointer; returns size
    kEffSetChunk = 24, ///< index: 1 program, 0 bank; value: size; ptr: data
    kEffProcessEvents = 25, ///< ptr: `Events*`, valid for this call only
    kEffCanBeAutomated = 26, ///< index: parameter
    kEffString2Parameter = 27, ///< index: parameter; ptr: text
    kEffGetProgramNameIndexed = 29, ///< index: program; ptr: 24-byte text buffer
    kEffConnectInput = 31, ///< index: input channel; value: 1 connected, 0 not
    kEffConnectOutput = 32, ///< index: output channel; value: 1 connected, 0 not
    kEffGetInputProperties = 33, ///< index: pin; ptr: `PinProperties*` to fill
    kEffGetOutputProperties = 34, ///< index: pin; ptr: `PinProperties*` to fill
    kEffGetPlugCategory = 35, ///< returns a `PlugCategory`
    kEffSetSpeakerArrangement = 42, ///< value: input `SpeakerArrangement*`; ptr: output one
    kEffSetBlockSizeAndSampleRate = 43, ///< value: block size; opt: rate
    kEffSetBypass = 44, ///< value: 1 bypassed
    kEffGetEffectName = 45, ///< ptr: 32-byte text buffer
    kEffGetVendorString = 47, ///< ptr: 64-byte text buffer
    kEffGetProductString = 48, ///< ptr: 64-byte text buffer
    kEffGetVendorVersion = 49,
    kEffVendorSpecific = 50,
    kEffCanDo = 51, ///< ptr: capability text; returns 1 yes, -1 no, 0 unknown
    kEffGetTailSize = 52, ///< frames of sound after the input stops; 0 default, 1 none
    kEffIdle = 53, ///< retired idle call of old hosts
    kEffGetParameterProperties = 56,
    kEffGetVstVersion = 58,
    kEffEditKeyDown = 59,
    kEffEditKeyUp = 60,
    kEffSetEditKnobMode = 61,
    kEffGetMidiProgramName = 62,
    kEffGetCurrentMidiProgram = 63,
    kEffGetMidiProgramCategory = 64,
    kEffHasMidiProgramsChanged = 65,
    kEffGetMidiKeyName = 66,
    kEffBeginSetProgram = 67,
    kEffEndSetProgram = 68,
    kEffGetSpeakerArrangement
    = 69, ///< value: receives the input `SpeakerArrangement*`; ptr: the output one
    kEffShellGetNextPlugin = 70,
    kEffStartProcess = 71,
    kEffStopProcess = 72,
    kEffSetTotalSampleToProcess = 73,
    kEffSetPanLaw = 74,
    kEffBeginLoadBank = 75,
    kEffBeginLoadProgram = 76,
    kEffSetProcessPrecision = 77, ///< value: 0 single, 1 double
    kEffGetNumMidiInputChannels = 78,
    kEffGetNumMidiOutputChannels = 79,
};

/** One past the highest `EffectOpcode`. */
constexpr int32_t kNumEffectOpcodes = 80;

/** What a plug-in answers to the retired `kEffIdentify`: the characters "NvEf". */
constexpr intptr_t kIdentifyAnswer = fourCharacters('N', 'v', 'E', 'f');

/** Plug-in to host, through the `HostCallback`. */
enum HostOpcode : int32_t {
    kHostAutomate = 0, ///< index: parameter; opt: new value
    kHostVersion = 1, ///< returns `kInterfaceVersion`
    kHostCurrentId = 2,
    kHostIdle = 3,
    kHostGetTime = 7, ///< value: wanted `TimeFlags`; returns a `TimeInfo*` or 0
    kHostProcessEvents = 8, ///< ptr: `Events*` the plug-in sends out
    kHostIoChanged = 13,
    kHostSizeWindow = 15, ///< index: width; value: height
    kHostGetSampleRate = 16,
    kHostGetBlockSize = 17,
    kHostGetInputLatency = 18,
    kHostGetOutputLatency = 19,
    kHostGetCurrentProcessLevel = 23, ///< returns a `ProcessLevel` of the calling thread
    kHostGetAutomationState = 24,
    kHostGetVendorString = 32, ///< ptr: 64-byte text buffer
    kHostGetProductString = 33, ///< ptr: 64-byte text buffer
    kHostGetVendorVersion = 34,
    kHostVendorSpecific = 35,
    kHostCanDo = 37, ///< ptr: capability text; returns 1 yes, -1 no, 0 unknown
    kHostGetLanguage = 38,
    kHostGetDirectory = 41,
    kHostUpdateDisplay = 42,
    kHostBeginEdit = 43, ///< index: parameter
    kHostEndEdit = 44, ///< index: parameter
    kHostOpenFileSelector = 45,
    kHostCloseFileSelector = 46,
};

/** What `kHostGetCurrentProcessLevel` answers about the calling thread. */
enum ProcessLevel : int32_t {
    kProcessLevelUnknown = 0,
    kProcessLevelUser = 1, ///< a thread of the host's user interface
    kProcessLevelRealtime = 2, ///< the audio thread
    kProcessLevelPrefetch = 3, ///< a thread that renders ahead of time
    kProcessLevelOffline = 4, ///< rendering faster or slower than real time
};

/** `kEffGetPlugCategory`. */
enum PlugCategory : int32_t {
    kPlugCategoryUnknown = 0,
    kPlugCategoryEffect = 1,
    kPlugCategorySynth = 2,
};

/** Text buffer sizes the interface documents, terminating zero included. */
constexpr size_t kProgramNameBytes = 24; ///< program names and, by custom, parameter texts
constexpr size_t kEffectNameBytes = 32;
constexpr size_t kVendorTextBytes = 64; ///< vendor and product strings
constexpr size_t kPinLabelBytes = 64;
constexpr size_t kPinShortLabelBytes = 8;

/** `PinProperties::flags`. */
enum PinFlags : int32_t {
    kPinIsActive = 1 << 0,
    kPinIsStereo = 1 << 1, ///< the pin is the first of a stereo pair
    kPinUseSpeaker = 1 << 2, ///< `arrangementType` is valid
};

/** One input or output channel as `kEffGetInputProperties` and `kEffGetOutputProperties`
 * describe it; the host owns the record and the plug-in fills it. */
struct PinProperties {
    char label[kPinLabelBytes];
    int32_t flags; ///< `PinFlags`
    int32_t arrangementType; ///< `SpeakerArrangementType`
    char shortLabel[kPinShortLabelBytes];
    char future[48]; ///< zero
};

/** `SpeakerArrangement::type`: the layouts by their usual names. */
enum SpeakerArrangementType : int32_t {
    kArrangementUserDefined = -2,
    kArrangementEmpty = -1,
    kArrangementMono = 0,
    kArrangementStereo = 1,
    kArrangement30Cine = 7, ///< L R C
    kArrangement40Cine = 11, ///< L R C S
    kArrangement50 = 14,
    kArrangement51 = 15,
    kArrangement70Cine = 21,
    kArrangement71Cine = 23,
    kArrangement81Cine = 27,
    kArrangement102 = 28,
};

/** `SpeakerProperties::type`. */
enum SpeakerType : int32_t {
    kSpeakerUndefined = 0x7fffffff,
    kSpeakerMono = 0,
    kSpeakerLeft = 1,
    kSpeakerRight = 2,
    kSpeakerCenter = 3,
    kSpeakerLfe = 4,
    kSpeakerLeftSurround = 5,
    kSpeakerRightSurround = 6,
};

/** One speaker of an arrangement. */
struct SpeakerProperties {
    float azimuth; ///< radians, -pi to pi
    float elevation; ///< radians, -pi/2 to pi/2
    float radius; ///< metres
    float reserved; ///< zero
    char name[64];
    int32_t type; ///< `SpeakerType`
    char future[28]; ///< zero
};

/**
 * A speaker arrangement. The record is variable in length: a sender with more than eight
 * channels allocates room for `numChannels` speakers; a reader looks at no more speakers than
 * it knows the record to hold.
 */
struct SpeakerArrangement {
    int32_t type; ///< `SpeakerArrangementType`
    int32_t numChannels;
    SpeakerProperties speakers[8];
};

/** An editor's rectangle in pixels, as `kEffEditGetRect` hands it out. */
struct Rect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

/** `Event::type`. */
enum EventType : int32_t {
    kEventMidi = 1,
    kEventSysex = 6,
};

/** The common head of every event; `byteSize` is the size of the whole record. */
struct Event {
    int32_t type; ///< `EventType`
    int32_t byteSize;
    int32_t deltaFrames; ///< frame of the current block the event belongs to
    int32_t flags;
    char data[16]; ///< the rest of the record, by type
};

/** `MidiEvent::flags`. */
enum MidiEventFlags : int32_t {
    kMidiEventIsRealtime = 1 << 0, ///< played live rather than from a sequence
};

/** One short MIDI message. */
struct MidiEvent {
    int32_t type; ///< `kEventMidi`
    int32_t byteSize; ///< sizeof(MidiEvent)
    int32_t deltaFrames;
    int32_t flags; ///< `MidiEventFlags`
    int32_t noteLength; ///< frames of the whole note when known, else 0
    int32_t noteOffset; ///< frames into the note when known, else 0
    uint8_t midiData[4]; ///< one to three message bytes; the fourth is zero
    int8_t detune; ///< cents, -64 to 63
    uint8_t noteOffVelocity;
    uint8_t reserved1; ///< zero
    uint8_t reserved2; ///< zero
};

/** One system-exclusive message; the bytes stay the sender's. */
struct SysexEvent {
    int32_t type; ///< `kEventSysex`
    int32_t byteSize; ///< sizeof(SysexEvent)
    int32_t deltaFrames;
    int32_t flags; ///< zero
    int32_t dumpBytes;
    intptr_t reserved1; ///< zero
    const char* sysexDump;
    intptr_t reserved2; ///< zero
};

/**
 * The event list of one block. The record is variable in length: `events` really holds
 * `numEvents` pointers. A sender that needs more than two builds an `EventList<N>`, which has
 * the same head.
 */
struct Events {
    int32_t numEvents;
    intptr_t reserved; ///< zero
    Event* events[2];
};

/** Pointer `i` of a list whose sender made room for `numEvents` of them: read from the record's
 *  bytes, as the declared array holds only the first two. */
inline Event* eventAt(const Events* list, int32_t i)
{
    Event* event = nullptr;
    std::memcpy(&event,
        reinterpret_cast<const char*>(list) + offsetof(Events, events) + size_t(i) * sizeof(Event*),
        sizeof(Event*));
    return event;
}

/** An `Events` record with room for `N` pointers; hand its address where an `Events*` goes. */
template <size_t N> struct EventList {
    int32_t numEvents = 0;
    intptr_t reserved = 0;
    Event* events[N] = {};
};

/** `TimeInfo::flags`, and the `value` of `kHostGetTime` naming what the plug-in wants. */
enum TimeFlags : int32_t {
    kTimeTransportChanged = 1 << 0,
    kTimeTransportPlaying = 1 << 1,
    kTimeTransportCycleActive = 1 << 2,
    kTimeTransportRecording = 1 << 3,
    kTimeAutomationWriting = 1 << 6,
    kTimeAutomationReading = 1 << 7,
    kTimeNanosValid = 1 << 8,
    kTimePpqPosValid = 1 << 9,
    kTimeTempoValid = 1 << 10,
    kTimeBarsValid = 1 << 11,
    kTimeCyclePosValid = 1 << 12,
    kTimeTimeSigValid = 1 << 13,
    kTimeSmpteValid = 1 << 14,
    kTimeClockValid = 1 << 15,
};

/** Where the transport stands at the start of the current block. Positions in quarter notes
 * unless named otherwise; fields whose flag is clear are undefined. */
struct TimeInfo {
    double samplePos; ///< frames since the timeline's start; always valid
    double sampleRate; ///< always valid
    double nanoSeconds; ///< system time
    double ppqPos;
    double tempo; ///< beats per minute
    double barStartPos; ///< start of the current bar
    double cycleStartPos;
    double cycleEndPos;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    int32_t smpteOffset; ///< in eightieths of a frame
    int32_t smpteFrameRate;
    int32_t samplesToNextClock; ///< frames to the next MIDI clock (24 per quarter note)
    int32_t flags; ///< `TimeFlags`
};

// ---- layout on x86-64 -----------------------------------------------------------------------

static_assert(sizeof(void*) == 8 && sizeof(intptr_t) == 8, "the layout below is x86-64's");

static_assert(offsetof(Effect, magic) == 0);
static_assert(offsetof(Effect, dispatcher) == 8);
static_assert(offsetof(Effect, processAccumulating) == 16);
static_assert(offsetof(Effect, setParameter) == 24);
static_assert(offsetof(Effect, getParameter) == 32);
static_assert(offsetof(Effect, numPrograms) == 40);
static_assert(offsetof(Effect, numParams) == 44);
static_assert(offsetof(Effect, numInputs) == 48);
static_assert(offsetof(Effect, numOutputs) == 52);
static_assert(offsetof(Effect, flags) == 56);
static_assert(offsetof(Effect, reserved1) == 64);
static_assert(offsetof(Effect, reserved2) == 72);
static_assert(offsetof(Effect, initialDelay) == 80);
static_assert(offsetof(Effect, retiredIoRatio) == 92);
static_assert(offsetof(Effect, object) == 96);
static_assert(offsetof(Effect, user) == 104);
static_assert(offsetof(Effect, uniqueId) == 112);
static_assert(offsetof(Effect, version) == 116);
static_assert(offsetof(Effect, processReplacing) == 120);
static_assert(offsetof(Effect, processDoubleReplacing) == 128);
static_assert(offsetof(Effect, future) == 136);
static_assert(sizeof(Effect) == 192);

static_assert(sizeof(Rect) == 8);

static_assert(offsetof(PinProperties, flags) == 64);
static_assert(offsetof(PinProperties, arrangementType) == 68);
static_assert(offsetof(PinProperties, shortLabel) == 72);
static_assert(sizeof(PinProperties) == 128);

static_assert(offsetof(SpeakerProperties, name) == 16);
static_assert(offsetof(SpeakerProperties, type) == 80);
static_assert(sizeof(SpeakerProperties) == 112);
static_assert(offsetof(SpeakerArrangement, speakers) == 8);
static_assert(sizeof(SpeakerArrangement) == 8 + 8 * 112);

static_assert(sizeof(Event) == 32);
static_assert(offsetof(Event, deltaFrames) == 8);
static_assert(offsetof(Event, data) == 16);

static_assert(sizeof(MidiEvent) == sizeof(Event));
static_assert(offsetof(MidiEvent, deltaFrames) == offsetof(Event, deltaFrames));
static_assert(offsetof(MidiEvent, noteLength) == 16);
static_assert(offsetof(MidiEvent, noteOffset) == 20);
static_assert(offsetof(MidiEvent, midiData) == 24);
static_assert(offsetof(MidiEvent, detune) == 28);
static_assert(offsetof(MidiEvent, noteOffVelocity) == 29);

static_assert(offsetof(SysexEvent, dumpBytes) == 16);
static_assert(offsetof(SysexEvent, reserved1) == 24);
static_assert(offsetof(SysexEvent, sysexDump) == 32);
static_assert(offsetof(SysexEvent, reserved2) == 40);
static_assert(sizeof(SysexEvent) == 48);

static_assert(offsetof(Events, reserved) == 8);
static_assert(offsetof(Events, events) == 16);
static_assert(sizeof(Events) == 32);
static_assert(offsetof(EventList<16>, reserved) == offsetof(Events, reserved));
static_assert(offsetof(EventList<16>, events) == offsetof(Events, events));

static_assert(offsetof(TimeInfo, sampleRate) == 8);
static_assert(offsetof(TimeInfo, tempo) == 32);
static_assert(offsetof(TimeInfo, cycleEndPos) == 56);
static_assert(offsetof(TimeInfo, timeSigNumerator) == 64);
static_assert(offsetof(TimeInfo, smpteFrameRate) == 76);
static_assert(offsetof(TimeInfo, flags) == 84);
static_assert(sizeof(TimeInfo) == 88);

} // namespace KT_Vst
