// test_view.cpp -- the form view: switching sections with the commit, the
// Current Section commands and their messages, File > Save's rule, the
// appliance commands and the connection pane, and the connection notices.
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QtTest>

#include "config/contact.h"
#include "editors/contact_panel.h"
#include "tests/shell/socket_watch_check.h"
#include "tests/shell/test_view_fixture.h"
#include "tests/support/fake_store.h"
#include "uikit/res_strings.h"

// Runs the form view inside a fixture that each test builds for itself, with commands, clicks and
// edits going in and the document, the tree's current item, the panel and the collected message
// texts read back. Questions are answered from the fixture's sink, so an answer has to be queued
// before the command that asks. Tests that only need a connection to exist lend the document a
// FakeStore; those about sockets and closing connect to a FakeAppliance and let the event loop
// run. The store setup type is declared to Qt's type system here because a test table carries such
// functions as a column.
Q_DECLARE_METATYPE(std::function<void(FakeStore&)>)

namespace {

using store_setup = std::function<void(FakeStore&)>;

// 60 characters, nine over the 51 that the refusal message names, so a commit of the contact name
// with this text fails its check.
const QString LONG_NAME(60, QLatin1Char('n'));

}  // namespace

// QtTest runs the private slots as tests; a slot whose name ends in _data fills the table for the
// slot of the same name without it, which then runs once for each row.
class TestView : public QObject {
    Q_OBJECT

private slots:
    void startsOnNetworkInformationWithTheTree()
    {
        ViewFixture f;
        QVERIFY(f.started);
        QCOMPARE(g_nCurrentNode, NODE_NETINFO);
        QCOMPARE(f.tree()->currentItem(), f.item(NODE_NETINFO));
        QVERIFY(f.panel());
        QCOMPARE(f.panel()->GetTemplateId(), 148);
        QVERIFY(f.tree()->width() >= MIN_TREE_WIDTH);
        // The stored tree width, the stored pane rectangle and the real geometry of the scroll
        // area are compared in turn, so a layout that updates only one of them is caught.
        QCOMPARE(f.view()->m_rcSectionPane.left(), f.view()->m_nTreeWidth);
        QCOMPARE(f.view()->m_pSectionPane->geometry(), f.view()->m_rcSectionPane);
        QCOMPARE(f.view()->m_pSectionPane->widget(), f.panel());
    }

    void sectionCommandsShowTheirNodesAfterCommitting()
    {
        ViewFixture f;
        QVERIFY(f.run(ID_SECTION_CONTACT));
        auto* contact = f.panel_as<CContactInfoPanel>();
        QVERIFY(contact);
        QCOMPARE(f.tree()->currentItem(), f.item(NODE_CONTACT));
        // The same section again does nothing: the panel stays as it is.
        QPointer<CSectionPanel> shown = f.panel();
        // Text set here stays in the edit until a commit. The document's name still being empty
        // after the repeated command shows that the command did not commit, unlike a second click
        // on the shown tree item, which does.
        f.control<QLineEdit>(IDC_CONTACT_NAME)->setText("Ann Admin");
        QVERIFY(f.run(ID_SECTION_CONTACT));
        QCOMPARE(f.panel(), shown.data());
        QCOMPARE(QString(f.doc()->m_Config.prefs.name), QString());
        // Another section commits the one shown first.
        QVERIFY(f.run(ID_SECTION_RUNTIME));
        QCOMPARE(QString(f.doc()->m_Config.prefs.name), QString("Ann Admin"));
        // The QPointer turns null when its panel is deleted, so this shows that the switch
        // destroyed the old panel and did not merely hide it.
        QVERIFY(!shown);
        QCOMPARE(g_nCurrentNode, 34);
        QVERIFY(f.run(ID_SECTION_VERSION));
        QCOMPARE(g_nCurrentNode, NODE_VERSION);
        // The live items of the Reports menu need the appliance.
        QVERIFY(!f.run(ID_REPORT_HARDWARE));
        // The verification report is generated without an appliance, so its command runs offline
        // where the hardware report's is refused.
        QVERIFY(f.run(ID_REPORT_VERIFICATION));
        QCOMPARE(g_nCurrentNode, 37);
        QVERIFY(f.sink.Texts().isEmpty());
    }

    void refusedSwitchKeepsPanelAndItemWithOneMessage()
    {
        ViewFixture f;
        f.click(NODE_CONTACT);
        QPointer<CSectionPanel> contact = f.panel();
        QVERIFY(f.panel_as<CContactInfoPanel>());
        // A text longer than the field, as no typing can make it.
        auto* name = f.control<QLineEdit>(IDC_CONTACT_NAME);
        // A line edit cuts text given to setText at its maximum length. Without the raised limit
        // the long name would be shortened on the way in and the check under test might never see
        // it.
        name->setMaxLength(100);
        name->setText(LONG_NAME);
        f.click(2);
        // Exactly one message: putting the tree back on the old item must not start a second
        // switch, which would fail its commit and report again.
        QCOMPARE(f.sink.Texts(), QStringList({"Please enter no more than 51 characters."}));
        QCOMPARE(f.panel(), contact.data());
        QCOMPARE(f.tree()->currentItem(), f.item(NODE_CONTACT));
        // Current item and selection are separate states of a tree widget, so both are checked;
        // restoring only one would leave the highlight on a section that is not shown.
        QCOMPARE(f.tree()->selectedItems(), QList<QTreeWidgetItem*>({f.item(NODE_CONTACT)}));
        QCOMPARE(g_nCurrentNode, NODE_CONTACT);
        QCOMPARE(name->text(), LONG_NAME);
        // The section command of another section is refused the same way.
        f.sink.Clear();
        f.run(ID_SECTION_DNS);
        QCOMPARE(f.sink.Texts().size(), 1);
        QCOMPARE(f.panel(), contact.data());
        QCOMPARE(f.tree()->currentItem(), f.item(NODE_CONTACT));
        // Mended, the switch goes ahead.
        name->setText("Ann");
        // The text now fits, so the same click commits, deletes the contact panel and moves on.
        // The sink is emptied first so that the final check counts only messages of this switch.
        f.sink.Clear();
        f.click(2);
        QVERIFY(!contact);
        QCOMPARE(g_nCurrentNode, 2);
        QVERIFY(f.sink.Texts().isEmpty());
    }

    // Each row gives the command, the mode, the answer to queue (0 when no question is expected),
    // a preparation of the store, the text typed, and then what must result: the messages in
    // order, the name in the document and whether the document counts as modified.
    void sectionReloadAndSave_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("expert");
        QTest::addColumn<int>("answer");
        QTest::addColumn<store_setup>("setup");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("name_after");
        QTest::addColumn<bool>("modified_after");

        auto none = [](FakeStore&) {};
        auto stored_name = [](FakeStore& store) {
            prefs_rec prefs{};
            set_text(prefs.name, "From the Velk Box");
            store.put_struct("prefs", prefs);
        };
        // Only reads of the prefs record fail, which is the record that holds the contact name.
        auto unreadable = [](FakeStore& store) { store.fail("read", EIO, "prefs"); };
        // The failure comes at the end of the write, so the appliance has already been asked to
        // begin one when the error is reported.
        auto end_fails = [](FakeStore& store) { store.set_reply(CMD_WRITE_END, FakeStore::failure(EIO)); };
        const QString reload_q = "Are you sure you want to reload this section?";
        const QString save_q = "Are you sure you want to save this section?";
        const QString io = "\nInput/output error";

        // The lambda is wrapped in store_setup because a row's values must have exactly the type
        // of their column, and a bare lambda has a type of its own. Answered No, the document's
        // name stays empty: the typed text has not been committed by the time of the question.
        QTest::newRow("reload, answered No") << int(ID_SECTION_RELOAD) << false << IDNO << store_setup(stored_name)
                                             << "Typed" << QStringList{reload_q} << "" << false;
        // The stored name replaces the typed one, and the document ends unmodified because it now
        // equals what the appliance holds.
        QTest::newRow("reload, answered Yes") << int(ID_SECTION_RELOAD) << false << IDYES << store_setup(stored_name)
                                              << "Typed" << QStringList{reload_q, "Section reloaded successfully."}
                                              << "From the Velk Box" << false;
        QTest::newRow("reload, expert") << int(ID_SECTION_RELOAD) << true << 0 << store_setup(stored_name) << "Typed"
                                        << QStringList{"Section reloaded successfully."} << "From the Velk Box"
                                        << false;
        QTest::newRow("reload fails, expert") << int(ID_SECTION_RELOAD) << true << 0 << store_setup(unreadable)
                                              << "Typed" << QStringList{"Error reloading section." + io} << ""
                                              << false;
        // An empty name afterwards shows that a save asks before it commits the panel.
        QTest::newRow("save, answered No") << int(ID_SECTION_SAVE) << false << IDNO << store_setup(none) << "Typed"
                                           << QStringList{save_q} << "" << false;
        QTest::newRow("save, answered Yes") << int(ID_SECTION_SAVE) << false << IDYES << store_setup(none) << "Typed"
                                            << QStringList{save_q, "Section saved successfully."} << "Typed"
                                            << false;
        // The commit comes before the write. When the write fails, the typed name is therefore
        // already in the document, and the section stays marked as modified so that the edit still
        // counts as unsaved.
        QTest::newRow("save fails, expert") << int(ID_SECTION_SAVE) << true << 0 << store_setup(end_fails) << "Typed"
                                            << QStringList{"Error saving section." + io} << "Typed" << true;
        // Expert mode asks nothing, so the refusal is the only message; the commit fails, the
        // document keeps its empty name and no write is begun.
        QTest::newRow("save does not validate") << int(ID_SECTION_SAVE) << true << 0 << store_setup(none)
                                                << LONG_NAME
                                                << QStringList{"Please enter no more than 51 characters."} << ""
                                                << false;
    }

    void sectionReloadAndSave()
    {
        QFETCH(int, command);
        QFETCH(bool, expert);
        QFETCH(int, answer);
        QFETCH(store_setup, setup);
        QFETCH(QString, typed);
        QFETCH(QStringList, messages);
        QFETCH(QString, name_after);
        QFETCH(bool, modified_after);

        ViewFixture f;
        FakeStore store(true);
        setup(store);
        f.lend_connection(store.store());
        f.click(NODE_CONTACT);
        // Cleared after the switch to Contact Information, so that the modified state checked at
        // the end comes from the command alone.
        f.clear_modified();
        f.doc()->m_bExpertMode = expert;
        auto* name = f.control<QLineEdit>(IDC_CONTACT_NAME);
        name->setMaxLength(100);
        name->setText(typed);
        if (answer)
            f.sink.Answer(answer);
        QVERIFY(f.run(command));

        QCOMPARE(f.sink.Texts(), messages);
        QCOMPARE(QString(f.doc()->m_Config.prefs.name), name_after);
        QCOMPARE(f.doc()->IsModified(), modified_after);
        // The document's modified state and the section's own flag must agree; a save or reload
        // that cleared only one would show here.
        QCOMPARE((f.doc()->m_Config.prefs.flags & SECTION_MODIFIED) != 0, modified_after);
        bool asked_appliance = false;
        for (const FakeStore::Request& request : store.requests)
            asked_appliance = asked_appliance || request.command == CMD_WRITE_BEGIN;
        const QString& result = messages.last();
        // A write may begin only in rows that end in a save's success or failure message. The row
        // answered No ends with the question itself and the invalid one with the refusal, so in
        // both no write request may have reached the store.
        QCOMPARE(asked_appliance, result.startsWith("Section saved") || result.startsWith("Error saving"));
        // A reload refills the panel from the section; the panel stays.
        if (result == "Section reloaded successfully.")
            QCOMPARE(name->text(), QString("From the Velk Box"));
        QVERIFY(f.panel_as<CContactInfoPanel>());
    }

    void fileSaveRuleByApplianceVersion_data()
    {
        QTest::addColumn<bool>("remote");
        QTest::addColumn<uint>("version");
        QTest::addColumn<bool>("allowed");
        // As the row names show, the digits after the leading 1 hold major and minor version:
        // 0x13010000 is 3.1. The rule is not a single threshold, since 3.1 is allowed while the
        // later 4.0 is refused. The row for 3.0 has further digits set below the minor version,
        // which must not lift it to 3.1. A configuration that did not come from an appliance is
        // allowed even at 2.9.
        QTest::newRow("appliance 3.1") << true << 0x13010000u << true;
        QTest::newRow("appliance 3.2") << true << 0x13020000u << true;
        QTest::newRow("appliance 4.1") << true << 0x14010000u << true;
        QTest::newRow("appliance 3.0") << true << 0x13000500u << false;
        QTest::newRow("appliance 4.0") << true << 0x14000000u << false;
        QTest::newRow("appliance 2.9") << true << 0x12090000u << false;
        QTest::newRow("file 2.9") << false << 0x12090000u << true;
    }

    void fileSaveRuleByApplianceVersion()
    {
        QFETCH(bool, remote);
        QFETCH(uint, version);
        QFETCH(bool, allowed);
        ViewFixture f;
        f.doc()->m_bRemote = remote;
        f.doc()->m_Config.version = version;
        // The update handler is called directly, without command routing. The command counts as
        // refused only if the handler touched the enable state and turned it off; a handler that
        // leaves the state alone counts as allowing it.
        CCmdUI ui(ID_FILE_SAVE);
        f.view()->OnUpdateFileSave(&ui);
        // Allowed: the command is there as far as its handler is.
        QCOMPARE(!(ui.m_bEnableChanged && !ui.m_bEnabled), allowed);
    }

    void applianceCommandsAndThePaneFollowTheConnection()
    {
        ViewFixture f;
        const int online[] = {ID_LOGOFF, ID_ACTIVITY_ARP, ID_ACTIVITY_CONNECTIONS, ID_ACTIVITY_FILTERS,
                              ID_ACTIVITY_ROUTES, ID_ACTIVITY_STATISTICS, ID_REPORT_HARDWARE};
        for (int id : online)
            QVERIFY2(!f.enabled(id), qPrintable(QString::number(id)));
        for (int id : {ID_ADMIN_HALT, ID_ADMIN_INTERFACES, ID_ADMIN_PING, ID_ADMIN_REBOOT, ID_ADMIN_SET_DATE_TIME,
                       ID_ADMIN_TRACE_ROUTE, ID_EMAIL_CONFIGURATION, ID_SECTION_RELOAD, ID_SECTION_SAVE})
            QVERIFY2(!f.enabled(id), qPrintable(QString::number(id)));
        // The pane's text is waited for, as it follows the connection with a delay, whereas the
        // state of a command is computed at the moment it is asked for.
        QTRY_COMPARE(f.frame()->m_wndConnectionPane->text(), QString("OFFLINE"));
        QVERIFY(f.enabled(ID_SECTION_VERSION));

        FakeStore store(true);
        f.lend_connection(store.store());
        for (int id : online)
            QVERIFY2(f.enabled(id), qPrintable(QString::number(id)));
        QTRY_COMPARE(f.frame()->m_wndConnectionPane->text(), QString("ONLINE"));
        QVERIFY(f.frame()->m_wndConnectionPane->isEnabled());
        // Network Information and Contact Information reload and save.
        QVERIFY(f.enabled(ID_SECTION_SAVE));
        f.click(NODE_CONTACT);
        QVERIFY(f.enabled(ID_SECTION_RELOAD));
        QVERIFY(f.enabled(ID_SECTION_SAVE));
        // A connection does not enable everything: Contact Information has no list to edit and no
        // defaults to restore, so these stay off.
        for (int id : {ID_EDIT_INSERT, ID_EDIT_DELETE, ID_EDIT_EDIT, ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_PASTE,
                       ID_EDIT_PASTE_INSERT, ID_SECTION_DEFAULT})
            QVERIFY2(!f.enabled(id), qPrintable(QString::number(id)));
    }

    void connectionNotices()
    {
        // Run in both modes, because expert mode must neither change how a notice is handled nor
        // be reset by the log off.
        for (uint8_t expert : {uint8_t(0), uint8_t(1)}) {
            ViewFixture f;
            QVERIFY(f.connect_appliance());
            f.doc()->m_bExpertMode = expert;
            config_store* connection = f.doc()->m_pConnection;
            uintptr_t socket = static_cast<uintptr_t>(store_socket(connection));
            // The link's own notice after a socket error carries no event.
            f.view()->OnConnectionClosed(0, 0);
            // The right socket but no event: the connection must survive this as well.
            f.view()->OnConnectionClosed(socket, 0);
            QCOMPARE(f.doc()->m_pConnection, connection);
            // A close of another socket is not this connection's.
            f.view()->OnConnectionClosed(socket + 1, FD_CLOSE_EVENT);
            QCOMPARE(f.doc()->m_pConnection, connection);
            // The close event: logged off without a question.
            f.view()->OnConnectionClosed(socket, 0x10000 | FD_CLOSE_EVENT);
            // The notice had a bit set above the event's own, so the event has to be picked out of
            // the value and not compared with the whole of it.
            QVERIFY(!f.doc()->m_pConnection);
            QCOMPARE(f.doc()->m_bExpertMode, expert);
            QVERIFY(f.sink.Texts().isEmpty());
            QCOMPARE(f.frame()->windowTitle(), QString("Untitled - VKAdmin"));
        }
    }

    void applianceClosingTheConnectionLogsOff()
    {
        ViewFixture f;
        FakeAppliance::Options options = FakeAppliance::test_options();
        // With an idle time of 200 ms the appliance itself ends the connection. The notice then
        // arrives through the socket and the event loop, not by a direct call as in
        // connectionNotices.
        options.idle_ms = 200;
        QVERIFY(f.connect_appliance(options));
        QTRY_VERIFY_WITH_TIMEOUT(!f.doc()->m_pConnection, 5000);
        QVERIFY(f.sink.Texts().isEmpty());
        QTRY_COMPARE(f.frame()->m_wndConnectionPane->text(), QString("OFFLINE"));
    }

    // The watch on the connection's socket ends before the socket is
    // closed, however the connection ends.
    void noWatchOutlivesTheConnection()
    {
        for (int command : {ID_FILE_LOGOFF, ID_LOGOFF}) {
            ViewFixture f;
            // Set up before connecting, so that it is in place when the watch on the new socket
            // begins.
            SocketWatchCheck watch;
            QVERIFY(f.connect_appliance());
            // Without proof that a watch was running, the check for faults below could pass with
            // nothing to observe.
            QTRY_VERIFY(SocketWatchCheck::Watching());
            f.sink.Answer(IDYES);
            QVERIFY(f.run(command));
            QVERIFY(!f.doc()->m_pConnection);
            // Lets the event loop run on after the log off, so that a watch left behind has time
            // to show itself.
            QTest::qWait(250);
            QVERIFY2(watch.Fault().isEmpty(), qPrintable(watch.Fault()));
        }
        // Leaving the program while connected.
        ViewFixture f;
        SocketWatchCheck watch;
        QVERIFY(f.connect_appliance());
        QTRY_VERIFY(SocketWatchCheck::Watching());
        f.sink.Answer(IDNO);
        f.session.Stop();
        QVERIFY(!g_pView);
        // The appliance's side is checked too: it must see one ending, and that as an orderly
        // close.
        QVERIFY(f.appliance->wait_for_endings(1, 5000));
        QCOMPARE(f.appliance->endings().back(), std::string("closed"));
        QTest::qWait(250);
        QVERIFY2(watch.Fault().isEmpty(), qPrintable(watch.Fault()));
    }

    void closeAndLogOffWaitForTheWorkerUsingTheConnection()
    {
        ViewFixture f;
        QVERIFY(f.connect_appliance());
        config_store* connection = f.doc()->m_pConnection;
        // The count stands in for a worker; no thread is started. While it is above zero the
        // connection must not be closed under its user.
        f.doc()->m_nConnectionUsers = 1;
        f.view()->OnConnectionClosed(static_cast<uintptr_t>(store_socket(connection)), FD_CLOSE_EVENT);
        QTest::qWait(300);
        QCOMPARE(f.doc()->m_pConnection, connection);
        f.doc()->m_nConnectionUsers = 0;
        // The test only lowers the count and calls nothing, so the view has to come back to the
        // postponed close by itself.
        QTRY_VERIFY(!f.doc()->m_pConnection);
        QVERIFY(f.sink.Texts().isEmpty());

        // While a worker uses the connection Log Off is off; one asked for
        // all the same is carried out once the worker is done, and asks then.
        QVERIFY(f.connect_appliance());
        f.doc()->m_nConnectionUsers = 1;
        QVERIFY(!f.enabled(ID_LOGOFF));
        // Called directly, because the disabled command would not reach its handler.
        f.view()->OnLogOff();
        QTest::qWait(300);
        QVERIFY(f.doc()->m_pConnection);
        QVERIFY(f.sink.Texts().isEmpty());
        // Queued before the count drops, since the question can come as soon as the event loop
        // runs again. The postponed close event above asked nothing; a postponed Log Off still
        // asks.
        f.sink.Answer(IDYES);
        f.doc()->m_nConnectionUsers = 0;
        QTRY_VERIFY(!f.doc()->m_pConnection);
        QCOMPARE(f.sink.Texts(), QStringList({"Are you sure you want to log off?"}));
    }

    void updateOfTheViewsRefillsThePanel()
    {
        ViewFixture f;
        f.click(NODE_CONTACT);
        set_text(f.doc()->m_Config.prefs.company, "Widgets Ltd");
        // A null sender means that no view is left out of the update, so the form view refills its
        // panel from the document.
        f.doc()->UpdateAllViews(nullptr);
        QCOMPARE(f.control<QLineEdit>(IDC_CONTACT_COMPANY)->text(), QString("Widgets Ltd"));
        // A new document runs the initial update again: the tree is built
        // anew and Network Information is shown.
        f.session.app.OnFileNew();
        QCOMPARE(g_nCurrentNode, NODE_NETINFO);
        QCOMPARE(f.panel()->GetTemplateId(), 148);
        // 11 is the number of groups in one tree; building the new tree without clearing the old
        // would give 22.
        QCOMPARE(f.tree()->topLevelItemCount(), 11);
        QCOMPARE(QString(f.doc()->m_Config.prefs.company), QString());
    }

    void exitWithAPanelThatFailsItsChecksOffersToDiscardItsEdits()
    {
        ViewFixture f;
        f.click(NODE_CONTACT);
        auto* name = f.control<QLineEdit>(IDC_CONTACT_NAME);
        name->setText("Ann");
        // A committed edit: the usual question comes at the end.
        f.click(2);
        f.click(NODE_CONTACT);
        // Fetched again because the two switches destroyed the first panel along with its edit,
        // leaving the earlier pointer dangling.
        name = f.control<QLineEdit>(IDC_CONTACT_NAME);
        name->setMaxLength(100);
        name->setText(LONG_NAME);
        const QString refused = "Please enter no more than 51 characters.";
        const QString discard = LoadResString(IDS_DISCARD_SECTION_EDITS);
        f.sink.Clear();
        QVERIFY(f.run(ID_APP_EXIT));
        // No answer was queued for the discard question, and the outcome is that of declining: the
        // window stays open and the invalid text stays in the edit.
        QCOMPARE(f.sink.Texts(), QStringList({refused, discard}));
        QVERIFY(f.frame()->isVisible());
        QCOMPARE(name->text(), LONG_NAME);
        // Discarded: the panel shows what the document holds, then the
        // document's own question.
        f.sink.Clear();
        // Answers are used in the order of the questions: OK for the refusal, Yes to discarding,
        // Cancel for the save. The last one keeps the program open, so the refilled panel can be
        // examined.
        f.sink.Answer(IDOK);
        f.sink.Answer(IDYES);
        f.sink.Answer(IDCANCEL);
        QVERIFY(f.run(ID_APP_EXIT));
        QCOMPARE(f.sink.Texts(), QStringList({refused, discard, "Save changes to Untitled?"}));
        QVERIFY(f.frame()->isVisible());
        QCOMPARE(name->text(), QString("Ann"));
        QCOMPARE(QString(f.doc()->m_Config.prefs.name), QString("Ann"));
        // The window's own close works the same way; No to the save ends it.
        name->setMaxLength(100);
        name->setText(LONG_NAME);
        f.sink.Clear();
        f.sink.Answer(IDOK);
        f.sink.Answer(IDYES);
        f.sink.Answer(IDNO);
        QVERIFY(f.frame()->close());
        QCOMPARE(f.sink.Texts(), QStringList({refused, discard, "Save changes to Untitled?"}));
    }

    void runtimeImageAloneLeavesTheSectionPanelsReadOnly()
    {
        ViewFixture f;
        QTemporaryDir dir;
        const QString image = dir.filePath("alone.VKrtm");
        {
            // The inner scope closes the file before it is opened as a document. Only its size is
            // set, to that of a runtime image.
            QFile file(image);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(static_cast<qint64>(g_nRuntimeImageSize)));
        }
        // Both parts are asked for although the file holds only the runtime; the load still
        // succeeds, and the document records that its configuration is absent.
        g_bLoadConfig = g_bLoadRuntime = 1;
        QVERIFY(f.session.app.OpenDocumentFile(image));
        QCOMPARE(f.sink.Texts(), QStringList({"Loaded successfully."}));
        QVERIFY(f.doc()->m_bConfigAbsent);
        QVERIFY(!f.panel()->isEnabled());
        QVERIFY(!f.enabled(ID_EDIT_INSERT));
        // Nothing typed reaches a configuration the document does not hold.
        QVERIFY(f.run(ID_SECTION_CONTACT));
        QVERIFY(!f.panel()->isEnabled());
        auto* name = f.control<QLineEdit>(IDC_CONTACT_NAME);
        f.frame()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.frame()));
        // Real clicks and keys are sent because setText would change a disabled edit as well and
        // prove nothing about what a user can do.
        QTest::mouseClick(name, Qt::LeftButton);
        QTest::keyClicks(name, "Ann");
        QCOMPARE(name->text(), QString());
        QVERIFY(f.run(ID_SECTION_PPP));
        QVERIFY(!f.enabled(ID_SECTION_DEFAULT));
        QVERIFY(!f.doc()->IsModified());
        // The runtime's version is no section: it shows as ever.
        QVERIFY(f.run(ID_SECTION_VERSION));
        QVERIFY(f.panel()->isEnabled());
        QVERIFY(f.run(ID_SECTION_PPP));
        // File > New gives a configuration to edit.
        QVERIFY(f.run(ID_FILE_NEW));
        QVERIFY(!f.doc()->m_bConfigAbsent);
        QVERIFY(f.panel()->isEnabled());
        QVERIFY(f.run(ID_SECTION_PPP));
        // The counterpart to the check above: the same section offers its defaults once there is a
        // configuration, so it was the missing one that kept the command off.
        QVERIFY(f.enabled(ID_SECTION_DEFAULT));
    }

    void resizingKeepsTheTreeWidth()
    {
        ViewFixture f;
        int tree_width = f.view()->m_nTreeWidth;
        f.frame()->resize(900, 700);
        // Waited for, since the layout follows the resize through events.
        QTRY_COMPARE(f.view()->m_pSectionPane->geometry(), f.view()->m_rcSectionPane);
        // The panel fills the pane when it fits in it.
        QTRY_COMPARE(f.panel()->size(), f.view()->m_rcSectionPane.size());
        QCOMPARE(f.tree()->width(), tree_width);
        // The pane takes what the tree leaves: with a tree 200 wide in a view 880 wide it would
        // start at 200 and be 680 wide, at full height.
        QCOMPARE(f.view()->m_rcSectionPane, QRect(tree_width, 0, f.view()->width() - tree_width, f.view()->height()));
        QCOMPARE(f.tree()->height(), f.view()->height());
    }
};

// Supplies a main function that creates the application object the widgets need. The moc output is
// included below it because the class with Q_OBJECT is defined in a source file, not in a header.
QTEST_MAIN(TestView)
#include "test_view.moc"
