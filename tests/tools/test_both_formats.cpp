// Both built plug-ins in one process, as a host that offers both formats loads them: two copies
// of the library, each with its own thread storage in the loader's small static block.

#include <boost/test/unit_test.hpp>

#include "tools/pluginhost/PluginHost.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <elf.h>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace ZarnPluginHost;

namespace {

/**
 * The thread storage the library asks of the loader's static block. After start-up the loader
 * keeps about 1.5 kB there for every library a host opens later; at 1400 bytes a second copy of
 * ours did not fit, and a host that had one format loaded could not load the other.
 */
constexpr uint64_t kMaxThreadStorage = 256;

/** The size in memory of the library's thread-storage segment (0 when it has none). */
uint64_t threadStorageSize(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    Elf64_Ehdr header {};
    file.read(reinterpret_cast<char*>(&header), sizeof header);
    BOOST_TEST_REQUIRE(bool(file), "cannot read " << path);
    BOOST_TEST_REQUIRE(std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0);
    BOOST_TEST_REQUIRE(header.e_ident[EI_CLASS] == ELFCLASS64);
    for (int k = 0; k < header.e_phnum; ++k) {
        Elf64_Phdr segment {};
        file.seekg(std::streamoff(header.e_phoff + uint64_t(k) * header.e_phentsize));
        file.read(reinterpret_cast<char*>(&segment), sizeof segment);
        BOOST_TEST_REQUIRE(bool(file));
        if (segment.p_type == PT_TLS)
            return segment.p_memsz;
    }
    return 0;
}

/** The loudest sample of a held note's first half second. */
float loudestOfANote(PluginHost& host)
{
    constexpr int32_t kBlock = 512;
    const MidiMessage noteOn { 0, { 0x90, 60, 100 }, 3 };
    float peak = 0.0f;
    for (int32_t b = 0; b < 48; ++b) {
        host.renderBlock(kBlock, &noteOn, b == 0 ? 1 : 0);
        for (int32_t c = 0; c < host.outputCount(); ++c)
            for (int32_t i = 0; i < kBlock; ++i)
                peak = std::max(peak, std::fabs(host.output(c)[i]));
    }
    return peak;
}

} // namespace

BOOST_AUTO_TEST_SUITE(BothFormatsInOneProcess)

BOOST_AUTO_TEST_CASE(both_formats_load_play_and_save_side_by_side)
{
    const uint64_t storage = threadStorageSize(ZARN_VST2_LIBRARY);
    BOOST_TEST(storage <= kMaxThreadStorage, "thread storage " << storage << " bytes");

    // VST2 first, then VST3, as a host that scanned both opens them: each copy must load beside
    // the other, play, and save its state.
    std::vector<std::unique_ptr<PluginHost>> hosts;
    for (const char* path : { ZARN_VST2_LIBRARY, ZARN_VST3_BUNDLE }) {
        BOOST_TEST_CONTEXT(path)
        {
            std::string error;
            hosts.push_back(openPlugin(path, error));
            BOOST_TEST_REQUIRE(hosts.back() != nullptr, error);
            Setup setup;
            setup.maxBlock = 512;
            BOOST_TEST_REQUIRE(hosts.back()->start(setup, error), error);
        }
    }
    BOOST_TEST(std::string(hosts[0]->formatName()) == "VST2");
    BOOST_TEST(std::string(hosts[1]->formatName()) == "VST3");
    for (auto& host : hosts) {
        BOOST_TEST_CONTEXT(host->formatName())
        {
            BOOST_TEST(loudestOfANote(*host) > 0.01f);
            std::string state;
            std::string error;
            BOOST_TEST(host->saveState(state, error), error);
            BOOST_TEST(!state.empty());
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
