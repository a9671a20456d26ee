#pragma once
// An engaged instrument instance for the instrument tests: the product built as the adapters
// build it (plug-in id 'ZaRn'), engaged with the init patch applied, no background timer.

#include "KantilFrame/AudioMan/KT_InstanceRecs.h"
#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/Objects/KT_PluginDefinition.h"
#include "KantilFrame/Base/KT_TimerService.h"
#include "Projects/Zarn/Zarn_AudioMan.h"
#include "support/RecordRate.h"

#include <boost/test/unit_test.hpp>

#include <memory>
#include <string>

namespace ZarnTest {

/**
 * The instrument with a sample-rate change as an adapter makes it between blocks: a new render
 * window, so the reset does its work and rate-dependent state follows the rate.
 */
class RateZarn : public Zarn_AudioMan {
public:
    RateZarn()
        : Zarn_AudioMan(kPluginID)
    {
    }
    void setSampleRate(double rate)
    {
        setRecordRate(*getIORecord(), rate);
        resetCount = 0;
        reset();
    }
};

/** A plug-in id other than the product's, with a definition row of its own. */
inline int32_t otherPluginID()
{
    static const uint32_t id = [] {
        const uint32_t other = KT_fourCC("ZaRx");
        KT_addPluginDefinition(
            { 0, other, 2, "ZarnOther", KT_fourCC("QVfX"), "k-vz", 0, 2, 1, 800, 600 });
        return other;
    }();
    return int32_t(id);
}

/** Fresh instance records before and after a test that makes its instances itself. */
struct SessionFixture {
    SessionFixture() { KT_InstanceRecs::releaseUnusedForTesting(); }
    ~SessionFixture() { KT_InstanceRecs::releaseUnusedForTesting(); }
};

/** One parameter change, by module and parameter short name. */
struct Assignment {
    const char* module;
    const char* parameter;
    float value;
};

/** The instance's saved state (with the program name) as text. */
inline std::string stateOf(Zarn_AudioMan& am)
{
    int32_t size = 0;
    const char* text = am.getStateInfo(&size, true, nullptr);
    BOOST_REQUIRE(text != nullptr && size > 0);
    return std::string(text, size_t(size));
}

/** A fresh engaged instance; `set` changes one parameter by module and parameter short name. */
struct EngagedZarn {
    explicit EngagedZarn(int32_t pluginID = Zarn_AudioMan::kPluginID)
    {
        KT_TimerService::get().setBackgroundThreadAllowed(false);
        KT_InstanceRecs::releaseUnusedForTesting();
        am = std::make_unique<Zarn_AudioMan>(pluginID);
        am->engage();
    }
    ~EngagedZarn()
    {
        am.reset();
        KT_InstanceRecs::releaseUnusedForTesting();
    }
    EngagedZarn(const EngagedZarn&) = delete;
    EngagedZarn& operator=(const EngagedZarn&) = delete;

    /** Global index of module:parameter; fails the test when it is missing. */
    int32_t id(const char* module, const char* parameter)
    {
        const int32_t index = am->parameterAccess().findParameterID(module, parameter);
        BOOST_REQUIRE_MESSAGE(index >= 0, std::string("missing ") + module + " " + parameter);
        return index;
    }
    void set(const char* module, const char* parameter, float value)
    {
        am->setParameterValue(id(module, parameter), value, false);
        BOOST_REQUIRE_EQUAL(am->getParameterValue(id(module, parameter), false), value);
    }
    float get(const char* module, const char* parameter)
    {
        return am->getParameterValue(id(module, parameter), false);
    }

    std::unique_ptr<Zarn_AudioMan> am;
};

} // namespace ZarnTest
