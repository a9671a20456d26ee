// The wire boss, against this rig's own text parameters "WireSequence" and "WireColorMap": plug
// names (unique also when the hashes collide), the sequence written from the chains (empty
// without chains, whole records only), sequence texts applied on the next tick (10000
// characters applied, 10001 refused with every plug unchained), records of unknown or mismatched
// plugs and looping chains skipped, colours kept in the colour map, and an undo step that brings
// a sequence text back brings the chains back.

#include "KT_Editor/ViewMan/KT_UndoObject.h"
#include "KT_Editor/ViewMan/KT_EventRouter.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Controls/Panes/KT_View_Wire.h"
#include "KT_Editor/ViewMan/KT_UndoHistory.h"
#include "KT_Files/KT_SerializableDictionary.h"
#include "tests/editor/WireTestRig.h"
#include "tests/support/TestLog.h"

#include <boost/test/unit_test.hpp>

#include <memory>
#include <set>
#include <string>

namespace wire_boss_tests {

using WireRig::WireEditor;

/** The rig's skin with the boss; InA and InB select LFO1, InC selects LFO2. */
struct BossEditor : WireEditor {
    BossEditor()
        : WireEditor(true)
    {
        load(WireRig::standardSkin(true));
        a = in("InA");
        b = in("InB");
        c = in("InC");
        boss = in("Boss");
        BOOST_REQUIRE(boss != nullptr);
        setValue(src[0], 1.f);
        setValue(src[1], 1.f);
        setValue(src[2], 2.f);
        boss->timer();
    }
    /** A sequence text from outside (a patch), applied on the next tick. */
    void applySequence(const std::string& text)
    {
        view.setText(sequence, text);
        boss->timer();
    }
    KT_View_WireIn* a = nullptr;
    KT_View_WireIn* b = nullptr;
    KT_View_WireIn* c = nullptr;
    KT_View_WireIn* boss = nullptr;
};

/** `record` padded with ':' to exactly `length` characters (empty records are skipped). */
std::string padded(const std::string& record, size_t length)
{
    return record + std::string(length - record.size(), ':');
}

} // namespace wire_boss_tests

using namespace wire_boss_tests;

BOOST_AUTO_TEST_SUITE(WireBoss)

BOOST_AUTO_TEST_CASE(the_boss_names_every_target_plug_uniquely)
{
    BossEditor e;
    BOOST_TEST(e.boss->getBoss() == e.boss);
    std::set<std::string> names;
    int registered = 0;
    for (const KT_WirePlugEntry& entry : e.boss->getPlugTable()) {
        if (entry.plug == nullptr)
            continue;
        ++registered;
        BOOST_TEST(std::string(entry.name).size() == 3u);
        BOOST_TEST(std::string(entry.name) == entry.plug->getPlugName());
        BOOST_TEST(entry.plug->getBoss() == e.boss);
        names.insert(entry.name);
    }
    BOOST_TEST(registered == 4);
    BOOST_TEST(names.size() == 4u);
    BOOST_TEST(e.boss->findPlug(e.a->getPlugName()) == e.a);
    BOOST_TEST(e.boss->findPlug("") == nullptr);
    BOOST_TEST(e.boss->findPlug("no such plug") == nullptr);
}

BOOST_AUTO_TEST_CASE(plugs_whose_names_collide_get_different_names)
{
    // Three plugs on the same selector hash alike: the later ones step the hash.
    WireEditor e(true);
    std::string skin = WireRig::standardSkin(true);
    skin += WireRig::controlLine("Wire In", "TwinA", 40, 260)
        + WireRig::parameterLine("TwinA", "Wire Param", "Src1");
    skin += WireRig::controlLine("Wire In", "TwinB", 120, 260)
        + WireRig::parameterLine("TwinB", "Wire Param", "Src1");
    e.load(skin);
    const std::string first = e.in("InA")->getPlugName();
    const std::string twinA = e.in("TwinA")->getPlugName();
    const std::string twinB = e.in("TwinB")->getPlugName();
    BOOST_TEST(first.size() == 3u);
    BOOST_TEST(twinA.size() == 3u);
    BOOST_TEST(twinB.size() == 3u);
    BOOST_TEST(first != twinA);
    BOOST_TEST(first != twinB);
    BOOST_TEST(twinA != twinB);
}

BOOST_AUTO_TEST_CASE(a_skin_without_chained_plugs_writes_an_empty_sequence)
{
    BossEditor e;
    e.boss->writeWireSequence(e.a);
    BOOST_TEST(std::string(e.boss->getSequenceText()).empty());
    BOOST_TEST(e.view.text(e.sequence).empty());
    BOOST_TEST(e.view.textWrites > 0);
}

BOOST_AUTO_TEST_CASE(a_chain_is_written_as_one_record_and_read_back_on_the_next_tick)
{
    BossEditor e;
    e.setValue(e.src[1], 0.f);
    e.dragFromTo(WireEditor::centre(e.b), WireEditor::centre(e.a));
    BOOST_REQUIRE(e.b->getChainedTo() == e.a);
    const std::string record = std::string(e.b->getPlugName()) + ">" + e.a->getPlugName() + ":";
    BOOST_TEST(e.view.text(e.sequence) == record);
    // The colour map holds the plugs' colours.
    KT_SerializableDictionary map(128);
    map.deserialize(e.view.text(e.colours));
    BOOST_TEST(map.hasKey(e.b->getPlugName()));
    // Applied again from the text alone: the chain comes back.
    e.applySequence("");
    BOOST_TEST(e.b->getChainedTo() == nullptr);
    e.applySequence(record);
    BOOST_TEST(e.b->getChainedTo() == e.a);
    BOOST_TEST(e.b->isSequenced());
}

BOOST_AUTO_TEST_CASE(ten_thousand_characters_are_applied_and_one_more_is_refused)
{
    struct Case {
        size_t length;
        bool applied;
    };
    for (const Case& c : { Case { 10000, true }, Case { 10001, false } }) {
        BOOST_TEST_CONTEXT(c.length << " characters")
        {
            BossEditor e;
            const std::string record
                = std::string(e.b->getPlugName()) + ">" + e.a->getPlugName() + ":";
            e.applySequence(record);
            BOOST_REQUIRE(e.b->getChainedTo() == e.a);
            ZarnTest::LogCountScope count;
            ZarnTest::LogCapture log;
            e.applySequence(padded(record, c.length));
            BOOST_TEST((e.b->getChainedTo() == e.a) == c.applied);
            BOOST_TEST(log.contains("KT_View_WireIn::reSequenceWires exceeds max length of 10kB")
                == !c.applied);
            if (!c.applied)
                for (const KT_WirePlugEntry& entry : e.boss->getPlugTable())
                    if (entry.plug != nullptr)
                        BOOST_TEST(entry.plug->getChainedTo() == nullptr);
        }
    }
}

BOOST_AUTO_TEST_CASE(records_of_unknown_mismatched_or_looping_plugs_are_skipped)
{
    struct Case {
        const char* what;
        const char* pattern; ///< A, B, C stand for the plugs' names
        bool bChained;
        bool aChained;
    };
    const Case cases[] = {
        { "a plug of another source", "C>A:", false, false },
        { "unknown names", "zzz>A:B>yyy:", false, false },
        { "a plug chained to itself", "B>B:", false, false },
        { "a loop keeps its first link", "B>A:A>B:", true, false },
        { "a record without its end", "B>A", false, false },
        { "a name too long", "BBBBBBBBBB>A:", false, false },
        { "empty records around one", "::>:B>A::>>", true, false },
    };
    for (const Case& c : cases) {
        BOOST_TEST_CONTEXT(c.what)
        {
            BossEditor e;
            std::string text;
            for (const char* p = c.pattern; *p != '\0'; ++p) {
                if (*p == 'A')
                    text += e.a->getPlugName();
                else if (*p == 'B')
                    text += e.b->getPlugName();
                else if (*p == 'C')
                    text += e.c->getPlugName();
                else
                    text += *p;
            }
            e.applySequence(text);
            BOOST_TEST((e.b->getChainedTo() == e.a) == c.bChained);
            BOOST_TEST((e.a->getChainedTo() != nullptr) == c.aChained);
            BOOST_TEST(e.c->getChainedTo() == nullptr);
        }
    }
}

BOOST_AUTO_TEST_CASE(after_an_undo_that_restores_a_sequence_the_chains_come_back_on_the_tick)
{
    BossEditor e;
    const std::string record = std::string(e.b->getPlugName()) + ">" + e.a->getPlugName() + ":";
    e.applySequence(record);
    BOOST_REQUIRE(e.b->getChainedTo() == e.a);
    // A step that empties the sequence, as a patch change would.
    e.viewMan.undoHistory().add(std::make_unique<KT_ViewControl_ParameterUndo>(
        "Change Parameter", &e.view, e.view.getParameterInfo(e.sequence, false), e.boss));
    e.view.setText(e.sequence, "");
    e.viewMan.undoHistory().commit();
    e.boss->timer();
    BOOST_TEST(e.b->getChainedTo() == nullptr);
    e.viewMan.undoHistory().undo();
    BOOST_TEST(e.view.text(e.sequence) == record);
    BOOST_TEST(e.boss->needsResequence());
    e.boss->timer();
    BOOST_TEST(e.b->getChainedTo() == e.a);
}

BOOST_AUTO_TEST_CASE(colours_come_from_the_colour_map_and_follow_a_stepped_colour)
{
    BossEditor e;
    KT_SerializableDictionary map(128);
    map.set(e.a->getPlugName(), "4");
    map.set(e.c->getPlugName(), "2");
    e.view.setText(e.colours, map.serialize());
    e.boss->timer();
    BOOST_TEST(e.a->getColourIndex() == 4);
    BOOST_TEST(e.c->getColourIndex() == 2);
    // A colour set later goes into the map.
    e.c->setProperty("WireColor", 0, "5");
    KT_SerializableDictionary back(128);
    back.deserialize(e.view.text(e.colours));
    BOOST_TEST(back.get(e.c->getPlugName()) == "5");
    // A plug disconnected leaves the map.
    e.c->setProperty("WireColor", 0, nullptr);
    back.deserialize(e.view.text(e.colours));
    BOOST_TEST(!back.hasKey(e.c->getPlugName()));
}

BOOST_AUTO_TEST_CASE(a_sequence_that_arrives_during_a_drag_disconnects_orphaned_chains)
{
    BossEditor e;
    const std::string record = std::string(e.b->getPlugName()) + ">" + e.a->getPlugName() + ":";
    e.applySequence(record);
    BOOST_REQUIRE(e.b->getChainedTo() == e.a);
    // A's cable goes while a drag runs: B's chain leads nowhere and B is disconnected.
    e.setValue(e.src[0], 0.f);
    ZarnTest::LogCountScope count;
    ZarnTest::LogCapture log;
    e.viewMan.eventRouter().handleMouseDown(WireEditor::centre(e.out("Wire@Env1")), 0);
    BOOST_REQUIRE(KT_View_WireIn::isCableDragging());
    e.view.setText(e.sequence, record);
    e.viewMan.eventRouter().handleMouseUp({ 390.f, 10.f });
    BOOST_TEST(log.contains("will remove orphan wire: " + std::string(e.b->getPlugName())));
    BOOST_TEST(e.value(e.src[1]) == 0.f);
    BOOST_TEST(e.b->getSource() == nullptr);
}

BOOST_AUTO_TEST_SUITE_END()
