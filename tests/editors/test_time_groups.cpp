// test_time_groups.cpp -- the time groups panel in the running console: the
// groups and their day ranges, the commit, Insert and Delete, the day range
// checks, the Time Edit dialog's blocks, and Save and Reload.
#include <QPushButton>
#include <QtTest>

#include <cstring>

#include "config/admin_sections.h"
#include "editors/time_edit_dlg.h"
#include "editors/time_groups_panel.h"
#include "tests/shell/test_view_fixture.h"
#include "tests/uikit/support/modal_script.h"

namespace {

// Exercises time groups from the stored record through the panel's two grids and the Time Edit
// dialog, and back. A week is fourteen numbers, a start and an end per day from Sunday on, in
// ten-minute steps. Picking a row in the group grid makes its group current and fills the day
// grid; edits change the panel's current group and reach the section when the panel is left or
// saved. So a test fills the section before showing the panel, and picks a row before touching
// days.
constexpr int NODE_TIME_GROUPS = 26;
constexpr int NODE_CONTACT_INFO = 1;

timegroup_rec group(const char* name, const char* description)
{
    timegroup_rec rec;
    std::memset(&rec, 0, sizeof rec);
    set_text(rec.name, name);
    set_text(rec.description, description);
    return rec;
}

// Releases the old entries before the new ones take their place, so pointers into the old array
// are dead afterwards. The new array comes from calloc and belongs to the list; an empty list
// allocates nothing.
void set_section(section_list<timegroup_rec>& list, std::initializer_list<timegroup_rec> entries)
{
    section_list_release(list);
    if (entries.size()) {
        list.entries = static_cast<timegroup_rec*>(std::calloc(entries.size(), sizeof(timegroup_rec)));
        std::copy(entries.begin(), entries.end(), list.entries);
    }
    list.count = static_cast<int32_t>(entries.size());
}

// Day d of the range grid as "Name start-end".
QStringList days(CTimeRangeGrid* grid)
{
    QStringList out;
    for (ROWCOL r = 1; r <= grid->GetRowCount(); r++)
        out << grid->GetValueRowCol(r, 0) + " " + grid->GetValueRowCol(r, 1) + "-" + grid->GetValueRowCol(r, 2);
    return out;
}

QString week_of(const timegroup_rec& rec)
{
    QStringList out;
    // Day d has its start at 2 * d and its end at 2 * d + 1, so Monday (d = 1) is schedule[2] and
    // schedule[3].
    for (int d = 0; d < 7; d++)
        out << QString("%1-%2").arg(rec.schedule[2 * d]).arg(rec.schedule[2 * d + 1]);
    return out.join(' ');
}

// Adds a user's steps on this panel to the console fixture. The order is show, pick, type_time:
// the last two need the panel, and without a picked group the day grid has no rows.
struct TimeFixture : ViewFixture {
    CTimeGroupsPanel* show()
    {
        click(NODE_TIME_GROUPS);
        return panel_as<CTimeGroupsPanel>();
    }
    // Makes row the group grid's current row, as a click does, and waits
    // for the day grid to follow.
    void pick(CTimeGroupsPanel* panel, ROWCOL row)
    {
        panel->m_pGroupGrid->ClearSelection();
        panel->m_pGroupGrid->SelectRows(row, row);
        panel->m_pGroupGrid->SetCurrentCell(row, 1);
        // The day grid follows later, so this polls instead of checking once. On a timeout the
        // macro returns from pick alone, and the test goes on with the failure recorded.
        QTRY_VERIFY(panel->m_pCurrentGroup == panel->m_pGroupGrid->GetGroup(static_cast<int>(row)));
    }
    // Types text into a day grid cell and leaves it; answers whether it was accepted.
    bool type_time(CTimeGroupsPanel* panel, ROWCOL row, ROWCOL col, const QString& text)
    {
        CTimeRangeGrid* grid = panel->m_pRangeGrid;
        // The cell must be current before the text is set, because the check at the end looks at
        // the current cell. The model counts from 0 and leaves out the headers, hence the two
        // subtractions below.
        grid->SetCurrentCell(row, col);
        // What the cell's editor hands the grid when the user has typed.
        grid->model()->setData(grid->model()->index(int(row) - 1, int(col) - 1), text, Qt::EditRole);
        return grid->ValidateCurrentCell();
    }
};

}  // namespace

class TestTimeGroups : public QObject {
    Q_OBJECT

private slots:
    void groupsAndTheirDays()
    {
        TimeFixture f;
        timegroup_rec work = group("Work", "Office hours");
        for (int d = 1; d <= 5; d++) {
            // 08:00 is 8 * 6 = 48 steps and 17:00 is 17 * 6 = 102; d from 1 to 5 is Monday to
            // Friday.
            work.schedule[2 * d] = 48;
            work.schedule[2 * d + 1] = 102;
        }
        set_section(f.doc()->m_Config.time_groups, {work, group("Night", "")});
        f.clear_modified();
        CTimeGroupsPanel* panel = f.show();
        QVERIFY(panel);
        QCOMPARE(panel->m_pGroupGrid->GetRowCount(), ROWCOL{2});
        QCOMPARE(panel->m_pGroupGrid->GetValueRowCol(1, 1), QString("Work"));
        QCOMPARE(panel->m_pGroupGrid->GetValueRowCol(1, 2), QString("Office hours"));
        QCOMPARE(panel->m_pRangeGrid->GetRowCount(), ROWCOL{0});
        QVERIFY(!panel->m_pCurrentGroup);
        f.pick(panel, 1);
        QCOMPARE(days(panel->m_pRangeGrid),
                 QStringList({"Sun 00:00-00:00", "Mon 08:00-17:00", "Tue 08:00-17:00", "Wed 08:00-17:00",
                              "Thu 08:00-17:00", "Fri 08:00-17:00", "Sat 00:00-00:00"}));
        // A visit that edits nothing marks nothing.
        f.click(NODE_CONTACT_INFO);
        QVERIFY(!f.doc()->IsModified());
    }

    void commitCutsTextsAndKeepsTheRest()
    {
        TimeFixture f;
        timegroup_rec rec = group("Short", "Desc");
        // Sixteen characters and a terminator take bytes 0 to 16 of the name, so the fill starts
        // at 17. The description has room for 79 characters and a terminator, so its fill starts
        // at 80.
        std::memset(rec.name + 17, 0x5A, sizeof rec.name - 17);              // 31-53 carried
        std::memset(rec.description + 80, 0x6B, sizeof rec.description - 80);   // 134-213 carried
        set_section(f.doc()->m_Config.time_groups, {rec});
        f.clear_modified();
        CTimeGroupsPanel* panel = f.show();
        panel->m_pGroupGrid->SetValueRange(1, 1, "ABCDEFGHIJKLMNOPQRST");
        panel->m_pGroupGrid->SetValueRange(1, 2, QString(100, 'd'));
        f.click(NODE_CONTACT_INFO);
        const timegroup_rec& stored = f.doc()->m_Config.time_groups.entries[0];
        QCOMPARE(QString::fromLatin1(stored.name), QString("ABCDEFGHIJKLMNOP"));
        QCOMPARE(QString::fromLatin1(stored.description), QString(79, 'd'));
        QCOMPARE(stored.name[16], '\0');
        // A commit that zeroed the whole field, or copied the typed text without cutting it, would
        // fail here.
        for (size_t i = 17; i < sizeof stored.name; i++)
            QCOMPARE(stored.name[i], char(0x5A));
        for (size_t i = 80; i < sizeof stored.description; i++)
            QCOMPARE(stored.description[i], char(0x6B));
        QVERIFY(f.doc()->IsModified());
    }

    void insertAndDelete()
    {
        TimeFixture f;
        set_section(f.doc()->m_Config.time_groups, {});
        CTimeGroupsPanel* panel = f.show();
        QVERIFY(!f.enabled(ID_EDIT_DELETE));
        QVERIFY(!f.enabled(ID_EDIT_EDIT));
        QVERIFY(!f.enabled(ID_SECTION_DEFAULT));
        // A hundred groups is the limit: the hundredth Insert still works, after which the command
        // is disabled.
        for (int i = 0; i < 100; i++)
            QVERIFY(f.run(ID_EDIT_INSERT));
        QVERIFY(!f.enabled(ID_EDIT_INSERT));
        QVERIFY(f.doc()->IsModified());
        // A new group is every day 00:00 to 00:00.
        f.pick(panel, 100);
        QCOMPARE(days(panel->m_pRangeGrid).join(','), QString("Sun 00:00-00:00,Mon 00:00-00:00,Tue 00:00-00:00,"
                                                             "Wed 00:00-00:00,Thu 00:00-00:00,Fri 00:00-00:00,"
                                                             "Sat 00:00-00:00"));
        f.clear_modified();
        // pick left row 100 selected; without the clearing it would be deleted too, and 96 rows
        // would remain instead of 97.
        panel->m_pGroupGrid->ClearSelection();
        panel->m_pGroupGrid->SelectRows(2, 4);
        QVERIFY(f.run(ID_EDIT_DELETE));
        QCOMPARE(panel->m_pGroupGrid->GetRowCount(), ROWCOL{97});
        // The day grid is emptied although group 100, picked before, is not among the deleted
        // rows.
        QCOMPARE(panel->m_pRangeGrid->GetRowCount(), ROWCOL{0});
        QVERIFY(f.doc()->IsModified());
        f.click(NODE_CONTACT_INFO);
        QCOMPARE(f.doc()->m_Config.time_groups.count, 97);
    }

    void dayRangeChecks()
    {
        TimeFixture f;
        timegroup_rec rec = group("Work", "");
        rec.schedule[2] = 48;     // Monday 08:00
        rec.schedule[3] = 102;    // to 17:00
        set_section(f.doc()->m_Config.time_groups, {rec});
        CTimeGroupsPanel* panel = f.show();
        f.pick(panel, 1);
        timegroup_rec* current = panel->m_pCurrentGroup;
        // A later end is stored at once.
        QVERIFY(f.type_time(panel, 2, 2, "18:30"));
        QCOMPARE(int(current->schedule[3]), 111);
        // A start raised past the end pulls the end along and stays current;
        // leaving it again stores the range.
        QVERIFY(!f.type_time(panel, 2, 1, "19:00"));
        // The end was 18:30, before the new start of 19:00, so it is moved to 19:00 without a
        // message. The false answer here means that the cell has to be left once more, not that
        // the text was refused.
        QCOMPARE(panel->m_pRangeGrid->GetValueRowCol(2, 2), QString("19:00"));
        QVERIFY(f.sink.Texts().isEmpty());
        QVERIFY(f.type_time(panel, 2, 1, "19:00"));
        QCOMPARE(int(current->schedule[2]), 114);
        QCOMPARE(int(current->schedule[3]), 114);
        // An end before the start is refused with the message.
        QVERIFY(!f.type_time(panel, 2, 2, "07:00"));
        QCOMPARE(f.sink.Texts(), QStringList({"Start time must be less than End time."}));
        QCOMPARE(int(current->schedule[3]), 114);
        // A text that is no time of the list is refused too.
        f.sink.Clear();
        // Row 3 is Tuesday. Its 0-0 has to survive the refused text, as the stored week at the end
        // shows.
        QVERIFY(!f.type_time(panel, 3, 2, "25:00"));
        QCOMPARE(f.sink.Texts(), QStringList({"Invalid time."}));
        // The day changes reach the section at the commit.
        panel->m_pRangeGrid->ResetCurrentCell();
        f.sink.Clear();
        f.click(NODE_CONTACT_INFO);
        QCOMPARE(week_of(f.doc()->m_Config.time_groups.entries[0]), QString("0-0 114-114 0-0 0-0 0-0 0-0 0-0"));
    }

    void timeEditBlocks_data()
    {
        QTest::addColumn<QList<QList<int>>>("blocks");   // {column, top row, bottom row}
        QTest::addColumn<QString>("week");
        // Row r of the dialog is the hour r - 1, and a block ends at the start of its bottom row:
        // rows 9 to 18 are 08:00 to 17:00, so 8 * 6 = 48 and 17 * 6 = 102.
        QTest::newRow("Monday 8 to 17") << QList<QList<int>>{{2, 9, 18}} << "0-0 48-102 0-0 0-0 0-0 0-0 0-0";
        // The last row is an exception: row 24 would give 23 * 6 = 138 but is stored as 143, which
        // is 23:50, the last ten-minute step of the day.
        QTest::newRow("to the last hour") << QList<QList<int>>{{1, 20, 24}} << "114-143 0-0 0-0 0-0 0-0 0-0 0-0";
        // Row 1 alone starts and ends at 0, which is stored just like an empty day.
        QTest::newRow("12AM only") << QList<QList<int>>{{7, 1, 1}} << "0-0 0-0 0-0 0-0 0-0 0-0 0-0";
        // A day holds one range, so of these two blocks the later one is stored: rows 10 to 12
        // give 54-66, and rows 3 to 5 are lost.
        QTest::newRow("two blocks in a day")
            << QList<QList<int>>{{3, 3, 5}, {3, 10, 12}} << "0-0 0-0 54-66 0-0 0-0 0-0 0-0";
        QTest::newRow("a block over days") << QList<QList<int>>{{2, 9, 10}, {3, 9, 10}, {4, 9, 10}}
                                           << "0-0 48-54 48-54 48-54 0-0 0-0 0-0";
    }
    void timeEditBlocks()
    {
        QFETCH(QList<QList<int>>, blocks);
        QFETCH(QString, week);
        TimeFixture f;
        set_section(f.doc()->m_Config.time_groups, {group("Work", "")});
        CTimeGroupsPanel* panel = f.show();
        f.pick(panel, 1);
        CScriptedModalRunner runner;
        ROWCOL selected_at_start = 99;
        QString monday;
        runner.Expect("id189", [&](QDialog& dialog) {
            auto& edit = static_cast<CTimeEditDlg&>(dialog);
            std::vector<ROWCOL> rows;
            selected_at_start = edit.m_pGrid->GetSelectedRows(rows, false);
            monday = edit.m_pGrid->GetValueRowCol(0, 2);
            // Ranges go in as top, left, bottom, right, with the day's column on both sides.
            // Nothing clears the selection between them, so the blocks add up.
            for (const QList<int>& b : blocks)
                edit.m_pGrid->SelectRange(ROWCOL(b[1]), ROWCOL(b[0]), ROWCOL(b[2]), ROWCOL(b[0]));
            DialogItem<QPushButton>(dialog, IDOK)->click();
            return dialog.result();
        });
        QVERIFY(f.run(ID_EDIT_EDIT));
        QCOMPARE(runner.Ran(), QStringList({"id189"}));
        // A new group opens with nothing selected; the days carry their names.
        QCOMPARE(selected_at_start, ROWCOL{0});
        QCOMPARE(monday, QString("Mon"));
        QCOMPARE(week_of(*panel->m_pCurrentGroup), week);
        // Opened again, the dialog draws the week it stored.
        QString shown;
        runner.Expect("id189", [&](QDialog& dialog) {
            auto& edit = static_cast<CTimeEditDlg&>(dialog);
            // GetSchedule writes into the record it is given; a copy keeps this look from changing
            // the group.
            timegroup_rec copy = *panel->m_pCurrentGroup;
            edit.m_pGrid->GetSchedule(&copy);
            shown = week_of(copy);
            DialogItem<QPushButton>(dialog, IDCANCEL)->click();
            return dialog.result();
        });
        QVERIFY(f.run(ID_EDIT_EDIT));
        QCOMPARE(shown, week);
    }

    void clearThenCancelKeepsTheClearedWeek()
    {
        TimeFixture f;
        timegroup_rec rec = group("Work", "");
        rec.schedule[2] = 48;
        rec.schedule[3] = 102;
        set_section(f.doc()->m_Config.time_groups, {rec, group("Night", "")});
        CTimeGroupsPanel* panel = f.show();
        f.pick(panel, 1);
        CScriptedModalRunner runner;
        runner.Expect("id189", [&](QDialog& dialog) {
            // Escape does not end it; only the buttons do.
            QTest::keyClick(&dialog, Qt::Key_Escape);
            if (dialog.result() != 0)
                return -1;
            // Cancel after Clear does not bring the old week back: Monday's 48-102 is gone from
            // the group.
            DialogItem<QPushButton>(dialog, IDC_TIME_CLEAR)->click();
            DialogItem<QPushButton>(dialog, IDCANCEL)->click();
            return dialog.result();
        });
        QVERIFY(f.run(ID_EDIT_EDIT));
        QCOMPARE(week_of(*panel->m_pCurrentGroup), QString("0-0 0-0 0-0 0-0 0-0 0-0 0-0"));
        // Shown again, the row's days are the cleared ones.
        f.pick(panel, 2);
        // Row 1 was current already, so picking it straight away would change nothing; going
        // through row 2 makes the day grid load it anew.
        f.pick(panel, 1);
        QCOMPARE(panel->m_pRangeGrid->GetValueRowCol(2, 2), QString("00:00"));
    }

    void saveAndReloadWithTheFakeAppliance()
    {
        TimeFixture f;
        QVERIFY(f.connect_appliance());
        f.doc()->m_bExpertMode = 1;
        set_section(f.doc()->m_Config.time_groups, {group("Work", "Office")});
        CTimeGroupsPanel* panel = f.show();
        // Typed into the grid but not committed, so Save has to commit before it sends.
        panel->m_pGroupGrid->SetValueRange(1, 1, "Shift");
        QVERIFY(f.run(ID_SECTION_SAVE));
        QCOMPARE(f.sink.Texts(), QStringList({"Section saved successfully."}));
        // The local list is emptied, so Reload has to bring the group from the appliance.
        set_section(f.doc()->m_Config.time_groups, {});
        f.sink.Clear();
        QVERIFY(f.run(ID_SECTION_RELOAD));
        QCOMPARE(f.sink.Texts(), QStringList({"Section reloaded successfully."}));
        QCOMPARE(panel->m_pGroupGrid->GetValueRowCol(1, 1), QString("Shift"));
        QVERIFY(!(f.doc()->m_Config.time_groups.flags & SECTION_MODIFIED));
    }

    void screenshot()
    {
        TimeFixture f;
        timegroup_rec work = group("Work", "Office hours");
        for (int d = 1; d <= 5; d++) {
            work.schedule[2 * d] = 48;
            work.schedule[2 * d + 1] = 102;
        }
        set_section(f.doc()->m_Config.time_groups, {work, group("Night", "After hours")});
        f.frame()->resize(900, 600);
        f.pick(f.show(), 1);
        QTest::qWait(50);
        QVERIFY(f.frame()->grab().save(ArtifactPath("main_window_time_groups.png")));
    }
};

QTEST_MAIN(TestTimeGroups)
#include "test_time_groups.moc"
