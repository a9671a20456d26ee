// Value texts of the host's text entry: every entry of a stepped parameter's list reads back as
// its own position, a text that is neither an entry nor a number is refused with the value left
// as it was, and numbers keep working, those past the range taken as its nearest end.

#include "tests/vst3/Vst3TestHost.h"

#include "KT_VST3/KT_VST3_Processor.h"
#include "KantilFrame/Base/KT_Types.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;
using KT_Vst3::IEditController;
using KT_Vst3::kResultFalse;
using KT_Vst3::kResultOk;
using KT_Vst3::ParamID;
using KT_Vst3::ParamValue;
using KT_Vst3::String128;
using KT_Vst3::tresult;
using Vst3Test::Instance;
using Vst3Test::utf16;
using Vst3Test::utf8;

namespace {

/** A published stepped parameter with a value list, as the host sees it. */
struct ListTextParameter {
    ParamID id;
    std::string name;
    int32_t count;
};

std::vector<ListTextParameter> listTextParameters(Instance& instance)
{
    std::vector<ListTextParameter> found;
    auto* audioMan = instance.object()->getAudioMan();
    const int32_t published = audioMan->getNumParameters(true);
    for (int32_t i = 0; i < published; ++i) {
        const ::ParameterInfo* record = audioMan->getParameterInfo(i, true);
        if (record == nullptr || (record->type & 0xff) != KT_PARAM_DISCRETE)
            continue;
        KT_ValueText* list = nullptr;
        const int32_t count = audioMan->getValueList(i, &list, true);
        const int32_t steps = int32_t(record->maxValue - record->minValue) + 1;
        if (list != nullptr && count > 0 && count >= steps)
            found.push_back({ ParamID(i), record->longName, steps });
    }
    return found;
}

std::string listTextOf(IEditController* controller, ParamID id, double normalized)
{
    String128 text {};
    BOOST_REQUIRE(controller->getParamStringByValue(id, normalized, text) == kResultOk);
    return utf8(text);
}

/** The first position whose text is `text` (lists may repeat an entry). */
int32_t listTextFirstPosition(
    IEditController* controller, const ListTextParameter& p, const std::string& text)
{
    for (int32_t k = 0; k < p.count; ++k) {
        if (listTextOf(controller, p.id, double(k) / double(p.count - 1)) == text)
            return k;
    }
    return -1;
}

} // namespace

BOOST_AUTO_TEST_SUITE(Vst3ListTexts)

BOOST_AUTO_TEST_CASE(every_list_text_reads_back_as_its_position)
{
    Instance instance;
    IEditController* controller = instance.controller();
    const std::vector<ListTextParameter> parameters = listTextParameters(instance);
    BOOST_REQUIRE(!parameters.empty());
    for (const ListTextParameter& p : parameters) {
        BOOST_TEST_CONTEXT(p.name)
        {
            BOOST_REQUIRE(p.count > 1);
            for (int32_t k = 0; k < p.count; ++k) {
                const double normalized = double(k) / double(p.count - 1);
                const std::string text = listTextOf(controller, p.id, normalized);
                std::u16string typed = utf16(text);
                ParamValue back = -1.0;
                BOOST_TEST_CONTEXT("entry " << k << " '" << text << "'")
                {
                    BOOST_TEST(
                        controller->getParamValueByString(p.id, typed.data(), back) == kResultOk);
                    const int32_t expected = listTextFirstPosition(controller, p, text);
                    BOOST_TEST(back == double(expected) / double(p.count - 1),
                        boost::test_tools::tolerance(1e-6));
                    BOOST_TEST(listTextOf(controller, p.id, back) == text);
                }
            }
        }
    }
}

/** What a typed text leaves in the caller's value. */
enum class Leaves { Plain, Top, Bottom, Unchanged };

struct ListTypedCase {
    const char* what;
    /** A list parameter whose texts are words, else the continuous parameter 0. */
    bool list;
    /** "<first>" stands for the list's first text, "<min>" for the lowest plain value. */
    const char* text;
    tresult result;
    Leaves leaves;
    /** With `Leaves::Plain`: the plain value written, above the lowest for a list parameter. */
    double plain;
};
std::ostream& operator<<(std::ostream& os, const ListTypedCase& c)
{
    return os << c.what;
}
const ListTypedCase kListTyped[] = {
    { "a word no entry has", true, "loudest", kResultFalse, Leaves::Unchanged, 0.0 },
    { "an empty text", true, "", kResultFalse, Leaves::Unchanged, 0.0 },
    { "an entry's text with more behind it", true, "<first>x", kResultFalse, Leaves::Unchanged,
        0.0 },
    { "an entry's text", true, "<first>", kResultOk, Leaves::Plain, 0.0 },
    { "a number on a list parameter is its plain value", true, "<min>", kResultOk, Leaves::Plain,
        0.0 },
    { "a list parameter's number too large for the engine", true, "-1e300", kResultFalse,
        Leaves::Unchanged, 0.0 },
    { "a continuous parameter's number", false, "50", kResultOk, Leaves::Plain, 50.0 },
    { "a continuous parameter's number with decimals", false, "25.50", kResultOk, Leaves::Plain,
        25.5 },
    { "a number above the range is the top", false, "100000", kResultOk, Leaves::Top, 0.0 },
    { "a number below the range is the bottom", false, "-100000", kResultOk, Leaves::Bottom, 0.0 },
    { "a number too large for the engine", false, "1e300", kResultFalse, Leaves::Unchanged, 0.0 },
};

BOOST_DATA_TEST_CASE(typed_texts, bdata::make(kListTyped), c)
{
    Instance instance;
    IEditController* controller = instance.controller();
    ParamID id = 0;
    double lowest = 0.0;
    std::string text = c.text;
    if (c.list) {
        // A list whose first text is a word: a number's reading cannot take it for one.
        for (const ListTextParameter& p : listTextParameters(instance)) {
            const std::string first = listTextOf(controller, p.id, 0.0);
            if (!first.empty() && std::isalpha(static_cast<unsigned char>(first[0]))) {
                id = p.id;
                break;
            }
        }
        BOOST_REQUIRE(id != 0);
        lowest = controller->normalizedParamToPlain(id, 0.0);
        if (text == "<min>")
            text = std::to_string(int32_t(lowest));
        else if (text.rfind("<first>", 0) == 0)
            text = listTextOf(controller, id, 0.0) + text.substr(7);
    }
    std::u16string typed = utf16(text);
    ParamValue value = -1.0;
    BOOST_TEST(controller->getParamValueByString(id, typed.data(), value) == c.result);
    switch (c.leaves) {
    case Leaves::Unchanged:
        BOOST_TEST(value == -1.0);
        break;
    case Leaves::Top:
        BOOST_TEST(value == 1.0);
        break;
    case Leaves::Bottom:
        BOOST_TEST(value == 0.0);
        break;
    case Leaves::Plain:
        BOOST_TEST(controller->normalizedParamToPlain(id, value) == lowest + c.plain,
            boost::test_tools::tolerance(1e-4));
        break;
    }
}

BOOST_AUTO_TEST_CASE(midi_numbers_past_their_range_are_its_ends)
{
    Instance instance;
    IEditController* controller = instance.controller();
    // The mapping parameter of CH 1 expression (as the parameter texts test names it).
    const ParamID expression = 200011;
    const struct {
        const char* text;
        double normalized;
    } cases[] = { { "64", 64.0 / 127.0 }, { "500", 1.0 }, { "-3", 0.0 } };
    for (const auto& c : cases) {
        std::u16string typed = utf16(c.text);
        ParamValue value = -1.0;
        BOOST_TEST_CONTEXT(c.text)
        {
            BOOST_TEST(
                controller->getParamValueByString(expression, typed.data(), value) == kResultOk);
            BOOST_TEST(value == c.normalized, boost::test_tools::tolerance(1e-9));
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
