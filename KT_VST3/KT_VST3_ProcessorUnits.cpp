// Units and the program list of the VST3 plug-in object: unit 0 is the root with the program
// list, unit i >= 1 is module i - 1; the list names the 128 MIDI programs of the current bank.

#include "KT_VST3/KT_VST3_Processor.h"

#include "KT_VST3/KT_Vst3ParamIds.h"
#include "KT_VST3/KT_Vst3Text.h"
#include "KantilFrame/AudioMan/KT_MidiInput.h"
#include "KantilFrame/AudioMan/KT_ProgramBanks.h"
#include "KantilFrame/Midi/KT_MidiPrograms.h"
#include "KantilFrame/Objects/KT_ModuleRecords.h"

#include <cstdio>
#include <cstring>

using namespace KT_Vst3;

int32_t KT_VST3_Processor::getUnitCount()
{
    return mAudioMan != nullptr ? mAudioMan->getNumModules() + 1 : 1;
}

tresult KT_VST3_Processor::getUnitInfo(int32_t unitIndex, UnitInfo& info)
{
    if (unitIndex == 0) {
        std::memset(&info, 0, sizeof info);
        info.id = kRootUnitId;
        info.parentUnitId = kNoParentUnitId;
        KT_Vst3Text::toUtf16(info.name, 128, "Root");
        info.programListId = 0;
        return kResultOk;
    }
    if (mAudioMan == nullptr || unitIndex < 1 || unitIndex > mAudioMan->getNumModules())
        return kInvalidArgument;
    const KT_ObjectInfoRow* module = mAudioMan->getModuleInfo(unitIndex - 1);
    if (module == nullptr)
        return kInvalidArgument;
    std::memset(&info, 0, sizeof info);
    info.id = unitIndex;
    info.parentUnitId = kRootUnitId;
    KT_Vst3Text::toUtf16(info.name, 128, module->displayName,
        strnlen(module->displayName, sizeof module->displayName));
    info.programListId = kNoProgramListId;
    return kResultOk;
}

int32_t KT_VST3_Processor::getProgramListCount()
{
    return mHostHasOwnPrograms ? 0 : 1;
}

tresult KT_VST3_Processor::getProgramListInfo(int32_t listIndex, ProgramListInfo& info)
{
    if (mHostHasOwnPrograms)
        return kNotImplemented;
    if (listIndex != 0)
        return kInvalidArgument;
    std::memset(&info, 0, sizeof info);
    info.id = 0;
    KT_Vst3Text::toUtf16(info.name, 128, "program");
    info.programCount = KT_Vst3Ids::kProgramCount;
    return kResultOk;
}

tresult KT_VST3_Processor::getProgramName(
    ProgramListID listId, int32_t programIndex, String128 name)
{
    if (mHostHasOwnPrograms)
        return kNotImplemented;
    if (name == nullptr)
        return kInvalidArgument;
    char text[80];
    std::snprintf(text, sizeof text, "Program %d", int(programIndex));
    if (mAudioMan != nullptr) {
        const KT_MidiProgramReader reader(mAudioMan->programBanks().getMidiProgramBank());
        const int32_t bank = mAudioMan->midiInput().getBankSelect();
        if (const KT_MidiProgramList* list = reader.get()) {
            for (const KT_MidiProgram& program : *list) {
                if (program.bank == bank && program.program == programIndex) {
                    std::snprintf(
                        text, sizeof text, "%.*s", int(sizeof program.name), program.name);
                    break;
                }
            }
        }
    }
    KT_Vst3Text::toUtf16(name, 128, text);
    return kResultOk;
}

tresult KT_VST3_Processor::getProgramInfo(
    ProgramListID listId, int32_t programIndex, const char* attributeId, String128 attributeValue)
{
    return kNotImplemented;
}

tresult KT_VST3_Processor::hasProgramPitchNames(ProgramListID listId, int32_t programIndex)
{
    return kNotImplemented;
}

tresult KT_VST3_Processor::getProgramPitchName(
    ProgramListID listId, int32_t programIndex, int16_t midiPitch, String128 name)
{
    return kNotImplemented;
}

UnitID KT_VST3_Processor::getSelectedUnit()
{
    return kRootUnitId;
}

tresult KT_VST3_Processor::selectUnit(UnitID unitId)
{
    return unitId == kRootUnitId ? kResultOk : kInvalidArgument;
}

tresult KT_VST3_Processor::getUnitByBus(
    MediaType type, BusDirection direction, int32_t busIndex, int32_t channel, UnitID& unitId)
{
    unitId = kRootUnitId;
    return kResultOk;
}

tresult KT_VST3_Processor::setUnitProgramData(
    int32_t listOrUnitId, int32_t programIndex, IBStream* data)
{
    return kNotImplemented;
}
