#pragma once
// An instance around a main loop circuit for the main-loop and limiter tests: a render record
// with rows, the root "main: Main Output" with its modulation buffers numbered, and, when asked,
// the parameter manager as first child with the engage steps up to its parameter table.

#include "KantilFrame/Circuits/KT_MainLoopCircuit.h"
#include "KantilFrame/Parameters/KT_ParaMan.h"
#include "tests/framework/CircuitFixture.h"
#include "tests/framework/ParaManRig.h"

#include <memory>
#include <vector>

namespace MainLoopTest {

/** A row value no render writes: what still holds it was left alone. */
inline constexpr float kSentinel = -7.f;

struct MainLoopRig {
    /** With a parameter manager the root's first child is "PCore: Core". */
    explicit MainLoopRig(bool withParaMan = false)
        : audioMan(0)
    {
        root = std::make_unique<KT_MainLoopCircuit>(
            &audioMan, "main: Main Output", CircuitTest::RenderRig::kAudioRows, 0);
        if (withParaMan) {
            paraMan = audioMan.createParaMan();
            root->addChild(paraMan);
        }
        rig.io.mSampleRate = 44100.f;
        rig.io.mSampleTime = 1.f / 44100.f;
        rig.io.mControllerSmoothing = 2;
    }
    ~MainLoopRig() { root.reset(); }
    MainLoopRig(const MainLoopRig&) = delete;
    MainLoopRig& operator=(const MainLoopRig&) = delete;

    /** Numbers, lays out and sets up the tree; builds the parameter table when there is one. */
    void engage()
    {
        KT_RenderIO& io = rig.io;
        root->setHost(audioMan.getHost());
        audioMan.setIORecord(&io);
        audioMan.countModulation();
        memory = std::make_unique<CircuitTest::Memory>(root.get(), &io);
        int32_t counter = 0;
        audioMan.sendMessage(0, 12, 0, &counter);
        objects.assign(size_t(counter), nullptr);
        audioMan.sendMessage(0, 13, 0, objects.data());
        io.mObjects = objects.data();
        io.mNumObjects = counter;
        io.mNumModSources = audioMan.getNumModSources();
        if (paraMan != nullptr) {
            audioMan.collectModuleRecords();
            paraMan->buildParameterTable(&io);
        }
        frame = CircuitTest::rootFrame(root.get(), &io);
    }

    /** One call of the root callback, as the render entry makes it. */
    void run(int32_t first = 0, int32_t count = 4)
    {
        CircuitTest::render(frame, first, count, &rig.io);
    }

    /** The modulation row of controller k. */
    float* row(int32_t k) { return rig.modRow(root->mFirstModBuffer + k); }
    /** The value the render record publishes for controller k. */
    float published(int32_t k) const { return rig.io.mModSourceValues[root->mFirstModBuffer + k]; }
    KT_ControllerState& controllers() { return *root->getControllerState(); }

    /** Global index of a module's own parameter. */
    static int32_t global(KT_AudioObject* module, int32_t own)
    {
        return module->getParameterOffset() + own;
    }

    ZarnTest::RigAudioMan audioMan;
    CircuitTest::RenderRig rig;
    std::unique_ptr<KT_MainLoopCircuit> root;
    KT_ParaMan* paraMan = nullptr;
    std::unique_ptr<CircuitTest::Memory> memory;
    std::vector<KT_AudioObject*> objects;
    KT_ProcessFrame frame {};
};

} // namespace MainLoopTest
