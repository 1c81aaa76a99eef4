// test_remote_logging_panel.cpp -- the Remote Logging panel: facilities and
// priorities between their codes and the combos, the server and its Enable
// box, the refused server and port, the address history, Default, and
// Reload and Save against the fake appliance.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <cstring>

#include "config/admin_sections.h"
#include "editors/remote_logging_panel.h"
#include "shell/velkadm_app.h"
#include "tests/shell/test_view_fixture.h"
#include "tests/support/fake_store.h"
#include "tests/uikit/support/focused_keys.h"

namespace {

constexpr int NODE_REMOTE_LOGGING = 9;
constexpr int NODE_DNS = 2;

// 10.1.2.3 in network order, as the record holds it.
uint32_t address(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    uint32_t value;
    const uint8_t bytes[4] = {a, b, c, d};
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// Facilities are stored as their code times 8: 136 is 17 * 8, 24 is 3 * 8 and 184 is 23 * 8.
// Priorities are stored as the plain severity, or as LOG_PRIORITY_NONE for none.
log_rec sample_log()
{
    log_rec log{};
    log.reserved = 0x01020304;
    // The year option is bit 0, clear in 0x6, so ticking its box must give 0x7 with the other two
    // bits intact.
    log.log_options = 0x6;   // other bits than the year's are carried
    log.server = address(10, 1, 2, 3);
    log.port = 1514;
    log.pad1 = 0xBEEF;
    log.filter_facility = 136;   // LOCAL1
    log.nat_facility = 24;       // DAEMON
    log.open_priority = LOG_PRIORITY_NONE;
    log.close_priority = 5;
    log.www_facility = 184;      // LOCAL7
    // Zero is a real severity, EMERG, and must not be taken for NONE.
    log.www_priority = 0;
    return log;
}

QString combo_text(ViewFixture& f, int id)
{
    return f.control<QComboBox>(id)->currentText();
}

// Picks by the exact item text. A text that is not in the list gives index -1, which clears the
// selection instead of choosing a neighbour.
void choose(ViewFixture& f, int id, const QString& text)
{
    QComboBox* combo = f.control<QComboBox>(id);
    combo->setCurrentIndex(combo->findText(text));
}

}  // namespace

// Every panel test here works on its own ViewFixture. The address history is the exception to that
// isolation, as it belongs to the application object.
class TestRemoteLoggingPanel : public QObject {
    Q_OBJECT

private slots:
    // The facility list leaves out codes 12 to 15, so items 0 to 11 equal their codes and later
    // items lie 4 below: 136 / 8 is code 17, which is item 13.
    void codesAndItems()
    {
        QCOMPARE(LogFacilityItem(136), 13);
        QCOMPARE(LogFacilityValue(11), 88u);    // FTP
        QCOMPARE(LogFacilityValue(19), 184u);   // LOCAL7
        // Goes through all 20 items, including the step from item 11 to item 12 where the gap in
        // the codes lies.
        for (int item = 0; item < 20; item++)
            QCOMPARE(LogFacilityItem(LogFacilityValue(item)), item);
        // Codes 12 to 15, codes past LOCAL7 and values that are no code
        // times 8 have no item.
        for (uint32_t field : {96u, 120u, 192u, 137u})
            QCOMPARE(LogFacilityItem(field), -1);
        // NONE is stored as 16 but comes first in the list, so each severity sits one item after
        // its own number: 5 is item 6.
        QCOMPARE(LogPriorityItem(16), 0);
        QCOMPARE(LogPriorityItem(5), 6);
        QCOMPARE(LogPriorityValue(0), 16u);
        QCOMPARE(LogPriorityValue(6), 5u);
        // 9 is neither a severity from 0 to 7 nor the 16 that stands for NONE.
        QCOMPARE(LogPriorityItem(9), -1);
    }

    void editsTheSectionThroughTheDocument()
    {
        ViewFixture f;
        log_rec& log = f.doc()->m_Config.log;
        log = sample_log();
        f.clear_modified();
        // Copied after the sample is stored and the modified state cleared, so that the byte
        // comparison after an idle visit includes the flags and the words the panel does not show.
        const log_rec before = log;
        f.click(NODE_REMOTE_LOGGING);
        QVERIFY(f.panel_as<CRemoteLoggingPanel>());
        QCOMPARE(f.control<QLabel>(IDC_PANEL_TITLE)->text(), QString("Remote Logging"));
        QComboBox* facility = f.control<QComboBox>(IDC_LOG_NAT_FACILITY);
        // Twelve codes from 0 to 11 plus eight from 16 to 23 make the 20 items.
        QCOMPARE(facility->count(), 20);
        QCOMPARE(facility->itemText(0), QString("KERN"));
        QCOMPARE(facility->itemText(19), QString("LOCAL7"));
        QComboBox* priority = f.control<QComboBox>(IDC_LOG_WWW_PRIORITY);
        // NONE and the eight severities from 0 to 7.
        QCOMPARE(priority->count(), 9);
        QCOMPARE(priority->itemText(0), QString("NONE"));
        QCOMPARE(priority->itemText(8), QString("DEBUG - 7"));

        // The box reflects the server address: it is checked because the sample's server is not
        // 0.0.0.0.
        QVERIFY(f.control<QCheckBox>(IDC_LOG_ENABLE)->isChecked());
        QCOMPARE(combo_text(f, IDC_LOG_SERVER), QString("10.1.2.3"));
        QCOMPARE(f.control<QLineEdit>(IDC_LOG_PORT)->text(), QString("1514"));
        QCOMPARE(combo_text(f, IDC_LOG_FILTER_FACILITY), QString("LOCAL1"));
        QCOMPARE(combo_text(f, IDC_LOG_NAT_FACILITY), QString("DAEMON"));
        QCOMPARE(combo_text(f, IDC_LOG_WWW_FACILITY), QString("LOCAL7"));
        QCOMPARE(combo_text(f, IDC_LOG_OPEN_PRIORITY), QString("NONE"));
        QCOMPARE(combo_text(f, IDC_LOG_CLOSE_PRIORITY), QString("NOTICE - 5"));
        QCOMPARE(combo_text(f, IDC_LOG_WWW_PRIORITY), QString("EMERG - 0"));
        QVERIFY(!f.control<QCheckBox>(IDC_LOG_YEAR)->isChecked());
        QVERIFY(f.control<QComboBox>(IDC_LOG_SERVER)->isEnabled());

        f.click(NODE_DNS);
        QVERIFY(std::memcmp(&before, &log, sizeof log) == 0);
        QVERIFY(!f.doc()->IsModified());

        f.click(NODE_REMOTE_LOGGING);
        // The server combo is editable, so the address is set as text. The facility and priority
        // combos are set by item through choose().
        f.control<QComboBox>(IDC_LOG_SERVER)->setEditText("192.168.7.9");
        // The highest port the 16-bit field can hold, and so the upper edge of the accepted range.
        f.control<QLineEdit>(IDC_LOG_PORT)->setText("65535");
        choose(f, IDC_LOG_FILTER_FACILITY, "FTP");
        choose(f, IDC_LOG_NAT_FACILITY, "LOCAL7");
        choose(f, IDC_LOG_WWW_FACILITY, "KERN");
        choose(f, IDC_LOG_OPEN_PRIORITY, "NOTICE - 5");
        choose(f, IDC_LOG_CLOSE_PRIORITY, "NONE");
        choose(f, IDC_LOG_WWW_PRIORITY, "DEBUG - 7");
        f.control<QCheckBox>(IDC_LOG_YEAR)->click();
        f.click(NODE_DNS);
        QVERIFY(f.sink.Texts().isEmpty());
        QCOMPARE(log.server, address(192, 168, 7, 9));
        QCOMPARE(log.port, uint16_t(65535));
        // FTP is item 11, below the gap, so it is stored as 11 * 8 = 88. LOCAL7 is item 19, above
        // it, and is stored as (19 + 4) * 8 = 184.
        QCOMPARE(log.filter_facility, 88u);
        QCOMPARE(log.nat_facility, 184u);
        QCOMPARE(log.www_facility, 0u);
        QCOMPARE(log.open_priority, 5u);
        QCOMPARE(log.close_priority, 16u);
        QCOMPARE(log.www_priority, 7u);
        QCOMPARE(log.log_options, 0x7u);
        QCOMPARE(log.reserved, before.reserved);
        QCOMPARE(log.pad1, before.pad1);
        QVERIFY(log.flags & SECTION_MODIFIED);
        QVERIFY(f.doc()->IsModified());
    }

    // A stored value with no matching item shows as an empty selection, index -1. Leaving the
    // panel must then keep the field as it was, or a mere visit would alter the section.
    void valuesWithoutAnItemAreKept()
    {
        ViewFixture f;
        log_rec& log = f.doc()->m_Config.log;
        log = sample_log();
        log.nat_facility = 96;      // code 12: no item
        log.close_priority = 9;     // no severity
        f.clear_modified();
        f.click(NODE_REMOTE_LOGGING);
        QCOMPARE(f.control<QComboBox>(IDC_LOG_NAT_FACILITY)->currentIndex(), -1);
        QCOMPARE(f.control<QComboBox>(IDC_LOG_CLOSE_PRIORITY)->currentIndex(), -1);
        f.click(NODE_DNS);
        QCOMPARE(log.nat_facility, 96u);
        QCOMPARE(log.close_priority, 9u);
        QVERIFY(!f.doc()->IsModified());
    }

    void clearingTheEnableBoxTurnsLoggingOff()
    {
        ViewFixture f;
        log_rec& log = f.doc()->m_Config.log;
        log = sample_log();
        f.click(NODE_REMOTE_LOGGING);
        f.control<QCheckBox>(IDC_LOG_ENABLE)->click();
        QCOMPARE(combo_text(f, IDC_LOG_SERVER), QString("0.0.0.0"));
        // Labels, a combo and a line edit are mixed here, so they are looked up as plain widgets
        // and not by type.
        for (int id : {IDC_LOG_SERVER_LABEL, IDC_LOG_SERVER, IDC_LOG_PORT_LABEL, IDC_LOG_PORT})
            QVERIFY(!f.panel()->GetDlgItem(id)->isEnabled());
        // A port typed before the box was cleared is not checked nor taken.
        f.control<QLineEdit>(IDC_LOG_PORT)->setText("99999");
        f.click(NODE_DNS);
        QVERIFY(f.sink.Texts().isEmpty());
        QCOMPARE(log.server, 0u);
        QCOMPARE(log.port, uint16_t(1514));

        // Shown again, the section is off: the box is clear, the controls
        // disabled; checking it enables them.
        f.click(NODE_REMOTE_LOGGING);
        QVERIFY(!f.control<QCheckBox>(IDC_LOG_ENABLE)->isChecked());
        QVERIFY(!f.control<QComboBox>(IDC_LOG_SERVER)->isEnabled());
        f.control<QCheckBox>(IDC_LOG_ENABLE)->click();
        QVERIFY(f.control<QComboBox>(IDC_LOG_SERVER)->isEnabled());
        // An enabled server of 0.0.0.0 is logging off all the same.
        f.click(NODE_DNS);
        QVERIFY(f.sink.Texts().isEmpty());
        QCOMPARE(log.server, 0u);
    }

    // The server must be four numbers, so a host name is refused as well. An empty port counts as
    // an error and is not read as 0.
    void badServerOrPortKeepsThePanel_data()
    {
        QTest::addColumn<int>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("three numbers") << IDC_LOG_SERVER << "10.1.2" << "Invalid IP Address.";
        QTest::newRow("host name") << IDC_LOG_SERVER << "loghost" << "Invalid IP Address.";
        QTest::newRow("port past 16 bits") << IDC_LOG_PORT << "70000" << "Please enter an integer between 0 and 65535.";
        QTest::newRow("port letters") << IDC_LOG_PORT << "syslog" << "Please enter an integer between 0 and 65535.";
        QTest::newRow("port empty") << IDC_LOG_PORT << "" << "Please enter an integer between 0 and 65535.";
    }
    // Expects a single message, the same panel still open and the focus on the faulty control.
    void badServerOrPortKeepsThePanel()
    {
        QFETCH(int, control);
        QFETCH(QString, text);
        QFETCH(QString, message);
        ViewFixture f;
        f.doc()->m_Config.log = sample_log();
        const log_rec before = f.doc()->m_Config.log;
        f.click(NODE_REMOTE_LOGGING);
        // The server is a combo box and the port a line edit, so each needs its own type and its
        // own call to set the text.
        if (control == IDC_LOG_SERVER)
            f.control<QComboBox>(control)->setEditText(text);
        else
            f.control<QLineEdit>(control)->setText(text);
        f.click(NODE_DNS);
        QCOMPARE(f.sink.Texts(), QStringList({message}));
        QVERIFY(f.panel_as<CRemoteLoggingPanel>());
        QTRY_VERIFY(f.panel()->GetDlgItem(control)->hasFocus());
        // The whole record is compared, because a refusal must not leave some of the other fields
        // already written.
        QVERIFY(std::memcmp(&before, &f.doc()->m_Config.log, sizeof before) == 0);
    }

    // Fifteen characters are the length of the longest dotted address, such as 192.168.100.100.
    // Sixteen are typed and the last is dropped.
    void serverTakesFifteenCharacters()
    {
        ViewFixture f;
        f.doc()->m_Config.log = sample_log();
        f.click(NODE_REMOTE_LOGGING);
        QLineEdit* edit = f.control<QComboBox>(IDC_LOG_SERVER)->lineEdit();
        // The sample address has to go first, since its 8 characters would count towards the
        // limit.
        edit->clear();
        QTest::keyClicks(edit, "192.168.100.1001");
        QCOMPARE(edit->text(), QString("192.168.100.100"));
    }

    void serverComboKeepsTheAddressHistory()
    {
        ViewFixture f;
        f.doc()->m_Config.log = sample_log();
        CVelkadmApp* app = GetVelkadmApp();
        // The history is shared by the whole application. Emptying it first makes the count of one
        // item below hold whatever ran before.
        app->m_IpMru.clear();
        app->m_IpMru.Add("10.9.9.9");
        f.click(NODE_REMOTE_LOGGING);
        // Keyboard focus needs a shown and active window, so this has to come before the clicks
        // and keys.
        f.frame()->show();
        f.frame()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.frame()));
        QComboBox* server = f.control<QComboBox>(IDC_LOG_SERVER);
        // A click into the server's field fills its list from the history.
        QTest::mouseClick(server->lineEdit(), Qt::LeftButton);
        QTRY_VERIFY(server->lineEdit()->hasFocus());
        QCOMPARE(server->count(), 1);
        QCOMPARE(server->itemText(0), QString("10.9.9.9"));
        // Filling the list must not replace the address already shown in the field.
        QCOMPARE(server->currentText(), QString("10.1.2.3"));
        // What is typed joins the history when Tab moves on.
        server->lineEdit()->selectAll();
        TypeKeys("10.4.4.4");
        PressKey(Qt::Key_Tab);
        QTRY_VERIFY(!server->lineEdit()->hasFocus());
        QVERIFY(app->m_IpMru.contains("10.4.4.4"));
    }

    // The sample differs from the defaults in its server, port, NAT and WWW facilities and WWW
    // priority, so those are the values that show the reset.
    void defaultResetsTheSection()
    {
        ViewFixture f;
        log_rec& log = f.doc()->m_Config.log;
        log = sample_log();
        f.clear_modified();
        f.click(NODE_REMOTE_LOGGING);
        QVERIFY(f.enabled(ID_SECTION_DEFAULT));
        QVERIFY(f.run(ID_SECTION_DEFAULT));   // answered No
        QCOMPARE(f.sink.Texts(), QStringList({"Are you sure you want to default this section?"}));
        QCOMPARE(log.port, uint16_t(1514));
        // Set ahead of the command, which asks its question before it returns. The run before this
        // one had no such answer and changed nothing.
        f.sink.Answer(IDYES);
        QVERIFY(f.run(ID_SECTION_DEFAULT));
        QCOMPARE(log.server, 0u);
        QCOMPARE(log.port, uint16_t(514));
        QCOMPARE(combo_text(f, IDC_LOG_FILTER_FACILITY), QString("LOCAL1"));
        QCOMPARE(combo_text(f, IDC_LOG_NAT_FACILITY), QString("LOCAL0"));
        QCOMPARE(combo_text(f, IDC_LOG_WWW_FACILITY), QString("LOCAL2"));
        QCOMPARE(combo_text(f, IDC_LOG_OPEN_PRIORITY), QString("NONE"));
        QCOMPARE(combo_text(f, IDC_LOG_CLOSE_PRIORITY), QString("NOTICE - 5"));
        QCOMPARE(combo_text(f, IDC_LOG_WWW_PRIORITY), QString("NOTICE - 5"));
        QCOMPARE(f.control<QLineEdit>(IDC_LOG_PORT)->text(), QString("514"));
        QVERIFY(!f.control<QCheckBox>(IDC_LOG_ENABLE)->isChecked());
        QVERIFY(!f.control<QLineEdit>(IDC_LOG_PORT)->isEnabled());
        QVERIFY(f.doc()->IsModified());
    }

    void reloadAndSaveWithTheFakeAppliance()
    {
        ViewFixture f;
        QVERIFY(f.connect_appliance());
        log_rec stored = sample_log();
        f.appliance->put("log", std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&stored),
                                                     reinterpret_cast<uint8_t*>(&stored) + sizeof stored));
        f.doc()->m_bExpertMode = 1;
        // Set beforehand to show that a successful reload clears the bit for this section. The
        // Remote Administration section behaves differently and keeps it.
        f.doc()->m_Config.log.flags |= SECTION_MODIFIED;
        f.click(NODE_REMOTE_LOGGING);
        QVERIFY(f.run(ID_SECTION_RELOAD));
        QCOMPARE(f.sink.Texts(), QStringList({"Section reloaded successfully."}));
        QCOMPARE(combo_text(f, IDC_LOG_SERVER), QString("10.1.2.3"));
        QVERIFY(!(f.doc()->m_Config.log.flags & SECTION_MODIFIED));

        f.sink.Clear();
        // Typed and then saved without leaving the panel, so Save has to take the text from the
        // control itself.
        f.control<QLineEdit>(IDC_LOG_PORT)->setText("2514");
        QVERIFY(f.run(ID_SECTION_SAVE));
        QCOMPARE(f.sink.Texts(), QStringList({"Section saved successfully."}));
        std::vector<uint8_t> sent = f.appliance->get("log");
        QCOMPARE(sent.size(), sizeof(log_rec));
        log_rec received;
        std::memcpy(&received, sent.data(), sizeof received);
        QCOMPARE(received.port, uint16_t(2514));
        QCOMPARE(received.server, address(10, 1, 2, 3));
        // Here a successful save leaves the section unmodified, even though the port was just
        // changed.
        QVERIFY(!(f.doc()->m_Config.log.flags & SECTION_MODIFIED));
        std::vector<uint16_t> commands;
        for (const FakeAppliance::Request& request : f.appliance->requests())
            if (request.command == CMD_WRITE_BEGIN || request.command == CMD_LOG || request.command == CMD_WRITE_END)
                commands.push_back(request.command);
        // The order matters as well as the content: the section's data must lie between the begin
        // and end commands, and be sent once.
        QCOMPARE(commands, std::vector<uint16_t>({CMD_WRITE_BEGIN, CMD_LOG, CMD_WRITE_END}));
    }

    // One store fails both ways: reading the section gives an error, and so does the reply to its
    // write command.
    void failedReloadAndSave()
    {
        ViewFixture f;
        FakeStore store(true);
        store.fail("read", EIO, "log");
        store.set_reply(CMD_LOG, FakeStore::failure(EIO));
        f.lend_connection(store.store());
        f.doc()->m_Config.log = sample_log();
        f.doc()->m_bExpertMode = 1;
        f.clear_modified();
        f.click(NODE_REMOTE_LOGGING);
        QVERIFY(!f.panel_as<CRemoteLoggingPanel>()->Reload());
        // The default port is 514, so finding 1514 shows that the failed read neither defaulted
        // nor replaced the record.
        QCOMPARE(f.doc()->m_Config.log.port, uint16_t(1514));
        QVERIFY(f.run(ID_SECTION_SAVE));
        QCOMPARE(f.sink.Texts().size(), 1);
        QVERIFY(f.sink.Texts().first().startsWith("Error saving section."));
        // The modified state was cleared and no field was edited, so the bit was set during the
        // save. It has to survive the failure, as the section has not been stored.
        QVERIFY(f.doc()->m_Config.log.flags & SECTION_MODIFIED);
    }

    void screenshot()
    {
        ViewFixture f;
        f.doc()->m_Config.log = sample_log();
        f.frame()->resize(800, 520);
        f.click(NODE_REMOTE_LOGGING);
        // Gives the event loop time to handle the resize and the new panel before the window is
        // grabbed. The test checks that the picture was saved, not how it looks.
        QTest::qWait(50);
        QVERIFY(f.frame()->grab().save(ArtifactPath("main_window_remote_logging.png")));
    }
};

// Each test source is a program of its own with its own main(), and the moc output for the class
// above is pulled in right after.
QTEST_MAIN(TestRemoteLoggingPanel)
#include "test_remote_logging_panel.moc"
