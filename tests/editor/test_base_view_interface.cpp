// The format-neutral view interface over a real engaged audio manager: record and module copies,
// changes through the engine's gate, the program image of the state, and the preset and
// refresh notifications towards the view manager.

#include "KT_Editor/Interface/KT_Base_View_Interface.h"
#include "KT_Editor/Control/KT_ViewControl.h"
#include "KantilFrame/Objects/KT_PluginDefinition.h"
#include "tests/editor/ViewInterfaceRig.h"
#include "tests/framework/MidiTestProduct.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <string>
#include <vector>

namespace base_view_tests {

/** A view over an engaged product, as a format view is. */
class ProductView : public KT_Base_View_Interface {
public:
    explicit ProductView(KT_AudioMan& audio)
        : audio(audio)
    {
    }
    KT_AudioMan* getAudioMan() override { return &audio; }
    void* getWindowHandle() override { return nullptr; }
    void setStateInfo(const char* state, int32_t size, const char* module) override { }

    KT_AudioMan& audio;
};

struct EngagedProduct : MidiTest::Fixture {
    EngagedProduct() { product.engage(); }
    MidiTest::Product product { MidiTest::kStateID, "StateTest" };
};

uint32_t bigEndianAt(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8
        | uint32_t(bytes[at + 3]);
}

BOOST_FIXTURE_TEST_SUITE(BaseViewInterface, EngagedProduct)

BOOST_AUTO_TEST_CASE(the_copies_answer_what_the_audio_manager_holds)
{
    ProductView view(product);
    BOOST_TEST(view.getLiveTag() == KT_Base_View_Interface::kLiveTag);
    BOOST_TEST(std::string(view.getPresetSuffix()) == "fxp");
    view.initializeConnections(nullptr);
    BOOST_TEST(view.getNumAllParameters() == product.getNumAllParameters());
    BOOST_TEST(view.getNumModules() == product.getNumModules());
    const int32_t cut = product.index("VCF1", "Cut");
    BOOST_REQUIRE(cut >= 0);
    const ParameterInfo* record = view.findParameter("VCF1", "Cut");
    BOOST_REQUIRE(record != nullptr);
    BOOST_TEST(record->ParamID == cut);
    BOOST_TEST(record != product.getParameterInfo(cut, false)); // a copy
    BOOST_TEST(view.isModuleActive("VCF1"));
    BOOST_TEST(view.getParameterValue(cut, false) == 64.f);

    KT_PluginInfo info;
    view.getPluginInfoCopy(info);
    BOOST_TEST(std::string(info.componentName) == "StateTest");
}

BOOST_AUTO_TEST_CASE(a_control_change_goes_through_the_engine_gate)
{
    ProductView view(product);
    view.initializeConnections(nullptr);
    KT_ViewControl knob(nullptr, 1);
    KT_ViewControl other(nullptr, 1);
    const int32_t transpose = product.index("OSC1", "Trsp");
    knob.connectParameterPort(0, transpose, view);
    other.connectParameterPort(0, transpose, view);
    const float value = 7.6f;
    knob.sendParameterValue(0, &value);
    // The gate rounds a switch, and a port shows a switch in whole steps as well.
    BOOST_TEST(product.value("OSC1", "Trsp") == 8.f);
    BOOST_TEST(other.getValue(0) == 8.f);
    BOOST_TEST(knob.getValue(0) == 8.f);
    char text[32];
    view.getParameterText(transpose, nullptr, text);
    BOOST_TEST(std::string(text) == "8");
}

BOOST_AUTO_TEST_CASE(the_program_image_carries_the_state)
{
    ProductView view(product);
    view.initializeConnections(nullptr);
    const std::vector<char> state = product.state();
    BOOST_REQUIRE(!state.empty());
    const std::vector<uint8_t> image = view.getFxpProgram();
    BOOST_REQUIRE(image.size() == state.size() + 60);
    BOOST_TEST(std::string(image.begin(), image.begin() + 4) == "CcnK");
    BOOST_TEST(bigEndianAt(image, 4) == state.size() + 52);
    BOOST_TEST(std::string(image.begin() + 8, image.begin() + 12) == "FPCh");
    BOOST_TEST(bigEndianAt(image, 12) == 1u);
    BOOST_TEST(bigEndianAt(image, 16) == MidiTest::kStateID);
    BOOST_TEST(bigEndianAt(image, 20) == 1u);
    BOOST_TEST(bigEndianAt(image, 24) == uint32_t(view.getNumParameters(true)));
    BOOST_TEST(std::string(reinterpret_cast<const char*>(image.data() + 28)) == "init");
    BOOST_TEST(bigEndianAt(image, 56) == state.size());
    BOOST_TEST(std::memcmp(image.data() + 60, state.data(), state.size()) == 0);
    BOOST_TEST(view.getStateInfo("Presets").size() == state.size());
}

BOOST_AUTO_TEST_CASE(preset_notifications_ask_the_view_manager_for_refreshes)
{
    ZarnTest::LogCountScope counts;
    ProductView view(product);
    ViewRig::RigViewMan viewMan(&view);
    view.initializeConnections(&viewMan);
    BOOST_TEST(viewMan.isPresetNameRefreshPending());

    ZarnTest::LogCapture log;
    view.nativePresetChanged("Bright Pad");
    BOOST_TEST(log.contains("KT_Base_View_Interface::nativePresetChanged( Bright Pad )"));
    BOOST_TEST(viewMan.refreshRequested());

    view.setIgnorePresetNotification(true);
    view.presentPresetChanged();
    BOOST_TEST(log.contains("ignorePresetNotification true"));
    view.presentPresetChanged();
    BOOST_TEST(ZarnTest::countOf(log.text(), "ignorePresetNotification true") == 1u);
    BOOST_TEST(log.contains("presentPresetChanged saved in state is"));
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace base_view_tests
