#pragma once
/**
 * `NKS_PresetConverter`: turns the text of one preset into the sound information of an NKS file.
 *
 * The preset's meta header gives author, description, usage, categories, features and
 * character; the categories and features become NKS types and modes through an `NKS_Mapping`,
 * and only what the NKS vocabularies of the tag description's kind allow is kept (a preset with
 * no type left is "Synth Misc"). The fixed facts of the sound (name, vendor, device type, bank
 * chain) come from the export as an `NKS_PresetInfo`.
 *
 * The preset text is outside input: every look-up is bounded by the text, missing keys give
 * empty values, and nothing here throws on a text.
 *
 * Thread contract: no state of its own; the thread that saves presets (UI thread).
 */
#include "KT_Files/NKS/NKS_Mapping.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class NKS_Data;

/** The fixed facts of one sound that the export hands to the conversion. */
struct NKS_PresetInfo {
    std::string name;
    std::string vendor;
    /** "INST" or "FX". */
    std::string deviceType;
    /** 1 to 3 entries, the first not empty. */
    std::vector<std::string> bankChain;
};

namespace NKS_PresetConverter {

/**
 * Fills `data` from the preset text (`length` bytes; a zero byte within them ends the text) and
 * the info, mapping the tags through `mapping` (null: no mapping) and the names and NKS kind of
 * `tags` (null: no names, the instrument kind). False, the record untouched, for a null record or
 * an incomplete info; else true, with the text as the record's plug-in state.
 */
bool convert(NKS_Data* data, const NKS_PresetInfo& info, const NKS_Mapping* mapping,
    const char* text, size_t length, const KT_Tags::Description* tags);

/**
 * The value of one meta-header key ("Usage:") as the preset reader and the browser read it
 * (`KT_PresetText::walkMetaHeader` from the first "@Meta", else "@meta"): the key outside quoted
 * values, before the header's end, then the single-quoted value with its backslashes kept; an
 * unknown key, an unquoted or an unterminated value is empty.
 */
std::string getMetaValue(std::string_view key, std::string_view text);
/** "Cat:Sub, Cat2" as pairs; a backslash keeps a comma or colon from splitting. */
std::vector<NKS_TypePair> parseCategories(std::string_view text);
/** A comma list ("Mono, Soft"): items trimmed, empty ones dropped. */
std::vector<std::string> splitList(std::string_view text);
/** "\r" (backslash, r) becomes a line feed; other escapes lose their backslash, but for \t, \n. */
void unescapeText(std::string& text);
/** A lone carriage return becomes a line feed; CR LF and LF CR pairs stay. */
void normalizeLineBreaks(std::string& text);

} // namespace NKS_PresetConverter
