// time_groups_panel.cpp -- the time groups panel with its group and day grids.
#include "editors/time_groups_panel.h"

#include <QLocale>
#include <QMouseEvent>

#include <algorithm>
#include <cstring>

#include "config/admin_sections.h"
#include "config/bytes.h"
#include "editors/grid_factory.h"
#include "editors/record_text.h"
#include "editors/time_edit_dlg.h"
#include "uikit/grid/grid_kit.h"
#include "uikit/message_sink.h"
#include "uikit/modal.h"

// Edits time filter groups on two linked grids: one lists the groups by name and description, the
// other shows the seven day ranges of the current group. Each group row owns an entry with a full
// copy of its record, and m_pCurrentGroup points into the entry being shown. Moving to another row
// refills the day grid; a valid range left in a day cell, or the week dialog, writes straight into
// that entry. A save reads the entries back through GetRowRecord, and a fill destroys them, so the
// pointer must be cleared then. The day names are one process-wide list, filled on demand.
QStringList g_DayNames;

namespace {

constexpr ROWCOL COL_NAME = 1;
constexpr ROWCOL COL_DESCRIPTION = 2;
constexpr ROWCOL COL_START = 1;
constexpr ROWCOL COL_END = 2;
// 24 hours of six ten-minute steps; valid units run from 0 to 143.
constexpr int UNITS_PER_DAY = 144;
constexpr size_t NAME_CHARS = 16;
constexpr size_t DESCRIPTION_CHARS = 79;

const char* const MSG_START_AFTER_END = "Start time must be less than End time.";
const char* const MSG_INVALID_TIME = "Invalid time.";

// The text into the first chars bytes of the field, the rest of those bytes
// zero and a terminator after them; what lies beyond stays.
void put_text(char* field, size_t chars, const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    // Writes chars + 1 bytes, so the field must be at least that long: 17 for a name, 80 for a
    // description.
    std::memset(field, 0, chars + 1);
    // Longer text is cut at chars, which leaves the last zeroed byte as the terminator.
    std::memcpy(field, bytes.constData(), std::min(chars, static_cast<size_t>(bytes.size())));
}

}  // namespace

// ---- day names and times ----

void FillDayNames()
{
    // A complete list is kept, so callers may ask before each use at no cost.
    if (g_DayNames.size() >= 7)
        return;
    static const char* const fallback[7] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    g_DayNames.clear();
    for (int day = 0; day < 7; day++) {
        // Sunday first; the locale counts Monday as 1 and Sunday as 7.
        const QString name = locale.dayName(day == 0 ? 7 : day, QLocale::ShortFormat);
        g_DayNames << (name.isEmpty() ? QString::fromLatin1(fallback[day]) : name);
    }
}

// Six units make an hour: 51 gives 51 / 6 = 8 and 51 % 6 = 3, shown as "08:30".
QString TimeText(int units)
{
    return QString::asprintf("%02d:%02d", units / 6, (units % 6) * 10);
}

// Accepts only the five-character form TimeText writes, so "8:30" and "08:35" both fail. A null
// units just checks the text, and a failure leaves *units untouched.
bool ParseTimeText(const QString& text, int* units)
{
    if (text.size() != 5 || text[2] != QLatin1Char(':'))
        return false;
    for (int i : {0, 1, 3, 4})
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return false;
    const int hours = text.left(2).toInt();
    const int minutes = text.mid(3, 2).toInt();
    if (hours > 23 || minutes > 50 || minutes % 10 != 0)
        return false;
    // "08:30" becomes 6 * 8 + 30 / 10 = 51.
    if (units)
        *units = 6 * hours + minutes / 10;
    return true;
}

// ---- the group grid ----

CTimeGroupGrid::CTimeGroupGrid(QWidget* parent) : CConfigGrid(parent)
{
    LoadLayout(IDR_TIME_GROUPS_LAYOUT);
}

CTimeGroupGrid::~CTimeGroupGrid() = default;

void CTimeGroupGrid::AddGroupRow(const timegroup_rec* group, bool select, int after_row)
{
    const ROWCOL row = RowAfter(after_row) + 1;
    InsertRows(row, 1);
    SetValueRange(row, COL_NAME, RecordFieldText(group->name));
    SetValueRange(row, COL_DESCRIPTION, RecordFieldText(group->description));
    // The entry is allocated on its own, so its address stays the same as more rows are added; the
    // row's data pointer and m_pCurrentGroup rely on that.
    m_Entries.push_back(std::make_unique<CTimeGroupEntry>(*group));
    // The pointer is kept with the row's title cell, where GetGroup looks for it whatever the
    // row's number has become.
    SetItemDataPtr(row, 0, m_Entries.back().get());
    if (select) {
        ClearSelection();
        SetCurrentCell(row, COL_NAME);
        SelectRange(row, COL_NAME, row, COL_DESCRIPTION);
    }
}

// A negative row means the first selected one. Returns the entry's own record, not a copy, so
// callers can edit it in place; the result is null for the title row, a row past the end or no
// selection, and is invalid after DeleteAllRows.
timegroup_rec* CTimeGroupGrid::GetGroup(int row)
{
    if (row < 0)
        row = GetFirstSelectedRow();
    if (row < 1 || static_cast<ROWCOL>(row) > GetRowCount())
        return nullptr;
    auto* entry = static_cast<CTimeGroupEntry*>(GetItemDataPtr(static_cast<ROWCOL>(row), 0));
    return entry ? &entry->m_Group : nullptr;
}

// Skips the title row and returns -1 when no group row is selected.
int CTimeGroupGrid::GetFirstSelectedRow() const
{
    std::vector<ROWCOL> rows;
    GetSelectedRows(rows, false);
    for (ROWCOL row : rows)
        if (row >= 1 && row <= GetRowCount())
            return static_cast<int>(row);
    return -1;
}

void CTimeGroupGrid::GetRowRecord(void* record, ROWCOL row)
{
    auto* group = static_cast<timegroup_rec*>(record);
    std::memset(group, 0, sizeof *group);
    // The cells show only two fields. Starting from the entry's record carries the schedule and
    // the rest along; the cell texts then replace name and description.
    if (const timegroup_rec* copy = GetGroup(static_cast<int>(row)))
        *group = *copy;
    put_text(group->name, NAME_CHARS, GetValueRowCol(row, COL_NAME));
    put_text(group->description, DESCRIPTION_CHARS, GetValueRowCol(row, COL_DESCRIPTION));
}

// The rows go before the entries they point to. Any pointer obtained from GetGroup is dead
// afterwards, so the panel clears m_pCurrentGroup along with this call.
void CTimeGroupGrid::DeleteAllRows()
{
    ResetCurrentCell();
    SetRowCount(0);
    m_Entries.clear();
}

void CTimeGroupGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // No editing on a double click: it opens the group's week.
    const QModelIndex index = indexAt(event->position().toPoint());
    event->accept();
    if (event->button() != Qt::LeftButton || !index.isValid())
        return;
    // Model rows count from 0, grid rows from 1 below the titles.
    const int row = index.row() + 1;
    // The signal is queued so that the modal dialog it leads to opens after this mouse event has
    // been handled, not inside it.
    QMetaObject::invokeMethod(this, [this, row] { emit RowDoubleClicked(row); }, Qt::QueuedConnection);
}

// ---- the day grid ----

CTimeRangeGrid::CTimeRangeGrid(QWidget* parent) : CConfigGrid(parent)
{
    LoadLayout(IDR_TIME_RANGES_LAYOUT);
    QString choices;
    // Builds the list from "00:00" to "23:50", one choice per line, with the same function that
    // fills the cells, so each choice parses again.
    for (int units = 0; units < UNITS_PER_DAY; units++)
        choices += TimeText(units) + QLatin1Char('\n');
    m_TimeStyle.SetControl(GRID_CTRL_COMBOBOX_TEXTFIT).SetChoiceList(choices);
}

CTimeRangeGrid::~CTimeRangeGrid()
{
    // The next panel reads the names again.
    g_DayNames.clear();
}

// day_bytes points to two bytes, the day's start and end units; the row gets their texts and keeps
// no pointer to them.
void CTimeRangeGrid::AddDayRow(const uint8_t* day_bytes, int day, bool select, int after_row)
{
    const ROWCOL row = RowAfter(after_row) + 1;
    InsertRows(row, 1);
    FillDayNames();
    SetValueRange(row, 0, g_DayNames.value(day));
    // A stored unit past the last step still shows as a time of the day.
    const int start = std::min<int>(day_bytes[0], UNITS_PER_DAY - 1);
    const int end = std::min<int>(day_bytes[1], UNITS_PER_DAY - 1);
    SetStyleRange(row, COL_START, row, COL_END, m_TimeStyle);
    SetValueRange(row, COL_START, TimeText(start));
    SetValueRange(row, COL_END, TimeText(end));
    if (select) {
        ClearSelection();
        SelectRows(row, row);
        SetCurrentCell(row, COL_START);
    }
}

// Checks the cell being left and, once the pair is valid, stores it through the panel. Returning
// false refuses the cell.
bool CTimeRangeGrid::OnValidateCell(ROWCOL row, ROWCOL col)
{
    if (row < 1 || row > GetRowCount() || (col != COL_START && col != COL_END))
        return true;
    const QString start = GetValueRowCol(row, COL_START);
    const QString end = GetValueRowCol(row, COL_END);
    int start_units = 0, end_units = 0;
    if (!ParseTimeText(col == COL_START ? start : end, nullptr)) {
        AfxMessageBox(QString::fromLatin1(MSG_INVALID_TIME), MB_OK);
        return false;
    }
    // Both texts have the fixed form HH:MM, so comparing them as strings orders them by time:
    // "08:30" comes before "17:00". Equal times pass.
    if (start.toLatin1() <= end.toLatin1() && ParseTimeText(start, &start_units) && ParseTimeText(end, &end_units)) {
        if (m_pPanel)
            m_pPanel->SetDaySchedule(static_cast<int>(row) - 1,
                                     static_cast<unsigned>(start_units) | (static_cast<unsigned>(end_units) << 8));
        return true;
    }
    if (col == COL_START) {
        // The end follows a start raised past it; leaving the cell again
        // stores the range.
        SetValueRange(row, COL_END, start);
        return false;
    }
    AfxMessageBox(QString::fromLatin1(MSG_START_AFTER_END), MB_OK);
    return false;
}

// ---- the panel ----

CTimeGroupsPanel::CTimeGroupsPanel(QWidget* parent)
    : CRecordListPanel<timegroup_rec>(IDD_TIME_GROUPS_PANEL, QStringLiteral("Time Filter Groups"),
                                      &config_image::time_groups, time_load, time_save,
                                      "Error allocating space for time groups. %m.", parent),
      m_pGroupGrid(new CTimeGroupGrid(this)),
      m_pRangeGrid(new CTimeRangeGrid(this))
{
    SetGrid(m_pGroupGrid);
    // The limit on rows is the number of groups the configuration allows.
    m_nRowLimit = TIME_GROUPS_MAX;
    m_pRangeGrid->setObjectName(ControlName(IDC_TIME_RANGE_GRID));
    connect(m_pGroupGrid, &CConfigGrid::CurrentRowMoved, this, &CTimeGroupsPanel::OnGroupRowMoved);
    connect(m_pGroupGrid, &CTimeGroupGrid::RowDoubleClicked, this, &CTimeGroupsPanel::OnGroupDoubleClicked);
}

void CTimeGroupsPanel::InitGrid()
{
    // The day grid stands where the group grid was placed, the group grid
    // below it.
    const QPoint top = m_pGroupGrid->pos();
    m_pRangeGrid->InitAndFitWindow(true);
    m_pRangeGrid->move(top);
    // Until this is set, the day grid accepts valid ranges but has nowhere to store them.
    m_pRangeGrid->m_pPanel = this;
    m_pRangeGrid->show();
    m_pGroupGrid->InitAndFitWindow(true);
    m_pGroupGrid->move(top.x(), m_pRangeGrid->geometry().bottom() + 8);
}

void CTimeGroupsPanel::AddRow(const void* record, bool select, int after_row)
{
    m_pGroupGrid->AddGroupRow(static_cast<const timegroup_rec*>(record), select, after_row);
}

void CTimeGroupsPanel::DoDataExchange(CDataExchange* pDX)
{
    // The open day cell is finished before the base class gathers the rows, because its range
    // reaches the saved record only by way of the current group's entry.
    if (m_bInitialized && pDX->m_bSaveAndValidate) {
        // A day being typed counts.
        DDX_GridControl(pDX, m_pRangeGrid);
    } else if (m_bInitialized) {
        // Every row object goes, and with them the group shown.
        m_pGroupGrid->DeleteAllRows();
        ClearDays();
        m_pCurrentGroup = nullptr;
    }
    // Comes last in both directions: a save needs the finished day cell, and a fill needs the old
    // rows gone.
    CRecordListPanel<timegroup_rec>::DoDataExchange(pDX);
}

void CTimeGroupsPanel::ClearDays()
{
    m_pRangeGrid->ResetCurrentCell();
    m_pRangeGrid->SetRowCount(0);
}

// Unpacks what OnValidateCell packed, the start in the low byte. With no current group, or a day
// outside 0 to 6, the call does nothing.
void CTimeGroupsPanel::SetDaySchedule(int day, unsigned packed)
{
    if (!m_pCurrentGroup || day < 0 || day > 6)
        return;
    m_pCurrentGroup->schedule[2 * day] = static_cast<uint8_t>(packed & 0xFF);
    m_pCurrentGroup->schedule[2 * day + 1] = static_cast<uint8_t>((packed >> 8) & 0xFF);
}

void CTimeGroupsPanel::OnGroupRowMoved(int row, int)
{
    ShowGroup(row);
}

// Makes the row's group current and rebuilds the seven day rows from its entry. A negative row
// stands for the first selected one, as in GetGroup.
void CTimeGroupsPanel::ShowGroup(int row)
{
    m_pCurrentGroup = m_pGroupGrid->GetGroup(row);
    if (!m_pCurrentGroup)
        return;
    ClearDays();
    // The rows must stand in day order, since OnValidateCell works the day out from the row
    // number.
    for (int day = 0; day < 7; day++)
        m_pRangeGrid->AddDayRow(&m_pCurrentGroup->schedule[2 * day], day, false, day);
    m_pRangeGrid->viewport()->update();
}

void CTimeGroupsPanel::OnGroupDoubleClicked(int row)
{
    // The signal arrives queued, so the row may have gone since the click.
    if (row < 1 || static_cast<ROWCOL>(row) > m_pGroupGrid->GetRowCount())
        return;
    m_pCurrentGroup = m_pGroupGrid->GetGroup(-1);
    EditRow();
}

void CTimeGroupsPanel::Delete()
{
    // The row objects of removed rows stay until the next fill, so the
    // group shown is never left dangling; it is forgotten all the same.
    CListPanel::Delete();
    ClearDays();
    m_pCurrentGroup = nullptr;
}

void CTimeGroupsPanel::EditRow()
{
    if (!m_pCurrentGroup)
        return;
    // The dialog gets the entry's own record, so after OK only the day rows have to be redrawn.
    CTimeEditDlg dialog(m_pCurrentGroup, this);
    if (DoModal(dialog) == QDialog::Accepted)
        ShowGroup(m_pGroupGrid->GetFirstSelectedRow());
}

void CTimeGroupsPanel::OnUpdateEditRow(CCmdUI* ui)
{
    // -1, meaning no group row is selected, disables the command.
    ui->Enable(m_pGroupGrid->GetFirstSelectedRow() > 0);
}
