#pragma once
// Cases written once over the plug-in host (tools/pluginhost) and run for each plug-in format:
// each format's test executable describes how it opens an instance of the built plug-in and
// reaches its engine (`HostFormat`), and registers the cases into a suite named for the format
// (`HostCaseRegistration`), so that a failure names its format, and ctest runs each format's
// suite as an entry of its own.

#include "tools/pluginhost/PluginHost.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KT_AudioMan;
struct ParameterInfo;

namespace ZarnTest::HostCases {

/** How a format's tests open the built plug-in and reach what lies behind its interface. */
class HostFormat {
public:
    static constexpr double kRate = 48000.0;
    static constexpr int32_t kMaxBlock = 512;

    virtual ~HostFormat() = default;
    /** Loads the library on the test's own thread, before any case makes threads. */
    virtual void prepare() const = 0;
    /**
     * A started instance (48 kHz, blocks of up to `kMaxBlock`, no transport), or null with a
     * message; makes no test assertion, so that threads of a case may call it.
     */
    virtual std::unique_ptr<ZarnPluginHost::PluginHost> open(std::string& error) const = 0;
    /** The engine behind an instance `open` made. */
    virtual KT_AudioMan& engine(ZarnPluginHost::PluginHost& host) const = 0;
    /** The host's id of an engine parameter (see `HostParameter::id`). */
    virtual uint32_t idOf(const ::ParameterInfo& info) const = 0;
    /** Frames after which a parameter a host set outside the render has reached the engine
     *  (0: at once). */
    virtual int64_t settleFrames() const = 0;
};

/** One case: its name in the suite and what it runs for a format. */
struct HostCase {
    const char* name;
    void (*run)(const HostFormat& format);
};

/** The threaded cases: instances made and ended on several threads, parameters, programs and
 *  states changed on a second thread while the audio thread renders, voices on the workers. */
const std::vector<HostCase>& threadCases();

/**
 * Adds `cases`, each run with `format`, to the suite being declared: made inside the
 * BOOST_AUTO_TEST_SUITE of the format's suite, at namespace scope (as the framework registers
 * its own cases while the program starts). `format` must outlive the run.
 */
class HostCaseRegistration {
public:
    HostCaseRegistration(const HostFormat& format, const std::vector<HostCase>& cases,
        const char* file, size_t line);
};

} // namespace ZarnTest::HostCases
