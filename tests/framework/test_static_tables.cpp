// Clipboard formats of drag and drop, control value lists, the slider's preference record and the
// VST3 processor class identifier.

#include "KT_View/KT_ClipboardFormats.h"
#include "KantilFrame/AudioMan/KT_StaticTables.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <array>
#include <cctype>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace {

struct DropFormatCase {
    KT_DragDropType type;
    const char* name;
};
std::ostream& operator<<(std::ostream& out, const DropFormatCase& c)
{
    return out << c.name;
}

const DropFormatCase kDropFormatCases[] = {
    { KT_DragDropType::Unknown, "KVZ_CLIPBOARD_UNKNOWN" },
    { KT_DragDropType::PresetFile, "KVZ_CLIPBOARD_PresetFile" },
    { KT_DragDropType::PresetFolder, "KVZ_CLIPBOARD_PresetFolder" },
    { KT_DragDropType::MidiFile, "KVZ_CLIPBOARD_MidiFile" },
    { KT_DragDropType::Text, "KVZ_CLIPBOARD_Text" },
};

bool isClipboardAssert(const char* m, const std::string& expression)
{
    const std::string text(m);
    const std::string prefix = "Assert failed at KT_View/KT_ClipboardFormats line ";
    const std::string suffix = ": \"" + expression + "\"";
    return text.rfind(prefix, 0) == 0 && text.size() > prefix.size() + suffix.size()
        && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::vector<std::string> listTexts(const KT_ValueText* list, int32_t slots)
{
    std::vector<std::string> texts;
    for (int32_t i = 0; i < slots; ++i)
        texts.emplace_back(list[i].text);
    return texts;
}

} // namespace

BOOST_AUTO_TEST_SUITE(ClipboardFormats)

BOOST_DATA_TEST_CASE(
    each_kind_has_the_format_registered_under_its_name, bdata::make(kDropFormatCases), c)
{
    const uint16_t format = getDragDropClipboardFormat(c.type);
    BOOST_CHECK_GE(format, kClipboardFormatFirstId);
    BOOST_REQUIRE(KT_getClipboardFormatName(format) != nullptr);
    BOOST_CHECK_EQUAL(std::string(KT_getClipboardFormatName(format)), c.name);
    // Registering the name again (in any case) gives back the same identifier.
    BOOST_CHECK_EQUAL(KT_registerClipboardFormat(c.name), format);
    std::string upper(c.name);
    for (char& ch : upper)
        ch = char(std::toupper(static_cast<unsigned char>(ch)));
    BOOST_CHECK_EQUAL(KT_registerClipboardFormat(upper.c_str()), format);
    BOOST_CHECK(KT_getDragDropTypeOfClipboardFormat(format) == c.type);
    // Stable: asked again, the same identifier.
    BOOST_CHECK_EQUAL(getDragDropClipboardFormat(c.type), format);
}

BOOST_AUTO_TEST_CASE(formats_are_distinct_and_registered_in_kind_order)
{
    std::set<uint16_t> seen;
    uint16_t previous = 0;
    for (const DropFormatCase& c : kDropFormatCases) {
        const uint16_t format = getDragDropClipboardFormat(c.type);
        BOOST_CHECK(seen.insert(format).second);
        BOOST_CHECK_GT(format, previous);
        previous = format;
    }
    BOOST_CHECK_EQUAL(seen.size(), 5u);
}

BOOST_AUTO_TEST_CASE(a_new_name_gets_a_new_identifier_and_keeps_it)
{
    const uint16_t a = KT_registerClipboardFormat("ZarnTest_ClipboardA");
    const uint16_t b = KT_registerClipboardFormat("ZarnTest_ClipboardB");
    BOOST_CHECK_GE(a, kClipboardFormatFirstId);
    BOOST_CHECK_NE(a, b);
    BOOST_CHECK_EQUAL(KT_registerClipboardFormat("ZarnTest_ClipboardA"), a);
    BOOST_CHECK_EQUAL(std::string(KT_getClipboardFormatName(b)), "ZarnTest_ClipboardB");
    for (const DropFormatCase& c : kDropFormatCases)
        BOOST_CHECK_NE(getDragDropClipboardFormat(c.type), a);
    BOOST_CHECK(KT_getDragDropTypeOfClipboardFormat(a) == KT_DragDropType::Num);
}

BOOST_AUTO_TEST_CASE(invalid_names_and_identifiers_are_refused)
{
    BOOST_CHECK_EQUAL(KT_registerClipboardFormat(nullptr), 0);
    BOOST_CHECK_EQUAL(KT_registerClipboardFormat(""), 0);
    BOOST_CHECK_EQUAL(KT_registerClipboardFormat(std::string(256, 'x').c_str()), 0);
    BOOST_CHECK(KT_getClipboardFormatName(0) == nullptr);
    BOOST_CHECK(KT_getClipboardFormatName(kClipboardFormatFirstId - 1) == nullptr);
    BOOST_CHECK(KT_getClipboardFormatName(0xFFFF) == nullptr);
    BOOST_CHECK(KT_getDragDropTypeOfClipboardFormat(0) == KT_DragDropType::Num);
}

BOOST_AUTO_TEST_CASE(kinds_outside_the_table_fail_the_assertion)
{
    BOOST_CHECK_EXCEPTION(getDragDropClipboardFormat(KT_DragDropType::Num), const char*,
        [](const char* m) { return isClipboardAssert(m, "type < KT_DragDropType::Num"); });
    BOOST_CHECK_EXCEPTION(getDragDropClipboardFormat(static_cast<KT_DragDropType>(-1)), const char*,
        [](const char* m) { return isClipboardAssert(m, "type >= KT_DragDropType::Unknown"); });
    BOOST_CHECK_EXCEPTION(getDragDropClipboardFormat(static_cast<KT_DragDropType>(1000)),
        const char*,
        [](const char* m) { return isClipboardAssert(m, "type < KT_DragDropType::Num"); });
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(ControlValueLists)

struct ListCase {
    const char* label;
    const KT_ValueText* list;
    std::vector<std::string> expected;
};
std::ostream& operator<<(std::ostream& out, const ListCase& c)
{
    return out << c.label;
}

const KT_StaticTables& tables = KT_StaticTables::get();

const ListCase kListCases[] = {
    { "FontVAlignment", tables.fontVAlignmentNames, { "top", "center", "bottom" } },
    { "MaskMode", tables.maskModeNames,
        { "normal", "masked", "behind", "mask only", "intersect", "cut out" } },
    { "Iterative Mode", tables.iterativeModeNames, { "Off", "Only Buttons", "All" } },
    { "line flow mode", tables.lineFlowModeNames, { "none", "pairs" } },
};

BOOST_DATA_TEST_CASE(lists_hold_their_names_in_order_then_an_empty_slot, bdata::make(kListCases), c)
{
    const int32_t n = int32_t(c.expected.size());
    BOOST_CHECK(listTexts(c.list, n) == c.expected);
    BOOST_CHECK_EQUAL(c.list[n].text[0], '\0');
    // Every slot is terminated within its 32 bytes.
    for (int32_t i = 0; i <= n; ++i)
        BOOST_CHECK_LT(strnlen(c.list[i].text, sizeof(c.list[i].text)), sizeof(c.list[i].text));
}

BOOST_AUTO_TEST_CASE(list_counts_match_the_declared_sizes)
{
    BOOST_CHECK_EQUAL(KT_StaticTables::kFontVAlignmentCount, 3);
    BOOST_CHECK_EQUAL(KT_StaticTables::kMaskModeCount, 6);
    BOOST_CHECK_EQUAL(KT_StaticTables::kIterativeModeCount, 3);
    BOOST_CHECK_EQUAL(KT_StaticTables::kLineFlowModeCount, 2);
    BOOST_CHECK_EQUAL(std::size(tables.maskModeNames), 7u);
}

BOOST_AUTO_TEST_CASE(slider_preference_record_defaults_to_its_first_option)
{
    const PreferenceDescriptor& r = tables.sliderIterativeModePreference;
    BOOST_CHECK_EQUAL(std::string(r.getSection()), "Slider");
    BOOST_CHECK_EQUAL(std::string(r.getKey()), "Iterative Mode");
    BOOST_CHECK_EQUAL(std::string(r.getDefaultValue()), "Off");
    BOOST_CHECK_EQUAL(r.getId(), 0);
    BOOST_CHECK_EQUAL(r.getKind(), 1);
    BOOST_CHECK_EQUAL(r.getNumberOfOptions(), 3);
    BOOST_CHECK(r.options == tables.iterativeModeNames);
    BOOST_CHECK_EQUAL(std::string(r.getOption(0)), "Off");
    BOOST_CHECK_EQUAL(std::string(r.getOption(1)), "Only Buttons");
    BOOST_CHECK_EQUAL(std::string(r.getOption(2)), "All");
    BOOST_CHECK(r.getOption(3) == nullptr);
    // The slider reads the options as iterative modes 0, 1 and 2.
    BOOST_CHECK_EQUAL(r.findOption("All"), 2);
    BOOST_CHECK_EQUAL(r.findOption(r.getDefaultValue()), 0);
}

BOOST_AUTO_TEST_SUITE_END()

BOOST_AUTO_TEST_SUITE(VST3ClassId)

BOOST_AUTO_TEST_CASE(processor_class_id_words_and_product_code)
{
    const KT_VST3ClassId& id = KT_StaticTables::get().vst3ProcessorClassId;
    BOOST_CHECK_EQUAL(id.words[0], 0xD39D5B69u);
    BOOST_CHECK_EQUAL(id.words[1], 0xD6AF42FAu);
    BOOST_CHECK_EQUAL(id.words[2], 0x12345678u);
    // "ZaRn" big-endian: 'Z' in the highest byte.
    BOOST_CHECK_EQUAL(id.words[3], 0x5A61526Eu);
}

BOOST_AUTO_TEST_CASE(processor_class_id_bytes_are_big_endian_words)
{
    const std::array<uint8_t, 16> expected = { 0xD3, 0x9D, 0x5B, 0x69, 0xD6, 0xAF, 0x42, 0xFA, 0x12,
        0x34, 0x56, 0x78, 'Z', 'a', 'R', 'n' };
    BOOST_CHECK(KT_StaticTables::get().vst3ProcessorClassId.toBytes() == expected);
}

BOOST_AUTO_TEST_SUITE_END()
