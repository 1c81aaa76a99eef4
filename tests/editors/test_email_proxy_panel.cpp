// test_email_proxy_panel.cpp -- the Email Proxy panel: the round trip of
// every field, the enable rule, the bits it leaves alone, the number and
// length checks, Default, and Reload and Save against the fake appliance.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <cstring>

#include "config/contact.h"
#include "editors/email_proxy_panel.h"
#include "tests/shell/test_view_fixture.h"
#include "tests/support/fake_store.h"

namespace {

// Each test builds its own fixture, fills the document's email proxy record and clicks the panel's
// node, which loads the record into the form. Edits made in the form stay there until another node
// is clicked or Save runs; that commit checks the fields and writes them back to the record. The
// tests therefore compare three places: the controls, the record in the document and, for Save,
// the bytes the appliance was sent. Messages and their answers go through the fixture's sink,
// which has to be cleared between steps because the lists of texts are compared whole.
constexpr int NODE_EMAIL_PROXY = 8;
constexpr int NODE_OTHER = 1;

QString text(const char* field)
{
    return QString::fromLatin1(field);
}

// Gives every kind of field a value that can be told apart from the defaults. MAPS hosts 0 and 3
// go with the MAPS1 and MAPS4 bits, so an index that is off by one shows. EPROXY_OPT_OLD_MAPS and
// 0x300 are there as bits the form has no control for and must carry through.
void fill(eproxy_rec& eproxy)
{
    set_text(eproxy.primary_server, "mail.example.org");
    set_text(eproxy.alternate_server, "mail2.example.org");
    set_text(eproxy.domain, "example.org example.net");
    set_text(eproxy.maps_host[0], "rbl.example");
    set_text(eproxy.maps_host[3], "dul.example");
    eproxy.timeout = 90;
    eproxy.max_connections = 12;
    eproxy.max_size = 2048;
    eproxy.options = EPROXY_OPT_ENABLED | EPROXY_OPT_OLD_MAPS | EPROXY_OPT_MAPS1 | EPROXY_OPT_MAPS4 | 0x300;
}

}  // namespace

class TestEmailProxyPanel : public QObject {
    Q_OBJECT

private slots:
    void editsTheSectionThroughTheDocument()
    {
        ViewFixture f;
        eproxy_rec& eproxy = f.doc()->m_Config.eproxy;
        fill(eproxy);
        f.clear_modified();
        // Taken after fill() and before the panel opens, so the later memcmp covers the whole
        // visit. It compares every byte, also those behind the text terminators, so a commit
        // without edits may not even tidy the buffers.
        const eproxy_rec before = eproxy;
        f.click(NODE_EMAIL_PROXY);
        QVERIFY(f.panel_as<CEmailProxyPanel>());
        QCOMPARE(f.panel()->findChild<QLabel*>("id1018")->text(), QString("Email Proxy"));
        QCOMPARE(f.control<QCheckBox>(IDC_EPROXY_ENABLE)->text(), QString(" Enable email proxy"));
        QCOMPARE(f.control<QGroupBox>(1220)->title(), QString("Mail Abuse Prevention Systems (MAPSs)"));
        QCOMPARE(f.control<QLabel>(1255)->text(), QString("MAPS 4:"));
        QVERIFY(f.control<QCheckBox>(IDC_EPROXY_ENABLE)->isChecked());
        QCOMPARE(f.control<QLineEdit>(IDC_EPROXY_PRIMARY)->text(), QString("mail.example.org"));
        QCOMPARE(f.control<QLineEdit>(IDC_EPROXY_ALTERNATE)->text(), QString("mail2.example.org"));
        QCOMPARE(f.control<QLineEdit>(IDC_EPROXY_DOMAINS)->text(), QString("example.org example.net"));
        QCOMPARE(f.control<QLineEdit>(IDC_EPROXY_TIMEOUT)->text(), QString("90"));
        QCOMPARE(f.control<QLineEdit>(IDC_EPROXY_MAX_CONNECTIONS)->text(), QString("12"));
        QCOMPARE(f.control<QLineEdit>(IDC_EPROXY_MAX_SIZE)->text(), QString("2048"));
        QCOMPARE(f.control<QLineEdit>(IDC_EPROXY_MAPS_HOST[3])->text(), QString("dul.example"));
        QVERIFY(!f.control<QCheckBox>(IDC_EPROXY_MATCH_MX)->isChecked());
        QVERIFY(!f.control<QCheckBox>(IDC_EPROXY_REJECT_RDNS)->isChecked());
        // Indexes 0 and 3 are on because fill() sets MAPS1 and MAPS4 and leaves the two between
        // them clear.
        const bool maps[] = {true, false, false, true};
        for (int i = 0; i < EPROXY_MAPS_COUNT; i++)
            QCOMPARE(f.control<QCheckBox>(IDC_EPROXY_MAPS_ENABLED[i])->isChecked(), maps[i]);
        QVERIFY(f.enabled(ID_SECTION_DEFAULT));
        // The texts stop at their fields' sizes.
        QCOMPARE(f.control<QLineEdit>(IDC_EPROXY_PRIMARY)->maxLength(), EPROXY_SERVER_MAX);
        QCOMPARE(f.control<QLineEdit>(IDC_EPROXY_ALTERNATE)->maxLength(), EPROXY_SERVER_MAX);
        QCOMPARE(f.control<QLineEdit>(IDC_EPROXY_DOMAINS)->maxLength(), EPROXY_LIST_MAX);

        f.click(NODE_OTHER);
        QVERIFY(std::memcmp(&before, &eproxy, sizeof eproxy) == 0);
        QVERIFY(!f.doc()->IsModified());

        // Every field and box back into the record; bit 2 and the high bits stay.
        f.click(NODE_EMAIL_PROXY);
        f.control<QLineEdit>(IDC_EPROXY_PRIMARY)->setText("relay.example.org");
        f.control<QLineEdit>(IDC_EPROXY_TIMEOUT)->setText("30");
        f.control<QLineEdit>(IDC_EPROXY_MAX_CONNECTIONS)->setText("7");
        f.control<QLineEdit>(IDC_EPROXY_MAX_SIZE)->setText("0");
        // 130 characters go in and 127 are expected in the record, so an overlong host is cut, not
        // refused: the commit below gives no message.
        f.control<QLineEdit>(IDC_EPROXY_MAPS_HOST[1])->setText(QString(130, 'm'));
        f.control<QCheckBox>(IDC_EPROXY_MATCH_MX)->setChecked(true);
        f.control<QCheckBox>(IDC_EPROXY_REJECT_RDNS)->setChecked(true);
        f.control<QCheckBox>(IDC_EPROXY_MAPS_ENABLED[0])->setChecked(false);
        f.control<QCheckBox>(IDC_EPROXY_MAPS_ENABLED[2])->setChecked(true);
        // Changing controls alone does not mark the document; only the commit on leaving the panel
        // does, which the check after the next click confirms.
        QVERIFY(!f.doc()->IsModified());
        f.click(NODE_OTHER);
        QVERIFY(f.sink.Texts().isEmpty());
        QCOMPARE(text(eproxy.primary_server), QString("relay.example.org"));
        QCOMPARE(eproxy.timeout, 30u);
        QCOMPARE(eproxy.max_connections, 7u);
        QCOMPARE(eproxy.max_size, 0u);
        QCOMPARE(text(eproxy.maps_host[1]), QString(127, 'm'));
        // From fill()'s bits, box 0 takes MAPS1 away, box 2 adds MAPS3, and the two other boxes
        // add USE_MX and VERIFY_REVERSE. ENABLED and MAPS4 stay because their boxes were not
        // touched. Rebuilding the word from the boxes alone would lose OLD_MAPS and 0x300.
        QCOMPARE(eproxy.options, EPROXY_OPT_ENABLED | EPROXY_OPT_USE_MX | EPROXY_OPT_OLD_MAPS |
                                     EPROXY_OPT_VERIFY_REVERSE | EPROXY_OPT_MAPS3 | EPROXY_OPT_MAPS4 | 0x300u);
        QVERIFY(f.doc()->IsModified());
    }

    void theEnableBoxGovernsTheForm()
    {
        ViewFixture f;
        eproxy_rec& eproxy = f.doc()->m_Config.eproxy;
        fill(eproxy);
        eproxy.options &= ~EPROXY_OPT_ENABLED;
        f.click(NODE_EMAIL_PROXY);
        // Takes the controls named "id" plus digits, so helper widgets that Qt creates inside a
        // control are not counted.
        const QList<QWidget*> children = f.panel()->findChildren<QWidget*>(QRegularExpression("^id\\d+$"));
        int dependents = 0;
        for (QWidget* child : children) {
            const QString name = child->objectName();
            // These three are left out of the disabled check; id1018 is the title label tested
            // above.
            if (name == "id1018" || name == "id1020" || name == "id218")
                continue;
            dependents++;
            QVERIFY2(!child->isEnabled(), qPrintable(name));
        }
        // The count keeps the loop from passing because it found nothing. A control added to or
        // removed from the panel changes this number.
        QCOMPARE(dependents, 36);
        QVERIFY(f.control<QCheckBox>(IDC_EPROXY_ENABLE)->isEnabled());

        // Values in disabled controls are still written at the commit.
        f.control<QLineEdit>(IDC_EPROXY_DOMAINS)->setText("other.example");
        f.click(NODE_OTHER);
        QCOMPARE(text(eproxy.domain), QString("other.example"));
        QVERIFY(!(eproxy.options & EPROXY_OPT_ENABLED));

        f.click(NODE_EMAIL_PROXY);
        // The panel was just loaded with the enabled bit clear, so this click turns the box on and
        // the next one turns it off. click() acts as the user does and emits clicked as well as
        // toggled, where setChecked would emit toggled alone.
        f.control<QCheckBox>(IDC_EPROXY_ENABLE)->click();
        for (QWidget* child : f.panel()->findChildren<QWidget*>(QRegularExpression("^id\\d+$")))
            QVERIFY2(child->isEnabled(), qPrintable(child->objectName()));
        f.control<QCheckBox>(IDC_EPROXY_ENABLE)->click();
        QVERIFY(!f.control<QLineEdit>(IDC_EPROXY_MAPS_HOST[0])->isEnabled());
        QVERIFY(!f.control<QLabel>(1221)->isEnabled());
    }

    // A word, a negative number and an empty text are all refused. Zero is not: the first test
    // commits "0" as the size without a message.
    void refusedFieldsKeepThePanel_data()
    {
        QTest::addColumn<int>("control");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("time out") << IDC_EPROXY_TIMEOUT << "soon" << "Please enter a positive integer.";
        QTest::newRow("connections") << IDC_EPROXY_MAX_CONNECTIONS << "-1" << "Please enter a positive integer.";
        QTest::newRow("size") << IDC_EPROXY_MAX_SIZE << "" << "Please enter a positive integer.";
    }
    void refusedFieldsKeepThePanel()
    {
        QFETCH(int, control);
        QFETCH(QString, value);
        QFETCH(QString, message);
        ViewFixture f;
        eproxy_rec& eproxy = f.doc()->m_Config.eproxy;
        fill(eproxy);
        const eproxy_rec before = eproxy;
        f.click(NODE_EMAIL_PROXY);
        f.control<QLineEdit>(control)->setText(value);
        // The attempt to leave has to fail: one message, the same panel still open, and no field
        // written, not even those that were valid.
        f.click(NODE_OTHER);
        QCOMPARE(f.sink.Texts(), QStringList({message}));
        QVERIFY(f.panel_as<CEmailProxyPanel>());
        QVERIFY(std::memcmp(&before, &eproxy, sizeof eproxy) == 0);
        // The focus may arrive only after the click has returned, so the check polls while events
        // run.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.control<QLineEdit>(control)));
    }

    void defaultThenReloadRestoresTheAppliance()
    {
        ViewFixture f;
        QVERIFY(f.connect_appliance());
        // Zeroed before filling, so that fields fill() does not set, the flags among them, have
        // known values when the record goes out as raw bytes.
        eproxy_rec stored{};
        fill(stored);
        f.appliance->put("eproxy", std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&stored),
                                                        reinterpret_cast<uint8_t*>(&stored) + sizeof stored));
        // Document and appliance start out equal, so Default is what makes them differ and Reload
        // has something to restore.
        f.doc()->m_Config.eproxy = stored;
        f.clear_modified();
        f.click(NODE_EMAIL_PROXY);
        QVERIFY(f.run(ID_SECTION_DEFAULT));   // answered No
        QCOMPARE(f.sink.Texts(), QStringList({"Are you sure you want to default this section?"}));
        QCOMPARE(text(f.doc()->m_Config.eproxy.primary_server), QString("mail.example.org"));
        QVERIFY(!f.doc()->IsModified());

        f.sink.Clear();
        f.sink.Answer(IDYES);
        QVERIFY(f.run(ID_SECTION_DEFAULT));
        // The expected values come from eproxy_default itself, so a changed default needs no
        // change here. The checks below do fix that the default domain is empty and the proxy is
        // off, which greys the domain field.
        eproxy_rec defaults{};
        eproxy_default(&defaults);
        QCOMPARE(f.doc()->m_Config.eproxy.timeout, defaults.timeout);
        QCOMPARE(f.control<QLineEdit>(IDC_EPROXY_TIMEOUT)->text(), QString::number(defaults.timeout));
        QCOMPARE(f.control<QLineEdit>(IDC_EPROXY_DOMAINS)->text(), QString());
        QVERIFY(!f.control<QLineEdit>(IDC_EPROXY_DOMAINS)->isEnabled());
        QVERIFY(f.doc()->IsModified());

        f.sink.Clear();
        // With expert mode on, the result message is the only text expected from Reload and from
        // Save.
        f.doc()->m_bExpertMode = 1;
        QVERIFY(f.run(ID_SECTION_RELOAD));
        QCOMPARE(f.sink.Texts(), QStringList({"Section reloaded successfully."}));
        QCOMPARE(f.control<QLineEdit>(IDC_EPROXY_DOMAINS)->text(), QString("example.org example.net"));
        QVERIFY(f.control<QLineEdit>(IDC_EPROXY_DOMAINS)->isEnabled());
        QVERIFY(!(f.doc()->m_Config.eproxy.flags & SECTION_MODIFIED));

        f.sink.Clear();
        // Drops the requests the reload made, so that the list compared below holds the save
        // alone.
        f.appliance->clear_log();
        // Typed but not committed by a change of node, so Save has to take the form into the
        // record before it sends.
        f.control<QLineEdit>(IDC_EPROXY_ALTERNATE)->setText("backup.example.org");
        QVERIFY(f.run(ID_SECTION_SAVE));
        QCOMPARE(f.sink.Texts(), QStringList({"Section saved successfully."}));
        std::vector<uint8_t> sent = f.appliance->get("eproxy");
        QCOMPARE(sent.size(), sizeof(eproxy_rec));
        // Copied out of the byte vector into a real record before its fields are read.
        eproxy_rec got{};
        std::memcpy(&got, sent.data(), sizeof got);
        QCOMPARE(text(got.alternate_server), QString("backup.example.org"));
        QCOMPARE(got.options, stored.options);
        std::vector<uint16_t> commands;
        for (const FakeAppliance::Request& request : f.appliance->requests())
            commands.push_back(request.command);
        // The section travels as one write between a begin and an end, in this order and with
        // nothing else.
        QCOMPARE(commands, std::vector<uint16_t>({CMD_WRITE_BEGIN, CMD_EPROXY, CMD_WRITE_END}));
        QVERIFY(!(f.doc()->m_Config.eproxy.flags & SECTION_MODIFIED));
    }

    void aFailedSaveLeavesTheSectionMarked()
    {
        ViewFixture f;
        FakeStore store(true);
        // The section's own write is not made to fail, only the closing command, so a save counts
        // as done only once the end was accepted.
        store.set_reply(CMD_WRITE_END, FakeStore::failure(EIO));
        f.lend_connection(store.store());
        f.doc()->m_bExpertMode = 1;
        // Nothing is edited after this, so both marks checked at the end come from the failed
        // save.
        f.clear_modified();
        f.click(NODE_EMAIL_PROXY);
        QVERIFY(f.run(ID_SECTION_SAVE));
        QCOMPARE(f.sink.Texts().size(), 1);
        QVERIFY(f.sink.Texts()[0].startsWith("Error saving section."));
        QVERIFY(f.doc()->m_Config.eproxy.flags & SECTION_MODIFIED);
        QVERIFY(f.doc()->IsModified());
    }

    // Compares no pixels; it fails only if the picture cannot be written. The short wait lets the
    // panel paint before it is grabbed.
    void screenshot()
    {
        ViewFixture f;
        fill(f.doc()->m_Config.eproxy);
        f.frame()->resize(900, 720);
        f.click(NODE_EMAIL_PROXY);
        QTest::qWait(50);
        QVERIFY(f.frame()->grab().save(ArtifactPath("main_window_email_proxy.png")));
    }
};

QTEST_MAIN(TestEmailProxyPanel)
#include "test_email_proxy_panel.moc"
