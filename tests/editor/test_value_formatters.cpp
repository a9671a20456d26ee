// The value formatters: the texts each writes per parameter type and range, the fine display
// under a shift-pressed focus control, parameter references, and output that stays inside its
// buffer whatever the value.

#include "KT_Editor/Control/KT_ControlRegistry.h"
#include "KT_Editor/Control/KT_ValueToString.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KantilFrame/Base/KT_Types.h"
#include "tests/editor/ViewInterfaceRig.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>

namespace value_formatter_tests {

struct FormatterCase {
    const char* formatter;
    int32_t type;
    float value;
    bool fine;
    const char* expected;
};

std::ostream& operator<<(std::ostream& out, const FormatterCase& c)
{
    return out << c.formatter << " type " << c.type << " value " << c.value
               << (c.fine ? " fine" : "");
}

const FormatterCase kFormatterCases[] = {
    { "msec", 1, 0.5f, false, "0.50ms" },
    { "msec", 1, 12.34f, false, "12.3ms" },
    { "msec", 1, 250.f, false, "250ms" },
    { "msec", 2, 1500.f, false, "1.50s" },
    { "msec", 0, 12.4f, false, "12ms" },
    // Rounds to 1000 first: shown in seconds.
    { "msec", 0, 999.6f, false, "1.00s" },
    { "hertz", 1, 440.f, false, "440Hz" },
    { "hertz", 1, 55.55f, false, "55.5Hz" },
    { "hertz", 1, 12000.f, false, "12.00kHz" },
    { "hertz", 0, 440.4f, false, "440Hz" },
    { "hertz", 0, 999.5f, false, "1.00kHz" },
    { "dbval", 1, -6.f, false, "-6.00dB" },
    { "dbval", 1, -24.f, false, "-24.0dB" },
    { "dbval", 1, -100.f, false, "-100dB" },
    { "dbval", 1, 99.99995f, false, "100dB" },
    { "dbval", 0, -5.5f, false, "-5dB" },
    { "ratio", 1, 4.f, false, "4.0 : 1" },
    { "ratio", 1, 1.5f, false, "1.50 : 1" },
    { "ratio", 1, 20.f, false, "20 : 1" },
    { "ratio", 0, 4.f, false, "4:1" },
    { "ips", 1, -12.345f, false, "-12.3ips" },
    { "ips", 0, 7.5f, false, "8ips" },
    { "percent", 1, 50.f, false, "50%" },
    { "percent", 1, 5.4f, false, "5.4%" },
    { "percent", 1, 50.f, true, "50.00%" },
    { "percent", 0, 49.6f, false, "50%" },
    { "balance", 1, 50.f, false, "100 : 100" },
    { "balance", 1, 0.f, false, "100 : 0" },
    { "balance", 1, 75.f, false, "50 : 100" },
    { "balance", 1, 75.25f, true, "49.5 : 100.0" },
    { "mix", 1, 30.f, false, "70 : 30" },
    { "mix", 1, 30.25f, false, "69.75 : 30.25" },
    { "mix", 1, 30.f, true, "70.00 : 30.00" },
    { "onoff", 0, 0.f, false, "Off" },
    { "onoff", 0, 1.f, false, "On" },
    // Cut towards zero: 0.9 is still off.
    { "onoff", 0, 0.9f, false, "Off" },
    { "onetwo", 0, 0.f, false, "1" },
    { "bipolarUnipolar", 0, 1.f, false, "Unipolar" },
    { "empty", 1, 440.f, false, "" },
    { "generic", 0, -2.7f, false, "-2" },
    { "generic", 2, 0.126f, false, "0.13" },
    { "generic", 5, -1.f, false, "none" },
    { "generic", 3, 1.f, false, "unknown value" },
    // Types a formatter does not handle take the generic rules.
    { "onoff", 1, 0.5f, false, "0.50" },
    { "hertz", 4, 440.f, false, "unknown value" },
    { "balance", 5, -1.f, false, "none" },
};

/**
 * A view manager (which makes the registry) with the built-in formatters registered and a focus
 * control pressed with shift (fine) or with another modifier only.
 */
struct FormatterRig {
    explicit FormatterRig(bool fine)
    {
        focus.setMouseFlags(fine ? 1u : 2u);
        viewMan.eventRouter().setFocusControl(&focus);
        KT_registerBuiltInValueFormatters(*KT_View_ControlsRegistrar::getInstance());
    }
    ~FormatterRig() { viewMan.eventRouter().setFocusControl(nullptr); }

    KT_ValueToStringObject* formatter(const char* name)
    {
        return KT_View_ControlsRegistrar::getInstance()->findValueToString(name);
    }

    KT_ViewMan viewMan { nullptr };
    KT_ViewControl focus { nullptr, 1 };
};

ParameterInfo recordOfType(int32_t type)
{
    ParameterInfo record;
    record.type = type;
    return record;
}

/** Formats into a buffer followed by guard bytes; true when the guards stayed untouched. */
bool formatsWithinBuffer(
    KT_ValueToStringObject& formatter, int32_t type, float value, size_t size, std::string& text)
{
    constexpr size_t kGuard = 16;
    constexpr char kGuardByte = 0x5A;
    char buffer[KT_ValueToStringObject::kTextSize + kGuard];
    std::memset(buffer, kGuardByte, sizeof(buffer));
    const ParameterInfo record = recordOfType(type);
    formatter.formatValue(nullptr, &record, &value, buffer, size);
    text.assign(buffer, strnlen(buffer, size));
    bool guarded = text.size() < size;
    for (size_t i = size; i < size + kGuard; ++i)
        guarded = guarded && buffer[i] == kGuardByte;
    return guarded;
}

BOOST_AUTO_TEST_SUITE(ValueFormatters)

BOOST_DATA_TEST_CASE(formats_per_type_and_range, boost::unit_test::data::make(kFormatterCases), c)
{
    FormatterRig rig(c.fine);
    KT_ValueToStringObject* formatter = rig.formatter(c.formatter);
    BOOST_REQUIRE(formatter != nullptr);
    const ParameterInfo record = recordOfType(c.type);
    char text[KT_ValueToStringObject::kTextSize];
    std::memset(text, 'x', sizeof(text));
    formatter->formatValue(&rig.viewMan, &record, &c.value, text, sizeof(text));
    BOOST_TEST(std::string(text) == c.expected);
}

BOOST_AUTO_TEST_CASE(the_type_byte_alone_selects_the_rules)
{
    // Bits above the low byte are flags, not a different type.
    FormatterRig rig(false);
    const ParameterInfo record = recordOfType(0x300 | 1);
    const float value = 12.34f;
    char text[KT_ValueToStringObject::kTextSize] = {};
    rig.formatter("msec")->formatValue(nullptr, &record, &value, text, sizeof(text));
    BOOST_TEST(std::string(text) == "12.3ms");
}

BOOST_AUTO_TEST_CASE(a_parameter_reference_shows_module_and_long_name)
{
    ViewRig::RigAudioMan audio;
    const int32_t filter = audio.addModule("VCF1", "Filter");
    audio.add(filter, "Res", "Resonance", KT_PARAM_CONTINUOUS, 0, 1, 0.5f);
    const int32_t cutoff = audio.add(filter, "Cut", "Cutoff", KT_PARAM_CONTINUOUS, 0, 127, 64);
    ViewRig::RigView view(audio);
    KT_ViewMan viewMan(&view);
    KT_ValueToStringObject generic("generic");
    const ParameterInfo record = recordOfType(5);
    const auto shown = [&](KT_ViewMan* vm, float value) {
        char text[KT_ValueToStringObject::kTextSize];
        std::memset(text, 'x', sizeof(text));
        generic.formatValue(vm, &record, &value, text, sizeof(text));
        return std::string(text, strnlen(text, sizeof(text)));
    };
    BOOST_TEST(shown(&viewMan, float(cutoff)) == "VCF1: Cutoff");
    BOOST_TEST(shown(&viewMan, float(cutoff) + 0.7f) == "VCF1: Cutoff");
    BOOST_TEST(shown(&viewMan, -1.f) == "none");
    // Unresolvable: no such parameter, or no view manager to ask.
    BOOST_TEST(shown(&viewMan, 9999.f).empty());
    BOOST_TEST(shown(nullptr, float(cutoff)).empty());
}

BOOST_AUTO_TEST_CASE(a_small_buffer_gets_a_cut_terminated_text)
{
    FormatterRig rig(false);
    std::string text;
    BOOST_TEST(formatsWithinBuffer(*rig.formatter("msec"), 1, 1500.f, 4, text));
    BOOST_TEST(text == "1.5");
    BOOST_TEST(formatsWithinBuffer(*rig.formatter("bipolarUnipolar"), 0, 0.f, 4, text));
    BOOST_TEST(text == "Bip");
    BOOST_TEST(formatsWithinBuffer(*rig.formatter("generic"), 3, 0.f, 1, text));
    BOOST_TEST(text.empty());
}

BOOST_AUTO_TEST_CASE(huge_and_non_finite_values_stay_inside_the_buffer)
{
    FormatterRig rig(false);
    const float values[] = { 1e30f, -1e30f, std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
        2147483648.f, -2147483648.f };
    int formatters = 0;
    for (KT_Tree* node = KT_View_ControlsRegistrar::getInstance()->firstValueToString();
         node != nullptr; node = node->getNextSibling()) {
        auto& formatter = dynamic_cast<KT_ValueToStringObject&>(*node);
        ++formatters;
        for (const int32_t type : { 0, 1, 2, 3, 5 })
            for (const float value : values)
                for (const size_t size :
                    { size_t(4), size_t(12), KT_ValueToStringObject::kTextSize }) {
                    std::string text;
                    BOOST_TEST(formatsWithinBuffer(formatter, type, value, size, text),
                        formatter.getName() << " type " << type << " value " << value << " size "
                                            << size << ": " << text);
                }
    }
    BOOST_TEST(formatters == 13);
}

BOOST_AUTO_TEST_CASE(nothing_is_written_without_record_value_or_room)
{
    FormatterRig rig(false);
    const ParameterInfo record = recordOfType(1);
    const float value = 5.f;
    for (KT_Tree* node = KT_View_ControlsRegistrar::getInstance()->firstValueToString();
         node != nullptr; node = node->getNextSibling()) {
        auto& formatter = dynamic_cast<KT_ValueToStringObject&>(*node);
        char text[8];
        std::memset(text, 'x', sizeof(text));
        formatter.formatValue(nullptr, nullptr, &value, text, sizeof(text));
        formatter.formatValue(nullptr, &record, nullptr, text, sizeof(text));
        formatter.formatValue(nullptr, &record, &value, text, 0);
        formatter.formatValue(nullptr, &record, &value, nullptr, sizeof(text));
        BOOST_TEST(std::string(text, sizeof(text)) == "xxxxxxxx", formatter.getName());
    }
}

BOOST_AUTO_TEST_CASE(names_default_and_are_cut_to_31_characters)
{
    const KT_ValueToStringObject unnamed;
    BOOST_TEST(std::string(unnamed.getName()) == "noSetATValueToStringObject");
    const KT_ValueToStringObject longName("abcdefghijklmnopqrstuvwxyz0123456789");
    BOOST_TEST(std::string(longName.getName()) == "abcdefghijklmnopqrstuvwxyz01234");
    BOOST_TEST(longName.accepts(nullptr));
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace value_formatter_tests
