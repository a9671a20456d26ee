// The high-pass render selection: the member for each model, revision and quality, the
// fallbacks, the HPF-feedback flag it publishes and the clears it requests.

#include <boost/test/data/test_case.hpp>
#include <boost/test/unit_test.hpp>

#include "ZarnHPFRig.h"

#include "Projects/Zarn/HighPass/KT_ZarnHPFSelection.h"

#include <set>
#include <vector>

using ZarnTest::ZarnHPFRig;

namespace {

struct SelectCase {
    int32_t model;
    int32_t revision;
    int32_t quality;
    KT_ProcessCallback expected;
    const char* name;
};

std::ostream& operator<<(std::ostream& out, const SelectCase& c)
{
    return out << "model " << c.model << " rev " << c.revision << " quality " << c.quality << " -> "
               << c.name;
}

const KT_ProcessCallback kNothing = &KT_ZarnHPF::processNothing;
const KT_ProcessCallback kPre = &KT_ZarnHPF::processPre;
const KT_ProcessCallback kDelay = &KT_ZarnHPF::processDelay;

const std::vector<SelectCase> kSelectCases = {
    // "Feedback" and "HPF post" render nothing in the voice, at any quality.
    { 0, 1, 0, kNothing, "empty" },
    { 0, 2, 3, kNothing, "empty" },
    { 1, 1, 1, kNothing, "empty" },
    { 1, 2, 2, kNothing, "empty" },
    // "HPF pre": one render for every quality and revision.
    { 2, 1, 0, kPre, "pre" },
    { 2, 2, 1, kPre, "pre" },
    { 2, 1, 2, kPre, "pre" },
    { 2, 7, 3, kPre, "pre" },
    // "HPF BITE": the member of quality and revision; Rev other than 1 is revision 2.
    { 3, 1, 0, &KT_ZarnHPF::processBite<0, 1>, "bite q0 r1" },
    { 3, 1, 1, &KT_ZarnHPF::processBite<1, 1>, "bite q1 r1" },
    { 3, 1, 2, &KT_ZarnHPF::processBite<2, 1>, "bite q2 r1" },
    { 3, 1, 3, &KT_ZarnHPF::processBite<3, 1>, "bite q3 r1" },
    { 3, 2, 0, &KT_ZarnHPF::processBite<0, 2>, "bite q0 r2" },
    { 3, 2, 1, &KT_ZarnHPF::processBite<1, 2>, "bite q1 r2" },
    { 3, 2, 2, &KT_ZarnHPF::processBite<2, 2>, "bite q2 r2" },
    { 3, 2, 3, &KT_ZarnHPF::processBite<3, 2>, "bite q3 r2" },
    { 3, 0, 3, &KT_ZarnHPF::processBite<3, 2>, "bite q3 r2" },
    { 3, 7, 1, &KT_ZarnHPF::processBite<1, 2>, "bite q1 r2" },
    { 3, -1, 0, &KT_ZarnHPF::processBite<0, 2>, "bite q0 r2" },
    // Model 4: the delay render whatever the quality, even one outside 0..3.
    { 4, 1, 0, kDelay, "delay" },
    { 4, 2, 1, kDelay, "delay" },
    { 4, 1, 2, kDelay, "delay" },
    { 4, 1, 3, kDelay, "delay" },
    { 4, 1, 9, kDelay, "delay" },
    // Other models and qualities outside 0..3 fall back to the empty render.
    { 5, 1, 0, kNothing, "empty" },
    { -1, 1, 2, kNothing, "empty" },
    { 1000, 1, 2, kNothing, "empty" },
    { 2, 1, 4, kNothing, "empty" },
    { 3, 1, -1, kNothing, "empty" },
    { 3, 2, 4, kNothing, "empty" },
};

} // namespace

BOOST_AUTO_TEST_SUITE(ZarnHPFSelection)

BOOST_DATA_TEST_CASE(the_module_returns_the_member_of_its_configuration, kSelectCases, c)
{
    ZarnHPFRig rig;
    rig.hpf.reset();
    rig.params.Model = c.model;
    rig.params.Rev = c.revision;
    rig.settings.quality = c.quality;
    BOOST_TEST((rig.hpf.getProcessCallback(nullptr) == c.expected));
    BOOST_TEST((KT_ZarnHPFSelection::select(c.model, c.revision, c.quality) == c.expected));
}

BOOST_AUTO_TEST_CASE(every_bite_member_is_its_own_render)
{
    std::set<KT_ProcessCallback> members;
    for (int32_t quality = 0; quality < 4; ++quality)
        for (int32_t revision = 1; revision <= 2; ++revision) {
            const KT_ProcessCallback member = KT_ZarnHPFSelection::biteRender(quality, revision);
            BOOST_TEST((member != kNothing));
            BOOST_TEST((member != kPre));
            BOOST_TEST((member != kDelay));
            members.insert(member);
        }
    BOOST_TEST(members.size() == size_t(KT_ZarnHPFSelection::kBiteMembers));
}

BOOST_DATA_TEST_CASE(the_feedback_flag_is_set_only_for_the_feedback_model,
    boost::unit_test::data::make({ 0, 1, 2, 3, 4, 5, -1 }), model)
{
    ZarnHPFRig rig;
    rig.hpf.reset();
    rig.params.Model = model;
    rig.params.Rev = 1;
    rig.settings.quality = 1;
    rig.settings.hpfFeedback = 0x5A;
    rig.hpf.getProcessCallback(nullptr);
    BOOST_TEST(int(rig.settings.hpfFeedback) == (model == 0 ? 1 : 0));
}

BOOST_DATA_TEST_CASE(without_settings_every_model_is_silent_and_the_flag_is_left,
    boost::unit_test::data::make({ 0, 1, 2, 3, 4 }), model)
{
    ZarnHPFRig rig;
    rig.clearFlags();
    rig.params.Model = model;
    rig.params.Rev = 1;
    rig.settings.hpfFeedback = 0x5A;
    BOOST_TEST((rig.hpf.getProcessCallback(nullptr) == kNothing));
    BOOST_TEST(int(rig.settings.hpfFeedback) == 0x5A);
    // The clear is requested even so: the next real selection starts every voice clean.
    for (int32_t v = 0; v < ZarnHPFRig::kVoices; ++v)
        BOOST_TEST(rig.voice(v).needsClear == 1);
}

BOOST_AUTO_TEST_CASE(each_selection_marks_every_voice_and_keeps_note_starts)
{
    ZarnHPFRig rig;
    rig.hpf.reset();
    rig.clearFlags();
    rig.voice(2).noteStarted = 1;
    rig.params.Model = 2;
    rig.hpf.getProcessCallback(nullptr);
    for (int32_t v = 0; v < ZarnHPFRig::kVoices; ++v) {
        BOOST_TEST(rig.voice(v).needsClear == 1);
        BOOST_TEST(rig.voice(v).noteStarted == (v == 2 ? 1 : 0));
    }
}

BOOST_AUTO_TEST_CASE(the_empty_render_touches_nothing)
{
    ZarnHPFRig rig;
    float rows[4 * 64];
    for (int32_t i = 0; i < 4 * 64; ++i)
        rows[i] = float(i);
    KT_RenderIO io {};
    io.mAudioRows = rows;
    io.mNumBuses = 4;
    KT_ProcessFrame frame {};
    frame.myData = &rig.voice(0);
    frame.myParams = &rig.params;
    frame.outputBus = 0;
    frame.inputBus = 2;
    rig.voice(0).needsClear = 1;
    int32_t first = 0;
    int32_t count = 4;
    KT_ZarnHPF::processNothing(&first, &count, &frame, &io);
    for (int32_t i = 0; i < 4 * 64; ++i)
        BOOST_TEST(rows[i] == float(i));
    BOOST_TEST(rig.voice(0).needsClear == 1);
}

BOOST_AUTO_TEST_SUITE_END()
