// The bounded text dictionary and its escaped text form.
#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KT_Files/KT_SerializableDictionary.h"
#include "tests/support/TestLog.h"

#include <ostream>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;

using ZarnTest::countOf;

namespace {

// The three pairs that carry both separators: ':' in a key, '>' in a value.
const std::vector<std::pair<std::string, std::string>> kPairs
    = { { "a", "A" }, { "b", "B" }, { ":c", ">C" } };

struct TextCase {
    const char* text; // given to deserialize (limit 50)
    const char* expected; // serialize() afterwards
    const char* logged; // a fragment the log must show, or "" for a quiet read
};

std::ostream& operator<<(std::ostream& os, const TextCase& c)
{
    return os << '"' << c.text << '"';
}

const TextCase kTextCases[] = {
    // well-formed texts
    { "a>A:b>B:\\:c>\\>C", "\\:c>\\>C:a>A:b>B", "" },
    { "", "", "" },
    { "a>A:", "a>A", "" }, // a ':' at the end adds no entry
    { "k>", "k>", "" }, // key followed by '>' alone: empty value
    { "k>v1:k>v2", "k>v2", "" }, // a repeated key keeps its last value
    { "a>b>c", "a>b\\>c", "" }, // only the first '>' separates
    { "a\\b>c\\d", "a\\\\b>c\\\\d", "" }, // lone backslashes read as written, then escaped
    // malformed entries are logged and skipped, the others stay
    { "noarrow:b>B", "b>B", "parser error: can't find '>' in string noarrow" },
    { "a>A::b>B", "a>A:b>B", "parser error: can't find '>' in string " }, // empty entry
    { ":", "", "parser error: can't find '>' in string " },
    { ">x:b>B", "b>B", "parser error: can't find '>' in string >x" },
    { "a\\>b", "", "parser error: can't find '>' in string a\\>b" },
    { "\\", "", "parser error: can't find '>' in string \\" },
};

} // namespace

BOOST_AUTO_TEST_SUITE(SerializableDictionary)

BOOST_AUTO_TEST_CASE(value_lookup_compares_values_only)
{
    KT_SerializableDictionary dict(50);
    BOOST_CHECK_EQUAL(false, dict.hasValue("a"));
    BOOST_CHECK_EQUAL(false, dict.hasValue("A"));
    dict.set("a", "A");
    BOOST_CHECK_EQUAL(true, dict.hasValue("A"));
    BOOST_CHECK_EQUAL(false, dict.hasValue("a")); // keys are not compared
    BOOST_CHECK_EQUAL(true, dict.hasKey("a"));
    BOOST_CHECK_EQUAL(false, dict.hasKey("A")); // letter case counts
}

BOOST_AUTO_TEST_CASE(count_follows_add_replace_remove)
{
    KT_SerializableDictionary dict(50);
    BOOST_CHECK_EQUAL(0, dict.size());
    dict.set("a", "A");
    BOOST_CHECK_EQUAL(1, dict.size());
    dict.set("a", "A");
    BOOST_CHECK_EQUAL(1, dict.size());
    dict.set("b", "B");
    BOOST_CHECK_EQUAL(2, dict.size());
    dict.remove("a");
    BOOST_CHECK_EQUAL(1, dict.size());
    dict.remove("missing");
    BOOST_CHECK_EQUAL(1, dict.size());
}

BOOST_AUTO_TEST_CASE(get_of_a_missing_key_inserts_nothing)
{
    KT_SerializableDictionary dict(50);
    dict.set("a", "A");
    BOOST_CHECK_EQUAL(dict.get("zz"), "");
    BOOST_CHECK_EQUAL(dict.size(), 1);
    BOOST_CHECK(!dict.hasKey("zz"));
}

BOOST_AUTO_TEST_CASE(escaped_separators_belong_to_key_and_value)
{
    KT_SerializableDictionary dict(50);
    dict.deserialize("a>A:b>B:\\:c>\\>C"); // 15 characters, two backslashes
    BOOST_CHECK_EQUAL(dict.size(), 3);
    for (const auto& [key, value] : kPairs)
        BOOST_CHECK_EQUAL(dict.get(key), value);
}

BOOST_AUTO_TEST_CASE(written_form_reads_back)
{
    KT_SerializableDictionary dict(50);
    for (const auto& [key, value] : kPairs)
        dict.set(key, value);
    const std::string text = dict.serialize();
    // ':' sorts before the letters, so the escaped ":c" entry comes first.
    BOOST_CHECK_EQUAL(text, "\\:c>\\>C:a>A:b>B");

    KT_SerializableDictionary dict2(50);
    dict2.deserialize(text);
    BOOST_CHECK_EQUAL(dict2.size(), 3);
    for (const auto& [key, value] : kPairs)
        BOOST_CHECK_EQUAL(dict2.get(key), value);
}

BOOST_AUTO_TEST_CASE(entries_are_written_in_key_order)
{
    KT_SerializableDictionary dict(50);
    dict.set("b", "B");
    dict.set("a", "A");
    BOOST_CHECK_EQUAL(dict.serialize(), "a>A:b>B");
    const std::vector<std::string> keys = dict.getKeys();
    BOOST_CHECK_EQUAL(keys.size(), 2u);
    BOOST_CHECK_EQUAL(keys.at(0), "a");
    BOOST_CHECK_EQUAL(keys.at(1), "b");
    BOOST_CHECK_EQUAL(KT_SerializableDictionary(5).serialize(), "");
}

BOOST_AUTO_TEST_CASE(key_for_value_is_the_first_in_key_order)
{
    KT_SerializableDictionary dict(50);
    dict.set("z", "same");
    dict.set("m", "same");
    dict.set("a", "other");
    BOOST_CHECK_EQUAL(dict.getKeyForValue("same"), "m");
    BOOST_CHECK_EQUAL(dict.getKeyForValue("none"), "");
}

BOOST_AUTO_TEST_CASE(round_trip_limits)
{
    KT_SerializableDictionary dict(50);
    dict.set("k", "ends:");
    dict.set("x>", ":y");
    KT_SerializableDictionary back(50);
    back.deserialize(dict.serialize());
    BOOST_CHECK_EQUAL(back.get("k"), "ends:");
    BOOST_CHECK_EQUAL(back.get("x>"), ":y");

    // Backslashes are escaped: a value ending in one keeps the separator after it.
    KT_SerializableDictionary slash(50);
    slash.set("a", "v\\");
    slash.set("b", "B");
    slash.set("c\\", "\\>\\:");
    BOOST_CHECK_EQUAL(slash.serialize(), "a>v\\\\:b>B:c\\\\>\\\\\\>\\\\\\:");
    KT_SerializableDictionary read(50);
    read.deserialize(slash.serialize());
    BOOST_CHECK_EQUAL(read.size(), 3);
    BOOST_CHECK_EQUAL(read.get("a"), "v\\");
    BOOST_CHECK_EQUAL(read.get("b"), "B");
    BOOST_CHECK_EQUAL(read.get("c\\"), "\\>\\:");
}

BOOST_DATA_TEST_CASE(text_forms, bdata::make(kTextCases), c)
{
    ZarnTest::LogCapture log;
    KT_SerializableDictionary dict(50);
    dict.set("old", "entry"); // reading replaces everything
    dict.deserialize(c.text);
    BOOST_CHECK_EQUAL(dict.serialize(), c.expected);
    if (*c.logged)
        BOOST_CHECK_MESSAGE(log.contains(c.logged), log.text());
    else
        BOOST_CHECK_EQUAL(log.text(), "");
}

BOOST_DATA_TEST_CASE(find_unescaped,
    bdata::make({ ":a", "a:b", "a\\:b:c", "", "\\:", "ab", "a\\\\:b", "a\\\\\\:b:c" })
        ^ bdata::make({ -1, 1, 4, -1, -1, -1, 3, 6 }),
    text, expected)
{
    BOOST_CHECK_EQUAL(KT_SerializableDictionary::findUnescaped(text, ':'), expected);
}

BOOST_AUTO_TEST_CASE(full_dictionary_refuses_new_keys_only)
{
    ZarnTest::LogCapture log;
    KT_SerializableDictionary dict(2);
    dict.deserialize("a>1:b>2:c>3:a>updated");
    BOOST_CHECK_EQUAL(dict.size(), 2);
    BOOST_CHECK(!dict.hasKey("c"));
    BOOST_CHECK_EQUAL(dict.get("a"), "updated"); // existing keys are still updated
    BOOST_CHECK(log.contains("can't add new entry. max size of 2 entries reached."));

    BOOST_CHECK(!dict.set("d", "4"));
    BOOST_CHECK(dict.set("b", "two"));
    BOOST_CHECK_EQUAL(dict.serialize(), "a>updated:b>two");
}

BOOST_AUTO_TEST_CASE(negative_maximum_holds_nothing)
{
    KT_SerializableDictionary dict(-5);
    BOOST_CHECK_EQUAL(dict.getMaxEntries(), 0);
    BOOST_CHECK(!dict.set("a", "A"));
    BOOST_CHECK_EQUAL(dict.size(), 0);
}

// Outside input: a hostile text may not grow the dictionary past its bounds or flood the log.
BOOST_AUTO_TEST_CASE(huge_texts_stay_bounded)
{
    std::string many;
    for (int i = 0; i < 20000; ++i)
        many += "key" + std::to_string(i) + ">v:";
    std::string garbage(50000, ':');

    ZarnTest::LogCapture log;
    KT_SerializableDictionary dict(128);
    dict.deserialize(many);
    BOOST_CHECK_EQUAL(dict.size(), 128);
    dict.deserialize(garbage);
    BOOST_CHECK_EQUAL(dict.size(), 0);

    const std::string text = log.text();
    const size_t limit = size_t(KT_SerializableDictionary::kMaxLoggedProblems);
    BOOST_CHECK_EQUAL(countOf(text, "can't add new entry"), limit);
    BOOST_CHECK_EQUAL(countOf(text, "parser error"), limit);
    BOOST_CHECK(log.contains("dictionary text: 19856 further problems not logged"));
    BOOST_CHECK(log.contains("dictionary text: 49984 further problems not logged"));
}

BOOST_AUTO_TEST_CASE(over_long_keys_and_values_are_skipped)
{
    const size_t limit = KT_SerializableDictionary::kMaxTextLength;
    const std::string longest(limit, 'x');
    const std::string tooLong(limit + 1, 'y');

    ZarnTest::LogCapture log;
    KT_SerializableDictionary dict(50);
    dict.deserialize("a>" + longest + ":" + tooLong + ">v:b>" + tooLong + ":c>C");
    BOOST_CHECK_EQUAL(dict.size(), 2);
    BOOST_CHECK_EQUAL(dict.get("a"), longest);
    BOOST_CHECK_EQUAL(dict.get("c"), "C");
    BOOST_CHECK_EQUAL(countOf(log.text(), "dictionary entry too long"), 2u);
    // The log quotes only the start of a rejected entry.
    BOOST_CHECK(log.text().size() < 2000);
}

BOOST_AUTO_TEST_SUITE_END()
