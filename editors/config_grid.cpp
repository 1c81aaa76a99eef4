// config_grid.cpp -- what every configuration grid shares.
#include "editors/config_grid.h"

#include <QHeaderView>
#include <QMetaObject>
#include <QStyle>

#include <algorithm>
#include <cstring>
#include <new>

#include "config/bytes.h"
#include "editors/grid_factory.h"
#include "editors/ip_address.h"
#include "shell/velkadm_app.h"
#include "uikit/message_sink.h"
#include "uikit/res_strings.h"

// Moves whole section records between memory and grid rows. Derived grids translate one row to one
// record and back, and insertion, copy, cut and paste are built on those two calls. Interface and
// address cells show a name only if the application's lists hold it, and an address choice cell
// carries its original reference as item data, so that untouched cells read back unchanged.
// Notices to the panel are queued with their values already fixed, while the previous row is kept
// in one variable for all grids.
int g_nPreviousGridRow = -1;

const char* const g_szNothingChosen = "???";
const char* const g_szAnyInterface = "<ANY>";
const char* const g_szUseIPAddress = "<USE IP ADDRESS>";

namespace {

// What WriteAddressCells put into the three cells, kept as the item data of
// the choice cell so that it moves with its row: the reference, then the
// three texts.
QVariant address_memo(const address_ref& ref, const QStringList& texts)
{
    // The list has four entries for the usual three texts. The raw bytes keep what the texts can't
    // show, such as whether the second address is a mask or the end of a range.
    QVariantList memo;
    memo.append(QByteArray(reinterpret_cast<const char*>(&ref), sizeof ref));
    for (const QString& text : texts)
        memo.append(text);
    return memo;
}

bool memo_matches(const QVariant& item, const QStringList& texts, address_ref* ref)
{
    // A cell without a memo yields an empty list, so the size check fails and the caller falls
    // back to the texts.
    const QVariantList memo = item.toList();
    if (memo.size() != texts.size() + 1)
        return false;
    const QByteArray bytes = memo[0].toByteArray();
    if (bytes.size() != static_cast<int>(sizeof *ref))
        return false;
    for (int i = 0; i < texts.size(); i++)
        if (memo[i + 1].toString() != texts[i])
            return false;
    // The reference is written only after every check has passed; a mismatch leaves the caller's
    // copy untouched.
    std::memcpy(ref, bytes.constData(), sizeof *ref);
    return true;
}

const CProfileStringList* name_list(bool interfaces)
{
    CVelkadmApp* app = GetVelkadmApp();
    if (!app)
        return nullptr;
    return interfaces ? &app->m_InterfaceNames : &app->m_AddressObjectNames;
}

bool in_list(const CProfileStringList* list, const QString& name)
{
    return list && list->contains(name, Qt::CaseInsensitive);
}

QString choice_list(bool interfaces, int mode)
{
    if (const CProfileStringList* list = name_list(interfaces))
        return list->BuildChoiceList(mode);
    // Without the application only the prefix of the list.
    return CProfileStringList().BuildChoiceList(mode);
}

// A posted notice: it reaches the panel after the grid has finished what
// it is doing, and not at all once the grid is gone.
template <typename F>
void post(CConfigGrid* grid, F notice)
{
    QMetaObject::invokeMethod(grid, notice, Qt::QueuedConnection);
}

}  // namespace

CConfigGrid::CConfigGrid(QWidget* parent) : CGridWnd(parent)
{
    // Grids built outside the console (and in tests) get the program's
    // controls too.
    InitGridControlFactory();
    // The two choice styles are templates with empty lists. SetInterfaceChoices and
    // SetAddressChoices fill in a copy for one cell and leave the template alone.
    m_AddressChoiceStyle.SetControl(GRID_CTRL_DROPDOWNLIST).SetChoiceList(QString());
    m_InterfaceChoiceStyle.SetControl(GRID_CTRL_DROPDOWNLIST).SetChoiceList(QString());
    // The plain style clears a shading the row had.
    m_PlainRowStyle.SetReadOnly(true).SetInterior(QColor());
    m_ShadedRowStyle.SetReadOnly(true).SetInterior(LightenColor(palette().color(QPalette::Midlight), 16));
}

CConfigGrid::~CConfigGrid() = default;

void CConfigGrid::OnGridInitialUpdate()
{
    // A list box with extended selection; rows and columns stay where they are.
    SetListBoxSelection(true);
    horizontalHeader()->setSectionsMovable(false);
    verticalHeader()->setSectionsMovable(false);
    // The header row carries no row object.
    for (ROWCOL col = 0; col <= GetColCount(); col++)
        SetItemData(0, col, QVariant());
}

void CConfigGrid::GetCellStyle(ROWCOL row, ROWCOL col, CGridStyle& style) const
{
    // The highlight goes only into the style passed in; nothing is stored in the grid here.
    if (row >= 1 && col >= 1 && IsCellSelected(row, col)) {
        style.SetInterior(palette().color(QPalette::Highlight));
        style.SetTextColor(palette().color(QPalette::HighlightedText));
    }
}

bool CConfigGrid::CanMakeCellCurrent(ROWCOL row, ROWCOL col, bool for_selection)
{
    // The header row is refused only for selection; other requests for it are left to the base
    // class.
    if (for_selection && row == 0)
        return false;
    return CGridWnd::CanMakeCellCurrent(row, col, for_selection);
}

void CConfigGrid::OnCurrentCellMoved()
{
    ROWCOL row = 0;
    // A move to the header, or one before the grid is initialised, sends no notice and leaves the
    // remembered row as it was.
    if (!GetCurrentRow(&row) || row < 1 || row > GetRowCount())
        return;
    // The remembered row changes now, not when the notice runs. Starting from -1, quick moves to
    // rows 3 and 5 therefore post (3, -1) and (5, 3), even if both are delivered later.
    const int previous = g_nPreviousGridRow;
    g_nPreviousGridRow = static_cast<int>(row);
    post(this, [this, row, previous] { emit CurrentRowMoved(static_cast<int>(row), previous); });
}

bool CConfigGrid::OnSelectionDragStart(ROWCOL row, ROWCOL col)
{
    if (row >= 1 && row <= GetRowCount())
        post(this, [this, row, col] { emit SelectionDragStarting(static_cast<int>(row), static_cast<int>(col)); });
    return true;
}

// ---- choice cells ----

void CConfigGrid::SetInterfaceChoices(ROWCOL row, ROWCOL col, bool with_any)
{
    CGridStyle style = m_InterfaceChoiceStyle;
    style.SetChoiceList(choice_list(true, with_any ? CHOICE_WITH_ANY : CHOICE_PLAIN));
    SetStyleRange(row, col, row, col, style);
}

void CConfigGrid::SetAddressChoices(ROWCOL row, ROWCOL col)
{
    CGridStyle style = m_AddressChoiceStyle;
    style.SetChoiceList(choice_list(false, CHOICE_WITH_IP_ADDRESS));
    SetStyleRange(row, col, row, col, style);
}

void CConfigGrid::WriteInterfaceCell(ROWCOL row, ROWCOL col, const char* name, bool allow_any)
{
    // Every record keeps an interface name in a 40-byte field, which a
    // damaged file may leave unterminated.
    const QString text =
        name ? QString::fromLatin1(name, static_cast<qsizetype>(text_len(name, INTERFACE_NAME_FIELD))) : QString();
    QString value = QString::fromLatin1(g_szNothingChosen);
    if (!text.isEmpty() && in_list(name_list(true), text))
        value = text;
    else if (text.isEmpty() && allow_any)
        value = QString::fromLatin1(g_szAnyInterface);
    SetValueRange(row, col, value);
}

char* CConfigGrid::ReadInterfaceCell(ROWCOL row, ROWCOL col, char* buffer, size_t size)
{
    QString text = GetValueRowCol(row, col);
    if (text.compare(QLatin1String(g_szAnyInterface), Qt::CaseInsensitive) == 0)
        text.clear();
    const QByteArray bytes = text.toLatin1();
    copy_text(buffer, size, bytes.constData(), static_cast<size_t>(bytes.size()));
    return buffer;
}

void CConfigGrid::WriteAddressCells(ROWCOL row, ROWCOL col, const address_ref& ref)
{
    // For a literal the third cell takes the second address whatever its kind, so a range and an
    // address with mask look alike in the grid.
    QStringList texts;
    if (ref.is_literal()) {
        texts << QString::fromLatin1(g_szUseIPAddress) << CIPAddress(ref.address()).GetText()
              << CIPAddress(ref.address2()).GetText();
    } else {
        const QString name = QString::fromLatin1(ref.object_name, static_cast<int>(text_len(ref.object_name, sizeof ref.object_name)));
        texts << (in_list(name_list(false), name) ? name : QString::fromLatin1(g_szNothingChosen)) << QString()
              << QString();
    }
    for (int i = 0; i < 3; i++)
        SetValueRange(row, col + static_cast<ROWCOL>(i), texts[i]);
    SetItemData(row, col, address_memo(ref, texts));
}

void CConfigGrid::ReadAddressCells(ROWCOL row, ROWCOL col, address_ref* ref)
{
    // Clearing first means that fields not set below are zero, on the literal path and the object
    // path alike.
    std::memset(ref, 0, sizeof *ref);
    const QStringList texts = {GetValueRowCol(row, col), GetValueRowCol(row, col + 1), GetValueRowCol(row, col + 2)};
    if (memo_matches(GetItemData(row, col), texts, ref))
        return;
    if (texts[0] == QLatin1String(g_szUseIPAddress)) {
        // The commit's checks have refused texts that do not read as addresses.
        uint32_t address = 0, mask = 0;
        ParseStoredAddress(texts[1], &address);
        ParseStoredAddress(texts[2], &mask);
        ref->type = ADDRESS_REF_LITERAL;
        ref->set_address(address);
        // No mask is a single host, never a match-everything network.
        if (mask == 0) {
            ref->set_kind(ADDRESS_KIND_HOST);
        } else {
            ref->set_kind(ADDRESS_KIND_NETWORK);
            ref->set_address2(mask);
        }
        return;
    }
    const QByteArray name = texts[0].toLatin1();
    copy_text(ref->object_name, sizeof ref->object_name, name.constData(), static_cast<size_t>(name.size()));
}

int CConfigGrid::IsLiteralAddressCell(ROWCOL row, ROWCOL col)
{
    // The result is that of a string comparison, so callers must test it against 0; a nonzero
    // value means the cell does not choose a literal address.
    return GetValueRowCol(row, col).compare(QLatin1String(g_szUseIPAddress), Qt::CaseSensitive);
}

// ---- rows ----

std::vector<ROWCOL> CConfigGrid::SelectedRows() const
{
    std::vector<ROWCOL> rows;
    GetSelectedRows(rows, true);
    // The header row never takes part.
    rows.erase(std::remove(rows.begin(), rows.end(), ROWCOL{0}), rows.end());
    return rows;
}

ROWCOL CConfigGrid::DeleteSelectedRows()
{
    std::vector<ROWCOL> rows;
    // The rows are collected before the selection is cleared, since nothing would be left to
    // collect afterwards.
    const ROWCOL count = GetSelectedRows(rows, true);
    ClearSelection();
    ResetCurrentCell();
    // The former recording state is kept and put back, so a caller that had already switched
    // recording off finds it still off.
    const bool undo = SetUndoRecording(false);
    // Rows go from the last to the first, which counts on an ascending list. With rows 2 and 5
    // selected, removing 2 first would turn row 5 into row 4 and the wrong row would be deleted.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (*it != 0)
            RemoveRows(*it, *it);
    SetUndoRecording(undo);
    viewport()->update();
    if (parentWidget())
        parentWidget()->update();
    return count;
}

void CConfigGrid::InitAndFitWindow(bool add_scroll_bar)
{
    Initialize();
    int width = CalcSumOfColWidths() + 2 * frameWidth();
    if (add_scroll_bar)
        width += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int height = CalcSumOfRowHeights() + 2 * frameWidth() + 1;
    resize(width, height);
    SetFittedSize(QSize(width, height));
}

ROWCOL CConfigGrid::InsertRow(const void* record, bool select, int after_row)
{
    const ROWCOL row = RowAfter(after_row) + 1;
    // The row has to exist before SetRowRecord, which only fills a row that is already there.
    InsertRows(row, 1);
    SetRowRecord(record, row);
    if (select) {
        ClearSelection();
        SelectRows(row, row);
        SetCurrentCell(row, 1);
    }
    return row;
}

void CConfigGrid::InsertRecord(const void* record, bool select, int after_row)
{
    const bool undo = SetUndoRecording(false);
    InsertRow(record, select, after_row);
    SetUndoRecording(undo);
}

void CConfigGrid::InsertRecordRow(const void* record, bool select, int after_row)
{
    InsertRow(record, select, after_row);
}

// The base versions do nothing. With the default record size of 0, Copy, Cut and Paste return
// before they reach them.
void CConfigGrid::GetRowRecord(void*, ROWCOL) {}

void CConfigGrid::SetRowRecord(const void*, ROWCOL) {}

void CConfigGrid::SetRowState(int row, bool shaded)
{
    const ROWCOL target = DataRow(row);
    if (target == 0)
        return;
    SetStyleRange(target, 1, target, GetColCount(), shaded ? m_ShadedRowStyle : m_PlainRowStyle);
}

bool CConfigGrid::GetCurrentRow(ROWCOL* row) const
{
    if (!IsInitialized()) {
        if (row)
            *row = 0;
        return false;
    }
    return GetCurrentCell(row, nullptr);
}

ROWCOL CConfigGrid::DataRow(int row) const
{
    // Row 0 can stand for "none" because it is the header and never a data row.
    ROWCOL target = 0;
    if (row < 0) {
        if (!GetCurrentRow(&target))
            return 0;
    } else {
        target = static_cast<ROWCOL>(row);
    }
    return target >= 1 && target <= GetRowCount() ? target : 0;
}

ROWCOL CConfigGrid::RowAfter(int after_row) const
{
    const ROWCOL rows = GetRowCount();
    // After_row 0 is valid and means below the header. In a grid of 4 rows InsertRow thus adds row
    // 1 for 0, row 3 for 2, and row 5 for -1 or 9.
    return (after_row < 0 || static_cast<ROWCOL>(after_row) > rows) ? rows : static_cast<ROWCOL>(after_row);
}

bool CConfigGrid::GetCurrentDataCell(ROWCOL* row, ROWCOL* col) const
{
    // Both pointers must be valid here, as the row is read back through its pointer;
    // GetCurrentRow, by contrast, passes its own null for the column.
    return GetCurrentCell(row, col) && *row >= 1 && *row <= GetRowCount();
}

QColor CConfigGrid::LightenColor(const QColor& colour, int step)
{
    const int top = std::max({colour.red(), colour.green(), colour.blue()});
    // One raise serves all three channels, limited by the brightest, so their differences survive.
    // With step 16, (200, 220, 250) has room for only 5 and becomes (205, 225, 255).
    const int raise = std::max(0, std::min(step, 255 - top));
    return QColor(colour.red() + raise, colour.green() + raise, colour.blue() + raise);
}

// ---- copy, cut and paste ----

void CConfigGrid::OnUpdateCopy(CCmdUI* ui)
{
    ui->Enable(GetRecordSize() > 0 && !SelectedRows().empty());
}

void CConfigGrid::OnUpdateCut(CCmdUI* ui)
{
    ui->Enable(GetRecordSize() > 0 && !SelectedRows().empty());
}

void CConfigGrid::OnUpdatePaste(CCmdUI* ui)
{
    ui->Enable(m_nCopyCount > 0 && !SelectedRows().empty());
}

void CConfigGrid::CopyRows()
{
    const std::vector<ROWCOL> rows = SelectedRows();
    // Copying with nothing selected keeps the earlier contents of the buffer.
    if (rows.empty())
        return;
    m_CopyBuffer.clear();
    m_CopyBuffer.shrink_to_fit();
    // The count is what the buffer really holds.
    m_nCopyCount = 0;
    const size_t size = GetRecordSize();
    if (size == 0)
        return;
    try {
        // The buffer is zero-filled because GetRowRecord expects a cleared record. If the
        // allocation fails, the count stays 0 and there is nothing to paste.
        m_CopyBuffer.assign(rows.size() * size, 0);
    } catch (const std::bad_alloc&) {
        return;
    }
    for (ROWCOL row : rows)
        GetRowRecord(m_CopyBuffer.data() + static_cast<size_t>(m_nCopyCount++) * size, row);
}

void CConfigGrid::CutRows()
{
    // Rows that could not be copied are not deleted.
    if (GetRecordSize() == 0)
        return;
    // The selection is counted before copying so that a short copy can be told from a full one.
    // The test for 0 is needed too, because CopyRows then leaves an older count standing.
    const size_t selected = SelectedRows().size();
    CopyRows();
    if (selected == 0 || static_cast<size_t>(m_nCopyCount) != selected)
        return;
    DeleteRows();
}

void CConfigGrid::PasteRows()
{
    const std::vector<ROWCOL> rows = SelectedRows();
    const size_t selected = rows.size();
    const size_t copied = static_cast<size_t>(m_nCopyCount);
    const size_t size = GetRecordSize();
    if (copied == 0 || size == 0)
        return;
    if (selected < copied && AfxMessageBox(IDS_PASTE_TOO_FEW_ROWS, MB_OKCANCEL) != IDOK)
        return;
    if (selected > copied && AfxMessageBox(IDS_PASTE_TOO_MANY_ROWS, MB_OKCANCEL) != IDOK)
        return;
    if (selected == 0)
        return;
    const bool undo = SetUndoRecording(false);
    // Paste overwrites existing rows and adds none. With 5 records copied and 2 rows selected, the
    // first 2 records are used; with 2 copied and 5 selected, only the first 2 selected rows
    // change.
    for (size_t i = 0; i < std::min(selected, copied); i++)
        SetRowRecord(m_CopyBuffer.data() + i * size, rows[i]);
    SetUndoRecording(undo);
    ClearSelection();
    SelectRows(rows[0], rows[0]);
    SetCurrentCell(rows[0], 1);
}

// ---- fitting a panel's grid ----

void OnSizeFitGrid(QWidget* panel, CGridWnd* grid)
{
    if (!panel || !grid)
        return;
    // mapTo needs the panel to be an ancestor of the grid; otherwise the grid's position in its
    // own parent is used.
    const int top = panel->isAncestorOf(grid) ? grid->mapTo(panel, QPoint(0, 0)).y() : grid->geometry().top();
    // The frame is Qt's; without room for it the last row would need a
    // scroll bar.
    const int frame = 2 * grid->frameWidth();
    const int available = panel->height() - top - 5 - frame;
    const int h0 = grid->GetRowHeight(0);
    const int h1 = grid->GetRowHeight(1);
    // The test on h1 also prevents a division by zero. For a panel 300 high, a grid top of 20, a
    // total frame of 2 and rows of 20, available is 273, which gives (273 - 20) / 20 = 12 rows and
    // a height of 20 + 240 + 1 + 2 = 263.
    const int rows = (h1 > 0 && available > h0 + h1) ? (available - h0) / h1 : 1;
    const int height = h0 + rows * h1 + 1 + frame;
    grid->resize(grid->width(), height);
    grid->SetFittedSize(QSize(grid->width(), height));
}
