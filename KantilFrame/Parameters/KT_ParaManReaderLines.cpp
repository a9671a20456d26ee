// The preset text reader's lines: the tokenizer and the keys of the file header, handed to the
// source maps (KT_ParaManReaderSources.cpp) and to the module sections and parameter values
// (KT_ParaManReaderValues.cpp).

#include "KantilFrame/Parameters/KT_PresetReader.h"

#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_Instance.h"
#include "KantilFrame/Parameters/KT_ParaManDetail.h"
#include "KantilFrame/Parameters/KT_PresetText.h"

#include <cstring>

using namespace KT_ParaManDetail;
using namespace KT_PresetText;

char KT_PresetReader::at(int32_t position) const
{
    return position >= 0 && position < mBodyEnd ? mText[position] : 0;
}

// ---- tokenizer ----------------------------------------------------------------------------------

void KT_PresetReader::readLines()
{
    Line line {};
    while (!mTextEnded && !mStopLines && mPosition < mBodyEnd) {
        readLine(line);
        pm.mReadPosition = mPosition - mBodyStart;
        if (line.separator < 0)
            continue;
        char* value = line.text + line.separator + 1;
        if (*value == 0)
            continue;
        handleLine(line.text, value);
    }
}

void KT_PresetReader::readLine(Line& line)
{
    line.length = 0;
    line.separator = -1;
    bool quoted = false;
    while (true) {
        if (mPosition >= mBodyEnd) {
            mTextEnded = true;
            break;
        }
        const char c = mText[mPosition];
        if (line.length >= kMaxLineCharacters) {
            // The character past the limit counts as the line's end.
            ++mPosition;
            if (c == '\n')
                ++mLineNumber;
            break;
        }
        if (c == 0) {
            mTextEnded = true;
            break;
        }
        if (c == '\n' || c == '\r') {
            ++mPosition;
            if (c == '\n')
                ++mLineNumber;
            break;
        }
        if (c == '$') {
            // "$$" and two characters that are not '$': the marker of the binary section.
            if (at(mPosition + 1) == '$' && at(mPosition + 2) != '$' && at(mPosition + 3) != '$') {
                mTextEnded = true;
                break;
            }
            ++mPosition;
            continue;
        }
        if (c == '\'') {
            quoted = !quoted;
            line.text[line.length++] = c;
            ++mPosition;
            continue;
        }
        if (c == '/' && at(mPosition + 1) == '/') {
            while (mPosition < mBodyEnd && mText[mPosition] != '\n' && mText[mPosition] != '\r')
                ++mPosition;
            continue;
        }
        if (c == '/' && at(mPosition + 1) == '*') {
            mPosition += 2;
            while (mPosition < mBodyEnd && !(mText[mPosition] == '*' && at(mPosition + 1) == '/')) {
                if (mText[mPosition] == '\n')
                    ++mLineNumber;
                ++mPosition;
            }
            if (mPosition >= mBodyEnd) {
                mTextEnded = true;
                break;
            }
            mPosition += 2;
            continue;
        }
        if (c == '<') {
            if (at(mPosition + 1) == '?')
                skipScriptBlock();
            else
                ++mPosition;
            continue;
        }
        ++mPosition;
        if (c == '=' && line.separator < 0) {
            line.separator = line.length;
            line.text[line.length++] = 0;
            continue;
        }
        if (!quoted && (c == ' ' || c == '\t'))
            continue;
        line.text[line.length++] = c;
    }
    line.text[line.length] = 0;
}

void KT_PresetReader::skipScriptBlock()
{
    KT_STD::debugPrint("start Compile in line %d\n", int(mLineNumber));
    const int32_t start = mPosition + 2;
    const int32_t available = mBodyEnd - start;
    if (pm.mScriptRunner != nullptr) {
        int32_t lineReached = mLineNumber;
        int32_t consumed
            = pm.mScriptRunner->runBlock(pm, mText + start, available, mLineNumber, &lineReached);
        mScriptsRan = true;
        if (consumed < 0)
            consumed = 0;
        if (consumed > available)
            consumed = available;
        mPosition = start + consumed;
        mLineNumber = lineReached;
        return;
    }
    // No script machine is installed: the block is passed over whole.
    const int32_t firstLine = mLineNumber;
    int32_t p = start;
    while (p < mBodyEnd && !(mText[p] == '?' && at(p + 1) == '>')) {
        if (mText[p] == '\n')
            ++mLineNumber;
        ++p;
    }
    mPosition = p < mBodyEnd ? p + 2 : mBodyEnd;
    KT_STD::debugPrint("script block of lines %d to %d skipped", int(firstLine), int(mLineNumber));
}

// ---- keys ---------------------------------------------------------------------------------------

void KT_PresetReader::handleLine(const char* key, char* value)
{
    KT_Instance* am = pm.mAudioMan;
    if (std::strcmp(key, "#KT") == 0) {
        KT_STD::debugPrint("Preset from '%s'", value);
        if (pm.mSelectedModule == 0)
            chooseAdapter(value, false);
    } else if (std::strcmp(key, "#nm") == 0 || std::strcmp(key, "#nv") == 0) {
        const bool full = key[2] == 'm';
        int32_t count = 0;
        KT_STD::parseInt(value, &count);
        if (count <= 0)
            return;
        if (count > kMaxSourceMap) {
            KT_STD::debugPrint(
                "ALERT! %s=%d: only %d sources are read", key, int(count), int(kMaxSourceMap));
            count = kMaxSourceMap;
        }
        (full ? mSourceMap : mListedMap).assign(size_t(count), 0);
        (full ? mHasSourceMap : mHasListedMap) = true;
        (full ? mSourceMapFill : mListedMapFill) = 0;
        if (full && count == 13 && mAdapter == nullptr && am != nullptr
            && std::strcmp(am->getProductName(), "OndrixVA") == 0) {
            KT_STD::debugPrint("importing Kremny preset into OndrixVA\n");
            if (PresetAdapter* adapter = am->findClient("Kremny")) {
                KT_STD::debugPrint("FOUND IT");
                mAdapter = adapter;
                adapter->begin();
                if (!adapter->hasDefaults()) {
                    KT_STD::debugPrint("no defaults");
                    if (mDefaults == Defaults::Apply)
                        setPending(false);
                    mDefaults = Defaults::None;
                }
            }
        }
    } else if (std::strcmp(key, "#ms") == 0) {
        readSourceName(value);
    } else if (std::strcmp(key, "#mv") == 0) {
        readListedSourceName(value);
    } else if (std::strcmp(key, "#defaults") == 0) {
        if (std::strcmp(value, "no") == 0) {
            if (mDefaults == Defaults::Apply)
                setPending(false);
            mDefaults = Defaults::None;
        } else if (std::strcmp(value, "yes") == 0) {
            if (mDefaults != Defaults::Apply)
                setPending(true);
            mDefaults = Defaults::Apply;
        }
    } else if (std::strcmp(key, "#Vers") == 0) {
        int32_t version = 0;
        KT_STD::parseHex(value, &version);
        if (version != 0)
            mPresetVersion = version;
        if (mAdapter != nullptr)
            mAdapter->versionSeen(version);
    } else if (std::strcmp(key, "#patchname") == 0) {
        if (std::strcmp(value, "no") == 0)
            pm.mPatchNamed = 0;
        else if (std::strcmp(value, "yes") == 0)
            pm.mPatchNamed = 1;
    } else if (std::strcmp(key, "#lock") == 0) {
        if (mMode == 1)
            readLock(value);
    } else if (std::strcmp(key, "#cm") == 0) {
        enterModule(value);
    } else {
        readParameterLine(key, value);
    }
}
