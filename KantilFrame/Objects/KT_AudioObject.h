#pragma once
/**
 * `KT_AudioObject`: the base of every module of the audio side.
 *
 * A module is a `KT_Tree` node in the instance's module tree, whose root is the main loop
 * circuit. It declares parameters (`ParameterInfo` tables), states how much per-voice and shared
 * memory it needs, may provide modulation sources, may take part in the MIDI event chain (flag
 * 0x20000) and in the trigger chain (flag 0x40000), and hands its circuit a process callback.
 *
 * Life of a module:
 * 1. constructed with its instance (`KT_Instance`, which the audio manager implements) and its
 *    full name ("VCF1: VCF1": short name, colon, blank, long name); its constructor calls
 *    `configure`;
 * 2. attached with `addChild` (or the audio manager's `addModule`);
 * 3. engage: numbered by object messages (12, 13, 9, 10, 23, 24, 8, 11), chains collected,
 *    memory sized (`sumVoiceMemorySize`, `sumSharedMemorySize`) and assigned (`assignMemory`,
 *    which calls `setup`), parameter offsets set by the parameter manager;
 * 4. rendering: its circuit calls its process callback once per render call;
 * 5. deleted with its parent (tree ownership).
 *
 * Thread contract: set-up operations run on the thread that engages the instance, under the
 * instance's render lock; rendering operations (process callbacks, `voiceEvent`, the MIDI chain,
 * `isOutputInUse` from a render) run on the audio thread or on a voice worker, each worker on its
 * own voice memory. The tree is never changed while the instance renders.
 */
#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Objects/KT_MidiEventChain.h"
#include "KantilFrame/Objects/KT_ModuleRecords.h"
#include "KantilFrame/Objects/KT_ProcessFrame.h"
#include "KantilFrame/Objects/KT_Tree.h"

#include <atomic>
#include <cstdint>

class KT_Instance;
class KT_AudioObjectMethod;
struct KT_RenderIO;

/** Module flags above the class bits. */
enum KT_ModuleFlag : int32_t {
    KT_FLAG_MidiChain = 0x20000,
    KT_FLAG_TriggerChain = 0x40000,
    KT_FLAG_MayDeactivate = 0x1000000,
    KT_FLAG_AlwaysActive = 0x2000000,
    KT_FLAG_GlobalModSources = 0x40000000,
};

class KT_AudioObject : public KT_Tree, public KT_MidiEventChain {
public:
    /**
     * Flags 2; copies the name ("untitled" for null, at most 31 characters) and derives the
     * short name: the characters before the first ':' but at most 7; a short name ending in a
     * blank fails an assertion. Engaging thread.
     */
    KT_AudioObject(KT_Instance* audioMan, const char* name);
    /** Releases the shared-memory record (the last holder frees it); then the tree goes. */
    ~KT_AudioObject() override;

    /** ORs the flags in and sets the four counts; every module constructor calls it. */
    void configure(int32_t flags, int32_t numParameters, int32_t numChannels, int32_t numModSources,
        int32_t numModBuffers);
    /** Instances running side by side on split channels (set by a splitting circuit). */
    void setChannelInstances(int32_t instances) { mChannelInstances = instances; }

    // ---- KT_Tree overrides ----------------------------------------------------------------
    /** Framework messages 6, 8 to 13, 23, 24, 28, then the `KT_Object` handling. */
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override;
    /** The full name. */
    const char* getName() const override;
    /** `KT_Tree::addChild`, then the child inherits this module's tag (children, not siblings). */
    void addChild(KT_Tree* node) override;

    // ---- operations added by the audio object, in slot order -------------------------------
    /** Trace hook around each pass of the main loop's alternative callback; does nothing. */
    virtual void traceProcess(const char* label, KT_ProcessFrame* frame, KT_RenderIO* io);
    /** Bytes of per-voice state one instance needs. */
    virtual int32_t getVoiceMemorySize() = 0;
    /** Bytes of the module's parameter and shared block. */
    virtual int32_t getSharedMemorySize() = 0;
    /** True: the circuit may check that a run left the parameter block unchanged. */
    virtual bool hasConstParameters();
    /** Hook called on every module by `visitAll`. */
    virtual void onVisit();
    /** Stores the revision and hands it down the first-child line. */
    virtual void setRevision(int32_t number);
    virtual int32_t getRevision();
    /** Hook called at the end of `setVoiceLayout`. */
    virtual void voiceLayoutChanged();
    /**
     * The block of the module's shared-memory record, created on first use or replaced by a
     * larger zeroed block (logged "size: %d %s"). Engaging thread.
     */
    virtual void* getSharedMemoryBlock(int32_t size);
    /** Adopts another module's record (counting its users); a module that has one keeps it. */
    virtual void setSharedMemoryRecord(KT_SharedMemoryRecord* record);
    /** Whether text names this module's short name (see the source for the exact rule). */
    virtual bool hasShortName(const char* text);
    /** The record of own parameter index, or null. */
    virtual ParameterInfo* getParameterInfo(int32_t index);
    /** Stores the first value-list slot at list and returns the entry count (0: no list). */
    virtual int32_t getValueList(int32_t index, KT_ValueText** list);
    /** Address of the value in the parameter block, or null. */
    virtual void* getParameterPointer(int32_t index);
    /** The value as float (discrete values are stored as integers); 0 without storage. */
    virtual float getParameterValue(int32_t index);
    /** Complex data for the editor (null in the base). */
    virtual void* getParameterData(int32_t index);
    /** Called by the parameter manager for notify parameters; all by address. */
    virtual void parameterChanged(int32_t& index, float& value, float& extra);
    /** Receives a complex value. */
    virtual void setParameterComplex(int32_t index, const void* data, int32_t length);
    /** Writes own parameter index through the parameter provider; notify tells the host. */
    virtual void writeParameter(int32_t index, float value, bool notify);
    /** Reads own parameter index through the parameter provider. */
    virtual float readParameter(int32_t index);
    /** The method object a script path names on this module; no module supplies one. */
    virtual KT_AudioObjectMethod* getScriptMethod(const char* const* parts, int32_t numParts);
    virtual bool writeComplexValue(const char* path, float value);
    virtual bool readComplexValue(const char* path, float& result);
    virtual bool callComplexMethod(
        const char* path, void* argument1, void* argument2, void* argument3);
    virtual int32_t getParameterOffset();
    /**
     * A trigger of the module, sent through the trigger chain: kinds 0 gate off, 1 gate on with
     * restart, 2 fast gate off, 3 gate on continuing. Audio thread or voice worker.
     */
    virtual int32_t voiceEvent(
        int32_t& voice, int32_t& kind, float& value, float& value2, KT_RenderIO* io);
    /** The callback the circuit stores in the module's frame; the base calls `process`. */
    virtual KT_ProcessCallback getProcessCallback(KT_RenderIO* context);
    /** Rendering for modules without a callback of their own. Audio thread or voice worker. */
    virtual void process(
        int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io);
    virtual bool wantsSecondPass();
    /** True: the voice circuit renders the module for a silent voice too. */
    virtual bool runsWhileIdle();
    /** Back to the initial state. */
    virtual void reset();
    virtual int32_t getNumModSources();
    virtual int32_t getFirstModSource();
    /** Display name (" %d" appended with two or more sources), flags 0xa0000, width 1. */
    virtual void getModSourceName(int32_t index, KT_ModSourceName* record);
    /** Stores the tag; hands it to the first child and/or the next sibling. */
    virtual void setInheritedTag(int32_t tag, bool children, bool siblings);
    virtual int32_t getInheritedTag();
    /** Counts activity requests up or down; returns 1 or -1. */
    virtual int32_t requestActive(bool on);
    virtual bool isActiveRequested();
    /** Prints the module's diagnostics header to the standard output. */
    virtual void printDiagnostics();
    virtual void setTestValuePointer(float* pointer);
    virtual void printTestValue(const char* label);
    /** Randomises own parameters by amount percent (0 to 100). UI thread. */
    virtual void randomizeParameters(float amount);
    /** Modules bypassed together with this one: stores the list, returns the count (0). */
    virtual int32_t getCoupledModules(KT_AudioObject*** list);
    /** Appends modules flagged 0x20000 to the MIDI chain at link, in tree order. */
    virtual void collectMidiChain(KT_MidiEventChain**& link);
    /** Appends modules flagged 0x40000 to the trigger chain at link, in tree order. */
    virtual void collectTriggerChain(KT_AudioObject**& link);
    /** Hands out voice and shared memory over the subtree and later siblings; calls `setup`. */
    virtual void assignMemory(uint8_t*& voiceCursor, uint8_t*& sharedCursor, KT_RenderIO* context);
    /** Called once the module's memory is assigned. */
    virtual void setup(KT_RenderIO* context);
    /** `visitAll` of the first child and the next sibling, then `onVisit`. */
    virtual void visitAll();
    /** Lays the module's state out for count voices at stride bytes; copies voice 0 over. */
    virtual void setVoiceLayout(int32_t count, int32_t strideBytes);
    /**
     * Own parameters; with recursive also the first child's and later siblings' subtrees. The
     * recursive count is kept until a tree changes (`KT_Tree::structureGeneration`): the
     * parameter look-ups by flat index ask for it at every level, for every parameter.
     */
    virtual int32_t getNumParameters(bool recursive);
    /** The record of a flattened index over the subtree and later siblings. */
    virtual ParameterInfo* getParameterInfoRecursive(int32_t index);
    /** Copies the record of a flattened index, with the owner's ID and its own index. */
    virtual void copyParameterInfo(int32_t index, ParameterInfo* record);
    virtual void* getParameterPointerRecursive(int32_t index);
    virtual void setParameterOffset(int32_t offset);
    /** The per-voice state of a channel instance. */
    virtual void* getChannelMemory(int32_t instance);
    /** The parameter block. */
    virtual void* getSharedMemory();
    /** Runs `voiceEvent` here and then down the trigger chain; the last module's result. */
    virtual int32_t runTriggerChain(
        int32_t& voice, int32_t& kind, float& value, float& value2, KT_RenderIO* io);
    virtual int32_t getTag();
    virtual void setTag(int32_t tag);
    /** Resets the subtree (children only while in use), later siblings, then itself. */
    virtual void resetAll();
    /** Randomises the subtree and the later siblings, then itself. UI thread. */
    virtual void randomizeAll(float amount);
    virtual int32_t getID();
    /** Whether the output of the module (or of a child of that ID) is in use. */
    virtual bool isOutputInUse(int32_t moduleID);
    virtual void setAlwaysActive(bool on);
    /** An InterCom message addressed to this module or its class. */
    virtual void receiveInterCom(const char* subject, const char* body);
    virtual int32_t getNumChannels();
    virtual void setChannelRouting(int32_t input, int32_t output);
    virtual int32_t getInputChannel();
    virtual int32_t getOutputChannel();
    /** Side-chain input; the base logs that the module ignores side chains. */
    virtual void setSideChainBuffer(int32_t index, float* buffer);
    /**
     * Returns complex parameter index (own index) to its default content, as a preset read
     * does for data the text does not carry; false when the module cannot (the base). UI thread,
     * under the render lock.
     */
    virtual bool resetComplexParameter(int32_t index);

    // ---- non-virtual ----------------------------------------------------------------------
    /** Depth-first (own node, first child, next sibling) search by module ID. */
    KT_AudioObject* findByID(int32_t id);
    /** Depth-first search by exact full name. */
    KT_AudioObject* findByFullName(const char* name);
    /** The text after the first ':' without one following blank (the whole name without ':'). */
    const char* getDisplayName() const;
    const char* getShortName() const { return mShortName; }
    /** Per-voice bytes of the subtree and later siblings; sets `mVoiceWords` on the way. */
    int32_t sumVoiceMemorySize();
    /** Shared bytes of the subtree and later siblings; sets `mSharedWords` on the way. */
    int32_t sumSharedMemorySize();
    /** The instance the module belongs to; null for a module made without one. */
    KT_Instance* getAudioMan() const { return mAudioMan; }
    KT_SharedMemoryRecord* getSharedMemoryRecord() const { return mSharedRecord; }
    /**
     * Start of voice copy v in the voice memory: copy 0 at the start, others at v times the
     * stride rounded down to whole words; null before set-up, without a stride, or out of range.
     */
    uint8_t* voiceBytes(int32_t voice) const;

    // ---- fields, in order ------------------------------------------------------------------
    float* mTestValue = nullptr;
    KT_Instance* mAudioMan = nullptr;
    char mName[32] {};
    char mShortName[32] {};
    uint8_t mNameEnd = 0;
    int32_t mVoiceWords = 0;
    int32_t mSharedWords = 0;
    int32_t mVoiceStride = 0;
    int32_t mVoiceCount = 1;
    int32_t mChildVoices = 1;
    int32_t mNumParameters = 0;
    int32_t mNumChannels = 1;
    int32_t mInputChannel = 0;
    int32_t mOutputChannel = 0;
    int32_t mChannelInstances = 1;
    int32_t mNumModSources = 0;
    int32_t mFirstModSource = 0;
    int32_t mNumModBuffers = 0;
    int32_t mFirstModBuffer = 0;
    int32_t mParameterOffset = 0;
    int32_t mModuleID = 0;
    int32_t mInheritedTag = -1;
    int32_t mCircuitIndex = -1;
    int32_t mActiveRequests = 0;
    int32_t mRevision = 0;
    uint8_t* mVoiceMemory = nullptr;
    uint8_t* mSharedMemory = nullptr;
    KT_AudioObject* mTriggerChainNext = nullptr;
    KT_SharedMemoryRecord* mSharedRecord = nullptr;
    int32_t mTag = 0;

private:
    /**
     * The recursive parameter count: the count in the upper 32 bits, the low 32 bits of the
     * structure generation it was made at in the lower ones (0: none yet).
     */
    std::atomic<uint64_t> mParameterCountCache { 0 };

    /** Owner and own index of a flattened parameter index; false when out of range. */
    bool resolveParameter(int32_t index, KT_AudioObject*& owner, int32_t& localIndex);
    void writeObjectInfo(KT_ObjectInfoRow* rows);
    void writeModSourceNames(KT_ModSourceName* records);
};
