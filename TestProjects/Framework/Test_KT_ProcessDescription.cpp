// The version the process description reports about itself.

#include "KantilFrame/Objects/KT_PluginDefinition.h"

#include <boost/test/unit_test.hpp>

BOOST_AUTO_TEST_CASE(KT_ProcessDescription_Version)
{
    KT_ProcessDescription pd;
    BOOST_CHECK_EQUAL(pd.getVersion(), 0x00020406);
}
