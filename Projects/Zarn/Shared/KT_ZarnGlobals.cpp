#include "Projects/Zarn/Shared/KT_ZarnGlobals.h"

#include "KantilFrame/Base/KT_Relaxed.h"
#include "KantilFrame/Math/KT_Random.h"
#include "KantilFrame/Objects/KT_ModuleRecords.h"
#include "KantilFrame/Objects/KT_ProcessFrame.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "Projects/Zarn/Shared/KT_ZarnGlobalSettings.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

using Settings = KT_ZarnGlobalSettings;
using G = KT_ZarnGlobals;

constexpr int32_t kSpreadSlots = Settings::kNumSpreads;

struct GlobalsTable {
    ParameterInfo records[G::kNumParameters];
    KT_ValueText accuracyNames[4];
    KT_ValueText offlineNames[2];
    KT_ValueText unavailableNames[2];
    KT_ValueText transientNames[4];

    GlobalsTable()
    {
        ParameterInfo("Acc", "Accuracy", KT_PARAM_DISCRETE, 0.f, 3.f, 2.f, "")
            .setFlags(KT_PF_Notify | KT_PF_Instance)
            .assignChecked(records[G::kAcc]);
        ParameterInfo("OffAcc", "OfflineAcc", KT_PARAM_DISCRETE, 0.f, 1.f, 0.f, "")
            .setFlags(KT_PF_Notify | KT_PF_Instance)
            .assignChecked(records[G::kOffAcc]);
        for (int32_t osc = 0; osc < 3; ++osc) {
            for (int32_t voice = 0; voice < 8; ++voice) {
                char shortName[16];
                char longName[32];
                std::snprintf(shortName, sizeof(shortName), "V%dT%d", int(voice + 1), int(osc + 1));
                std::snprintf(
                    longName, sizeof(longName), "V%dTune%d", int(voice + 1), int(osc + 1));
                ParameterInfo(shortName, longName, KT_PARAM_CONTINUOUS, -100.f, 100.f, 0.f, "")
                    .setFlags(KT_PF_FineStep | KT_PF_Notify)
                    .assignChecked(records[G::kFirstTune + 8 * osc + voice]);
            }
        }
        ParameterInfo("TSlop", "TuneSlop", KT_PARAM_CONTINUOUS, 0.f, 100.f, 35.f, "")
            .setFlags(KT_PF_FineStep | KT_PF_Notify)
            .assignChecked(records[G::kTSlop]);
        ParameterInfo("TPots", "TrimPots", KT_PARAM_COMPLEX_DATA, 0.f, 256.f, 1.f, "")
            .setFlags(KT_PF_ByteData | KT_PF_Internal)
            .assignChecked(records[G::kTPots]);
        struct Spread {
            const char* rndShort;
            const char* rndLong;
            const char* slopShort;
            const char* slopLong;
            float slopDefault;
        };
        static constexpr Spread kSpreads[4] = {
            { "RndC", "RandomCutoff", "CSlop", "CutoffSlop", 10.f },
            { "RndG", "RandomGlide", "GSlop", "GlideSlop", 10.f },
            { "RndP", "RandomPW", "PSlop", "PWSlop", 1.f },
            { "RndE", "RandomEnvrate", "ESlop", "EnvrateSlop", 10.f },
        };
        for (int32_t i = 0; i < 4; ++i) {
            const Spread& s = kSpreads[i];
            ParameterInfo(s.rndShort, s.rndLong, KT_PARAM_DISCRETE, 0.f, 1.f, 0.f, "")
                .setFlags(KT_PF_Notify)
                .assignChecked(records[G::kRndC + 2 * i]);
            ParameterInfo(
                s.slopShort, s.slopLong, KT_PARAM_CONTINUOUS, 0.f, 100.f, s.slopDefault, "")
                .setFlags(KT_PF_FineStep | KT_PF_Notify)
                .assignChecked(records[G::kCSlop + 2 * i]);
        }
        for (int32_t voice = 0; voice < 8; ++voice) {
            char name[16];
            std::snprintf(name, sizeof(name), "V%dMod", int(voice + 1));
            ParameterInfo(name, name, KT_PARAM_CONTINUOUS, -100.f, 100.f, 0.f, "")
                .setFlags(KT_PF_FineStep)
                .assignChecked(records[G::kFirstMod + voice]);
        }
        for (int32_t voice = 0; voice < 16; ++voice) {
            char name[16];
            std::snprintf(name, sizeof(name), "V%dLed", int(voice + 1));
            ParameterInfo(name, name, KT_PARAM_METER, 0.f, 1.f, 0.f, "")
                .assignChecked(records[G::kFirstLed + voice]);
        }
        ParameterInfo("TransM", "Transient Mode", KT_PARAM_DISCRETE, 0.f, 3.f, 0.f, "")
            .assignChecked(records[G::kTransM]);
        ParameterInfo("CtrPge", "Center Page", KT_PARAM_DISCRETE, 0.f, 4.f, 0.f, "")
            .setFlags(KT_PF_Instance)
            .assignChecked(records[G::kCtrPge]);

        static const char* const kAccuracy[4] = { "draft", "fast", "great", "divine" };
        static const char* const kOffline[2] = { "same", "best" };
        static const char* const kUnavailable[2] = { "n/a", "n/a" };
        static const char* const kTransient[4] = { "analog", "dc reset", "vcf reset", "osc reset" };
        KT_fillValueList(accuracyNames, kAccuracy, 4);
        KT_fillValueList(offlineNames, kOffline, 2);
        KT_fillValueList(unavailableNames, kUnavailable, 2);
        KT_fillValueList(transientNames, kTransient, 4);
    }
};

GlobalsTable& table()
{
    static GlobalsTable t;
    return t;
}

// Built at load, as every module's table is.
const GlobalsTable& gBuiltAtLoad = table();

/** Which spread kind a "Rnd" or slop parameter acts on, as (first raw slot, slop selector). */
struct MapAction {
    int32_t index;
    bool regenerate;
    int32_t first;
    int32_t slop;
};
constexpr MapAction kMapActions[] = {
    { G::kTSlop, false, 0, G::kSlopTune },
    { G::kRndC, true, 24, G::kSlopCutoff },
    { G::kCSlop, false, 24, G::kSlopCutoff },
    { G::kRndG, true, 32, G::kSlopGlide },
    { G::kGSlop, false, 32, G::kSlopGlide },
    { G::kRndP, true, 40, G::kSlopPulseWidth },
    { G::kPSlop, false, 40, G::kSlopPulseWidth },
    { G::kRndE, true, 48, G::kSlopEnvRate },
    { G::kESlop, false, 48, G::kSlopEnvRate },
};

int32_t clampQuality(int32_t level)
{
    return std::clamp(level, 0, 3);
}

/** A discrete value as the parameter manager stores it, truncated; a NaN keeps fallback. */
int32_t truncatedLevel(float value, int32_t fallback)
{
    if (!std::isfinite(value))
        return fallback;
    return clampQuality(int32_t(std::clamp(value, -1.f, 4.f)));
}

} // namespace

KT_ZarnGlobals::KT_ZarnGlobals(KT_Instance* audioMan, const char* name)
    : KT_AudioObject(audioMan, name)
{
    (void)gBuiltAtLoad;
    std::copy(std::begin(table().records), std::end(table().records), std::begin(mInfo));
    configure(0x40100, kNumParameters, 0, 1, 1);
}

KT_ZarnGlobalSettings* KT_ZarnGlobals::settings() const
{
    return reinterpret_cast<KT_ZarnGlobalSettings*>(mSharedMemory);
}

// ---- messages and quality ---------------------------------------------------------------------

void KT_ZarnGlobals::refreshRenders()
{
    sendMessage(0, KT_MSG_RefreshCallbacks, 0, nullptr);
}

void KT_ZarnGlobals::applyRenderMode(KT_ZarnGlobalSettings& block)
{
    const bool offlineBest = renderMode == 1 && block.offlineAccuracy != 0;
    if (!offlineBest)
        block.quality = clampQuality(block.accuracy);
    if (renderMode == 1 && block.offlineAccuracy == 1)
        block.quality = 3;
}

void KT_ZarnGlobals::receiveMessage(
    KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    if (code == KT_MSG_RenderMode) {
        renderMode = argument;
        if (KT_ZarnGlobalSettings* block = settings())
            applyRenderMode(*block);
        refreshRenders();
    }
    KT_AudioObject::receiveMessage(sender, code, argument, pointer);
}

// ---- memory and set-up --------------------------------------------------------------------------

int32_t KT_ZarnGlobals::getVoiceMemorySize()
{
    return 0;
}

int32_t KT_ZarnGlobals::getSharedMemorySize()
{
    return int32_t(sizeof(KT_ZarnGlobalSettings));
}

void KT_ZarnGlobals::setup(KT_RenderIO* context)
{
    KT_ZarnGlobalSettings* block = settings();
    if (block == nullptr)
        return;
    block->oscModel = -1;
    block->rescaled = 0;
    block->hpfFeedback = 1;
    block->modRow = mFirstModBuffer;
    regenerateVoiceMapRange(0, 48);
    glideSpreads = &block->scaledSpreads[KT_ZarnGlobalSettings::kGlide * 8];
}

float** KT_ZarnGlobals::getVoiceSpreadTable()
{
    return &glideSpreads;
}

void KT_ZarnGlobals::setVoiceActivitySource(uint32_t* activity)
{
    voiceActivity = activity;
}

// ---- the voice map
// --------------------------------------------------------------------------------

void KT_ZarnGlobals::generateVoiceMap(int32_t first, int32_t end)
{
    KT_ZarnGlobalSettings* block = settings();
    if (block == nullptr || first < 0 || end > kSpreadSlots || end <= first)
        return;
    // The render draws the map while a state save copies the trim block it lies in: whole
    // words, atomically.
    float* raw = block->rawSpreads;
    float sum = 0.f;
    float minimum = 1.0f;
    float maximum = -1.0f;
    for (int32_t i = first; i < end; ++i) {
        const float v = KT_RandomSequence::drawSharedUnit();
        KT_Relaxed::store(raw[i], v);
        sum += v;
        minimum = std::min(minimum, v);
        maximum = std::max(maximum, v);
    }
    const int32_t n = end - first;
    float mean = sum / float(n);
    float d = std::max(std::fabs(minimum - mean), std::fabs(maximum - mean));
    if (d == 0.f)
        d = 1.f;
    if (n == 1) {
        mean = 0.f;
        d = 1.f;
    }
    for (int32_t i = first; i < end; ++i)
        KT_Relaxed::store(raw[i], (KT_Relaxed::load(raw[i]) - mean) * 100.f / d);
}

void KT_ZarnGlobals::regenerateVoiceMapRange(int32_t first, int32_t count)
{
    for (int32_t a = first; a < count + 8; a += 8) {
        generateVoiceMap(a, a + 4);
        generateVoiceMap(a + 4, a + 8);
    }
}

void KT_ZarnGlobals::scaleVoiceMap(int32_t first, int32_t count, int32_t slop)
{
    KT_ZarnGlobalSettings* block = settings();
    if (block == nullptr || slop < 0 || slop >= 5)
        return;
    float s = block->slops[slop];
    if (!std::isfinite(s))
        s = 0.f;
    const float factor = (s / 100.f) * (s / 100.f);
    const int32_t begin = std::max(first, 0);
    const int32_t last = std::min(count + 7, kSpreadSlots - 1);
    for (int32_t i = begin; i <= last; ++i) {
        float raw = block->rawSpreads[i];
        // Preset data lands here unchecked; the renders must never see a NaN or a wild spread.
        raw = std::isfinite(raw) ? std::clamp(raw, -100.f, 100.f) : 0.f;
        // The render rescales while a state save copies the block: whole words, atomically.
        KT_Relaxed::store(block->rawSpreads[i], raw);
        KT_Relaxed::store(block->scaledSpreads[i], factor * raw / 100.f);
    }
}

void KT_ZarnGlobals::rescaleOnce(KT_ZarnGlobalSettings& block)
{
    regenerateVoiceMapRange(0, 48);
    float* raw = block.rawSpreads;
    for (int32_t v = 0; v < 8; ++v) {
        raw[v] = raw[v] * 0.1f;
        raw[8 + v] = (raw[8 + v] + 100.f) * 0.5f;
        raw[16 + v] = (raw[16 + v] - 100.f) * 0.5f;
    }
    scaleVoiceMap(0, 16, kSlopTune);
    scaleVoiceMap(24, 24, kSlopCutoff);
    scaleVoiceMap(32, 32, kSlopGlide);
    scaleVoiceMap(40, 40, kSlopPulseWidth);
    scaleVoiceMap(48, 48, kSlopEnvRate);
    block.rescaled = 1;
}

// ---- parameters
// ------------------------------------------------------------------------------------

ParameterInfo* KT_ZarnGlobals::getParameterInfo(int32_t index)
{
    if (index < 0 || index >= kNumParameters)
        return nullptr;
    if (KT_ZarnGlobalSettings* block = settings()) {
        if (block->rescaled == 0)
            rescaleOnce(*block);
        if (index >= kFirstTune + 1 && index <= kLastTune)
            mInfo[index].defaultValue = block->rawSpreads[index - kFirstTune];
    }
    return &mInfo[index];
}

int32_t KT_ZarnGlobals::getValueList(int32_t index, KT_ValueText** list)
{
    GlobalsTable& t = table();
    KT_ValueText* chosen = nullptr;
    int32_t count = 0;
    if (index == kAcc) {
        chosen = t.accuracyNames;
        count = 4;
    } else if (index == kOffAcc) {
        chosen = renderMode == -1 ? t.unavailableNames : t.offlineNames;
        count = 2;
    } else if (index == kTransM) {
        chosen = t.transientNames;
        count = 4;
    }
    if (list != nullptr && chosen != nullptr)
        *list = chosen;
    return count;
}

void* KT_ZarnGlobals::getParameterPointer(int32_t index)
{
    KT_ZarnGlobalSettings* block = settings();
    if (block == nullptr || index < 0 || index >= kNumParameters)
        return nullptr;
    if (index == kAcc)
        return &block->accuracy;
    if (index == kOffAcc)
        return &block->offlineAccuracy;
    if (index >= kFirstTune && index <= kLastTune)
        return &block->rawSpreads[index - kFirstTune];
    if (index == kTPots)
        return block->rawSpreads;
    if (index == kTSlop || index == kCSlop || index == kGSlop || index == kPSlop || index == kESlop)
        return &block->slops[index == kTSlop ? 0 : (index - kCSlop) / 2 + 1];
    if (index >= kFirstMod && index < kFirstMod + 8)
        return &block->voiceMod[index - kFirstMod];
    if (index >= kFirstLed && index < kFirstLed + 16)
        return &block->voiceLeds[index - kFirstLed];
    if (index == kTransM)
        return &block->transientMode;
    return nullptr;
}

void KT_ZarnGlobals::parameterChanged(int32_t& index, float& value, float& extra)
{
    KT_ZarnGlobalSettings* block = settings();
    if (block == nullptr)
        return;
    if (index == kAcc) {
        const int32_t level = truncatedLevel(value, block->accuracy);
        if (!(renderMode == 1 && block->offlineAccuracy != 0))
            block->quality = level;
        refreshRenders();
        return;
    }
    if (index == kOffAcc) {
        if (renderMode == 1) {
            block->quality = block->offlineAccuracy != 0 ? 3 : clampQuality(block->accuracy);
            refreshRenders();
        }
        return;
    }
    if (index >= kFirstTune && index <= kLastTune) {
        scaleVoiceMap(0, 16, kSlopTune);
        return;
    }
    for (const MapAction& action : kMapActions) {
        if (action.index != index)
            continue;
        if (action.regenerate)
            regenerateVoiceMapRange(action.first, action.first);
        scaleVoiceMap(action.first, action.slop == kSlopTune ? 16 : action.first, action.slop);
        return;
    }
}

// ---- voice events, source and render
// ----------------------------------------------------------------

void KT_ZarnGlobals::updateVoiceLeds()
{
    KT_ZarnGlobalSettings* block = settings();
    if (voiceActivity == nullptr || block == nullptr)
        return;
    // The word is written by the voice circuit and the LEDs are read by the editor's meters.
    const uint32_t bits = std::atomic_ref<uint32_t>(*voiceActivity).load(std::memory_order_relaxed);
    for (int32_t i = 0; i < 16; ++i) {
        std::atomic_ref<float>(block->voiceLeds[i])
            .store(((bits >> i) & 1u) != 0 ? 1.0f : 0.0f, std::memory_order_relaxed);
    }
}

int32_t KT_ZarnGlobals::voiceEvent(
    int32_t& voice, int32_t& kind, float& value, float& value2, KT_RenderIO* io)
{
    updateVoiceLeds();
    return 0;
}

void KT_ZarnGlobals::getModSourceName(int32_t index, KT_ModSourceName* record)
{
    if (record == nullptr)
        return;
    KT_AudioObject::getModSourceName(index, record);
    std::memset(record->name, 0, sizeof(record->name));
    std::memcpy(record->name, "VoiceMap", 8);
}

KT_ProcessCallback KT_ZarnGlobals::getProcessCallback(KT_RenderIO* context)
{
    return &KT_ZarnGlobals::renderVoiceMap;
}

void KT_ZarnGlobals::process(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    renderVoiceMap(firstSubBlock, numSubBlocks, frame, io);
}

void KT_ZarnGlobals::renderVoiceMap(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    if (firstSubBlock == nullptr || numSubBlocks == nullptr || frame == nullptr || io == nullptr
        || io->mModRows == nullptr)
        return;
    const auto* block = static_cast<const KT_ZarnGlobalSettings*>(frame->myParams);
    const int32_t first = *firstSubBlock;
    const int32_t count = *numSubBlocks;
    if (block == nullptr || first < 0 || count < 1 || first + count > 4)
        return;
    const int32_t row = block->modRow;
    if (row < 0 || row >= io->mNumModBuffers)
        return;
    float value = block->voiceMod[frame->voiceIndex & 7];
    value = std::isfinite(value) ? std::clamp(value, -100.f, 100.f) * 0.01f : 0.f;
    std::fill_n(io->mModRows + 16 * row + 4 * first, 4 * count, value);
}
