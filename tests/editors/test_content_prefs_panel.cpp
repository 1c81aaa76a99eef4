// test_content_prefs_panel.cpp -- the Content Filtering Preferences panel:
// its round trip through the document, the enabling of its groups by the
// proxy boxes, the refused ports and server, Default, Update Now, and Reload
// and Save against the fake appliance.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <cstring>

#include "config/contact.h"
#include "editors/content_prefs_panel.h"
#include "rmc/rmc_admin.h"
#include "tests/shell/test_view_fixture.h"
#include "tests/support/fake_store.h"

namespace {

// Runs the content preferences panel inside a real console. A typical test fills the document's
// blocking section, clicks the panel's node so the controls take over its values, works the
// controls, and clicks another node, which makes the panel write back or refuse to leave. The
// outcome is read from the section, the document's modified mark and the messages collected in
// f.sink. The section has to be filled before the first click, because the panel reads it when it
// opens. Reload, Save and Update Now are tried with a lent store or a fake appliance.
constexpr int NODE_CONTENT_PREFS = 12;
// Going to this node is how the tests leave the panel and so trigger its commit; nothing on the
// page it opens is examined.
constexpr int NODE_DNS = 2;

// Value-initialised, so whatever is not set here starts at zero. The values pass all the panel's
// checks, which lets a test spoil one field and know that this field alone is refused.
blocking_rec sample_blocking()
{
    blocking_rec blocking{};
    blocking.proxy_port = 8080;
    blocking.options = BLOCKING_OPT_TRADITIONAL_PROXY | BLOCKING_OPT_BLOCK_JAVASCRIPT | 0x40;   // 0x40: carried
    set_text(blocking.websense_server, "10.0.0.5");
    blocking.websense_port = 15868;
    // 0x10 belongs to no box the tests work. It has to outlive a commit, so unticking the daily
    // box must leave exactly 0x10 and not 0.
    blocking.update_options = BLOCKING_UPDATE_DAILY | 0x10;
    // The number doubles as the index in the day combo box: 3 shows as Wednesday, and picking
    // index 6 later stores 6.
    blocking.update_day = 3;
    return blocking;
}

// Takes an id without a widget type, so labels, group boxes, edits and buttons can stand in one
// list. The panel holding the control must be open.
bool enabled(ViewFixture& f, int id)
{
    return f.panel()->GetDlgItem(id)->isEnabled();
}

bool checked(ViewFixture& f, int id)
{
    return f.control<QCheckBox>(id)->isChecked();
}

}  // namespace

// Every slot builds its own fixture, so no state passes from one test to the next and each can be
// run alone.
class TestContentPrefsPanel : public QObject {
    Q_OBJECT

private slots:
    // Opens the same section twice: the first visit changes nothing and must leave no trace, the
    // second changes nearly every control and must arrive in the record field by field.
    void editsTheSectionThroughTheDocument()
    {
        ViewFixture f;
        blocking_rec& blocking = f.doc()->m_Config.blocking;
        blocking = sample_blocking();
        f.clear_modified();
        // Copied before the panel opens, so the comparison after the visit covers the fill as well
        // as the commit.
        const blocking_rec before = blocking;
        f.click(NODE_CONTENT_PREFS);
        QVERIFY(f.panel_as<CContentPrefsPanel>());
        QCOMPARE(f.control<QLabel>(IDC_PANEL_TITLE)->text(), QString("Velk Box Content Preferences"));
        QVERIFY(checked(f, IDC_CP_TRADITIONAL));
        QVERIFY(!checked(f, IDC_CP_TRANSPARENT));
        QVERIFY(!checked(f, IDC_CP_JAVA));
        QVERIFY(checked(f, IDC_CP_JAVASCRIPT));
        QVERIFY(!checked(f, IDC_CP_ACTIVEX));
        QVERIFY(checked(f, IDC_CP_DAILY_UPDATES));
        QCOMPARE(f.control<QLineEdit>(IDC_CP_PROXY_PORT)->text(), QString("8080"));
        QCOMPARE(f.control<QLineEdit>(IDC_CP_SERVER)->text(), QString("10.0.0.5"));
        QCOMPARE(f.control<QLineEdit>(IDC_CP_SERVER_PORT)->text(), QString("15868"));
        QCOMPARE(f.control<QComboBox>(IDC_CP_UPDATE_DAY)->currentText(), QString("Wednesday"));
        QVERIFY(enabled(f, IDC_CP_PROXY_PORT));
        QVERIFY(enabled(f, IDC_CP_SERVER));
        QVERIFY(enabled(f, IDC_CP_UPDATE_NOW));

        f.click(NODE_DNS);
        // Compares the whole record, its flags included, so an idle visit may not even set
        // SECTION_MODIFIED.
        QVERIFY(std::memcmp(&before, &blocking, sizeof blocking) == 0);
        QVERIFY(!f.doc()->IsModified());

        f.click(NODE_CONTENT_PREFS);
        // A click flips a box. Starting from the sample, transparent, Java and ActiveX go on,
        // JavaScript and the daily update go off, and the traditional box is left ticked.
        f.control<QCheckBox>(IDC_CP_TRANSPARENT)->click();
        f.control<QCheckBox>(IDC_CP_JAVA)->click();
        f.control<QCheckBox>(IDC_CP_JAVASCRIPT)->click();
        f.control<QCheckBox>(IDC_CP_ACTIVEX)->click();
        f.control<QCheckBox>(IDC_CP_DAILY_UPDATES)->click();
        // 65535 here and 1 for the server port are the two ends of the accepted range, so neither
        // may raise a message.
        f.control<QLineEdit>(IDC_CP_PROXY_PORT)->setText("65535");
        // An empty server is accepted although a proxy is on; the address check applies to text
        // that is there.
        f.control<QLineEdit>(IDC_CP_SERVER)->setText("");
        f.control<QLineEdit>(IDC_CP_SERVER_PORT)->setText("1");
        f.control<QComboBox>(IDC_CP_UPDATE_DAY)->setCurrentIndex(6);
        f.click(NODE_DNS);
        QVERIFY(f.sink.Texts().isEmpty());
        QCOMPARE(blocking.options, BLOCKING_OPT_TRADITIONAL_PROXY | BLOCKING_OPT_TRANSPARENT_PROXY |
                                       BLOCKING_OPT_BLOCK_JAVA | BLOCKING_OPT_BLOCK_ACTIVEX | 0x40u);
        QCOMPARE(blocking.proxy_port, uint16_t(65535));
        QCOMPARE(blocking.websense_port, uint16_t(1));
        QCOMPARE(QString::fromLatin1(blocking.websense_server), QString());
        QCOMPARE(blocking.update_day, uint16_t(6));
        QCOMPARE(blocking.update_options, 0x10u);
        QVERIFY(blocking.flags & SECTION_MODIFIED);
        QVERIFY(f.doc()->IsModified());
    }

    // Leaves without editing anything, so the zeros must come from the commit itself. A record
    // with stray bytes in pad4 is therefore altered by a plain visit, unlike the zero-filled
    // sample in the test above.
    void commitClearsTheTrailingBytes()
    {
        ViewFixture f;
        blocking_rec& blocking = f.doc()->m_Config.blocking;
        blocking = sample_blocking();
        std::memset(blocking.pad4, 0x77, sizeof blocking.pad4);
        f.click(NODE_CONTENT_PREFS);
        f.click(NODE_DNS);
        for (uint8_t byte : blocking.pad4)
            QCOMPARE(byte, uint8_t(0));
        QCOMPARE(blocking.update_day, uint16_t(3));
    }

    // Walks through the box combinations. The proxy port follows the traditional box alone, while
    // the WebSENSE and list groups are on as soon as either proxy box is ticked.
    void proxyBoxesEnableTheGroups()
    {
        ViewFixture f;
        f.doc()->m_Config.blocking = sample_blocking();
        f.click(NODE_CONTENT_PREFS);
        const int websense[] = {IDC_CP_SERVER_LABEL, IDC_CP_SERVER, IDC_CP_SERVER_PORT_LABEL, IDC_CP_SERVER_PORT,
                                IDC_CP_WEBSENSE_GROUP};
        const int lists[] = {IDC_CP_UPDATE_DAY_LABEL, IDC_CP_LIST_GROUP, IDC_CP_UPDATE_DAY, IDC_CP_UPDATE_NOW,
                             IDC_CP_DAILY_UPDATES};
        // True only if all controls of both groups are in the state asked for. A half-switched
        // group fails for true and for false alike, so it can't slip through either check.
        auto groups_enabled = [&](bool on) {
            for (int id : websense)
                if (enabled(f, id) != on)
                    return false;
            for (int id : lists)
                if (enabled(f, id) != on)
                    return false;
            return true;
        };
        // Traditional off, transparent off: everything but the boxes is off.
        f.control<QCheckBox>(IDC_CP_TRADITIONAL)->click();
        QVERIFY(!enabled(f, IDC_CP_PROXY_PORT));
        QVERIFY(!enabled(f, IDC_CP_PROXY_PORT_LABEL));
        QVERIFY(groups_enabled(false));
        // Transparent alone enables the groups but not the proxy port.
        f.control<QCheckBox>(IDC_CP_TRANSPARENT)->click();
        QVERIFY(groups_enabled(true));
        QVERIFY(!enabled(f, IDC_CP_PROXY_PORT));
        // Traditional on and off again while transparent is on: the groups stay.
        f.control<QCheckBox>(IDC_CP_TRADITIONAL)->click();
        QVERIFY(enabled(f, IDC_CP_PROXY_PORT));
        // Unticking the traditional box must take the transparent one into account before it turns
        // the groups off.
        f.control<QCheckBox>(IDC_CP_TRADITIONAL)->click();
        QVERIFY(groups_enabled(true));
        f.control<QCheckBox>(IDC_CP_TRANSPARENT)->click();
        QVERIFY(groups_enabled(false));

        // With both proxies off the WebSENSE server is not checked.
        f.control<QLineEdit>(IDC_CP_SERVER)->setText("filter.example.org");
        // The same host name is refused with "Invalid IP Address." while a proxy is on; here it is
        // stored as typed.
        f.click(NODE_DNS);
        QVERIFY(f.sink.Texts().isEmpty());
        QCOMPARE(QString::fromLatin1(f.doc()->m_Config.blocking.websense_server), QString("filter.example.org"));
    }

    // One bad field per row. 0 and 65536 lie just outside 1 to 65535 and get the range message,
    // letters fail earlier as no integer, and an address of three parts counts as invalid.
    void refusedFieldsKeepThePanel_data()
    {
        QTest::addColumn<bool>("traditional");
        QTest::addColumn<int>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString range = "Please enter an integer between 1 and 65535.";
        QTest::newRow("proxy port 0") << true << IDC_CP_PROXY_PORT << "0" << range;
        QTest::newRow("proxy port 65536") << true << IDC_CP_PROXY_PORT << "65536" << range;
        QTest::newRow("proxy port off and 0") << false << IDC_CP_PROXY_PORT << "0" << range;
        QTest::newRow("proxy port letters") << true << IDC_CP_PROXY_PORT << "x" << "Please enter an integer.";
        QTest::newRow("server port 0") << true << IDC_CP_SERVER_PORT << "0" << range;
        QTest::newRow("host name") << true << IDC_CP_SERVER << "filter.example.org" << "Invalid IP Address.";
        QTest::newRow("short address") << true << IDC_CP_SERVER << "10.0.5" << "Invalid IP Address.";
    }
    // All other fields keep the sample's valid values, so exactly one message is expected and it
    // must belong to the field typed into.
    void refusedFieldsKeepThePanel()
    {
        QFETCH(bool, traditional);
        QFETCH(int, control);
        QFETCH(QString, text);
        QFETCH(QString, message);
        ViewFixture f;
        blocking_rec& blocking = f.doc()->m_Config.blocking;
        blocking = sample_blocking();
        if (!traditional)
            blocking.options = BLOCKING_OPT_TRANSPARENT_PROXY;
        // Taken after the options may have been replaced, so it matches what the panel is about to
        // load.
        const blocking_rec before = blocking;
        f.click(NODE_CONTENT_PREFS);
        // Typed while the edit took input; a port stays checked when its
        // proxy is off and the edit disabled.
        f.control<QLineEdit>(control)->setText(text);
        f.click(NODE_DNS);
        QCOMPARE(f.sink.Texts(), QStringList({message}));
        QVERIFY(f.panel_as<CContentPrefsPanel>());
        QVERIFY(std::memcmp(&before, &blocking, sizeof blocking) == 0);
        // A disabled edit can't take the focus, so the row with the proxy port switched off skips
        // this check. The others poll, as the focus may arrive after the message.
        if (enabled(f, control))
            QTRY_VERIFY(f.panel()->GetDlgItem(control)->hasFocus());
    }

    // Runs the command twice, since it asks first: No must leave the section alone, and Yes must
    // refill both the section and the open form.
    void defaultResetsTheSection()
    {
        ViewFixture f;
        blocking_rec& blocking = f.doc()->m_Config.blocking;
        blocking = sample_blocking();
        f.clear_modified();
        f.click(NODE_CONTENT_PREFS);
        QVERIFY(f.enabled(ID_SECTION_DEFAULT));
        QVERIFY(f.run(ID_SECTION_DEFAULT));   // answered No
        QCOMPARE(f.sink.Texts(), QStringList({"Are you sure you want to default this section?"}));
        QCOMPARE(blocking.proxy_port, uint16_t(8080));
        f.sink.Answer(IDYES);
        QVERIFY(f.run(ID_SECTION_DEFAULT));
        QCOMPARE(blocking.proxy_port, uint16_t(2784));
        QCOMPARE(f.control<QLineEdit>(IDC_CP_PROXY_PORT)->text(), QString("2784"));
        QCOMPARE(f.control<QLineEdit>(IDC_CP_SERVER_PORT)->text(), QString("15868"));
        QCOMPARE(f.control<QComboBox>(IDC_CP_UPDATE_DAY)->currentText(), QString("Friday"));
        QVERIFY(checked(f, IDC_CP_DAILY_UPDATES));
        // Compared with the section instead of a fixed value: the test demands that box, port edit
        // and option bit agree, whichever way the default sets them.
        QCOMPARE(checked(f, IDC_CP_TRADITIONAL), bool(blocking.options & BLOCKING_OPT_TRADITIONAL_PROXY));
        QCOMPARE(enabled(f, IDC_CP_PROXY_PORT), bool(blocking.options & BLOCKING_OPT_TRADITIONAL_PROXY));
        QVERIFY(f.doc()->IsModified());
    }

    void updateNowAsksTheApplianceOnly()
    {
        ViewFixture f;
        f.doc()->m_Config.blocking = sample_blocking();
        f.click(NODE_CONTENT_PREFS);
        // Offline: nothing is sent, nothing shown.
        f.control<QPushButton>(IDC_CP_UPDATE_NOW)->click();
        QVERIFY(f.sink.Texts().isEmpty());

        // Lent while the panel is already open, so the button has to find the connection at the
        // moment of the click.
        FakeStore store(true);
        f.lend_connection(store.store());
        store.set_reply(RMC_CMD_UPDATE_LISTS, FakeStore::failure(EIO));
        f.control<QPushButton>(IDC_CP_UPDATE_NOW)->click();
        // Exactly one request shows that the earlier offline click was not kept back and sent now.
        QCOMPARE(store.requests.size(), size_t(1));
        QCOMPARE(store.requests[0].command, RMC_CMD_UPDATE_LISTS);
        QVERIFY(f.sink.Texts().isEmpty());
        QVERIFY(!f.doc()->IsModified());
    }

    // Follows one record from the appliance into the form and, after an edit, back again.
    void reloadAndSaveWithTheFakeAppliance()
    {
        ViewFixture f;
        QVERIFY(f.connect_appliance());
        blocking_rec stored = sample_blocking();
        // The record goes in as its raw bytes and is read back below with memcpy, so the stored
        // form must have the size and layout of blocking_rec.
        f.appliance->put("blocking", std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&stored),
                                                          reinterpret_cast<uint8_t*>(&stored) + sizeof stored));
        f.doc()->m_bExpertMode = 1;
        f.clear_modified();
        f.click(NODE_CONTENT_PREFS);
        QVERIFY(f.run(ID_SECTION_RELOAD));
        QCOMPARE(f.sink.Texts(), QStringList({"Section reloaded successfully."}));
        QCOMPARE(f.control<QLineEdit>(IDC_CP_PROXY_PORT)->text(), QString("8080"));
        QVERIFY(!(f.doc()->m_Config.blocking.flags & SECTION_MODIFIED));

        f.sink.Clear();
        f.control<QLineEdit>(IDC_CP_SERVER)->setText("10.0.0.9");
        QVERIFY(f.run(ID_SECTION_SAVE));
        QCOMPARE(f.sink.Texts(), QStringList({"Section saved successfully."}));
        std::vector<uint8_t> sent = f.appliance->get("blocking");
        QCOMPARE(sent.size(), sizeof(blocking_rec));
        blocking_rec received;
        std::memcpy(&received, sent.data(), sizeof received);
        QCOMPARE(QString::fromLatin1(received.websense_server), QString("10.0.0.9"));
        std::vector<uint16_t> commands;
        // Requests of other kinds are skipped; what counts is that the section travels between the
        // begin and the end of a write.
        for (const FakeAppliance::Request& request : f.appliance->requests())
            if (request.command == CMD_WRITE_BEGIN || request.command == CMD_BLOCKING ||
                request.command == CMD_WRITE_END)
                commands.push_back(request.command);
        QCOMPARE(commands, std::vector<uint16_t>({CMD_WRITE_BEGIN, CMD_BLOCKING, CMD_WRITE_END}));
        // Sent, and still counted as modified, through a reload too.
        QVERIFY(f.doc()->m_Config.blocking.flags & SECTION_MODIFIED);
        QVERIFY(f.doc()->IsModified());
        QVERIFY(f.run(ID_SECTION_RELOAD));
        QVERIFY(f.doc()->m_Config.blocking.flags & SECTION_MODIFIED);
    }

    void failedReloadLeavesTheSection()
    {
        ViewFixture f;
        FakeStore store(true);
        store.fail("read", EIO, "blocking");
        f.lend_connection(store.store());
        f.doc()->m_Config.blocking = sample_blocking();
        f.click(NODE_CONTENT_PREFS);
        // Called on the panel directly to see its return value. The proxy port below must still be
        // the sample's 8080, so a failed read may not leave a half-filled section.
        QVERIFY(!f.panel_as<CContentPrefsPanel>()->Reload());
        QCOMPARE(f.doc()->m_Config.blocking.proxy_port, uint16_t(8080));
    }

    void screenshot()
    {
        ViewFixture f;
        f.doc()->m_Config.blocking = sample_blocking();
        f.frame()->resize(800, 560);
        f.click(NODE_CONTENT_PREFS);
        // Runs the event loop for a moment so the window can be laid out and painted before it is
        // grabbed.
        QTest::qWait(50);
        QVERIFY(f.frame()->grab().save(ArtifactPath("main_window_content_prefs.png")));
    }
};

// Supplies main() with a QApplication, which widgets need. The Q_OBJECT class lives in a source
// file, so its moc output has to be included after it.
QTEST_MAIN(TestContentPrefsPanel)
#include "test_content_prefs_panel.moc"
