// The preset text reader's source maps: the modulation-source names a preset lists ("#ms",
// "#mv") matched to the instance's sources, with the names older presets used.

#include "KantilFrame/Parameters/KT_PresetReader.h"

#include "KantilFrame/Base/KT_STD.h"

#include <cstring>
#include <string>

namespace {

/** Source names of older presets: either name of a pair is read as the other. */
constexpr const char* kSourceAliases[][2] = {
    { "ArpModulator", "ArpMod" },
    { "Pressure", "ATouch" },
    { "KeyFollow", "KeyFol" },
    { "Voice", "StackVoice" },
    { "ADSR1", "Env1" },
    { "ADSR2", "Env2" },
    { "ADSR3", "Env3" },
    { "ADSR4", "Env4" },
    { "BreathCtrl", "Control A" },
    { "Expression", "Control B" },
    { "Breath", "CtrlA" },
    { "Xpress", "CtrlB" },
};
/** The envelope pairs, the only aliases of the reduced source list. */
constexpr int32_t kFirstEnvelopeAlias = 4;
constexpr int32_t kLastEnvelopeAlias = 7;

std::string withoutBlanks(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c != ' ')
            out += c;
    }
    return out;
}

void applyAliases(std::string& name, int32_t first, int32_t last)
{
    for (int32_t a = first; a <= last; ++a) {
        if (name == kSourceAliases[a][0])
            name = kSourceAliases[a][1];
        else if (name == kSourceAliases[a][1])
            name = kSourceAliases[a][0];
    }
}

/** Index of the source whose name equals name as it is or without its blanks; -1 when none. */
int32_t findSource(const KT_ModSourceName* names, int32_t count, const std::string& name)
{
    for (int32_t s = 0; s < count && names != nullptr; ++s) {
        const std::string own(names[s].name, strnlen(names[s].name, sizeof(names[s].name)));
        if (own == name || withoutBlanks(own) == name)
            return s;
    }
    return -1;
}

} // namespace

// ---- source maps --------------------------------------------------------------------------------

void KT_PresetReader::readSourceName(const char* value)
{
    if (!mHasSourceMap || mSourceMapFill >= int32_t(mSourceMap.size()))
        return;
    int32_t& entry = mSourceMap[size_t(mSourceMapFill++)];
    entry = 0;
    const KT_ModSourceName* names = pm.mModSourceNames;
    const int32_t count = pm.mNumModSources;
    for (int32_t s = 0; s < count && names != nullptr; ++s) {
        if (std::strncmp(names[s].name, value, sizeof(names[s].name)) == 0
            && std::strlen(value) < sizeof(names[s].name)) {
            entry = s;
            return;
        }
    }
    // The tokenizer drops blanks, so "Env 1" arrives as "Env1": names are compared without
    // their blanks before the aliases of older presets may turn "Env1" into "ADSR1".
    std::string name = withoutBlanks(value);
    int32_t found = findSource(names, count, name);
    if (found < 0) {
        applyAliases(name, 0, int32_t(std::size(kSourceAliases)) - 1);
        found = findSource(names, count, name);
    }
    if (found < 0 && name == "KeyFollow2")
        found = findSource(names, count, "KeyFollow");
    if (found < 0) {
        KT_STD::debugPrint("Can't find '%s'", value);
        return;
    }
    entry = found;
}

void KT_PresetReader::readListedSourceName(const char* value)
{
    // Each "#mv" line takes one position of the map; a name the instance lacks maps to 0.
    if (!mHasListedMap || mListedMapFill >= int32_t(mListedMap.size()))
        return;
    int32_t& entry = mListedMap[size_t(mListedMapFill++)];
    entry = 0;
    const KT_ModSourceName* names = pm.mListedModSourceNames;
    const int32_t count = pm.mNumListedModSources;
    int32_t found = findSource(names, count, value);
    std::string name = withoutBlanks(value);
    if (found < 0)
        found = findSource(names, count, name);
    if (found < 0) {
        applyAliases(name, kFirstEnvelopeAlias, kLastEnvelopeAlias);
        found = findSource(names, count, name);
    }
    if (found < 0) {
        KT_STD::debugPrint("Can't find '%s'", value);
        return;
    }
    entry = found;
}
