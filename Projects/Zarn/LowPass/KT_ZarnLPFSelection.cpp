// Low-pass render selection: model, switches, quality and tuning to a render key; the table of
// render instances.

#include "Projects/Zarn/LowPass/KT_ZarnLPFSelection.h"

#include "KantilFrame/Base/KT_RTLog.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPF.h"
#include "Projects/Zarn/LowPass/KT_ZarnLPFParams.h"

#include <atomic>
#include <mutex>

namespace {

bool isQuality(int32_t q)
{
    return q >= 0 && q <= 3;
}

KT_ZarnLPFRenderKey member(
    KT_ZarnLPFFamily family, int32_t quality, bool tuned, int32_t mode, int32_t colour = 0)
{
    KT_ZarnLPFRenderKey key;
    key.family = family;
    key.quality = quality;
    key.tuned = tuned;
    key.mode = mode;
    key.colour = colour;
    return key;
}

int32_t svfMember(int32_t svfMode)
{
    return (svfMode == 1 || svfMode == 2 || svfMode == 3) ? svfMode : 0;
}

int32_t revision(int32_t skRev)
{
    return skRev == 1 ? 1 : 2;
}

std::atomic<bool> gMissingLogged { false };

} // namespace

KT_ZarnLPFRenderKey KT_ZarnLPFSelection::fallback()
{
    return member(KT_ZarnLPFFamily::Bite, 0, false, 2);
}

KT_ZarnLPFRenderKey KT_ZarnLPFSelection::selectFenwie(int32_t quality, bool tuned, bool bandpass)
{
    if (!isQuality(quality))
        return member(KT_ZarnLPFFamily::None, quality, tuned, bandpass ? 1 : 0);
    return member(KT_ZarnLPFFamily::Fenwie, quality, tuned, bandpass ? 1 : 0);
}

KT_ZarnLPFRenderKey KT_ZarnLPFSelection::select(const KT_ZarnLPFParams& p)
{
    if (p.settings == nullptr)
        return member(KT_ZarnLPFFamily::Ladder, kQualityWithoutSettings, false, 0);
    const int32_t model = p.Model;
    if (model >= 5 && model <= 10)
        return member(KT_ZarnLPFFamily::Internal, 0, false, model);
    const int32_t q = p.settings->quality;
    const bool tuned = p.InTune != 0;
    if (model == 4)
        return selectFenwie(q, tuned, p.BpFenw != 0);
    if (!isQuality(q))
        return fallback();
    switch (model) {
    case 0:
        return member(KT_ZarnLPFFamily::Ladder, q, tuned, p.LMode != 0 ? 1 : 0);
    case 1:
        return member(
            KT_ZarnLPFFamily::Cascade, q, tuned, p.LMode != 0 ? 1 : 0, p.LColor != 0 ? 1 : 0);
    case 2:
        return member(KT_ZarnLPFFamily::Multimode, q, tuned, svfMember(p.SvfMode));
    case 3:
        return member(KT_ZarnLPFFamily::Bite, q, tuned, revision(p.SkRev));
    case 11:
        return member(KT_ZarnLPFFamily::Model11, q, false, revision(p.SkRev));
    default:
        return fallback();
    }
}

KT_ProcessCallback* KT_ZarnLPFRenderTable::slot(const KT_ZarnLPFRenderKey& k)
{
    const bool modeFlag = k.mode == 0 || k.mode == 1;
    const bool rev = k.mode == 1 || k.mode == 2;
    if (k.family == KT_ZarnLPFFamily::Internal)
        return (k.mode >= 5 && k.mode <= 10) ? &internal[k.mode - 5] : nullptr;
    if (!isQuality(k.quality))
        return nullptr;
    const int32_t q = k.quality;
    const int32_t t = k.tuned ? 1 : 0;
    switch (k.family) {
    case KT_ZarnLPFFamily::Ladder:
        return modeFlag ? &ladder[k.mode][q][t] : nullptr;
    case KT_ZarnLPFFamily::Cascade:
        return (modeFlag && (k.colour == 0 || k.colour == 1)) ? &cascade[k.mode][k.colour][q][t]
                                                              : nullptr;
    case KT_ZarnLPFFamily::Multimode:
        return (k.mode >= 0 && k.mode <= 3) ? &multimode[k.mode][q][t] : nullptr;
    case KT_ZarnLPFFamily::Bite:
        return rev ? &bite[k.mode - 1][q][t] : nullptr;
    case KT_ZarnLPFFamily::Fenwie:
        return modeFlag ? &fenwie[k.mode][q][t] : nullptr;
    case KT_ZarnLPFFamily::Model11:
        return rev ? &model11[k.mode - 1][q] : nullptr;
    default:
        return nullptr;
    }
}

KT_ProcessCallback KT_ZarnLPFRenderTable::lookup(const KT_ZarnLPFRenderKey& key) const
{
    const KT_ProcessCallback* entry = const_cast<KT_ZarnLPFRenderTable*>(this)->slot(key);
    return entry != nullptr ? *entry : nullptr;
}

void KT_ZarnLPFRenderTable::build(KT_ZarnLPFRenderTable& table)
{
    installLadderRenders(table);
    installCascadeRenders(table);
    installInternalRenders(table);
    installBiteRenders(table);
    installMultimodeRenders(table);
    installFenwieRenders(table);
    installModel11Renders(table);
    // Each low-pass render family stores its instances here through its install function; a
    // family not linked into the library yet leaves its slots empty (see `callbackFor`).
}

const KT_ZarnLPFRenderTable& KT_ZarnLPFRenderTable::get()
{
    static KT_ZarnLPFRenderTable table;
    static std::once_flag built;
    std::call_once(built, [] { build(table); });
    return table;
}

KT_ProcessCallback KT_ZarnLPFRenderTable::callbackFor(const KT_ZarnLPFRenderKey& key)
{
    if (key.family == KT_ZarnLPFFamily::None)
        return nullptr;
    const KT_ProcessCallback found = get().lookup(key);
    if (found != nullptr)
        return found;
    // Every model's renders are installed; an empty slot (a family left out of a build) plays the
    // Ladder at the same quality and tuning rather than nothing, so a patch still sounds filtered.
    KT_ZarnLPFRenderKey standIn;
    standIn.family = KT_ZarnLPFFamily::Ladder;
    standIn.quality = key.quality >= 0 && key.quality < 4 ? key.quality : 2;
    standIn.tuned = key.tuned;
    const KT_ProcessCallback ladder = get().lookup(standIn);
    if (!gMissingLogged.exchange(true))
        KT_RTLog::post("WARNING: low-pass render family %d is not available, playing the %s",
            static_cast<int32_t>(key.family), ladder != nullptr ? "Ladder" : "silence");
    return ladder != nullptr ? ladder : &KT_ZarnLPF::processSilence;
}
