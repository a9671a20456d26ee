// The envelope module: parameter table, trigger names, events, messages, reset and set-up.
// The render is in Zarn_ADSRRender.cpp.

#include "Projects/Zarn/Envelopes/Zarn_ADSR.h"

#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Objects/KT_Instance.h"
#include "KantilFrame/Objects/KT_ParameterTableAccess.h"
#include "Projects/Zarn/Shared/KT_ZarnGlobals.h"

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>

static_assert(sizeof(Zarn_ADSR::Block) == 80, "the envelope's parameter block is 80 bytes");
static_assert(offsetof(Zarn_ADSR::Block, settings) == 72);
static_assert(sizeof(KT_ValueText) == 32, "trigger names and value texts share one layout");

namespace {

struct Tables {
    ParameterInfo records[Zarn_ADSR::kNumParameters];
    KT_ValueText models[3];
    KT_ValueText triggers[2];
    KT_ValueText releaseOn[2];

    Tables()
    {
        auto percent = [](const char* s, const char* l, float def) {
            return ParameterInfo(s, l, KT_PARAM_CONTINUOUS, 0.f, 100.f, def, "")
                .setFlags(KT_PF_FineStep | KT_PF_Smoothed | KT_PF_Automatable | KT_PF_Assignable);
        };
        auto discrete = [](const char* s, const char* l, float max, int32_t flags) {
            return ParameterInfo(s, l, KT_PARAM_DISCRETE, 0.f, max, 0.f, "").setFlags(flags);
        };
        percent("Atk", "Attack", 1.f).assignChecked(records[Zarn_ADSR::kAtk]);
        percent("Dec", "Decay", 50.f).assignChecked(records[Zarn_ADSR::kDec]);
        percent("Sus", "Sustain", 100.f).assignChecked(records[Zarn_ADSR::kSus]);
        percent("Rel", "Release", 20.f).assignChecked(records[Zarn_ADSR::kRel]);
        percent("Vel", "Velocity", 0.f).assignChecked(records[Zarn_ADSR::kVel]);
        discrete(
            "VSrc", "VelocitySource", 0.f, KT_PF_ModSource | KT_PF_Hidden | KT_PF_sourceGroup(3))
            .assignChecked(records[Zarn_ADSR::kVSrc]);
        discrete("Model", "Model", 2.f, KT_PF_Automatable)
            .assignChecked(records[Zarn_ADSR::kModel]);
        discrete("Trig", "Trigger", 1.f, KT_PF_Automatable | KT_PF_Notify)
            .assignChecked(records[Zarn_ADSR::kTrig]);
        discrete("Quant", "Quantise", 1.f, KT_PF_Automatable | KT_PF_Notify)
            .assignChecked(records[Zarn_ADSR::kQuant]);
        discrete("Crve", "Curve", 1.f, KT_PF_Automatable | KT_PF_Notify)
            .assignChecked(records[Zarn_ADSR::kCrve]);
        discrete("RelOn", "Release On", 1.f, KT_PF_Automatable | KT_PF_Notify)
            .assignChecked(records[Zarn_ADSR::kRelOn]);
        discrete("KeySrc", "key source", 0.f, KT_PF_ModSource | KT_PF_Hidden | KT_PF_sourceGroup(2))
            .assignChecked(records[Zarn_ADSR::kKeySrc]);
        percent("KeyFlw", "KeyFollow", 0.f).assignChecked(records[Zarn_ADSR::kKeyFlw]);
        static const char* const kModels[3] = { "ADS", "analogue", "digital" };
        static const char* const kTriggers[2] = { "Gate", "Single" };
        static const char* const kReleaseOn[2] = { "VCA", "VCF" };
        KT_fillValueList(models, kModels, 3);
        KT_fillValueList(triggers, kTriggers, 2);
        KT_fillValueList(releaseOn, kReleaseOn, 2);
    }
};

// Built at load, as every module's table is; read-only afterwards.
const Tables gTables;

/** The last decimal digit in the name, 0 without one. */
int32_t lastDigit(const char* name)
{
    int32_t digit = 0;
    for (const char* c = name; c != nullptr && *c != '\0'; ++c) {
        if (std::isdigit(static_cast<unsigned char>(*c)))
            digit = *c - '0';
    }
    return digit;
}

int32_t loadRelaxed(int32_t& word)
{
    return std::atomic_ref<int32_t>(word).load(std::memory_order_relaxed);
}

void storeRelaxed(int32_t& word, int32_t value)
{
    std::atomic_ref<int32_t>(word).store(value, std::memory_order_relaxed);
}

} // namespace

Zarn_ADSR::Zarn_ADSR(
    KT_Instance* audioMan, const char* name, bool amplifier, KT_ZarnGlobals* globals)
    : KT_AudioObject(audioMan, name)
    , mAmplifier(amplifier ? 1 : 0)
    , mGlobals(globals)
    , mTrigRecord(gTables.records[kTrig])
{
    configure(0x40020, kNumParameters, 0, 1, 1);
    std::snprintf(mLabel, sizeof(mLabel), "ADSR %d", int(lastDigit(getName())));
}

void Zarn_ADSR::setTriggerNames(const char (*names)[32], int32_t count)
{
    mTriggerNames = names;
    mNumTriggerNames = names != nullptr && count > 0 ? count : 0;
}

int32_t Zarn_ADSR::getVoiceMemorySize()
{
    return int32_t(sizeof(VoiceState));
}

int32_t Zarn_ADSR::getSharedMemorySize()
{
    return int32_t(sizeof(Block));
}

ParameterInfo* Zarn_ADSR::getParameterInfo(int32_t index)
{
    if (index == kTrig) {
        // Each envelope keeps its own Trig record: ENV1 and ENV2 have lists of different length.
        if (mNumTriggerNames > 0)
            mTrigRecord.maxValue = float(mNumTriggerNames - 1);
        return &mTrigRecord;
    }
    return KT_tableRecord(gTables.records, index);
}

int32_t Zarn_ADSR::getValueList(int32_t index, KT_ValueText** list)
{
    const KT_ValueText* chosen = nullptr;
    int32_t count = 0;
    if (index == kModel) {
        chosen = gTables.models;
        count = 3;
    } else if (index == kTrig) {
        if (mNumTriggerNames > 0) {
            chosen = reinterpret_cast<const KT_ValueText*>(mTriggerNames);
            count = mNumTriggerNames;
        } else {
            chosen = gTables.triggers;
            count = 2;
        }
    } else if (index == kRelOn) {
        chosen = gTables.releaseOn;
        count = 2;
    }
    if (count > 0 && list != nullptr)
        *list = const_cast<KT_ValueText*>(chosen);
    return count;
}

void* Zarn_ADSR::getParameterPointer(int32_t index)
{
    Block* b = block();
    if (b == nullptr)
        return nullptr;
    switch (index) {
    case kAtk:
        return &b->atk;
    case kDec:
        return &b->dec;
    case kSus:
        return &b->sus;
    case kRel:
        return &b->rel;
    case kVel:
        return &b->vel;
    case kVSrc:
        return &b->vSrc;
    case kModel:
        return &b->model;
    case kTrig:
        return &b->trig;
    case kQuant:
        return &b->quant;
    case kCrve:
        return &b->crve;
    case kRelOn:
        return &b->relOn;
    case kKeySrc:
        return &b->keySrc;
    case kKeyFlw:
        return &b->keyFlw;
    default:
        return nullptr;
    }
}

void Zarn_ADSR::parameterChanged(int32_t& index, float& value, float& extra)
{
    (void)extra;
    if (index != kTrig || mNumTriggerNames <= 0)
        return;
    mTriggerModule.store(nullptr);
    Block* b = block();
    const float position = value;
    if (!(position >= 0.f) || !(position < float(mNumTriggerNames)))
        return;
    const char* name = mTriggerNames[int32_t(position)];
    static const char* const kModes[3] = { "Gate", "Single", "Loop" };
    for (int32_t mode = 0; mode < 3; ++mode) {
        if (std::strncmp(name, kModes[mode], 32) == 0) {
            if (b != nullptr)
                storeRelaxed(b->triggerMode, mode);
            return;
        }
    }
    KT_AudioObject* module = mAudioMan != nullptr ? mAudioMan->findModule(name) : nullptr;
    if (module == nullptr)
        return;
    mTriggerModule.store(module);
    if (b != nullptr)
        storeRelaxed(b->triggerMode, kModeModule);
}

Zarn_ADSR::VoiceState* Zarn_ADSR::voiceState(int32_t voice) const
{
    if (voice < 0 || voice >= voiceCopies())
        return nullptr;
    return reinterpret_cast<VoiceState*>(
        mVoiceStride > 0 ? voiceBytes(voice) : (voice == 0 ? mVoiceMemory : nullptr));
}

void Zarn_ADSR::receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    if (code == KT_MSG_CycleStart || code == KT_MSG_HalfCycle) {
        KT_AudioObject* trigger = mTriggerModule.load();
        if (trigger == nullptr || sender != static_cast<KT_Object*>(trigger))
            return;
        const int32_t stage = code == KT_MSG_CycleStart ? kAttack : kRelease;
        const int32_t copies = voiceCopies();
        const int32_t firstVoice = argument < 0 ? 0 : argument;
        const int32_t endVoice = argument < 0 ? copies : argument + 1;
        for (int32_t v = firstVoice; v < endVoice && v < copies; ++v) {
            VoiceState* s = voiceState(v);
            if (s == nullptr)
                continue;
            if (code == KT_MSG_CycleStart && mAmplifier != 0 && loadRelaxed(s->gate) == 0) {
                if (argument >= 0)
                    KT_AudioObject::receiveMessage(sender, code, argument, pointer);
                continue;
            }
            std::atomic_ref<int32_t>(s->messageStage).store(stage, std::memory_order_release);
        }
        return;
    }
    Block* b = block();
    if (code == KT_MSG_FirstKeyDown || code == KT_MSG_LastKeyUp) {
        if (b != nullptr)
            storeRelaxed(
                b->singleState, code == KT_MSG_FirstKeyDown ? kSingleArmed : kSingleReleasing);
        return;
    }
    KT_AudioObject::receiveMessage(sender, code, argument, pointer);
}

void Zarn_ADSR::postEnd(VoiceState& s, int32_t stage, bool fade)
{
    std::atomic_ref<int32_t> pending(s.pending);
    int32_t old = pending.load(std::memory_order_relaxed);
    for (;;) {
        // A start not yet taken over counts as a sounding voice: its end must not be lost.
        const int32_t effective = old != kNoRequest ? (old & kStageMask) : loadRelaxed(s.stage);
        if (effective >= kIdle)
            return;
        const int32_t kept = old != kNoRequest ? (old & (kStartRequest | kFadeRequest)) : 0;
        const int32_t next = kept | stage | (fade ? kFadeRequest : 0);
        if (pending.compare_exchange_weak(
                old, next, std::memory_order_release, std::memory_order_relaxed))
            return;
    }
}

int32_t Zarn_ADSR::voiceEvent(
    int32_t& voice, int32_t& kind, float& value, float& value2, KT_RenderIO* io)
{
    (void)value;
    (void)value2;
    (void)io;
    Block* b = block();
    if (b == nullptr)
        return 0;
    const int32_t mode = loadRelaxed(b->triggerMode);
    VoiceState* s = voiceState(mode == kModeSingle ? 0 : voice);
    if (s == nullptr)
        return 0;
    // Module-triggered, the modulation envelope follows only the trigger module.
    const bool followsNotes = !(mode == kModeModule && mAmplifier == 0);
    std::atomic_ref<int32_t> single(b->singleState);
    switch (kind) {
    case 1:
    case 3: {
        if (mode == kModeSingle) {
            int32_t state = single.load(std::memory_order_relaxed);
            do {
                if (state == kSingleIdle)
                    return 0;
            } while (!single.compare_exchange_weak(state, kSingleIdle, std::memory_order_relaxed));
        }
        storeRelaxed(s->gate, 1);
        if (followsNotes)
            std::atomic_ref<int32_t>(s->pending)
                .store(kAttack | kStartRequest, std::memory_order_release);
        return 0;
    }
    case 0:
    case 2:
    case 202:
        if (mode == kModeSingle && single.load(std::memory_order_relaxed) != kSingleReleasing)
            return 0;
        storeRelaxed(s->gate, 0);
        if (followsNotes)
            postEnd(*s, kind == 202 ? kQuickRelease : kRelease, kind == 2);
        return 0;
    default:
        return 0;
    }
}

KT_ProcessCallback Zarn_ADSR::getProcessCallback(KT_RenderIO* context)
{
    (void)context;
    return &Zarn_ADSR::processCallback;
}

void Zarn_ADSR::reset()
{
    if (Block* b = block()) {
        b->settings = mGlobals != nullptr ? mGlobals->settings() : nullptr;
        b->modEnvelope = mAmplifier == 0 ? 1 : 0;
    }
    for (int32_t v = 0; v < voiceCopies(); ++v) {
        VoiceState* s = voiceState(v);
        if (s == nullptr)
            continue;
        storeRelaxed(s->pending, kIdle);
        storeRelaxed(s->messageStage, kNoRequest);
        storeRelaxed(s->gate, 0);
        s->AttackPhase = 0.f;
        s->LastValue = 0.f;
        s->heldValue = 0.f;
        s->holdCounter = 0;
        s->firstStep = 0;
    }
}

void Zarn_ADSR::getModSourceName(int32_t index, KT_ModSourceName* record)
{
    if (record == nullptr)
        return;
    KT_AudioObject::getModSourceName(index, record);
    record->flags = mAmplifier != 0 ? 0x590000 : 0x90000;
}

void Zarn_ADSR::setup(KT_RenderIO* context)
{
    (void)context;
    if (Block* b = block())
        b->ownRow = mFirstModBuffer;
    if (VoiceState* s = voiceState(0)) {
        std::memset(s, 0, sizeof(*s));
        s->pending = kIdle;
        s->messageStage = kNoRequest;
    }
}

bool Zarn_ADSR::reportStuckAttack(
    float level, float target, float phase, float linearSlope, float expSlope, float stepSize)
{
    if (mStuckReported.exchange(true))
        return false;
    KT_RTLog::post("%s: envelope stuck in its attack curve", mLabel);
    KT_RTLog::post(" myData->LastValue %.2f <= targetValue %.2f, myData->AttackPhase %.2f",
        double(level), double(target), double(phase));
    KT_RTLog::post(" linearSlope %.2f expSlope %.2f stepSize %.2f", double(linearSlope),
        double(expSlope), double(stepSize));
    return true;
}

void Zarn_ADSR::reportRenderFault(const char* what)
{
    if (!mFaultReported.exchange(true))
        KT_RTLog::post("ALERT! %s: %s - voice silenced", mLabel, what);
}
