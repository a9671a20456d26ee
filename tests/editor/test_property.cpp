// Property descriptors: the lines written for properties that differ from their defaults, the
// reading of one property from its text, choice names, and the reading table's life.

#include "KT_Editor/Control/KT_GuiObject.h"
#include "KT_Editor/Control/KT_PropertyInterface.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <new>
#include <string>

namespace property_tests {

const KT_ChoiceName kBlendChoices[] = { "normal", "multiply", "screen", "" };
const KT_ChoiceName kNoChoices[] = { "" };

/** A GUI object with one property of each type. */
class Knob : public KT_GuiObject {
public:
    Knob()
        : KT_GuiObject(nullptr)
    {
        setName("Knob");
    }
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override
    {
        array[0] = KT_PropertyDescriptor::makeFloat("Radius", &radius, 0.f, 100.f, 0.5f, step);
        array[1] = KT_PropertyDescriptor::makeInt("Blend", &blend, 0.f, 2.f, 0.f, kBlendChoices);
        array[2] = KT_PropertyDescriptor::makeText("Label", label, sizeof(label));
        array[3] = KT_PropertyDescriptor::makeBool("Shadow", &shadow, 1.f);
        array[4] = KT_PropertyDescriptor::makeInt("Count", &count, 0.f, 10.f, 3.f);
        array[5] = KT_PropertyDescriptor::makeInt("Empty", &empty, 0.f, 5.f, 4.f, kNoChoices);
        return 6;
    }

    float radius = 0.5f;
    float step = 0.01f;
    int32_t blend = 0;
    char label[8] = "";
    bool shadow = true;
    int32_t count = 3;
    int32_t empty = 4;
};

std::string linesOf(Knob& knob)
{
    std::string out;
    writePropertyLines(out, &knob, "GR_PROPERTY", "graphic", "Knob", 3);
    return out;
}

std::string line(const char* name, const char* value)
{
    return std::string("\nGR_PROPERTY graphic='Knob' name='") + name + "' id='3' value='" + value
        + "'";
}

BOOST_AUTO_TEST_SUITE(PropertyDescriptors)

BOOST_AUTO_TEST_CASE(only_values_off_their_default_are_written_and_text_always)
{
    Knob knob;
    BOOST_TEST(linesOf(knob) == line("Label", ""));

    knob.radius = 0.75f;
    knob.blend = 2;
    knob.shadow = false;
    knob.count = 7;
    std::strcpy(knob.label, "Cut");
    BOOST_TEST(linesOf(knob)
        == line("Radius", "0.75") + line("Blend", "screen") + line("Label", "Cut")
            + line("Shadow", "NO") + line("Count", "7"));

    knob.step = 0.001f;
    knob.blend = 9; // beyond the list: its number, which reads back
    BOOST_TEST(
        linesOf(knob).find(line("Radius", "0.75000") + line("Blend", "9")) != std::string::npos);
}

BOOST_AUTO_TEST_CASE(each_descriptor_is_logged)
{
    ZarnTest::LogCountScope counts;
    Knob knob;
    ZarnTest::LogCapture log;
    linesOf(knob);
    BOOST_TEST(log.contains("0 Knob Property Radius"));
    BOOST_TEST(log.contains("5 Knob Property Empty"));
}

BOOST_AUTO_TEST_CASE(reading_sets_one_property_from_its_text)
{
    struct Case {
        const char* name;
        const char* text;
        float radius;
        int32_t blend;
        bool shadow;
        int32_t count;
        int32_t empty;
    };
    // Before each case: radius 0.5, count 3 (their defaults), empty 1; blend and shadow off the
    // expected value, so that every change shows.
    const Case cases[] = {
        { "Radius", "12.25", 12.25f, 0, true, 3, 1 },
        { "Radius", "wide", 0.5f, 0, true, 3, 1 },
        { "Blend", "multiply", 0.5f, 1, true, 3, 1 },
        { "Blend", "2", 0.5f, 2, true, 3, 1 },
        { "Blend", "5", 0.5f, 0, true, 3, 1 },
        { "Blend", "sepia", 0.5f, 0, true, 3, 1 },
        { "Blend", "", 0.5f, 0, true, 3, 1 },
        { "Shadow", "yes", 0.5f, 0, false, 3, 1 },
        { "Shadow", "YES", 0.5f, 0, true, 3, 1 },
        { "Count", "42", 0.5f, 0, true, 42, 1 },
        { "Count", "x", 0.5f, 0, true, 3, 1 },
        // An empty choice list acts as a list whose names never match.
        { "Empty", "2", 0.5f, 0, true, 3, 2 },
        { "Empty", "normal", 0.5f, 0, true, 3, 4 },
        { "Unknown", "1", 0.5f, 0, true, 3, 1 },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.name << " = '" << c.text << "'")
        {
            Knob knob;
            knob.blend = c.blend == 1 ? 2 : 1;
            knob.empty = 1;
            knob.shadow = c.name == std::string("Shadow") ? !c.shadow : true;
            KT_View_Property::Property_string(&knob, c.name, c.text);
            BOOST_TEST(knob.radius == c.radius);
            if (c.name == std::string("Blend"))
                BOOST_TEST(knob.blend == c.blend);
            BOOST_TEST(knob.shadow == c.shadow);
            BOOST_TEST(knob.count == c.count);
            BOOST_TEST(knob.empty == c.empty);
        }
    }
}

BOOST_AUTO_TEST_CASE(text_reads_are_cut_to_the_buffer)
{
    ZarnTest::LogCountScope counts;
    Knob knob;
    ZarnTest::LogCapture log;
    KT_View_Property::Property_string(&knob, "Label", "a much longer label");
    BOOST_TEST(std::string(knob.label) == "a much ");
    BOOST_TEST(log.contains("KT_View_Property::Property_string Label - a much longer label"));
}

BOOST_AUTO_TEST_CASE(consecutive_lines_for_one_object_set_each_property)
{
    Knob knob;
    KT_View_Property::Property_string(&knob, "Radius", "3");
    KT_View_Property::Property_string(&knob, "Count", "5");
    BOOST_TEST(knob.radius == 3.f);
    BOOST_TEST(knob.count == 5);

    Knob other;
    KT_View_Property::Property_string(&other, "Count", "6");
    BOOST_TEST(other.count == 6);
    BOOST_TEST(knob.count == 5);
}

BOOST_AUTO_TEST_CASE(choice_names_and_numbers)
{
    struct Case {
        const KT_ChoiceName* choices;
        const char* text;
        int32_t index;
    };
    const Case cases[] = {
        { kBlendChoices, "normal", 0 },
        { kBlendChoices, "screen", 2 },
        { kBlendChoices, "17", 17 },
        { kBlendChoices, "-2", -2 },
        { kBlendChoices, "", 0 },
        { kBlendChoices, "4x", -1 },
        { kBlendChoices, "Screen", -1 },
        { kBlendChoices, "99999999999", -1 },
        { nullptr, "3", 3 },
    };
    for (const Case& c : cases)
        BOOST_TEST(findNameIndex(c.choices, c.text) == c.index, "'" << c.text << "'");
}

/** An object whose one property's name and target are given: two of them differ in both. */
class Pointed : public KT_GuiObject {
public:
    Pointed(const char* property, float* target)
        : KT_GuiObject(nullptr)
        , property(property)
        , target(target)
    {
    }
    int32_t getPropertyDescriptors(KT_PropertyDescriptor* array) override
    {
        array[0] = KT_PropertyDescriptor::makeFloat(property, target, 0.f, 1.f, 0.f, 0.01f);
        return 1;
    }
    const char* property;
    float* target;
};

BOOST_AUTO_TEST_CASE(a_new_object_at_a_dead_ones_address_is_read_afresh)
{
    float first = 0.f;
    float second = 0.f;
    alignas(Pointed) unsigned char storage[sizeof(Pointed)];
    auto* a = new (storage) Pointed("Alpha", &first);
    KT_View_Property::Property_string(a, "Alpha", "0.25");
    BOOST_TEST(first == 0.25f);
    a->~Pointed();

    auto* b = new (storage) Pointed("Beta", &second);
    BOOST_REQUIRE(static_cast<void*>(a) == static_cast<void*>(b));
    KT_View_Property::Property_string(b, "Alpha", "0.5");
    KT_View_Property::Property_string(b, "Beta", "0.75");
    BOOST_TEST(first == 0.25f);
    BOOST_TEST(second == 0.75f);
    b->~Pointed();
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace property_tests
