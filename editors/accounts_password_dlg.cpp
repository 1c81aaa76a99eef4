// accounts_password_dlg.cpp -- the Change Password dialog.
#include "editors/accounts_password_dlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "uikit/data_exchange.h"
#include "uikit/message_sink.h"
#include "uikit/res_strings.h"

namespace {

// A longer password would be hashed cut without the user knowing.
const char* const MSG_PASSWORD_TOO_LONG = "A password may have at most %1 characters.";

// The edit's object name comes from its control ID, which lets code that knows the ID find the
// field. The parent owns the edit, so the returned pointer stays good as long as the dialog.
QLineEdit* add_field(QFormLayout* form, QWidget* parent, int id, const QString& label)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(ControlName(id));
    form->addRow(label, edit);
    return edit;
}

}  // namespace

CChangePasswordDlg::CChangePasswordDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(ControlName(IDD_CHANGE_PASSWORD));
    setWindowTitle(QStringLiteral("Change Password"));
    auto* form = new QFormLayout;
    m_wndUserID = add_field(form, this, IDC_CHANGE_PASSWORD_USER, QStringLiteral("User ID:"));
    // Read-only alone would still let the field take the focus. Disabled, it is skipped, and
    // typing starts in the new password.
    m_wndUserID->setReadOnly(true);
    m_wndUserID->setEnabled(false);
    m_wndPassword = add_field(form, this, IDC_CHANGE_PASSWORD_NEW, QStringLiteral("New password:"));
    m_wndRetype = add_field(form, this, IDC_CHANGE_PASSWORD_RETYPE, QStringLiteral("Retype new password:"));
    m_wndPassword->setEchoMode(QLineEdit::Password);
    m_wndRetype->setEchoMode(QLineEdit::Password);
    auto* icon = new QLabel(this);
    const QStyle* style = QApplication::style();
    icon->setPixmap(style->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(form, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(ControlName(1));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(ControlName(2));
    connect(buttons, &QDialogButtonBox::accepted, this, &CChangePasswordDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CChangePasswordDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    setMinimumWidth(340);
}

// Covers a dialog that ended with OK but whose password was not taken.
CChangePasswordDlg::~CChangePasswordDlg()
{
    ClearPasswords();
}

void CChangePasswordDlg::SetUserID(const QString& user_id)
{
    m_wndUserID->setText(user_id);
}

void CChangePasswordDlg::ClearPasswords()
{
    m_wndPassword->clear();
    m_wndRetype->clear();
}

// The text is copied before the fields are emptied, so a second call returns an empty string.
// Latin-1 gives one byte per UTF-16 unit: 32 characters counted by accept become 32 bytes here.
std::string CChangePasswordDlg::TakePassword()
{
    const QByteArray bytes = m_wndPassword->text().toLatin1();
    std::string password(bytes.constData(), static_cast<size_t>(bytes.size()));
    ClearPasswords();
    return password;
}

// The checks run in order and the first that fails is the one reported. 32 characters pass the
// length check and 33 do not; the retyped text is compared after that, so it needs no length check
// of its own. The refused field keeps its text selected, ready to be typed over, and the dialog
// stays open.
void CChangePasswordDlg::accept()
{
    QLineEdit* refused = nullptr;
    if (m_wndPassword->text().isEmpty()) {
        AfxMessageBox(IDS_PASSWORD_REQUIRED, MB_OK);
        refused = m_wndPassword;
    } else if (m_wndPassword->text().size() > ACCOUNT_PASSWORD_MAX) {
        AfxMessageBox(QString::fromLatin1(MSG_PASSWORD_TOO_LONG).arg(ACCOUNT_PASSWORD_MAX), MB_OK);
        refused = m_wndPassword;
    } else if (m_wndRetype->text() != m_wndPassword->text()) {
        AfxMessageBox(IDS_PASSWORDS_DIFFER, MB_OK);
        refused = m_wndRetype;
    }
    if (refused) {
        refused->setFocus(Qt::OtherFocusReason);
        refused->selectAll();
        return;
    }
    QDialog::accept();
}

// Escape and the window's close button also end here, through QDialog, so they empty the fields
// just as Cancel does.
void CChangePasswordDlg::reject()
{
    ClearPasswords();
    QDialog::reject();
}
