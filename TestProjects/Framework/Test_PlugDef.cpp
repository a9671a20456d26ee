// The product's own plug-in identifier has a row in the plug-in table.

#include "KantilFrame/Objects/KT_PluginDefinition.h"

#include <boost/test/unit_test.hpp>

#include <cstddef>

BOOST_AUTO_TEST_CASE(Test_PlugInID)
{
    const KT_PluginDefinition* ptr = getPlugDefFromID(KT_fourCC("ZaRn"));
    BOOST_CHECK_NE((size_t)ptr, (size_t)0);
}
