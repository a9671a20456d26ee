#pragma once
/**
 * What a skin-script writer may put between single quotes. Values are never escaped, and the
 * line tokenizer (KT_View/KT_ScriptLine) bends some characters even inside quotes: a single quote
 * ends the value, '=' and a tab become blanks, "//" and slash-star start comments, a line end ends
 * the line. Names and texts holding those are refused where they are set, so that no writer ever
 * writes them; the reader never produces them, so refusing them changes nothing it reads.
 *
 * Thread contract: any thread (pure functions).
 */
#include "KantilFrame/Base/KT_STD.h"

/** True when `text` holds nothing the tokenizer bends inside quotes (an empty text reads back
 *  only as the last value of its line). */
inline bool KT_isScriptSafeText(const char* text)
{
    if (text == nullptr)
        return false;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '\'' || *c == '=' || *c == '\t' || *c == '\n' || *c == '\r')
            return false;
        if (*c == '/' && (c[1] == '/' || c[1] == '*'))
            return false;
    }
    return true;
}

/** A name of a skin object: not empty (an empty quoted value shifts the tokens after it) and
 *  safe as above. */
inline bool KT_isScriptSafeName(const char* name)
{
    return name != nullptr && name[0] != '\0' && KT_isScriptSafeText(name);
}

/** `KT_isScriptSafeName`, with the refusal logged for `owner` (the class whose name it is). */
inline bool KT_acceptScriptName(const char* name, const char* owner)
{
    if (KT_isScriptSafeName(name))
        return true;
    KT_STD::debugPrint("%s::setName: '%s' refused, a skin line could not hold it", owner,
        name != nullptr ? name : "(null)");
    return false;
}
