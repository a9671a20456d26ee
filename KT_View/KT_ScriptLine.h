#pragma once
/**
 * The line tokenizer of the editor's layout scripts, also used to read the `V_PROPERTY` lines of
 * the preferences files.
 *
 * A line ends at LF, CR or NUL. Blank, TAB and '=' separate tokens; single quotes group a value
 * that holds blanks (inside quotes TAB and '=' become blanks); "//" comments to the line end and
 * (slash-star to star-slash) are skipped. A typical line:
 *
 *   CONTROL type='Knob' name='Cutoff' bounds='12.00 12.00 28.00 28.00' parent='MainPane'
 *
 * Token 0 is the keyword; every attribute is a name token followed by its value token.
 * Attributes are asked for by index into a fixed table of {name, value type}.
 *
 * Thread contract: any thread; each caller uses its own line record.
 */
#include <cstdint>

/** Value types of script attributes. */
enum KT_ScriptValueType : int32_t {
    KT_SCRIPT_DECIMAL = 0,
    KT_SCRIPT_UNSIGNED = 1,
    KT_SCRIPT_FLOAT = 2,
    KT_SCRIPT_TEXT = 3,
    KT_SCRIPT_HEX = 4,
};

struct KT_ScriptAttribute {
    char name[36];
    int32_t valueType;
};

/** The 46 attributes, by index ("type", "name", "bounds", ... "value"). */
extern const KT_ScriptAttribute kScriptAttributes[46];

/** Attribute numbers that readers outside the view use. */
enum : int32_t {
    KT_SCRIPT_ATTR_VPROPERTY_NAME = 16,
    KT_SCRIPT_ATTR_VPROPERTY_ID = 17,
    KT_SCRIPT_ATTR_VPROPERTY_VALUE = 18,
};

/** One parsed line; cleared before each line. */
struct KT_ScriptLine {
    static constexpr int32_t kTextBytes = 1024;
    static constexpr int32_t kMaxTokens = 32;
    static constexpr int32_t kMaxNumbers = 16;

    char text[kTextBytes];
    char numberScratch[128];
    float floats[kMaxNumbers];
    int32_t integers[kMaxNumbers];
    uint32_t hexValues[kMaxNumbers];
    /** Separators seen, that is the index of the last token. */
    int32_t tokenCount;
    char* tokens[kMaxTokens];

    KT_ScriptLine() { clear(); }
    // The token pointers point into `text`: a copy would point into the original.
    KT_ScriptLine(const KT_ScriptLine&) = delete;
    KT_ScriptLine& operator=(const KT_ScriptLine&) = delete;

    void clear();
    /** Token i, or null beyond the tokens of the line. */
    const char* token(int32_t i) const;
};

/**
 * Reads one line from `position` (in and out) of a text of `length` bytes into the record (which
 * it clears first); the position ends behind the line's end character.
 */
void readScriptLine(int32_t& position, const char* text, int32_t length, KT_ScriptLine& line);

/**
 * The value token that follows the attribute's name among the line's tokens, or null (count 0).
 * Numeric attributes also fill the record's number array of their type; count is the number of
 * numbers parsed (1 for a text value).
 */
const char* getScriptAttribute(KT_ScriptLine& line, int32_t attribute, int32_t* count);
