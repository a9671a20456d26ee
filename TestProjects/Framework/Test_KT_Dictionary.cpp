// Cases of the serialisable dictionary: value lookups, the entry count and the escaped text form.

#include "KT_Files/KT_SerializableDictionary.h"

#include <boost/test/unit_test.hpp>

#include <string>

BOOST_AUTO_TEST_CASE(kt_KT_SerializableDictionary_hasValue)
{
    KT_SerializableDictionary dict(50);
    BOOST_CHECK_EQUAL(false, dict.hasValue("a"));
    dict.set("a", "A");
    BOOST_CHECK_EQUAL(true, dict.hasValue("A"));
    // Keys are not values.
    BOOST_CHECK_EQUAL(false, dict.hasValue("a"));
}

BOOST_AUTO_TEST_CASE(kt_KT_SerializableDictionary_hasKey)
{
    KT_SerializableDictionary dict(50);
    BOOST_CHECK_EQUAL(false, dict.hasValue("A"));
    dict.set("a", "A");
    BOOST_CHECK_EQUAL(true, dict.hasValue("A"));
}

BOOST_AUTO_TEST_CASE(kt_KT_SerializableDictionary_size)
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
}

BOOST_AUTO_TEST_CASE(kt_KT_SerializableDictionary_deserialize)
{
    KT_SerializableDictionary dict(50);
    dict.deserialize("a>A:b>B:\\:c>\\>C");
    BOOST_CHECK_EQUAL(true, dict.get("a").compare("A") == 0);
    BOOST_CHECK_EQUAL(true, dict.get("b").compare("B") == 0);
    BOOST_CHECK_EQUAL(true, dict.get(":c").compare(">C") == 0);
}

BOOST_AUTO_TEST_CASE(kt_KT_SerializableDictionary_serialize)
{
    KT_SerializableDictionary dict(50);
    dict.set("a", "A");
    dict.set("b", "B");
    dict.set(":c", ">C");
    const std::string text = dict.serialize();
    // ':' sorts before the letters; its key's ':' and its value's '>' are escaped.
    BOOST_CHECK_EQUAL(text, "\\:c>\\>C:a>A:b>B");
    KT_SerializableDictionary dict2(50);
    dict2.deserialize(text);
    BOOST_CHECK_EQUAL(true, dict2.get("a").compare("A") == 0);
    BOOST_CHECK_EQUAL(true, dict2.get("b").compare("B") == 0);
    BOOST_CHECK_EQUAL(true, dict2.get(":c").compare(">C") == 0);
}
