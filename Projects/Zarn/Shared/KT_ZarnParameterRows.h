#pragma once
/**
 * Named rows for the parameter tables of the instrument's modules (oscillator, low-pass and
 * high-pass filter): the framework's module row (KT_TableBuilder.h) with modifiers, the flag sets
 * the tables use, constructors by kind of parameter, and the rows both filter modules declare.
 *
 * A table writes each row as its kind with names, range and default, then what only some rows
 * have: `.since(revision)` for a late addition and `.at(offset)` for its field in the module's
 * parameter block, e.g. `control("PW", "PulseWidth", 0, 100, 50).at(FIELD(PW))`.
 *
 * Thread contract: constants only.
 */
#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Objects/KT_TableBuilder.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

/** A module's parameter row, with its revision and field offset set by name. */
struct KT_ZarnParameterRow : KT_ModuleParameterRow {
    /** The row as introduced by a later revision. */
    constexpr KT_ZarnParameterRow since(int32_t number) const
    {
        KT_ZarnParameterRow row = *this;
        row.revision = number;
        return row;
    }

    /** The row with the byte offset of its field in the module's parameter block. */
    constexpr KT_ZarnParameterRow at(std::size_t fieldOffset) const
    {
        KT_ZarnParameterRow row = *this;
        row.offset = fieldOffset;
        return row;
    }
};

namespace KT_ZarnRows {

/** The index of the row named shortName, at compile time: a name the rows lack does not compile. */
template <std::size_t N>
consteval int32_t indexOf(const KT_ZarnParameterRow (&rows)[N], std::string_view shortName)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (shortName == rows[i].shortName)
            return static_cast<int32_t>(i);
    }
    throw "no row of that name";
}

// ---- flag sets -------------------------------------------------------------------------------

/** None: the record keeps the flags its constructor gives. */
constexpr int32_t kNoFlags = 0;
/** A front-panel control: fine steps, smoothed, automatable, assignable. */
constexpr int32_t kKnob = KT_PF_FineStep | KT_PF_Smoothed | KT_PF_Automatable | KT_PF_Assignable;
/** A control the module hears of when it changes. */
constexpr int32_t kNotifiedKnob = kKnob | KT_PF_Notify;
/** A setting that changes which render the module runs (it refreshes the module's callbacks). */
constexpr int32_t kRenderSetting = KT_PF_CallbackDependent;
constexpr int32_t kAutomatableRenderSetting = kRenderSetting | KT_PF_Automatable;
constexpr int32_t kNotifiedRenderSetting = kRenderSetting | KT_PF_Notify;
/** Automatable, and the module hears of it, but not smoothed nor assignable. */
constexpr int32_t kNotifiedAutomatable = KT_PF_Automatable | KT_PF_Notify;
/** A modulation-source selector. */
constexpr int32_t kSourceSelector = KT_PF_Automatable | KT_PF_ModSource;
constexpr int32_t kNotifiedSourceSelector = kSourceSelector | KT_PF_Notify;
/** Source group 2 (bits 16-19): the selector defaults to the group's first source, key follow. */
constexpr int32_t kKeyFollowSourceGroup = 2 << 16;
/** The hidden key-source selector of a module. */
constexpr int32_t kKeySource = KT_PF_Hidden | KT_PF_ModSource | kKeyFollowSourceGroup;

/** A source selector's range comes from the source list; its row says so with min 1, max 0. */
constexpr float kSourceListMin = 1.f;
constexpr float kSourceListMax = 0.f;

// ---- rows by kind ------------------------------------------------------------------------------

/** A row of any type, without revision and field offset. */
constexpr KT_ZarnParameterRow row(const char* shortName, const char* longName, int32_t type,
    float minValue, float maxValue, float defaultValue, int32_t flags)
{
    return { { { shortName, longName, type, minValue, maxValue, defaultValue, flags }, 0, 0 } };
}

/** A continuous parameter from minValue to maxValue. */
constexpr KT_ZarnParameterRow control(const char* shortName, const char* longName, float minValue,
    float maxValue, float defaultValue, int32_t flags = kKnob)
{
    return row(shortName, longName, KT_PARAM_CONTINUOUS, minValue, maxValue, defaultValue, flags);
}

/** A discrete parameter: a switch or a selection from minValue to maxValue. */
constexpr KT_ZarnParameterRow setting(const char* shortName, const char* longName, float minValue,
    float maxValue, float defaultValue, int32_t flags = kRenderSetting)
{
    return row(shortName, longName, KT_PARAM_DISCRETE, minValue, maxValue, defaultValue, flags);
}

/** A modulation-source selector, its range and names taken from the source list. */
constexpr KT_ZarnParameterRow sourceSelector(
    const char* shortName, const char* longName, int32_t flags = kSourceSelector)
{
    return setting(shortName, longName, kSourceListMin, kSourceListMax, 0, flags);
}

/** A read-only value the render sets for the editor to show: a meter from 0 to 1. */
constexpr KT_ZarnParameterRow indicator(const char* shortName, const char* longName)
{
    return row(shortName, longName, KT_PARAM_METER, 0, 1, 0, kNoFlags);
}

/** The key-source selector; the module's range as the module has always declared it. */
constexpr KT_ZarnParameterRow keySource(float minValue, float maxValue)
{
    return setting("KeySrc", "key source", minValue, maxValue, 0, kKeySource);
}

// ---- the rows both filter modules declare ------------------------------------------------------

namespace Filter {
constexpr KT_ZarnParameterRow kInputGain = control("InGain", "InputGain", -24, 24, 0);
constexpr KT_ZarnParameterRow kVolume = control("Vol", "Volume", -24, 24, 0);
constexpr KT_ZarnParameterRow kResonance = control("Res", "Resonance", 0, 100, 0);
constexpr KT_ZarnParameterRow kClipping = control("CL", "Clipping", 0, 2, 0);
/** Not automatable. */
constexpr KT_ZarnParameterRow kOffset = control(
    "Offset", "Offset", -1.5f, 1.5f, 0, KT_PF_FineStep | KT_PF_Smoothed | KT_PF_Assignable);
constexpr KT_ZarnParameterRow kKeyFollow = control("KeyScl", "KeyFollow", 0, 100, 0);
constexpr KT_ZarnParameterRow kFreqModSource = sourceSelector("FMSrc", "FreqModSrc");
constexpr KT_ZarnParameterRow kFreqModDepth = control("FMDpt", "FreqModDepth", -120, 120, 0);

/** The cutoff: 30 to 150, each filter with its own default. */
constexpr KT_ZarnParameterRow frequency(float defaultValue)
{
    return control("Freq", "Frequency", 30, 150, defaultValue);
}
} // namespace Filter

} // namespace KT_ZarnRows
