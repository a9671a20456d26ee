// Value lists of editor controls, the slider's preference record and the VST3 class identifier.

#include "KantilFrame/AudioMan/KT_StaticTables.h"

#include "KantilFrame/Objects/KT_PluginDefinition.h"

#include <cstring>
#include <iterator>

namespace {

const char* const kFontVAlignmentTexts[] = { "top", "center", "bottom" };
const char* const kMaskModeTexts[]
    = { "normal", "masked", "behind", "mask only", "intersect", "cut out" };
const char* const kIterativeModeTexts[] = { "Off", "Only Buttons", "All" };
const char* const kLineFlowModeTexts[] = { "none", "pairs" };

static_assert(std::size(kFontVAlignmentTexts) == KT_StaticTables::kFontVAlignmentCount);
static_assert(std::size(kMaskModeTexts) == KT_StaticTables::kMaskModeCount);
static_assert(std::size(kIterativeModeTexts) == KT_StaticTables::kIterativeModeCount);
static_assert(std::size(kLineFlowModeTexts) == KT_StaticTables::kLineFlowModeCount);

/** Fills the named entries and the empty slot behind them. */
template <size_t N, size_t M>
void fillTerminated(KT_ValueText (&list)[N], const char* const (&texts)[M])
{
    static_assert(N == M + 1, "one empty slot ends the list");
    KT_fillValueList(list, texts, int(M));
    KT_setValueText(list[M], "");
}

/** Copies at most N - 1 characters and a terminator. */
template <size_t N> void copyField(char (&field)[N], const char* text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text, strnlen(text, N - 1));
}

constexpr uint32_t kProductCode = KT_fourCC("ZaRn");

} // namespace

std::array<uint8_t, 16> KT_VST3ClassId::toBytes() const
{
    std::array<uint8_t, 16> bytes {};
    for (size_t w = 0; w < 4; ++w) {
        for (size_t b = 0; b < 4; ++b)
            bytes[w * 4 + b] = uint8_t(words[w] >> (24 - 8 * b));
    }
    return bytes;
}

KT_StaticTables::KT_StaticTables()
    : sliderIterativeModePreference {}
    , vst3ProcessorClassId { { 0xD39D5B69u, 0xD6AF42FAu, 0x12345678u, kProductCode } }
{
    fillTerminated(fontVAlignmentNames, kFontVAlignmentTexts);
    fillTerminated(maskModeNames, kMaskModeTexts);
    fillTerminated(iterativeModeNames, kIterativeModeTexts);
    fillTerminated(lineFlowModeNames, kLineFlowModeTexts);

    // The option list is filled first: the record's default is a copy of its first option.
    PreferenceDescriptor& record = sliderIterativeModePreference;
    copyField(record.section, "Slider");
    copyField(record.key, "Iterative Mode");
    copyField(record.defaultValue, iterativeModeNames[0].text);
    record.id = 0;
    record.kind = 1;
    record.options = iterativeModeNames;
    record.optionCount = kIterativeModeCount;
}

const KT_StaticTables& KT_StaticTables::get()
{
    static const KT_StaticTables tables;
    return tables;
}

namespace {
// Built at load, before any instance exists.
const KT_StaticTables& gBuiltAtLoad = KT_StaticTables::get();
} // namespace
