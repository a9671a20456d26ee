// A preset database written here is read by Python's own sqlite3 module, which shares none of
// this code: the script finds the presets with their tree paths and formats.

#include "tests/presets/PresetDatabaseTestSupport.h"

#include <boost/test/unit_test.hpp>

#include <sys/wait.h>
#include <unistd.h>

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
    std::vector<char*> argv;
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int output[2];
    BOOST_REQUIRE(::pipe(output) == 0);
    const pid_t child = ::fork();
    BOOST_REQUIRE(child >= 0);
    if (child == 0) {
        ::dup2(output[1], 1);
        ::dup2(output[1], 2);
        ::close(output[0]);
        ::close(output[1]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(output[1]);
    char buffer[512];
    for (ssize_t n; (n = ::read(output[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, size_t(n));
    ::close(output[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
