#pragma once
/**
 * `KT_PresetReader`: one run of `KT_ParaMan::readSetting` with its per-read state. Not part of
 * the manager's interface; the manager's reader files share it.
 *
 * A read goes: begin (reading flag, nesting level, running ramps stopped, message 81 with 0),
 * meta header, product pre-scan, binary section, the lines one by one, the defaults of the
 * parameters the text did not name, then the end (scripts, adapter, message 81 with the text's
 * revision, the manager's state restored). The end runs on every path, also when a module or
 * the reader itself fails half way; then the parameters not yet read keep their values.
 * `readSetting` gives the whole read one log budget (`KT_LogBudgetScope`), so that no text can
 * use up the process's log.
 *
 * Every look at the text is bounded by the text's length (or its first zero byte); the binary
 * data is the reader's own copy, so that chunks converted from the other byte order never touch
 * the caller's text.
 *
 * Thread contract: the thread that loads the state, inside the audio manager's instance lock.
 */
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "KantilFrame/Parameters/KT_ParaManTables.h"

#include <cstdint>
#include <string>
#include <vector>

class PresetAdapter;

/**
 * Whether the data parameter is the render's own running state rather than a part of the patch:
 * the manager's "Slice" shows the low bytes of the render's sub-block counter. A save carries its
 * default (zeros) in its place, so two saves of an unchanged patch are the same bytes and a save
 * never reads what the render writes meanwhile; a read leaves the counter alone.
 */
inline bool KT_isLiveRenderData(KT_ParaMan& manager, const ParameterInfo& info)
{
    return info.moduleID == manager.getID()
        && info.moduleParamIndex == manager.getGlobalParameterLocalIndex(kPM_Slice);
}

class KT_PresetReader {
public:
    KT_PresetReader(KT_ParaMan& manager, const char* text, int32_t length, int32_t mode);
    ~KT_PresetReader();
    KT_PresetReader(const KT_PresetReader&) = delete;
    KT_PresetReader& operator=(const KT_PresetReader&) = delete;

    /** The whole read; never throws. */
    void run();
    /** True when the whole text was read without stopping early. */
    bool completed() const { return mCompleted; }
    /** Why the text was refused as damaged (naming the line); "" when it was not. */
    const std::string& problem() const { return mProblem; }
    /** False when the text was refused before the read changed anything. */
    bool began() const { return mBegun; }

private:
    enum class Defaults { Undecided, Apply, None };
    enum class HeaderKind { None, Legacy, Utf8 };

    /** One line of the text: key and value split at the first '='. */
    struct Line {
        char text[256];
        int32_t length;
        /** Position of the first '=' (stored as a zero), -1 without. */
        int32_t separator;
    };

    // ---- phases (KT_ParaManReader.cpp) ----------------------------------------------------
    void begin();
    void end();
    void readMetaHeader();
    void takeMetaValues(const int32_t (&start)[6], const int32_t (&finish)[6]);
    void preScanProduct();
    void chooseAdapter(const char* product, bool honourDefaults);
    void findBinarySection();
    void decodeSection(int32_t markerAt, int32_t byteCount);
    void takeRawChunks();
    uint8_t* levelBuffer(int32_t size);
    void applyDefaults();
    void resetParameter(int32_t index);
    void setPending(bool on);

    // ---- lines (KT_ParaManReaderLines.cpp) --------------------------------------------------
    void readLines();
    void readLine(Line& line);
    void skipScriptBlock();
    void handleLine(const char* key, char* value);
    char at(int32_t position) const;

    // ---- source maps (KT_ParaManReaderSources.cpp) ------------------------------------------
    void readSourceName(const char* value);
    void readListedSourceName(const char* value);

    // ---- module sections and values (KT_ParaManReaderValues.cpp) ----------------------------
    void readLock(char* value);
    void enterModule(const char* value);
    bool enterSelectedModule(const char* name);
    void readParameterLine(const char* key, char* value);
    void setParameter(int32_t index, char* value);
    bool discreteValue(int32_t index, const ParameterInfo& info, char* value, float& result);
    bool targetValue(char* value, float& result);
    void setComplex(int32_t index, const ParameterInfo& info, const char* value);
    void readOptionLine(const char* key, const char* value);
    float sampleRate() const;

    KT_ParaMan& pm;
    const char* mText;
    /** Bytes the caller handed over, and the text's length within them (to the first zero). */
    int32_t mLength;
    int32_t mTextLength;
    const int32_t mMode;
    const int32_t mExclusionMask;

    // ---- state saved at the start and restored at the end -------------------------------------
    bool mBegun = false;
    bool mEnded = false;
    bool mCompleted = false;
    uint8_t mSavedReading = 0;
    int32_t mSavedCurrentModule = -1;
    int32_t mSavedReadPosition = 0;
    /** The level's chunk buffer index, -1 beyond the nesting limit (own buffer then). */
    int32_t mLevel = 0;

    // ---- the text ----------------------------------------------------------------------------
    HeaderKind mHeaderKind = HeaderKind::None;
    bool mMetaPresent[6] {};
    int32_t mBodyStart = 0;
    int32_t mBodyEnd = 0;
    int32_t mPosition = 0;
    int32_t mLineNumber = 1;
    bool mTextEnded = false;
    bool mStopLines = false;

    // ---- per-read results ---------------------------------------------------------------------
    Defaults mDefaults = Defaults::Undecided;
    bool mPendingSet = false;
    PresetAdapter* mAdapter = nullptr;
    /** The adapter translates the lines of the current module section. */
    bool mAdapterHandlesModule = false;
    int32_t mPresetVersion = 0;
    int32_t mRevision = 1;
    int32_t mParameterCursor = 0;
    std::vector<int32_t> mSourceMap;
    bool mHasSourceMap = false;
    int32_t mSourceMapFill = 0;
    std::vector<int32_t> mListedMap;
    bool mHasListedMap = false;
    int32_t mListedMapFill = 0;
    std::vector<int32_t> mModulesEntered;
    bool mScriptsRan = false;
    std::string mProblem;

    // ---- binary data (the reader's own copy) ------------------------------------------------
    uint8_t* mBinary = nullptr;
    int32_t mBinaryLength = 0;
    /** Byte count of the decoded section whose guard is checked at the end; -1 none. */
    int32_t mGuardedCount = -1;
    std::vector<uint8_t> mOwnBuffer;
};
