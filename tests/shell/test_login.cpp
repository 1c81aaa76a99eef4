// test_login.cpp -- the remote-administration login, its exchanges on the
// connection's own thread, and the configuration password prompt.
#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QtTest>

#include <thread>

#include "rmc/md5.h"
#include "rmc/rmc_admin.h"
#include "shell/config_password_dlg.h"
#include "shell/login_dlg.h"
#include "store/store.h"
#include "tests/support/fake_appliance.h"
#include "tests/uikit/support/transfer_script.h"
#include "uikit/res_strings.h"

namespace {

// A login dialog over a connection to the fake appliance, its exchanges
// served on a thread of their own as a transfer serves them.
struct LoginBench {
    // The bench opens its own connection here and checks nothing, so a test that depends on it
    // verifies bench.connection itself.
    explicit LoginBench(FakeAppliance& fake)
        : connection(store_create(fake.name().c_str(), STORE_MODE_REMOTE, nullptr, nullptr)),
          channel(std::make_shared<CLoginChannel>())
    {
        // The dialog gets its connection and channel before the thread starts, so no exchange can
        // be served for a half-wired dialog.
        dialog.m_pConnection = connection;
        dialog.SetChannel(channel);
        // The thread captures this, so the bench must stay at one address until the destructor has
        // joined it. It writes served, which may be read only after that join.
        server = std::thread([this] { served = channel->Serve(connection); });
    }
    ~LoginBench()
    {
        // Order matters: join waits for Serve to return, so Finish has to come first, and the
        // connection is closed only once the thread using it has ended.
        channel->Finish(dialog.m_bLoggedIn);
        server.join();
        store_close(connection, STORE_CLOSE_ABORT);
    }

    QLineEdit* field(int id) { return DialogItem<QLineEdit>(dialog, id); }
    bool ok() { return DialogItem<QAbstractButton>(dialog, 1)->isEnabled(); }
    // OK, then the exchange it starts.
    bool press_ok()
    {
        // True means only that the dialog stopped being busy within the wait. A refused challenge
        // or a wrong password returns true as well, so tests check the outcome separately.
        ClickItem(dialog, 1);
        return WaitUntil([this] { return !dialog.IsBusy(); });
    }

    config_store* connection;
    std::shared_ptr<CLoginChannel> channel;
    CRemoteAdminLoginDlg dialog;
    // Started in the constructor's body, when every member, including served below, is already
    // initialised.
    std::thread server;
    bool served = false;
};

}  // namespace

class TestLogin : public QObject {
    Q_OBJECT

    std::unique_ptr<ConsoleFixture> m_fixture;
    // Each bench refers to this appliance by name, so a bench must be gone before cleanup resets
    // it. Benches local to a test function meet this.
    std::unique_ptr<FakeAppliance> m_fake;

    QStringList texts() const { return m_fixture->sink.Texts(); }

private slots:
    // Qt Test runs this before each test function and again for each data row, so requests and
    // messages are counted from zero every time.
    void init()
    {
        m_fixture = std::make_unique<ConsoleFixture>();
        QVERIFY(m_fixture->started);
        m_fake = std::make_unique<FakeAppliance>();
        // Must precede any LoginBench, whose constructor opens the connection straight away.
        link_use_fake_settings(m_fake->options());
        m_fake->set_challenge("c0ffee");
    }
    void cleanup()
    {
        // Taken down in the reverse order of init.
        m_fake.reset();
        m_fixture.reset();
    }

    void challengeThenPassword()
    {
        LoginBench bench(*m_fake);
        QVERIFY(bench.connection);
        // Nothing to send yet; a user id asks for a challenge.
        QVERIFY(!bench.ok());
        // The password field opens only after a challenge has arrived.
        QVERIFY(!bench.field(1013)->isEnabled());
        TypeText(bench.dialog, 1198, "admin");
        QVERIFY(bench.ok());
        TypeText(bench.dialog, 1198, "");
        QVERIFY(!bench.ok());
        TypeText(bench.dialog, 1198, "admin");
        QVERIFY(bench.press_ok());
        QCOMPARE(bench.field(1012)->text(), QString("c0ffee"));
        QVERIFY(bench.field(1013)->isEnabled());
        // With the challenge shown, OK now stands for the login and needs a password, so the user
        // id alone no longer enables it.
        QVERIFY(!bench.ok());
        QCOMPARE(bench.field(1013)->echoMode(), QLineEdit::Password);

        // A wrong password keeps the dialog and its challenge.
        TypeText(bench.dialog, 1013, "guess");
        QVERIFY(bench.ok());
        QVERIFY(bench.press_ok());
        QCOMPARE(texts(), QStringList({CRemoteAdminLoginDlg::INVALID_PASSWORD}));
        // The result alone proves little here: it is 0 both for a dialog still open and for
        // QDialog::Rejected. The "ended" property tells the two apart.
        QVERIFY(!bench.dialog.property("ended").toBool());
        QCOMPARE(bench.dialog.result(), 0);
        QCOMPARE(bench.field(1012)->text(), QString("c0ffee"));
        TypeText(bench.dialog, 1013, "admin-password");
        QVERIFY(bench.press_ok());
        QVERIFY(bench.dialog.m_bLoggedIn);
        QCOMPARE(bench.dialog.result(), int(QDialog::Accepted));
        // The password was sent once per try, inside the exchange only.
        int logins = 0;
        // Each comparison adds 0 or 1. "guess" and "admin-password" make two logins, and the
        // challenge request is not counted.
        for (const FakeAppliance::Request& request : m_fake->requests())
            logins += request.command == RMC_CMD_LOGIN;
        QCOMPARE(logins, 2);
        // A successful login leaves no password behind in the field.
        QVERIFY(bench.field(1013)->text().isEmpty());
    }

    void newUserIdNeedsANewChallenge()
    {
        LoginBench bench(*m_fake);
        TypeText(bench.dialog, 1198, "admin");
        QVERIFY(bench.press_ok());
        // This password is never sent; it is there to be wiped when the user id changes.
        TypeText(bench.dialog, 1013, "typed");
        TypeText(bench.dialog, 1198, "other");
        QVERIFY(bench.field(1013)->text().isEmpty());
        QVERIFY(!bench.field(1013)->isEnabled());
        // OK is back to asking for a challenge, which needs only a user id.
        QVERIFY(bench.ok());
        QVERIFY(bench.press_ok());
        int challenges = 0;
        for (const FakeAppliance::Request& request : m_fake->requests())
            challenges += request.command == RMC_CMD_LOGIN_CHALLENGE;
        // One challenge for "admin" and one for "other"; the first is not reused.
        QCOMPARE(challenges, 2);
    }

    void lostConnectionLeavesTheDialogAsItWas()
    {
        // The appliance answers here, but with a refusal, and the dialog reports that with the
        // same message as a lost connection.
        m_fake->set_reply(RMC_CMD_LOGIN_CHALLENGE, FakeAppliance::refusal(5, "no"));
        LoginBench bench(*m_fake);
        TypeText(bench.dialog, 1198, "admin");
        QVERIFY(bench.press_ok());
        QCOMPARE(texts(), QStringList({CRemoteAdminLoginDlg::LOST_CONNECTION}));
        // The user id is still there, so the user can press OK again to retry.
        QVERIFY(bench.ok());
        QVERIFY(!bench.field(1013)->isEnabled());
        QCOMPARE(bench.field(1012)->text(), QString());
    }

    void cancelWhileAnExchangeWaitsBreaksItOff()
    {
        FakeAppliance::Misbehaviour silent;
        silent.no_reply = true;
        m_fake->misbehave(silent, RMC_CMD_LOGIN_CHALLENGE);
        // Replaces the settings made in init, and so has to come before the bench connects.
        link_use_fake_settings(m_fake->options(), 60000);
        // Held by pointer so that the test can destroy it midway and look at the messages
        // afterwards.
        auto bench = std::make_unique<LoginBench>(*m_fake);
        TypeText(bench->dialog, 1198, "admin");
        // Not press_ok, which would wait for an exchange that gets no reply.
        ClickItem(bench->dialog, 1);
        QVERIFY(bench->dialog.IsBusy());
        ClickItem(bench->dialog, 2);
        QCOMPARE(bench->dialog.result(), int(QDialog::Rejected));
        QVERIFY(!bench->dialog.m_bLoggedIn);
        // The connection's thread is free again at once, not after the wait.
        bench.reset();
        // Breaking off an exchange by Cancel is not reported as a lost connection.
        QCOMPARE(texts(), QStringList());
    }

    void configurationPassword_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        const QString long_password(70, 'p');
        QTest::newRow("right") << "secret" << "secret" << true;
        // The comparison is case-sensitive.
        QTest::newRow("wrong") << "secret" << "Secret" << false;
        // Account passwords are hashed from their first 32 characters.
        QTest::newRow("compared on 32 characters") << long_password.left(32) << long_password << true;
        QTest::newRow("set with 40, typed whole") << long_password.left(32) << long_password.left(40) << true;
        // One character short of the 32 that count, so the hashes differ.
        QTest::newRow("31 typed") << long_password.left(32) << long_password.left(31) << false;
        QTest::newRow("empty is hashed too") << "" << "" << true;
        QTest::newRow("empty against a password") << "secret" << "" << false;
    }
    void configurationPassword()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        CConfigPasswordDlg dialog;
        // The dialog is given only the hash. An MD5-crypt string carries its own salt, so the
        // typed text can be hashed the same way and compared.
        dialog.m_strHash = QString::fromLatin1(md5crypt(stored.toLatin1().constData(), "$1$saltsalt$"));
        // In this dialog 1012 is the password field, while in the login dialog the same id shows
        // the challenge.
        auto* field = DialogItem<QLineEdit>(dialog, 1012);
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        field->setText(typed);
        ClickItem(dialog, 1);
        QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
        // A wrong password gives exactly one message, a right one none.
        QCOMPARE(texts(), accepted ? QStringList() : QStringList({LoadResString(IDS_INVALID_PASSWORD)}));
    }
};

QTEST_MAIN(TestLogin)
#include "test_login.moc"
