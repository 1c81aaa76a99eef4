// time_edit_dlg.cpp -- the Time Edit dialog and its week grid.
#include "editors/time_edit_dlg.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>

#include <algorithm>
#include <cstring>

#include "editors/time_groups_panel.h"
#include "uikit/data_exchange.h"
#include "uikit/message_sink.h"

namespace {

// Lets the user draw a time group's week by selecting cells, one column per day and one row per
// hour. The dialog passes the caller's record to the grid, which turns each stored start and end
// into a selected block; OK turns the selection back into the record's schedule. The schedule
// holds two bytes per day, start then end, counted in ten-minute units from midnight, while the
// grid works in whole hours. Row 0 and column 0 are titles, so day and hour indexes are one less
// than their column and row.
constexpr int DAYS = 7;
constexpr int HOURS = 24;
constexpr int LAST_HOUR_START = (HOURS - 1) * 6;   // 23:00
constexpr int LAST_UNIT = 143;                     // 23:50

}  // namespace

CTimeSelectGrid::CTimeSelectGrid(QWidget* parent) : CConfigGrid(parent)
{
    LoadLayout(IDR_TIME_SELECT_LAYOUT);
}

void CTimeSelectGrid::OnGridInitialUpdate()
{
    // Not a list: cells, whole rows and columns, and the whole grid.
    SetListBoxSelection(false);
    horizontalHeader()->setSectionsClickable(true);
    verticalHeader()->setSectionsClickable(true);
    setCornerButtonEnabled(true);
}

// The record is copied, so the pointer need not outlive the call.
void CTimeSelectGrid::SetSchedule(const timegroup_rec* group)
{
    m_Group = *group;
    ClearSelection();
    for (int day = 0; day < DAYS; day++) {
        const int start = m_Group.schedule[2 * day];
        const int end = m_Group.schedule[2 * day + 1];
        // Two zero bytes mark a day without a range, and its column stays unselected.
        if (start == 0 && end == 0)
            continue;
        const ROWCOL col = static_cast<ROWCOL>(day) + 1;
        // Units are cut down to whole hours and the end's hour is included: 51 to 102 (08:30 to
        // 17:00) selects rows 9 to 18.
        SelectRange(static_cast<ROWCOL>(start / 6) + 1, col, static_cast<ROWCOL>(end / 6) + 1, col);
    }
}

void CTimeSelectGrid::GetSchedule(timegroup_rec* group)
{
    // Days with no selected cell must come out as zero, not with the times SetSchedule copied in.
    std::memset(m_Group.schedule, 0, sizeof m_Group.schedule);
    for (int day = 0; day < DAYS; day++) {
        const ROWCOL col = static_cast<ROWCOL>(day) + 1;
        uint8_t& start = m_Group.schedule[2 * day];
        uint8_t& end = m_Group.schedule[2 * day + 1];
        // Each run of selected hours in the day's column is one block.
        ROWCOL row = 1;
        while (row <= GetRowCount()) {
            if (!IsCellSelected(row, col)) {
                row++;
                continue;
            }
            const ROWCOL top = row;
            while (row <= GetRowCount() && IsCellSelected(row, col))
                row++;
            const ROWCOL bottom = row - 1;
            const int s = static_cast<int>(top - 1) * 6;
            // The end is the start of the last selected hour, the reverse of SetSchedule: rows 9
            // to 18 give 48 and 102, which select the same rows again.
            int e = static_cast<int>(bottom - 1) * 6;
            // A block that reaches the bottom row ends at the day's last unit, 143 instead of 138;
            // 143 / 6 is still 23, so it is drawn on the same row.
            if (e == LAST_HOUR_START)
                e = LAST_UNIT;
            start = static_cast<uint8_t>(std::max<int>(start, s));
            end = static_cast<uint8_t>(std::max<int>(end, e));
        }
    }
    // Only the schedule is written; the group's other fields stay as the caller has them.
    std::memcpy(group->schedule, m_Group.schedule, sizeof group->schedule);
}

CTimeEditDlg::CTimeEditDlg(timegroup_rec* group, QWidget* parent)
    : QDialog(parent), m_pGrid(new CTimeSelectGrid(this)), m_pGroup(group)
{
    setObjectName(ControlName(IDD_TIME_EDIT));
    setWindowTitle(QStringLiteral("Time Edit Dialog"));
    m_pGrid->setObjectName(ControlName(IDC_TIME_SELECT_GRID));
    m_pGrid->Initialize();
    FillDayNames();
    for (int day = 0; day < DAYS; day++)
        m_pGrid->SetValueRange(0, static_cast<ROWCOL>(day) + 1, g_DayNames.value(day));
    m_pGrid->SetSchedule(group);
    const int grid_width = m_pGrid->CalcSumOfColWidths() + 2 * m_pGrid->frameWidth();
    const int grid_height = m_pGrid->CalcSumOfRowHeights() + 2 * m_pGrid->frameWidth() + 1;
    m_pGrid->setGeometry(0, 0, grid_width, grid_height);
    m_pGrid->SetFittedSize(QSize(grid_width, grid_height));

    // OK, Cancel and Clear in a row under the grid, centred.
    const struct {
        int id;
        const char* text;
    } buttons[] = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}, {IDC_TIME_CLEAR, "Clear"}};
    // 250 is the width of the button row: three buttons of 70 with two gaps of 20, which is also
    // why x advances by 90.
    int x = (grid_width - 250) / 2;
    int bottom = grid_height;
    for (const auto& spec : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(spec.text), this);
        button->setObjectName(ControlName(spec.id));
        // A push button in a QDialog is otherwise an auto-default one, which Enter can press.
        button->setAutoDefault(false);
        const int height = button->sizeHint().height();
        button->setGeometry(x, grid_height + 10, 70, height);
        // Button height depends on the style, so the lowest edge is tracked for the dialog's fixed
        // height.
        bottom = std::max(bottom, grid_height + 10 + height);
        x += 90;
        if (spec.id == IDOK)
            connect(button, &QPushButton::clicked, this, &CTimeEditDlg::OnOK);
        else if (spec.id == IDCANCEL)
            connect(button, &QPushButton::clicked, this, &QDialog::reject);
        else
            connect(button, &QPushButton::clicked, this, &CTimeEditDlg::OnClear);
    }
    setFixedSize(grid_width, bottom + 20);
}

void CTimeEditDlg::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // QDialog would reject on Escape and press a default button on Enter; accepting the event here
    // stops both.
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CTimeEditDlg::OnClear()
{
    m_pGrid->ClearSelection();
    std::memset(m_pGroup->schedule, 0, sizeof m_pGroup->schedule);
}

// The record is filled before accept(), so the caller finds the new week in place when the modal
// call returns.
void CTimeEditDlg::OnOK()
{
    m_pGrid->GetSchedule(m_pGroup);
    accept();
}
