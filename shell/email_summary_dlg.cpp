// email_summary_dlg.cpp -- the Email Configuration Summaries dialog.
#include "shell/email_summary_dlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cstring>

#include "config/bytes.h"
#include "config/config_image.h"
#include "editors/record_text.h"
#include "shell/product_version.h"
#include "uikit/data_exchange.h"
#include "uikit/message_sink.h"

// Lets the user look over and edit the addresses, subject and sender details of a configuration
// mail, then packs them into a fixed-size request record. The constructor presets the fields from
// the configuration's preferences and version, and the dialog owns the widgets it creates. Send
// goes through accept, which holds the dialog open until both addresses pass a simple test.
// BuildRequest reads the live widgets, so it has to be called while the dialog object still
// exists.
CEmailSummaryDlg::CEmailSummaryDlg(const config_image& config, QWidget* parent) : QDialog(parent)
{
    setObjectName(ControlName(IDD_EMAIL_SUMMARY));
    setWindowTitle(QStringLiteral("Email Configuration Summaries"));
    const prefs_rec& prefs = config.prefs;
    auto* form = new QFormLayout(this);
    m_pFrom = AddField(IDC_EMAIL_FROM, RecordFieldText(prefs.email));
    form->addRow(QStringLiteral("From:"), m_pFrom);
    m_pTo = AddField(IDC_EMAIL_TO, RecordFieldText(prefs.support_email));
    form->addRow(QStringLiteral("To:"), m_pTo);
    m_pSubject = AddField(IDC_EMAIL_SUBJECT, CProductVersion(config.version).GetText());
    form->addRow(QStringLiteral("Subject:"), m_pSubject);
    m_pName = AddField(IDC_EMAIL_NAME, RecordFieldText(prefs.name));
    form->addRow(QStringLiteral("Your name:"), m_pName);
    m_pCompany = AddField(IDC_EMAIL_COMPANY, RecordFieldText(prefs.company));
    form->addRow(QStringLiteral("Your company:"), m_pCompany);
    m_pPhone = AddField(IDC_EMAIL_PHONE, RecordFieldText(prefs.phone));
    form->addRow(QStringLiteral("Your phone number:"), m_pPhone);
    m_pComment = new QPlainTextEdit(this);
    m_pComment->setObjectName(ControlName(IDC_EMAIL_COMMENT));
    form->addRow(QStringLiteral("Comment:"), m_pComment);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* send = buttons->addButton(QStringLiteral("&Send"), QDialogButtonBox::AcceptRole);
    send->setObjectName(ControlName(IDOK));
    QPushButton* cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(ControlName(IDCANCEL));
    // Send is bound to this class's accept, so the address test runs before the dialog can close.
    // Cancel goes straight to the base class and tests nothing.
    connect(buttons, &QDialogButtonBox::accepted, this, &CEmailSummaryDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

QLineEdit* CEmailSummaryDlg::AddField(int id, const QString& text)
{
    auto* edit = new QLineEdit(text, this);
    edit->setObjectName(ControlName(id));
    return edit;
}

void CEmailSummaryDlg::BuildRequest(email_request_rec* request) const
{
    // The whole record is cleared first, so no byte of it keeps what the caller's memory held
    // before.
    std::memset(request, 0, sizeof *request);
    SetRecordField(request->subject, m_pSubject->text());
    SetRecordField(request->from, m_pFrom->text());
    SetRecordField(request->to, m_pTo->text());
    SetRecordField(request->name, m_pName->text());
    SetRecordField(request->company, m_pCompany->text());
    SetRecordField(request->phone, m_pPhone->text());
    SetRecordField(request->comment, m_pComment->toPlainText());
}

void CEmailSummaryDlg::accept()
{
    // From is tested before To, and the first failure ends the loop, so one message appears even
    // when both are wrong. The test looks for an @ only: "user@host" passes, "user" and an empty
    // field do not.
    for (QLineEdit* address : {m_pFrom, m_pTo}) {
        if (!address->text().contains(QLatin1Char('@'))) {
            AfxMessageBox(QStringLiteral("Address is not a valid email address."), MB_OK);
            address->setFocus(Qt::OtherFocusReason);
            address->selectAll();
            // Leaving without the base accept keeps the dialog open, with the rejected text
            // selected for retyping.
            return;
        }
    }
    QDialog::accept();
}
