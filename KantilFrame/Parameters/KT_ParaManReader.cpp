// The preset text reader: `readSetting` runs one `KT_PresetReader`. This file holds the phases
// around the lines: the start and the end of a read, the meta header, the product pre-scan, the
// binary section and its chunks, and the defaults of the parameters the text does not name.

#include "KantilFrame/Parameters/KT_PresetReader.h"

#include "KT_Files/KT_BinaryStateCodec.h"
#include "KantilFrame/Base/KT_LogBudget.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_Instance.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "KantilFrame/Parameters/KT_ParaManDetail.h"
#include "KantilFrame/Parameters/KT_PresetText.h"

#include <atomic>
#include <cstring>
#include <exception>
#include <limits>
#include <vector>

using namespace KT_ParaManDetail;
using namespace KT_PresetText;

namespace {

/** Limits of author, description and usage when a text is fitted. */
constexpr int32_t kMetaLimits[3] = { 128, 512, 512 };
constexpr int32_t kEncodingUtf8 = 0;
constexpr int32_t kEncodingWindows1252 = 2;
/** The revision message 81 carries when a text names none. */
constexpr int32_t kDefaultRevision = 7114;
constexpr int32_t kNotReset = KT_PF_Hidden | KT_PF_NoKeyStep | KT_PF_Locked | KT_PF_Instance;

/** First position of needle in text[from, to), or -1. */
int32_t findIn(const char* text, int32_t from, int32_t to, const char* needle)
{
    const int32_t length = int32_t(std::strlen(needle));
    for (int32_t p = from; p + length <= to; ++p) {
        if (std::memcmp(text + p, needle, size_t(length)) == 0)
            return p;
    }
    return -1;
}

int32_t roundUp4(int32_t value)
{
    return (value + 3) & ~3;
}

void setFlagBits(ParameterInfo& info, int32_t bits, bool on)
{
    std::atomic_ref<int32_t> flags(info.flags);
    if (on)
        flags.fetch_or(bits, std::memory_order_relaxed);
    else
        flags.fetch_and(~bits, std::memory_order_relaxed);
}

uint32_t swapWord(uint32_t word)
{
    return __builtin_bswap32(word);
}

void swapWordsInPlace(uint8_t* at, int32_t words)
{
    for (int32_t w = 0; w < words; ++w) {
        uint32_t word;
        std::memcpy(&word, at + 4 * w, 4);
        word = swapWord(word);
        std::memcpy(at + 4 * w, &word, 4);
    }
}

} // namespace

// ---- the manager's entry points -----------------------------------------------------------------

void KT_ParaMan::readSetting(const char* text, int32_t length, int32_t mode)
{
    if (mInfos == nullptr || mHeader == nullptr) {
        KT_STD::debugPrint("ALERT! KT_ParaMan::readSetting before the parameter table is built");
        return;
    }
    if (text == nullptr) {
        KT_STD::debugPrint("ALERT! KT_ParaMan::readSetting without a text");
        return;
    }
    // Whatever the text makes the reader, its scripts and the modules log counts to one budget.
    KT_LogBudgetScope logBudget(KT_LogBudget::kCallsPerPresetRead, "Preset read");
    KT_PresetReader reader(*this, text, length, mode);
    reader.run();
    mLastReadCompleted = reader.completed();
    mLastReadProblem = reader.problem();
    mLastReadBegan = reader.began();
}

void KT_ParaMan::readModulePreset(int32_t moduleID, const char* text)
{
    if (text == nullptr)
        return;
    const int32_t selected = mSelectedModule;
    mSelectedModule = moduleID;
    const size_t length = std::strlen(text);
    readSetting(text,
        length < size_t(std::numeric_limits<int32_t>::max()) ? int32_t(length)
                                                             : std::numeric_limits<int32_t>::max(),
        2);
    mSelectedModule = selected;
}

uint8_t* KT_ParaMan::findBinaryChunk(
    uint8_t* data, int32_t length, int32_t index, int32_t* sizeOut, bool keepBytes)
{
    if (sizeOut != nullptr)
        *sizeOut = 0;
    if (data == nullptr) {
        KT_STD::debugPrint("Binary Chunks are NULL!\n");
        return nullptr;
    }
    if (index < 0)
        return nullptr;
    // Every chunk takes at least its header, so the walk ends within length / 16 steps.
    int32_t position = 0;
    for (int32_t k = 0; k <= index; ++k) {
        uint8_t* chunk = data + position;
        bool valid = position <= length - kChunkHeaderBytes;
        const bool swapped = valid && std::memcmp(chunk, kSwappedChunkTag, 4) == 0;
        valid = valid && (swapped || std::memcmp(chunk, kChunkTag, 4) == 0);
        uint32_t word = 0;
        if (valid)
            std::memcpy(&word, chunk + 4, 4);
        const int32_t size = int32_t(swapped ? swapWord(word) : word);
        valid = valid && size >= 0 && size <= length - position - kChunkHeaderBytes;
        if (!valid) {
            KT_STD::debugPrint("FOUND INVALID BINARY CHUNK #%d\n", int(k));
            return nullptr;
        }
        if (k == index) {
            // Only the chunk handed out is converted, with its own parameter's byte rule;
            // chunks walked over stay as they are until they are asked for themselves.
            if (swapped) {
                swapWordsInPlace(chunk, 4);
                if (!keepBytes)
                    swapWordsInPlace(chunk + kChunkHeaderBytes, size / 4);
            }
            if (sizeOut != nullptr)
                *sizeOut = size;
            return chunk + kChunkHeaderBytes;
        }
        position += kChunkHeaderBytes + size;
    }
    return nullptr;
}

// ---- one read -----------------------------------------------------------------------------------

KT_PresetReader::KT_PresetReader(
    KT_ParaMan& manager, const char* text, int32_t length, int32_t mode)
    : pm(manager)
    , mText(text)
    , mLength(length > 0 ? length : 0)
    , mTextLength(int32_t(strnlen(text, size_t(length > 0 ? length : 0))))
    , mMode(mode == 1 || mode == 2 ? mode : 0)
    , mExclusionMask(mode == 2 ? KT_PF_NoKeyStep : KT_PF_Hidden | KT_PF_NoKeyStep)
{
}

KT_PresetReader::~KT_PresetReader()
{
    try {
        end();
    } catch (...) {
        KT_STD::debugPrint("ALERT! KT_ParaMan::readSetting could not finish its end");
    }
}

void KT_PresetReader::run()
{
    // A damaged text is refused before anything of the patch changes.
    try {
        mProblem = findDamage(mText, size_t(mLength));
    } catch (...) {
        mProblem = "the text could not be checked";
    }
    if (!mProblem.empty()) {
        KT_STD::debugPrint("ERROR: preset text refused: %s", mProblem.c_str());
        // The script machine ends every read alike, also one refused before its first line.
        if (pm.mScriptRunner != nullptr) {
            try {
                pm.mScriptRunner->endRead(pm);
            } catch (...) {
                KT_STD::debugPrint("ALERT! KT_ParaMan::readSetting could not end its scripts");
            }
        }
        return;
    }
    try {
        begin();
        mBodyStart = 0;
        mBodyEnd = mTextLength;
        if (mMode != 2)
            readMetaHeader();
        if (mMode != 2 && pm.mSelectedModule == 0)
            preScanProduct();
        pm.mCurrentModule = -1;
        if (pm.mSelectedModule != 0 || mMode == 2)
            mDefaults = Defaults::None;
        pm.mPatchNamed = 1;
        pm.mReadPosition = 0;
        mPosition = mBodyStart;
        findBinarySection();
        readLines();
        if (mDefaults == Defaults::Apply)
            applyDefaults();
        mCompleted = true;
    } catch (const char* message) {
        KT_STD::debugPrint("ALERT! KT_ParaMan::readSetting stopped: %s", message);
    } catch (const std::exception& e) {
        KT_STD::debugPrint("ALERT! KT_ParaMan::readSetting stopped: %s", e.what());
    } catch (...) {
        KT_STD::debugPrint("ALERT! KT_ParaMan::readSetting stopped");
    }
    try {
        end();
    } catch (...) {
        KT_STD::debugPrint("ALERT! KT_ParaMan::readSetting could not finish its end");
    }
}

void KT_PresetReader::begin()
{
    mSavedReading = pm.mReading;
    store(pm.mReading, uint8_t(1));
    mSavedCurrentModule = pm.mCurrentModule;
    mSavedReadPosition = pm.mReadPosition;
    if (mMode != 2)
        store(pm.mOutdated, 0.f);
    pm.mReadLevel += 1;
    if (pm.mReadLevel > 7) {
        // The deepest level's buffer belongs to the read that holds it: a deeper read gets
        // its own, so that the outer read's chunks stay where they are.
        KT_STD::debugPrint("stateInfoLevel exceeds limit");
        mLevel = -1;
    } else if (pm.mReadLevel < 0) {
        KT_STD::debugPrint("stateInfoLevel negative");
        mLevel = 0;
    } else {
        mLevel = pm.mReadLevel;
    }
    if (mMode != 2) {
        std::memset(pm.mMidiAParam, 0, sizeof(pm.mMidiAParam));
        std::memset(pm.mMidiPParam, 0, sizeof(pm.mMidiPParam));
        // A value set just before the load may not have begun its ramp: the ramps land first,
        // so that a line is compared with what the parameter reports, and a parameter the load
        // leaves plays what it reports.
        pm.finishRamps();
    }
    // From here on the end runs whatever happens.
    mBegun = true;
    pm.sendMessage(0, KT_MSG_PresetRead, 0, nullptr);
}

void KT_PresetReader::end()
{
    if (mEnded)
        return;
    mEnded = true;
    if (!mBegun)
        return;
    auto guarded = [](const char* what, auto&& step) {
        try {
            step();
        } catch (const char* message) {
            KT_STD::debugPrint("ALERT! KT_ParaMan::readSetting %s: %s", what, message);
        } catch (...) {
            KT_STD::debugPrint("ALERT! KT_ParaMan::readSetting %s failed", what);
        }
    };
    if (!mCompleted)
        KT_STD::debugPrint("ALERT! KT_ParaMan::readSetting ended early in line %d; parameters "
                           "not yet read keep their values",
            int(mLineNumber));
    // The "not yet read" marks never outlive the read (the writer uses the same bit).
    if (mPendingSet)
        setPending(false);

    if (mScriptsRan && pm.mScriptRunner != nullptr)
        guarded("scripts", [&] { pm.mScriptRunner->endRead(pm); });
    const uint8_t wasLoading = load(pm.mLoading);
    if (mAdapter != nullptr) {
        store(pm.mLoading, uint8_t(1));
        guarded("adapter", [&] { mAdapter->finish(); });
        store(pm.mLoading, wasLoading);
    }
    store(pm.mLoading, uint8_t(1));
    const int32_t revision = mRevision == 1 ? kDefaultRevision : mRevision;
    guarded("revision message", [&] { pm.sendMessage(0, KT_MSG_PresetRead, revision, nullptr); });
    store(pm.mLoading, wasLoading);
    if (mMode != 2)
        store(pm.mHeader->queueCount, int32_t(-1));
    pm.mCurrentModule = mSavedCurrentModule;
    pm.mReadPosition = mSavedReadPosition;

    if (mGuardedCount >= 0 && mBinary != nullptr) {
        const char* guard = reinterpret_cast<const char*>(mBinary) + mGuardedCount + 2;
        if (std::memcmp(guard, kGuardText, sizeof(kGuardText)) != 0) {
            char found[sizeof(kGuardText)] {};
            std::memcpy(found, guard, sizeof(kGuardText) - 1);
            KT_STD::debugPrint("Deadbeef %d: '%s'", int(mGuardedCount), found);
        }
    }
    pm.mReadLevel -= 1;
    store(pm.mReading, mSavedReading);
}

// ---- meta header ------------------------------------------------------------------------------

void KT_PresetReader::readMetaHeader()
{
    int32_t header = findIn(mText, 0, mTextLength, "@Meta");
    if (header < 0)
        header = findIn(mText, 0, mTextLength, "@meta");
    if (header < 0)
        return;
    // The kind is that of the header itself, also behind a "#pgm=" line.
    if (header >= 2 && mText[header - 2] == '/' && mText[header - 1] == '*')
        mHeaderKind = mText[header + 1] == 'M' ? HeaderKind::Utf8 : HeaderKind::Legacy;

    // Keys count only outside quoted values and the header ends at the first "*/" outside
    // them, so that no value can end it.
    int32_t start[6] {};
    int32_t finish[6] {};
    bool anyValue = false;
    const size_t closer = walkMetaHeader(mText, size_t(header) + 5, size_t(mTextLength),
        [&](int key, size_t valueStart, size_t valueLength) {
            start[key] = int32_t(valueStart);
            finish[key] = int32_t(valueStart + valueLength);
            mMetaPresent[key] = true;
            anyValue = true;
        });
    const int32_t headerEnd = closer < size_t(mTextLength) ? int32_t(closer) : -1;
    if (anyValue)
        mBodyStart = headerEnd >= 0 ? headerEnd + 2 : mTextLength;
    if (pm.mSelectedModule == 0)
        takeMetaValues(start, finish);
}

void KT_PresetReader::takeMetaValues(const int32_t (&start)[6], const int32_t (&finish)[6])
{
    int32_t sizes[6] {};
    // A line end written into a value as it is, not escaped, is stored as the pair an escaped
    // one reads back as (room for one more byte each), or the value would not save and read
    // back to itself.
    for (int32_t k = 0; k < 6; ++k) {
        const int32_t length = finish[k] - start[k];
        sizes[k] = mMetaPresent[k]
            ? length + 1 + int32_t(countLineEnds(mText + start[k], size_t(length)))
            : 0;
    }
    pm.setMetaCapacities(sizes[0], sizes[1], sizes[2], sizes[3], sizes[4], sizes[5]);
    for (int32_t k = 0; k < 6; ++k) {
        if (!mMetaPresent[k])
            continue;
        char* buffer = pm.mMetaTexts[k];
        std::memset(buffer, 0, size_t(pm.mMetaCapacities[k]));
        std::memcpy(buffer, mText + start[k], size_t(finish[k] - start[k]));
        unescapeMetaText(buffer);
        pairLineEnds(buffer, size_t(pm.mMetaCapacities[k]));
        if (k < 3 && mHeaderKind != HeaderKind::Utf8)
            KT_ParaMan::fitMetaText(buffer, kMetaLimits[k],
                mHeaderKind == HeaderKind::Legacy ? kEncodingWindows1252 : kEncodingUtf8);
    }
}

// ---- product and adapter ------------------------------------------------------------------------

void KT_PresetReader::preScanProduct()
{
    const int32_t at = findIn(mText, mBodyStart, mBodyEnd, "#KT=");
    if (at < 0)
        return;
    char product[33] {};
    int32_t length = 0;
    for (int32_t p = at + 4; p < mBodyEnd && length < 32; ++p) {
        if (static_cast<unsigned char>(mText[p]) < 0x20)
            break;
        product[length++] = mText[p];
    }
    chooseAdapter(product, true);
}

void KT_PresetReader::chooseAdapter(const char* product, bool honourDefaults)
{
    KT_Instance* am = pm.mAudioMan;
    if (am == nullptr || std::strcmp(product, am->getProductName()) == 0)
        return;
    KT_STD::debugPrint("seeking for a PresetAdapter for '%s'", product);
    PresetAdapter* adapter = am->findClient(product);
    if (adapter == nullptr)
        return;
    KT_STD::debugPrint("FOUND IT");
    mAdapter = adapter;
    adapter->begin();
    if (honourDefaults && !adapter->hasDefaults()) {
        KT_STD::debugPrint("no defaults");
        if (mDefaults == Defaults::Apply)
            setPending(false);
        mDefaults = Defaults::None;
    }
}

// ---- binary section ---------------------------------------------------------------------------

void KT_PresetReader::findBinarySection()
{
    const int32_t bodyLength = mBodyEnd - mBodyStart;
    if (bodyLength > 50) {
        const int32_t scanEnd = mBodyStart + bodyLength - 50;
        for (int32_t p = mBodyStart; p < scanEnd; ++p) {
            if (std::memcmp(mText + p, "$$$$", 4) != 0)
                continue;
            int64_t count = 0;
            int32_t digits = 0;
            for (int32_t q = p + 4; q < mBodyEnd && digits < 12; ++q, ++digits) {
                const char c = mText[q];
                if (c < '0' || c > '9')
                    break;
                count = count * 10 + (c - '0');
            }
            if (count <= 0)
                KT_STD::debugPrint("couldn't determine max size of compressed binary chunk.../n");
            else if (count > kMaxBinaryBytes)
                KT_STD::debugPrint("Horribly big number for binary chunk: %d/n",
                    int(count < std::numeric_limits<int32_t>::max()
                            ? count
                            : std::numeric_limits<int32_t>::max()));
            else
                decodeSection(p, int32_t(count));
            p += 3;
        }
    }
    if (mBinary == nullptr)
        takeRawChunks();
}

void KT_PresetReader::decodeSection(int32_t markerAt, int32_t byteCount)
{
    const char* encoded = mText + markerAt + 4;
    const size_t available = size_t(mTextLength - (markerAt + 4));
    const size_t size = size_t(byteCount) + 16;
    if (mBinary == nullptr) {
        uint8_t* buffer = levelBuffer(int32_t(size));
        std::memset(buffer, 0, size_t(byteCount) + 2);
        std::memcpy(buffer + byteCount + 2, kGuardText, sizeof(kGuardText));
        if (!decompressBinaryState(buffer, encoded, available, byteCount))
            return;
        mBinary = buffer;
    } else {
        // A later section replaces the data only once it has decoded: one that fails half way
        // leaves what the earlier one gave.
        std::vector<uint8_t> scratch(size, 0);
        std::memcpy(scratch.data() + byteCount + 2, kGuardText, sizeof(kGuardText));
        if (!decompressBinaryState(scratch.data(), encoded, available, byteCount))
            return;
        uint8_t* buffer = levelBuffer(int32_t(size));
        std::memcpy(buffer, scratch.data(), size);
        mBinary = buffer;
    }
    mBinaryLength = byteCount;
    mGuardedCount = byteCount;
}

void KT_PresetReader::takeRawChunks()
{
    // Older texts carry their chunks raw behind the text's terminator; only bytes the caller
    // handed over count, and they are copied so that conversions never touch the caller's text.
    const int32_t offset = mBodyStart + roundUp4(mBodyEnd - mBodyStart + 1);
    if (offset >= mLength)
        return;
    int32_t count = mLength - offset;
    // Fewer bytes than one chunk header are the text's own terminating zeros (a text handed
    // over with them counted), not chunks.
    if (count < kChunkHeaderBytes)
        return;
    if (count > kMaxBinaryBytes)
        count = kMaxBinaryBytes;
    uint8_t* buffer = levelBuffer(count);
    std::memcpy(buffer, mText + offset, size_t(count));
    mBinary = buffer;
    mBinaryLength = count;
}

uint8_t* KT_PresetReader::levelBuffer(int32_t size)
{
    if (mLevel < 0) {
        mOwnBuffer.assign(size_t(size), 0);
        return mOwnBuffer.data();
    }
    uint8_t*& buffer = pm.mChunkBuffers[mLevel];
    int32_t& capacity = pm.mChunkCapacities[mLevel];
    if (buffer == nullptr || capacity < size) {
        if (buffer != nullptr && capacity != 0)
            KT_STD::freeTracked(buffer, kSource, __LINE__);
        buffer = static_cast<uint8_t*>(KT_STD::allocTracked(size_t(size), 16, kSource, __LINE__));
        capacity = size;
    }
    return buffer;
}

// ---- defaults -----------------------------------------------------------------------------------

void KT_PresetReader::setPending(bool on)
{
    for (int32_t i = 0; i < pm.mNumTableParameters; ++i)
        setFlagBits(pm.mInfos[i], KT_PF_FromPreset, on);
    if (on)
        mPendingSet = true;
}

void KT_PresetReader::applyDefaults()
{
    KT_Instance* am = pm.mAudioMan;
    // Meta texts only where this read took the header (a module preset has none of its own).
    const bool metaRead = mMode != 2 && pm.mSelectedModule == 0;
    if (metaRead) {
        for (int32_t k = 0; k < 6; ++k) {
            if (!mMetaPresent[k] && pm.mMetaTexts[k] != nullptr)
                std::memset(pm.mMetaTexts[k], 0, size_t(pm.mMetaCapacities[k]));
        }
        int32_t autoTag = 0;
        if (am != nullptr && am->findAudioPreferenceValue("Auto Tag Features", &autoTag)
            && (autoTag == 1 || (autoTag == 2 && !mMetaPresent[4]))) {
            if (char* tags = am->getFeatureTags()) {
                const int32_t length = int32_t(std::strlen(tags));
                pm.setMetaCapacities(0, 0, 0, 0, length + 1, 0);
                std::memset(pm.mMetaTexts[4], 0, size_t(pm.mMetaCapacities[4]));
                std::memcpy(pm.mMetaTexts[4], tags, size_t(length));
                KT_STD::freeTracked(tags, kSource, __LINE__);
            }
        }
    }
    if (mPresetVersion != 0)
        pm.setVersion(mPresetVersion, false);

    for (int32_t i = 0; i < pm.mNumTableParameters; ++i) {
        ParameterInfo& info = pm.mInfos[i];
        const int32_t flags = load(info.flags);
        if ((flags & KT_PF_FromPreset) == 0)
            continue;
        setFlagBits(info, KT_PF_FromPreset, false);
        if ((flags & kNotReset) == 0)
            resetParameter(i);
    }
    mPendingSet = false;
}

void KT_PresetReader::resetParameter(int32_t index)
{
    const ParameterInfo& info = pm.mInfos[index];
    const int32_t kind = kindOf(info.type);
    if (kind == KT_PARAM_DISCRETE || kind == KT_PARAM_CONTINUOUS || kind == KT_PARAM_XY
        || kind == KT_PARAM_TARGET) {
        if (mMode == 2)
            pm.setParam(index, info.defaultValue, sampleRate(), true);
        else
            pm.setParameter(index, info.defaultValue, sampleRate(), true);
        if (pm.mAudioMan != nullptr)
            pm.mAudioMan->callHost(1, index);
        return;
    }
    if (kind != KT_PARAM_COMPLEX)
        return;
    KT_AudioObject* module = pm.moduleOf(info.moduleID);
    const char* moduleName = module != nullptr ? module->getName() : "";
    if (module != nullptr && module->resetComplexParameter(info.moduleParamIndex)) {
        KT_STD::debugPrint("successfully set %s:%s to default value", moduleName, info.longName);
        return;
    }
    void* data = pm.mAudioMan != nullptr ? pm.mAudioMan->getParameterDataPointer(index) : nullptr;
    if (info.type == KT_PARAM_COMPLEX_TEXT && data != nullptr) {
        // The whole text area: the bytes of an older text behind a lone terminator would be
        // written into the next saved state.
        const int32_t capacity = int32_t(info.maxValue);
        std::memset(data, 0, size_t(capacity > 0 ? capacity : 1));
    } else
        KT_STD::debugPrint("couldn't set %s:%s to default value", moduleName, info.longName);
}

float KT_PresetReader::sampleRate() const
{
    const KT_RenderIO* io = pm.mAudioMan != nullptr ? pm.mAudioMan->getIORecord() : nullptr;
    return io != nullptr && io->mSampleRate > 0.f ? io->mSampleRate : 44100.f;
}
