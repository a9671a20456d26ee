// The voice mixer "VCA1: VoiceMix1": its parameter records, the block the low-pass renders read,
// its set-up words, the per-voice record the voice events update, and reset.

#include "Projects/Zarn/KT_ZarnVoiceMixer.h"
#include "Projects/Zarn/Shared/KT_ZarnVoiceMixerParams.h"
#include "tests/framework/CircuitFixture.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <ostream>
#include <string>

namespace bdata = boost::unit_test::data;

namespace {

/** The mixer with its memory for a number of voices. */
struct MixerRig {
    explicit MixerRig(int32_t voices = 4, int32_t channels = 1, int32_t channelMode = 0)
        : mixer(std::make_unique<KT_ZarnVoiceMixer>(
            &audioMan, "VCA1: VoiceMix1", channels, channelMode))
    {
        const int32_t voiceBytes = mixer->sumVoiceMemorySize();
        voiceBlock = std::make_unique<CircuitTest::Block>(size_t(voiceBytes) * size_t(voices));
        sharedBlock = std::make_unique<CircuitTest::Block>(size_t(mixer->sumSharedMemorySize()));
        uint8_t* voiceCursor = voiceBlock->data;
        uint8_t* sharedCursor = sharedBlock->data;
        mixer->assignMemory(voiceCursor, sharedCursor, &rig.io);
        if (voices > 1)
            mixer->setVoiceLayout(voices, voiceBytes);
    }
    int32_t event(int32_t voice, int32_t kind)
    {
        float a = 0.f;
        float b = 0.f;
        return mixer->voiceEvent(voice, kind, a, b, &rig.io);
    }
    KT_ZarnVoiceMixerParams& block() { return *mixer->params(); }

    ZarnTest::TestAudioMan audioMan;
    CircuitTest::RenderRig rig;
    std::unique_ptr<KT_ZarnVoiceMixer> mixer;
    std::unique_ptr<CircuitTest::Block> voiceBlock;
    std::unique_ptr<CircuitTest::Block> sharedBlock;
};

struct Record {
    int32_t index;
    const char* shortName;
    const char* longName;
    int32_t type;
    float min, max, def;
    int32_t flags;
    /** Byte offset of the value in the block. */
    size_t offset;
};

std::ostream& operator<<(std::ostream& os, const Record& r)
{
    return os << r.shortName;
}

const Record kMixerRecords[] = {
    { 0, "Pan", "Pan", 1, -100.f, 100.f, 0.f, 0xF, offsetof(KT_ZarnVoiceMixerParams, pan) },
    { 1, "Vol", "Volume", 1, 0.f, 100.f, 50.f, 0xF, offsetof(KT_ZarnVoiceMixerParams, vol) },
    { 2, "Gate", "Gate", 0, 0.f, 0.f, 0.f, 0x10110, offsetof(KT_ZarnVoiceMixerParams, gate) },
    { 3, "VCA", "VCA", 0, 0.f, 0.f, 0.f, 0x500010, offsetof(KT_ZarnVoiceMixerParams, vca) },
    { 4, "ModSrc", "Modulation", 0, 0.f, 0.f, 0.f, 0x10,
        offsetof(KT_ZarnVoiceMixerParams, modSrc) },
    { 5, "ModDpt", "ModDepth", 1, -100.f, 100.f, 0.f, 0xF,
        offsetof(KT_ZarnVoiceMixerParams, modDpt) },
    { 6, "PanSrc", "PanModulation", 0, 1.f, 0.f, 0.f, 0x10,
        offsetof(KT_ZarnVoiceMixerParams, panSrc) },
    { 7, "PanDpt", "PanModDepth", 1, -100.f, 100.f, 0.f, 0xF,
        offsetof(KT_ZarnVoiceMixerParams, panDpt) },
    { 8, "Mode", "Mode", 0, 0.f, 2.f, 0.f, 0, offsetof(KT_ZarnVoiceMixerParams, mode) },
    { 9, "Offset", "Offset", 1, -1.f, 1.f, -0.12f, 0xD, offsetof(KT_ZarnVoiceMixerParams, offset) },
};

} // namespace

BOOST_AUTO_TEST_SUITE(VoiceMixer)

BOOST_DATA_TEST_CASE(RecordsAndBlockPlaces, bdata::make(kMixerRecords), expected)
{
    MixerRig r;
    const ParameterInfo* info = r.mixer->getParameterInfo(expected.index);
    BOOST_TEST_REQUIRE(info != nullptr);
    BOOST_TEST(std::string(info->shortName) == expected.shortName);
    BOOST_TEST(std::string(info->longName) == expected.longName);
    BOOST_TEST(info->type == expected.type);
    BOOST_TEST(info->minValue == expected.min);
    BOOST_TEST(info->maxValue == expected.max);
    BOOST_TEST(info->defaultValue == expected.def);
    BOOST_TEST(info->flags == expected.flags);
    const auto* base = reinterpret_cast<const uint8_t*>(r.mixer->getSharedMemory());
    BOOST_TEST(static_cast<const uint8_t*>(r.mixer->getParameterPointer(expected.index))
        == base + expected.offset);
}

BOOST_AUTO_TEST_CASE(ModuleShapeAndLists)
{
    MixerRig r;
    BOOST_TEST(r.mixer->getParameterInfo(10) == nullptr);
    BOOST_TEST(r.mixer->getParameterInfo(-1) == nullptr);
    BOOST_TEST(r.mixer->getParameterPointer(10) == nullptr);
    BOOST_TEST(r.mixer->getNumParameters(false) == 10);
    BOOST_TEST(r.mixer->getNumModSources() == 0);
    BOOST_TEST((r.mixer->getFlags() & 0x40100) == 0x40100);
    BOOST_TEST(r.mixer->getSharedMemorySize() == 52);
    KT_ValueText* list = nullptr;
    BOOST_TEST(r.mixer->getValueList(KT_ZarnVoiceMixer::kMode, &list) == 3);
    BOOST_TEST(std::string(list[0].text) == "lin");
    for (int32_t i = 0; i < 10; ++i) {
        if (i != KT_ZarnVoiceMixer::kMode)
            BOOST_TEST(r.mixer->getValueList(i, &list) == 0);
    }
}

BOOST_DATA_TEST_CASE(SetupWritesChannelModeAndChannelCount,
    bdata::make({ 0, 1, 3 }) ^ bdata::make({ 1, 2, 1 }), channelMode, channels)
{
    MixerRig r(2, channels, channelMode);
    BOOST_TEST(r.block().channelMode == channelMode);
    BOOST_TEST(r.block().numChannels == channels);
    BOOST_TEST(r.block().reserved == 0);
    BOOST_TEST(r.mixer->voiceRecord(0)->restart == 1);
}

BOOST_AUTO_TEST_CASE(VoiceEventsUpdateOnlyTheirVoicesRecord)
{
    MixerRig r(4);
    for (int32_t v = 0; v < 4; ++v)
        *r.mixer->voiceRecord(v) = KT_ZarnVoiceMixer::VoiceRecord { 0, 7, 0.25f };
    r.event(2, 1);
    BOOST_TEST(r.mixer->voiceRecord(2)->restart == 1);
    BOOST_TEST(r.mixer->voiceRecord(2)->fadeCounter == 0);
    r.event(1, 2);
    BOOST_TEST(r.mixer->voiceRecord(1)->fadeCounter == KT_ZarnVoiceMixer::kFadeCount);
    BOOST_TEST(r.mixer->voiceRecord(1)->fadeGain == 1.f);
    BOOST_TEST(r.mixer->voiceRecord(1)->restart == 0);
    // Codes 0 and 3 and unknown codes change nothing; neither do voices out of range.
    for (int32_t kind : { 0, 3, 202, 99 })
        r.event(3, kind);
    r.event(9, 1);
    r.event(-1, 2);
    BOOST_TEST(r.mixer->voiceRecord(3)->restart == 0);
    BOOST_TEST(r.mixer->voiceRecord(3)->fadeCounter == 7);
    BOOST_TEST(r.mixer->voiceRecord(3)->fadeGain == 0.25f);
    BOOST_TEST(r.mixer->voiceRecord(0)->fadeCounter == 7);

    r.mixer->reset();
    for (int32_t v = 0; v < 4; ++v) {
        BOOST_TEST(r.mixer->voiceRecord(v)->restart == 1);
        BOOST_TEST(r.mixer->voiceRecord(v)->fadeCounter == 0);
    }
}

BOOST_AUTO_TEST_CASE(SourceSelectorsStoreRoundedIntegers)
{
    MixerRig r;
    struct Change {
        int32_t index;
        float value;
        int32_t stored;
    };
    const Change changes[] = { { KT_ZarnVoiceMixer::kGate, 4.4f, 4 },
        { KT_ZarnVoiceMixer::kVCA, 1.5f, 2 }, { KT_ZarnVoiceMixer::kModSrc, 16.49f, 16 },
        { KT_ZarnVoiceMixer::kVCA, std::numeric_limits<float>::quiet_NaN(), 0 } };
    for (const Change& c : changes) {
        int32_t index = c.index;
        float value = c.value;
        float extra = 0.f;
        r.mixer->parameterChanged(index, value, extra);
        BOOST_TEST(*static_cast<int32_t*>(r.mixer->getParameterPointer(c.index)) == c.stored);
    }
    // Other parameters are not touched by the notification.
    r.block().pan = 12.f;
    int32_t index = KT_ZarnVoiceMixer::kPan;
    float value = 99.f;
    float extra = 0.f;
    r.mixer->parameterChanged(index, value, extra);
    BOOST_TEST(r.block().pan == 12.f);
}

BOOST_AUTO_TEST_SUITE_END()
