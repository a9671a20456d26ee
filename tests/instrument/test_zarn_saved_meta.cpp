// A state whose meta texts hold line ends written as they are, not escaped, reads back to itself
// once saved, and such a text reads as its escaped form does.

#include "KT_Files/KT_String.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "tests/instrument/EngagedZarn.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <ostream>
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

BOOST_AUTO_TEST_SUITE_END()
