// Parameter records and value lists of the rotary speaker, the module switch and further modules.

#include "KantilFrame/Modules/KT_FurtherModuleTables.h"
#include "KantilFrame/Objects/KT_TableBuilder.h"

#include <cstdio>
#include <iterator>

namespace {

using Row = KT_ParameterRow;

constexpr int32_t D = KT_PARAM_DISCRETE;
constexpr int32_t C = KT_PARAM_CONTINUOUS;
constexpr int32_t kContinuous
    = KT_PF_FineStep | KT_PF_Smoothed | KT_PF_Automatable | KT_PF_Assignable;

template <size_t N> void fill(KT_ValueText (&list)[N], const char* const (&texts)[N])
{
    KT_fillValueList(list, texts, int(N));
}

const Row kRotaryRows[] = {
    { "Mode", "Mode", D, 0, 2, 0, KT_PF_CallbackDependent },
    { "Mix", "Mix", C, 0, 100, 100, kContinuous },
    { "Bal", "Balance", C, 0, 100, 50, kContinuous },
    { "Drive", "Drive", C, 0, 100, 0, kContinuous },
    { "Stereo", "Stereo", C, 0, 100, 100, kContinuous },
    { "Out", "Out", C, -20, 20, 0, kContinuous },
    { "Slow", "Slow", C, 0, 100, 30, kContinuous },
    { "Fast", "Fast", C, 0, 100, 85, kContinuous },
    { "RTime", "RiseTime", C, 0, 100, 50, kContinuous },
    { "Cont", "Controller", D, 0, 3, 0, KT_PF_Automatable },
};
static_assert(std::size(kRotaryRows) == KT_FurtherModuleTables::kRotaryCount);
const char* const kRotaryModeTexts[] = { "Normal", "SyncBass", "NoBass" };
const char* const kRotaryControllerTexts[] = { "ModWheel", "Control A", "Control B", "Pressure" };

const Row kModuleSwitchRows[] = {
    { "Module", "Module", D, 0, 1, 0, KT_PF_ByName | KT_PF_Notify | KT_PF_ModRelevant },
};

const Row kPanMixRows[] = {
    { "Pan", "Pan", C, -100, 100, 0, kContinuous },
    { "Mix", "Mix", C, 0, 100, 100, kContinuous },
    { "PnMd", "Pan Mode", D, 0, 4, 0, KT_PF_Automatable },
    { "PnMD", "PanMod Depth", C, -100, 100, 0, kContinuous },
    { "PnMS", "PanMod Source", D, 0, 0, 0, KT_PF_ModSource },
};
const char* const kPanModeTexts[] = { "Bal L-R", "Pan L-R", "Bal R-L", "Pan R-L", "Pan Mono" };

const Row kAmpStageRows[] = {
    { "Pan", "Pan", C, -100, 100, 0, kContinuous },
    { "Vol", "Volume", C, 0, 100, 100, kContinuous },
    { "Gate", "Gate", D, 0, 1, 0, KT_PF_Automatable },
    { "VCA", "VCA", C, 0, 100, 100, kContinuous },
    { "ModSrc", "Modulation", D, 0, 0, 0, KT_PF_ModSource },
    { "ModDpt", "Mod Depth", C, -100, 100, 0, kContinuous },
};

const Row kAmpModuleRows[] = {
    { "Pan", "Pan", C, -100, 100, 0, kContinuous },
    { "Vol", "Volume", C, 0, 100, 100, kContinuous },
    { "Gate", "Gate", D, 0, 1, 0, KT_PF_Automatable },
    { "VCA", "VCA", C, 0, 100, 100, kContinuous },
    { "ModSrc", "Modulation", D, 0, 0, 0, KT_PF_ModSource },
    { "ModDpt", "ModDepth", C, -100, 100, 0, kContinuous },
    { "PanSrc", "PanModulation", D, 0, 0, 0, KT_PF_ModSource },
    { "PanDpt", "PanModDepth", C, -100, 100, 0, kContinuous },
    { "AttS", "AttackSmooth", D, 0, 1, 0, KT_PF_Automatable },
};
const char* const kOffOnTexts[] = { "off", "on" };

const Row kModulationSlotRows[] = {
    { "Active", "Active", D, 0, 1, 1, KT_PF_Automatable },
    { "Source", "Source", D, 0, 0, 0, KT_PF_ModSource },
    { "Via", "Via Source", D, 0, 0, 0, KT_PF_ModSource },
    { "ViaDpt", "Via Depth", C, -100, 100, 0, kContinuous },
    { "Dest1", "Dest1", KT_PARAM_TARGET, 0, 0, 0, 0 },
    { "Depth1", "Depth1", C, -100, 100, 0, kContinuous },
    { "Dest2", "Dest2", KT_PARAM_TARGET, 0, 0, 0, 0 },
    { "Depth2", "Depth2", C, -100, 100, 0, kContinuous },
};

constexpr float kGroupNameBytes = 32;
const Row kGroupRows[] = {
    { "GID", "Group", D, 0, 10, 0, KT_PF_Automatable },
    { "GrName1", "Group Name 1", KT_PARAM_COMPLEX_TEXT, 0, kGroupNameBytes, 0, 0 },
    { "GrName2", "Group Name 2", KT_PARAM_COMPLEX_TEXT, 0, kGroupNameBytes, 0, 0 },
    { "GrName3", "Group Name 3", KT_PARAM_COMPLEX_TEXT, 0, kGroupNameBytes, 0, 0 },
    { "GrName4", "Group Name 4", KT_PARAM_COMPLEX_TEXT, 0, kGroupNameBytes, 0, 0 },
    { "GrName5", "Group Name 5", KT_PARAM_COMPLEX_TEXT, 0, kGroupNameBytes, 0, 0 },
    { "GrName6", "Group Name 6", KT_PARAM_COMPLEX_TEXT, 0, kGroupNameBytes, 0, 0 },
    { "GrName7", "Group Name 7", KT_PARAM_COMPLEX_TEXT, 0, kGroupNameBytes, 0, 0 },
    { "GrName8", "Group Name 8", KT_PARAM_COMPLEX_TEXT, 0, kGroupNameBytes, 0, 0 },
    { "GrName9", "Group Name 9", KT_PARAM_COMPLEX_TEXT, 0, kGroupNameBytes, 0, 0 },
    // Short names stay below eight characters, hence the shortened tenth.
    { "GrNam10", "Group Name 10", KT_PARAM_COMPLEX_TEXT, 0, kGroupNameBytes, 0, 0 },
};

const Row kGateRows[] = {
    { "GT01", "Gate 01", D, 0, 2, 0, KT_PF_Automatable },
    { "GT02", "Gate 02", D, 0, 2, 0, KT_PF_Automatable },
};
const char* const kGateTexts[] = { "rest", "gate", "tie" };

const Row kAuxRows[] = {
    { "AuxVal", "AuxVal", C, 0, 100, 0, kContinuous },
    { "AuxBip", "AuxBipolar", C, -100, 100, 0, kContinuous },
    { "AuxSw", "AuxSwitch", D, 0, 1, 0, KT_PF_Automatable },
    { "AuxList", "Aux List", D, 0, 0, 0, KT_PF_Automatable },
};

const Row kGridRows[] = {
    { "Grid", "Grid Structure", KT_PARAM_COMPLEX_GRID, 0, 780, 0, 0 },
    { "GByp", "Bypass", D, 0, 1, 0, KT_PF_Automatable },
};
const char* const kGridBypassTexts[] = { "Off", "Bypass" };

const Row kStepModulationRows[] = {
    { "Mode", "Mode", D, 0, 3, 0, KT_PF_Automatable },
    { "MSrc", "MSrc", D, 0, 0, 0, KT_PF_ModSource },
    { "Stps", "Steps", KT_PARAM_COMPLEX_DATA, 0, 512, 0, 0 },
    { "Run", "Running", KT_PARAM_METER, 0, 1, 0, 0 },
    { "Num", "Number", D, 0, KT_FurtherModuleTables::kStepCountChoices - 1, 0, KT_PF_Automatable },
};
const char* const kStepModeTexts[] = { "Key", "Map Smooth", "Map Quantise", "Increment" };

const Row kStartSwitchRows[] = {
    { "Start", "StartProcessing", D, 0, 1, 0, KT_PF_Notify },
};

} // namespace

KT_FurtherModuleTables::KT_FurtherModuleTables()
{
    KT_buildParameterTable(rotary, kRotaryRows);
    fill(rotaryModeNames, kRotaryModeTexts);
    fill(rotaryControllerNames, kRotaryControllerTexts);
    KT_buildParameterTable(moduleSwitch, kModuleSwitchRows);

    KT_buildParameterTable(panMixStage, kPanMixRows);
    fill(panModeNames, kPanModeTexts);
    KT_buildParameterTable(ampStage, kAmpStageRows);
    KT_buildParameterTable(ampModule, kAmpModuleRows);
    fill(offOnNames, kOffOnTexts);
    KT_buildParameterTable(modulationSlot, kModulationSlotRows);
    KT_buildParameterTable(groups, kGroupRows);
    KT_setValueText(groupNames[0], "None");
    for (int32_t n = 1; n <= 10; ++n) {
        char text[32];
        std::snprintf(text, sizeof(text), "Group %d", int(n));
        KT_setValueText(groupNames[n], text);
    }
    KT_buildParameterTable(gates, kGateRows);
    fill(gateNames, kGateTexts);
    KT_buildParameterTable(auxValues, kAuxRows);
    KT_buildParameterTable(grid, kGridRows);
    fill(gridBypassNames, kGridBypassTexts);
    KT_buildParameterTable(stepModulation, kStepModulationRows);
    fill(stepModeNames, kStepModeTexts);
    for (int32_t n = 0; n < kStepCountChoices; ++n) {
        char text[32];
        std::snprintf(text, sizeof(text), "%d", int(n + 1));
        KT_setValueText(stepCountNames[n], text);
    }
    KT_buildParameterTable(startSwitch, kStartSwitchRows);
}

const KT_FurtherModuleTables& KT_FurtherModuleTables::get()
{
    static const KT_FurtherModuleTables tables;
    return tables;
}

namespace {
// Built at load, as every module's table is.
const KT_FurtherModuleTables& gBuiltAtLoad = KT_FurtherModuleTables::get();
} // namespace
