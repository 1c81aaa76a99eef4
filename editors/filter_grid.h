// filter_grid.h -- the grid of a filter list: one row per rule, in rule
// order, each row owning a full copy of its rule; rows show the action and
// the description, coloured by the action, and move by dragging.
#pragma once

#include <memory>
#include <vector>

#include "config/filter_rec.h"
#include "config/section_list.h"
#include "editors/config_grid.h"

// The row object of a filter row: the whole rule, edited in place by the
// panel's form.
class CFilterEntry {
public:
    // A new rule: all zero but its description and "all protocols".
    CFilterEntry();
    explicit CFilterEntry(const filter_rec& rule) : m_Filter(rule) {}

    filter_rec m_Filter;
};

class CFilterGrid : public CConfigGrid {
    Q_OBJECT
public:
    explicit CFilterGrid(QWidget* parent = nullptr);
    ~CFilterGrid() override;

    // The row's action text and colour, its description, and the entry as
    // the row's object.
    virtual void SetRowEntry(CFilterEntry* entry, ROWCOL row);
    // A new row below after_row (-1: at the end) that takes ownership of
    // entry; with select it is the only selected row and holds the current
    // cell (column 1). Answers the row.
    ROWCOL InsertEntry(std::unique_ptr<CFilterEntry> entry, bool select, int after_row);
    // The row's entry (-1: the current row's), or null.
    CFilterEntry* GetEntry(int row) const;
    // The rule of the row's entry (-1: the current row's); null also while
    // the grid has no window.
    filter_rec* GetRule(int row) const;
    // Redraws the row (-1: the current row) from its entry.
    void RefreshRow(int row);
    // Every row and entry gone, no current cell, no selection.
    void DeleteAllEntries();
    void DeleteAllRows() override { DeleteAllEntries(); }
    // The removed rows' entries go with them.
    ROWCOL DeleteSelectedRows() override;

    // The rows from the rules of a list, all read-only.
    void FillFromList(const section_list<filter_rec>& list);
    // The rules of the rows, in row order.
    std::vector<filter_rec> GetRules() const;

protected:
    void OnGridInitialUpdate() override;

private:
    void DropUnusedEntries();

    CGridStyle m_DenyRowStyle;
    CGridStyle m_AcceptRowStyle;
    std::vector<std::unique_ptr<CFilterEntry>> m_Entries;
};
