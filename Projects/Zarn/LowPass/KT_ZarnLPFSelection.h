#pragma once
/**
 * Which low-pass render instance plays the current settings.
 *
 * `KT_ZarnLPFSelection::select` is a pure mapping from the parameter block (and, through its
 * `settings` pointer, the quality level) to a `KT_ZarnLPFRenderKey`; `KT_ZarnLPFRenderTable`
 * turns a key into the callback. Each render family linked into the library stores its
 * instances in the table through its install function; a slot whose family is not linked in
 * yet answers with the Ladder member of the same quality and tuning.
 *
 * Thread contract: `select` and `selectFenwie` are pure (any thread); the table is built once,
 * before its first reader, whatever thread asks first, and read-only afterwards.
 */
#include "KantilFrame/Objects/KT_ProcessFrame.h"

#include <cstdint>

struct KT_ZarnLPFParams;

enum class KT_ZarnLPFFamily : int32_t {
    Ladder,
    Cascade,
    Multimode,
    Bite,
    Fenwie,
    Internal, ///< models 5..10, one render each
    Model11,
    None, ///< no render (model "Fenwie" at a quality outside 0..3)
};

/** One render instance, known by its configuration. */
struct KT_ZarnLPFRenderKey {
    KT_ZarnLPFFamily family = KT_ZarnLPFFamily::Ladder;
    /** 0..3 (unused by the internal models). */
    int32_t quality = 2;
    bool tuned = false;
    /**
     * Ladder, Cascade: 0 "24db", 1 "12db". Multimode: 0 "LP 24db", 1 "LP 12db", 2 "HP", 3 "BP".
     * BITE, model 11: the revision 1 or 2. Fenwie: 1 band-pass, 0 low-pass. Internal: the model
     * number 5..10.
     */
    int32_t mode = 0;
    /** Cascade: 0 "clean", 1 "rough". */
    int32_t colour = 0;

    bool operator==(const KT_ZarnLPFRenderKey&) const = default;
};

struct KT_ZarnLPFSelection {
    /** Quality of the member chosen while no settings block is linked. */
    static constexpr int32_t kQualityWithoutSettings = 2;

    /**
     * The key for the block: without settings the Ladder 24db quality-2 untuned member; models
     * 5..10 their internal render; model 4 `selectFenwie`; models 0..3 and 11 at a quality 0..3
     * their member (tuned only for models 0..3 with InTune set); anything else the BITE
     * revision-2 quality-0 untuned member.
     */
    static KT_ZarnLPFRenderKey select(const KT_ZarnLPFParams& params);
    /** The "Fenwie" member; family None for a quality outside 0..3. */
    static KT_ZarnLPFRenderKey selectFenwie(int32_t quality, bool tuned, bool bandpass);
    /** The last fallback: BITE revision 2, quality 0, untuned. */
    static KT_ZarnLPFRenderKey fallback();
};

/** The process-wide table of low-pass render instances. */
struct KT_ZarnLPFRenderTable {
    KT_ProcessCallback ladder[2][4][2] {}; ///< [mode][quality][tuned]
    KT_ProcessCallback cascade[2][2][4][2] {}; ///< [mode][colour][quality][tuned]
    KT_ProcessCallback multimode[4][4][2] {}; ///< [svf mode][quality][tuned]
    KT_ProcessCallback bite[2][4][2] {}; ///< [revision - 1][quality][tuned]
    KT_ProcessCallback fenwie[2][4][2] {}; ///< [band-pass][quality][tuned]
    KT_ProcessCallback internal[6] {}; ///< models 5..10
    KT_ProcessCallback model11[2][4] {}; ///< [revision - 1][quality]

    /** The slot of a key; null for a key outside the table. */
    KT_ProcessCallback* slot(const KT_ZarnLPFRenderKey& key);
    /** The stored callback of a key (null when its family is not linked in). */
    KT_ProcessCallback lookup(const KT_ZarnLPFRenderKey& key) const;

    static const KT_ZarnLPFRenderTable& get();
    /**
     * The callback of a key: the stored instance; when its family is not linked in, the Ladder
     * 24db member of the key's quality and tuning (logged once), or `KT_ZarnLPF::processSilence`
     * without it; null only for the family None.
     */
    static KT_ProcessCallback callbackFor(const KT_ZarnLPFRenderKey& key);

private:
    static void build(KT_ZarnLPFRenderTable& table);
};

/**
 * The install functions of the render families: each is defined beside the family's explicit
 * instances and stores them in their slots of the table. `KT_ZarnLPFRenderTable::get` calls them
 * once, before the first reader. Any thread (called under the table's once-flag).
 */
void installLadderRenders(KT_ZarnLPFRenderTable& table); ///< ladder[2][4][2]
void installCascadeRenders(KT_ZarnLPFRenderTable& table); ///< cascade[2][2][4][2]
void installInternalRenders(KT_ZarnLPFRenderTable& table); ///< internal[6], models 5..10
void installBiteRenders(KT_ZarnLPFRenderTable& table); ///< bite[2][4][2]
void installMultimodeRenders(KT_ZarnLPFRenderTable& table); ///< multimode[4][4][2]
void installFenwieRenders(KT_ZarnLPFRenderTable& table); ///< fenwie[2][4][2]
void installModel11Renders(KT_ZarnLPFRenderTable& table); ///< model11[2][4]
