// The process-wide table of oscillator render instances.

#include "ObjectLibrary/DSP/KT_OscillatorVoice.h"

#include "KantilFrame/Base/KT_RTLog.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOsc.h"

#include <atomic>
#include <mutex>

namespace {

bool isFlag(int32_t value)
{
    return value == 0 || value == 1;
}
bool isOversampling(int32_t value)
{
    return value == 1 || value == 2;
}
bool isDigitalType(int32_t value)
{
    return value >= 0 && value < KT_DIGITAL_NumTypes;
}

std::atomic<bool> gMissingLogged { false };

} // namespace

KT_ProcessCallback* KT_ZarnOscRenderTable::slot(const KT_ZarnOscRenderKey& key)
{
    switch (key.family) {
    case KT_ZarnOscFamily::TripleVco:
        return &tripleVco[key.tuneModulation][key.sync2][key.sync3];
    case KT_ZarnOscFamily::DualVco:
        return &dualVco[key.sync2];
    case KT_ZarnOscFamily::Dco:
        return &dco;
    case KT_ZarnOscFamily::DualVcoEco:
        if (!isOversampling(key.oversampling))
            return nullptr;
        return &dualVcoEco[key.ringModPulse][key.oversampling - 1];
    case KT_ZarnOscFamily::Digital:
        if (!isDigitalType(key.digitalType1) || !isDigitalType(key.digitalType2)
            || !isOversampling(key.oversampling) || !isFlag(key.antiAlias))
            return nullptr;
        return &digital[key.digitalType1][key.digitalType2][key.oversampling - 1][key.antiAlias];
    case KT_ZarnOscFamily::Fallback:
        return &fallback;
    }
    return nullptr;
}

KT_ProcessCallback KT_ZarnOscRenderTable::lookup(const KT_ZarnOscRenderKey& key) const
{
    const KT_ProcessCallback* entry = const_cast<KT_ZarnOscRenderTable*>(this)->slot(key);
    return entry != nullptr ? *entry : nullptr;
}

void KT_ZarnOscRenderTable::build(KT_ZarnOscRenderTable& table)
{
    table.fallback = &KT_ZarnOsc::processFallback;
    installDcoRender(table);
    installTripleVcoRenders(table);
    installDualVcoRenders(table);
    installDualVcoEcoRenders(table);
    installDigitalRenders(table);
    // Each render family linked into the library stores its instances here through its
    // install function; a family that is not linked in leaves its slots empty, and the
    // selection answers those with the fallback render.
}

const KT_ZarnOscRenderTable& KT_ZarnOscRenderTable::get()
{
    // Built once, before the first reader sees it, whatever thread asks first (in practice the
    // load, below).
    static KT_ZarnOscRenderTable table;
    static std::once_flag built;
    std::call_once(built, [] { build(table); });
    return table;
}

KT_ProcessCallback KT_ZarnOscRenderTable::callbackFor(const KT_ZarnOscRenderKey& key)
{
    const KT_ZarnOscRenderTable& table = get();
    const KT_ProcessCallback found = table.lookup(key);
    if (found != nullptr)
        return found;
    if (!gMissingLogged.exchange(true))
        KT_RTLog::post("WARNING: oscillator render family %d is not available, using the "
                       "fallback render",
            static_cast<int32_t>(key.family));
    return table.fallback;
}

namespace {

// Built while the library loads (and asked for again by every oscillator module's constructor),
// so a callback request on the audio thread only ever reads it.
[[maybe_unused]] const KT_ZarnOscRenderTable& gBuiltAtLoad = KT_ZarnOscRenderTable::get();

} // namespace
