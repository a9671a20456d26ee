#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Objects/KT_Object.h"
#include "tests/support/TestLog.h"

#include <memory>
#include <string>
#include <vector>

namespace {

struct Received {
    KT_Object* sender;
    int32_t code;
    int32_t argument;
    void* pointer;
};

/** An object that records what it receives and then lets the base handle it. */
class Probe : public KT_Object {
public:
    explicit Probe(std::string name, KT_ObjectHost* host = nullptr)
        : KT_Object(host)
        , mProbeName(std::move(name))
    {
    }
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override
    {
        received.push_back({ sender, code, argument, pointer });
        KT_Object::receiveMessage(sender, code, argument, pointer);
    }
    const char* getName() const override { return mProbeName.c_str(); }

    std::vector<Received> received;

private:
    std::string mProbeName;
};

/** Registers a probe with the given flags the way classes that filter do: flags first. */
std::unique_ptr<Probe> registered(const char* name, int32_t flags, KT_ObjectHost& host)
{
    auto probe = std::make_unique<Probe>(name);
    probe->mFlags = flags;
    probe->setHost(&host);
    return probe;
}

/**
 * Destroys objects registered in order 0..n-1 so that each one is found at index 0 of the
 * host's table (removal moves the last entry into the gap), which keeps large tests linear.
 */
void destroyInTableOrder(std::vector<std::unique_ptr<KT_Object>>& objects)
{
    if (objects.empty())
        return;
    objects.front().reset();
    for (size_t i = objects.size() - 1; i >= 1; --i)
        objects[i].reset();
}

} // namespace

BOOST_AUTO_TEST_SUITE(ObjectHost)

BOOST_AUTO_TEST_CASE(mask_zero_reaches_everyone_but_the_sender)
{
    KT_ObjectHost host(16);
    auto a = registered("a", 0, host);
    auto b = registered("b", 0x2, host);
    auto c = registered("c", 0x100, host);
    int payload = 0;
    a->sendMessage(0, 42, 5, &payload);
    BOOST_TEST(a->received.empty());
    BOOST_REQUIRE_EQUAL(b->received.size(), 1u);
    BOOST_REQUIRE_EQUAL(c->received.size(), 1u);
    BOOST_TEST(b->received[0].sender == a.get());
    BOOST_TEST(b->received[0].code == 42);
    BOOST_TEST(b->received[0].argument == 5);
    BOOST_TEST(b->received[0].pointer == &payload);
}

BOOST_AUTO_TEST_CASE(masked_broadcast_uses_the_flags_of_registration)
{
    KT_ObjectHost host(16);
    auto sender = registered("sender", 0, host);
    auto circuit = registered("circuit", 0x4 | 0x2, host);
    auto plain = registered("plain", 0x2, host);
    // Constructed with the host, flags given afterwards: the table still holds 0.
    Probe late("late", &host);
    late.mFlags = 0x4;

    sender->sendMessage(4, 7, 0, nullptr);
    BOOST_TEST(circuit->received.size() == 1u);
    BOOST_TEST(plain->received.empty());
    BOOST_TEST(late.received.empty());

    // Re-registering takes the new flags into the table.
    late.setHost(nullptr);
    late.setHost(&host);
    sender->sendMessage(4, 8, 0, nullptr);
    BOOST_TEST(circuit->received.size() == 2u);
    BOOST_REQUIRE_EQUAL(late.received.size(), 1u);
    BOOST_TEST(late.received[0].code == 8);
}

BOOST_AUTO_TEST_CASE(send_without_host_does_nothing)
{
    Probe lonely("lonely");
    lonely.sendMessage(0, 1, 2, nullptr);
    BOOST_TEST(lonely.getHost() == nullptr);
}

BOOST_AUTO_TEST_CASE(remove_moves_the_last_entry_into_the_gap)
{
    KT_ObjectHost host(16);
    auto a = registered("a", 1, host);
    auto b = registered("b", 2, host);
    auto c = registered("c", 3, host);
    host.remove(a.get());
    BOOST_TEST(host.getNumEntries() == 2);
    BOOST_TEST(host.getEntry(0).object == c.get());
    BOOST_TEST(host.getEntry(0).flags == 3);
    BOOST_TEST(host.getEntry(1).object == b.get());
    BOOST_TEST(a->getHost() == nullptr);
}

BOOST_AUTO_TEST_CASE(remove_of_an_unregistered_object_only_clears_its_host)
{
    KT_ObjectHost host(16);
    auto a = registered("a", 0, host);
    Probe stranger("stranger");
    stranger.mHost = &host;
    host.remove(&stranger);
    BOOST_TEST(stranger.getHost() == nullptr);
    BOOST_TEST(host.getNumEntries() == 1);
    BOOST_TEST(host.getEntry(0).object == a.get());
}

BOOST_AUTO_TEST_CASE(growth_at_the_256th_registration)
{
    KT_ObjectHost host(256);
    std::vector<std::unique_ptr<KT_Object>> objects;
    const std::string quiet = ZarnTest::captureStdout([&] {
        for (int i = 0; i < 255; ++i)
            objects.push_back(std::make_unique<KT_Object>(&host));
    });
    BOOST_TEST(quiet.empty());
    BOOST_TEST(host.getCapacity() == 256);

    const std::string printed
        = ZarnTest::captureStdout([&] { objects.push_back(std::make_unique<KT_Object>(&host)); });
    BOOST_TEST(
        printed == "Number of Objects exceeded 256. Please increase initial size in KT_Host!\n");
    BOOST_TEST(host.getCapacity() == 356);
    BOOST_REQUIRE_EQUAL(host.getNumEntries(), 256);
    for (int i = 0; i < 256; ++i)
        BOOST_TEST(host.getEntry(i).object == objects[size_t(i)].get());
    destroyInTableOrder(objects);
    BOOST_TEST(host.getNumEntries() == 0);
}

// Initial capacity and the capacity after the first growth.
const int kInitialCapacities[] = { 2, 99, 100, 999, 1000, 9999, 10000 };
const int kGrownCapacities[] = { 12, 109, 200, 1099, 2000, 10999, 20000 };

BOOST_DATA_TEST_CASE(growth_steps,
    boost::unit_test::data::make(kInitialCapacities)
        ^ boost::unit_test::data::make(kGrownCapacities),
    initial, grown)
{
    KT_ObjectHost host(initial);
    std::vector<std::unique_ptr<KT_Object>> objects;
    const std::string printed = ZarnTest::captureStdout([&] {
        for (int i = 0; i < initial; ++i)
            objects.push_back(std::make_unique<KT_Object>(&host));
    });
    BOOST_TEST(printed
        == "Number of Objects exceeded " + std::to_string(initial)
            + ". Please increase initial size in KT_Host!\n");
    BOOST_TEST(host.getCapacity() == grown);
    BOOST_TEST(host.getNumEntries() == initial);
    destroyInTableOrder(objects);
}

BOOST_AUTO_TEST_CASE(a_full_table_at_the_cap_refuses_without_losing_entries)
{
    KT_ObjectHost host(KT_ObjectHost::kMaxCapacity);
    std::vector<std::unique_ptr<KT_Object>> objects;
    for (int i = 0; i < KT_ObjectHost::kMaxCapacity - 1; ++i)
        objects.push_back(std::make_unique<KT_Object>(&host));
    BOOST_TEST(host.getNumEntries() == KT_ObjectHost::kMaxCapacity - 1);

    ZarnTest::LogCapture log;
    Probe refused("refused");
    const std::string printed = ZarnTest::captureStdout([&] { refused.setHost(&host); });
    BOOST_TEST(printed.find("Number of Objects exceeded 100000.") == 0u);
    BOOST_TEST(refused.getHost() == nullptr);
    BOOST_TEST(host.getCapacity() == KT_ObjectHost::kMaxCapacity);
    BOOST_TEST(host.getNumEntries() == KT_ObjectHost::kMaxCapacity - 1);
    BOOST_TEST(log.contains("is full"));
    BOOST_TEST(log.contains("refused is not registered"));
    // Every entry registered before is still there.
    BOOST_TEST(host.getEntry(0).object == objects.front().get());
    BOOST_TEST(host.getEntry(KT_ObjectHost::kMaxCapacity - 2).object == objects.back().get());

    // The refused object is not in the table: a broadcast does not reach it.
    objects.front()->sendMessage(0, 3, 0, nullptr);
    BOOST_TEST(refused.received.empty());
    destroyInTableOrder(objects);
    BOOST_TEST(host.getNumEntries() == 0);
}

BOOST_AUTO_TEST_CASE(code_29_asks_for_a_reply)
{
    KT_ObjectHost host(8);
    auto asker = registered("asker", 0, host);
    auto answerer = registered("answerer", 0, host);
    int payload = 0;
    answerer->receiveMessage(asker.get(), 29, 7, &payload);
    BOOST_REQUIRE_EQUAL(asker->received.size(), 1u);
    BOOST_TEST(asker->received[0].sender == answerer.get());
    BOOST_TEST(asker->received[0].code == 7);
    BOOST_TEST(asker->received[0].argument == 29);
    BOOST_TEST(asker->received[0].pointer == &payload);
}

BOOST_AUTO_TEST_CASE(destroying_the_host_tells_and_reports_the_objects_left)
{
    ZarnTest::LogCapture log;
    auto* host = new KT_ObjectHost(8);
    void* const hostAddress = host;
    Probe first("FirstProbe");
    Probe second("SecondProbe");
    first.setHost(host);
    second.setHost(host);
    delete host;
    for (Probe* probe : { &first, &second }) {
        BOOST_REQUIRE_EQUAL(probe->received.size(), 1u);
        BOOST_TEST(probe->received[0].sender == nullptr);
        BOOST_TEST(probe->received[0].code == 0);
        BOOST_TEST(probe->received[0].argument == 0);
        BOOST_TEST(probe->received[0].pointer == hostAddress);
        BOOST_TEST(probe->getHost() == nullptr);
    }
    const std::string text = log.text();
    const size_t a = text.find("Object still alive while shutting down: FirstProbe");
    const size_t b = text.find("Object still alive while shutting down: SecondProbe");
    BOOST_TEST(a != std::string::npos);
    BOOST_TEST(b != std::string::npos);
    BOOST_TEST(a < b);
}

BOOST_AUTO_TEST_CASE(name_and_defaults)
{
    KT_ObjectHost host(4);
    BOOST_TEST(std::string(host.getName()) == "ObjectHost");
    host.setName("AudioHost");
    BOOST_TEST(std::string(host.getName()) == "AudioHost");
    KT_Object object;
    BOOST_TEST(std::string(object.getName()) == "Object");
    BOOST_TEST(object.getFlags() == 0);
    BOOST_TEST(object.getHost() == nullptr);
}

BOOST_AUTO_TEST_CASE(class_flag_names)
{
    BOOST_TEST(std::string(KT_getClassFlagName(0x1)) == "AudioMan");
    BOOST_TEST(std::string(KT_getClassFlagName(0x8)) == "AudioMetaProcess");
    BOOST_TEST(std::string(KT_getClassFlagName(0x100)) == "ViewMan");
    BOOST_TEST(std::string(KT_getClassFlagName(0x8000)) == "ViewSceneObject");
    BOOST_TEST(KT_getClassFlagName(0x3) == nullptr);
    BOOST_TEST(KT_getClassFlagName(0x10000) == nullptr);
    BOOST_TEST(KT_getClassFlagName(0) == nullptr);
}

BOOST_AUTO_TEST_SUITE_END()
