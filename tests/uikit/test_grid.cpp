// test_grid.cpp -- the grid kit: rows that carry their cells, the
// current-cell veto, leave validation, protection, cell controls, layouts
// and row moving.
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

#include "editors/grid_factory.h"
#include "tests/uikit/support/focused_keys.h"
#include "uikit/data_exchange.h"
#include "uikit/grid/grid_controls.h"
#include "uikit/grid/grid_layout.h"
#include "uikit/grid/grid_wnd.h"

namespace {

// A grid that logs what the kit asks and tells it.
class ProbeGrid : public CGridWnd {
public:
    // Entries stand in call order and begin with the name of the hook, so a test can pick out one
    // kind with filter().
    QStringList log;
    // Column 0 holds the row headers, so the default refuses no body cell.
    ROWCOL refused_col = 0;      // cells of this column may not become current
    bool accept_leave = true;

    bool CanMakeCellCurrent(ROWCOL row, ROWCOL col, bool for_selection) override
    {
        if (col == refused_col)
            return false;
        // Columns that are not refused still go through the base class, so its own rules stay in
        // force.
        return CGridWnd::CanMakeCellCurrent(row, col, for_selection);
    }
    bool OnValidateCell(ROWCOL row, ROWCOL col) override
    {
        // The value is read from the grid at the time of the call, so the entry also shows whether
        // the edit was stored before validation ran.
        log << QString("validate %1,%2 %3").arg(row).arg(col).arg(GetValueRowCol(row, col));
        return accept_leave;
    }
    void OnModifyCell(ROWCOL row, ROWCOL col) override { log << QString("modify %1,%2").arg(row).arg(col); }
    void OnClickedButton(ROWCOL row, ROWCOL col) override { log << QString("button %1,%2").arg(row).arg(col); }
    bool OnSelectionDragStart(ROWCOL row, ROWCOL col) override
    {
        log << QString("drag %1,%2").arg(row).arg(col);
        return true;
    }
};

// The grid counts body rows and columns from 1, with 0 for the headers, while the model counts
// from 0: cell 3,1 is model index 2,0. The point is in viewport coordinates, so the cell has to
// lie within the visible part of the grid.
QPoint cell_point(CGridWnd& grid, ROWCOL row, ROWCOL col)
{
    return grid.visualRect(grid.model()->index(static_cast<int>(row - 1), static_cast<int>(col - 1))).center();
}

void click(CGridWnd& grid, ROWCOL row, ROWCOL col, Qt::KeyboardModifiers modifiers = {})
{
    // The viewport receives the mouse events of an item view, and its coordinates are the ones
    // cell_point returns.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers, cell_point(grid, row, col));
}

// Rows whose column-1 value names them and whose column-0 item data is the
// row's number at fill time.
void fill(CGridWnd& grid, ROWCOL rows, ROWCOL cols)
{
    grid.SetColCount(cols);
    grid.SetRowCount(rows);
    for (ROWCOL r = 1; r <= rows; r++) {
        grid.SetValueRange(r, 1, QString("r%1").arg(r));
        // The number goes into the header cell of the row, apart from the visible values, so a row
        // operation that moved only one of the two would show up in names().
        grid.SetItemData(r, 0, static_cast<int>(r));
    }
}

// Joins both marks of each row, as in "r4:4". A freshly inserted row has neither and gives ":0",
// because an empty variant converts to 0.
QStringList names(const CGridWnd& grid)
{
    QStringList out;
    for (ROWCOL r = 1; r <= grid.GetRowCount(); r++)
        out << grid.GetValueRowCol(r, 1) + ":" + QString::number(grid.GetItemData(r, 0).toInt());
    return out;
}

}  // namespace

// Each test function, and each data row of one, runs on a new ProbeGrid made by init() and dropped
// by cleanup(), so the log, the refusals and the styles of one run can't reach the next.
class TestGrid : public QObject {
    Q_OBJECT

    std::unique_ptr<ProbeGrid> m_grid;

private slots:
    // Runs once, ahead of the first init(), so the factory is set up before any grid is
    // initialised.
    void initTestCase() { InitGridControlFactory(); }

    void init()
    {
        m_grid = std::make_unique<ProbeGrid>();
        m_grid->Initialize();
        m_grid->resize(500, 300);
        m_grid->show();
        // The tests click at positions taken from the laid-out cells, so the window has to be on
        // screen first. If this check fails, the test function is not run.
        QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
    }
    void cleanup() { m_grid.reset(); }

    void rowsCarryTheirCellsAndItemData_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("insert two before row 2")
            << "insert" << QStringList({"r1:1", ":0", ":0", "r2:2", "r3:3", "r4:4"});
        QTest::newRow("remove rows 2-3") << "remove" << QStringList({"r1:1", "r4:4"});
        QTest::newRow("move row 4 to the top") << "move up" << QStringList({"r4:4", "r1:1", "r2:2", "r3:3"});
        // The target is the number the first moved row has afterwards, not the row it is put in
        // front of: with rows 1-2 taken out, r3 and r4 fill places 1 and 2, and r1 lands on 3.
        QTest::newRow("move rows 1-2 to the end") << "move down" << QStringList({"r3:3", "r4:4", "r1:1", "r2:2"});
    }
    void rowsCarryTheirCellsAndItemData()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, after);
        fill(*m_grid, 4, 2);
        // Row 4 survives all four operations and changes its number in each: to 6 on insert, 2 on
        // remove, 1 on move up and 2 on move down. A style left behind at row 4 would therefore be
        // noticed.
        m_grid->SetStyleRange(4, 1, 4, 2, CGridStyle().SetInterior(Qt::red));
        if (operation == "insert")
            QVERIFY(m_grid->InsertRows(2, 2));
        else if (operation == "remove")
            QVERIFY(m_grid->RemoveRows(2, 3));
        else if (operation == "move up")
            QVERIFY(m_grid->MoveRows(4, 4, 1));
        else
            QVERIFY(m_grid->MoveRows(1, 2, 3));
        QCOMPARE(names(*m_grid), after);
        // The style went with its row.
        const ROWCOL styled = static_cast<ROWCOL>(after.indexOf("r4:4")) + 1;
        // If the row lost its colour, value_or yields an invalid QColor and the comparison fails,
        // instead of reading an empty optional.
        QCOMPARE(m_grid->GetStyleRowCol(styled, 2).GetInterior().value_or(QColor()), QColor(Qt::red));
        // Out-of-range requests change nothing.
        QVERIFY(!m_grid->RemoveRows(0, 1));
        // The three refusals cover the header row, a target past the last row, and an insert that
        // would leave a gap after the last row.
        QVERIFY(!m_grid->MoveRows(1, 1, m_grid->GetRowCount() + 1));
        QVERIFY(!m_grid->InsertRows(m_grid->GetRowCount() + 2, 1));
        QCOMPARE(names(*m_grid), after);
    }

    void vetoKeepsTheCurrentCell()
    {
        fill(*m_grid, 3, 3);
        // The refusal is tried by a program call and by a click, since both ways of moving have to
        // respect it.
        m_grid->refused_col = 2;
        QVERIFY(m_grid->SetCurrentCell(1, 1));
        QVERIFY(!m_grid->SetCurrentCell(2, 2));
        click(*m_grid, 3, 2);
        ROWCOL row = 0, col = 0;
        QVERIFY(m_grid->GetCurrentCell(&row, &col));
        QCOMPARE(row, ROWCOL{1});
        QCOMPARE(col, ROWCOL{1});
        // The refused click selected nothing either.
        QVERIFY(!m_grid->IsCellSelected(3, 2));
        click(*m_grid, 3, 3);
        QVERIFY(m_grid->GetCurrentCell(&row, &col));
        QCOMPARE(row, ROWCOL{3});
        // Rows and columns outside the grid never become current.
        QVERIFY(!m_grid->SetCurrentCell(0, 1));
        // Row 4 is one past the three rows filled above, and row 0 is the header.
        QVERIFY(!m_grid->SetCurrentCell(4, 1));
    }

    void leavingAChangedCellIsValidated()
    {
        fill(*m_grid, 3, 2);
        m_grid->SetCurrentCell(1, 2);
        // Leaving an unchanged cell asks nothing.
        click(*m_grid, 2, 2);
        QVERIFY(m_grid->log.filter("validate").isEmpty());

        // The click above made 2,2 the current cell, so that is the cell being edited.
        m_grid->edit(m_grid->currentIndex());
        auto* editor = m_grid->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->setText("typed");
        m_grid->accept_leave = false;
        click(*m_grid, 3, 2);
        // The entry already contains "typed": the edit is stored first and validated afterwards. A
        // refusal keeps the cell current but does not bring back the old value, as the check of
        // 2,2 further down confirms.
        QCOMPARE(m_grid->log.filter("validate"), QStringList({"validate 2,2 typed"}));
        ROWCOL row = 0;
        QVERIFY(m_grid->GetCurrentCell(&row, nullptr));
        QCOMPARE(row, ROWCOL{2});
        // The commit's own validation of the current cell, then a move by
        // the program, which validates nothing.
        m_grid->accept_leave = true;
        QVERIFY(m_grid->ValidateCurrentCell());
        QCOMPARE(m_grid->log.filter("validate").size(), 2);
        // An accepted validation clears the modified mark.
        QVERIFY(!m_grid->IsCurrentCellModified());
        QVERIFY(m_grid->SetCurrentCell(3, 1));
        QCOMPARE(m_grid->log.filter("validate").size(), 2);
        QCOMPARE(m_grid->GetValueRowCol(2, 2), QString("typed"));
        QVERIFY(m_grid->log.contains("modify 2,2"));
    }

    void transferStoresThePendingEdit()
    {
        fill(*m_grid, 1, 1);
        m_grid->SetCurrentCell(1, 1);
        m_grid->edit(m_grid->currentIndex());
        auto* editor = m_grid->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->setText("pending");
        // While the editor is open the typed text lives only in the editor, and the grid still
        // returns the old value.
        QCOMPARE(m_grid->GetValueRowCol(1, 1), QString("r1"));
        m_grid->TransferCurrentCell();
        QCOMPARE(m_grid->GetValueRowCol(1, 1), QString("pending"));
        // Transfer stores without validating, so the cell still counts as changed and has yet to
        // be validated.
        QVERIFY(m_grid->IsCurrentCellModified());
    }

    void emptyGridHoldsItsCornerCell()
    {
        // A plain grid with neither Initialize() nor rows or columns: the corner cell has to exist
        // even then, and resizing must keep its data.
        CGridWnd grid;
        grid.SetItemData(0, 0, 7);
        QCOMPARE(grid.GetItemData(0, 0).toInt(), 7);
        grid.SetValueRange(0, 0, "corner");
        QCOMPARE(grid.GetValueRowCol(0, 0), QString("corner"));
        grid.SetColCount(2);
        QCOMPARE(grid.GetItemData(0, 0).toInt(), 7);
    }

    void exchangeStepValidatesTheCurrentCell()
    {
        fill(*m_grid, 2, 1);
        m_grid->SetCurrentCell(2, 1);
        m_grid->edit(m_grid->currentIndex());
        auto* editor = m_grid->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->setText("typed");
        // Loading touches nothing.
        CDataExchange load(nullptr, false);
        // The second constructor argument gives the direction: false loads the controls, true
        // saves from them. The open editor with "typed" in it has to survive the load.
        DDX_GridControl(&load, m_grid.get());
        QCOMPARE(m_grid->GetValueRowCol(2, 1), QString("r2"));
        // A refusal fails the exchange with the grid as its control.
        m_grid->accept_leave = false;
        CDataExchange refused(nullptr, true);
        bool failed = false;
        try {
            DDX_GridControl(&refused, m_grid.get());
        } catch (const CUserException&) {
            failed = true;
        }
        QVERIFY(failed);
        // The exchange records the grid before the exception leaves DDX_GridControl, so the caller
        // can tell which control refused.
        QCOMPARE(refused.m_pLastControl, static_cast<QWidget*>(m_grid.get()));
        // Accepted: the edit is in the cell.
        m_grid->accept_leave = true;
        CDataExchange save(nullptr, true);
        DDX_GridControl(&save, m_grid.get());
        QCOMPARE(m_grid->GetValueRowCol(2, 1), QString("typed"));
        // One entry from the refused save and one from the accepted save; the load added none.
        QCOMPARE(m_grid->log.filter("validate").size(), 2);
    }

    void typesWithoutAControlAreNotEdited()
    {
        // Registers the type by number and name alone, with no control object behind it, so edit()
        // opens nothing while the text is still displayed.
        m_grid->RegisterControl(GRID_CTRL_STATIC, "Static Text");
        fill(*m_grid, 1, 1);
        m_grid->SetStyleRange(1, 1, 1, 1, CGridStyle().SetControl(GRID_CTRL_STATIC));
        m_grid->SetCurrentCell(1, 1);
        m_grid->edit(m_grid->currentIndex());
        QVERIFY(!m_grid->findChild<QLineEdit*>());
        QCOMPARE(m_grid->model()->data(m_grid->model()->index(0, 0)).toString(), QString("r1"));
    }

    void readOnlyCellsRefuseOnlyTheUser()
    {
        fill(*m_grid, 2, 3);
        m_grid->SetColumnStyle(2, CGridStyle().SetControl(GRID_CTRL_CHECKBOX));
        m_grid->SetValueRange(1, 2, "0");
        m_grid->SetValueRange(2, 2, "0");
        m_grid->SetStyleRange(2, 1, 2, 3, CGridStyle().SetReadOnly(true));
        QAbstractItemModel* model = m_grid->model();
        QVERIFY(!(model->flags(model->index(1, 0)) & Qt::ItemIsEditable));
        // Model index 1,0 is grid cell 2,1. User edits are stopped twice, by the missing editable
        // flag and by setData itself, whereas SetValueRange passes both.
        QVERIFY(!model->setData(model->index(1, 0), "user", Qt::EditRole));
        QVERIFY(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
        m_grid->SetValueRange(2, 1, "program");
        QCOMPARE(m_grid->GetValueRowCol(2, 1), QString("program"));

        // A check box toggles between "1" and "0" on a click on its box,
        // unless read-only.
        auto toggle = [&](ROWCOL row) {
            QStyleOptionViewItem option;
            option.initFrom(m_grid.get());
            option.rect = m_grid->visualRect(model->index(static_cast<int>(row) - 1, 1));
            // Without this feature flag the style reserves no room for a check box, and the
            // rectangle asked for below would not give the place to click.
            option.features |= QStyleOptionViewItem::HasCheckIndicator;
            const QRect box = m_grid->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, m_grid.get());
            QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, box.center());
        };
        toggle(1);
        QCOMPARE(m_grid->GetValueRowCol(1, 2), QString("1"));
        toggle(1);
        QCOMPARE(m_grid->GetValueRowCol(1, 2), QString("0"));
        toggle(2);
        QCOMPARE(m_grid->GetValueRowCol(2, 2), QString("0"));
        QCOMPARE(model->data(model->index(0, 1), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    }

    void cellControls()
    {
        fill(*m_grid, 2, 4);
        // Choices are separated by line feeds, and the one at the end adds no empty entry: the
        // combo box below holds 3.
        m_grid->SetColumnStyle(1, CGridStyle().SetControl(GRID_CTRL_DROPDOWNLIST).SetChoiceList("???\neth0\neth1\n"));
        m_grid->SetColumnStyle(2, CGridStyle().SetControl(GRID_CTRL_PUSHBUTTON).SetLabel("Change"));
        m_grid->SetColumnStyle(3, CGridStyle().SetControl(GRID_CTRL_PASSWORD));
        m_grid->SetValueRange(1, 1, "ETH0");
        m_grid->SetValueRange(1, 2, "$1$hash");
        m_grid->SetValueRange(1, 3, "secret");
        QAbstractItemModel* model = m_grid->model();
        // The display role returns the label, while the stored value stays as it was set, even
        // after the click at the end.
        QCOMPARE(model->data(model->index(0, 1)).toString(), QString("Change"));
        QCOMPARE(model->data(model->index(0, 2)).toString(), QString("******"));

        // A list keeps the cell's own text until another entry is picked.
        m_grid->SetCurrentCell(1, 1);
        m_grid->edit(m_grid->currentIndex());
        auto* combo = m_grid->findChild<QComboBox*>();
        QVERIFY(combo);
        QCOMPARE(combo->count(), 3);
        // "ETH0" differs from the entry "eth0" only in case. Closing the edit without a pick must
        // neither rewrite it nor mark the cell as changed.
        m_grid->TransferCurrentCell();
        QCOMPARE(m_grid->GetValueRowCol(1, 1), QString("ETH0"));
        QVERIFY(!m_grid->IsCurrentCellModified());
        combo->setCurrentIndex(2);
        m_grid->TransferCurrentCell();
        QCOMPARE(m_grid->GetValueRowCol(1, 1), QString("eth1"));

        click(*m_grid, 1, 2);
        QVERIFY(m_grid->log.contains("button 1,2"));
        QCOMPARE(m_grid->GetValueRowCol(1, 2), QString("$1$hash"));
    }

    void textFitCombo_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("exact") << "UDP" << "UDP";
        QTest::newRow("other case") << "icmp" << "ICMP";
        // A beginning is enough and case is ignored, so "t" becomes "TCP".
        QTest::newRow("beginning") << "t" << "TCP";
        QTest::newRow("no choice") << "GRE" << QString();
        QTest::newRow("empty") << "" << QString();
    }
    void textFitCombo()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(CGridComboControl::FitText({"ALL", "TCP", "UDP", "ICMP"}, typed), stored);
    }

    // A text-fit cell as the user meets it: a click, then typing and Enter.
    // Only one of its choices is ever stored.
    void textFitCellTakesOnlyItsChoices_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("a choice in another case") << "icmp" << "ICMP";
        QTest::newRow("the beginning of a choice") << "u" << "UDP";
        QTest::newRow("no choice") << "GRE" << "TCP";
        QTest::newRow("a choice, then more") << "udpx" << "UDP";
        // "<erase>" is a marker for the test body, which presses F2 and Backspace instead of
        // typing it.
        QTest::newRow("emptied") << "<erase>" << "TCP";
    }
    void textFitCellTakesOnlyItsChoices()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        fill(*m_grid, 2, 2);
        m_grid->SetColumnStyle(
            2, CGridStyle().SetControl(GRID_CTRL_COMBOBOX_TEXTFIT).SetChoiceList("ALL\nTCP\nUDP\nICMP\n"));
        m_grid->SetValueRange(1, 2, "TCP");
        m_grid->activateWindow();
        // Typed keys need keyboard focus, so being exposed, as init() ensures, is not enough here.
        QVERIFY(QTest::qWaitForWindowActive(m_grid.get()));
        click(*m_grid, 1, 2);
        if (typed == "<erase>") {
            PressKey(Qt::Key_F2);
            PressKey(Qt::Key_Backspace);
        } else {
            TypeKeys(typed);
        }
        QVERIFY(m_grid->findChild<QComboBox*>());
        PressKey(Qt::Key_Return);
        // The view deletes a closed editor later, from the event loop, so the check has to wait
        // for it to go.
        QTRY_VERIFY(!m_grid->findChild<QComboBox*>());
        QCOMPARE(m_grid->GetValueRowCol(1, 2), stored);
        // A cell loaded with a text that is no choice keeps it until the user
        // picks one.
        m_grid->SetValueRange(2, 2, "gre");
        click(*m_grid, 2, 2);
        // No choice begins with "x", so nothing is picked and the loaded "gre" stays.
        TypeKeys("x");
        PressKey(Qt::Key_Return);
        QTRY_VERIFY(!m_grid->findChild<QComboBox*>());
        QCOMPARE(m_grid->GetValueRowCol(2, 2), QString("gre"));
    }

    void selectedRows()
    {
        fill(*m_grid, 5, 2);
        m_grid->SetListBoxSelection(true);
        std::vector<ROWCOL> rows;
        QCOMPARE(m_grid->GetSelectedRows(rows), ROWCOL{0});
        m_grid->SetCurrentCell(4, 2);
        QCOMPARE(m_grid->GetSelectedRows(rows), ROWCOL{1});
        QCOMPARE(rows, std::vector<ROWCOL>({4}));
        // With nothing selected, the row of the current cell counts as selected unless the second
        // argument is false.
        QCOMPARE(m_grid->GetSelectedRows(rows, false), ROWCOL{0});
        click(*m_grid, 3, 1);
        click(*m_grid, 1, 2, Qt::ControlModifier);
        click(*m_grid, 5, 1, Qt::ControlModifier);
        m_grid->GetSelectedRows(rows);
        // The rows were clicked in the order 3, 1, 5 and come back ascending.
        QCOMPARE(rows, std::vector<ROWCOL>({1, 3, 5}));
        // Whole rows are selected.
        QVERIFY(m_grid->IsCellSelected(1, 1));
        m_grid->ClearSelection();
        click(*m_grid, 2, 1);
        click(*m_grid, 4, 1, Qt::ShiftModifier);
        m_grid->GetSelectedRows(rows);
        QCOMPARE(rows, std::vector<ROWCOL>({2, 3, 4}));
    }

    void dragMovesTheSelectedRows()
    {
        fill(*m_grid, 4, 2);
        m_grid->SetListBoxSelection(true);
        // Selects row 3, so that the press that follows lands on an existing selection and can
        // start a drag.
        click(*m_grid, 3, 1);
        // Without row moving a press on the selection only tells the grid.
        QTest::mousePress(m_grid->viewport(), Qt::LeftButton, {}, cell_point(*m_grid, 3, 1));
        QTest::mouseRelease(m_grid->viewport(), Qt::LeftButton, {}, cell_point(*m_grid, 1, 1));
        QCOMPARE(m_grid->log.filter("drag"), QStringList({"drag 3,1"}));
        QCOMPARE(names(*m_grid), QStringList({"r1:1", "r2:2", "r3:3", "r4:4"}));

        m_grid->SetRowDragMove(true);
        click(*m_grid, 3, 1);
        QTest::mousePress(m_grid->viewport(), Qt::LeftButton, {}, cell_point(*m_grid, 3, 1));
        QTest::mouseMove(m_grid->viewport(), cell_point(*m_grid, 2, 1));
        QTest::mouseRelease(m_grid->viewport(), Qt::LeftButton, {}, cell_point(*m_grid, 1, 1));
        // Row 3 is released on row 1 and takes its place, pushing r1 and r2 down. The current cell
        // and the selection go with it.
        QCOMPARE(names(*m_grid), QStringList({"r3:3", "r1:1", "r2:2", "r4:4"}));
        ROWCOL row = 0;
        QVERIFY(m_grid->GetCurrentCell(&row, nullptr));
        QCOMPARE(row, ROWCOL{1});
        std::vector<ROWCOL> rows;
        m_grid->GetSelectedRows(rows);
        QCOMPARE(rows, std::vector<ROWCOL>({1}));
    }

    void layoutsLoadByNumber()
    {
        QVERIFY(!m_grid->LoadLayout(1));
        QVERIFY(m_grid->LoadLayout(125));
        QCOMPARE(m_grid->GetColCount(), ROWCOL{7});
        QCOMPARE(m_grid->GetValueRowCol(0, 1), QString("Protocol"));
        QCOMPARE(m_grid->GetValueRowCol(0, 7), QString("Hide"));
        // The header texts can be read without body rows, but the column styles are checked on a
        // body cell, so one row is added.
        m_grid->SetRowCount(1);
        const CGridStyle protocol = m_grid->GetStyleRowCol(1, 1);
        QCOMPARE(protocol.GetControl(), GRID_CTRL_COMBOBOX_TEXTFIT);
        QCOMPARE(SplitChoiceList(protocol.GetChoiceList()), QStringList({"ALL", "TCP", "UDP", "ICMP"}));
        QCOMPARE(m_grid->GetStyleRowCol(1, 6).GetHorizontalAlignment(), Qt::Alignment(Qt::AlignHCenter));
        // Row header texts of a layout with fixed rows.
        QVERIFY(m_grid->LoadLayout(187));
        QCOMPARE(m_grid->GetRowCount(), ROWCOL{24});
        // Header sections count from 0 in the model, so section 0 is grid row 1 and section 23 is
        // row 24.
        QCOMPARE(m_grid->model()->headerData(0, Qt::Vertical).toString(), QString("12AM"));
        QCOMPARE(m_grid->model()->headerData(23, Qt::Vertical).toString(), QString("23"));
        // Every layout's controls are ones the program registers.
        for (const grid_layout& layout : GridLayouts())
            for (const grid_layout_column& column : layout.columns)
                QVERIFY2(!column.control || m_grid->IsControlRegistered(column.control), column.title);
    }

    void undoRecordingIsASwitch()
    {
        // The setter returns the previous state: recording starts switched on, so this gives true,
        // and the last call gives false because it was off.
        QVERIFY(m_grid->SetUndoRecording(false));
        QVERIFY(!m_grid->IsUndoRecording());
        QVERIFY(!m_grid->SetUndoRecording(true));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included at
// the end; without it the program does not link.
QTEST_MAIN(TestGrid)
#include "test_grid.moc"
