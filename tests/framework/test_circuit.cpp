// Circuits: children, frames, parameter block, own parameters, messages and output use.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "tests/framework/CircuitFixture.h"
#include "tests/support/TestLog.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using CircuitTest::assertionWith;
using CircuitTest::Call;
using CircuitTest::callbackA;
using CircuitTest::callbackB;
using CircuitTest::Memory;
using CircuitTest::names;
using CircuitTest::render;
using CircuitTest::rootFrame;
using CircuitTest::RoutingAudioMan;
using CircuitTest::StubModule;
namespace bdata = boost::unit_test::data;

namespace {

/** A circuit "CRC: Circuit" with children A, B (bypassable), C, engaged on a render rig. */
struct ThreeChildren {
    ThreeChildren(int32_t channelOffset = 0)
    {
        circuit = std::make_unique<KT_CircuitObject>(&audioMan, "CRC: Circuit", 2, channelOffset);
        a = new StubModule(&audioMan, "A: A", &calls, 16);
        b = new StubModule(&audioMan, "FX1: Effect1", &calls, 32, 1, KT_FLAG_MayDeactivate);
        c = new StubModule(&audioMan, "C: C", &calls, 48, 2);
        circuit->addChild(a);
        circuit->addChild(b);
        circuit->addChild(c);
        circuit->mCircuitIndex = 1;
    }
    void engage() { memory = std::make_unique<Memory>(circuit.get(), &rig.io); }

    RoutingAudioMan audioMan;
    CircuitTest::RenderRig rig;
    std::vector<Call> calls;
    std::unique_ptr<KT_CircuitObject> circuit;
    StubModule* a;
    StubModule* b;
    StubModule* c;
    std::unique_ptr<Memory> memory;
};

} // namespace

BOOST_AUTO_TEST_SUITE(Circuit)

BOOST_AUTO_TEST_CASE(a_new_circuit_is_an_empty_midi_chain_member)
{
    ZarnTest::TestAudioMan audioMan;
    KT_CircuitObject circuit(&audioMan, "CRC: Circuit", 6, 2);
    BOOST_TEST((circuit.getFlags() & 0x20004) == 0x20004);
    BOOST_TEST(circuit.getNumChannels() == 6);
    BOOST_TEST(circuit.mCircuitChannels == 6);
    BOOST_TEST(circuit.getChannelOffset() == 2);
    BOOST_TEST(circuit.getNumParameters(false) == 0);
    BOOST_TEST(circuit.getVoiceMemorySize() == 24);
    BOOST_TEST(circuit.getSharedMemorySize() == 72);
    BOOST_TEST(circuit.getBlock() == nullptr);
}

BOOST_AUTO_TEST_CASE(children_run_in_run_list_order_with_the_call_and_pass_through)
{
    ThreeChildren t;
    t.engage();
    KT_ProcessFrame root = rootFrame(t.circuit.get(), &t.rig.io);
    render(root, 1, 2, &t.rig.io);

    BOOST_TEST(names(t.calls) == (std::vector<std::string> { "A: A", "FX1: Effect1", "C: C" }),
        boost::test_tools::per_element());
    for (const Call& call : t.calls) {
        BOOST_TEST(call.first == 1);
        BOOST_TEST(call.count == 2);
        BOOST_TEST(call.passThrough == 2);
    }
    // The circuit keeps the call in its per-voice state.
    const auto* state = static_cast<const KT_CircuitVoiceState*>(t.circuit->getChannelMemory(0));
    BOOST_TEST(state->numSubBlocks == 2);
    BOOST_TEST(state->firstSubBlock == 1);

    // The pass-through byte is whatever the circuit's own frame carries.
    t.calls.clear();
    root.passThrough = 7;
    render(root, 0, 4, &t.rig.io);
    BOOST_TEST(t.calls.size() == 3u);
    BOOST_TEST(t.calls[2].passThrough == 7);
    BOOST_TEST(t.calls[2].count == 4);
}

BOOST_AUTO_TEST_CASE(set_module_replaces_the_run_list)
{
    ThreeChildren t;
    t.engage();
    t.circuit->setRunCount(0);
    BOOST_TEST(t.circuit->setModule("C: C", 3, 4) == 2);
    BOOST_TEST(t.circuit->setModule("A: A", 5, 5) == 0);
    BOOST_TEST(t.circuit->getBlock()->runLength == 2);
    BOOST_TEST(t.circuit->getFrame(2)->inputBus == 3);
    BOOST_TEST(t.circuit->getFrame(2)->outputBus == 4);
    BOOST_TEST(t.circuit->getFrame(0)->inputBus == 5);

    KT_ProcessFrame root = rootFrame(t.circuit.get(), &t.rig.io);
    render(root, 0, 1, &t.rig.io);
    BOOST_TEST(names(t.calls) == (std::vector<std::string> { "C: C", "A: A" }),
        boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(set_module_with_an_unknown_name_logs_and_fails)
{
    ThreeChildren t;
    t.engage();
    t.circuit->setRunCount(0);
    ZarnTest::LogCapture log;
    BOOST_CHECK_EXCEPTION(t.circuit->setModule("X: Nothing", 0, 0), const char*,
        [](const char* m) { return assertionWith(m, "setModule"); });
    BOOST_TEST(log.contains("KT_CircuitObject::setModule( 'X: Nothing' ) failed\n"));
    BOOST_TEST(t.circuit->getBlock()->runLength == 0);
}

BOOST_AUTO_TEST_CASE(set_module_never_writes_past_the_run_list)
{
    ThreeChildren t;
    t.engage();
    // The run list made by set-up is full already.
    ZarnTest::LogCapture log;
    const int32_t guard = t.circuit->getBlock()->runListEnd[0];
    BOOST_CHECK_EXCEPTION(t.circuit->setModule("A: A", 0, 0), const char*,
        [](const char* m) { return assertionWith(m, "run list is full"); });
    BOOST_TEST(log.contains("KT_CircuitObject::setModule( 'A: A' ) failed\n"));
    BOOST_TEST(t.circuit->getBlock()->runLength == 3);
    BOOST_TEST(t.circuit->getBlock()->runListEnd[0] == guard);
}

BOOST_AUTO_TEST_CASE(set_run_count_stays_within_the_frames)
{
    ThreeChildren t;
    t.engage();
    t.circuit->setRunCount(99);
    BOOST_TEST(t.circuit->getBlock()->runLength == 3);
    t.circuit->setRunCount(-4);
    BOOST_TEST(t.circuit->getBlock()->runLength == 0);
}

BOOST_AUTO_TEST_CASE(a_child_needing_more_channels_is_refused)
{
    ZarnTest::TestAudioMan audioMan;
    std::vector<Call> calls;
    KT_CircuitObject circuit(&audioMan, "CRC: Circuit", 2, 0);
    auto wide = std::make_unique<StubModule>(&audioMan, "W: Wide", &calls, 16, 3);
    ZarnTest::LogCapture log;
    BOOST_CHECK_EXCEPTION(circuit.addChild(wide.get()), const char*,
        [](const char* m) { return assertionWith(m, "getNumChannels() <= mCircuitChannels"); });
    BOOST_TEST(log.contains(
        "CIRCUIT ERROR: AudioObject W: Wide needs more Channels than available! 3 vs 2"));
    BOOST_TEST(circuit.getFirstChild() == nullptr);
    BOOST_TEST(circuit.mNumFrames == 0);

    // As many channels as the circuit has is fine.
    auto fits = new StubModule(&audioMan, "F: Fits", &calls, 16, 2);
    circuit.addChild(fits);
    BOOST_TEST(circuit.mNumFrames == 1);
}

BOOST_AUTO_TEST_CASE(the_block_is_laid_out_as_sized)
{
    ThreeChildren t(2);
    t.a->setChannelRouting(1, 3);
    KT_CircuitObject* circuit = t.circuit.get();
    BOOST_TEST(circuit->getSharedMemorySize() == 72 + 60 * 3 + 8 * 1);
    t.engage();

    auto* base = reinterpret_cast<uint8_t*>(circuit->getSharedMemory());
    KT_CircuitBlock* block = circuit->getBlock();
    BOOST_TEST(static_cast<void*>(block) == static_cast<void*>(base));
    BOOST_TEST(block->numFrames == 3);
    BOOST_TEST(block->runLength == 3);
    BOOST_TEST(block->circuitIndex == 1);
    BOOST_TEST(block->numActive == 1);
    BOOST_TEST(reinterpret_cast<uint8_t*>(block->activePairs) == base + 72);
    BOOST_TEST(reinterpret_cast<uint8_t*>(block->frames) == base + 80);
    BOOST_TEST(reinterpret_cast<uint8_t*>(block->runList) == base + 80 + 3 * 56);
    BOOST_TEST(reinterpret_cast<uint8_t*>(block->runListEnd) == base + 72 + 60 * 3 + 8);
    for (int32_t i = 0; i < 3; ++i)
        BOOST_TEST(block->runList[i] == i);
    BOOST_TEST(block->activePairs[0].value == 0);
    BOOST_TEST(block->activePairs[0].frameIndex == 1);

    const StubModule* children[] = { t.a, t.b, t.c };
    for (int32_t i = 0; i < 3; ++i) {
        const KT_ProcessFrame& frame = block->frames[i];
        StubModule* child = const_cast<StubModule*>(children[i]);
        BOOST_TEST(frame.module == child);
        BOOST_TEST(frame.myData == child->getChannelMemory(0));
        BOOST_TEST(frame.myParams == child->getSharedMemory());
        BOOST_TEST(frame.callback == &callbackA);
        BOOST_TEST(frame.built == 1);
        BOOST_TEST(frame.frameFlags == 3);
        BOOST_TEST(frame.stateOffset == 0);
        BOOST_TEST(frame.reserved[0] == 0u);
        BOOST_TEST(frame.reserved[1] == 0u);
    }
    // The channel offset moves every child's buses.
    BOOST_TEST(block->frames[0].inputBus == 3);
    BOOST_TEST(block->frames[0].outputBus == 5);
    BOOST_TEST(block->frames[1].inputBus == 2);

    // The per-voice state points behind its own 24 bytes.
    auto* state = static_cast<KT_CircuitVoiceState*>(circuit->getChannelMemory(0));
    BOOST_TEST(state->extension == reinterpret_cast<uint8_t*>(state) + 24);
    BOOST_TEST(circuit->mSetupContext == &t.rig.io);
}

BOOST_AUTO_TEST_CASE(the_active_parameter_of_a_bypassable_child)
{
    ThreeChildren t;
    t.engage();
    KT_CircuitObject* circuit = t.circuit.get();
    BOOST_TEST(circuit->getNumParameters(false) == 1);
    const ParameterInfo* info = circuit->getParameterInfo(0);
    BOOST_REQUIRE(info != nullptr);
    BOOST_TEST(std::string(info->shortName) == "#FX1");
    BOOST_TEST(std::string(info->longName) == "Active #FX1");
    BOOST_TEST(info->type == 0);
    BOOST_TEST(info->minValue == 0.f);
    BOOST_TEST(info->maxValue == 1.f);
    BOOST_TEST(info->defaultValue == 1.f);
    BOOST_TEST(info->flags == 0x84);
    BOOST_TEST(info->ParamID == 1);
    BOOST_TEST(info->moduleParamIndex == 1);
    KT_ValueText* list = nullptr;
    BOOST_TEST(circuit->getValueList(0, &list) == 2);
    BOOST_REQUIRE(list != nullptr);
    BOOST_TEST(std::string(list[0].text) == "Off");
    BOOST_TEST(std::string(list[1].text) == "On");
    BOOST_TEST(circuit->getParameterPointer(0) == &circuit->getBlock()->activePairs[0].value);
    BOOST_TEST(circuit->getParameterInfo(1) == nullptr);
}

BOOST_AUTO_TEST_CASE(routing_active_and_sync_records_in_order)
{
    RoutingAudioMan audioMan;
    CircuitTest::RenderRig rig;
    std::vector<Call> calls;
    KT_CircuitObject circuit(&audioMan, "CRC: Circuit", 2, 0);
    KT_ValueText routes[3];
    static const char* const kRoutes[] = { "Serial", "Parallel", "Split" };
    KT_fillValueList(routes, kRoutes, 3);
    circuit.setRoutingCount(3);
    circuit.setRoutingCount(3); // the parameter exists once
    circuit.setRoutingNames(routes);
    circuit.setSyncTrigger(true);
    circuit.setSyncTrigger(true);
    circuit.addChild(new StubModule(&audioMan, "A: A", &calls));
    circuit.addChild(new StubModule(&audioMan, "LONGNAM: x", &calls, 16, 1, KT_FLAG_MayDeactivate));
    circuit.addChild(new StubModule(&audioMan, "FX2: y", &calls, 16, 1, KT_FLAG_MayDeactivate));
    BOOST_TEST(circuit.getNumParameters(false) == 4);
    Memory memory(&circuit, &rig.io);

    const ParameterInfo* routing = circuit.getParameterInfo(0);
    BOOST_TEST(std::string(routing->shortName) == "CrcR");
    BOOST_TEST(std::string(routing->longName) == "Circuit Routing");
    BOOST_TEST(routing->maxValue == 2.f);
    BOOST_TEST(routing->defaultValue == 0.f);
    BOOST_TEST(routing->flags == 0x84);
    KT_ValueText* list = nullptr;
    BOOST_TEST(circuit.getValueList(0, &list) == 3);
    BOOST_TEST(list == routes);
    BOOST_TEST(circuit.getParameterPointer(0) == &circuit.getBlock()->routingValue);

    // Six characters of the short name follow the '#'.
    BOOST_TEST(std::string(circuit.getParameterInfo(1)->shortName) == "#LONGNA");
    BOOST_TEST(std::string(circuit.getParameterInfo(1)->longName) == "Active #LONGNA");
    BOOST_TEST(circuit.getParameterInfo(1)->ParamID == 1);
    BOOST_TEST(std::string(circuit.getParameterInfo(2)->shortName) == "#FX2");
    BOOST_TEST(circuit.getParameterInfo(2)->ParamID == 2);
    BOOST_TEST(circuit.getParameterPointer(2) == &circuit.getBlock()->activePairs[1].value);

    const ParameterInfo* sync = circuit.getParameterInfo(3);
    BOOST_TEST(std::string(sync->shortName) == "CiTr");
    BOOST_TEST(std::string(sync->longName) == "Sync Trigger");
    BOOST_TEST(sync->maxValue == 1.f);
    BOOST_TEST(sync->defaultValue == 1.f);
    BOOST_TEST(sync->flags == 0x104);
    BOOST_TEST(circuit.getValueList(3, &list) == 0);
    BOOST_TEST(circuit.getParameterPointer(3) == nullptr);
    BOOST_TEST(circuit.getParameterInfo(4) == nullptr);

    // A routing change goes to the audio manager's hook with the value and the Active pairs.
    circuit.getBlock()->routingValue = 2;
    int32_t index = 0;
    float value = 2.f;
    float extra = 0.f;
    circuit.parameterChanged(index, value, extra);
    BOOST_REQUIRE(audioMan.routed.size() == 1u);
    BOOST_TEST(audioMan.routed[0].circuit == &circuit);
    BOOST_TEST(audioMan.routed[0].value == 2);
    BOOST_TEST(audioMan.routed[0].pairs == circuit.getBlock()->activePairs);

    circuit.setSyncTrigger(false);
    circuit.setRoutingCount(0);
    BOOST_TEST(circuit.getNumParameters(false) == 2);
}

struct ParameterSet {
    int32_t routing;
    int32_t bypassable;
    bool sync;
};
std::ostream& operator<<(std::ostream& out, const ParameterSet& set)
{
    return out << set.routing << "/" << set.bypassable << "/" << set.sync;
}
const ParameterSet kParameterSets[] = {
    { 0, 0, false },
    { 2, 0, false },
    { 0, 2, false },
    { 0, 0, true },
    { 4, 1, true },
};

BOOST_DATA_TEST_CASE(parameters_exist_only_when_configured, bdata::make(kParameterSets), set)
{
    ZarnTest::TestAudioMan audioMan;
    CircuitTest::RenderRig rig;
    std::vector<Call> calls;
    KT_CircuitObject circuit(&audioMan, "CRC: Circuit", 2, 0);
    circuit.setRoutingCount(set.routing);
    circuit.setSyncTrigger(set.sync);
    circuit.addChild(new StubModule(&audioMan, "P: Plain", &calls));
    for (int32_t k = 0; k < set.bypassable; ++k) {
        const std::string name = "B" + std::to_string(k) + ": Bypass";
        circuit.addChild(
            new StubModule(&audioMan, name.c_str(), &calls, 16, 1, KT_FLAG_MayDeactivate));
    }
    Memory memory(&circuit, &rig.io);

    const int32_t expected = (set.routing > 0 ? 1 : 0) + set.bypassable + (set.sync ? 1 : 0);
    BOOST_TEST(circuit.getNumParameters(false) == expected);
    BOOST_TEST(circuit.getNumCircuitParameters() == expected);
    BOOST_TEST(
        circuit.getSharedMemorySize() == 72 + 60 * (1 + set.bypassable) + 8 * set.bypassable);
    std::vector<std::string> shortNames;
    for (int32_t i = 0; i < expected; ++i)
        shortNames.push_back(circuit.getParameterInfo(i)->shortName);
    std::vector<std::string> wanted;
    if (set.routing > 0)
        wanted.push_back("CrcR");
    for (int32_t k = 0; k < set.bypassable; ++k)
        wanted.push_back("#B" + std::to_string(k));
    if (set.sync)
        wanted.push_back("CiTr");
    BOOST_TEST(shortNames == wanted, boost::test_tools::per_element());
    BOOST_TEST(circuit.getParameterInfo(expected) == nullptr);
}

BOOST_AUTO_TEST_CASE(before_set_up_the_templates_answer)
{
    ZarnTest::TestAudioMan audioMan;
    std::vector<Call> calls;
    KT_CircuitObject circuit(&audioMan, "CRC: Circuit", 2, 0);
    circuit.setRoutingCount(5);
    circuit.addChild(
        new StubModule(&audioMan, "FX1: Effect1", &calls, 16, 1, KT_FLAG_MayDeactivate));
    ZarnTest::LogCapture log;
    const ParameterInfo* routing = circuit.getParameterInfo(0);
    const ParameterInfo* active = circuit.getParameterInfo(1);
    BOOST_TEST(
        log.contains("FYI: KT_CircuitObject::getParameterInfo ( int id ) gets to this point"));
    BOOST_TEST(std::string(routing->shortName) == "CrcR");
    BOOST_TEST(routing->maxValue == 1.f);
    BOOST_TEST(std::string(active->shortName) == "#short");
    BOOST_TEST(std::string(active->longName) == "Active %s");
    BOOST_TEST(circuit.getParameterPointer(1) == nullptr);
}

BOOST_AUTO_TEST_CASE(message_14_refetches_the_callbacks_of_one_block_or_all)
{
    ThreeChildren t;
    t.engage();
    KT_CircuitObject* circuit = t.circuit.get();
    for (StubModule* m : { t.a, t.b, t.c })
        m->useCallbackB = true;

    circuit->receiveMessage(nullptr, 14, 0, t.b->getSharedMemory());
    BOOST_TEST(circuit->getFrame(0)->callback == &callbackA);
    BOOST_TEST(circuit->getFrame(1)->callback == &callbackB);
    BOOST_TEST(circuit->getFrame(2)->callback == &callbackA);
    BOOST_TEST(t.b->callbackFetches == 2);

    circuit->receiveMessage(nullptr, 14, 0, nullptr);
    BOOST_TEST(circuit->getFrame(0)->callback == &callbackB);
    BOOST_TEST(circuit->getFrame(2)->callback == &callbackB);

    // The next render runs the new callbacks.
    KT_ProcessFrame root = rootFrame(circuit, &t.rig.io);
    render(root, 0, 1, &t.rig.io);
    BOOST_TEST(t.calls.size() == 3u);

    // Other messages still reach the audio object: message 12 numbers the circuit.
    int32_t counter = 5;
    circuit->receiveMessage(nullptr, 12, 0, &counter);
    BOOST_TEST(circuit->mModuleID == 5);
}

BOOST_AUTO_TEST_CASE(output_in_use_follows_the_parent_and_the_child_frames)
{
    RoutingAudioMan audioMan;
    CircuitTest::RenderRig rig;
    std::vector<Call> calls;
    KT_CircuitObject root(&audioMan, "main: Main", 4, 0);
    auto* inner = new KT_CircuitObject(&audioMan, "IN: Inner", 2, 0);
    auto* x = new StubModule(&audioMan, "X: X", &calls);
    auto* y = new StubModule(&audioMan, "Y: Y", &calls);
    inner->addChild(x);
    inner->addChild(y);
    root.addChild(inner);
    root.mModuleID = 0;
    inner->mModuleID = 1;
    x->mModuleID = 2;
    y->mModuleID = 3;
    Memory memory(&root, &rig.io);

    BOOST_TEST(inner->isOutputInUse(0));
    BOOST_TEST(inner->isOutputInUse(1));
    BOOST_TEST(inner->isOutputInUse(2));
    BOOST_TEST(!inner->isOutputInUse(9)); // no frame has it
    inner->getFrame(1)->frameFlags &= ~KT_FRAME_Active;
    BOOST_TEST(!inner->isOutputInUse(3));
    BOOST_TEST(inner->isOutputInUse(2));

    // A circuit its parent does not run answers false for everything.
    root.getFrame(0)->frameFlags &= ~KT_FRAME_Active;
    BOOST_TEST(!inner->isOutputInUse(0));
    BOOST_TEST(!inner->isOutputInUse(2));
    BOOST_TEST(root.isOutputInUse(0));
}

BOOST_AUTO_TEST_CASE(split_mode_runs_split_modules_once_per_channel_group)
{
    ZarnTest::TestAudioMan audioMan;
    CircuitTest::RenderRig rig;
    std::vector<Call> calls;
    KT_CircuitObject circuit(&audioMan, "SPL: Split", 4, 0);
    circuit.setChannelSplit(true);
    auto* stereo = new StubModule(&audioMan, "S: Stereo", &calls, 16, 2, KT_TYPE_AudioModulator);
    auto* plain = new StubModule(&audioMan, "P: Plain", &calls, 16, 1);
    auto* none = new StubModule(&audioMan, "N: None", &calls, 16, 0, KT_TYPE_AudioModulator);
    circuit.addChild(stereo);
    circuit.addChild(plain);
    circuit.addChild(none);
    BOOST_TEST(stereo->mChannelInstances == 2);
    BOOST_TEST(none->mChannelInstances == 1); // no channels: one instance, no division by 0
    BOOST_TEST(circuit.mNumFrames == 4);

    Memory memory(&circuit, &rig.io);
    KT_CircuitBlock* block = circuit.getBlock();
    BOOST_TEST(block->runLength == 4);
    BOOST_TEST(block->frames[0].module == stereo);
    BOOST_TEST(block->frames[1].module == stereo);
    BOOST_TEST(block->frames[0].myData == stereo->getChannelMemory(0));
    BOOST_TEST(block->frames[1].myData == stereo->getChannelMemory(1));
    BOOST_TEST(block->frames[0].inputBus == 0);
    BOOST_TEST(block->frames[1].inputBus == 2);
    BOOST_TEST(block->frames[1].outputBus == 2);
    BOOST_TEST(block->frames[2].module == plain);
    BOOST_TEST(block->frames[2].inputBus == 0);
    BOOST_TEST(block->frames[3].module == none);

    KT_ProcessFrame root = rootFrame(&circuit, &rig.io);
    render(root, 0, 1, &rig.io);
    BOOST_TEST(names(calls)
            == (std::vector<std::string> { "S: Stereo", "S: Stereo", "P: Plain", "N: None" }),
        boost::test_tools::per_element());
}

BOOST_AUTO_TEST_CASE(split_mode_reports_missing_frames_and_runs_only_those_made)
{
    ZarnTest::TestAudioMan audioMan;
    CircuitTest::RenderRig rig;
    std::vector<Call> calls;
    KT_CircuitObject circuit(&audioMan, "SPL: Split", 4, 0);
    circuit.setChannelSplit(true);
    auto* stereo = new StubModule(&audioMan, "S: Stereo", &calls, 16, 2, KT_TYPE_AudioModulator);
    auto* gone = new StubModule(&audioMan, "G: Gone", &calls, 16, 1);
    circuit.addChild(stereo);
    circuit.addChild(gone);
    gone->unlink();
    delete gone;

    std::unique_ptr<Memory> memory;
    const std::string out
        = ZarnTest::captureStdout([&] { memory = std::make_unique<Memory>(&circuit, &rig.io); });
    BOOST_TEST(out == "ERROR: 2 CircuitModules set up, 3 expected\n");
    BOOST_TEST(circuit.getBlock()->runLength == 2);
    KT_ProcessFrame root = rootFrame(&circuit, &rig.io);
    render(root, 0, 2, &rig.io);
    BOOST_TEST(calls.size() == 2u);
}

BOOST_AUTO_TEST_CASE(set_up_refuses_a_child_with_an_oversized_parameter_block)
{
    ZarnTest::TestAudioMan audioMan;
    CircuitTest::RenderRig rig;
    std::vector<Call> calls;
    KT_CircuitObject circuit(&audioMan, "CRC: Circuit", 2, 0);
    circuit.addChild(new StubModule(&audioMan, "OK: Fits", &calls, 8192));
    circuit.addChild(new StubModule(&audioMan, "BIG: Big", &calls, 8196));
    ZarnTest::LogCapture log;
    BOOST_CHECK_EXCEPTION(Memory(&circuit, &rig.io), const char*,
        [](const char* m) { return assertionWith(m, "getSharedMemorySize() <= 8192"); });
    BOOST_TEST(log.contains("module BIG: Big has a parameter block of 8196 bytes"));
}

BOOST_AUTO_TEST_SUITE_END()
