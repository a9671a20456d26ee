#pragma once
/**
 * `CustomParamTable`: the published-parameter table of one plug-in ID.
 *
 * Hosts store automation under a published ID, so that ID must not move when the engine gains
 * parameters. The table maps each published ID to an automation slot (the published index the
 * parameter manager gave a parameter), to the parameter's internal index and to a display name.
 * `buildDefault` makes one entry per automation slot; `load` reads the product's file
 * "com.<maker>.<product>.publicparams.txt" from its support folder and then fills every
 * published ID the file left open with the next free slot, so without a file the table is the
 * identity. The parameter manager applies it (`applyCustomParamTable`).
 *
 * The file comes from outside: its size is capped, only the first 63 characters of a line
 * count, a line without a decimal ID, IDs outside the table, unknown or non-automatable
 * parameters, a second line for one ID or for one slot are logged and skipped; a display name is
 * cut to its 23-character field. At most `kMaxLoggedLines` lines of one file are logged (then
 * one line with the number left out), and after `kMaxUnknownParameters` unknown parameters the
 * rest of the file is ignored: a hostile file must not use up the process's log.
 *
 * The reader sees the instance only through `Parameters` (the audio manager answers it through
 * `KT_Instance`), so that it can also be driven without an engaged instance.
 *
 * Thread contract: built and loaded on the UI thread by the first instance of a plug-in ID
 * while it loads its preferences; afterwards only read (UI thread of any instance).
 */
#include "KantilFrame/Objects/KT_Object.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"

#include <cstdint>
#include <vector>

class KT_Instance;

class CustomParamTable : public KT_Object, public KT_PublishedParameterTable {
public:
    /** The published parameters the table is made for. */
    class Parameters {
    public:
        /** Number of automation slots (the published parameters). */
        virtual int32_t getSlotCount() = 0;
        /** The record in automation slot `slot` (its ParamID: the internal index); null: none. */
        virtual const ParameterInfo* getSlotParameter(int32_t slot) = 0;
        /** A record by module and parameter short names; null when there is none. */
        virtual const ParameterInfo* findParameter(const char* module, const char* parameter) = 0;

    protected:
        Parameters() = default;
        Parameters(const Parameters&) = default;
        Parameters& operator=(const Parameters&) = default;
        ~Parameters() = default;
    };

    /** Entry of one automation slot. */
    struct Entry {
        uint8_t unused[24];
        /** Published ID that answers to this slot; -1 while unassigned. */
        int32_t publishedID;
        /** The slot's own index. */
        int32_t slot;
        /** Display name, NUL-terminated, at most 23 characters. */
        char name[24];
    };
    static constexpr int32_t kNameCapacity = int32_t(sizeof(Entry::name));
    /** Characters of a file line that count. */
    static constexpr int32_t kMaxLineLength = 63;
    /** Files larger than this are not read (the identity table stays). */
    static constexpr int64_t kMaxFileBytes = 1 << 20;
    /** Lines of one file's problems that reach the log. */
    static constexpr int32_t kMaxLoggedLines = 100;
    /** Unknown parameters after which the rest of a file is ignored. */
    static constexpr int32_t kMaxUnknownParameters = 100;

    /** An empty table (no entries). */
    CustomParamTable();
    ~CustomParamTable() override;

    const char* getName() const override;

    /**
     * One entry per published parameter of the audio manager, in slot order, named with the
     * parameter's long name (cut to 23 characters); both maps unassigned. UI thread.
     */
    void buildDefault(KT_Instance* audioMan);
    void buildDefault(Parameters& parameters);
    /**
     * Reads the product's published-parameter file (when there is one) and fills the gaps.
     * After `buildDefault`; UI thread.
     */
    void load(KT_Instance* audioMan);
    /**
     * Applies the lines of a file content of `size` bytes (need not be NUL-terminated) and
     * fills the gaps; what `load` does with the file it read. UI thread.
     */
    void applyText(KT_Instance* audioMan, const char* text, int64_t size);
    void applyText(Parameters& parameters, const char* text, int64_t size);

    /** Internal parameter index of published ID id (-1 unassigned); outside: logged, 0. */
    int32_t getInternalIDFromPublished(int32_t id) override;
    /** Display name of published ID id; "" when unassigned or outside (logged). */
    const char* getEntryFromPublished(int32_t id) override;

    int32_t getCount() const { return mCount; }
    /** Automation slot of published ID id; -1 when unassigned or outside. */
    int32_t getSlotFromPublished(int32_t id) const;
    /** The entry of automation slot `slot`; null outside. */
    const Entry* getEntry(int32_t slot) const;

private:
    /** What the reader keeps from line to line of one file. */
    struct Reading {
        int32_t line = 0;
        /** The previous line's published ID. */
        int32_t last = -1;
        int32_t logged = 0;
        int32_t unknown = 0;
    };
    /** Logs one problem of the file unless its share of the log is used up. */
    static void report(Reading& reading, const char* format, ...)
        __attribute__((format(printf, 2, 3)));
    void applyLine(Parameters& parameters, const char* line, Reading& reading);
    void fillGaps(Parameters& parameters);
    static void copyName(char* field, const char* name);

    int32_t mCount = 0;
    std::vector<Entry> mEntries;
    std::vector<int32_t> mPublishedToSlot;
    std::vector<int32_t> mPublishedToInternal;
};
