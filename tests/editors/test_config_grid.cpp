// test_config_grid.cpp -- the configuration grid base: choice cells, copy,
// cut and paste with their questions, insertion and deletion, row styles,
// the notices to the panel and fitting.
#include <QSignalSpy>
#include <QtTest>

#include <cstring>

#include "config/routing_rec.h"
#include "editors/config_grid.h"
#include "editors/ip_address.h"
#include "shell/velkadm_app.h"
#include "tests/uikit/support/scripted_sink.h"
#include "uikit/res_strings.h"

namespace {

// A grid of pass-through hosts: address cells 1-3, interface 4, options 5.
class HostGrid : public CConfigGrid {
public:
    HostGrid()
    {
        SetColCount(5);
    }
    // A grid that reports a record size is offered Copy, Cut and Paste. ObjectGrid below leaves
    // this out and gets none of the three.
    size_t GetRecordSize() override { return sizeof(passhost_rec); }
    // Mirrors GetRowRecord column for column. A field added to one of the two and not to the other
    // would be lost on its way through the cells.
    void SetRowRecord(const void* record, ROWCOL row) override
    {
        const auto* host = static_cast<const passhost_rec*>(record);
        WriteAddressCells(row, 1, host->address);
        WriteInterfaceCell(row, 4, host->interface, true);
        SetValueRange(row, 5, QString::number(host->options));
    }
    void GetRowRecord(void* record, ROWCOL row) override
    {
        auto* host = static_cast<passhost_rec*>(record);
        ReadAddressCells(row, 1, &host->address);
        ReadInterfaceCell(row, 4, host->interface, sizeof host->interface);
        // Text that is not a number reads as 0, since toUInt returns 0 when it fails.
        host->options = GetValueRowCol(row, 5).toUInt();
    }
};

// A list-and-form grid: one object per row, no records.
class ObjectGrid : public CConfigGrid {
public:
    ObjectGrid() { SetColCount(1); }
};

// The options number is what the tests recognise a row by; two records made with the same name
// differ in nothing else.
passhost_rec host(uint32_t options, const char* name = "web")
{
    passhost_rec rec;
    // Zeroed first, so the fields not set below, the interface among them, hold empty text or 0
    // and not stack contents.
    std::memset(&rec, 0, sizeof rec);
    set_text(rec.address.object_name, name);
    rec.options = options;
    return rec;
}

address_ref literal(uint32_t kind, const char* first, const char* second)
{
    address_ref ref;
    std::memset(&ref, 0, sizeof ref);
    ref.type = ADDRESS_REF_LITERAL;
    ref.set_kind(kind);
    ref.set_address(CIPAddress(QString(first)).GetValue());
    ref.set_address2(CIPAddress(QString(second)).GetValue());
    return ref;
}

// Grid rows count from 1 to GetRowCount() inclusive, row 0 being the header. The result lists the
// rows in screen order, so {"1", "4"} means that rows 2 and 3 of a filled grid of four are gone.
QStringList options_column(CConfigGrid& grid)
{
    QStringList out;
    for (ROWCOL r = 1; r <= grid.GetRowCount(); r++)
        out << grid.GetValueRowCol(r, 5);
    return out;
}

// Calls an update handler directly, as the menu would, and returns the state it left. The member
// pointer lets one helper serve Copy, Cut and Paste.
bool enabled(CConfigGrid& grid, void (CConfigGrid::*update)(CCmdUI*))
{
    CCmdUI ui(0);
    (grid.*update)(&ui);
    return ui.m_bEnabled;
}

}  // namespace

class TestConfigGrid : public QObject {
    Q_OBJECT

    std::unique_ptr<CVelkadmApp> m_app;
    // Rebuilt by init() for each test and each data row, so selection, copied rows and styles do
    // not carry over from one to the next.
    std::unique_ptr<HostGrid> m_grid;

    // Appends rows whose options are 1 to the count: fill(5) gives 1, 2, 3, 4, 5, so a row's first
    // number is also its starting position. fill(0) leaves the grid empty.
    void fill(int rows)
    {
        for (int i = 1; i <= rows; i++) {
            const passhost_rec rec = host(static_cast<uint32_t>(i));
            m_grid->InsertRecordRow(&rec, false, -1);
        }
    }

private slots:
    // The choice lists are built from the application's names, so it has to exist before a grid is
    // used. The interface list is replaced before it is filled, which leaves exactly eth0 and eth1
    // for the tests that compare whole lists.
    void initTestCase()
    {
        m_app = std::make_unique<CVelkadmApp>();
        m_app->m_InterfaceNames = CProfileStringList();
        m_app->m_InterfaceNames << "eth0" << "eth1";
        m_app->m_AddressObjectNames << "web" << "mail";
    }
    void cleanupTestCase() { m_app.reset(); }

    // Runs before each test function and again before each of its data rows. The grid is shown
    // because the mouse tests need cells with real positions.
    void init()
    {
        m_grid = std::make_unique<HostGrid>();
        m_grid->InitAndFitWindow(true);
        m_grid->show();
    }
    // Does no harm when the test has already destroyed the grid itself, as noticesArePosted does.
    void cleanup() { m_grid.reset(); }

    void interfaceCells_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("allow_any");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("read");
        QTest::newRow("listed") << "eth1" << false << "eth1" << "eth1";
        // The lookup ignores case, but the cell takes the caller's spelling: ETH0 matches eth0 and
        // is still shown and read as ETH0.
        QTest::newRow("listed in another case keeps its own") << "ETH0" << false << "ETH0" << "ETH0";
        QTest::newRow("missing") << "ppp0" << true << "???" << "???";
        QTest::newRow("empty, any allowed") << "" << true << "<ANY>" << "";
        QTest::newRow("empty, no any") << "" << false << "???" << "???";
    }
    void interfaceCells()
    {
        QFETCH(QString, name);
        QFETCH(bool, allow_any);
        QFETCH(QString, shown);
        QFETCH(QString, read);
        m_grid->SetRowCount(1);
        m_grid->WriteInterfaceCell(1, 4, name.toLatin1().constData(), allow_any);
        QCOMPARE(m_grid->GetValueRowCol(1, 4), shown);
        char buffer[40];
        QCOMPARE(QString(m_grid->ReadInterfaceCell(1, 4, buffer, sizeof buffer)), read);
        // Reading is bounded and always terminated.
        char small[3];
        // The marker is recognised in any case, and on the whole cell before the text is cut to
        // the buffer. Cut first, it would be "<a" and no longer compare equal.
        m_grid->SetValueRange(1, 4, "<any>");
        QCOMPARE(QString(m_grid->ReadInterfaceCell(1, 4, small, sizeof small)), QString());
        m_grid->SetValueRange(1, 4, "eth1");
        // Three bytes hold two characters and the terminator, so eth1 comes back as et.
        QCOMPARE(QString(m_grid->ReadInterfaceCell(1, 4, small, sizeof small)), QString("et"));
    }

    void choiceLists()
    {
        m_grid->SetRowCount(1);
        m_grid->SetInterfaceChoices(1, 4, true);
        CGridStyle style = m_grid->GetStyleRowCol(1, 4);
        QCOMPARE(style.GetControl(), GRID_CTRL_DROPDOWNLIST);
        QCOMPARE(style.GetChoiceList(), QString("???\n<ANY>\neth0\neth1\n"));
        m_grid->SetInterfaceChoices(1, 4, false);
        QCOMPARE(m_grid->GetStyleRowCol(1, 4).GetChoiceList(), QString("???\neth0\neth1\n"));
        m_grid->SetAddressChoices(1, 1);
        QCOMPARE(m_grid->GetStyleRowCol(1, 1).GetChoiceList(), QString("???\n<USE IP ADDRESS>\nweb\nmail\n"));
        // The result reads like that of a string comparison: 0 when the cell holds <USE IP
        // ADDRESS>, non-zero for the still empty cell here. Used as a plain bool it would mean the
        // opposite of its name.
        QVERIFY(m_grid->IsLiteralAddressCell(1, 1) != 0);
        m_grid->SetValueRange(1, 1, "<USE IP ADDRESS>");
        QCOMPARE(m_grid->IsLiteralAddressCell(1, 1), 0);
    }

    // The read column is either "object" and a name, or the kind number and both addresses. In
    // these rows 1 is a range, 2 a network and 4 a host.
    void addressCells_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("typed");      // empty: cells left alone
        QTest::addColumn<QString>("read");           // kind and values read back
        QTest::newRow("object") << "object web" << QStringList({"web", "", ""}) << QStringList() << "object web";
        QTest::newRow("unknown object kept while untouched")
            << "object gone" << QStringList({"???", "", ""}) << QStringList() << "object gone";
        QTest::newRow("unknown object, user chose another")
            << "object gone" << QStringList({"???", "", ""}) << QStringList({"web", "", ""}) << "object web";
        QTest::newRow("host stays a host")
            << "host" << QStringList({"<USE IP ADDRESS>", "10.0.0.5", "0.0.0.0"}) << QStringList() << "4 10.0.0.5 0.0.0.0";
        QTest::newRow("range stays a range")
            << "range" << QStringList({"<USE IP ADDRESS>", "10.0.0.1", "10.0.0.9"}) << QStringList()
            << "1 10.0.0.1 10.0.0.9";
        QTest::newRow("edited network")
            << "host" << QStringList({"<USE IP ADDRESS>", "10.0.0.5", "0.0.0.0"})
            << QStringList({"<USE IP ADDRESS>", "10.1.0.0", "255.255.0.0"}) << "2 10.1.0.0 255.255.0.0";
        QTest::newRow("blank mask reads as a host")
            << "range" << QStringList({"<USE IP ADDRESS>", "10.0.0.1", "10.0.0.9"})
            << QStringList({"<USE IP ADDRESS>", "10.0.0.7", ""}) << "4 10.0.0.7 0.0.0.0";
        QTest::newRow("zero mask reads as a host, not everything")
            << "object web" << QStringList({"web", "", ""})
            << QStringList({"<USE IP ADDRESS>", "10.0.0.7", "0.0.0.0"}) << "4 10.0.0.7 0.0.0.0";
        QTest::newRow("chosen object") << "host" << QStringList({"<USE IP ADDRESS>", "10.0.0.5", "0.0.0.0"})
                                       << QStringList({"mail", "", ""}) << "object mail";
    }
    void addressCells()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, typed);
        QFETCH(QString, read);
        address_ref ref;
        std::memset(&ref, 0, sizeof ref);
        // mid(7) skips the seven characters of "object " and leaves the name. The type stays at
        // the zero set above, so the reference counts as an object and not as a literal.
        if (kind.startsWith("object"))
            set_text(ref.object_name, kind.mid(7).toLatin1().constData());
        else if (kind == "host")
            ref = literal(ADDRESS_KIND_HOST, "10.0.0.5", "0.0.0.0");
        else
            ref = literal(ADDRESS_KIND_RANGE, "10.0.0.1", "10.0.0.9");
        m_grid->SetRowCount(2);
        // Written on row 2 and read on row 3: the row inserted in between would expose a reference
        // remembered by row number instead of with the row.
        m_grid->WriteAddressCells(2, 1, ref);
        QCOMPARE(QStringList({m_grid->GetValueRowCol(2, 1), m_grid->GetValueRowCol(2, 2), m_grid->GetValueRowCol(2, 3)}),
                 shown);
        for (int i = 0; i < typed.size(); i++)
            m_grid->SetValueRange(2, static_cast<ROWCOL>(i) + 1, typed[i]);
        // The row moves; what was written there goes with it.
        m_grid->InsertRows(1, 1);
        address_ref back;
        std::memset(&back, 0xAA, sizeof back);
        m_grid->ReadAddressCells(3, 1, &back);
        const QString got = back.is_literal()
                                ? QString("%1 %2 %3").arg(back.kind()).arg(CIPAddress(back.address()).GetText(),
                                                                           CIPAddress(back.address2()).GetText())
                                : QString("object ") + back.object_name;
        QCOMPARE(got, read);
        // Every byte of the reference is set: nothing of the 0xAA fill stays.
        if (!back.is_literal())
            QCOMPARE(back.object_name[39], '\0');
    }

    // An empty question means that none may be asked. The after column lists the options of all
    // five rows once Paste is done.
    void copyAndPaste_data()
    {
        QTest::addColumn<QList<int>>("copied");
        QTest::addColumn<QList<int>>("pasted_on");   // empty: the current cell's row alone
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("after");
        // Records go to the target rows in order and the surplus is dropped: 1 goes to row 4, 2 to
        // row 5, and 3 is not pasted.
        QTest::newRow("three onto two, OK") << QList<int>{1, 2, 3} << QList<int>{4, 5} << int(IDOK)
                                            << LoadResString(IDS_PASTE_TOO_FEW_ROWS)
                                            << QStringList({"1", "2", "3", "1", "2"});
        QTest::newRow("three onto two, Cancel") << QList<int>{1, 2, 3} << QList<int>{4, 5} << int(IDCANCEL)
                                                << LoadResString(IDS_PASTE_TOO_FEW_ROWS)
                                                << QStringList({"1", "2", "3", "4", "5"});
        // A single record is not repeated over the selection. Row 1 takes the 2, while rows 3 and
        // 5 keep their own values.
        QTest::newRow("one onto three, OK") << QList<int>{2} << QList<int>{1, 3, 5} << int(IDOK)
                                            << LoadResString(IDS_PASTE_TOO_MANY_ROWS)
                                            << QStringList({"2", "2", "3", "4", "5"});
        QTest::newRow("one onto three, Cancel") << QList<int>{2} << QList<int>{1, 3, 5} << int(IDCANCEL)
                                                << LoadResString(IDS_PASTE_TOO_MANY_ROWS)
                                                << QStringList({"1", "2", "3", "4", "5"});
        // Neither the copied nor the target rows need to be adjacent to each other's: the record
        // of row 1 goes to row 2 and that of row 5 to row 3, giving 1, 1, 5, 4, 5.
        QTest::newRow("two onto two") << QList<int>{1, 5} << QList<int>{2, 3} << int(IDOK) << QString()
                                      << QStringList({"1", "1", "5", "4", "5"});
        QTest::newRow("onto the current row") << QList<int>{5} << QList<int>{} << int(IDOK) << QString()
                                              << QStringList({"1", "2", "3", "5", "5"});
    }
    void copyAndPaste()
    {
        QFETCH(QList<int>, copied);
        QFETCH(QList<int>, pasted_on);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(QStringList, after);
        CScriptedMessageSink sink;
        // The answer must be ready before PasteRows runs, because the question is asked inside
        // that call. Where no question is due it stays unused.
        sink.Answer(answer);
        fill(5);
        // Nothing has been copied in this new grid yet, so this also shows that the rows copied
        // for the previous data row are gone.
        QVERIFY(!enabled(*m_grid, &CConfigGrid::OnUpdatePaste));
        // SelectRows adds to the selection, which is how scattered rows are gathered in the loop;
        // whatever was selected before has to be cleared first.
        m_grid->ClearSelection();
        for (int row : copied)
            m_grid->SelectRows(static_cast<ROWCOL>(row), static_cast<ROWCOL>(row));
        QVERIFY(enabled(*m_grid, &CConfigGrid::OnUpdateCopy));
        m_grid->CopyRows();
        QCOMPARE(m_grid->GetCopyCount(), copied.size());
        m_grid->ClearSelection();
        // Row 4 is the target only when no rows are selected; a selection takes precedence. Column
        // 2 is chosen so that the later check for column 1 proves that Paste moved the current
        // cell.
        m_grid->SetCurrentCell(4, 2);
        for (int row : pasted_on)
            m_grid->SelectRows(static_cast<ROWCOL>(row), static_cast<ROWCOL>(row));
        QVERIFY(enabled(*m_grid, &CConfigGrid::OnUpdatePaste));
        m_grid->PasteRows();
        QCOMPARE(sink.Texts(), question.isEmpty() ? QStringList() : QStringList({question}));
        if (!question.isEmpty())
            QCOMPARE(sink.Messages()[0].style, MB_OKCANCEL);
        QCOMPARE(options_column(*m_grid), after);
        if (answer == IDOK) {
            // The first target row alone stays selected, with the current cell.
            const ROWCOL first = pasted_on.isEmpty() ? 4 : static_cast<ROWCOL>(pasted_on[0]);
            std::vector<ROWCOL> rows;
            m_grid->GetSelectedRows(rows);
            QCOMPARE(rows, std::vector<ROWCOL>({first}));
            ROWCOL row = 0, col = 0;
            m_grid->GetCurrentCell(&row, &col);
            QCOMPARE(row, first);
            QCOMPARE(col, ROWCOL{1});
        }
    }

    // Two rows are cut and two are selected for Paste, so the counts match and no question comes
    // up. The buffer outlasts the paste, and its count is still 2 at the end.
    void cutDeletesWhatItCopied()
    {
        fill(4);
        m_grid->SelectRows(2, 3);
        m_grid->CutRows();
        QCOMPARE(options_column(*m_grid), QStringList({"1", "4"}));
        QCOMPARE(m_grid->GetCopyCount(), 2);
        m_grid->ClearSelection();
        m_grid->SelectRows(1, 2);
        m_grid->PasteRows();
        QCOMPARE(options_column(*m_grid), QStringList({"2", "3"}));
        // With nothing selected and no current cell, Copy keeps the buffer.
        m_grid->ClearSelection();
        m_grid->ResetCurrentCell();
        QVERIFY(!enabled(*m_grid, &CConfigGrid::OnUpdateCopy));
        m_grid->CopyRows();
        QCOMPARE(m_grid->GetCopyCount(), 2);
    }

    void gridsWithoutRecordsOfferNoCopy()
    {
        ObjectGrid grid;
        grid.Initialize();
        grid.SetRowCount(3);
        // Rows are selected on purpose: the missing record size is then the one thing left that
        // can disable Copy and Cut.
        grid.SelectRows(1, 2);
        QVERIFY(!enabled(grid, &CConfigGrid::OnUpdateCopy));
        QVERIFY(!enabled(grid, &CConfigGrid::OnUpdateCut));
        QVERIFY(!enabled(grid, &CConfigGrid::OnUpdatePaste));
        grid.CopyRows();
        QCOMPARE(grid.GetCopyCount(), 0);
        // Cut must not delete rows it could never paste back.
        grid.CutRows();
        QCOMPARE(grid.GetRowCount(), ROWCOL{3});
    }

    // The position is the row to insert after: 0 puts the new row on top, 3 makes it row 4, and
    // both -1 and a number past the last row append it.
    void insertPlacesTheRow_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("after");
        QTest::addColumn<QStringList>("options");
        QTest::newRow("at the end of an empty grid") << 0 << -1 << QStringList({"9"});
        QTest::newRow("after row 3") << 5 << 3 << QStringList({"1", "2", "3", "9", "4", "5"});
        QTest::newRow("at the top") << 2 << 0 << QStringList({"9", "1", "2"});
        QTest::newRow("past the end goes to the end") << 2 << 7 << QStringList({"1", "2", "9"});
    }
    void insertPlacesTheRow()
    {
        QFETCH(int, rows);
        QFETCH(int, after);
        QFETCH(QStringList, options);
        fill(rows);
        // Selects the old rows so that the check below can show the new row replacing that
        // selection. For the empty grid this asks for rows 1 to 0, a range with nothing in it.
        m_grid->SelectRows(1, static_cast<ROWCOL>(rows));
        const passhost_rec rec = host(9);
        m_grid->InsertRecord(&rec, true, after);
        QCOMPARE(options_column(*m_grid), options);
        // indexOf counts from 0 and grid rows from 1: in "after row 3" the 9 is found at index 3,
        // which is row 4.
        const ROWCOL row = static_cast<ROWCOL>(options.indexOf("9")) + 1;
        std::vector<ROWCOL> selected;
        m_grid->GetSelectedRows(selected);
        QCOMPARE(selected, std::vector<ROWCOL>({row}));
        ROWCOL current = 0, col = 0;
        m_grid->GetCurrentCell(&current, &col);
        QCOMPARE(current, row);
        QCOMPARE(col, ROWCOL{1});
        // Undo recording has to be on again after an insertion, or later edits could not be
        // undone.
        QVERIFY(m_grid->IsUndoRecording());
    }

    void deleteKeepsRowObjectsWithTheirRows()
    {
        fill(5);
        int objects[5] = {};
        for (ROWCOL r = 1; r <= 5; r++)
            m_grid->SetItemDataPtr(r, 0, &objects[r - 1]);
        // Two rows with a gap between them: removing row 2 first turns row 4 into row 3, so a
        // deletion that went downwards by the old numbers would take the wrong row.
        m_grid->SelectRows(2, 2);
        m_grid->SelectRows(4, 4);
        QCOMPARE(m_grid->DeleteSelectedRows(), ROWCOL{2});
        QCOMPARE(options_column(*m_grid), QStringList({"1", "3", "5"}));
        // Old row 3 is now row 2 and old row 5 is row 3, and each must still carry its own
        // pointer. The pointers are compared by address alone.
        QCOMPARE(m_grid->GetItemDataPtr(2, 0), static_cast<void*>(&objects[2]));
        QCOMPARE(m_grid->GetItemDataPtr(3, 0), static_cast<void*>(&objects[4]));
        // A null pointer is accepted by callers that only want to know whether there is a current
        // row. Deleting has left none.
        QVERIFY(!m_grid->GetCurrentRow(nullptr));
        // Nothing selected: the current cell's row.
        m_grid->SetCurrentCell(1, 1);
        QCOMPARE(m_grid->DeleteSelectedRows(), ROWCOL{1});
        QCOMPARE(options_column(*m_grid), QStringList({"3", "5"}));
        // Nothing at all.
        QCOMPARE(m_grid->DeleteSelectedRows(), ROWCOL{0});
    }

    // Both states make the row read-only; the flag decides only whether it is shaded as well.
    // Passing false does not make a row editable again.
    void rowStates()
    {
        fill(2);
        m_grid->SetRowState(1, true);
        const CGridStyle shaded = m_grid->GetStyleRowCol(1, 3);
        QVERIFY(shaded.GetReadOnly());
        QVERIFY(shaded.GetInterior().has_value() && shaded.GetInterior()->isValid());
        m_grid->SetRowState(1, false);
        const CGridStyle plain = m_grid->GetStyleRowCol(1, 3);
        QVERIFY(plain.GetReadOnly());
        // A style without an interior and one with an invalid colour both count as having no
        // colour.
        QVERIFY(!plain.GetInterior().value_or(QColor()).isValid());
        // Plain rows have no colour of their own on screen either.
        QVERIFY(!m_grid->model()->data(m_grid->model()->index(0, 2), Qt::BackgroundRole).isValid());
        // The program still writes read-only rows.
        const passhost_rec rec = host(7);
        m_grid->SetRowRecord(&rec, 1);
        QCOMPARE(m_grid->GetValueRowCol(1, 5), QString("7"));
        // -1 without a current cell, and row 0, change nothing.
        m_grid->ResetCurrentCell();
        m_grid->SetRowState(-1, true);
        m_grid->SetRowState(0, true);
        QVERIFY(!m_grid->GetStyleRowCol(2, 1).GetReadOnly());
        // Here -1 stands for the current row, so with the current cell on row 2 the call that
        // changed nothing before now takes effect there.
        m_grid->SetCurrentCell(2, 1);
        m_grid->SetRowState(-1, true);
        QVERIFY(m_grid->GetStyleRowCol(2, 1).GetReadOnly());
    }

    void lightenColor_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("step");
        QTest::addColumn<QColor>("result");
        QTest::newRow("room") << QColor(100, 150, 200) << 16 << QColor(116, 166, 216);
        // All three parts rise by the same amount, limited by the room of the largest: 255 - 240 =
        // 15, so 200 becomes 215 and 100 becomes 115 although the step is 30. White has no room
        // and stays as it is.
        QTest::newRow("capped by the largest") << QColor(240, 200, 100) << 30 << QColor(255, 215, 115);
        QTest::newRow("white stays") << QColor(255, 255, 255) << 16 << QColor(255, 255, 255);
    }
    void lightenColor()
    {
        QFETCH(QColor, colour);
        QFETCH(int, step);
        QFETCH(QColor, result);
        QCOMPARE(CConfigGrid::LightenColor(colour, step), result);
    }

    void noticesArePosted()
    {
        fill(3);
        QSignalSpy moved(m_grid.get(), &CConfigGrid::CurrentRowMoved);
        QSignalSpy dragged(m_grid.get(), &CConfigGrid::SelectionDragStarting);
        // This variable is shared by all grids. 7 cannot be a row of this three-row grid, so
        // finding it in the notice proves that the previous row was taken from here.
        g_nPreviousGridRow = 7;   // the last grid shown before
        m_grid->SetCurrentCell(2, 1);
        QCOMPARE(moved.count(), 0);   // not before the grid is done
        // The shared row changes at once while the signal waits for the event loop. The notice
        // must therefore carry the old value, 7, from the moment of the move; read on delivery it
        // would be 2.
        QCOMPARE(g_nPreviousGridRow, 2);
        QTRY_COMPARE(moved.count(), 1);
        QCOMPARE(moved[0], QVariantList({2, 7}));
        // Another column of the same row tells it again.
        m_grid->SetCurrentCell(2, 3);
        QTRY_COMPARE(moved.count(), 2);
        QCOMPARE(moved[1], QVariantList({2, 2}));

        // A press on the selected row starts a drag.
        m_grid->ClearSelection();
        m_grid->SelectRows(3, 3);
        // Model indexes count from 0 and grid cells from 1, so index (2, 1) is row 3, column 2, as
        // the notice reports it.
        const QPoint point = m_grid->visualRect(m_grid->model()->index(2, 1)).center();
        QTest::mousePress(m_grid->viewport(), Qt::LeftButton, {}, point);
        QTest::mouseRelease(m_grid->viewport(), Qt::LeftButton, {}, point);
        QTRY_COMPARE(dragged.count(), 1);
        QCOMPARE(dragged[0], QVariantList({3, 2}));
        // A notice still queued when the grid goes is dropped.
        m_grid->SetCurrentCell(1, 1);
        // The move has queued a notice for a grid that no longer exists. Running the events
        // afterwards must not reach it.
        m_grid.reset();
        QCoreApplication::processEvents();
    }

    void listBoxSelection()
    {
        fill(3);
        const QPoint point = m_grid->visualRect(m_grid->model()->index(1, 2)).center();
        // The click lands on row 2, column 3, and selects the full row, as the checks of columns 1
        // and 5 show.
        QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, point);
        QVERIFY(m_grid->IsCellSelected(2, 1));
        QVERIFY(m_grid->IsCellSelected(2, 5));
        QVERIFY(m_grid->GetItemData(0, 0).isNull());
        // The whole table is never selected, not even by the keyboard.
        QTest::keyClick(m_grid.get(), Qt::Key_A, Qt::ControlModifier);
        std::vector<ROWCOL> rows;
        QCOMPARE(m_grid->GetSelectedRows(rows, false), ROWCOL{1});
        // A selected cell shows the selection colours.
        QCOMPARE(m_grid->GetStyleRowCol(2, 1).GetInterior().value_or(QColor()),
                 m_grid->palette().color(QPalette::Highlight));
    }

    // The two failures differ: before the window exists the row is set to 0, later it is not
    // touched. 77 is a value neither path would write, so callers should rely on the return value
    // and not on the row.
    void currentRowNeedsTheWindow()
    {
        HostGrid grid;
        ROWCOL row = 77;
        QVERIFY(!grid.GetCurrentRow(&row));
        QCOMPARE(row, ROWCOL{0});
        // With the window but no current cell the row is left alone.
        m_grid->ResetCurrentCell();
        row = 77;
        QVERIFY(!m_grid->GetCurrentRow(&row));
        QCOMPARE(row, ROWCOL{77});
    }

    void fitting()
    {
        fill(3);
        m_grid->InitAndFitWindow(false);
        const int rows = m_grid->GetRowHeight(0) + 3 * m_grid->GetRowHeight(1);
        QCOMPARE(m_grid->height(), rows + 2 * m_grid->frameWidth() + 1);
        QCOMPARE(m_grid->width(), m_grid->CalcSumOfColWidths() + 2 * m_grid->frameWidth());

        // Declared before the grid so that it is destroyed after it. The other way round the panel
        // would delete its child, which lives on the stack.
        QWidget panel;
        panel.resize(400, 300);
        HostGrid grid;
        grid.setParent(&panel);
        grid.Initialize();
        grid.move(10, 40);
        grid.resize(300, 50);
        OnSizeFitGrid(&panel, &grid);
        const int h0 = grid.GetRowHeight(0), h1 = grid.GetRowHeight(1), frame = 2 * grid.frameWidth();
        // The room is the panel height less the grid's top at 40, a margin of 5, the frame and the
        // header; the division drops a partly visible row. With a frame of 2 and rows of 20, 233 /
        // 20 gives 11 rows.
        const int n = (300 - 40 - 5 - frame - h0) / h1;
        QCOMPARE(grid.height(), h0 + n * h1 + 1 + frame);
        // bottom() is top + height - 1, which absorbs the extra pixel: rows that fill the room
        // exactly give 40 + 256 - 1 = 295.
        QVERIFY(grid.geometry().bottom() <= 300 - 5);
        QCOMPARE(grid.width(), 300);
        QCOMPARE(grid.pos(), QPoint(10, 40));
        // No room: one row.
        panel.resize(400, 60);
        // 60 - 40 - 5 leaves 15 pixels even before the frame and header are taken off, so the
        // height no longer follows the room but a minimum of one row.
        OnSizeFitGrid(&panel, &grid);
        QCOMPARE(grid.height(), h0 + h1 + 1 + frame);
    }
};

QTEST_MAIN(TestConfigGrid)
#include "test_config_grid.moc"
