// test_protocols.cpp -- the IP protocols grid and panel.
#include <QtTest>

#include <cstring>

#include "config/admin_sections.h"
#include "editors/protocols_panel.h"
#include "tests/shell/test_view_fixture.h"
#include "tests/support/byte_fixture.h"
#include "tests/support/fake_store.h"

namespace {

// Clears the whole record before filling it, so that the bytes behind the name are zero and not
// whatever the stack held.
proto_rec protocol(const char* name, uint16_t number)
{
    proto_rec rec;
    std::memset(&rec, 0, sizeof rec);
    set_text(rec.name, name);
    rec.number = number;
    return rec;
}

constexpr int NODE_PROTOCOLS = 24;
constexpr int NODE_CONTACT_INFO = 1;

// The section as "name=number" texts, in array order.
QStringList section_texts(const section_list<proto_rec>& list)
{
    // Reads the section in the document, not the grid. Used beside grid_texts, it shows whether an
    // edit has been committed yet.
    QStringList out;
    for (int i = 0; i < section_list_size(list); i++)
        out << QString("%1=%2").arg(QString::fromLatin1(list.entries[i].name)).arg(list.entries[i].number);
    return out;
}

// Rows count from 1 because row 0 holds the headings. The texts have the same form as those of
// section_texts, so both can be checked against the same list.
QStringList grid_texts(CConfigGrid* grid)
{
    QStringList out;
    for (ROWCOL r = 1; r <= grid->GetRowCount(); r++)
        out << grid->GetValueRowCol(r, 1) + "=" + grid->GetValueRowCol(r, 2);
    return out;
}

// Replaces the section's array, releasing the old one first so that it isn't leaked; the list then
// owns the new one. For an empty list calloc is asked for 0 entries and may return null, which
// does no harm because the count is 0 and nothing is copied.
void set_section(section_list<proto_rec>& list, std::initializer_list<proto_rec> entries)
{
    section_list_release(list);
    list.entries = static_cast<proto_rec*>(std::calloc(entries.size(), sizeof(proto_rec)));
    list.count = static_cast<int32_t>(entries.size());
    std::copy(entries.begin(), entries.end(), list.entries);
}

// The panel of the protocols node, shown.
CProtocolsPanel* show_panel(ViewFixture& f)
{
    // Each click on the node makes a new panel, so a grid pointer from an earlier visit must not
    // be used after this; take it again from the panel returned.
    f.click(NODE_PROTOCOLS);
    return f.panel_as<CProtocolsPanel>();
}

}  // namespace

// The first two tests drive a bare CProtocolsGrid; the others go through a ViewFixture. There,
// cell edits stay in the grid until the panel is left or saved, and that commit checks the rows
// and copies them into the document's section. The tests compare grid and section to see which
// side of the commit they are on.
class TestProtocols : public QObject {
    Q_OBJECT

private slots:
    // The grid cuts a name to nine characters but applies no limit of 255 to the number, and it
    // turns an empty number into 0. Empty and zero values are refused later, by the panel's
    // commit.
    void rowsHoldRecords_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("stored_name");
        QTest::addColumn<int>("stored_number");
        QTest::newRow("plain") << "GRE" << "47" << "GRE" << 47;
        QTest::newRow("twelve characters keep nine") << "ABCDEFGHIJKL" << "2" << "ABCDEFGHI" << 2;
        QTest::newRow("above 255") << "X" << "300" << "X" << 300;
        QTest::newRow("largest") << "X" << "65535" << "X" << 65535;
        QTest::newRow("empty number") << "" << "" << "" << 0;
    }
    void rowsHoldRecords()
    {
        QFETCH(QString, name);
        QFETCH(QString, number);
        QFETCH(QString, stored_name);
        QFETCH(int, stored_number);
        CProtocolsGrid grid;
        grid.Initialize();
        const proto_rec first = protocol("IGMP", 2);
        grid.AddProtocolRow(&first, false, -1);
        QCOMPARE(grid.GetValueRowCol(1, 1), QString("IGMP"));
        QCOMPARE(grid.GetValueRowCol(1, 2), QString("2"));
        QCOMPARE(grid.GetStyleRowCol(1, 2).GetHorizontalAlignment(), Qt::Alignment(Qt::AlignRight));
        grid.SetValueRange(1, 1, name);
        grid.SetValueRange(1, 2, number);
        proto_rec rec;
        // Fills the record with a byte that isn't zero, so that any part of the name GetRowRecord
        // fails to write is caught by the loop below.
        std::memset(&rec, 0xAA, sizeof rec);
        grid.GetRowRecord(&rec, 1);
        QCOMPARE(QString::fromLatin1(rec.name), stored_name);
        QCOMPARE(int(rec.number), stored_number);
        // Nothing of the old bytes stays behind the name.
        for (size_t i = std::strlen(rec.name); i < sizeof rec.name; i++)
            QCOMPARE(rec.name[i], '\0');
    }

    void addProtocolRow()
    {
        CProtocolsGrid grid;
        grid.Initialize();
        QCOMPARE(grid.GetRecordSize(), sizeof(proto_rec));
        for (auto [name, number] : {std::pair{"IGMP", 2}, {"ESP", 50}, {"AH", 51}}) {
            const proto_rec rec = protocol(name, static_cast<uint16_t>(number));
            // The last argument is the number of rows that come before the new one. Passing the
            // row count therefore appends, as -1 does.
            grid.AddProtocolRow(&rec, false, static_cast<int>(grid.GetRowCount()));
        }
        grid.SelectRows(1, 3);
        const proto_rec gre = protocol("GRE", 47);
        // One row stays in front, so GRE becomes row 2 and ESP moves from 2 to 3. With select
        // true, the selection of rows 1 to 3 must give way to row 2 alone, and the current cell
        // moves to its name.
        grid.AddProtocolRow(&gre, true, 1);
        QCOMPARE(grid.GetValueRowCol(2, 1), QString("GRE"));
        QCOMPARE(grid.GetValueRowCol(3, 1), QString("ESP"));
        std::vector<ROWCOL> rows;
        grid.GetSelectedRows(rows);
        QCOMPARE(rows, std::vector<ROWCOL>({2}));
        QVERIFY(grid.IsCellSelected(2, 1) && grid.IsCellSelected(2, 2));
        ROWCOL row = 0, col = 0;
        QVERIFY(grid.GetCurrentCell(&row, &col));
        QCOMPARE(row, ROWCOL{2});
        QCOMPARE(col, ROWCOL{1});
        // Without select the selection is cleared and the current cell stays.
        grid.AddProtocolRow(&gre, false, -1);
        // The call returns how many rows are selected. The row count is 5: three at the start,
        // then GRE twice.
        QCOMPARE(grid.GetSelectedRows(rows, false), ROWCOL{0});
        QCOMPARE(grid.GetRowCount(), ROWCOL{5});
    }

    void panelEditsTheSectionThroughTheDocument()
    {
        ViewFixture f;
        section_list<proto_rec>& list = f.doc()->m_Config.protocols;
        set_section(list, {protocol("GRE", 47), protocol("IGMP", 2)});
        f.clear_modified();
        CProtocolsPanel* panel = show_panel(f);
        QVERIFY(panel);
        CConfigGrid* grid = panel->GetGrid();
        QCOMPARE(grid->objectName(), QString("id1024"));
        QCOMPARE(grid->GetValueRowCol(0, 1), QString("Name"));
        QCOMPARE(grid->GetValueRowCol(0, 2), QString("Number"));
        QCOMPARE(grid_texts(grid), QStringList({"GRE=47", "IGMP=2"}));

        // A commit that changes nothing marks nothing.
        f.click(NODE_CONTACT_INFO);
        QVERIFY(!f.doc()->IsModified());

        // Edits reach the section at the next commit: names cut to nine
        // characters, numbers above 255 kept.
        // The panel is made anew for each visit.
        grid = show_panel(f)->GetGrid();
        // These edits change the grid alone, so the document is still unmarked on the check that
        // follows. Leaving the panel stores them, and the twelve characters become nine on the
        // way.
        grid->SetValueRange(1, 1, "ABCDEFGHIJKL");
        grid->SetValueRange(2, 2, "300");
        QVERIFY(!f.doc()->IsModified());
        f.click(NODE_CONTACT_INFO);
        QCOMPARE(section_texts(list), QStringList({"ABCDEFGHI=47", "IGMP=300"}));
        QVERIFY(list.flags & SECTION_MODIFIED);
        QVERIFY(f.doc()->IsModified());
        QVERIFY(f.sink.Texts().isEmpty());
    }

    // Row and column count from 1, as in the grid. A name of blanks is treated as empty. For the
    // number, 0 gets the message for a missing field, while 65536, one more than 16 bits can hold,
    // and "4x" get the one for a bad number.
    void panelCommitChecksEveryRowBeforeWritingAny_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty name") << 2 << 1 << "" << "Required field.";
        QTest::newRow("blank name") << 1 << 1 << "   " << "Required field.";
        QTest::newRow("number too large") << 2 << 2 << "65536" << "Invalid port number.";
        QTest::newRow("number zero") << 1 << 2 << "0" << "Required field.";
        QTest::newRow("number not digits") << 2 << 2 << "4x" << "Invalid port number.";
    }
    void panelCommitChecksEveryRowBeforeWritingAny()
    {
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(QString, text);
        QFETCH(QString, message);
        ViewFixture f;
        section_list<proto_rec>& list = f.doc()->m_Config.protocols;
        set_section(list, {protocol("GRE", 47), protocol("IGMP", 2)});
        f.clear_modified();
        CProtocolsPanel* panel = show_panel(f);
        CConfigGrid* grid = panel->GetGrid();
        // If rows were stored as they were checked, this edit would reach the section before a
        // failure in row 2 was found. In the "blank name" case the next line overwrites it.
        grid->SetValueRange(1, 1, "PIM");   // an edit before the failing row
        grid->SetValueRange(static_cast<ROWCOL>(row), static_cast<ROWCOL>(col), text);
        f.click(NODE_CONTACT_INFO);
        QCOMPARE(f.sink.Texts(), QStringList({message}));
        // The panel stays, pointing at the cell; the section is untouched.
        QCOMPARE(f.panel(), static_cast<CSectionPanel*>(panel));
        ROWCOL current_row = 0, current_col = 0;
        QVERIFY(grid->GetCurrentCell(&current_row, &current_col));
        QCOMPARE(int(current_row), row);
        QCOMPARE(int(current_col), col);
        QCOMPARE(section_texts(list), QStringList({"GRE=47", "IGMP=2"}));
        QVERIFY(!f.doc()->IsModified());
    }

    void panelVisitWithoutEditsMarksNothing()
    {
        ViewFixture f;
        section_list<proto_rec>& list = f.doc()->m_Config.protocols;
        proto_rec ah = protocol("AH", 51);
        // Six bytes are copied: the name, three zeros and an x. Reading the row back from the grid
        // gives zeros behind the name, so comparing raw bytes would find a difference that no user
        // made and mark the section.
        std::memcpy(ah.name, "AH\0\0\0x", 6);   // bytes past the text that no cell shows
        set_section(list, {ah});
        f.clear_modified();
        show_panel(f);
        f.click(NODE_CONTACT_INFO);
        QVERIFY(!(list.flags & SECTION_MODIFIED));
        QVERIFY(!f.doc()->IsModified());
        QCOMPARE(section_texts(list), QStringList({"AH=51"}));
    }

    void panelCommitsTheCellBeingTyped()
    {
        ViewFixture f;
        section_list<proto_rec>& list = f.doc()->m_Config.protocols;
        set_section(list, {protocol("GRE", 47)});
        CConfigGrid* grid = show_panel(f)->GetGrid();
        grid->SetCurrentCell(1, 1);
        // Opens the cell's editor and leaves the text in it without pressing Enter. The grid
        // doesn't hold "PIM" yet, so the commit has to close the editor first or the typing would
        // be lost.
        grid->edit(grid->currentIndex());
        auto* editor = grid->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->setText("PIM");
        f.click(NODE_CONTACT_INFO);
        QCOMPARE(section_texts(list), QStringList({"PIM=47"}));
    }

    void panelInsertDeleteAndDefault()
    {
        ViewFixture f;
        section_list<proto_rec>& list = f.doc()->m_Config.protocols;
        set_section(list, {});
        f.clear_modified();
        CProtocolsPanel* panel = show_panel(f);
        CConfigGrid* grid = panel->GetGrid();
        QVERIFY(!f.enabled(ID_EDIT_DELETE));
        QVERIFY(f.enabled(ID_SECTION_DEFAULT));

        // Insert appends an empty selected row and marks the section.
        QVERIFY(f.run(ID_EDIT_INSERT));
        // Insert marks the document at once, unlike a cell edit, which waits for the commit.
        QVERIFY(f.doc()->IsModified());
        QCOMPARE(grid_texts(grid), QStringList({"=0"}));
        std::vector<ROWCOL> rows;
        QCOMPARE(grid->GetSelectedRows(rows, false), ROWCOL{1});
        // Up to the hundredth protocol, then no more.
        for (int i = 1; i < 100; i++)
            QVERIFY(f.run(ID_EDIT_INSERT));
        QCOMPARE(grid->GetRowCount(), ROWCOL{100});
        QVERIFY(!f.enabled(ID_EDIT_INSERT));
        QVERIFY(!f.run(ID_EDIT_INSERT));

        // Delete removes the selected rows, marks the section and lets
        // Insert in again.
        f.clear_modified();
        // The last inserted row is still selected and would be deleted too. With it cleared, rows
        // 3 to 5 go and 97 remain.
        grid->ClearSelection();
        grid->SelectRows(3, 5);
        QVERIFY(f.enabled(ID_EDIT_DELETE));
        QVERIFY(f.run(ID_EDIT_DELETE));
        QCOMPARE(grid->GetRowCount(), ROWCOL{97});
        QVERIFY(f.doc()->IsModified());
        QVERIFY(f.enabled(ID_EDIT_INSERT));

        // Default asks first; Yes gives the three built-in protocols.
        f.sink.Answer(IDNO);
        QVERIFY(f.run(ID_SECTION_DEFAULT));
        QCOMPARE(grid->GetRowCount(), ROWCOL{97});
        f.sink.Clear();
        f.sink.Answer(IDYES);
        QVERIFY(f.run(ID_SECTION_DEFAULT));
        QCOMPARE(f.sink.Texts(), QStringList({"Are you sure you want to default this section?"}));
        QCOMPARE(grid_texts(grid), QStringList({"IGMP=2", "ESP=50", "AH=51"}));
        // The section already holds the defaults although the panel hasn't been left, so Default
        // doesn't wait for a commit.
        QCOMPARE(section_texts(list), QStringList({"IGMP=2", "ESP=50", "AH=51"}));
        QVERIFY(list.flags & SECTION_MODIFIED);
    }

    void panelCopyAndPasteThroughTheGrid()
    {
        ViewFixture f;
        section_list<proto_rec>& list = f.doc()->m_Config.protocols;
        set_section(list, {protocol("GRE", 47), protocol("IGMP", 2)});
        f.clear_modified();
        CConfigGrid* grid = show_panel(f)->GetGrid();
        // Paste has nothing to work with until the Copy below has stored a row.
        QVERIFY(!f.enabled(ID_EDIT_PASTE));
        grid->SelectRows(1, 1);
        QVERIFY(f.enabled(ID_EDIT_COPY));
        QVERIFY(f.run(ID_EDIT_COPY));
        QCOMPARE(grid->GetCopyCount(), 1);
        grid->ClearSelection();
        grid->SelectRows(2, 2);
        // Paste replaces the selected IGMP row and adds none, so the section ends with GRE twice.
        QVERIFY(f.run(ID_EDIT_PASTE));
        f.click(NODE_CONTACT_INFO);
        // Paste writes the copied record over the selected row.
        QCOMPARE(section_texts(list), QStringList({"GRE=47", "GRE=47"}));

        // Cut removes the copied rows; the section changes at the commit.
        f.clear_modified();
        grid = show_panel(f)->GetGrid();
        grid->SelectRows(1, 1);
        QVERIFY(f.enabled(ID_EDIT_CUT));
        QVERIFY(f.run(ID_EDIT_CUT));
        QCOMPARE(grid->GetRowCount(), ROWCOL{1});
        // The grid is down to one row while the section still has two; they agree again once the
        // panel is left.
        QCOMPARE(section_texts(list).size(), 2);
        f.click(NODE_CONTACT_INFO);
        QCOMPARE(section_texts(list), QStringList({"GRE=47"}));
        QVERIFY(f.doc()->IsModified());
    }

    void panelFailedReloadOrSaveKeepsTheSection_data()
    {
        QTest::addColumn<QString>("op");
        QTest::newRow("reload, header read fails") << "reload";
        QTest::newRow("save, write frame refused") << "save begin";
        QTest::newRow("save, section refused") << "save section";
    }
    // Each row of data arms one failure in the store. The two commands differ in what must
    // survive: a failed Reload keeps both the section and the text typed in the grid, while a
    // failed Save has already committed that text.
    void panelFailedReloadOrSaveKeepsTheSection()
    {
        QFETCH(QString, op);
        ViewFixture f;
        FakeStore store(true);
        // A header with a count of 0, so that the store holds a protocols section.
        store.put("proto", list_header(0, 0));
        if (op == "reload")
            store.fail("read", EIO, "proto");
        else if (op == "save begin")
            store.set_reply(CMD_WRITE_BEGIN, FakeStore::failure(EIO));
        else
            store.set_reply(CMD_PROTO, FakeStore::failure(EIO));
        f.lend_connection(store.store());
        f.doc()->m_bExpertMode = 1;
        section_list<proto_rec>& list = f.doc()->m_Config.protocols;
        set_section(list, {protocol("GRE", 47)});
        f.clear_modified();
        CConfigGrid* grid = show_panel(f)->GetGrid();
        // 48 in the grid against 47 in the section tells typed text from stored text in the checks
        // below.
        grid->SetValueRange(1, 2, "48");
        if (op == "reload") {
            QVERIFY(f.run(ID_SECTION_RELOAD));
            QCOMPARE(f.sink.Texts().size(), 1);
            QVERIFY(f.sink.Texts()[0].startsWith("Error reloading section."));
            QCOMPARE(section_texts(list), QStringList({"GRE=47"}));
            // What the user typed is still there.
            QCOMPARE(grid->GetValueRowCol(1, 2), QString("48"));
            return;
        }
        QVERIFY(f.run(ID_SECTION_SAVE));
        QCOMPARE(f.sink.Texts().size(), 1);
        QVERIFY(f.sink.Texts()[0].startsWith("Error saving section."));
        // The commit happened; the section stays marked as not sent.
        QCOMPARE(section_texts(list), QStringList({"GRE=48"}));
        QVERIFY(list.flags & SECTION_MODIFIED);
    }

    void panelReloadAndSaveWithTheFakeAppliance()
    {
        ViewFixture f;
        QVERIFY(f.connect_appliance());
        const proto_rec pim = protocol("PIM", 103);
        // The section is kept in two parts: "proto" is a header with the number of records, here
        // 1, and "protoadd" is the bytes of the records themselves.
        f.appliance->put("proto", list_header(0, 1));
        f.appliance->put("protoadd", std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&pim),
                                                          reinterpret_cast<const uint8_t*>(&pim) + sizeof pim));
        section_list<proto_rec>& list = f.doc()->m_Config.protocols;
        set_section(list, {protocol("GRE", 47)});
        f.doc()->m_bExpertMode = 1;
        // Reload refills this same grid, so the pointer is still good for the edits after it.
        CConfigGrid* grid = show_panel(f)->GetGrid();
        QVERIFY(f.run(ID_SECTION_RELOAD));
        QCOMPARE(f.sink.Texts(), QStringList({"Section reloaded successfully."}));
        QCOMPARE(grid_texts(grid), QStringList({"PIM=103"}));
        QVERIFY(!(list.flags & SECTION_MODIFIED));

        // Save commits the rows, sends them in a write frame and reads back
        // as sent.
        f.sink.Clear();
        grid->SetValueRange(1, 2, "104");
        QVERIFY(f.run(ID_EDIT_INSERT));
        grid->SetValueRange(2, 1, "VRRP");
        grid->SetValueRange(2, 2, "112");
        QVERIFY(f.run(ID_SECTION_SAVE));
        QCOMPARE(f.sink.Texts(), QStringList({"Section saved successfully."}));
        QVERIFY(!(list.flags & SECTION_MODIFIED));
        std::vector<uint16_t> commands;
        // The log also holds what Reload asked for, so only the three commands of a write are
        // picked out, in the order they came.
        for (const FakeAppliance::Request& request : f.appliance->requests())
            if (request.command == CMD_WRITE_BEGIN || request.command == CMD_PROTO || request.command == CMD_WRITE_END)
                commands.push_back(request.command);
        QCOMPARE(commands, std::vector<uint16_t>({CMD_WRITE_BEGIN, CMD_PROTO, CMD_WRITE_END}));
        // Empties the section first, so that the two protocols found after Reload must have come
        // back from the appliance.
        set_section(list, {});
        QVERIFY(f.run(ID_SECTION_RELOAD));
        QCOMPARE(section_texts(list), QStringList({"PIM=104", "VRRP=112"}));

        // A refused check sends nothing.
        f.sink.Clear();
        grid->SetValueRange(1, 1, "");
        // Counts the requests before Save. The command runs, but the empty name stops it at the
        // commit, so the count must not grow.
        const size_t sent = f.appliance->requests().size();
        QVERIFY(f.run(ID_SECTION_SAVE));
        QCOMPARE(f.sink.Texts(), QStringList({"Required field."}));
        QCOMPARE(f.appliance->requests().size(), sent);
    }

    void panelFitsWholeRows()
    {
        ViewFixture f;
        CProtocolsPanel* panel = show_panel(f);
        CConfigGrid* grid = panel->GetGrid();
        f.frame()->resize(800, 600);
        // Gives the resize time to reach the panel before the grid is measured.
        QTest::qWait(20);
        const int h0 = grid->GetRowHeight(0);
        const int h1 = grid->GetRowHeight(1);
        // What is left of the grid's height after both frame edges, one more pixel and the heading
        // row. It must divide evenly by the row height, so that no row is cut off at the bottom:
        // with rows 20 high, 400 would pass and 410 would not.
        const int inner = grid->height() - 2 * grid->frameWidth() - 1 - h0;
        QCOMPARE(inner % h1, 0);
        // bottom() is the last pixel row the grid covers, so at least four rows of pixels stay
        // free below it.
        QVERIFY(grid->geometry().bottom() <= panel->height() - 5);
    }

    void screenshot()
    {
        ViewFixture f;
        set_section(f.doc()->m_Config.protocols, {protocol("IGMP", 2), protocol("ESP", 50), protocol("AH", 51)});
        f.frame()->resize(800, 520);
        show_panel(f);
        // Lets the rows be painted before the window is grabbed; the test checks only that the
        // picture is saved.
        QTest::qWait(50);
        QVERIFY(f.frame()->grab().save(ArtifactPath("main_window_protocols.png")));
    }
};

// Supplies main() for the test program. The class is declared in a .cpp file, so its moc output
// has to be included after it.
QTEST_MAIN(TestProtocols)
#include "test_protocols.moc"
