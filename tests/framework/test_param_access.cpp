// The audio manager as parameter provider: rounding of discrete values, refused meters and
// non-finite values, unchanged values without notification, published positions, normalised
// values, the complex-value forwarder, and the parameter table check that ends a faulty engage.

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_AudioServices.h"
#include "KantilFrame/AudioMan/KT_InstanceRecs.h"
#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "KantilFrame/Objects/KT_PluginDefinition.h"
#include "KantilFrame/Base/KT_TimerService.h"
#include "tests/framework/FrameworkTestModules.h"
#include "tests/support/TestLog.h"
#include "tests/support/TestNumbers.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace {

constexpr uint32_t kAccessID = KT_fourCC("KtPa");
using TestNumbers::kInf;
using TestNumbers::kNaN;

/** A module that counts the change notifications of its parameters. */
class CountingModule : public ZarnTest::TestModule {
public:
    using ZarnTest::TestModule::TestModule;
    void parameterChanged(int32_t& index, float& value, float& extra) override
    {
        ++changes;
        ZarnTest::TestModule::parameterChanged(index, value, extra);
    }
    int changes = 0;
};

/** What the product's module declares: proper parameters, or a pair with a repeated name. */
enum class Declaration { Proper, SameLongName, SameShortName };

class AccessProduct : public KT_AudioMan {
public:
    explicit AccessProduct(Declaration declaration = Declaration::Proper)
        : KT_AudioMan(nullptr, 10, 0)
        , mDeclaration(declaration)
    {
        static const bool registered = KT_addPluginDefinition(
            { 0, kAccessID, 2, "AccessTest", KT_fourCC("QVfX"), "k-vz", 0, 2, 1, 800, 600 });
        (void)registered;
        services().setProductName("AccessTest");
        std::strncpy(
            mPluginInfo.componentName, "AccessTest", sizeof(mPluginInfo.componentName) - 1);
        setPluginID(int32_t(kAccessID));
        createFilesystem();
    }

    void createModules() override
    {
        module = new CountingModule(this, "PRM1: Params", 8, 32);
        module->addParameter(ParameterInfo("Dsc", "Discrete", KT_PARAM_DISCRETE, -24, 24, 0, "")
                                 .setFlags(KT_PF_Notify),
            0);
        module->addParameter(
            ParameterInfo("Tgt", "Target", KT_PARAM_TARGET, 0, 10, 0, "").setFlags(KT_PF_Notify),
            0);
        module->addParameter(
            ParameterInfo("Cnt", "Continuous", KT_PARAM_CONTINUOUS, 0, 200, 100, "")
                .setFlags(KT_PF_Notify),
            100);
        module->addParameter(ParameterInfo("Met", "Meter", KT_PARAM_METER, 0, 1, 0, ""), 0);
        module->addParameter(ParameterInfo("One", "Single", KT_PARAM_CONTINUOUS, 7, 7, 7, ""), 7);
        if (mDeclaration == Declaration::SameLongName)
            module->addParameter(
                ParameterInfo("Cnt2", "Continuous", KT_PARAM_CONTINUOUS, 0, 1, 0, ""), 0);
        if (mDeclaration == Declaration::SameShortName)
            module->addParameter(
                ParameterInfo("Cnt", "Continuous 2", KT_PARAM_CONTINUOUS, 0, 1, 0, ""), 0);
        addModule(module);
    }
    void setupParameters() override
    {
        if (mDeclaration == Declaration::Proper)
            parameterAccess().makeAutomatable("PRM1", "Cnt", 1);
    }

    int32_t index(const char* name) { return parameterAccess().findParameterID("PRM1", name); }
    float value(const char* name) { return getParameterValue(index(name), false); }
    void set(const char* name, float v) { setParameterValue(index(name), v, false); }

    CountingModule* module = nullptr;

private:
    Declaration mDeclaration;
};

struct AccessFixture {
    AccessFixture()
    {
        KT_TimerService::get().setBackgroundThreadAllowed(false);
        KT_InstanceRecs::releaseUnusedForTesting();
        product.engage();
    }
    ~AccessFixture() { KT_InstanceRecs::releaseUnusedForTesting(); }
    AccessProduct product;
};

struct RoundingCase {
    const char* name;
    float given;
    float stored;
};

std::ostream& operator<<(std::ostream& out, const RoundingCase& c)
{
    return out << c.name << ' ' << c.given << " -> " << c.stored;
}

const RoundingCase kRoundingCases[] = {
    { "Dsc", 2.5f, 3.f },
    { "Dsc", -0.5f, 0.f },
    { "Dsc", 2.49f, 2.f },
    { "Dsc", -1.5f, -1.f },
    { "Dsc", -2.51f, -3.f },
    { "Dsc", 23.7f, 24.f },
    { "Tgt", 4.5f, 5.f },
    { "Tgt", 0.49f, 0.f },
    { "Cnt", 2.5f, 2.5f },
};

struct NormalizedCase {
    const char* name;
    float x;
    float stored;
};

std::ostream& operator<<(std::ostream& out, const NormalizedCase& c)
{
    return out << c.name << " at " << c.x << " -> " << c.stored;
}

const NormalizedCase kNormalizedCases[] = {
    { "Cnt", 0.25f, 50.f },
    { "Cnt", 0.f, 0.f },
    { "Cnt", 1.f, 200.f },
    { "Dsc", 0.5f, 0.f },
    { "Dsc", 0.75f, 12.f },
    { "Dsc", 0.f, -24.f },
    { "One", 0.3f, 7.f },
    { "One", kNaN, 7.f },
    // A host's value outside 0..1 is held to it before it is mapped.
    { "Cnt", 1.5f, 200.f },
    { "Cnt", -0.5f, 0.f },
    { "Dsc", 7.f, 24.f },
};

} // namespace

BOOST_FIXTURE_TEST_SUITE(ParameterAccess, AccessFixture)

BOOST_DATA_TEST_CASE(discrete_and_target_values_round_half_up, bdata::make(kRoundingCases), c)
{
    product.set(c.name, c.given);
    BOOST_CHECK_EQUAL(product.value(c.name), c.stored);
    BOOST_CHECK_EQUAL(product.parameterAccess().getLastParameterSet(), product.index(c.name));
}

BOOST_AUTO_TEST_CASE(setting_the_current_value_notifies_nobody)
{
    product.set("Cnt", 50.f);
    const int changes = product.module->changes;
    BOOST_REQUIRE(changes > 0);
    product.set("Dsc", 3.f);
    BOOST_CHECK_EQUAL(product.module->changes, changes + 1);

    product.set("Cnt", 50.f);
    BOOST_CHECK_EQUAL(product.module->changes, changes + 1);
    // The index is remembered even when nothing changes.
    BOOST_CHECK_EQUAL(product.parameterAccess().getLastParameterSet(), product.index("Cnt"));
    // A discrete value that rounds to the current one is the current one.
    product.set("Dsc", 3.3f);
    BOOST_CHECK_EQUAL(product.module->changes, changes + 1);
}

BOOST_AUTO_TEST_CASE(a_meter_is_not_set)
{
    product.set("Cnt", 20.f);
    const int32_t last = product.parameterAccess().getLastParameterSet();
    const float before = product.value("Met");
    KT_RTLog::drain();
    ZarnTest::LogCapture log;
    product.set("Met", 0.75f);
    product.set("Met", 0.5f);
    KT_RTLog::drain(); // host automation comes from the audio thread: the line takes the queue
    BOOST_CHECK(log.contains("type = k_meter!"));
    // Host automation may repeat it every block: one line, however often.
    BOOST_CHECK_EQUAL(log.text().find("type = k_meter!"), log.text().rfind("type = k_meter!"));
    BOOST_CHECK_EQUAL(product.value("Met"), before);
    BOOST_CHECK_EQUAL(product.parameterAccess().getLastParameterSet(), last);
}

BOOST_DATA_TEST_CASE(non_finite_values_are_refused, bdata::make({ kNaN, kInf, -kInf }), bad)
{
    product.set("Cnt", 42.f);
    const int changes = product.module->changes;
    product.set("Dsc", 1.f);
    const int32_t last = product.parameterAccess().getLastParameterSet();

    KT_RTLog::drain();
    ZarnTest::LogCapture log;
    product.set("Cnt", bad);
    product.setParameterValue(
        product.parameterAccess().getParameterModuleIndex(product.index("Cnt")), bad, true);
    product.set("Dsc", bad);
    product.parameterAccess().setParameterNormalized(product.index("Cnt"), bad, false);
    BOOST_CHECK_EQUAL(product.value("Cnt"), 42.f);
    BOOST_CHECK_EQUAL(product.value("Dsc"), 1.f);
    BOOST_CHECK_EQUAL(product.module->changes, changes + 1);
    BOOST_CHECK_EQUAL(product.parameterAccess().getLastParameterSet(), last);
    // Host automation may repeat the value every block: one line, however often.
    KT_RTLog::drain();
    const std::string text = log.text();
    const std::string line = "ALERT! KT_AudioMan::setParameterValue refused a non-finite value";
    BOOST_CHECK_EQUAL(text.find(line), text.rfind(line));
    BOOST_CHECK(text.find(line) != std::string::npos);
}

BOOST_AUTO_TEST_CASE(published_positions_reach_their_parameter)
{
    const int32_t global = product.index("Cnt");
    const int32_t position = product.parameterAccess().getParameterModuleIndex(global);
    BOOST_REQUIRE(position >= 0);
    BOOST_REQUIRE_EQUAL(product.mapParameterIndex(position), global);
    product.setParameterValue(position, 80.f, true);
    BOOST_CHECK_EQUAL(product.value("Cnt"), 80.f);
    BOOST_CHECK_EQUAL(product.parameterAccess().getLastParameterSet(), global);
    product.parameterAccess().setParameterNormalized(position, 0.5f, true);
    BOOST_CHECK_EQUAL(product.value("Cnt"), 100.f);

    // Positions outside the published list reach nothing.
    const int32_t last = product.parameterAccess().getLastParameterSet();
    product.setParameterValue(product.getNumParameters(true), 3.f, true);
    product.setParameterValue(-1, 3.f, true);
    BOOST_CHECK_EQUAL(product.parameterAccess().getLastParameterSet(), last);
    BOOST_CHECK_EQUAL(product.value("Cnt"), 100.f);
}

BOOST_DATA_TEST_CASE(normalized_values_span_the_range, bdata::make(kNormalizedCases), c)
{
    product.parameterAccess().setParameterNormalized(product.index(c.name), c.x, false);
    BOOST_CHECK_EQUAL(product.value(c.name), c.stored);
}

BOOST_AUTO_TEST_CASE(complex_values_are_forwarded_to_the_parameter_manager)
{
    const int32_t file = product.parameterAccess().findParameterID("PCore", "PFile");
    BOOST_REQUIRE(file >= 0);
    product.parameterAccess().setParameterValueComplex(file, "Lead 7", 7);
    const char* stored = static_cast<const char*>(product.getParameterDataPointer(file));
    BOOST_REQUIRE(stored != nullptr);
    BOOST_CHECK_EQUAL(std::string(stored), "Lead 7");

    // Without a parameter manager there is nothing to forward to.
    KT_AudioMan bare(nullptr, 4, 0);
    bare.parameterAccess().setParameterValueComplex(0, "x", 2);
    bare.setParameterValue(0, 1.f, false);
    BOOST_CHECK_EQUAL(bare.parameterAccess().getLastParameterSet(), -1);
}

BOOST_AUTO_TEST_CASE(a_refresh_request_is_kept_for_the_render)
{
    product.parameterAccess().clearParameterRefreshRequest();
    product.requestParameterRefresh();
    BOOST_CHECK(product.parameterAccess().isParameterRefreshRequested());
}

BOOST_AUTO_TEST_SUITE_END()

namespace {

struct DuplicateCase {
    Declaration declaration;
    const char* logLine;
    const char* assertion;
};

std::ostream& operator<<(std::ostream& out, const DuplicateCase& c)
{
    return out << c.logLine;
}

const DuplicateCase kDuplicateCases[] = {
    { Declaration::SameLongName,
        "ERROR! parameter name Continuous in module PRM1: Params is not unique ",
        "Assert failed at KantilFrame/KT_AudioManager line 2441: \"false\"" },
    { Declaration::SameShortName,
        "ERROR! parameter short name Cnt in module PRM1: Params is not unique",
        "Assert failed at KantilFrame/KT_AudioManager line 2451: \"false\"" },
};

/** A module whose parameter storage points where the test says. */
class PointingModule : public ZarnTest::TestModule {
public:
    using ZarnTest::TestModule::TestModule;
    void* getParameterPointer(int32_t index) override
    {
        return index < int32_t(targets.size()) ? targets[size_t(index)] : nullptr;
    }
    std::vector<void*> targets;
};

} // namespace

BOOST_AUTO_TEST_SUITE(ParameterTableCheck)

BOOST_DATA_TEST_CASE(a_repeated_parameter_name_ends_engage, bdata::make(kDuplicateCases), c)
{
    KT_TimerService::get().setBackgroundThreadAllowed(false);
    {
        AccessProduct product(c.declaration);
        ZarnTest::LogCapture log;
        BOOST_CHECK_EXCEPTION(product.engage(), const char*,
            [&](const char* m) { return std::string(m) == c.assertion; });
        BOOST_CHECK(log.contains(c.logLine));
    }
    KT_InstanceRecs::releaseUnusedForTesting();
}

BOOST_AUTO_TEST_CASE(a_circuit_keeps_its_own_parameters_out_of_the_block_check)
{
    KT_AudioMan audioMan(nullptr, 10, 0);
    float storage[8] {};
    auto* circuit = new PointingModule(&audioMan, "Circ: Circuit");
    circuit->mFlags |= KT_TYPE_AudioCircuit;
    circuit->mSharedMemory = reinterpret_cast<uint8_t*>(storage + 2);
    circuit->mSharedWords = 2;
    circuit->addParameter(
        ParameterInfo("Lvl", "Level", KT_PARAM_CONTINUOUS, 0, 1, 0, "").setFlags(KT_PF_Assignable),
        0);
    circuit->targets = { storage + 7 };
    // The same declaration on a module below the circuit is checked.
    auto* module = new PointingModule(&audioMan, "Mod1: Module");
    module->mSharedMemory = reinterpret_cast<uint8_t*>(storage + 2);
    module->mSharedWords = 2;
    module->addParameter(
        ParameterInfo("Lvl", "Level", KT_PARAM_CONTINUOUS, 0, 1, 0, "").setFlags(KT_PF_Assignable),
        0);
    module->targets = { storage + 7 };
    circuit->addChild(module);

    ZarnTest::LogCapture log;
    audioMan.buildParameterTable(circuit);
    BOOST_CHECK(!log.contains("Circ: Circuit:Level points"));
    BOOST_CHECK(!log.contains("Object Circ: Circuit is not a circuit"));
    BOOST_CHECK(log.contains("ALERT! Parameter Mod1: Module:Level points beyond Param Struct"));
    delete circuit;
}

BOOST_AUTO_TEST_SUITE_END()
