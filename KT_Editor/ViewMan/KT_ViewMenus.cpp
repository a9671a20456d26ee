// The editor's popup menus: the table a control builds, showing it through the presenter (the X11
// popup or a scripted choice), and handing the choice back to the control or to the edit-mode
// selection. Also the scripted choice itself, and the view manager's menu calls of the controls.

#include "KT_Editor/ViewMan/KT_ViewMenus.h"

#include "KT_Editor/Control/Companions/KT_ControlEditing.h"
#include "KT_Editor/ViewMan/KT_GraphicStore.h"
#include "KT_Editor/ViewMan/KT_SkinLoader.h"
#include "KT_Editor/ViewMan/KT_UndoHistory.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuTable.h"

#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Window/KT_MenuPresenter.h"

#include "KantilFrame/Base/KT_STD.h"

#include <cstring>

namespace {

/** The graphic categories of the graphics menu, by path index (0: no path). */
constexpr const char* kMenusGraphicCategories[] = { "no path", "Shapes", "Controls", "Panes",
    "Animations", "Icons", "Stickers", "Other", "Stacks" };
constexpr int32_t kMenusCategoryCount = 9;
/** Graphics listed at most in one menu (the table holds 8191 items). */
constexpr int32_t kMenusMaxGraphics = 4096;

} // namespace

KT_ViewMenus::KT_ViewMenus(KT_ViewMan& owner)
    : mOwner(owner)
    , mTable(std::make_unique<KT_MenuTable>())
{
}

KT_ViewMenus::~KT_ViewMenus() = default;

const char* KT_ViewMenus::begin(KT_ViewControl* owner, const KT_Point& point, int32_t value)
{
    // One menu at a time: a new one closes the one still waiting for its answer.
    if (mPending)
        close();
    if (mOpen)
        mTable->end();
    mOwnerControl = owner;
    mPoint = point;
    mOpen = true;
    mTable->begin(value);
    return mTable->item(0)->text;
}

int32_t KT_ViewMenus::addItem(int32_t menu, int32_t command, const char* text, int64_t data,
    uint32_t flags, const void* object)
{
    return mTable->addItem(menu, command, text, data, flags, object);
}

int32_t KT_ViewMenus::addSubMenu(int32_t parent, const char* text, int64_t data, bool copyText)
{
    return mTable->addSubMenu(parent, text, data, copyText);
}

void KT_ViewMenus::sort()
{
    KT_STD::debugPrint("KT_ViewMan::sortMenus() is not yet ready to go (Cocoa menu Index bug)");
}

bool KT_ViewMenus::show(int32_t preselect)
{
    if (!mOpen) {
        KT_STD::debugPrint("KT_ViewMan::showMenu without a menu");
        return false;
    }
    if (mPending) {
        KT_STD::debugPrint("KT_ViewMan::showMenu: the menu is shown already");
        return true;
    }
    int32_t choice = 0;
    if (mPresenter != nullptr)
        choice = mPresenter->presentMenu(mOwner, preselect);
    else
        KT_STD::debugPrint("KT_ViewMan::showMenu: no menu presenter, nothing chosen");
    if (choice == KT_MenuPresenter::kMenuPending) {
        mPending = true;
        return true;
    }
    return deliver(choice);
}

void KT_ViewMenus::answer(int32_t choice)
{
    if (!mPending || !mOpen)
        return;
    mPending = false;
    deliver(choice);
    // What the choice changed is one step of the undo history, as a click's is.
    mOwner.undoHistory().commit();
}

void KT_ViewMenus::close()
{
    if (!mPending)
        return;
    if (mPresenter != nullptr)
        mPresenter->cancelMenu();
    answer(0);
}

void KT_ViewMenus::dropPending()
{
    if (mPresenter != nullptr)
        mPresenter->cancelMenu();
    mPending = false;
    end();
}

void KT_ViewMenus::setPresenter(KT_MenuPresenter* presenter)
{
    if (presenter != mPresenter)
        close();
    mPresenter = presenter;
}

bool KT_ViewMenus::deliver(int32_t choice)
{
    const KT_MenuItem* item = mTable->item(choice);
    if (item == nullptr || item->isSubMenu() || item->isSeparator()
        || (item->flags & kMenuDisabled) != 0)
        choice = 0;
    // The owner may rebuild the menu while it acts on the choice: hand it a copy.
    const KT_MenuItem chosen = choice != 0 ? *item : KT_MenuItem {};
    KT_ViewControl* owner = mOwnerControl;
    const KT_Point point = mPoint;
    const int32_t value = mTable->item(0)->command;
    const bool answer = performItem(owner, point, value, choice, choice != 0 ? &chosen : nullptr);
    // The owner may have begun (and shown) a menu of its own meanwhile: that one stays.
    if (!mPending && mOwnerControl == owner)
        end();
    return answer;
}

bool KT_ViewMenus::performItem(KT_ViewControl* owner, const KT_Point& point, int32_t value,
    int32_t number, const KT_MenuItem* item)
{
    if (owner == nullptr)
        return false;
    if (number == 0 || item == nullptr)
        return owner->performMenu(point, value, 0, nullptr);
    if ((owner->getControlFlags() & kCtlSelected) != 0 && (item->flags & kMenuToSelection) != 0) {
        bool taken = false;
        int32_t visits = 0;
        for (KT_ViewControl* c = mOwner.getSelectionHead();
             c != nullptr && visits < KT_SkinLoader::kMaxScriptControls;
             c = KT_ControlEditing(*c).getNextSelected(), ++visits)
            taken = c->performMenu(point, value, number, item) || taken;
        if (taken)
            return true;
    }
    return owner->performMenu(point, value, number, item);
}

void KT_ViewMenus::end()
{
    mTable->end();
    mOwnerControl = nullptr;
    mOpen = false;
}

void KT_ViewMenus::addMainMenuCommands(int32_t menu, int32_t command)
{
    int32_t count = 0;
    const KT_ViewMan::CommandRow* rows = KT_ViewMan::getCommandTable(count);
    for (int32_t i = 0; i < count; ++i)
        addItem(menu, command, rows[i].name, int64_t(rows[i].code), 0, &rows[i]);
}

void KT_ViewMenus::addGraphicsItems(int32_t menu, int32_t command)
{
    int32_t subMenus[kMenusCategoryCount] {};
    subMenus[0] = menu;
    for (int32_t c = 1; c < kMenusCategoryCount; ++c)
        subMenus[c] = addSubMenu(menu, kMenusGraphicCategories[c], 0, false);
    int32_t listed = 0;
    for (KT_Tree* node = mOwner.graphics().getHead(); node != nullptr && listed < kMenusMaxGraphics;
         node = node->getNextSibling(), ++listed) {
        auto* graphic = dynamic_cast<KT_Graphic*>(node);
        if (graphic == nullptr)
            continue;
        const int32_t category = graphic->getPathIndex();
        const int32_t target
            = category >= 1 && category < kMenusCategoryCount ? subMenus[category] : menu;
        const int32_t n = addItem(
            target, command, graphic->getName(), reinterpret_cast<intptr_t>(graphic), 0, graphic);
        mTable->setPicture(n, graphic);
    }
}

bool KT_ViewMenus::openParameterMenu(KT_ViewControl* control, const KT_Point& point)
{
    if (control == nullptr || control->getNumPorts() == 0)
        return false;
    begin(control, point, KT_ViewMan::kMenuOwn);
    control->buildParameterMenu(0);
    if (mTable->itemCount() == 0) {
        end();
        return false;
    }
    show(0);
    return true;
}

// ---- the view manager's menu calls of the controls -------------------------------------------

const char* KT_ViewMan::beginMenu(KT_ViewControl* owner, const KT_Point& point, int32_t value)
{
    return mMenus->begin(owner, point, value);
}

int32_t KT_ViewMan::addMenuItem(int32_t menu, int32_t command, const char* text, int64_t data,
    uint32_t flags, const void* object)
{
    return mMenus->addItem(menu, command, text, data, flags, object);
}

int32_t KT_ViewMan::addSubMenu(int32_t parent, const char* text, int64_t data, bool copyText)
{
    return mMenus->addSubMenu(parent, text, data, copyText);
}

void KT_ViewMan::sortMenus()
{
    mMenus->sort();
}

bool KT_ViewMan::showMenu(int32_t preselect)
{
    return mMenus->show(preselect);
}

void KT_ViewMan::endMenu()
{
    mMenus->end();
}

void KT_ViewMan::addGraphicsMenuItems(int32_t menu, int32_t command)
{
    mMenus->addGraphicsItems(menu, command);
}

// ---- the scripted choice --------------------------------------------------------------------

void KT_ScriptedMenuChoice::chooseCommand(int32_t command)
{
    mSteps.push_back({ 1, command, {} });
}

void KT_ScriptedMenuChoice::chooseText(const char* text)
{
    mSteps.push_back({ 2, 0, text != nullptr ? text : "" });
}

void KT_ScriptedMenuChoice::chooseNothing()
{
    mSteps.push_back({ 0, 0, {} });
}

int32_t KT_ScriptedMenuChoice::presentMenu(KT_ViewMan& viewMan, int32_t)
{
    const KT_MenuTable& table = viewMan.menus().getTable();
    shown.push_back(describe(table));
    int32_t answer = 0;
    if (mNext < mSteps.size()) {
        const Step& step = mSteps[mNext++];
        if (step.kind == 1)
            answer = table.findCommand(step.command);
        else if (step.kind == 2)
            answer = table.findText(step.text.c_str());
    }
    answers.push_back(answer);
    return answer;
}

std::vector<std::string> KT_ScriptedMenuChoice::describe(const KT_MenuTable& table)
{
    std::vector<std::string> lines;
    // Depth first from the top menu; each sub-menu number is visited once.
    struct Frame {
        std::vector<int32_t> items;
        size_t next;
        int32_t depth;
    };
    std::vector<Frame> stack { { table.itemsOf(0), 0, 0 } };
    std::vector<bool> visited(size_t(KT_MenuTable::kMaxSubMenus), false);
    visited[0] = true;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next >= frame.items.size()) {
            stack.pop_back();
            continue;
        }
        const KT_MenuItem* item = table.item(frame.items[frame.next++]);
        const int32_t depth = frame.depth;
        std::string line(size_t(depth) * 2, ' ');
        if (item->isSeparator()) {
            lines.push_back(line + "-");
            continue;
        }
        line += item->text != nullptr ? item->text : "";
        if (item->isSubMenu()) {
            lines.push_back(line + " >");
            const int32_t sub = item->command;
            if (sub > 0 && sub < KT_MenuTable::kMaxSubMenus && !visited[size_t(sub)]) {
                visited[size_t(sub)] = true;
                stack.push_back({ table.itemsOf(sub), 0, depth + 1 });
            }
            continue;
        }
        line += " (" + std::to_string(item->command) + ")";
        if ((item->flags & kMenuChecked) != 0)
            line += " [x]";
        else if ((item->flags & kMenuCheckable) != 0)
            line += " [ ]";
        if ((item->flags & kMenuDisabled) != 0)
            line += " (grey)";
        lines.push_back(line);
    }
    return lines;
}
