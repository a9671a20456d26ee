#pragma once
// An instance of the product made in the test's own process (not through the loaded library),
// with its editor view interface connected without a window, so that a test reaches the view
// interface and its preset lists.
#include "KT_Files/Presets/ModulePresetList.h"
#include "KT_VST3/KT_VST3_Processor.h"
#include "KT_VST3/KT_VST3_ViewInterface.h"
#include "tools/pluginhost/Vst3HostObjects.h"

#include <boost/test/unit_test.hpp>

#include <string>
#include <vector>

class Vst3LocalInstance {
public:
    explicit Vst3LocalInstance(const char* hostName)
        : mApplication(hostName)
    {
        mProcessor = new KT_VST3_Processor_ZaRn();
        BOOST_REQUIRE(mProcessor->initialize(&mApplication) == KT_Vst3::kResultOk);
    }
    ~Vst3LocalInstance()
    {
        if (mView != nullptr)
            mView->release();
        mProcessor->terminate();
        mProcessor->release();
    }
    Vst3LocalInstance(const Vst3LocalInstance&) = delete;
    Vst3LocalInstance& operator=(const Vst3LocalInstance&) = delete;

    KT_Vst3::IEditController* controller() { return mProcessor; }

    /** The component's state stream, as a host saves it. */
    std::string state()
    {
        ZarnPluginHost::MemoryStream stream;
        BOOST_REQUIRE(
            static_cast<KT_Vst3::IComponent*>(mProcessor)->getState(&stream) == KT_Vst3::kResultOk);
        return stream.data;
    }
    void setState(const std::string& bytes)
    {
        ZarnPluginHost::MemoryStream stream(bytes);
        BOOST_REQUIRE(
            static_cast<KT_Vst3::IComponent*>(mProcessor)->setState(&stream) == KT_Vst3::kResultOk);
    }

    /** The editor's view interface, connected without a window, as attaching connects it. */
    KT_VST3_ViewInterface& view()
    {
        if (mView == nullptr) {
            KT_Vst3::IPlugView* plugView = mProcessor->createView("editor");
            BOOST_REQUIRE(plugView != nullptr);
            mView = static_cast<KT_VST3_ViewInterface*>(plugView);
            mView->initializeConnections(nullptr);
        }
        return *mView;
    }
    /** The instrument's preset list, made on first use as the preset browser makes it. */
    ModulePresetList& presets()
    {
        if (view().findModulePresetList(kDefaultPresetsModuleName) == nullptr)
            view().createModulePresetList(kDefaultPresetsModuleName, 0);
        ModulePresetList* list = view().findModulePresetList(kDefaultPresetsModuleName);
        BOOST_REQUIRE(list != nullptr);
        return *list;
    }
    /** Every parameter's normalized value, in the controller's order. */
    std::vector<double> values()
    {
        std::vector<double> all;
        for (int32_t i = 0; i < mProcessor->getParameterCount(); ++i) {
            KT_Vst3::ParameterInfo info {};
            BOOST_REQUIRE(mProcessor->getParameterInfo(i, info) == KT_Vst3::kResultOk);
            all.push_back(mProcessor->getParamNormalized(info.id));
        }
        return all;
    }
    /** The instrument's state as the preset list saves it (its text). */
    std::string stateText()
    {
        const std::vector<uint8_t> text = view().getStateInfo(kDefaultPresetsModuleName);
        return std::string(text.begin(), text.end());
    }

private:
    ZarnPluginHost::HostApplication mApplication;
    KT_VST3_Processor_ZaRn* mProcessor = nullptr;
    KT_VST3_ViewInterface* mView = nullptr;
};
