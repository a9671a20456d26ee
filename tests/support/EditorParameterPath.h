#pragma once
// The editor's one way to set a parameter, checked alike in every format's view interface: a
// control's change reaches the other ports but not the sender through the view interface, the
// info line is formatted once per change, and only a record with the refresh flag makes the view
// manager refresh every parameter.

#include "KT_Editor/Control/KT_ParameterPort.h"
#include "KT_Editor/Control/KT_ValueToString.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KantilFrame/Base/KT_Types.h"

#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstdint>
#include <functional>

namespace ZarnEditorPath {

/** The generic texts, counted. */
class CountingFormatter : public KT_ValueToStringObject {
public:
    CountingFormatter()
        : KT_ValueToStringObject("counting")
    {
    }
    void formatValue(KT_ViewMan* viewMan, const ParameterInfo* record, const float* value,
        char* text, size_t size) override
    {
        ++count;
        KT_ValueToStringObject::formatValue(viewMan, record, value, text, size);
    }
    int count = 0;
};

/** A one-port control that counts the values it is given. */
class CountingControl : public KT_ViewControl {
public:
    CountingControl()
        : KT_ViewControl(nullptr, 1)
    {
    }
    void setParameterValue(int32_t portNumber, const void* value) override
    {
        ++given;
        KT_ViewControl::setParameterValue(portNumber, value);
    }
    int given = 0;
};

/** A continuous parameter with a range and a straight value curve that no port follows yet (the
 *  sender then holds the row's first slot, whose control the view interface would also ask for
 *  the info line); -1. */
inline int32_t firstFreeContinuous(KT_View_Interface& view)
{
    for (int32_t i = 0; i < view.getNumAllParameters(); ++i) {
        const ParameterInfo* record = view.getParameterInfo(i, false);
        if (record != nullptr && record->type == KT_PARAM_CONTINUOUS
            && record->maxValue - record->minValue >= 1.f
            && (record->reserved0 == 0.5f || record->reserved0 == 0.f
                || std::fabs(record->reserved0) == 1.f)
            && (record->flags & KT_PF_Internal) == 0 && !view.isParameterConnected(i))
            return i;
    }
    return -1;
}

/**
 * Changes parameter `index` from a sender control bound to it, with a follower bound after it,
 * once with the record's refresh flag off and once on (the view's own record is flagged).
 * `settle` runs the editor until no refresh is pending. The record's flags are restored.
 */
inline void checkChangesFromEditor(KT_View_Interface& view, KT_ViewMan& viewMan, int32_t index,
    const std::function<void()>& settle)
{
    ParameterInfo* record = view.getParameterInfo(index, false);
    BOOST_REQUIRE(record != nullptr);
    const int32_t flags = record->flags;
    CountingControl sender;
    CountingControl follower;
    BOOST_REQUIRE(sender.connectParameterPort(0, index, view));
    BOOST_REQUIRE(follower.connectParameterPort(0, index, view));
    CountingFormatter formatter;
    sender.getPort(0)->valueToString = &formatter;
    follower.getPort(0)->valueToString = &formatter;

    struct Case {
        const char* label;
        bool flagged;
        float at; ///< where in the range the value lies
    };
    const Case cases[] = {
        { "plain record", false, 0.25f },
        { "record with the refresh flag", true, 0.75f },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.label)
        {
            settle();
            BOOST_REQUIRE(!viewMan.isRefreshPending());
            record->flags = c.flagged ? (flags | KT_View_Interface::kRefreshAllFlag)
                                      : (flags & ~KT_View_Interface::kRefreshAllFlag);
            // A hundredth, as a control keeps it.
            const float value
                = std::round(
                      100.f * (record->minValue + c.at * (record->maxValue - record->minValue)))
                * 0.01f;
            sender.given = 0;
            follower.given = 0;
            formatter.count = 0;

            sender.sendParameterValue(0, &value);

            BOOST_TEST(
                view.getParameterValue(index, false) == value, boost::test_tools::tolerance(1e-4f));
            BOOST_TEST(follower.getValue(0) == value, boost::test_tools::tolerance(1e-4f));
            BOOST_TEST(sender.getValue(0) == value, boost::test_tools::tolerance(1e-4f));
            // The follower through the view interface, the sender once by itself.
            BOOST_TEST(follower.given == 1);
            BOOST_TEST(sender.given == 1);
            BOOST_TEST(formatter.count == 1);
            BOOST_TEST(viewMan.isRefreshPending() == c.flagged);

            // A change naming its sender passes it over.
            sender.given = 0;
            follower.given = 0;
            view.setParameterFromEditor(index, &value, sender.getPort(0));
            BOOST_TEST(sender.given == 0);
            BOOST_TEST(follower.given == 1);
        }
    }
    record->flags = flags;
    settle();
}

} // namespace ZarnEditorPath
