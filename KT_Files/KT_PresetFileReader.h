#pragma once
/**
 * The one reader of preset files: given the bytes of a file and its format, it answers the state
 * bytes the instrument takes (`setStateInfo`), or a reason a musician can read. The module preset
 * lists, the audio manager's `loadPreset` and `zarn-render --preset` all load through it.
 *
 * Preset files come from anywhere, so every length and offset is checked against the bytes there
 * are before it is used, and a file is refused whole rather than read in part:
 *
 * - ".vzp" (and module presets): the whole file is the preset text. A zero byte before the
 *   text's trailing zero bytes is refused. With `Options::productName` set the text must hold the
 *   line "#KT=<productName>", which the state writer puts into every state it writes.
 * - ".fxp": a VST2 program file of the chunk kind. Its 60-byte header is checked (mark "CcnK",
 *   byte count against the file, type "FPCh", chunk size against the bytes after the header);
 *   the state is everything from byte 60.
 * - ".vstpreset": the published VST3 preset layout, read here: a 48-byte header ("VST3", version,
 *   32-character class id, offset of the chunk list), at that offset the list ("List", entry
 *   count, entries of id, offset and size). Every entry must lie inside the file. The component
 *   state ('Comp') holds either a VST2 wrapper's state ('VstW', a 16-byte wrapper header and a
 *   160-byte bank header, then the chunk) or a 32-bit byte count and the state; the controller
 *   state ('Cont') is only logged.
 * - ".nksf": through `NKS_Reader` (KT_Files/NKS/); the state is the plug-in state chunk's
 *   payload. A file whose "VST.magic" names another plug-in than `Options::pluginMagic` is
 *   refused.
 * - ".tun": the text, cut at its trailing zero bytes, followed by exactly one zero byte, for
 *   `KT_TuneFile`.
 * - ".aupreset": refused (presets of Audio Unit hosts are listed, never loaded).
 *
 * With `productName` set, the state taken out of an ".fxp", ".vstpreset" or ".nksf" must pass the
 * same text rules as a ".vzp" (a preset text of that product). Files above `kMaxFileBytes` are
 * refused before they are read; `readFile` reads a file whole into memory (never mapped, so a
 * file that another process shortens cannot fault the reader).
 *
 * Every refusal logs one line ("ERROR: can't load preset '<label>': <reason>"); nothing throws.
 *
 * The implementation reads NKS files, so it is built into the NKS library (kt_nks,
 * KT_Files/NKS/KT_PresetFileReader.cpp): whatever includes this header links that library.
 *
 * Thread contract: plain functions for the UI thread or the engaging thread (they read files and
 * log); never on the audio thread.
 */
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace KT_PresetFile {

enum class Format : int32_t { kUnknown = 0, kNative, kFxp, kVstPreset, kNks, kTuning, kAudioUnit };

/** Anything larger is refused before it is read. */
inline constexpr size_t kMaxFileBytes = size_t(8) << 20;

struct Options {
    /** The product's four-character plug-in id: an ".nksf" naming another is refused (0: any). */
    int32_t pluginMagic = 0;
    /** When not empty, a native preset text must name it (see above). */
    std::string productName;
};

struct Result {
    bool ok = false;
    Format format = Format::kUnknown;
    /** The bytes for setStateInfo; for kTuning the file text followed by one '\0'. */
    std::string state;
    /** On failure: a short reason a musician can read. */
    std::string reason;
};

/**
 * ".vzp" kNative, ".fxp", ".vstpreset", ".nksf", ".tun", ".aupreset" kAudioUnit; exact, case
 * matters; anything else kUnknown.
 */
Format formatOfSuffix(const std::string& suffix);

/** Parses the bytes of a file of that format. Never throws; logs one line on refusal. */
Result readBytes(const uint8_t* bytes, size_t size, Format format, const Options& options,
    const std::string& label);

/** Regular files only, bounded by kMaxFileBytes, read whole (no mapping), parsed by the file's
 *  suffix. */
Result readFile(const std::filesystem::path& file, const Options& options);

/** The same as `readFile`, with the format given rather than taken from the suffix. */
Result readFileAs(const std::filesystem::path& file, Format format, const Options& options);

} // namespace KT_PresetFile
