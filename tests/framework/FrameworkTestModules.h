#pragma once
// The small modules and audio manager of support/TestModules.h, with the check of a parameter
// record against a table row.

#include <boost/test/unit_test.hpp>

#include "support/TestModules.h"

#include <string>

namespace ZarnTest {

/** Checks a parameter record's names, type, range, default and flags against a table row. */
inline void checkRecord(const ParameterInfo& info, const char* shortName, const char* longName,
    int32_t type, float minValue, float maxValue, float defaultValue, int32_t flags)
{
    BOOST_TEST(std::string(info.shortName) == shortName);
    BOOST_TEST(std::string(info.longName) == longName);
    BOOST_TEST(info.type == type);
    BOOST_TEST(info.minValue == minValue);
    BOOST_TEST(info.maxValue == maxValue);
    BOOST_TEST(info.defaultValue == defaultValue);
    BOOST_TEST(info.flags == flags);
}

} // namespace ZarnTest
