#pragma once
/**
 * The preset text: how a patch travels as text, and the pieces its writer and reader share.
 *
 * A patch is stored, exchanged with the host and kept in the preset library as one text: an
 * optional meta header (a block comment opened with "@Meta" that holds author, description,
 * usage and three tag texts as quoted values), a short
 * file header ("#KT=", "#Vers=", "#Endian="), the names of the modulation sources the patch
 * refers to ("#nm=", "#ms=", "#nv=", "#mv="), one section per module ("#cm=" and one
 * "short=value" line per saved parameter, "#lock=" lines for locked ones) and, when the patch has
 * complex parameters (texts, byte blocks), a binary section behind a "$$$$" line whose chunks
 * the binary-state codec encodes as text.
 *
 * The writer is `KT_ParaMan::createSetting` (the lines, through a callback) and
 * `KT_ParaMan::writeState` (the whole state buffer with the binary section); the reader is
 * `KT_ParaMan::readSetting`. Both work on the parameter manager's global table in table order,
 * so that a text written by an instance reads back into it at one comparison per line.
 *
 * Meta texts are written escaped (backslash sequences, and "*\/" for a star before a slash), so
 * that no text can close its quoted value or the header early; the reader finds the header's
 * keys only outside quoted values.
 *
 * Script blocks ("<?" ... "?>") are handed to a `KT_PresetScriptRunner` when one is installed
 * and skipped otherwise. Foreign products' texts can be translated by a `PresetAdapter` that
 * the audio manager finds by product name; the framework registers none.
 *
 * Thread contract: the writer and the reader run on the thread that saves or loads the state
 * (editor, host state call, preset browser) inside the audio manager's instance lock.
 */
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class KT_ParaMan;

/**
 * A translator of a foreign product's preset text, registered with the audio manager under
 * that product's name. The reader calls it at the points named by its operations. UI thread,
 * inside `readSetting`.
 */
class PresetAdapter {
public:
    virtual ~PresetAdapter() = default;
    /** True when the adapter translates the lines of that module section. */
    virtual bool handlesModule(const char* moduleName) = 0;
    /** The key to use instead of key (may return key itself). */
    virtual const char* translateParameterName(const char* key) = 0;
    /** Called after the whole text. */
    virtual void finish() = 0;
    /** False when the foreign format carries no defaults (unread parameters stay as they are). */
    virtual bool hasDefaults() = 0;
    /** Called when the adapter is chosen for a text. */
    virtual void begin() = 0;
    /** Called at each "#Vers" line with its value. */
    virtual void versionSeen(int32_t version) = 0;
};

/**
 * Runs the script blocks of a preset text. One read keeps one script context: the first block
 * creates it, `endRead` dumps its variables and drops it. UI thread, inside `readSetting`.
 */
class KT_PresetScriptRunner {
public:
    virtual ~KT_PresetScriptRunner() = default;
    /**
     * Runs one block. text holds the `available` characters after "<?" (not terminated); line is
     * the reader's line number. Returns the number of characters consumed (through "?>" when the
     * block compiled to its end) and stores the line number reached at lineOut.
     */
    virtual int32_t runBlock(
        KT_ParaMan& manager, const char* text, int32_t available, int32_t line, int32_t* lineOut)
        = 0;
    /** The read has ended: log the variables and drop the context. */
    virtual void endRead(KT_ParaMan& manager) = 0;
};

/** A bounded text the writer's `appendText` callback appends to. */
struct KT_PresetTextSink {
    char* text;
    /** Characters written (the text stays zero-terminated behind them). */
    int32_t length;
    /** Bytes at text, terminator included. */
    int32_t capacity;
    /** Set when a piece did not fit (it is cut). */
    bool overflow;
};

namespace KT_PresetText {

/** Bytes of a binary chunk's header: tag, size, minimum, default. */
constexpr int32_t kChunkHeaderBytes = 16;
/** The chunk tag in memory order of a little-endian writer, and as a big-endian writer left it. */
constexpr char kChunkTag[4] = { 'c', 'b', 'T', 'K' };
constexpr char kSwappedChunkTag[4] = { 'K', 'T', 'b', 'c' };
/** Characters a line of the text keeps. */
constexpr int32_t kMaxLineCharacters = 251;
/** Largest binary section the reader decodes. */
constexpr int32_t kMaxBinaryBytes = 1000000;
/** Largest modulation-source map a text may ask for ("#nm", "#nv"). */
constexpr int32_t kMaxSourceMap = 4096;
/** The text behind which the chunk buffer's guard lies. */
constexpr char kGuardText[] = "DEADBEEF_HERE";

/**
 * A meta text as written into the header: `KT_STD::escapeString` (tab, line feed, carriage
 * return, both quotes, backslash) and a star before a slash written "*\/", so that the text
 * cannot end its quoted value or the header. Any thread.
 */
std::string escapeMetaText(const char* text, size_t length);

/**
 * Decodes a meta value in place: "\/" becomes "/", then the backslash sequences of
 * `KT_STD::unescape`. Any thread.
 */
void unescapeMetaText(char* text);

/** The keys of a meta header, in the order `walkMetaHeader` numbers them. */
constexpr const char* kMetaKeys[6]
    = { "Author:", "Description:", "Usage:", "Categories:", "Features:", "Character:" };

/**
 * Walks a meta header's text in text[start, size), as the preset reader reads it: each key of
 * `kMetaKeys` counts once and only outside quoted values, a value is quoted right after its key
 * (blanks and control bytes between), a backslash escapes the byte after it, and a value never
 * closed is no value. Calls `onValue` with the key's number and the value's bytes between its
 * quotes (still escaped); answers the position of the first "*" "/" outside values, or `size`
 * when the header never closes. Every reader of the header (the scan, the rewrite, the NKS
 * export) walks it here, so they agree on where values and the header end. Any thread.
 */
size_t walkMetaHeader(const char* text, size_t start, size_t size,
    const std::function<void(int key, size_t valueStart, size_t valueLength)>& onValue);

/** The carriage returns and line feeds among the length bytes at text. Any thread. */
size_t countLineEnds(const char* text, size_t length);

/**
 * Makes every line end of a decoded meta value a carriage return and line feed, the pair each
 * escaped line end reads back as, keeping the text within capacity bytes with its terminator.
 * Any thread.
 */
void pairLineEnds(char* text, size_t capacity);

/**
 * Whether name equals the short-name field of size bytes, or with alternatives one of the
 * zero-separated names in it. Any thread.
 */
bool matchesShortName(const char* field, size_t size, bool alternatives, const char* name);

/**
 * The short name of a module preset's "#cm=" line: up to two trailing characters of code at
 * most that of '@' (digits, blanks, punctuation) are cut, keeping at least one character, so
 * that a preset of "VCF1" loads into "VCF2". Any thread.
 */
void stripModuleNumber(char* name);

/**
 * Whether a preset text is whole as far as its form tells, read as the preset reader reads it:
 * a meta header, comments and script blocks that end, lines of the form "key=value" without
 * control bytes (a number where the value starts like one, a quoted name that closes, whole
 * numbers for "#nm" and "#nv", a hex version), a last line with its line end (every writer
 * ends its lines) and a binary section that decodes (its own checksum). Unknown keys and
 * parameters pass: other versions and products name other parameters. Answers "" for a
 * whole text, else the damage in words, naming the line. length bounds the bytes; the text
 * ends at its first zero byte. Reads only; any thread.
 */
std::string findDamage(const char* text, size_t length);

/** value rounded to the nearest whole number, halves away from zero, within int32. */
int32_t roundHalfAway(float value);

} // namespace KT_PresetText
