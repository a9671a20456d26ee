#pragma once
/**
 * `KT_PresetScripts`: runs the script blocks of preset text for one parameter manager.
 *
 * The manager creates one in its constructor and installs it as its `KT_PresetScriptRunner`.
 * The reader hands it every "<?" block of a text. The first block of a read creates the read's
 * script context (`KT_PScript`) over the manager's keyword table (`ParamKeyWords`); later
 * blocks of the same text reuse it, so their variables and functions stay visible. When the read
 * ends the context logs its variables (`dumpVariables`) and is deleted.
 *
 * Limits: one read may execute at most `KT_ScriptLimits::kMaxStepsPerRead` instructions over
 * all its blocks (the context carries the budget); the context caps storage, arrays, code,
 * names and call depth itself. A block that is refused or stopped leaves the rest of the text to
 * the reader. What a block and the variable list log counts to the read's log budget
 * (`KT_LogBudgetScope`; a block run outside a read gets a budget of its own).
 *
 * Exception barrier: the reader runs under the instance's render lock, so nothing a script
 * triggers (a failed assertion, a module that throws from a parameter change, an allocation
 * failure) may leave `runBlock` or `endRead`. A throw is logged, the read's context is dropped,
 * and the read's later blocks are passed over; the reader goes on behind the block.
 *
 * Nested reads (a read started while another one of the same manager is under way) get their
 * own context and keyword table per nesting level, so that the end of the inner read cannot
 * free what the outer read's script still uses.
 *
 * Thread contract: the thread that reads the preset text, under the instance lock.
 */
#include "KantilFrame/Parameters/KT_PresetText.h"

#include <cstdint>
#include <memory>
#include <vector>

class KT_PScript;
class KT_ParaMan;
class ParamKeyWords;

class KT_PresetScripts : public KT_PresetScriptRunner {
public:
    explicit KT_PresetScripts(KT_ParaMan* paraMan);
    ~KT_PresetScripts() override;
    KT_PresetScripts(const KT_PresetScripts&) = delete;
    KT_PresetScripts& operator=(const KT_PresetScripts&) = delete;

    int32_t runBlock(KT_ParaMan& manager, const char* text, int32_t available, int32_t line,
        int32_t* lineOut) override;
    void endRead(KT_ParaMan& manager) override;

    /** The manager's keyword table (nesting level 0). */
    ParamKeyWords* getKeyWords() const;
    /** The context of the read under way at nesting level (0 to 7), or null. */
    KT_PScript* getContext(int32_t level) const;
    /** Instructions each later read may execute over all its blocks. */
    void setReadStepBudget(int64_t steps) { mReadStepBudget = steps; }
    int64_t getReadStepBudget() const { return mReadStepBudget; }

    static constexpr int32_t kLevels = 8;

private:
    struct Slot {
        std::unique_ptr<ParamKeyWords> keyWords;
        std::unique_ptr<KT_PScript> context;
        /** A writable, terminated copy of the text from the first block to the text's end. */
        std::vector<char> text;
        const char* copiedFrom = nullptr;
        const char* copiedEnd = nullptr;
        /** A block of this level is running (a nested read must not use the slot). */
        bool busy = false;
        /** A block of this read threw: its context is gone, later blocks are passed over. */
        bool failed = false;
    };

    Slot& slotOf(const KT_ParaMan& manager);
    char* writableText(Slot& slot, const char* text, int32_t available);
    int32_t runGuarded(
        Slot& slot, const char* text, int32_t available, int32_t line, int32_t* lineOut);
    void dropContext(Slot& slot);
    /** Passes over a block up to its "?>" (consumed characters; the line reached at lineOut). */
    static int32_t passOver(const char* text, int32_t available, int32_t line, int32_t* lineOut);

    KT_ParaMan* mParaMan;
    int64_t mReadStepBudget;
    Slot mSlots[kLevels];
};
