#pragma once
// Runs a helper program of the tests (a Python check, a fixture writer) without a shell, so that
// arguments holding quotes, blanks or backslashes reach it as they are.

#include <boost/test/unit_test.hpp>

#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace ZarnTest {

struct ProgramRun {
    /** The exit status; -1 when the program did not exit normally. */
    int status = -1;
    /** What it wrote to standard output and standard error, in order. */
    std::string output;
};

/** Runs words[0] (a path) with the other words as its arguments and waits for it. */
inline ProgramRun runProgram(std::vector<std::string> words)
{
    ProgramRun run;
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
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
    return run;
}

} // namespace ZarnTest
