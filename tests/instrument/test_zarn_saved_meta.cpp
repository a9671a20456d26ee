// A state whose meta texts hold line ends written as they are, not escaped, reads back to itself
// once saved, and such a text reads as its escaped form does.

#include "KT_Files/KT_String.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "tests/instrument/EngagedZarn.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <cstring>
#include <ostream>
#include <utility>
#include <string>

namespace bdata = boost::unit_test::data;

namespace {

struct RawMeta {
    const char* name;
    /** The author's value as it stands between the quotes (no backslashes). */
    const char* value;
};

std::ostream& operator<<(std::ostream& os, const RawMeta& c)
{
    return os << c.name;
}

const RawMeta kRawMetas[] = {
    { "line feeds", "kSlice=4\nUI_op=0\nMidiA=5" },
    { "carriage returns", "one\rtwo\r" },
    { "line feed before carriage return", "a\n\rb" },
    { "pairs and lone ones mixed", "a\r\n\nb\r\r\nc\n\r\nd" },
    { "only line ends", "\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n" },
    { "a line end at either end", "\nmiddle\n" },
};

using ZarnTest::stateOf;

/** The instance's own state behind a meta header whose author is value. */
std::string withAuthor(Zarn_AudioMan& am, const std::string& value)
{
    const std::string saved = stateOf(am);
    const size_t body = saved.find("#KT=");
    BOOST_REQUIRE(body != std::string::npos);
    return "/*@Meta\n\nAuthor:\n'" + value + "'\n\n*/\n\n" + saved.substr(body);
}

std::string authorOf(Zarn_AudioMan& am)
{
    const char* author = am.getParaMan()->getMetaText(0);
    BOOST_REQUIRE(author != nullptr);
    return author;
}

} // namespace

BOOST_AUTO_TEST_SUITE(ZarnSavedMeta)

BOOST_DATA_TEST_CASE(RawLineEndsInAMetaTextReadBackToTheSameState, bdata::make(kRawMetas), c)
{
    ZarnTest::EngagedZarn z;
    const std::string raw = withAuthor(*z.am, c.value);
    z.am->setStateInfo(raw.data(), int32_t(raw.size()), 1);
    const std::string author = authorOf(*z.am);
    BOOST_REQUIRE(!author.empty());

    const std::string first = stateOf(*z.am);
    z.am->setStateInfo(first.data(), int32_t(first.size()), 1);
    BOOST_CHECK(stateOf(*z.am) == first);
    BOOST_CHECK(authorOf(*z.am) == author);

    // The same value written with escapes reads to the same text.
    ZarnTest::EngagedZarn escaped;
    const std::string text = withAuthor(*escaped.am, KT_STD::escapeString(c.value));
    escaped.am->setStateInfo(text.data(), int32_t(text.size()), 1);
    BOOST_CHECK(authorOf(*escaped.am) == author);
}

BOOST_AUTO_TEST_CASE(MultiLineDescriptionAndUsageGoThroughThePresetFileAndBack)
{
    // As the Save Preset box leaves them: lines, an empty line, a quote and a backslash.
    const std::string description = "Warm pad.\nSlow attack, 'soft' release.";
    const std::string usage = "Mod wheel: brightness.\n\nPlay low \\ hold.";
    ZarnTest::EngagedZarn z;
    KT_ParaMan* pm = z.am->getParaMan();
    for (const auto& [k, text] : { std::pair<int32_t, const std::string*> { 1, &description },
             std::pair<int32_t, const std::string*> { 2, &usage } }) {
        char* meta = pm->getMetaText(k);
        BOOST_REQUIRE(meta != nullptr);
        BOOST_REQUIRE(int32_t(text->size()) < pm->getMetaCapacity(k));
        std::memset(meta, 0, size_t(pm->getMetaCapacity(k)));
        std::memcpy(meta, text->data(), text->size());
    }
    const std::string file = stateOf(*z.am);
    // Escaped in the header: every value stays on its key's one line.
    const size_t header = file.find("*/");
    BOOST_REQUIRE(header != std::string::npos);
    BOOST_TEST(file.find("Description:\n'Warm pad.\\nSlow attack") != std::string::npos);
    BOOST_TEST(file.substr(0, header).find("brightness.\n") == std::string::npos);

    // Read back, the same lines (a meta text keeps each line end as carriage return + line
    // feed, which the box shows as lines again), and saved again the same file.
    ZarnTest::EngagedZarn loaded;
    loaded.am->setStateInfo(file.data(), int32_t(file.size()), 1);
    BOOST_TEST(std::string(loaded.am->getParaMan()->getMetaText(1))
        == "Warm pad.\r\nSlow attack, 'soft' release.");
    BOOST_TEST(std::string(loaded.am->getParaMan()->getMetaText(2))
        == "Mod wheel: brightness.\r\n\r\nPlay low \\ hold.");
    const std::string again = stateOf(*loaded.am);
    ZarnTest::EngagedZarn third;
    third.am->setStateInfo(again.data(), int32_t(again.size()), 1);
    BOOST_CHECK(stateOf(*third.am) == again);
}

BOOST_AUTO_TEST_SUITE_END()
