// edit_local_key_dlg.cpp -- the Edit Local key dialog.
#include "editors/edit_local_key_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <string_view>

#include "editors/validators.h"
#include "uikit/data_exchange.h"
#include "uikit/message_sink.h"
#include "uikit/res_strings.h"

// Builds the key form and carries the key and its format between the caller and the controls. The
// caller fills it through SetKey and SetFormat, runs it, and after OK collects the result with
// TakeKey and GetFormat. The members take over what was typed only once accept() has passed the
// text, so a refusal leaves them as they were.
CEditLocalKeyDlg::CEditLocalKeyDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(ControlName(IDD_EDIT_LOCAL_KEY));
    setWindowTitle(QStringLiteral("Edit Local key"));
    auto* form = new QFormLayout;
    m_wndKey = new QLineEdit(this);
    m_wndKey->setObjectName(ControlName(IDC_LOCAL_KEY_EDIT));
    m_wndKey->setEchoMode(QLineEdit::Password);
    m_wndKey->setMaxLength(KEY_CHARS);
    m_wndKey->setMinimumWidth(300);
    form->addRow(QStringLiteral("Local preshared key:"), m_wndKey);
    m_wndFormat = new QComboBox(this);
    m_wndFormat->setObjectName(ControlName(IDC_LOCAL_KEY_FORMAT));
    // The order of the entries is the format code: ASCII gets index 0 and HEX index 1, the value
    // accept() tests for.
    m_wndFormat->addItem(LoadResString(IDS_KEY_ASCII));
    m_wndFormat->addItem(LoadResString(IDS_KEY_HEX));
    m_wndFormat->setCurrentIndex(-1);
    form->addRow(QString(), m_wndFormat);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(ControlName(1));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(ControlName(2));
    connect(buttons, &QDialogButtonBox::accepted, this, &CEditLocalKeyDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CEditLocalKeyDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

CEditLocalKeyDlg::~CEditLocalKeyDlg()
{
    m_wndKey->clear();
    m_strKey.fill(QLatin1Char('\0'));
}

void CEditLocalKeyDlg::SetKey(const QString& key)
{
    // The member takes the text whole, while the field cuts it to KEY_CHARS; OK then replaces the
    // member with the field's text.
    m_strKey = key;
    m_wndKey->setText(key);
}

void CEditLocalKeyDlg::SetFormat(int format)
{
    m_nFormat = format;
    // With two entries, a format of 2 or -5 shows as no choice, though m_nFormat keeps the number
    // until OK.
    m_wndFormat->setCurrentIndex(format >= 0 && format < m_wndFormat->count() ? format : -1);
}

QString CEditLocalKeyDlg::TakeKey()
{
    QString key = m_strKey;
    m_strKey.fill(QLatin1Char('\0'));
    // A second call returns an empty string.
    m_strKey.clear();
    return key;
}

void CEditLocalKeyDlg::accept()
{
    const int format = m_wndFormat->currentIndex();
    const QString key = m_wndKey->text();
    const QByteArray bytes = key.toLatin1();
    // Only HEX is checked; ASCII, or no choice at all (-1), passes as typed.
    if (format == 1 && CheckHexText(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))) != 0) {
        AfxMessageBox(IDS_INVALID_HEX, MB_OK);
        m_wndKey->setFocus(Qt::OtherFocusReason);
        m_wndKey->selectAll();
        return;
    }
    m_nFormat = format;
    m_strKey = key;
    m_wndKey->clear();
    QDialog::accept();
}

void CEditLocalKeyDlg::reject()
{
    // The members still hold what SetKey and SetFormat gave, so the dialog's result must be looked
    // at before TakeKey.
    m_wndKey->clear();
    QDialog::reject();
}
