// test_contact_panel.cpp -- the Contact Information panel: its round trip
// through the document, the modified rule, the field limit, Default, and
// Reload and Save against the fake appliance; and a look at it.
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

#include <cstring>

#include "config/contact.h"
#include "editors/contact_panel.h"
#include "tests/shell/test_view_fixture.h"
#include "tests/support/fake_store.h"

namespace {

// A second node to click on: leaving the contact panel is what commits its fields to the document.
constexpr int NODE_DNS = 2;

// Bytes that only the record carries: the reserved field, the registration
// block and what stands after a text's terminator.
void fill_carried_bytes(prefs_rec& prefs)
{
    std::memset(prefs.reserved_216, 0x5A, sizeof prefs.reserved_216);
    // Neighbouring bytes differ (1, 8, 15 and so on, wrapping at 256), so a block that was shifted
    // or partly copied fails the comparison as surely as a cleared one.
    for (size_t i = 0; i < sizeof prefs.register_block; i++)
        prefs.register_block[i] = static_cast<uint8_t>(i * 7 + 1);
    // memcpy is needed because a string copy would stop after Ann. The field shows only Ann, so
    // the bytes of junk survive only if the name is not rewritten.
    std::memcpy(prefs.name, "Ann\0junk", 8);
}

QString field(const char* text)
{
    return QString::fromLatin1(text);
}

}  // namespace

class TestContactPanel : public QObject {
    Q_OBJECT

private slots:
    void editsTheSectionThroughTheDocument()
    {
        ViewFixture f;
        prefs_rec& prefs = f.doc()->m_Config.prefs;
        fill_carried_bytes(prefs);
        set_text(prefs.email, "ann@example.org");
        set_text(prefs.company, "Caf\xe9 Ltd");
        set_text(prefs.phone, "555 0100");
        set_text(prefs.support_email, "help@example.org");
        // The marks are cleared before the copy is taken, so the later byte comparison covers the
        // section flags too.
        f.clear_modified();
        prefs_rec before = prefs;
        f.click(NODE_CONTACT);
        auto* panel = f.panel_as<CContactInfoPanel>();
        QVERIFY(panel && panel->m_pSheet);
        QCOMPARE(panel->m_pSheet->objectName(), QString("id166"));
        QCOMPARE(panel->m_pSheet->tabText(0), QString("Contact Information"));
        QCOMPARE(f.control<QLineEdit>(IDC_CONTACT_NAME)->text(), QString("Ann"));
        QCOMPARE(f.control<QLineEdit>(IDC_CONTACT_EMAIL)->text(), QString("ann@example.org"));
        QCOMPARE(f.control<QLineEdit>(IDC_CONTACT_COMPANY)->text(), QString::fromLatin1("Caf\xe9 Ltd"));
        QCOMPARE(f.control<QLineEdit>(IDC_CONTACT_PHONE)->text(), QString("555 0100"));
        QCOMPARE(f.control<QLineEdit>(IDC_CONTACT_SUPPORT_EMAIL)->text(), QString("help@example.org"));

        // A commit that changes nothing changes no byte and marks nothing.
        f.click(NODE_DNS);
        // Comparing the whole record also catches a name written back with the same text, since
        // that would disturb the bytes after its terminator.
        QVERIFY(std::memcmp(&before, &prefs, sizeof prefs) == 0);
        QVERIFY(!f.doc()->IsModified());

        // An edit reaches the section at the next commit and marks it.
        f.click(NODE_CONTACT);
        f.control<QLineEdit>(IDC_CONTACT_PHONE)->setText("555 0199");
        f.control<QLineEdit>(IDC_CONTACT_COMPANY)->setText(QString::fromLatin1("Ni\xf1o Ltd"));
        // Typing alone marks nothing; the section and the document are marked when the commit
        // finds a difference.
        QVERIFY(!f.doc()->IsModified());
        f.click(NODE_DNS);
        QCOMPARE(field(prefs.phone), QString("555 0199"));
        QCOMPARE(QString::fromLatin1(prefs.company), QString::fromLatin1("Ni\xf1o Ltd"));
        QVERIFY(prefs.flags & SECTION_MODIFIED);
        QVERIFY(f.doc()->IsModified());
        QVERIFY(std::memcmp(prefs.reserved_216, before.reserved_216, sizeof prefs.reserved_216) == 0);
        QVERIFY(std::memcmp(prefs.register_block, before.register_block, sizeof prefs.register_block) == 0);
        // Two other fields were changed in this commit, yet the name keeps its hidden bytes:
        // fields are compared one by one, and those that are equal are not written.
        QVERIFY(std::memcmp(prefs.name, before.name, sizeof prefs.name) == 0);
        QVERIFY(f.sink.Texts().isEmpty());
    }

    void editsLeftInThePanelAreOfferedForSaving()
    {
        ViewFixture f;
        f.clear_modified();
        f.click(NODE_CONTACT);
        f.control<QLineEdit>(IDC_CONTACT_NAME)->setText("Bob");
        // New asks to save the edit not yet committed; Cancel keeps it all.
        f.sink.Answer(IDCANCEL);
        f.session.app.OnFileNew();
        QCOMPARE(f.sink.Texts(), QStringList({"Save changes to Untitled?"}));
        // The edit is committed before the question is asked, otherwise New would see an
        // unmodified document and discard Bob silently. Cancel does not take the commit back.
        QCOMPARE(field(f.doc()->m_Config.prefs.name), QString("Bob"));
        QVERIFY(f.panel_as<CContactInfoPanel>());
    }

    void fieldsTakeFiftyOneCharacters()
    {
        ViewFixture f;
        f.click(NODE_CONTACT);
        auto* name = f.control<QLineEdit>(IDC_CONTACT_NAME);
        name->clear();
        // Sixty characters are typed and the last nine are refused. The record needs a further
        // byte for the terminator, as field() reads up to it.
        QTest::keyClicks(name, QString(60, 'a'));
        QCOMPARE(name->text(), QString(51, 'a'));
        f.click(NODE_DNS);
        QCOMPARE(field(f.doc()->m_Config.prefs.name), QString(51, 'a'));
        QVERIFY(f.sink.Texts().isEmpty());
    }

    void defaultKeepsTheRegistrationBlock()
    {
        ViewFixture f;
        prefs_rec& prefs = f.doc()->m_Config.prefs;
        fill_carried_bytes(prefs);
        set_text(prefs.phone, "555 0100");
        uint8_t block[PREFS_REGISTER_SIZE];
        // A separate copy is needed because Default works on the document's own record, to which
        // prefs refers.
        std::memcpy(block, prefs.register_block, sizeof block);
        f.clear_modified();
        f.click(NODE_CONTACT);
        // The command stays disabled, as its update is the base's.
        QVERIFY(!f.enabled(ID_SECTION_DEFAULT));
        auto* panel = f.panel_as<CContactInfoPanel>();
        panel->Default();   // answered No
        QCOMPARE(f.sink.Texts(), QStringList({"Are you sure you want to default this section?"}));
        QCOMPARE(field(prefs.phone), QString("555 0100"));
        f.sink.Answer(IDYES);
        // Called directly, since the command is disabled. After Yes both the record and the
        // visible field must be empty: stale text left in the panel would be written back by the
        // next commit.
        panel->Default();
        QCOMPARE(field(prefs.phone), QString());
        QCOMPARE(f.control<QLineEdit>(IDC_CONTACT_PHONE)->text(), QString());
        QVERIFY(std::memcmp(prefs.register_block, block, sizeof block) == 0);
        QVERIFY(f.doc()->IsModified());
    }

    void reloadAndSaveWithTheFakeAppliance()
    {
        ViewFixture f;
        QVERIFY(f.connect_appliance());
        // The empty braces zero the record, so its flags are clear and the fields not set here are
        // empty.
        prefs_rec stored{};
        set_text(stored.name, "Carol");
        set_text(stored.email, "carol@example.org");
        f.appliance->put("prefs", std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&stored),
                                                       reinterpret_cast<uint8_t*>(&stored) + sizeof stored));
        f.doc()->m_bExpertMode = 1;
        f.click(NODE_CONTACT);
        QVERIFY(f.run(ID_SECTION_RELOAD));
        QCOMPARE(f.sink.Texts(), QStringList({"Section reloaded successfully."}));
        QCOMPARE(f.control<QLineEdit>(IDC_CONTACT_NAME)->text(), QString("Carol"));
        QVERIFY(!(f.doc()->m_Config.prefs.flags & SECTION_MODIFIED));

        // Drops the Reload message, so that the next check sees the Save message alone.
        f.sink.Clear();
        // No other node is clicked before Save, so the command itself has to commit the field.
        // Without that the appliance would receive Carol again.
        f.control<QLineEdit>(IDC_CONTACT_NAME)->setText("Dave");
        QVERIFY(f.run(ID_SECTION_SAVE));
        QCOMPARE(f.sink.Texts(), QStringList({"Section saved successfully."}));
        std::vector<uint8_t> sent = f.appliance->get("prefs");
        QCOMPARE(sent.size(), sizeof(prefs_rec));
        QCOMPARE(QString::fromLatin1(reinterpret_cast<const char*>(sent.data()) + offsetof(prefs_rec, name)),
                 QString("Dave"));
        QVERIFY(!(f.doc()->m_Config.prefs.flags & SECTION_MODIFIED));
        // Keeps just the three commands of interest, in the order they arrived. The section must
        // be sent once, between the begin and the end of the write.
        std::vector<uint16_t> commands;
        for (const FakeAppliance::Request& request : f.appliance->requests())
            if (request.command == CMD_WRITE_BEGIN || request.command == CMD_PREFS || request.command == CMD_WRITE_END)
                commands.push_back(request.command);
        QCOMPARE(commands, std::vector<uint16_t>({CMD_WRITE_BEGIN, CMD_PREFS, CMD_WRITE_END}));
    }

    void failedReloadLeavesTheSection()
    {
        ViewFixture f;
        FakeStore store(true);
        // The connection works but reading this section fails, so Reload has to return false and
        // leave the record as it was, with neither blank nor partial data in it.
        store.fail("read", EIO, "prefs");
        f.lend_connection(store.store());
        set_text(f.doc()->m_Config.prefs.name, "Erin");
        f.click(NODE_CONTACT);
        QVERIFY(!f.panel_as<CContactInfoPanel>()->Reload());
        QCOMPARE(field(f.doc()->m_Config.prefs.name), QString("Erin"));
    }

    void screenshot()
    {
        ViewFixture f;
        prefs_rec& prefs = f.doc()->m_Config.prefs;
        set_text(prefs.name, "Ann Admin");
        set_text(prefs.company, "Example Networks");
        set_text(prefs.email, "ann@example.org");
        set_text(prefs.phone, "555 0100");
        f.frame()->resize(800, 520);
        f.click(NODE_CONTACT);
        // Lets the event loop run for a moment so that layout and painting are done before the
        // window is grabbed. The picture is not compared with anything; the test fails only if it
        // cannot be saved.
        QTest::qWait(50);
        QVERIFY(f.frame()->grab().save(ArtifactPath("main_window_contact.png")));
    }
};

QTEST_MAIN(TestContactPanel)
#include "test_contact_panel.moc"
