#include <boost/test/unit_test.hpp>

#include "KT_View/KT_ScriptLine.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> tokensOf(const KT_ScriptLine& line)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i <= line.tokenCount && i < KT_ScriptLine::kMaxTokens; ++i)
        out.emplace_back(line.tokens[i]);
    return out;
}

// The record's token pointers point into its own text, so it is filled in place, never copied.
KT_ScriptLine& readOne(const std::string& text)
{
    static KT_ScriptLine line;
    int32_t position = 0;
    readScriptLine(position, text.c_str(), int32_t(text.size()), line);
    return line;
}

} // namespace

BOOST_AUTO_TEST_SUITE(ScriptLine)

BOOST_AUTO_TEST_CASE(ControlLineGivesElevenTokens)
{
    const KT_ScriptLine& line = readOne("CONTROL type='Knob' name='Cutoff' bounds='12.00 12.00 28.00 "
                                       "28.00' parent='MainPane' layerMask='ffffffff'\nNEXT");
    const std::vector<std::string> expected { "CONTROL", "type", "Knob", "name", "Cutoff",
        "bounds", "12.00 12.00 28.00 28.00", "parent", "MainPane", "layerMask", "ffffffff" };
    BOOST_CHECK_EQUAL(line.tokenCount, 10);
    const auto tokens = tokensOf(line);
    BOOST_CHECK_EQUAL_COLLECTIONS(tokens.begin(), tokens.end(), expected.begin(), expected.end());
}

BOOST_AUTO_TEST_CASE(SeparatorsQuotesAndComments)
{
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        { "  \t=A  B", { "A", "B" } },                  // leading separators skipped
        { "A = 'x\ty=z' B", { "A", "x y z", "B" } },    // TAB and '=' in quotes become blanks
        { "A // comment B", { "A", "" } },              // trailing separator: empty last token
        { "A/* c\nc */B C", { "AB", "C" } },            // block comment spans line ends
        { "A '' B", { "A", "B" } },                     // empty quoted value stores nothing
        { "path/to x", { "path/to", "x" } },            // a lone '/' is ordinary
        { "A '//x' B", { "A", "" } },                   // comments hold inside quotes too
        { "A /* unterminated", { "A", "" } },
    };
    for (const Case& c : cases) {
        const auto tokens = tokensOf(readOne(c.text));
        BOOST_TEST_CONTEXT(c.text)
        {
            BOOST_CHECK_EQUAL_COLLECTIONS(
                tokens.begin(), tokens.end(), c.tokens.begin(), c.tokens.end());
        }
    }
}

BOOST_AUTO_TEST_CASE(LineEndsAndPosition)
{
    const std::string text = "A B\r\nC";
    KT_ScriptLine line; // filled in place
    int32_t position = 0;
    readScriptLine(position, text.c_str(), int32_t(text.size()), line);
    BOOST_CHECK_EQUAL(position, 4); // behind the CR
    readScriptLine(position, text.c_str(), int32_t(text.size()), line);
    BOOST_CHECK_EQUAL(position, 5); // the LF gives an empty line
    BOOST_CHECK_EQUAL(line.text[0], 0);
    readScriptLine(position, text.c_str(), int32_t(text.size()), line);
    BOOST_CHECK_EQUAL(std::string(line.tokens[0]), "C");
    BOOST_CHECK_EQUAL(position, 6);
}

BOOST_AUTO_TEST_CASE(LongLinesAndManyTokensStayInBounds)
{
    std::string longLine(3000, 'x');
    KT_ScriptLine* line = &readOne(longLine);
    BOOST_CHECK_EQUAL(std::strlen(line->text), 1023u);

    std::string many;
    for (int i = 0; i < 100; ++i)
        many += "t" + std::to_string(i) + " ";
    line = &readOne(many);
    BOOST_CHECK_EQUAL(line->tokenCount, 100);
    BOOST_CHECK_EQUAL(std::string(line->token(31)), "t31");
    BOOST_CHECK(line->token(32) == nullptr);
}

BOOST_AUTO_TEST_CASE(AttributesByIndex)
{
    KT_ScriptLine* line = &readOne("V_PROPERTY name='Preference' id='7' value='AllViews:Size:100%'");
    int32_t count = -1;
    BOOST_CHECK_EQUAL(getScriptAttribute(*line, KT_SCRIPT_ATTR_VPROPERTY_NAME, &count),
        std::string("Preference"));
    BOOST_CHECK_EQUAL(count, 1);
    BOOST_CHECK_EQUAL(getScriptAttribute(*line, KT_SCRIPT_ATTR_VPROPERTY_ID, &count),
        std::string("7"));
    BOOST_CHECK_EQUAL(count, 1);
    BOOST_CHECK_EQUAL(line->integers[0], 7);
    BOOST_CHECK_EQUAL(getScriptAttribute(*line, KT_SCRIPT_ATTR_VPROPERTY_VALUE, &count),
        std::string("AllViews:Size:100%"));
    BOOST_CHECK(getScriptAttribute(*line, 10, &count) == nullptr); // "filename" absent
    BOOST_CHECK_EQUAL(count, 0);
    BOOST_CHECK(getScriptAttribute(*line, 99, &count) == nullptr);

    line = &readOne("CONTROL bounds='12.5 3 28 28.25' layerMask='ff 1A'");
    BOOST_CHECK(getScriptAttribute(*line, 2, &count) != nullptr);
    BOOST_CHECK_EQUAL(count, 4);
    BOOST_CHECK_EQUAL(line->floats[0], 12.5f);
    BOOST_CHECK_EQUAL(line->floats[3], 28.25f);
    BOOST_CHECK(getScriptAttribute(*line, 5, &count) != nullptr);
    BOOST_CHECK_EQUAL(count, 2);
    BOOST_CHECK_EQUAL(line->hexValues[0], 0xffu);
    BOOST_CHECK_EQUAL(line->hexValues[1], 0x1au);
}

BOOST_AUTO_TEST_CASE(NameAsLastTokenHasNoValue)
{
    KT_ScriptLine* line = &readOne("V_PROPERTY value");
    int32_t count = -1;
    BOOST_CHECK(getScriptAttribute(*line, KT_SCRIPT_ATTR_VPROPERTY_VALUE, &count) == nullptr);
    BOOST_CHECK_EQUAL(count, 0);
}

BOOST_AUTO_TEST_SUITE_END()
