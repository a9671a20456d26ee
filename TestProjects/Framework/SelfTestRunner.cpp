// The runner of the built-in self-test: the exported entry, the classic initialisation function
// and the global configuration that installs the compiler-style log. The cases register
// themselves into the one master suite while the library loads; nothing runs before a test
// driver (tools/zarn-selftest) calls UnitTestMain.

#include "KT_VST/KT_VstConsole.h"
#include "KantilFrame/Base/KT_STD.h"
#include "Platform/KT_Platform.h"

// The test framework itself, compiled into this one source; a host loads the library as a
// plug-in and must never find a `main` in it.
#define BOOST_TEST_NO_MAIN
#include <boost/test/included/unit_test.hpp>
#include <boost/test/output/compiler_log_formatter.hpp>

namespace {

// The compiler-style formatter with colour left off whatever the command line says: the log is
// read by CI and by tools, not by a terminal.
class PlainCompilerLogFormatter : public boost::unit_test::output::compiler_log_formatter {
public:
    void log_start(std::ostream& output, boost::unit_test::counter_t caseCount) override
    {
        compiler_log_formatter::log_start(output, caseCount);
        m_color_output = false;
    }
};

} // namespace

// Runs before the log writes its first line, so every log format named on the command line ends
// up in the compiler style, opening lines included. The log owns the formatter from here on.
struct log_config {
    log_config() { boost::unit_test::unit_test_log.set_formatter(new PlainCompilerLogFormatter); }
    ~log_config() { }
};
BOOST_GLOBAL_FIXTURE(log_config);

// Classic initialisation: the master suite holds exactly the registered cases. A failed
// framework assertion must throw into the case that caused it, never stop in a debugger.
boost::unit_test::test_suite* init_unit_test_suite(int, char**)
{
    KT_STD::setDebugBreakEnabled(false);
    return nullptr;
}

/**
 * The self-test entry: Boost.Test's parameters in argv apply unchanged. Returns 0 when every
 * case passed, otherwise Boost.Test's non-zero result code. Any thread but the audio thread and
 * the voice workers; the cases run one after another on the caller's thread.
 */
extern "C" __attribute__((visibility("default"))) int UnitTestMain(int argc, char** argv)
{
    // As in a host: ZARN_LOG=errors passes the library's warnings and errors, not its progress.
    KT_Platform::setDiagnosticFilter(&KT_VstConsole::isDiagnostic);
    try {
        return boost::unit_test::unit_test_main(&init_unit_test_suite, argc, argv);
    } catch (...) {
        // Nothing may cross the C entry; the framework reports its own failures before this.
        return boost::exit_exception_failure;
    }
}
