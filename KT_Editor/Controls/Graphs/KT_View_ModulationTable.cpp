// The modulation table: one row per modulation-source selector, its source chosen from its
// value texts through the same gesture and undo path as a control's change.

#include "KT_Editor/Controls/Graphs/KT_View_ModulationTable.h"

#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_UndoObject.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

KT_View_ModulationTable* modulationTableOf(KT_View_AbstractTableControl* table)
{
    return dynamic_cast<KT_View_ModulationTable*>(table);
}

std::string boundedText(const char* text, size_t size)
{
    return std::string(text, strnlen(text, size));
}

/** A text of the row, shown only. */
class ModulationText : public TextValueInteraction {
public:
    explicit ModulationText(std::string KT_View_ModulationTable::Row::*field)
        : mField(field)
    {
    }
    void getText(int32_t row, char* text, size_t size) override
    {
        KT_View_ModulationTable* table = modulationTableOf(mTable);
        const KT_View_ModulationTable::Row* r = table != nullptr ? table->getRow(row) : nullptr;
        KT_STD::sprintv(text, size, "%s", r != nullptr ? (r->*mField).c_str() : "");
    }
    void setText(int32_t row, const char* text) override { }
    bool isEmptyRow(int32_t row) override
    {
        KT_View_ModulationTable* table = modulationTableOf(mTable);
        return table == nullptr || table->getRow(row) == nullptr;
    }

protected:
    void onDoubleClick() override { }

private:
    std::string KT_View_ModulationTable::Row::*mField;
};

/** The source chooser: the menu offers the row's own value texts. */
class SourceChooser : public ValueChooserMenuInteraction {
public:
    SourceChooser()
        : ValueChooserMenuInteraction(nullptr, 0)
    {
    }
    int32_t getIntValue(int32_t row) override
    {
        KT_View_ModulationTable* table = modulationTableOf(mTable);
        return table != nullptr ? table->getSourceIndex(row) : -1;
    }
    void setIntValue(int32_t row, int32_t value) override
    {
        if (KT_View_ModulationTable* table = modulationTableOf(mTable))
            table->chooseSource(row, value);
    }
    int32_t getIntMaximum(int32_t row) override
    {
        KT_View_ModulationTable* table = modulationTableOf(mTable);
        const KT_View_ModulationTable::Row* r = table != nullptr ? table->getRow(row) : nullptr;
        return r != nullptr ? r->count - 1 : -1;
    }

protected:
    bool onMouseDown(const KT_Point& point, uint32_t modifiers, int32_t row) override
    {
        KT_View_ModulationTable* table = modulationTableOf(mTable);
        const KT_View_ModulationTable::Row* r = table != nullptr ? table->getRow(row) : nullptr;
        if (r == nullptr)
            return false;
        setNames(r->names.get(), r->count);
        return ValueChooserMenuInteraction::onMouseDown(point, modifiers, row);
    }
};

/** The enum column with the names of the row it draws. */
class SourceColumn : public GenericTableColumn_Enum {
public:
    SourceColumn()
        : GenericTableColumn_Enum(
            "Source", 0, KT_View_ModulationTable::kColumnSource, std::make_unique<SourceChooser>())
    {
    }
    void drawCell(KT_Context& context, int32_t row, float y, float rowHeight,
        const KT_Colour* frame, const KT_Colour* text, const KT_Colour* fill) override
    {
        KT_View_ModulationTable* table = modulationTableOf(mTable);
        const KT_View_ModulationTable::Row* r = table != nullptr ? table->getRow(row) : nullptr;
        if (r == nullptr)
            return;
        setNames(r->names.get(), r->count);
        GenericTableColumn_Enum::drawCell(context, row, y, rowHeight, frame, text, fill);
    }
};

/** The depth partner, dragged; "-" for a selector without one. */
class DepthCells : public DragFloatValueInteraction {
public:
    float getValue(int32_t row) override
    {
        KT_View_ModulationTable* table = modulationTableOf(mTable);
        return table != nullptr ? table->getDepth(row) : 0.f;
    }
    void setValue(int32_t row, float value) override
    {
        if (KT_View_ModulationTable* table = modulationTableOf(mTable))
            table->setDepth(row, value);
    }
    float getMinimum(int32_t row) override { return range(row).minimum; }
    float getMaximum(int32_t row) override { return range(row).maximum; }
    float getDefault(int32_t row) override { return range(row).defaultValue; }
    bool isEmptyRow(int32_t row) override
    {
        KT_View_ModulationTable* table = modulationTableOf(mTable);
        const KT_View_ModulationTable::Row* r = table != nullptr ? table->getRow(row) : nullptr;
        return r == nullptr || r->partner < 0;
    }

protected:
    bool onMouseDown(const KT_Point& point, uint32_t modifiers, int32_t row) override
    {
        if (isEmptyRow(row))
            return false;
        modulationTableOf(mTable)->beginDepthGesture(row);
        if (DragFloatValueInteraction::onMouseDown(point, modifiers, row))
            return true;
        modulationTableOf(mTable)->endDepthGesture(row);
        return false;
    }
    void commit(int32_t row) override
    {
        if (KT_View_ModulationTable* table = modulationTableOf(mTable))
            table->endDepthGesture(row);
    }
    /** The reset of a double click is a gesture of its own. */
    void onDoubleClick() override
    {
        KT_View_ModulationTable* table = modulationTableOf(mTable);
        if (table == nullptr || isEmptyRow(mRow))
            return;
        table->beginDepthGesture(mRow);
        DragFloatValueInteraction::onDoubleClick(); // commits: the gesture ends there
    }

private:
    struct Range {
        float minimum = 0.f;
        float maximum = 0.f;
        float defaultValue = 0.f;
    };
    Range range(int32_t row)
    {
        Range r;
        if (KT_View_ModulationTable* table = modulationTableOf(mTable))
            table->getDepthRange(row, r.minimum, r.maximum, r.defaultValue);
        return r;
    }
};

KT_View_AbstractTableControl::Columns makeModulationColumns()
{
    KT_View_AbstractTableControl::Columns columns;
    columns.push_back(std::make_unique<GenericTableColumn_Text>("Module", 0,
        KT_View_ModulationTable::kColumnModule,
        std::make_unique<ModulationText>(&KT_View_ModulationTable::Row::module)));
    columns.push_back(std::make_unique<GenericTableColumn_Text>("Destination", 0,
        KT_View_ModulationTable::kColumnDestination,
        std::make_unique<ModulationText>(&KT_View_ModulationTable::Row::destination)));
    columns.push_back(std::make_unique<SourceColumn>());
    columns.push_back(std::make_unique<GenericTableColumn_FloatValueDisplay>(
        "Depth", 2, KT_View_ModulationTable::kColumnDepth, std::make_unique<DepthCells>()));
    return columns;
}

bool isSelector(const ParameterInfo& record)
{
    return record.type == KT_PARAM_DISCRETE && (record.flags & KT_PF_ModSource) != 0;
}

} // namespace

KT_DEFINE_CONTROL_TYPE(
    KT_View_ModulationTable, "ModulationTable", 430.f, 12.f, 17, false, "ModulationTable", true)

KT_View_ModulationTable::KT_View_ModulationTable(KT_ViewMan* viewMan, const KT_Rect& bounds)
    : KT_View_AbstractTableControl(viewMan, bounds, makeModulationColumns(), {})
{
    KT_adoptControlType(*this);
    enableTimer(true);
    createPagingActions();
}

KT_View_ModulationTable::~KT_View_ModulationTable() = default;

void KT_View_ModulationTable::ensureRows()
{
    KT_View_Interface* vi = viewInterface();
    const int32_t count = vi != nullptr ? vi->getNumAllParameters() : 0;
    if (!mRowsRead || vi != mReadFrom || count != mReadCount)
        updateRows();
}

int32_t KT_View_ModulationTable::getNumberOfRows()
{
    ensureRows();
    return int32_t(mRows.size());
}

void KT_View_ModulationTable::updateRows()
{
    KT_View_Interface* vi = viewInterface();
    mRowsRead = true;
    mReadFrom = vi;
    mReadCount = vi != nullptr ? vi->getNumAllParameters() : 0;
    mRows.clear();
    if (vi != nullptr) {
        for (int32_t i = 0; i < mReadCount; ++i) {
            const ParameterInfo* record = vi->getParameterInfo(i, false);
            if (record == nullptr || !isSelector(*record))
                continue;
            Row row;
            row.parameter = i;
            row.moduleID = record->moduleID;
            if (const KT_ObjectInfoRow* module = vi->getModuleInfo(record->moduleID))
                row.module = module->displayName[0] != '\0'
                    ? boundedText(module->displayName, sizeof(module->displayName))
                    : boundedText(module->shortName, sizeof(module->shortName));
            row.destination = boundedText(record->longName, sizeof(record->longName));
            // A broken range gives no texts rather than a huge table.
            if (std::isfinite(record->minValue) && std::isfinite(record->maxValue)
                && record->maxValue >= record->minValue) {
                row.minimum = KT_View_Interface::wholeOf(record->minValue);
                const int64_t span = int64_t(KT_View_Interface::wholeOf(record->maxValue))
                    - int64_t(row.minimum) + 1;
                row.count = int32_t(
                    std::clamp<int64_t>(span, 0, int64_t(KT_View_Interface::kMaxValueTexts)));
            }
            row.names.reset(new KT_ChoiceName[size_t(std::max(row.count, 1))]());
            for (int32_t k = 0; k < row.count; ++k) {
                const float value = float(row.minimum + k);
                vi->getParameterText(i, &value, row.names[size_t(k)], sizeof(KT_ChoiceName));
                row.names[size_t(k)][sizeof(KT_ChoiceName) - 1] = '\0';
            }
            // The depth partner: a continuous parameter of the same module named by the record.
            const std::string partner
                = boundedText(record->partnerName, sizeof(record->partnerName));
            if (!partner.empty()) {
                for (int32_t k = 0; k < mReadCount; ++k) {
                    const ParameterInfo* other = vi->getParameterInfo(k, false);
                    if (other != nullptr && other->moduleID == record->moduleID
                        && other->type == KT_PARAM_CONTINUOUS
                        && boundedText(other->shortName, sizeof(other->shortName)) == partner) {
                        row.partner = k;
                        break;
                    }
                }
            }
            row.lastValue = vi->getParameterValue(i, false);
            mRows.push_back(std::move(row));
        }
    }
    // Module order, then parameter order.
    std::stable_sort(mRows.begin(), mRows.end(),
        [](const Row& a, const Row& b) { return a.moduleID < b.moduleID; });
    if (mCurrentRow >= int32_t(mRows.size()))
        selectDisplayRow(-1, true, true);
    redrawSelf();
}

void KT_View_ModulationTable::timer()
{
    if (!isVisible(true) || !mRowsRead)
        return;
    KT_View_Interface* vi = viewInterface();
    if (vi == nullptr || vi != mReadFrom || vi->getNumAllParameters() != mReadCount) {
        updateRows();
        return;
    }
    bool changed = false;
    for (Row& row : mRows) {
        const float value = vi->getParameterValue(row.parameter, false);
        if (value != row.lastValue) {
            row.lastValue = value;
            changed = true;
        }
    }
    if (changed)
        redrawSelf();
}

const KT_View_ModulationTable::Row* KT_View_ModulationTable::getRow(int32_t row)
{
    ensureRows();
    return row >= 0 && row < int32_t(mRows.size()) ? &mRows[size_t(row)] : nullptr;
}

int32_t KT_View_ModulationTable::getSourceIndex(int32_t row)
{
    const Row* r = getRow(row);
    KT_View_Interface* vi = viewInterface();
    if (r == nullptr || vi == nullptr)
        return -1;
    const int64_t index
        = int64_t(KT_View_Interface::wholeOf(vi->getParameterValue(r->parameter, false)))
        - int64_t(r->minimum);
    return index >= 0 && index < r->count ? int32_t(index) : -1;
}

bool KT_View_ModulationTable::chooseSource(int32_t row, int32_t index)
{
    const Row* r = getRow(row);
    KT_View_Interface* vi = viewInterface();
    KT_ViewMan* viewMan = editorViewMan();
    if (r == nullptr || vi == nullptr || index < 0 || index >= r->count)
        return false;
    const ParameterInfo* record = vi->getParameterInfo(r->parameter, false);
    if (record == nullptr || index == getSourceIndex(row))
        return false;
    const bool automatable = (record->flags & KT_PF_Automatable) != 0;
    const float value = float(r->minimum + index);
    // As a control's press: the host sees the change framed, and one undo step takes it back.
    if (automatable)
        vi->setParameterEditState(r->parameter, true);
    if (viewMan != nullptr)
        viewMan->addUndoObject(
            std::make_unique<KT_ViewControl_ParameterUndo>("Change Parameter", vi, record, this));
    vi->setParameterFromEditor(r->parameter, &value);
    if (automatable)
        vi->setParameterEditState(r->parameter, false);
    if (viewMan != nullptr)
        viewMan->commitUndo();
    mRows[size_t(row)].lastValue = vi->getParameterValue(r->parameter, false);
    redrawSelf();
    return true;
}

float KT_View_ModulationTable::getDepth(int32_t row)
{
    const Row* r = getRow(row);
    KT_View_Interface* vi = viewInterface();
    return r != nullptr && r->partner >= 0 && vi != nullptr
        ? vi->getParameterValue(r->partner, false)
        : 0.f;
}

bool KT_View_ModulationTable::getDepthRange(
    int32_t row, float& minimum, float& maximum, float& defaultValue)
{
    const Row* r = getRow(row);
    KT_View_Interface* vi = viewInterface();
    const ParameterInfo* record = r != nullptr && r->partner >= 0 && vi != nullptr
        ? vi->getParameterInfo(r->partner, false)
        : nullptr;
    if (record == nullptr)
        return false;
    minimum = record->minValue;
    maximum = record->maxValue;
    defaultValue = record->defaultValue;
    return true;
}

const ParameterInfo* KT_View_ModulationTable::partnerRecord(int32_t row)
{
    const Row* r = getRow(row);
    KT_View_Interface* vi = viewInterface();
    return r != nullptr && r->partner >= 0 && vi != nullptr
        ? vi->getParameterInfo(r->partner, false)
        : nullptr;
}

void KT_View_ModulationTable::beginDepthGesture(int32_t row)
{
    const ParameterInfo* record = partnerRecord(row);
    if (record == nullptr)
        return;
    KT_View_Interface* vi = viewInterface();
    if ((record->flags & KT_PF_Automatable) != 0)
        vi->setParameterEditState(getRow(row)->partner, true);
    if (KT_ViewMan* viewMan = editorViewMan())
        viewMan->addUndoObject(
            std::make_unique<KT_ViewControl_ParameterUndo>("Change Parameter", vi, record, this));
}

void KT_View_ModulationTable::setDepth(int32_t row, float value)
{
    const Row* r = getRow(row);
    KT_View_Interface* vi = viewInterface();
    if (r == nullptr || r->partner < 0 || vi == nullptr || !std::isfinite(value))
        return;
    vi->setParameterFromEditor(r->partner, &value);
    redrawSelf();
}

void KT_View_ModulationTable::endDepthGesture(int32_t row)
{
    const ParameterInfo* record = partnerRecord(row);
    if (record == nullptr)
        return;
    if ((record->flags & KT_PF_Automatable) != 0)
        viewInterface()->setParameterEditState(getRow(row)->partner, false);
    if (KT_ViewMan* viewMan = editorViewMan())
        viewMan->commitUndo();
}
