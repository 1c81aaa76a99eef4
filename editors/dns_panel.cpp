// dns_panel.cpp -- the DNS client panel.
#include "editors/dns_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "config/dns.h"
#include "editors/record_commands.h"
#include "editors/record_text.h"
#include "editors/validators.h"
#include "shell/velkadm_doc.h"
#include "uikit/ddx.h"

namespace {

// One name server: its enable box and its address, typed or chosen.
void add_server_group(QVBoxLayout* layout, QWidget* parent, const QString& title, int check_id, int combo_id)
{
    auto* group = new QGroupBox(title, parent);
    auto* form = new QFormLayout(group);
    auto* enabled = new QCheckBox(QStringLiteral("Enabled"), group);
    // The object name is made from the control id that DoDataExchange uses for the same field.
    enabled->setObjectName(ControlName(check_id));
    form->addRow(enabled);
    auto* server = new QComboBox(group);
    server->setObjectName(ControlName(combo_id));
    server->setEditable(true);
    // Without this, pressing Enter in the editable box would add the typed address to its list.
    server->setInsertPolicy(QComboBox::NoInsert);
    form->addRow(QStringLiteral("Server IP address:"), server);
    layout->addWidget(group);
}

}  // namespace

CDnsPanel::CDnsPanel(QWidget* parent) : CSectionPanel(IDD_DNS_PANEL, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CreateTitle(QStringLiteral("Domain Name Server (DNS) Information")));
    add_server_group(layout, this, QStringLiteral("External Name Server"), IDC_DNS_EXTERNAL_ENABLED,
                     IDC_DNS_EXTERNAL_SERVER);
    add_server_group(layout, this, QStringLiteral("Internal Name Server"), IDC_DNS_INTERNAL_ENABLED,
                     IDC_DNS_INTERNAL_SERVER);
    auto* form = new QFormLayout;
    auto* domain = new QLineEdit(this);
    domain->setObjectName(ControlName(IDC_DNS_DOMAIN));
    form->addRow(QStringLiteral("Primary domain name:"), domain);
    layout->addLayout(form);
    // Takes up the spare height, so the groups and the domain field stay together at the top.
    layout->addStretch(1);
    // Only what the user types counts, not the panel's own filling.
    connect(domain, &QLineEdit::textEdited, this, &CDnsPanel::OnChangeField);
}

// Works in both directions. A fill loads the members from the document's record and passes them to
// the controls; a save reads the controls into the members, checks them and writes them to the
// record. Without a document only the base class's exchange runs.
void CDnsPanel::DoDataExchange(CDataExchange* pDX)
{
    CSectionPanel::DoDataExchange(pDX);
    if (!m_pDocument)
        return;
    // A reference, so the assignments at the end change the document's configuration directly.
    dns_rec& dns = m_pDocument->m_Config.dns;
    // The members have to be loaded before the DDX calls below, which show them in the controls.
    // On a save this is skipped, as the record would only supply the old values.
    if (!pDX->m_bSaveAndValidate) {
        m_strDomainName = RecordFieldText(dns.domain);
        // Both switches are bits of the one services field, and each is turned into 0 or 1 for its
        // check box.
        m_bExternalEnabled = (dns.services & DNS_SVC_EXTERNAL) ? 1 : 0;
        m_bInternalEnabled = (dns.services & DNS_SVC_INTERNAL) ? 1 : 0;
        m_strExternalServer = CIPAddress(dns.external_server).GetText();
        m_strInternalServer = CIPAddress(dns.internal_server).GetText();
    }
    DDV_IPAddress(pDX, IDC_DNS_EXTERNAL_SERVER, false);
    DDX_Text(pDX, IDC_DNS_DOMAIN, m_strDomainName);
    DDV_MaxChars(pDX, m_strDomainName, DNS_DOMAIN_MAX);
    DDX_Text(pDX, IDC_DNS_EXTERNAL_SERVER, m_strExternalServer);
    DDX_Text(pDX, IDC_DNS_INTERNAL_SERVER, m_strInternalServer);
    DDX_Check(pDX, IDC_DNS_EXTERNAL_ENABLED, m_bExternalEnabled);
    DDX_Check(pDX, IDC_DNS_INTERNAL_ENABLED, m_bInternalEnabled);
    // A fill ends here; from this point on the record is written, which only a save may do.
    if (!pDX->m_bSaveAndValidate)
        return;
    DDV_HostAddress(pDX, IDC_DNS_EXTERNAL_SERVER, false);
    StoreRecordField(dns.domain, m_strDomainName);
    // The internal server is stored as typed, without a check.
    dns.external_server = StoredAddressValue(m_strExternalServer);
    dns.internal_server = StoredAddressValue(m_strInternalServer);
    // Each switch goes back into its own bit of services, the reverse of the tests in the fill.
    SetRecordBit(dns.services, DNS_SVC_EXTERNAL, m_bExternalEnabled != 0);
    SetRecordBit(dns.services, DNS_SVC_INTERNAL, m_bInternalEnabled != 0);
}

// Empties the text members only; no exchange runs here, so neither the controls nor the record
// change.
void CDnsPanel::ClearFields()
{
    // The enable boxes keep their values until the next fill.
    m_strDomainName.clear();
    m_strExternalServer.clear();
    m_strInternalServer.clear();
}

// Marks the section modified through the DNS record's own flags, the same ones GetSectionFlags
// hands out. Does nothing while the panel has no document.
void CDnsPanel::OnChangeField()
{
    if (m_pDocument)
        m_pDocument->SetSectionModified(true, &m_pDocument->m_Config.dns.flags);
}

// Answers false without a document, before the record is touched.
bool CDnsPanel::Reload()
{
    return m_pDocument && ReloadSectionRecord(m_pDocument, m_pDocument->m_Config.dns, dns_load);
}

bool CDnsPanel::Save(CDataExchange* pDX)
{
    // The exchange comes first so that the record holds the form's values when it is sent. That
    // needs a pDX with m_bSaveAndValidate set; a filling one would overwrite the form and send the
    // record as it stood.
    DoDataExchange(pDX);
    return m_pDocument && SendSectionRecord(m_pDocument, m_pDocument->m_Config.dns, dns_save);
}

// Points into the document's configuration, so the result must not outlive the document; null when
// there is none.
uint32_t* CDnsPanel::GetSectionFlags()
{
    return m_pDocument ? &m_pDocument->m_Config.dns.flags : nullptr;
}

QByteArray CDnsPanel::GetSectionBytes() const
{
    return m_pDocument ? RecordBytes(m_pDocument->m_Config.dns) : QByteArray();
}
