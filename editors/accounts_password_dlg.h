// accounts_password_dlg.h -- the Change Password dialog of the
// administration accounts: a new password typed twice for one user ID.
#pragma once

#include <QDialog>
#include <QString>

#include <string>

class QLineEdit;

constexpr int IDD_CHANGE_PASSWORD = 200;
constexpr int IDC_CHANGE_PASSWORD_USER = 1011;
constexpr int IDC_CHANGE_PASSWORD_NEW = 1070;
constexpr int IDC_CHANGE_PASSWORD_RETYPE = 1071;

// An account's password is hashed from at most this many characters, here
// and when a configuration's password is asked for.
constexpr int ACCOUNT_PASSWORD_MAX = 32;

// OK ends the dialog only with a new password of at most
// ACCOUNT_PASSWORD_MAX characters that the retyped one repeats exactly. The typed texts live only in the two hidden fields: TakePassword
// hands the new one over once and empties both, and so does every end of the
// dialog that does not take it.
class CChangePasswordDlg : public QDialog {
    Q_OBJECT
public:
    explicit CChangePasswordDlg(QWidget* parent = nullptr);
    ~CChangePasswordDlg() override;

    // Shown read-only; set before the dialog runs.
    void SetUserID(const QString& user_id);
    // The accepted password as Latin-1 bytes; the fields are emptied.
    std::string TakePassword();

public slots:
    void accept() override;
    void reject() override;

private:
    void ClearPasswords();

    QLineEdit* m_wndUserID;     // 1011
    QLineEdit* m_wndPassword;   // 1070
    QLineEdit* m_wndRetype;     // 1071
};
