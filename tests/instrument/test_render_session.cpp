// The render session that the command-line renderer and the benchmark drive: a short render of
// the init patch sounds (not silent, not clipped, the played pitches present, a decaying tail),
// and the preset loader refuses what is not a Zarn preset with a clear message.

#include "KantilFrame/AudioMan/KT_InstanceRecs.h"
#include "KantilFrame/AudioMan/KT_ParameterAccess.h"
#include "KantilFrame/Objects/KT_RenderIO.h"
#include "Platform/KT_Platform.h"
#include "Projects/Zarn/Zarn_AudioMan.h"
#include "Projects/Zarn/Zarn_RenderSession.h"
#include "tests/instrument/EngagedZarn.h"
#include "tests/support/SignalMeasure.h"
#include "tests/support/TestLog.h"
#include "tests/support/TestNumbers.h"

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace bdata = boost::unit_test::data;

namespace {

using TestNumbers::kPi;
using TestNumbers::kRate;
using ZarnTest::rms;
using ZarnTest::SessionFixture;

/** Power of `x[begin, end)` at `hz` (Hann-windowed Goertzel). */
double powerAt(const std::vector<float>& x, size_t begin, size_t end, double hz)
{
    const size_t n = end - begin;
    const double w = 2.0 * kPi * hz / kRate;
    const double coeff = 2.0 * std::cos(w);
    double s1 = 0.0;
    double s2 = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double window = 0.5 - 0.5 * std::cos(2.0 * kPi * double(i) / double(n - 1));
        const double s0 = double(x[begin + i]) * window + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}

/** The strongest frequency within a whole tone of `hz`, in cents from `hz`. */
double strongestCents(const std::vector<float>& x, size_t begin, size_t end, double hz)
{
    double best = -1.0;
    double bestCents = 0.0;
    for (int32_t cents = -200; cents <= 200; cents += 2) {
        const double p = powerAt(x, begin, end, hz * std::exp2(cents / 1200.0));
        if (p > best) {
            best = p;
            bestCents = cents;
        }
    }
    return bestCents;
}

std::string writeFile(const std::string& name, const std::string& bytes)
{
    const std::string path = ZarnTest::home() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

struct BadPreset {
    const char* label;
    std::string bytes;
    const char* message;
};

std::ostream& operator<<(std::ostream& os, const BadPreset& c)
{
    return os << c.label;
}

const BadPreset kBadPresets[] = {
    { "empty", "", "is empty" },
    { "only zero bytes", std::string(4, '\0'), "is empty" },
    { "another product", "#KT=Other\n#Vers=1\n#cm=main\nCcOp=10.00\n", "is not a Zarn preset" },
    { "product name inside a line", "x#KT=Zarn\n", "is not a Zarn preset" },
    { "binary",
        std::string("\x7f"
                    "ELF\0\0#KT=Zarn\n",
            15),
        "is not a Zarn preset" },
};

} // namespace

BOOST_FIXTURE_TEST_SUITE(RenderSession, SessionFixture)

BOOST_AUTO_TEST_CASE(InitPatchPhraseSoundsAtItsPitchesAndDecays)
{
    Zarn_RenderSession::Settings settings;
    settings.sampleRate = kRate;
    settings.blockSize = 64;
    Zarn_RenderSession session(settings);
    Zarn_AudioMan& am = session.audioMan();
    const float transpose
        = am.getParameterValue(am.parameterAccess().findParameterID("VCC", "Trsp"), false);

    // Two single notes one after the other, then silence for the tail.
    const int32_t notes[2] = { 57, 64 };
    session.queueNote(0.0, 0.7, notes[0], 100);
    session.queueNote(0.8, 0.7, notes[1], 100);
    std::vector<float> left;
    std::vector<float> right;
    session.render(session.framesOf(4.5), left, right);
    BOOST_REQUIRE_EQUAL(left.size(), size_t(4.5 * kRate));
    BOOST_CHECK_EQUAL(session.pendingMessages(), 0);

    float peak = 0.f;
    bool finite = true;
    for (size_t i = 0; i < left.size(); ++i) {
        finite = finite && std::isfinite(left[i]) && std::isfinite(right[i]);
        peak = std::max({ peak, std::fabs(left[i]), std::fabs(right[i]) });
    }
    BOOST_REQUIRE(finite);
    BOOST_CHECK_LT(peak, 1.f); // no clipping
    BOOST_REQUIRE_GT(peak, 0.01f); // not silent

    // The sustained part of each note: its fundamental is the strongest partial near it and
    // stands well above the spectrum between the first two harmonics.
    for (int32_t k = 0; k < 2; ++k) {
        BOOST_TEST_CONTEXT("note " << notes[k])
        {
            const double hz = 440.0 * std::exp2((notes[k] + transpose - 69.0) / 12.0);
            const size_t begin = size_t((0.8 * k + 0.25) * kRate);
            const size_t end = begin + size_t(0.4 * kRate);
            BOOST_CHECK_LE(std::fabs(strongestCents(left, begin, end, hz)), 30.0);
            BOOST_CHECK_GT(
                powerAt(left, begin, end, hz), 30.0 * powerAt(left, begin, end, 1.5 * hz));
        }
    }

    // The tail after the last note off (1.5 s) decays: each half second is quieter than the one
    // before, and the last one lies 40 dB below the sounding level.
    const double sounding = rms(left, size_t(0.3 * kRate), size_t(0.6 * kRate));
    double previous = sounding;
    for (double t = 2.0; t + 0.5 <= 4.5; t += 0.5) {
        const double level = rms(left, size_t(t * kRate), size_t((t + 0.5) * kRate));
        BOOST_TEST_CONTEXT("tail at " << t << " s")
        {
            BOOST_CHECK_LE(level, previous);
        }
        previous = level;
    }
    BOOST_CHECK_LT(previous, 0.01 * sounding);
}

BOOST_AUTO_TEST_CASE(MessagesAreHandedOverInTheirBlock)
{
    Zarn_RenderSession::Settings settings;
    settings.blockSize = 100;
    Zarn_RenderSession session(settings);
    // Queued out of order: the session sorts by time, keeping queue order at equal times.
    session.queueNote(0.5, 0.1, 60, 100);
    session.queueNote(0.0, 0.1, 62, 100);
    const uint8_t sysex[3] = { 0xF0, 0x01, 0xF7 };
    session.queueMessage(0.2, sysex, 3); // not a channel message: ignored
    const uint8_t shortNote[2] = { 0x90, 60 };
    session.queueMessage(0.2, shortNote, 2); // too short: ignored
    BOOST_CHECK_EQUAL(session.pendingMessages(), 4);
    BOOST_CHECK_CLOSE(session.eventsEndSeconds(), 0.6, 1e-9);
    std::vector<float> left;
    std::vector<float> right;
    session.render(session.framesOf(0.3), left, right);
    BOOST_CHECK_EQUAL(session.pendingMessages(), 2); // the note at 0.5 s waits
    session.render(session.framesOf(0.35), left, right);
    BOOST_CHECK_EQUAL(session.pendingMessages(), 0);
    BOOST_CHECK_EQUAL(session.renderedFrames(), session.framesOf(0.65));
}

BOOST_AUTO_TEST_CASE(SettingsAreKeptInRange)
{
    Zarn_RenderSession::Settings settings;
    settings.sampleRate = 1e9;
    settings.blockSize = 0;
    settings.quality = 1;
    Zarn_RenderSession session(settings);
    BOOST_CHECK_EQUAL(session.settings().sampleRate, Zarn_RenderSession::kMaxSampleRate);
    BOOST_CHECK_EQUAL(session.settings().blockSize, 1);
    Zarn_AudioMan& am = session.audioMan();
    BOOST_CHECK_EQUAL(
        am.getParameterValue(am.parameterAccess().findParameterID("OPT", "Acc"), false), 1.f);
    BOOST_CHECK_EQUAL(am.getIORecord()->mSampleRateInt, 192000);
}

BOOST_AUTO_TEST_CASE(PresetFileIsLoadedAndTheQualityKept)
{
    Zarn_RenderSession::Settings settings;
    settings.quality = 3;
    Zarn_RenderSession session(settings);
    Zarn_AudioMan& am = session.audioMan();
    // The init patch with another cutoff, as a preset file.
    std::string text = Zarn_AudioMan::getDefaultPatchText();
    const size_t at = text.find("Freq=41.00");
    BOOST_REQUIRE(at != std::string::npos);
    text.replace(at, 10, "Freq=77.00");
    const std::string path = writeFile("cutoff.vzp", text);
    std::string error;
    BOOST_CHECK(session.loadPresetFile(path, error));
    BOOST_CHECK_EQUAL(error, "");
    BOOST_CHECK_EQUAL(
        am.getParameterValue(am.parameterAccess().findParameterID("VCF1", "Freq"), false), 77.f);
    // The patch says "great" (2); the session's quality is applied over it.
    BOOST_CHECK_EQUAL(
        am.getParameterValue(am.parameterAccess().findParameterID("OPT", "Acc"), false), 3.f);
}

BOOST_AUTO_TEST_CASE(MissingPresetFileIsReported)
{
    Zarn_RenderSession session(Zarn_RenderSession::Settings {});
    std::string error;
    BOOST_CHECK(!session.loadPresetFile(ZarnTest::home() + "/no such preset.vzp", error));
    BOOST_CHECK_NE(error.find("cannot open preset file"), std::string::npos);
}

BOOST_AUTO_TEST_CASE(FolderAsPresetFileIsRefusedAndThePatchKept)
{
    Zarn_RenderSession session(Zarn_RenderSession::Settings {});
    Zarn_AudioMan& am = session.audioMan();
    const std::string folder = ZarnTest::home() + "/a preset folder";
    BOOST_REQUIRE(KT_Platform::makeDirectories(folder));
    std::string error;
    BOOST_CHECK(!session.loadPresetFile(folder, error));
    BOOST_CHECK_EQUAL(error, "preset file '" + folder + "' is a folder");
    BOOST_CHECK_EQUAL(
        am.getParameterValue(am.parameterAccess().findParameterID("main", "CcOp"), false), 74.f);
}

BOOST_DATA_TEST_CASE(BrokenPresetIsRefusedAndThePatchKept, bdata::make(kBadPresets), c)
{
    Zarn_RenderSession session(Zarn_RenderSession::Settings {});
    Zarn_AudioMan& am = session.audioMan();
    const std::string path = writeFile("bad.vzp", c.bytes);
    std::string error;
    BOOST_CHECK(!session.loadPresetFile(path, error));
    BOOST_CHECK_NE(error.find(c.message), std::string::npos);
    BOOST_CHECK_NE(error.find(path), std::string::npos);
    BOOST_CHECK_EQUAL(
        am.getParameterValue(am.parameterAccess().findParameterID("main", "CcOp"), false), 74.f);
}

BOOST_AUTO_TEST_SUITE_END()
