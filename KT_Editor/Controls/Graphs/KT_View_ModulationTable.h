#pragma once
/**
 * `KT_View_ModulationTable` (skin type "ModulationTable", 430 x 12): the modulation routings as
 * a table, one row per modulation-source selector (a discrete parameter with flag 0x10), in
 * module order (then parameter order): the module, the destination (the selector's long name),
 * the source (the selector's value texts, chosen from a menu) and the depth.
 *
 * Choosing a source changes the selector as a control's gesture does: the host sees an edit
 * gesture around the change (automatable selectors), and one undo step ("Change Parameter")
 * takes it back. The depth column serves a selector with a depth partner (its record's partner
 * name, a continuous parameter of the same module): a drag changes the partner inside a gesture
 * and commits one undo step at the release. A selector without a partner shows "-" there.
 *
 * The rows are read from the view interface when first needed and again when the number of
 * parameters changes; each selector keeps its own value texts (at most
 * `KT_View_Interface::kMaxValueTexts`). On the timer the table redraws when a selector's value
 * changed elsewhere (a cable, the host, a preset).
 *
 * Thread contract: UI thread only.
 */
#include "KT_Editor/Control/KT_ControlType.h"
#include "KT_Editor/Controls/Graphs/KT_View_Table.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class KT_View_ModulationTable : public KT_View_AbstractTableControl {
public:
    enum ColumnId : int32_t { kColumnModule = 1, kColumnDestination, kColumnSource, kColumnDepth };

    /** One selector. */
    struct Row {
        int32_t parameter = -1;
        int32_t moduleID = -1;
        /** The depth partner's index, -1 without one. */
        int32_t partner = -1;
        std::string module;
        std::string destination;
        int32_t minimum = 0;
        int32_t count = 0;
        /** The value texts of `minimum` .. `minimum` + `count` - 1. */
        std::unique_ptr<KT_ChoiceName[]> names;
        float lastValue = 0.f;
    };

    KT_CONTROL_TYPE()

    /** Named "ModulationTable %d", on the timer, with its paging actions. */
    KT_View_ModulationTable(KT_ViewMan* viewMan, const KT_Rect& bounds);
    ~KT_View_ModulationTable() override;

    int32_t getNumberOfRows() override;
    /** Reads the selectors again. */
    void updateRows() override;
    void timer() override;

    /** The row (null outside). */
    const Row* getRow(int32_t row);
    /** The record of a row's depth partner; null without one. */
    const ParameterInfo* partnerRecord(int32_t row);
    /** The selector's value as a position in its texts; -1 when unknown. */
    int32_t getSourceIndex(int32_t row);
    /** Sets the selector of `row` to its `index`-th value inside a gesture with one undo step;
     *  false when nothing changed. */
    bool chooseSource(int32_t row, int32_t index);
    /** The depth partner's value and range. */
    float getDepth(int32_t row);
    bool getDepthRange(int32_t row, float& minimum, float& maximum, float& defaultValue);
    /** The partner's gesture: begin (edit state and undo record), a value, end (commit). */
    void beginDepthGesture(int32_t row);
    void setDepth(int32_t row, float value);
    void endDepthGesture(int32_t row);

private:
    /** Rereads when the view interface or its parameter count changed. */
    void ensureRows();

    std::vector<Row> mRows;
    bool mRowsRead = false;
    const void* mReadFrom = nullptr;
    int32_t mReadCount = -1;
};
