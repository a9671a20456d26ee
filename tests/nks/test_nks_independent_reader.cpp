// An NKS file written here is read by a separate reader that shares none of this code: a Python
// script over the standard library and the msgpack package checks the container, the chunk set
// and order, the payload maps and the type of every key against a description written by hand.

#include "tests/nks/NksTestSupport.h"
#include "tests/support/ProgramRun.h"

#include <boost/test/unit_test.hpp>

using namespace NksTest;

BOOST_AUTO_TEST_SUITE(NksIndependentReader)

BOOST_AUTO_TEST_CASE(PythonReaderAgrees)
{
#ifndef ZARN_PYTHON_MSGPACK
    BOOST_FAIL("no python3 with the msgpack package was found when the build was configured "
               "(Debian: python3-msgpack; scripts/setup.sh installs it)");
#else
    NKS_Data data = filledRecord();
    const std::string comment(40, 'c'); // a string with the two-byte length form
    data.setSoundInfoString(&SoundInfoChunkProperty::COMMENT, comment);
    data.controllerAssignments().getParameter(1, 4).setIntProperty(
        &ParameterAssignmetChunkProperty::ID, -40);
    const std::string file = path("independent.nksf");
    writeNew(data, file);

    const std::string expected = path("independent.json");
    {
        std::ofstream out(expected);
        out << R"({
  "NISI": {"author": "Tester", "name": "Init", "comment": ")"
            << comment << R"(",
           "vendor": "k-vz", "deviceType": "INST", "bankchain": ["Zarn"],
           "types": [["Synth Lead", "Dirty Lead"], ["Bass"]], "modes": ["Synthetic"]},
  "NICA": {"pages": 2, "slots": {
    "0/0": {"id": 12, "name": "Cutoff", "section": "Filter", "autoname": false, "vflag": true},
    "1/3": {"id": 300, "name": "Attack"},
    "1/4": {"id": -40, "name": "unassigned"}}},
  "PLID": {"VST.magic": 1516327534},
  "PCHK": "#pgm=Init\nstate text"
})";
    }
    const ZarnTest::ProgramRun run
        = ZarnTest::runProgram({ ZARN_PYTHON_MSGPACK, ZARN_NKS_CHECK_SCRIPT, file, expected });
    BOOST_TEST_INFO(run.output);
    BOOST_CHECK_EQUAL(run.status, 0);
    BOOST_CHECK_EQUAL(run.output, "ok\n");
#endif
}

BOOST_AUTO_TEST_SUITE_END()
