// remote_logging_panel.cpp -- the remote logging panel.
#include "editors/remote_logging_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "config/admin_sections.h"
#include "editors/ip_address.h"
#include "editors/record_section.h"
#include "editors/validators.h"
#include "shell/res_string_list.h"
#include "shell/velkadm_app.h"
#include "uikit/ddx.h"
#include "uikit/message_sink.h"
#include "uikit/res_strings.h"

namespace {

// Facility items 0-11 are codes 0-11; items 12-19 are LOCAL0-LOCAL7, codes
// 16-23. A field holds the code times 8.
constexpr int FACILITY_ITEMS = 20;
// The first item past the gap: item 12 stands for code 16, so the items from here on lie
// FACILITY_LOCAL_SKIP below their codes.
constexpr int FACILITY_LOCAL_ITEM = 12;
constexpr int FACILITY_LOCAL_SKIP = 4;
// A factor, not a number of bits: LOCAL0 is code 16 and is stored as 16 x 8 = 128.
constexpr uint32_t FACILITY_SHIFT = 8;
constexpr int PRIORITY_LEVELS = 8;
constexpr uint32_t PORT_MAX = 65535;

// What OnEnable switches together. The Enable box is not among them, since it must stay usable
// while logging is off.
constexpr int SERVER_CONTROLS[4] = {IDC_LOG_SERVER_LABEL, IDC_LOG_SERVER, IDC_LOG_PORT_LABEL, IDC_LOG_PORT};

const QString ZERO_SERVER = QStringLiteral("0.0.0.0");

QComboBox* add_combo(QWidget* parent, int id)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(ControlName(id));
    return combo;
}

// With id 0 the label gets no object name; the labels beside the facility and priority combos are
// made this way.
QLabel* add_label(QWidget* parent, const QString& text, int id = 0)
{
    auto* label = new QLabel(text, parent);
    if (id)
        label->setObjectName(ControlName(id));
    return label;
}

// A stored port as the text shows it, or nothing when the text is not one.
bool parse_port(const QString& text, uint32_t* port)
{
    bool ok = false;
    const uint32_t value = text.trimmed().toUInt(&ok);
    // Empty text, a sign of minus or stray letters fail the conversion, and "70000" converts but
    // is over the limit. In each case the caller's port stays as it was.
    if (!ok || value > PORT_MAX)
        return false;
    *port = value;
    return true;
}

// A combo's selection into its field; nothing selected (a stored value no
// item stood for) keeps the field.
void store_choice(const QComboBox* combo, uint32_t& field, uint32_t (*value)(int))
{
    if (combo && combo->currentIndex() >= 0)
        field = value(combo->currentIndex());
}

// An item of -1 clears the selection. That is what lets store_choice recognise a value it could
// not show and leave the field alone.
void show_choice(QComboBox* combo, uint32_t field, int (*item)(uint32_t))
{
    if (combo)
        combo->setCurrentIndex(item(field));
}

// The facility and priority combos: where each stands and what it is called.
struct level_cell {
    // Row and column are those of the label; the combo goes into the next column, so {1, 2} puts
    // the label in column 2 and the combo in column 3.
    int row;
    int column;
    const char* label;
    int id;
};
constexpr level_cell LEVEL_CELLS[] = {
    {0, 0, "Filter", IDC_LOG_FILTER_FACILITY},     {1, 0, "NAT", IDC_LOG_NAT_FACILITY},
    {1, 2, "Tunnel opens:", IDC_LOG_OPEN_PRIORITY}, {2, 2, "Tunnel closes:", IDC_LOG_CLOSE_PRIORITY},
    {3, 0, "WWW", IDC_LOG_WWW_FACILITY},           {3, 2, "WWW:", IDC_LOG_WWW_PRIORITY},
};

// Each combo with its member and the field it shows.
struct choice_binding {
    // The facility flag picks the pair of conversions: the LogFacility functions when true, the
    // LogPriority functions when false.
    int id;
    QComboBox* CRemoteLoggingPanel::*combo;
    uint32_t log_rec::*field;
    bool facility;
};
// DoDataExchange walks this table to bind, show and store the combos. A new combo needs a row
// here, a cell in LEVEL_CELLS and its id in one of the two fill loops of OnInitDialog.
const choice_binding CHOICES[] = {
    {IDC_LOG_FILTER_FACILITY, &CRemoteLoggingPanel::m_FilterFacility, &log_rec::filter_facility, true},
    {IDC_LOG_NAT_FACILITY, &CRemoteLoggingPanel::m_NatFacility, &log_rec::nat_facility, true},
    {IDC_LOG_WWW_FACILITY, &CRemoteLoggingPanel::m_WwwFacility, &log_rec::www_facility, true},
    {IDC_LOG_OPEN_PRIORITY, &CRemoteLoggingPanel::m_OpenPriority, &log_rec::open_priority, false},
    {IDC_LOG_CLOSE_PRIORITY, &CRemoteLoggingPanel::m_ClosePriority, &log_rec::close_priority, false},
    {IDC_LOG_WWW_PRIORITY, &CRemoteLoggingPanel::m_WwwPriority, &log_rec::www_priority, false},
};

}  // namespace

// Field 136 is code 17, which becomes item 13. Field 96 is code 12, inside the gap: 12 - 4 = 8 is
// below 12, so it gives -1. Field 192 is code 24 and gives 20, one past the last item, so -1 too.
// A field that is no multiple of 8 is refused at once.
int LogFacilityItem(uint32_t field)
{
    if (field % FACILITY_SHIFT)
        return -1;
    const uint32_t code = field / FACILITY_SHIFT;
    if (code < FACILITY_LOCAL_ITEM)
        return static_cast<int>(code);
    // The code is at least 12 here, so the unsigned subtraction cannot wrap.
    const uint32_t local = code - FACILITY_LOCAL_SKIP;
    return local >= FACILITY_LOCAL_ITEM && local < FACILITY_ITEMS ? static_cast<int>(local) : -1;
}

// The inverse of LogFacilityItem: item 13 becomes code 17 and field 136. The item must not be
// negative; store_choice sees to that.
uint32_t LogFacilityValue(int item)
{
    const int code = item < FACILITY_LOCAL_ITEM ? item : item + FACILITY_LOCAL_SKIP;
    return static_cast<uint32_t>(code) * FACILITY_SHIFT;
}

// NONE is item 0, so the levels move up by one: field 3 is item 4 and field 7 is item 8. A field
// of 8 has no item and gives -1.
int LogPriorityItem(uint32_t field)
{
    if (field == LOG_PRIORITY_NONE)
        return 0;
    return field < PRIORITY_LEVELS ? static_cast<int>(field) + 1 : -1;
}

// Item 4 goes back to level 3; item 0, or anything below it, means NONE.
uint32_t LogPriorityValue(int item)
{
    return item - 1 < 0 ? LOG_PRIORITY_NONE : static_cast<uint32_t>(item - 1);
}

// Builds the controls but leaves the facility and priority combos empty; OnInitDialog puts in
// their items.
CRemoteLoggingPanel::CRemoteLoggingPanel(QWidget* parent) : CSectionPanel(IDD_REMOTE_LOGGING_PANEL, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CreateTitle(QStringLiteral("Remote Logging")));

    // The Enable box stands in the group's title, over the blanks it leaves.
    auto* group = new QGroupBox(QStringLiteral("       Enable Remote Logging"), this);
    auto* server = new QGridLayout(group);
    server->setContentsMargins(9, 16, 9, 9);
    auto* enable = new QCheckBox(group);
    enable->setObjectName(ControlName(IDC_LOG_ENABLE));
    // The box is a child of the group but not in its layout, so it is placed by hand over the
    // title.
    enable->move(8, 0);
    server->addWidget(add_label(group, QStringLiteral("Syslog server IP address:"), IDC_LOG_SERVER_LABEL), 0, 0);
    m_Server = add_combo(group, IDC_LOG_SERVER);
    m_Server->setEditable(true);
    // Enter in the edit field adds no item to the list; the items come from the recently used
    // addresses.
    m_Server->setInsertPolicy(QComboBox::NoInsert);
    m_Server->setMinimumWidth(150);
    server->addWidget(m_Server, 0, 1);
    server->addWidget(add_label(group, QStringLiteral("Syslog server IP port:"), IDC_LOG_PORT_LABEL), 1, 0);
    auto* port = new QLineEdit(group);
    port->setObjectName(ControlName(IDC_LOG_PORT));
    port->setMaximumWidth(90);
    server->addWidget(port, 1, 1, Qt::AlignLeft);
    server->setColumnStretch(2, 1);
    layout->addWidget(group);
    // Raised after its siblings exist, so that none of them covers it.
    enable->raise();

    auto* levels = new QGridLayout;
    for (const level_cell& cell : LEVEL_CELLS) {
        levels->addWidget(add_label(this, QString::fromLatin1(cell.label)), cell.row, cell.column);
        levels->addWidget(add_combo(this, cell.id), cell.row, cell.column + 1);
    }
    levels->setColumnStretch(4, 1);
    layout->addLayout(levels);

    auto* year = new QCheckBox(QStringLiteral("Use non-standard date format that includes year"), this);
    year->setObjectName(ControlName(IDC_LOG_YEAR));
    layout->addWidget(year);
    layout->addStretch(1);

    connect(enable, &QCheckBox::clicked, this, [this] { OnEnable(); });
}

bool CRemoteLoggingPanel::OnInitDialog()
{
    CSectionPanel::OnInitDialog();
    const CResStringList facilities(IDS_LOG_FACILITIES);
    QStringList priorities = CResStringList(IDS_LOG_PRIORITIES);
    // Has to be the first item, because the LogPriority conversions count on NONE at index 0.
    priorities.prepend(QStringLiteral("NONE"));
    // A combo that already has items is skipped, so a second call does not double them. The order
    // of the strings has to match the item numbers of the LogFacility functions.
    for (int id : {IDC_LOG_FILTER_FACILITY, IDC_LOG_NAT_FACILITY, IDC_LOG_WWW_FACILITY})
        if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(id)); combo && combo->count() == 0)
            combo->addItems(facilities);
    for (int id : {IDC_LOG_OPEN_PRIORITY, IDC_LOG_CLOSE_PRIORITY, IDC_LOG_WWW_PRIORITY})
        if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(id)); combo && combo->count() == 0)
            combo->addItems(priorities);
    // The combos were empty when the base filled the fields.
    UpdateData(false);
    return true;
}

void CRemoteLoggingPanel::DoDataExchange(CDataExchange* pDX)
{
    CSectionPanel::DoDataExchange(pDX);
    log_rec* log = m_pDocument ? &m_pDocument->m_Config.log : nullptr;
    // False as well while the filter combo cannot be found, so the record is not shown before the
    // controls exist. Such a call changes nothing in the record either.
    const bool load = !pDX->m_bSaveAndValidate && log && GetDlgItem(IDC_LOG_FILTER_FACILITY);
    if (load) {
        m_strServer = CIPAddress(log->server).GetText();
        m_strPort = QString::number(log->port);
        // The record has no separate enable bit: a server of 0 means that logging is off.
        m_bEnable = log->server != 0 ? 1 : 0;
        m_bYear = (log->log_options & 1) ? 1 : 0;
    }
    for (const choice_binding& choice : CHOICES)
        DDX_Control(pDX, choice.id, this->*choice.combo);
    DDX_Control(pDX, IDC_LOG_SERVER, m_Server);
    DDX_CBString(pDX, IDC_LOG_SERVER, m_strServer);
    DDV_MaxChars(pDX, m_strServer, LOG_SERVER_TEXT_MAX);
    // A server that is no address would have the appliance log to the
    // broadcast address: refused while remote logging is on.
    DDV_IPAddress(pDX, IDC_LOG_SERVER, false);
    DDX_Check(pDX, IDC_LOG_ENABLE, m_bEnable);
    DDX_Text(pDX, IDC_LOG_PORT, m_strPort);
    // Text that is no port is passed on as -1, below the minimum of 0, so the range check catches
    // it. With logging off the port field is disabled and its text is not checked.
    uint32_t port = 0;
    const bool port_ok = parse_port(m_strPort, &port);
    // A port beyond 16 bits would be stored as another port: refused too.
    if (pDX->m_bSaveAndValidate && GetDlgItem(IDC_LOG_PORT) && GetDlgItem(IDC_LOG_PORT)->isEnabled())
        DDV_MinMaxInt(pDX, port_ok ? static_cast<int64_t>(port) : -1, 0, PORT_MAX);
    DDX_Check(pDX, IDC_LOG_YEAR, m_bYear);
    if (!log)
        return;
    // Only after the DDX_Control calls, since the combos are reached through the members those
    // calls bind.
    if (load) {
        for (const choice_binding& choice : CHOICES)
            show_choice(this->*choice.combo, log->*choice.field, choice.facility ? LogFacilityItem : LogPriorityItem);
        OnEnable();
    } else if (pDX->m_bSaveAndValidate) {
        CIPAddress server;
        // With Enable off, or with text that does not parse, the server becomes 0, which stores
        // logging as off.
        log->server = m_bEnable && CIPAddress::Parse(m_strServer, &server) ? server.GetValue() : 0;
        if (port_ok)
            log->port = static_cast<uint16_t>(port);
        if (log->server == 0 && m_bEnable) {
            m_bEnable = 0;
            if (auto* enable = qobject_cast<QCheckBox*>(GetDlgItem(IDC_LOG_ENABLE)))
                enable->setChecked(false);
            OnEnable();
        }
        for (const choice_binding& choice : CHOICES)
            store_choice(this->*choice.combo, log->*choice.field, choice.facility ? LogFacilityValue : LogPriorityValue);
        // Bit 0 alone is the date format; the other option bits keep their values.
        log->log_options = (log->log_options & ~1u) | (m_bYear ? 1u : 0u);
    }
}

void CRemoteLoggingPanel::OnEnable()
{
    auto* enable = qobject_cast<QCheckBox*>(GetDlgItem(IDC_LOG_ENABLE));
    const bool on = enable && enable->isChecked();
    if (!on) {
        m_strServer = ZERO_SERVER;
        if (m_Server)
            m_Server->setEditText(ZERO_SERVER);
    }
    EnableControls(4, SERVER_CONTROLS, on);
}

// The list is filled anew at each focus, so it has the addresses other places have added since.
void CRemoteLoggingPanel::OnSetFocusServer()
{
    if (CVelkadmApp* app = GetVelkadmApp())
        app->FillComboFromMru(false, m_Server);
}

// Taken when the focus leaves, so half-typed addresses are not collected key by key.
void CRemoteLoggingPanel::OnKillFocusServer()
{
    if (CVelkadmApp* app = GetVelkadmApp(); app && m_Server)
        app->AddComboTextToMru(false, m_Server->currentText(), true);
}

bool CRemoteLoggingPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (m_Server && watched == m_Server) {
        if (event->type() == QEvent::FocusIn)
            OnSetFocusServer();
        else if (event->type() == QEvent::FocusOut)
            OnKillFocusServer();
    }
    // The event goes on to the base class after the handlers, so the combo's own focus handling is
    // not cut off here.
    return CSectionPanel::eventFilter(watched, event);
}

void CRemoteLoggingPanel::Default()
{
    if (m_pDocument)
        DefaultSectionRecord(this, m_pDocument->m_Config.log, log_default);
}

void CRemoteLoggingPanel::OnUpdateDefault(CCmdUI* ui)
{
    OnUpdateAlwaysEnabled(ui);
}

// A reload that works also clears the modified bit; one that fails leaves both the record and the
// bit alone.
bool CRemoteLoggingPanel::Reload()
{
    return m_pDocument && ReloadSectionRecord(m_pDocument, m_pDocument->m_Config.log, log_load);
}

// The section ends unmarked only if the write frame opened, the save worked and the frame closed.
bool CRemoteLoggingPanel::Save(CDataExchange* pDX)
{
    DoDataExchange(pDX);
    if (!m_pDocument)
        return false;
    log_rec& log = m_pDocument->m_Config.log;
    return SendSectionRecord(m_pDocument, log, log_save);
}

uint32_t* CRemoteLoggingPanel::GetSectionFlags()
{
    return m_pDocument ? &m_pDocument->m_Config.log.flags : nullptr;
}

// Covers the whole record, the bits and values that no control shows included.
QByteArray CRemoteLoggingPanel::GetSectionBytes() const
{
    return m_pDocument ? RecordBytes(m_pDocument->m_Config.log) : QByteArray();
}
