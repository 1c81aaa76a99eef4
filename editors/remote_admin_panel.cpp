// remote_admin_panel.cpp -- the remote administration panel.
#include "editors/remote_admin_panel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "config/admin_sections.h"
#include "editors/record_section.h"
#include "uikit/ddx.h"
#include "uikit/message_sink.h"
#include "uikit/res_strings.h"

namespace {

// The controls that follow a server's Enable box. The box itself is left out, because it has to
// stay clickable to switch the server on again.
constexpr int WWW_CONTROLS[3] = {IDC_WWW_ALLOW_UPDATES, IDC_WWW_PORT, IDC_WWW_PORT_LABEL};
constexpr int RMC_CONTROLS[3] = {IDC_RMC_ALLOW_UPDATES, IDC_RMC_PORT, IDC_RMC_PORT_LABEL};

// One server's group: Enable, Allow updates and the port.
QGroupBox* add_server_group(CRemoteAdminPanel* panel, QVBoxLayout* layout, int group_id, const QString& title,
                            int enable_id, int updates_id, int label_id, int port_id)
{
    auto* group = new QGroupBox(title, panel);
    group->setObjectName(ControlName(group_id));
    auto* grid = new QGridLayout(group);
    // Both boxes of a group come from here with the text "Enable: "; the caller renames the second
    // one afterwards.
    auto add_check = [group](int id, int row, QGridLayout* to) {
        auto* box = new QCheckBox(QStringLiteral("Enable: "), group);
        box->setObjectName(ControlName(id));
        // The text stands before the box, as the template has it.
        box->setLayoutDirection(Qt::RightToLeft);
        to->addWidget(box, row, 0, 1, 2, Qt::AlignLeft);
        return box;
    };
    QCheckBox* enable = add_check(enable_id, 0, grid);
    add_check(updates_id, 1, grid)->setText(QStringLiteral("Allow updates: "));
    auto* label = new QLabel(QStringLiteral("Server Port:"), group);
    label->setObjectName(ControlName(label_id));
    auto* port = new QLineEdit(group);
    port->setObjectName(ControlName(port_id));
    port->setMaximumWidth(90);
    grid->addWidget(label, 2, 0);
    grid->addWidget(port, 2, 1, Qt::AlignLeft);
    grid->setColumnStretch(2, 1);
    layout->addWidget(group);
    // clicked comes from the user only, not from setChecked, so code that fills the boxes has to
    // call the enable handlers itself, as DoDataExchange does. An id other than IDC_WWW_ENABLE
    // counts as the RMC server.
    QObject::connect(enable, &QCheckBox::clicked, panel,
                     [panel, enable_id] { enable_id == IDC_WWW_ENABLE ? panel->OnWwwEnable() : panel->OnRmcEnable(); });
    return group;
}

// Brings a stored word to the 0 or 1 of a check box, in both directions: a stored 5 shows as
// checked and goes back as 1 at the next commit.
int as_flag(uint32_t field)
{
    return field != 0 ? 1 : 0;
}

}  // namespace

CRemoteAdminPanel::CRemoteAdminPanel(QWidget* parent) : CSectionPanel(IDD_REMOTE_ADMIN_PANEL, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CreateTitle(QStringLiteral("Remote Administration")));
    add_server_group(this, layout, IDC_WWW_GROUP, QStringLiteral("WWW administration"), IDC_WWW_ENABLE,
                     IDC_WWW_ALLOW_UPDATES, IDC_WWW_PORT_LABEL, IDC_WWW_PORT);
    add_server_group(this, layout, IDC_RMC_GROUP, QStringLiteral("RMC"), IDC_RMC_ENABLE, IDC_RMC_ALLOW_UPDATES,
                     IDC_RMC_PORT_LABEL, IDC_RMC_PORT);
    layout->addStretch(1);
}

// ClearFields sets the members only. The two calls after it read the boxes, so the greying follows
// what is on screen and not those members.
bool CRemoteAdminPanel::OnInitDialog()
{
    CSectionPanel::OnInitDialog();
    ClearFields();
    OnWwwEnable();
    OnRmcEnable();
    return true;
}

// Runs in three steps whose order matters: a load copies the record into the members, the DDX
// calls move values between members and controls, and a save copies the members into the record.
// Without a document the middle step still runs.
void CRemoteAdminPanel::DoDataExchange(CDataExchange* pDX)
{
    CSectionPanel::DoDataExchange(pDX);
    apps_rec* apps = m_pDocument ? &m_pDocument->m_Config.apps : nullptr;
    // This has to come before the DDX calls, or the controls would show the values of the previous
    // exchange.
    if (!pDX->m_bSaveAndValidate && apps) {
        m_bWwwEnabled = as_flag(apps->www_enabled);
        m_bWwwAllowUpdates = as_flag(apps->www_allow_updates);
        m_nWwwPort = apps->www_port;
        m_bRmcEnabled = as_flag(apps->rmc_enabled);
        m_bRmcAllowUpdates = as_flag(apps->rmc_allow_updates);
        m_nRmcPort = apps->rmc_port;
    }
    DDX_Control(pDX, IDC_WWW_GROUP, m_WwwGroup);
    DDX_Control(pDX, IDC_RMC_GROUP, m_RmcGroup);
    DDX_Check(pDX, IDC_WWW_ENABLE, m_bWwwEnabled);
    DDX_Check(pDX, IDC_RMC_ENABLE, m_bRmcEnabled);
    DDX_Text(pDX, IDC_RMC_PORT, m_nRmcPort);
    DDX_Text(pDX, IDC_WWW_PORT, m_nWwwPort);
    DDX_Check(pDX, IDC_WWW_ALLOW_UPDATES, m_bWwwAllowUpdates);
    DDX_Check(pDX, IDC_RMC_ALLOW_UPDATES, m_bRmcAllowUpdates);
    if (!apps)
        return;
    // By now the DDX calls have put what the controls hold into the members, so the record gets
    // the current input.
    if (pDX->m_bSaveAndValidate) {
        apps->www_enabled = as_flag(static_cast<uint32_t>(m_bWwwEnabled));
        apps->www_allow_updates = as_flag(static_cast<uint32_t>(m_bWwwAllowUpdates));
        apps->www_port = m_nWwwPort;
        apps->rmc_enabled = as_flag(static_cast<uint32_t>(m_bRmcEnabled));
        apps->rmc_allow_updates = as_flag(static_cast<uint32_t>(m_bRmcAllowUpdates));
        apps->rmc_port = m_nRmcPort;
    } else {
        // Whatever filled the boxes (a Default, a Reload), the controls of
        // each server follow them.
        OnWwwEnable();
        OnRmcEnable();
    }
}

// Both servers on, updates allowed, ports 80 and 77. Neither the record nor a control changes
// here.
void CRemoteAdminPanel::ClearFields()
{
    m_bWwwEnabled = 1;
    m_bWwwAllowUpdates = 1;
    m_nWwwPort = REMOTE_ADMIN_WWW_PORT;
    m_bRmcEnabled = 1;
    m_bRmcAllowUpdates = 1;
    m_nRmcPort = REMOTE_ADMIN_RMC_PORT;
}

// Once the user agrees, the reset record reaches the controls through UpdateData(false), whose
// load branch also sets the greying again.
void CRemoteAdminPanel::Default()
{
    if (m_pDocument)
        DefaultSectionRecord(this, m_pDocument->m_Config.apps, apps_default);
}

void CRemoteAdminPanel::OnUpdateDefault(CCmdUI* ui)
{
    OnUpdateAlwaysEnabled(ui);
}

bool CRemoteAdminPanel::Reload()
{
    // The section keeps its modified bit: what the appliance holds may still
    // differ from the document's file.
    return m_pDocument && ReloadSectionKeepingMark(m_pDocument, m_pDocument->m_Config.apps, apps_load);
}

bool CRemoteAdminPanel::Save(CDataExchange* pDX)
{
    // The exchange goes first, so that the record sent below holds what the controls show.
    DoDataExchange(pDX);
    if (!m_pDocument)
        return false;
    apps_rec& apps = m_pDocument->m_Config.apps;
    // The send clears the modified bit when it works, so the bit has to be set after this call;
    // set before it, the mark would be lost.
    bool saved = SendSectionRecord(m_pDocument, apps, apps_save);
    // The section still counts as modified after a save, sent or not.
    m_pDocument->SetSectionModified(true, &apps.flags);
    return saved;
}

// Points into the document's own record, so a change through it is a change of the section; null
// when the panel has no document.
uint32_t* CRemoteAdminPanel::GetSectionFlags()
{
    return m_pDocument ? &m_pDocument->m_Config.apps.flags : nullptr;
}

// The record as the last exchange left it; input still waiting in the controls is not in these
// bytes.
QByteArray CRemoteAdminPanel::GetSectionBytes() const
{
    return m_pDocument ? RecordBytes(m_pDocument->m_Config.apps) : QByteArray();
}

void CRemoteAdminPanel::OnWwwEnable()
{
    EnableServerControls(IDC_WWW_ENABLE, WWW_CONTROLS);
}

void CRemoteAdminPanel::OnRmcEnable()
{
    EnableServerControls(IDC_RMC_ENABLE, RMC_CONTROLS);
}

void CRemoteAdminPanel::EnableServerControls(int enable_id, const int (&ids)[3])
{
    // A control that is missing or is no check box gives null here and counts as switched off,
    // which disables the server's controls.
    auto* box = qobject_cast<QCheckBox*>(GetDlgItem(enable_id));
    EnableControls(3, ids, box && box->isChecked());
}
