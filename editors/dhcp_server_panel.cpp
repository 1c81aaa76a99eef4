// dhcp_server_panel.cpp -- the DHCP server panel, its subnet grid and row objects.
#include "editors/dhcp_server_panel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config/config_ops.h"
#include "config/counts.h"
#include "config/dns.h"
#include "config/warning.h"
#include "editors/cell_edit.h"
#include "editors/record_commands.h"
#include "shell/velkadm_doc.h"
#include "uikit/ddx.h"
#include "uikit/ip_address_edit.h"
#include "uikit/message_sink.h"
#include "uikit/res_strings.h"

namespace {

// Columns count from 1 because column 0 is the row header, which OnGridInitialUpdate makes 20
// wide.
constexpr ROWCOL COL_BEGIN = 1;
constexpr ROWCOL COL_END = 2;
constexpr ROWCOL COL_DESCRIPTION = 3;
// Limits in bytes for the two text fields. The record is zeroed before a text goes in, so the
// bytes after a shorter text stay NUL.
constexpr size_t DESCRIPTION_CHARS = 159;
constexpr size_t DOMAIN_CHARS = 58;
constexpr int MINUTES_PER_DAY = 1440;
constexpr int MINUTES_PER_HOUR = 60;
// These three limits bound the up arrows of the lease fields, not typed numbers. With 400 typed as
// days, the up arrow leaves 400 and the down arrow gives 399.
constexpr int MAX_DAYS = 365;
constexpr int MAX_HOURS = 23;
constexpr int MAX_MINUTES = 59;
constexpr int MARGIN = 10;
constexpr int GRID_WIDTH = 560;

const char* const MSG_SAVE_FAILED = "Saving of DHCP Server Settings Failed";
const char* const NO_ADDRESS = "0.0.0.0";

// Labels, group boxes and the Add button: what the form's switch enables
// beside the fields themselves.
constexpr int FORM_LABELS[] = {1337, 1332, 1248, 1249, 1340, 1344, 1345, 1346, 1347, 1313, 1348, 1218, 1275, 1341};
// The label ids from here on also stand as plain numbers in FORM_LABELS. A new label needs its
// number there too, or it keeps its state when the form is switched.
constexpr int IDC_DESCRIPTION_LABEL = 1332;
constexpr int IDC_BEGIN_LABEL = 1248;
constexpr int IDC_END_LABEL = 1249;
constexpr int IDC_NETMASK_LABEL = 1340;
constexpr int IDC_DAYS_LABEL = 1345;
constexpr int IDC_HOURS_LABEL = 1346;
constexpr int IDC_MINUTES_LABEL = 1347;
constexpr int IDC_NAME_SERVER_LABEL = 1313;
constexpr int IDC_ROUTE_LABEL = 1348;
constexpr int IDC_DOMAIN_LABEL = 1218;
constexpr int IDC_EXCLUSIONS_LABEL = 1341;

QString field_text(const char* field, size_t size)
{
    // Latin-1 maps one byte to one character, so texts come back from the record as put_text
    // stored them. Characters outside Latin-1 do not survive the way there.
    return QString::fromLatin1(field, static_cast<qsizetype>(text_len(field, size)));
}

// At most chars bytes of the text, NUL-terminated, into a zeroed field.
void put_text(char* field, size_t chars, const QString& text)
{
    // No terminator is written here: it is the zero left behind the copied bytes, so the field
    // must be zeroed beforehand and longer than chars. With a limit of 159, a text of 200
    // characters loses its last 41.
    const QByteArray bytes = text.toLatin1();
    std::memcpy(field, bytes.constData(), std::min(chars, static_cast<size_t>(bytes.size())));
}

// The leading decimal digits of an edit's text (blanks before them
// allowed); no digits read as 0, and no value runs past the 32-bit range.
int32_t edit_number(const QLineEdit* edit)
{
    const QString text = edit->text().trimmed();
    int64_t value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        // The cap is applied at each digit, so value * 10 stays far inside 64 bits however many
        // digits follow. "12a5" reads as 12, and "-5" reads as 0 because the sign already ends the
        // loop.
        value = std::min<int64_t>(value * 10 + (c.unicode() - '0'), INT32_MAX);
    }
    return static_cast<int32_t>(value);
}

// A typed exclusion cell read as a dotted address: the parts up to the
// first that is not a number, the missing ones 0; a part past 255 reads
// as 255, as the address control takes it.
CIPAddress loose_address(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    int parts[4] = {};
    std::sscanf(bytes.constData(), "%4d.%4d.%4d.%4d", &parts[0], &parts[1], &parts[2], &parts[3]);
    CIPAddress address;
    for (int i = 0; i < 4; i++)
        address.m_Address[i] = static_cast<uint8_t>(std::clamp(parts[i], 0, 255));
    return address;
}

void show_address(CIPAddressCtrl* control, const CIPAddress& address)
{
    ShowAddress(control, address);
}

uint32_t read_address(const CIPAddressCtrl* control)
{
    return ReadAddress(control).GetValue();
}

// An ampersand in the text makes an Alt shortcut that moves the focus to the buddy, which Qt does
// for plain text only. The object name made from the id is what lookups through ControlName search
// for.
QLabel* make_label(QWidget* parent, int id, const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(ControlName(id));
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

// ---- the row object ----

CDhcpSubnet::CDhcpSubnet()
{
    // The whole record is cleared, padding included. put_text counts on the zeros for its
    // terminators, and GetSectionBytes later hands out records as raw bytes, where leftovers would
    // show up as differences.
    std::memset(&m_Subnet, 0, sizeof m_Subnet);
}

// Delegating to the default constructor zeroes the record first. The texts are then copied just up
// to their length, so whatever the source holds behind them is left out.
CDhcpSubnet::CDhcpSubnet(const dhcps_subnet_rec& record) : CDhcpSubnet()
{
    m_Subnet.flags = record.flags;
    std::memcpy(m_Subnet.description, record.description, text_len(record.description, DESCRIPTION_CHARS));
    m_Subnet.begin = record.begin;
    m_Subnet.end = record.end;
    m_Subnet.netmask = record.netmask;
    m_Subnet.lease_time = record.lease_time;
    std::memcpy(m_Subnet.domain, record.domain, text_len(record.domain, DOMAIN_CHARS));
    m_Subnet.name_server = record.name_server;
    m_Subnet.gateway = record.gateway;
    m_Subnet.exclusion_count = record.exclusion_count;
    std::memcpy(m_Subnet.exclusions, record.exclusions, sizeof m_Subnet.exclusions);
}

QString CDhcpSubnet::GetDescription() const
{
    return field_text(m_Subnet.description, sizeof m_Subnet.description);
}

QString CDhcpSubnet::GetDomain() const
{
    return field_text(m_Subnet.domain, sizeof m_Subnet.domain);
}

// ---- the subnet grid ----

CDhcpSubnetGrid::CDhcpSubnetGrid(QWidget* parent) : CConfigGrid(parent)
{
    LoadLayout(IDR_DHCP_SUBNETS_LAYOUT);
}

void CDhcpSubnetGrid::OnGridInitialUpdate()
{
    CConfigGrid::OnGridInitialUpdate();
    SetRowCount(0);
    SetColCount(3);
    scrollToTop();
    SetColWidth(0, 20);
    SetColWidth(COL_BEGIN, 120);
    SetColWidth(COL_END, 120);
    // The description takes what the other columns leave, but at least 40. At GRID_WIDTH that is
    // 560 - 260 = 300.
    SetColWidth(COL_DESCRIPTION, std::max(40, width() - 20 - 120 - 120));
    ResetCurrentCell();
    CGridStyle read_only;
    // The user edits a subnet in the form, not in the grid. The panel still changes cells itself
    // through SetValueRange, as MirrorAddress does.
    read_only.SetReadOnly(true);
    for (ROWCOL col = 1; col <= GetColCount(); col++)
        SetColumnStyle(col, read_only);
}

bool CDhcpSubnetGrid::CanMakeCellCurrent(ROWCOL row, ROWCOL, bool)
{
    // Row 0 is the header and cannot become current, so row numbers handed to the panel start at
    // 1.
    return row != 0 && parentWidget() != nullptr;
}

void CDhcpSubnetGrid::ClearRows()
{
    // m_Subnets and the grid rows run in step: entry i belongs to row i + 1. The vector can be
    // emptied at once, while the rows are touched only after the grid has been initialized.
    m_Subnets.clear();
    if (IsInitialized()) {
        ResetCurrentCell();
        SetRowCount(0);
    }
}

ROWCOL CDhcpSubnetGrid::AddSubnetRow(const CDhcpSubnet& subnet, bool, int)
{
    // Both the record and the empty row must exist before WriteSubnetRow, because SubnetRow checks
    // the number against both counts. With two rows present, the vector grows to 3 and row 3 is
    // inserted, so writing row 3 passes.
    m_Subnets.push_back(subnet);
    const ROWCOL row = GetRowCount() + 1;
    InsertRows(row, 1);
    WriteSubnetRow(subnet, static_cast<int>(row));
    viewport()->update();
    return GetRowCount();
}

bool CDhcpSubnetGrid::SubnetRow(int row, ROWCOL* target) const
{
    *target = static_cast<ROWCOL>(row);
    // A negative row stands for the grid's current row, which then replaces the number put into
    // target above. If there is none, the lookup fails.
    if (row < 0 && !GetCurrentRow(target))
        return false;
    // Row 0 and numbers past either count are refused, so callers may index m_Subnets with target
    // - 1 after a true result.
    return *target >= 1 && *target <= GetRowCount() && *target <= m_Subnets.size();
}

void CDhcpSubnetGrid::WriteSubnetRow(const CDhcpSubnet& subnet, int row)
{
    ROWCOL target = 0;
    if (!SubnetRow(row, &target))
        return;
    // The full record is kept here because the cells show three of its fields. Mask, lease,
    // servers and exclusions of a row live in m_Subnets alone, and GetSubnet reads them from
    // there.
    m_Subnets[target - 1] = subnet;
    SetValueRange(target, COL_BEGIN, subnet.GetBegin().GetGridText());
    SetValueRange(target, COL_END, subnet.GetEnd().GetGridText());
    SetValueRange(target, COL_DESCRIPTION, subnet.GetDescription());
    SetRowState(static_cast<int>(target), (subnet.m_Subnet.flags & DHCPS_SUBNET_DISABLED) != 0);
}

void CDhcpSubnetGrid::GetSubnet(CDhcpSubnet& subnet, int row) const
{
    ROWCOL target = 0;
    // An invalid row yields a blank, zeroed subnet, so the caller's object does not keep the data
    // of an earlier row.
    subnet = SubnetRow(row, &target) ? m_Subnets[target - 1] : CDhcpSubnet();
}

ROWCOL CDhcpSubnetGrid::DeleteSelectedRows()
{
    // The selection is copied before ClearSelection wipes it, as the loop below still needs the
    // row numbers.
    const std::vector<ROWCOL> rows = SelectedRows();
    ClearSelection();
    ResetCurrentCell();
    // Going backwards through an ascending list keeps the numbers still to come valid. For rows 2
    // and 4, row 4 goes first and row 2 is still row 2; forwards, row 4 would have become row 3 by
    // its turn.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const ROWCOL row = *it;
        if (row == 0 || row > GetRowCount() || row > m_Subnets.size())
            continue;
        // The record and its row go together, which keeps entry i on row i + 1.
        m_Subnets.erase(m_Subnets.begin() + static_cast<std::ptrdiff_t>(row - 1));
        RemoveRows(row, row);
    }
    viewport()->update();
    if (parentWidget())
        parentWidget()->update();
    return static_cast<ROWCOL>(rows.size());
}

// ---- the panel ----

CDhcpServerPanel::CDhcpServerPanel(QWidget* parent) : CSectionPanel(IDD_DHCP_SERVER_PANEL, parent)
{
    BuildControls();
}

CDhcpServerPanel::~CDhcpServerPanel() = default;

// Creates the controls and wires their signals; the grid gets its columns later, in OnInitDialog.
// The subnet fields share one container, so PlaceControls can move them as a block, while the
// service check box, the grid and the cell edit are children of the panel itself.
void CDhcpServerPanel::BuildControls()
{
    QLabel* title = CreateTitle(QStringLiteral("Dynamic Host Configuration Protocol (DHCP) Service"));
    title->move(MARGIN, MARGIN);
    title->adjustSize();
    auto* service = NamedControl(new QCheckBox(QStringLiteral("Enable DHCP Service"), this), IDC_DHCP_SERVICE);
    // clicked reports the user's action and is not emitted by setChecked, so the code can set the
    // box while loading without running OnServiceClicked. The Enabled box below relies on the
    // same, since SetSubnetEnabled sets it from within its own click handler.
    connect(service, &QCheckBox::clicked, this, &CDhcpServerPanel::OnServiceClicked);

    auto* form = new QWidget(this);
    m_pForm = form;
    auto* rows = new QVBoxLayout(form);
    rows->setContentsMargins(0, 0, 0, 0);

    auto* top = new QHBoxLayout;
    m_EnabledCheck = NamedControl(new QCheckBox(QStringLiteral("Enabled"), form), IDC_DHCP_SUBNET_ENABLED);
    connect(m_EnabledCheck, &QCheckBox::clicked, this, &CDhcpServerPanel::OnEnabledClicked);
    m_DescriptionEdit = NamedControl(new QLineEdit(form), IDC_DHCP_DESCRIPTION);
    top->addWidget(m_EnabledCheck);
    top->addSpacing(MARGIN);
    top->addWidget(make_label(form, IDC_DESCRIPTION_LABEL, QStringLiteral("&Description:"), m_DescriptionEdit));
    top->addWidget(m_DescriptionEdit, 1);
    rows->addLayout(top);

    auto* groups = new QHBoxLayout;
    auto* pool = NamedControl(new QGroupBox(QStringLiteral("IP Address Pool"), form), IDC_DHCP_POOL_GROUP);
    auto* pool_grid = new QGridLayout(pool);
    m_BeginAddr = NamedControl(new CIPAddressCtrl(pool), IDC_DHCP_BEGIN);
    m_EndAddr = NamedControl(new CIPAddressCtrl(pool), IDC_DHCP_END);
    m_MaskAddr = NamedControl(new CIPAddressCtrl(pool), IDC_DHCP_NETMASK);
    pool_grid->addWidget(make_label(pool, IDC_BEGIN_LABEL, QStringLiteral("&Beginning address:"), m_BeginAddr), 0, 0);
    pool_grid->addWidget(m_BeginAddr, 0, 1);
    pool_grid->addWidget(make_label(pool, IDC_END_LABEL, QStringLiteral("&Ending address:"), m_EndAddr), 1, 0);
    pool_grid->addWidget(m_EndAddr, 1, 1);
    pool_grid->addWidget(make_label(pool, IDC_NETMASK_LABEL, QStringLiteral("Subnet mas&k:"), m_MaskAddr), 2, 0);
    pool_grid->addWidget(m_MaskAddr, 2, 1);
    // A change in either address shows in the grid row at once; the record behind the row follows
    // at the next commit.
    connect(m_BeginAddr, &CIPAddressCtrl::FieldChanged, this, &CDhcpServerPanel::OnBeginAddressChanged);
    connect(m_EndAddr, &CIPAddressCtrl::FieldChanged, this, &CDhcpServerPanel::OnEndAddressChanged);
    m_ExclusionList = NamedControl(new CClickListCtrl(pool), IDC_DHCP_EXCLUSIONS);
    m_ExclusionList->setMaximumHeight(m_ExclusionList->fontMetrics().height() * 8);
    pool_grid->addWidget(make_label(pool, IDC_EXCLUSIONS_LABEL, QStringLiteral("Exclusion ranges:"), m_ExclusionList),
                         0, 2);
    pool_grid->addWidget(m_ExclusionList, 1, 2, 3, 1);
    auto* buttons = new QVBoxLayout;
    m_AddButton = NamedControl(new QPushButton(pool), IDC_DHCP_ADD_EXCLUSION);
    m_AddButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    m_AddButton->setToolTip(QStringLiteral("Add"));
    m_DeleteButton = NamedControl(new QPushButton(pool), IDC_DHCP_DELETE_EXCLUSION);
    m_DeleteButton->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    m_DeleteButton->setToolTip(QStringLiteral("Delete"));
    // Both start disabled, as the form does.
    m_AddButton->setEnabled(false);
    m_DeleteButton->setEnabled(false);
    buttons->addWidget(m_AddButton);
    buttons->addWidget(m_DeleteButton);
    buttons->addStretch(1);
    pool_grid->addLayout(buttons, 1, 3, 3, 1);
    connect(m_AddButton, &QPushButton::clicked, this, &CDhcpServerPanel::OnAddExclusion);
    connect(m_DeleteButton, &QPushButton::clicked, this, &CDhcpServerPanel::OnDeleteExclusion);
    connect(m_ExclusionList, &CClickListCtrl::RowClicked, this, &CDhcpServerPanel::OnExclusionClicked);
    connect(m_ExclusionList, &CClickListCtrl::DoubleClicked, this, &CDhcpServerPanel::OnExclusionDblClk);
    groups->addWidget(pool, 1);

    auto* lease = NamedControl(new QGroupBox(QStringLiteral("Lease Duration"), form), IDC_DHCP_LEASE_GROUP);
    auto* lease_grid = new QGridLayout(lease);
    // Digits or an empty text are accepted, with no upper limit. The size of the number is dealt
    // with in edit_number, and that of the whole lease in CommitSubnetForm.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    struct lease_field {
        QLineEdit** edit;
        QScrollBar** spin;
        int edit_id, spin_id, label_id;
        const char* label;
    };
    const lease_field fields[] = {
        {&m_DaysEdit, &m_DaysSpin, IDC_DHCP_DAYS, IDC_DHCP_DAYS_SPIN, IDC_DAYS_LABEL, "D&ays"},
        {&m_HoursEdit, &m_HoursSpin, IDC_DHCP_HOURS, IDC_DHCP_HOURS_SPIN, IDC_HOURS_LABEL, "Hou&r(s)"},
        {&m_MinutesEdit, &m_MinutesSpin, IDC_DHCP_MINUTES, IDC_DHCP_MINUTES_SPIN, IDC_MINUTES_LABEL, "Min&utes"},
    };
    int line = 0;
    for (const lease_field& field : fields) {
        auto* edit = NamedControl(new QLineEdit(lease), field.edit_id);
        edit->setAlignment(Qt::AlignRight);
        edit->setValidator(digits);
        edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000000")));
        auto* spin = NamedControl(new QScrollBar(Qt::Vertical, lease), field.spin_id);
        // Only the arrows count: the bar rests in its middle.
        spin->setRange(0, 2);
        // From 1 in a range of 0 to 2, each arrow has exactly one step to go. OnVScroll puts the
        // bar back here after each arrow click.
        spin->setValue(1);
        spin->setFixedHeight(edit->sizeHint().height());
        connect(spin, &QScrollBar::actionTriggered, this, [this, spin](int action) { OnVScroll(action, spin); });
        lease_grid->addWidget(edit, line, 0);
        lease_grid->addWidget(spin, line, 1);
        lease_grid->addWidget(make_label(lease, field.label_id, QString::fromLatin1(field.label), edit), line, 2);
        *field.edit = edit;
        *field.spin = spin;
        line++;
    }
    groups->addWidget(lease);
    rows->addLayout(groups);

    auto* servers = new QGridLayout;
    m_NameServerAddr = NamedControl(new CIPAddressCtrl(form), IDC_DHCP_NAME_SERVER);
    m_DefaultRouteAddr = NamedControl(new CIPAddressCtrl(form), IDC_DHCP_ROUTE);
    m_DomainEdit = NamedControl(new QLineEdit(form), IDC_DHCP_DOMAIN);
    servers->addWidget(make_label(form, IDC_NAME_SERVER_LABEL, QStringLiteral("&Name server :"), m_NameServerAddr), 0, 0);
    servers->addWidget(m_NameServerAddr, 0, 1);
    servers->addWidget(make_label(form, IDC_DOMAIN_LABEL, QStringLiteral("D&omain name:"), m_DomainEdit), 0, 2);
    servers->addWidget(m_DomainEdit, 0, 3);
    servers->addWidget(make_label(form, IDC_ROUTE_LABEL, QStringLiteral("Default &route:"), m_DefaultRouteAddr), 1, 0);
    servers->addWidget(m_DefaultRouteAddr, 1, 1);
    servers->setColumnStretch(3, 1);
    rows->addLayout(servers);

    m_SubnetGrid = NamedControl(new CDhcpSubnetGrid(this), IDC_DHCP_SUBNET_GRID);
    m_SubnetGrid->resize(GRID_WIDTH, 160);
    connect(m_SubnetGrid, &CConfigGrid::CurrentRowMoved, this, [this](int row, int) { OnCurrentRowChanged(row); });

    // One edit serves all the exclusion cells: OnExclusionDblClk lays it over the cell and
    // OnKillFocusCellEdit takes its text back. Being a child of the panel, it needs its position
    // in panel coordinates.
    m_CellEdit = NamedControl(new CCellEdit(this), IDC_DHCP_CELL_EDIT);
    m_CellEdit->setGeometry(0, 0, 40, 20);
    m_CellEdit->hide();
}

bool CDhcpServerPanel::OnInitDialog()
{
    CSectionPanel::OnInitDialog();
    auto* title = findChild<QLabel*>(ControlName(IDC_PANEL_TITLE));
    title->adjustSize();
    QWidget* service = GetDlgItem(IDC_DHCP_SERVICE);
    service->adjustSize();
    // This comes before PlaceControls, which puts the form below the check box and the grid below
    // the form.
    service->move(MARGIN, title->geometry().bottom() + MARGIN);
    // Until the grid is initialized, DoDataExchange counts the panel as not ready and moves no
    // section data. The UpdateData call at the end therefore needs this step first.
    m_SubnetGrid->Initialize();
    SetSubnetEnabled(false);

    // Room for two addresses side by side, each column half of it.
    const int address_width = m_ExclusionList->fontMetrics().horizontalAdvance(QStringLiteral("222.222.222.222"));
    // With an address 100 pixels wide, a list narrower than 222 gets a minimum width of 224.
    if (m_ExclusionList->width() < 2 * address_width + 22)
        m_ExclusionList->setMinimumWidth(2 * address_width + 24);
    m_ExclusionList->setHeaderLabels({LoadResString(IDS_EXCLUSION_BEGIN), LoadResString(IDS_EXCLUSION_END)});
    m_ExclusionList->headerItem()->setTextAlignment(0, Qt::AlignCenter);
    m_ExclusionList->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    m_ExclusionList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Each column half of the list, whatever width the list gets.
    m_ExclusionList->header()->setStretchLastSection(false);
    m_ExclusionList->header()->setSectionResizeMode(QHeaderView::Stretch);
    PlaceControls();

    ClearSubnetForm();
    UpdateData(false);
    return true;
}

// The check box itself holds the state of the service: no member mirrors it, so its users ask
// here. A missing box counts as off.
bool CDhcpServerPanel::ServiceTicked() const
{
    auto* service = findChild<QCheckBox*>(ControlName(IDC_DHCP_SERVICE));
    return service && service->isChecked();
}

// With the service on, this shows the grid but does not enable the form, since that depends on the
// chosen subnet and is left to ShowSubnet. The check box stays enabled so that the service can be
// turned on again.
void CDhcpServerPanel::UpdateServiceState()
{
    GetDlgItem(IDC_PANEL_TITLE)->setEnabled(true);
    GetDlgItem(IDC_DHCP_SERVICE)->setEnabled(true);
    if (ServiceTicked()) {
        m_SubnetGrid->show();
    } else {
        m_SubnetGrid->hide();
        EnableSubnetForm(false);
    }
}

void CDhcpServerPanel::EnableSubnetForm(bool enable)
{
    QWidget* const fields[] = {m_DescriptionEdit, m_BeginAddr,  m_EndAddr,       m_MaskAddr,
                               m_ExclusionList,   m_DaysEdit,   m_HoursEdit,     m_MinutesEdit,
                               m_DaysSpin,        m_HoursSpin,  m_MinutesSpin,   m_NameServerAddr,
                               m_DefaultRouteAddr, m_DomainEdit};
    for (QWidget* field : fields)
        field->setEnabled(enable);
    // Enabling the form leaves the Delete button alone, as that one waits for a click on an
    // exclusion.
    m_ExclusionList->header()->setEnabled(enable);
    // A disabled form takes no exclusion edits either.
    if (!enable)
        m_DeleteButton->setEnabled(false);
    EnableControls(static_cast<int>(std::size(FORM_LABELS)), FORM_LABELS, enable);
}

// Keeps m_bEnabled, the check box and the fields in step, and returns the state that resulted.
// With no subnets in the grid the request is overruled: the state is off and the box greyed. This
// method does not enable the box again; ShowSubnet does.
bool CDhcpServerPanel::SetSubnetEnabled(bool enabled)
{
    if (m_SubnetGrid->GetSubnetCount() == 0) {
        m_bEnabled = 0;
        m_EnabledCheck->setEnabled(false);
    } else {
        m_bEnabled = enabled ? 1 : 0;
    }
    m_EnabledCheck->setChecked(m_bEnabled == 1);
    EnableSubnetForm(m_bEnabled == 1);
    return m_bEnabled == 1;
}

void CDhcpServerPanel::OnEnabledClicked()
{
    // The new state is taken from the member, not from the box the click has already flipped.
    // SetSubnetEnabled then writes it back to the box, so the two agree again.
    SetSubnetEnabled(m_bEnabled == 0);
    // Runs after the form's switch so that the stricter test, which also asks for room in the
    // list, has the last word on the Add button.
    UpdateAddButton();
}

// Row 0 means that no subnet is being edited, and CommitSubnetForm then writes nothing. Any other
// row is merely recorded here; ShowSubnet decides what gets enabled.
void CDhcpServerPanel::SetActiveRow(int row)
{
    m_nActiveRow = row;
    if (row == 0) {
        EnableSubnetForm(false);
        m_EnabledCheck->setEnabled(false);
    }
}

// The texts and numbers are cleared in the members and reach their edits through the DDX calls,
// which both OnInitDialog and the load branch of DoDataExchange run afterwards. The addresses and
// exclusions have no members here, so their controls are cleared directly.
void CDhcpServerPanel::ClearSubnetForm()
{
    m_strDescription.clear();
    m_strDomain.clear();
    m_nDays = m_nHours = m_nMinutes = 0;
    m_bEnabled = 0;
    for (CIPAddressCtrl* address : {m_BeginAddr, m_EndAddr, m_MaskAddr, m_NameServerAddr, m_DefaultRouteAddr})
        address->ClearAddress();
    m_ExclusionList->clear();
}

void CDhcpServerPanel::UpdateAddButton()
{
    m_AddButton->setEnabled(ServiceTicked() && m_bEnabled && m_ExclusionList->topLevelItemCount() < DHCPS_MAX_EXCLUSIONS);
}

void CDhcpServerPanel::ShowSubnet(const CDhcpSubnet& subnet)
{
    // Without a service, a row or an active subnet the form is emptied and disabled. Loading uses
    // this path on purpose: it sets the active row to 0 and passes a blank subnet.
    if (!ServiceTicked() || m_SubnetGrid->GetSubnetCount() == 0 || m_nActiveRow == 0) {
        SetSubnetEnabled(false);
        m_EnabledCheck->setEnabled(false);
        ClearSubnetForm();
        return;
    }
    const dhcps_subnet_rec& rec = subnet.m_Subnet;
    // Needed before SetSubnetEnabled, which can disable this box but does not enable it.
    m_EnabledCheck->setEnabled(true);
    SetSubnetEnabled((rec.flags & DHCPS_SUBNET_DISABLED) == 0);
    m_strDescription = subnet.GetDescription();
    m_strDomain = subnet.GetDomain();
    // The edits are set directly beside the members because a change of row runs no DDX pass that
    // would carry the values over.
    m_DescriptionEdit->setText(m_strDescription);
    m_DomainEdit->setText(m_strDomain);
    show_address(m_BeginAddr, subnet.GetBegin());
    show_address(m_EndAddr, subnet.GetEnd());
    show_address(m_MaskAddr, subnet.GetMask());
    const uint32_t lease = rec.lease_time;
    // A lease of 1565 minutes shows as 1 day, 2 hours and 5 minutes: 1565 / 1440 is 1, the
    // remaining 125 / 60 is 2, and 1565 % 60 is 5. The minutes can be taken from the whole lease
    // because a day is a whole number of hours.
    m_nDays = static_cast<int32_t>(lease / MINUTES_PER_DAY);
    m_nHours = static_cast<int32_t>((lease % MINUTES_PER_DAY) / MINUTES_PER_HOUR);
    m_nMinutes = static_cast<int32_t>(lease % MINUTES_PER_HOUR);
    m_DaysEdit->setText(QString::number(m_nDays));
    m_HoursEdit->setText(QString::number(m_nHours));
    m_MinutesEdit->setText(QString::number(m_nMinutes));
    show_address(m_NameServerAddr, subnet.GetNameServer());
    show_address(m_DefaultRouteAddr, subnet.GetDefaultRoute());
    const int exclusions = dhcps_exclusion_count(&rec);
    m_ExclusionList->clear();
    for (int i = 0; i < exclusions; i++)
        m_ExclusionList->AddRow(CIPAddress(rec.exclusions[i].begin).GetGridText(),
                                CIPAddress(rec.exclusions[i].end).GetGridText());
    UpdateAddButton();
}

// Builds a fresh record from the controls and replaces the active row's record with it. Whatever
// the form does not carry ends up zero, and the one flag that can be set is DHCPS_SUBNET_DISABLED.
// Without an active row nothing is written.
void CDhcpServerPanel::CommitSubnetForm()
{
    if (m_nActiveRow <= 0)
        return;
    CDhcpSubnet subnet;
    dhcps_subnet_rec& rec = subnet.m_Subnet;
    if (m_bEnabled == 0)
        rec.flags |= DHCPS_SUBNET_DISABLED;
    put_text(rec.description, DESCRIPTION_CHARS, m_DescriptionEdit->text());
    put_text(rec.domain, DOMAIN_CHARS, m_DomainEdit->text());
    rec.begin = read_address(m_BeginAddr);
    rec.end = read_address(m_EndAddr);
    rec.netmask = read_address(m_MaskAddr);
    rec.name_server = read_address(m_NameServerAddr);
    rec.gateway = read_address(m_DefaultRouteAddr);
    // Typed days are not limited: the sum stops at what the field holds.
    const int64_t lease = (int64_t{edit_number(m_HoursEdit)} + int64_t{edit_number(m_DaysEdit)} * 24) * 60 +
                          edit_number(m_MinutesEdit);
    // The sum is done in 64 bits, where even the largest typed days fit, and then cut to the
    // 32-bit field. Hours and minutes may exceed their usual range: 30 hours become 1800 minutes
    // and show as 1 day and 6 hours the next time.
    rec.lease_time = static_cast<uint32_t>(std::min<int64_t>(lease, UINT32_MAX));
    const int items = std::min(m_ExclusionList->topLevelItemCount(), DHCPS_MAX_EXCLUSIONS);
    for (int i = 0; i < items; i++) {
        const QTreeWidgetItem* item = m_ExclusionList->topLevelItem(i);
        rec.exclusions[i].begin = loose_address(item->text(0)).GetValue();
        rec.exclusions[i].end = loose_address(item->text(1)).GetValue();
    }
    // The list may hold more items than the record has room for; the count is the limited one,
    // matching the entries just filled.
    rec.exclusion_count = items;
    // The target is the row the form was loaded from, not the grid's current row, which has
    // already moved on when OnCurrentRowChanged calls this.
    m_SubnetGrid->WriteSubnetRow(subnet, m_nActiveRow);
}

int CDhcpServerPanel::OnCurrentRowChanged(int row)
{
    // A notice about a row that has gone since it was posted is stale.
    if (!ServiceTicked() || row < 1 || static_cast<ROWCOL>(row) > m_SubnetGrid->GetRowCount())
        return 0;
    // The order matters: the form is committed to the old row before m_nActiveRow changes, or its
    // data would overwrite the newly chosen subnet. Reading the new row after the commit also
    // gives fresh data when the row is the same as before.
    CommitSubnetForm();
    SetActiveRow(row);
    CDhcpSubnet subnet;
    m_SubnetGrid->GetSubnet(subnet, row);
    ShowSubnet(subnet);
    return 0;
}

void CDhcpServerPanel::MirrorAddress(CIPAddressCtrl* control, ROWCOL col)
{
    // With no current row there is no cell to follow the control, as after a load has reset the
    // current cell.
    ROWCOL row = 0;
    if (!m_SubnetGrid->GetCurrentRow(&row) || row < 1 || row > m_SubnetGrid->GetRowCount())
        return;
    uint8_t f[4];
    control->GetAddress(f[0], f[1], f[2], f[3]);
    // Just the text of the cell changes here. The record in m_Subnets keeps its old address until
    // CommitSubnetForm.
    m_SubnetGrid->SetValueRange(row, col, QString::asprintf("%d.%d.%d.%d", f[0], f[1], f[2], f[3]));
}

void CDhcpServerPanel::OnBeginAddressChanged()
{
    MirrorAddress(m_BeginAddr, COL_BEGIN);
}

void CDhcpServerPanel::OnEndAddressChanged()
{
    MirrorAddress(m_EndAddr, COL_END);
}

void CDhcpServerPanel::OnKillFocusDescription()
{
    // A check of a commit under way that shows its message takes the focus:
    // no second commit inside the first.
    if (m_bInExchange)
        return;
    ROWCOL row = 0;
    if (!m_SubnetGrid->GetCurrentRow(&row) || row < 1 || row > m_SubnetGrid->GetRowCount())
        return;
    // The whole form goes into its row and the section; the modified rule
    // waits for the next commit of the panel.
    if (!CDialogWnd::UpdateData(true))
        return;
    m_SubnetGrid->SetValueRange(row, COL_DESCRIPTION, m_strDescription);
}

void CDhcpServerPanel::OnVScroll(int action, QScrollBar* bar)
{
    // Dragging the bar or clicking beside its slider is ignored; just the two arrows step the
    // number.
    if (action != QAbstractSlider::SliderSingleStepSub && action != QAbstractSlider::SliderSingleStepAdd)
        return;
    // The step starts from the text in the edit, not from the member, which may lag behind the
    // typing. With 7 typed over a stored 3, the up arrow gives 8.
    QLineEdit* edit = nullptr;
    int32_t* field = nullptr;
    int maximum = 0;
    if (bar == m_DaysSpin) {
        edit = m_DaysEdit, field = &m_nDays, maximum = MAX_DAYS;
    } else if (bar == m_HoursSpin) {
        edit = m_HoursEdit, field = &m_nHours, maximum = MAX_HOURS;
    } else if (bar == m_MinutesSpin) {
        edit = m_MinutesEdit, field = &m_nMinutes, maximum = MAX_MINUTES;
    } else {
        return;
    }
    *field = edit_number(edit);
    // The up arrow steps back along the bar.
    if (action == QAbstractSlider::SliderSingleStepSub && *field < maximum)
        ++*field;
    else if (action == QAbstractSlider::SliderSingleStepAdd && *field > 0)
        --*field;
    edit->setText(QString::number(*field));
    // Qt emits actionTriggered after moving the slider position but before taking it over as the
    // value. Setting 1 here undoes the move, so the next click on either arrow has a step again.
    bar->setValue(1);
}

void CDhcpServerPanel::OnAddExclusion()
{
    if (m_ExclusionList->topLevelItemCount() < DHCPS_MAX_EXCLUSIONS)
        m_ExclusionList->AddRow(QString::fromLatin1(NO_ADDRESS), QString::fromLatin1(NO_ADDRESS));
    UpdateAddButton();
    // The new range exists just in the list until the next commit, so the section is marked as
    // modified right away.
    if (m_pDocument)
        m_pDocument->SetSectionModified(true, GetSectionFlags());
}

void CDhcpServerPanel::OnDeleteExclusion()
{
    // Taking an item shifts those after it, so the loop runs from the end. takeTopLevelItem hands
    // over ownership, hence the delete.
    for (int i = m_ExclusionList->topLevelItemCount() - 1; i >= 0; i--)
        if (m_ExclusionList->topLevelItem(i)->isSelected())
            delete m_ExclusionList->takeTopLevelItem(i);
    UpdateAddButton();
    // The selected ranges are gone, so the button waits for the next click on an exclusion.
    m_DeleteButton->setEnabled(false);
}

void CDhcpServerPanel::OnExclusionClicked(int item)
{
    // A negative item means that the click met no row.
    if (item >= 0 && ServiceTicked() && m_bEnabled) {
        m_DeleteButton->setEnabled(true);
        m_DeleteButton->update();
    }
}

void CDhcpServerPanel::OnExclusionDblClk(const QPoint& pos)
{
    if (!m_bEnabled || !ServiceTicked()) {
        MessageBeep();
        return;
    }
    const int sub_item = pos.x() > m_ExclusionList->columnWidth(0) ? 1 : 0;
    // The fixed x makes the hit depend on the height alone; the column has already been worked out
    // from the real x.
    int item = m_ExclusionList->HitTest(QPoint(5, pos.y()));
    const int count = m_ExclusionList->topLevelItemCount();
    if (item < 0) {
        if (count >= DHCPS_MAX_EXCLUSIONS) {
            MessageBeep();
            return;
        }
        // A double click below the rows adds a range and edits it at once. It becomes index 0 in
        // an empty list and otherwise index 1, right after the first range.
        item = std::min(1, count);
        m_ExclusionList->insertTopLevelItem(
            item, new QTreeWidgetItem({QString::fromLatin1(NO_ADDRESS), QString::fromLatin1(NO_ADDRESS)}));
    }
    // Remembers which cell the edit stands for, since OnKillFocusCellEdit gets no position of its
    // own.
    m_EditItem.item = item;
    m_EditItem.sub_item = sub_item;
    QTreeWidgetItem* cell = m_ExclusionList->topLevelItem(item);
    m_CellEdit->setText(cell->text(sub_item).left(CCellEdit::TEXT_MAX));
    m_CellEdit->setFont(m_ExclusionList->font());
    const QRect rect = m_ExclusionList->visualItemRect(cell);
    const int left = m_ExclusionList->header()->sectionPosition(sub_item);
    const QRect label(left, rect.top(), m_ExclusionList->columnWidth(sub_item), rect.height());
    // The cell's rectangle is in viewport coordinates, while the edit is placed in those of the
    // panel.
    const QPoint origin = m_ExclusionList->viewport()->mapTo(this, label.topLeft());
    m_CellEdit->setGeometry(QRect(origin, label.size()));
    m_CellEdit->raise();
    m_CellEdit->show();
    m_CellEdit->setFocus(Qt::MouseFocusReason);
}

void CDhcpServerPanel::OnKillFocusCellEdit()
{
    // topLevelItem returns null for an index out of range, so the text is dropped if the range has
    // been deleted meanwhile.
    if (QTreeWidgetItem* cell = m_ExclusionList->topLevelItem(m_EditItem.item))
        cell->setText(m_EditItem.sub_item, m_CellEdit->text().left(CCellEdit::TEXT_MAX));
    // The event filter checks that the edit is visible, so once it is hidden a later focus change
    // does not write the text again.
    m_CellEdit->hide();
}

bool CDhcpServerPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The base watches every event of the application: the fields' focus
    // changes come through here.
    if (event->type() == QEvent::FocusOut) {
        if (watched == m_DescriptionEdit)
            OnKillFocusDescription();
        else if (watched == m_CellEdit && m_CellEdit->isVisible())
            OnKillFocusCellEdit();
    }
    // Focus events are just observed here; whether an event goes on to its target is left to the
    // base.
    return CSectionPanel::eventFilter(watched, event);
}

void CDhcpServerPanel::resizeEvent(QResizeEvent* event)
{
    CSectionPanel::resizeEvent(event);
    // PlaceControls uses the form directly, so a resize before BuildControls has made it must be
    // passed over.
    if (m_pForm)
        PlaceControls();
}

void CDhcpServerPanel::PlaceControls()
{
    QWidget* service = GetDlgItem(IDC_DHCP_SERVICE);
    // In a narrow panel the form keeps its minimum width and runs past the edge: with 400 pixels
    // of panel and a minimum of 500, it gets 500.
    const int width = std::max(this->width() - 2 * MARGIN, m_pForm->minimumSizeHint().width());
    m_pForm->setGeometry(MARGIN, service->geometry().bottom() + MARGIN, width, m_pForm->sizeHint().height());
    // The default route closes the form: the grid fills the panel below it.
    const int bottom = m_pForm->geometry().bottom();
    // The 20 covers the gap above the grid and the one below it. In a panel 600 high with the form
    // ending at 380, the grid starts at 390 and is 200 high, leaving 10 free. The width stays as
    // it is.
    m_SubnetGrid->setGeometry(MARGIN, bottom + MARGIN, m_SubnetGrid->width(), std::max(0, height() - bottom - 20));
}

void CDhcpServerPanel::showEvent(QShowEvent* event)
{
    CSectionPanel::showEvent(event);
    UpdateServiceState();
    // The grid is switched by showing and hiding, so it can stay enabled throughout.
    m_SubnetGrid->setEnabled(true);
}

void CDhcpServerPanel::OnServiceClicked()
{
    if (!ServiceTicked()) {
        m_SubnetGrid->hide();
        EnableSubnetForm(false);
        m_EnabledCheck->setEnabled(false);
    } else {
        // Ticking the service just brings the grid back. The fields are enabled through ShowSubnet
        // when a row becomes current.
        m_SubnetGrid->show();
    }
}

// Loading turns the section into grid rows and empties the form. Saving goes the other way in
// stages: open cell edit into the list, form into its row, rows into a new array that replaces the
// section's.
void CDhcpServerPanel::DoDataExchange(CDataExchange* pDX)
{
    CSectionPanel::DoDataExchange(pDX);
    // OnKillFocusDescription reads this flag to stay out of a running exchange. The rollback
    // restores the earlier value on each way out, an exception included.
    const QScopedValueRollback<bool> exchanging(m_bInExchange, true);
    const bool ready = m_SubnetGrid->IsInitialized() && m_pDocument;
    if (ready && !pDX->m_bSaveAndValidate) {
        const dhcps_rec& dhcps = m_pDocument->m_Config.dhcps;
        m_SubnetGrid->ClearRows();
        // A missing array or a negative count loads as an empty grid.
        const int count = dhcps.subnets ? std::max(dhcps.count, 0) : 0;
        for (int i = 0; i < count; i++)
            m_SubnetGrid->AddSubnetRow(CDhcpSubnet(dhcps.subnets[i]), false, -1);
        // The form still shows the previous subnet. Row 0 keeps a commit from writing it over a
        // freshly loaded row, and it sends ShowSubnet down its clearing path.
        SetActiveRow(0);
        ShowSubnet(CDhcpSubnet());
        UpdateServiceState();
        const bool service = (dhcps.services & DHCPS_SVC_ENABLED) != 0;
        findChild<QCheckBox*>(ControlName(IDC_DHCP_SERVICE))->setChecked(service);
        // Setting the box in code does not run OnServiceClicked, so the grid has to follow it
        // here.
        m_SubnetGrid->setVisible(service);
    }
    // The place between the two branches matters: on loading, these calls show the members
    // ShowSubnet has just cleared, and on saving they fill m_bEnabled before CommitSubnetForm
    // reads it.
    DDX_Text(pDX, IDC_DHCP_DESCRIPTION, m_strDescription);
    DDX_Text(pDX, IDC_DHCP_DOMAIN, m_strDomain);
    DDX_Text(pDX, IDC_DHCP_DAYS, m_nDays);
    DDX_Text(pDX, IDC_DHCP_HOURS, m_nHours);
    DDX_Text(pDX, IDC_DHCP_MINUTES, m_nMinutes);
    DDX_Check(pDX, IDC_DHCP_SUBNET_ENABLED, m_bEnabled);
    DDX_GridControl(pDX, m_SubnetGrid);
    if (!ready || !pDX->m_bSaveAndValidate)
        return;
    // An open cell edit holds text that the list does not have yet. It must go back first, because
    // CommitSubnetForm reads the exclusions from the list.
    if (m_CellEdit->isVisible())
        OnKillFocusCellEdit();
    CommitSubnetForm();
    dhcps_rec& dhcps = m_pDocument->m_Config.dhcps;
    if (ServiceTicked())
        dhcps.services |= DHCPS_SVC_ENABLED;
    else
        dhcps.services &= ~DHCPS_SVC_ENABLED;
    // The new array first: a failed allocation keeps the section as it was.
    const int rows = static_cast<int>(m_SubnetGrid->GetRowCount());
    // With no rows this stays null, and the section ends up with a null array and a count of 0.
    dhcps_subnet_rec* subnets = nullptr;
    if (rows > 0) {
        subnets = static_cast<dhcps_subnet_rec*>(std::calloc(static_cast<size_t>(rows), sizeof(dhcps_subnet_rec)));
        if (!subnets) {
            ShowWarning("Error allocating space for DHCP subnets. %m.");
            pDX->m_pLastControl = m_SubnetGrid;
            pDX->m_bEditLastControl = false;
            // The loop below writes through subnets, so this relies on Fail not returning.
            pDX->Fail();
        }
        for (int r = 1; r <= rows; r++) {
            CDhcpSubnet subnet;
            m_SubnetGrid->GetSubnet(subnet, r);
            subnets[r - 1] = subnet.m_Subnet;
        }
    }
    // The old array is released with free, so its replacement must come from the malloc family, as
    // the calloc above does, and not from new. Pointer and count change together.
    std::free(dhcps.subnets);
    dhcps.subnets = subnets;
    dhcps.count = rows;
}

void CDhcpServerPanel::Insert()
{
    if (!m_pDocument || !ServiceTicked() || m_SubnetGrid->GetRowCount() >= DHCPS_MAX_SUBNETS)
        return;
    CommitSubnetForm();
    // The new subnet goes in as the last row, so m_nActiveRow still names the same subnet. Its
    // flags are zero, which means it starts out enabled.
    m_SubnetGrid->AddSubnetRow(CDhcpSubnet(), false, -1);
    m_pDocument->SetSectionModified(true, GetSectionFlags());
}

void CDhcpServerPanel::OnUpdateInsert(CCmdUI* ui)
{
    ui->Enable(m_SubnetGrid->GetRowCount() < DHCPS_MAX_SUBNETS && ServiceTicked());
}

void CDhcpServerPanel::Delete()
{
    m_SubnetGrid->DeleteSelectedRows();
    // The rows after a deleted one have moved up, so the old number could now name another subnet.
    // Row 0 keeps the next commit from writing the form over it.
    SetActiveRow(0);
}

void CDhcpServerPanel::OnUpdateDelete(CCmdUI* ui)
{
    ui->Enable(ServiceTicked() && m_SubnetGrid->GetRowCount() >= 1);
}

bool CDhcpServerPanel::Reload()
{
    if (!m_pDocument || !m_pDocument->m_pConnection) {
        errno = ENOTCONN;
        return false;
    }
    // Read beside the section: a failed read leaves it as it was.
    dhcps_rec& dhcps = m_pDocument->m_Config.dhcps;
    dhcps_rec scratch{};
    const bool read =
        SectionExchange(m_pDocument, [&scratch](config_store* connection) { return dhcps_load(connection, &scratch); });
    if (!read) {
        // The load may have filled part of scratch before it failed; that part is released here.
        dhcps_free(&scratch);
        return false;
    }
    // The old arrays go first, then the struct copy takes over those of scratch, which must not be
    // freed afterwards. The controls are not refilled here; Save calls UpdateData for that.
    dhcps_free(&dhcps);
    dhcps = scratch;
    m_pDocument->SetSectionModified(false, &dhcps.flags);
    return true;
}

bool CDhcpServerPanel::Save(CDataExchange* pDX)
{
    // Brings the form and the grid into the section before it is sent.
    DoDataExchange(pDX);
    if (!m_pDocument)
        return false;
    if (!SendSectionRecord(m_pDocument, m_pDocument->m_Config.dhcps, dhcps_save)) {
        // A Cancel has let the connection go: nothing to reload from.
        if (!m_pDocument->m_pConnection)
            return false;
        // Kept errno for the view's message past the box and the reload.
        const int error = errno;
        AfxMessageBox(QString::fromLatin1(MSG_SAVE_FAILED), MB_OK);
        // The section goes back to what the appliance holds. This path does not refill the
        // controls itself.
        Reload();
        errno = error;
        return false;
    }
    Reload();
    // The save put the subnets (and their exclusions) in the appliance's
    // order: the rows follow, or the next commit would see a change that
    // nobody made.
    UpdateData(false);
    return true;
}

uint32_t* CDhcpServerPanel::GetSectionFlags()
{
    return m_pDocument ? &m_pDocument->m_Config.dhcps.flags : nullptr;
}

QByteArray CDhcpServerPanel::GetSectionBytes() const
{
    if (!m_pDocument)
        return QByteArray();
    const dhcps_rec& dhcps = m_pDocument->m_Config.dhcps;
    // The modified bit is masked out, so marking the section does not by itself change these
    // bytes. The array's address is left out too, since each commit allocates a new one. Two
    // subnets give 16 bytes of header followed by two raw records.
    const uint32_t header[4] = {dhcps.flags & ~SECTION_MODIFIED, dhcps.reserved, dhcps.services,
                                static_cast<uint32_t>(dhcps.count)};
    QByteArray bytes(reinterpret_cast<const char*>(header), sizeof header);
    if (dhcps.subnets && dhcps.count > 0)
        bytes.append(reinterpret_cast<const char*>(dhcps.subnets),
                     static_cast<qsizetype>(sizeof(dhcps_subnet_rec)) * dhcps.count);
    return bytes;
}
