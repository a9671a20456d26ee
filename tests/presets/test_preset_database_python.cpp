// A preset database written here is read by Python's own sqlite3 module, which shares none of
// this code: the script finds the presets with their tree paths and formats.

#include "tests/presets/PresetDatabaseTestSupport.h"
#include "tests/support/ProgramRun.h"

#include <boost/test/unit_test.hpp>


namespace DatabasePythonTest {

using namespace PresetDatabaseTest;

struct CheckerRun {
    int status = -1;
    std::string output;
};

/** Runs the check script without a shell (the rows hold quotes and backslashes). */
CheckerRun runPresetsChecker(const std::vector<std::string>& arguments)
{
    CheckerRun run;
#if defined(ZARN_PYTHON3) && defined(ZARN_PRESETS_CHECK_SCRIPT)
    std::vector<std::string> all = { ZARN_PYTHON3, ZARN_PRESETS_CHECK_SCRIPT };
    all.insert(all.end(), arguments.begin(), arguments.end());
    const ZarnTest::ProgramRun done = ZarnTest::runProgram(all);
    run.status = done.status;
    run.output = done.output;
#else
    BOOST_FAIL("ZARN_PYTHON3 and ZARN_PRESETS_CHECK_SCRIPT are set by tests/CMakeLists.txt");
#endif
    return run;
}

} // namespace DatabasePythonTest

using namespace DatabasePythonTest;

BOOST_AUTO_TEST_SUITE(PresetDatabaseIndependentReader)

BOOST_AUTO_TEST_CASE(PythonFindsThePresetsWithTreePathsAndFormats)
{
    DatabaseLibrary library("python");
    library.preset("Pad.vzp");
    library.preset("Sub/Lead.fxp");
    library.preset("a'b [x]/Quote.vstpreset");
    library.preset("Bells.nksf");
    writeBytes(library.user() / "Deep" / "Bass.aupreset", presetText({}));
    // The database stays open: the reader must also see what is still in the write-ahead log.
    auto database = library.openScanned();

    std::vector<std::string> arguments = {
        library.databaseFile().string(),
        "\\Local|Pad|1",
        "\\Local\\Sub|Lead|4",
        "\\Local\\a'b [x]|Quote|5",
        "\\User\\Deep|Bass|3",
    };
    const CheckerRun agreed = runPresetsChecker(arguments);
    BOOST_TEST_INFO(agreed.output);
    BOOST_TEST(agreed.status == 0);

    // The reader is no rubber stamp: a preset the file does not hold is reported.
    arguments.push_back("\\Local|Bells|2");
    const CheckerRun missing = runPresetsChecker(arguments);
    BOOST_TEST(missing.status == 1);
    BOOST_TEST(missing.output.find("missing: ('\\\\Local', 'Bells', 2)") != std::string::npos,
        missing.output);
}

BOOST_AUTO_TEST_SUITE_END()
