// The preset-file reader (KT_Files/KT_PresetFileReader.h): one parser per format over bytes in
// memory, and the bounded read of a file into memory. It lives in the NKS library, whose reader
// it calls for ".nksf". Offsets and sizes from a file are compared with what is left of it
// (subtraction, never addition), so that no value in a file can wrap a sum.

#include "KT_Files/KT_PresetFileReader.h"

#include "KT_Files/NKS/NKS_Data.h"
#include "KT_Files/NKS/NKS_KeyDefinitions.h"
#include "KT_Files/NKS/NKS_Reader.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Parameters/KT_PresetText.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <new>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace KT_PresetFile {

namespace {

/** Bytes of a VST2 program file's header in front of its chunk. */
constexpr size_t kFxpHeaderBytes = 60;
/** Bytes of a VST3 preset's header, of its chunk-list head and of one list entry. */
constexpr size_t kVst3HeaderBytes = 48;
constexpr size_t kVst3ListHeadBytes = 8;
constexpr size_t kVst3EntryBytes = 20;
/** A VST2 wrapper's state: its own 16-byte header, then a 160-byte bank header. */
constexpr size_t kWrapperHeaderBytes = 16;
constexpr size_t kWrappedStateAt = kWrapperHeaderBytes + 160;
/** A plain component state: a 32-bit byte count before the state. */
constexpr size_t kCountBytes = 4;
/** Bytes asked of the file per read. */
constexpr size_t kReadPiece = size_t(64) << 10;

bool hasMark(const uint8_t* at, const char (&mark)[5])
{
    return std::memcmp(at, mark, 4) == 0;
}

uint32_t bigEndian32(const uint8_t* at)
{
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | uint32_t(at[3]);
}

uint32_t littleEndian32(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

uint64_t littleEndian64(const uint8_t* at)
{
    return uint64_t(littleEndian32(at)) | uint64_t(littleEndian32(at + 4)) << 32;
}

/** A four-character id as text, with '?' for what is not printable. */
std::string fourCharacters(int32_t id)
{
    std::string text(4, '?');
    for (int k = 0; k < 4; ++k) {
        const auto c = char((uint32_t(id) >> (24 - 8 * k)) & 0xff);
        if (c >= 0x20 && c < 0x7f)
            text[size_t(k)] = c;
    }
    return text;
}

Result refused(Format format, std::string reason)
{
    Result result;
    result.format = format;
    result.reason = std::move(reason);
    return result;
}

Result accepted(Format format, const uint8_t* bytes, size_t size)
{
    Result result;
    result.ok = true;
    result.format = format;
    result.state.assign(reinterpret_cast<const char*>(bytes), size);
    return result;
}

/** "" when the VST2 plug-in id of a program or bank is the product's (or none is asked). */
std::string foreignId(int32_t id, int32_t pluginMagic)
{
    // Id 0 names no plug-in (some writers leave it unset): only another plug-in's id refuses.
    if (pluginMagic == 0 || id == 0 || id == pluginMagic)
        return {};
    return "the file is a preset of another plug-in (id '" + fourCharacters(id) + "', not '"
        + fourCharacters(pluginMagic) + "')";
}

/**
 * Whether a VST3 preset's 32-character class id is the product's: its own class id starts with
 * the plug-in id in hex, a VST2 wrapper's has it after "565354" ("VST").
 */
bool classIdNames(const uint8_t* classId, int32_t pluginMagic)
{
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", unsigned(pluginMagic));
    auto matchesAt = [&](size_t at) {
        for (size_t k = 0; k < 8; ++k)
            if (std::toupper(classId[at + k]) != hex[k])
                return false;
        return true;
    };
    return matchesAt(0) || (std::memcmp(classId, "565354", 6) == 0 && matchesAt(6));
}

/** Bytes up to the trailing zero bytes. */
size_t textLength(const uint8_t* bytes, size_t size)
{
    while (size > 0 && bytes[size - 1] == 0)
        --size;
    return size;
}

/** Whether the text holds the line "#KT=<product>" (either line break). */
bool namesProduct(const uint8_t* bytes, size_t size, const std::string& product)
{
    const std::string line = "#KT=" + product;
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    for (size_t at = text.find(line); at != std::string_view::npos; at = text.find(line, at + 1)) {
        const bool lineStart = at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r';
        const size_t end = at + line.size();
        const bool lineEnd = end == text.size() || text[end] == '\n' || text[end] == '\r';
        if (lineStart && lineEnd)
            return true;
    }
    return false;
}

/** Whether a line of the text starts a module section ("#cm="). */
bool hasModuleSection(const uint8_t* bytes, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    for (size_t at = text.find("#cm="); at != std::string_view::npos;
         at = text.find("#cm=", at + 1))
        if (at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r')
            return true;
    return false;
}

/**
 * Empty when the bytes are a preset text (no zero byte before the trailing ones; the product's
 * line when a product is given); else the reason. `what` names the bytes in the reason.
 */
std::string textProblem(
    const uint8_t* bytes, size_t size, const std::string& product, const char* what)
{
    const size_t length = textLength(bytes, size);
    if (length == 0)
        return std::string(what) + " is empty";
    const std::string kind = product.empty() ? "a preset text" : "a " + product + " preset";
    if (std::memchr(bytes, 0, length) != nullptr)
        return std::string(what) + " is not " + kind + " (it holds a zero byte)";
    if (!product.empty() && !namesProduct(bytes, length, product))
        return std::string(what) + " is not " + kind + " (no \"#KT=" + product + "\" line)";
    const std::string damage
        = KT_PresetText::findDamage(reinterpret_cast<const char*>(bytes), length);
    if (!damage.empty())
        return std::string(what) + " is damaged: " + damage;
    // A whole patch names its modules: a text of the product without one was cut after its
    // header lines.
    if (!product.empty() && !hasModuleSection(bytes, length))
        return std::string(what) + " is damaged: it holds no module section (the text is cut)";
    return {};
}

/** The state taken out of a container format, checked as a text when a product is given. */
Result containedState(Format format, const uint8_t* bytes, size_t size, const Options& options)
{
    if (size == 0)
        return refused(format, "the state in the file is empty");
    if (!options.productName.empty()) {
        std::string problem
            = textProblem(bytes, size, options.productName, "the state in the file");
        if (!problem.empty())
            return refused(format, std::move(problem));
    }
    return accepted(format, bytes, size);
}

Result readNative(const uint8_t* bytes, size_t size, const Options& options)
{
    std::string problem = textProblem(bytes, size, options.productName, "the file");
    if (!problem.empty())
        return refused(Format::kNative, std::move(problem));
    return accepted(Format::kNative, bytes, size);
}

Result readFxp(const uint8_t* bytes, size_t size, const Options& options)
{
    constexpr Format kFormat = Format::kFxp;
    if (size < kFxpHeaderBytes)
        return refused(kFormat, "the file is shorter than its 60-byte header");
    if (!hasMark(bytes, "CcnK"))
        return refused(kFormat, "the file is not a VST2 program file (no \"CcnK\" mark)");
    if (bigEndian32(bytes + 4) != uint64_t(size - 8))
        return refused(kFormat, "the byte count in the file's header does not match the file");
    if (!hasMark(bytes + 8, "FPCh"))
        return refused(kFormat, "the program file holds no state chunk (its type is not \"FPCh\")");
    if (bigEndian32(bytes + 56) != uint64_t(size - kFxpHeaderBytes))
        return refused(kFormat, "the chunk size in the file's header does not match the file");
    if (std::string problem = foreignId(int32_t(bigEndian32(bytes + 16)), options.pluginMagic);
        !problem.empty())
        return refused(kFormat, std::move(problem));
    return containedState(kFormat, bytes + kFxpHeaderBytes, size - kFxpHeaderBytes, options);
}

/** One entry of a VST3 preset's chunk list, checked to lie inside the file. */
struct ChunkEntry {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

Result readVstPreset(
    const uint8_t* bytes, size_t size, const Options& options, const std::string& label)
{
    constexpr Format kFormat = Format::kVstPreset;
    if (size < kVst3HeaderBytes)
        return refused(kFormat, "the file is shorter than its 48-byte header");
    if (!hasMark(bytes, "VST3"))
        return refused(kFormat, "the file is not a VST3 preset (no \"VST3\" mark)");
    if (options.pluginMagic != 0 && !classIdNames(bytes + 8, options.pluginMagic))
        return refused(kFormat,
            "the file is a preset of another plug-in (class id "
                + std::string(reinterpret_cast<const char*>(bytes + 8), 32) + ")");
    const uint64_t listAt = littleEndian64(bytes + 40);
    if (listAt < kVst3HeaderBytes || listAt > size || size - listAt < kVst3ListHeadBytes)
        return refused(kFormat, "the file's chunk list lies outside the file");
    const uint8_t* list = bytes + listAt;
    if (!hasMark(list, "List"))
        return refused(kFormat, "the file's chunk list is damaged (no \"List\" mark)");
    const auto count = int32_t(littleEndian32(list + 4));
    const uint64_t room = (size - listAt - kVst3ListHeadBytes) / kVst3EntryBytes;
    if (count < 0 || uint64_t(count) > room)
        return refused(kFormat, "the file's chunk list has more entries than the file holds");

    ChunkEntry component;
    ChunkEntry controller;
    bool hasComponent = false;
    bool hasController = false;
    for (int32_t k = 0; k < count; ++k) {
        const uint8_t* entry = list + kVst3ListHeadBytes + size_t(k) * kVst3EntryBytes;
        // Both are signed in the layout: a negative one reads as huge and is refused.
        const uint64_t offset = littleEndian64(entry + 4);
        const uint64_t length = littleEndian64(entry + 12);
        if (offset > size || length > size - offset)
            return refused(kFormat, "a chunk of the file lies past its end");
        const ChunkEntry found { bytes + offset, size_t(length) };
        if (hasMark(entry, "Comp") && !hasComponent) {
            component = found;
            hasComponent = true;
        } else if (hasMark(entry, "Cont") && !hasController) {
            controller = found;
            hasController = true;
        }
    }
    if (hasController)
        KT_STD::debugPrint("preset '%s': its controller state (%d bytes) is not applied",
            label.c_str(), int(controller.size));
    if (!hasComponent)
        return refused(kFormat, "the file holds no component state");

    const uint8_t* data = component.data;
    const size_t length = component.size;
    if (length >= 4 && hasMark(data, "VstW")) {
        if (length <= kWrappedStateAt)
            return refused(kFormat, "the wrapped state is shorter than its 176-byte header");
        const uint8_t* bank = data + kWrapperHeaderBytes;
        if (!hasMark(bank, "CcnK") || !hasMark(bank + 8, "FBCh"))
            return refused(kFormat, "the wrapped state is not a VST2 chunk bank");
        if (std::string problem = foreignId(int32_t(bigEndian32(bank + 16)), options.pluginMagic);
            !problem.empty())
            return refused(kFormat, std::move(problem));
        if (bigEndian32(bank + 156) != uint64_t(length - kWrappedStateAt))
            return refused(kFormat, "the wrapped state's chunk size does not match the file");
        return containedState(kFormat, data + kWrappedStateAt, length - kWrappedStateAt, options);
    }
    if (length < kCountBytes)
        return refused(kFormat, "the component state is shorter than its byte count");
    if (littleEndian32(data) != uint64_t(length - kCountBytes))
        return refused(kFormat, "the component state's byte count does not match the file");
    return containedState(kFormat, data + kCountBytes, length - kCountBytes, options);
}

/** Refusals of the NKS reader are logged by it; `logged` tells the caller. */
Result readNks(const uint8_t* bytes, size_t size, const Options& options, const std::string& label,
    bool& logged)
{
    constexpr Format kFormat = Format::kNks;
    NKS_Data data;
    if (!NKS_Reader::readBytes(bytes, size, options.pluginMagic, data, label)) {
        logged = true;
        return refused(kFormat, "the file is not a readable NKS sound file");
    }
    const int32_t magic = data.pluginInfo().getIntProperty(&PluginInfoChunkProperty::VST_MAGIC);
    if (options.pluginMagic != 0 && magic != options.pluginMagic)
        return refused(
            kFormat, "the sound belongs to another plug-in (id '" + fourCharacters(magic) + "')");
    const std::vector<uint8_t>& state = data.getPluginState();
    return containedState(kFormat, state.data(), state.size(), options);
}

Result readTuning(const uint8_t* bytes, size_t size)
{
    constexpr Format kFormat = Format::kTuning;
    const size_t length = textLength(bytes, size);
    if (length == 0)
        return refused(kFormat, "the file is empty");
    if (std::memchr(bytes, 0, length) != nullptr)
        return refused(kFormat, "the file is not a tuning text (it holds a zero byte)");
    Result result = accepted(kFormat, bytes, length);
    result.state.push_back('\0');
    return result;
}

Result parse(const uint8_t* bytes, size_t size, Format format, const Options& options,
    const std::string& label, bool& logged)
{
    if (size > kMaxFileBytes)
        return refused(format, "the file is larger than the 8 MB a preset may have");
    if (size == 0 || bytes == nullptr)
        return refused(format, "the file is empty");
    switch (format) {
    case Format::kNative:
        return readNative(bytes, size, options);
    case Format::kFxp:
        return readFxp(bytes, size, options);
    case Format::kVstPreset:
        return readVstPreset(bytes, size, options, label);
    case Format::kNks:
        return readNks(bytes, size, options, label, logged);
    case Format::kTuning:
        return readTuning(bytes, size);
    case Format::kAudioUnit:
        return refused(format, "presets of Audio Unit hosts cannot be loaded");
    case Format::kUnknown:
        break;
    }
    return refused(Format::kUnknown, "the file is not of a preset format that can be loaded");
}

void logRefusal(const std::string& label, const Result& result)
{
    KT_STD::debugPrint("ERROR: can't load preset '%s': %s", label.c_str(), result.reason.c_str());
}

/** Closes a file descriptor when it goes. */
struct Descriptor {
    explicit Descriptor(int fd)
        : fd(fd)
    {
    }
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd;
};

/** The whole of a regular file of at most kMaxFileBytes into `bytes`; else the reason. */
std::string readWhole(const std::filesystem::path& file, std::string& bytes)
{
    // Not blocking: a pipe or device put where a preset was expected must not hang the caller.
    const Descriptor in(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (in.fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return "the file cannot be found";
        if (errno == EACCES)
            return "the file may not be read";
        return std::string("the file cannot be opened (") + std::strerror(errno) + ")";
    }
    struct stat facts { };
    if (::fstat(in.fd, &facts) != 0)
        return std::string("the file cannot be read (") + std::strerror(errno) + ")";
    if (S_ISDIR(facts.st_mode))
        return "it is a folder, not a file";
    if (!S_ISREG(facts.st_mode))
        return "it is not a regular file";
    if (facts.st_size < 0 || uint64_t(facts.st_size) > kMaxFileBytes)
        return "the file is larger than the 8 MB a preset may have";
    // The file may change while it is read: what arrives counts, never the size seen before.
    bytes.clear();
    bytes.reserve(size_t(facts.st_size));
    char piece[kReadPiece];
    for (;;) {
        const ssize_t got = ::read(in.fd, piece, sizeof piece);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::string("the file cannot be read (") + std::strerror(errno) + ")";
        if (got == 0)
            return {};
        if (size_t(got) > kMaxFileBytes - bytes.size())
            return "the file is larger than the 8 MB a preset may have";
        bytes.append(piece, size_t(got));
    }
}

} // namespace

Format formatOfSuffix(const std::string& suffix)
{
    if (suffix == ".vzp")
        return Format::kNative;
    if (suffix == ".fxp")
        return Format::kFxp;
    if (suffix == ".vstpreset")
        return Format::kVstPreset;
    if (suffix == ".nksf")
        return Format::kNks;
    if (suffix == ".tun")
        return Format::kTuning;
    if (suffix == ".aupreset")
        return Format::kAudioUnit;
    return Format::kUnknown;
}

Result readBytes(const uint8_t* bytes, size_t size, Format format, const Options& options,
    const std::string& label)
{
    bool logged = false;
    Result result;
    try {
        result = parse(bytes, size, format, options, label, logged);
    } catch (const std::bad_alloc&) {
        result = refused(format, "there is not enough memory to load it");
    } catch (const std::exception& e) {
        result = refused(format, std::string("it cannot be read (") + e.what() + ")");
    } catch (...) {
        result = refused(format, "it cannot be read");
    }
    if (!result.ok && !logged)
        logRefusal(label, result);
    return result;
}

Result readFile(const std::filesystem::path& file, const Options& options)
{
    const std::string suffix = file.extension().string();
    const Format format = formatOfSuffix(suffix);
    if (format == Format::kUnknown) {
        Result result = refused(format,
            suffix.empty() ? std::string("a file without a suffix is not a preset")
                           : "files ending in \"" + suffix + "\" are not presets");
        logRefusal(file.string(), result);
        return result;
    }
    return readFileAs(file, format, options);
}

Result readFileAs(const std::filesystem::path& file, Format format, const Options& options)
{
    std::string bytes;
    std::string problem;
    try {
        problem = readWhole(file, bytes);
    } catch (const std::bad_alloc&) {
        problem = "there is not enough memory to load it";
    }
    if (!problem.empty()) {
        Result result = refused(format, std::move(problem));
        logRefusal(file.string(), result);
        return result;
    }
    return readBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), format, options,
        file.string());
}

} // namespace KT_PresetFile
