// The dispatcher of `KT_VstEffect`: one small handler per opcode in a table indexed by the
// opcode. A handler unpacks the call's arguments, checks the pointers the host hands in and
// calls one virtual operation. Opcodes without a handler answer 0.

#include "KT_VST/KT_VstEffect.h"

#include <array>
#include <cstring>

namespace {

using namespace KT_Vst;

struct HostCall {
    int32_t index;
    intptr_t value;
    void* ptr;
    float opt;
};

using Handler = intptr_t (*)(KT_VstEffect& effect, const HostCall& call);

char* text(const HostCall& call)
{
    return static_cast<char*>(call.ptr);
}

/** The host's text, read no further than the copy holds, as a terminated copy. */
template <size_t N> void copyHostText(char (&target)[N], const char* source)
{
    const size_t length = strnlen(source, N - 1);
    std::memcpy(target, source, length);
    target[length] = 0;
}

intptr_t onOpen(KT_VstEffect& e, const HostCall&)
{
    e.open();
    return 0;
}

intptr_t onSetProgram(KT_VstEffect& e, const HostCall& c)
{
    if (c.value >= 0 && c.value < e.getNumPrograms())
        e.setProgram(int32_t(c.value));
    return 0;
}

intptr_t onGetProgram(KT_VstEffect& e, const HostCall&)
{
    return e.getProgram();
}

intptr_t onSetProgramName(KT_VstEffect& e, const HostCall& c)
{
    if (c.ptr == nullptr)
        return 0;
    char name[kProgramNameBytes];
    copyHostText(name, text(c));
    e.setProgramName(name);
    return 0;
}

intptr_t onGetProgramName(KT_VstEffect& e, const HostCall& c)
{
    if (c.ptr != nullptr)
        e.getProgramName(text(c));
    return 0;
}

intptr_t onGetParamLabel(KT_VstEffect& e, const HostCall& c)
{
    if (c.ptr != nullptr)
        e.getParameterLabel(c.index, text(c));
    return 0;
}

intptr_t onGetParamDisplay(KT_VstEffect& e, const HostCall& c)
{
    if (c.ptr != nullptr)
        e.getParameterDisplay(c.index, text(c));
    return 0;
}

intptr_t onGetParamName(KT_VstEffect& e, const HostCall& c)
{
    if (c.ptr != nullptr)
        e.getParameterName(c.index, text(c));
    return 0;
}

intptr_t onSetSampleRate(KT_VstEffect& e, const HostCall& c)
{
    e.setSampleRate(c.opt);
    return 0;
}

intptr_t onSetBlockSize(KT_VstEffect& e, const HostCall& c)
{
    e.setBlockSize(int32_t(c.value));
    return 0;
}

intptr_t onMainsChanged(KT_VstEffect& e, const HostCall& c)
{
    if (c.value != 0)
        e.resume();
    else
        e.suspend();
    return 0;
}

intptr_t onIdle(KT_VstEffect& e, const HostCall&)
{
    e.idle();
    return 0;
}

intptr_t onEditGetRect(KT_VstEffect& e, const HostCall& c)
{
    if (c.ptr == nullptr)
        return 0;
    auto** rect = static_cast<Rect**>(c.ptr);
    *rect = nullptr;
    return e.editGetRect(rect) ? 1 : 0;
}

intptr_t onEditOpen(KT_VstEffect& e, const HostCall& c)
{
    return c.ptr != nullptr && e.editOpen(c.ptr) ? 1 : 0;
}

intptr_t onEditClose(KT_VstEffect& e, const HostCall&)
{
    e.editClose();
    return 0;
}

intptr_t onEditIdle(KT_VstEffect& e, const HostCall&)
{
    e.editIdle();
    return 0;
}

intptr_t onEditKeyDown(KT_VstEffect& e, const HostCall& c)
{
    return e.editKeyDown(c.index, int32_t(c.value), int32_t(c.opt));
}

intptr_t onEditKeyUp(KT_VstEffect& e, const HostCall& c)
{
    return e.editKeyUp(c.index, int32_t(c.value), int32_t(c.opt));
}

/** The wheel some hosts send as a vendor-specific call: index "stCA", value "Whee", opt the
 *  distance. Every other vendor-specific call goes to the plug-in's own handler. */
intptr_t onVendorSpecific(KT_VstEffect& e, const HostCall& c)
{
    constexpr int32_t kWheelVendor = fourCharacters('s', 't', 'C', 'A');
    constexpr intptr_t kWheelCall = fourCharacters('W', 'h', 'e', 'e');
    if (c.index == kWheelVendor && c.value == kWheelCall)
        return e.editWheel(c.opt) ? 1 : 0;
    return e.vendorSpecific(c.index, c.value, c.ptr, c.opt);
}

intptr_t onIdentify(KT_VstEffect&, const HostCall&)
{
    return kIdentifyAnswer;
}

intptr_t onGetChunk(KT_VstEffect& e, const HostCall& c)
{
    if (c.ptr == nullptr)
        return 0;
    return e.getChunk(static_cast<void**>(c.ptr), c.index != 0);
}

intptr_t onSetChunk(KT_VstEffect& e, const HostCall& c)
{
    if (c.value < 0 || c.value > INT32_MAX)
        return 0;
    return e.setChunk(c.ptr, int32_t(c.value), c.index != 0);
}

intptr_t onProcessEvents(KT_VstEffect& e, const HostCall& c)
{
    return c.ptr != nullptr ? e.processEvents(static_cast<Events*>(c.ptr)) : 0;
}

intptr_t onCanBeAutomated(KT_VstEffect& e, const HostCall& c)
{
    return e.canParameterBeAutomated(c.index) ? 1 : 0;
}

intptr_t onGetProgramNameIndexed(KT_VstEffect& e, const HostCall& c)
{
    if (c.ptr == nullptr)
        return 0;
    return e.getProgramNameIndexed(int32_t(c.value), c.index, text(c)) ? 1 : 0;
}

intptr_t onConnectInput(KT_VstEffect& e, const HostCall& c)
{
    e.inputConnected(c.index, c.value != 0);
    return 1;
}

intptr_t onConnectOutput(KT_VstEffect& e, const HostCall& c)
{
    e.outputConnected(c.index, c.value != 0);
    return 1;
}

intptr_t onGetInputProperties(KT_VstEffect& e, const HostCall& c)
{
    return e.getInputProperties(c.index, static_cast<PinProperties*>(c.ptr)) ? 1 : 0;
}

intptr_t onGetOutputProperties(KT_VstEffect& e, const HostCall& c)
{
    return e.getOutputProperties(c.index, static_cast<PinProperties*>(c.ptr)) ? 1 : 0;
}

intptr_t onGetPlugCategory(KT_VstEffect& e, const HostCall&)
{
    return e.getPlugCategory();
}

intptr_t onSetSpeakerArrangement(KT_VstEffect& e, const HostCall& c)
{
    return e.setSpeakerArrangement(reinterpret_cast<SpeakerArrangement*>(c.value),
               static_cast<SpeakerArrangement*>(c.ptr))
        ? 1
        : 0;
}

intptr_t onSetBlockSizeAndSampleRate(KT_VstEffect& e, const HostCall& c)
{
    e.setBlockSize(int32_t(c.value));
    e.setSampleRate(c.opt);
    return 0;
}

intptr_t onSetBypass(KT_VstEffect& e, const HostCall& c)
{
    return e.setBypass(c.value != 0) ? 1 : 0;
}

intptr_t onGetEffectName(KT_VstEffect& e, const HostCall& c)
{
    return c.ptr != nullptr && e.getEffectName(text(c)) ? 1 : 0;
}

intptr_t onGetVendorString(KT_VstEffect& e, const HostCall& c)
{
    return c.ptr != nullptr && e.getVendorString(text(c)) ? 1 : 0;
}

intptr_t onGetProductString(KT_VstEffect& e, const HostCall& c)
{
    return c.ptr != nullptr && e.getProductString(text(c)) ? 1 : 0;
}

intptr_t onGetVendorVersion(KT_VstEffect& e, const HostCall&)
{
    return e.getVendorVersion();
}

intptr_t onCanDo(KT_VstEffect& e, const HostCall& c)
{
    if (c.ptr == nullptr)
        return 0;
    // Capability names are short; a longer text is none of them.
    char name[64];
    copyHostText(name, text(c));
    return e.canDo(name);
}

intptr_t onGetTailSize(KT_VstEffect& e, const HostCall&)
{
    return e.getTailSize();
}

intptr_t onGetVstVersion(KT_VstEffect& e, const HostCall&)
{
    return e.getVstVersion();
}

intptr_t onGetSpeakerArrangement(KT_VstEffect& e, const HostCall& c)
{
    auto** input = reinterpret_cast<SpeakerArrangement**>(c.value);
    auto** output = static_cast<SpeakerArrangement**>(c.ptr);
    if (input == nullptr || output == nullptr)
        return 0;
    return e.getSpeakerArrangement(input, output) ? 1 : 0;
}

intptr_t onStartProcess(KT_VstEffect& e, const HostCall&)
{
    return e.startProcess();
}

intptr_t onStopProcess(KT_VstEffect& e, const HostCall&)
{
    return e.stopProcess();
}

struct Entry {
    int32_t opcode;
    Handler handler;
    /** Hosts make this call on their audio thread (or may): no host work is handed over. */
    bool audioThread;
};

constexpr Entry kEntries[] = {
    { kEffOpen, &onOpen, false },
    { kEffSetProgram, &onSetProgram, false },
    { kEffGetProgram, &onGetProgram, false },
    { kEffSetProgramName, &onSetProgramName, false },
    { kEffGetProgramName, &onGetProgramName, false },
    { kEffGetParamLabel, &onGetParamLabel, false },
    { kEffGetParamDisplay, &onGetParamDisplay, false },
    { kEffGetParamName, &onGetParamName, false },
    { kEffSetSampleRate, &onSetSampleRate, false },
    { kEffSetBlockSize, &onSetBlockSize, false },
    { kEffMainsChanged, &onMainsChanged, false },
    { kEffEditGetRect, &onEditGetRect, false },
    { kEffEditOpen, &onEditOpen, false },
    { kEffEditClose, &onEditClose, false },
    { kEffEditIdle, &onEditIdle, false },
    { kEffIdentify, &onIdentify, false },
    { kEffGetChunk, &onGetChunk, false },
    { kEffSetChunk, &onSetChunk, false },
    { kEffProcessEvents, &onProcessEvents, true },
    { kEffCanBeAutomated, &onCanBeAutomated, false },
    { kEffGetProgramNameIndexed, &onGetProgramNameIndexed, false },
    { kEffConnectInput, &onConnectInput, false },
    { kEffConnectOutput, &onConnectOutput, false },
    { kEffGetInputProperties, &onGetInputProperties, false },
    { kEffGetOutputProperties, &onGetOutputProperties, false },
    { kEffGetPlugCategory, &onGetPlugCategory, false },
    { kEffSetSpeakerArrangement, &onSetSpeakerArrangement, false },
    { kEffSetBlockSizeAndSampleRate, &onSetBlockSizeAndSampleRate, false },
    { kEffSetBypass, &onSetBypass, false },
    { kEffGetEffectName, &onGetEffectName, false },
    { kEffGetVendorString, &onGetVendorString, false },
    { kEffGetProductString, &onGetProductString, false },
    { kEffGetVendorVersion, &onGetVendorVersion, false },
    { kEffVendorSpecific, &onVendorSpecific, false },
    { kEffCanDo, &onCanDo, false },
    { kEffGetTailSize, &onGetTailSize, false },
    { kEffIdle, &onIdle, false },
    { kEffGetVstVersion, &onGetVstVersion, false },
    { kEffEditKeyDown, &onEditKeyDown, false },
    { kEffEditKeyUp, &onEditKeyUp, false },
    { kEffGetSpeakerArrangement, &onGetSpeakerArrangement, false },
    // Some hosts start and stop processing from their audio thread.
    { kEffStartProcess, &onStartProcess, true },
    { kEffStopProcess, &onStopProcess, true },
};

struct Table {
    std::array<Handler, kNumEffectOpcodes> handlers {};
    std::array<bool, kNumEffectOpcodes> audioThread {};
};

constexpr Table makeTable()
{
    Table table;
    for (const Entry& entry : kEntries) {
        table.handlers[size_t(entry.opcode)] = entry.handler;
        table.audioThread[size_t(entry.opcode)] = entry.audioThread;
    }
    return table;
}

constexpr Table kTable = makeTable();

} // namespace

intptr_t KT_VstEffect::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    if (opcode < 0 || opcode >= kNumEffectOpcodes)
        return 0;
    const size_t slot = size_t(opcode);
    if (!kTable.audioThread[slot])
        beforeHostCall();
    const Handler handler = kTable.handlers[slot];
    return handler != nullptr ? handler(*this, HostCall { index, value, ptr, opt }) : 0;
}
