#pragma once
/**
 * Plug-in definitions and the plug-in information of an instance.
 *
 * `KT_PluginDefinition` rows form one static table of 32 rows; the rows end at the first row
 * whose plug-in ID is 0. A product's audio manager selects its row by four-character plug-in ID
 * (`setPluginID`) and copies the channel counts into its `KT_PluginInfo`; `engage` finds the row
 * again by product name to learn whether the product has the Control A and B sources.
 *
 * Thread contract: the table is filled at library load (and by `KT_addPluginDefinition` on the
 * UI thread before any instance of that ID is made); afterwards it is only read, from any thread.
 */
#include <cstdint>

/** A four-character code as the plug-in formats store it: the first character is the top byte. */
constexpr uint32_t KT_fourCC(const char (&code)[5])
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16)
        | (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

struct KT_PluginDefinition {
    int32_t flags;
    uint32_t pluginID;
    int32_t kind;
    const char* name;
    uint32_t makerCode;
    const char* vendor;
    /** Input channels (2 would add a side-chain bus in the adapters). */
    int32_t numInputs;
    /** Output channels. */
    int32_t numChannels;
    int32_t numMidiInputs;
    int32_t editorWidth;
    int32_t editorHeight;
};

constexpr int32_t kMaxPluginDefinitions = 32;

/** The row of a plug-in ID among the first 32 rows (stopping at ID 0), or null. Any thread. */
const KT_PluginDefinition* getPlugDefFromID(uint32_t id);
/** The row whose name equals name exactly, or null. Any thread. */
const KT_PluginDefinition* findPluginDefinitionByName(const char* name);
/**
 * Appends a row behind the last one (a product or a test product that is not in the built-in
 * table). Refuses ID 0, an ID already present and a full table. UI thread, before instances of
 * that ID exist.
 */
bool KT_addPluginDefinition(const KT_PluginDefinition& row);
/** Row index of the table (0 .. 31), or null outside it. Any thread. */
const KT_PluginDefinition* KT_pluginDefinitionAt(int32_t index);

extern "C" {
/**
 * Exported: logs "getPlugName %d" and answers the product name of definition row index, or
 * null for an empty row or an index outside 0 .. 31. Any thread.
 */
__attribute__((visibility("default"))) const char* getPlugName(int32_t index);
}

/**
 * Description of the plug-in, owned by its audio manager (`getPluginInfo`); the format adapters
 * read it as the process description.
 */
struct KT_PluginInfo {
    /** The description's own format version (2.4.6, one byte per part), whatever it holds. */
    static constexpr int32_t kVersion = 0x00020406;
    constexpr int32_t getVersion() const { return kVersion; }

    char className[32] = "KT_Plugin";
    /** The product's folder name; "KT_PluginComponent" until the product sets its own name. */
    char componentName[64] = "KT_PluginComponent";
    char vendor[64] = "k-vz";
    char productName[64] = "KT_Plugin";
    /** Maker and sub-product, each at most 31 characters: with the product name they name the
     *  product's folders and its preset library files (the sub-product's "_Presets.presetsdb"). */
    char makerName[32] = "k-vz";
    char subProductName[32] = "";
    int32_t numInputs = 1;
    int32_t numMidiInputs = 1;
    int32_t numOutputs = 2;
    /** Latency in samples reported to the host. */
    int32_t latency = 16;
    /** The product has the Control A and B sources (its definition row has flags 0). */
    bool mHasControlAB = false;
    /** The instance's state came with a host project (set by the plug-in adapters). */
    bool mProjectState = false;
    /** The editor loads its skin editable and opens in edit mode (a skin designer's switch:
     *  off in the shipped plug-in; tools and tests set it). */
    bool mSkinEditing = false;
    /** Host parameter names carry their module's name ("module:long name"); AAX reads it. */
    bool mModulePrefix = false;
};

/** The name the format adapters know the plug-in description by. */
using KT_ProcessDescription = KT_PluginInfo;
