// edit_local_key_dlg.h -- the Edit Local key dialog of the VPN editor: the
// pre-shared key that all IKE VPNs share, as ASCII or hexadecimal text.
#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;

constexpr int IDD_EDIT_LOCAL_KEY = 267;
constexpr int IDC_LOCAL_KEY_EDIT = 1021;
constexpr int IDC_LOCAL_KEY_FORMAT = 1149;

// The key is typed into a password-echo field. OK with the format HEX takes
// only hexadecimal digits; a refusal shows the message and keeps the dialog.
// The field is emptied whenever the dialog ends or goes.
class CEditLocalKeyDlg : public QDialog {
    Q_OBJECT
public:
    // The longest key the section holds.
    static constexpr int KEY_CHARS = 131;

    explicit CEditLocalKeyDlg(QWidget* parent = nullptr);
    ~CEditLocalKeyDlg() override;

    // Loaded into the controls at once; 0 ASCII, 1 HEX.
    void SetKey(const QString& key);
    void SetFormat(int format);
    // What OK accepted: the key as typed (the caller trims it) and the
    // format. TakeKey empties the member.
    QString TakeKey();
    int GetFormat() const { return m_nFormat; }

public slots:
    void accept() override;
    void reject() override;

private:
    QComboBox* m_wndFormat;   // 1149
    QLineEdit* m_wndKey;      // 1021
    QString m_strKey;
    int m_nFormat = -1;
};
