// The AAX effect's custom data, as the GUI's view interface reads and writes the engine through
// it: block sizes, the record lists, value texts, the plug-in description, the state both ways,
// single parameters (values and data), and every call whose size or block does not fit refused
// without a byte moved.

#include "tests/aax/AaxFakeHost.h"
#include "tests/support/TestLog.h"

#include "KT_Editor/Interface/KT_View_Interface.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;
using namespace KT_Aax;
using namespace KT_AaxCustomData;
using AaxFakeHost::Instance;

namespace {

constexpr uint8_t kAaxCustomFill = 0xab;

std::string aaxCustomState(Zarn_AudioMan& audioMan)
{
    int32_t size = 0;
    const char* text = audioMan.getStateInfo(&size, true, nullptr);
    BOOST_REQUIRE(text != nullptr);
    return std::string(text, size_t(size));
}

int32_t aaxCustomIndexOf(Zarn_AudioMan& audioMan, const char* module, const char* name)
{
    const ParameterInfo* record = audioMan.findParameter(module, name);
    BOOST_REQUIRE(record != nullptr);
    return record->ParamID;
}

/** The first stepped parameter (of the whole table) with or without a value list. */
int32_t aaxCustomFirstStepped(Zarn_AudioMan& audioMan, bool withList)
{
    for (int32_t i = 0; i < audioMan.getNumAllParameters(); ++i) {
        const ParameterInfo* record = audioMan.getParameterInfo(i, false);
        KT_ValueText* list = nullptr;
        if (record == nullptr || record->type != KT_PARAM_DISCRETE
            || record->maxValue - record->minValue < 2)
            continue;
        const int32_t count = audioMan.getValueList(i, &list, false);
        if ((count > 2) == withList)
            return i;
    }
    return -1;
}

/** The first published continuous parameter's internal index. */
int32_t aaxCustomFirstContinuous(Zarn_AudioMan& audioMan)
{
    for (int32_t p = 0; p < audioMan.getNumParameters(true); ++p) {
        const ParameterInfo* record = audioMan.getParameterInfo(p, true);
        if (record != nullptr && record->type == KT_PARAM_CONTINUOUS)
            return record->ParamID;
    }
    return -1;
}

KT_AaxValueTextRequest aaxCustomValueText(Instance& instance, int32_t index, float value)
{
    KT_AaxValueTextRequest request {};
    request.index = index;
    request.value = value;
    std::memset(request.text, 'x', sizeof request.text);
    uint32_t written = 0;
    BOOST_REQUIRE(instance.access().GetCustomData(kValueText, sizeof request, &request, &written)
        == kSuccess);
    BOOST_REQUIRE_EQUAL(written, kValueTextBytes);
    return request;
}

/** Block IDs relative to the instance: fixed, or counted from the number of parameters. */
enum class AaxCustomBlockKind { kFixed, kAllParameters, kPFile, kContinuous };
struct AaxCustomBlock {
    AaxCustomBlockKind kind;
    TypeId fixed;
    TypeId resolve(Zarn_AudioMan& audioMan) const
    {
        switch (kind) {
        case AaxCustomBlockKind::kAllParameters:
            return TypeId(audioMan.getNumAllParameters()) + fixed;
        case AaxCustomBlockKind::kPFile:
            return TypeId(aaxCustomIndexOf(audioMan, "PCore", "PFile"));
        case AaxCustomBlockKind::kContinuous:
            return TypeId(aaxCustomFirstContinuous(audioMan));
        default:
            return fixed;
        }
    }
};

/** A call that must be refused; `bytes` < 0 counts back from the block's right size. */
struct AaxCustomRefusal {
    const char* what;
    bool set;
    AaxCustomBlock block;
    int64_t bytes;
    Result result;
};
std::ostream& operator<<(std::ostream& os, const AaxCustomRefusal& c)
{
    return os << c.what;
}
constexpr AaxCustomBlock kAaxFixed(TypeId id)
{
    return { AaxCustomBlockKind::kFixed, id };
}
constexpr Result kAaxSize = kCustomDataErrorInvalidSize;
constexpr Result kAaxId = kErrorInvalidParameterId;
const AaxCustomRefusal kAaxCustomRefusals[] = {
    { "get: parameter list one byte short", false, kAaxFixed(kParamInfoList), -1, kAaxSize },
    { "get: module list one byte short", false, kAaxFixed(kModuleList), -1, kAaxSize },
    { "get: value text of 39 bytes", false, kAaxFixed(kValueText), -1, kAaxSize },
    { "get: value text of 41 bytes", false, kAaxFixed(kValueText), 41, kAaxSize },
    { "get: plug-in description of 839 bytes", false, kAaxFixed(kPluginInfo), -1, kAaxSize },
    { "get: property size in 3 bytes", false, kAaxFixed(kPropertySize), 3, kAaxSize },
    { "get: the view interface", false, kAaxFixed(kViewInterface), 8, kAaxSize },
    { "get: a float value in 3 bytes", false, { AaxCustomBlockKind::kContinuous, 0 }, 3, kAaxSize },
    { "get: data one byte short", false, { AaxCustomBlockKind::kPFile, 0 }, -1, kAaxSize },
    { "get: the block after the last parameter", false, { AaxCustomBlockKind::kAllParameters, 0 },
        64, kAaxId },
    { "get: a block below the listed ones", false, kAaxFixed(999999), 64, kAaxId },
    { "get: the block after the listed ones", false, kAaxFixed(1000007), 64, kAaxId },
    { "get: block 0xffffffff", false, kAaxFixed(0xffffffffu), 64, kAaxId },
    { "set: the parameter list", true, kAaxFixed(kParamInfoList), 168, kAaxSize },
    { "set: the module list", true, kAaxFixed(kModuleList), 68, kAaxSize },
    { "set: a value text", true, kAaxFixed(kValueText), 40, kAaxSize },
    { "set: the plug-in description", true, kAaxFixed(kPluginInfo), 840, kAaxSize },
    { "set: a property size", true, kAaxFixed(kPropertySize), 4, kAaxSize },
    { "set: the view interface in 4 bytes", true, kAaxFixed(kViewInterface), 4, kAaxSize },
    { "set: the view interface in 16 bytes", true, kAaxFixed(kViewInterface), 16, kAaxSize },
    { "set: an empty state", true, kAaxFixed(kState), 0, kAaxSize },
    { "set: a float value in 3 bytes", true, { AaxCustomBlockKind::kContinuous, 0 }, 3, kAaxSize },
    { "set: a float value in 8 bytes", true, { AaxCustomBlockKind::kContinuous, 0 }, 8, kAaxSize },
    { "set: data one byte past its field", true, { AaxCustomBlockKind::kPFile, 0 }, 65, kAaxSize },
    { "set: no data bytes", true, { AaxCustomBlockKind::kPFile, 0 }, 0, kAaxSize },
    { "set: the block after the last parameter", true, { AaxCustomBlockKind::kAllParameters, 0 }, 4,
        kAaxId },
    { "set: a block below the listed ones", true, kAaxFixed(999999), 4, kAaxId },
    { "set: block 0xffffffff", true, kAaxFixed(0xffffffffu), 4, kAaxId },
};

} // namespace

BOOST_AUTO_TEST_SUITE(AaxCustomData)

BOOST_AUTO_TEST_CASE(blocks_have_their_record_sizes)
{
    Instance instance;
    Zarn_AudioMan& audioMan = instance.audioMan();
    ZarnTest::LogCapture log;
    const int32_t all = audioMan.getNumAllParameters();
    const int32_t modules = audioMan.getNumModules();
    BOOST_REQUIRE_GT(all, 0);
    BOOST_REQUIRE_GT(modules, 0);
    const struct {
        TypeId block;
        uint32_t size;
    } cases[] = {
        { kPropertySize, 4 },
        { kParamInfoList, uint32_t(all) * 168 },
        { kModuleList, uint32_t(modules) * 68 },
        { kValueText, 40 },
        { kPluginInfo, 840 },
        { kViewInterface, 8 },
        { TypeId(aaxCustomFirstContinuous(audioMan)), 4 },
        { TypeId(aaxCustomIndexOf(audioMan, "PCore", "PFile")), 64 },
    };
    for (const auto& c : cases) {
        BOOST_TEST_CONTEXT("block " << c.block)
        {
            uint32_t size = c.block;
            uint32_t written = 0;
            BOOST_TEST(
                instance.access().GetCustomData(kPropertySize, 4, &size, &written) == kSuccess);
            BOOST_TEST(written == 4u);
            BOOST_TEST(size == c.size);
            BOOST_TEST(instance.effect().getPropertySize(c.block) == c.size);
        }
    }
    BOOST_TEST(log.contains("KT_AAX_Parameters::getPropertySize"));
    BOOST_TEST(
        log.contains("GetCustomData k_ParamInfoList numParameterInfos " + std::to_string(all)));
    BOOST_TEST(log.contains("GetCustomData k_ModuleList numInfos " + std::to_string(modules)));
}

BOOST_AUTO_TEST_CASE(the_record_lists_and_the_description_are_the_engines)
{
    Instance instance;
    Zarn_AudioMan& audioMan = instance.audioMan();
    const std::vector<uint8_t> records = instance.block(kParamInfoList);
    BOOST_REQUIRE_EQUAL(records.size(), size_t(audioMan.getNumAllParameters()) * 168);
    for (int32_t i = 0; i < audioMan.getNumAllParameters(); ++i)
        BOOST_TEST(
            std::memcmp(records.data() + size_t(i) * 168, audioMan.getParameterInfo(i, false), 168)
            == 0);
    const std::vector<uint8_t> modules = instance.block(kModuleList);
    BOOST_REQUIRE_EQUAL(modules.size(), size_t(audioMan.getNumModules()) * 68);
    for (int32_t m = 0; m < audioMan.getNumModules(); ++m)
        BOOST_TEST(
            std::memcmp(modules.data() + size_t(m) * 68, audioMan.getModuleInfo(m), 68) == 0);
    const std::vector<uint8_t> info = instance.block(kPluginInfo);
    BOOST_REQUIRE_EQUAL(info.size(), 840u);
    BOOST_TEST(std::memcmp(info.data(), audioMan.getPluginInfo(), sizeof(KT_PluginInfo)) == 0);
    BOOST_TEST(std::all_of(
        info.begin() + sizeof(KT_PluginInfo), info.end(), [](uint8_t byte) { return byte == 0; }));
    KT_PluginInfo copy;
    std::memcpy(static_cast<void*>(&copy), info.data(), sizeof copy);
    BOOST_TEST(std::string(copy.productName) == "Zarn");
}

BOOST_AUTO_TEST_CASE(value_texts_of_stepped_parameters)
{
    Instance instance;
    Zarn_AudioMan& audioMan = instance.audioMan();
    const int32_t listed = aaxCustomFirstStepped(audioMan, true);
    const int32_t plain = aaxCustomFirstStepped(audioMan, false);
    BOOST_REQUIRE(listed >= 0);
    BOOST_REQUIRE(plain >= 0);

    KT_ValueText* list = nullptr;
    const int32_t count = audioMan.getValueList(listed, &list, false);
    const float minimum = audioMan.getParameterInfo(listed, false)->minValue;
    for (const int32_t entry : { 0, 1, count - 1 }) {
        const KT_AaxValueTextRequest answer
            = aaxCustomValueText(instance, listed, minimum + float(entry));
        BOOST_TEST(answer.index == listed);
        BOOST_TEST(std::string(answer.text) == list[entry].text);
    }
    // Outside its list, and a parameter without one: the number.
    BOOST_TEST(std::string(aaxCustomValueText(instance, listed, minimum + float(count)).text)
        == std::to_string(int32_t(minimum) + count));
    const float value = audioMan.getParameterInfo(plain, false)->minValue + 2.f;
    BOOST_TEST(std::string(aaxCustomValueText(instance, plain, value).text)
        == std::to_string(int32_t(value)));
    // Other types get no text.
    BOOST_TEST(
        std::string(aaxCustomValueText(instance, aaxCustomFirstContinuous(audioMan), 0.5f).text)
        == "");
    // A parameter that does not exist.
    KT_AaxValueTextRequest request {};
    request.index = audioMan.getNumAllParameters();
    uint32_t written = 7;
    BOOST_TEST(instance.access().GetCustomData(kValueText, sizeof request, &request, &written)
        == kErrorInvalidParameterId);
    BOOST_TEST(written == 0u);
}

BOOST_AUTO_TEST_CASE(the_state_comes_only_after_its_size_query)
{
    Instance instance;
    Zarn_AudioMan& audioMan = instance.audioMan();
    std::vector<uint8_t> room(1 << 20, kAaxCustomFill);
    uint32_t written = 9;
    {
        ZarnTest::LogCapture log;
        BOOST_TEST(
            instance.access().GetCustomData(kState, uint32_t(room.size()), room.data(), &written)
            != kSuccess);
        BOOST_TEST(log.contains("can not get k_State prior to size query"));
        BOOST_TEST(written == 0u);
        BOOST_TEST(
            std::count(room.begin(), room.end(), kAaxCustomFill) == std::ptrdiff_t(room.size()));
    }
    const std::string text = aaxCustomState(audioMan);
    const std::vector<uint8_t> state = instance.block(kState);
    BOOST_TEST(std::string(state.begin(), state.end()) == text);
    // Too little room: nothing copied.
    BOOST_TEST(
        instance.access().GetCustomData(kState, uint32_t(state.size() - 1), room.data(), &written)
        == kCustomDataErrorInvalidSize);
    BOOST_TEST(room[0] == kAaxCustomFill);
}

BOOST_AUTO_TEST_CASE(a_state_set_applies_and_updates_the_host)
{
    // A state with one published parameter moved, made by another instance.
    std::string moved;
    {
        Instance other;
        BOOST_REQUIRE(other.effect().UpdateParameterNormalizedValue("0", 0.4) == kSuccess);
        moved = aaxCustomState(other.audioMan());
    }
    Instance instance;
    instance.effect().setCreationTime(-1000);
    BOOST_REQUIRE(aaxCustomState(instance.audioMan()) != moved);
    BOOST_TEST(
        instance.access().SetCustomData(kState, uint32_t(moved.size()), moved.data()) == kSuccess);
    BOOST_TEST(aaxCustomState(instance.audioMan()) == moved);
    BOOST_TEST(instance.normalized(0) == 0.4, boost::test_tools::tolerance(1e-3));
    // The GUI's state is a preset, never a project.
    BOOST_TEST(!instance.audioMan().getPluginInfo()->mProjectState);
}

BOOST_AUTO_TEST_CASE(single_parameters_by_value_and_by_data)
{
    Instance instance;
    Zarn_AudioMan& audioMan = instance.audioMan();
    KT_Aax::EffectParametersAccess& access = instance.access();

    const int32_t continuous = aaxCustomFirstContinuous(audioMan);
    const ParameterInfo* record = audioMan.getParameterInfo(continuous, false);
    const float value = record->minValue + (record->maxValue - record->minValue) * 0.5f;
    BOOST_TEST(access.SetCustomData(TypeId(continuous), 4, &value) == kSuccess);
    BOOST_TEST(audioMan.getParameterValue(continuous, false) == value);
    float read = -1.f;
    uint32_t written = 0;
    BOOST_TEST(access.GetCustomData(TypeId(continuous), 16, &read, &written) == kSuccess);
    BOOST_TEST(written == 4u);
    BOOST_TEST(read == value);

    const int32_t file = aaxCustomIndexOf(audioMan, "PCore", "PFile");
    const char name[] = "Glass Pad";
    BOOST_TEST(access.SetCustomData(TypeId(file), sizeof name, name) == kSuccess);
    std::vector<char> data(80, char(kAaxCustomFill));
    BOOST_TEST(access.GetCustomData(TypeId(file), uint32_t(data.size()), data.data(), &written)
        == kSuccess);
    BOOST_TEST(written == 64u);
    BOOST_TEST(std::string(data.data()) == name);
    BOOST_TEST(data[64] == char(kAaxCustomFill));

    // A data parameter whose module keeps no data answers zeros and says so.
    const int32_t message = aaxCustomIndexOf(audioMan, "iCom", "iMSG");
    BOOST_REQUIRE(audioMan.getParameterDataPointer(message) == nullptr);
    const uint32_t size = instance.effect().getPropertySize(TypeId(message));
    BOOST_REQUIRE_GT(size, 0u);
    std::vector<uint8_t> zeros(size, kAaxCustomFill);
    ZarnTest::LogCapture log;
    BOOST_TEST(access.GetCustomData(TypeId(message), size, zeros.data(), &written) == kSuccess);
    BOOST_TEST(written == size);
    BOOST_TEST(std::all_of(zeros.begin(), zeros.end(), [](uint8_t byte) { return byte == 0; }));
    BOOST_TEST(log.contains("comnplex Param iMSG is NULL"));
}

BOOST_AUTO_TEST_CASE(the_view_interface_registers_and_unregisters)
{
    Instance instance;
    auto* view = reinterpret_cast<KT_View_Interface*>(uintptr_t(0x1234560));
    BOOST_TEST(instance.access().SetCustomData(kViewInterface, sizeof view, &view) == kSuccess);
    BOOST_TEST(instance.effect().viewInterface() == view);
    KT_View_Interface* none = nullptr;
    BOOST_TEST(instance.access().SetCustomData(kViewInterface, sizeof none, &none) == kSuccess);
    BOOST_TEST(instance.effect().viewInterface() == nullptr);
}

BOOST_DATA_TEST_CASE(calls_that_do_not_fit_move_nothing, bdata::make(kAaxCustomRefusals), c)
{
    Instance instance;
    Zarn_AudioMan& audioMan = instance.audioMan();
    const TypeId block = c.block.resolve(audioMan);
    uint32_t bytes = uint32_t(c.bytes);
    if (c.bytes < 0) {
        uint32_t right = block;
        uint32_t written = 0;
        BOOST_REQUIRE(
            instance.access().GetCustomData(kPropertySize, 4, &right, &written) == kSuccess);
        bytes = uint32_t(int64_t(right) + c.bytes);
    }
    const std::string before = aaxCustomState(audioMan);
    std::vector<uint8_t> buffer(size_t(bytes) + 64, kAaxCustomFill);
    if (c.set) {
        // A plausible payload: the right bytes of a float or a text.
        const float value = 0.5f;
        std::memcpy(buffer.data(), &value, sizeof value);
        BOOST_TEST(instance.access().SetCustomData(block, bytes, buffer.data()) == c.result);
        BOOST_TEST(instance.effect().viewInterface() == nullptr);
    } else {
        uint32_t written = 77;
        BOOST_TEST(
            instance.access().GetCustomData(block, bytes, buffer.data(), &written) == c.result);
        BOOST_TEST(written == 0u);
        BOOST_TEST(std::count(buffer.begin(), buffer.end(), kAaxCustomFill)
            == std::ptrdiff_t(buffer.size()));
    }
    BOOST_TEST(aaxCustomState(audioMan) == before);
}

BOOST_AUTO_TEST_CASE(no_data_pointer_is_refused)
{
    Instance instance;
    uint32_t written = 5;
    BOOST_TEST(instance.access().GetCustomData(kPluginInfo, 840, nullptr, &written)
        == kCustomDataErrorInvalidSize);
    BOOST_TEST(written == 0u);
    BOOST_TEST(
        instance.access().SetCustomData(kState, 100, nullptr) == kCustomDataErrorInvalidSize);
    BOOST_TEST(instance.access().SetCustomData(0, 4, nullptr) == kCustomDataErrorInvalidSize);
}

BOOST_AUTO_TEST_SUITE_END()
