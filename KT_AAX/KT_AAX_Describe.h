#pragma once
/**
 * What the library tells an AAX host it offers: one effect per plug-in definition row, each with
 * its name and category, two algorithm components (mono and stereo) with their context fields
 * (KT_AAX_Algorithm.h), properties and render callback, its meters, and the create functions of
 * the effect-parameters object (`KT_AAX_Parameters`) and the GUI object
 * (`KT_AAX_EffectGUI_Win`).
 *
 * The host asks once, at load, through `GetEffectDescriptions`; later it makes instances with the
 * create functions it was given. Descriptors, component descriptors and property maps are the
 * host's: the functions here fill them and never delete them.
 *
 * Thread contract: everything here runs on the UI thread (the host's main thread at load).
 */
#include "KT_AAX/common/KT_AaxApi.h"

#include <cstdint>

struct KT_PluginDefinition;

/** Stem formats of the two components. */
constexpr uint32_t kAaxStemFormatMono = 1;
constexpr uint32_t kAaxStemFormatStereo = 0x10002;

/** Create functions exist for definition rows 0 .. kAaxCreateFunctions - 1. */
constexpr int32_t kAaxCreateFunctions = 16;

/** Process-procedure properties of a component. */
enum KT_AAX_ProcessProperty : int32_t {
    kAaxPropertyManufacturerId = 11,
    kAaxPropertyProductId = 12,
    kAaxPropertyNativeId = 13,
    kAaxPropertyInputStemFormat = 51,
    kAaxPropertyOutputStemFormat = 52,
    /** 1 on every component. */
    kAaxPropertyProcessFlag = 60,
    /** 1 only on the components of a row with a side-chain input. */
    kAaxPropertySideChain = 116,
};
/** Meter properties: orientation (0 input, 1 output) and type. */
constexpr int32_t kAaxPropertyMeterOrientation = 200;
constexpr int32_t kAaxPropertyMeterType = 201;

/**
 * Describes one effect per plug-in definition row, from row 0 up to the first row without a
 * product name, under the effect ID "com.k-vz.<product name>.aax.effect.id"; then names the
 * manufacturer and the package. Answers the result of the last row's description. UI thread.
 */
KT_Aax::Result GetEffectDescriptions(KT_Aax::Collection& collection);

/**
 * Fills the descriptor of definition row `rowIndex`: name, category, the mono and stereo
 * components, the create functions and the six meters. `KT_Aax::kErrorNullObject` when the host
 * has no component descriptor or property map to give. UI thread.
 */
KT_Aax::Result describeAAXEffect(
    KT_Aax::EffectDescriptor& outDesc, const KT_PluginDefinition& row, int32_t rowIndex);

/**
 * Fills one component of a row for a stem format: the context fields in field order (audio,
 * buffer length, side chain, meters, bypass port, MIDI nodes, private data), the process
 * properties and the render callback of the format (none for a format other than mono and
 * stereo). `KT_Aax::kErrorNullObject` when the host has no property map. UI thread.
 */
KT_Aax::Result describeAAXMidiNodes(
    KT_Aax::ComponentDescriptor& outDesc, const KT_PluginDefinition& row, uint32_t stemFormat);

/** The host's plug-in category bit of a definition row's category code (0 for an unknown).
 *  Any thread. */
uint32_t aaxCategoryOf(int32_t categoryCode);

/** The render callback of a stem format; null for any other than mono and stereo. Any thread. */
KT_Aax::ProcessProc aaxRenderCallbackOf(uint32_t stemFormat);

/**
 * The create function of definition row `rowIndex` (logs "Create %d" and makes a
 * `KT_AAX_Parameters` of that row when called). A row above 15 logs
 * "AAX: Invalid indexInPlugDef %d" and answers row 0's (so does a negative one). UI thread.
 */
KT_Aax::CreateEffectParametersProc aaxCreateFunctionOf(int32_t rowIndex);

/** The GUI create function: a new `KT_AAX_EffectGUI_Win` (null when memory runs out). UI thread. */
KT_Aax::EffectGUI* aaxCreateEffectGUI();
