// The library as a VST3 host finds it: the exported entries, the factory and its one class, the
// interface IDs as hosts send them, and the interfaces an instance answers.

#include "tests/vst3/Vst3TestHost.h"

#include "KT_VST3/KT_VST3_Processor.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>

namespace bdata = boost::unit_test::data;
using namespace KT_Vst3;
using namespace Vst3Test;

namespace {

/** An identifier's 16 bytes as a host sends them on Linux, in hexadecimal. */
std::string hex(const void* bytes)
{
    std::string text;
    char pair[3];
    for (int k = 0; k < 16; ++k) {
        std::snprintf(pair, sizeof pair, "%02X", static_cast<const unsigned char*>(bytes)[k]);
        text += pair;
    }
    return text;
}

struct IidCase {
    const char* name;
    const Uid* iid;
    const char* bytes;
};
std::ostream& operator<<(std::ostream& os, const IidCase& c)
{
    return os << c.name;
}
// The documented identifiers, each written as the 32 hexadecimal digits of its four words.
const IidCase kIids[] = {
    { "FUnknown", &kIID_FUnknown, "0000000000000000C000000000000046" },
    { "IPluginBase", &kIID_IPluginBase, "22888DDB156E45AE8358B34808190625" },
    { "IPluginFactory", &kIID_IPluginFactory, "7A4D811C52114A1FAED9D2EE0B43BF9F" },
    { "IPluginFactory2", &kIID_IPluginFactory2, "0007B650F24B4C0BA464EDB9F00B2ABB" },
    { "IPluginFactory3", &kIID_IPluginFactory3, "4555A2ABC1234E579B12291036878931" },
    { "IComponent", &kIID_IComponent, "E831FF31F2D54301928EBBEE25697802" },
    { "IAudioProcessor", &kIID_IAudioProcessor, "42043F99B7DA453CA569E79D9AAEC33D" },
    { "IEditController", &kIID_IEditController, "DCD7BBE37742448DA874AACC979C759E" },
    { "IMidiMapping", &kIID_IMidiMapping, "DF0FF9F749B74669B63AB7327ADBF5E5" },
    { "IUnitInfo", &kIID_IUnitInfo, "3D4BD6B5913A4FD2A886E768A5EB92C1" },
    { "IConnectionPoint", &kIID_IConnectionPoint, "70A4156F6E6E4026989148BFAA60D8D1" },
    { "IComponentHandler", &kIID_IComponentHandler, "93A0BEA30BD045DB8E890B0CC1E46AC6" },
    { "IHostApplication", &kIID_IHostApplication, "58E595CCDB2D49698B6AAF8C36A664E5" },
    { "IBStream", &kIID_IBStream, "C3BF6EA2309947529B6BF9901EE33E9B" },
    { "IStreamAttributes", &kIID_IStreamAttributes, "D6CE2FFCEFAF4B8C9E74F1BB12DA44B4" },
    { "IAttributeList", &kIID_IAttributeList, "1E5F0AEBCC7F4533A254401138AD5EE4" },
    { "IParameterChanges", &kIID_IParameterChanges, "A47796630BB64A56B44384A8466FEB9D" },
    { "IParamValueQueue", &kIID_IParamValueQueue, "01263A18ED074F6F98C9D3564686F9BA" },
    { "IEventList", &kIID_IEventList, "3A2C4214346349FEB2C4F397B9695A44" },
    { "IPlugView", &kIID_IPlugView, "5BC32507D06049EAA6151B522B755B29" },
    { "IPlugFrame", &kIID_IPlugFrame, "367FAF01AFA946938D4DA2A0ED0882A3" },
};

} // namespace

BOOST_AUTO_TEST_SUITE(Vst3Library)

BOOST_DATA_TEST_CASE(interface_ids_are_the_bytes_hosts_send, bdata::make(kIids), c)
{
    BOOST_TEST(hex(c.iid->bytes) == c.bytes);
}

BOOST_AUTO_TEST_CASE(the_library_exports_the_entries_of_both_formats)
{
    for (const char* name : { "GetPluginFactory", "ModuleEntry", "ModuleExit", "VSTPluginMain",
             "_ZN17KT_VST3_Processor11process7114ERN7KT_Vst311ProcessDataE" })
        BOOST_TEST(::dlsym(library(), name) != nullptr, name);
    BOOST_TEST(::dlsym(library(), "main") == nullptr);
}

BOOST_AUTO_TEST_CASE(every_call_hands_out_the_same_factory)
{
    auto get = reinterpret_cast<GetFactoryProc>(::dlsym(library(), "GetPluginFactory"));
    IPluginFactory* second = get();
    BOOST_TEST(second == factory());
    second->release();
}

BOOST_AUTO_TEST_CASE(factory_information)
{
    PFactoryInfo info {};
    BOOST_REQUIRE(factory()->getFactoryInfo(&info) == kResultOk);
    BOOST_TEST(std::string(info.vendor) == "k-vz");
    BOOST_TEST(std::strlen(info.url) > 0);
    BOOST_TEST(std::strlen(info.email) > 0);
    BOOST_TEST(info.flags == kFactoryUnicode);
    BOOST_TEST(factory()->countClasses() == 1);

    void* object = nullptr;
    for (const Uid* iid : { &kIID_IPluginFactory, &kIID_IPluginFactory2, &kIID_IPluginFactory3 }) {
        BOOST_TEST(factory()->queryInterface(iid->data(), &object) == kResultOk);
        BOOST_TEST(object == static_cast<void*>(factory()));
        factory()->release();
    }
    BOOST_TEST(factory()->queryInterface(kIID_IComponent.data(), &object) == kNoInterface);
}

BOOST_AUTO_TEST_CASE(class_information_in_all_three_forms)
{
    PClassInfo one {};
    BOOST_REQUIRE(factory()->getClassInfo(0, &one) == kResultOk);
    BOOST_TEST(one.cardinality == kManyInstances);
    BOOST_TEST(std::string(one.category) == "Audio Module Class");
    BOOST_TEST(std::string(one.name) == "Zarn");
    BOOST_TEST(factory()->getClassInfo(1, &one) == kInvalidArgument);

    void* object = nullptr;
    BOOST_REQUIRE(factory()->queryInterface(kIID_IPluginFactory3.data(), &object) == kResultOk);
    auto* third = static_cast<IPluginFactory3*>(object);
    PClassInfo2 two {};
    BOOST_REQUIRE(third->getClassInfo2(0, &two) == kResultOk);
    BOOST_TEST(std::memcmp(two.cid, one.cid, 16) == 0);
    BOOST_TEST(two.classFlags == 2u);
    BOOST_TEST(std::string(two.subCategories) == "Instrument|k-vz");
    BOOST_TEST(std::string(two.vendor).empty());
    BOOST_TEST(std::string(two.version) == "1.4.3");
    BOOST_TEST(std::string(two.sdkVersion) == "VST 3.6.8");

    PClassInfoW wide {};
    BOOST_REQUIRE(third->getClassInfoUnicode(0, &wide) == kResultOk);
    BOOST_TEST(std::memcmp(wide.cid, one.cid, 16) == 0);
    BOOST_TEST(utf8(wide.name, 64) == "Zarn");
    BOOST_TEST(std::string(wide.category) == "Audio Module Class");
    BOOST_TEST(std::string(wide.subCategories) == "Instrument|k-vz");
    BOOST_TEST(utf8(wide.version, 64) == "1.4.3");
    BOOST_TEST(utf8(wide.sdkVersion, 64) == "VST 3.6.8");
    BOOST_TEST(third->getClassInfoUnicode(1, &wide) == kInvalidArgument);
    BOOST_TEST(third->setHostContext(nullptr) == kResultOk);
    third->release();
}

BOOST_AUTO_TEST_CASE(an_unknown_class_is_not_made)
{
    const Uid other { 1, 2, 3, 4 };
    void* object = reinterpret_cast<void*>(1);
    BOOST_TEST(factory()->createInstance(other.data(), kIID_IComponent.data(), &object) == kNoInterface);
    BOOST_TEST(object == nullptr);
}

struct FaceCase {
    const char* name;
    const Uid* iid;
    bool answered;
};
std::ostream& operator<<(std::ostream& os, const FaceCase& c)
{
    return os << c.name;
}
const FaceCase kFaces[] = {
    { "FUnknown", &kIID_FUnknown, true },
    { "IPluginBase", &kIID_IPluginBase, true },
    { "IComponent", &kIID_IComponent, true },
    { "IAudioProcessor", &kIID_IAudioProcessor, true },
    { "IEditController", &kIID_IEditController, true },
    { "IMidiMapping", &kIID_IMidiMapping, true },
    { "IUnitInfo", &kIID_IUnitInfo, true },
    { "IConnectionPoint", &kIID_IConnectionPoint, true },
    { "IPlugView", &kIID_IPlugView, false },
    { "IPluginFactory", &kIID_IPluginFactory, false },
};

BOOST_DATA_TEST_CASE(the_instance_answers_its_interfaces, bdata::make(kFaces), c)
{
    Instance instance;
    void* object = nullptr;
    const tresult result = instance.component()->queryInterface(c.iid->data(), &object);
    BOOST_TEST((result == kResultOk) == c.answered);
    BOOST_TEST((object != nullptr) == c.answered);
    if (object == nullptr)
        return;
    // Every face leads back to the same object.
    auto* unknown = static_cast<FUnknown*>(object);
    void* identity = nullptr;
    BOOST_REQUIRE(unknown->queryInterface(kIID_FUnknown.data(), &identity) == kResultOk);
    BOOST_TEST(identity == static_cast<void*>(instance.component()));
    unknown->release();
    unknown->release();
}

BOOST_AUTO_TEST_CASE(the_component_is_its_own_controller)
{
    Instance instance;
    TUID cid {};
    BOOST_TEST(instance.component()->getControllerClassId(cid) == kResultFalse);
    // A host that initializes the controller face too gets the same instance.
    HostApplication application;
    BOOST_TEST(instance.controller()->initialize(&application) == kResultOk);
    BOOST_TEST(instance.object()->getAudioMan() != nullptr);
}

BOOST_AUTO_TEST_CASE(a_host_with_its_own_programs_is_told_apart_by_name)
{
    Instance plain("Zarn Test Host");
    Instance own("MyCuBaSe 13");
    BOOST_TEST(!plain.object()->hostHasOwnPrograms());
    BOOST_TEST(own.object()->hostHasOwnPrograms());
    BOOST_TEST(own.controller()->getParameterCount() + 1 == plain.controller()->getParameterCount());
    BOOST_TEST(own.units()->getProgramListCount() == 0);
    BOOST_TEST(plain.units()->getProgramListCount() == 1);
}

BOOST_AUTO_TEST_SUITE_END()
