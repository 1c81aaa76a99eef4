// grid_wnd.h -- the grid kit's window grid over QTableView: cells with
// styles and item data, a header row and column, the current cell with its
// veto and leave validation, row selection, row insertion, removal and
// moving, and the notices a configuration grid builds on.
#pragma once

class CDataExchange;
class QTimer;

#include <QTableView>
#include <QVariant>

#include <map>
#include <memory>
#include <vector>

#include "uikit/grid/grid_style.h"

class CGridControl;
class CGridDelegate;
class CGridModel;
class CGridSelectionModel;
struct grid_layout;

// Row 0 is shown as the column header, column 0 as the row header; data
// cells map onto the table's cells. The program's own writes always reach a
// cell; read-only styles only keep the user from changing it.
class CGridWnd : public QTableView {
    Q_OBJECT
public:
    explicit CGridWnd(QWidget* parent = nullptr);
    ~CGridWnd() override;

    // Registers the controls and switches on the abilities through the kit's
    // factory, then runs the initial update. Before it the grid counts as
    // having no window.
    void Initialize();
    bool IsInitialized() const { return m_bInitialized; }

    // Control types styles may name. An unregistered type shows as an edit.
    void RegisterControl(int control_id, const QString& name);
    bool IsControlRegistered(int control_id) const;
    QString GetControlName(int control_id) const;
    CGridControl* GetRegisteredControl(int control_id);

    // Abilities.
    void EnableUserResize(bool on);
    // A press on a selected cell starts a drag of the selection
    // (OnSelectionDragStart).
    void EnableSelectionDrag(bool on) { m_bSelectionDrag = on; }
    // Dragging the selection moves its rows (needs the selection drag).
    void SetRowDragMove(bool on) { m_bRowDragMove = on; }
    // The grid selects like a list box with extended selection: whole rows,
    // Ctrl adds, Shift extends; no columns, no whole table.
    void SetListBoxSelection(bool on);

    // Columns, header texts, column styles and widths of a layout table.
    bool LoadLayout(int layout_id);
    bool LoadLayout(const grid_layout& layout);

    ROWCOL GetRowCount() const;
    ROWCOL GetColCount() const;
    void SetRowCount(ROWCOL rows);
    void SetColCount(ROWCOL cols);
    // count new, empty rows at row (1 to row count + 1).
    bool InsertRows(ROWCOL row, ROWCOL count);
    bool RemoveRows(ROWCOL from, ROWCOL to);
    // Rows from..to move so that the first of them becomes row dest; their
    // cells, styles and item data go with them.
    bool MoveRows(ROWCOL from, ROWCOL to, ROWCOL dest);

    void SetValueRange(ROWCOL row, ROWCOL col, const QString& value);
    QString GetValueRowCol(ROWCOL row, ROWCOL col) const;
    // Applies style over each cell of the range.
    void SetStyleRange(ROWCOL top, ROWCOL left, ROWCOL bottom, ROWCOL right, const CGridStyle& style);
    // The style every cell of the column starts from (its own goes over it).
    void SetColumnStyle(ROWCOL col, const CGridStyle& style);
    // The cell's look: column style, cell style, then GetCellStyle.
    CGridStyle GetStyleRowCol(ROWCOL row, ROWCOL col) const;
    void SetItemData(ROWCOL row, ROWCOL col, const QVariant& data);
    QVariant GetItemData(ROWCOL row, ROWCOL col) const;
    void SetItemDataPtr(ROWCOL row, ROWCOL col, void* data);
    void* GetItemDataPtr(ROWCOL row, ROWCOL col) const;

    // The program moves the current cell: the veto is asked, the cell left
    // keeps its pending edit and is not validated. False when refused.
    bool SetCurrentCell(ROWCOL row, ROWCOL col);
    bool GetCurrentCell(ROWCOL* row, ROWCOL* col) const;
    void ResetCurrentCell();
    // Stores the current cell's edit in progress into the cell.
    void TransferCurrentCell();
    // Stores the pending edit; a cell the user changed since it became
    // current is then validated. False when the validation refused.
    bool ValidateCurrentCell();
    bool IsCurrentCellModified() const { return m_bCurrentModified; }

    void SelectRange(ROWCOL top, ROWCOL left, ROWCOL bottom, ROWCOL right, bool select = true);
    void SelectRows(ROWCOL top, ROWCOL bottom, bool select = true);
    void ClearSelection();
    // Every row holding a selected cell, ascending; with current_if_none the
    // current cell's row when nothing is selected. Answers the count.
    ROWCOL GetSelectedRows(std::vector<ROWCOL>& rows, bool current_if_none = true) const;
    bool IsCellSelected(ROWCOL row, ROWCOL col) const;

    // Undo is not offered; the switch is kept so that bulk changes read as
    // they always did. Answers the former state.
    bool SetUndoRecording(bool on);
    bool IsUndoRecording() const { return m_bUndoRecording; }

    // Pixel sizes; row 0 is the header row, column 0 the header column.
    int GetRowHeight(ROWCOL row) const;
    int GetColWidth(ROWCOL col) const;
    void SetColWidth(ROWCOL col, int width);
    // The width that shows a column's title whole.
    int GetColTitleWidth(ROWCOL col) const;
    int CalcSumOfColWidths() const;
    int CalcSumOfRowHeights() const;
    // The size layouts give the grid (after a fit), else Qt's own hint.
    void SetFittedSize(const QSize& size);
    QSize sizeHint() const override;

protected:
    // After the factory's set-up, once.
    virtual void OnGridInitialUpdate() {}
    // The last word on a cell's look.
    virtual void GetCellStyle(ROWCOL row, ROWCOL col, CGridStyle& style) const;
    // Whether the cell may become current; for_selection when the user moves
    // it (click, keys), clear when the program does.
    virtual bool CanMakeCellCurrent(ROWCOL row, ROWCOL col, bool for_selection);
    // The current cell moved (or went away).
    virtual void OnCurrentCellMoved() {}
    // The user pressed on the selection to drag it; false stops the drag.
    virtual bool OnSelectionDragStart(ROWCOL row, ROWCOL col);
    // The user leaves a cell changed since it became current; false keeps
    // the current cell where it is.
    virtual bool OnValidateCell(ROWCOL row, ROWCOL col);
    // The user changed the cell.
    virtual void OnModifyCell(ROWCOL row, ROWCOL col);
    // The user clicked a push-button cell.
    virtual void OnClickedButton(ROWCOL row, ROWCOL col);

    // A list-box grid never selects the whole table (Ctrl+A included).
    void selectAll() override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class CGridDelegate;
    friend class CGridModel;
    friend class CGridSelectionModel;

    // Column style with the cell's over it (no GetCellStyle).
    CGridStyle BaseStyle(ROWCOL row, ROWCOL col) const;
    bool ApproveCurrentChange(const QModelIndex& to, bool for_selection);
    void OnCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void OnUserEdit(ROWCOL row, ROWCOL col);
    CGridControl* ControlOf(const CGridStyle& style) const;
    void FinishRowDrag(const QPoint& pos);
    // While rows are dragged near or past the top or bottom edge, the grid
    // scrolls a row at a time.
    void AutoScrollStep();

    CGridModel* m_pModel;
    CGridDelegate* m_pDelegate;
    mutable std::map<int, std::unique_ptr<CGridControl>> m_controls;
    std::unique_ptr<CGridControl> m_pEditControl;
    std::map<int, QString> m_controlNames;

    QWidget* m_pEditor = nullptr;     // the open in-place editor, if any
    QModelIndex m_editIndex;

    bool m_bInitialized = false;
    bool m_bSelectionDrag = false;
    bool m_bRowDragMove = false;
    bool m_bListBox = false;
    bool m_bUndoRecording = true;
    bool m_bCurrentModified = false;
    int m_nProgramMove = 0;
    bool m_bDragging = false;
    ROWCOL m_nDragRow = 0;
    ROWCOL m_nDragCol = 0;
    QTimer* m_pAutoScroll = nullptr;
    QSize m_fittedSize;
};

// The grid's step of a data exchange: when saving, the grid becomes the
// control a failure focuses, and its current cell is validated (a refusal
// fails the exchange) or else its pending edit is stored into the cell.
void DDX_GridControl(CDataExchange* pDX, CGridWnd* grid);
