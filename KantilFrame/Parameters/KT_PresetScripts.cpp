#include "KantilFrame/Parameters/KT_PresetScripts.h"

#include "KantilFrame/Base/KT_LogBudget.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "KantilFrame/Parameters/KT_ParamKeyWords.h"
#include "KantilFrame/Scripts/KT_PScript.h"
#include "KantilFrame/Scripts/KT_ScriptLimits.h"

#include <exception>

namespace {

/** Marks a slot busy for the lifetime of a block. */
struct BusyMark {
    explicit BusyMark(bool& flag)
        : mFlag(flag)
    {
        mFlag = true;
    }
    ~BusyMark() { mFlag = false; }
    BusyMark(const BusyMark&) = delete;
    BusyMark& operator=(const BusyMark&) = delete;
    bool& mFlag;
};

} // namespace

KT_PresetScripts::KT_PresetScripts(KT_ParaMan* paraMan)
    : mParaMan(paraMan)
    , mReadStepBudget(KT_ScriptLimits::kMaxStepsPerRead)
{
    mSlots[0].keyWords = std::make_unique<ParamKeyWords>(paraMan);
}

KT_PresetScripts::~KT_PresetScripts() = default;

ParamKeyWords* KT_PresetScripts::getKeyWords() const
{
    return mSlots[0].keyWords.get();
}

KT_PScript* KT_PresetScripts::getContext(int32_t level) const
{
    return level >= 0 && level < kLevels ? mSlots[level].context.get() : nullptr;
}

KT_PresetScripts::Slot& KT_PresetScripts::slotOf(const KT_ParaMan& manager)
{
    int32_t level = manager.mReadLevel;
    if (level < 0)
        level = 0;
    if (level >= kLevels)
        level = kLevels - 1;
    return mSlots[level];
}

char* KT_PresetScripts::writableText(Slot& slot, const char* text, int32_t available)
{
    // Every block of one read ends where the text ends: one copy serves them all, so a text
    // of many blocks is copied once rather than once per block.
    if (slot.copiedFrom != nullptr && text >= slot.copiedFrom && text + available == slot.copiedEnd)
        return slot.text.data() + (text - slot.copiedFrom);
    slot.text.assign(text, text + available);
    slot.text.push_back(0);
    slot.copiedFrom = text;
    slot.copiedEnd = text + available;
    return slot.text.data();
}

int32_t KT_PresetScripts::passOver(
    const char* text, int32_t available, int32_t line, int32_t* lineOut)
{
    int32_t p = 0;
    while (p < available && !(text[p] == '?' && p + 1 < available && text[p + 1] == '>')) {
        if (text[p] == '\n')
            ++line;
        ++p;
    }
    *lineOut = line;
    return p < available ? p + 2 : available;
}

int32_t KT_PresetScripts::runGuarded(
    Slot& slot, const char* text, int32_t available, int32_t line, int32_t* lineOut)
{
    if (!slot.keyWords)
        slot.keyWords = std::make_unique<ParamKeyWords>(mParaMan);
    if (!slot.context) {
        slot.copiedFrom = nullptr;
        slot.copiedEnd = nullptr;
        slot.context = std::make_unique<KT_PScript>(slot.keyWords.get());
        slot.context->setStepBudget(mReadStepBudget);
    }
    char* writable = writableText(slot, text, available);
    int32_t consumed = slot.context->compileAndRun(writable, line, 0);
    *lineOut = int32_t(slot.context->mLine);
    if (consumed < 0)
        consumed = 0;
    if (consumed > available)
        consumed = available;
    return consumed;
}

void KT_PresetScripts::dropContext(Slot& slot)
{
    slot.context.reset();
    if (slot.keyWords)
        slot.keyWords->clearSymbols();
    slot.text.clear();
    slot.text.shrink_to_fit();
    slot.copiedFrom = nullptr;
    slot.copiedEnd = nullptr;
}

int32_t KT_PresetScripts::runBlock(
    KT_ParaMan& manager, const char* text, int32_t available, int32_t line, int32_t* lineOut)
{
    *lineOut = line;
    if (text == nullptr || available <= 0)
        return 0;
    // Inside a preset read the read's budget covers the block; a block run on its own gets one.
    KT_LogBudgetScope logBudget(KT_LogBudget::kCallsPerPresetRead, "Preset script");
    Slot& slot = slotOf(manager);
    if (slot.busy || slot.failed) {
        KT_STD::debugPrint("ERROR: script block in line %d passed over: %s\n", int(line),
            slot.busy ? "a script of this read level is running" : "an earlier block failed");
        return passOver(text, available, line, lineOut);
    }
    BusyMark busy(slot.busy);
    try {
        return runGuarded(slot, text, available, line, lineOut);
    } catch (const char* message) {
        KT_STD::debugPrint("ALERT! script block in line %d failed: %s\n", int(line), message);
    } catch (const std::exception& e) {
        KT_STD::debugPrint("ALERT! script block in line %d failed: %s\n", int(line), e.what());
    } catch (...) {
        KT_STD::debugPrint("ALERT! script block in line %d failed\n", int(line));
    }
    // The context may be half way through a statement: it is not used again in this read.
    try {
        dropContext(slot);
    } catch (...) {
        KT_STD::debugPrint("ALERT! script context could not be released\n");
    }
    slot.failed = true;
    return passOver(text, available, line, lineOut);
}

void KT_PresetScripts::endRead(KT_ParaMan& manager)
{
    KT_LogBudgetScope logBudget(KT_LogBudget::kCallsPerPresetRead, "Preset script");
    Slot& slot = slotOf(manager);
    if (slot.busy)
        return;
    try {
        if (slot.context)
            slot.context->dumpVariables();
    } catch (const char* message) {
        KT_STD::debugPrint("ALERT! script variables could not be listed: %s\n", message);
    } catch (...) {
        KT_STD::debugPrint("ALERT! script variables could not be listed\n");
    }
    try {
        dropContext(slot);
    } catch (...) {
        KT_STD::debugPrint("ALERT! script context could not be released\n");
    }
    slot.failed = false;
}
