// config_password_dlg.cpp -- the configuration password prompt.
#include "shell/config_password_dlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

#include "editors/accounts_password_dlg.h"
#include "rmc/md5.h"
#include "uikit/message_sink.h"
#include "uikit/res_strings.h"

// Asks for a password and ends with OK only when its MD5-crypt hash equals m_strHash, which must
// be set before the user presses OK. A mismatch or a failed hash shows a message and leaves the
// dialog open for another try. The field is emptied on a match, on cancel and on destruction.
CConfigPasswordDlg::CConfigPasswordDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("id196"));
    setWindowTitle(QStringLiteral("Enter Configuration Password"));
    m_wndPassword = new QLineEdit(this);
    m_wndPassword->setObjectName(QStringLiteral("id1012"));
    m_wndPassword->setEchoMode(QLineEdit::Password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("id1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("id2"));
    // OK leads to the override below, which may decline to close the dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &CConfigPasswordDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CConfigPasswordDlg::reject);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Password:"), m_wndPassword);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(320);
}

CConfigPasswordDlg::~CConfigPasswordDlg()
{
    m_wndPassword->clear();
}

void CConfigPasswordDlg::accept()
{
    // toLatin1 gives one byte per UTF-16 unit, so the cut at ACCOUNT_PASSWORD_MAX counts bytes.
    std::string password = m_wndPassword->text().toLatin1().left(ACCOUNT_PASSWORD_MAX).toStdString();
    std::string hash = m_strHash.toLatin1().toStdString();
    char computed[MD5CRYPT_SIZE] = {};
    // The stored hash also supplies the salt, so the right password reproduces the whole string
    // and a plain compare decides.
    bool hashed = md5crypt_r(password.c_str(), hash.c_str(), computed, sizeof computed) != 0;
    // The local copy is overwritten before the branches, so it is done on success and failure
    // alike.
    std::fill(password.begin(), password.end(), '\0');
    if (hashed && hash == computed) {
        m_wndPassword->clear();
        QDialog::accept();
        return;
    }
    AfxMessageBox(hashed ? IDS_INVALID_PASSWORD : IDS_ENCRYPT_PASSWORD_FAILED, MB_OK);
    m_wndPassword->setFocus();
    m_wndPassword->selectAll();
}

void CConfigPasswordDlg::reject()
{
    m_wndPassword->clear();
    QDialog::reject();
}
