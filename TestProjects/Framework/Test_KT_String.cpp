// Cases of the framework string: its four constructions and the bounded narrow conversion.

#include "KT_Files/KT_String.h"

#include <boost/test/unit_test.hpp>

namespace {

// The index operator is not const, so the string comes by plain reference; nothing here changes
// it.
void checkString(KT_String& s, int length, const char* text)
{
    char tmp[64];
    BOOST_CHECK_EQUAL(s.length(), length);
    // Position 0 is no legal position of an empty string.
    if (length != 0)
        BOOST_CHECK_EQUAL(char(s[0]), text[0]);
    s.copyToBuffer(tmp, s.length(), 0);
    BOOST_CHECK_EQUAL(tmp, text);
    BOOST_CHECK(s.chars() != nullptr);
    BOOST_CHECK(s == KT_String(text));
    BOOST_CHECK(s != KT_String("njk=!?t not the same"));
    BOOST_CHECK(!(s != KT_String(text)));
    BOOST_CHECK(!(s == KT_String("njk=!?t not the same")));
    BOOST_CHECK_EQUAL(s.isEmpty(), length == 0);
    KT_String copy(s);
    copy.appendChar(u'Q');
    s.copyToBuffer(tmp, s.length(), 0);
    BOOST_CHECK_EQUAL(tmp, text);
}

} // namespace

BOOST_AUTO_TEST_CASE(KT_String_construct)
{
    KT_String empty;
    checkString(empty, 0, "");
    KT_String narrow("normal char");
    checkString(narrow, 11, "normal char");
    KT_String wide(u"normal WChar");
    checkString(wide, 12, "normal WChar");
    KT_String copied(narrow);
    checkString(copied, 11, "normal char");
}

BOOST_AUTO_TEST_CASE(KT_String_copyToBuffer)
{
    char tmp[64];
    KT_String s("0123456789");
    s.copyToBuffer(tmp, 1, 0);
    BOOST_CHECK_EQUAL(tmp, "0");
    s.copyToBuffer(tmp, 5, 0);
    BOOST_CHECK_EQUAL(tmp, "01234");
    // The longer text before must not show through.
    s.copyToBuffer(tmp, 1, 0);
    BOOST_CHECK_EQUAL(tmp, "0");
}
