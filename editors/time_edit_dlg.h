// time_edit_dlg.h -- the week of one time group drawn as blocks on a grid
// of days and hours.
#pragma once

#include <QDialog>

#include "config/admin_rec.h"
#include "editors/config_grid.h"

constexpr int IDD_TIME_EDIT = 189;
constexpr int IDC_TIME_SELECT_GRID = 1185;
constexpr int IDC_TIME_CLEAR = 1186;
constexpr int IDR_TIME_SELECT_LAYOUT = 187;

// Seven day columns and 24 hour rows; any cells, rows, columns or the whole
// grid may be selected.
class CTimeSelectGrid : public CConfigGrid {
    Q_OBJECT
public:
    explicit CTimeSelectGrid(QWidget* parent = nullptr);

    // Selects each day's hours of the group's week.
    void SetSchedule(const timegroup_rec* group);
    // The week the selection draws, into the group.
    void GetSchedule(timegroup_rec* group);

protected:
    void OnGridInitialUpdate() override;

private:
    timegroup_rec m_Group{};
};

// Ended only by its buttons: Enter and Escape do nothing.
class CTimeEditDlg : public QDialog {
    Q_OBJECT
public:
    CTimeEditDlg(timegroup_rec* group, QWidget* parent);

    CTimeSelectGrid* m_pGrid;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnClear();
    void OnOK();

    timegroup_rec* m_pGroup;
};
