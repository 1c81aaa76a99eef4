// login_dlg.h -- the appliance's remote-administration login: the dialog on
// the GUI thread and the hand-over that runs its exchanges on the thread
// that owns the connection.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

struct config_store;
class QLineEdit;
class QPushButton;

// The login dialog asks for one exchange at a time; the thread that owns the
// connection runs it (Serve) and the answer comes back to the dialog on the
// GUI thread. Both sides hold the channel, so neither points at anything
// the other has already let go.
class CLoginChannel : public std::enable_shared_from_this<CLoginChannel> {
public:
    struct step {
        bool challenge = true;    // true: ask for a challenge; false: send the password
        std::string user;
        std::string challenge_text;
        std::string password;
    };
    struct answer {
        bool ok = false;
        std::string challenge;    // of a challenge step
    };
    using answer_fn = std::function<void(const answer&)>;

    ~CLoginChannel();

    // GUI thread: runs s on the connection; done gets the answer on the GUI
    // thread, unless the dialog has ended by then.
    void Ask(const step& s, answer_fn done);
    // GUI thread: the dialog has ended; Serve returns.
    void Finish(bool logged_in);

    // The connection's thread: runs what the dialog asks on the connection
    // until the dialog ends; answers whether the login succeeded.
    bool Serve(config_store* connection);

private:
    void Deliver(const answer& result);
    static void Wipe(step& s);

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::optional<step> m_pending;
    answer_fn m_done;
    bool m_bFinished = false;
    bool m_bLoggedIn = false;
};

// "Remote Administration Password" (197): user id (1198), the challenge
// (1012, read-only) and the password (1013, hidden). OK first asks for a
// challenge for the user id, then sends the password; while an exchange
// runs the dialog shows it is busy.
class CRemoteAdminLoginDlg : public QDialog {
    Q_OBJECT
public:
    // Fixed texts of the dialog's failures.
    static constexpr const char* LOST_CONNECTION = "Lost connection...";
    static constexpr const char* INVALID_PASSWORD = "Invalid Remote Admin Password";

    explicit CRemoteAdminLoginDlg(QWidget* parent = nullptr);
    ~CRemoteAdminLoginDlg() override;

    // The channel that carries the exchanges to the connection's thread.
    void SetChannel(std::shared_ptr<CLoginChannel> channel) { m_pChannel = std::move(channel); }
    // True while an exchange runs.
    bool IsBusy() const { return m_bBusy; }

    bool m_bLoggedIn = false;
    config_store* m_pConnection = nullptr;

public slots:
    void accept() override;
    void reject() override;

private:
    void OnUserChanged();
    void OnPasswordChanged();
    void SetBusy(bool busy);
    void OnChallengeAnswer(const CLoginChannel::answer& result);
    void OnLoginAnswer(const CLoginChannel::answer& result);
    void ClearPassword();

    bool m_bChallengeStep = true;
    bool m_bBusy = false;
    QPushButton* m_wndOK;
    QPushButton* m_wndCancel;
    QLineEdit* m_wndUser;        // 1198
    QLineEdit* m_wndChallenge;   // 1012
    QLineEdit* m_wndPassword;    // 1013
    QString m_strChallenge;
    QString m_strPassword;
    QString m_strUser;
    std::shared_ptr<CLoginChannel> m_pChannel;
};
