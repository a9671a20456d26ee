#pragma once
/**
 * The editor's MIDI learn controls.
 *
 * `KT_View_MidiLearnPane` (skin type "MidiLearnPane", 200 x 200, a container): the learn mode.
 * It is a pane laid over the controls; while it is shown, a click on it that lies over a value
 * control (`isValueControl`) arms MIDI learn for that control's learnable parameters
 * (`collectLearnableParameters`): one parameter is armed alone (`KT_ViewMan::startMidiLearn`);
 * the parameters of an on/off button or a control link are armed together (the first started,
 * each further one added with `KT_ViewMan::addMidiLearn`), as long as they are no more than the
 * learn group holds (8); any other control with several parameters, and a group of more than 8,
 * gets a menu of its parameters, of which the chosen one is armed. The pane's own children take
 * their clicks as usual.
 *
 * While shown (in play mode) the pane draws the MIDI-learn mark over every learnable value
 * control beneath it (`KT_ViewControl::drawMidiLearnOverlay`): filled where a parameter has an
 * assignment in the MIDI-assign map, framed "CC select" where one is armed. Without colours or a
 * graphic of its own the pane lets the controls show through (no panel look). Hiding the pane
 * cancels an armed learn. Made named "MidiLearnPane": that name is the InterCom addressee of
 * "MIDI_ASSIGN_MAP_CHANGED", on which it rereads the assigned parameters, and the name by which
 * the other controls leave the learn items out of their menus.
 *
 * `KT_View_MidiAssignMenu` (skin type "MidiAssignMenu", 430 x 12): the table of the MIDI-assign
 * map, one row per entry: channel ("any", "1" .. "16") and mode and controller type (each a
 * chooser), controller (dragged, sent at the release), the parameter, and a delete button.
 * A change goes to the audio preferences as "SINGLE_MIDI_ASSIGN_CHANGED" (entry index, "->",
 * the entry line), a deletion as "SINGLE_MIDI_ASSIGN_DELETED" (entry index), both addressed to
 * "Preferences"; the table then rereads the map, and rereads it again on "MIDI_ASSIGN_MAP_CHANGED"
 * (it is made named "MidiAssignMenu", the addressee). An edit of a row whose entry changed in the
 * map since the table read it is dropped (logged) and the table rereads.
 *
 * The map is the instance's audio preferences' one, reached through the view interface's audio
 * manager; without it both controls show nothing assigned.
 *
 * Thread contract: UI thread only. The map's entries are read under the map's lock.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Controls/Graphs/KT_View_Table.h"
#include "KT_Editor/Controls/Panes/KT_View_Pane.h"
#include "ObjectLibrary/KT_MidiAssign.h"

#include <cstdint>
#include <string>
#include <vector>

class KT_View_Interface;

/** The MIDI-assign map of the editor's instance, or null (no view interface, audio manager or
 *  audio preferences). */
MidiAssignMap* KT_findEditorMidiAssignMap(KT_View_Interface* viewInterface);

class KT_View_MidiLearnPane : public KT_View_Pane {
public:
    /** The menu id of the parameter menu and its items' command. */
    static constexpr int32_t kLearnMenu = 0x4D4C;
    static constexpr int32_t kLearnCommand = 1;

    KT_CONTROL_TYPE()

    /** A pane named "MidiLearnPane". */
    KT_View_MidiLearnPane(KT_ViewMan* viewMan, const KT_Rect& bounds);
    ~KT_View_MidiLearnPane() override;

    /** The value control under `point` beneath this pane (a label's value control), or null. */
    KT_ViewControl* findValueControlAt(const KT_Point& point);
    /** Arms learning for `control` as the class comment says (a menu opens at `point`);
     *  false when it has no learnable parameter or there is no view manager. */
    bool armLearning(KT_ViewControl* control, const KT_Point& point);
    /** Rereads the assigned parameters from the map and redraws. */
    void rereadMap();
    /** Whether the map (as last read) assigns a controller to `parameter`. */
    bool isAssigned(int32_t parameter) const;
    const std::vector<int32_t>& getAssignedParameters() const { return mAssigned; }

    void receiveCom(const char* subject, const char* body) override;
    void setLayerVisible(bool visible, uint32_t layerMask, bool siblingsToo) override;
    void draw(KT_Context& context) override;
    bool mouseDown(const KT_Point& point, uint32_t flags) override;
    bool performMenu(
        const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item) override;

private:
    /** Marks the learnable value controls under the pane. */
    void drawLearnOverlays(KT_Context& context);

    /** Sorted parameter indices that have an entry in the map. */
    std::vector<int32_t> mAssigned;
};

class KT_View_MidiAssignMenu : public KT_View_AbstractTableControl {
public:
    enum ColumnId : int32_t {
        kColumnChannel = 1,
        kColumnController,
        kColumnParameter,
        kColumnMode,
        kColumnType,
        kColumnDelete,
    };
    /** Channel names: "any", then "1" to "16". */
    static constexpr int32_t kChannelNames = 17;
    /** Controller names "0" .. "255"; learning and the drag give 0 .. 127. */
    static constexpr int32_t kControllerNames = 256;
    static constexpr int32_t kMaxController = 127;

    KT_CONTROL_TYPE()

    /** A table named "MidiAssignMenu" with its paging actions. */
    KT_View_MidiAssignMenu(KT_ViewMan* viewMan, const KT_Rect& bounds);
    ~KT_View_MidiAssignMenu() override;

    int32_t getNumberOfRows() override;
    /** Copies the map's entries (under its lock). */
    void updateRows() override;
    /** "MIDI_ASSIGN_MAP_CHANGED": the tables of the chain reread the map. */
    void receiveCom(const char* subject, const char* body) override;

    /** The entry shown in `row` as last read (null outside). */
    const MidiAssignEntry* getRow(int32_t row) const;
    /** The row's entry becomes `entry` locally (a running drag) without being sent. */
    void setRowLocally(int32_t row, const MidiAssignEntry& entry);
    /** Sends the row's entry as changed to `entry`; false when refused (logged). */
    bool sendChanged(int32_t row, const MidiAssignEntry& entry);
    /** Sends the row's deletion; false when refused (logged). */
    bool sendDeleted(int32_t row);
    /** "Module:Parameter" of the row's parameter ("none" without one). */
    std::string parameterText(int32_t row);

    static const KT_ChoiceName* channelNames();
    static const KT_ChoiceName* controllerNames();
    static const KT_ChoiceName* modeNames();
    static const KT_ChoiceName* typeNames();

private:
    /** Whether the map's entry `row` is still the one read (channel, controller, parameter). */
    bool rowStillInMap(int32_t row);

    std::vector<MidiAssignEntry> mRows;
    bool mRowsRead = false;
};
