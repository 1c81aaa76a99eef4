// email_proxy_panel.cpp -- the email proxy panel.
#include "editors/email_proxy_panel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <iterator>

#include "config/contact.h"
#include "editors/record_commands.h"
#include "editors/record_text.h"
#include "shell/velkadm_doc.h"
#include "uikit/ddx.h"
#include "uikit/message_sink.h"
#include "uikit/res_strings.h"

namespace {

// Shows the document's email proxy record as a form and writes the form back into it.
// DoDataExchange serves both directions: loading goes from record to members to controls, saving
// goes from controls to members to record. The check boxes other than the enable box have no value
// member and are read and set directly against bits of the options word. Save runs the exchange
// before it sends the record, and Default resets the record before it refills the form. The enable
// box decides whether the other controls can be used.
constexpr int IDC_GROUP_CONNECTION = 1222;
constexpr int IDC_GROUP_DOMAINS = 1218;
constexpr int IDC_GROUP_BLOCK = 1219;
constexpr int IDC_GROUP_MAPS = 1220;

// Every control of the form but the title and the enable box: they work
// only while the proxy is enabled.
constexpr int g_DependentIds[] = {
    IDC_GROUP_CONNECTION, 1197, IDC_EPROXY_PRIMARY, 1217, IDC_EPROXY_ALTERNATE, 1133, IDC_EPROXY_TIMEOUT, 1221,
    1134, IDC_EPROXY_MAX_CONNECTIONS, IDC_GROUP_DOMAINS, 1192, IDC_EPROXY_DOMAINS, 1213, IDC_EPROXY_MATCH_MX,
    IDC_GROUP_BLOCK, 1214, IDC_EPROXY_REJECT_RDNS, 1223, IDC_EPROXY_MAX_SIZE, 1224, IDC_GROUP_MAPS, 1215, 1216,
    1252, 1253, 1254, 1255, 1028, 1029, 1030, 1031, 1017, 1021, 1022, 1023,
};
// A control added to the form must be listed above and counted here; one left out would stay
// usable while the proxy is off.
static_assert(std::size(g_DependentIds) == 36);

// Entry i belongs to MAPS row i, on loading and on saving. If EPROXY_MAPS_COUNT grew to 5 without
// a fifth bit here, that entry would be 0 and its box would load unticked whatever the record
// held.
constexpr uint32_t MAPS_BITS[EPROXY_MAPS_COUNT] = {EPROXY_OPT_MAPS1, EPROXY_OPT_MAPS2, EPROXY_OPT_MAPS3,
                                                    EPROXY_OPT_MAPS4};

// Hands back the same pointer with its own type, so a widget can be created, named and placed in a
// layout within one expression.
template <typename W>
W* named(W* widget, int id)
{
    widget->setObjectName(ControlName(id));
    return widget;
}

QLabel* label(QWidget* parent, int id, const QString& text)
{
    return named(new QLabel(text, parent), id);
}

QLineEdit* edit(QWidget* parent, int id)
{
    return named(new QLineEdit(parent), id);
}

// The new layout comes back through grid, which is a reference to the caller's pointer: each call
// turns that pointer to the newest group, and rows added afterwards land there.
QGroupBox* group(QWidget* parent, int id, const QString& title, QGridLayout*& grid)
{
    auto* box = named(new QGroupBox(title, parent), id);
    grid = new QGridLayout(box);
    return box;
}

// A null box counts as unticked, so on a save an unbound control clears its bit.
bool checked(const QCheckBox* box)
{
    return box && box->isChecked();
}

}  // namespace

CEmailProxyPanel::CEmailProxyPanel(QWidget* parent) : CSectionPanel(IDD_EMAIL_PROXY_PANEL, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CreateTitle(QStringLiteral("Email Proxy")));
    auto* enable = named(new QCheckBox(QStringLiteral(" Enable email proxy"), this), IDC_EPROXY_ENABLE);
    layout->addWidget(enable);

    QGridLayout* grid = nullptr;
    layout->addWidget(group(this, IDC_GROUP_CONNECTION, QStringLiteral("Connection"), grid));
    // The layout was created on the group box, so its parent widget is that box. It has to be
    // fetched again after each group() call, since grid then belongs to another box.
    QWidget* box = grid->parentWidget();
    grid->addWidget(label(box, 1197, QStringLiteral("Primary email server:")), 0, 0);
    grid->addWidget(edit(box, IDC_EPROXY_PRIMARY), 0, 1, 1, 2);
    grid->addWidget(label(box, 1217, QStringLiteral("Alternate email server:")), 1, 0);
    grid->addWidget(edit(box, IDC_EPROXY_ALTERNATE), 1, 1, 1, 2);
    grid->addWidget(label(box, 1133, QStringLiteral("Time out:")), 2, 0);
    grid->addWidget(edit(box, IDC_EPROXY_TIMEOUT), 2, 1);
    grid->addWidget(label(box, 1221, QStringLiteral("seconds")), 2, 2);
    grid->addWidget(label(box, 1134, QStringLiteral("Max connections:")), 3, 0);
    grid->addWidget(edit(box, IDC_EPROXY_MAX_CONNECTIONS), 3, 1);

    layout->addWidget(group(this, IDC_GROUP_DOMAINS, QStringLiteral("Domain(s) To Accept"), grid));
    box = grid->parentWidget();
    grid->addWidget(label(box, 1192, QStringLiteral("Domain list:")), 0, 0);
    grid->addWidget(edit(box, IDC_EPROXY_DOMAINS), 0, 1);
    grid->addWidget(label(box, 1213, QStringLiteral("Match against MX:")), 1, 0);
    grid->addWidget(named(new QCheckBox(box), IDC_EPROXY_MATCH_MX), 1, 1);

    layout->addWidget(group(this, IDC_GROUP_BLOCK, QStringLiteral("Email To Block"), grid));
    box = grid->parentWidget();
    grid->addWidget(label(box, 1214, QStringLiteral("Reject if RDNS fails:")), 0, 0);
    grid->addWidget(named(new QCheckBox(box), IDC_EPROXY_REJECT_RDNS), 0, 1, 1, 2);
    grid->addWidget(label(box, 1223, QStringLiteral("Maximum size:")), 1, 0);
    grid->addWidget(edit(box, IDC_EPROXY_MAX_SIZE), 1, 1);
    grid->addWidget(label(box, 1224, QStringLiteral("kilobytes")), 1, 2);

    layout->addWidget(group(this, IDC_GROUP_MAPS, QStringLiteral("Mail Abuse Prevention Systems (MAPSs)"), grid));
    box = grid->parentWidget();
    grid->addWidget(label(box, 1215, QStringLiteral("Enabled")), 0, 1);
    grid->addWidget(label(box, 1216, QStringLiteral("Domain")), 0, 2);
    // Row 0 holds the column headings, so index 0 becomes "MAPS 1:" in grid row 1.
    for (int i = 0; i < EPROXY_MAPS_COUNT; i++) {
        grid->addWidget(label(box, IDC_EPROXY_MAPS_LABEL[i], QStringLiteral("MAPS %1:").arg(i + 1)), i + 1, 0);
        grid->addWidget(named(new QCheckBox(box), IDC_EPROXY_MAPS_ENABLED[i]), i + 1, 1);
        grid->addWidget(edit(box, IDC_EPROXY_MAPS_HOST[i]), i + 1, 2);
    }
    grid->setColumnStretch(2, 1);
    layout->addStretch(1);

    // Qt emits clicked for the user's action but not for setChecked, so filling the form does not
    // come through here; DoDataExchange calls EnableDependents itself.
    connect(enable, &QCheckBox::clicked, this, &CEmailProxyPanel::OnEnableClicked);
}

void CEmailProxyPanel::DoDataExchange(CDataExchange* pDX)
{
    CSectionPanel::DoDataExchange(pDX);
    if (!m_pDocument)
        return;
    eproxy_rec& eproxy = m_pDocument->m_Config.eproxy;
    // Without the enable box there is no form to fill, and the members keep their values.
    const bool loading = !pDX->m_bSaveAndValidate && GetDlgItem(IDC_EPROXY_ENABLE);
    // The members must be filled before the DDX calls further down, which copy them into the
    // controls when loading.
    if (loading) {
        m_strPrimaryServer = RecordFieldText(eproxy.primary_server);
        m_strAlternateServer = RecordFieldText(eproxy.alternate_server);
        m_strDomainList = RecordFieldText(eproxy.domain);
        for (int i = 0; i < EPROXY_MAPS_COUNT; i++)
            m_strMapsHost[i] = RecordFieldText(eproxy.maps_host[i]);
        m_nTimeout = eproxy.timeout;
        m_nMaxConnections = eproxy.max_connections;
        m_nMaxSize = eproxy.max_size;
        m_bEnabled = (eproxy.options & EPROXY_OPT_ENABLED) ? 1 : 0;
    }
    // The control pointers are bound before anything uses them: the ticks set next,
    // EnableDependents, and the option bits read on a save.
    DDX_Control(pDX, IDC_EPROXY_ENABLE, m_ctlEnable);
    DDX_Control(pDX, IDC_EPROXY_MATCH_MX, m_ctlMatchMx);
    DDX_Control(pDX, IDC_EPROXY_REJECT_RDNS, m_ctlRejectRdns);
    for (int i = 0; i < EPROXY_MAPS_COUNT; i++)
        DDX_Control(pDX, IDC_EPROXY_MAPS_ENABLED[i], m_ctlMaps[i]);
    if (loading) {
        if (m_ctlMatchMx)
            m_ctlMatchMx->setChecked((eproxy.options & EPROXY_OPT_USE_MX) != 0);
        if (m_ctlRejectRdns)
            m_ctlRejectRdns->setChecked((eproxy.options & EPROXY_OPT_VERIFY_REVERSE) != 0);
        for (int i = 0; i < EPROXY_MAPS_COUNT; i++)
            if (m_ctlMaps[i])
                m_ctlMaps[i]->setChecked((eproxy.options & MAPS_BITS[i]) != 0);
    }
    DDX_Text(pDX, IDC_EPROXY_ALTERNATE, m_strAlternateServer);
    // Each length check directly follows the exchange of its own field, the order MFC expects so
    // that a failure points at the right control.
    DDV_MaxChars(pDX, m_strAlternateServer, EPROXY_SERVER_MAX);
    DDX_Text(pDX, IDC_EPROXY_MAX_CONNECTIONS, m_nMaxConnections);
    DDX_Text(pDX, IDC_EPROXY_DOMAINS, m_strDomainList);
    DDV_MaxChars(pDX, m_strDomainList, EPROXY_LIST_MAX);
    DDX_Text(pDX, IDC_EPROXY_PRIMARY, m_strPrimaryServer);
    DDV_MaxChars(pDX, m_strPrimaryServer, EPROXY_SERVER_MAX);
    DDX_Text(pDX, IDC_EPROXY_TIMEOUT, m_nTimeout);
    DDX_Check(pDX, IDC_EPROXY_ENABLE, m_bEnabled);
    DDX_Text(pDX, IDC_EPROXY_MAX_SIZE, m_nMaxSize);
    for (int i = 0; i < EPROXY_MAPS_COUNT; i++)
        DDX_Text(pDX, IDC_EPROXY_MAPS_HOST[i], m_strMapsHost[i]);
    // This has to follow the DDX_Check of the enable box, because EnableDependents reads the box
    // itself; earlier it would act on the tick of the previous contents.
    if (loading)
        EnableDependents();
    // From here on the record is written, so a load must leave at this point.
    if (!pDX->m_bSaveAndValidate)
        return;
    // Disabled controls still hold the values they were filled with, and
    // those go back into the record as well.
    eproxy.timeout = m_nTimeout;
    eproxy.max_connections = m_nMaxConnections;
    StoreRecordField(eproxy.primary_server, m_strPrimaryServer);
    StoreRecordField(eproxy.alternate_server, m_strAlternateServer);
    StoreRecordField(eproxy.domain, m_strDomainList);
    for (int i = 0; i < EPROXY_MAPS_COUNT; i++)
        StoreRecordField(eproxy.maps_host[i], m_strMapsHost[i]);
    eproxy.max_size = m_nMaxSize;
    // Bit 2 and the bits above 7 are not the form's.
    SetRecordBit(eproxy.options, EPROXY_OPT_ENABLED, checked(m_ctlEnable));
    // Bits are changed one at a time instead of building options anew, which is what lets the bits
    // outside the form survive a save.
    SetRecordBit(eproxy.options, EPROXY_OPT_USE_MX, checked(m_ctlMatchMx));
    SetRecordBit(eproxy.options, EPROXY_OPT_VERIFY_REVERSE, checked(m_ctlRejectRdns));
    for (int i = 0; i < EPROXY_MAPS_COUNT; i++)
        SetRecordBit(eproxy.options, MAPS_BITS[i], checked(m_ctlMaps[i]));
}

// Empties the members only. The controls, their ticks and the record stay as they are until an
// exchange runs.
void CEmailProxyPanel::ClearFields()
{
    m_strPrimaryServer.clear();
    m_strAlternateServer.clear();
    m_strDomainList.clear();
    for (QString& host : m_strMapsHost)
        host.clear();
    m_nTimeout = m_nMaxConnections = m_nMaxSize = 0;
    m_bEnabled = 0;
}

void CEmailProxyPanel::OnEnableClicked()
{
    EnableDependents();
}

void CEmailProxyPanel::EnableDependents()
{
    // The tick is taken from the box and not from m_bEnabled, which changes only in an exchange
    // and would be stale right after a click.
    EnableControls(static_cast<int>(std::size(g_DependentIds)), g_DependentIds, checked(m_ctlEnable));
}

void CEmailProxyPanel::Default()
{
    // Without a document the question is not asked; any answer but Yes leaves record and form
    // untouched.
    if (!m_pDocument || AfxMessageBox(IDS_CONFIRM_DEFAULT, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    eproxy_rec& eproxy = m_pDocument->m_Config.eproxy;
    eproxy_default(&eproxy);
    // The default marks the section; the document follows its bits.
    m_pDocument->SetSectionModified(true, &eproxy.flags);
    // The controls must be refilled from the reset record, or the next save would write their old
    // values over the defaults.
    UpdateData(false);
    update();
}

void CEmailProxyPanel::OnUpdateDefault(CCmdUI* ui)
{
    OnUpdateAlwaysEnabled(ui);
}

bool CEmailProxyPanel::Reload()
{
    return m_pDocument && ReloadSectionRecord(m_pDocument, m_pDocument->m_Config.eproxy, eproxy_load);
}

bool CEmailProxyPanel::Save(CDataExchange* pDX)
{
    // The direction is the caller's: the record takes the form's values only if pDX is set to
    // save. This must come before the send, which works from the record.
    DoDataExchange(pDX);
    return m_pDocument && SendSectionRecord(m_pDocument, m_pDocument->m_Config.eproxy, eproxy_save);
}

uint32_t* CEmailProxyPanel::GetSectionFlags()
{
    // The pointer leads into the document's own record, so it must not be kept beyond the
    // document's life.
    return m_pDocument ? &m_pDocument->m_Config.eproxy.flags : nullptr;
}

QByteArray CEmailProxyPanel::GetSectionBytes() const
{
    // These bytes come from the record, so text typed since the last exchange is not in them.
    // Without a document the array is empty.
    return m_pDocument ? RecordBytes(m_pDocument->m_Config.eproxy) : QByteArray();
}
