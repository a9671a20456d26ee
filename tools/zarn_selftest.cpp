// zarn-selftest: runs the self-test suite that the plug-in library carries.
//
//   zarn-selftest [--library PATH] [--keep] [Boost.Test parameters...]
//
// Loads the library (by default the build's own Zarn.so), finds its entry UnitTestMain and calls
// it with the remaining parameters, so every Boost.Test parameter applies (--run_test,
// --list_content, --log_level, ...). Without a report level named, the short report ends the
// output. The suite runs in a fresh scratch folder that is its working directory and its
// ZARN_HOME; the folder is removed afterwards unless --keep is given. The exit status is the
// entry's result: 0 when every case passed. This tool links neither the framework nor Boost.Test:
// everything of the suite lives in the library.

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#ifndef ZARN_SELFTEST_LIBRARY
#define ZARN_SELFTEST_LIBRARY "Zarn.so"
#endif

namespace {

using EntryFunction = int (*)(int, char**);

struct Options {
    std::string library = ZARN_SELFTEST_LIBRARY;
    bool keep = false;
    std::vector<std::string> passOn;
};

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// True when the caller set the Boost.Test parameter: as --name, --name=..., the short form or
// its environment variable.
bool namesParameter(const Options& options, std::string_view name, std::string_view shortForm,
    const char* environmentVariable)
{
    if (std::getenv(environmentVariable) != nullptr)
        return true;
    const std::string longForm = std::string("--").append(name);
    for (const std::string& argument : options.passOn) {
        if (argument == longForm || startsWith(argument, longForm + "=") || argument == shortForm)
            return true;
    }
    return false;
}

bool parseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--keep") {
            options.keep = true;
        } else if (argument == "--library") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "zarn-selftest: --library needs a path\n");
                return false;
            }
            options.library = argv[++i];
        } else if (startsWith(argument, "--library=")) {
            options.library = std::string(argument.substr(std::strlen("--library=")));
        } else {
            options.passOn.emplace_back(argument);
        }
    }
    // The CI log wants the summary and no terminal colours unless the caller says otherwise.
    if (!namesParameter(options, "report_level", "-r", "BOOST_TEST_REPORT_LEVEL"))
        options.passOn.emplace_back("--report_level=short");
    if (!namesParameter(options, "color_output", "-x", "BOOST_TEST_COLOR_OUTPUT"))
        options.passOn.emplace_back("--color_output=no");
    return true;
}

// A path with a separator is taken as a file (made absolute before the working folder changes);
// a bare name keeps the loader's search.
std::string resolveLibrary(const std::string& library)
{
    if (library.find('/') == std::string::npos)
        return library;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(library, ec);
    return ec ? library : absolute.string();
}

void removeScratch(const std::string& folder, bool keep)
{
    if (keep) {
        std::printf("zarn-selftest: kept the scratch folder %s\n", folder.c_str());
        return;
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (ec)
        std::fprintf(stderr, "zarn-selftest: could not remove %s: %s\n", folder.c_str(),
            ec.message().c_str());
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::printf(
            "usage: zarn-selftest [--library PATH] [--keep] [Boost.Test parameters]\n"
            "Runs the self-test suite the plug-in library carries (build/Zarn.so, or PATH) in a\n"
            "fresh scratch folder (its working folder and ZARN_HOME), removed afterwards unless\n"
            "--keep is given. Other parameters go to Boost.Test: --run_test=NAME, --list_content,\n"
            "--log_level=LEVEL, --report_level=LEVEL (short unless named). Exit code 0 when every\n"
            "case passed.\n");
        return 0;
    }
    if (!parseOptions(argc, argv, options))
        return 2;
    const std::string library = resolveLibrary(options.library);

    std::error_code ec;
    const std::filesystem::path start = std::filesystem::current_path(ec);
    const char* temporaryRoot = std::getenv("TMPDIR");
    std::string pattern = std::string(temporaryRoot && *temporaryRoot ? temporaryRoot : "/tmp")
        + "/zarn-selftest-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("zarn-selftest: mkdtemp");
        return 2;
    }
    const std::string scratch = pattern;
    // Every user folder of the library lives below ZARN_HOME: set before the library loads.
    ::setenv("ZARN_HOME", scratch.c_str(), 1);
    if (::chdir(scratch.c_str()) != 0) {
        std::perror("zarn-selftest: chdir");
        removeScratch(scratch, options.keep);
        return 2;
    }
    std::printf("zarn-selftest: library %s\nzarn-selftest: scratch folder %s\n", library.c_str(),
        scratch.c_str());
    std::fflush(stdout);

    int result = 2;
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "zarn-selftest: cannot load %s: %s\n", library.c_str(), ::dlerror());
    } else if (auto entry = reinterpret_cast<EntryFunction>(::dlsym(handle, "UnitTestMain"));
               entry == nullptr) {
        std::fprintf(stderr, "zarn-selftest: %s has no entry UnitTestMain\n", library.c_str());
    } else {
        std::vector<char*> arguments;
        arguments.push_back(argv[0]);
        for (std::string& argument : options.passOn)
            arguments.push_back(argument.data());
        arguments.push_back(nullptr);
        result = entry(int(arguments.size() - 1), arguments.data());
        std::cout.flush();
        std::fflush(stdout);
    }
    // The library's unload work (its closing log lines) still sees the scratch folder as its
    // home: unload it before the folder goes.
    if (handle != nullptr)
        ::dlclose(handle);
    if (!start.empty() && ::chdir(start.c_str()) != 0)
        (void)::chdir("/");
    removeScratch(scratch, options.keep);
    return result;
}
