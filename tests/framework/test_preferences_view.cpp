// The view preference storage: the per-product instances, records and their two lists,
// listeners, option copies, skin defaults and saving, also from two threads at once.
#include <boost/test/unit_test.hpp>

#include "KT_Files/KT_VirtualFile.h"
#include "KantilFrame/Objects/KT_Object.h"
#include "ObjectLibrary/KT_PreferencesView.h"
#include "tests/framework/PreferencesTestSupport.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

using namespace PrefsTest;

namespace {

/** Destroys the instances a test made, whatever happens in the test. */
struct Instances : CleanSupportFolder {
    ~Instances()
    {
        for (KT_PreferencesView* view : made)
            KT_PreferencesView::destroy(view);
    }
    KT_PreferencesView* get(const char* product)
    {
        KT_PreferencesView* view = KT_PreferencesView::getInstance(product);
        if (view != nullptr && std::find(made.begin(), made.end(), view) == made.end())
            made.push_back(view);
        return view;
    }
    std::vector<KT_PreferencesView*> made;
};

struct ListenerCall {
    std::string who;
    std::string key;
    std::string value;
};

class Listener : public KT_View_IPreferenceListener {
public:
    Listener(std::string name, std::vector<ListenerCall>& calls)
        : mName(std::move(name))
        , mCalls(calls)
    {
    }
    void onPreferenceChanged(const char* key, const char* value) override
    {
        mCalls.push_back({ mName, key, value });
        if (onCall)
            onCall();
    }
    std::function<void()> onCall;

private:
    std::string mName;
    std::vector<ListenerCall>& mCalls;
};

/** An output file in memory. */
class MemoryFile : public KT_VirtualFile {
public:
    bool canWrite() override { return true; }
    bool canRead() override { return false; }
    bool hasError() override { return false; }
    int64_t getSize() override { return int64_t(text.size()); }
    int getDateModified(int) override { return 0; }
    bool seek(int64_t, int) override { return false; }
    int64_t tell() override { return int64_t(text.size()); }
    int write(const void* data, int count) override
    {
        text.append(static_cast<const char*>(data), size_t(count));
        return count;
    }
    char* getContentBuffer() override { return text.data(); }

    std::string text;
};

/** Hands what the reader finds to a view storage, as the view manager does, asking for saves. */
class SavingViewStorage : public KT_IPreferencesStorage {
public:
    explicit SavingViewStorage(KT_PreferencesView* view)
        : mView(view)
    {
    }
    void setPreference(const char* section, const char* key, const char* value, int32_t id,
        int32_t kind, bool) override
    {
        mView->setPreferenceValue(section, key, value, id, kind, &zarn(), true, true);
    }
    const char* getPreference(const char* section, const char* key, int32_t id) override
    {
        return mView->getPreferenceValue(section, key, id);
    }
    void setAuthor(const char* text) override { KT_PreferencesView::setAuthor(text); }

private:
    KT_PreferencesView* mView;
};

} // namespace

BOOST_FIXTURE_TEST_SUITE(PreferencesView, Instances)

BOOST_AUTO_TEST_CASE(editors_of_one_product_share_one_instance)
{
    ZarnTest::LogCapture log;
    const int32_t before = KT_PreferencesView::getInstanceCount();
    KT_PreferencesView* a = get("ShareA");
    BOOST_REQUIRE(a != nullptr);
    BOOST_TEST(log.contains("new instance of KT_PreferencesView created for ShareA # "
        + std::to_string(before + 1) + ", "));
    BOOST_TEST(get("ShareA") == a);
    BOOST_TEST(log.contains("found existing KT_PreferencesView"));
    KT_PreferencesView* b = get("ShareB");
    BOOST_TEST((b != nullptr && b != a));
    BOOST_TEST(KT_PreferencesView::getInstanceCount() == before + 2);
    BOOST_TEST(std::string(a->getName()) == "Preferences");
    BOOST_TEST(std::string(a->getProductName()) == "ShareA");

    // Names compare as the instance keeps them: 31 characters.
    const std::string longName(40, 'L');
    KT_PreferencesView* l = get(longName.c_str());
    BOOST_TEST(get((std::string(31, 'L') + "xyz").c_str()) == l);
}

BOOST_AUTO_TEST_CASE(the_33rd_product_gets_no_instance)
{
    const int32_t before = KT_PreferencesView::getInstanceCount();
    int32_t made = 0;
    for (int32_t i = 0; i < KT_PreferencesView::kMaxInstances; ++i) {
        if (get(("Slot" + std::to_string(i)).c_str()) == nullptr)
            break;
        ++made;
    }
    BOOST_TEST(before + made == KT_PreferencesView::kMaxInstances);
    ZarnTest::LogCapture log;
    BOOST_TEST(KT_PreferencesView::getInstance("Overflow") == nullptr);
    BOOST_TEST(log.contains("ERROR more than 32 Overflow KT_PreferencesView instances!"));
    // An existing product is still found.
    BOOST_TEST(get("Slot0") != nullptr);
}

BOOST_AUTO_TEST_CASE(destroy_removes_the_instance_from_its_host_and_slot)
{
    KT_ObjectHost host(10);
    KT_PreferencesView* view = KT_PreferencesView::getInstance("Destroyed");
    BOOST_REQUIRE(view != nullptr);
    view->setHost(&host);
    view->setPreferenceValue("S", "K", "V", 0, 1, nullptr, false, false);
    BOOST_TEST(host.getNumEntries() == 1);
    const int32_t count = KT_PreferencesView::getInstanceCount();

    ZarnTest::LogCapture log;
    KT_PreferencesView::destroy(view);
    BOOST_TEST(host.getNumEntries() == 0);
    BOOST_TEST(KT_PreferencesView::getInstanceCount() == count - 1);
    BOOST_TEST(log.contains("KT_PreferencesView::destroy instance destroyed"));
    BOOST_TEST(log.contains("KT_PreferencesView::~KT_PreferencesView(), instanceCount after "
                            "destruction: "
        + std::to_string(count - 1)));
    BOOST_TEST(log.contains("KT_PreferencesView::~KT_PreferencesView(), all preference entries in "
                            "this instance deleted"));
    KT_PreferencesView* again = get("Destroyed");
    BOOST_REQUIRE(again != nullptr);
    BOOST_TEST(again->getPreferenceValue("S", "K", 0) == nullptr);
}

BOOST_AUTO_TEST_CASE(records_are_found_by_section_key_and_id_newest_first)
{
    KT_PreferencesView* view = get("Records");
    ZarnTest::LogCapture log;
    BOOST_TEST(view->getSetupPreferences("AllViews", "KeyControl", 0) == nullptr);
    BOOST_TEST(log.contains("KT_PreferencesView::getSetupPreferences: NO PREFS LOADED"));

    view->setPreferenceValue("AllViews", "KeyControl", "NO", 0, 1, nullptr, false, false);
    view->setPreferenceValue("Wire In", "WireWeight", "slim", 1, 1, nullptr, false, false);
    view->setPreferenceValue("AudioPrefs", "SmoothMidiCtrls", "LIGHT", 0, 3, nullptr, false, false);
    BOOST_TEST(view->countPreferences() == 3);
    BOOST_TEST(std::string(view->getPreferenceAt(0)->getKey()) == "SmoothMidiCtrls");
    BOOST_TEST(std::string(view->getPreferenceAt(2)->getKey()) == "KeyControl");
    BOOST_TEST(view->getPreferenceAt(3) == nullptr);
    BOOST_TEST(view->getPreferenceAt(-1) == nullptr);

    BOOST_TEST(std::string(view->getPreferenceValue("Wire In", "WireWeight", 1)) == "slim");
    BOOST_TEST(view->getPreferenceValue("Wire In", "WireWeight", 0) == nullptr);
    BOOST_TEST(view->getPreferenceValue("wire in", "WireWeight", 1) == nullptr);

    KT_PreferenceEntry* r = view->getSetupPreferences("AudioPrefs", "SmoothMidiCtrls", 0);
    BOOST_REQUIRE(r != nullptr);
    BOOST_TEST(r->getKind() == 3);
    BOOST_TEST(r->getUIKind() == -1);
    BOOST_TEST(r->getOptionCount() == 0);

    // Setting again changes the value, not the list.
    view->setPreferenceValue("AllViews", "KeyControl", "YES", 0, 1, nullptr, false, false);
    BOOST_TEST(view->countPreferences() == 3);
    BOOST_TEST(std::string(view->getPreferenceValue("AllViews", "KeyControl", 0)) == "YES");
}

BOOST_AUTO_TEST_CASE(texts_longer_than_a_field_keep_31_characters)
{
    KT_PreferencesView* view = get("LongTexts");
    const std::string section(40, 's');
    const std::string key(40, 'k');
    const std::string value(40, 'v');
    view->setPreferenceValue(
        section.c_str(), key.c_str(), value.c_str(), 0, 1, nullptr, false, false);
    view->setPreferenceValue(section.c_str(), key.c_str(), "again", 0, 1, nullptr, false, false);
    BOOST_TEST(view->countPreferences() == 1);
    const KT_PreferenceEntry* r = view->getPreferenceAt(0);
    BOOST_TEST(std::string(r->getSection()) == section.substr(0, 31));
    BOOST_TEST(std::string(r->getKey()) == key.substr(0, 31));
    BOOST_TEST(std::string(r->getValue()) == "again");
    view->setPreferenceValue("S", "K", value.c_str(), 0, 1, nullptr, false, false);
    BOOST_TEST(std::string(view->getPreferenceValue("S", "K", 0)) == value.substr(0, 31));
}

BOOST_AUTO_TEST_CASE(listeners_hear_of_changes_once_each_in_registration_order)
{
    KT_PreferencesView* view = get("Listeners");
    std::vector<ListenerCall> calls;
    Listener first("first", calls);
    Listener second("second", calls);

    // A new record tells nobody, even with notify on.
    view->setPreferenceValue("AllViews", "KeyControl", "NO", 0, 1, nullptr, false, true);
    KT_PreferenceEntry* r = view->getSetupPreferences("AllViews", "KeyControl", 0);
    BOOST_REQUIRE(r != nullptr);
    view->registerListenerToPreference(r, &first);
    view->registerListenerToPreference(r, &second);
    view->registerListenerToPreference(r, &first);
    BOOST_TEST(r->listeners.size() == 2u);

    view->setPreferenceValue("AllViews", "KeyControl", "YES", 0, 1, nullptr, false, true);
    BOOST_REQUIRE_EQUAL(calls.size(), 2u);
    BOOST_TEST(calls[0].who == "first");
    BOOST_TEST(calls[1].who == "second");
    BOOST_TEST(calls[0].key == "KeyControl");
    BOOST_TEST(calls[0].value == "YES");

    // Without notify nobody hears; an unregistered listener no longer hears.
    calls.clear();
    view->setPreferenceValue("AllViews", "KeyControl", "NO", 0, 1, nullptr, false, false);
    BOOST_TEST(calls.empty());
    view->unregisterListenerToPreference(r, &first);
    view->unregisterListenerToPreference(r, &first);
    view->setPreferenceValue("AllViews", "KeyControl", "YES", 0, 1, nullptr, false, true);
    BOOST_REQUIRE_EQUAL(calls.size(), 1u);
    BOOST_TEST(calls[0].who == "second");

    ZarnTest::LogCapture log;
    view->registerListenerToPreference(nullptr, &first);
    view->registerListenerToPreference(r, nullptr);
    view->unregisterListenerToPreference(nullptr, &first);
    BOOST_TEST(log.contains(
        "KT_PreferencesView::registerListenerToPreference: why are you passing NULLs?"));
    BOOST_TEST(log.contains(
        "KT_PreferencesView::unregisterListenerToPreference: why are you passing NULLs?"));
    BOOST_TEST(r->listeners.size() == 1u);
}

BOOST_AUTO_TEST_CASE(a_listener_may_unregister_itself_while_it_is_told)
{
    KT_PreferencesView* view = get("SelfRemoval");
    std::vector<ListenerCall> calls;
    Listener a("a", calls);
    Listener b("b", calls);
    Listener c("c", calls);
    view->setPreferenceValue("S", "K", "0", 0, 1, nullptr, false, false);
    KT_PreferenceEntry* r = view->getSetupPreferences("S", "K", 0);
    for (Listener* l : { &a, &b, &c })
        view->registerListenerToPreference(r, l);
    b.onCall = [&] { view->unregisterListenerToPreference(r, &b); };

    view->setPreferenceValue("S", "K", "1", 0, 1, nullptr, false, true);
    BOOST_REQUIRE_EQUAL(calls.size(), 3u);
    BOOST_TEST(calls[2].who == "c");
    calls.clear();
    view->setPreferenceValue("S", "K", "2", 0, 1, nullptr, false, true);
    BOOST_REQUIRE_EQUAL(calls.size(), 2u);
    BOOST_TEST(calls[0].who == "a");
    BOOST_TEST(calls[1].who == "c");
}

BOOST_AUTO_TEST_CASE(option_lists_are_copied_from_the_descriptor)
{
    KT_PreferencesView* view = get("Options");
    const PreferenceDescriptor* gamma = KT_findPreferenceDescriptor("AllViews", "Graphics Gamma");
    BOOST_REQUIRE(gamma != nullptr);
    view->setPreferenceValue("AllViews", "Graphics Gamma", "neutral", 0, 1, nullptr, false, false);
    KT_PreferenceEntry* r = view->getSetupPreferences(*gamma);
    BOOST_REQUIRE(r != nullptr);
    view->setPreferenceUIInf(r, gamma);
    BOOST_TEST(r->getUIKind() == 2);
    BOOST_TEST(r->getOptionCount() == 5);
    BOOST_TEST(std::string(r->getOption(4)) == "darker");
    // A copy, not the table.
    BOOST_TEST(
        static_cast<const void*>(r->getOption(0)) != static_cast<const void*>(gamma->getOption(0)));
    BOOST_TEST(r->getOption(5) == nullptr);

    // A second descriptor replaces the copy.
    const PreferenceDescriptor* a = KT_findPreferenceDescriptor("AudioPrefs", "Control A Default");
    view->setPreferenceUIInf(r, a);
    BOOST_TEST(r->getOptionCount() == kControllerOptionCount);
    BOOST_TEST(std::string(r->getOption(0)) == "none");

    ZarnTest::LogCapture log;
    view->setPreferenceUIInf(nullptr, gamma);
    view->setPreferenceUIInf(nullptr, nullptr);
    BOOST_TEST(log.contains("KT_PreferencesView::setPreferenceUIInf: can't set description "
                            "because preference is null: Graphics Gamma"));
    BOOST_TEST(log.contains("KT_PreferencesView::setPreferenceUIInf: can't set description "
                            "because preference is null\n"));
}

BOOST_AUTO_TEST_CASE(skin_defaults_are_kept_apart_and_written_as_default_lines)
{
    KT_PreferencesView* view = get("Zarn");
    MemoryFile empty;
    view->writeDefaults(empty);
    BOOST_TEST(empty.text.empty());

    view->setPreferenceValue("AllViews", "KeyControl", "NO", 0, 1, nullptr, false, false);
    view->setPreferenceValue("Knob", "Colour", "red", 3, 2, nullptr, false, false);
    view->setPreferenceValue("Pane", "Style", "flat", 0, 5, nullptr, false, false);
    BOOST_TEST(view->countPreferences() == 1);
    BOOST_TEST(std::string(view->getPreferenceValue("Knob", "Colour", 3)) == "red");
    BOOST_TEST(view->getSetupPreferences("Pane", "Style", 0)->getKind() == 5);

    MemoryFile out;
    ZarnTest::LogCapture log;
    view->writeDefaults(out);
    BOOST_TEST(out.text
        == "\n\n/********************************************************"
           "\n*                                                       *"
           "\n*\t\t\t\t\t   Default/Pref Properties           *"
           "\n*                                                       *"
           "\n********************************************************/"
           "\n\nDEFAULT type='Knob' property='Colour' id='3' value='red'"
           "\n\nDEFAULT type='Pane' property='Style' id='0' value='flat'");
    BOOST_TEST(log.contains("2 preferences written"));

    // The preferences file holds the first list only.
    KT_PreferencesView::setAuthor("Someone");
    BOOST_TEST(view->savePreferences(zarn(), "Someone"));
    BOOST_TEST(readFile(kPrefsName)
        == "V_PROPERTY name='Author' id='0' value='Someone'\n"
           "V_PROPERTY name='Preference' id='0' value='AllViews:KeyControl:NO'\n");
}

BOOST_AUTO_TEST_CASE(a_requested_save_writes_the_file_with_the_author_text)
{
    KT_PreferencesView::setAuthor("left over");
    KT_PreferencesView* view = get("Zarn");
    // A new instance clears the author text.
    BOOST_TEST(KT_PreferencesView::getAuthor().empty());
    KT_PreferencesView::setAuthor("Skin Maker");

    view->setPreferenceValue("AllViews", "KeyControl", "NO", 0, 1, &zarn(), true, false);
    BOOST_TEST(readFile(kPrefsName)
        == "V_PROPERTY name='Author' id='0' value='Skin Maker'\n"
           "V_PROPERTY name='Preference' id='0' value='AllViews:KeyControl:NO'\n");
    view->setPreferenceValue("AllViews", "KeyControl", "YES", 0, 1, &zarn(), true, false);
    BOOST_TEST(readFile(kPrefsName).find("KeyControl:YES") != std::string::npos);
    // No save without the request, and none without the names of the file.
    view->setPreferenceValue("AllViews", "KeyControl", "NO", 0, 1, &zarn(), false, false);
    view->setPreferenceValue("AllViews", "KeyControl", "NO", 0, 1, nullptr, true, false);
    BOOST_TEST(readFile(kPrefsName).find("KeyControl:YES") != std::string::npos);
}

BOOST_AUTO_TEST_CASE(a_save_requested_while_the_file_loads_is_not_written)
{
    const std::string file
        = "V_PROPERTY name='Author' id='0' value='Old Author'\n"
          "V_PROPERTY name='Preference' id='0' value='AllViews:KeyControl:YES'\n"
          "V_PROPERTY name='Preference' id='0' value='AudioPrefs:SmoothMidiCtrls:OFF'\n";
    writeFile(kPrefsName, file);
    KT_PreferencesView* view = get("Zarn");
    view->setPreferenceValue("AllViews", "KeyControl", "NO", 0, 1, nullptr, false, false);
    std::vector<ListenerCall> calls;
    Listener listener("l", calls);
    view->registerListenerToPreference(
        view->getSetupPreferences("AllViews", "KeyControl", 0), &listener);
    // The listener asks for a save of another preference while the load runs.
    listener.onCall = [&] {
        BOOST_TEST(KT_Preferences::isLoading());
        view->setPreferenceValue("AllViews", "Other", "x", 0, 1, &zarn(), true, false);
    };

    SavingViewStorage storage(view);
    BOOST_TEST(KT_Preferences::loadPreferences(zarn(), storage));
    BOOST_TEST(readFile(kPrefsName) == file);
    BOOST_TEST(calls.size() == 1u);
    BOOST_TEST(std::string(view->getPreferenceValue("AllViews", "KeyControl", 0)) == "YES");
    BOOST_TEST(view->getSetupPreferences("AudioPrefs", "SmoothMidiCtrls", 0)->getKind() == 3);
    BOOST_TEST(KT_PreferencesView::getAuthor() == "Old Author");

    // After the load, a save is written again.
    view->setPreferenceValue("AllViews", "KeyControl", "NO", 0, 1, &zarn(), true, false);
    BOOST_TEST(readFile(kPrefsName).find("KeyControl:NO") != std::string::npos);
}

BOOST_AUTO_TEST_CASE(a_list_takes_a_bounded_number_of_records)
{
    KT_PreferencesView* view = get("Bounded");
    for (int32_t i = 0; i < KT_PreferencesView::kMaxRecords; ++i)
        view->setPreferenceValue("S", std::to_string(i).c_str(), "v", 0, 1, nullptr, false, false);
    ZarnTest::LogCapture log;
    view->setPreferenceValue("S", "one more", "v", 0, 1, nullptr, false, false);
    BOOST_TEST(view->countPreferences() == KT_PreferencesView::kMaxRecords);
    BOOST_TEST(log.contains("too many preferences, S:one more not stored"));
    BOOST_TEST(view->getPreferenceValue("S", "one more", 0) == nullptr);
    // Existing records still change.
    view->setPreferenceValue("S", "0", "w", 0, 1, nullptr, false, false);
    BOOST_TEST(std::string(view->getPreferenceValue("S", "0", 0)) == "w");
}

BOOST_AUTO_TEST_CASE(instances_started_on_several_threads_at_once)
{
    constexpr int kThreads = 8;
    const char* const products[] = { "ThreadA", "ThreadB", "ThreadC", "ThreadD" };
    const int32_t before = KT_PreferencesView::getInstanceCount();
    std::latch start(kThreads);
    std::vector<std::vector<KT_PreferencesView*>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int round = 0; round < 50; ++round)
                for (int p = 0; p < 4; ++p) {
                    seen[size_t(t)].push_back(
                        KT_PreferencesView::getInstance(products[(p + t) % 4]));
                    KT_PreferencesView::setAuthor(products[p]);
                    (void)KT_PreferencesView::getAuthor();
                }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    BOOST_TEST(KT_PreferencesView::getInstanceCount() == before + 4);
    for (int p = 0; p < 4; ++p)
        made.push_back(KT_PreferencesView::getInstance(products[p]));
    for (int t = 0; t < kThreads; ++t)
        for (size_t i = 0; i < seen[size_t(t)].size(); ++i) {
            const int p = (int(i % 4) + t) % 4;
            BOOST_TEST(seen[size_t(t)][i] == made[size_t(p)]);
        }
}

BOOST_AUTO_TEST_CASE(saves_and_loads_on_two_threads_never_see_a_partial_file)
{
    KT_PreferencesView* view = get("Zarn");
    for (int i = 0; i < 20; ++i)
        view->setPreferenceValue(
            "AllViews", ("Key" + std::to_string(i)).c_str(), "v", 0, 1, nullptr, false, false);
    BOOST_REQUIRE(view->savePreferences(zarn(), "a"));

    std::atomic<int> badLoads { 0 };
    std::latch start(2);
    std::thread saver([&] {
        start.arrive_and_wait();
        for (int i = 0; i < 100; ++i)
            view->savePreferences(zarn(), "a");
    });
    std::thread loader([&] {
        start.arrive_and_wait();
        for (int i = 0; i < 100; ++i) {
            RecordingStorage storage;
            if (!KT_Preferences::loadPreferences(zarn(), storage) || storage.stored.size() != 20u)
                ++badLoads;
        }
    });
    saver.join();
    loader.join();
    BOOST_TEST(badLoads.load() == 0);
    for (const std::string& name : supportEntries())
        BOOST_TEST(!KT_isReplacementTemporaryName(name), name);
}

BOOST_AUTO_TEST_SUITE_END()
