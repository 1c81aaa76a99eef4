// list_panel.cpp -- the list-section panel pattern.
#include "editors/list_panel.h"

#include <QLabel>
#include <QResizeEvent>

#include <algorithm>
#include <vector>

#include "config/config_ops.h"
#include "editors/record_commands.h"
#include "uikit/cmd_target.h"

namespace {

// Where the title and the grid stand in the panel.
constexpr int MARGIN = 8;

}  // namespace

// Runs a panel whose section is a list of records, shown one to a grid row. The grid has to be
// given to SetGrid before OnInitDialog, which lays it out and makes the first load. Loading
// rebuilds the rows from the entries; saving checks the rows and then calls StoreRows. Insert and
// Delete work on the grid and mark the section modified, and the section itself catches up at the
// next saving exchange.
CListPanel::CListPanel(int template_id, const QString& title, QWidget* parent) : CSectionPanel(template_id, parent)
{
    QLabel* label = CreateTitle(title);
    label->move(MARGIN, MARGIN);
    label->adjustSize();
}

void CListPanel::SetGrid(CConfigGrid* grid)
{
    m_pGrid = grid;
    m_pGrid->setObjectName(ControlName(IDC_LIST_GRID));
}

bool CListPanel::OnInitDialog()
{
    CSectionPanel::OnInitDialog();
    // Without a grid m_bInitialized stays false, so later exchanges do no more than the base class
    // does.
    if (!m_pGrid)
        return true;
    if (auto* title = findChild<QLabel*>(ControlName(IDC_PANEL_TITLE))) {
        // The title's font is set now; the grid stands below it.
        title->adjustSize();
        m_pGrid->move(MARGIN, title->geometry().bottom() + MARGIN);
    }
    InitGrid();
    m_pGrid->show();
    // Has to be set before the load, since DoDataExchange returns early while it is false.
    m_bInitialized = true;
    UpdateData(false);
    return true;
}

void CListPanel::InitGrid()
{
    m_pGrid->InitAndFitWindow(true);
}

void CListPanel::AddRow(const void* record, bool select, int after_row)
{
    m_pGrid->InsertRecordRow(record, select, after_row);
}

void CListPanel::DoDataExchange(CDataExchange* pDX)
{
    CSectionPanel::DoDataExchange(pDX);
    if (!m_bInitialized || !m_pGrid || !m_pDocument)
        return;
    if (!pDX->m_bSaveAndValidate) {
        m_pGrid->ResetCurrentCell();
        m_pGrid->SetRowCount(0);
        const int count = EntryCount();
        // The index serves as the row to insert after as well: entry 0 goes after row 0 and
        // becomes row 1, entry 2 becomes row 3, which keeps the section's order.
        for (int i = 0; i < count; i++)
            AddRow(Entry(i), false, i);
        return;
    }
    // What the user is typing counts, in a cell no check reads too.
    DDX_GridControl(pDX, m_pGrid);
    const ROWCOL rows = m_pGrid->GetRowCount();
    for (ROWCOL r = 1; r <= rows; r++)
        ValidateRow(pDX, r);
    if (!StoreRows()) {
        // The allocation warning has been shown; the section is as it was.
        pDX->m_pLastControl = m_pGrid;
        pDX->m_bEditLastControl = false;
        pDX->Fail();
    }
}

QByteArray CListPanel::GetSnapshotBytes() const
{
    // Before the first load the grid says nothing about the section, so the section's own bytes
    // are the snapshot.
    if (!m_bInitialized || !m_pGrid || !m_pDocument)
        return GetSectionBytes();
    const ROWCOL rows = m_pGrid->GetRowCount();
    const int32_t count = static_cast<int32_t>(rows);
    // The layout is a four-byte count followed by RecordSize() bytes for each row: three rows of
    // 40 bytes give 124.
    QByteArray bytes(reinterpret_cast<const char*>(&count), sizeof count);
    std::vector<unsigned char> record(RecordSize());
    for (ROWCOL r = 1; r <= rows; r++) {
        // The buffer is reused, so bytes that GetRowRecord leaves alone would otherwise carry over
        // from the row before.
        std::fill(record.begin(), record.end(), 0);
        m_pGrid->GetRowRecord(record.data(), r);
        bytes.append(reinterpret_cast<const char*>(record.data()), static_cast<qsizetype>(record.size()));
    }
    return bytes;
}

void CListPanel::Insert()
{
    if (!m_pGrid || !m_pDocument || m_pGrid->GetRowCount() >= m_nRowLimit)
        return;
    std::vector<unsigned char> record(RecordSize(), 0);
    NewRecord(record.data());
    AddRow(record.data(), true, -1);
    m_pDocument->SetSectionModified(true, GetSectionFlags());
}

void CListPanel::OnUpdateInsert(CCmdUI* ui)
{
    ui->Enable(m_pGrid && m_pDocument && m_pGrid->GetRowCount() < m_nRowLimit);
}

void CListPanel::Delete()
{
    if (!m_pGrid)
        return;
    // The section is marked only when rows really went.
    if (m_pGrid->DeleteSelectedRows() > 0 && m_pDocument)
        m_pDocument->SetSectionModified(true, GetSectionFlags());
    update();
}

void CListPanel::OnUpdateDelete(CCmdUI* ui)
{
    std::vector<ROWCOL> rows;
    ui->Enable(m_pGrid && m_pGrid->GetSelectedRows(rows, true) > 0);
}

bool CListPanel::Reload()
{
    if (!m_pDocument) {
        // The caller gets only false, so errno carries the reason.
        errno = ENOTCONN;
        return false;
    }
    return ReloadSection();
}

bool CListPanel::Save(CDataExchange* pDX)
{
    // The rows are stored before sending, so SaveSection works on what the grid shows. pDX must be
    // a saving exchange; a loading one would refill the grid from the section and drop the edits.
    DoDataExchange(pDX);
    return SendSection(m_pDocument, GetSectionFlags(), [this](config_store* connection) { return SaveSection(connection); });
}

void CListPanel::Copy()
{
    if (m_pGrid)
        m_pGrid->CopyRows();
}

void CListPanel::OnUpdateCopy(CCmdUI* ui)
{
    if (m_pGrid)
        m_pGrid->OnUpdateCopy(ui);
    else
        ui->Enable(false);
}

void CListPanel::Cut()
{
    if (m_pGrid)
        m_pGrid->CutRows();
}

void CListPanel::OnUpdateCut(CCmdUI* ui)
{
    if (m_pGrid)
        m_pGrid->OnUpdateCut(ui);
    else
        ui->Enable(false);
}

void CListPanel::Paste()
{
    if (m_pGrid)
        m_pGrid->PasteRows();
}

void CListPanel::OnUpdatePaste(CCmdUI* ui)
{
    if (m_pGrid)
        m_pGrid->OnUpdatePaste(ui);
    else
        ui->Enable(false);
}

void CListPanel::resizeEvent(QResizeEvent* event)
{
    CSectionPanel::resizeEvent(event);
    // A resize can arrive before OnInitDialog has placed the grid.
    if (m_pGrid && m_bInitialized)
        OnSizeFitGrid(this, m_pGrid);
}
