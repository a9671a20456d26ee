// The MIDI learn pane (arming learn by a click, the learn marks) and the table of the MIDI-assign
// map (edits sent to the audio preferences).

#include "KT_Editor/Controls/Values/KT_View_MidiLearn.h"

#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Controls/Values/KT_View_Button.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/AudioMan/KT_AudioServices.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Math/KT_SharedTables.h"
#include "ObjectLibrary/KT_PreferencesAudio.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

namespace {

/** Controls a walk over the tree looks at before it gives up. */
constexpr int32_t kLearnTreeVisitBudget = 200000;

bool learnRectsMeet(const KT_Rect& a, const KT_Rect& b)
{
    return a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h;
}

/** Controls whose parameters are learned as one group: buttons (value and mirror) and links. */
bool learnsTogether(const KT_ViewControl& control)
{
    if (dynamic_cast<const KT_View_Button*>(&control) != nullptr)
        return true;
    const KT_ControlTypeInfo* type = control.getTypeName();
    return type != nullptr && std::strcmp(type->typeName, "ControlLink") == 0;
}

class PaneLearnQuery final : public KT_ViewControl::MidiLearnQuery {
public:
    PaneLearnQuery(const KT_View_MidiLearnPane& pane, const KT_ViewMan* viewMan)
        : mPane(pane)
        , mViewMan(viewMan)
    {
    }
    bool isAssigned(int32_t parameter) const override { return mPane.isAssigned(parameter); }
    bool isPicked(int32_t parameter) const override
    {
        return mViewMan != nullptr && mViewMan->getMidiLearnGroupCount() > 0
            && mViewMan->isInMidiLearnGroup(parameter);
    }

private:
    const KT_View_MidiLearnPane& mPane;
    const KT_ViewMan* mViewMan;
};

void copyChoiceName(KT_ChoiceName& target, const char* text)
{
    std::memset(target, 0, sizeof(KT_ChoiceName));
    std::memcpy(target, text, strnlen(text, sizeof(KT_ChoiceName) - 1));
}

/** The names of the table's choosers, made once. */
struct AssignNames {
    AssignNames()
    {
        copyChoiceName(channel[0], "any");
        for (int32_t i = 1; i < KT_View_MidiAssignMenu::kChannelNames; ++i)
            KT_STD::sprintv(channel[i], sizeof(KT_ChoiceName), "%d", i);
        for (int32_t i = 0; i < KT_View_MidiAssignMenu::kControllerNames; ++i)
            KT_STD::sprintv(controller[i], sizeof(KT_ChoiceName), "%d", i);
        for (int32_t i = 0; i < kMidiAssign_NumModes; ++i)
            copyChoiceName(mode[i], kMidiAssignModeNames[i].text);
        for (int32_t i = 0; i < kMidiController_NumTypes; ++i)
            copyChoiceName(type[i], kMidiControllerTypeNames[i].text);
    }
    KT_ChoiceName channel[KT_View_MidiAssignMenu::kChannelNames];
    KT_ChoiceName controller[KT_View_MidiAssignMenu::kControllerNames];
    KT_ChoiceName mode[kMidiAssign_NumModes];
    KT_ChoiceName type[kMidiController_NumTypes];
};

const AssignNames& assignNames()
{
    static const AssignNames names;
    return names;
}

KT_View_MidiAssignMenu* assignTableOf(KT_View_AbstractTableControl* table)
{
    return dynamic_cast<KT_View_MidiAssignMenu*>(table);
}

/** One field of an entry chosen from a list of names. */
class AssignFieldChooser : public ValueChooserMenuInteraction {
public:
    AssignFieldChooser(uint8_t MidiAssignEntry::*field, const KT_ChoiceName* names, int32_t count)
        : ValueChooserMenuInteraction(names, count)
        , mField(field)
    {
    }
    int32_t getIntValue(int32_t row) override
    {
        KT_View_MidiAssignMenu* table = assignTableOf(mTable);
        const MidiAssignEntry* entry = table != nullptr ? table->getRow(row) : nullptr;
        return entry != nullptr ? int32_t(entry->*mField) : -1;
    }
    void setIntValue(int32_t row, int32_t value) override
    {
        KT_View_MidiAssignMenu* table = assignTableOf(mTable);
        const MidiAssignEntry* entry = table != nullptr ? table->getRow(row) : nullptr;
        if (entry == nullptr || int32_t(entry->*mField) == value)
            return;
        MidiAssignEntry changed = *entry;
        changed.*mField = uint8_t(value);
        table->sendChanged(row, changed);
    }
    int32_t getIntMaximum(int32_t row) override { return mCount - 1; }
    bool isEmptyRow(int32_t row) override
    {
        KT_View_MidiAssignMenu* table = assignTableOf(mTable);
        return table == nullptr || table->getRow(row) == nullptr;
    }

private:
    uint8_t MidiAssignEntry::*mField;
};

/** The controller, dragged; the change is sent at the release. */
class AssignControllerDrag : public DragIntValueInteraction {
public:
    int32_t getIntValue(int32_t row) override
    {
        KT_View_MidiAssignMenu* table = assignTableOf(mTable);
        const MidiAssignEntry* entry = table != nullptr ? table->getRow(row) : nullptr;
        return entry != nullptr ? int32_t(entry->mController) : -1;
    }
    void setIntValue(int32_t row, int32_t value) override
    {
        KT_View_MidiAssignMenu* table = assignTableOf(mTable);
        const MidiAssignEntry* entry = table != nullptr ? table->getRow(row) : nullptr;
        if (entry == nullptr)
            return;
        MidiAssignEntry changed = *entry;
        changed.mController = uint8_t(value);
        table->setRowLocally(row, changed);
    }
    int32_t getIntMaximum(int32_t row) override
    {
        // A 14-bit partner above 127 stays reachable where it is.
        return std::max(KT_View_MidiAssignMenu::kMaxController, getIntValue(row));
    }

protected:
    bool onMouseDown(const KT_Point& point, uint32_t modifiers, int32_t row) override
    {
        KT_View_MidiAssignMenu* table = assignTableOf(mTable);
        const MidiAssignEntry* entry = table != nullptr ? table->getRow(row) : nullptr;
        if (entry == nullptr)
            return false;
        mPressed = *entry;
        return DragIntValueInteraction::onMouseDown(point, modifiers, row);
    }
    void onMouseUp() override
    {
        KT_View_MidiAssignMenu* table = assignTableOf(mTable);
        const MidiAssignEntry* entry = table != nullptr ? table->getRow(mRow) : nullptr;
        if (entry == nullptr || entry->mController == mPressed.mController)
            return;
        const MidiAssignEntry changed = *entry;
        // The row shows the entry as read until the map says otherwise.
        table->setRowLocally(mRow, mPressed);
        table->sendChanged(mRow, changed);
    }

private:
    MidiAssignEntry mPressed {};
};

class AssignParameterText : public TextValueInteraction {
public:
    void getText(int32_t row, char* text, size_t size) override
    {
        KT_View_MidiAssignMenu* table = assignTableOf(mTable);
        const std::string shown = table != nullptr ? table->parameterText(row) : std::string();
        KT_STD::sprintv(text, size, "%s", shown.c_str());
    }
    void setText(int32_t row, const char* text) override { }
    bool isEmptyRow(int32_t row) override
    {
        KT_View_MidiAssignMenu* table = assignTableOf(mTable);
        return table == nullptr || table->getRow(row) == nullptr;
    }

protected:
    /** The parameter is shown, not typed. */
    void onDoubleClick() override { }
};

class AssignDelete : public AbstractTriggerColumnInteraction {
protected:
    void trigger(int32_t row) override
    {
        if (KT_View_MidiAssignMenu* table = assignTableOf(mTable))
            table->sendDeleted(row);
    }
};

KT_View_AbstractTableControl::Columns makeAssignColumns()
{
    const AssignNames& names = assignNames();
    KT_View_AbstractTableControl::Columns columns;
    columns.push_back(std::make_unique<GenericTableColumn_Enum>("Channel", 1,
        KT_View_MidiAssignMenu::kColumnChannel,
        std::make_unique<AssignFieldChooser>(
            &MidiAssignEntry::mChannel, names.channel, KT_View_MidiAssignMenu::kChannelNames),
        names.channel, KT_View_MidiAssignMenu::kChannelNames));
    columns.push_back(std::make_unique<GenericTableColumn_Enum>("Controller", 1,
        KT_View_MidiAssignMenu::kColumnController, std::make_unique<AssignControllerDrag>(),
        names.controller, KT_View_MidiAssignMenu::kControllerNames));
    columns.push_back(std::make_unique<GenericTableColumn_Text>("Parameter", 0,
        KT_View_MidiAssignMenu::kColumnParameter, std::make_unique<AssignParameterText>()));
    columns.push_back(
        std::make_unique<GenericTableColumn_Enum>("Mode", 1, KT_View_MidiAssignMenu::kColumnMode,
            std::make_unique<AssignFieldChooser>(
                &MidiAssignEntry::mMode, names.mode, int32_t(kMidiAssign_NumModes)),
            names.mode, int32_t(kMidiAssign_NumModes)));
    columns.push_back(
        std::make_unique<GenericTableColumn_Enum>("Type", 1, KT_View_MidiAssignMenu::kColumnType,
            std::make_unique<AssignFieldChooser>(
                &MidiAssignEntry::mType, names.type, int32_t(kMidiController_NumTypes)),
            names.type, int32_t(kMidiController_NumTypes)));
    columns.push_back(std::make_unique<GenericTableColumn_NoHeaderTrigger>("Delete", 1,
        KT_View_MidiAssignMenu::kColumnDelete, std::make_unique<AssignDelete>(), "DeleteIcon"));
    return columns;
}

} // namespace

MidiAssignMap* KT_findEditorMidiAssignMap(KT_View_Interface* viewInterface)
{
    KT_AudioMan* audioMan = viewInterface != nullptr ? viewInterface->getAudioMan() : nullptr;
    KT_PreferencesAudio* preferences
        = audioMan != nullptr ? audioMan->services().getAudioPreferences() : nullptr;
    return preferences != nullptr ? preferences->getMidiAssign() : nullptr;
}

// ---- the learn pane --------------------------------------------------------------------------

KT_DEFINE_CONTROL_TYPE(
    KT_View_MidiLearnPane, "MidiLearnPane", 200.f, 200.f, 0, true, "MidiLearnPane", false)

KT_View_MidiLearnPane::KT_View_MidiLearnPane(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_View_Pane(viewMan, bounds)
{
    KT_adoptControlType(*this);
}

KT_View_MidiLearnPane::~KT_View_MidiLearnPane() = default;

bool KT_View_MidiLearnPane::isAssigned(int32_t parameter) const
{
    return std::binary_search(mAssigned.begin(), mAssigned.end(), parameter);
}

void KT_View_MidiLearnPane::rereadMap()
{
    mAssigned.clear();
    if (MidiAssignMap* map = KT_findEditorMidiAssignMap(viewInterface())) {
        std::lock_guard<MidiAssignMap> lock(*map);
        const MidiAssignEntry* entries = map->getEntries();
        for (int32_t i = 0; i < map->getMidiAssignCount(); ++i)
            if (entries[i].mParameter >= 0)
                mAssigned.push_back(entries[i].mParameter);
    }
    std::sort(mAssigned.begin(), mAssigned.end());
    mAssigned.erase(std::unique(mAssigned.begin(), mAssigned.end()), mAssigned.end());
    redrawSelf();
}

void KT_View_MidiLearnPane::receiveCom(const char* subject, const char* body)
{
    if (subject != nullptr && std::strcmp(subject, kMidiAssignMapChangedSubject) == 0) {
        rereadMap();
        return;
    }
    KT_View_Pane::receiveCom(subject, body);
}

void KT_View_MidiLearnPane::setLayerVisible(bool visible, uint32_t layerMask, bool siblingsToo)
{
    const bool wasShown = mVisible;
    KT_View_Pane::setLayerVisible(visible, layerMask, siblingsToo);
    if (wasShown == mVisible)
        return;
    if (mVisible) {
        rereadMap();
        return;
    }
    // Leaving learn mode must not leave a parameter waiting for the next controller.
    KT_ViewMan* viewMan = editorViewMan();
    if (viewMan != nullptr && viewMan->getMidiLearnGroupCount() > 0)
        viewMan->cancelMidiLearn();
}

KT_ViewControl* KT_View_MidiLearnPane::findValueControlAt(const KT_Point& point)
{
    KT_ViewMan* viewMan = editorViewMan();
    KT_ViewControl* root = viewMan != nullptr ? viewMan->getRootControl() : nullptr;
    if (root == nullptr)
        return nullptr;
    // Asked with the pane out of the way, the tree answers what lies beneath it.
    const bool shown = mVisible;
    mVisible = false;
    KT_ViewControl* hit = root->getControlInPoint(point, false, nullptr);
    mVisible = shown;
    for (KT_ViewControl* c = hit; c != nullptr; c = c->getParentControl())
        if (c->isValueControl())
            return c;
    return nullptr;
}

bool KT_View_MidiLearnPane::armLearning(KT_ViewControl* control, const KT_Point& point)
{
    KT_ViewMan* viewMan = editorViewMan();
    if (viewMan == nullptr || control == nullptr || !control->isValueControl())
        return false;
    std::vector<const ParameterInfo*> parameters;
    control->collectLearnableParameters(parameters);
    if (parameters.empty())
        return false;
    const auto count = int32_t(parameters.size());
    if (count == 1) {
        viewMan->startMidiLearn(parameters[0]->ParamID);
    } else if (learnsTogether(*control) && count <= KT_ViewMan::kMidiLearnGroupSize) {
        viewMan->startMidiLearn(parameters[0]->ParamID);
        for (int32_t i = 1; i < count; ++i)
            viewMan->addMidiLearn(parameters[size_t(i)]->ParamID);
    } else {
        // More than one learn group holds, or parameters that are not one gesture: the user
        // picks the one to learn.
        viewMan->beginMenu(this, point, kLearnMenu);
        for (const ParameterInfo* record : parameters)
            viewMan->addMenuItem(
                0, kLearnCommand, record->longName, record->ParamID, kMenuCopiedText, nullptr);
        viewMan->showMenu(0);
    }
    redrawSelf();
    return true;
}

bool KT_View_MidiLearnPane::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    if (menuId != kLearnMenu)
        return KT_View_Pane::performMenu(point, menuId, index, item);
    if (index == 0 || item == nullptr || item->command != kLearnCommand)
        return true;
    KT_ViewMan* viewMan = editorViewMan();
    KT_View_Interface* vi = viewInterface();
    const auto parameter = int32_t(item->data);
    if (viewMan == nullptr || vi == nullptr || vi->getParameterInfo(parameter, false) == nullptr)
        return false;
    viewMan->startMidiLearn(parameter);
    redrawSelf();
    return true;
}

bool KT_View_MidiLearnPane::mouseDown(const KT_Point& point, uint32_t flags)
{
    KT_ViewControl* target = findValueControlAt(point);
    if (target == nullptr)
        return KT_View_Pane::mouseDown(point, flags);
    armLearning(target, point);
    return false;
}

void KT_View_MidiLearnPane::draw(KT_Context& context)
{
    // Only a pane the skin gives a look paints one: the controls beneath show through.
    const bool hasLook = getLayerGraphic(getCurrentLayer()) != nullptr
        || getLayerGraphic(0) != nullptr || getSlotColour(kBackground) != nullptr
        || getSlotColour(kBorder) != nullptr
        || (isHighlighted() && getSlotColour(kBackHighlight) != nullptr);
    if (hasLook)
        KT_View_Pane::draw(context);
    if (!isInEditMode())
        drawLearnOverlays(context);
}

void KT_View_MidiLearnPane::drawLearnOverlays(KT_Context& context)
{
    KT_ViewMan* viewMan = editorViewMan();
    KT_ViewControl* root = viewMan != nullptr ? viewMan->getRootControl() : nullptr;
    if (root == nullptr)
        return;
    const PaneLearnQuery query(*this, viewMan);
    context.pushClip();
    context.intersectClipRect(mBounds);
    std::vector<KT_ViewControl*> pending { root };
    int32_t budget = kLearnTreeVisitBudget;
    while (!pending.empty() && budget-- > 0) {
        KT_ViewControl* control = pending.back();
        pending.pop_back();
        if (KT_ViewControl* next = firstControlFrom(control->getNextSibling()))
            pending.push_back(next);
        // The pane's own subtree and hidden controls carry no mark (the root is what the view
        // manager draws from, whatever its own flag says).
        if (control == this || (control != root && !control->isVisible(true)))
            continue;
        if (control->isValueControl() && learnRectsMeet(control->getBounds(), mBounds))
            control->drawMidiLearnOverlay(context, query);
        if (KT_ViewControl* child = firstControlFrom(control->getFirstChild()))
            pending.push_back(child);
    }
    context.popClip();
}

// ---- the assign table ------------------------------------------------------------------------

KT_DEFINE_CONTROL_TYPE(
    KT_View_MidiAssignMenu, "MidiAssignMenu", 430.f, 12.f, 17, false, "MidiAssignMenu", false)

KT_View_MidiAssignMenu::KT_View_MidiAssignMenu(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_View_AbstractTableControl(viewMan, bounds, makeAssignColumns(), {})
{
    KT_adoptControlType(*this);
    createPagingActions();
}

KT_View_MidiAssignMenu::~KT_View_MidiAssignMenu() = default;

const KT_ChoiceName* KT_View_MidiAssignMenu::channelNames()
{
    return assignNames().channel;
}

const KT_ChoiceName* KT_View_MidiAssignMenu::controllerNames()
{
    return assignNames().controller;
}

const KT_ChoiceName* KT_View_MidiAssignMenu::modeNames()
{
    return assignNames().mode;
}

const KT_ChoiceName* KT_View_MidiAssignMenu::typeNames()
{
    return assignNames().type;
}

int32_t KT_View_MidiAssignMenu::getNumberOfRows()
{
    if (!mRowsRead)
        updateRows();
    return int32_t(mRows.size());
}

void KT_View_MidiAssignMenu::updateRows()
{
    mRowsRead = true;
    mRows.clear();
    if (MidiAssignMap* map = KT_findEditorMidiAssignMap(viewInterface())) {
        std::lock_guard<MidiAssignMap> lock(*map);
        const MidiAssignEntry* entries = map->getEntries();
        mRows.assign(entries, entries + std::max(map->getMidiAssignCount(), 0));
    }
    if (mCurrentRow >= int32_t(mRows.size()))
        selectDisplayRow(-1, true, true);
    redrawSelf();
}

void KT_View_MidiAssignMenu::receiveCom(const char* subject, const char* body)
{
    if (subject != nullptr && std::strcmp(subject, kMidiAssignMapChangedSubject) == 0) {
        firstTable()->refreshFollowing();
        return;
    }
    KT_View_AbstractTableControl::receiveCom(subject, body);
}

const MidiAssignEntry* KT_View_MidiAssignMenu::getRow(int32_t row) const
{
    return row >= 0 && row < int32_t(mRows.size()) ? &mRows[size_t(row)] : nullptr;
}

void KT_View_MidiAssignMenu::setRowLocally(int32_t row, const MidiAssignEntry& entry)
{
    if (row < 0 || row >= int32_t(mRows.size()))
        return;
    mRows[size_t(row)] = entry;
    redrawSelf();
}

bool KT_View_MidiAssignMenu::rowStillInMap(int32_t row)
{
    const MidiAssignEntry* shown = getRow(row);
    MidiAssignMap* map = KT_findEditorMidiAssignMap(viewInterface());
    if (shown == nullptr || map == nullptr)
        return false;
    std::lock_guard<MidiAssignMap> lock(*map);
    if (row >= map->getMidiAssignCount())
        return false;
    const MidiAssignEntry& entry = map->getEntries()[row];
    return entry.mParameter == shown->mParameter && entry.mChannel == shown->mChannel
        && entry.mController == shown->mController;
}

bool KT_View_MidiAssignMenu::sendChanged(int32_t row, const MidiAssignEntry& entry)
{
    KT_View_Interface* vi = viewInterface();
    if (vi == nullptr || !rowStillInMap(row)) {
        KT_STD::debugPrint("MidiAssignMenu: entry %d changed meanwhile, edit dropped", int(row));
        updateRows();
        return false;
    }
    char line[MidiAssignMap::kLineBufferSize];
    MidiAssignMap::writeEntry(line, sizeof line, entry, vi);
    // The comment is for readers of the file only.
    if (char* comment = std::strstr(line, " //"))
        *comment = '\0';
    char text[MidiAssignMap::kLineBufferSize + 16];
    KT_STD::sprintv(text, sizeof text, "%d->%s", int(row), line);
    vi->sendInterComMessage("Preferences", kSingleMidiAssignChangedSubject, text);
    // The preferences take the message at once: what the map holds now is shown.
    updateRows();
    return true;
}

bool KT_View_MidiAssignMenu::sendDeleted(int32_t row)
{
    KT_View_Interface* vi = viewInterface();
    if (vi == nullptr || !rowStillInMap(row)) {
        KT_STD::debugPrint(
            "MidiAssignMenu: entry %d changed meanwhile, deletion dropped", int(row));
        updateRows();
        return false;
    }
    char text[16];
    KT_STD::sprintv(text, sizeof text, "%d", int(row));
    vi->sendInterComMessage("Preferences", kSingleMidiAssignDeletedSubject, text);
    updateRows();
    return true;
}

std::string KT_View_MidiAssignMenu::parameterText(int32_t row)
{
    const MidiAssignEntry* entry = getRow(row);
    KT_View_Interface* vi = viewInterface();
    if (entry == nullptr)
        return std::string();
    const ParameterInfo* record = vi != nullptr && entry->mParameter >= 0
        ? vi->getParameterInfo(entry->mParameter, false)
        : nullptr;
    if (record == nullptr)
        return "none";
    const KT_ObjectInfoRow* module = vi->getModuleInfo(record->moduleID);
    std::string text;
    if (module != nullptr) {
        const char* name = module->displayName[0] != '\0' ? module->displayName : module->shortName;
        const size_t size
            = name == module->displayName ? sizeof(module->displayName) : sizeof(module->shortName);
        text.assign(name, strnlen(name, size));
        text += ":";
    }
    text.append(record->longName, strnlen(record->longName, sizeof(record->longName)));
    return text;
}
