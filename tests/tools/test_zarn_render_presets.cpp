// zarn-render --preset with every preset format it plays. One patch (the instrument's init patch
// with another filter cutoff) is written as a .vzp, an .fxp, a .vstpreset with and without a
// VST2 wrapper's header and an .nksf by tests/presets/preset_fixtures.py; each renders the same
// samples, which differ from the init patch's. Damaged, foreign and unplayable files end the
// tool with one line that gives the reason, and no WAV file (cut or overwritten preset texts and
// files of another plug-in among them).

#include "Projects/Zarn/Zarn_AudioMan.h"
#include "tests/presets/PresetFileFixtures.h"
#include "tests/support/TestLog.h"
#include "tests/tools/RenderToolRun.h"

#include <boost/test/unit_test.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace RenderPresetTests {

namespace fs = std::filesystem;
using namespace ZarnRenderTest;

/** The init patch with the filter cutoff moved, so that a loaded preset is heard. */
std::string renderPresetPatch()
{
    std::string text = Zarn_AudioMan::getDefaultPatchText();
    const size_t at = text.find("Freq=41.00");
    BOOST_TEST_REQUIRE(at != std::string::npos);
    text.replace(at, 10, "Freq=77.00");
    return text;
}

/** The fixture folder of this process, written once (outside the tool's work folder). */
const fs::path& renderPresetFixtures()
{
    static const fs::path folder = [] {
        const fs::path made = fs::path(ZarnTest::home()) / "render-presets";
        PresetFileFixtures::make(made, renderPresetPatch());
        // The tool takes a suffix in any letter case.
        fs::copy_file(made / "program.fxp", made / "Program.FXP");
        return made;
    }();
    return folder;
}

/** Renders the half-second note of the work folder with the preset; the samples written. */
std::vector<float> renderWithPreset(const char* preset)
{
    std::vector<std::string> arguments { "--out", "preset.wav", "--midi", "song.mid", "--tail",
        "0.1" };
    if (preset != nullptr) {
        arguments.push_back("--preset");
        arguments.push_back((renderPresetFixtures() / preset).string());
    }
    const Run run = runRender(arguments);
    BOOST_TEST_REQUIRE(run.exited, "ended by signal " << -run.code << ": " << run.messages);
    BOOST_TEST_REQUIRE(run.code == 0, run.messages);
    checkNoReport(run);
    return wavSamples(workFolder() + "/preset.wav");
}

struct RefusedPreset {
    const char* file;
    const char* says;
};

const RefusedPreset kRefusedPresets[] = {
    { "short.fxp", "the file is shorter than its 60-byte header" },
    { "past-end.vstpreset", "a chunk of the file lies past its end" },
    { "cut.nksf", "not a readable NKS sound file" },
    { "foreign.nksf", "the sound belongs to another plug-in (id 'Abcd')" },
    { "random.vzp", "is not a Zarn preset" },
    { "cut.vzp", "the file is damaged: line " },
    { "overwritten.vzp", "the file is damaged: line " },
    { "overwritten.fxp", "the state in the file is damaged: line " },
    { "foreign.fxp", "the file is a preset of another plug-in (id 'Abcd', not 'ZaRn')" },
    { "foreign.vstpreset", "the file is a preset of another plug-in (class id 41626364" },
    { "foreign-wrapped.vstpreset", "the file is a preset of another plug-in (id 'Abcd'" },
    { "preset.aupreset",
        "is not a preset file that can be played (.vzp, .fxp, .vstpreset or "
        ".nksf)" },
    { "scale.tun", "is not a preset file that can be played" },
};

} // namespace RenderPresetTests

using namespace RenderPresetTests;

BOOST_AUTO_TEST_SUITE(ZarnRenderPresets)

BOOST_AUTO_TEST_CASE(OnePatchInEveryFormatRendersTheSameSamples)
{
    const std::vector<float> reference = renderWithPreset("plain.vzp");
    BOOST_TEST_REQUIRE(!reference.empty());
    BOOST_TEST((renderWithPreset(nullptr) != reference), "the preset changes nothing heard");
    for (const char* preset :
        { "program.fxp", "Program.FXP", "wrapped.vstpreset", "plain.vstpreset", "sound.nksf" }) {
        BOOST_TEST_CONTEXT(preset)
        {
            const std::vector<float> samples = renderWithPreset(preset);
            BOOST_TEST(samples.size() == reference.size());
            BOOST_TEST((samples == reference));
        }
    }
}

BOOST_AUTO_TEST_CASE(APresetThatCannotBePlayedEndsTheToolWithItsReason)
{
    for (const RefusedPreset& c : kRefusedPresets) {
        BOOST_TEST_CONTEXT(c.file)
        {
            const std::string out = workFolder() + "/refused-preset.wav";
            fs::remove(out);
            const std::string preset = (renderPresetFixtures() / c.file).string();
            const Run run = runRender({ "--out", "refused-preset.wav", "--preset", preset });
            BOOST_TEST(run.exited, "ended by signal " << -run.code << ": " << run.messages);
            BOOST_TEST(run.code == 1, run.messages);
            checkNoReport(run);
            const std::vector<std::string> lines = ZarnTest::linesOf(run.messages);
            BOOST_TEST_REQUIRE(lines.size() == 1u, run.messages);
            BOOST_TEST(lines.front().rfind("zarn-render: ", 0) == 0u, lines.front());
            BOOST_TEST(lines.front().find(preset) != std::string::npos, lines.front());
            BOOST_TEST(lines.front().find(c.says) != std::string::npos, lines.front());
            BOOST_TEST(!fs::exists(out));
        }
    }
}

BOOST_AUTO_TEST_SUITE_END()
