// test_dns_panel.cpp -- the DNS client panel: its round trip through the
// document, the checks of the external server and the domain, which edits
// mark the section, and Reload and Save against the fake appliance.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <arpa/inet.h>

#include <cstring>

#include "config/dns.h"
#include "editors/dns_panel.h"
#include "tests/shell/test_view_fixture.h"
#include "tests/support/fake_store.h"

namespace {

// Nodes handed to ViewFixture::click. Going from the DNS node to NODE_OTHER makes the open panel
// commit, so the tests use that click as their commit step.
constexpr int NODE_DNS_CLIENT = 2;
constexpr int NODE_OTHER = 1;

// Gives the address in network byte order, the form the section's server fields hold. inet_addr
// returns 0xFFFFFFFF for text it can't parse, so pass well-formed addresses only.
uint32_t addr(const char* text)
{
    return inet_addr(text);
}

}  // namespace

// Every slot builds its own ViewFixture, so no test depends on what another left in the document
// or the message sink.
class TestDnsPanel : public QObject {
    Q_OBJECT

private slots:
    void editsTheSectionThroughTheDocument()
    {
        ViewFixture f;
        dns_rec& dns = f.doc()->m_Config.dns;
        // 0x40 belongs to neither check box; it is there to show that a commit changes the two
        // service bits and keeps the rest.
        dns.services = DNS_SVC_EXTERNAL | 0x40;
        dns.external_server = addr("192.0.2.53");
        dns.internal_server = addr("10.1.1.1");
        // 11 characters, a null and "junk" make the 16 bytes. The field must show the text up to
        // the null, while the bytes behind it have to survive a commit.
        std::memcpy(dns.domain, "example.org\0junk", 16);
        f.clear_modified();
        // Taken after clear_modified, because the later memcmp spans the whole record, its flags
        // included. dns itself is a reference, so the checks below read the live document.
        const dns_rec before = dns;
        f.click(NODE_DNS_CLIENT);
        QVERIFY(f.panel_as<CDnsPanel>());
        QCOMPARE(f.panel()->findChild<QLabel*>("id1018")->text(), QString("Domain Name Server (DNS) Information"));
        auto* external = f.control<QComboBox>(IDC_DNS_EXTERNAL_SERVER);
        auto* internal = f.control<QComboBox>(IDC_DNS_INTERNAL_SERVER);
        auto* domain = f.control<QLineEdit>(IDC_DNS_DOMAIN);
        QVERIFY(external->isEditable() && internal->isEditable());
        QCOMPARE(external->currentText(), QString("192.0.2.53"));
        QCOMPARE(internal->currentText(), QString("10.1.1.1"));
        QCOMPARE(domain->text(), QString("example.org"));
        QVERIFY(f.control<QCheckBox>(IDC_DNS_EXTERNAL_ENABLED)->isChecked());
        QVERIFY(!f.control<QCheckBox>(IDC_DNS_INTERNAL_ENABLED)->isChecked());
        QCOMPARE(f.control<QCheckBox>(IDC_DNS_INTERNAL_ENABLED)->text(), QString("Enabled"));
        QVERIFY(!f.enabled(ID_SECTION_DEFAULT));
        QVERIFY(!f.enabled(ID_EDIT_INSERT));

        // A commit that changes nothing leaves every byte and marks nothing.
        f.click(NODE_OTHER);
        QVERIFY(std::memcmp(&before, &dns, sizeof dns) == 0);
        QVERIFY(!f.doc()->IsModified());

        // Servers and boxes reach the section at the commit; clearing a box
        // clears its bit alone.
        f.click(NODE_DNS_CLIENT);
        f.control<QComboBox>(IDC_DNS_EXTERNAL_SERVER)->setEditText("198.51.100.7");
        f.control<QComboBox>(IDC_DNS_INTERNAL_SERVER)->setEditText("abc");
        f.control<QCheckBox>(IDC_DNS_EXTERNAL_ENABLED)->setChecked(false);
        f.control<QCheckBox>(IDC_DNS_INTERNAL_ENABLED)->setChecked(true);
        // Setters on the servers and boxes alone mark nothing; the change shows up once the node
        // click commits.
        QVERIFY(!f.doc()->IsModified());
        f.click(NODE_OTHER);
        QVERIFY(f.sink.Texts().isEmpty());
        QCOMPARE(dns.external_server, addr("198.51.100.7"));
        QCOMPARE(dns.internal_server, 0xFFFFFFFFu);   // not an address: stored unchecked
        // Started as DNS_SVC_EXTERNAL | 0x40: the external bit went, the internal bit came and
        // 0x40 stayed.
        QCOMPARE(dns.services, DNS_SVC_INTERNAL | 0x40u);
        // Compares the full array, not just the string, so the bytes after the null are covered as
        // well.
        QVERIFY(std::memcmp(dns.domain, before.domain, sizeof dns.domain) == 0);
        QVERIFY(f.doc()->IsModified());
    }

    void anEmptyExternalServerIsStoredAsZero()
    {
        ViewFixture f;
        // Seeded with a nonzero address so that the zero found later must come from the commit.
        f.doc()->m_Config.dns.external_server = addr("192.0.2.53");
        f.click(NODE_DNS_CLIENT);
        f.control<QComboBox>(IDC_DNS_EXTERNAL_SERVER)->setEditText("");
        f.control<QComboBox>(IDC_DNS_INTERNAL_SERVER)->setEditText("");
        f.click(NODE_OTHER);
        QVERIFY(f.sink.Texts().isEmpty());
        // Empty text is accepted without a message and gives 0, unlike "abc" in the internal
        // field, which gives 0xFFFFFFFF.
        QCOMPARE(f.doc()->m_Config.dns.external_server, 0u);
        QCOMPARE(f.doc()->m_Config.dns.internal_server, 0u);
    }

    // QtTest calls this first and then runs badExternalServersAreRefused once for each row.
    void badExternalServersAreRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("letters") << "abc" << "Invalid IP Address.";
        QTest::newRow("five parts") << "10.0.0.1.2" << "Invalid IP Address.";
        // 224 is the first value of the multicast range, just above class C, which ends at 223.
        QTest::newRow("multicast") << "224.0.0.1" << "IP number is not a valid class A, B or C host address.";
        // A first part of 192 means class C, with the last part as the host number; 255 sets all
        // its bits, which is the broadcast address.
        QTest::newRow("class C broadcast") << "192.168.1.255" << "This address is the broadcast address for its network.";
    }
    void badExternalServersAreRefused()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        ViewFixture f;
        const uint32_t stored = addr("192.0.2.53");
        f.doc()->m_Config.dns.external_server = stored;
        f.click(NODE_DNS_CLIENT);
        auto* external = f.control<QComboBox>(IDC_DNS_EXTERNAL_SERVER);
        external->setEditText(text);
        f.click(NODE_OTHER);
        QCOMPARE(f.sink.Texts(), QStringList({message}));
        // The commit failed: the panel stays, the section is untouched and
        // the field has the focus.
        QVERIFY(f.panel_as<CDnsPanel>());
        QCOMPARE(f.doc()->m_Config.dns.external_server, stored);
        // Focus can arrive through the event loop, hence the retry. In an editable combo box the
        // inner line edit may be the widget holding it, so either one counts.
        QTRY_VERIFY(external->hasFocus() || QApplication::focusWidget() == external->lineEdit());
    }

    void theDomainTakesFortySevenCharacters()
    {
        ViewFixture f;
        f.click(NODE_DNS_CLIENT);
        auto* domain = f.control<QLineEdit>(IDC_DNS_DOMAIN);
        // Sends real key events: of 60 keys the field keeps 47, so the commit that follows has
        // nothing to refuse.
        QTest::keyClicks(domain, QString(60, 'e'));
        QCOMPARE(domain->text(), QString(47, 'e'));
        f.click(NODE_OTHER);
        QVERIFY(f.sink.Texts().isEmpty());
        QCOMPARE(QString::fromLatin1(f.doc()->m_Config.dns.domain), QString(47, 'e'));

        // A longer domain already stored shows whole and is refused.
        set_text(f.doc()->m_Config.dns.domain, std::string(50, 'd').c_str());
        f.click(NODE_DNS_CLIENT);
        QCOMPARE(f.control<QLineEdit>(IDC_DNS_DOMAIN)->text(), QString(50, 'd'));
        f.click(NODE_OTHER);
        QCOMPARE(f.sink.Texts(), QStringList({"Please enter no more than 47 characters."}));
        QVERIFY(f.panel_as<CDnsPanel>());
    }

    void typingTheDomainMarksTheSection()
    {
        ViewFixture f;
        f.clear_modified();
        f.click(NODE_DNS_CLIENT);
        // Real key and mouse input, not setters, so this shows that even user edits of a server or
        // a box leave the section unmarked before a commit.
        QTest::keyClicks(f.control<QComboBox>(IDC_DNS_EXTERNAL_SERVER), "1");
        f.control<QCheckBox>(IDC_DNS_EXTERNAL_ENABLED)->click();
        QVERIFY(!f.doc()->IsModified());
        QTest::keyClicks(f.control<QLineEdit>(IDC_DNS_DOMAIN), "x");
        // No node click came before this: typing in the domain marks the section at once, and the
        // document with it.
        QVERIFY(f.doc()->m_Config.dns.flags & SECTION_MODIFIED);
        QVERIFY(f.doc()->IsModified());
    }

    void reloadAndSaveWithTheFakeAppliance()
    {
        ViewFixture f;
        QVERIFY(f.connect_appliance());
        // Zero-initialised, so the flags and the unused bytes of the record put on the appliance
        // are known.
        dns_rec stored{};
        stored.services = DNS_SVC_INTERNAL;
        stored.internal_server = addr("10.0.0.2");
        set_text(stored.domain, "stored.example");
        f.appliance->put("dns", std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&stored),
                                                     reinterpret_cast<uint8_t*>(&stored) + sizeof stored));
        f.doc()->m_bExpertMode = 1;
        f.click(NODE_DNS_CLIENT);
        QVERIFY(f.run(ID_SECTION_RELOAD));
        QCOMPARE(f.sink.Texts(), QStringList({"Section reloaded successfully."}));
        QCOMPARE(f.control<QComboBox>(IDC_DNS_INTERNAL_SERVER)->currentText(), QString("10.0.0.2"));
        QCOMPARE(f.control<QLineEdit>(IDC_DNS_DOMAIN)->text(), QString("stored.example"));
        QVERIFY(f.control<QCheckBox>(IDC_DNS_INTERNAL_ENABLED)->isChecked());
        QVERIFY(!(f.doc()->m_Config.dns.flags & SECTION_MODIFIED));

        // A refused field stops the save before anything is sent.
        f.sink.Clear();
        f.appliance->clear_log();
        f.control<QComboBox>(IDC_DNS_EXTERNAL_SERVER)->setEditText("999.1.1.1");
        // run returns true even though the save is refused; the message and the request count tell
        // the outcome.
        QVERIFY(f.run(ID_SECTION_SAVE));
        QCOMPARE(f.sink.Texts(), QStringList({"Invalid IP Address."}));
        QCOMPARE(f.appliance->request_count(), size_t(0));

        f.sink.Clear();
        f.control<QComboBox>(IDC_DNS_EXTERNAL_SERVER)->setEditText("192.0.2.1");
        f.control<QCheckBox>(IDC_DNS_EXTERNAL_ENABLED)->setChecked(true);
        // No node click precedes this, so Save itself has to commit the open panel's fields.
        QVERIFY(f.run(ID_SECTION_SAVE));
        QCOMPARE(f.sink.Texts(), QStringList({"Section saved successfully."}));
        std::vector<uint8_t> sent = f.appliance->get("dns");
        // Must come before the memcpy: QCOMPARE leaves the test on a mismatch, so a short reply is
        // never read past its end.
        QCOMPARE(sent.size(), sizeof(dns_rec));
        dns_rec got{};
        std::memcpy(&got, sent.data(), sizeof got);
        QCOMPARE(got.external_server, addr("192.0.2.1"));
        // The internal bit came with the reload, the external one from the box set just above.
        QCOMPARE(got.services, DNS_SVC_EXTERNAL | DNS_SVC_INTERNAL);
        QVERIFY(!(f.doc()->m_Config.dns.flags & SECTION_MODIFIED));
        std::vector<uint16_t> commands;
        // The log was cleared before the refused save, which sent nothing, so it holds this save
        // alone: begin, the section, end.
        for (const FakeAppliance::Request& request : f.appliance->requests())
            commands.push_back(request.command);
        QCOMPARE(commands, std::vector<uint16_t>({CMD_WRITE_BEGIN, CMD_DNS, CMD_WRITE_END}));
    }

    void failuresKeepTheSection()
    {
        ViewFixture f;
        FakeStore store(true);
        // Makes the read of "dns" fail, so the reload must leave the domain in the document as it
        // was.
        store.fail("read", EIO, "dns");
        f.lend_connection(store.store());
        f.doc()->m_bExpertMode = 1;
        set_text(f.doc()->m_Config.dns.domain, "kept.example");
        f.click(NODE_DNS_CLIENT);
        QVERIFY(f.run(ID_SECTION_RELOAD));
        QCOMPARE(f.sink.Texts().size(), 1);
        // Only the start of the message is compared, so the text after it is free to vary.
        QVERIFY(f.sink.Texts()[0].startsWith("Error reloading section."));
        QCOMPARE(QString::fromLatin1(f.doc()->m_Config.dns.domain), QString("kept.example"));

        // A section command that fails leaves the section marked.
        f.sink.Clear();
        store.set_reply(CMD_DNS, FakeStore::failure(EIO));
        QVERIFY(f.run(ID_SECTION_SAVE));
        QCOMPARE(f.sink.Texts().size(), 1);
        QVERIFY(f.sink.Texts()[0].startsWith("Error saving section."));
        // After a successful save this flag is clear; here it must be set, so the section still
        // counts as unsaved.
        QVERIFY(f.doc()->m_Config.dns.flags & SECTION_MODIFIED);
    }

    // Checks only that the picture can be written, not how it looks.
    void screenshot()
    {
        ViewFixture f;
        f.doc()->m_Config.dns.services = DNS_SVC_EXTERNAL;
        f.doc()->m_Config.dns.external_server = addr("192.0.2.53");
        set_text(f.doc()->m_Config.dns.domain, "example.org");
        f.frame()->resize(800, 520);
        f.click(NODE_DNS_CLIENT);
        // Runs the event loop briefly so pending layout and painting can finish before the grab.
        QTest::qWait(50);
        QVERIFY(f.frame()->grab().save(ArtifactPath("main_window_dns.png")));
    }
};

// Supplies main with the QApplication that widgets need. The .moc include has to follow because
// the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestDnsPanel)
#include "test_dns_panel.moc"
