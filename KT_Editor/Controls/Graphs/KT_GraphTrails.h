#pragma once
/**
 * What the data graphs ("DataGraph" and "MultiDataGraph") share: the graph modes, the
 * process-wide mode of each graph family, its "Graph Mode" view preference, the mode menu, and
 * the aging of a trail layer between two renders.
 *
 * Modes, in this order: 0 "eco", 1 "fast" (no trails), 2 "glow", 3 "fire", 4 "wind" (aged
 * trails). Each family (`KT_GraphFamily`) keeps its own current mode, starting at 2, shared by all
 * its graphs in every editor of the process: choosing a mode in one graph changes them all at
 * their next render.
 *
 * The preference record of a family (section "DataGraph" or "MultiDataGraph", key "Graph Mode",
 * default "glow", id 1, kind 1) is made once per process, by the first registration, with the
 * option count that registration asks for (5, or 3 for graphs without the coloured trails), and
 * lives in static storage until the process ends: view managers and other graphs may still hold
 * it when a graph goes, so no control ever deletes it.
 *
 * Thread contract: the current modes are atomics and the records are made under a mutex, so two
 * editors on two host threads may use them at once. Everything that takes a view manager or a
 * context runs on that editor's UI thread.
 */
#include "KT_View/KT_Rect.h"

#include <cstdint>

class KT_Context;
class KT_ViewControl;
class KT_ViewMan;
struct KT_MenuItem;
struct PreferenceDescriptor;

enum class KT_GraphFamily : int32_t { kDataGraph = 0, kMultiDataGraph = 1 };

namespace KT_GraphTrails {

constexpr int32_t kEco = 0;
constexpr int32_t kFast = 1;
constexpr int32_t kGlow = 2;
constexpr int32_t kFire = 3;
constexpr int32_t kWind = 4;
constexpr int32_t kModeCount = 5;
/** Modes offered by graphs without the coloured trails. */
constexpr int32_t kPlainModeCount = 3;
constexpr int32_t kInitialMode = kGlow;
constexpr const char* kPreferenceKey = "Graph Mode";
constexpr int32_t kPreferenceId = 1;
constexpr int32_t kPreferenceKind = 1;
/** Menu group of the mode items and the low part of their command. */
constexpr int32_t kMenuGroup = 0;
constexpr int32_t kMenuCommand = 5;
constexpr int32_t kMenuFirstNumber = 50;

/** "eco" .. "wind"; null outside 0 .. kModeCount - 1. */
const char* modeName(int32_t mode);
/** The mode of that name, or -1 (null and unknown texts included). */
int32_t findMode(const char* name);
/** The preference section: "DataGraph" or "MultiDataGraph". */
const char* sectionName(KT_GraphFamily family);

/** The family's current mode (0 .. 4). */
int32_t currentMode(KT_GraphFamily family);
/** Out-of-range modes are ignored. */
void setCurrentMode(KT_GraphFamily family, int32_t mode);

/** The family's record, made on the first call with `optionCount` options (clamped to 3 .. 5);
 *  later calls answer the same record whatever they ask. */
const PreferenceDescriptor& preferenceRecord(KT_GraphFamily family, int32_t optionCount);

/**
 * Registers the family's preference with the editor: its stored value is made with "glow" when
 * missing, and it gets the record's option names for the preferences menu. Nothing without a
 * view manager.
 */
void registerPreference(KT_ViewMan* viewMan, KT_GraphFamily family, int32_t optionCount);

/** Reads the stored "Graph Mode" of the family; a value naming a mode becomes the current mode
 *  (other values leave it). Answers the current mode. */
int32_t readModePreference(KT_ViewMan* viewMan, KT_GraphFamily family);

/** The current mode becomes `mode` and the preference stores its name (listeners told, saved).
 *  Out-of-range modes change nothing. */
void chooseMode(KT_ViewMan* viewMan, KT_GraphFamily family, int32_t mode);

/** The command of mode item i: 5 + (50 + i) × 65536. */
constexpr int32_t modeCommand(int32_t mode)
{
    return kMenuCommand + (kMenuFirstNumber + mode) * 65536;
}

/** Begins a menu for `owner` at `point` with one checkable item per offered mode (`itemCount`,
 *  clamped to 3 .. 5), the current one checked, and shows it. */
void showModeMenu(KT_ViewMan& viewMan, KT_ViewControl* owner, const KT_Point& point,
    KT_GraphFamily family, int32_t itemCount);

/** What a menu choice means to a graph. */
enum class MenuChoice { kNotMine, kHandled };

/**
 * A choice handed to a graph's `performMenu`: nothing chosen (`index` 0) and the mode items of
 * group 0 (command low part 5) are handled, a mode item choosing its mode (`chooseMode`); other
 * items are not the graph's (they go to its base).
 */
MenuChoice performModeMenu(KT_ViewMan* viewMan, KT_GraphFamily family, int32_t menuId,
    int32_t index, const KT_MenuItem* item);

/**
 * Ages a trail layer before the next plot is drawn on it. "eco"/"fast": cleared. Aging modes with
 * `colouredTrails`: every pixel decays towards red (its red follows its alpha, green fades,
 * blue all but goes; "wind" also drifts the trail two pixels right and up), then the layer is
 * smeared by the mode's factors. Aging modes without: every byte × 0.75 and a smear of 0.5 in every
 * direction.
 */
void ageTrail(KT_Context& layer, int32_t mode, bool colouredTrails);

} // namespace KT_GraphTrails
