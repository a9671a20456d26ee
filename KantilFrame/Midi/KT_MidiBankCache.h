#pragma once
/**
 * `KT_MidiBankCache`: the text of the MIDI bank cache ("Midi.Bank.Cache.txt" in the
 * "MIDI Programs" folder): a comment line, two empty lines, "#Banks: up to date", then one line
 * "Bank %d: %s (%d)" per bank folder (running number, folder name, entries of its listing).
 *
 * The file can come from anywhere, so the reader trusts nothing in it: the size, the line
 * lengths, the bank count and every number are bounded, and a bank name must be a plain folder
 * name (no separator, no "." or "..", no control character) so that it can never lead outside
 * the "MIDI Programs" folder. Any fault rejects the whole file; the banks are then built from
 * the folders themselves.
 *
 * Thread contract: pure functions on caller-owned text; any thread except the audio thread
 * (they allocate).
 */
#include <cstdint>
#include <string>
#include <vector>

struct KT_MidiBankCacheEntry {
    /** The bank folder's name (one path component). */
    std::string name;
    /** Entries its listing returned when the cache was written. */
    int32_t entries = 0;
};

class KT_MidiBankCache {
public:
    static constexpr const char* kPath = "/patches/MIDI Programs/Midi.Bank.Cache.txt";
    static constexpr const char* kFolder = "/patches/MIDI Programs";
    static constexpr const char* kHeader = "// Cache file that speeds up loading of MIDI Banks";
    static constexpr const char* kUpToDate = "#Banks: up to date";
    /** Largest cache file accepted. */
    static constexpr int64_t kMaxBytes = 1 << 20;
    /** Longest line, without its '\n' (the writer formats a bank line into 600 bytes). */
    static constexpr int32_t kMaxLineBytes = 599;
    static constexpr int32_t kMaxBanks = 4096;
    static constexpr int32_t kMaxEntries = 1000000;

    /**
     * Parses size bytes of data into banks. True when the whole text is a well-formed cache;
     * else false with banks empty and error naming the first fault.
     */
    static bool parse(const char* data, int64_t size, std::vector<KT_MidiBankCacheEntry>& banks,
        std::string& error);
    /** True for a name that is one plain path component (see above). */
    static bool isPlainFolderName(const std::string& name);
};
