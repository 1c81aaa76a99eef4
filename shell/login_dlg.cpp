// login_dlg.cpp -- the remote-administration login.
#include "shell/login_dlg.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "rmc/rmc_admin.h"
#include "rmc/rmc_store.h"
#include "uikit/message_sink.h"

namespace {

// The user id and the challenge travel cut to 39 characters, the password
// to 127.
constexpr int USER_MAX = 39;
constexpr int CHALLENGE_MAX = 39;
constexpr int PASSWORD_MAX = 127;

// Cuts before converting. Latin-1 has one byte a character, so the limit holds for the bytes too:
// a user id of 45 characters goes out as its first 39.
std::string latin1_cut(const QString& text, int most)
{
    return text.left(most).toLatin1().toStdString();
}

// Overwrites the characters before clearing, because clear alone may only reset the length and
// leave the old ones in the buffer.
void wipe(std::string& text)
{
    std::fill(text.begin(), text.end(), '\0');
    text.clear();
}

void wipe(QString& text)
{
    text.fill(QChar(0));
    text.clear();
}

QLineEdit* make_edit(int id, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("id%1").arg(id));
    return edit;
}

}  // namespace

// ---- the hand-over ----

CLoginChannel::~CLoginChannel()
{
    // A step that Serve never took still holds its password.
    if (m_pending)
        Wipe(*m_pending);
}

void CLoginChannel::Wipe(step& s)
{
    wipe(s.password);
}

// There is one slot, not a queue: a newer step replaces one that Serve has not yet taken, and its
// callback replaces the older callback. The step is copied, so the caller wipes its own. After
// Finish a request is dropped and its callback never runs.
void CLoginChannel::Ask(const step& s, answer_fn done)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_bFinished)
        return;
    if (m_pending)
        Wipe(*m_pending);
    m_pending = s;
    m_done = std::move(done);
    m_changed.notify_all();
}

// Drops the waiting step and the callback, then wakes Serve, which finds nothing pending and
// returns logged_in. An exchange already running is not stopped here; its answer is discarded in
// Deliver.
void CLoginChannel::Finish(bool logged_in)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_bFinished = true;
    m_bLoggedIn = logged_in;
    if (m_pending)
        Wipe(*m_pending);
    m_pending.reset();
    m_done = nullptr;
    m_changed.notify_all();
}

// Takes one step at a time and runs it with the lock released, so that the GUI thread can call Ask
// or Finish without waiting for the appliance.
bool CLoginChannel::Serve(config_store* connection)
{
    for (;;) {
        step s;
        {
            std::unique_lock<std::mutex> guard(m_lock);
            // The condition is tested before sleeping, so a step or a Finish that came before this
            // call is not missed.
            m_changed.wait(guard, [this] { return m_pending.has_value() || m_bFinished; });
            // Waking without a step means that Finish was called.
            if (!m_pending)
                return m_bLoggedIn;
            s = std::move(*m_pending);
            // Emptied so that the next round waits for a new step instead of running this one
            // again.
            m_pending.reset();
        }
        answer result;
        if (s.challenge) {
            char challenge[USER_MAX + 1] = {};
            result.ok = rmc_login_challenge(connection, s.user.c_str(), challenge, sizeof challenge) != 0;
            if (result.ok)
                result.challenge = challenge;
        } else {
            result.ok = rmc_login(connection, s.user.c_str(), s.challenge_text.c_str(), s.password.c_str()) != 0;
        }
        Wipe(s);
        // The application object lives on the GUI thread, so the queued call runs Deliver there.
        // The captured shared pointer keeps the channel alive until then, which requires that the
        // channel is owned by a shared_ptr.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [self = shared_from_this(), result] { self->Deliver(result); },
            Qt::QueuedConnection);
    }
}

// Moves the callback out under the lock and calls it after releasing it. The callback may lead to
// another Ask or to Finish, which take the same non-recursive mutex and would deadlock.
void CLoginChannel::Deliver(const answer& result)
{
    answer_fn done;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_bFinished)
            return;
        done = std::move(m_done);
        m_done = nullptr;
    }
    if (done)
        done(result);
}

// ---- the dialog ----

CRemoteAdminLoginDlg::CRemoteAdminLoginDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("id197"));
    setWindowTitle(QStringLiteral("Remote Administration Password"));
    m_wndUser = make_edit(1198, this);
    m_wndUser->setMaxLength(USER_MAX);
    m_wndChallenge = make_edit(1012, this);
    m_wndChallenge->setReadOnly(true);
    m_wndPassword = make_edit(1013, this);
    m_wndPassword->setEchoMode(QLineEdit::Password);
    m_wndPassword->setMaxLength(PASSWORD_MAX);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_wndOK = buttons->button(QDialogButtonBox::Ok);
    m_wndOK->setObjectName(QStringLiteral("id1"));
    m_wndCancel = buttons->button(QDialogButtonBox::Cancel);
    m_wndCancel->setObjectName(QStringLiteral("id2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CRemoteAdminLoginDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CRemoteAdminLoginDlg::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("User ID:"), m_wndUser);
    form->addRow(QStringLiteral("Challenge:"), m_wndChallenge);
    form->addRow(QStringLiteral("Password:"), m_wndPassword);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(360);

    // Initialisation: everything empty, the challenge first.
    m_bChallengeStep = true;
    m_wndPassword->setEnabled(false);
    m_wndOK->setEnabled(false);
    m_bLoggedIn = false;
    // textEdited reports only the user's typing. With textChanged, the clear in ClearPassword
    // would call OnPasswordChanged and switch the dialog from the challenge step to the password
    // step.
    connect(m_wndUser, &QLineEdit::textEdited, this, &CRemoteAdminLoginDlg::OnUserChanged);
    connect(m_wndPassword, &QLineEdit::textEdited, this, &CRemoteAdminLoginDlg::OnPasswordChanged);
}

CRemoteAdminLoginDlg::~CRemoteAdminLoginDlg()
{
    ClearPassword();
}

void CRemoteAdminLoginDlg::ClearPassword()
{
    m_wndPassword->clear();
    wipe(m_strPassword);
}

void CRemoteAdminLoginDlg::OnUserChanged()
{
    m_strUser = m_wndUser->text();
    m_bChallengeStep = true;
    if (!m_strUser.isEmpty()) {
        // A new user id needs a new challenge.
        ClearPassword();
        m_wndPassword->setEnabled(false);
        m_wndOK->setEnabled(true);
    } else {
        m_wndOK->setEnabled(false);
    }
}

// Typing a password is what turns the next OK from asking for a challenge into logging in.
void CRemoteAdminLoginDlg::OnPasswordChanged()
{
    m_strPassword = m_wndPassword->text();
    m_bChallengeStep = false;
    m_wndOK->setEnabled(!m_strPassword.isEmpty());
}

// Leaving the busy state gives back only the user field. The password field and OK depend on the
// answer, so the answer handlers set them after this call. Cancel stays usable throughout.
void CRemoteAdminLoginDlg::SetBusy(bool busy)
{
    m_bBusy = busy;
    if (busy) {
        m_wndOK->setEnabled(false);
        m_wndUser->setEnabled(false);
        m_wndPassword->setEnabled(false);
        setCursor(Qt::BusyCursor);
    } else {
        m_wndUser->setEnabled(true);
        unsetCursor();
    }
}

// Starts an exchange and returns at once with the dialog still open; only OnLoginAnswer closes it,
// through QDialog::accept. Without a channel, or while an exchange runs, OK does nothing.
void CRemoteAdminLoginDlg::accept()
{
    if (m_bBusy || !m_pChannel)
        return;
    m_strUser = m_wndUser->text();
    m_strChallenge = m_wndChallenge->text();
    m_strPassword = m_wndPassword->text();
    CLoginChannel::step s;
    s.challenge = m_bChallengeStep;
    s.user = latin1_cut(m_strUser, USER_MAX);
    // The answer may come after the dialog is destroyed; the QPointer is null by then and the
    // callback does nothing.
    QPointer<CRemoteAdminLoginDlg> self(this);
    if (m_bChallengeStep) {
        SetBusy(true);
        m_pChannel->Ask(s, [self](const CLoginChannel::answer& result) {
            if (self)
                self->OnChallengeAnswer(result);
        });
        return;
    }
    s.challenge_text = latin1_cut(m_strChallenge, CHALLENGE_MAX);
    s.password = latin1_cut(m_strPassword, PASSWORD_MAX);
    SetBusy(true);
    m_pChannel->Ask(s, [self](const CLoginChannel::answer& result) {
        if (self)
            self->OnLoginAnswer(result);
    });
    // Ask has made its own copy, which Serve wipes after use.
    wipe(s.password);
}

// On success OK stays off until a password is typed, which also selects the login step. On failure
// the challenge step remains, so OK asks again.
void CRemoteAdminLoginDlg::OnChallengeAnswer(const CLoginChannel::answer& result)
{
    SetBusy(false);
    if (!result.ok) {
        // As it was: the user id typed, OK to ask again.
        m_wndPassword->setEnabled(false);
        m_wndOK->setEnabled(true);
        AfxMessageBox(QString::fromLatin1(LOST_CONNECTION), MB_OK);
        return;
    }
    m_strChallenge = QString::fromLatin1(result.challenge.c_str());
    m_wndChallenge->setText(m_strChallenge);
    m_wndPassword->setEnabled(true);
    m_wndOK->setEnabled(false);
    m_wndPassword->setFocus();
}

// After a refusal the password, the challenge and the login step stay, so OK can send a corrected
// password without a new challenge. On success m_bLoggedIn is set before the dialog closes, ready
// for whoever reads it then.
void CRemoteAdminLoginDlg::OnLoginAnswer(const CLoginChannel::answer& result)
{
    SetBusy(false);
    m_wndPassword->setEnabled(true);
    if (result.ok) {
        m_bLoggedIn = true;
        ClearPassword();
        QDialog::accept();
        return;
    }
    m_wndOK->setEnabled(!m_wndPassword->text().isEmpty());
    AfxMessageBox(QString::fromLatin1(INVALID_PASSWORD), MB_OK);
    m_wndPassword->setFocus();
}

void CRemoteAdminLoginDlg::reject()
{
    // An exchange still running is broken off: the transfer ends anyway.
    if (m_bBusy && m_pConnection)
        store_interrupt(m_pConnection);
    ClearPassword();
    QDialog::reject();
}
