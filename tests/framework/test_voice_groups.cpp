// The voice circuit's group renders: a child paired with a group render gets the sounding voices
// of a pass without note events in groups of up to four, every voice on its own record with its
// own noise sequence, with the workers on (a group per job) and off; a pass with a note event
// renders one voice at a time; and the mix comes out bit for bit the same either way.

#include <boost/test/unit_test.hpp>

#include "KantilFrame/Math/KT_Random.h"
#include "KantilFrame/Voices/KT_VoiceGroupRender.h"
#include "support/VoiceCircuitRig.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace VoiceGroupTest {

struct GroupedVoice {
    float phase;
};

/** What the grouped child saw: the voices of each group call (workers call it too). */
struct GroupLog {
    std::mutex lock;
    std::vector<std::vector<int32_t>> groups;

    void clear()
    {
        std::lock_guard<std::mutex> hold(lock);
        groups.clear();
    }
    size_t size()
    {
        std::lock_guard<std::mutex> hold(lock);
        return groups.size();
    }
};
GroupLog gGroupLog;

/**
 * Adds a sine at a key-dependent rate, times the gate, plus a draw of the voice's noise to its
 * output row: inexact floats, so the mix depends on the order of the sums and the noise on the
 * sequence each voice draws from.
 */
void groupedRender(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    const int32_t first = *firstSubBlock;
    const int32_t count = *numSubBlocks;
    auto* state = static_cast<GroupedVoice*>(frame->myData);
    auto* module = static_cast<VoiceRig::StubVoiceModule<GroupedVoice>*>(frame->module);
    const float* gate = module->gateOf(io);
    if (state == nullptr || gate == nullptr || frame->outputBus >= io->mNumBuses)
        return;
    const float step = 0.003f * float(io->mCurrentKey + 1);
    float* out = io->mAudioRows + 64 * frame->outputBus;
    for (int32_t f = 16 * first; f < 16 * (first + count); ++f) {
        out[f] += std::sin(state->phase) * gate[f >> 2] * 0.1f
            + KT_RandomSequence::drawSharedUnit() * 1e-3f;
        state->phase = std::fmod(state->phase + step, 6.2831853f);
    }
}

void groupedSingle(
    int32_t* firstSubBlock, int32_t* numSubBlocks, KT_ProcessFrame* frame, KT_RenderIO* io)
{
    groupedRender(firstSubBlock, numSubBlocks, frame, io);
}

/** Each voice as its own call, from its own sequence: what a group render must give. */
void groupedGroup(KT_VoiceGroupCall* voices, int32_t count)
{
    std::vector<int32_t> members;
    for (int32_t k = 0; k < count; ++k) {
        KT_VoiceGroupCall& call = voices[k];
        members.push_back(call.frame->voiceIndex);
        KT_RandomSequence::StreamScope noise(*call.noise);
        groupedRender(&call.firstSubBlock, &call.numSubBlocks, call.frame, call.io);
    }
    std::lock_guard<std::mutex> hold(gGroupLog.lock);
    gGroupLog.groups.push_back(members);
}

class GroupedModule : public VoiceRig::StubVoiceModule<GroupedVoice> {
public:
    using StubVoiceModule::StubVoiceModule;
    KT_ProcessCallback getProcessCallback(KT_RenderIO* /*context*/) override
    {
        KT_registerGroupRender(&groupedSingle, &groupedGroup);
        return &groupedSingle;
    }
};

class GroupProduct : public KT_AudioMan {
public:
    GroupProduct()
        : KT_AudioMan(nullptr, 10, 0)
    {
        VoiceRig::registerDefinition();
        services().setProductName("VoiceRig");
        std::strncpy(mPluginInfo.componentName, "VoiceRig", sizeof(mPluginInfo.componentName) - 1);
        services().setProductVersion(1 * 65536);
        setPluginID(int32_t(VoiceRig::kProductID));
        createFilesystem();
    }
    void createModules() override
    {
        circuit = new KT_VoiceCircuit(this, "VCC: VoiceCircuit", 16, 1, 8, 2);
        circuit->getVoiceActivityBits();
        circuit->useReducedParameterSet();
        circuit->setContinuousEnvelopeOption(true);
        circuit->setUseVoiceCountTable(true);
        circuit->setVoiceModeNames(VoiceRig::kModeNames, 5);
        grouped = new GroupedModule(this, "VGroup: VoiceGroup");
        circuit->addChild(grouped);
        addModule(circuit);
    }
    void createMidiPrograms() override { }
    void loadDefaultPatch() override { }

    KT_VoiceCircuit* circuit = nullptr;
    GroupedModule* grouped = nullptr;
};

class GroupRig {
public:
    explicit GroupRig(bool workers)
        : product(std::make_unique<GroupProduct>())
    {
        KT_TimerService::get().setBackgroundThreadAllowed(false);
        product->engage();
        KT_RenderIO& record = io();
        record.mSampleRate = 44100.f;
        record.mSampleTime = 1.f / 44100.f;
        ZarnTest::bindRootFrame(frame, *product, record);
        set("Voices", 7.f); // 16 voices
        set("MuCore", workers ? 1.f : 0.f);
        if (workers)
            product->circuit->setWorkerThreshold(1);
    }
    ~GroupRig()
    {
        product.reset();
        KT_InstanceRecs::releaseUnusedForTesting();
    }
    GroupRig(const GroupRig&) = delete;
    GroupRig& operator=(const GroupRig&) = delete;

    KT_RenderIO& io() { return *product->getIORecord(); }
    void set(const char* shortName, float value)
    {
        std::lock_guard<std::recursive_mutex> lock(product->getRenderLock());
        product->setParameterValue(
            product->parameterAccess().findParameterID("VCC", shortName), value, false);
    }
    void noteOn(int32_t key, int32_t time = 0)
    {
        io().mMidiChainHead->processMidiEvent(0, 0, float(key), 100.f, uint32_t(time));
    }
    /** One 64-frame pass; returns every audio row of the record after it. */
    std::vector<float> render()
    {
        int32_t first = 0;
        int32_t count = 4;
        frame.callback(&first, &count, &frame, &io());
        io().mSubBlockCounter += 4;
        return std::vector<float>(io().mAudioRows, io().mAudioRows + 64 * io().mNumBuses);
    }

    std::unique_ptr<GroupProduct> product;
    KT_ProcessFrame frame {};
};

} // namespace VoiceGroupTest

BOOST_AUTO_TEST_SUITE(VoiceCircuitGroups)

BOOST_AUTO_TEST_CASE(voices_without_events_render_in_groups_as_they_would_one_by_one)
{
    // Seven notes start at once, then one more later; the same script with the workers (a group
    // per job, the audio thread helping or not) and without them.
    enum class Workers { off, on, onWithoutHelp };
    constexpr Workers kCases[] = { Workers::off, Workers::on, Workers::onWithoutHelp };
    std::vector<float> mixes[3];
    std::vector<size_t> groupSizes[3];
    for (size_t c = 0; c < 3; ++c) {
        const Workers workers = kCases[c];
        BOOST_TEST_CONTEXT("workers " << int(workers))
        {
            VoiceGroupTest::GroupRig rig(workers != Workers::off);
            rig.product->circuit->setAudioThreadHelps(workers != Workers::onWithoutHelp);
            VoiceGroupTest::GroupLog& log = VoiceGroupTest::gGroupLog;
            log.clear();
            int32_t groupsInEventPasses = 0;
            for (int32_t pass = 0; pass < 24; ++pass) {
                const bool event = pass == 0 || pass == 12;
                if (pass == 0) {
                    for (int32_t k = 0; k < 7; ++k)
                        rig.noteOn(48 + 3 * k, 5 * k);
                }
                if (pass == 12)
                    rig.noteOn(80, 20);
                const size_t groupsBefore = log.size();
                const std::vector<float> mix = rig.render();
                mixes[c].insert(mixes[c].end(), mix.begin(), mix.end());
                if (event)
                    groupsInEventPasses += int32_t(log.size() - groupsBefore);
            }
            BOOST_TEST(groupsInEventPasses == 0);
            for (const std::vector<int32_t>& g : log.groups)
                groupSizes[c].push_back(g.size());
            // Seven sounding voices: a group of four and one of three per pass; then eight: two
            // of four.
            BOOST_REQUIRE(!groupSizes[c].empty());
            if (workers == Workers::off)
                BOOST_TEST(groupSizes[c].front() == 4u);
            BOOST_TEST(std::count(groupSizes[c].begin(), groupSizes[c].end(), 3u) > 0);
            BOOST_TEST(std::count(groupSizes[c].begin(), groupSizes[c].end(), 4u) > 10);
            for (size_t size : groupSizes[c])
                BOOST_TEST((size >= 2u && size <= 4u));
        }
    }
    // The same groups (in whatever order the threads ran them) and the mix, noise included, bit
    // for bit.
    for (size_t c = 1; c < 3; ++c) {
        std::vector<size_t> sorted = groupSizes[c];
        std::vector<size_t> expected = groupSizes[0];
        std::sort(sorted.begin(), sorted.end());
        std::sort(expected.begin(), expected.end());
        BOOST_TEST(sorted == expected);
        BOOST_REQUIRE(mixes[c].size() == mixes[0].size());
        BOOST_TEST(
            std::memcmp(mixes[c].data(), mixes[0].data(), mixes[0].size() * sizeof(float)) == 0);
    }
    float peak = 0.0f;
    for (float x : mixes[0])
        peak = std::fmax(peak, std::fabs(x));
    BOOST_TEST(peak > 0.05f);
}

BOOST_AUTO_TEST_SUITE_END()
