// network_key_dlg.h -- the pass-phrase prompt of the stored network key and
// the choice of where Network Key > Save stores the key.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;

// "RMC network key password" (209): the pass phrase (1012), in confirm mode
// typed twice (1071, with its label 1209), in entry mode with a message
// line (1208) instead. Both fields hide what is typed.
class CNetKeyPasswordDlg : public QDialog {
    Q_OBJECT
public:
    CNetKeyPasswordDlg(bool confirm, QWidget* parent = nullptr);
    ~CNetKeyPasswordDlg() override;

    // The message line (entry mode); set before the dialog runs.
    void SetMessage(const QString& text);
    // The pass phrase typed; Clear wipes both fields.
    QString m_strPhrase;
    void Clear();

public slots:
    void accept() override;

private:
    QLabel* m_wndMessage;       // 1208
    QLabel* m_wndRetypeLabel;   // 1209
    QLineEdit* m_wndPhrase;     // 1012
    QLineEdit* m_wndRetype;     // 1071
    QString m_strMessage;
    QString m_strRetyped;
    bool m_bConfirm;
};

// "Save Network Key" (215): where the key goes, Local (1212) and Remote
// (1018); Remote only while connected. Both start unchecked.
class CSaveNetworkKeyDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSaveNetworkKeyDlg(bool remote_allowed, QWidget* parent = nullptr);

    bool m_bRemoteAllowed;
    bool m_bLocal = false;
    bool m_bRemote = false;

public slots:
    void accept() override;

private:
    QCheckBox* m_wndLocal;    // 1212
    QCheckBox* m_wndRemote;   // 1018
};
