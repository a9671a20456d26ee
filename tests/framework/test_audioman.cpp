#include <boost/test/unit_test.hpp>

#include "tests/framework/FrameworkTestModules.h"
#include "tests/support/TestLog.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using ZarnTest::TestAudioMan;
using ZarnTest::TestModule;

namespace {

/** The bit pattern of 1.0 with usage bits ORed in, as the parameter manager shows it. */
float usageMask(uint32_t bits)
{
    const uint32_t pattern = 0x3f800000u | bits;
    float mask;
    std::memcpy(&mask, &pattern, sizeof(mask));
    return mask;
}

int gHostCalls = 0;
int32_t countingHostCallback(int32_t code, int32_t value, void* userData)
{
    ++gHostCalls;
    return 1;
}

} // namespace

BOOST_AUTO_TEST_SUITE(AudioManager)

BOOST_AUTO_TEST_CASE(makes_and_joins_its_object_host)
{
    ZarnTest::LogCapture log;
    {
        KT_AudioMan audioMan(nullptr, 10, 0);
        BOOST_TEST(std::string(audioMan.getName()) == "AudioMan");
        KT_ObjectHost* host = audioMan.getHost();
        BOOST_REQUIRE(host != nullptr);
        BOOST_TEST(std::string(host->getName()) == "AudioHost");
        BOOST_TEST(host->getCapacity() == 256);
        BOOST_REQUIRE_EQUAL(host->getNumEntries(), 1);
        BOOST_TEST(host->getEntry(0).object == &audioMan);
        BOOST_TEST(host->getEntry(0).flags == 1);
        BOOST_TEST(audioMan.getFlags() == 1);
        BOOST_TEST(audioMan.getNumBuses() == 10);
    }
    // It left its own host before deleting it.
    BOOST_TEST(!log.contains("Object still alive while shutting down: AudioMan"));

    KT_ObjectHost viewHost(10000);
    {
        KT_AudioMan joined(&viewHost, 2, 0);
        BOOST_TEST(joined.getHost() == &viewHost);
        BOOST_TEST(viewHost.getNumEntries() == 1);
        BOOST_TEST(viewHost.getEntry(0).flags == 1);
    }
    BOOST_TEST(viewHost.getNumEntries() == 0);
}

BOOST_AUTO_TEST_CASE(without_a_parameter_manager_there_are_no_parameters)
{
    KT_AudioMan audioMan(nullptr, 10, 0);
    KT_IParameterProvider& provider = audioMan;
    BOOST_TEST(provider.getParameterInfo(0, false) == nullptr);
    BOOST_TEST(provider.getNumParameters(true) == 0);
    BOOST_TEST(provider.getNumParameters(false) == 0);
    BOOST_TEST(provider.getNumAllParameters() == 0);
    BOOST_TEST(provider.getNumModules() == 0);
    BOOST_TEST(provider.findModuleInfo("PCore") == nullptr);
    BOOST_TEST(provider.getModuleInfo(0) == nullptr);
    BOOST_TEST(!provider.hasBypassParameter());
    BOOST_TEST(provider.getParameterValue(0, false) == 0.f);
    BOOST_TEST(audioMan.findParameterIndex(0, 0) == -1);
    BOOST_TEST(audioMan.getIORecord() == nullptr);
}

BOOST_AUTO_TEST_CASE(host_is_called_only_while_engaged)
{
    KT_AudioMan audioMan(nullptr, 10, 0);
    gHostCalls = 0;
    audioMan.setHostCallback(&countingHostCallback, nullptr);
    BOOST_TEST(audioMan.getEngageState() == 0);
    BOOST_TEST(audioMan.callHost(1, 5) == 0);
    BOOST_TEST(gHostCalls == 0);
}

BOOST_AUTO_TEST_CASE(random_numbers_follow_the_two_generators)
{
    // From A = 5687865 and B = 65107134: A' = 51769 * 36969 + 86 = 1913848247,
    // B' = 29886 * 18000 + 993 = 537948993, and the low 23 bits of (A' << 16) + B' are 4682561;
    // the next pair gives 4844128.
    KT_AudioMan audioMan(nullptr, 10, 0);
    BOOST_TEST(audioMan.nextRandom(0.f, 1.f) == 4682561.f / 8388608.f);
    const float second = audioMan.nextRandom(10.f, 20.f);
    BOOST_TEST(second == 10.f + 10.f * (4844128.f / 8388608.f));
    for (int i = 0; i < 1000; ++i) {
        const float r = audioMan.nextRandom(-3.f, 5.f);
        BOOST_TEST_REQUIRE((r >= -3.f && r < 5.f));
    }
}

BOOST_AUTO_TEST_SUITE_END()

// ---- randomisation --------------------------------------------------------------------------

BOOST_AUTO_TEST_SUITE(AudioObjectRandomize)

/** A module with ID 5 whose own parameters are records of the test audio manager. */
struct RandomFixture {
    TestAudioMan audioMan;
    TestModule module { &audioMan, "M: M" };
    std::vector<int32_t> globals; ///< global index per own index, -1 when not in the table

    void add(const ParameterInfo& info, float value)
    {
        const int32_t own = int32_t(globals.size());
        globals.push_back(audioMan.addRecord(5, own, info, value));
        module.configure(0, own + 1, 1, 0, 0);
    }
    void addUnlisted()
    {
        globals.push_back(-1);
        module.configure(0, int32_t(globals.size()), 1, 0, 0);
    }
    RandomFixture()
    {
        module.mModuleID = 5;
        add(ParameterInfo("Cont", "Cont", KT_PARAM_CONTINUOUS, 0.f, 10.f, 5.f, ""), 3.f);
        add(ParameterInfo("Hid", "Hid", KT_PARAM_CONTINUOUS, 0.f, 10.f, 5.f, "").setFlags(0x100),
            1.f);
        add(ParameterInfo("NoKey", "NoKey", KT_PARAM_DISCRETE, 0.f, 8.f, 2.f, "").setFlags(0x400),
            7.f);
        add(ParameterInfo("XY", "XY", KT_PARAM_XY, -100.f, 100.f, 0.f, ""), 12.f);
        addUnlisted();
        for (int i = 0; i < 12; ++i)
            add(ParameterInfo("Disc", "Disc", KT_PARAM_DISCRETE, 0.f, 8.f, 2.f, ""), 5.f);
        add(ParameterInfo("Cont2", "Cont2", KT_PARAM_CONTINUOUS, -1.f, 1.f, 0.f, ""), 0.5f);
    }
    const ParameterInfo& info(int32_t own) { return audioMan.infos[size_t(globals[size_t(own)])]; }
    float value(int32_t own) { return audioMan.values[size_t(globals[size_t(own)])]; }
};

/** What randomisation must produce, worked out with a twin generator in the same state. */
struct Expected {
    std::vector<float> values;
    int drawsAbove100 = 0;
    int drawsAtMost100 = 0;
};

Expected expectedValues(RandomFixture& f, float amount)
{
    KT_AudioMan twin(nullptr, 10, 0);
    Expected e;
    for (int32_t own = 0; own < int32_t(f.globals.size()); ++own) {
        if (f.globals[size_t(own)] < 0) {
            e.values.push_back(0.f);
            continue;
        }
        const ParameterInfo& info = f.info(own);
        const float current = f.value(own);
        float value = current;
        if ((info.flags & 0x500) == 0 && info.type == KT_PARAM_CONTINUOUS) {
            const float r = twin.nextRandom(info.minValue, info.maxValue);
            value = current + amount * 0.01f * (r - current);
        } else if ((info.flags & 0x500) == 0 && info.type == KT_PARAM_DISCRETE) {
            const float d = twin.nextRandom(0.f, 150.f);
            (d > 100.f ? e.drawsAbove100 : e.drawsAtMost100) += 1;
            if (d > 100.f)
                value = info.defaultValue;
            if (amount > d)
                value = std::floor(twin.nextRandom(info.minValue, info.maxValue) + 0.5f);
        }
        e.values.push_back(value);
    }
    return e;
}

BOOST_AUTO_TEST_CASE(amount_zero_keeps_continuous_values_and_may_reset_discrete_ones)
{
    RandomFixture f;
    const Expected e = expectedValues(f, 0.f);
    BOOST_REQUIRE(e.drawsAbove100 > 0); // the table exercises both branches
    BOOST_REQUIRE(e.drawsAtMost100 > 0);
    f.module.randomizeParameters(0.f);
    BOOST_TEST(f.value(0) == 3.f);
    BOOST_TEST(f.value(17) == 0.5f);
    for (int32_t own = 5; own < 17; ++own)
        BOOST_TEST(f.value(own) == e.values[size_t(own)], "own index " << own);
    // Skipped: hidden, no-key, XY; the unlisted index has no record to write.
    BOOST_TEST(f.value(1) == 1.f);
    BOOST_TEST(f.value(2) == 7.f);
    BOOST_TEST(f.value(3) == 12.f);
    BOOST_TEST(f.audioMan.writes.size() == 14u);
}

BOOST_AUTO_TEST_CASE(full_amount_draws_new_values)
{
    RandomFixture f;
    const Expected e = expectedValues(f, 100.f);
    f.module.randomizeParameters(100.f);
    for (int32_t own = 0; own < int32_t(f.globals.size()); ++own) {
        if (f.globals[size_t(own)] >= 0)
            BOOST_TEST(f.value(own) == e.values[size_t(own)], "own index " << own);
    }
    for (int32_t own = 5; own < 17; ++own) {
        const float v = f.value(own);
        BOOST_TEST(v == std::floor(v));
        BOOST_TEST((v >= 0.f && v <= 8.f));
    }
    BOOST_TEST((f.value(0) >= 0.f && f.value(0) < 10.f));
}

BOOST_AUTO_TEST_SUITE_END()

// ---- output in use --------------------------------------------------------------------------

BOOST_AUTO_TEST_SUITE(AudioObjectOutputInUse)

struct UseFixture {
    TestAudioMan audioMan;
    TestModule* root = new TestModule(&audioMan, "R: R");
    TestModule* source = new TestModule(&audioMan, "LFO1: LFO1");
    UseFixture()
    {
        root->addChild(source);
        source->configure(KT_TYPE_AudioMixer, 0, 1, 1, 2);
        audioMan.record.mModUsage1 = usageMask(0);
        audioMan.record.mModUsage2 = usageMask(0);
    }
    ~UseFixture() { delete root; }
};

BOOST_AUTO_TEST_CASE(plain_modules_are_in_use)
{
    UseFixture f;
    BOOST_TEST(f.root->isOutputInUse(0));
    f.source->mFlags &= ~int32_t(KT_TYPE_AudioMixer);
    f.source->mFirstModBuffer = 0; // never looked at for a plain module
    BOOST_TEST(f.source->isOutputInUse(0));
}

BOOST_AUTO_TEST_CASE(sources_are_in_use_while_a_buffer_is_used)
{
    UseFixture f;
    f.source->mFirstModBuffer = 3; // buffers 3 and 4: bits 2 and 3 of the first mask
    BOOST_TEST(!f.source->isOutputInUse(0));
    f.audioMan.record.mModUsage1 = usageMask(1u << 3);
    BOOST_TEST(f.source->isOutputInUse(0));
    f.audioMan.record.mModUsage1 = usageMask(1u << 4);
    BOOST_TEST(!f.source->isOutputInUse(0));

    f.source->mFirstModBuffer = 23; // buffer 23: bit 22 of the first; 24: bit 0 of the second
    f.audioMan.record.mModUsage1 = usageMask(1u << 22);
    BOOST_TEST(f.source->isOutputInUse(0));
    f.audioMan.record.mModUsage1 = usageMask(0);
    f.audioMan.record.mModUsage2 = usageMask(1u);
    BOOST_TEST(f.source->isOutputInUse(0));
    f.audioMan.record.mModUsage2 = usageMask(1u << 1);
    BOOST_TEST(!f.source->isOutputInUse(0));

    f.source->mFirstModBuffer = 47; // beyond the masks: cannot be shown unused
    BOOST_TEST(f.source->isOutputInUse(0));
}

BOOST_AUTO_TEST_CASE(parent_and_always_active_rules)
{
    UseFixture f;
    f.root->mFirstModBuffer = 1;
    f.root->configure(KT_TYPE_AudioMixer, 0, 1, 1, 1); // the parent is an unused source
    f.source->mFirstModBuffer = 3;
    f.audioMan.record.mModUsage1 = usageMask(1u << 2); // the child's buffer is used
    BOOST_TEST(!f.source->isOutputInUse(0));
    f.source->setAlwaysActive(true);
    BOOST_TEST(f.source->isOutputInUse(0));
}

BOOST_AUTO_TEST_CASE(buffer_numbers_start_at_one)
{
    UseFixture f;
    f.source->mFirstModBuffer = 0;
    BOOST_CHECK_EXCEPTION(f.source->isOutputInUse(0), const char*, [](const char* m) {
        return std::string(m).find("\"ModBuffer > 0\"") != std::string::npos;
    });
}

BOOST_AUTO_TEST_CASE(without_a_render_record_no_buffer_is_known_in_use)
{
    UseFixture f;
    f.source->mFirstModBuffer = 1;
    f.audioMan.setIORecord(nullptr);
    BOOST_TEST(!f.source->isOutputInUse(0));
}

BOOST_AUTO_TEST_SUITE_END()
