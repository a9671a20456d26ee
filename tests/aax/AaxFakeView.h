#pragma once
// The host's side of an AAX editor for the tests: a view container that records what the GUI
// asks of it (sizes, modifier keys, parameter clicks), and a tap between the GUI and the real
// effect that records the custom-data and parameter traffic, can refuse chosen blocks as a host
// or a broken effect would, and can look at the engine while a block is read.
#include "tests/aax/AaxFakeHost.h"

#include "KT_AAX/KT_AAX_CustomData.h"
#include "KT_AAX/KT_AAX_EffectGUI.h"
#include "KT_AAX/KT_AAX_ViewInterface.h"
#include "KT_AAX/common/KT_AaxApi.h"
#include "KT_Files/Presets/KT_PresetManager.h"

#include <boost/test/unit_test.hpp>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace AaxFakeView {

/** A view container of the kind and window given, recording every call. */
class Container : public KT_Aax::ViewContainer {
public:
    explicit Container(Kind kind = Kind::kNativeWindow, uintptr_t window = 0x2a00007)
        : mKind(kind)
        , mWindow(window)
    {
    }
    Kind getKind() const override { return mKind; }
    uintptr_t getNativeWindow() const override
    {
        return mKind == Kind::kNativeWindow ? mWindow : 0;
    }
    KT_Aax::Result setViewSize(const KT_Aax::Point& size) override
    {
        sizes.push_back(size);
        return KT_Aax::kSuccess;
    }
    KT_Aax::Result getModifiers(uint32_t* held) override
    {
        if (held == nullptr)
            return KT_Aax::kErrorNullObject;
        *held = modifiers;
        return KT_Aax::kSuccess;
    }
    KT_Aax::Result handleParameterMouseDown(const std::string& id, uint32_t held) override
    {
        mouseDowns.emplace_back(id, held);
        return KT_Aax::kSuccess;
    }

    /** The modifier keys the host reports as held. */
    uint32_t modifiers = 0;
    std::vector<KT_Aax::Point> sizes;
    std::vector<std::pair<std::string, uint32_t>> mouseDowns;

private:
    Kind mKind;
    uintptr_t mWindow;
};

/**
 * Stands between the GUI and an effect: every call goes on to `effect`, and is recorded on the
 * way. `refuse` makes the gets of a block answer an error instead (the size query of a block
 * through `refuseSizeOf`); `onRead` runs just before a block's get goes on (the size query
 * excepted), so a test sees the engine as the effect is asked.
 */
class Tap : public KT_Aax::EffectParametersAccess {
public:
    explicit Tap(KT_Aax::EffectParametersAccess& effect)
        : mEffect(effect)
    {
    }

    KT_Aax::Result GetCustomData(
        KT_Aax::TypeId block, uint32_t bytes, void* data, uint32_t* written) override
    {
        if (block == KT_AaxCustomData::kPropertySize && data != nullptr && bytes >= 4) {
            uint32_t asked = 0;
            std::memcpy(&asked, data, sizeof asked);
            const auto refused = refuseSizeOf.find(asked);
            if (refused != refuseSizeOf.end())
                return refused->second;
        } else {
            const auto refused = refuse.find(block);
            if (refused != refuse.end())
                return refused->second;
            if (onRead)
                onRead(block);
        }
        return mEffect.GetCustomData(block, bytes, data, written);
    }
    KT_Aax::Result SetCustomData(KT_Aax::TypeId block, uint32_t bytes, const void* data) override
    {
        sets.push_back({ block, bytes });
        return mEffect.SetCustomData(block, bytes, data);
    }
    KT_Aax::Result GetParameterNormalizedValue(const std::string& id, double* value) const override
    {
        return mEffect.GetParameterNormalizedValue(id, value);
    }
    KT_Aax::Result SetParameterNormalizedValue(const std::string& id, double value) override
    {
        normalizedSets.emplace_back(id, value);
        return mEffect.SetParameterNormalizedValue(id, value);
    }
    KT_Aax::Result TouchParameter(const std::string& id) override
    {
        return mEffect.TouchParameter(id);
    }
    KT_Aax::Result ReleaseParameter(const std::string& id) override
    {
        return mEffect.ReleaseParameter(id);
    }

    /** One custom-data set: block and byte count. */
    struct Set {
        KT_Aax::TypeId block;
        uint32_t bytes;
    };
    /** The sets of one block, in order. */
    std::vector<Set> setsOf(KT_Aax::TypeId block) const
    {
        std::vector<Set> found;
        for (const Set& set : sets)
            if (set.block == block)
                found.push_back(set);
        return found;
    }

    std::map<KT_Aax::TypeId, KT_Aax::Result> refuse;
    std::map<KT_Aax::TypeId, KT_Aax::Result> refuseSizeOf;
    std::function<void(KT_Aax::TypeId)> onRead;
    std::vector<Set> sets;
    std::vector<std::pair<std::string, double>> normalizedSets;

private:
    KT_Aax::EffectParametersAccess& mEffect;
};

/**
 * An open editor of a real instance, as a host holds it: the effect initialised, the GUI made
 * and given the effect (through the tap) and a native-window container. The container is taken
 * back before the GUI goes (and with it the view and its preset lists), the GUI before the
 * effect.
 */
class Editor {
public:
    Editor()
    {
        gui.Initialize(&tap);
        BOOST_REQUIRE(gui.SetViewContainer(&container) == KT_Aax::kSuccess);
        view = gui.getViewInterface();
        BOOST_REQUIRE(view != nullptr);
    }
    ~Editor()
    {
        gui.SetViewContainer(nullptr);
        // The preset lists went with the view; their databases go too.
        KT_PresetManager::getInstance().releaseUnusedDatabasesForTesting();
    }
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    /** The full index of published parameter `published` (required to exist). */
    int32_t indexOfPublished(int32_t published)
    {
        const ParameterInfo* record = view->getParameterInfo(published, true);
        BOOST_REQUIRE_MESSAGE(record != nullptr, "no published parameter " << published);
        return record->ParamID;
    }
    /** The first mirrored record that `wanted` accepts; its full index (required). */
    template <class Wanted> int32_t firstRecord(const char* what, Wanted&& wanted)
    {
        for (int32_t i = 0; i < view->getNumAllParameters(); ++i)
            if (const ParameterInfo* record = view->getParameterInfo(i, false);
                record != nullptr && wanted(*record))
                return i;
        BOOST_FAIL("the instrument has no " << what);
        return -1;
    }
    /** The engine's plain value of a full index. */
    float engineValue(int32_t index) { return instance.audioMan().getParameterValue(index, false); }

    AaxFakeHost::Instance instance;
    Tap tap { instance.access() };
    Container container;
    KT_AAX_EffectGUI_Win gui;
    KT_AAX_ViewInterface* view = nullptr;
};

} // namespace AaxFakeView
