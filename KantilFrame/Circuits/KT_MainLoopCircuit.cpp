// Structure of the main loop circuit: parameters, modulation-source names, MIDI targets and
// set-up. The smoothing callbacks are in KT_MainLoopCircuitRender.cpp.

#include "KantilFrame/Circuits/KT_MainLoopCircuit.h"

#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Objects/KT_RenderIO.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

struct MainLoopTable {
    ParameterInfo records[KT_MainLoopCircuit::kNumOwnParameters];
    MainLoopTable()
    {
        ParameterInfo("CcOp", "Output", KT_PARAM_CONTINUOUS, 0.f, 200.f, 100.f, "")
            .setFlags(KT_PF_FineStep | KT_PF_Smoothed | KT_PF_Automatable)
            .assignChecked(records[KT_MainLoopCircuit::kOutput]);
        ParameterInfo("RnDm", "Random", KT_PARAM_CONTINUOUS, 0.f, 100.f, 10.f, "")
            .setFlags(KT_PF_FineStep | KT_PF_Smoothed | KT_PF_NoKeyStep)
            .assignChecked(records[KT_MainLoopCircuit::kRandom]);
        ParameterInfo("RnDmB", "Randomize", KT_PARAM_DISCRETE, 0.f, 1.f, 0.f, "")
            .setFlags(KT_PF_Notify | KT_PF_NoKeyStep | KT_PF_RefreshAll)
            .assignChecked(records[KT_MainLoopCircuit::kRandomize]);
    }
};

MainLoopTable& table()
{
    static MainLoopTable t;
    return t;
}

// Built at load, as every module's table is.
const MainLoopTable& gBuiltAtLoad = table();

struct SourceName {
    const char* name;
    int32_t flags;
};
/** Group 6 modulation wheel, group 5 bipolar pitch wheel, group 7 the assignable controllers. */
constexpr SourceName kSourceNames[KT_MainLoopCircuit::kNumControllers] = {
    { "ModWhl", 0x60000 },
    { "PitchW", 0x50001 },
    { "CtrlA", 0x70000 },
    { "CtrlB", 0x70000 },
};

} // namespace

KT_MainLoopCircuit::KT_MainLoopCircuit(
    KT_Instance* audioMan, const char* name, int32_t channels, int32_t channelOffset)
    : KT_CircuitObject(audioMan, name, channels, channelOffset)
{
    (void)gBuiltAtLoad;
    configure(int32_t(KT_FLAG_MidiChain) | int32_t(KT_TYPE_AudioCircuit), kNumOwnParameters,
        channels, kNumControllers, kNumControllers);
}

// ---- MIDI -----------------------------------------------------------------------------------

void KT_MainLoopCircuit::receiveMidiEvent(
    int32_t type, int32_t id, float field1, float field2, uint32_t timestamp)
{
    int32_t k = -1;
    switch (type) {
    case KT_EVENT_ModWheel:
        k = kModWheel;
        break;
    case KT_EVENT_PitchBend:
        k = kPitchWheel;
        break;
    case KT_EVENT_ControlA:
        k = kControlA;
        break;
    case KT_EVENT_ControlB:
        k = kControlB;
        break;
    default:
        return;
    }
    KT_ControllerState* state = getControllerState();
    // A target that is not a number would make every later value one.
    if (state == nullptr || !std::isfinite(field2))
        return;
    state->target[k] = field2;
    state->slope[k] = 0.f;
}

// ---- modulation sources ---------------------------------------------------------------------

void KT_MainLoopCircuit::getModSourceName(int32_t index, KT_ModSourceName* record)
{
    if (record == nullptr)
        return;
    char text[64];
    if (index >= 0 && index < kNumControllers) {
        std::snprintf(text, sizeof(text), "%s", kSourceNames[index].name);
        record->flags = kSourceNames[index].flags;
    } else {
        std::snprintf(text, sizeof(text), "%s %d", mName, int(index));
        record->flags = KT_MODSOURCE_DefaultFlags;
    }
    // The name field keeps at most 23 characters and its terminator.
    std::memset(record->name, 0, sizeof(record->name));
    std::memcpy(record->name, text, std::min(std::strlen(text), sizeof(record->name) - 1));
    record->width = 1;
}

// ---- memory ---------------------------------------------------------------------------------

int32_t KT_MainLoopCircuit::getVoiceMemorySize()
{
    return KT_CircuitObject::getVoiceMemorySize() + int32_t(sizeof(KT_ControllerState));
}

int32_t KT_MainLoopCircuit::getSharedMemorySize()
{
    return KT_CircuitObject::getSharedMemorySize() + int32_t(sizeof(KT_MainLoopExtension));
}

KT_ControllerState* KT_MainLoopCircuit::controllersOf(void* voiceState)
{
    if (voiceState == nullptr)
        return nullptr;
    return reinterpret_cast<KT_ControllerState*>(
        static_cast<uint8_t*>(voiceState) + sizeof(KT_CircuitVoiceState));
}

KT_ControllerState* KT_MainLoopCircuit::getControllerState()
{
    return controllersOf(getChannelMemory(0));
}

KT_MainLoopExtension* KT_MainLoopCircuit::getExtension() const
{
    KT_CircuitBlock* block = getBlock();
    if (block == nullptr || block->runListEnd == nullptr)
        return nullptr;
    return reinterpret_cast<KT_MainLoopExtension*>(block->runListEnd);
}

void KT_MainLoopCircuit::setup(KT_RenderIO* context)
{
    KT_CircuitObject::setup(context);
    if (KT_MainLoopExtension* extension = getExtension())
        extension->firstModBuffer = mFirstModBuffer;
    // The controllers start at rest at 0, whatever the memory held before.
    if (KT_ControllerState* state = getControllerState())
        std::memset(state, 0, sizeof(*state));
}

// ---- parameters -----------------------------------------------------------------------------

int32_t KT_MainLoopCircuit::getNumOwnParameters()
{
    return kNumOwnParameters;
}

ParameterInfo* KT_MainLoopCircuit::getParameterInfo(int32_t index)
{
    if (index < 0)
        return nullptr;
    if (index < kNumOwnParameters)
        return &table().records[index];
    return KT_CircuitObject::getParameterInfo(index - kNumOwnParameters);
}

void* KT_MainLoopCircuit::getParameterPointer(int32_t index)
{
    if (index < 0)
        return nullptr;
    if (index == kOutput)
        return &mOutputLevel;
    if (index < kNumOwnParameters) {
        KT_MainLoopExtension* extension = getExtension();
        if (extension == nullptr)
            return nullptr;
        return index == kRandom ? static_cast<void*>(&extension->random)
                                : static_cast<void*>(&extension->randomize);
    }
    return KT_CircuitObject::getParameterPointer(index - kNumOwnParameters);
}

int32_t KT_MainLoopCircuit::getValueList(int32_t index, KT_ValueText** list)
{
    if (index < kNumOwnParameters)
        return 0;
    return KT_CircuitObject::getValueList(index - kNumOwnParameters, list);
}

void KT_MainLoopCircuit::parameterChanged(int32_t& index, float& value, float& extra)
{
    if (index >= kNumOwnParameters) {
        int32_t circuitIndex = index - kNumOwnParameters;
        KT_CircuitObject::parameterChanged(circuitIndex, value, extra);
        return;
    }
    if (index != kRandomize)
        return;
    KT_MainLoopExtension* extension = getExtension();
    if (extension == nullptr)
        return;
    const int32_t randomize
        = std::atomic_ref<int32_t>(extension->randomize).load(std::memory_order_relaxed);
    if (randomize == 0)
        return;
    const float amount = std::atomic_ref<float>(extension->random).load(std::memory_order_relaxed);
    // Parameter changes reach here on the audio thread too (programs, automation).
    KT_RTLog::post("randomizing...");
    randomizeAll(amount);
}

float KT_MainLoopCircuit::getOutputLevel()
{
    return std::atomic_ref<float>(mOutputLevel).load(std::memory_order_relaxed);
}

void KT_MainLoopCircuit::setUseSmoothingModes(bool on)
{
    mUseSmoothingModes = on ? 1 : 0;
}
