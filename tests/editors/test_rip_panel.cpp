// test_rip_panel.cpp -- the RIP panel in the running console: what each row
// shows of its interface entry and stores back, the two switches, Default,
// Reload and Save.
#include <QCheckBox>
#include <QLabel>
#include <QtTest>

#include <cstring>

#include "config/bytes.h"
#include "config/routing.h"
#include "editors/rip_panel.h"
#include "tests/editors/record_panel_link.h"

namespace {

// Drives the RIP panel inside a running console: a test fills the configuration's RIP record,
// clicks the panel's node, edits cells or switches, and clicks another node, which commits the
// controls to the record. Results are read from the record, the grid, the message sink or the fake
// appliance. Tests that look at the document's modified mark clear it after filling the record and
// before showing the panel, so that a mark found later comes from the panel's own work.
constexpr int NODE_RIP = 17;
constexpr int NODE_CONTACT_INFO = 1;

rip_iface_rec entry(const char* name, uint32_t options, const char* password = "")
{
    rip_iface_rec rec;
    std::memset(&rec, 0, sizeof rec);
    set_text(rec.name, name);
    rec.options = options;
    set_text(rec.password, password);
    return rec;
}

// Replaces the whole record, flags included, so a SECTION_MODIFIED left from earlier is gone. The
// entries are copied without a bound check: a caller must pass no more than RIP_MAX_INTERFACES.
void set_section(rip_rec& rip, std::initializer_list<rip_iface_rec> entries, uint32_t options)
{
    std::memset(&rip, 0, sizeof rip);
    int i = 0;
    for (const rip_iface_rec& e : entries)
        rip.interfaces[i++] = e;
    rip.count = i;
    rip.options = options;
}

// Each row's cells joined by "|".
QStringList rows_of(CConfigGrid* grid)
{
    QStringList out;
    for (ROWCOL r = 1; r <= grid->GetRowCount(); r++) {
        QStringList cells;
        for (ROWCOL c = 1; c <= grid->GetColCount(); c++)
            cells << grid->GetValueRowCol(r, c);
        out << cells.join('|');
    }
    return out;
}

CRipPanel* show_panel(ViewFixture& f)
{
    f.click(NODE_RIP);
    return f.panel_as<CRipPanel>();
}

QCheckBox* box(ViewFixture& f, int id)
{
    return f.control<QCheckBox>(id);
}

constexpr uint32_t BOTH_IN = RIP_IFACE_ACCEPT_V1 | RIP_IFACE_ACCEPT_V2;

}  // namespace

class TestRipPanel : public QObject {
    Q_OBJECT

private slots:
    void panelShowsTheSection()
    {
        ViewFixture f;
        rip_rec& rip = f.doc()->m_Config.rip;
        set_section(rip,
                    {entry("eth0", RIP_IFACE_ENABLED | BOTH_IN | RIP_IFACE_SEND_V1 | RIP_IFACE_AUTH_CLEAR, "secret"),
                     entry("eth1", RIP_IFACE_ACCEPT_V2 | RIP_IFACE_SEND_V2 | RIP_IFACE_AUTH_MD5),
                     entry("ppp0", RIP_IFACE_AUTH_CLEAR | RIP_IFACE_AUTH_MD5)},
                    RIP_OPT_ADVERTISE_DEFAULT);
        f.clear_modified();
        CRipPanel* panel = show_panel(f);
        QVERIFY(panel);
        QCOMPARE(f.control<QLabel>(IDC_PANEL_TITLE)->text(), QString("Routing Information Protocol (RIP)"));
        QCOMPARE(box(f, IDC_RIP_ENABLE)->text(), QString("&Enable RIP"));
        QCOMPARE(box(f, IDC_RIP_ADVERTISE_DEFAULT)->text(), QString("&Advertise default route"));
        QVERIFY(!box(f, IDC_RIP_ENABLE)->isChecked());
        QVERIFY(box(f, IDC_RIP_ADVERTISE_DEFAULT)->isChecked());
        CConfigGrid* grid = panel->GetGrid();
        QCOMPARE(grid->objectName(), QString("id1024"));
        QStringList headers;
        for (ROWCOL c = 1; c <= grid->GetColCount(); c++)
            headers << grid->GetValueRowCol(0, c);
        // The Password header stands over the authentication choices; the column with the password
        // text has an empty header.
        QCOMPARE(headers, QStringList({"Interface", "Enable", "Input", "Output", "Password", ""}));
        // With both authentication bits set Clear wins, as ppp0 shows. The grid's own value gives
        // the password in plain text, unlike the model's display data below.
        QCOMPARE(rows_of(grid), QStringList({"eth0|1|Both|V1|Clear|secret", "eth1|0|V2|V2|MD5|",
                                             "ppp0|0|None|None|Clear|"}));
        // The name cannot be edited; the password shows only as stars.
        QVERIFY(grid->GetStyleRowCol(1, 1).GetReadOnly());
        // The model counts from 0, so index (0, 0) is the grid's row 1, column 1, and (0, 5) is
        // the password in column 6.
        QVERIFY(!(grid->model()->flags(grid->model()->index(0, 0)) & Qt::ItemIsEditable));
        QCOMPARE(grid->model()->data(grid->model()->index(0, 5)).toString(), QString("******"));
        QCOMPARE(SplitChoiceList(grid->GetStyleRowCol(1, 3).GetChoiceList()),
                 QStringList({"None", "Both", "V1", "V2"}));
        QCOMPARE(SplitChoiceList(grid->GetStyleRowCol(1, 5).GetChoiceList()), QStringList({"None", "Clear", "MD5"}));

        // A visit that edits nothing marks nothing; both kinds of
        // authentication are stored back as what the row showed.
        f.click(NODE_CONTACT_INFO);
        QVERIFY(!f.doc()->IsModified());
        // ppp0 went in with both authentication bits and comes out with Clear alone, though the
        // document stays unmodified: a commit can normalise a record without setting the mark.
        QCOMPARE(rip.interfaces[2].options, RIP_IFACE_AUTH_CLEAR);
        QVERIFY(f.sink.Texts().isEmpty());

        // No row is added, removed or copied by the user.
        show_panel(f);
        for (int id : {ID_EDIT_INSERT, ID_EDIT_DELETE, ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_PASTE, ID_EDIT_PASTE_INSERT,
                       ID_EDIT_EDIT})
            QVERIFY2(!f.enabled(id), qPrintable(QString::number(id)));
        QVERIFY(f.enabled(ID_SECTION_DEFAULT));
        QVERIFY(!f.enabled(ID_SECTION_RELOAD));
    }

    void rowsStoreBack_data()
    {
        QTest::addColumn<QString>("enable");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("auth");
        QTest::addColumn<QString>("password");
        QTest::addColumn<uint>("options");
        QTest::addColumn<QString>("stored_password");
        // Plain numbers pin the stored bit layout, which a comparison with the named constants
        // would not notice changing. The six bits here add up to 0x3F.
        QTest::newRow("both ways, clear") << "1" << "Both" << "Both" << "Clear" << "pw"
                                          << uint(0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20) << "pw";
        QTest::newRow("v1 in, v2 out, md5") << "0" << "V1" << "V2" << "MD5" << "" << uint(0x2 | 0x10 | 0x40) << "";
        QTest::newRow("none") << "0" << "None" << "None" << "None" << "" << uint(0) << "";
        // Texts are matched exactly, case included: "yes" is not "1" and "v1" is not "V1". A text
        // that matches nothing sets no bit, so the whole word is 0.
        QTest::newRow("texts matching no choice") << "yes" << "v1" << "" << "md5" << "" << uint(0) << "";
        QTest::newRow("19 characters kept") << "1" << "V2" << "None" << "MD5" << "abcdefghijklmnopqrs"
                                            << uint(0x1 | 0x4 | 0x40) << "abcdefghijklmnopqrs";
        QTest::newRow("longer cut to 19") << "1" << "V2" << "None" << "MD5" << "abcdefghijklmnopqrstuvwxyz"
                                          << uint(0x1 | 0x4 | 0x40) << "abcdefghijklmnopqrs";
    }
    void rowsStoreBack()
    {
        QFETCH(QString, enable);
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(QString, auth);
        QFETCH(QString, password);
        QFETCH(uint, options);
        QFETCH(QString, stored_password);
        ViewFixture f;
        rip_rec& rip = f.doc()->m_Config.rip;
        // The text "old" fills bytes 0 to 2 and ends at byte 3, which puts the junk at bytes 4 to
        // 7. It would survive a commit that wrote just a short new text and its terminator.
        rip_iface_rec first = entry("eth0", RIP_IFACE_ENABLED, "old");
        std::memcpy(first.password + 4, "junk", 4);   // bytes past the text that no cell shows
        set_section(rip, {first, entry("eth1", BOTH_IN)}, RIP_OPT_ENABLED);
        f.clear_modified();
        CConfigGrid* grid = show_panel(f)->GetGrid();
        const QStringList cells = {enable, input, output, auth, password};
        // Column 1 is the read-only name, so cell 0 goes to column 2 (Enable) and cell 4 to column
        // 6 (password).
        for (int c = 0; c < cells.size(); c++)
            grid->SetValueRange(1, static_cast<ROWCOL>(c + 2), cells[c]);
        f.click(NODE_CONTACT_INFO);
        QVERIFY(f.sink.Texts().isEmpty());
        QCOMPARE(rip.count, 2);
        QCOMPARE(QString(rip.interfaces[0].name), QString("eth0"));
        QCOMPARE(rip.interfaces[0].options, uint32_t(options));
        QCOMPARE(QString::fromLatin1(rip.interfaces[0].password), stored_password);
        // From the terminator to the end of the array each byte must be zero, so nothing of the
        // old password or the junk stays in the record.
        for (size_t i = std::strlen(rip.interfaces[0].password); i < sizeof rip.interfaces[0].password; i++)
            QCOMPARE(rip.interfaces[0].password[i], '\0');
        QCOMPARE(rip.interfaces[1].options, BOTH_IN);
        QVERIFY(rip.flags & SECTION_MODIFIED);
        QVERIFY(f.doc()->IsModified());
    }

    void switchesKeepTheOtherBits()
    {
        ViewFixture f;
        rip_rec& rip = f.doc()->m_Config.rip;
        // 0x80 is a bit that neither switch shows; it has to pass through both commits below.
        set_section(rip, {entry("eth0", 0)}, RIP_OPT_ENABLED | RIP_OPT_ADVERTISE_DEFAULT | 0x80);
        f.clear_modified();
        show_panel(f);
        QVERIFY(box(f, IDC_RIP_ENABLE)->isChecked());
        box(f, IDC_RIP_ENABLE)->setChecked(false);
        f.click(NODE_CONTACT_INFO);
        QCOMPARE(rip.options, RIP_OPT_ADVERTISE_DEFAULT | 0x80);
        QVERIFY(f.doc()->IsModified());

        show_panel(f);
        box(f, IDC_RIP_ENABLE)->setChecked(true);
        box(f, IDC_RIP_ADVERTISE_DEFAULT)->setChecked(false);
        f.click(NODE_CONTACT_INFO);
        QCOMPARE(rip.options, RIP_OPT_ENABLED | 0x80);
    }

    void damagedCountShowsNoMoreThanTheArray_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("rows");
        // A count of 1000 would run past the array, so it is held to RIP_MAX_INTERFACES; -3 is
        // taken as no rows.
        QTest::newRow("above 20") << 1000 << RIP_MAX_INTERFACES;
        QTest::newRow("negative") << -3 << 0;
    }
    void damagedCountShowsNoMoreThanTheArray()
    {
        QFETCH(int, count);
        QFETCH(int, rows);
        ViewFixture f;
        rip_rec& rip = f.doc()->m_Config.rip;
        set_section(rip, {}, 0);
        for (int i = 0; i < RIP_MAX_INTERFACES; i++)
            rip.interfaces[i] = entry(qPrintable(QString("if%1").arg(i)), RIP_IFACE_ENABLED);
        rip.count = count;
        CConfigGrid* grid = show_panel(f)->GetGrid();
        QCOMPARE(int(grid->GetRowCount()), rows);
        // Nothing was edited, yet leaving the panel writes the limited count back and so repairs
        // the record.
        f.click(NODE_CONTACT_INFO);
        // The commit stores the rows it showed.
        QCOMPARE(rip.count, rows);
    }

    void defaultRebuildsFromTheInterfaces()
    {
        ViewFixture f;
        config_image& config = f.doc()->m_Config;
        netinfo_rec& netinfo = config.netinfo;
        // These interfaces are written while the network information panel is open. Leaving a
        // panel commits its controls, so that panel is refreshed further down, before the click on
        // the RIP node could store its older contents over them.
        netinfo.interface_count = 2;
        set_text(netinfo.interfaces[0].name, "outside");
        netinfo.interfaces[0].type = IFACE_TYPE_EXTERNAL;
        set_text(netinfo.interfaces[1].name, "inside");
        netinfo.interfaces[1].type = IFACE_TYPE_PROTECTED;
        set_section(config.rip, {entry("old", RIP_IFACE_ENABLED, "pw")}, RIP_OPT_ENABLED);
        // The network information panel the console opens on shows them too.
        f.panel()->UpdateData(false);
        f.clear_modified();
        CConfigGrid* grid = show_panel(f)->GetGrid();

        // The answer is queued before the command asks its question. A refused question still
        // counts as a handled command, so run returns true while the rows and the mark stay as
        // they were.
        f.sink.Answer(IDNO);
        QVERIFY(f.run(ID_SECTION_DEFAULT));
        QCOMPARE(rows_of(grid), QStringList({"old|1|None|None|None|pw"}));
        QVERIFY(!f.doc()->IsModified());

        f.sink.Clear();
        f.sink.Answer(IDYES);
        QVERIFY(f.run(ID_SECTION_DEFAULT));
        QCOMPARE(f.sink.Texts(), QStringList({"Are you sure you want to default this section?"}));
        QCOMPARE(config.rip.count, 2);
        // The rebuilt rows follow the interface types: the external one has its options off, the
        // protected one is enabled with both versions in and out. The old entry and its password
        // are gone.
        QCOMPARE(rows_of(grid), QStringList({"outside|0|None|None|None|", "inside|1|Both|Both|None|"}));
        QVERIFY(!box(f, IDC_RIP_ENABLE)->isChecked());
        QVERIFY(config.rip.flags & SECTION_MODIFIED);
        QVERIFY(f.doc()->IsModified());
    }

    void failedReloadOrSaveKeepsTheSection_data()
    {
        AddFailingStepRows();
    }
    void failedReloadOrSaveKeepsTheSection()
    {
        QFETCH(QString, op);
        ViewFixture f;
        FakeStore store(true);
        LendFailingStore(f, store, op, "rip", CMD_RIP);
        rip_rec& rip = f.doc()->m_Config.rip;
        set_section(rip, {entry("eth0", RIP_IFACE_ENABLED, "pw")}, RIP_OPT_ENABLED);
        f.clear_modified();
        CConfigGrid* grid = show_panel(f)->GetGrid();
        // Left uncommitted in the grid, so the record tells whether the step committed it before
        // failing.
        grid->SetValueRange(1, 2, "0");
        QVERIFY(RunFailingStep(f, op));
        // A failed read leaves both sides alone: the record keeps its entry and enable bit, and
        // the grid keeps the uncommitted 0.
        if (op == RELOAD_READ_FAILS) {
            QCOMPARE(rip.count, 1);
            QCOMPARE(QString(rip.interfaces[0].password), QString("pw"));
            QCOMPARE(rip.interfaces[0].options, RIP_IFACE_ENABLED);
            QCOMPARE(grid->GetValueRowCol(1, 2), QString("0"));
            return;
        }
        // In the other steps the commit comes before the failure, so the edit is in the record
        // (enable bit cleared, options 0) and the section is marked as still to be sent.
        QCOMPARE(rip.interfaces[0].options, 0u);
        QVERIFY(rip.flags & SECTION_MODIFIED);
    }

    void reloadAndSaveWithTheFakeAppliance()
    {
        ViewFixture f;
        QVERIFY(f.connect_appliance());
        rip_rec remote;
        set_section(remote, {entry("eth9", RIP_IFACE_ENABLED | RIP_IFACE_SEND_V2, "remote")}, RIP_OPT_ENABLED);
        f.appliance->put("rip", RecordData(remote));
        rip_rec& rip = f.doc()->m_Config.rip;
        set_section(rip, {entry("eth0", 0)}, 0);
        f.doc()->m_bExpertMode = 1;
        CRipPanel* panel = show_panel(f);
        CConfigGrid* grid = panel->GetGrid();
        QVERIFY(f.run(ID_SECTION_RELOAD));
        QCOMPARE(f.sink.Texts(), QStringList({"Section reloaded successfully."}));
        QCOMPARE(rows_of(grid), QStringList({"eth9|1|None|V2|None|remote"}));
        QVERIFY(box(f, IDC_RIP_ENABLE)->isChecked());
        QVERIFY(!(rip.flags & SECTION_MODIFIED));

        // Save commits the rows and switches and sends them in a write frame.
        f.sink.Clear();
        grid->SetValueRange(1, 3, "Both");
        box(f, IDC_RIP_ADVERTISE_DEFAULT)->setChecked(true);
        QVERIFY(f.run(ID_SECTION_SAVE));
        QCOMPARE(f.sink.Texts(), QStringList({"Section saved successfully."}));
        QVERIFY(!(rip.flags & SECTION_MODIFIED));
        QCOMPARE(WriteFrameCommands(*f.appliance, CMD_RIP),
                 std::vector<uint16_t>({CMD_WRITE_BEGIN, CMD_RIP, CMD_WRITE_END}));
        rip_rec stored;
        QVERIFY(StoredRecord(*f.appliance, "rip", &stored));
        QCOMPARE(stored.count, 1);
        // Enable and V2 output come from the reloaded record, the two input bits from the edit:
        // Save merged the edit into what Reload brought.
        QCOMPARE(stored.interfaces[0].options, RIP_IFACE_ENABLED | BOTH_IN | RIP_IFACE_SEND_V2);
        QCOMPARE(stored.options, RIP_OPT_ENABLED | RIP_OPT_ADVERTISE_DEFAULT);
    }

    void fitsWholeRows()
    {
        ViewFixture f;
        rip_rec& rip = f.doc()->m_Config.rip;
        set_section(rip, {entry("eth0", 0), entry("eth1", 0)}, 0);
        CRipPanel* panel = show_panel(f);
        CConfigGrid* grid = panel->GetGrid();
        f.frame()->resize(800, 600);
        QTest::qWait(20);
        const int h0 = grid->GetRowHeight(0);
        const int h1 = grid->GetRowHeight(1);
        // Takes off the frame on both sides, one more pixel and the header row; the rest must be a
        // multiple of the row height. With rows of 20 pixels, 200 passes and 210 would show half a
        // row.
        const int inner = grid->height() - 2 * grid->frameWidth() - 1 - h0;
        QCOMPARE(inner % h1, 0);
        QVERIFY(grid->geometry().bottom() <= panel->height() - 5);
        QVERIFY(grid->geometry().top() > box(f, IDC_RIP_ADVERTISE_DEFAULT)->geometry().bottom());
        QVERIFY(f.frame()->grab().save(ArtifactPath("main_window_rip.png")));
    }
};

QTEST_MAIN(TestRipPanel)
#include "test_rip_panel.moc"
