// config_password_dlg.h -- the configuration password asked before a
// configuration is read from a file or a floppy.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

// "Enter Configuration Password" (196): the password (1012, hidden) is
// checked against the stored hash of the configuration's first
// administration account; OK ends the dialog only on a match. The typed
// password is hashed from as many characters as the accounts panel hashes,
// so a password set longer there still opens its file typed whole.
class CConfigPasswordDlg : public QDialog {
    Q_OBJECT
public:
    explicit CConfigPasswordDlg(QWidget* parent = nullptr);
    ~CConfigPasswordDlg() override;

    QString m_strHash;

public slots:
    void accept() override;
    void reject() override;

private:
    QLineEdit* m_wndPassword;   // 1012
};
