// The process-wide control registry: type records (copies, order, refused duplicates, exact
// names), the formatter chain (order, host, refused duplicates deleted), and a new empty
// registrar after the old one is destroyed.

#include "KT_Editor/Control/KT_ControlRegistry.h"
#include "KT_Editor/Control/KT_ValueToString.h"
#include "KantilFrame/Objects/KT_Object.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <cstring>
#include <string>
#include <vector>

namespace control_registry_tests {

const std::string kTypeRefused = "warning: control type already registered (call will be ignored. "
                                 "This might be ok, if multiple ui instances are initialized)";
const std::string kFormatterRefused = "warning: ValueToStringObject already registered (call will "
                                      "be ignored. This might be ok, if multiple ui instances are "
                                      "initialized)";

/** A registrar made afresh for the test and destroyed after it. */
struct FreshRegistry {
    FreshRegistry()
    {
        KT_View_ControlsRegistrar::destroyInstance();
        registry = KT_View_ControlsRegistrar::getInstance();
    }
    ~FreshRegistry() { KT_View_ControlsRegistrar::destroyInstance(); }

    ZarnTest::LogCountScope logCount;
    KT_View_ControlsRegistrar* registry = nullptr;
};

/** A formatter that reports its deletion. */
class DeletionProbe : public KT_ValueToStringObject {
public:
    DeletionProbe(const char* name, bool& deleted)
        : KT_ValueToStringObject(name)
        , mDeleted(deleted)
    {
    }
    ~DeletionProbe() override { mDeleted = true; }

private:
    bool& mDeleted;
};

KT_ViewControl* makeNothing(KT_ViewMan*, const KT_Rect&)
{
    return nullptr;
}

std::vector<std::string> typeNames(const KT_View_ControlsRegistrar& registry)
{
    std::vector<std::string> names;
    for (const KT_ControlTypeInfo* t = registry.getControlTypes(); t != nullptr; t = t->next)
        names.emplace_back(t->typeName, strnlen(t->typeName, sizeof(t->typeName)));
    return names;
}

std::vector<std::string> formatterNames(const KT_View_ControlsRegistrar& registry)
{
    std::vector<std::string> names;
    for (const KT_Tree* node = registry.firstValueToString(); node != nullptr;
         node = node->getNextSibling())
        names.emplace_back(node->getName());
    return names;
}

BOOST_AUTO_TEST_SUITE(ControlRegistry)

BOOST_FIXTURE_TEST_CASE(type_records_are_copies_in_registration_order, FreshRegistry)
{
    KT_ControlTypeInfo knob = KT_makeControlTypeInfo("Knob", 40.f, 40.f, 0x47, &makeNothing);
    KT_ControlTypeInfo stray;
    knob.next = &stray; // the registry links its own copies
    registry->registerControlType(knob, 120);
    registry->registerControlType(KT_makeControlTypeInfo("Pane", 300.f, 200.f, 0, nullptr), 96);
    registry->registerControlType(
        KT_makeControlTypeInfo("AVeryLongControlTypeNameThatIsCut", 1.f, 1.f, 35, nullptr), 8);
    knob.defaultWidth = 1.f;

    const std::vector<std::string> expected { "Knob", "Pane", "AVeryLongControlTypeNameThatIsC" };
    BOOST_TEST(typeNames(*registry) == expected, boost::test_tools::per_element());
    KT_ControlTypeInfo* found = registry->findControlType("Knob");
    BOOST_REQUIRE(found != nullptr);
    BOOST_TEST(found == registry->getControlTypes());
    BOOST_TEST(found->defaultWidth == 40.f);
    BOOST_TEST(found->instanceSize == 120);
    BOOST_TEST(found->labelCode() == 7); // 0x47 keeps its low six bits
    BOOST_TEST(found->factory == &makeNothing);
    BOOST_TEST(found->next != &stray);
    BOOST_TEST(registry->findControlType("AVeryLongControlTypeNameThatIsC")->labelCode() == 35);
}

BOOST_FIXTURE_TEST_CASE(a_duplicate_type_is_refused_and_an_unknown_one_logged, FreshRegistry)
{
    registry->registerControlType(KT_makeControlTypeInfo("Knob", 40.f, 40.f, 3, nullptr), 120);
    registry->registerControlType(KT_makeControlTypeInfo("Label", 60.f, 12.f, 0, nullptr), 80);
    {
        ZarnTest::LogCapture log;
        registry->registerControlType(KT_makeControlTypeInfo("Knob", 99.f, 99.f, 5, nullptr), 1);
        BOOST_TEST(log.contains(kTypeRefused));
    }
    const std::vector<std::string> expected { "Knob", "Label" };
    BOOST_TEST(typeNames(*registry) == expected, boost::test_tools::per_element());
    BOOST_TEST(registry->findControlType("Knob")->defaultWidth == 40.f);
    BOOST_TEST(registry->findControlType("Knob")->instanceSize == 120);

    ZarnTest::LogCapture log;
    BOOST_TEST(registry->findControlType("knob") == nullptr); // names are case sensitive
    BOOST_TEST(registry->findControlType("Kno") == nullptr);
    BOOST_TEST(log.contains("WARNING:  NO SUCH CONTROL TYPE INFO KNOWN: knob\n"));
    BOOST_TEST(log.contains("WARNING:  NO SUCH CONTROL TYPE INFO KNOWN: Kno\n"));
}

BOOST_FIXTURE_TEST_CASE(built_in_formatters_form_one_hosted_chain_in_order, FreshRegistry)
{
    KT_registerBuiltInValueFormatters(*registry);
    const std::vector<std::string> expected { "generic", "ratio", "hertz", "msec", "percent", "mix",
        "balance", "dbval", "ips", "onoff", "empty", "onetwo", "bipolarUnipolar" };
    BOOST_TEST(formatterNames(*registry) == expected, boost::test_tools::per_element());

    KT_ValueToStringObject* head = registry->firstValueToString();
    const KT_ObjectHost* host = head->getHost();
    BOOST_REQUIRE(host != nullptr);
    BOOST_TEST(host->getNumEntries() == 13);
    for (const KT_Tree* node = head; node != nullptr; node = node->getNextSibling())
        BOOST_TEST(node->getHost() == host, node->getName());

    KT_ValueToStringObject* msec = head->findByName("msec");
    BOOST_REQUIRE(msec != nullptr);
    BOOST_TEST(std::string(msec->getName()) == "msec");
    BOOST_TEST(registry->findValueToString("msec") == msec);
    BOOST_TEST(head->findByName("ms") == nullptr);
    BOOST_TEST(msec->findByName("generic") == nullptr); // only later siblings are searched

    ZarnTest::LogCapture log;
    BOOST_TEST(registry->findValueToString("ms") == nullptr);
    BOOST_TEST(log.contains("WARNING: NO SUCH VALUE TO STRING OBJECT KNOWN: ms\n"));
}

BOOST_FIXTURE_TEST_CASE(a_refused_formatter_is_deleted_and_the_first_kept, FreshRegistry)
{
    KT_registerBuiltInValueFormatters(*registry);
    KT_ValueToStringObject* kept = registry->findValueToString("msec");

    bool duplicateDeleted = false;
    ZarnTest::LogCapture log;
    BOOST_TEST(
        registry->registerValueToString(new DeletionProbe("msec", duplicateDeleted)) == kept);
    BOOST_TEST(duplicateDeleted);
    BOOST_TEST(log.contains(kFormatterRefused));
    BOOST_TEST(formatterNames(*registry).size() == 13u);

    // Registering the whole set again (a second editor) refuses and frees every one of them.
    KT_registerBuiltInValueFormatters(*registry);
    BOOST_TEST(formatterNames(*registry).size() == 13u);
    BOOST_TEST(registry->firstValueToString()->getHost()->getNumEntries() == 13);

    // A new name joins the end of the chain and the host; the registry deletes it with itself.
    bool ownedDeleted = false;
    auto* probe = new DeletionProbe("probe", ownedDeleted);
    BOOST_TEST(registry->registerValueToString(probe) == probe);
    BOOST_TEST(formatterNames(*registry).back() == "probe");
    BOOST_TEST(probe->getHost() == registry->firstValueToString()->getHost());
    BOOST_TEST(registry->registerValueToString(nullptr) == nullptr);
    KT_View_ControlsRegistrar::destroyInstance();
    BOOST_TEST(ownedDeleted);
}

BOOST_FIXTURE_TEST_CASE(a_destroyed_registrar_is_replaced_by_a_new_empty_one, FreshRegistry)
{
    registry->registerControlType(KT_makeControlTypeInfo("Knob", 40.f, 40.f, 3, nullptr), 120);
    KT_registerBuiltInValueFormatters(*registry);
    const int32_t made = KT_View_ControlsRegistrar::getCreationCount();
    BOOST_TEST(made >= 1);

    KT_View_ControlsRegistrar::destroyInstance();
    BOOST_TEST(KT_View_ControlsRegistrar::getCreationCount() == made); // never decreases
    ZarnTest::LogCapture log;
    KT_View_ControlsRegistrar* next = KT_View_ControlsRegistrar::getInstance();
    BOOST_TEST(KT_View_ControlsRegistrar::getCreationCount() == made + 1);
    BOOST_TEST(log.contains(
        "KT_View_ControlsRegistrar instanceCounter: " + std::to_string(made + 1) + "\n"));
    BOOST_TEST(next->getControlTypes() == nullptr);
    BOOST_TEST(next->firstValueToString() == nullptr);

    // Later calls answer the same registrar without making another.
    BOOST_TEST(KT_View_ControlsRegistrar::getInstance() == next);
    BOOST_TEST(KT_View_ControlsRegistrar::getCreationCount() == made + 1);
    BOOST_TEST(ZarnTest::countOf(log.text(), "instanceCounter") == 1u);
}

BOOST_AUTO_TEST_SUITE_END()

} // namespace control_registry_tests
