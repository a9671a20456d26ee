#pragma once
/**
 * The VST3 binary interface as a Linux x86-64 host and plug-in see it: the interfaces (abstract
 * classes whose virtual tables are the contract), their 16-byte identifiers, the records the two
 * sides hand each other and the numbers they exchange. Declared here from the documented layout
 * of the interface; nothing else in the project declares it.
 *
 * How the two sides meet:
 *   - the library exports `GetPluginFactory`, `ModuleEntry` and `ModuleExit`; the host calls
 *     `ModuleEntry` once after loading, then `GetPluginFactory`, and asks the factory for its
 *     classes and for instances of them by class ID and interface ID;
 *   - every interface derives from `FUnknown`: `queryInterface` hands out another interface of
 *     the same object (with a reference added), `addRef`/`release` count references;
 *   - an instrument is a component (`IComponent`, `IAudioProcessor`) and an edit controller
 *     (`IEditController`); the host gives it its own objects (host application, component
 *     handler, streams, parameter changes, event lists) for the time of one call.
 *
 * On Linux the identifiers are not in the COM byte order: each of the four 32-bit words of an
 * identifier is stored most significant byte first. Result codes are the non-COM values. Every
 * method uses the platform's one calling convention. Text is UTF-16 (`char16_t`) where the
 * interface says `TChar`, else 8-bit.
 *
 * Records are laid out naturally (no member needs more than 8-byte alignment, so the 8-byte
 * packing the interface asks for changes nothing); the checks at the end hold for x86-64, the
 * project's only target.
 */
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace KT_Vst3 {

// ---- basic types ---------------------------------------------------------------------------

using tresult = int32_t;
using TBool = uint8_t;
using TChar = char16_t;
using String128 = TChar[128];
using FIDString = const char*;
using ParamID = uint32_t;
using ParamValue = double;
using SpeakerArrangement = uint64_t;
using UnitID = int32_t;
using ProgramListID = int32_t;
using CtrlNumber = int16_t;
using MediaType = int32_t;
using BusDirection = int32_t;
using AttrID = const char*;

/** A 16-byte interface or class identifier. */
using TUID = char[16];

/** Result codes (the non-COM values every platform but Windows uses). */
enum : tresult {
    kNoInterface = -1,
    kResultOk = 0,
    kResultTrue = 0,
    kResultFalse = 1,
    kInvalidArgument = 2,
    kNotImplemented = 3,
    kInternalError = 4,
    kNotInitialized = 5,
    kOutOfMemory = 6,
};

/** An identifier as four words, stored word by word with the most significant byte first. */
struct Uid {
    unsigned char bytes[16];

    constexpr Uid(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
        : bytes { byteOf(a, 24), byteOf(a, 16), byteOf(a, 8), byteOf(a, 0), byteOf(b, 24),
            byteOf(b, 16), byteOf(b, 8), byteOf(b, 0), byteOf(c, 24), byteOf(c, 16), byteOf(c, 8),
            byteOf(c, 0), byteOf(d, 24), byteOf(d, 16), byteOf(d, 8), byteOf(d, 0) }
    {
    }
    /** Whether the host's 16 bytes name this identifier (a null pointer names nothing). */
    bool matches(const void* other) const
    {
        return other != nullptr && std::memcmp(bytes, other, sizeof bytes) == 0;
    }
    const char* data() const { return reinterpret_cast<const char*>(bytes); }

private:
    static constexpr unsigned char byteOf(uint32_t word, int shift)
    {
        return static_cast<unsigned char>((word >> shift) & 0xFFu);
    }
};

// ---- interface identifiers -----------------------------------------------------------------

inline constexpr Uid kIID_FUnknown { 0x00000000, 0x00000000, 0xC0000000, 0x00000046 };
inline constexpr Uid kIID_IPluginBase { 0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625 };
inline constexpr Uid kIID_IPluginFactory { 0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F };
inline constexpr Uid kIID_IPluginFactory2 { 0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB };
inline constexpr Uid kIID_IPluginFactory3 { 0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931 };
inline constexpr Uid kIID_IComponent { 0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802 };
inline constexpr Uid kIID_IAudioProcessor { 0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D };
inline constexpr Uid kIID_IEditController { 0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E };
inline constexpr Uid kIID_IMidiMapping { 0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5 };
inline constexpr Uid kIID_IUnitInfo { 0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1 };
inline constexpr Uid kIID_IConnectionPoint { 0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1 };
inline constexpr Uid kIID_IComponentHandler { 0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6 };
inline constexpr Uid kIID_IHostApplication { 0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5 };
inline constexpr Uid kIID_IBStream { 0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B };
inline constexpr Uid kIID_IStreamAttributes { 0xD6CE2FFC, 0xEFAF4B8C, 0x9E74F1BB, 0x12DA44B4 };
inline constexpr Uid kIID_IAttributeList { 0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4 };
inline constexpr Uid kIID_IParameterChanges { 0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D };
inline constexpr Uid kIID_IParamValueQueue { 0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA };
inline constexpr Uid kIID_IEventList { 0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44 };
inline constexpr Uid kIID_IMessage { 0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613 };
inline constexpr Uid kIID_IPlugView { 0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29 };
inline constexpr Uid kIID_IPlugFrame { 0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3 };
inline constexpr Uid kIID_IEventHandler { 0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983 };
inline constexpr Uid kIID_ITimerHandler { 0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9 };
inline constexpr Uid kIID_IRunLoop { 0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389 };

// ---- the base of every interface -----------------------------------------------------------

class FUnknown {
public:
    virtual tresult queryInterface(const TUID iid, void** object) = 0;
    virtual uint32_t addRef() = 0;
    virtual uint32_t release() = 0;
};

class IPluginBase : public FUnknown {
public:
    virtual tresult initialize(FUnknown* context) = 0;
    virtual tresult terminate() = 0;
};

// ---- streams and attributes (host side) ----------------------------------------------------

enum : int32_t { kIBSeekSet = 0, kIBSeekCur = 1, kIBSeekEnd = 2 };

class IBStream : public FUnknown {
public:
    virtual tresult read(void* buffer, int32_t numBytes, int32_t* numBytesRead) = 0;
    virtual tresult write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) = 0;
    virtual tresult seek(int64_t position, int32_t mode, int64_t* result) = 0;
    virtual tresult tell(int64_t* position) = 0;
};

class IAttributeList : public FUnknown {
public:
    virtual tresult setInt(AttrID id, int64_t value) = 0;
    virtual tresult getInt(AttrID id, int64_t& value) = 0;
    virtual tresult setFloat(AttrID id, double value) = 0;
    virtual tresult getFloat(AttrID id, double& value) = 0;
    virtual tresult setString(AttrID id, const TChar* text) = 0;
    virtual tresult getString(AttrID id, TChar* text, uint32_t sizeInBytes) = 0;
    virtual tresult setBinary(AttrID id, const void* data, uint32_t sizeInBytes) = 0;
    virtual tresult getBinary(AttrID id, const void*& data, uint32_t& sizeInBytes) = 0;
};

class IStreamAttributes : public FUnknown {
public:
    virtual tresult getFileName(String128 name) = 0;
    virtual IAttributeList* getAttributes() = 0;
};

class IMessage : public FUnknown {
public:
    virtual FIDString getMessageID() = 0;
    virtual void setMessageID(FIDString id) = 0;
    virtual IAttributeList* getAttributes() = 0;
};

class IHostApplication : public FUnknown {
public:
    virtual tresult getName(String128 name) = 0;
    virtual tresult createInstance(TUID classID, TUID interfaceID, void** object) = 0;
};

// ---- busses, routing, process records ------------------------------------------------------

enum : MediaType { kAudio = 0, kEvent = 1 };
enum : BusDirection { kInput = 0, kOutput = 1 };
enum : int32_t { kMain = 0, kAux = 1 };
enum : uint32_t { kBusDefaultActive = 1u << 0 };
enum : int32_t { kSample32 = 0, kSample64 = 1 };
enum : int32_t { kRealtime = 0, kPrefetch = 1, kOffline = 2 };

constexpr SpeakerArrangement kSpeakerL = 1u << 0;
constexpr SpeakerArrangement kSpeakerR = 1u << 1;
constexpr SpeakerArrangement kSpeakerM = 1u << 19;
constexpr SpeakerArrangement kArrangementStereo = kSpeakerL | kSpeakerR;
constexpr SpeakerArrangement kArrangementMono = kSpeakerM;

struct BusInfo {
    MediaType mediaType;
    BusDirection direction;
    int32_t channelCount;
    String128 name;
    int32_t busType;
    uint32_t flags;
};

struct RoutingInfo {
    MediaType mediaType;
    int32_t busIndex;
    int32_t channel;
};

struct ProcessSetup {
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t maxSamplesPerBlock;
    double sampleRate;
};

struct AudioBusBuffers {
    int32_t numChannels;
    uint64_t silenceFlags;
    union {
        float** channelBuffers32;
        double** channelBuffers64;
    };
};

struct Chord {
    uint8_t keyNote;
    uint8_t rootNote;
    int16_t chordMask;
};

struct FrameRate {
    uint32_t framesPerSecond;
    uint32_t flags;
};

/** `ProcessContext::state` bits. */
enum : uint32_t {
    kContextPlaying = 1u << 1,
    kContextCycleActive = 1u << 2,
    kContextRecording = 1u << 3,
    kContextSystemTimeValid = 1u << 8,
    kContextProjectTimeMusicValid = 1u << 9,
    kContextTempoValid = 1u << 10,
    kContextBarPositionValid = 1u << 11,
    kContextCycleValid = 1u << 12,
    kContextTimeSigValid = 1u << 13,
};

struct ProcessContext {
    uint32_t state;
    double sampleRate;
    int64_t projectTimeSamples;
    int64_t systemTime;
    int64_t continousTimeSamples;
    double projectTimeMusic;
    double barPositionMusic;
    double cycleStartMusic;
    double cycleEndMusic;
    double tempo;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    Chord chord;
    int32_t smpteOffsetSubframes;
    FrameRate frameRate;
    int32_t samplesToNextClock;
};

// ---- events --------------------------------------------------------------------------------

struct NoteOnEvent {
    int16_t channel;
    int16_t pitch;
    float tuning;
    float velocity;
    int32_t length;
    int32_t noteId;
};

struct NoteOffEvent {
    int16_t channel;
    int16_t pitch;
    float velocity;
    int32_t noteId;
    float tuning;
};

struct DataEvent {
    uint32_t size;
    uint32_t type;
    const uint8_t* bytes;
};

struct PolyPressureEvent {
    int16_t channel;
    int16_t pitch;
    float pressure;
    int32_t noteId;
};

struct NoteExpressionValueEvent {
    uint32_t typeId;
    int32_t noteId;
    double value;
};

struct NoteExpressionTextEvent {
    uint32_t typeId;
    int32_t noteId;
    uint32_t textLen;
    const TChar* text;
};

enum : uint16_t {
    kNoteOnEvent = 0,
    kNoteOffEvent = 1,
    kDataEvent = 2,
    kPolyPressureEvent = 3,
    kNoteExpressionValueEvent = 4,
    kNoteExpressionTextEvent = 5,
    kChordEvent = 6,
    kScaleEvent = 7,
    kLegacyMIDICCOutEvent = 65535,
};

/** Note-expression type of a tuning change (normalised 0.5 = none, +-120 semitones). */
enum : uint32_t { kTuningTypeID = 2 };

struct Event {
    int32_t busIndex;
    int32_t sampleOffset;
    double ppqPosition;
    uint16_t flags;
    uint16_t type;
    union {
        NoteOnEvent noteOn;
        NoteOffEvent noteOff;
        DataEvent data;
        PolyPressureEvent polyPressure;
        NoteExpressionValueEvent noteExpressionValue;
        NoteExpressionTextEvent noteExpressionText;
    };
};

class IEventList : public FUnknown {
public:
    virtual int32_t getEventCount() = 0;
    virtual tresult getEvent(int32_t index, Event& event) = 0;
    virtual tresult addEvent(Event& event) = 0;
};

// ---- parameter changes ---------------------------------------------------------------------

class IParamValueQueue : public FUnknown {
public:
    virtual ParamID getParameterId() = 0;
    virtual int32_t getPointCount() = 0;
    virtual tresult getPoint(int32_t index, int32_t& sampleOffset, ParamValue& value) = 0;
    virtual tresult addPoint(int32_t sampleOffset, ParamValue value, int32_t& index) = 0;
};

class IParameterChanges : public FUnknown {
public:
    virtual int32_t getParameterCount() = 0;
    virtual IParamValueQueue* getParameterData(int32_t index) = 0;
    virtual IParamValueQueue* addParameterData(const ParamID& id, int32_t& index) = 0;
};

struct ProcessData {
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t numSamples;
    int32_t numInputs;
    int32_t numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};

// ---- component and processor ---------------------------------------------------------------

class IComponent : public IPluginBase {
public:
    virtual tresult getControllerClassId(TUID classID) = 0;
    virtual tresult setIoMode(int32_t mode) = 0;
    virtual int32_t getBusCount(MediaType type, BusDirection direction) = 0;
    virtual tresult getBusInfo(MediaType type, BusDirection direction, int32_t index, BusInfo& bus)
        = 0;
    virtual tresult getRoutingInfo(RoutingInfo& input, RoutingInfo& output) = 0;
    virtual tresult activateBus(MediaType type, BusDirection direction, int32_t index, TBool state)
        = 0;
    virtual tresult setActive(TBool state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
};

class IAudioProcessor : public FUnknown {
public:
    virtual tresult setBusArrangements(
        SpeakerArrangement* inputs, int32_t numIns, SpeakerArrangement* outputs, int32_t numOuts)
        = 0;
    virtual tresult getBusArrangement(
        BusDirection direction, int32_t index, SpeakerArrangement& arrangement)
        = 0;
    virtual tresult canProcessSampleSize(int32_t symbolicSampleSize) = 0;
    virtual uint32_t getLatencySamples() = 0;
    virtual tresult setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult setProcessing(TBool state) = 0;
    virtual tresult process(ProcessData& data) = 0;
    virtual uint32_t getTailSamples() = 0;
};

class IConnectionPoint : public FUnknown {
public:
    virtual tresult connect(IConnectionPoint* other) = 0;
    virtual tresult disconnect(IConnectionPoint* other) = 0;
    virtual tresult notify(IMessage* message) = 0;
};

// ---- edit controller -----------------------------------------------------------------------

/** `ParameterInfo::flags`. */
enum : int32_t {
    kParamCanAutomate = 1 << 0,
    kParamIsReadOnly = 1 << 1,
    kParamIsWrapAround = 1 << 2,
    kParamIsList = 1 << 3,
    kParamIsHidden = 1 << 4,
    kParamIsProgramChange = 1 << 15,
    kParamIsBypass = 1 << 16,
};

struct ParameterInfo {
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    int32_t stepCount;
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    int32_t flags;
};

/** `IComponentHandler::restartComponent` flags. */
enum : int32_t {
    kReloadComponent = 1 << 0,
    kIoChanged = 1 << 1,
    kParamValuesChanged = 1 << 2,
    kLatencyChanged = 1 << 3,
    kParamTitlesChanged = 1 << 4,
    kMidiCCAssignmentChanged = 1 << 5,
};

class IComponentHandler : public FUnknown {
public:
    virtual tresult beginEdit(ParamID id) = 0;
    virtual tresult performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult endEdit(ParamID id) = 0;
    virtual tresult restartComponent(int32_t flags) = 0;
};

struct ViewRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

class IPlugFrame;

class IPlugView : public FUnknown {
public:
    virtual tresult isPlatformTypeSupported(FIDString type) = 0;
    virtual tresult attached(void* parent, FIDString type) = 0;
    virtual tresult removed() = 0;
    virtual tresult onWheel(float distance) = 0;
    virtual tresult onKeyDown(char16_t key, int16_t keyCode, int16_t modifiers) = 0;
    virtual tresult onKeyUp(char16_t key, int16_t keyCode, int16_t modifiers) = 0;
    virtual tresult getSize(ViewRect* size) = 0;
    virtual tresult onSize(ViewRect* newSize) = 0;
    virtual tresult onFocus(TBool state) = 0;
    virtual tresult setFrame(IPlugFrame* frame) = 0;
    virtual tresult canResize() = 0;
    virtual tresult checkSizeConstraint(ViewRect* rect) = 0;
};

class IPlugFrame : public FUnknown {
public:
    virtual tresult resizeView(IPlugView* view, ViewRect* newSize) = 0;
};

/** The parent handed to `IPlugView::attached` on Linux: an X window id that takes XEmbed
    children (the id itself travels in the pointer). */
inline constexpr const char* kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";

// Linux has no process-wide event loop: the host lends its own through `IRunLoop`, which the
// plug-in queries from the `IPlugFrame` (or from the factory's host context). The handlers are
// the plug-in's objects; the host calls them on its UI thread.
using FileDescriptor = int;
/** Milliseconds between two timer calls. */
using TimerInterval = uint64_t;

class IEventHandler : public FUnknown {
public:
    /** `fd` became readable. */
    virtual void onFDIsSet(FileDescriptor fd) = 0;
};

class ITimerHandler : public FUnknown {
public:
    virtual void onTimer() = 0;
};

class IRunLoop : public FUnknown {
public:
    virtual tresult registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
    virtual tresult unregisterEventHandler(IEventHandler* handler) = 0;
    virtual tresult registerTimer(ITimerHandler* handler, TimerInterval milliseconds) = 0;
    virtual tresult unregisterTimer(ITimerHandler* handler) = 0;
};

class IEditController : public IPluginBase {
public:
    virtual tresult setComponentState(IBStream* state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
    virtual int32_t getParameterCount() = 0;
    virtual tresult getParameterInfo(int32_t paramIndex, ParameterInfo& info) = 0;
    virtual tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 text)
        = 0;
    virtual tresult getParamValueByString(ParamID id, TChar* text, ParamValue& valueNormalized) = 0;
    virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue getParamNormalized(ParamID id) = 0;
    virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
    virtual IPlugView* createView(FIDString name) = 0;
};

/** Controller numbers beyond the 128 MIDI controllers. */
enum : CtrlNumber { kCtrlAfterTouch = 128, kCtrlPitchBend = 129 };

class IMidiMapping : public FUnknown {
public:
    virtual tresult getMidiControllerAssignment(
        int32_t busIndex, int16_t channel, CtrlNumber midiControllerNumber, ParamID& id)
        = 0;
};

// ---- units and program lists ---------------------------------------------------------------

enum : UnitID { kRootUnitId = 0, kNoParentUnitId = -1 };
enum : ProgramListID { kNoProgramListId = -1 };

struct UnitInfo {
    UnitID id;
    UnitID parentUnitId;
    String128 name;
    ProgramListID programListId;
};

struct ProgramListInfo {
    ProgramListID id;
    String128 name;
    int32_t programCount;
};

class IUnitInfo : public FUnknown {
public:
    virtual int32_t getUnitCount() = 0;
    virtual tresult getUnitInfo(int32_t unitIndex, UnitInfo& info) = 0;
    virtual int32_t getProgramListCount() = 0;
    virtual tresult getProgramListInfo(int32_t listIndex, ProgramListInfo& info) = 0;
    virtual tresult getProgramName(ProgramListID listId, int32_t programIndex, String128 name) = 0;
    virtual tresult getProgramInfo(ProgramListID listId, int32_t programIndex,
        const char* attributeId, String128 attributeValue)
        = 0;
    virtual tresult hasProgramPitchNames(ProgramListID listId, int32_t programIndex) = 0;
    virtual tresult getProgramPitchName(
        ProgramListID listId, int32_t programIndex, int16_t midiPitch, String128 name)
        = 0;
    virtual UnitID getSelectedUnit() = 0;
    virtual tresult selectUnit(UnitID unitId) = 0;
    virtual tresult getUnitByBus(
        MediaType type, BusDirection direction, int32_t busIndex, int32_t channel, UnitID& unitId)
        = 0;
    virtual tresult setUnitProgramData(int32_t listOrUnitId, int32_t programIndex, IBStream* data)
        = 0;
};

// ---- the factory ---------------------------------------------------------------------------

enum : int32_t {
    kFactoryClassesDiscardable = 1 << 0,
    kFactoryLicenseCheck = 1 << 1,
    kFactoryComponentNonDiscardable = 1 << 3,
    kFactoryUnicode = 1 << 4,
};
constexpr int32_t kManyInstances = 0x7FFFFFFF;

struct PFactoryInfo {
    char vendor[64];
    char url[256];
    char email[128];
    int32_t flags;
};

struct PClassInfo {
    TUID cid;
    int32_t cardinality;
    char category[32];
    char name[64];
};

struct PClassInfo2 {
    TUID cid;
    int32_t cardinality;
    char category[32];
    char name[64];
    uint32_t classFlags;
    char subCategories[128];
    char vendor[64];
    char version[64];
    char sdkVersion[64];
};

struct PClassInfoW {
    TUID cid;
    int32_t cardinality;
    char category[32];
    TChar name[64];
    uint32_t classFlags;
    char subCategories[128];
    TChar vendor[64];
    TChar version[64];
    TChar sdkVersion[64];
};

class IPluginFactory : public FUnknown {
public:
    virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32_t countClasses() = 0;
    virtual tresult getClassInfo(int32_t index, PClassInfo* info) = 0;
    virtual tresult createInstance(FIDString classID, FIDString interfaceID, void** object) = 0;
};

class IPluginFactory2 : public IPluginFactory {
public:
    virtual tresult getClassInfo2(int32_t index, PClassInfo2* info) = 0;
};

class IPluginFactory3 : public IPluginFactory2 {
public:
    virtual tresult getClassInfoUnicode(int32_t index, PClassInfoW* info) = 0;
    virtual tresult setHostContext(FUnknown* context) = 0;
};

/** The library's factory entry. */
using GetFactoryProc = IPluginFactory* (*)();
/** Linux module hooks: `ModuleEntry` gets the library's handle from the loader. */
using ModuleEntryProc = bool (*)(void* libraryHandle);
using ModuleExitProc = bool (*)();

// ---- layout checks (x86-64) ----------------------------------------------------------------

static_assert(sizeof(TChar) == 2);
static_assert(sizeof(BusInfo) == 276 && offsetof(BusInfo, name) == 12
    && offsetof(BusInfo, busType) == 268 && offsetof(BusInfo, flags) == 272);
static_assert(sizeof(RoutingInfo) == 12);
static_assert(sizeof(ProcessSetup) == 24 && offsetof(ProcessSetup, sampleRate) == 16);
static_assert(sizeof(AudioBusBuffers) == 24 && offsetof(AudioBusBuffers, silenceFlags) == 8
    && offsetof(AudioBusBuffers, channelBuffers32) == 16);
static_assert(sizeof(ProcessContext) == 112 && offsetof(ProcessContext, sampleRate) == 8
    && offsetof(ProcessContext, projectTimeMusic) == 40
    && offsetof(ProcessContext, barPositionMusic) == 48 && offsetof(ProcessContext, tempo) == 72
    && offsetof(ProcessContext, timeSigNumerator) == 80 && offsetof(ProcessContext, chord) == 88
    && offsetof(ProcessContext, frameRate) == 96
    && offsetof(ProcessContext, samplesToNextClock) == 104);
static_assert(sizeof(NoteOnEvent) == 20 && sizeof(NoteOffEvent) == 16
    && sizeof(PolyPressureEvent) == 12 && sizeof(NoteExpressionValueEvent) == 16
    && sizeof(NoteExpressionTextEvent) == 24 && sizeof(DataEvent) == 16);
static_assert(sizeof(Event) == 48 && offsetof(Event, sampleOffset) == 4
    && offsetof(Event, ppqPosition) == 8 && offsetof(Event, flags) == 16
    && offsetof(Event, type) == 18 && offsetof(Event, noteOn) == 24);
static_assert(sizeof(ProcessData) == 80 && offsetof(ProcessData, numOutputs) == 16
    && offsetof(ProcessData, inputs) == 24 && offsetof(ProcessData, inputParameterChanges) == 40
    && offsetof(ProcessData, inputEvents) == 56 && offsetof(ProcessData, processContext) == 72);
static_assert(sizeof(ParameterInfo) == 792 && offsetof(ParameterInfo, title) == 4
    && offsetof(ParameterInfo, shortTitle) == 260 && offsetof(ParameterInfo, units) == 516
    && offsetof(ParameterInfo, stepCount) == 772
    && offsetof(ParameterInfo, defaultNormalizedValue) == 776
    && offsetof(ParameterInfo, unitId) == 784 && offsetof(ParameterInfo, flags) == 788);
static_assert(sizeof(UnitInfo) == 268 && offsetof(UnitInfo, programListId) == 264);
static_assert(sizeof(ProgramListInfo) == 264 && offsetof(ProgramListInfo, programCount) == 260);
static_assert(sizeof(ViewRect) == 16);
static_assert(sizeof(PFactoryInfo) == 452 && offsetof(PFactoryInfo, flags) == 448);
static_assert(sizeof(PClassInfo) == 116 && offsetof(PClassInfo, category) == 20);
static_assert(sizeof(PClassInfo2) == 440 && offsetof(PClassInfo2, classFlags) == 116
    && offsetof(PClassInfo2, subCategories) == 120 && offsetof(PClassInfo2, sdkVersion) == 376);
static_assert(sizeof(PClassInfoW) == 696 && offsetof(PClassInfoW, name) == 52
    && offsetof(PClassInfoW, classFlags) == 180 && offsetof(PClassInfoW, subCategories) == 184
    && offsetof(PClassInfoW, vendor) == 312 && offsetof(PClassInfoW, sdkVersion) == 568);

} // namespace KT_Vst3
