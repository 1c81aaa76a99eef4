// dns_server_panel.cpp -- the DNS server panel.
#include "editors/dns_server_panel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "config/counts.h"
#include "config/dns.h"
#include "config/warning.h"
#include "editors/dns_server_grid.h"
#include "editors/record_commands.h"
#include "editors/record_text.h"
#include "editors/section_tab_ctrl.h"
#include "editors/validators.h"
#include "shell/velkadm_doc.h"
#include "uikit/ddx.h"
#include "uikit/grid/grid_wnd.h"
#include "uikit/ip_address_edit.h"
#include "uikit/message_sink.h"
#include "uikit/res_strings.h"

namespace {

constexpr int MARGIN = 10;
constexpr int MAX_SECONDARY_NAMES = DNSS_SECONDARY_NAMES;
constexpr int MAX_MAIL_EXCHANGERS = DNSS_MAIL_EXCHANGERS;
constexpr int IDC_PRIMARY_LABEL = 1351;
constexpr int IDC_CONTACT_LABEL = 1352;
constexpr int IDC_SECONDARY_LABEL = 1353;
constexpr int IDC_SUBNETS_LABEL = 1354;
constexpr int IDC_DESCRIPTION_LABEL = 1312;
constexpr int IDC_NAME_LABEL = 1313;
constexpr int IDC_ADDRESS_LABEL = 1314;
constexpr int IDC_MAIL_LABEL = 1315;
constexpr int IDC_HOSTS_LABEL = 1316;

// The group EnableServerControls switches. IDC_DNSS_ENABLE stays out of it: otherwise turning the
// service off would also gray the box that turns it on again.
constexpr int SERVER_CONTROLS[] = {IDC_PRIMARY_LABEL,       IDC_CONTACT_LABEL,         IDC_SECONDARY_LABEL,
                                   IDC_SUBNETS_LABEL,       IDC_DNSS_PRIMARY,          IDC_DNSS_CONTACT,
                                   IDC_DNSS_SECONDARY_LIST, IDC_DNSS_SUBNET_LIST,      IDC_DNSS_SECONDARY_ADD,
                                   IDC_DNSS_SECONDARY_DELETE, IDC_DNSS_SUBNET_ADD,     IDC_DNSS_SUBNET_DELETE};
// The group ShowDomainControls shows and hides, labels included. The domain tabs are not in it;
// that method switches them on its own.
constexpr int DOMAIN_CONTROLS[] = {IDC_DNSS_DOMAIN_DISABLE, IDC_DNSS_HOST_ADD,     IDC_DNSS_HOST_DELETE,
                                   IDC_DNSS_HOST_GRID,      IDC_DNSS_MAIL_ADD,     IDC_DNSS_MAIL_DELETE,
                                   IDC_DNSS_MAIL_LIST,      IDC_DNSS_DESCRIPTION,  IDC_DNSS_DOMAIN_NAME,
                                   IDC_DNSS_DOMAIN_ADDRESS, IDC_DESCRIPTION_LABEL, IDC_HOSTS_LABEL,
                                   IDC_MAIL_LABEL,          IDC_ADDRESS_LABEL,     IDC_NAME_LABEL};
// The domain's fields, not its Disable box.
constexpr int DOMAIN_FIELDS[] = {IDC_DNSS_HOST_ADD,    IDC_DNSS_HOST_DELETE, IDC_DNSS_HOST_GRID,
                                 IDC_DNSS_MAIL_ADD,    IDC_DNSS_MAIL_DELETE, IDC_DNSS_MAIL_LIST,
                                 IDC_DNSS_DESCRIPTION, IDC_DNSS_DOMAIN_NAME, IDC_DNSS_DOMAIN_ADDRESS};

// What both address cells of a new subnet start with. ParseDnsAddress reads it as 0, so a row the
// user never touches can still be built into a record.
const char* const NO_ADDRESS = "0.0.0.0";
// What a new domain and a new mail exchanger are called until the user
// names them.
const char* const NEW_DOMAIN_NAME = "new.example";
// The 80 is part of the text, while the check in DoDataExchange uses DNSS_MAX_NETWORKS. A change
// to one needs the other.
const char* const TOO_MANY_SUBNETS = "The DNS server can hold at most 80 subnets: please remove some.";

QLabel* make_label(QWidget* parent, int id, const QString& text, QWidget* buddy)
{
    // The label gets an id of its own because the control groups above are lists of ids: this is
    // how a label is grayed or hidden along with its field.
    auto* label = NamedControl(new QLabel(text, parent), id);
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(buddy);
    return label;
}

QPushButton* icon_button(QWidget* parent, int id, bool add, int tip)
{
    auto* button = NamedControl(new QPushButton(parent), id);
    button->setIcon(parent->style()->standardIcon(add ? QStyle::SP_FileDialogNewFolder : QStyle::SP_TrashIcon));
    button->setToolTip(LoadResString(tip));
    return button;
}

// The "+" and "-" of a list, stacked beside it.
QVBoxLayout* button_column(QPushButton* add, QPushButton* remove)
{
    auto* column = new QVBoxLayout;
    column->addWidget(add);
    column->addWidget(remove);
    column->addStretch(1);
    return column;
}

// The section's bytes as the modified rule compares them: the stored header
// (its modified bit aside), the networks, then each domain's stored record
// and its hosts.
QByteArray section_bytes(const dnss_rec& dnss)
{
    uint8_t header[DNSS_REC_STORED_SIZE];
    dnss_rec_store(dnss, header);
    // Cleared in the local copy only. With the bit left in, marking the section as modified would
    // itself make the bytes differ from an earlier snapshot.
    header[0] &= static_cast<uint8_t>(~SECTION_MODIFIED);
    QByteArray bytes(reinterpret_cast<const char*>(header), sizeof header);
    // A missing array or a count of zero or less adds nothing, so the byte count is never computed
    // from a negative number.
    if (dnss.networks && dnss.network_count > 0)
        bytes.append(reinterpret_cast<const char*>(dnss.networks),
                     static_cast<qsizetype>(sizeof(dnss_net_rec)) * dnss.network_count);
    const int domains = dnss.domains ? std::max(dnss.domain_count, 0) : 0;
    for (int i = 0; i < domains; i++) {
        const dnss_domain_rec& domain = dnss.domains[i];
        uint8_t record[DNSS_DOMAIN_REC_STORED_SIZE];
        dnss_domain_rec_store(domain, record);
        bytes.append(reinterpret_cast<const char*>(record), sizeof record);
        // The hosts follow their own domain's record directly, so moving a host from one domain to
        // another changes the bytes even though the same hosts exist.
        if (domain.hosts && domain.host_count > 0)
            bytes.append(reinterpret_cast<const char*>(domain.hosts),
                         static_cast<qsizetype>(sizeof(dnss_host_rec)) * domain.host_count);
    }
    return bytes;
}

void show_address(CIPAddressCtrl* control, const CIPAddress& address)
{
    ShowAddress(control, address);
}

CIPAddress read_address(const CIPAddressCtrl* control)
{
    return ReadAddress(control);
}

QString item_text(const CClickListCtrl* list, int item, int column)
{
    // topLevelItem returns null for an index outside the list, and such a cell then reads as empty
    // text.
    const QTreeWidgetItem* row = list->topLevelItem(item);
    return row ? row->text(column) : QString();
}

}  // namespace

void CCellListCtrl::mousePressEvent(QMouseEvent* event)
{
    // The list's own selection first; the panel decides what a press beside
    // the rows means.
    QTreeWidget::mousePressEvent(event);
    // Only the left button is reported. The point is relative to the viewport, which is what the
    // panel's hit tests and column widths are measured against.
    if (event->button() == Qt::LeftButton)
        emit CellPressed(event->position().toPoint());
}

// The data lives in three places. The controls hold the shown domain, m_Domains holds a working
// copy of each domain, and the document holds the section. CommitDomain moves the form into its
// working copy, and DoDataExchange turns the working copies into a new section. m_nCurrentDomain
// says which working copy the form belongs to, so it must change in step with the form.
CDnsServerPanel::CDnsServerPanel(QWidget* parent) : CSectionPanel(IDD_DNS_SERVER_PANEL, parent)
{
    BuildControls();
}

CDnsServerPanel::~CDnsServerPanel() = default;

void CDnsServerPanel::BuildControls()
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(MARGIN, MARGIN, MARGIN, MARGIN);
    page->addWidget(CreateTitle(QStringLiteral("Domain Name Server (DNS) Service")));
    m_EnableCheck = NamedControl(new QCheckBox(QStringLiteral("&Enable"), this), IDC_DNSS_ENABLE);
    connect(m_EnableCheck, &QCheckBox::clicked, this, &CDnsServerPanel::OnEnableClicked);
    page->addWidget(m_EnableCheck);

    // The server: names and contact on the left, secondary names on the
    // right, the subnets below.
    auto* server = new QGridLayout;
    auto* primary = NamedControl(new QLineEdit(this), IDC_DNSS_PRIMARY);
    primary->setMaxLength(DNSS_PRIMARY_CHARS);
    auto* contact = NamedControl(new QLineEdit(this), IDC_DNSS_CONTACT);
    contact->setMaxLength(DNSS_CONTACT_CHARS);
    server->addWidget(make_label(this, IDC_PRIMARY_LABEL, QStringLiteral("Primary server name:"), primary), 0, 0);
    server->addWidget(primary, 0, 1);
    server->addWidget(make_label(this, IDC_CONTACT_LABEL, QStringLiteral("E-Mail contact:"), contact), 1, 0);
    server->addWidget(contact, 1, 1);
    m_SecondaryList = NamedControl(new CCellListCtrl(this), IDC_DNSS_SECONDARY_LIST);
    m_SecondaryList->setHeaderHidden(true);
    m_SecondaryList->setColumnCount(1);
    m_SecondaryList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Keeps the list to about six text lines, so the server part does not take height from the
    // hosts below.
    m_SecondaryList->setMaximumHeight(m_SecondaryList->fontMetrics().height() * 6);
    m_SecondaryAddButton = icon_button(this, IDC_DNSS_SECONDARY_ADD, true, IDS_TIP_INSERT_SERVER);
    m_SecondaryDelButton = icon_button(this, IDC_DNSS_SECONDARY_DELETE, false, IDS_TIP_REMOVE_SERVER);
    server->addWidget(make_label(this, IDC_SECONDARY_LABEL, QStringLiteral("Secondary server names:"), m_SecondaryList),
                      0, 2);
    // Spans three rows of the layout, beside the contact, the subnet label and the subnet list.
    server->addWidget(m_SecondaryList, 1, 2, 3, 1);
    server->addLayout(button_column(m_SecondaryAddButton, m_SecondaryDelButton), 1, 3, 3, 1);
    m_SubnetList = NamedControl(new CCellListCtrl(this), IDC_DNSS_SUBNET_LIST);
    m_SubnetList->setMaximumHeight(m_SubnetList->fontMetrics().height() * 7);
    m_SubnetAddButton = icon_button(this, IDC_DNSS_SUBNET_ADD, true, IDS_TIP_INSERT_SUBNET);
    m_SubnetDelButton = icon_button(this, IDC_DNSS_SUBNET_DELETE, false, IDS_TIP_REMOVE_SUBNET);
    server->addWidget(make_label(this, IDC_SUBNETS_LABEL, QStringLiteral("Subnets:"), m_SubnetList), 2, 0);
    auto* subnets = new QHBoxLayout;
    subnets->addWidget(m_SubnetList, 1);
    subnets->addLayout(button_column(m_SubnetAddButton, m_SubnetDelButton));
    server->addLayout(subnets, 3, 0, 1, 2);
    server->setColumnStretch(1, 1);
    server->setColumnStretch(2, 1);
    page->addLayout(server);

    // The domains: a tab each, the shown one's form below.
    m_DomainTabs = NamedControl(new CSectionTabCtrl(this), IDC_DNSS_DOMAIN_TABS);
    page->addWidget(m_DomainTabs);
    auto* domain = new QGridLayout;
    m_DisableCheck = NamedControl(new QCheckBox(QStringLiteral("Disable"), this), IDC_DNSS_DOMAIN_DISABLE);
    m_DomainNameEdit = NamedControl(new QLineEdit(this), IDC_DNSS_DOMAIN_NAME);
    m_DomainNameEdit->setMaxLength(DNSS_DOMAIN_NAME_CHARS);
    m_DomainAddr = NamedControl(new CIPAddressCtrl(this), IDC_DNSS_DOMAIN_ADDRESS);
    m_DescriptionEdit = NamedControl(new QLineEdit(this), IDC_DNSS_DESCRIPTION);
    m_DescriptionEdit->setMaxLength(DNSS_DESCRIPTION_CHARS);
    domain->addWidget(m_DisableCheck, 0, 0);
    domain->addWidget(make_label(this, IDC_NAME_LABEL, QStringLiteral("Name:"), m_DomainNameEdit), 0, 1);
    domain->addWidget(m_DomainNameEdit, 0, 2);
    domain->addWidget(make_label(this, IDC_ADDRESS_LABEL, QStringLiteral("IP Address:"), m_DomainAddr), 0, 3);
    domain->addWidget(m_DomainAddr, 0, 4);
    domain->addWidget(make_label(this, IDC_DESCRIPTION_LABEL, QStringLiteral("Description:"), m_DescriptionEdit), 1, 1);
    domain->addWidget(m_DescriptionEdit, 1, 2, 1, 3);
    domain->setColumnStretch(2, 1);
    page->addLayout(domain);

    auto* lists = new QHBoxLayout;
    m_MailList = NamedControl(new CCellListCtrl(this), IDC_DNSS_MAIL_LIST);
    m_MailList->setColumnCount(1);
    m_MailList->setHeaderLabels({LoadResString(IDS_MAIL_EXCHANGERS)});
    m_MailList->setMaximumWidth(m_MailList->fontMetrics().horizontalAdvance(QString(24, 'm')));
    m_MailAddButton = icon_button(this, IDC_DNSS_MAIL_ADD, true, IDS_TIP_INSERT_MX);
    m_MailDelButton = icon_button(this, IDC_DNSS_MAIL_DELETE, false, IDS_TIP_REMOVE_MX);
    auto* mail = new QVBoxLayout;
    mail->addWidget(make_label(this, IDC_MAIL_LABEL, LoadResString(IDS_MAIL_EXCHANGERS), m_MailList));
    auto* mail_row = new QHBoxLayout;
    mail_row->addWidget(m_MailList);
    mail_row->addLayout(button_column(m_MailAddButton, m_MailDelButton));
    mail->addLayout(mail_row, 1);
    lists->addLayout(mail);
    m_HostGrid = NamedControl(new CDnsServerGrid(this), IDC_DNSS_HOST_GRID);
    m_HostGrid->setMinimumHeight(120);
    m_HostAddButton = icon_button(this, IDC_DNSS_HOST_ADD, true, IDS_TIP_INSERT_HOST);
    m_HostDelButton = icon_button(this, IDC_DNSS_HOST_DELETE, false, IDS_TIP_REMOVE_HOST);
    auto* hosts = new QVBoxLayout;
    hosts->addWidget(make_label(this, IDC_HOSTS_LABEL, QStringLiteral("Hosts"), m_HostGrid));
    auto* host_row = new QHBoxLayout;
    host_row->addWidget(m_HostGrid, 1);
    host_row->addLayout(button_column(m_HostAddButton, m_HostDelButton));
    hosts->addLayout(host_row, 1);
    lists->addLayout(hosts, 1);
    page->addLayout(lists, 1);

    connect(m_SecondaryAddButton, &QPushButton::clicked, this, &CDnsServerPanel::OnAddSecondary);
    connect(m_SecondaryDelButton, &QPushButton::clicked, this, &CDnsServerPanel::OnDeleteSecondary);
    connect(m_SubnetAddButton, &QPushButton::clicked, this, &CDnsServerPanel::OnAddSubnet);
    connect(m_SubnetDelButton, &QPushButton::clicked, this, &CDnsServerPanel::OnDeleteSubnet);
    connect(m_MailAddButton, &QPushButton::clicked, this, &CDnsServerPanel::OnAddMailExchanger);
    connect(m_MailDelButton, &QPushButton::clicked, this, &CDnsServerPanel::OnDeleteMailExchanger);
    connect(m_HostAddButton, &QPushButton::clicked, this, &CDnsServerPanel::OnAddHost);
    connect(m_HostDelButton, &QPushButton::clicked, this, &CDnsServerPanel::OnDeleteHost);
    connect(m_DisableCheck, &QCheckBox::clicked, this, &CDnsServerPanel::OnDisableClicked);
    // Qt also sends currentChanged when code adds, removes or selects a tab. m_bFilling mutes
    // those cases, because m_Domains and m_nCurrentDomain may not match the tabs yet and the
    // handler would commit the form to the wrong domain.
    connect(m_DomainTabs, &QTabBar::currentChanged, this, [this] {
        if (!m_bFilling)
            OnDomainTabChanged();
    });
    // Subnets and mail exchangers open their editor on a single press, the secondary names on a
    // double click.
    connect(m_SubnetList, &CCellListCtrl::CellPressed, this, &CDnsServerPanel::OnSubnetListClick);
    connect(m_MailList, &CCellListCtrl::CellPressed, this, &CDnsServerPanel::OnMailListClick);
    connect(m_SecondaryList, &CClickListCtrl::DoubleClicked, this, &CDnsServerPanel::OnSecondaryDblClk);

    // One editor serves all three lists. It belongs to the panel and to no layout, so
    // StartCellEdit can lay it over any cell; m_nEditTarget and m_EditItem tell whose text it
    // holds.
    m_CellEdit = NamedControl(new CCellEdit(this), IDC_DNSS_CELL_EDIT);
    m_CellEdit->setGeometry(0, 0, 40, 20);
    m_CellEdit->hide();
}

bool CDnsServerPanel::OnInitDialog()
{
    // Must come before the first fill: AddHostRow drops its host as long as the grid is not
    // initialized.
    m_HostGrid->Initialize();
    // The titles come as one string with a line break between them, and their number sets the
    // number of columns. The code below uses columns 0, 1 and 2 as address, mask and zone.
    const QStringList columns = LoadResString(IDS_DNSS_SUBNET_COLUMNS).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    m_SubnetList->setColumnCount(static_cast<int>(columns.size()));
    m_SubnetList->setHeaderLabels(columns);
    m_SubnetList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for two addresses, the zone name taking the rest.
    const int address_width = m_SubnetList->fontMetrics().horizontalAdvance(QStringLiteral("222.222.222.222")) + 10;
    // With an address width of 110 the list is at least 330 wide: 110 each for the address and the
    // mask, and the rest for the zone.
    m_SubnetList->setMinimumWidth(3 * address_width);
    m_SubnetList->setColumnWidth(0, address_width);
    m_SubnetList->setColumnWidth(1, address_width);
    m_MailList->header()->setStretchLastSection(true);
    // -1 stands for no shown domain. Domain() returns null for it, so the commit and show methods
    // do nothing.
    m_nCurrentDomain = -1;
    EnableDomainControls(false);
    ShowDomainControls(false);
    CSectionPanel::OnInitDialog();
    return true;
}

CDnsDomain* CDnsServerPanel::Domain(int index)
{
    // The pointer goes into the vector, so it is good only until a domain is added or removed.
    // Fetch it again after Insert or Delete.
    return index >= 0 && index < static_cast<int>(m_Domains.size()) ? &m_Domains[static_cast<size_t>(index)] : nullptr;
}

dnss_rec& CDnsServerPanel::Section() const
{
    // Refers to the document's own record, not a copy, so writing through it changes the section
    // at once. It needs m_pDocument; callers test that first.
    return m_pDocument->m_Config.dnss;
}

bool CDnsServerPanel::EnableTicked() const
{
    return m_EnableCheck->isChecked();
}

void CDnsServerPanel::EnableServerControls(bool enable)
{
    // This switches on the three Add buttons in the group as well, even for a full list, which is
    // why UpdateAddButtons has to run afterwards.
    EnableControls(static_cast<int>(std::size(SERVER_CONTROLS)), SERVER_CONTROLS, enable);
    m_SecondaryList->setVisible(enable);
    if (enable)
        UpdateAddButtons();
}

void CDnsServerPanel::ShowDomainControls(bool show)
{
    // Showing also enables every control of the domain, whatever its own Disable box says. Callers
    // that show a domain follow up with ShowDomain or EnableDomainControls to gray the fields of a
    // disabled one.
    ShowControls(static_cast<int>(std::size(DOMAIN_CONTROLS)), DOMAIN_CONTROLS, show);
    EnableControls(static_cast<int>(std::size(DOMAIN_CONTROLS)), DOMAIN_CONTROLS, show);
    m_DomainTabs->setVisible(show);
    if (show)
        UpdateAddButtons();
}

void CDnsServerPanel::EnableDomainControls(bool enable)
{
    // The Disable box is not among these fields, so a disabled domain can still be switched back
    // on.
    EnableControls(static_cast<int>(std::size(DOMAIN_FIELDS)), DOMAIN_FIELDS, enable);
    if (enable)
        UpdateAddButtons();
}

void CDnsServerPanel::UpdateAddButtons()
{
    // This method only ever turns buttons off. Code that removes a row must enable the button
    // first and then call this, which grays it again if the list is still full.
    if (m_SecondaryAddButton->isEnabled() && m_SecondaryList->topLevelItemCount() >= MAX_SECONDARY_NAMES)
        m_SecondaryAddButton->setEnabled(false);
    if (m_SubnetAddButton->isEnabled() && m_SubnetList->topLevelItemCount() >= DNSS_MAX_NETWORKS)
        m_SubnetAddButton->setEnabled(false);
    if (m_MailAddButton->isEnabled() && m_MailList->topLevelItemCount() >= MAX_MAIL_EXCHANGERS)
        m_MailAddButton->setEnabled(false);
}

// ---- the domain form ----

void CDnsServerPanel::ShowDomain(int index)
{
    const CDnsDomain* shown = Domain(index);
    if (!shown)
        return;
    // Painting stops until the form is complete, so the user does not see the fields of two
    // domains mixed.
    setUpdatesEnabled(false);
    const CDnsDomain& domain = *shown;
    m_DisableCheck->setEnabled(true);
    m_DisableCheck->setChecked(domain.IsDisabled());
    m_MailList->clear();
    // Empty places are skipped and the rows close up. If place 0 is empty and place 1 holds a
    // name, the name is asked for at index 1 but the list has no rows yet, so min(1, 0) puts it at
    // row 0.
    for (int i = 0; i < MAX_MAIL_EXCHANGERS; i++) {
        const QString host = domain.GetMailExchanger(i);
        if (!host.isEmpty())
            m_MailList->insertTopLevelItem(std::min(i, m_MailList->topLevelItemCount()), new QTreeWidgetItem({host}));
    }
    // Enabled first because the previous domain may have left it gray with a full list. The next
    // call then settles it for this domain.
    m_MailAddButton->setEnabled(true);
    EnableDomainControls(EnableTicked() && !domain.IsDisabled());
    m_DescriptionEdit->setText(domain.GetDescription());
    m_DomainNameEdit->setText(domain.GetName());
    show_address(m_DomainAddr, domain.GetAddress());
    m_HostGrid->ClearRows();
    // Each row is added as the only selected one, so the last host ends up selected and holds the
    // current cell.
    for (const dnss_host_rec& host : domain.m_Hosts)
        m_HostGrid->AddHostRow(host, true, -1);
    setUpdatesEnabled(true);
    update();
}

CDnsDomain CDnsServerPanel::DomainFromForm(const CDnsDomain& base) const
{
    // Starts from the stored domain, so whatever the form has no control for is carried over.
    // Nothing is written back here, which lets BuildSection use this method without changing the
    // panel.
    CDnsDomain domain = base;
    domain.SetDisabled(m_DisableCheck->isChecked());
    domain.SetDescription(m_DescriptionEdit->text());
    domain.SetName(m_DomainNameEdit->text());
    domain.SetAddress(read_address(m_DomainAddr));
    // The list as it stands: the places it does not fill are empty.
    for (int i = 0; i < MAX_MAIL_EXCHANGERS; i++)
        domain.SetMailExchanger(i, QString());
    const int items = std::min(m_MailList->topLevelItemCount(), MAX_MAIL_EXCHANGERS);
    // Counts filled places apart from list rows, so an empty row leaves no gap: rows "a", "" and
    // "b" go to places 0 and 1.
    int place = 0;
    for (int i = 0; i < items; i++) {
        const QString host = item_text(m_MailList, i, 0);
        if (!host.isEmpty())
            domain.SetMailExchanger(place++, host);
    }
    // Grid rows count from 1 and the vector from 0, so row 1 fills hosts[0]. The order of the rows
    // becomes the order of the hosts.
    std::vector<dnss_host_rec> hosts(m_HostGrid->GetRowCount());
    for (ROWCOL row = 1; row <= m_HostGrid->GetRowCount(); row++)
        m_HostGrid->GetHost(&hosts[row - 1], static_cast<int>(row));
    domain.SetHosts(std::move(hosts));
    return domain;
}

void CDnsServerPanel::CommitDomain(int index)
{
    // With no shown domain there is nothing to take the form, and the call has no effect. The fill
    // relies on this when it sets the index to -1.
    CDnsDomain* domain = Domain(index);
    if (!domain)
        return;
    // What is being typed counts, whatever holds the focus.
    if (m_CellEdit->isVisible() && m_nEditTarget == EDIT_MAIL)
        StoreCellEdit();
    // Brings an open cell editor's text into the grid before the rows are read. If the grid
    // refuses it, the host keeps its old value and the refusal is noted for TakeRefusal, which
    // DoDataExchange asks afterwards.
    m_HostGrid->TransferCurrentCell();
    *domain = DomainFromForm(*domain);
    m_DomainTabs->setTabText(index, domain->GetName());
}

void CDnsServerPanel::OnDomainTabChanged()
{
    // The tab has already changed, but the form still shows the old domain. It is therefore stored
    // under the old index first; with the index moved earlier, the old domain's fields would
    // overwrite the new one.
    CommitDomain(m_nCurrentDomain);
    m_nCurrentDomain = m_DomainTabs->currentIndex();
    ShowDomain(m_nCurrentDomain);
}

void CDnsServerPanel::OnKillFocusDomainName()
{
    CDnsDomain* domain = Domain(m_nCurrentDomain);
    if (!domain)
        return;
    // Only the name is taken here, so the tab shows it as soon as the field is left. The other
    // fields wait for CommitDomain.
    domain->SetName(m_DomainNameEdit->text());
    m_DomainTabs->setTabText(m_nCurrentDomain, domain->GetName());
}

void CDnsServerPanel::OnDisableClicked()
{
    CDnsDomain* domain = Domain(m_nCurrentDomain);
    if (!domain)
        return;
    const bool disabled = m_DisableCheck->isChecked();
    // Stored in the working copy at once; the fields are grayed but keep their contents.
    domain->SetDisabled(disabled);
    EnableDomainControls(!disabled);
}

void CDnsServerPanel::OnEnableClicked()
{
    // Without a domain the server's own fields stay gray too, even with the box ticked. The user
    // starts by inserting a domain.
    const bool on = EnableTicked() && !m_Domains.empty();
    EnableServerControls(on);
    ShowDomainControls(on);
    // The shown domain keeps its own state.
    if (on && Domain(m_nCurrentDomain))
        EnableDomainControls(!m_DisableCheck->isChecked());
}

// ---- domains: Insert and Delete ----

void CDnsServerPanel::OnUpdateInsert(CCmdUI* ui)
{
    ui->Enable(m_pDocument && EnableTicked());
}

void CDnsServerPanel::Insert()
{
    if (!m_pDocument || !EnableTicked())
        return;
    // Saves the form before it is reused for the new domain, and before the vector grows, which
    // can move its elements.
    CommitDomain(m_nCurrentDomain);
    m_Domains.emplace_back(QString::fromLatin1(NEW_DOMAIN_NAME));
    m_nCurrentDomain = static_cast<int>(m_Domains.size()) - 1;
    {
        // The index already points at the new domain while the form still shows the old one. If
        // the tab signal got through, OnDomainTabChanged would commit the old fields into the new
        // domain.
        const QScopedValueRollback<bool> filling(m_bFilling, true);
        m_DomainTabs->addTab(m_Domains.back().GetName());
        m_DomainTabs->setCurrentIndex(m_nCurrentDomain);
    }
    // The order matters: this enables all of the domain's controls, and ShowDomain at the end sets
    // them according to the domain's own state.
    ShowDomainControls(true);
    m_DisableCheck->setEnabled(true);
    EnableServerControls(EnableTicked());
    ShowDomain(m_nCurrentDomain);
}

void CDnsServerPanel::OnUpdateDelete(CCmdUI* ui)
{
    ui->Enable(m_pDocument && EnableTicked() && !m_Domains.empty());
}

void CDnsServerPanel::Delete()
{
    if (!Domain(m_nCurrentDomain))
        return;
    // A mail exchanger being typed goes with its domain; other edits stay.
    if (m_CellEdit->isVisible()) {
        if (m_nEditTarget == EDIT_MAIL)
            m_CellEdit->hide();
        else
            StoreCellEdit();
    }
    {
        // Tabs and domains are out of step between the two removals, so the tab signal is muted
        // until both are done.
        const QScopedValueRollback<bool> filling(m_bFilling, true);
        m_DomainTabs->removeTab(m_nCurrentDomain);
        m_Domains.erase(m_Domains.begin() + m_nCurrentDomain);
        if (!m_Domains.empty())
            m_DomainTabs->setCurrentIndex(0);
    }
    if (!m_Domains.empty()) {
        // The first domain takes over. The form is not committed on the way, since it still holds
        // the fields of the domain just removed.
        m_nCurrentDomain = 0;
        ShowDomain(0);
        return;
    }
    // The last domain is gone, so the form is emptied and the server fields are grayed, the same
    // state OnEnableClicked gives when there are no domains. Insert brings them back.
    m_nCurrentDomain = -1;
    m_HostGrid->ClearRows();
    m_MailList->clear();
    ShowDomainControls(false);
    EnableDomainControls(false);
    EnableServerControls(false);
}

// ---- secondary names, subnets, mail exchangers ----

void CDnsServerPanel::OnAddSecondary()
{
    // An edit under way goes into its cell before the rows move.
    StoreCellEdit();
    // Counted again after the pending edit is stored, because storing an empty name removes its
    // row and can make room.
    if (m_SecondaryList->topLevelItemCount() < MAX_SECONDARY_NAMES)
        m_SecondaryList->addTopLevelItem(new QTreeWidgetItem({LoadResString(IDS_NEW_NAME)}));
    UpdateAddButtons();
}

void CDnsServerPanel::OnDeleteSecondary()
{
    // An edit under way goes into its cell before the rows move.
    StoreCellEdit();
    const QList<QTreeWidgetItem*> selected = m_SecondaryList->selectedItems();
    if (selected.isEmpty())
        return;
    // Deleting a tree item also takes it out of its list. Only one can be selected here, as the
    // list is in single selection mode.
    delete selected.first();
    m_SecondaryAddButton->setEnabled(true);
    UpdateAddButtons();
}

void CDnsServerPanel::OnSecondaryDblClk(const QPoint& pos)
{
    // An edit under way is stored before another starts.
    StoreCellEdit();
    m_nEditTarget = EDIT_SECONDARY;
    // A double click beside the rows gives a new name and opens it for editing, unless the list is
    // full; then there is only the beep.
    int item = m_SecondaryList->HitTest(pos);
    if (item < 0) {
        MessageBeep();
        if (m_SecondaryList->topLevelItemCount() >= MAX_SECONDARY_NAMES)
            return;
        m_SecondaryList->addTopLevelItem(new QTreeWidgetItem({LoadResString(IDS_NEW_NAME)}));
        item = m_SecondaryList->topLevelItemCount() - 1;
        UpdateAddButtons();
    }
    StartCellEdit(m_SecondaryList, item, 0);
}

void CDnsServerPanel::OnAddSubnet()
{
    // An edit under way goes into its cell before the rows move.
    StoreCellEdit();
    m_SubnetList->setFocus(Qt::OtherFocusReason);
    const int count = m_SubnetList->topLevelItemCount();
    if (count >= DNSS_MAX_NETWORKS)
        return;
    // A new subnet goes in as the second row: with three rows it gets index 1 and the later ones
    // move down. In an empty list min(1, 0) makes it the first.
    m_SubnetList->insertTopLevelItem(
        std::min(1, count),
        new QTreeWidgetItem({QString::fromLatin1(NO_ADDRESS), QString::fromLatin1(NO_ADDRESS), QString()}));
    UpdateAddButtons();
}

void CDnsServerPanel::OnDeleteSubnet()
{
    // An edit under way goes into its cell before the rows move.
    StoreCellEdit();
    // Goes backwards so that deleting a row leaves the indexes still to be visited unchanged.
    for (int i = m_SubnetList->topLevelItemCount() - 1; i >= 0; i--)
        if (m_SubnetList->topLevelItem(i)->isSelected())
            delete m_SubnetList->takeTopLevelItem(i);
    m_SubnetAddButton->setEnabled(m_SubnetList->isEnabled());
    UpdateAddButtons();
}

void CDnsServerPanel::OnSubnetListClick(const QPoint& pos)
{
    // An edit under way is stored before another starts.
    StoreCellEdit();
    m_nEditTarget = EDIT_SUBNET;
    const int first = m_SubnetList->columnWidth(0);
    // With both address columns 110 wide, x = 50 is the address, x = 150 the mask and x = 300 the
    // zone. Anything right of the second column counts as the zone.
    const int column = pos.x() < first ? 0 : (pos.x() < first + m_SubnetList->columnWidth(1) ? 1 : 2);
    // The x of 5 is fixed, so only the height of the press chooses the row; the column was worked
    // out above.
    int item = m_SubnetList->HitTest(QPoint(5, pos.y()));
    if (item < 0) {
        // Beside the rows a new subnet, while the section has room for one.
        const int count = m_SubnetList->topLevelItemCount();
        if (count >= DNSS_MAX_NETWORKS) {
            MessageBeep();
            return;
        }
        // The same place OnAddSubnet uses, and the index is kept because the editor opens on this
        // new row.
        item = std::min(1, count);
        m_SubnetList->insertTopLevelItem(
            item, new QTreeWidgetItem({QString::fromLatin1(NO_ADDRESS), QString::fromLatin1(NO_ADDRESS), QString()}));
        UpdateAddButtons();
    }
    StartCellEdit(m_SubnetList, item, column);
}

void CDnsServerPanel::OnAddMailExchanger()
{
    // An edit under way goes into its cell before the rows move.
    StoreCellEdit();
    if (m_MailList->topLevelItemCount() < MAX_MAIL_EXCHANGERS)
        m_MailList->addTopLevelItem(new QTreeWidgetItem({LoadResString(IDS_NEW_MAIL_HOST)}));
    UpdateAddButtons();
}

void CDnsServerPanel::RemoveMailItem(int item)
{
    // The row and the working copy's entry are removed together under the same index. If one were
    // left, later edits, which use the row number for both, would reach the wrong name.
    delete m_MailList->takeTopLevelItem(item);
    if (CDnsDomain* domain = Domain(m_nCurrentDomain))
        domain->RemoveMailExchanger(item);
    m_MailAddButton->setEnabled(m_MailList->isEnabled());
    UpdateAddButtons();
}

void CDnsServerPanel::OnDeleteMailExchanger()
{
    // An edit under way goes into its cell before the rows move.
    StoreCellEdit();
    // Backwards, because RemoveMailItem closes the gap in the list and would shift the rows that
    // are still to be checked.
    for (int i = m_MailList->topLevelItemCount() - 1; i >= 0; i--)
        if (m_MailList->topLevelItem(i)->isSelected())
            RemoveMailItem(i);
}

void CDnsServerPanel::OnMailListClick(const QPoint& pos)
{
    // An edit under way is stored before another starts.
    StoreCellEdit();
    m_nEditTarget = EDIT_MAIL;
    int item = m_MailList->HitTest(QPoint(5, pos.y()));
    if (item < 0) {
        MessageBeep();
        if (m_MailList->topLevelItemCount() >= MAX_MAIL_EXCHANGERS)
            return;
        // A press below the last row appends a name and edits it right away. The limit is checked
        // first, so the list stays within the record's places.
        m_MailList->addTopLevelItem(new QTreeWidgetItem({LoadResString(IDS_NEW_MAIL_HOST)}));
        item = m_MailList->topLevelItemCount() - 1;
        UpdateAddButtons();
    }
    StartCellEdit(m_MailList, item, 0);
}

// ---- the in-place editor ----

void CDnsServerPanel::StartCellEdit(CCellListCtrl* list, int item, int column)
{
    QTreeWidgetItem* cell = list->topLevelItem(item);
    if (!cell)
        return;
    // StoreCellEdit later finds the cell through this position and m_nEditTarget. The target has
    // to be set before this method is called, as it also decides the length limit below.
    m_EditItem.item = item;
    m_EditItem.sub_item = column;
    // Each list's texts are as long as their fields hold.
    m_CellEdit->setMaxLength(m_nEditTarget == EDIT_MAIL ? DNSS_MAIL_EXCHANGER_CHARS : CCellEdit::TEXT_MAX);
    m_CellEdit->setText(cell->text(column).left(m_CellEdit->maxLength()));
    m_CellEdit->setFont(list->font());
    const QRect rect = list->visualItemRect(cell);
    // A list without a header has a single column, and the editor covers its whole width.
    // Otherwise it takes the position and width of the pressed column.
    const int left = list->header()->isHidden() ? 0 : list->header()->sectionPosition(column);
    const int width = list->header()->isHidden() ? list->viewport()->width() : list->columnWidth(column);
    // The cell's rectangle is relative to the list's viewport, but the editor is a child of the
    // panel, so the corner is converted first.
    const QPoint origin = list->viewport()->mapTo(this, QPoint(left, rect.top()));
    m_CellEdit->setGeometry(QRect(origin, QSize(width, rect.height())));
    m_CellEdit->raise();
    m_CellEdit->show();
    m_CellEdit->setFocus(Qt::MouseFocusReason);
}

bool CDnsServerPanel::AcceptNetmask(const QString& text) const
{
    uint32_t value = 0;
    if (!ParseDnsAddress(text, &value)) {
        AfxMessageBox(QStringLiteral("Invalid mask"), MB_OK);
        return false;
    }
    // The check gets the mask written out from its value, not the typed text, so a short form such
    // as "255.255" is judged as 255.255.0.0.
    const QByteArray bytes = CIPAddress(value).GetText().toLatin1();
    const char* message = nullptr;
    if (CheckNetmask(std::nullopt, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), &message,
                     false))
        return true;
    // Experts may keep a mask the checks would refuse.
    if (m_pDocument && m_pDocument->m_bExpertMode)
        return AfxMessageBox(QString::fromLatin1(message), MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) == IDOK;
    // Outside expert mode the message is final. In expert mode the user can confirm the mask, with
    // Cancel as the preset button.
    AfxMessageBox(QString::fromLatin1(message), MB_OK);
    return false;
}

bool CDnsServerPanel::StoreCellEdit()
{
    // No open editor counts as success, so callers can ask for a store at any time. False comes
    // back only for a refused subnet address or mask, and the cell then keeps its old text.
    if (!m_CellEdit->isVisible())
        return true;
    const QString text = m_CellEdit->text().left(CCellEdit::TEXT_MAX);
    // Hidden first: a message below takes the focus from it.
    m_CellEdit->hide();
    const int item = m_EditItem.item;
    switch (m_nEditTarget) {
    case EDIT_SUBNET: {
        QTreeWidgetItem* cell = m_SubnetList->topLevelItem(item);
        if (!cell)
            return true;
        uint32_t value = 0;
        if (m_EditItem.sub_item == 0) {
            if (!ParseDnsAddress(text, &value)) {
                AfxMessageBox(IDS_INVALID_IP, MB_OK);
                return false;
            }
            // Written back from the parsed value, so the cell shows a full address even when a
            // short one was typed. BuildSection can then parse it again.
            cell->setText(0, CIPAddress(value).GetText());
        } else if (m_EditItem.sub_item == 1) {
            if (!AcceptNetmask(text))
                return false;
            // AcceptNetmask has already parsed this text successfully; it is parsed again only to
            // get the value.
            ParseDnsAddress(text, &value);
            cell->setText(1, CIPAddress(value).GetText());
        } else {
            cell->setText(2, text);
        }
        return true;
    }
    case EDIT_MAIL:
        if (item < 0 || item >= m_MailList->topLevelItemCount())
            return true;
        // Clearing a mail exchanger's text deletes the entry from both the list and the domain.
        if (text.isEmpty()) {
            RemoveMailItem(item);
            return true;
        }
        m_MailList->topLevelItem(item)->setText(0, text.left(DNSS_MAIL_EXCHANGER_CHARS));
        if (CDnsDomain* domain = Domain(m_nCurrentDomain))
            domain->SetMailExchanger(item, text);
        return true;
    case EDIT_SECONDARY:
        if (item < 0 || item >= m_SecondaryList->topLevelItemCount())
            return true;
        // The row is replaced and not changed in place. An empty text puts nothing back, so
        // clearing a name removes it; that may free a place, hence the Add button below.
        delete m_SecondaryList->takeTopLevelItem(item);
        if (!text.isEmpty())
            m_SecondaryList->insertTopLevelItem(item, new QTreeWidgetItem({text}));
        m_SecondaryAddButton->setEnabled(m_SecondaryList->isEnabled());
        UpdateAddButtons();
        return true;
    default:
        return true;
    }
}

void CDnsServerPanel::OnKillFocusCellEdit()
{
    StoreCellEdit();
}

bool CDnsServerPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The base sees every event of the application: the fields' focus
    // changes come through here.
    if (event->type() == QEvent::FocusOut) {
        // StoreCellEdit hides the editor itself. The visibility test keeps the loss of focus this
        // causes from storing the text a second time.
        if (watched == m_CellEdit && m_CellEdit->isVisible())
            OnKillFocusCellEdit();
        else if (watched == m_DomainNameEdit)
            OnKillFocusDomainName();
    }
    return CSectionPanel::eventFilter(watched, event);
}

// ---- hosts ----

void CDnsServerPanel::OnAddHost()
{
    if (!Domain(m_nCurrentDomain))
        return;
    // The first commit saves what is being typed before the new row takes the current cell. The
    // second brings the new host into the working copy.
    CommitDomain(m_nCurrentDomain);
    dnss_host_rec host;
    InitDnsHostEntry(&host);
    m_HostGrid->AddHostRow(host, true, -1);
    CommitDomain(m_nCurrentDomain);
}

void CDnsServerPanel::OnDeleteHost()
{
    if (!Domain(m_nCurrentDomain))
        return;
    // The grid drops the rows and their hosts, and the commit then copies the remaining ones into
    // the working copy.
    m_HostGrid->DeleteSelectedRows();
    CommitDomain(m_nCurrentDomain);
}

// ---- fill and commit ----

bool CDnsServerPanel::BuildSection(dnss_rec* out) const
{
    const dnss_rec& current = Section();
    // The copy brings along everything the panel does not edit. Its two array pointers still
    // belong to the document, so they are cleared at once; otherwise dnss_free on a failure would
    // release the document's arrays.
    dnss_rec built = current;
    built.networks = nullptr;
    built.domains = nullptr;
    SetRecordBit(built.services, DNSS_SVC_ENABLED, EnableTicked());
    SetRecordField(built.primary_name, m_strPrimary.left(DNSS_PRIMARY_CHARS));
    // Cleared first because the list may be shorter than before. With three stored names and two
    // rows, the third would otherwise stay in the record.
    std::memset(built.secondary_names, 0, sizeof built.secondary_names);
    const int names = std::min(m_SecondaryList->topLevelItemCount(), MAX_SECONDARY_NAMES);
    for (int i = 0; i < names; i++)
        SetRecordField(built.secondary_names[i], item_text(m_SecondaryList, i, 0));
    SetRecordField(built.contact, m_strContact.left(DNSS_CONTACT_CHARS));

    const int networks = m_SubnetList->topLevelItemCount();
    const int domains = static_cast<int>(m_Domains.size());
    built.network_count = networks;
    built.domain_count = domains;
    if (networks > 0) {
        // Zeroed memory matters here: section_bytes compares these records as raw bytes, and
        // leftover contents would look like a change.
        built.networks = static_cast<dnss_net_rec*>(std::calloc(static_cast<size_t>(networks), sizeof(dnss_net_rec)));
        // Nothing has been allocated for this section yet, so there is nothing to release.
        if (!built.networks)
            return false;
    }
    for (int i = 0; i < networks; i++) {
        dnss_net_rec& net = built.networks[i];
        // The cells hold only what their edits accepted.
        ParseDnsAddress(item_text(m_SubnetList, i, 0), &net.address);
        ParseDnsAddress(item_text(m_SubnetList, i, 1), &net.netmask);
        SetRecordField(net.reverse_zone, item_text(m_SubnetList, i, 2).left(DNSS_REVERSE_ZONE_CHARS));
    }
    if (domains > 0) {
        // Zeroed, so that if a record cannot be made, the ones after it hold no stray pointers
        // when dnss_free receives the array.
        built.domains =
            static_cast<dnss_domain_rec*>(std::calloc(static_cast<size_t>(domains), sizeof(dnss_domain_rec)));
        bool made = built.domains != nullptr;
        for (int i = 0; made && i < domains; i++) {
            const CDnsDomain& domain = m_Domains[static_cast<size_t>(i)];
            // The shown domain is read from the form, since its working copy is only brought up to
            // date by a commit. The others come straight from their working copies.
            made = i == m_nCurrentDomain ? DomainFromForm(domain).MakeRecord(&built.domains[i])
                                         : domain.MakeRecord(&built.domains[i]);
        }
        if (!made) {
            dnss_free(&built);
            return false;
        }
    }
    *out = built;
    // The caller now owns the new arrays and must store or free them. On failure its record has
    // not been touched.
    return true;
}

void CDnsServerPanel::DoDataExchange(CDataExchange* pDX)
{
    CSectionPanel::DoDataExchange(pDX);
    if (m_pDocument && !pDX->m_bSaveAndValidate) {
        // Adding the first tab already makes it current and sends the signal, so the handler is
        // muted for the whole fill.
        const QScopedValueRollback<bool> filling(m_bFilling, true);
        setUpdatesEnabled(false);
        // A fill replaces whatever was being typed.
        m_CellEdit->hide();
        const dnss_rec& dnss = Section();
        m_EnableCheck->setChecked((dnss.services & DNSS_SVC_ENABLED) != 0);
        m_strPrimary = RecordFieldText(dnss.primary_name);
        m_strContact = RecordFieldText(dnss.contact);
        m_SecondaryList->clear();
        for (const auto& name : dnss.secondary_names)
            if (const QString text = RecordFieldText(name); !text.isEmpty())
                m_SecondaryList->addTopLevelItem(new QTreeWidgetItem({text}));
        m_SubnetList->clear();
        // A missing array counts as empty, whatever its count says.
        const int networks = dnss.networks ? std::max(dnss.network_count, 0) : 0;
        for (int i = 0; i < networks; i++) {
            const dnss_net_rec& net = dnss.networks[i];
            m_SubnetList->addTopLevelItem(new QTreeWidgetItem(
                {CIPAddress(net.address).GetText(), CIPAddress(net.netmask).GetText(), RecordFieldText(net.reverse_zone)}));
        }
        m_Domains.clear();
        while (m_DomainTabs->count() > 0)
            m_DomainTabs->removeTab(0);
        // Makes the commit inside OnDomainTabChanged do nothing. With the old index kept, the
        // fields of the previous fill would overwrite a domain just loaded.
        m_nCurrentDomain = -1;
        ShowDomainControls(false);
        const int domains = dnss.domains ? std::max(dnss.domain_count, 0) : 0;
        for (int i = 0; i < domains; i++) {
            m_Domains.emplace_back(dnss.domains[i]);
            m_Domains.back().Tidy();
            m_DomainTabs->addTab(m_Domains.back().GetName());
        }
        if (domains > 0) {
            ShowDomainControls(true);
            m_DomainTabs->setCurrentIndex(0);
            // Called directly because the tab signal is muted during the fill.
            OnDomainTabChanged();
        }
        GetDlgItem(IDC_PANEL_TITLE)->setEnabled(true);
        m_EnableCheck->setEnabled(true);
        // Enabled before the states are settled, since UpdateAddButtons can only turn the buttons
        // off.
        m_SecondaryAddButton->setEnabled(true);
        m_SubnetAddButton->setEnabled(true);
        if (EnableTicked()) {
            // The same rule as in OnEnableClicked: the server fields need the service switched on
            // and at least one domain.
            EnableServerControls(domains > 0);
        } else {
            EnableServerControls(false);
            ShowDomainControls(false);
        }
        setUpdatesEnabled(true);
        update();
    }
    // Only refusals of this commit's own pending cell edit count below.
    if (pDX->m_bSaveAndValidate)
        m_HostGrid->TakeRefusal();
    // On a fill these put the texts read above into their fields. On a save they fetch the typed
    // texts, which BuildSection takes from the two members.
    DDX_Text(pDX, IDC_DNSS_CONTACT, m_strContact);
    DDX_Text(pDX, IDC_DNSS_PRIMARY, m_strPrimary);
    DDX_GridControl(pDX, m_HostGrid);
    if (!m_pDocument || !pDX->m_bSaveAndValidate)
        return;

    // What is being typed counts, whatever holds the focus; a refused text
    // keeps the panel, its message shown.
    if (m_CellEdit->isVisible()) {
        // Kept so that a refusal points to the list the edit came from.
        const int target = m_nEditTarget;
        if (!StoreCellEdit()) {
            pDX->m_pLastControl = target == EDIT_SUBNET ? static_cast<QWidget*>(m_SubnetList) : m_MailList;
            pDX->m_bEditLastControl = false;
            pDX->Fail();
        }
    }
    // Covers a grid edit refused while the data was being exchanged above. The same check after
    // CommitDomain covers one refused when the commit brings in the open cell.
    if (m_HostGrid->TakeRefusal()) {
        pDX->m_pLastControl = m_HostGrid;
        pDX->m_bEditLastControl = false;
        pDX->Fail();
    }
    CommitDomain(m_nCurrentDomain);
    if (m_HostGrid->TakeRefusal()) {
        pDX->m_pLastControl = m_HostGrid;
        pDX->m_bEditLastControl = false;
        pDX->Fail();
    }
    // The Add button and a press in the list both stop at the limit, but a fill shows every subnet
    // of the section, so a longer list can still arrive here.
    if (m_SubnetList->topLevelItemCount() > DNSS_MAX_NETWORKS) {
        AfxMessageBox(QString::fromLatin1(TOO_MANY_SUBNETS), MB_OK);
        pDX->m_pLastControl = m_SubnetList;
        pDX->m_bEditLastControl = false;
        pDX->Fail();
    }
    // The new arrays first: a failed allocation keeps the section as it was.
    dnss_rec built{};
    if (!BuildSection(&built)) {
        ShowWarning("Error allocating space for DNS domains. %m.");
        pDX->m_pLastControl = m_HostGrid;
        pDX->m_bEditLastControl = false;
        pDX->Fail();
    }
    dnss_rec& dnss = Section();
    // The old arrays are freed only now that the new ones exist. The assignment then hands them to
    // the section, so built must not be freed after it.
    dnss_free(&dnss);
    dnss = built;
    // Read back from the record, so the member holds the contact as stored, cut to the field's
    // length if need be.
    m_strContact = RecordFieldText(dnss.contact);
}

bool CDnsServerPanel::Reload()
{
    if (!m_pDocument || !m_pDocument->m_pConnection) {
        errno = ENOTCONN;
        return false;
    }
    // Read beside the section: a failed read leaves it as it was.
    dnss_rec scratch{};
    const bool read =
        SectionExchange(m_pDocument, [&scratch](config_store* connection) { return dnss_load(connection, &scratch); });
    if (!read) {
        // Kept across dnss_free, which could change errno, so the caller sees the reason the read
        // failed.
        const int error = errno;
        dnss_free(&scratch);
        errno = error;
        return false;
    }
    dnss_rec& dnss = Section();
    dnss_free(&dnss);
    // The section takes over the arrays read into scratch, which therefore is not freed. The
    // controls are not touched here; they change with the next fill.
    dnss = scratch;
    m_pDocument->SetSectionModified(false, &dnss.flags);
    return true;
}

bool CDnsServerPanel::Save(CDataExchange* pDX)
{
    // Commits the form first, because what is sent below is the document's section and not the
    // controls.
    DoDataExchange(pDX);
    if (!m_pDocument)
        return false;
    const bool saved = SendSectionRecord(m_pDocument, Section(), dnss_save);
    // The save sorted the section and stamped its serials: the working
    // copies start again from it. errno stays for the view's message.
    const int error = errno;
    UpdateData(false);
    errno = error;
    return saved;
}

uint32_t* CDnsServerPanel::GetSectionFlags()
{
    // The pointer leads into the document's record, so the caller can change the flags in place;
    // without a document there is none.
    return m_pDocument ? &Section().flags : nullptr;
}

QByteArray CDnsServerPanel::GetSectionBytes() const
{
    return m_pDocument ? section_bytes(Section()) : QByteArray();
}

QByteArray CDnsServerPanel::GetSnapshotBytes() const
{
    if (!m_pDocument)
        return QByteArray();
    // Builds the section as a commit would, but into a temporary record, so the document stays as
    // it is. It goes through section_bytes like GetSectionBytes, which makes the two results
    // comparable byte for byte.
    dnss_rec built{};
    // If memory runs out, the stored section's bytes are returned, so the panel then compares as
    // unchanged.
    if (!BuildSection(&built))
        return GetSectionBytes();
    const QByteArray bytes = section_bytes(built);
    dnss_free(&built);
    return bytes;
}
