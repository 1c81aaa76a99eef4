// time_groups_panel.h -- the time filter groups: named week schedules with
// one time range a day in 10-minute steps, edited as a list of groups and
// the seven day ranges of the group shown.
#pragma once

#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

#include "config/admin_rec.h"
#include "editors/config_grid.h"
#include "editors/list_panel.h"

constexpr int IDD_TIME_GROUPS_PANEL = 188;
constexpr int IDC_TIME_GROUP_GRID = 1024;
constexpr int IDC_TIME_RANGE_GRID = 1026;
constexpr int IDR_TIME_GROUPS_LAYOUT = 131;
constexpr int IDR_TIME_RANGES_LAYOUT = 132;
// The section holds at most this many groups.
constexpr ROWCOL TIME_GROUPS_MAX = 100;

// The day names of the grids, Sunday first: the user's abbreviated names,
// read when the list holds fewer than seven.
extern QStringList g_DayNames;
void FillDayNames();

// A unit count (10 minutes each from midnight) as "HH:MM", and back; the
// text must be one of the 144 times from 00:00 to 23:50.
QString TimeText(int units);
bool ParseTimeText(const QString& text, int* units);

class CTimeGroupsPanel;

// The row object of a group row: the whole record, so that the bytes no
// cell shows go back as they came.
class CTimeGroupEntry {
public:
    explicit CTimeGroupEntry(const timegroup_rec& group) : m_Group(group) {}
    timegroup_rec m_Group;
};

// Name and description of each group; every row carries its group.
class CTimeGroupGrid : public CConfigGrid {
    Q_OBJECT
public:
    explicit CTimeGroupGrid(QWidget* parent = nullptr);
    ~CTimeGroupGrid() override;

    void AddGroupRow(const timegroup_rec* group, bool select, int after_row);
    // The group of the row (-1: the first selected row), or null.
    timegroup_rec* GetGroup(int row);
    int GetFirstSelectedRow() const;
    void DeleteAllRows() override;
    // The commit's record of a row: the row's copy of the group with the
    // name and description of its cells. Copy and paste take no part (the
    // record size stays 0).
    void GetRowRecord(void* record, ROWCOL row) override;

signals:
    // Posted: a left double click in a data row.
    void RowDoubleClicked(int row);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    std::vector<std::unique_ptr<CTimeGroupEntry>> m_Entries;
};

// The seven days of the group shown: start and end time of each.
class CTimeRangeGrid : public CConfigGrid {
    Q_OBJECT
public:
    explicit CTimeRangeGrid(QWidget* parent = nullptr);
    ~CTimeRangeGrid() override;

    // day_bytes: the day's start and end byte of the schedule.
    void AddDayRow(const uint8_t* day_bytes, int day, bool select, int after_row);

    CTimeGroupsPanel* m_pPanel = nullptr;

protected:
    bool OnValidateCell(ROWCOL row, ROWCOL col) override;

private:
    CGridStyle m_TimeStyle;
};

// The list pattern over the group grid; the day grid edits the group of
// the current row in place.
class CTimeGroupsPanel : public CRecordListPanel<timegroup_rec> {
    Q_OBJECT
public:
    explicit CTimeGroupsPanel(QWidget* parent);

    void DoDataExchange(CDataExchange* pDX) override;
    void Delete() override;
    void EditRow() override;
    void OnUpdateEditRow(CCmdUI* ui) override;

    // The day's range of the current group: start | end << 8.
    void SetDaySchedule(int day, unsigned packed);

    timegroup_rec* m_pCurrentGroup = nullptr;
    CTimeGroupGrid* m_pGroupGrid;
    CTimeRangeGrid* m_pRangeGrid;

public slots:
    // The group grid's current cell moved to a data row.
    void OnGroupRowMoved(int row, int previous);
    void OnGroupDoubleClicked(int row);

protected:
    void InitGrid() override;
    void AddRow(const void* record, bool select, int after_row) override;
    void ValidateRow(CDataExchange*, ROWCOL) override {}
    void NewRecord(void*) override {}

private:
    void ShowGroup(int row);
    void ClearDays();
};
