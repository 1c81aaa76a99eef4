// test_remote_admin_panel.cpp -- the Remote Administration panel: its round
// trip through the document, the enabling of each server's controls, the
// refused port, Default, and Reload and Save against the fake appliance.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <cstring>

#include "config/admin_sections.h"
#include "editors/remote_admin_panel.h"
#include "tests/shell/test_view_fixture.h"
#include "tests/support/fake_store.h"

namespace {

// Selecting another node, here the DNS one, is how these tests leave the panel: that is the moment
// the panel writes its controls back or refuses to go.
constexpr int NODE_REMOTE_ADMIN = 14;
constexpr int NODE_DNS = 2;

// The controls that follow a server's Enable box. The box itself is not listed, since it has to
// stay usable to switch the others back on.
const int WWW_IDS[3] = {IDC_WWW_ALLOW_UPDATES, IDC_WWW_PORT, IDC_WWW_PORT_LABEL};
const int RMC_IDS[3] = {IDC_RMC_ALLOW_UPDATES, IDC_RMC_PORT, IDC_RMC_PORT_LABEL};

// The two servers are set opposite ways, one on with updates refused and the other off with
// updates allowed, so controls wired to the wrong server show up in the checks.
apps_rec sample_apps()
{
    apps_rec apps{};
    // This word and the screen saver timeout have no control on the panel. Their distinct patterns
    // make an accidental overwrite visible.
    apps.reserved = 0x11223344;
    apps.www_enabled = 1;
    apps.www_allow_updates = 0;
    apps.www_port = 8080;
    apps.rmc_enabled = 0;
    apps.rmc_allow_updates = 1;
    apps.rmc_port = 7777;
    apps.screen_saver_timeout = 0x55667788;
    return apps;
}

}  // namespace

// Each test builds its own ViewFixture, so no document, panel or message list carries over from
// one test to the next.
class TestRemoteAdminPanel : public QObject {
    Q_OBJECT

    static bool group_enabled(ViewFixture& f, const int (&ids)[3])
    {
        // The two results differ only for a mixed group. States of true, true, false end with all
        // false and any true, which logs the warning and returns false.
        bool all = true, any = false;
        for (int id : ids) {
            bool on = f.panel()->GetDlgItem(id)->isEnabled();
            all = all && on;
            any = any || on;
        }
        // Half a group enabled is a fault of its own.
        if (all != any)
            qWarning("group partly enabled");
        return all && any;
    }

private slots:
    void editsTheSectionThroughTheDocument()
    {
        ViewFixture f;
        // A reference into the document, not a copy, so the later checks read what the panel wrote
        // there.
        apps_rec& apps = f.doc()->m_Config.apps;
        apps = sample_apps();
        f.clear_modified();
        // Taken after the clear, so the snapshot holds the flags as they stand when the panel
        // opens. The memcmp below covers the whole record, flags included.
        const apps_rec before = apps;
        f.click(NODE_REMOTE_ADMIN);
        QVERIFY(f.panel_as<CRemoteAdminPanel>());
        QCOMPARE(f.control<QLabel>(IDC_PANEL_TITLE)->text(), QString("Remote Administration"));
        QCOMPARE(f.control<QCheckBox>(IDC_WWW_ENABLE)->text(), QString("Enable: "));
        QCOMPARE(f.control<QCheckBox>(IDC_RMC_ALLOW_UPDATES)->text(), QString("Allow updates: "));
        QVERIFY(f.control<QCheckBox>(IDC_WWW_ENABLE)->isChecked());
        QVERIFY(!f.control<QCheckBox>(IDC_WWW_ALLOW_UPDATES)->isChecked());
        QVERIFY(!f.control<QCheckBox>(IDC_RMC_ENABLE)->isChecked());
        QVERIFY(f.control<QCheckBox>(IDC_RMC_ALLOW_UPDATES)->isChecked());
        QCOMPARE(f.control<QLineEdit>(IDC_WWW_PORT)->text(), QString("8080"));
        QCOMPARE(f.control<QLineEdit>(IDC_RMC_PORT)->text(), QString("7777"));
        QVERIFY(group_enabled(f, WWW_IDS));
        QVERIFY(!group_enabled(f, RMC_IDS));

        // A visit that changes nothing marks nothing.
        f.click(NODE_DNS);
        QVERIFY(std::memcmp(&before, &apps, sizeof apps) == 0);
        QVERIFY(!f.doc()->IsModified());

        // Ports are taken as typed, without a range; the Enable boxes switch
        // their server's controls.
        f.click(NODE_REMOTE_ADMIN);
        // The port fields are wider than 16 bits: 70000 must come back as 70000, not as the 4464
        // that a cut to 16 bits would leave. Zero is accepted as well.
        f.control<QLineEdit>(IDC_WWW_PORT)->setText("0");
        f.control<QLineEdit>(IDC_RMC_PORT)->setText("70000");
        // The sample has this server off, so the click turns it on. It must come before the click
        // on its Allow updates box, because Qt ignores click() on a disabled button.
        f.control<QCheckBox>(IDC_RMC_ENABLE)->click();
        QVERIFY(group_enabled(f, RMC_IDS));
        f.control<QCheckBox>(IDC_WWW_ENABLE)->click();
        QVERIFY(!group_enabled(f, WWW_IDS));
        f.control<QCheckBox>(IDC_RMC_ALLOW_UPDATES)->click();
        // The edits reach the record when the panel is left, so the field checks have to follow
        // this click.
        f.click(NODE_DNS);
        QVERIFY(!f.panel_as<CRemoteAdminPanel>());
        QCOMPARE(apps.www_enabled, 0u);
        QCOMPARE(apps.www_port, 0u);
        QCOMPARE(apps.rmc_enabled, 1u);
        QCOMPARE(apps.rmc_allow_updates, 0u);
        QCOMPARE(apps.rmc_port, 70000u);
        // The two words the panel does not show stay as they were.
        QCOMPARE(apps.reserved, before.reserved);
        QCOMPARE(apps.screen_saver_timeout, before.screen_saver_timeout);
        QVERIFY(apps.flags & SECTION_MODIFIED);
        QVERIFY(f.doc()->IsModified());
        QVERIFY(f.sink.Texts().isEmpty());
    }

    // Any nonzero flag shows as a checked box, and leaving the panel writes the box back as 0 or
    // 1. The stored 7 therefore becomes 1 though nobody touched the box.
    void storedFlagsReadAsBooleans()
    {
        ViewFixture f;
        apps_rec& apps = f.doc()->m_Config.apps;
        apps = sample_apps();
        apps.www_allow_updates = 7;
        f.click(NODE_REMOTE_ADMIN);
        QVERIFY(f.control<QCheckBox>(IDC_WWW_ALLOW_UPDATES)->isChecked());
        f.click(NODE_DNS);
        QCOMPARE(apps.www_allow_updates, 1u);
    }

    // Qt Test pairs this with the test of the same name without _data and runs that test once for
    // each row.
    void portThatIsNoNumberKeepsThePanel_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("text");
        QTest::newRow("www letters") << IDC_WWW_PORT << "eighty";
        QTest::newRow("rmc negative") << IDC_RMC_PORT << "-1";
        QTest::newRow("rmc empty") << IDC_RMC_PORT << "";
    }
    // A refused port must stop the change of node: one message appears, the panel stays, the focus
    // goes to the bad field and the stored ports keep their values.
    void portThatIsNoNumberKeepsThePanel()
    {
        QFETCH(int, port);
        QFETCH(QString, text);
        ViewFixture f;
        f.doc()->m_Config.apps = sample_apps();
        // The sample has this server off, which disables its port field, and a disabled widget
        // cannot take the focus that is checked for below.
        f.doc()->m_Config.apps.rmc_enabled = 1;
        f.clear_modified();
        f.click(NODE_REMOTE_ADMIN);
        f.control<QLineEdit>(port)->setText(text);
        f.click(NODE_DNS);
        QCOMPARE(f.sink.Texts(), QStringList({"Please enter a positive integer."}));
        QVERIFY(f.panel_as<CRemoteAdminPanel>());
        // Polled rather than checked once, because focus may arrive only after the event loop has
        // run.
        QTRY_VERIFY(f.control<QLineEdit>(port)->hasFocus());
        QCOMPARE(f.doc()->m_Config.apps.www_port, 8080u);
        QCOMPARE(f.doc()->m_Config.apps.rmc_port, 7777u);
    }

    void defaultResetsTheServersAndTheirControls()
    {
        ViewFixture f;
        apps_rec& apps = f.doc()->m_Config.apps;
        apps = sample_apps();
        // With this server off as well, both groups start disabled, so finding them enabled at the
        // end proves that Default refreshed them.
        apps.www_enabled = 0;
        f.clear_modified();
        f.click(NODE_REMOTE_ADMIN);
        QVERIFY(f.enabled(ID_SECTION_DEFAULT));
        QVERIFY(!group_enabled(f, WWW_IDS));
        // The result of run() does not carry the answer to the question: it is true here for No
        // and again below for Yes.
        QVERIFY(f.run(ID_SECTION_DEFAULT));   // answered No
        QCOMPARE(f.sink.Texts(), QStringList({"Are you sure you want to default this section?"}));
        QCOMPARE(apps.www_port, 8080u);
        QVERIFY(!f.doc()->IsModified());

        // The answer has to be set before the command runs, because the question is asked while
        // run() is still under way.
        f.sink.Answer(IDYES);
        QVERIFY(f.run(ID_SECTION_DEFAULT));
        QCOMPARE(apps.www_enabled, 1u);
        QCOMPARE(apps.www_port, 80u);
        QCOMPARE(apps.rmc_enabled, 1u);
        QCOMPARE(apps.rmc_allow_updates, 1u);
        QCOMPARE(apps.rmc_port, 77u);
        QVERIFY(f.control<QCheckBox>(IDC_WWW_ENABLE)->isChecked());
        QVERIFY(f.control<QCheckBox>(IDC_RMC_ENABLE)->isChecked());
        QCOMPARE(f.control<QLineEdit>(IDC_WWW_PORT)->text(), QString("80"));
        QCOMPARE(f.control<QLineEdit>(IDC_RMC_PORT)->text(), QString("77"));
        // The controls follow the boxes the Default checked.
        QVERIFY(group_enabled(f, WWW_IDS));
        QVERIFY(group_enabled(f, RMC_IDS));
        QVERIFY(apps.flags & SECTION_MODIFIED);
        QVERIFY(f.doc()->IsModified());
    }

    void reloadAndSaveWithTheFakeAppliance()
    {
        ViewFixture f;
        QVERIFY(f.connect_appliance());
        apps_rec stored = sample_apps();
        // The appliance holds the section as the raw bytes of the record, the same form in which
        // the saved section is read back further down.
        f.appliance->put("apps", std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&stored),
                                                      reinterpret_cast<uint8_t*>(&stored) + sizeof stored));
        f.doc()->m_bExpertMode = 1;
        f.clear_modified();
        f.click(NODE_REMOTE_ADMIN);
        QVERIFY(f.run(ID_SECTION_RELOAD));
        QCOMPARE(f.sink.Texts(), QStringList({"Section reloaded successfully."}));
        // The document was never given the sample in this test, so 7777 can only have come from
        // the appliance.
        QCOMPARE(f.control<QLineEdit>(IDC_RMC_PORT)->text(), QString("7777"));
        QVERIFY(!group_enabled(f, RMC_IDS));
        // A reload leaves the modified bit as it was, clear here.
        QVERIFY(!(f.doc()->m_Config.apps.flags & SECTION_MODIFIED));

        f.sink.Clear();
        // No other node is selected before the save, so Save itself must collect the typed port
        // from the control.
        f.control<QLineEdit>(IDC_WWW_PORT)->setText("8181");
        QVERIFY(f.run(ID_SECTION_SAVE));
        QCOMPARE(f.sink.Texts(), QStringList({"Section saved successfully."}));
        std::vector<uint8_t> sent = f.appliance->get("apps");
        QCOMPARE(sent.size(), sizeof(apps_rec));
        apps_rec received;
        std::memcpy(&received, sent.data(), sizeof received);
        QCOMPARE(received.www_port, 8181u);
        // This port was not edited. Its presence shows that the whole record is sent, not just the
        // changed field.
        QCOMPARE(received.rmc_port, 7777u);
        std::vector<uint16_t> commands;
        // Other requests, such as those of the reload, are filtered out. What is left must be one
        // write, framed by its begin and end commands in that order.
        for (const FakeAppliance::Request& request : f.appliance->requests())
            if (request.command == CMD_WRITE_BEGIN || request.command == CMD_APPS || request.command == CMD_WRITE_END)
                commands.push_back(request.command);
        QCOMPARE(commands, std::vector<uint16_t>({CMD_WRITE_BEGIN, CMD_APPS, CMD_WRITE_END}));
        // Sent, and still counted as modified.
        QVERIFY(f.doc()->m_Config.apps.flags & SECTION_MODIFIED);
        QVERIFY(f.doc()->IsModified());

        // The bit stays set through a reload too.
        f.sink.Clear();
        QVERIFY(f.run(ID_SECTION_RELOAD));
        QCOMPARE(f.doc()->m_Config.apps.www_port, 8181u);
        QVERIFY(f.doc()->m_Config.apps.flags & SECTION_MODIFIED);
    }

    // Reload is called on the panel directly to get at its result. The sample's port 8080 and
    // disabled second server differ from the defaults of 80 and enabled, so a defaulted record
    // would be noticed.
    void failedReloadLeavesTheSection()
    {
        ViewFixture f;
        FakeStore store(true);
        store.fail("read", EIO, "apps");
        f.lend_connection(store.store());
        f.doc()->m_Config.apps = sample_apps();
        f.click(NODE_REMOTE_ADMIN);
        // A failing read would default the record: the section must not see it.
        QVERIFY(!f.panel_as<CRemoteAdminPanel>()->Reload());
        QCOMPARE(f.doc()->m_Config.apps.www_port, 8080u);
        QCOMPARE(f.doc()->m_Config.apps.rmc_enabled, 0u);
    }

    // Only the section's own command is given a failing reply. Nothing is edited, so the modified
    // bit found at the end was set in the course of the save, and the failure leaves it set.
    void failedSaveReportsTheError()
    {
        ViewFixture f;
        FakeStore store(true);
        store.set_reply(CMD_APPS, FakeStore::failure(EIO));
        f.lend_connection(store.store());
        f.doc()->m_Config.apps = sample_apps();
        f.doc()->m_bExpertMode = 1;
        f.clear_modified();
        f.click(NODE_REMOTE_ADMIN);
        QVERIFY(f.run(ID_SECTION_SAVE));
        QCOMPARE(f.sink.Texts().size(), 1);
        // Just the start of the message is compared, which leaves the wording of the error detail
        // free.
        QVERIFY(f.sink.Texts().first().startsWith("Error saving section."));
        QVERIFY(f.doc()->m_Config.apps.flags & SECTION_MODIFIED);
        QVERIFY(f.doc()->IsModified());
    }

    // Compares no pixels: it passes once the picture has been written. The short wait lets pending
    // layout and paint events run before the grab.
    void screenshot()
    {
        ViewFixture f;
        f.doc()->m_Config.apps = sample_apps();
        f.frame()->resize(800, 520);
        f.click(NODE_REMOTE_ADMIN);
        QTest::qWait(50);
        QVERIFY(f.frame()->grab().save(ArtifactPath("main_window_remote_admin.png")));
    }
};

// Supplies main() and runs the private slots. The moc output is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestRemoteAdminPanel)
#include "test_remote_admin_panel.moc"
