// email_summary_dlg.h -- who the appliance's configuration summary is
// mailed from and to, and the sender's particulars.
#pragma once

#include <QDialog>
#include <QString>

#include "rmc/rmc_admin.h"

class QLineEdit;
class QPlainTextEdit;
struct config_image;

constexpr int IDD_EMAIL_SUMMARY = 214;
constexpr int IDC_EMAIL_FROM = 1011;
constexpr int IDC_EMAIL_COMMENT = 1012;
constexpr int IDC_EMAIL_TO = 1013;
constexpr int IDC_EMAIL_SUBJECT = 1014;
constexpr int IDC_EMAIL_NAME = 2013;
constexpr int IDC_EMAIL_COMPANY = 2012;
constexpr int IDC_EMAIL_PHONE = 2014;

class CEmailSummaryDlg : public QDialog {
    Q_OBJECT
public:
    // Preset from the configuration's contact record and version.
    CEmailSummaryDlg(const config_image& config, QWidget* parent);

    // The request the dialog's texts make, each cut to its field.
    void BuildRequest(email_request_rec* request) const;
    void accept() override;

private:
    QLineEdit* AddField(int id, const QString& text);

    QLineEdit* m_pFrom;
    QLineEdit* m_pTo;
    QLineEdit* m_pSubject;
    QLineEdit* m_pName;
    QLineEdit* m_pCompany;
    QLineEdit* m_pPhone;
    QPlainTextEdit* m_pComment;
};
