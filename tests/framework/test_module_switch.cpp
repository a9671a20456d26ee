// The module switch: only the selected child runs; a change of selection resets the newly
// selected child exactly once, before its first run; the request is an atomic word that a
// change arriving during a render leaves for the next call; slot modulation covers every child.

#include "KantilFrame/Base/KT_RTLog.h"
#include "KantilFrame/Modules/KT_FurtherModuleTables.h"
#include "KantilFrame/Modules/KT_ModuleSwitch.h"
#include "tests/framework/CircuitFixture.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using CircuitTest::Call;
using CircuitTest::Memory;
using CircuitTest::names;
using CircuitTest::render;
using CircuitTest::rootFrame;
using CircuitTest::StubModule;

namespace {

/** A stub that also records its resets (as "reset:" plus its name) and counts its runs. */
class Alternative : public StubModule {
public:
    Alternative(KT_AudioMan* audioMan, const char* name, std::vector<Call>* calls, int32_t id)
        : StubModule(audioMan, name, calls, 16, 2)
    {
        mModuleID = id;
    }
    void reset() override
    {
        ++resets;
        if (logResets)
            calls->push_back({ std::string("reset:") + getName(), 0, 0, 0, nullptr, 0.f });
    }
    void process(int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame,
        KT_RenderIO* io) override
    {
        ++runs;
        if (onRun)
            onRun();
        StubModule::process(firstSubBlock, numSubBlocks, frame, io);
    }

    std::atomic<int32_t> resets { 0 };
    int32_t runs = 0;
    bool logResets = true;
    std::function<void()> onRun;
};

struct SwitchRig {
    explicit SwitchRig(int32_t children = 3)
    {
        static const char* const names[]
            = { "A1: Alpha", "B1: Beta", "C1: Gamma", "D1: Delta", "E1: Epsilon" };
        for (int32_t i = 0; i < children; ++i) {
            auto* child = new Alternative(&audioMan, names[i], &calls, 101 + i);
            alternatives.push_back(child);
            sw->addChild(child);
        }
        sw->mModuleID = 100;
        sw->mCircuitIndex = 1;
        memory = std::make_unique<Memory>(sw.get(), &rig.io);
    }
    ~SwitchRig() { sw.reset(); }

    int32_t last() const { return sw->getModuleParameterIndex(); }

    /** What the parameter manager does: store the rounded value, then notify. */
    void select(float value)
    {
        auto* selection = static_cast<int32_t*>(sw->getParameterPointer(last()));
        BOOST_REQUIRE(selection != nullptr);
        *selection = int32_t(std::floor(value + 0.5f));
        int32_t index = last();
        float extra = 0.f;
        sw->parameterChanged(index, value, extra);
    }
    void run(int32_t first = 0, int32_t count = 4)
    {
        KT_ProcessFrame root = rootFrame(sw.get(), &rig.io);
        render(root, first, count, &rig.io);
    }
    std::vector<std::string> callNames() const { return names(calls); }

    ZarnTest::TestAudioMan audioMan;
    CircuitTest::RenderRig rig;
    std::vector<Call> calls;
    std::unique_ptr<KT_ModuleSwitch> sw
        = std::make_unique<KT_ModuleSwitch>(&audioMan, "FX1: Effect1", 2, 0, 4096);
    std::vector<Alternative*> alternatives;
    std::unique_ptr<Memory> memory;
};

} // namespace

BOOST_AUTO_TEST_SUITE(ModuleSwitch)

BOOST_AUTO_TEST_CASE(construction_flags_and_sizes)
{
    ZarnTest::TestAudioMan audioMan;
    std::vector<Call> calls;
    KT_ModuleSwitch sw(&audioMan, "FX1: Effect1", 2, 0, 0);
    KT_CircuitObject plain(&audioMan, "CRC: Circuit", 2, 0);
    BOOST_CHECK_EQUAL(sw.mFlags & KT_ModuleSwitch::kSwitchFlags, KT_ModuleSwitch::kSwitchFlags);
    BOOST_CHECK_EQUAL(sw.getNumChannels(), 2);
    BOOST_CHECK_EQUAL(sw.getNumParameters(false), 1);
    // Without a shared size the switch makes no record; its children keep their own.
    BOOST_CHECK(sw.getSharedMemoryRecord() == nullptr);
    for (int32_t i = 0; i < 2; ++i) {
        sw.addChild(new StubModule(&audioMan, i == 0 ? "A1: Alpha" : "B1: Beta", &calls, 16, 2));
        plain.addChild(new StubModule(&audioMan, i == 0 ? "A1: Alpha" : "B1: Beta", &calls, 16, 2));
    }
    BOOST_CHECK_EQUAL(sw.getVoiceMemorySize(), plain.getVoiceMemorySize() + 16);
    BOOST_CHECK_EQUAL(sw.getSharedMemorySize(), plain.getSharedMemorySize() + 16);
}

BOOST_AUTO_TEST_CASE(children_share_the_switch_record_and_adding_is_logged)
{
    ZarnTest::LogCapture log;
    ZarnTest::TestAudioMan audioMan;
    std::vector<Call> calls;
    KT_ModuleSwitch sw(&audioMan, "FX1: Effect1", 2, 0, 8192);
    BOOST_REQUIRE(sw.getSharedMemoryRecord() != nullptr);
    BOOST_CHECK_EQUAL(sw.getSharedMemoryRecord()->size, 8192);
    BOOST_CHECK(log.contains("size: 8192 FX1: Effect1"));

    auto* a = new StubModule(&audioMan, "A1: Alpha", &calls, 16, 2);
    auto* b = new StubModule(&audioMan, "B1: Beta", &calls, 16, 2, KT_FLAG_MayDeactivate);
    auto* c = new StubModule(&audioMan, "C1: Gamma", &calls, 16, 2);
    c->getSharedMemoryBlock(64); // a record of its own already
    KT_SharedMemoryRecord* own = c->getSharedMemoryRecord();
    sw.addChild(a);
    sw.addChild(b);
    sw.addChild(c);
    BOOST_CHECK(a->getSharedMemoryRecord() == sw.getSharedMemoryRecord());
    BOOST_CHECK(b->getSharedMemoryRecord() == sw.getSharedMemoryRecord());
    // Asking for less than the slot's block returns the shared block itself.
    BOOST_CHECK(a->getSharedMemoryBlock(4096) == sw.getSharedMemoryRecord()->block);
    BOOST_CHECK(c->getSharedMemoryRecord() == own);
    BOOST_CHECK(log.contains("Duplicate Shared Memory Pointer ERROR in C1: Gamma"));
    BOOST_CHECK(log.contains("adding A1: Alpha"));
    BOOST_CHECK(log.contains("KT_FLAG_MayDeactivate on B1: Beta"));
    BOOST_CHECK(!log.contains("KT_FLAG_MayDeactivate on A1: Alpha"));
    BOOST_CHECK_EQUAL(sw.getNumEmbedded(), 3);
}

BOOST_AUTO_TEST_CASE(module_record_follows_the_number_of_children)
{
    SwitchRig t(5);
    ZarnTest::LogCapture log;
    const int32_t last = t.last();
    ParameterInfo* info = t.sw->getParameterInfo(last);
    BOOST_REQUIRE(info != nullptr);
    BOOST_CHECK_EQUAL(std::string(info->shortName), "Module");
    BOOST_CHECK_EQUAL(std::string(info->longName), "Module");
    BOOST_CHECK_EQUAL(info->type, int32_t(KT_PARAM_DISCRETE));
    BOOST_CHECK_EQUAL(info->minValue, 0.f);
    BOOST_CHECK_EQUAL(info->maxValue, 4.f);
    BOOST_CHECK_EQUAL(info->defaultValue, 0.f);
    BOOST_CHECK_EQUAL(info->flags & 0x40C0, 0x40C0);
    BOOST_CHECK(log.contains("modulesEmbedded 5"));
    BOOST_CHECK(t.sw->getParameterInfo(last + 1) == nullptr);
    BOOST_CHECK(t.sw->getParameterPointer(last + 1) == nullptr);
    // One record per switch: another switch's children do not move this maximum.
    SwitchRig other(2);
    BOOST_CHECK_EQUAL(other.sw->getParameterInfo(other.last())->maxValue, 1.f);
    BOOST_CHECK_EQUAL(t.sw->getParameterInfo(last)->maxValue, 4.f);
    // The shared static definition itself is never changed.
    BOOST_CHECK_EQUAL(
        KT_FurtherModuleTables::get().moduleSwitch[0].shortName, std::string("Module"));
}

BOOST_AUTO_TEST_CASE(value_list_holds_display_names_once_built)
{
    ZarnTest::TestAudioMan audioMan;
    KT_ModuleSwitch empty(&audioMan, "FX2: Effect2", 2, 0, 0);
    KT_ValueText* list = nullptr;
    BOOST_CHECK_EQUAL(empty.getValueList(empty.getModuleParameterIndex(), &list), 0);

    SwitchRig t(5);
    BOOST_REQUIRE_EQUAL(t.sw->getValueList(t.last(), &list), 5);
    const char* expected[] = { "Alpha", "Beta", "Gamma", "Delta", "Epsilon" };
    for (int32_t i = 0; i < 5; ++i)
        BOOST_CHECK_EQUAL(std::string(list[i].text), expected[i]);
    KT_ValueText* again = nullptr;
    BOOST_CHECK_EQUAL(t.sw->getValueList(t.last(), &again), 5);
    BOOST_CHECK(again == list);
    BOOST_CHECK_EQUAL(t.sw->getValueList(t.last() + 1, &again), 0);
}

BOOST_AUTO_TEST_CASE(only_the_selected_child_runs_and_nothing_is_reset_at_start)
{
    SwitchRig t;
    BOOST_CHECK_EQUAL(t.sw->getSelection(), 0);
    BOOST_CHECK(!t.sw->isResetPending());
    t.run();
    t.run(1, 2);
    BOOST_CHECK((t.callNames() == std::vector<std::string> { "A1: Alpha", "A1: Alpha" }));
    BOOST_CHECK_EQUAL(t.calls[1].first, 1);
    BOOST_CHECK_EQUAL(t.calls[1].count, 2);
    BOOST_CHECK_EQUAL(t.alternatives[1]->runs + t.alternatives[2]->runs, 0);
    BOOST_CHECK_EQUAL(t.alternatives[0]->resets.load(), 0);
}

BOOST_AUTO_TEST_CASE(switching_resets_the_new_child_once_before_its_first_run)
{
    SwitchRig t;
    t.run();
    ZarnTest::LogCapture log;
    t.select(2.f);
    KT_RTLog::drain();
    BOOST_CHECK(log.contains("KT_ModuleSwitch 2"));
    BOOST_CHECK(t.sw->isResetPending());
    // Nothing happens before the next render.
    BOOST_CHECK_EQUAL(t.alternatives[2]->resets.load(), 0);
    t.run();
    t.run();
    BOOST_CHECK((t.callNames()
        == std::vector<std::string> { "A1: Alpha", "reset:C1: Gamma", "C1: Gamma", "C1: Gamma" }));
    BOOST_CHECK(!t.sw->isResetPending());
    BOOST_CHECK_EQUAL(t.alternatives[0]->resets.load(), 0);
    BOOST_CHECK_EQUAL(t.alternatives[0]->runs, 1);
    BOOST_CHECK(t.sw->getSelectedModule() == t.alternatives[2]);

    t.calls.clear();
    t.select(0.f);
    t.run();
    BOOST_CHECK((t.callNames() == std::vector<std::string> { "reset:A1: Alpha", "A1: Alpha" }));
    BOOST_CHECK_EQUAL(t.alternatives[2]->resets.load(), 1);
}

BOOST_AUTO_TEST_CASE(requests_before_a_render_reset_once)
{
    SwitchRig t;
    t.select(1.f);
    t.select(1.f);
    t.select(1.f);
    t.run();
    t.run();
    BOOST_CHECK_EQUAL(t.alternatives[1]->resets.load(), 1);
}

BOOST_AUTO_TEST_CASE(a_change_during_a_render_takes_effect_at_the_next_call)
{
    SwitchRig t;
    // The change arrives while the selected child runs: this call must not lose it.
    bool changed = false;
    t.alternatives[0]->onRun = [&] {
        if (!changed) {
            changed = true;
            t.select(1.f);
        }
    };
    t.run();
    BOOST_CHECK_EQUAL(t.alternatives[1]->resets.load(), 0);
    BOOST_CHECK(t.sw->isResetPending());
    t.run();
    BOOST_CHECK_EQUAL(t.alternatives[1]->resets.load(), 1);
    BOOST_CHECK_EQUAL(t.alternatives[1]->runs, 1);
}

BOOST_AUTO_TEST_CASE(requests_from_another_thread_are_each_taken_once)
{
    SwitchRig t;
    Alternative* b = t.alternatives[1];
    b->logResets = false;
    t.select(1.f);
    t.run();
    BOOST_REQUIRE_EQUAL(b->resets.load(), 1);
    constexpr int32_t kRequests = 2000;
    std::atomic<bool> done { false };
    // The selection stays 1, so only the request word crosses threads.
    std::thread changer([&] {
        for (int32_t i = 0; i < kRequests; ++i) {
            int32_t index = t.last();
            float value = 1.f;
            float extra = 0.f;
            t.sw->parameterChanged(index, value, extra);
            while (t.sw->isResetPending())
                std::this_thread::yield();
        }
        done.store(true);
    });
    while (!done.load())
        t.run();
    changer.join();
    t.run();
    BOOST_CHECK_EQUAL(b->resets.load(), 1 + kRequests);
}

BOOST_AUTO_TEST_CASE(unselected_children_are_not_in_use)
{
    ZarnTest::TestAudioMan audioMan;
    CircuitTest::RenderRig rig;
    std::vector<Call> calls;
    auto* parent = new KT_CircuitObject(&audioMan, "main: Main Output", 2, 0);
    std::unique_ptr<KT_CircuitObject> owner(parent);
    auto* sw = new KT_ModuleSwitch(&audioMan, "FX1: Effect1", 2, 0, 0);
    sw->mModuleID = 50;
    parent->mModuleID = 1;
    parent->addChild(sw);
    std::vector<Alternative*> kids;
    for (const char* name : { "A1: Alpha", "B1: Beta" }) {
        kids.push_back(new Alternative(&audioMan, name, &calls, 51 + int32_t(kids.size())));
        sw->addChild(kids.back());
    }
    Memory memory(parent, &rig.io);
    BOOST_CHECK(sw->isOutputInUse(0));
    BOOST_CHECK(sw->isOutputInUse(50));
    BOOST_CHECK(sw->isOutputInUse(51));
    BOOST_CHECK(!sw->isOutputInUse(52));
    BOOST_CHECK(!sw->isOutputInUse(99));

    // The slot switched off: the parent says no, and so does the switch for its selected child.
    int32_t activeIndex = 0;
    auto* active = static_cast<int32_t*>(parent->getParameterPointer(activeIndex));
    BOOST_REQUIRE(active != nullptr);
    *active = 0;
    float value = 0.f;
    float extra = 0.f;
    parent->parameterChanged(activeIndex, value, extra);
    BOOST_CHECK(!sw->isOutputInUse(51));
    BOOST_CHECK(!sw->isOutputInUse(50));
}

BOOST_AUTO_TEST_CASE(slot_modulation_covers_unselected_children)
{
    SwitchRig t;
    float target = 10.f;
    KT_ModulatedSlot& slot = t.rig.slots[0];
    slot.mSource = 3;
    slot.mDepth = 50.f;
    slot.mValue = &target;
    slot.mRangeHundredth = 1.f;
    slot.mMinValue = 0.f;
    slot.mMaxValue = 100.f;
    t.rig.listA[size_t(CircuitTest::RenderRig::kSlots + t.rig.countA[1]++)] = 0;
    t.rig.listB[size_t(CircuitTest::RenderRig::kSlots + t.rig.countB[1]++)] = 0;
    for (int32_t q = 0; q < 16; ++q)
        t.rig.modRow(3)[q] = 0.5f;
    // The running child watches a value that belongs to an unselected child's block.
    t.alternatives[0]->observe = &target;
    t.run();
    BOOST_REQUIRE_EQUAL(t.calls.size(), 1u);
    BOOST_CHECK_CLOSE(t.calls[0].observed, 10.f + 50.f * 0.5f, 1e-4);
    BOOST_CHECK_EQUAL(target, 10.f);

    // A value written during the span stays.
    t.alternatives[0]->writeTarget = &target;
    t.alternatives[0]->writeValue = 77.f;
    t.run();
    BOOST_CHECK_EQUAL(target, 77.f);
}

BOOST_AUTO_TEST_CASE(the_switch_reset_keeps_the_selection)
{
    SwitchRig t;
    t.select(2.f);
    t.run();
    t.sw->reset();
    t.sw->resetAll();
    BOOST_CHECK_EQUAL(t.sw->getSelection(), 2);
}

BOOST_AUTO_TEST_SUITE_END()
