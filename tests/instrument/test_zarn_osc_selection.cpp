// Oscillator render selection: which render key the settings give, the render table that maps
// keys to callbacks, and the checks of the Digital factory.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Base/KT_RTLog.h"
#include "tests/support/TestLog.h"

#include "Projects/Zarn/Oscillator/KT_ZarnDigitalFactory.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOsc.h"
#include "Projects/Zarn/Oscillator/KT_ZarnOscSelection.h"

#include <array>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Family = KT_ZarnOscFamily;

/** Settings of one selection case; everything else in the block stays 0. */
struct OscSettings {
    int32_t model = 0;
    int32_t sync2 = 0;
    int32_t sync3 = 0;
    int32_t tm1 = 0;
    int32_t tm2 = 0;
    int32_t tm3 = 0;
    int32_t ringModPulse = 0;
    int32_t type1 = 0;
    int32_t type2 = 0;
    int32_t antiAlias = 0;
};

KT_ZarnOscParams makeParams(const OscSettings& s)
{
    KT_ZarnOscParams params;
    std::memset(&params, 0, sizeof(params));
    params.Model = s.model;
    params.Sync2 = s.sync2;
    params.Sync3 = s.sync3;
    params.TM1On = s.tm1;
    params.TM2On = s.tm2;
    params.TM3On = s.tm3;
    params.RMPwm = s.ringModPulse;
    params.DgtlTp1 = s.type1;
    params.DgtlTp2 = s.type2;
    params.DNoAlia = s.antiAlias;
    return params;
}

KT_ZarnOscRenderKey key(Family family)
{
    KT_ZarnOscRenderKey k;
    k.family = family;
    return k;
}

KT_ZarnOscRenderKey tripleKey(bool tuneModulation, bool sync2, bool sync3)
{
    KT_ZarnOscRenderKey k = key(Family::TripleVco);
    k.tuneModulation = tuneModulation;
    k.sync2 = sync2;
    k.sync3 = sync3;
    return k;
}

KT_ZarnOscRenderKey ecoKey(bool ringModPulse, int32_t oversampling)
{
    KT_ZarnOscRenderKey k = key(Family::DualVcoEco);
    k.ringModPulse = ringModPulse;
    k.oversampling = oversampling;
    return k;
}

KT_ZarnOscRenderKey digitalKey(int32_t t1, int32_t t2, int32_t oversampling, int32_t antiAlias)
{
    KT_ZarnOscRenderKey k = key(Family::Digital);
    k.digitalType1 = t1;
    k.digitalType2 = t2;
    k.oversampling = oversampling;
    k.antiAlias = antiAlias;
    return k;
}

struct OscSelectionCase {
    const char* name;
    OscSettings settings;
    int32_t quality;
    KT_ZarnOscRenderKey expected;
};

std::ostream& operator<<(std::ostream& out, const OscSelectionCase& c)
{
    return out << c.name;
}

const std::vector<OscSelectionCase> kOscSelectionCases = {
    { "triple plain", { .model = 0 }, 2, tripleKey(false, false, false) },
    { "triple sync3", { .model = 0, .sync3 = 1 }, 2, tripleKey(false, false, true) },
    { "triple sync2", { .model = 0, .sync2 = 1 }, 2, tripleKey(false, true, false) },
    { "triple both", { .model = 0, .sync2 = 1, .sync3 = 1 }, 0, tripleKey(false, true, true) },
    { "triple tm1", { .model = 0, .tm1 = 1 }, 2, tripleKey(true, false, false) },
    { "triple tm2 sync2", { .model = 0, .sync2 = 1, .tm2 = 1 }, 2, tripleKey(true, true, false) },
    { "triple tm3 sync3", { .model = 0, .sync3 = 1, .tm3 = 1 }, 3, tripleKey(true, false, true) },
    { "triple all", { .model = 0, .sync2 = 1, .sync3 = 1, .tm1 = 1, .tm2 = 1, .tm3 = 1 }, 1,
        tripleKey(true, true, true) },
    { "dual vco", { .model = 1 }, 2, key(Family::DualVco) },
    { "dual vco sync2", { .model = 1, .sync2 = 1, .sync3 = 1 }, 0,
        [] {
            auto k = key(Family::DualVco);
            k.sync2 = true;
            return k;
        }() },
    { "dco", { .model = 2, .sync2 = 1 }, 3, key(Family::Dco) },
    { "eco q0", { .model = 3 }, 0, ecoKey(false, 1) },
    { "eco q1", { .model = 3 }, 1, ecoKey(false, 1) },
    { "eco q2", { .model = 3 }, 2, ecoKey(false, 2) },
    { "eco q3", { .model = 3 }, 3, ecoKey(false, 2) },
    { "eco ring q0", { .model = 3, .ringModPulse = 1 }, 0, ecoKey(true, 1) },
    { "eco ring q1", { .model = 3, .ringModPulse = 1 }, 1, ecoKey(true, 1) },
    { "eco ring q2", { .model = 3, .ringModPulse = 1 }, 2, ecoKey(true, 2) },
    { "eco ring q3", { .model = 3, .ringModPulse = 1 }, 3, ecoKey(true, 2) },
    { "digital aa saw+noise q1", { .model = 4, .type1 = 5, .type2 = 2, .antiAlias = 1 }, 1,
        digitalKey(5, 2, 2, 1) },
    { "digital aa noise+saw q2", { .model = 4, .type1 = 2, .type2 = 5, .antiAlias = 1 }, 2,
        digitalKey(2, 5, 2, 1) },
    { "digital aa pulse+noise q1", { .model = 4, .type1 = 4, .type2 = 2, .antiAlias = 1 }, 1,
        digitalKey(4, 2, 1, 1) },
    { "digital aa pulse+noise q3", { .model = 4, .type1 = 4, .type2 = 2, .antiAlias = 1 }, 3,
        digitalKey(4, 2, 2, 1) },
    { "digital aa saw+saw q0", { .model = 4, .type1 = 5, .type2 = 5, .antiAlias = 1 }, 0,
        digitalKey(5, 5, 1, 1) },
    { "digital plain q0", { .model = 4, .type1 = 1, .type2 = 6 }, 0, digitalKey(1, 6, 1, 0) },
    { "digital plain q1", { .model = 4, .type1 = 1, .type2 = 6 }, 1, digitalKey(1, 6, 2, 0) },
    { "digital plain q2", { .model = 4, .type1 = 0, .type2 = 3 }, 2, digitalKey(0, 3, 2, 0) },
    { "digital plain q3", { .model = 4, .type1 = 0, .type2 = 3 }, 3, digitalKey(0, 3, 2, 0) },
    // Values the factory rejects pass through as stored.
    { "digital raw values", { .model = 4, .type1 = 9, .type2 = -2, .antiAlias = 2 }, 1,
        digitalKey(9, -2, 1, 2) },
    { "model 5", { .model = 5 }, 2, key(Family::Fallback) },
    { "model 7", { .model = 7, .sync2 = 1 }, 2, key(Family::Fallback) },
    { "model -1", { .model = -1 }, 2, key(Family::Fallback) },
};

/** A distinct callback per table slot, so that slot mix-ups show. */
template <size_t N> void fakeRender(int32_t*, int32_t*, KT_ProcessFrame*, KT_RenderIO*) { }

template <size_t... I>
constexpr std::array<KT_ProcessCallback, sizeof...(I)> makeFakes(std::index_sequence<I...>)
{
    return { &fakeRender<I>... };
}

/** Every key the table holds, family by family. */
std::vector<KT_ZarnOscRenderKey> allKeys()
{
    std::vector<KT_ZarnOscRenderKey> keys;
    for (int tm = 0; tm < 2; ++tm)
        for (int s2 = 0; s2 < 2; ++s2)
            for (int s3 = 0; s3 < 2; ++s3)
                keys.push_back(tripleKey(tm, s2, s3));
    for (int s2 = 0; s2 < 2; ++s2) {
        auto k = key(Family::DualVco);
        k.sync2 = s2;
        keys.push_back(k);
    }
    keys.push_back(key(Family::Dco));
    for (int rm = 0; rm < 2; ++rm)
        for (int os = 1; os <= 2; ++os)
            keys.push_back(ecoKey(rm, os));
    for (int t1 = 0; t1 < 7; ++t1)
        for (int t2 = 0; t2 < 7; ++t2)
            for (int os = 1; os <= 2; ++os)
                for (int aa = 0; aa < 2; ++aa)
                    keys.push_back(digitalKey(t1, t2, os, aa));
    keys.push_back(key(Family::Fallback));
    return keys;
}

constexpr size_t kNumKeys = 8 + 2 + 1 + 4 + 196 + 1;

struct FactoryFailure {
    int32_t t1, t2, os, aa;
    const char* logLine;
};

std::ostream& operator<<(std::ostream& out, const FactoryFailure& c)
{
    return out << c.t1 << "," << c.t2 << "," << c.os << "," << c.aa;
}

const std::vector<FactoryFailure> kFactoryFailures = {
    { 1, 3, 1, 2, "giving up on ThrowError<3, 1, 3, 1, 2>::create (1, 3, 1, 2)" },
    { 4, 9, 1, 0, "giving up on ThrowError<1, 4, 7, 1, 0>::create (4, 9, 1, 0)" },
    { 7, 3, 1, 0, "giving up on ThrowError<0, 7, 0, 1, 0>::create (7, 3, 1, 0)" },
    { 7, 99, 5, 9, "giving up on ThrowError<0, 7, 0, 1, 0>::create (7, 99, 5, 9)" },
    { -1, 0, 1, 0, "giving up on ThrowError<0, 7, 0, 1, 0>::create (-1, 0, 1, 0)" },
    { 2, -3, 1, 0, "giving up on ThrowError<1, 2, 7, 1, 0>::create (2, -3, 1, 0)" },
    { 6, 5, 4, 1, "giving up on ThrowError<2, 6, 5, 5, 0>::create (6, 5, 4, 1)" },
    { 0, 0, 0, 0, "giving up on ThrowError<2, 0, 0, 5, 0>::create (0, 0, 0, 0)" },
    { 5, 6, 2, -1, "giving up on ThrowError<3, 5, 6, 2, 2>::create (5, 6, 2, -1)" },
    { 5, 0, 3, 1, "giving up on ThrowError<2, 5, 0, 5, 0>::create (5, 0, 3, 1)" },
};

} // namespace

BOOST_AUTO_TEST_SUITE(ZarnOscSelection)

BOOST_DATA_TEST_CASE(settings_pick_the_render_key, kOscSelectionCases, c)
{
    const KT_ZarnOscParams params = makeParams(c.settings);
    BOOST_TEST((KT_ZarnOscSelection::select(params, c.quality) == c.expected));
}

BOOST_AUTO_TEST_CASE(triple_vco_sync_pattern_out_of_range_takes_both_syncs)
{
    // A switch holding 2 (or a negative value) is no valid pattern.
    for (auto [sync2, sync3] : { std::pair { 2, 0 }, std::pair { 0, 4 }, std::pair { -1, 0 } }) {
        const KT_ZarnOscParams params
            = makeParams({ .model = 0, .sync2 = sync2, .sync3 = sync3, .tm2 = 1 });
        KT_RTLog::drain();
        ZarnTest::LogCapture log;
        BOOST_TEST((KT_ZarnOscSelection::select(params, 2) == tripleKey(true, true, true)));
        KT_RTLog::drain(); // asked on the audio thread by a program change
        BOOST_TEST(log.contains("sync pattern"));
    }
}

BOOST_AUTO_TEST_CASE(every_key_has_its_own_slot)
{
    const std::vector<KT_ZarnOscRenderKey> keys = allKeys();
    BOOST_REQUIRE(keys.size() == kNumKeys);
    constexpr auto fakes = makeFakes(std::make_index_sequence<kNumKeys>());
    KT_ZarnOscRenderTable table;
    for (size_t i = 0; i < keys.size(); ++i) {
        KT_ProcessCallback* slot = table.slot(keys[i]);
        BOOST_REQUIRE(slot != nullptr);
        BOOST_TEST(*slot == nullptr); // no other key wrote it first
        *slot = fakes[i];
    }
    for (size_t i = 0; i < keys.size(); ++i)
        BOOST_TEST(table.lookup(keys[i]) == fakes[i]);
}

BOOST_AUTO_TEST_CASE(keys_outside_the_table_have_no_slot)
{
    KT_ZarnOscRenderTable table;
    for (const KT_ZarnOscRenderKey& k : { digitalKey(7, 0, 1, 0), digitalKey(0, -1, 1, 0),
             digitalKey(0, 0, 3, 0), digitalKey(0, 0, 1, 2), ecoKey(false, 4) }) {
        BOOST_TEST(table.slot(k) == nullptr);
        BOOST_TEST(table.lookup(k) == nullptr);
    }
}

BOOST_AUTO_TEST_CASE(process_table_always_holds_the_fallback_and_answers_gaps_with_it)
{
    const KT_ZarnOscRenderTable& table = KT_ZarnOscRenderTable::get();
    BOOST_TEST(table.fallback == &KT_ZarnOsc::processFallback);
    for (const KT_ZarnOscRenderKey& k : allKeys()) {
        const KT_ProcessCallback callback = KT_ZarnOscRenderTable::callbackFor(k);
        BOOST_TEST(callback != nullptr);
        const KT_ProcessCallback stored = table.lookup(k);
        BOOST_TEST(callback == (stored != nullptr ? stored : table.fallback));
    }
    BOOST_TEST(
        KT_ZarnOscRenderTable::callbackFor(key(Family::Fallback)) == &KT_ZarnOsc::processFallback);
}

BOOST_AUTO_TEST_CASE(process_table_is_built_once_whichever_thread_asks_first)
{
    constexpr int kThreads = 8;
    std::array<const KT_ZarnOscRenderTable*, kThreads> seen {};
    std::array<KT_ProcessCallback, kThreads> fallbacks {};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            seen[size_t(i)] = &KT_ZarnOscRenderTable::get();
            fallbacks[size_t(i)] = seen[size_t(i)]->fallback;
        });
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < kThreads; ++i) {
        BOOST_TEST(seen[size_t(i)] == seen[0]);
        BOOST_TEST(fallbacks[size_t(i)] == &KT_ZarnOsc::processFallback);
    }
}

BOOST_DATA_TEST_CASE(factory_rejects_unsupported_values_in_order, kFactoryFailures, c)
{
    ZarnTest::LogCapture log;
    BOOST_CHECK_EXCEPTION(
        KT_ZarnDigitalFactory::create(c.t1, c.t2, c.os, c.aa), const char*, [](const char* m) {
            const std::string text(m);
            return text.rfind("Assert failed at ", 0) == 0
                && text.find("\"Could not create KT_ZarnDigitalFactory (see previous log for details)\"")
                != std::string::npos;
        });
    const std::string text = log.text();
    const size_t giving = text.find(c.logLine);
    const size_t assertion = text.find("Could not create KT_ZarnDigitalFactory");
    BOOST_TEST(giving != std::string::npos);
    BOOST_TEST(assertion != std::string::npos);
    BOOST_TEST(giving < assertion);
}

BOOST_AUTO_TEST_CASE(factory_accepts_every_supported_configuration)
{
    for (int t1 = 0; t1 < 7; ++t1)
        for (int t2 = 0; t2 < 7; ++t2)
            for (int os = 1; os <= 2; ++os)
                for (int aa = 0; aa < 2; ++aa) {
                    KT_ProcessCallback callback = nullptr;
                    BOOST_CHECK_NO_THROW(callback = KT_ZarnDigitalFactory::create(t1, t2, os, aa));
                    BOOST_TEST((callback
                        == KT_ZarnOscRenderTable::callbackFor(digitalKey(t1, t2, os, aa))));
                }
}

BOOST_AUTO_TEST_SUITE_END()
