// The preset text writer: `createSetting` produces the text piece by piece through a callback;
// `writeState` measures it, writes it into the state buffer behind an optional prefix line and
// appends the binary section (the chunks of the complex parameters, encoded by the binary-state
// codec).

#include "KT_Files/KT_BinaryStateCodec.h"
#include "KT_Files/KT_Filesystem.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_Instance.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "KantilFrame/Parameters/KT_ParaManDetail.h"
#include "KantilFrame/Parameters/KT_ParaManTables.h"
#include "KantilFrame/Parameters/KT_PresetText.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace KT_ParaManDetail;
using namespace KT_PresetText;

namespace {

constexpr char kBinaryHeader[]
    = "\n\n// Section for ugly compressed binary Data\n// DON'T TOUCH THIS\n\n$$$$%d\n";
/** Room for the formatted binary header with any byte count. */
constexpr int32_t kBinaryHeaderRoom = int32_t(sizeof(kBinaryHeader)) + 16;

int32_t roundUp4(int32_t value)
{
    return (value + 3) & ~3;
}

/** Sets or clears flag bits of a table record shared with the other threads. */
void setFlagBits(ParameterInfo& info, int32_t bits, bool on)
{
    std::atomic_ref<int32_t> flags(info.flags);
    if (on)
        flags.fetch_or(bits, std::memory_order_relaxed);
    else
        flags.fetch_and(~bits, std::memory_order_relaxed);
}

} // namespace

/** One run of `createSetting`: the walk over the table with its line buffer and module state. */
class KT_PresetWriter {
public:
    KT_PresetWriter(KT_ParaMan& manager, KT_ParaMan::SettingLineCallback callback, void* context)
        : pm(manager)
        , mCallback(callback)
        , mContext(context)
        , mExtended(manager.mPatchFormat == 2)
        , mMask(KT_PF_Hidden | KT_PF_NoKeyStep
              | (manager.mDoNotSaveInstance != 0 ? KT_PF_Instance : 0))
    {
    }

    int32_t run()
    {
        writeMetaHeader();
        writeFileHeader();
        pm.mCurrentModule = -1;
        if (pm.mSelectedModule != 0) {
            std::printf("ParaMan selectedModule: %d\n", int(pm.mSelectedModule));
            std::fflush(stdout);
        }
        for (int32_t i = 0; i < pm.mNumTableParameters; ++i)
            writeParameter(i, pm.mInfos[i]);
        return mResult;
    }

private:
    void emit(const char* piece) { mResult = mCallback(&pm, piece, mContext); }

    /** Formats one line into the 256-byte line buffer and hands it on. */
    void line(const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        KT_STD::sprintvV(mLine, sizeof(mLine), format, args);
        va_end(args);
        emit(mLine);
    }

    void writeMetaHeader()
    {
        bool any = false;
        for (int32_t k = 0; k < 6; ++k)
            any = any || metaLength(k) > 0;
        if (!any)
            return;
        emit("/*@Meta\n\n");
        for (int32_t k = 0; k < 6; ++k) {
            const size_t length = metaLength(k);
            if (length == 0)
                continue;
            if (k == 0)
                updateProvenance();
            line("%s\n'", kMetaKeys[k]);
            // Every meta text is escaped: a quote, a line break or "*/" of its own would end
            // the value or the header early.
            const std::string escaped = escapeMetaText(pm.mMetaTexts[k], length);
            emit(escaped.c_str());
            emit("'\n\n");
        }
        emit("*/\n\n");
    }

    size_t metaLength(int32_t k) const
    {
        return pm.mMetaTexts[k] != nullptr
            ? strnlen(pm.mMetaTexts[k], size_t(pm.mMetaCapacities[k]))
            : 0;
    }

    /** The first author of a patch stays in "MidiA"; the file it came from goes to "MidiP". */
    void updateProvenance()
    {
        const char* author = pm.mMetaTexts[0];
        const size_t length = metaLength(0);
        if (pm.mMidiAParam[0] == 0) {
            std::memset(pm.mMidiAParam, 0, sizeof(pm.mMidiAParam));
            std::memcpy(pm.mMidiAParam, author, length < 254 ? length : 254);
        }
        const bool differs = std::strlen(pm.mMidiAParam) != length
            || std::strncmp(pm.mMidiAParam, author, length) != 0;
        if (differs && pm.mMidiPParam[0] == 0) {
            const size_t file = strnlen(pm.mPatchFileName, sizeof(pm.mPatchFileName));
            std::memset(pm.mMidiPParam, 0, sizeof(pm.mMidiPParam));
            std::memcpy(pm.mMidiPParam, pm.mPatchFileName, file < 126 ? file : 126);
        }
    }

    void writeFileHeader()
    {
        KT_Instance* am = pm.mAudioMan;
        line("#KT=%s\n", am != nullptr ? am->getProductName() : "");
        line("#Vers=%X\n", int(pm.mVersion));
        const uint32_t probe = 1;
        uint8_t first;
        std::memcpy(&first, &probe, 1);
        emit(first == 1 ? "#Endian=little\n" : "#Endian=big\n");
        if (mExtended)
            emit("\n/*\n\n\tModulator Reference Table\n\n*/\n\n");
        line("#nm=%d\n", int(pm.mNumModSources));
        for (int32_t s = 0; s < pm.mNumModSources && pm.mModSourceNames != nullptr; ++s)
            line("#ms=%s\n", sourceName(pm.mModSourceNames[s]).c_str());
        line("#nv=%d\n", int(pm.mNumListedModSources));
        for (int32_t s = 0; s < pm.mNumListedModSources && pm.mListedModSourceNames != nullptr; ++s)
            line("#mv=%s\n", sourceName(pm.mListedModSourceNames[s]).c_str());
    }

    static std::string sourceName(const KT_ModSourceName& record)
    {
        return std::string(record.name, strnlen(record.name, sizeof(record.name)));
    }

    /** The module's short name from its record (the first of alternative names). */
    std::string moduleShortName(int32_t moduleID) const
    {
        const KT_ObjectInfoRow* row
            = pm.mAudioMan != nullptr ? pm.mAudioMan->getModuleInfo(moduleID) : nullptr;
        if (row != nullptr)
            return std::string(row->shortName, strnlen(row->shortName, sizeof(row->shortName)));
        const KT_AudioObject* module = pm.moduleOf(moduleID);
        return module != nullptr ? module->getShortName() : "";
    }

    static std::string parameterShortName(const ParameterInfo& info)
    {
        return std::string(info.shortName, strnlen(info.shortName, sizeof(info.shortName)));
    }

    /** Module preset: the selected module's parameters and those of the circuit's children. */
    bool isPartOfSelection(const ParameterInfo& info)
    {
        if (pm.mSelectedModule == 0 || info.moduleID == pm.mSelectedModule)
            return true;
        KT_AudioObject* module = pm.moduleOf(info.moduleID);
        if (module == nullptr) {
            if (info.moduleID != mLastReported)
                KT_STD::debugPrint("ALERT: Module with ID %d is NULL", int(info.moduleID));
            mLastReported = info.moduleID;
            return false;
        }
        for (KT_Tree* node = module->getParent(); node != nullptr; node = node->getParent()) {
            auto* ancestor = dynamic_cast<KT_AudioObject*>(node);
            if (ancestor != nullptr && ancestor->getID() == pm.mSelectedModule
                && (ancestor->getFlags() & KT_TYPE_AudioCircuit) != 0)
                return true;
        }
        // Once per module: a module's parameters lie together in the table.
        if (info.moduleID != mLastReported)
            KT_STD::debugPrint("%s not part of save", module->getName());
        mLastReported = info.moduleID;
        return false;
    }

    void writeParameter(int32_t i, ParameterInfo& info)
    {
        if (!isPartOfSelection(info))
            return;
        const int32_t kind = kindOf(info.type);
        if (kind == KT_PARAM_METER || (load(info.flags) & mMask) != 0)
            return;
        if (info.moduleID != pm.mCurrentModule)
            enterModule(info.moduleID);
        if (!mActive)
            return;
        writeValue(i, info);
        if ((load(info.flags) & KT_PF_Locked) != 0) {
            line("#lock=%s:%s\n", moduleShortName(info.moduleID).c_str(),
                parameterShortName(info).c_str());
            pm.mCurrentModule = info.moduleID;
        }
    }

    void enterModule(int32_t moduleID)
    {
        pm.mCurrentModule = moduleID;
        KT_AudioObject* module = pm.moduleOf(moduleID);
        const bool inUse = module == nullptr || module->isOutputInUse(module->getID());
        if (inUse)
            mActive = true;
        else if (pm.mPatchCompression != 0 && pm.mSelectedModule == 0)
            mActive = false;
        if (!mActive)
            return;
        if (mExtended) {
            const char* longName = module != nullptr ? module->getDisplayName() : "";
            line("\n/*\n\n\t%s\n\n*/\n\n", longName);
        }
        char name[32] {};
        const std::string shortName = moduleShortName(moduleID);
        std::memcpy(name, shortName.data(), shortName.size() < 31 ? shortName.size() : 31);
        if (pm.mSelectedModule != 0)
            stripModuleNumber(name);
        line("#cm=%s\n", name);
    }

    void writeValue(int32_t i, ParameterInfo& info)
    {
        const std::string shortName = parameterShortName(info);
        const char* key = shortName.c_str();
        switch (kindOf(info.type)) {
        case KT_PARAM_DISCRETE:
            writeDiscrete(i, info, key);
            break;
        case KT_PARAM_CONTINUOUS:
        case KT_PARAM_XY: {
            const double value = textLineValue(pm.getParameterValue(i, false));
            if (mExtended)
                line("%s=%.2f\t\t\t// %s\n", key, value, info.longName);
            else
                line("%s=%.2f\n", key, value);
            break;
        }
        case KT_PARAM_COMPLEX:
            pm.mBinaryTotal += int32_t(info.maxValue) + kChunkHeaderBytes;
            if (mExtended)
                line("%s=%d\t\t\t\t// binary data for %s\n", key, int(mChunk), info.longName);
            else
                line("%s=%d\n", key, int(mChunk));
            ++mChunk;
            setFlagBits(info, KT_PF_FromPreset, true);
            break;
        case KT_PARAM_TARGET:
            writeTarget(i, info, key);
            break;
        default:
            break;
        }
    }

    void writeDiscrete(int32_t i, const ParameterInfo& info, const char* key)
    {
        const float current = pm.getParameterValue(i, false);
        const int32_t rounded = roundHalfAway(current);
        const int32_t entry = roundHalfAway(current - info.minValue);
        char value[48];
        KT_STD::sprintv(value, "%d", int(rounded));
        KT_ValueText* list = nullptr;
        const int32_t count = pm.mAudioMan != nullptr ? pm.mAudioMan->getValueList(i, &list, false)
                                                      : pm.getGlobalValueList(i, &list);
        const bool named = list != nullptr && entry >= 0 && entry < count;
        if ((load(info.flags) & KT_PF_ByName) != 0 && named)
            KT_STD::sprintv(value, "'%s'", entryText(list[entry]).c_str());
        if (!mExtended) {
            line("%s=%s\n", key, value);
            return;
        }
        KT_ValueText* ownList = nullptr;
        const int32_t ownCount = pm.getGlobalValueList(i, &ownList);
        if (ownList != nullptr && entry >= 0 && entry < ownCount)
            line("%s=%s\t\t\t\t// %s=%s\n", key, value, info.longName,
                entryText(ownList[entry]).c_str());
        else
            line("%s=%s\t\t\t\t// %s\n", key, value, info.longName);
    }

    static std::string entryText(const KT_ValueText& entry)
    {
        return std::string(entry.text, strnlen(entry.text, sizeof(entry.text)));
    }

    void writeTarget(int32_t i, const ParameterInfo& info, const char* key)
    {
        const float value = pm.getParameterValue(i, false);
        const int32_t target
            = value >= 0.f && value < float(pm.mNumTableParameters) ? int32_t(value) : -1;
        if (target < 0) {
            if (mExtended)
                line("%s=none:assigned\t// %s\n", key, info.longName);
            else
                line("%s=none:assigned\n", key);
            return;
        }
        const ParameterInfo& aim = pm.mInfos[target];
        const std::string module = moduleShortName(aim.moduleID);
        const std::string name = parameterShortName(aim);
        if (mExtended)
            line("%s=%s:%s\t// %s\n", key, module.c_str(), name.c_str(), info.longName);
        else
            line("%s=%s:%s\n", key, module.c_str(), name.c_str());
    }

    KT_ParaMan& pm;
    KT_ParaMan::SettingLineCallback mCallback;
    void* mContext;
    const bool mExtended;
    const int32_t mMask;
    int32_t mResult = 0;
    int32_t mChunk = 0;
    bool mActive = true;
    int32_t mLastReported = -2;
    char mLine[256] {};
};

// ---- createSetting and its callbacks ----------------------------------------------------------

int32_t KT_ParaMan::createSetting(SettingLineCallback lineCallback, void* context)
{
    if (lineCallback == nullptr) {
        std::printf("KT_ParaMan::createSetting: inParamReportProc is NULL!\n");
        std::fflush(stdout);
        return 0;
    }
    if (mInfos == nullptr)
        return 0;
    KT_PresetWriter writer(*this, lineCallback, context);
    return writer.run();
}

int32_t KT_ParaMan::countTextLength(KT_ParaMan* manager, const char* piece, void* context)
{
    auto* length = static_cast<int32_t*>(context);
    if (length != nullptr && piece != nullptr)
        *length += int32_t(std::strlen(piece));
    return length != nullptr ? *length : 0;
}

int32_t KT_ParaMan::appendText(KT_ParaMan* manager, const char* piece, void* context)
{
    auto* sink = static_cast<KT_PresetTextSink*>(context);
    if (sink == nullptr || piece == nullptr || sink->text == nullptr || sink->capacity <= 0)
        return 0;
    const int32_t length = int32_t(std::strlen(piece));
    int32_t room = sink->capacity - 1 - sink->length;
    if (room < 0)
        room = 0;
    const int32_t copied = length < room ? length : room;
    if (copied < length)
        sink->overflow = true;
    std::memcpy(sink->text + sink->length, piece, size_t(copied));
    sink->length += copied;
    sink->text[sink->length] = 0;
    return sink->length;
}

// ---- writeState -------------------------------------------------------------------------------

namespace {

/** Clears the chunk-pending flag everywhere: a write marks exactly the chunks it names. */
void clearChunkFlags(ParameterInfo* infos, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        if ((load(infos[i].flags) & KT_PF_FromPreset) != 0)
            setFlagBits(infos[i], KT_PF_FromPreset, false);
    }
}

/** Writes the state as a C array into "/support/<product>.<version>.state.h" (option 3). */
void dumpState(KT_Instance* audioMan, const uint8_t* state, int32_t size)
{
    KT_STD::debugPrint("kKT_Override_PrintBinaryState");
    char name[160];
    KT_STD::sprintv(name, "/support/%s.%X.state.h", audioMan->getProductName(),
        int(audioMan->getProductVersion()));
    std::shared_ptr<KT_VirtualFile> file;
    if (std::shared_ptr<KT_Filesystem> filesystem = audioMan->getFilesystem()) {
        try {
            file = filesystem->open(path(name), KT_Filesystem::kWrite);
        } catch (const char*) {
            file.reset();
        }
    }
    if (file == nullptr || file->hasError() || !file->canWrite()) {
        KT_STD::debugPrint("can't do that file thing\n");
        return;
    }
    KT_STD::debugPrint("\n\nBINARY STATE\n\n");
    std::string text
        = "int initStateSize = " + std::to_string(size) + ";\n\nchar init_state[] = {\n";
    for (int32_t i = 0; i < size; ++i) {
        if (i % 32 == 0)
            text += '\n';
        text += std::to_string(int(static_cast<int8_t>(state[i])));
        text += ',';
    }
    text += "\n};\n\n";
    file->write(text.data(), int(text.size()));
    file->commit();
}

/** Grows the state buffer to capacity bytes, keeping what it holds. */
void growStatePreserving(KT_ParaMan& manager, int32_t capacity)
{
    const std::string kept(
        reinterpret_cast<const char*>(manager.mStateBuffer), size_t(manager.mStateBufferSize));
    manager.ensureStateBuffer(capacity);
    std::memcpy(manager.mStateBuffer, kept.data(), kept.size());
}

} // namespace

const char* KT_ParaMan::writeState(int32_t* sizeOut, bool keepPatchSong, const char* prefix)
{
    if (sizeOut != nullptr)
        *sizeOut = 0;
    if (mInfos == nullptr)
        return nullptr;

    // "PSong" and the end of the write (message 80, 1) are restored however the write ends.
    struct Scope {
        KT_ParaMan& pm;
        int32_t song;
        ~Scope()
        {
            try {
                pm.sendMessage(0, KT_MSG_StateWrite, 1, nullptr);
            } catch (const char* message) {
                KT_STD::debugPrint("ALERT! state write end: %s", message);
            }
            pm.mPatchSong = song;
        }
    };
    const int32_t savedSong = mPatchSong;
    if (!keepPatchSong)
        mPatchSong = 0;
    sendMessage(0, KT_MSG_StateWrite, 0, nullptr);
    Scope scope { *this, savedSong };

    const int32_t prefixLength = prefix != nullptr ? int32_t(std::strlen(prefix)) : 0;
    const int32_t textStart = prefix != nullptr ? prefixLength + 1 : 0;

    clearChunkFlags(mInfos, mNumTableParameters);
    mBinaryTotal = 0;
    int32_t countedLength = 0;
    createSetting(countTextLength, &countedLength);
    int32_t countedBinary = mBinaryTotal;

    // Values may move between the passes (a ramp, a module going quiet): the text gets some
    // slack, and a write that still does not fit is measured and written again.
    KT_PresetTextSink sink {};
    for (int32_t attempt = 0; attempt < 3; ++attempt) {
        const int32_t textRoom = countedLength + 64 + countedLength / 16;
        const int32_t region = roundUp4(textStart + textRoom + 1);
        const int32_t estimate = region + countedBinary * (mPatchFormat != 0 ? 2 : 1);
        int32_t capacity
            = region + kBinaryHeaderRoom + int32_t(binaryStateTextCapacity(countedBinary)) + 3;
        if (capacity < estimate)
            capacity = estimate;
        ensureStateBuffer(capacity);
        std::memset(mStateBuffer, 0, size_t(mStateBufferSize));
        if (prefix != nullptr) {
            std::memcpy(mStateBuffer, prefix, size_t(prefixLength));
            mStateBuffer[prefixLength] = '\n';
        }
        clearChunkFlags(mInfos, mNumTableParameters);
        mBinaryTotal = 0;
        sink = { reinterpret_cast<char*>(mStateBuffer) + textStart, 0, textRoom + 1, false };
        createSetting(appendText, &sink);
        if (!sink.overflow && mBinaryTotal <= countedBinary)
            break;
        KT_STD::debugPrint("KT_ParaMan::writeState: the text changed while it was written");
        countedLength = sink.length * 2;
        countedBinary = mBinaryTotal;
    }

    const int32_t textEnd = textStart + sink.length;
    const int32_t region = roundUp4(textEnd + 1);
    const int32_t binaryTotal = mBinaryTotal;
    int32_t size = region;

    if (binaryTotal > 0) {
        // The codec's worst case, whatever the passes measured.
        const int32_t needed
            = region + kBinaryHeaderRoom + int32_t(binaryStateTextCapacity(binaryTotal)) + 3;
        if (needed > mStateBufferSize)
            growStatePreserving(*this, needed);

        const int32_t chunkCapacity = binaryTotal * 5 > 16384 ? binaryTotal * 5 : 16384;
        // The first chunk buffer is also the outermost read's: a state written while a text
        // is read (by a module on message 81) gets a buffer of its own.
        std::vector<uint8_t> ownChunks;
        uint8_t* chunks = nullptr;
        if (mReading != 0) {
            ownChunks.assign(size_t(chunkCapacity), 0);
            chunks = ownChunks.data();
        } else {
            if (mChunkBuffers[0] == nullptr || mChunkCapacities[0] < chunkCapacity) {
                if (mChunkBuffers[0] != nullptr && mChunkCapacities[0] != 0)
                    KT_STD::freeTracked(mChunkBuffers[0], kSource, __LINE__);
                mChunkBuffers[0] = static_cast<uint8_t*>(
                    KT_STD::allocTracked(size_t(chunkCapacity), 16, kSource, __LINE__));
                mChunkCapacities[0] = chunkCapacity;
            }
            chunks = mChunkBuffers[0];
        }
        std::memset(chunks, 0, size_t(binaryTotal));
        // The chunks are exactly those the text names: in a circuit's module preset the
        // children's chunks belong to it as well.
        const int32_t selected = mSelectedModule;
        mSelectedModule = 0;
        try {
            writeBinaryChunks(chunks, chunkCapacity);
        } catch (...) {
            mSelectedModule = selected;
            throw;
        }
        mSelectedModule = selected;

        char* buffer = reinterpret_cast<char*>(mStateBuffer);
        const int32_t headerAt = region - 1;
        const int32_t headerLength = KT_STD::sprintv(buffer + headerAt,
            size_t(mStateBufferSize - headerAt), kBinaryHeader, int(binaryTotal));
        const int32_t encodedAt = headerAt + headerLength;
        const int32_t encoded = compressBinaryState(
            buffer + encodedAt, size_t(mStateBufferSize - encodedAt - 3), chunks, binaryTotal);
        if (encoded < 0) {
            KT_STD::debugPrint("ALERT! KT_ParaMan::writeState can't encode %d bytes of binary data",
                int(binaryTotal));
            std::memset(buffer + headerAt, 0, size_t(mStateBufferSize - headerAt));
        } else {
            buffer[encodedAt + encoded] = '\n';
            buffer[encodedAt + encoded + 1] = 0;
            // The zero padding between the text and the section becomes empty lines.
            for (int32_t k = textEnd; k < headerAt; ++k) {
                if (buffer[k] == 0)
                    buffer[k] = '\n';
            }
            size = encodedAt + encoded + 3;
        }
    }

    if (sizeOut != nullptr)
        *sizeOut = size;
    if (mAudioMan != nullptr && mAudioMan->getOption(3) != 0)
        dumpState(mAudioMan, mStateBuffer, size);
    return reinterpret_cast<const char*>(mStateBuffer);
}
