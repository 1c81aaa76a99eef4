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
#include "shell/product_version.h"
#include "uikit/data_exchange.h"
#include "uikit/message_sink.h"

namespace {

QString field(const char* text, size_t size)
{
    return QString::fromLatin1(text, static_cast<qsizetype>(text_len(text, size)));
}

template <size_t N>
void put(char (&dst)[N], const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    copy_text(dst, N, bytes.constData(), static_cast<size_t>(bytes.size()));
}

}  // namespace

CEmailSummaryDlg::CEmailSummaryDlg(const config_image& config, QWidget* parent) : QDialog(parent)
{
    setObjectName(ControlName(IDD_EMAIL_SUMMARY));
    setWindowTitle(QStringLiteral("Email Configuration Summaries"));
    const prefs_rec& prefs = config.prefs;
    auto* form = new QFormLayout(this);
    m_pFrom = AddField(IDC_EMAIL_FROM, field(prefs.email, sizeof prefs.email));
    form->addRow(QStringLiteral("From:"), m_pFrom);
    m_pTo = AddField(IDC_EMAIL_TO, field(prefs.support_email, sizeof prefs.support_email));
    form->addRow(QStringLiteral("To:"), m_pTo);
    m_pSubject = AddField(IDC_EMAIL_SUBJECT, CProductVersion(config.version).GetText());
    form->addRow(QStringLiteral("Subject:"), m_pSubject);
    m_pName = AddField(IDC_EMAIL_NAME, field(prefs.name, sizeof prefs.name));
    form->addRow(QStringLiteral("Your name:"), m_pName);
    m_pCompany = AddField(IDC_EMAIL_COMPANY, field(prefs.company, sizeof prefs.company));
    form->addRow(QStringLiteral("Your company:"), m_pCompany);
    m_pPhone = AddField(IDC_EMAIL_PHONE, field(prefs.phone, sizeof prefs.phone));
    form->addRow(QStringLiteral("Your phone number:"), m_pPhone);
    m_pComment = new QPlainTextEdit(this);
    m_pComment->setObjectName(ControlName(IDC_EMAIL_COMMENT));
    form->addRow(QStringLiteral("Comment:"), m_pComment);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* send = buttons->addButton(QStringLiteral("&Send"), QDialogButtonBox::AcceptRole);
    send->setObjectName(ControlName(IDOK));
    QPushButton* cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(ControlName(IDCANCEL));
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
    std::memset(request, 0, sizeof *request);
    put(request->subject, m_pSubject->text());
    put(request->from, m_pFrom->text());
    put(request->to, m_pTo->text());
    put(request->name, m_pName->text());
    put(request->company, m_pCompany->text());
    put(request->phone, m_pPhone->text());
    put(request->comment, m_pComment->toPlainText());
}

void CEmailSummaryDlg::accept()
{
    for (QLineEdit* address : {m_pFrom, m_pTo}) {
        if (!address->text().contains(QLatin1Char('@'))) {
            AfxMessageBox(QStringLiteral("Address is not a valid email address."), MB_OK);
            address->setFocus(Qt::OtherFocusReason);
            address->selectAll();
            return;
        }
    }
    QDialog::accept();
}
