#include "KT_Editor/Controls/Graphs/KT_View_Table.h"

#include "KT_Editor/Control/Companions/KT_ControlMenus.h"
#include "KT_Editor/Control/Companions/KT_ControlSearch.h"
#include "KT_Editor/Drawing/KT_Context.h"
#include "KT_Editor/Drawing/KT_Graphic.h"
#include "KT_Editor/Drawing/KT_NamedColour.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Editor/Window/KT_MenuCommand.h"
#include "KT_Editor/Window/KT_MenuTable.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <typeinfo>
#include <utility>

namespace {

/** Slot names hold 30 characters. */
constexpr size_t kTableSlotNameLength = 30;
/** Controls a tree search of the edit menu looks at before it gives up. */
constexpr int64_t kTableTreeVisitBudget = 200000;

constexpr KT_SlotName kTableColourSlots[] = { "Background", "Border", "Text", "BackgroundInactive",
    "BorderInactive", "TextInactive", "TextHighLight", "ScrollbarBG", "ScrollbarHandle",
    "HeaderTextColour", "currentRowBG", "currentRowText", "toolbarInactiveBG" };
constexpr KT_SlotName kTableGraphicSlots[] = { "ScrollUp", "ScrollDown" };
static_assert(sizeof(kTableColourSlots) / sizeof(kTableColourSlots[0])
    == size_t(KT_View_AbstractTableControl::kFixedColourSlots));

void tableCopySlotName(KT_SlotName& slot, const char* name)
{
    std::memset(slot, 0, sizeof(KT_SlotName));
    if (name != nullptr)
        std::strncpy(slot, name, kTableSlotNameLength);
}

std::string tableCut(const char* name)
{
    return std::string(name != nullptr ? name : "").substr(0, kTableSlotNameLength);
}

bool tableParseInt(const char* text, int32_t& out)
{
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (end == text)
        return false;
    out = int32_t(std::clamp(value, long(INT32_MIN), long(INT32_MAX)));
    return true;
}

bool tableParseFloat(const char* text, float& out)
{
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    if (end == text || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

/** Whether `target` is a control of the tree from `root` (its subtree and later siblings). */
bool tableTreeHolds(KT_Tree* root, const KT_Tree* target)
{
    if (root == nullptr || target == nullptr)
        return false;
    std::vector<KT_Tree*> pending { root };
    int64_t budget = kTableTreeVisitBudget;
    while (!pending.empty() && budget-- > 0) {
        KT_Tree* node = pending.back();
        pending.pop_back();
        if (node == target)
            return true;
        if (node->getNextSibling() != nullptr)
            pending.push_back(node->getNextSibling());
        if (node->getFirstChild() != nullptr)
            pending.push_back(node->getFirstChild());
    }
    return false;
}

class KT_View_AbstractTable_NextPageAction : public View_ButtonAction {
public:
    explicit KT_View_AbstractTable_NextPageAction(KT_View_AbstractTableControl* table)
        : View_ButtonAction(table, "next Page", 0)
        , mTable(table)
    {
    }
    void perform() override { mTable->setPage(mTable->getPage() + 1); }

private:
    KT_View_AbstractTableControl* mTable;
};

class KT_View_AbstractTable_PreviousPageAction : public View_ButtonAction {
public:
    explicit KT_View_AbstractTable_PreviousPageAction(KT_View_AbstractTableControl* table)
        : View_ButtonAction(table, "previous Page", 0)
        , mTable(table)
    {
    }
    void perform() override { mTable->setPage(mTable->getPage() - 1); }

private:
    KT_View_AbstractTableControl* mTable;
};

} // namespace

// ---- construction ----------------------------------------------------------------------------

KT_View_AbstractTableControl::KT_View_AbstractTableControl(
    KT_ViewMan* viewMan, const KT_Rect& bounds, Columns columns, ToolbarButtons buttons)
    : KT_FontControl(viewMan, bounds)
    , mColumns(std::move(columns))
    , mToolbarButtons(std::move(buttons))
{
    mColumns.erase(std::remove(mColumns.begin(), mColumns.end(), nullptr), mColumns.end());
    mToolbarButtons.erase(std::remove(mToolbarButtons.begin(), mToolbarButtons.end(), nullptr),
        mToolbarButtons.end());
    for (const auto& column : mColumns)
        mElements.push_back(column.get());
    for (const auto& button : mToolbarButtons)
        mElements.push_back(button.get());

    // Slot names: the fixed ones, then every element's in element order (duplicates stay).
    std::vector<std::string> colourNames;
    std::vector<std::string> graphicNames;
    for (const KT_SlotName& name : kTableColourSlots)
        colourNames.emplace_back(name);
    for (const KT_SlotName& name : kTableGraphicSlots)
        graphicNames.emplace_back(name);
    for (KT_ViewControl_Element* element : mElements) {
        for (int32_t i = 0; i < element->getNumberOfColours(); ++i)
            colourNames.push_back(tableCut(element->getColourName(i)));
        for (int32_t i = 0; i < element->getNumberOfGraphics(); ++i)
            graphicNames.push_back(tableCut(element->getGraphicName(i)));
    }
    if (colourNames.size() > 255 || graphicNames.size() > 255) {
        KT_STD::debugPrint("ERROR: a table with %d colour and %d graphic slots",
            int32_t(colourNames.size()), int32_t(graphicNames.size()));
        KT_ASSERT(false, "table slots <= 255");
    }
    mColourNames.reset(new KT_SlotName[colourNames.size()]);
    mGraphicNames.reset(new KT_SlotName[graphicNames.size()]);
    for (size_t i = 0; i < colourNames.size(); ++i)
        tableCopySlotName(mColourNames[i], colourNames[i].c_str());
    for (size_t i = 0; i < graphicNames.size(); ++i)
        tableCopySlotName(mGraphicNames[i], graphicNames[i].c_str());

    // Each name is bound to the last slot of that name (an element's own, after the fixed ones).
    for (size_t t = 0; t < graphicNames.size(); ++t)
        for (KT_ViewControl_Element* element : mElements)
            for (int32_t i = 0; i < element->getNumberOfGraphics(); ++i)
                if (tableCut(element->getGraphicName(i)) == graphicNames[t])
                    element->setGraphicIndex(element->getGraphicName(i), int32_t(t));
    for (size_t t = 0; t < colourNames.size(); ++t)
        for (KT_ViewControl_Element* element : mElements)
            for (int32_t i = 0; i < element->getNumberOfColours(); ++i)
                if (tableCut(element->getColourName(i)) == colourNames[t])
                    element->setColourIndex(element->getColourName(i), int32_t(t));

    for (const auto& column : mColumns)
        column->setTable(this);
    for (const auto& button : mToolbarButtons)
        button->setTable(this);

    setupSlots(0, 0, nullptr, 0, nullptr, int32_t(colourNames.size()), mColourNames.get(),
        int32_t(graphicNames.size()), mGraphicNames.get(), false);

    mAppendRowShown = false;
    mColoursResolved = false;
    mDeleteAllPane = nullptr;
    mDeleteAllPaneShown = false;
    mFirstRow = 0;
    mMasterTable = nullptr;
    mFollowingTable = nullptr;
    setCurrentDisplayRow(-1);
    mPage = 0;

    // The callers' arrays hold 100 descriptors: count before anything is written into one.
    int32_t total = 14;
    {
        KT_PropertyDescriptor scratch[kMaxPropertyDescriptors];
        for (KT_ViewControl_Element* element : mElements) {
            total += element->getPropertyDescriptors(scratch);
            if (total > kMaxPropertyDescriptors)
                break;
        }
    }
    if (total > kMaxPropertyDescriptors) {
        KT_STD::debugPrint("ERROR: wow?! many properties?");
        KT_ASSERT(false, "number of table properties <= 100");
    }
    KT_PropertyDescriptor descriptors[kMaxPropertyDescriptors];
    const int32_t count = getPropertyDescriptors(descriptors);
    for (int32_t i = 0; i < count; ++i) {
        const KT_PropertyDescriptor& d = descriptors[i];
        if (d.type == kPropFloat) {
            *static_cast<float*>(d.value) = d.defaultValue;
        } else if (d.type == kPropInt) {
            *static_cast<int32_t*>(d.value) = int32_t(d.defaultValue);
        } else {
            KT_STD::debugPrint("KT_View_AbstractTableControl::KT_View_AbstractTableControl Error "
                               "missing value type");
            KT_ASSERT(false, "table property of float or int type");
        }
    }
    updateLayout();
}

KT_View_AbstractTableControl::~KT_View_AbstractTableControl()
{
    if (mMasterTable != nullptr && mMasterTable->mFollowingTable == this)
        mMasterTable->mFollowingTable = nullptr;
    if (mFollowingTable != nullptr && mFollowingTable->mMasterTable == this)
        mFollowingTable->mMasterTable = nullptr;
    // Buttons holding the paging actions let go of them.
    if (mPagingActionsMade)
        sendMessage(kObjControl, kMsgControlGone, 0, nullptr);
    mElements.clear();
    mToolbarButtons.clear();
    mColumns.clear();
    // The slot names go with this object: the base must not read them afterwards.
    mColourSlotNames = nullptr;
    mColours.clear();
    mGraphicSlotNames = nullptr;
    mGraphics.clear();
}

void KT_View_AbstractTableControl::createPagingActions()
{
    if (mPagingActionsMade)
        return;
    mPagingActionsMade = true;
    addProvidedAction(std::make_unique<KT_View_AbstractTable_NextPageAction>(this));
    addProvidedAction(std::make_unique<KT_View_AbstractTable_PreviousPageAction>(this));
}

const char* KT_View_AbstractTableControl::getProviderTypeName() const
{
    const KT_ControlTypeInfo* type = getTypeName();
    return type != nullptr ? type->typeName : "Table";
}

AbstractTableColumn* KT_View_AbstractTableControl::getColumn(int32_t i) const
{
    return i >= 0 && i < getNumberOfColumns() ? mColumns[size_t(i)].get() : nullptr;
}

AbstractTableColumn* KT_View_AbstractTableControl::findColumn(int32_t columnId) const
{
    for (const auto& column : mColumns)
        if (column->getColumnId() == columnId)
            return column.get();
    return nullptr;
}

KT_ViewControl* KT_View_AbstractTableControl::getDeleteAllPane()
{
    if (mDeleteAllPane == nullptr)
        return nullptr;
    // A pane is held by pointer: after any change of the tree it must be found in it again.
    const uint64_t generation = KT_Tree::structureGeneration();
    if (generation != mPaneCheckedGeneration) {
        KT_ViewControl* root = mViewMan != nullptr ? mViewMan->getRootControl() : nullptr;
        if (!tableTreeHolds(root, mDeleteAllPane)) {
            KT_STD::debugPrint("%s: the deleteAllPane left the controls", getName());
            mDeleteAllPane = nullptr;
            return nullptr;
        }
        mPaneCheckedGeneration = generation;
    }
    return mDeleteAllPane;
}

TableToolbarButton* KT_View_AbstractTableControl::getToolbarButton(int32_t i) const
{
    return i >= 0 && i < getNumberOfToolbarButtons() ? mToolbarButtons[size_t(i)].get() : nullptr;
}

// ---- properties ---------------------------------------------------------------------------------

int32_t KT_View_AbstractTableControl::getPropertyDescriptors(KT_PropertyDescriptor* array)
{
    int32_t count = KT_FontControl::getPropertyDescriptors(array);
    array[count++] = KT_PropertyDescriptor::makeFloat(
        "headerFontSize", &mHeaderFontSize, 0.f, 50.f, 10.f, 1.f);
    array[count++]
        = KT_PropertyDescriptor::makeInt("maxDisplayedRows", &mMaxDisplayedRows, 1.f, 70.f, 15.f);
    array[count++] = KT_PropertyDescriptor::makeFloat("gapYRow", &mGapYRow, 1.f, 50.f, 10.f, 1.f);
    array[count++]
        = KT_PropertyDescriptor::makeFloat("gapXColumn", &mGapXColumn, 1.f, 50.f, 10.f, 1.f);
    array[count++] = KT_PropertyDescriptor::makeFloat(
        "rowHeightFactor", &mRowHeightFactor, 1.f, 10.f, 1.2f, 0.1f);
    array[count++]
        = KT_PropertyDescriptor::makeFloat("headerOffsetY", &mHeaderOffsetY, 0.f, 200.f, 10.f, 1.f);
    array[count++] = KT_PropertyDescriptor::makeFloat(
        "offsetYToolbar", &mOffsetYToolbar, 0.f, 200.f, 20.f, 1.f);
    array[count++] = KT_PropertyDescriptor::makeFloat(
        "offsetXRowIndex", &mOffsetXRowIndex, 1.f, 200.f, 10.f, 1.f);
    array[count++] = KT_PropertyDescriptor::makeFloat(
        "widthScrollbar", &mWidthScrollbar, 1.f, 200.f, 10.f, 1.f);
    array[count++] = KT_PropertyDescriptor::makeFloat(
        "offsetXScrollbar", &mOffsetXScrollbar, 0.f, 200.f, 0.f, 1.f);
    for (KT_ViewControl_Element* element : mElements)
        count += element->getPropertyDescriptors(array + count);
    return count;
}

void KT_View_AbstractTableControl::holdNumbersInRange()
{
    KT_PropertyDescriptor descriptors[kMaxPropertyDescriptors];
    const int32_t count = getPropertyDescriptors(descriptors);
    for (int32_t i = 0; i < count; ++i) {
        const KT_PropertyDescriptor& d = descriptors[i];
        if (d.type == kPropFloat) {
            float& value = *static_cast<float*>(d.value);
            const float held
                = std::isfinite(value) ? std::clamp(value, d.min, d.max) : d.defaultValue;
            if (!(held == value)) {
                KT_STD::debugPrint("%s: %s %g is outside %g..%g, held to %g", getName(), d.name,
                    double(value), double(d.min), double(d.max), double(held));
                value = held;
            }
        } else if (d.type == kPropInt) {
            int32_t& value = *static_cast<int32_t*>(d.value);
            const int32_t held = std::clamp(value, int32_t(d.min), int32_t(d.max));
            if (held != value) {
                KT_STD::debugPrint("%s: %s %d is outside %g..%g, held to %d", getName(), d.name,
                    value, double(d.min), double(d.max), held);
                value = held;
            }
        }
    }
    if (!std::isfinite(mDisplayTextSize))
        mDisplayTextSize = 10.f;
    mDisplayTextSize = std::clamp(mDisplayTextSize, 0.f, 100.f);
}

void KT_View_AbstractTableControl::setProperty(const char* name, int32_t id, const char* value)
{
    if (name == nullptr || value == nullptr)
        return;
    KT_FontControl::setProperty(name, id, value);
    const bool lookup
        = std::strcmp(name, "deleteAllPane") == 0 || std::strcmp(name, "masterTable") == 0;
    if (lookup) {
        KT_ViewControl* root = mViewMan != nullptr ? mViewMan->getRootControl() : nullptr;
        // Name lookups need three characters or more.
        KT_ViewControl* found
            = std::strlen(value) >= 3 && root != nullptr ? findControlByName(root, value) : nullptr;
        if (std::strcmp(name, "deleteAllPane") == 0) {
            if (found == nullptr)
                KT_STD::debugPrint("WOOOPS... %s wants deleteAllPane %s, but it doesn't exist...\n",
                    getName(), value);
            else {
                mDeleteAllPane = found;
                mPaneCheckedGeneration = KT_Tree::structureGeneration();
            }
        } else {
            if (found == nullptr) {
                KT_STD::debugPrint("WOOOPS... %s wants masterTable %s, but it doesn't exist...\n",
                    getName(), value);
                return;
            }
            auto* table = dynamic_cast<KT_View_AbstractTableControl*>(found);
            if (table == nullptr) {
                KT_STD::debugPrint("%s: masterTable %s refused: it is no table", getName(), value);
                return;
            }
            if (!setMasterTable(table))
                return;
        }
    } else if (std::strcmp(name, "displayTextAlignment") == 0) {
        int32_t read = 0;
        if (tableParseInt(value, read))
            mFontAlignment = std::clamp(read, 0, 2);
    } else if (std::strcmp(name, "displayTextVAlignment") == 0) {
        int32_t read = 0;
        if (tableParseInt(value, read))
            mFontVAlignment = std::clamp(read, 0, 2);
    } else if (std::strcmp(name, "displayTextSize") == 0) {
        float read = 0.f;
        if (tableParseFloat(value, read))
            mDisplayTextSize = read;
    } else if (std::strcmp(name, "displayTextVOffset") == 0) {
        float read = 0.f;
        if (tableParseFloat(value, read))
            mFontVOffset = read;
    } else if (std::strcmp(name, "calculatedOffsetXScrollbar") == 0) {
        // The layout places the scroll bar again below; the line is read for old skins.
        float read = 0.f;
        if (tableParseFloat(value, read))
            mScrollbarX = read;
    }
    // The descriptors' reader takes the numbers as written: they are held to their ranges here.
    holdNumbersInRange();
    updateLayout();
    redrawSelf();
}

void KT_View_AbstractTableControl::appendPropertyLines(std::string& out)
{
    KT_FontControl::appendPropertyLines(out);
    if (KT_ViewControl* pane = getDeleteAllPane())
        KT_appendPropertyLine(out, getName(), "deleteAllPane", 1, pane->getName());
    if (mMasterTable != nullptr)
        KT_appendPropertyLine(out, getName(), "masterTable", 1, mMasterTable->getName());
}

void KT_View_AbstractTableControl::receiveMessage(
    KT_Object* sender, int32_t code, int32_t argument, void* pointer)
{
    if (code == KT_ViewMan::kMsgTextInputEnded && mOpenTextEditor != nullptr
        && pointer == mOpenTextEditor) {
        TextValueInteraction* editor = mOpenTextEditor;
        mOpenTextEditor = nullptr;
        editor->textInputEnded(argument != 0);
        redrawSelf();
        return;
    }
    if (code == kMsgControlGone && sender != nullptr && sender != this) {
        if (sender == mMasterTable)
            mMasterTable = nullptr;
        if (sender == mFollowingTable)
            mFollowingTable = nullptr;
        if (sender == mDeleteAllPane)
            mDeleteAllPane = nullptr;
    }
    KT_FontControl::receiveMessage(sender, code, argument, pointer);
}

// ---- chain
// ----------------------------------------------------------------------------------------

bool KT_View_AbstractTableControl::isSameType(const KT_View_AbstractTableControl* other) const
{
    if (other == nullptr)
        return false;
    const KT_ControlTypeInfo* mine = getTypeName();
    const KT_ControlTypeInfo* theirs = other->getTypeName();
    if (mine != nullptr && theirs != nullptr)
        return std::strncmp(mine->typeName, theirs->typeName, sizeof(mine->typeName)) == 0;
    return mine == nullptr && theirs == nullptr && typeid(*this) == typeid(*other);
}

bool KT_View_AbstractTableControl::setMasterTable(KT_View_AbstractTableControl* master)
{
    if (master == mMasterTable)
        return true;
    if (master != nullptr) {
        const char* refused = nullptr;
        if (master == this) {
            refused = "a table cannot follow itself";
        } else if (!isSameType(master)) {
            refused = "it is a table of another type";
        } else if (master->mFollowingTable != nullptr && master->mFollowingTable != this) {
            refused = "it has a following table already";
        } else {
            // The chain would run from the master's first table through this one's followers.
            int32_t length = 1;
            for (KT_View_AbstractTableControl* t = master; t != nullptr; t = t->mMasterTable) {
                if (t == this || ++length > kMaxChainLength) {
                    refused = t == this ? "the chain would close a cycle" : "the chain is too long";
                    break;
                }
            }
            for (KT_View_AbstractTableControl* t = mFollowingTable;
                 refused == nullptr && t != nullptr; t = t->mFollowingTable) {
                if (t == master || ++length > kMaxChainLength)
                    refused
                        = t == master ? "the chain would close a cycle" : "the chain is too long";
            }
        }
        if (refused != nullptr) {
            KT_STD::debugPrint(
                "%s: masterTable %s refused: %s", getName(), master->getName(), refused);
            return false;
        }
    }
    if (mMasterTable != nullptr && mMasterTable->mFollowingTable == this)
        mMasterTable->mFollowingTable = nullptr;
    mMasterTable = master;
    if (master != nullptr)
        master->setFollowingTable(this);
    return true;
}

KT_View_AbstractTableControl* KT_View_AbstractTableControl::firstTable()
{
    KT_View_AbstractTableControl* t = this;
    for (int32_t i = 0; i < kMaxChainLength && t->mMasterTable != nullptr; ++i)
        t = t->mMasterTable;
    return t;
}

std::vector<KT_View_AbstractTableControl*> KT_View_AbstractTableControl::followingChain()
{
    std::vector<KT_View_AbstractTableControl*> chain;
    for (KT_View_AbstractTableControl* t = this;
         t != nullptr && int32_t(chain.size()) < kMaxChainLength; t = t->mFollowingTable)
        chain.push_back(t);
    return chain;
}

int32_t KT_View_AbstractTableControl::capacity(KT_View_AbstractTableControl* table)
{
    int64_t sum = 0;
    KT_View_AbstractTableControl* t = table;
    for (int32_t i = 0; i < kMaxChainLength && t != nullptr; ++i) {
        const int64_t rows = std::max(t->mMaxDisplayedRows, 1);
        if (t->mMasterTable == nullptr) {
            sum += (int64_t(std::max(t->mPage, 0)) + 1) * rows;
            break;
        }
        sum += rows;
        t = t->mMasterTable;
    }
    return int32_t(std::min<int64_t>(sum, INT32_MAX / 2));
}

int32_t KT_View_AbstractTableControl::rowsBefore()
{
    return mMasterTable != nullptr ? capacity(mMasterTable) : 0;
}

int32_t KT_View_AbstractTableControl::getPage()
{
    return firstTable()->mPage;
}

int32_t KT_View_AbstractTableControl::getNumberOfPages()
{
    KT_View_AbstractTableControl* first = this;
    for (int32_t i = 0; i < kMaxChainLength && first->mMasterTable != nullptr; ++i) {
        first = first->mMasterTable;
        first->updateRows();
    }
    int64_t rest = std::max(first->getNumberOfRows(), 0);
    KT_View_AbstractTableControl* last = first;
    for (KT_View_AbstractTableControl* t : first->followingChain()) {
        rest -= std::max(t->mMaxDisplayedRows, 1);
        last = t;
    }
    if (last->mAppendRowShown)
        rest += 1;
    if (rest < 1)
        return 0;
    const int64_t rows = std::max(last->mMaxDisplayedRows, 1);
    return int32_t((rest + rows - 1) / rows);
}

void KT_View_AbstractTableControl::setPage(int32_t page)
{
    firstTable()->setPageOfFirst(page);
}

void KT_View_AbstractTableControl::setPageOfFirst(int32_t page)
{
    const int32_t old = mPage;
    const int32_t held = std::clamp(page, 0, getNumberOfPages());
    const std::vector<KT_View_AbstractTableControl*> chain = followingChain();
    int32_t current = -1;
    for (KT_View_AbstractTableControl* t : chain) {
        if (t->mCurrentDisplayRow != -1) {
            current = t->mCurrentRow;
            break;
        }
    }
    mPage = held;
    mFirstRow = held * std::max(mMaxDisplayedRows, 1);
    if (held != old && mFollowingTable != nullptr) {
        // The mark stays on its row: it goes to the table that shows that row now.
        if (current >= 0) {
            for (KT_View_AbstractTableControl* t : chain) {
                const int32_t first = t->getFirstRowIndex();
                if (current >= first && current < first + std::max(t->mMaxDisplayedRows, 1)) {
                    for (KT_View_AbstractTableControl* other : chain)
                        if (other != t && other->mCurrentDisplayRow != -1)
                            other->setCurrentDisplayRow(-1);
                    t->setCurrentDisplayRow(current - first);
                    break;
                }
            }
        }
        mFollowingTable->refreshFollowing();
    }
    redrawSelf();
}

int32_t KT_View_AbstractTableControl::getNumberOfVisibleRows()
{
    const int64_t rows
        = int64_t(std::max(getNumberOfRows(), 0)) + (mAppendRowShown ? 1 : 0) - rowsBefore();
    return int32_t(std::clamp<int64_t>(rows, 0, std::max(mMaxDisplayedRows, 1)));
}

int32_t KT_View_AbstractTableControl::getRowIndex(int32_t displayRow)
{
    return mFirstRow + rowsBefore() + displayRow;
}

void KT_View_AbstractTableControl::refreshFollowing()
{
    const std::vector<KT_View_AbstractTableControl*> chain = followingChain();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        (*it)->redrawSelf();
        (*it)->updateRows();
    }
}

void KT_View_AbstractTableControl::refreshPreceding()
{
    std::vector<KT_View_AbstractTableControl*> chain;
    for (KT_View_AbstractTableControl* t = this;
         t != nullptr && int32_t(chain.size()) < kMaxChainLength; t = t->mMasterTable)
        chain.push_back(t);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        (*it)->redrawSelf();
        (*it)->updateRows();
    }
}

void KT_View_AbstractTableControl::setAppendRowShown(bool shown)
{
    KT_View_AbstractTableControl* t = this;
    for (int32_t i = 0; i < kMaxChainLength && t->mFollowingTable != nullptr; ++i) {
        if (std::max(t->getNumberOfRows(), 0) - t->rowsBefore() < std::max(t->mMaxDisplayedRows, 1))
            break;
        t = t->mFollowingTable;
    }
    t->mAppendRowShown = shown;
    if (t->mMasterTable == nullptr) {
        t->mFirstRow = 2000;
        t->clampFirstRow();
    } else {
        t->setPage(t->getNumberOfPages());
    }
    t->redrawSelf();
}

void KT_View_AbstractTableControl::selectDisplayRow(
    int32_t displayRow, bool clearPreceding, bool clearFollowing)
{
    setCurrentDisplayRow(displayRow);
    if (clearPreceding) {
        KT_View_AbstractTableControl* t = mMasterTable;
        for (int32_t i = 0; i < kMaxChainLength && t != nullptr; ++i, t = t->mMasterTable) {
            t->setCurrentDisplayRow(-1);
            t->redrawSelf();
        }
    }
    if (clearFollowing) {
        KT_View_AbstractTableControl* t = mFollowingTable;
        for (int32_t i = 0; i < kMaxChainLength && t != nullptr; ++i, t = t->mFollowingTable) {
            t->setCurrentDisplayRow(-1);
            t->redrawSelf();
        }
    }
    redrawSelf();
}

void KT_View_AbstractTableControl::setCurrentDisplayRow(int32_t displayRow)
{
    mCurrentDisplayRow = displayRow;
    mCurrentRow = displayRow == -1 ? -1 : rowsBefore() + mFirstRow + displayRow;
}

void KT_View_AbstractTableControl::clampFirstRow()
{
    const int32_t rows = getNumberOfRows();
    if (rows < 1)
        mFirstRow = 0;
    const int32_t last = std::max(rows, 0) + (mAppendRowShown ? 1 : 0)
        - std::max(mMaxDisplayedRows, 1) - rowsBefore();
    if (last < mFirstRow || mFirstRow < 0)
        mFirstRow = std::max(last, 0);
}

void KT_View_AbstractTableControl::setFirstRow(int32_t row)
{
    mFirstRow = row;
    clampFirstRow();
    redrawSelf();
}

void KT_View_AbstractTableControl::scrollBy(int32_t rows)
{
    mFirstRow += rows;
    clampFirstRow();
    redrawSelf();
}

// ---- layout -----------------------------------------------------------------------------------

void KT_View_AbstractTableControl::updateLayout()
{
    holdNumbersInRange();
    const float rowHeight = getRowHeight();
    float x = mOffsetXRowIndex;
    for (const auto& column : mColumns) {
        if (column->isSquare())
            column->setWidth(rowHeight);
        column->setX(x);
        x += column->getWidth() + mGapXColumn;
    }
    mScrollbarX = x + mOffsetXScrollbar;
    mRowPitch = rowHeight + mGapYRow;
    const float rows = float(mMaxDisplayedRows);
    mPageHeight = rows * rowHeight + (rows - 1.f) * mGapYRow;
    mUpButtonBottom = 1.2f * mWidthScrollbar + mHeaderOffsetY;
    mTrackLength = mPageHeight - 2.4f * mWidthScrollbar;
    mDownButtonTop = mPageHeight - mWidthScrollbar;

    KT_Rect r = mBounds;
    if (mMasterTable == nullptr && mFollowingTable == nullptr)
        r.w = std::floor(mScrollbarX + mWidthScrollbar + 5.f);
    else
        r.w = std::floor((mColumns.empty() ? x : x - mGapXColumn) + 10.f);
    r.h = std::floor(mPageHeight + mHeaderOffsetY + 5.f);
    if (!mToolbarButtons.empty() && mMasterTable == nullptr) {
        float bx = mOffsetXRowIndex;
        const float by = mPageHeight + mOffsetYToolbar;
        for (const auto& button : mToolbarButtons) {
            button->setX(bx + button->getOffsetX());
            bx += button->getWidth() + button->getOffsetX();
            button->setY(by);
            button->setHeight(rowHeight);
        }
        const TableToolbarButton& last = *mToolbarButtons.back();
        r.w = std::floor(mScrollbarX + mWidthScrollbar + 5.f);
        r.h = std::floor(last.getY() + last.getHeight() + mHeaderOffsetY + 5.f);
    }
    if (r.w != mBounds.w || r.h != mBounds.h)
        setBounds(r);
}

KT_View_AbstractTableControl::Hit KT_View_AbstractTableControl::hitTest(float x, float y) const
{
    Hit hit { mRowPitch > 0.f ? int32_t(std::floor(y / mRowPitch)) : 0, kHitNothing, nullptr };
    for (const auto& column : mColumns)
        if (column->getX() <= x && x <= column->getX() + column->getWidth())
            hit.hitColumn = column.get();
    if (hit.hitColumn != nullptr)
        hit.column = hit.hitColumn->getColumnId();
    else if (mScrollbarX <= x && x <= mScrollbarX + mWidthScrollbar)
        hit.column = kHitScrollbar;
    return hit;
}

// ---- drawing
// -------------------------------------------------------------------------------------

void KT_View_AbstractTableControl::resolveColours()
{
    auto named = [this](const char* name, const KT_Colour* fallback) -> const KT_Colour* {
        KT_NamedColour* colour = mViewMan != nullptr ? mViewMan->findColour(name) : nullptr;
        return colour != nullptr ? colour : fallback;
    };
    auto slot = [this](int32_t n) -> const KT_Colour* { return getSlotColour(n); };
    ColourSet& c = mColourSet;
    c.border = slot(kBorder) != nullptr ? slot(kBorder) : named("black", &mBlack);
    c.inactiveBorder
        = slot(kBorderInactive) != nullptr ? slot(kBorderInactive) : named("black", &mBlack);
    c.background = slot(kBackground);
    c.inactiveBackground = slot(kBackgroundInactive);
    c.text = slot(kText) != nullptr ? slot(kText) : named("white", &mWhite);
    c.inactiveText = slot(kTextInactive) != nullptr ? slot(kTextInactive) : named("white", &mWhite);
    c.highlightText = slot(kTextHighLight) != nullptr ? slot(kTextHighLight) : named("red", &mRed);
    c.headerText = slot(kHeaderTextColour) != nullptr ? slot(kHeaderTextColour) : c.border;
    c.currentRowBackground = slot(kCurrentRowBG) != nullptr ? slot(kCurrentRowBG)
        : c.background != nullptr                           ? c.background
                                                            : named("blue", &mBlue);
    c.currentRowText = slot(kCurrentRowText) != nullptr ? slot(kCurrentRowText) : c.text;
    c.toolbarInactiveBackground
        = slot(kToolbarInactiveBG) != nullptr ? slot(kToolbarInactiveBG) : c.inactiveBackground;
}

void KT_View_AbstractTableControl::rowColours(
    int32_t kind, const KT_Colour*& frame, const KT_Colour*& text, const KT_Colour*& fill) const
{
    switch (kind) {
    case kRowCurrent:
        frame = mColourSet.border;
        text = mColourSet.currentRowText;
        fill = mColourSet.currentRowBackground;
        break;
    case kRowAppend:
        frame = mColourSet.inactiveBorder;
        text = mColourSet.inactiveText;
        fill = mColourSet.inactiveBackground;
        break;
    default:
        frame = mColourSet.border;
        text = mColourSet.text;
        fill = mColourSet.background;
        break;
    }
}

void KT_View_AbstractTableControl::draw(KT_Context& context)
{
    if (!mColoursResolved || isInEditMode()) {
        resolveColours();
        mColoursResolved = true;
    }
    if (KT_ViewControl* pane = getDeleteAllPane(); pane != nullptr && pane->isVisible(true))
        mDeleteAllPaneShown = true;
    context.pushClip();
    context.intersectClipRect(mBounds);
    context.setFont(mFont);
    context.setFontSize(mFontSize);
    if (isInEditMode())
        updateLayout();
    if (mHeaderFontSize > 0.f)
        drawHeaders(context);
    clampFirstRow();
    drawRows(context);
    if (mMasterTable == nullptr) {
        if (mFollowingTable == nullptr)
            drawScrollbar(context);
        for (const auto& button : mToolbarButtons)
            button->draw(context, 0, getRowHeight(), false);
    }
    context.popClip();
}

void KT_View_AbstractTableControl::drawHeaders(KT_Context& context)
{
    context.pushClip();
    context.setColourAt(mColourSet.headerText, 0.f);
    context.setFontSize(mHeaderFontSize);
    for (const auto& column : mColumns) {
        const KT_Rect r { mBounds.x + column->getX(), mBounds.y + 1.f, column->getWidth(),
            getRowHeight() };
        context.drawText(column->getHeaderLabel(), r, column->getAlignment(), 1);
    }
    context.popClip();
}

void KT_View_AbstractTableControl::drawRows(KT_Context& context)
{
    context.setFontSize(mFontSize);
    const int32_t rows = getNumberOfRows();
    const int32_t before = rowsBefore();
    const int32_t visible = getNumberOfVisibleRows();
    for (int32_t i = 0; i < visible; ++i) {
        const int32_t row = mFirstRow + before + i;
        int32_t kind = row == mCurrentRow ? kRowCurrent : kRowNormal;
        if (row == rows && mAppendRowShown)
            kind = kRowAppend;
        drawRow(context, row, kind, float(i) * mRowPitch + mHeaderOffsetY);
    }
}

void KT_View_AbstractTableControl::drawRow(KT_Context& context, int32_t row, int32_t kind, float y)
{
    const KT_Colour* frame = nullptr;
    const KT_Colour* text = nullptr;
    const KT_Colour* fill = nullptr;
    rowColours(kind, frame, text, fill);
    const float rowHeight = getRowHeight();
    char number[16];
    std::snprintf(number, sizeof number, "%d", row + 1);
    context.setColourAt(mColourSet.headerText, 0.f);
    context.drawText(number, { mBounds.x, mBounds.y + y, 4.f * mFontSize, rowHeight }, 2, 1);
    for (const auto& column : mColumns)
        column->drawCell(context, row, y, rowHeight, frame, text, fill);
}

void KT_View_AbstractTableControl::drawCellButton(KT_Context& context, const char* text, float x,
    float y, float width, const KT_Colour* frame, const KT_Colour* textColour,
    const KT_Colour* fill, int32_t alignment) const
{
    const KT_Rect r { mBounds.x + x + 0.5f, mBounds.y + y + 0.5f, width - 1.f,
        getRowHeight() - 1.f };
    if (fill != nullptr) {
        context.setColourAt(fill, 0.f);
        context.fillRect({ r.x + 0.5f, r.y + 0.5f, r.w - 1.f, r.h - 1.f });
    }
    if (frame != nullptr) {
        context.setColourAt(frame, 0.f);
        context.frameRect(r, 1.f);
    }
    if (text == nullptr || text[0] == '\0' || textColour == nullptr)
        return;
    KT_Rect t { mBounds.x + x, mBounds.y + y + mFontVOffset, width, mFontSize * 1.1f };
    if (alignment == 0)
        t.x += mFontSize * 0.5f;
    context.setColourAt(textColour, 0.f);
    context.drawText(text, t, alignment, mFontVAlignment);
}

float KT_View_AbstractTableControl::currentScrollHandleOffsetY()
{
    const float w = mWidthScrollbar;
    return mBounds.y + mHeaderOffsetY + 1.2f * w + 1.f + 0.15f * w
        + float(getFirstRowIndex()) * mRowStep;
}

void KT_View_AbstractTableControl::drawScrollbar(KT_Context& context)
{
    const float w = mWidthScrollbar;
    const float x = mScrollbarX;
    const float y0 = mHeaderOffsetY;
    const KT_Rect& b = mBounds;
    const KT_Colour* frame = mColourSet.border;
    const KT_Rect up { b.x + x + 0.5f, b.y + y0 + 0.5f, w - 1.f, w - 1.f };
    if (frame != nullptr) {
        context.setColourAt(frame, 0.f);
        context.frameRect(up, 1.f);
    }
    if (KT_Graphic* graphic = getSlotGraphic(kScrollUp))
        graphic->drawDefault(&context, up);

    mUpButtonBottom = 1.2f * w + y0;
    mTrackLength = mPageHeight - 2.4f * w;
    const KT_Rect track { b.x + x + 1.f, b.y + mUpButtonBottom + 1.f, w - 2.f, mTrackLength - 2.f };
    if (track.h > 0.f) {
        if (KT_NamedColour* background = getSlotColour(kScrollbarBG)) {
            context.setColourAt(background, 0.f);
            context.fillRect(track);
        }
        if (frame != nullptr) {
            context.setColourAt(frame, 0.f);
            context.frameRect(track, 1.f);
        }
    }
    const int32_t total = std::max(getNumberOfRows(), 0) + (mAppendRowShown ? 1 : 0);
    const int32_t rows = std::max(mMaxDisplayedRows, 1);
    const float inset = 0.15f * w;
    const KT_Rect area { track.x + inset, track.y + inset, track.w - 2.f * inset,
        track.h - 2.f * inset };
    const float height = std::max(area.h, 0.f);
    // An empty list has a handle over the whole track (nothing to scroll).
    float handle = total > 0 ? float(rows) * height / float(total) : height;
    handle = std::min(std::max(handle, 2.f * w), height);
    mHandleLength = handle;
    mRowStep = rows < total ? (height - handle) / float(total - rows) : 0.f;
    float top = area.y;
    if (rows < total)
        top += float(getFirstRowIndex()) * mRowStep;
    mScrollHandleOffsetY = top;
    if (height > 0.f && area.w > 1.f) {
        if (KT_NamedColour* colour = getSlotColour(kScrollbarHandle))
            context.setColourAt(colour, 0.f);
        context.fillRect({ area.x + 0.5f, top + 0.5f, area.w - 1.f, handle - 1.f });
    }

    mDownButtonTop = mPageHeight - w;
    const KT_Rect down { b.x + x + 0.5f, b.y + mPageHeight + y0 - w + 0.5f, w - 1.f, w - 1.f };
    if (frame != nullptr) {
        context.setColourAt(frame, 0.f);
        context.frameRect(down, 1.f);
    }
    if (KT_Graphic* graphic = getSlotGraphic(kScrollDown))
        graphic->drawDefault(&context, down);
}

// ---- input --------------------------------------------------------------------------------------

bool KT_View_AbstractTableControl::mouseDown(const KT_Point& point, uint32_t modifiers)
{
    redrawSelf();
    mLastMousePoint = point;
    // A handle drag that no release ended (a double click starts none that lasts).
    mScrollDragging = false;
    float y = point.y - mBounds.y;
    if (y < mHeaderOffsetY)
        return false;
    y -= mHeaderOffsetY;
    const float x = point.x - mBounds.x;
    const int32_t rows = std::max(getNumberOfRows(), 0);
    if (y > mPageHeight + 3.f) {
        // Only the first table of a chain places and draws its buttons.
        if (mMasterTable != nullptr)
            return false;
        int32_t current = -1;
        for (KT_View_AbstractTableControl* t : followingChain())
            if (t->mCurrentDisplayRow != -1) {
                current = t->mCurrentRow;
                break;
            }
        for (const auto& button : mToolbarButtons) {
            const KT_Rect r { button->getX(), button->getY(), button->getWidth(),
                button->getHeight() };
            AbstractTableColumnInteraction* interaction = button->getInteraction();
            if (interaction != nullptr && r.x <= x && x <= r.x + r.w && r.y <= y
                && y <= r.y + r.h) {
                interaction->handleMouseDown(point, modifiers, current);
                interaction->handleMouseUp(modifiers);
            }
        }
        return false;
    }
    const Hit hit = hitTest(x, y);
    if (hit.hitColumn == nullptr) {
        if (hit.column != kHitScrollbar)
            return false;
        if (mMasterTable != nullptr || mFollowingTable != nullptr)
            return false;
        // The up button is measured from the first row like the press.
        if (y <= mUpButtonBottom - mHeaderOffsetY && mFirstRow > 0) {
            scrollBy(-1);
            return false;
        }
        if (y >= mDownButtonTop && mFirstRow <= std::max(rows - mMaxDisplayedRows, 0)) {
            scrollBy(1);
            return false;
        }
        mScrollDragging = true;
        const float handleTop = mScrollHandleOffsetY - (mHeaderOffsetY + mBounds.y);
        if (handleTop <= y && y < handleTop + mHandleLength)
            mGrabOffset = y - handleTop;
        return true;
    }
    const int32_t displayRow = hit.displayRow;
    if (displayRow < 0 || displayRow > mMaxDisplayedRows - 1
        || getRowIndex(displayRow) > rows + (mAppendRowShown ? 1 : 0) - 1)
        return false;
    selectDisplayRow(displayRow, true, true);
    AbstractTableColumnInteraction* interaction = hit.hitColumn->getInteraction();
    if (interaction == nullptr)
        return false;
    if (interaction->handleMouseDown(point, modifiers, getRowIndex(displayRow)))
        return true;
    // A press that takes no drags ends at once (no release reaches a press not taken).
    interaction->handleMouseUp(modifiers);
    return false;
}

void KT_View_AbstractTableControl::mouseDoubleClick(const KT_Point& point, uint32_t modifiers)
{
    mouseDown(point, modifiers);
    mScrollDragging = false;
    float y = point.y - mBounds.y;
    if (y < mHeaderOffsetY)
        return;
    y -= mHeaderOffsetY;
    if (y > mPageHeight + 3.f)
        return;
    const Hit hit = hitTest(point.x - mBounds.x, y);
    if (hit.hitColumn == nullptr)
        return;
    const int32_t rows = std::max(getNumberOfRows(), 0);
    const int32_t displayRow = hit.displayRow;
    if (displayRow < 0 || displayRow > mMaxDisplayedRows - 1
        || getRowIndex(displayRow) > rows + (mAppendRowShown ? 1 : 0) - 1)
        return;
    setCurrentDisplayRow(displayRow);
    redrawSelf();
    // The press above gave the interaction this row.
    if (AbstractTableColumnInteraction* interaction = hit.hitColumn->getInteraction())
        interaction->handleDoubleClick(point, modifiers);
}

void KT_View_AbstractTableControl::mouseDrag(const KT_Point& point, uint32_t modifiers)
{
    handleTableDrag(point);
}

bool KT_View_AbstractTableControl::handleTableDrag(const KT_Point& point)
{
    const KT_Point delta { point.x - mLastMousePoint.x, point.y - mLastMousePoint.y };
    if (!mScrollDragging) {
        bool any = false;
        for (const auto& column : mColumns) {
            AbstractTableColumnInteraction* interaction = column->getInteraction();
            if (interaction != nullptr && interaction->isActive()
                && interaction->onMouseDrag(point, delta)) {
                mLastMousePoint = point;
                any = true;
            }
        }
        if (any)
            redrawSelf();
        return any;
    }
    if (mMasterTable != nullptr || mFollowingTable != nullptr)
        return false;
    const float y = std::trunc(point.y - mBounds.y);
    if (!(y >= mUpButtonBottom && y <= mUpButtonBottom + mTrackLength))
        return false;
    const int32_t rows = std::max(getNumberOfRows(), 0);
    const int32_t before = mFirstRow;
    float f = y - (currentScrollHandleOffsetY() + mGrabOffset - mBounds.y);
    if (mRowStep > 0.f) {
        while (f < -1.f && std::fabs(f) > mRowStep && mFirstRow >= 1) {
            f += mRowStep;
            --mFirstRow;
        }
        while (f > 1.f && std::fabs(f) > mRowStep && mFirstRow <= rows - mMaxDisplayedRows) {
            f -= mRowStep;
            ++mFirstRow;
        }
    }
    if (mFirstRow == before)
        return false;
    clampFirstRow();
    mLastMousePoint = point;
    redrawSelf();
    return true;
}

void KT_View_AbstractTableControl::mouseUp(const KT_Point& point, uint32_t modifiers)
{
    mScrollDragging = false;
    for (const auto& column : mColumns)
        if (AbstractTableColumnInteraction* interaction = column->getInteraction();
            interaction != nullptr && interaction->isActive())
            interaction->handleMouseUp(modifiers);
    for (const auto& button : mToolbarButtons)
        if (AbstractTableColumnInteraction* interaction = button->getInteraction();
            interaction != nullptr && interaction->isActive())
            interaction->handleMouseUp(modifiers);
    if (mFollowingTable != nullptr)
        mFollowingTable->refreshFollowing();
    if (mMasterTable != nullptr)
        mMasterTable->refreshPreceding();
}

void KT_View_AbstractTableControl::mouseWheel(int32_t delta, uint32_t modifiers)
{
    if (mMasterTable != nullptr || mFollowingTable != nullptr)
        return;
    if (delta >= 1 && mFirstRow > 0)
        scrollBy(-1);
    else if (delta <= -1 && mFirstRow <= std::max(getNumberOfRows(), 0) - mMaxDisplayedRows)
        scrollBy(1);
}

// ---- menus
// -------------------------------------------------------------------------------------------

void KT_View_AbstractTableControl::addChoiceMenuItems(int32_t menu, int32_t first, int32_t last,
    int32_t current, const KT_ChoiceName* names, int32_t count)
{
    KT_ViewMan* viewMan = editorViewMan();
    if (viewMan == nullptr || names == nullptr)
        return;
    const int32_t low = std::max(first, 0);
    const int32_t high = std::min(last, count - 1);
    for (int32_t i = low; i <= high; ++i) {
        char text[sizeof(KT_ChoiceName)];
        std::memcpy(text, names[i], sizeof text);
        text[sizeof text - 1] = '\0';
        viewMan->addMenuItem(menu, int32_t((uint32_t(menu) << 16) + uint32_t(kMenuChoice)), text, i,
            kMenuCopiedText | (i == current ? 0x60000u : 0x20000u), names[i]);
    }
}

bool KT_View_AbstractTableControl::openChoiceMenu(ValueChooserMenuInteraction* chooser,
    const KT_Point& point, int32_t first, int32_t last, int32_t current)
{
    KT_ViewMan* viewMan = editorViewMan();
    if (viewMan == nullptr || chooser == nullptr || mOpenChooser != nullptr)
        return false;
    viewMan->beginMenu(this, point, KT_ViewMan::kMenuOwn);
    addChoiceMenuItems(0, first, last, current, chooser->getNames(), chooser->getNumberOfNames());
    // Kept until the menu's answer comes (`performMenu`), which may be a later tick.
    mOpenChooser = chooser;
    return viewMan->showMenu(0);
}

bool KT_View_AbstractTableControl::openTextInput(
    TextValueInteraction* editor, char* buffer, int32_t size)
{
    KT_ViewMan* viewMan = editorViewMan();
    if (viewMan == nullptr || editor == nullptr || buffer == nullptr || mOpenTextEditor != nullptr)
        return false;
    mOpenTextEditor = editor;
    if (!viewMan->openTextInput(this, size, buffer, editor, false)) {
        mOpenTextEditor = nullptr;
        return false;
    }
    return true;
}

bool KT_View_AbstractTableControl::buildEditMenu(const KT_Point& point, bool show)
{
    KT_ViewMan* viewMan = KT_ControlMenus(*this).beginEditMenu(point, show);
    if (viewMan == nullptr)
        return false;
    KT_ViewControl::buildEditMenu(point, false);
    viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    const int32_t panes = viewMan->addSubMenu(0, "Attach Pane", 0, false);
    sendMessage(kObjControl, kMsgMenuContainers, panes, getDeleteAllPane());
    viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    const int32_t masters = viewMan->addSubMenu(0, "Master Table", 0, false);
    const KT_ControlTypeInfo* type = getTypeName();
    KT_ViewControl* root = viewMan->getRootControl();
    if (type != nullptr && root != nullptr) {
        std::vector<KT_ViewControl*> tables;
        KT_ControlSearch(*root).findControlsByType(type->typeName, tables);
        for (KT_ViewControl* control : tables) {
            auto* table = dynamic_cast<KT_View_AbstractTableControl*>(control);
            if (table == nullptr || table == this || !isSameType(table))
                continue;
            viewMan->addMenuItem(masters, kMenuChoice, table->getName(),
                int64_t(reinterpret_cast<intptr_t>(table)),
                kMenuCopiedText | (table == mMasterTable ? 0x60000u : 0u), nullptr);
        }
    }
    viewMan->addMenuItem(0, 0, "-", 0, kMenuSeparator, nullptr);
    return show ? viewMan->showMenu(0) : true;
}

bool KT_View_AbstractTableControl::performMenu(
    const KT_Point& point, int32_t menuId, int32_t index, const KT_MenuItem* item)
{
    // Any answer of our own menu (nothing chosen too) ends the chooser's menu.
    ValueChooserMenuInteraction* chooser
        = menuId == KT_ViewMan::kMenuOwn ? std::exchange(mOpenChooser, nullptr) : nullptr;
    if (index == 0 || item == nullptr)
        return true;
    const int32_t low = KT_MenuCommand(item->command).group();
    const int32_t high = KT_MenuCommand(item->command).code();
    if (menuId == kEditMenuTag && (low == kMenuChoice || low == kMenuCmdControlItem) && high == 0) {
        // The item's data names a control: only one still in the tree is taken.
        auto* control = reinterpret_cast<KT_ViewControl*>(intptr_t(item->data));
        KT_ViewControl* root = mViewMan != nullptr ? mViewMan->getRootControl() : nullptr;
        if (!tableTreeHolds(root, control)) {
            KT_STD::debugPrint("%s: the chosen control is gone", getName());
            return true;
        }
        if (low == kMenuChoice) {
            if (auto* table = dynamic_cast<KT_View_AbstractTableControl*>(control))
                setMasterTable(table);
        } else {
            mDeleteAllPane = control;
            mPaneCheckedGeneration = KT_Tree::structureGeneration();
        }
        updateLayout();
        redrawSelf();
        return true;
    }
    if (chooser != nullptr && low == kMenuChoice) {
        chooser->choose(int32_t(item->data));
        redrawSelf();
        return true;
    }
    const bool taken = KT_FontControl::performMenu(point, menuId, index, item);
    if (isInEditMode()) {
        updateLayout();
        redrawSelf();
    }
    return taken;
}
