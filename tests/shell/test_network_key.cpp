// test_network_key.cpp -- the network key kept under a pass phrase, the
// network key commands, and the link settings the console hands the library.
#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <cstring>

#include "config/admin_sections.h"
#include "platform/sector_device.h"
#include "rmc/rmc_connect.h"
#include "rmc/rmc_message.h"
#include "shell/main_frame.h"
#include "shell/network_key.h"
#include "shell/network_key_cmds.h"
#include "shell/velkadm_doc.h"
#include "store/store.h"
#include "tests/support/fake_appliance.h"
#include "tests/uikit/support/transfer_script.h"
#include "uikit/command_set.h"
#include "uikit/command_table.h"
#include "uikit/profile.h"
#include "uikit/res_strings.h"

namespace {

// Only seven bytes are written out; the other nine are zero by initialisation, the same shape that
// Network Key > New is checked for below.
const uint8_t KEY[16] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};

// Reads the stored text straight from the profile, past the network key functions, so a test sees
// exactly what a save wrote.
QString stored_text()
{
    CProfile profile("ZPL", "VKAdmin");
    return profile.GetProfileString("KEY", "KEY0");
}

// Plants text as it stands, without encoding it, so a test can leave something that
// DecodeNetworkKeyBlock refuses.
void store_text(const QString& text)
{
    CProfile profile("ZPL", "VKAdmin");
    profile.WriteProfileString("KEY", "KEY0", text);
}

// The pass-phrase prompt's step: the phrase (twice in confirm mode), OK; it
// records the message line it was shown with.
CScriptedModalRunner::step phrase_step(const QString& phrase, const QString& retyped, QStringList* lines = nullptr)
{
    // The step runs later, when the dialog opens, so the phrases are captured by value. Of the
    // list only the pointer is copied: it must outlive the command that shows the prompt.
    return [=](QDialog& dialog) {
        if (lines)
            *lines << DialogItem<QLabel>(dialog, 1208)->text();
        TypeText(dialog, 1012, phrase);
        TypeText(dialog, 1071, retyped);
        ClickItem(dialog, 1);
        // When OK has not ended the dialog, the step cancels it; a refused phrase thus comes back
        // as a rejected result instead of a prompt left open.
        if (!dialog.property("ended").toBool())
            dialog.reject();
        return dialog.result();
    };
}

CScriptedModalRunner::step cancel_step(QStringList* lines = nullptr)
{
    return [=](QDialog& dialog) {
        if (lines)
            *lines << DialogItem<QLabel>(dialog, 1208)->text();
        dialog.reject();
        return dialog.result();
    };
}

// Network Key > Save's step: which boxes, and whether Remote could be ticked.
CScriptedModalRunner::step where_step(bool local, bool remote, bool* remote_enabled = nullptr)
{
    return [=](QDialog& dialog) {
        auto* remote_box = DialogItem<QAbstractButton>(dialog, 1018);
        // Noted before any box is clicked, so it is the state the dialog opened with.
        if (remote_enabled)
            *remote_enabled = remote_box->isEnabled();
        if (local)
            ClickItem(dialog, 1212);
        if (remote)
            ClickItem(dialog, 1018);
        ClickItem(dialog, 1);
        return dialog.result();
    };
}

}  // namespace

// Each test drives a console of its own. Dialogs are answered by steps queued on the runner, so
// Expect has to come before the command that opens the dialog, in the order the dialogs appear;
// messages are collected in the sink and compared as text.
class TestNetworkKey : public QObject {
    Q_OBJECT

    std::unique_ptr<ConsoleFixture> m_fixture;

    CVelkadmDoc* doc() const { return m_fixture->Document(); }
    CScriptedModalRunner& runner() { return m_fixture->runner; }
    CScriptedMessageSink& sink() { return m_fixture->sink; }
    // Sends an update request along the main frame's command route and reads the state the
    // handlers left in it, so the answer depends on the document as it is at this moment.
    bool enabled(int id)
    {
        CMainFrame* frame = m_fixture->session->Frame();
        CCmdUI ui(id);
        RouteUpdate(frame->GetCommandRoute(), &ui);
        return ui.m_bEnabled;
    }
    // The result of routing is dropped: a command nobody handles shows only in the checks that
    // follow.
    void run(int id) { RouteCommand(m_fixture->session->Frame()->GetCommandRoute(), id); }

private slots:
    // QtTest calls this before every test function and every data row, so no key, script or
    // message carries over.
    void init()
    {
        m_fixture = std::make_unique<ConsoleFixture>();
        QVERIFY(m_fixture->started);
    }
    // Also runs after the test that has already released the fixture; resetting an empty pointer
    // does nothing.
    void cleanup() { m_fixture.reset(); }

    void storedTextIsFortyEightHexDigits()
    {
        uint8_t block[NETKEY_BLOCK_SIZE];
        // The bytes run from f0 up and wrap after ff: byte 16 is 0xf0 + 16 = 0x100, cut to 00. The
        // block so holds both high values and values that need a leading zero, and 24 bytes at two
        // digits each give the 48.
        for (size_t i = 0; i < sizeof block; i++)
            block[i] = static_cast<uint8_t>(0xf0 + i);
        QString text = EncodeNetworkKeyBlock(block);
        QCOMPARE(text.size(), 48);
        QCOMPARE(text.left(4), QString("f0f1"));
        uint8_t back[NETKEY_BLOCK_SIZE] = {};
        QVERIFY(DecodeNetworkKeyBlock(text, back));
        QVERIFY(std::memcmp(block, back, sizeof block) == 0);
        QVERIFY(DecodeNetworkKeyBlock(text.toUpper(), back));
        // Short, or anything but hexadecimal digits: nothing to decipher.
        QVERIFY(!DecodeNetworkKeyBlock(text.left(47), back));
        QVERIFY(!DecodeNetworkKeyBlock(QString(48, 'z'), back));
        // The length is right and only the last pair is bad, so the decoder has to check the
        // digits to the very end.
        QVERIFY(!DecodeNetworkKeyBlock(text.left(46) + "g0", back));
    }

    void savedKeyLoadsWithItsPassPhraseOnly()
    {
        // The two phrases must agree before anything is stored.
        runner().Expect("id209", phrase_step("open sesame", "open sesam"));
        QVERIFY(!SaveNetworkKeyToProfile(KEY));
        QCOMPARE(sink().Texts(), QStringList({LoadResString(IDS_PASSWORDS_DIFFER)}));
        QVERIFY(!HasStoredNetworkKey());
        // The message about differing phrases has been checked; without clearing it, the later
        // check for an empty sink would fail.
        sink().Clear();
        runner().Expect("id209", phrase_step("open sesame", "open sesame"));
        QVERIFY(SaveNetworkKeyToProfile(KEY));
        QString text = stored_text();
        QCOMPARE(text.size(), 48);
        QCOMPARE(text, text.toLower());
        // The first four key bytes in plain hexadecimal must not appear, which shows the text is
        // not simply the key written out.
        QVERIFY(!text.contains("11223344"));

        // Wrong twice, then right; the prompt says why it came back.
        QStringList lines;
        runner().Expect("id209", phrase_step("guess", "", &lines));
        runner().Expect("id209", phrase_step("open sesam", "", &lines));
        runner().Expect("id209", phrase_step("open sesame", "", &lines));
        uint8_t key[16];
        // A filler unlike KEY, so the match after loading can only come from the load itself.
        std::memset(key, 0xee, sizeof key);
        QVERIFY(LoadNetworkKeyFromProfile(key));
        QVERIFY(std::memcmp(key, KEY, sizeof key) == 0);
        QString failed = LoadResString(IDS_KEY_DECRYPT_FAILED);
        // One entry for each prompt: the first opens with an empty line, the second and third
        // carry the failure because a wrong phrase came before them.
        QCOMPARE(lines, QStringList({"", failed, failed}));
        // Wrong phrases are reported inside the prompt alone, never through a message box.
        QCOMPARE(sink().Texts(), QStringList());

        // Cancel leaves the key area alone.
        runner().Expect("id209", cancel_step());
        // The buffer still holds KEY from the load above, so the comparison after this shows that
        // a cancelled load neither clears nor overwrites it.
        QVERIFY(!LoadNetworkKeyFromProfile(key));
        QVERIFY(std::memcmp(key, KEY, sizeof key) == 0);
    }

    void withNoStoredKeyTheDefaultIsUsed()
    {
        uint8_t key[16];
        std::memset(key, 0xee, sizeof key);
        QVERIFY(LoadNetworkKeyFromProfile(key));
        uint8_t expected[16];
        rmc_default_network_key(expected);
        QVERIFY(std::memcmp(key, expected, sizeof key) == 0);
        // The load succeeded without a single dialog: with nothing stored there is no phrase to
        // ask for.
        QCOMPARE(runner().Ran(), QStringList());
    }

    void unreadableStoredTextCanStillBeReplaced_data()
    {
        QTest::addColumn<QString>("text");
        // The two rows fail for different reasons: this one has 8 digits instead of 48, the next
        // has the right length but no hexadecimal digits.
        QTest::newRow("short") << "0123abcd";
        QTest::newRow("not hexadecimal") << QString(48, 'z');
    }
    void unreadableStoredTextCanStillBeReplaced()
    {
        QFETCH(QString, text);
        store_text(text);
        QStringList lines;
        runner().Expect("id209", phrase_step("anything", "", &lines));
        // No phrase can open such text, so the prompt returns with the failure message and only
        // cancelling ends it; the load then answers false.
        runner().Expect("id209", cancel_step(&lines));
        uint8_t key[16] = {};
        QVERIFY(!LoadNetworkKeyFromProfile(key));
        QCOMPARE(lines, QStringList({"", LoadResString(IDS_KEY_DECRYPT_FAILED)}));

        // Network Key > New, then Save locally: the stored key is replaced
        // without the old one ever being loaded.
        run(ID_NETKEY_NEW);
        runner().Expect("id215", where_step(true, false));
        runner().Expect("id209", phrase_step("fresh", "fresh"));
        run(ID_NETKEY_SAVE);
        QVERIFY(stored_text() != text);
        QVERIFY(doc()->m_bKeyLoaded);
        // A local save also makes the key the document's loaded one, so the copy for the link must
        // equal the one in the configuration.
        QVERIFY(std::memcmp(doc()->m_NetworkKey, doc()->m_Config.key.key, 16) == 0);
    }

    void newAndDefaultChangeOnlyTheConfigurationsKey()
    {
        // Starts from no flags at all, so whatever the checks find was set by the commands.
        doc()->m_Config.key.flags = 0;
        run(ID_NETKEY_NEW);
        // A reference, not a copy: after the Default command the same name shows the new contents.
        const key_rec& key = doc()->m_Config.key;
        // A single byte of a new key may well be zero, so the seven are judged together: at least
        // one must differ from zero. The nine after them must all be zero.
        bool any = false;
        for (int i = 0; i < 7; i++)
            any = any || key.key[i];
        QVERIFY(any);
        for (int i = 7; i < 16; i++)
            QCOMPARE(key.key[i], uint8_t(0));
        QCOMPARE(key.flags & SECTION_MODIFIED, 0u);
        run(ID_NETKEY_DEFAULT);
        QCOMPARE(key.flags, 0u);
        for (uint8_t byte : key.key)
            QCOMPARE(byte, uint8_t(0));
        QVERIFY(!doc()->m_bKeyLoaded);
    }

    void saveOfflineStoresLocallyAndAnEmptyKeyClears()
    {
        std::memcpy(doc()->m_Config.key.key, KEY, sizeof KEY);
        // Starts as true so that the false expected below proves the step looked at the box; the
        // refused save test starts from false for the same reason.
        bool remote_enabled = true;
        // Both boxes are asked for, but without a connection Remote is disabled, and the save goes
        // to the profile alone.
        runner().Expect("id215", where_step(true, true, &remote_enabled));
        runner().Expect("id209", phrase_step("pass", "pass"));
        run(ID_NETKEY_SAVE);
        QVERIFY(!remote_enabled);
        QVERIFY(HasStoredNetworkKey());
        QVERIFY(doc()->m_bKeyLoaded);
        QVERIFY(std::memcmp(doc()->m_NetworkKey, KEY, 16) == 0);
        QVERIFY(enabled(ID_NETKEY_LOAD));
        QVERIFY(enabled(ID_NETKEY_CLEAR));

        // An all-zero key removes the stored one, without a prompt.
        run(ID_NETKEY_DEFAULT);
        runner().Expect("id215", where_step(true, false));
        run(ID_NETKEY_SAVE);
        QVERIFY(!HasStoredNetworkKey());
        QVERIFY(!doc()->m_bKeyLoaded);
        QVERIFY(!enabled(ID_NETKEY_LOAD));
        QVERIFY(!enabled(ID_NETKEY_CLEAR));
        // No pass-phrase step was queued for the second save, so a prompt would have been listed
        // here as unscripted.
        QCOMPARE(runner().Unscripted(), QStringList());
    }

    void loadPutsTheKeyIntoTheConfigurationAndTheLink()
    {
        runner().Expect("id209", phrase_step("pass", "pass"));
        QVERIFY(SaveNetworkKeyToProfile(KEY));
        // SaveNetworkKeyToProfile writes the profile without touching the document. Clear stays
        // disabled until a key is loaded, even though one is stored.
        QVERIFY(!enabled(ID_NETKEY_CLEAR));
        runner().Expect("id209", phrase_step("pass", ""));
        run(ID_NETKEY_LOAD);
        QVERIFY(std::memcmp(doc()->m_Config.key.key, KEY, 16) == 0);
        QVERIFY(std::memcmp(doc()->m_NetworkKey, KEY, 16) == 0);
        // Loading fills the configuration's key but does not count as an edit of that section.
        QCOMPARE(doc()->m_Config.key.flags & SECTION_MODIFIED, 0u);
        QVERIFY(enabled(ID_NETKEY_CLEAR));
        run(ID_NETKEY_CLEAR);
        QVERIFY(!doc()->m_bKeyLoaded);
    }

    void refusedRemoteSaveStoresNothingLocally()
    {
        FakeAppliance fake;
        // The link settings have to point at the fake before store_create opens the connection
        // with them.
        link_use_fake_settings(fake.options());
        doc()->m_pConnection = store_create(fake.name().c_str(), STORE_MODE_REMOTE, nullptr, nullptr);
        QVERIFY(doc()->m_pConnection);
        fake.set_reply(CMD_KEY, FakeAppliance::refusal(13, "Key refused"));
        std::memcpy(doc()->m_Config.key.key, KEY, sizeof KEY);
        bool remote_enabled = false;
        runner().Expect("id215", where_step(true, true, &remote_enabled));
        run(ID_NETKEY_SAVE);
        QVERIFY(remote_enabled);
        QCOMPARE(sink().Texts(), QStringList({LoadResString(IDS_KEY_TO_SERVER_FAILED) + "\nKey refused"}));
        QVERIFY(!HasStoredNetworkKey());
        // The appliance is asked first and its refusal ends the save: the pass-phrase prompt,
        // id209, never opened, so nothing could reach the profile.
        QCOMPARE(runner().Ran(), QStringList({"id215"}));

        // Taken by the appliance, it is stored as well.
        fake.set_reply(CMD_KEY, FakeAppliance::result(1));
        sink().Clear();
        runner().Expect("id215", where_step(true, true));
        runner().Expect("id209", phrase_step("pass", "pass"));
        run(ID_NETKEY_SAVE);
        QCOMPARE(sink().Texts(), QStringList());
        QVERIFY(HasStoredNetworkKey());
    }

    void librarySettingsComeFromTheProfile()
    {
        // This test needs a session that starts on settings of its own, so the usual console has
        // to go first.
        m_fixture.reset();
        {
            SettingsSandbox sandbox;
            {
                // The values are written, and the profile object closed by its scope, before Start
                // reads them.
                CProfile profile("ZPL", "VKAdmin");
                profile.WriteProfileString("Settings", "Initialisation Vector", "0011223344556677");
                profile.WriteProfileString("Settings", "Default Network Key", "zz");
                profile.WriteProfileString("Settings", "Reply Wait", "1500");
                profile.WriteProfileString("Settings", "Drive B", "/tmp/floppy-b.img");
            }
            CScriptedMessageSink sink;
            AppSession session;
            uint8_t iv_before[RMC_IV_SIZE];
            // The vector and the default key belong to the library, not to the session, so the
            // values from before are kept: one to be put back, the other to be compared.
            rmc_get_iv(iv_before);
            uint8_t key_before[16];
            rmc_default_network_key(key_before);
            QVERIFY(session.Start());
            uint8_t iv[RMC_IV_SIZE];
            rmc_get_iv(iv);
            QCOMPARE(QByteArray(reinterpret_cast<char*>(iv), sizeof iv).toHex(), QByteArray("0011223344556677"));
            QCOMPARE(rmc_reply_wait(), 1500);
            QCOMPARE(sector_drive_path(1), std::string("/tmp/floppy-b.img"));
            // Index 1 is drive B, which has a setting; drive A has none and keeps its default
            // path.
            QCOMPARE(sector_drive_path(0), std::string("/dev/fd0"));
            // A value that cannot be used is named and left out.
            QCOMPARE(sink.Texts(), QStringList({AfxFormatString1(IDS_BAD_SETTING, "Default Network Key")}));
            uint8_t key_after[16];
            rmc_default_network_key(key_after);
            // The refused "zz" left the default key as it was, while the settings around it were
            // still applied.
            QVERIFY(std::memcmp(key_before, key_after, 16) == 0);
            session.Stop();
            rmc_set_iv(iv_before);
        }
        // The drive path and the reply wait outlive the session, so they are returned to their
        // defaults for whatever runs next in this process.
        sector_set_drive_path(1, nullptr);
        rmc_set_reply_wait(RMC_DEFAULT_REPLY_WAIT_MS);
    }
};

QTEST_MAIN(TestNetworkKey)
#include "test_network_key.moc"
