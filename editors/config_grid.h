// config_grid.h -- the base of every configuration grid: one section record
// per row, the interface and address choice cells, the list-and-form row
// styles, row insertion and deletion, copy, cut and paste of whole records,
// and the notices to the grid's panel.
#pragma once

#include <QColor>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "config/address_ref.h"
#include "uikit/cmd_target.h"
#include "uikit/grid/grid_wnd.h"

// The row the last current-row notice reported, shared by every
// configuration grid of the process; -1 before the first.
extern int g_nPreviousGridRow;

// Choice texts of the choice cells.
extern const char* const g_szNothingChosen;   // "???"
extern const char* const g_szAnyInterface;    // "<ANY>"
extern const char* const g_szUseIPAddress;    // "<USE IP ADDRESS>"

// The size of an interface name field in the records.
constexpr size_t INTERFACE_NAME_FIELD = 40;

class CConfigGrid : public CGridWnd {
    Q_OBJECT
public:
    explicit CConfigGrid(QWidget* parent = nullptr);
    ~CConfigGrid() override;

    // Choice cells. An interface cell lists "???", with_any "<ANY>", then
    // the application's interface names; an address choice cell "???",
    // "<USE IP ADDRESS>", then the address-object names.
    virtual void SetInterfaceChoices(ROWCOL row, ROWCOL col, bool with_any);
    // "???" unless the name (read within its 40-byte field) is in the
    // interface list (any case); an empty name with allow_any shows "<ANY>".
    virtual void WriteInterfaceCell(ROWCOL row, ROWCOL col, const char* name, bool allow_any);
    // The cell text cut to size - 1 and terminated; "<ANY>" reads as empty.
    virtual char* ReadInterfaceCell(ROWCOL row, ROWCOL col, char* buffer, size_t size);
    // Cells col (choice), col + 1 (address) and col + 2 (mask).
    virtual void WriteAddressCells(ROWCOL row, ROWCOL col, const address_ref& ref);
    // Cells the user left as written give back the reference written there
    // (a host stays a host, a range a range). Otherwise "<USE IP ADDRESS>"
    // reads as a literal address with mask, a host when the mask is blank or
    // 0.0.0.0; anything else as the object of that name.
    virtual void ReadAddressCells(ROWCOL row, ROWCOL col, address_ref* ref);
    // 0 when the cell chooses a literal address.
    virtual int IsLiteralAddressCell(ROWCOL row, ROWCOL col);
    virtual void SetAddressChoices(ROWCOL row, ROWCOL col);

    // Grids with one object per row free them and remove every row.
    virtual void DeleteAllRows() {}
    // Removes the selected rows; answers how many were selected.
    virtual ROWCOL DeleteSelectedRows();
    // Initialises the grid and sizes it to all its cells, with room for a
    // vertical scroll bar when asked.
    virtual void InitAndFitWindow(bool add_scroll_bar);

    // Copy and Cut need a selected row and a grid with records; Paste also
    // a filled copy buffer.
    virtual void OnUpdateCopy(CCmdUI* ui);
    virtual void OnUpdatePaste(CCmdUI* ui);
    virtual void OnUpdateCut(CCmdUI* ui);
    virtual void CopyRows();
    virtual void PasteRows();
    virtual void CutRows();
    // A new row below after_row (-1: at the end) written from record; with
    // select it is the only selected row and holds the current cell.
    virtual void InsertRecord(const void* record, bool select, int after_row);
    virtual void DeleteRows() { DeleteSelectedRows(); }

    // The row-record protocol: record (zeroed by the caller) from a row, a
    // record into an existing row, and the size of one record (0: this grid
    // takes no part in Copy, Cut and Paste).
    virtual void GetRowRecord(void* record, ROWCOL row);
    virtual void SetRowRecord(const void* record, ROWCOL row);
    virtual size_t GetRecordSize() { return 0; }

    // InsertRecord without touching undo recording.
    void InsertRecordRow(const void* record, bool select, int after_row);
    // The shaded or plain read-only style over every cell of the row; -1 is
    // the current cell's row.
    void SetRowState(int row, bool shaded);
    // The current cell's row; false without one.
    bool GetCurrentRow(ROWCOL* row) const;
    // The data row that row names (-1: the current cell's row); 0 for none.
    ROWCOL DataRow(int row) const;
    // The row a new row goes below: after_row, or the last row for -1 or a
    // row past the end.
    ROWCOL RowAfter(int after_row) const;
    // The current cell when it lies in a data row (1 to the row count).
    bool GetCurrentDataCell(ROWCOL* row, ROWCOL* col) const;
    // Every channel raised by step, but none past 255.
    static QColor LightenColor(const QColor& colour, int step);

    int GetCopyCount() const { return m_nCopyCount; }

signals:
    // Posted: the current cell moved to a cell of data row row; previous is
    // the row the notice before reported (any grid's), or -1.
    void CurrentRowMoved(int row, int previous);
    // Posted: the user pressed on the selection to drag it, on a data row.
    void SelectionDragStarting(int row, int col);

protected:
    void OnGridInitialUpdate() override;
    void GetCellStyle(ROWCOL row, ROWCOL col, CGridStyle& style) const override;
    bool CanMakeCellCurrent(ROWCOL row, ROWCOL col, bool for_selection) override;
    void OnCurrentCellMoved() override;
    bool OnSelectionDragStart(ROWCOL row, ROWCOL col) override;

    // The insertion of InsertRecord; answers the new row.
    ROWCOL InsertRow(const void* record, bool select, int after_row);
    // The selected rows as the edit operations count them.
    std::vector<ROWCOL> SelectedRows() const;

    CGridStyle m_AddressChoiceStyle;
    CGridStyle m_InterfaceChoiceStyle;
    CGridStyle m_PlainRowStyle;
    CGridStyle m_ShadedRowStyle;
    std::vector<uint8_t> m_CopyBuffer;
    int m_nCopyCount = 0;
};

// Makes the grid of a panel a whole number of rows high in the space from
// its top to 5 pixels above the panel's bottom (at least one row); its left
// edge, top and width stay.
void OnSizeFitGrid(QWidget* panel, CGridWnd* grid);
