#pragma once
/**
 * Shared option-name lists and DSP/math constant tables.
 *
 * Value lists are arrays of 32-byte text slots (`KT_ValueText`: at most 31 characters and the
 * terminator) in the order that gives each option its index; an option is stored and compared
 * by its text or by its index. A trailing empty slot, where a list has one, ends the list. The
 * lists are constant data (initialised at compile time, so they are complete before any code of
 * the library runs) and never change.
 *
 * The half-band coefficient vectors hold two all-pass coefficients of the polyphase resampler,
 * each twice (a, a, b, b), so that two channels are filtered side by side: lanes 0 and 1 use the
 * first coefficient (path A), lanes 2 and 3 the second (path B). The decimating cascade uses sets
 * A and B, the interpolating cascade sets A and C.
 *
 * Thread contract: read-only data, any thread.
 */
#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Math/KT_Math.h"
#include "KantilFrame/Math/KT_VF.h"

#include <bit>
#include <cstdint>

// ---- value lists ---------------------------------------------------------------------------

/** "Graphics Gamma" view preference (default "neutral"); ends with an empty slot. */
extern const KT_ValueText kGraphicsGammaOptions[6];
/** "DefaultUISize" view preference (default "100%"), "70%" to "200%". */
extern const KT_ValueText kUISizeOptions[14];
/** Blend modes of graphic controls and views; ends with an empty slot. */
extern const KT_ValueText kBlendModeNames[14];
/** Image resampling filters; ends with an empty slot. */
extern const KT_ValueText kResampleFilterNames[9];
/** Drag-and-drop data kinds (`KT_DragDropType`); ends with an empty slot. */
extern const KT_ValueText kDragDataKindNames[6];
/** Modes of a MIDI assignment. */
extern const KT_ValueText kMidiAssignModeNames[15];
/** Controller types of a MIDI assignment. */
extern const KT_ValueText kMidiControllerTypeNames[4];
/** MIDI channels "1" to "16". */
extern const KT_ValueText kMidiChannelNames[16];
/** Controllers "1" to "127", then the 14-bit pairs "00+32" to "31+63". */
extern const KT_ValueText kMidiControllerNames[159];
/** Dot shapes of step, multi-stage, multipoint and scale controls; ends with an empty slot. */
extern const KT_ValueText kDotShapeNames[3];
/** "Auto Tag Features" audio preference (default "never"). */
extern const KT_ValueText kAutoTagOptions[3];
/** "SmoothMidiCtrls" audio preference (default "LIGHT"). */
extern const KT_ValueText kSmoothingOptions[3];
/** "Number Of Threads" audio preference, "2" to "8". */
extern const KT_ValueText kThreadCountOptions[7];
/** Every yes/no preference. */
extern const KT_ValueText kNoYesOptions[2];
/** Filter-type names of the DSP code; 9 names, then empty slots. */
extern const KT_ValueText kFilterTypeNames[32];
/** The filter-type list with "All Pass"; 8 names, then empty slots. */
extern const KT_ValueText kFilterTypeNamesAllPass[32];

// ---- four-lane constant blocks -------------------------------------------------------------

/** Four float constants, lane 0 first, in one 16-byte aligned block. */
struct alignas(16) KT_VFConstant {
    float lanes[4];
    VF load() const { return VF::load(lanes); }
};

/** Polyphase half-band all-pass coefficients, set A (12 coefficients). */
extern const KT_VFConstant kHalfBandCoefficientsA[6];
/** Set B (12 coefficients). */
extern const KT_VFConstant kHalfBandCoefficientsB[6];
/** Set C (4 coefficients). */
extern const KT_VFConstant kHalfBandCoefficientsC[2];

/** ln 2 in single precision, the value of logf(2.0f). */
inline constexpr float kLn2f = 0.693147182f;

/** 1.5 * 2^23 in all lanes. */
inline constexpr KT_VFConstant kVF_RoundingMagic { { 12582912.0f, 12582912.0f, 12582912.0f,
    12582912.0f } };
/** The split constant and the cubic of the fast exponential (`KT_math::dbToGainFast`). */
inline constexpr KT_VFConstant kVF_FastExpCoefficients { { 12582912.0f, 0.69606566f, 0.22449434f,
    0.079440236f } };
/** Soft-clip limits and the factors of x (27 + x^2) / (27 + 9 x^2). */
inline constexpr KT_VFConstant kVF_SoftClipConstants { { 3.2825f, -3.2825f, 27.0f, 9.0f } };
/** 2 log2(e) (as 2 / ln 2), 0.5, 1, 2. */
inline constexpr KT_VFConstant kVF_ExponentConstants { { 2.0f / kLn2f, 0.5f, 1.0f, 2.0f } };
inline constexpr KT_VFConstant kVF_Four { { 4.0f, 4.0f, 4.0f, 4.0f } };
inline constexpr KT_VFConstant kVF_Half { { 0.5f, 0.5f, 0.5f, 0.5f } };
inline constexpr KT_VFConstant kVF_One { { 1.0f, 1.0f, 1.0f, 1.0f } };
inline constexpr KT_VFConstant kVF_Two { { 2.0f, 2.0f, 2.0f, 2.0f } };
inline constexpr KT_VFConstant kVF_Zero { { 0.0f, 0.0f, 0.0f, 0.0f } };
/** All 32 bits set in every lane (a true lane mask). */
inline constexpr KT_VFConstant kVF_AllBits { { std::bit_cast<float>(0xFFFFFFFFu),
    std::bit_cast<float>(0xFFFFFFFFu), std::bit_cast<float>(0xFFFFFFFFu),
    std::bit_cast<float>(0xFFFFFFFFu) } };
inline constexpr KT_VFConstant kVF_NearOne { { 0.99998999f, 0.99998999f, 0.99998999f,
    0.99998999f } };
inline constexpr KT_VFConstant kVF_LaneIndex { { 0.0f, 1.0f, 2.0f, 3.0f } };

/** 1 / ln 2 in single precision (1.0f / logf(2.0f)). */
inline constexpr float kInvLn2 = 1.0f / kLn2f;
/** 1 / fastLog2(e), with e as the float 2.7182817. */
inline constexpr float kInvFastLog2E = 1.0f / fastLog2(2.7182817f);
