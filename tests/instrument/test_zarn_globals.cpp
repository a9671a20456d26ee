// The global settings module: voice-map set-up and scaling, the "Rnd" buttons, the quality level
// between realtime and offline rendering, parameter storage, the "VoiceMap" source and the LEDs.

#include "KantilFrame/Objects/KT_Object.h"
#include "KantilFrame/Math/KT_Random.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "Projects/Zarn/Shared/KT_ZarnGlobals.h"
#include "Projects/Zarn/Shared/KT_ZarnGlobalSettings.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace {

using Settings = KT_ZarnGlobalSettings;

/** Counts the render-refresh messages the module broadcasts. */
class RefreshCounter : public KT_Object {
public:
    explicit RefreshCounter(KT_ObjectHost* host)
        : KT_Object(host)
    {
    }
    void receiveMessage(KT_Object* sender, int32_t code, int32_t argument, void* pointer) override
    {
        if (code == 14)
            ++refreshes;
    }
    int32_t refreshes = 0;
};

/** One module with its memory assigned, on an object host with a listener. */
struct GlobalsRig {
    KT_ObjectHost host { 16 };
    RefreshCounter counter { &host };
    std::unique_ptr<KT_ZarnGlobals> module;
    alignas(16) uint8_t shared[1024] {};
    float** spreadTable = nullptr;

    GlobalsRig()
        : module(std::make_unique<KT_ZarnGlobals>(nullptr, "OPT: GlobalSettings"))
    {
        module->setHost(&host);
        module->mFirstModBuffer = 5;
        spreadTable = module->getVoiceSpreadTable();
        module->sumVoiceMemorySize();
        module->sumSharedMemorySize();
        uint8_t* voiceCursor = nullptr;
        uint8_t* sharedCursor = shared;
        module->assignMemory(voiceCursor, sharedCursor, nullptr);
    }

    Settings& block() { return *module->settings(); }

    /** Stores and notifies as the parameter manager does. */
    void set(int32_t index, float value)
    {
        const ParameterInfo* info = module->getParameterInfo(index);
        void* slot = module->getParameterPointer(index);
        if (slot != nullptr) {
            if ((info->type & 0xff) == KT_PARAM_DISCRETE)
                *static_cast<int32_t*>(slot) = int32_t(std::floor(value + 0.5f));
            else
                *static_cast<float*>(slot) = value;
        }
        if (slot == nullptr || (info->flags & 0x80) != 0) {
            float extra = 0.f;
            module->parameterChanged(index, value, extra);
        }
    }
    void renderMode(int32_t mode) { module->receiveMessage(nullptr, 102, mode, nullptr); }
};

/** Mean 0 and a largest deviation of 100 over raw slots first..first+3. */
void checkNormalisedGroup(const Settings& s, int32_t first)
{
    float sum = 0.f;
    float largest = 0.f;
    for (int32_t i = first; i < first + 4; ++i) {
        sum += s.rawSpreads[i];
        largest = std::max(largest, std::fabs(s.rawSpreads[i]));
    }
    BOOST_CHECK_SMALL(sum / 4.f, 1e-3f);
    BOOST_CHECK_CLOSE(largest, 100.f, 1e-3);
}

} // namespace

BOOST_AUTO_TEST_SUITE(ZarnGlobals)

BOOST_AUTO_TEST_CASE(SetupDrawsNormalisedGroupsOfFour)
{
    GlobalsRig rig;
    Settings& s = rig.block();
    BOOST_CHECK_EQUAL(s.oscModel, -1);
    BOOST_CHECK_EQUAL(int(s.hpfFeedback), 1);
    BOOST_CHECK_EQUAL(int(s.rescaled), 0);
    BOOST_CHECK_EQUAL(s.modRow, 5);
    for (int32_t first = 0; first < Settings::kNumSpreads; first += 4)
        checkNormalisedGroup(s, first);
    // Asked before set-up, the table pointer still leads to the glide spreads.
    BOOST_REQUIRE(rig.spreadTable != nullptr);
    BOOST_CHECK(*rig.spreadTable == &s.scaledSpreads[Settings::kGlide * 8]);
    BOOST_CHECK(*rig.spreadTable == reinterpret_cast<float*>(rig.shared) + 137);
}

BOOST_AUTO_TEST_CASE(AGroupOfOneValueBecomesItTimesAHundred)
{
    GlobalsRig rig;
    KT_RandomSequence next = KT_RandomSequence::getSharedState();
    const float v = next.drawUnit();
    rig.module->generateVoiceMap(10, 11);
    BOOST_CHECK_EQUAL(rig.block().rawSpreads[10], v * 100.f);
}

BOOST_AUTO_TEST_CASE(FirstParameterQueryRescalesTheTunesOnce)
{
    // The spreads are drawn from the shared sequence: start it where the library load leaves it,
    // so what other tests rendered before does not decide the draws.
    KT_RandomSequence::setSharedState(KT_RandomSequence {});
    GlobalsRig rig;
    Settings& s = rig.block();
    for (float& slop : s.slops)
        slop = 100.f;
    rig.module->getParameterInfo(KT_ZarnGlobals::kTSlop);
    BOOST_CHECK_EQUAL(int(s.rescaled), 1);
    for (int32_t half = 0; half < 2; ++half) {
        float largest1 = 0.f, low2 = 100.f, high2 = 0.f, low3 = 0.f, high3 = -100.f;
        for (int32_t v = 4 * half; v < 4 * half + 4; ++v) {
            largest1 = std::max(largest1, std::fabs(s.rawSpreads[v]));
            low2 = std::min(low2, s.rawSpreads[8 + v]);
            high2 = std::max(high2, s.rawSpreads[8 + v]);
            low3 = std::min(low3, s.rawSpreads[16 + v]);
            high3 = std::max(high3, s.rawSpreads[16 + v]);
        }
        BOOST_CHECK_CLOSE(largest1, 10.f, 1e-3);
        BOOST_CHECK_GE(low2, 0.f);
        BOOST_CHECK_LE(high2, 100.f + 1e-3f);
        BOOST_CHECK_GE(low3, -100.f - 1e-3f);
        BOOST_CHECK_LE(high3, 0.f);
    }
    for (int32_t i = 0; i < Settings::kNumSpreads; ++i)
        BOOST_CHECK_EQUAL(s.scaledSpreads[i], s.rawSpreads[i] / 100.f);

    const std::vector<float> before(s.rawSpreads, s.rawSpreads + Settings::kNumSpreads);
    rig.module->getParameterInfo(KT_ZarnGlobals::kAcc);
    BOOST_CHECK(std::equal(before.begin(), before.end(), s.rawSpreads));
}

BOOST_AUTO_TEST_CASE(TuneDefaultsFollowEachInstancesOwnValues)
{
    GlobalsRig a;
    GlobalsRig b;
    for (int32_t index = KT_ZarnGlobals::kFirstTune + 1; index <= KT_ZarnGlobals::kLastTune;
         ++index) {
        const float defaultA = a.module->getParameterInfo(index)->defaultValue;
        const float defaultB = b.module->getParameterInfo(index)->defaultValue;
        BOOST_CHECK_EQUAL(defaultA, a.block().rawSpreads[index - KT_ZarnGlobals::kFirstTune]);
        BOOST_CHECK_EQUAL(defaultB, b.block().rawSpreads[index - KT_ZarnGlobals::kFirstTune]);
    }
    // V1T1 keeps its declared default.
    BOOST_CHECK_EQUAL(a.module->getParameterInfo(KT_ZarnGlobals::kFirstTune)->defaultValue, 0.f);
}

struct SlopCase {
    const char* name;
    int32_t slopIndex;
    int32_t firstSlot;
    int32_t slots;
    float slop;
};

std::ostream& operator<<(std::ostream& os, const SlopCase& c)
{
    return os << c.name << " " << c.slop;
}

const SlopCase kSlopCases[] = {
    { "TSlop", KT_ZarnGlobals::kTSlop, 0, 24, 0.f },
    { "TSlop", KT_ZarnGlobals::kTSlop, 0, 24, 100.f },
    { "TSlop", KT_ZarnGlobals::kTSlop, 0, 24, 50.f },
    { "CSlop", KT_ZarnGlobals::kCSlop, 24, 8, 100.f },
    { "CSlop", KT_ZarnGlobals::kCSlop, 24, 8, 30.f },
    { "GSlop", KT_ZarnGlobals::kGSlop, 32, 8, 50.f },
    { "PSlop", KT_ZarnGlobals::kPSlop, 40, 8, 100.f },
    { "ESlop", KT_ZarnGlobals::kESlop, 48, 8, 0.f },
};

// A slop rescales its own group, quadratically, and no other.
BOOST_DATA_TEST_CASE(SlopScalesItsGroupQuadratically, bdata::make(kSlopCases), c)
{
    GlobalsRig rig;
    Settings& s = rig.block();
    rig.module->getParameterInfo(0);
    for (float& value : s.scaledSpreads)
        value = 7.f;
    rig.set(c.slopIndex, c.slop);
    const float factor = (c.slop / 100.f) * (c.slop / 100.f);
    for (int32_t i = 0; i < Settings::kNumSpreads; ++i) {
        if (i >= c.firstSlot && i < c.firstSlot + c.slots)
            BOOST_CHECK_EQUAL(s.scaledSpreads[i], factor * s.rawSpreads[i] / 100.f);
        else
            BOOST_CHECK_EQUAL(s.scaledSpreads[i], 7.f);
    }
    if (c.slop == 100.f && c.slopIndex == KT_ZarnGlobals::kTSlop) {
        for (int32_t i = 0; i < 24; ++i)
            BOOST_CHECK_EQUAL(s.scaledSpreads[i], s.rawSpreads[i] / 100.f);
    }
}

struct RandomCase {
    const char* name;
    int32_t index;
    int32_t firstSlot;
    int32_t slopSlot;
};

std::ostream& operator<<(std::ostream& os, const RandomCase& c)
{
    return os << c.name;
}

const RandomCase kRandomCases[] = {
    { "RndC", KT_ZarnGlobals::kRndC, 24, 1 },
    { "RndG", KT_ZarnGlobals::kRndG, 32, 2 },
    { "RndP", KT_ZarnGlobals::kRndP, 40, 3 },
    { "RndE", KT_ZarnGlobals::kRndE, 48, 4 },
};

// A "Rnd" button draws its eight spreads afresh (two normalised groups of four), rescales them,
// and leaves every other spread alone.
BOOST_DATA_TEST_CASE(RandomButtonRedrawsOnlyItsKind, bdata::make(kRandomCases), c)
{
    GlobalsRig rig;
    Settings& s = rig.block();
    rig.module->getParameterInfo(0);
    s.slops[c.slopSlot] = 60.f;
    const std::vector<float> before(s.rawSpreads, s.rawSpreads + Settings::kNumSpreads);
    // Eight draws of the shared sequence, one per spread.
    KT_RandomSequence expectedAfter = KT_RandomSequence::getSharedState();
    for (int32_t i = 0; i < 8; ++i)
        expectedAfter.draw();
    rig.set(c.index, 1.f);
    const KT_RandomSequence after = KT_RandomSequence::getSharedState();
    BOOST_CHECK_EQUAL(after.adder, expectedAfter.adder);
    BOOST_CHECK_EQUAL(after.value, expectedAfter.value);
    for (int32_t i = 0; i < Settings::kNumSpreads; ++i) {
        const bool inKind = i >= c.firstSlot && i < c.firstSlot + 8;
        // A group's extreme is exactly +-100 before and after, so only the others must move.
        if (inKind && std::fabs(before[size_t(i)]) != 100.f)
            BOOST_CHECK_NE(s.rawSpreads[i], before[size_t(i)]);
        else if (!inKind)
            BOOST_CHECK_EQUAL(s.rawSpreads[i], before[size_t(i)]);
    }
    checkNormalisedGroup(s, c.firstSlot);
    checkNormalisedGroup(s, c.firstSlot + 4);
    const float factor = (60.f / 100.f) * (60.f / 100.f);
    for (int32_t i = c.firstSlot; i < c.firstSlot + 8; ++i)
        BOOST_CHECK_EQUAL(s.scaledSpreads[i], factor * s.rawSpreads[i] / 100.f);
}

BOOST_AUTO_TEST_CASE(PresetBytesThatAreNotNumbersScaleToZero)
{
    GlobalsRig rig;
    Settings& s = rig.block();
    rig.module->getParameterInfo(0);
    auto* pots = static_cast<float*>(rig.module->getParameterPointer(KT_ZarnGlobals::kTPots));
    BOOST_REQUIRE(pots == s.rawSpreads);
    pots[3] = std::nanf("");
    pots[4] = INFINITY;
    pots[5] = -1e9f;
    rig.set(KT_ZarnGlobals::kTSlop, 100.f);
    BOOST_CHECK_EQUAL(s.scaledSpreads[3], 0.f);
    BOOST_CHECK_EQUAL(s.scaledSpreads[4], 0.f);
    BOOST_CHECK_EQUAL(s.scaledSpreads[5], -1.f);
    for (float value : s.scaledSpreads)
        BOOST_CHECK(std::isfinite(value));
}

struct QualityStep {
    enum Kind { Acc, OffAcc, Mode } kind;
    int32_t value;
    int32_t quality;
    int32_t refreshes; ///< message 14 broadcasts by this step
};

struct QualityScript {
    const char* name;
    std::vector<QualityStep> steps;
};

std::ostream& operator<<(std::ostream& os, const QualityScript& s)
{
    return os << s.name;
}

const QualityScript kQualityScripts[] = {
    { "realtime follows Acc",
        { { QualityStep::Acc, 0, 0, 1 }, { QualityStep::Acc, 3, 3, 1 },
            { QualityStep::Acc, 1, 1, 1 } } },
    { "OffAcc waits while realtime",
        { { QualityStep::Acc, 1, 1, 1 }, { QualityStep::OffAcc, 1, 1, 0 },
            { QualityStep::Mode, 1, 3, 1 }, { QualityStep::Mode, 0, 1, 1 } } },
    { "offline best whatever Acc",
        { { QualityStep::OffAcc, 1, 2, 0 }, { QualityStep::Mode, 1, 3, 1 },
            { QualityStep::Acc, 0, 3, 1 }, { QualityStep::OffAcc, 0, 0, 1 },
            { QualityStep::OffAcc, 1, 3, 1 }, { QualityStep::Mode, 0, 0, 1 } } },
    { "offline same", { { QualityStep::Acc, 2, 2, 1 }, { QualityStep::Mode, 1, 2, 1 } } },
};

BOOST_DATA_TEST_CASE(QualityBetweenRealtimeAndOffline, bdata::make(kQualityScripts), script)
{
    GlobalsRig rig;
    Settings& s = rig.block();
    // The block starts as the default patch leaves it.
    rig.set(KT_ZarnGlobals::kAcc, 2.f);
    rig.set(KT_ZarnGlobals::kOffAcc, 0.f);
    BOOST_CHECK_EQUAL(s.quality, 2);
    int32_t step = 0;
    for (const QualityStep& q : script.steps) {
        const int32_t before = rig.counter.refreshes;
        switch (q.kind) {
        case QualityStep::Acc:
            rig.set(KT_ZarnGlobals::kAcc, float(q.value));
            break;
        case QualityStep::OffAcc:
            rig.set(KT_ZarnGlobals::kOffAcc, float(q.value));
            break;
        case QualityStep::Mode:
            rig.renderMode(q.value);
            BOOST_CHECK_EQUAL(rig.module->getRenderMode(), q.value);
            break;
        }
        BOOST_TEST_CONTEXT("step " << step)
        {
            BOOST_CHECK_EQUAL(s.quality, q.quality);
            BOOST_CHECK_EQUAL(rig.counter.refreshes - before, q.refreshes);
        }
        ++step;
    }
}

BOOST_AUTO_TEST_CASE(ValueListsAndOfflineUnavailable)
{
    GlobalsRig rig;
    KT_ValueText* list = nullptr;
    BOOST_REQUIRE_EQUAL(rig.module->getValueList(KT_ZarnGlobals::kAcc, &list), 4);
    BOOST_CHECK_EQUAL(std::string(list[0].text), "draft");
    BOOST_CHECK_EQUAL(std::string(list[3].text), "divine");
    BOOST_REQUIRE_EQUAL(rig.module->getValueList(KT_ZarnGlobals::kOffAcc, &list), 2);
    BOOST_CHECK_EQUAL(std::string(list[1].text), "best");
    rig.renderMode(-1);
    BOOST_REQUIRE_EQUAL(rig.module->getValueList(KT_ZarnGlobals::kOffAcc, &list), 2);
    BOOST_CHECK_EQUAL(std::string(list[0].text), "n/a");
    BOOST_CHECK_EQUAL(std::string(list[1].text), "n/a");
    BOOST_REQUIRE_EQUAL(rig.module->getValueList(KT_ZarnGlobals::kTransM, &list), 4);
    BOOST_CHECK_EQUAL(std::string(list[3].text), "osc reset");
    BOOST_CHECK_EQUAL(rig.module->getValueList(KT_ZarnGlobals::kTSlop, &list), 0);
}

struct PointerCase {
    const char* name;
    int32_t index;
    int32_t slot; ///< -1: no storage
};

std::ostream& operator<<(std::ostream& os, const PointerCase& c)
{
    return os << c.name;
}

const PointerCase kPointerCases[] = {
    { "Acc", 0, 100 },
    { "OffAcc", 1, 101 },
    { "V1T1", 2, 0 },
    { "V8T3", 25, 23 },
    { "TSlop", 26, 88 },
    { "TPots", 27, 0 },
    { "RndC", 28, -1 },
    { "CSlop", 29, 89 },
    { "RndG", 30, -1 },
    { "GSlop", 31, 90 },
    { "RndP", 32, -1 },
    { "PSlop", 33, 91 },
    { "RndE", 34, -1 },
    { "ESlop", 35, 92 },
    { "V1Mod", 36, 56 },
    { "V8Mod", 43, 63 },
    { "V1Led", 44, 193 },
    { "V16Led", 59, 208 },
    { "TransM", 60, 210 },
    { "CtrPge", 61, -1 },
};

BOOST_DATA_TEST_CASE(ParametersLiveInTheirSlots, bdata::make(kPointerCases), c)
{
    GlobalsRig rig;
    void* pointer = rig.module->getParameterPointer(c.index);
    if (c.slot < 0)
        BOOST_CHECK(pointer == nullptr);
    else
        BOOST_CHECK(pointer == rig.shared + 4 * c.slot);
    BOOST_CHECK_EQUAL(std::string(rig.module->getParameterInfo(c.index)->shortName), c.name);
}

BOOST_AUTO_TEST_CASE(VoiceMapSourceWritesTheVoicesValue)
{
    GlobalsRig rig;
    Settings& s = rig.block();
    for (int32_t v = 0; v < 8; ++v)
        s.voiceMod[v] = float(10 * v - 35);
    s.voiceMod[6] = std::nanf("");
    std::vector<float> rows(16 * 8, -9.f);
    KT_RenderIO io {};
    io.mModRows = rows.data();
    io.mNumModBuffers = 8;
    KT_ProcessFrame frame {};
    frame.module = rig.module.get();
    frame.myParams = &s;
    KT_ProcessCallback callback = rig.module->getProcessCallback(&io);
    for (int32_t voice = 0; voice < 16; ++voice) {
        std::fill(rows.begin(), rows.end(), -9.f);
        frame.voiceIndex = uint8_t(voice);
        int32_t first = 1;
        int32_t count = 2;
        callback(&first, &count, &frame, &io);
        const float expected = voice % 8 == 6 ? 0.f : s.voiceMod[voice % 8] * 0.01f;
        for (int32_t step = 0; step < 16; ++step) {
            const bool inCall = step >= 4 && step < 12;
            BOOST_CHECK_EQUAL(rows[size_t(16 * 5 + step)], inCall ? expected : -9.f);
        }
        BOOST_CHECK(
            std::all_of(rows.begin(), rows.begin() + 16 * 5, [](float x) { return x == -9.f; }));
    }
    KT_ModSourceName name {};
    rig.module->getModSourceName(0, &name);
    BOOST_CHECK_EQUAL(std::string(name.name), "VoiceMap");
}

BOOST_AUTO_TEST_CASE(LedsFollowTheActivityWord)
{
    GlobalsRig rig;
    Settings& s = rig.block();
    int32_t voice = 0, kind = 1;
    float value = 1.f, value2 = 0.f;
    s.voiceLeds[4] = 0.5f;
    rig.module->voiceEvent(voice, kind, value, value2, nullptr);
    BOOST_CHECK_EQUAL(s.voiceLeds[4], 0.5f);

    uint32_t activity = 0x8013u;
    rig.module->setVoiceActivitySource(&activity);
    rig.module->voiceEvent(voice, kind, value, value2, nullptr);
    for (int32_t i = 0; i < 16; ++i)
        BOOST_CHECK_EQUAL(s.voiceLeds[i], ((activity >> i) & 1u) != 0 ? 1.f : 0.f);
    activity = 0x2u;
    rig.module->voiceEvent(voice, kind, value, value2, nullptr);
    BOOST_CHECK_EQUAL(s.voiceLeds[0], 0.f);
    BOOST_CHECK_EQUAL(s.voiceLeds[1], 1.f);
    BOOST_CHECK_EQUAL(s.voiceLeds[15], 0.f);
}

BOOST_AUTO_TEST_SUITE_END()
