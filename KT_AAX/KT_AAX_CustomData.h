#pragma once
/**
 * The custom-data blocks through which an AAX GUI reaches the engine of its instance, and the
 * codes of the instance's chunk. The effect (`KT_AAX_Parameters`) answers the blocks; the GUI's
 * view interface (`KT_AAX_ViewInterface`) reads and writes them through
 * `KT_Aax::EffectParametersAccess::GetCustomData` / `SetCustomData`.
 *
 * Block IDs are either the listed blocks below or an internal parameter index (0 .. all
 * parameters - 1). Every get and set is checked against the block's size:
 *
 * | block             | get (bytes)                                  | set (bytes)              |
 * |-------------------|----------------------------------------------|--------------------------|
 * | kPropertySize     | in: the asked block ID in the first 4 bytes;  | refused                  |
 * |                   | out: its size as uint32 (4; at least 4)       |                          |
 * | kParamInfoList    | all parameter records, 168 each, internal     | refused                  |
 * |                   | order (at least their total)                 |                          |
 * | kModuleList       | all module records, 68 each (at least total) | refused                  |
 * | kValueText        | in/out `KT_AaxValueTextRequest` (exactly 40) | refused                  |
 * | kPluginInfo       | the plug-in description padded to 840 bytes  | refused                  |
 * |                   | (at least 840)                               |                          |
 * | kState            | the state text prepared by the last size     | the state text and its   |
 * |                   | query of this block (at least its size)      | size (1 .. 16 MiB)       |
 * | kViewInterface    | refused                                      | exactly 8: the bytes of  |
 * |                   |                                              | a `KT_View_Interface*`   |
 * | parameter index   | type 4: the data, its maximum field in bytes;| type 4: 1 .. its maximum |
 * |                   | others: the float value (at least 4)         | field; others: exactly 4 |
 *
 * A get copies nothing and answers an error when the caller's byte count cannot hold the block;
 * a set applies nothing when its byte count does not fit. An ID that is neither a listed block
 * nor a parameter index answers `KT_Aax::kErrorInvalidParameterId`; a wrong size, a missing
 * pointer or a get of a set-only block (and the reverse) `kCustomDataErrorInvalidSize`.
 */
#include "KT_AAX/common/KT_AaxApi.h"
#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Objects/KT_ModuleRecords.h"
#include "KantilFrame/Objects/KT_PluginDefinition.h"

#include <cstdint>

namespace KT_AaxCustomData {

constexpr KT_Aax::TypeId kPropertySize = 1000000; ///< "k_PropertySize"
constexpr KT_Aax::TypeId kParamInfoList = 1000001; ///< "k_ParamInfoList"
constexpr KT_Aax::TypeId kModuleList = 1000002; ///< "k_ModuleList"
constexpr KT_Aax::TypeId kValueText = 1000003; ///< k_ValueText
constexpr KT_Aax::TypeId kPluginInfo = 1000004; ///< k_PluginInfo
constexpr KT_Aax::TypeId kState = 1000005; ///< "k_State"
constexpr KT_Aax::TypeId kViewInterface = 1000006; ///< k_ViewInterface

/** One parameter record of kParamInfoList. */
constexpr uint32_t kParameterRecordBytes = 168;
static_assert(sizeof(ParameterInfo) == kParameterRecordBytes, "parameter records are 168 bytes");
/** One module record of kModuleList. */
constexpr uint32_t kModuleRecordBytes = 68;
static_assert(sizeof(KT_ObjectInfoRow) == kModuleRecordBytes, "module records are 68 bytes");
/**
 * The kPluginInfo block: our `KT_PluginInfo` at its start, the rest zero. The block keeps the
 * published 840 bytes whatever the description's own size, so that a reader of either size works.
 */
constexpr uint32_t kPluginInfoBytes = 840;
static_assert(sizeof(KT_PluginInfo) <= kPluginInfoBytes, "the plug-in description fits");
/** A float parameter's value (every type but 4). */
constexpr uint32_t kParameterValueBytes = 4;
/** kViewInterface: the bytes of one `KT_View_Interface*` (null unregisters). */
constexpr uint32_t kViewInterfaceBytes = 8;
static_assert(sizeof(void*) == kViewInterfaceBytes, "a pointer is 8 bytes");
/** A kState set larger than this is refused (no state text comes near it). */
constexpr uint32_t kMaxStateBytes = 16u * 1024u * 1024u;

/** kValueText: the caller fills index and value; a stepped parameter's text comes back. */
struct KT_AaxValueTextRequest {
    int32_t index; ///< internal parameter index
    float value; ///< plain value
    char text[32];
};
constexpr uint32_t kValueTextBytes = 40;
static_assert(
    sizeof(KT_AaxValueTextRequest) == kValueTextBytes, "value-text requests are 40 bytes");

/** A custom-data call whose byte count or pointer does not fit its block. */
constexpr KT_Aax::Result kCustomDataErrorInvalidSize = -20008;
/** `SetChunk` of a chunk whose header does not hold (too short, size field, ID, version). */
constexpr KT_Aax::Result kChunkErrorInvalid = -20007;

// ---- the chunk ----------------------------------------------------------------------------------

/** The only chunk the effect writes and reads (index 0). */
constexpr KT_Aax::TypeId kChunkId = KT_fourCC("k-vz");
constexpr int32_t kChunkVersion = 1;
constexpr KT_Aax::TypeId kManufacturerId = KT_fourCC("QVfX");
constexpr KT_Aax::TypeId kProductId = KT_fourCC("ZaRn");

} // namespace KT_AaxCustomData
