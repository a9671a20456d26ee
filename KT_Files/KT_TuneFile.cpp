// The ".tun" tuning table.
#include "KT_Files/KT_TuneFile.h"

#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"

#include <climits>
#include <cmath>
#include <cstring>

#define KT_TUNEFILE_ASSERT(cond, text) KT_ASSERT_AT(cond, "KT_Files/KT_TuneFile", __LINE__, text)

namespace {

const char* skipBlanks(const char* text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    return text;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool startsWithNoCase(const char* text, const char* prefix)
{
    for (; *prefix; ++text, ++prefix)
        if (lowerAscii(*text) != *prefix)
            return false; // also at the text's end, whose 0 matches no prefix character
    return true;
}

/** One more complaint of this parse: true while it may still be logged. */
bool admit(int& budget)
{
    const bool log = budget > 0;
    if (budget > INT_MIN + 1)
        --budget;
    return log;
}

enum class KeyScan { None, Found };

/**
 * The key number of a note line (text at "note"): like the format "note %d", the character after
 * "note" is passed over, then blanks, an optional '-' and digits. Magnitudes saturate at
 * 1000000, so a long digit run reads as out of range instead of wrapping into 0..127.
 */
KeyScan scanKey(const char* line, int32_t& key)
{
    const char* p = line + 4;
    if (*p == 0)
        return KeyScan::None;
    p = skipBlanks(p + 1);
    const bool negative = *p == '-';
    if (negative)
        ++p;
    if (!isDigit(*p))
        return KeyScan::None;
    int32_t magnitude = 0;
    for (; isDigit(*p); ++p)
        magnitude = magnitude >= 100000 ? 1000000 : magnitude * 10 + (*p - '0');
    key = negative ? -magnitude : magnitude;
    return KeyScan::Found;
}

/** Scans the value after the line's first '=' ("%f"); returns the number of values found. */
int scanValue(const char* line, float& value)
{
    const char* equals = std::strchr(line, '=');
    if (!equals)
        return 0;
    const char* p = skipBlanks(equals + 1);
    float scanned = 0.0f;
    const int read = KT_STD::parseFloat(p, &scanned);
    bool hasDigit = false;
    for (int i = 0; i < read; ++i)
        hasDigit = hasDigit || isDigit(p[i]);
    if (!hasDigit)
        return 0; // a lone '-', '.' or ',' is no number
    value = scanned;
    return 1;
}

} // namespace

KT_TuneFile::KT_TuneFile()
{
    for (int32_t k = 0; k < kNoteCount; ++k)
        mNotes[k] = float(k);
}

KT_TuneFile::KT_TuneFile(const char* inSuffix, const char* inContent)
    : KT_TuneFile()
{
    parse(inSuffix, inContent);
}

bool KT_TuneFile::isSuffixSupported(const char* inSuffix)
{
    KT_TUNEFILE_ASSERT(KT_STD::Strlen(inSuffix) < 16, "KT_STD::Strlen(inSuffix) < 16");
    if (!inSuffix)
        return false;
    char lowered[16];
    KT_STD::toLower(lowered, inSuffix[0] == '.' ? inSuffix + 1 : inSuffix);
    return std::strcmp(lowered, "tun") == 0;
}

void KT_TuneFile::parse(const char* inSuffix, const char* inContent)
{
    KT_TUNEFILE_ASSERT(inContent != nullptr, "inContent != nullptr");
    KT_TUNEFILE_ASSERT(inSuffix != nullptr, "inSuffix != nullptr");
    KT_TUNEFILE_ASSERT(isSuffixSupported(inSuffix), "isSuffixSupported(inSuffix)");

    int budget = kMaxLoggedProblems;
    // Both searches start at the text's beginning, so the exact section always comes last.
    static constexpr char kTuning[] = "[Tuning]";
    static constexpr char kExactTuning[] = "[Exact Tuning]";
    mSectionsFound = 0;
    if (const char* section = std::strstr(inContent, kTuning)) {
        ++mSectionsFound;
        parseSection(section + sizeof(kTuning) - 1, budget);
    }
    if (const char* section = std::strstr(inContent, kExactTuning)) {
        ++mSectionsFound;
        parseSection(section + sizeof(kExactTuning) - 1, budget);
    }
    if (mSectionsFound == 0)
        KT_STD::debugPrint("ERROR: tuning file has no [Tuning] or [Exact Tuning] section, ignored");
    if (budget < 0)
        KT_STD::debugPrint("tuning file: %d further problems not logged", -budget);
}

void KT_TuneFile::parseSection(const char* inContent)
{
    int budget = kMaxLoggedProblems;
    parseSection(inContent, budget);
    if (budget < 0)
        KT_STD::debugPrint("tuning file: %d further problems not logged", -budget);
}

void KT_TuneFile::parseSection(const char* inContent, int& ioLogBudget)
{
    KT_TUNEFILE_ASSERT(inContent != nullptr, "inContent != nullptr");
    KT_TextReader reader;
    reader.text = inContent;
    char buffer[kLineCapacity + 1];
    while (reader.readLine(buffer, kLineCapacity) > 0) {
        const char* line = skipBlanks(buffer);
        if (*line == ';')
            continue;
        if (*line == '[')
            break;
        int32_t key = -1;
        if (!startsWithNoCase(line, "note") || scanKey(line, key) == KeyScan::None)
            continue; // a line of another key
        if (key < 0 || key >= kNoteCount) {
            if (admit(ioLogBudget))
                KT_STD::debugPrint("tuning file: note %d is outside 0..127, line ignored", key);
            continue;
        }
        float cents = 0.0f;
        const int found = scanValue(line, cents);
        if (found != 1) {
            if (admit(ioLogBudget))
                KT_STD::debugPrint("bad line! found vars: %d", found);
            continue;
        }
        if (!std::isfinite(cents) || std::fabs(cents) > kMaxCents) {
            if (admit(ioLogBudget))
                KT_STD::debugPrint(
                    "tuning file: value of note %d refused (not finite or beyond 100000 cents)",
                    key);
            continue;
        }
        mNotes[key] = cents * 0.01f; // single precision, as the table's values are defined
    }
}

float KT_TuneFile::getNote(int32_t inNote) const
{
    KT_TUNEFILE_ASSERT(inNote >= 0 && inNote < 128, "inNote >= 0 && inNote < 128");
    return mNotes[inNote] < kMaxNote ? mNotes[inNote] : kMaxNote;
}
