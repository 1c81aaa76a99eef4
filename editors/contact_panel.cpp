// contact_panel.cpp -- the contact information panel, its sheet and page.
#include "editors/contact_panel.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>

#include "config/config_ops.h"
#include "config/contact.h"
#include "editors/record_commands.h"
#include "editors/record_text.h"
#include "shell/velkadm_doc.h"
#include "uikit/ddx.h"
#include "uikit/message_sink.h"
#include "uikit/res_strings.h"

namespace {

// Edits the administrator's contact texts of the open document through three nested widgets: a
// section panel, a tab sheet inside it, and one page that holds the fields. The panel passes its
// own data exchange on to the page, which moves the texts between its line edits, its string
// members and the document's prefs record. Default, Reload and Save work on that same record, so
// the page has to be exchanged before a send and again after a default. The sheet exists only once
// OnInitDialog has run; until then the panel has no fields to exchange.
QLineEdit* add_field(QFormLayout* form, QWidget* parent, int id, const QString& label)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(ControlName(id));
    form->addRow(label, edit);
    return edit;
}


}  // namespace

CContactInfo::CContactInfo(QWidget* parent) : CDialogWnd(parent)
{
    setObjectName(ControlName(IDD_CONTACT_PAGE));
    // The page borrows the address of a member of the document and owns nothing here. Without a
    // document the pointer stays null, and the exchange then leaves the record alone in both
    // directions.
    if (CVelkadmDoc* document = GetCurrentDocument())
        m_pConfig = &document->m_Config;
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Administrator Contact Information."), this);
    auto* admin = new QFormLayout(group);
    add_field(admin, group, IDC_CONTACT_NAME, QStringLiteral("Name:"));
    add_field(admin, group, IDC_CONTACT_COMPANY, QStringLiteral("Company:"));
    add_field(admin, group, IDC_CONTACT_EMAIL, QStringLiteral("Email address:"));
    add_field(admin, group, IDC_CONTACT_PHONE, QStringLiteral("Phone number:"));
    layout->addWidget(group);
    auto* support = new QFormLayout;
    add_field(support, this, IDC_CONTACT_SUPPORT_EMAIL, QStringLiteral("Support email address:"));
    layout->addLayout(support);
    layout->addStretch(1);
}

void CContactInfo::OnInitDialog()
{
    UpdateData(false);
}

// One routine serves both directions, so the order matters: the record is copied into the strings
// before the DDX calls, and the strings into the record after them. Storing any earlier would
// write back the old texts.
void CContactInfo::DoDataExchange(CDataExchange* pDX)
{
    if (!pDX->m_bSaveAndValidate && m_pConfig) {
        const prefs_rec& prefs = m_pConfig->prefs;
        m_bLoaded = true;
        m_strEmail = RecordFieldText(prefs.email);
        m_strName = RecordFieldText(prefs.name);
        m_strCompany = RecordFieldText(prefs.company);
        m_strPhone = RecordFieldText(prefs.phone);
        m_strSupportEmail = RecordFieldText(prefs.support_email);
    }
    DDX_Text(pDX, IDC_CONTACT_EMAIL, m_strEmail);
    // The limit of 51 characters leaves the last of the field's 52 bytes for the terminator.
    DDV_MaxChars(pDX, m_strEmail, CONTACT_TEXT_MAX);
    DDX_Text(pDX, IDC_CONTACT_NAME, m_strName);
    DDV_MaxChars(pDX, m_strName, CONTACT_TEXT_MAX);
    DDX_Text(pDX, IDC_CONTACT_COMPANY, m_strCompany);
    DDV_MaxChars(pDX, m_strCompany, CONTACT_TEXT_MAX);
    DDX_Text(pDX, IDC_CONTACT_PHONE, m_strPhone);
    DDV_MaxChars(pDX, m_strPhone, CONTACT_TEXT_MAX);
    DDX_Text(pDX, IDC_CONTACT_SUPPORT_EMAIL, m_strSupportEmail);
    DDV_MaxChars(pDX, m_strSupportEmail, CONTACT_TEXT_MAX);
    // A page that never showed the record writes nothing into it.
    if (pDX->m_bSaveAndValidate && m_bLoaded && m_pConfig) {
        prefs_rec& prefs = m_pConfig->prefs;
        StoreRecordField(prefs.email, m_strEmail);
        StoreRecordField(prefs.name, m_strName);
        StoreRecordField(prefs.company, m_strCompany);
        StoreRecordField(prefs.phone, m_strPhone);
        StoreRecordField(prefs.support_email, m_strSupportEmail);
    }
}

CPrefPropSheet::CPrefPropSheet(QWidget* parent) : QTabWidget(parent)
{
    setObjectName(ControlName(IDD_CONTACT_PANEL));
    m_pContactInfo = new CContactInfo(this);
    addTab(m_pContactInfo, QStringLiteral("Contact Information"));
    // The first load runs here, after the page has built its line edits, so the sheet comes up
    // already filled.
    m_pContactInfo->OnInitDialog();
}

CContactInfoPanel::CContactInfoPanel(QWidget* parent) : CSectionPanel(IDD_CONTACT_PANEL, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CreateTitle(QStringLiteral("Contact Information")));
}

bool CContactInfoPanel::OnInitDialog()
{
    CSectionPanel::OnInitDialog();
    // The test lets OnInitDialog run again without adding a second sheet.
    if (!m_pSheet) {
        m_pSheet = new CPrefPropSheet(this);
        // The cast relies on the constructor having installed a QVBoxLayout; the plain QLayout
        // interface takes no stretch factor.
        static_cast<QVBoxLayout*>(layout())->addWidget(m_pSheet, 1);
    }
    // Qt keeps a child hidden when it is added to a parent that is already visible, until it is
    // shown explicitly.
    if (m_pSheet->isHidden())
        m_pSheet->show();
    return true;
}

void CContactInfoPanel::DoDataExchange(CDataExchange* pDX)
{
    CSectionPanel::DoDataExchange(pDX);
    if (!m_pSheet)
        return;
    // The page shows its own message; its failure is the panel's, so that
    // a commit that did not validate keeps the panel.
    if (!m_pSheet->m_pContactInfo->UpdateData(pDX->m_bSaveAndValidate) && pDX->m_bSaveAndValidate)
        pDX->Fail();
}

void CContactInfoPanel::Default()
{
    if (!m_pDocument || AfxMessageBox(IDS_CONFIRM_DEFAULT, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    prefs_rec& prefs = m_pDocument->m_Config.prefs;
    // The register block is kept aside across prefs_default and put back afterwards, so a default
    // resets the preferences around it but not the block itself.
    uint8_t block[PREFS_REGISTER_SIZE];
    std::memcpy(block, prefs.register_block, sizeof block);
    prefs_default(&prefs);
    std::memcpy(prefs.register_block, block, sizeof block);
    // The default marks the section; the document follows its bits.
    m_pDocument->SetSectionModified(true, &prefs.flags);
    UpdateData(false);
}

bool CContactInfoPanel::Reload()
{
    if (!m_pDocument) {
        errno = ENOTCONN;
        return false;
    }
    return ReloadSectionRecord(m_pDocument, m_pDocument->m_Config.prefs, prefs_load);
}

bool CContactInfoPanel::Save(CDataExchange* pDX)
{
    // Uses the caller's exchange object directly, so a failure of the page is recorded where the
    // caller can see it.
    DoDataExchange(pDX);
    return m_pDocument && SendSectionRecord(m_pDocument, m_pDocument->m_Config.prefs, prefs_save);
}

uint32_t* CContactInfoPanel::GetSectionFlags()
{
    return m_pDocument ? &m_pDocument->m_Config.prefs.flags : nullptr;
}

QByteArray CContactInfoPanel::GetSectionBytes() const
{
    return m_pDocument ? RecordBytes(m_pDocument->m_Config.prefs) : QByteArray();
}
