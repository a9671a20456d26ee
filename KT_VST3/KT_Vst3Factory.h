#pragma once
/**
 * `KT_Vst3Factory`: the plug-in factory the library hands out through `GetPluginFactory`. It
 * answers as a factory of the first three versions (the third, as it claims Unicode) and
 * offers one class: the instrument's processor, which is also its own edit controller.
 *
 * There is one factory per process, made on the first call; counting its references never
 * frees it (the host may release it after its last instance is gone and ask again).
 *
 * Thread contract: any thread (the class information is constant; instances are made with
 * nothing shared).
 */
#include "KT_VST3/common/KT_Vst3Abi.h"

#include <atomic>
#include <cstddef>

class KT_Vst3Factory : public KT_Vst3::IPluginFactory3 {
public:
    /** The processor class's identifier. */
    static constexpr KT_Vst3::Uid kClassId { 0x5A61526E, 0x6B2D767A, 0x5A61726E, 0x56535433 };
    static constexpr const char* kVendor = "k-vz";
    static constexpr const char* kUrl = "https://k-vz.example/zarn";
    static constexpr const char* kEmail = "support@k-vz.example";
    static constexpr const char* kCategory = "Audio Module Class";
    static constexpr const char* kName = "Zarn";
    static constexpr const char* kSubCategories = "Instrument|k-vz";
    static constexpr const char* kSdkVersion = "VST 3.6.8";
    /** `kSimpleModeSupported`: one object is component and controller. */
    static constexpr uint32_t kClassFlags = 2;

    /** The process's factory (made on the first call). Any thread. */
    static KT_Vst3Factory& get();

    KT_Vst3::tresult queryInterface(const KT_Vst3::TUID iid, void** object) override;
    uint32_t addRef() override;
    uint32_t release() override;

    KT_Vst3::tresult getFactoryInfo(KT_Vst3::PFactoryInfo* info) override;
    int32_t countClasses() override;
    KT_Vst3::tresult getClassInfo(int32_t index, KT_Vst3::PClassInfo* info) override;
    /** A new processor for the class ID, as the interface asked for (null on failure). */
    KT_Vst3::tresult createInstance(
        KT_Vst3::FIDString classID, KT_Vst3::FIDString interfaceID, void** object) override;
    KT_Vst3::tresult getClassInfo2(int32_t index, KT_Vst3::PClassInfo2* info) override;
    KT_Vst3::tresult getClassInfoUnicode(int32_t index, KT_Vst3::PClassInfoW* info) override;
    KT_Vst3::tresult setHostContext(KT_Vst3::FUnknown* context) override;

private:
    KT_Vst3Factory() = default;
    std::atomic<uint32_t> mRefCount { 1 };
};
