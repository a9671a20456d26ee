// The instrument's saved state reads back to itself: values of the global settings that live both
// in the trim-pot bytes and in parameter lines of their own come back as they were saved.

#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Objects/KT_AudioObject.h"
#include "tests/instrument/EngagedZarn.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <cstring>
#include <ostream>
#include <string>

namespace bdata = boost::unit_test::data;

namespace {

struct SavedValue {
    const char* parameter;
    float value;
    /** The line comes before the trim-pot bytes, which then keep the value to the last bit. */
    bool exactAfterReload;
};

std::ostream& operator<<(std::ostream& os, const SavedValue& c)
{
    return os << c.parameter << "=" << c.value;
}

const SavedValue kSavedValues[] = {
    { "V2Mod", 0.001f, false },
    { "V1Mod", 33.3333f, false },
    { "V5Mod", -12.345f, false },
    { "V8Mod", 99.996f, false },
    // Rounds to zero from below: the line must not read "-0.00".
    { "V3Mod", -0.003f, false },
    { "V4Mod", -0.0f, false },
    { "V2T1", 12.3456f, true },
    { "V8T3", -0.0071f, true },
};

using ZarnTest::stateOf;

/** What the renders read for the parameter: its slot in the module's block. */
float slotOf(ZarnTest::EngagedZarn& z, int32_t id)
{
    const ParameterInfo* info = z.am->getParameterInfo(id, false);
    BOOST_REQUIRE(info != nullptr);
    KT_AudioObject* module = z.am->findModule("OPT");
    BOOST_REQUIRE(module != nullptr);
    const void* slot = module->getParameterPointer(info->moduleParamIndex);
    BOOST_REQUIRE(slot != nullptr);
    float value = 0.f;
    std::memcpy(&value, slot, sizeof(value));
    return value;
}

} // namespace

BOOST_AUTO_TEST_SUITE(ZarnSavedState)

BOOST_DATA_TEST_CASE(GlobalValuesReadBackToTheSameState, bdata::make(kSavedValues), c)
{
    ZarnTest::EngagedZarn z;
    z.set("OPT", c.parameter, c.value);
    const int32_t id = z.id("OPT", c.parameter);
    BOOST_REQUIRE_EQUAL(slotOf(z, id), c.value);

    const std::string saved = stateOf(*z.am);
    z.am->setStateInfo(saved.data(), int32_t(saved.size()), 1);
    BOOST_CHECK(stateOf(*z.am) == saved);

    if (c.exactAfterReload)
        BOOST_CHECK_EQUAL(slotOf(z, id), c.value);
    else
        BOOST_CHECK_EQUAL(slotOf(z, id), z.get("OPT", c.parameter));

    // A fresh instance reads the same state to the same state, too.
    ZarnTest::EngagedZarn fresh;
    fresh.am->setStateInfo(saved.data(), int32_t(saved.size()), 1);
    BOOST_CHECK(stateOf(*fresh.am) == saved);
    BOOST_CHECK_EQUAL(slotOf(fresh, id), slotOf(z, id));
}

BOOST_AUTO_TEST_SUITE_END()
