#pragma once
/**
 * A small interface of our own that stands for what the AAX adapter uses of an AAX host and its
 * plug-in framework. No AAX host runs on Linux: the adapter (KT_AAX/) is written against these
 * declarations and driven by a fake host in the tests (tests/aax/); no AAX binary is made.
 *
 * Two kinds of class meet here:
 *   - the plug-in's side, concrete and implemented in KT_AaxApi.cpp: a parameter with its taper
 *     and display (`Parameter`), the parameter manager (`ParameterManager`), the effect-parameters
 *     base (`EffectParameters`) with its change counter and packet dispatcher, and the GUI base
 *     (`EffectGUI`);
 *   - the host's side, abstract: the controller of one instance (`Controller`: sample rate,
 *     latency, packets, automation gestures), the view container the GUI lives in
 *     (`ViewContainer`), the MIDI nodes and the transport an algorithm reads, and the description
 *     objects a plug-in fills when the host asks what it offers (`Collection`,
 *     `EffectDescriptor`, `ComponentDescriptor`, `PropertyMap`).
 *
 * The numbers (results, four-character codes, the chunk header) follow the published AAX
 * conventions where the adapter needs them; everything else is ours.
 *
 * Thread contract: the host calls the effect-parameters object and the GUI on its main thread;
 * algorithm process procedures run on its audio threads and see only their context records.
 */
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace KT_Aax {

using Result = int32_t;
constexpr Result kSuccess = 0;
constexpr Result kErrorInvalidParameterId = -20001;
constexpr Result kErrorNullObject = -20004;
constexpr Result kErrorInvalidChunkIndex = -20006;
constexpr Result kErrorInvalidFieldIndex = -20025;

/** A four-character code: the first character in the most significant byte. */
using TypeId = uint32_t;
constexpr TypeId fourCharacters(char a, char b, char c, char d)
{
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8)
        | uint32_t(uint8_t(d));
}

/** Notifications of the host (`EffectParameters::NotificationReceived`). */
constexpr TypeId kNotificationEnteringOffline = fourCharacters('A', 'X', 'o', 'f');
constexpr TypeId kNotificationExitingOffline = fourCharacters('A', 'X', 'o', 'x');

/**
 * The head of a plug-in chunk as the host keeps it: the state bytes follow at offset
 * `kChunkHeaderBytes`. All fields in the host's byte order.
 */
struct ChunkHeader {
    int32_t size; ///< bytes of state data after the header
    int32_t version;
    TypeId manufacturerId;
    TypeId productId;
    TypeId plugInId;
    TypeId chunkId;
    char name[32];
};
constexpr uint32_t kChunkHeaderBytes = 56;
static_assert(sizeof(ChunkHeader) == kChunkHeaderBytes, "the chunk header is 56 bytes");

// ---- parameters ---------------------------------------------------------------------------------

/** What a parameter holds; its taper maps the normalised value 0..1 onto it. */
enum class ParameterKind : int32_t { kBool, kInt32, kFloat };
enum class TaperKind : int32_t { kBinary, kLinear };
enum class DisplayKind : int32_t { kBinary, kInteger, kFloat };

/**
 * One host parameter: ID, name, kind, taper (minimum and maximum of the real value), display,
 * step count, automation flag and its normalised value (what the host automates). The real value
 * is the taper's image of the normalised one: a bool is "normalised >= 0.5", an integer the
 * rounded linear image, a float the linear image.
 */
class Parameter {
public:
    Parameter(std::string id, std::string name, ParameterKind kind, TaperKind taper, double minimum,
        double maximum, double defaultValue, int32_t steps, bool automatable);

    const std::string& identifier() const { return mId; }
    const std::string& name() const { return mName; }
    ParameterKind kind() const { return mKind; }
    TaperKind taper() const { return mTaper; }
    DisplayKind display() const { return mDisplay; }
    void setDisplay(DisplayKind display, std::string falseText = {}, std::string trueText = {});
    const std::string& falseText() const { return mFalseText; }
    const std::string& trueText() const { return mTrueText; }
    double minimum() const { return mMinimum; }
    double maximum() const { return mMaximum; }
    int32_t steps() const { return mSteps; }
    bool discrete() const { return mKind != ParameterKind::kFloat; }
    bool automatable() const { return mAutomatable; }
    /** The default as a normalised value. */
    double defaultNormalized() const { return mDefaultNormalized; }

    double normalized() const { return mNormalized; }
    /** Clamped to 0..1. */
    void setNormalized(double value);

    /** Real value <-> normalised value through the taper. */
    double toNormalized(double real) const;
    double toReal(double normalized) const;

    bool valueAsBool() const;
    int32_t valueAsInt32() const;
    float valueAsFloat() const;
    /** Set through the taper (the host would then report the new normalised value). */
    void setValueBool(bool value);
    void setValueInt32(int32_t value);
    void setValueFloat(float value);

private:
    std::string mId;
    std::string mName;
    ParameterKind mKind;
    TaperKind mTaper;
    DisplayKind mDisplay;
    std::string mFalseText;
    std::string mTrueText;
    double mMinimum;
    double mMaximum;
    int32_t mSteps;
    bool mAutomatable;
    double mDefaultNormalized = 0.0;
    double mNormalized = 0.0;
};

/** The parameters of one effect, in the order they were added. */
class ParameterManager {
public:
    void add(std::unique_ptr<Parameter> parameter);
    int32_t count() const { return int32_t(mParameters.size()); }
    /** By position; null outside. */
    Parameter* at(int32_t position) const;
    /** By exact ID; null when none. */
    Parameter* find(const std::string& id) const;
    /** The position of an ID; -1 when none. */
    int32_t indexOf(const std::string& id) const;
    void clear() { mParameters.clear(); }

private:
    std::vector<std::unique_ptr<Parameter>> mParameters;
};

// ---- the host's side of one instance
// -------------------------------------------------------------

/** The host's controller of one instance. Main thread. */
class Controller {
public:
    virtual ~Controller() = default;
    /** The host's sample rate; false when it has none yet. */
    virtual bool getSampleRate(float* rate) = 0;
    virtual Result setSignalLatency(int32_t samples) = 0;
    /** Hands a packet to the algorithm's field (a data-in port). */
    virtual Result postPacket(int32_t field, const void* data, uint32_t bytes) = 0;
    /** Automation gestures of a parameter ID. */
    virtual Result touchParameter(const std::string& id) = 0;
    virtual Result releaseParameter(const std::string& id) = 0;
};

// ---- custom data and parameters as the GUI reaches them
// ------------------------------------------

/**
 * What a GUI object may call on its instance's effect parameters. The host hands the GUI this
 * interface; calls go to the effect-parameters object of the same instance. Main thread.
 */
class EffectParametersAccess {
public:
    virtual ~EffectParametersAccess() = default;
    /** Copies at most `bytes` of block `block` into `data`; `written` gets what was copied. */
    virtual Result GetCustomData(TypeId block, uint32_t bytes, void* data, uint32_t* written) = 0;
    virtual Result SetCustomData(TypeId block, uint32_t bytes, const void* data) = 0;
    virtual Result GetParameterNormalizedValue(const std::string& id, double* value) const = 0;
    /** A GUI edit: the host records it and reports it back through
     *  `UpdateParameterNormalizedValue`. */
    virtual Result SetParameterNormalizedValue(const std::string& id, double value) = 0;
    virtual Result TouchParameter(const std::string& id) = 0;
    virtual Result ReleaseParameter(const std::string& id) = 0;
};

/**
 * The plug-in's effect-parameters base: the parameter manager, the host's change counter, the
 * packet dispatcher (parameter ID -> algorithm field) and defaults that answer as an effect
 * without chunks or custom data. Main thread.
 */
class EffectParameters : public EffectParametersAccess {
public:
    EffectParameters() = default;
    ~EffectParameters() override = default;
    EffectParameters(const EffectParameters&) = delete;
    EffectParameters& operator=(const EffectParameters&) = delete;

    /** The host connects its controller, then calls `EffectInit`. */
    Result Initialize(Controller* controller);
    virtual Result EffectInit() { return kSuccess; }
    virtual Result Uninitialize();

    /** The host's automation (or a GUI edit coming back): sets the normalised value and counts
     *  one change. */
    virtual Result UpdateParameterNormalizedValue(const std::string& id, double value);
    /** Before the algorithm runs: posts what changed to its fields. */
    virtual Result GenerateCoefficients() { return kSuccess; }
    virtual Result NotificationReceived(TypeId type, const void* data, uint32_t bytes);
    /** Fills a private-data field of a new algorithm instance. */
    virtual Result ResetFieldData(int32_t field, void* data, uint32_t bytes);

    virtual Result GetNumberOfChunks(int32_t* count) const;
    virtual Result GetChunkIDFromIndex(int32_t index, TypeId* chunkId) const;
    /** Bytes of state data (the header comes on top). */
    virtual Result GetChunkSize(TypeId chunkId, uint32_t* size);
    /** Fills `chunk`, which has room for `bytes` (header included). */
    virtual Result GetChunk(TypeId chunkId, uint8_t* chunk, uint32_t bytes);
    /** Restores from `chunk` of `bytes` (header included), as the host stored it. */
    virtual Result SetChunk(TypeId chunkId, const uint8_t* chunk, uint32_t bytes);
    virtual Result CompareActiveChunk(
        TypeId chunkId, const uint8_t* chunk, uint32_t bytes, bool* isEqual);

    Result GetCustomData(TypeId block, uint32_t bytes, void* data, uint32_t* written) override;
    Result SetCustomData(TypeId block, uint32_t bytes, const void* data) override;
    Result GetParameterNormalizedValue(const std::string& id, double* value) const override;
    Result SetParameterNormalizedValue(const std::string& id, double value) override;
    Result TouchParameter(const std::string& id) override;
    Result ReleaseParameter(const std::string& id) override;

    ParameterManager& parameters() { return mParameterManager; }
    const ParameterManager& parameters() const { return mParameterManager; }
    Controller* controller() const { return mController; }
    /** Changes the host made since the instance was made (the base's change counter). */
    int32_t changeCount() const { return mNumPlugInChanges; }
    /** The algorithm field a parameter's value is posted to; -1 when it has none. */
    int32_t packetField(const std::string& id) const;

protected:
    /** The parameter's value reaches algorithm field `field` as a packet. */
    void registerPacket(const std::string& id, int32_t field);
    ParameterManager mParameterManager;
    int32_t mNumPlugInChanges = 0;

private:
    Controller* mController = nullptr;
    std::map<std::string, int32_t> mPackets;
};

// ---- the GUI
// ---------------------------------------------------------------------------------------

/** A point of the view container: vertical first, as AAX counts. */
struct Point {
    float vertical = 0.f;
    float horizontal = 0.f;
};

/** The host's container of a GUI: a native window (here an X11 window id). Main thread. */
class ViewContainer {
public:
    enum class Kind : int32_t { kNull, kNativeWindow, kOther };
    virtual ~ViewContainer() = default;
    virtual Kind getKind() const = 0;
    /** The native window; 0 for other kinds. */
    virtual uintptr_t getNativeWindow() const = 0;
    virtual Result setViewSize(const Point& size) = 0;
    /** The modifier keys held now (host's bits). */
    virtual Result getModifiers(uint32_t* modifiers) = 0;
    /** The host's own handling of a click on a parameter's control (automation menus). */
    virtual Result handleParameterMouseDown(const std::string& id, uint32_t modifiers) = 0;
};

/**
 * The plug-in's GUI base: the host gives it the instance's effect parameters and, when it opens
 * the editor, a view container. Main thread.
 */
class EffectGUI {
public:
    EffectGUI() = default;
    virtual ~EffectGUI() = default;
    EffectGUI(const EffectGUI&) = delete;
    EffectGUI& operator=(const EffectGUI&) = delete;

    void Initialize(EffectParametersAccess* effect) { mEffect = effect; }
    /** The host opens the editor in `container` (not owned). */
    Result SetViewContainer(ViewContainer* container);
    virtual Result GetViewSize(Point* size) const = 0;
    /** A parameter's value changed (automation, a GUI edit coming back). */
    virtual Result ParameterUpdated(const std::string& id) = 0;

    EffectParametersAccess* effect() const { return mEffect; }
    ViewContainer* viewContainer() const { return mContainer; }

protected:
    virtual void CreateViewContents() { }
    virtual void CreateViewContainer() { }
    virtual void DeleteViewContainer() { }

private:
    EffectParametersAccess* mEffect = nullptr;
    ViewContainer* mContainer = nullptr;
};

// ---- the algorithm ------------------------------------------------------------------------------

/** One MIDI packet of a node's buffer: a sample offset into the block and up to 4 bytes. */
struct MidiPacket {
    uint32_t timestamp = 0;
    uint32_t length = 0;
    uint8_t data[4] {};
    bool immediate = false;
};

/** A node's packets for this block. */
struct MidiStream {
    uint32_t bufferSize = 0; ///< packets in `buffer`
    MidiPacket* buffer = nullptr;
};

/** The host's transport as an algorithm reads it. Audio thread, allocates nothing. */
class Transport {
public:
    virtual ~Transport() = default;
    virtual bool isPlaying() const = 0;
    virtual double currentTempo() const = 0;
    /** Song position in ticks, and the ticks per quarter (0: the host gives none). */
    virtual int64_t currentTickPosition() const = 0;
    virtual int32_t ticksPerQuarter() const = 0;
    /** Bar and beat (both from 1) of the block's first sample and the ticks into the beat. */
    virtual void barBeatPosition(int32_t* bar, int32_t* beat, int64_t* ticksIntoBeat) const = 0;
    virtual void meter(int32_t* numerator, int32_t* denominator) const = 0;
    virtual void loop(bool* looping, int64_t* startTicks, int64_t* endTicks) const = 0;
};

/** A MIDI node of an algorithm context: its packets for this block, posting, the transport. */
class MidiNode {
public:
    virtual ~MidiNode() = default;
    virtual MidiStream* nodeBuffer() = 0;
    /** Posts a packet out of the plug-in (an output node). Audio thread, allocates nothing. */
    virtual Result postMidiPacket(const MidiPacket& packet) = 0;
    /** The host's transport (a transport node); null on other nodes. */
    virtual const Transport* transport() const = 0;
};

/** Fields an algorithm component can be given (`ComponentDescriptor`). */
enum class FieldKind : int32_t {
    kAudioIn,
    kAudioOut,
    kAudioBufferLength,
    kSideChainIn,
    kMeters,
    kDataInPort,
    kMidiNode,
    kPrivateData,
};
/** MIDI node kinds. */
enum class MidiNodeKind : int32_t { kLocalInput, kLocalOutput, kTransport };

/** A native process procedure: renders the instances from `begin` up to `end`. */
using ProcessProc = void (*)(void* const begin[], const void* end);

/** Properties of a process procedure, a meter or an effect: number -> value. */
class PropertyMap {
public:
    virtual ~PropertyMap() = default;
    virtual Result addProperty(int32_t property, int64_t value) = 0;
};

/** Host-side description of one algorithm component. */
class ComponentDescriptor {
public:
    virtual ~ComponentDescriptor() = default;
    virtual Result addField(int32_t field, FieldKind kind) = 0;
    virtual Result addMeters(int32_t field, const TypeId* meters, int32_t count) = 0;
    virtual Result addDataInPort(int32_t field, uint32_t bytes, int32_t type) = 0;
    virtual Result addMidiNode(
        int32_t field, MidiNodeKind kind, const char* name, uint32_t channelMask)
        = 0;
    virtual Result addPrivateData(int32_t field, uint32_t bytes) = 0;
    /** A new property map for `addProcessProc`; null when the host has none. */
    virtual PropertyMap* newPropertyMap() = 0;
    virtual Result addProcessProc(ProcessProc proc, PropertyMap* properties) = 0;
};

/** What the host's create functions make. */
using CreateEffectParametersProc = EffectParameters* (*)();
using CreateEffectGUIProc = EffectGUI* (*)();

/** Host-side description of one effect. */
class EffectDescriptor {
public:
    virtual ~EffectDescriptor() = default;
    virtual Result addName(const char* name) = 0;
    virtual Result addCategory(uint32_t category) = 0;
    /** A new component descriptor; null when the host has none. */
    virtual ComponentDescriptor* newComponentDescriptor() = 0;
    virtual Result addComponent(ComponentDescriptor* component) = 0;
    virtual Result addEffectParametersProc(CreateEffectParametersProc proc) = 0;
    virtual Result addGUIProc(CreateEffectGUIProc proc) = 0;
    /** A new property map; null when the host has none. */
    virtual PropertyMap* newPropertyMap() = 0;
    virtual Result addMeterDescription(TypeId meter, const char* name, PropertyMap* properties) = 0;
};

/** The host's collection of everything the plug-in library offers. */
class Collection {
public:
    virtual ~Collection() = default;
    /** A new effect descriptor; null when the host has none. */
    virtual EffectDescriptor* newDescriptor() = 0;
    virtual Result addEffect(const char* effectId, EffectDescriptor* descriptor) = 0;
    virtual Result setManufacturerName(const char* name) = 0;
    virtual Result addPackageName(const char* name) = 0;
    virtual Result setPackageVersion(uint32_t version) = 0;
};

} // namespace KT_Aax
