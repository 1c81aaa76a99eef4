// network_key_dlg.cpp -- the network key's pass-phrase and save dialogs.
#include "shell/network_key_dlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "uikit/message_sink.h"
#include "uikit/res_strings.h"

namespace {

// Provides two modal dialogs, one asking for a pass phrase and one asking where a key is to be
// saved. Both copy their widgets into members in accept, so the caller reads the members once the
// dialog has been accepted. The pass-phrase dialog can be shown repeatedly: the caller uses
// m_strPhrase, calls Clear, sets a message and shows it again.
QDialogButtonBox* make_buttons(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("id1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("id2"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QLineEdit* make_phrase_edit(int id, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("id%1").arg(id));
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// Overwrites the characters before the buffer is released, as clear alone would leave them in
// memory. This works only while no other string shares the buffer: fill would then detach and
// overwrite a copy.
void wipe(QString& text)
{
    text.fill(QChar(0));
    text.clear();
}

}  // namespace

CNetKeyPasswordDlg::CNetKeyPasswordDlg(bool confirm, QWidget* parent) : QDialog(parent), m_bConfirm(confirm)
{
    setObjectName(QStringLiteral("id209"));
    setWindowTitle(QStringLiteral("RMC network key password"));
    auto* phrase_label = new QLabel(QStringLiteral("Password phrase for RMC network key."), this);
    m_wndPhrase = make_phrase_edit(1012, this);
    m_wndRetypeLabel = new QLabel(QStringLiteral("Retyped password phrase."), this);
    m_wndRetypeLabel->setObjectName(QStringLiteral("id1209"));
    m_wndRetype = make_phrase_edit(1071, this);
    m_wndMessage = new QLabel(this);
    m_wndMessage->setObjectName(QStringLiteral("id1208"));
    // Plain text keeps the label from reading a message as markup.
    m_wndMessage->setTextFormat(Qt::PlainText);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(phrase_label);
    layout->addWidget(m_wndPhrase);
    layout->addWidget(m_wndRetypeLabel);
    layout->addWidget(m_wndRetype);
    layout->addWidget(m_wndMessage);
    layout->addWidget(make_buttons(this));
    setMinimumWidth(320);

    // Confirm mode asks twice; entry mode has the message line instead.
    m_wndMessage->setVisible(!confirm);
    // Both modes create all the widgets and only hide some, so accept and Clear can use them
    // without a null check. Hidden ones take no room in the layout.
    m_wndRetypeLabel->setVisible(confirm);
    m_wndRetype->setVisible(confirm);
}

CNetKeyPasswordDlg::~CNetKeyPasswordDlg()
{
    // Covers callers that drop the dialog without calling Clear.
    Clear();
}

void CNetKeyPasswordDlg::SetMessage(const QString& text)
{
    m_strMessage = text;
    m_wndMessage->setText(text);
}

void CNetKeyPasswordDlg::Clear()
{
    // The edits need emptying as well: after a cancel they still hold what was typed, since only a
    // successful accept clears them.
    m_wndPhrase->clear();
    m_wndRetype->clear();
    wipe(m_strPhrase);
    wipe(m_strRetyped);
}

void CNetKeyPasswordDlg::accept()
{
    m_strPhrase = m_wndPhrase->text();
    m_strRetyped = m_wndRetype->text();
    // In entry mode the hidden second edit stays empty, so the comparison is made only in confirm
    // mode. On a difference the dialog stays open with both edits as typed, and the members are
    // wiped in case the user cancels next.
    if (m_bConfirm && m_strPhrase != m_strRetyped) {
        wipe(m_strPhrase);
        wipe(m_strRetyped);
        AfxMessageBox(IDS_PASSWORDS_DIFFER, MB_OK);
        m_wndRetype->setFocus();
        return;
    }
    wipe(m_strRetyped);
    // The phrase now remains only in m_strPhrase for the caller, and a repeated prompt starts with
    // empty edits.
    m_wndPhrase->clear();
    m_wndRetype->clear();
    QDialog::accept();
}

CSaveNetworkKeyDlg::CSaveNetworkKeyDlg(bool remote_allowed, QWidget* parent)
    : QDialog(parent), m_bRemoteAllowed(remote_allowed)
{
    setObjectName(QStringLiteral("id215"));
    setWindowTitle(QStringLiteral("Save Network Key"));
    auto* where = new QGroupBox(QStringLiteral("Where"), this);
    m_wndLocal = new QCheckBox(QStringLiteral("Local"), where);
    m_wndLocal->setObjectName(QStringLiteral("id1212"));
    m_wndRemote = new QCheckBox(QStringLiteral("Remote"), where);
    m_wndRemote->setObjectName(QStringLiteral("id1018"));
    m_wndRemote->setEnabled(remote_allowed);
    auto* boxes = new QVBoxLayout(where);
    boxes->addWidget(m_wndLocal);
    boxes->addWidget(m_wndRemote);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(where);
    layout->addWidget(make_buttons(this));
}

void CSaveNetworkKeyDlg::accept()
{
    // Accepting with neither box ticked is allowed; both members are then false and the caller
    // saves nothing.
    m_bLocal = m_wndLocal->isChecked();
    // The permission is tested again, so the result does not depend on the disabled box being
    // unticked.
    m_bRemote = m_bRemoteAllowed && m_wndRemote->isChecked();
    QDialog::accept();
}
