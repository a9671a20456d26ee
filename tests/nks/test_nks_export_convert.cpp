// The conversion of a preset text into the sound information of an NKS file: the meta values,
// the text clean-up, the category and feature lists, the mapping of tags to NKS types and modes
// over a tag description, and what the record receives.

#include "KT_Files/NKS/NKS_Data.h"
#include "KT_Files/NKS/NKS_KeyDefinitions.h"
#include "KT_Files/NKS/NKS_PresetConverter.h"
#include "KT_Files/Presets/KT_Tags.h"

#include <boost/test/unit_test.hpp>

#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<NKS_TypePair>;
using Strings = std::vector<std::string>;

/** Two category sub-groups and the features, with aliases, and the NKS rows over them. */
constexpr const char* kExportTags
    = "tagGlobals | NKSKind=0 | displaysGroups=1\n"
      "group | 1 | Favourites | Favs | - | 0..4 | exclusive\n"
      "group | 2 | Categories | Categories | - | 20000..29999 | "
      "multiple | Category\n"
      "group | 10 | Lead | Lead | 2 | 20000..20099 | multiple | Leads\n"
      "tag | 20000 | Dirty | Distorted\n"
      "tag | 20001 | Soft\n"
      "group | 11 | Bass | Bass | 2 | 20100..20199 | multiple\n"
      "tag | 20100 | Analog | Analogue\n"
      "group | 3 | Features | Features | - | 30000..30099 | multiple\n"
      "tag | 30000 | Mono | Monophonic\n"
      "tag | 30001 | Soft Attack | Slow\n"
      "tag | 30002 | Effects\n";

constexpr const char* kExportNksMap = "Synth\n"
                                      "Type | Lead | Dirty | Synth Lead | Dirty Lead\n"
                                      "Type | Lead | | Synth Lead |\n"
                                      "MonoType | Lead | | Synth Lead | Classic Mono Lead\n"
                                      "PolyType | Lead | | Synth Lead | Classic Poly Lead\n"
                                      "MonoType | Bass | Analog | Bass | Sub Bass\n"
                                      "PolyType | Bass | Analog | Bass | Analog Bass\n"
                                      "Feature | Mono | Monophonic\n"
                                      "Feature | Soft Attack | Slow Attack\n";

KT_Tags::Description exportDescription(bool effect)
{
    KT_Tags::Description tags;
    BOOST_REQUIRE(tags.loadFromText(kExportTags));
    BOOST_REQUIRE(KT_Tags::readNksMap(kExportNksMap, tags));
    // The kind only chooses the vocabularies the conversion keeps; the rows stay as read.
    tags.setNksEffect(effect);
    return tags;
}

/** A mapping that answers fixed lists, whatever it is asked. */
class FixedMapping : public NKS_Mapping {
public:
    FixedMapping(Pairs types, Strings modes)
        : mTypes(std::move(types))
        , mModes(std::move(modes))
    {
    }
    Pairs mapTypes(const NKS_TypePair&, const Strings&, const Strings&,
        const KT_Tags::Description*) const override
    {
        return mTypes;
    }
    Strings mapModes(const std::string&, const Pairs&, const Strings&,
        const KT_Tags::Description*) const override
    {
        return mModes;
    }
    bool isEffectKind(const KT_Tags::Description* tags) const override
    {
        return tags != nullptr && tags->isNksEffect();
    }
    void addTypeMapping(int32_t, const std::string&, const std::string&, const std::string&,
        const std::string&, const KT_Tags::Description*) override
    {
    }
    void addModeMapping(
        const std::string&, const std::string&, const KT_Tags::Description*) override
    {
    }

private:
    Pairs mTypes;
    Strings mModes;
};

NKS_PresetInfo exportInfo()
{
    return { "Lead One", "k-vz", "INST", { "Zarn" } };
}

constexpr const char* kNotSet = "(not set)";

/** A string property of the sound information, or kNotSet. */
std::string soundText(const NKS_Data& data, const SoundInfoChunkProperty& key)
{
    const MsgPackProperty* property = data.soundInfo().findProperty(&key);
    return property == nullptr ? kNotSet : property->stringValue;
}

/** Pairs as "type/sub-type; ..." (printable in a failed check). */
std::string shownPairs(const Pairs& pairs)
{
    std::string text;
    for (const NKS_TypePair& pair : pairs)
        text += pair.first + "/" + pair.second + "; ";
    return text;
}

std::string typesOf(const NKS_Data& data)
{
    Pairs types;
    for (const std::vector<std::string>& entry : data.soundInfo().getTypes())
        types.emplace_back(entry.at(0), entry.size() > 1 ? entry[1] : std::string());
    return shownPairs(types);
}

} // namespace

BOOST_AUTO_TEST_SUITE(NksExportConvert)

BOOST_AUTO_TEST_CASE(meta_values_are_read_from_the_header_on)
{
    struct Case {
        const char* name;
        std::string text;
        const char* key;
        std::string value;
    };
    const Case cases[] = {
        { "plain", "/*@meta\nAuthor: 'Ann'\n*/", "Author:", "Ann" },
        { "capital Meta", "/*@Meta\nAuthor:'Ann'*/", "Author:", "Ann" },
        { "no header", "Author: 'Ann'", "Author:", "" },
        { "escaped quote kept", "@meta Description: 'it\\'s'", "Description:", "it\\'s" },
        { "control bytes skipped", "@meta Usage:\x01\x1f 'x'", "Usage:", "x" },
        { "high bytes are no blanks", "@meta Usage:\xc2\xa0 'x'", "Usage:", "" },
        // The value ends at its own quote, not at the next one after an escaped backslash.
        { "escaped backslash at the end", "@Meta Author: 'C:\\\\' Usage: 'u' */", "Author:",
            "C:\\\\" },
        // A key quoted inside another value is not the key.
        { "key inside a value", "@Meta Description: 'see Usage: \\'x\\'' Usage: 'u' */",
            "Usage:", "u" },
        { "unquoted", "@meta Usage: x'", "Usage:", "" },
        { "unterminated", "@meta Usage: 'open", "Usage:", "" },
        { "key missing", "@meta Usage: 'u'", "Author:", "" },
        { "key before header ignored", "Usage: 'a' @meta Usage: 'b'", "Usage:", "b" },
        // The body is not the header: what the browser shows is what the export carries.
        { "past the header", "@meta */ body Usage: 'late'", "Usage:", "" },
        { "unknown key", "@meta Usage: 'u'", "Name:", "" },
        { "ends after key", "@meta Usage:", "Usage:", "" },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        BOOST_TEST(NKS_PresetConverter::getMetaValue(c.key, c.text) == c.value);
    }
}

BOOST_AUTO_TEST_CASE(texts_are_unescaped_and_line_breaks_normalised)
{
    const std::pair<std::string, std::string> unescaped[] = {
        { "first\\rsecond", "first\nsecond" },
        { "a\\\\b", "a\\b" },
        { "it\\'s", "it's" },
        { "tab\\t and \\n stay", "tab\\t and \\n stay" },
        { "trailing\\", "trailing" },
    };
    for (const auto& [in, out] : unescaped) {
        std::string text = in;
        NKS_PresetConverter::unescapeText(text);
        BOOST_TEST(text == out, "unescape of '" << in << "'");
    }
    const std::pair<std::string, std::string> normalised[] = {
        { "a\rb", "a\nb" },
        { "a\r\nb", "a\r\nb" },
        { "a\n\rb", "a\n\rb" },
        { "a\r\rb", "a\n\nb" },
        { "\r", "\n" },
    };
    for (const auto& [in, out] : normalised) {
        std::string text = in;
        NKS_PresetConverter::normalizeLineBreaks(text);
        BOOST_TEST(text == out);
    }
}

BOOST_AUTO_TEST_CASE(categories_and_lists_split_at_unescaped_separators)
{
    const std::pair<const char*, Pairs> cases[] = {
        { "Bass:Analog Bass, Synth Lead", { { "Bass", "Analog Bass" }, { "Synth Lead", "" } } },
        { " , ,,  ", {} },
        { "A\\,B: x :y", { { "A\\,B", "x" } } },
        { "Lead:", { { "Lead", "" } } },
        { " : x", { { "", "x" } } },
    };
    for (const auto& [text, pairs] : cases)
        BOOST_TEST(shownPairs(NKS_PresetConverter::parseCategories(text)) == shownPairs(pairs),
            "categories '" << text << "'");
    BOOST_TEST(NKS_PresetConverter::splitList(" Mono ,\tSoft\r\n,, a\\,b")
        == (Strings { "Mono", "Soft", "a\\,b" }));
}

BOOST_AUTO_TEST_CASE(the_default_mapping_resolves_names_and_picks_the_mono_or_poly_rows)
{
    const KT_Tags::Description tags = exportDescription(false);
    const NKS_DefaultMapping& mapping = tags.getNksMapping();
    struct Case {
        NKS_TypePair category;
        Strings features;
        Pairs types;
    };
    const Case cases[] = {
        { { "Lead", "Distorted" }, {}, { { "Synth Lead", "Dirty Lead" } } },
        { { "Leads", "" }, { "Mono", "Soft" },
            { { "Synth Lead", "" }, { "Synth Lead", "Classic Mono Lead" } } },
        // Features must name the canonical tag exactly.
        { { "Lead", "" }, { "mono" },
            { { "Synth Lead", "" }, { "Synth Lead", "Classic Poly Lead" } } },
        { { "Bass", "Analogue" }, { "Mono" }, { { "Bass", "Sub Bass" } } },
        { { "Bass", "Analog" }, { "Monophonic" }, { { "Bass", "Analog Bass" } } },
        { { "Pad", "" }, { "Mono" }, {} },
        { { "Lead", "Huge" }, {}, {} },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.category.first << ":" << c.category.second)
        BOOST_TEST(
            shownPairs(mapping.mapTypes(c.category, c.features, {}, &tags)) == shownPairs(c.types));
    }
    BOOST_TEST(
        mapping.mapModes("Monophonic", {}, {}, &tags) == (Strings { "Monophonic", "Synthetic" }));
    BOOST_TEST(mapping.mapModes("Effects", {}, {}, &tags) == (Strings { "Synthetic" }));
    BOOST_TEST(mapping.mapModes("Unknown", {}, {}, &tags).empty());
    BOOST_TEST(mapping.mapTypes({ "Lead", "Dirty" }, {}, {}, nullptr).empty());
}

BOOST_AUTO_TEST_CASE(the_mapping_operations_store_rows_under_canonical_names)
{
    KT_Tags::Description tags;
    BOOST_REQUIRE(tags.loadFromText(kExportTags));
    NKS_DefaultMapping& mapping = tags.getNksMapping();
    NKS_Mapping& asMapping = mapping;
    asMapping.addTypeMapping(0, "Leads", "Distorted", "Synth Lead", "Dirty Lead", &tags);
    asMapping.addTypeMapping(3, "Lead", "Soft", "Synth Lead", "Soft Lead", &tags);
    asMapping.addTypeMapping(0, "Lead", "Missing", "Synth Lead", "Soft Lead", &tags);
    asMapping.addModeMapping("Slow", "Slow Attack", &tags);
    asMapping.addModeMapping("Nothing", "Dry", &tags);
    BOOST_REQUIRE(mapping.getTypeRows().size() == 1u);
    BOOST_TEST(mapping.getTypeRows()[0].category == "Lead");
    BOOST_TEST(mapping.getTypeRows()[0].subCategory == "Dirty");
    BOOST_REQUIRE(mapping.getModeRows().size() == 1u);
    BOOST_TEST(mapping.getModeRows()[0].feature == "Soft Attack");
}

BOOST_AUTO_TEST_CASE(conversions_fill_the_record)
{
    const KT_Tags::Description instrument = exportDescription(false);
    const KT_Tags::Description effect = exportDescription(true);
    const FixedMapping duplicates({ { "Synth Lead", "Dirty Lead" }, { "Brass", "" } }, {});
    struct Case {
        const char* name;
        std::string text;
        const NKS_Mapping* mapping;
        const KT_Tags::Description* tags;
        std::string author;
        std::string comment;
        Pairs types;
        Strings modes;
    };
    const Case cases[] = {
        { "no header", "just a state", &instrument.getNksMapping(), &instrument, kNotSet, kNotSet,
            { { "Synth Misc", "" } }, {} },
        { "description with \\r, no usage", "/*@meta Description: 'first\\rsecond' */", nullptr,
            &instrument, kNotSet, "first\nsecond\n\n", { { "Synth Misc", "" } }, {} },
        { "description and usage", "/*@meta Author: 'A\\'s' Description: 'd' Usage: 'u' */",
            nullptr, &instrument, "A's", "d\n\nu", { { "Synth Misc", "" } }, {} },
        { "usage alone", "/*@meta Usage: 'u' */", nullptr, &instrument, kNotSet, "u",
            { { "Synth Misc", "" } }, {} },
        // Twice the same pair (one category each) and a type outside the instrument list.
        { "duplicates and unknown types", "@meta Categories: 'Lead:Dirty, Bass'", &duplicates,
            &instrument, kNotSet, kNotSet, { { "Synth Lead", "Dirty Lead" } }, {} },
        { "mono lead", "@meta Categories: 'Leads' Features: 'Mono, Soft Attack'",
            &instrument.getNksMapping(), &instrument, kNotSet, kNotSet,
            { { "Synth Lead", "" }, { "Synth Lead", "Classic Mono Lead" } },
            { "Monophonic", "Slow Attack", "Synthetic" } },
        { "lower-case mono is poly", "@meta Categories: 'Lead' Features: 'mono'",
            &instrument.getNksMapping(), &instrument, kNotSet, kNotSet,
            { { "Synth Lead", "" }, { "Synth Lead", "Classic Poly Lead" } }, {} },
        // An effect keeps neither the instrument types nor "Synthetic".
        { "effect kind", "@meta Categories: 'Lead:Dirty' Features: 'Effects'",
            &effect.getNksMapping(), &effect, kNotSet, kNotSet, { { "Synth Misc", "" } }, {} },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            NKS_Data data;
            BOOST_TEST(NKS_PresetConverter::convert(
                &data, exportInfo(), c.mapping, c.text.c_str(), c.text.size() + 1, c.tags));
            BOOST_TEST(soundText(data, SoundInfoChunkProperty::NAME) == "Lead One");
            BOOST_TEST(soundText(data, SoundInfoChunkProperty::VENDOR) == "k-vz");
            BOOST_TEST(soundText(data, SoundInfoChunkProperty::DEVICE_TYPE) == "INST");
            BOOST_TEST(data.soundInfo().getBankChain() == Strings { "Zarn" });
            BOOST_TEST(soundText(data, SoundInfoChunkProperty::AUTHOR) == c.author);
            BOOST_TEST(soundText(data, SoundInfoChunkProperty::COMMENT) == c.comment);
            BOOST_TEST(typesOf(data) == shownPairs(c.types));
            BOOST_TEST(data.soundInfo().getModes() == c.modes);
            const std::vector<uint8_t>& state = data.getPluginState();
            BOOST_TEST(std::string(state.begin(), state.end()) == c.text + '\0');
        }
    }
}

BOOST_AUTO_TEST_CASE(an_incomplete_info_leaves_the_record_untouched)
{
    struct Case {
        const char* name;
        NKS_PresetInfo info;
    };
    const Case cases[] = {
        { "empty vendor", { "Lead", "", "INST", { "Zarn" } } },
        { "empty name", { "", "k-vz", "INST", { "Zarn" } } },
        { "four bank-chain entries", { "Lead", "k-vz", "INST", { "Zarn", "a", "b", "c" } } },
        { "no bank chain", { "Lead", "k-vz", "INST", {} } },
        { "empty first entry", { "Lead", "k-vz", "FX", { "", "Zarn" } } },
        { "lower-case device type", { "Lead", "k-vz", "inst", { "Zarn" } } },
    };
    const std::string text = "@meta Author: 'Ann' Categories: 'Lead'";
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name)
        {
            NKS_Data data;
            BOOST_TEST(!NKS_PresetConverter::convert(
                &data, c.info, nullptr, text.c_str(), text.size(), nullptr));
            BOOST_TEST(data.soundInfo().getProperties().empty());
            BOOST_TEST(data.soundInfo().getBankChain().empty());
            BOOST_TEST(data.soundInfo().getTypes().empty());
            BOOST_TEST(data.getPluginState().empty());
        }
    }
    BOOST_TEST(!NKS_PresetConverter::convert(
        nullptr, exportInfo(), nullptr, text.c_str(), text.size(), nullptr));
}

BOOST_AUTO_TEST_CASE(the_text_ends_at_its_zero_byte)
{
    const std::string text = std::string("@meta Author: 'x") + '\0' + "y' Usage: 'u'";
    NKS_Data data;
    BOOST_REQUIRE(NKS_PresetConverter::convert(
        &data, exportInfo(), nullptr, text.data(), text.size(), nullptr));
    BOOST_TEST(soundText(data, SoundInfoChunkProperty::AUTHOR) == kNotSet);
    BOOST_TEST(soundText(data, SoundInfoChunkProperty::COMMENT) == kNotSet);
}

BOOST_AUTO_TEST_SUITE_END()
