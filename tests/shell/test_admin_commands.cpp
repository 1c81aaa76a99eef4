// test_admin_commands.cpp -- the Administration menu against the fake
// appliance: the clock and its checks, halt and reboot, the interfaces, the
// e-mailed summary, the runtime update and the floppy format.
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <cstring>

#include "config/bytes.h"
#include "config/contact.h"
#include "platform/sector_device.h"
#include "rmc/rmc_message.h"
#include "shell/email_summary_dlg.h"
#include "shell/format_floppy.h"
#include "shell/interfaces_dlg.h"
#include "shell/set_date_time_dlg.h"
#include "tests/shell/socket_watch_check.h"
#include "tests/shell/test_view_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/uikit/support/modal_script.h"

namespace {

// 2001-02-03 04:05:06 UTC.
constexpr uint32_t SOME_TIME = 981173106;

// Builds the table as the appliance would send it: always NETINFO_MAX_INTERFACES records, those
// without a row left zero. There is no bounds check, so callers must not pass more rows than that.
std::vector<uint8_t> interface_table(std::initializer_list<std::tuple<const char*, uint32_t, bool, const char*>> rows)
{
    std::vector<uint8_t> table(NETINFO_MAX_INTERFACES * sizeof(iface_rec), 0);
    size_t i = 0;
    for (auto [name, type, enabled, nic] : rows) {
        iface_rec rec;
        // Clears the unused fields and the padding too, since the record is copied out as raw
        // bytes.
        std::memset(&rec, 0, sizeof rec);
        set_text(rec.name, name);
        rec.type = type;
        rec.options = enabled ? IFACE_STATE_ENABLED : 0;
        set_text(rec.nic, nic);
        std::memcpy(table.data() + i++ * sizeof rec, &rec, sizeof rec);
    }
    return table;
}

QStringList lines(CInterfacesDlg& dialog)
{
    QStringList out;
    for (int i = 0; i < dialog.m_List->topLevelItemCount(); i++) {
        QStringList cells;
        for (int c = 0; c < 4; c++)
            cells << dialog.m_List->topLevelItem(i)->text(c);
        out << cells.join('|');
    }
    return out;
}

// The runtime file chooser picks path.
void choose_runtime_file(CScriptedModalRunner& runner, const std::string& path)
{
    // The handler runs later, when the command opens its file dialog, so the path is captured by
    // value; the reference would be of no use after this function has returned.
    runner.Expect("runtimeFileDialog", [path](QDialog& dialog) {
        auto& chooser = static_cast<QFileDialog&>(dialog);
        chooser.selectFile(QString::fromStdString(path));
        // QFileDialog makes accept protected, while QDialog has it public. The call through the
        // base class still reaches QFileDialog's own version, because accept is virtual.
        static_cast<QDialog&>(chooser).accept();
        return dialog.result();
    });
}

}  // namespace

// Qt Test runs each private slot as a test and feeds dateTimeChecks from the rows of
// dateTimeChecks_data. Each test makes its own ViewFixture. Dialogs are answered by handlers
// registered with the runner before the command runs, message boxes by the answers given to the
// sink, and the results are read from the appliance's log.
class TestAdminCommands : public QObject {
    Q_OBJECT

private slots:
    void dateTimeChecks_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("message");   // empty: accepted
        QTest::addColumn<QString>("result");    // the time set, as UTC text
        // Dates are month/day/year. A row has either a message or a result: the refused ones leave
        // the result empty.
        QTest::newRow("plain") << "12/31/2026" << "23:59:58" << "" << "2026-12-31T23:59:58Z";
        // The day is held against 31 and not against the length of the month. February 2001 has 28
        // days, so the 30th becomes March 2.
        QTest::newRow("Feb 30 runs on into March") << "2/30/2001" << "10:00:00" << "" << "2001-03-02T10:00:00Z";
        QTest::newRow("no date") << "12-31-2026" << "10:00:00" << "Invalid date format." << "";
        QTest::newRow("month") << "13/01/2026" << "10:00:00" << "Invalid month." << "";
        QTest::newRow("day") << "1/32/2026" << "10:00:00" << "Invalid day of month." << "";
        QTest::newRow("two-digit year") << "1/1/01" << "10:00:00" << "Invalid year." << "";
        QTest::newRow("no time") << "1/1/2026" << "10.00" << "Invalid time format." << "";
        QTest::newRow("24 hours") << "1/1/2026" << "24:00:00" << "Invalid hour." << "";
        QTest::newRow("minute") << "1/1/2026" << "10:60:00" << "Invalid minute." << "";
        QTest::newRow("second") << "1/1/2026" << "10:00:60" << "Invalid second." << "";
    }
    void dateTimeChecks()
    {
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QString, message);
        QFETCH(QString, result);
        ViewFixture f;
        QVERIFY(f.connect_appliance());
        // The clock is set before the command, so that the dialog opens on a known time and a
        // refused entry can be told from one that was sent.
        f.appliance->set_clock(SOME_TIME);
        CScriptedModalRunner runner;
        QString shown_date, shown_time, shown_long;
        QStringList refusals;
        // Runs inside f.run while the dialog is open, which is why it can fill the outer variables
        // by reference. It notes the three texts first, since the entries typed in afterwards
        // replace two of them.
        runner.Expect("id213", [&](QDialog& dialog) {
            shown_date = DialogItem<QLineEdit>(dialog, IDC_DATE_TEXT)->text();
            shown_time = DialogItem<QLineEdit>(dialog, IDC_TIME_TEXT)->text();
            shown_long = DialogItem<QLineEdit>(dialog, IDC_LONG_TEXT)->text();
            DialogItem<QLineEdit>(dialog, IDC_DATE_TEXT)->setText(date);
            DialogItem<QLineEdit>(dialog, IDC_TIME_TEXT)->setText(time);
            DialogItem<QPushButton>(dialog, IDOK)->click();
            // The messages are copied while the dialog is still up. After a refusal it has not
            // been accepted, and without the press on Cancel it would stay open.
            refusals = f.sink.Texts();
            if (dialog.result() != QDialog::Accepted)
                DialogItem<QPushButton>(dialog, IDCANCEL)->click();
            return dialog.result();
        });
        QVERIFY(f.run(ID_ADMIN_SET_DATE_TIME));
        // The dialog shows the appliance's clock, in UTC.
        QCOMPARE(shown_date, QString("02/03/2001"));
        QCOMPARE(shown_time, QString("04:05:06"));
        QCOMPARE(shown_long, QString("Saturday  Feb 03, 2001  04:05:06"));
        if (!message.isEmpty()) {
            // The dialog stayed open on the refusal; nothing was set.
            QCOMPARE(refusals, QStringList({message}));
            // The unchanged clock shows that a refused entry did not get as far as the appliance.
            QCOMPARE(f.appliance->clock(), SOME_TIME);
            return;
        }
        QVERIFY(refusals.isEmpty());
        QCOMPARE(QDateTime::fromSecsSinceEpoch(f.appliance->clock(), Qt::UTC).toString(Qt::ISODate), result);
    }

    void haltAndReboot()
    {
        ViewFixture f;
        QVERIFY(f.connect_appliance());
        f.doc()->SetPathName("/tmp/appliance.cfg", false);
        // Cancel sends nothing.
        f.sink.Answer(IDCANCEL);
        // The box offers OK and Cancel with the second button as default, so a hasty Enter does
        // not halt the appliance. The loop below looks for command 241 in the log and must not
        // find it.
        QVERIFY(f.run(ID_ADMIN_HALT));
        QCOMPARE(f.sink.Texts(), QStringList({"Are you sure you want to halt your Velk box?"}));
        QCOMPARE(f.sink.Messages()[0].style, unsigned(MB_OKCANCEL | MB_ICONSTOP | MB_DEFBUTTON2));
        for (const FakeAppliance::Request& request : f.appliance->requests())
            QVERIFY(request.command != 241);
        QVERIFY(f.doc()->m_pConnection);
        // A refused reboot says so and keeps the connection.
        f.sink.Clear();
        f.sink.Answer(IDOK);
        // One reply is queued, a result of 0 for command 240, so only the next reboot is refused.
        // That gives two texts, the question and then the error, and the second is compared only
        // up to its line break.
        f.appliance->queue_reply(240, FakeAppliance::result(0));
        QVERIFY(f.run(ID_ADMIN_REBOOT));
        QCOMPARE(f.sink.Texts().size(), 2);
        QVERIFY(f.sink.Texts()[1].startsWith("Error rebooting.\n"));
        QVERIFY(f.doc()->m_pConnection);
        // A reboot ends the connection; the configuration stays, untitled.
        // Nothing watches the socket once it is closed.
        SocketWatchCheck watch;
        // The view takes up the connection on its next look. Without this wait the check could
        // pass merely because nothing was being watched yet.
        QTRY_VERIFY(SocketWatchCheck::Watching());
        f.sink.Clear();
        f.sink.Answer(IDOK);
        QVERIFY(f.run(ID_ADMIN_REBOOT));
        QCOMPARE(f.sink.Texts(), QStringList({"Are you sure you want to reboot your Velk box?"}));
        // Lets the event loop run on after the connection has closed. SocketWatchCheck looks
        // whenever the loop is about to block or wakes, so a leftover notifier would be noticed in
        // this time.
        QTest::qWait(250);
        QVERIFY2(watch.Fault().isEmpty(), qPrintable(watch.Fault()));
        QVERIFY(!f.doc()->m_pConnection);
        // The path set at the start had given the document a title; losing it shows that the
        // configuration no longer counts as that file.
        QCOMPARE(f.doc()->GetTitle(), QString("Untitled"));
        QVERIFY(!f.enabled(ID_ADMIN_HALT));
    }

    void interfacesToggleTheirState()
    {
        ViewFixture f;
        QVERIFY(f.connect_appliance());
        f.appliance->set_interfaces(interface_table({{"EXTERNAL", IFACE_TYPE_EXTERNAL, true, "ne0"},
                                                     {"  ", IFACE_TYPE_PROTECTED, true, "ne1"},
                                                     {"PROTECTED-OFFICE-LAN", IFACE_TYPE_PROTECTED, true, "ne1"},
                                                     {"DMZ", 9, false, "ne2"}}));
        CScriptedModalRunner runner;
        QStringList before, after;
        // Every column as wide as its texts and caption ask, the list as wide
        // as its columns; the cut ones are named.
        QStringList cut_before, cut_after;
        // Returns the captions of the columns that are narrower than their contents or header, and
        // one more entry when the columns together exceed the viewport. An empty list means that
        // nothing is cut, and a failure names the culprit.
        auto cut_columns = [](QTreeWidget* list) {
            QStringList cut;
            // What resizing a column to its contents would give it.
            const QAbstractItemView* view = list;
            // sizeHintForColumn is public in QAbstractItemView but protected in QTreeView, hence
            // the call through the base pointer.
            for (int c = 0; c < list->columnCount(); c++)
                if (list->columnWidth(c) < std::max(view->sizeHintForColumn(c), list->header()->sectionSizeHint(c)))
                    cut << list->headerItem()->text(c);
            if (list->header()->length() > list->viewport()->width())
                cut << QString("%1 of %2 shown").arg(list->viewport()->width()).arg(list->header()->length());
            return cut;
        };
        runner.Expect("id212", [&](QDialog& dialog) {
            auto& interfaces = static_cast<CInterfacesDlg&>(dialog);
            before = lines(interfaces);
            // The widths are measured only after the dialog is shown, when its layout has given
            // the list its real size.
            dialog.show();
            cut_before = cut_columns(interfaces.m_List);
            // The second line stands for the third record (the blank one is not listed).
            emit interfaces.m_List->itemDoubleClicked(interfaces.m_List->topLevelItem(1), 0);
            // The state has changed from "Enabled" to "Disabled", a longer text, so the widths are
            // measured a second time.
            after = lines(interfaces);
            cut_after = cut_columns(interfaces.m_List);
            DialogItem<QPushButton>(dialog, IDOK)->click();
            return dialog.result();
        });
        QVERIFY(f.run(ID_ADMIN_INTERFACES));
        QCOMPARE(cut_before.join(", "), QString());
        QCOMPARE(cut_after.join(", "), QString());
        QCOMPARE(before, QStringList({"EXTERNAL|ne0|External|Enabled", "PROTECTED-OFFICE-LAN|ne1|Protected|Enabled",
                                      "DMZ|ne2|???|Disabled"}));
        QCOMPARE(after, QStringList({"EXTERNAL|ne0|External|Enabled", "PROTECTED-OFFICE-LAN|ne1|Protected|Disabled",
                                     "DMZ|ne2|???|Disabled"}));
        // Picks the body of command 248 out of the log. Should there be several, the last one
        // counts; without any, sent stays empty and the size check fails.
        std::vector<uint8_t> sent;
        for (const FakeAppliance::Request& request : f.appliance->requests())
            if (request.command == 248)
                sent = request.body1;
        // The whole table goes back, not only the changed record. A failed QCOMPARE leaves the
        // test, so the copy below never reads from a body that is too short.
        QCOMPARE(sent.size(), NETINFO_MAX_INTERFACES * sizeof(iface_rec));
        iface_rec records[NETINFO_MAX_INTERFACES];
        std::memcpy(records, sent.data(), sizeof records);
        // Record 1 is the blank one that got no line. It must keep its state, while record 2,
        // shown as the second line, is now off. Taking the line number for the record number would
        // have switched off record 1.
        QCOMPARE(records[0].options, IFACE_STATE_ENABLED);
        QCOMPARE(records[1].options, IFACE_STATE_ENABLED);
        QCOMPARE(records[2].options, 0u);
        QVERIFY(f.sink.Texts().isEmpty());
    }

    void emailSummary()
    {
        ViewFixture f;
        QVERIFY(f.connect_appliance());
        // A reference into the document's own configuration, filled before the command runs: the
        // dialog takes its From address from here, and the request its recipient and company.
        prefs_rec& prefs = f.doc()->m_Config.prefs;
        set_text(prefs.email, "ann.example.org");
        set_text(prefs.support_email, "help@example.org");
        set_text(prefs.name, "Ann");
        set_text(prefs.company, "Example Networks");
        set_text(prefs.phone, "555 0100");
        CScriptedModalRunner runner;
        QString from_before, subject;
        bool stayed = false;
        runner.Expect("id214", [&](QDialog& dialog) {
            from_before = DialogItem<QLineEdit>(dialog, IDC_EMAIL_FROM)->text();
            subject = DialogItem<QLineEdit>(dialog, IDC_EMAIL_SUBJECT)->text();
            // The From address has no at sign: the dialog stays.
            DialogItem<QPushButton>(dialog, IDOK)->click();
            // The result is still 0 while the dialog has not been accepted. The same dialog then
            // gets a valid address, and the second OK sends the request.
            stayed = dialog.result() == 0;
            DialogItem<QLineEdit>(dialog, IDC_EMAIL_FROM)->setText("ann@example.org");
            // More than the record holds: of the 900 characters 799 arrive, as the last check
            // shows.
            DialogItem<QPlainTextEdit>(dialog, IDC_EMAIL_COMMENT)->setPlainText(QString(900, 'c'));
            DialogItem<QPushButton>(dialog, IDOK)->click();
            return dialog.result();
        });
        QVERIFY(f.run(ID_EMAIL_CONFIGURATION));
        QCOMPARE(from_before, QString("ann.example.org"));
        QVERIFY(!subject.isEmpty());
        QVERIFY(stayed);
        QCOMPARE(f.sink.Texts(), QStringList({"Address is not a valid email address."}));
        std::vector<uint8_t> sent;
        for (const FakeAppliance::Request& request : f.appliance->requests())
            if (request.command == 245)
                sent = request.body1;
        // The size is checked before the copy, so an absent or short request ends the test here
        // instead of being read past its end.
        QCOMPARE(sent.size(), sizeof(email_request_rec));
        email_request_rec request;
        std::memcpy(&request, sent.data(), sizeof request);
        QCOMPARE(QString(request.from), QString("ann@example.org"));
        QCOMPARE(QString(request.to), QString("help@example.org"));
        QCOMPARE(QString(request.company), QString("Example Networks"));
        // The subject is compared with what the dialog offered, so the test does not depend on its
        // wording.
        QCOMPARE(QString(request.subject), subject);
        QCOMPARE(QString(request.comment), QString(799, 'c'));
    }

    void updateRuntime()
    {
        ViewFixture f;
        QVERIFY(f.connect_appliance());
        // Version 3.0 offers no update.
        f.doc()->m_Config.version = 0x73000000;
        // The low digit of the top byte is the major number: 0x73000000 is 3.0 and leaves the
        // command disabled, 0x74000000 is 4.0 and enables it.
        QVERIFY(!f.enabled(ID_ADMIN_UPDATE_RUNTIME));
        f.doc()->m_Config.version = 0x74000000;
        QVERIFY(f.enabled(ID_ADMIN_UPDATE_RUNTIME));
        TempDir dir;
        const std::string bogus = dir.path("bogus.rtm");
        std::FILE* file = std::fopen(bogus.c_str(), "wb");
        QVERIFY(file);
        std::fputs("not a runtime", file);
        // Closing writes the buffered text to disk before the command reads the file.
        std::fclose(file);
        CScriptedModalRunner runner;
        choose_runtime_file(runner, bogus);
        QVERIFY(f.run(ID_ADMIN_UPDATE_RUNTIME));
        // The refusal is the only text: the file is checked before the user is asked to confirm,
        // and nothing is uploaded.
        QCOMPARE(f.sink.Texts(), QStringList({"Does not appear to be a valid runtime file."}));
        QVERIFY(f.appliance->uploaded_header().empty());
    }

    // A failed update says why in the link's words or the appliance's own.
    void runtimeUpdateFailuresSayWhy()
    {
        ViewFixture f;
        QVERIFY(f.connect_appliance());
        f.doc()->m_Config.version = 0x74000000;
        f.doc()->m_bExpertMode = 1;
        TempDir dir;
        const std::string update = dir.path("update.rtm");
        // The least that passes as an update: the 20-byte header and three tar blocks, 1556 bytes
        // in all. The copy of "ustar" takes 6 bytes so that its NUL comes along, which the check
        // asks for.
        std::vector<uint8_t> bytes(20 + 512 * 3, 0);
        std::memcpy(bytes.data(), "VKrt-v1", 7);
        std::memcpy(bytes.data() + 20 + 257, "ustar", 6);
        write_file(update, bytes);
        // Shortens the wait so that the unanswered request fails after 300 ms. The setting belongs
        // to the link and not to the fixture, so the end of the test sets it to 5000 for those
        // that follow.
        rmc_set_reply_wait(300);
        f.appliance->queue_reply(235, FakeAppliance::refusal(EINVAL, "runtime image is for another model"));
        FakeAppliance::Misbehaviour silent;
        silent.no_reply = true;
        // The order matters: the refusal leaves the connection usable, while the missing reply
        // aborts it, so the silent case has to come last.
        for (const QString& expected : {QString("Error updating runtime. runtime image is for another model."),
                                       QString("Error updating runtime. The appliance did not reply in time; the "
                                               "connection was aborted.")}) {
            if (!expected.contains("model"))
                f.appliance->misbehave(silent, 235);
            f.sink.Clear();
            f.sink.Answer(IDYES);
            CScriptedModalRunner runner;
            choose_runtime_file(runner, update);
            QVERIFY(f.run(ID_ADMIN_UPDATE_RUNTIME));
            QCOMPARE(f.sink.Texts().size(), 2);
            // Text 0 is the question answered with Yes, text 1 the reason. The link's or the
            // appliance's words follow the fixed opening, and the appliance's text, sent without a
            // full stop, gets one.
            QCOMPARE(f.sink.Texts()[1], expected);
        }
        rmc_set_reply_wait(5000);
    }

    void formatFloppy()
    {
        // No appliance is connected here; the floppy command works without one.
        ViewFixture f;
        TempDir dir;
        // A plain file is no floppy drive.
        sector_set_drive_path(0, dir.path("not-a-drive").c_str());
        QVERIFY(f.run(ID_FILE_FORMAT_A));
        QCOMPARE(f.sink.Texts(), QStringList({"Not a floppy drive. (return code -4)"}));
        QCOMPARE(f.sink.Messages()[0].caption, QString("Error"));
        // Every result has its text.
        f.sink.Clear();
        // Five results give four texts, because 0 means success and shows nothing. 7 stands for a
        // code without a text of its own, and -4 was covered by the command above.
        for (int result : {0, -1, -2, -3, 7})
            ReportFormatResult(result);
        QCOMPARE(f.sink.Texts(), QStringList({"Unacceptable params. (return code -1)", "Aborted. (return code -2)",
                                              "Unable to format. (return code -3)", "Unknown error. (return code 7)"}));
    }
};

// Supplies main with a QApplication, which the dialogs need. The moc output is included below
// because the Q_OBJECT class is declared in this source and must be known before it.
QTEST_MAIN(TestAdminCommands)
#include "test_admin_commands.moc"
