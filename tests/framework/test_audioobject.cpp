#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "KantilFrame/Objects/KT_InterComSource.h"
#include "tests/framework/FrameworkTestModules.h"
#include "tests/support/TestLog.h"

#include <atomic>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using ZarnTest::TestAudioMan;
using ZarnTest::TestModule;

namespace {

bool isShortNameAssertion(const char* message)
{
    const std::string m(message);
    return m.rfind("Assert failed at KantilFrame/KT_AudioObject line ", 0) == 0
        && m.find("\"shortname[i] != ' '\"") != std::string::npos;
}

std::string modSourceName(const KT_ModSourceName& record)
{
    return std::string(record.name, strnlen(record.name, sizeof(record.name)));
}

} // namespace

// ---- names ----------------------------------------------------------------------------------

BOOST_AUTO_TEST_SUITE(AudioObjectNames)

const char* const kFullNames[] = { "VCF1: VCF1", "Oscilloscope", "PCore: Core", "Chrs1: Chorus1",
    "LongName1: x", "VC F: x", "A:B", "A:  two" };
const char* const kShortNames[]
    = { "VCF1", "Oscillo", "PCore", "Chrs1", "LongNam", "VC F", "A", "A" };
const char* const kDisplayNames[]
    = { "VCF1", "Oscilloscope", "Core", "Chorus1", "x", "x", "B", " two" };

BOOST_DATA_TEST_CASE(short_and_display_names,
    boost::unit_test::data::make(kFullNames) ^ boost::unit_test::data::make(kShortNames)
        ^ boost::unit_test::data::make(kDisplayNames),
    fullName, shortName, displayName)
{
    TestModule module(nullptr, fullName);
    BOOST_TEST(std::string(module.getName()) == fullName);
    BOOST_TEST(std::string(module.getShortName()) == shortName);
    BOOST_TEST(std::string(module.getDisplayName()) == displayName);
}

BOOST_AUTO_TEST_CASE(null_name_is_untitled)
{
    TestModule module(nullptr, nullptr);
    BOOST_TEST(std::string(module.getName()) == "untitled");
    BOOST_TEST(std::string(module.getShortName()) == "untitle");
    BOOST_TEST(std::string(module.getDisplayName()) == "untitled");
}

const char* const kBlankShortNames[] = { "VCF : VCF1", "Abcdef ghi", "Osc : x", " : x" };

BOOST_DATA_TEST_CASE(short_name_may_not_end_in_a_blank, kBlankShortNames, fullName)
{
    BOOST_CHECK_EXCEPTION(TestModule(nullptr, fullName), const char*, isShortNameAssertion);
}

BOOST_AUTO_TEST_CASE(long_names_are_cut_to_the_field)
{
    const std::string longName = "Abc: " + std::string(40, 'y');
    TestModule module(nullptr, longName.c_str());
    BOOST_TEST(std::string(module.getName()) == longName.substr(0, 31));
}

BOOST_AUTO_TEST_CASE(construction_defaults_and_configure)
{
    TestAudioMan audioMan;
    TestModule module(&audioMan, "VCF1: VCF1");
    BOOST_TEST(module.mFlags == KT_TYPE_AudioObject);
    BOOST_TEST(module.getHost() == nullptr);
    BOOST_TEST(module.getAudioMan() == &audioMan);
    BOOST_TEST(module.mVoiceCount == 1);
    BOOST_TEST(module.mChildVoices == 1);
    BOOST_TEST(module.getNumChannels() == 1);
    BOOST_TEST(module.mChannelInstances == 1);
    BOOST_TEST(module.getInheritedTag() == -1);
    BOOST_TEST(module.mCircuitIndex == -1);
    BOOST_TEST(module.getID() == 0);
    BOOST_TEST(module.mMidiChainNext == nullptr);
    module.configure(0x40010, 3, 2, 1, 4);
    BOOST_TEST(module.mFlags == (0x40010 | KT_TYPE_AudioObject));
    BOOST_TEST(module.getNumParameters(false) == 3);
    BOOST_TEST(module.getNumChannels() == 2);
    BOOST_TEST(module.getNumModSources() == 1);
    BOOST_TEST(module.mNumModBuffers == 4);
    module.setAlwaysActive(true);
    BOOST_TEST((module.mFlags & KT_FLAG_AlwaysActive) != 0);
    module.setAlwaysActive(false);
    BOOST_TEST((module.mFlags & KT_FLAG_AlwaysActive) == 0);
}

const char* const kShortNameProbes[] = { "VCF", "VCF12", "VCF2", "VCF1", "", "VCX", "V", "X" };
const bool kShortNameMatches[] = { true, false, true, true, true, false, true, false };

BOOST_DATA_TEST_CASE(has_short_name,
    boost::unit_test::data::make(kShortNameProbes)
        ^ boost::unit_test::data::make(kShortNameMatches),
    text, matches)
{
    TestModule module(nullptr, "VCF1: VCF1");
    BOOST_TEST(module.hasShortName(text) == matches);
}

BOOST_AUTO_TEST_CASE(look_ups_by_id_and_full_name)
{
    auto* root = new TestModule(nullptr, "main: Main Output");
    auto* a = new TestModule(nullptr, "A: A");
    auto* a1 = new TestModule(nullptr, "A1: A1");
    auto* b = new TestModule(nullptr, "B: B");
    root->addChild(a);
    root->addChild(b);
    a->addChild(a1);
    a->mModuleID = 1;
    a1->mModuleID = 2;
    b->mModuleID = 3;
    BOOST_TEST(root->findByID(2) == a1);
    BOOST_TEST(root->findByID(3) == b);
    BOOST_TEST(root->findByID(9) == nullptr);
    BOOST_TEST(root->findByFullName("A1: A1") == a1);
    BOOST_TEST(root->findByFullName("A1") == nullptr);
    BOOST_TEST(b->findByFullName("A: A") == nullptr); // earlier siblings are not searched
    delete root;
}

BOOST_AUTO_TEST_SUITE_END()

// ---- modulation sources ---------------------------------------------------------------------

BOOST_AUTO_TEST_SUITE(AudioObjectModSources)

BOOST_AUTO_TEST_CASE(one_source_is_named_by_the_display_name)
{
    TestModule lfo(nullptr, "LFO1: LFO1");
    lfo.configure(KT_TYPE_AudioMixer, 0, 1, 1, 1);
    KT_ModSourceName record;
    std::memset(&record, 0x55, sizeof(record));
    lfo.getModSourceName(0, &record);
    BOOST_TEST(modSourceName(record) == "LFO1");
    BOOST_TEST(record.name[sizeof(record.name) - 1] == '\0');
    BOOST_TEST(record.flags == 0xa0000);
    BOOST_TEST(record.width == 1);
}

BOOST_AUTO_TEST_CASE(several_sources_are_numbered_from_zero)
{
    TestModule lfo(nullptr, "LFO1: LFO1");
    lfo.configure(KT_TYPE_AudioMixer, 0, 1, 3, 3);
    int32_t counter = 1; // source 0 means none
    lfo.receiveMessage(nullptr, 9, 0, &counter);
    BOOST_TEST(lfo.getFirstModSource() == 1);
    BOOST_TEST(counter == 4);
    KT_ModSourceName records[5] {};
    lfo.receiveMessage(nullptr, 11, 0, records);
    BOOST_TEST(records[0].name[0] == '\0');
    BOOST_TEST(modSourceName(records[1]) == "LFO1 0");
    BOOST_TEST(modSourceName(records[2]) == "LFO1 1");
    BOOST_TEST(modSourceName(records[3]) == "LFO1 2");
    BOOST_TEST(records[4].name[0] == '\0');
    BOOST_TEST(records[3].flags == 0xa0000);
}

BOOST_AUTO_TEST_CASE(long_source_names_stay_inside_the_record)
{
    TestModule module(nullptr, "X: ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    module.configure(0, 0, 1, 2, 2);
    KT_ModSourceName record;
    module.getModSourceName(1, &record);
    BOOST_TEST(modSourceName(record) == "ABCDEFGHIJKLMNOPQRSTUVW");
}

BOOST_AUTO_TEST_SUITE_END()

// ---- parameters -----------------------------------------------------------------------------

BOOST_AUTO_TEST_SUITE(AudioObjectParameters)

BOOST_AUTO_TEST_CASE(parameter_values_by_storage_type)
{
    TestModule module(nullptr, "M: M");
    module.addParameter(ParameterInfo("Mode", "Mode", KT_PARAM_DISCRETE, 0.f, 5.f, 0.f, ""), 3.f);
    module.addParameter(
        ParameterInfo("Cut", "Cutoff", KT_PARAM_CONTINUOUS, 0.f, 1.f, 0.f, ""), 0.25f);
    module.addParameter(
        ParameterInfo("Tgt", "Target", KT_PARAM_TARGET, -1.f, 99.f, -1.f, ""), -1.f);
    module.addParameter(
        ParameterInfo("Txt", "Text", KT_PARAM_COMPLEX_TEXT, 0.f, 64.f, 0.f, ""), 0.f);
    BOOST_TEST(module.getParameterValue(0) == 3.f);
    BOOST_TEST(module.getParameterValue(1) == 0.25f);
    BOOST_TEST(module.getParameterValue(2) == -1.f);
    BOOST_TEST(module.getParameterValue(3) == 0.f);
    BOOST_TEST(module.getParameterValue(4) == 0.f); // no storage
}

/** root(2) -> A(1) -> A1(2); A's sibling B(1): flattened R0 R1 A0 A1a A1b B0. */
struct ParameterTree {
    TestModule* root = new TestModule(nullptr, "R: R");
    TestModule* a = new TestModule(nullptr, "A: A");
    TestModule* a1 = new TestModule(nullptr, "A1: A1");
    TestModule* b = new TestModule(nullptr, "B: B");
    ParameterTree()
    {
        auto add = [](TestModule* m, const char* name) {
            m->addParameter(ParameterInfo(name, name, KT_PARAM_CONTINUOUS, 0.f, 1.f, 0.f, ""), 0.f);
        };
        add(root, "R0");
        add(root, "R1");
        add(a, "A0");
        add(a1, "A1a");
        add(a1, "A1b");
        add(b, "B0");
        root->addChild(a);
        root->addChild(b);
        a->addChild(a1);
        root->mModuleID = 0;
        a->mModuleID = 1;
        a1->mModuleID = 2;
        b->mModuleID = 3;
    }
    ~ParameterTree() { delete root; }
};

BOOST_AUTO_TEST_CASE(flattened_parameter_order)
{
    ParameterTree t;
    BOOST_TEST(t.root->getNumParameters(true) == 6);
    BOOST_TEST(t.root->getNumParameters(false) == 2);
    BOOST_TEST(t.a->getNumParameters(true) == 4); // A's subtree and its later sibling B
    const char* const expected[] = { "R0", "R1", "A0", "A1a", "A1b", "B0" };
    for (int i = 0; i < 6; ++i) {
        const ParameterInfo* info = t.root->getParameterInfoRecursive(i);
        BOOST_REQUIRE(info != nullptr);
        BOOST_TEST(std::string(info->shortName) == expected[i]);
    }
    BOOST_TEST(t.root->getParameterInfoRecursive(6) == nullptr);
    BOOST_TEST(t.root->getParameterInfoRecursive(-1) == nullptr);
    BOOST_TEST(t.root->getParameterPointerRecursive(4) == &t.a1->floats[1]);
    BOOST_TEST(t.root->getParameterPointerRecursive(-2) == nullptr);

    ParameterInfo copy;
    t.root->copyParameterInfo(4, &copy);
    BOOST_TEST(std::string(copy.shortName) == "A1b");
    BOOST_TEST(copy.moduleID == 2);
    BOOST_TEST(copy.moduleParamIndex == 1);
    // The owner's own table keeps its -1 and 0.
    BOOST_TEST(t.a1->infos[1].moduleID == -1);
}

BOOST_AUTO_TEST_CASE(copy_sets_the_owner_even_without_a_record)
{
    ParameterTree t;
    t.b->returnNoInfo = true;
    ParameterInfo copy("Old", "Old", KT_PARAM_CONTINUOUS, 0.f, 1.f, 0.f, "");
    t.root->copyParameterInfo(5, &copy);
    BOOST_TEST(std::string(copy.shortName) == "Old");
    BOOST_TEST(copy.moduleID == 3);
    BOOST_TEST(copy.moduleParamIndex == 0);
}

BOOST_AUTO_TEST_CASE(missing_record_for_a_declared_parameter_fails)
{
    ParameterTree t;
    t.a1->returnNoInfo = true;
    ZarnTest::LogCapture log;
    BOOST_CHECK_EXCEPTION(t.root->getParameterInfoRecursive(3), const char*, [](const char* m) {
        return std::string(m).find(
                   "\"Object does not return ParameterInfo for declared numer of parameters\"")
            != std::string::npos;
    });
    BOOST_TEST(log.contains("getParameterInfo ( 0 ) is NULL in A1: A1"));
}

BOOST_AUTO_TEST_CASE(write_and_read_through_the_parameter_provider)
{
    TestAudioMan audioMan;
    TestModule module(&audioMan, "M: M");
    for (int i = 0; i < 4; ++i)
        audioMan.addRecord(
            7, i, ParameterInfo("P", "P", KT_PARAM_CONTINUOUS, 0.f, 10.f, 0.f, ""), float(i));
    module.setParameterOffset(1);
    BOOST_TEST(module.getParameterOffset() == 1);
    BOOST_TEST(module.readParameter(2) == 3.f);
    module.writeParameter(2, 8.5f, false);
    BOOST_TEST(audioMan.values[3] == 8.5f);
    BOOST_TEST(audioMan.hostCalls.empty());
    module.writeParameter(0, 4.f, true);
    BOOST_TEST(audioMan.values[1] == 4.f);
    BOOST_REQUIRE_EQUAL(audioMan.hostCalls.size(), 1u);
    BOOST_TEST(audioMan.hostCalls[0].first == 1);
    BOOST_TEST(audioMan.hostCalls[0].second == 1);
}

/** The count as the tree holds it now: every module's own, walked without the kept counts. */
int32_t walkedParameterCount(KT_Tree* node)
{
    int32_t count = 0;
    for (; node != nullptr; node = node->getNextSibling()) {
        if (auto* module = dynamic_cast<KT_AudioObject*>(node))
            count += module->getNumParameters(false);
        count += walkedParameterCount(node->getFirstChild());
    }
    return count;
}

void addCountedParameter(TestModule* m, const char* name)
{
    m->addParameter(ParameterInfo(name, name, KT_PARAM_CONTINUOUS, 0.f, 1.f, 0.f, ""), 0.f);
}

struct TreeChange {
    const char* name;
    void (*apply)(ParameterTree&);
};

std::ostream& operator<<(std::ostream& os, const TreeChange& c)
{
    return os << c.name;
}

const TreeChange kTreeChanges[] = {
    { "a parameter more", [](ParameterTree& t) { addCountedParameter(t.a1, "A1c"); } },
    { "a child with parameters",
        [](ParameterTree& t) {
            auto* c = new TestModule(nullptr, "C: C");
            addCountedParameter(c, "C0");
            addCountedParameter(c, "C1");
            t.b->addChild(c);
        } },
    { "a sibling appended",
        [](ParameterTree& t) {
            auto* d = new TestModule(nullptr, "D: D");
            addCountedParameter(d, "D0");
            t.a1->appendSibling(d);
        } },
    { "a subtree unlinked and deleted",
        [](ParameterTree& t) {
            t.a->unlink();
            delete t.a;
            t.a = nullptr;
            t.a1 = nullptr;
        } },
    { "a module moved in front", [](ParameterTree& t) { t.b->moveToFirst(); } },
};

// The recursive count is kept between calls; every change of the tree (or of a module's own
// count) must be seen by the next call, at every node.
BOOST_DATA_TEST_CASE(
    kept_counts_follow_each_change_of_the_tree, boost::unit_test::data::make(kTreeChanges), change)
{
    ParameterTree t;
    BOOST_TEST(t.root->getNumParameters(true) == 6);
    BOOST_TEST(t.b->getNumParameters(true) == 1);
    change.apply(t);
    for (TestModule* m : { t.root, t.a, t.a1, t.b }) {
        if (m == nullptr)
            continue;
        BOOST_TEST_CONTEXT(m->getName())
        {
            const int32_t walked = m->getNumParameters(false)
                + walkedParameterCount(m->getFirstChild())
                + walkedParameterCount(m->getNextSibling());
            BOOST_TEST(m->getNumParameters(true) == walked);
            BOOST_TEST(m->getNumParameters(true) == walked); // and again, from the kept count
        }
    }
    const int32_t total = t.root->getNumParameters(true);
    for (int32_t i = 0; i < total; ++i)
        BOOST_TEST(t.root->getParameterInfoRecursive(i) != nullptr);
    BOOST_TEST(t.root->getParameterInfoRecursive(total) == nullptr);
}

// Hosts make instances on several threads at once: one thread changing its tree must never leave
// another thread with a stale count of its own tree, nor a shared tree with two answers.
BOOST_AUTO_TEST_CASE(counts_made_on_two_threads_at_once_agree_with_the_tree)
{
    ParameterTree shared;
    constexpr int kRounds = 300;
    std::atomic<int> wrong { 0 };
    auto work = [&](int seed) {
        ParameterTree own;
        for (int r = 0; r < kRounds; ++r) {
            auto* extra = new TestModule(nullptr, "X: X");
            for (int k = 0; k <= (r + seed) % 3; ++k)
                addCountedParameter(extra, "X0");
            own.b->addChild(extra);
            if (own.root->getNumParameters(true) != walkedParameterCount(own.root))
                ++wrong;
            if (shared.root->getNumParameters(true) != 6 || shared.a->getNumParameters(true) != 4)
                ++wrong;
        }
    };
    std::thread first(work, 0);
    std::thread second(work, 1);
    first.join();
    second.join();
    BOOST_TEST(wrong.load() == 0);
}

BOOST_AUTO_TEST_SUITE_END()

// ---- messages -------------------------------------------------------------------------------

BOOST_AUTO_TEST_SUITE(AudioObjectMessages)

/** An audio manager with a circuit root and three modules, registered as engage does it. */
struct EngagedTree {
    TestAudioMan audioMan;
    TestModule* root = new TestModule(&audioMan, "main: Main Output");
    TestModule* lfo = new TestModule(&audioMan, "LFO1: LFO1");
    TestModule* env = new TestModule(&audioMan, "ENV1: Envelope1");
    TestModule* plain = new TestModule(&audioMan, "VCF1: VCF1");
    EngagedTree()
    {
        root->configure(KT_TYPE_AudioCircuit, 0, 2, 0, 0);
        lfo->configure(KT_TYPE_AudioMixer, 0, 1, 2, 2);
        env->configure(KT_TYPE_AudioMixer, 0, 1, 1, 1);
        root->setInheritedTag(4, false, false);
        root->addChild(lfo);
        root->addChild(env);
        root->addChild(plain);
        root->setHost(audioMan.getHost());
    }
    ~EngagedTree() { delete root; }
};

BOOST_AUTO_TEST_CASE(numbering_and_tables)
{
    EngagedTree t;
    BOOST_TEST(t.audioMan.getHost()->getNumEntries() == 5);

    int32_t counter = 0;
    t.audioMan.sendMessage(0, 12, 0, &counter);
    BOOST_TEST(counter == 4);
    BOOST_TEST(t.root->getID() == 0);
    BOOST_TEST(t.lfo->getID() == 1);
    BOOST_TEST(t.env->getID() == 2);
    BOOST_TEST(t.plain->getID() == 3);

    KT_AudioObject* objects[4] {};
    t.audioMan.sendMessage(2, 13, 0, objects);
    BOOST_TEST(objects[0] == t.root);
    BOOST_TEST(objects[1] == t.lfo);
    BOOST_TEST(objects[2] == t.env);
    BOOST_TEST(objects[3] == t.plain);

    int32_t sources = 1;
    t.audioMan.sendMessage(0, 9, 0, &sources);
    BOOST_TEST(sources == 4);
    BOOST_TEST(t.lfo->getFirstModSource() == 1);
    BOOST_TEST(t.env->getFirstModSource() == 3);
    BOOST_TEST(t.plain->getFirstModSource() == 0);

    int32_t buffers = 1;
    t.audioMan.sendMessage(0, 10, 0, &buffers);
    BOOST_TEST(buffers == 4);
    BOOST_TEST(t.lfo->mFirstModBuffer == 1);
    BOOST_TEST(t.env->mFirstModBuffer == 3);

    int32_t circuits = 0;
    t.audioMan.sendMessage(0, 23, 0, &circuits);
    BOOST_TEST(circuits == 1);
    BOOST_TEST(t.root->mCircuitIndex == 0);
    BOOST_TEST(t.lfo->mCircuitIndex == -1);
    int32_t circuitTable[2] = { -5, -5 };
    t.root->mModuleID = 3; // a circuit that is not module 0
    t.audioMan.sendMessage(0, 24, 0, circuitTable);
    BOOST_TEST(circuitTable[0] == 3);
    BOOST_TEST(circuitTable[1] == -5);
}

BOOST_AUTO_TEST_CASE(object_info_rows_and_source_names)
{
    EngagedTree t;
    int32_t counter = 0;
    t.audioMan.sendMessage(0, 12, 0, &counter);
    int32_t sources = 1;
    t.audioMan.sendMessage(0, 9, 0, &sources);

    KT_ObjectInfoRow rows[4];
    std::memset(rows, 0x5A, sizeof(rows));
    t.audioMan.sendMessage(2, 8, 0, rows);
    const KT_ObjectInfoRow& env = rows[2];
    BOOST_TEST(std::string(env.shortName) == "ENV1");
    BOOST_TEST(std::string(env.displayName) == "Envelope1");
    BOOST_TEST(env.moduleID == 2);
    BOOST_TEST(env.inheritedTag == 4); // handed down by addChild
    BOOST_TEST(env.alternativeNames == 0);
    BOOST_TEST(std::string(rows[0].displayName) == "Main Output");
    BOOST_TEST(rows[0].inheritedTag == 4);

    KT_ModSourceName names[4] {};
    t.audioMan.sendMessage(2, 11, 0, names);
    BOOST_TEST(modSourceName(names[1]) == "LFO1 0");
    BOOST_TEST(modSourceName(names[2]) == "LFO1 1");
    BOOST_TEST(modSourceName(names[3]) == "Envelope1");
}

BOOST_AUTO_TEST_CASE(diagnostics_go_to_standard_output)
{
    TestModule module(nullptr, "VCF1: VCF1");
    const std::string dashes(68, '-');
    const std::string printed
        = ZarnTest::captureStdout([&] { module.receiveMessage(nullptr, 28, 0, nullptr); });
    BOOST_TEST(printed == dashes + "\nDataDiagnostics Object VCF1: VCF1:\n" + dashes + "\n\n");
}

class InterComSender : public KT_Object, public KT_InterComSource {
public:
    const char* getCurrentSubject() const override { return "lock Parameter"; }
    const char* getCurrentBody() const override { return "12"; }
};

BOOST_AUTO_TEST_CASE(intercom_delivery_needs_a_sender_that_names_the_message)
{
    KT_ObjectHost host(8);
    TestModule module(nullptr, "PCore: Core");
    module.setHost(&host);
    InterComSender interCom;
    interCom.setHost(&host);
    interCom.sendMessage(2, 6, 0, nullptr);
    BOOST_REQUIRE_EQUAL(module.interCom.size(), 1u);
    BOOST_TEST(module.interCom[0].first == "lock Parameter");
    BOOST_TEST(module.interCom[0].second == "12");

    KT_Object stranger(&host);
    stranger.sendMessage(2, 6, 0, nullptr);
    BOOST_TEST(module.interCom.size() == 1u);
    module.setHost(nullptr);
    interCom.setHost(nullptr);
}

BOOST_AUTO_TEST_CASE(other_codes_reach_the_object_handling)
{
    KT_ObjectHost host(8);
    TestModule module(nullptr, "M: M");
    module.setHost(&host);
    int payload = 0;
    module.receiveMessage(nullptr, 0, 0, &payload);
    BOOST_TEST(module.getHost() == nullptr); // code 0: the host is forgotten
    host.remove(&module);
}

BOOST_AUTO_TEST_SUITE_END()

// ---- chains, tags and tree-wide operations ---------------------------------------------------

BOOST_AUTO_TEST_SUITE(AudioObjectChains)

BOOST_AUTO_TEST_CASE(chains_follow_tree_order)
{
    std::vector<std::string> log;
    auto* root = new TestModule(nullptr, "R: R");
    auto* a = new TestModule(nullptr, "A: A");
    auto* b = new TestModule(nullptr, "B: B");
    auto* b1 = new TestModule(nullptr, "B1: B1");
    auto* c = new TestModule(nullptr, "C: C");
    for (TestModule* m : { root, a, b, b1, c })
        m->log = &log;
    root->configure(KT_FLAG_MidiChain, 0, 1, 0, 0);
    a->configure(KT_FLAG_MidiChain | KT_FLAG_TriggerChain, 0, 1, 0, 0);
    b1->configure(KT_FLAG_MidiChain, 0, 1, 0, 0);
    c->configure(KT_FLAG_TriggerChain, 0, 1, 0, 0);
    root->addChild(a);
    root->addChild(b);
    root->addChild(c);
    b->addChild(b1);

    struct ChainHead : KT_MidiEventChain {
    } head; // stands for the audio manager's own link
    KT_MidiEventChain** midiLink = &head.mMidiChainNext;
    root->collectMidiChain(midiLink);
    BOOST_TEST(head.mMidiChainNext == static_cast<KT_MidiEventChain*>(root));
    BOOST_TEST(root->mMidiChainNext == static_cast<KT_MidiEventChain*>(a));
    BOOST_TEST(a->mMidiChainNext == static_cast<KT_MidiEventChain*>(b1));
    BOOST_TEST(b1->mMidiChainNext == nullptr);
    BOOST_TEST(midiLink == &b1->mMidiChainNext);

    head.processMidiEvent(0, 1, 60.f, 100.f, 3);
    BOOST_TEST(log == (std::vector<std::string> { "midi R: R 0", "midi A: A 0", "midi B1: B1 0" }),
        boost::test_tools::per_element());

    KT_AudioObject* triggerHead = nullptr;
    KT_AudioObject** triggerLink = &triggerHead;
    root->collectTriggerChain(triggerLink);
    BOOST_TEST(triggerHead == a);
    BOOST_TEST(a->mTriggerChainNext == c);
    BOOST_TEST(c->mTriggerChainNext == nullptr);

    log.clear();
    a->eventResult = 5;
    c->eventResult = 9;
    int32_t voice = 2;
    int32_t kind = 1;
    float velocity = 0.5f;
    float pitch = 60.f;
    BOOST_TEST(triggerHead->runTriggerChain(voice, kind, velocity, pitch, nullptr) == 9);
    BOOST_TEST(log == (std::vector<std::string> { "voiceEvent A: A", "voiceEvent C: C" }),
        boost::test_tools::per_element());
    delete root;
}

BOOST_AUTO_TEST_CASE(tags_revisions_and_visits)
{
    std::vector<std::string> log;
    auto* root = new TestModule(nullptr, "R: R");
    auto* a = new TestModule(nullptr, "A: A");
    auto* a1 = new TestModule(nullptr, "A1: A1");
    auto* b = new TestModule(nullptr, "B: B");
    for (TestModule* m : { root, a, a1, b })
        m->log = &log;
    a->addChild(a1); // A has no tag yet: A1 gets -1
    root->setInheritedTag(1, false, false);
    root->addChild(a); // A and its subtree inherit 1
    BOOST_TEST(a->getInheritedTag() == 1);
    BOOST_TEST(a1->getInheritedTag() == 1);
    root->addChild(b);
    BOOST_TEST(b->getInheritedTag() == 1);

    a->setInheritedTag(7, false, true); // A and its later siblings, not their children
    BOOST_TEST(a->getInheritedTag() == 7);
    BOOST_TEST(b->getInheritedTag() == 7);
    BOOST_TEST(a1->getInheritedTag() == 1);
    root->setInheritedTag(9, true, false); // the whole subtree
    for (TestModule* m : { root, a, a1, b })
        BOOST_TEST(m->getInheritedTag() == 9);

    root->setRevision(3500); // down the first-child line only
    BOOST_TEST(a->getRevision() == 3500);
    BOOST_TEST(a1->getRevision() == 3500);
    BOOST_TEST(b->getRevision() == 0);

    root->visitAll();
    BOOST_TEST(log
            == (std::vector<std::string> {
                "visit A1: A1", "visit B: B", "visit A: A", "visit R: R" }),
        boost::test_tools::per_element());
    log.clear();
    root->randomizeAll(0.f);
    BOOST_TEST(log
            == (std::vector<std::string> {
                "randomize A1: A1", "randomize B: B", "randomize A: A", "randomize R: R" }),
        boost::test_tools::per_element());
    delete root;
}

BOOST_AUTO_TEST_CASE(reset_skips_the_children_of_an_unused_source)
{
    TestAudioMan audioMan;
    auto* root = new TestModule(&audioMan, "R: R");
    auto* source = new TestModule(&audioMan, "ENV1: ENV1");
    auto* inner = new TestModule(&audioMan, "In: In");
    auto* other = new TestModule(&audioMan, "O: O");
    source->configure(KT_TYPE_AudioMixer, 0, 1, 1, 1);
    source->mFirstModBuffer = 2; // not marked in use
    root->addChild(source);
    root->addChild(other);
    source->addChild(inner);
    root->resetAll();
    BOOST_TEST(root->resetCalls == 1);
    BOOST_TEST(source->resetCalls == 1);
    BOOST_TEST(other->resetCalls == 1);
    BOOST_TEST(inner->resetCalls == 0);
    delete root;
}

BOOST_AUTO_TEST_CASE(activity_requests)
{
    auto* circuit = new TestModule(nullptr, "C: C");
    circuit->configure(KT_TYPE_AudioCircuit, 0, 1, 0, 0);
    auto* a = new TestModule(nullptr, "A: A");
    auto* b = new TestModule(nullptr, "B: B");
    circuit->addChild(a);
    circuit->addChild(b);
    BOOST_TEST(!circuit->isActiveRequested());
    BOOST_TEST(b->requestActive(true) == 1);
    BOOST_TEST(circuit->isActiveRequested());
    BOOST_TEST(b->requestActive(false) == -1);
    BOOST_TEST(!circuit->isActiveRequested());
    circuit->requestActive(true);
    BOOST_TEST(circuit->isActiveRequested());
    // A plain module does not ask its children.
    a->addChild(new TestModule(nullptr, "A1: A1"));
    static_cast<TestModule*>(a->getFirstChild())->requestActive(true);
    BOOST_TEST(!a->isActiveRequested());
    delete circuit;
}

BOOST_AUTO_TEST_CASE(base_callback_calls_process)
{
    TestModule module(nullptr, "M: M");
    KT_ProcessCallback callback = module.getProcessCallback(nullptr);
    BOOST_REQUIRE(callback != nullptr);
    KT_ProcessFrame frame {};
    frame.module = &module;
    int32_t first = 1;
    int32_t count = 2;
    callback(&first, &count, &frame, nullptr);
    BOOST_REQUIRE_EQUAL(module.processed.size(), 1u);
    BOOST_TEST(module.processed[0].first == 1);
    BOOST_TEST(module.processed[0].second == 2);
}

BOOST_AUTO_TEST_CASE(test_values_side_chains_and_routing)
{
    TestModule module(nullptr, "M: M");
    BOOST_TEST(ZarnTest::captureStdout([&] { module.printTestValue("in"); })
        == "#TEST# NULL @ in - (M: M)\n");
    float watched = 0.f;
    module.setTestValuePointer(&watched);
    BOOST_TEST(ZarnTest::captureStdout([&] { module.printTestValue("in"); }).empty());
    watched = 1.5f;
    BOOST_TEST(ZarnTest::captureStdout([&] { module.printTestValue("out"); })
        == "#TEST# 1.500000 @ out - (M: M)\n");

    ZarnTest::LogCapture log;
    module.setSideChainBuffer(2, nullptr);
    BOOST_TEST(log.contains("ALERT! KT_AudioObject::setSideChainBuffer called on side chain "
                            "agnostic module M: M SideChain: 2"));

    module.setChannelRouting(3, 5);
    BOOST_TEST(module.getInputChannel() == 3);
    BOOST_TEST(module.getOutputChannel() == 5);
    module.setTag(11);
    BOOST_TEST(module.getTag() == 11);
    KT_AudioObject* someList[1] = { &module };
    KT_AudioObject** coupled = someList;
    BOOST_TEST(module.getCoupledModules(&coupled) == 0);
    BOOST_TEST(coupled == nullptr);
}

BOOST_AUTO_TEST_SUITE_END()
