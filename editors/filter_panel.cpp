// filter_panel.cpp -- the filter list panels, their rule form and clipboard.
#include "editors/filter_panel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QResizeEvent>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <tuple>

#include "config/config_image.h"
#include "config/config_ops.h"
#include "config/counts.h"
#include "config/default_filters.h"
#include "config/filters.h"
#include "config/section_io.h"
#include "editors/ip_address.h"
#include "editors/port_helper_dlg.h"
#include "editors/record_commands.h"
#include "editors/validators.h"
#include "shell/velkadm_app.h"
#include "shell/velkadm_doc.h"
#include "uikit/message_sink.h"
#include "uikit/res_strings.h"

// Edits one of three filter lists of the document: a grid holds working copies of the rules and a
// form shows one of them. Choices in the form go into the current row's rule at once, while
// address and port texts are taken when their field is left and again before a command or a
// commit. DoDataExchange moves the whole list between section and grid; Reload and Save exchange
// the section with the connection. This clipboard is shared by all the panels, holds rules by
// value and is emptied when a panel is destroyed.
std::vector<filter_rec> g_FilterClipboard;

namespace {

constexpr int MARGIN = 8;
constexpr int DESCRIPTION_CHARS = 79;
constexpr uint16_t ANY_TIME = 65535;
// The two bits are cleared together before one is set, so a choice in the form never leaves both
// on.
constexpr uint32_t LOG_BITS = FILTER_OPT_LOG | FILTER_OPT_NO_LOG;

const char* const ANY_TIME_TEXT = "<Any Time>";
const char* const MSG_PASTE_TOO_FEW = "Number of filters selected less than number in paste buffer.";
const char* const MSG_PASTE_TOO_MANY = "Number of filters selected greather than number in paste buffer.";
const char* const ALLOC_WARNING = "Error allocating space for filters. %m.";

// The form's controls, enabled and disabled together.
constexpr int FORM_CONTROLS[] = {
    IDC_FILTER_DESCRIPTION, IDC_FILTER_TYPE,       IDC_FILTER_INTERFACE, IDC_FILTER_PROTOCOL,
    IDC_FILTER_TIME_BASE,   IDC_FILTER_LOG,        IDC_FILTER_DISABLED,  IDC_FILTER_ALARM,
    IDC_FILTER_EMAIL,       IDC_FILTER_ICMP,       IDC_FILTER_PAGER,     IDC_FILTER_SNMP,
    IDC_FILTER_STOP_INTERFACE, IDC_FILTER_BROADCAST, IDC_FILTER_SRC_OBJECT, IDC_FILTER_SRC_IP,
    IDC_FILTER_SRC_MASK,    IDC_FILTER_SRC_PORTS,  IDC_FILTER_DST_OBJECT, IDC_FILTER_DST_IP,
    IDC_FILTER_DST_MASK,    IDC_FILTER_DST_PORTS,
};
constexpr int FORM_CONTROL_COUNT = static_cast<int>(std::size(FORM_CONTROLS));
// Stops the build when a control is added or removed without this number being changed as well.
static_assert(FORM_CONTROL_COUNT == 22);

// The option boxes and their bits.
struct option_box {
    int id;
    const char* label;
    uint32_t bit;
};
constexpr option_box OPTION_BOXES[] = {
    {IDC_FILTER_ALARM, "Alarm", FILTER_OPT_ALARM},
    {IDC_FILTER_EMAIL, "Email", FILTER_OPT_EMAIL},
    {IDC_FILTER_ICMP, "ICMP", FILTER_OPT_ICMP_REPLY},
    {IDC_FILTER_PAGER, "Pager", FILTER_OPT_PAGE},
    {IDC_FILTER_SNMP, "SNMP", FILTER_OPT_SNMP_TRAP},
    {IDC_FILTER_STOP_INTERFACE, "Stop interface", FILTER_OPT_STOP_INTERFACE},
};

// N comes from the array type, so this takes real arrays only, not pointers. It also bounds the
// length for a field that is full to its last byte.
template <size_t N>
QString field_text(const char (&field)[N])
{
    return QString::fromLatin1(field, static_cast<qsizetype>(text_len(field, N)));
}

// The text into a field of size bytes, at most size - 1 characters.
void put_field(char* field, size_t size, const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    // The whole field is cleared first, so nothing of a longer old text stays behind a shorter new
    // one and the last byte remains zero. "lan" written over "office" leaves three letters and
    // zeros.
    std::memset(field, 0, size);
    std::memcpy(field, bytes.constData(), std::min(size - 1, static_cast<size_t>(bytes.size())));
}

QComboBox* make_combo(QWidget* parent, int id, bool editable)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(ControlName(id));
    combo->setEditable(editable);
    // Enter in the field must not add the typed text to the list; the entries come from the recent
    // addresses.
    if (editable)
        combo->setInsertPolicy(QComboBox::NoInsert);
    // The width follows a fixed count of characters, so a long object or interface name does not
    // widen the form.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(12);
    return combo;
}

// "???", "<USE IP ADDRESS>" and the address objects, sorted like the list
// box they stand for.
void fill_object_list(QComboBox* combo)
{
    QStringList items{QString::fromLatin1(g_szNothingChosen), QString::fromLatin1(g_szUseIPAddress)};
    if (CVelkadmApp* app = GetVelkadmApp())
        items += app->m_AddressObjectNames;
    // The two fixed entries are sorted in among the names, so their positions vary and callers
    // must find them by text.
    items.sort(Qt::CaseInsensitive);
    combo->clear();
    combo->addItems(items);
}

// Answers the first match or -1, which setCurrentIndex takes as "nothing selected".
int find_text(QComboBox* combo, const QString& text, Qt::CaseSensitivity cs)
{
    for (int i = 0; i < combo->count(); i++)
        if (combo->itemText(i).compare(text, cs) == 0)
            return i;
    return -1;
}

bool all_digits(QStringView text)
{
    // True for an empty text, which read_port relies on, and only for the ASCII digits.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// A port text part: all digits (empty is 0) and at most 65535.
bool read_port(QStringView text, uint16_t* port)
{
    // Five characters at most keep toUInt within range: "00080" reads as 80, "000080" fails.
    // "70000" passes here and is refused by the value test below.
    if (!all_digits(text) || text.size() > 5)
        return false;
    const unsigned value = text.isEmpty() ? 0 : text.toUInt();
    if (value > 65535)
        return false;
    *port = static_cast<uint16_t>(value);
    return true;
}

}  // namespace

// ---- port texts ----

int FormatPortSpec(int count, const uint16_t* ports, int range, QString* text)
{
    // The count is held to the size of the ports array, whatever the record says.
    const int n = std::clamp(count, 0, FILTER_MAX_PORTS);
    QString out;
    for (int i = 0; i < n; i++) {
        if (i > 0)
            out += range ? QStringLiteral("-") : QStringLiteral(", ");
        // Ports 80 and 443 become "80-443" as a range and "80, 443" as a list, both of which
        // ParsePortSpec reads back.
        out += QString::number(ports[i]);
    }
    if (text)
        *text = out;
    return n;
}

bool ParsePortSpec(const QString& text, filter_end* end, int* message_id)
{
    // The old ports go before the text is read, so a failed parse leaves end changed. A caller
    // that wants to keep them passes a copy, as TakePorts does.
    end->port_range = 0;
    end->port_count = 0;
    std::memset(end->ports, 0, sizeof end->ports);
    if (message_id)
        *message_id = 0;
    const QString trimmed = text.trimmed();
    // Blanks alone are no ports at all, as the empty text.
    if (trimmed.isEmpty())
        return true;
    // Looks for a comma followed by a blank. "80,90-95" gets past this and fails in the range
    // branch, because "80,90" is not all digits; message_id is then still 0 and the caller picks
    // the message.
    if (text.contains(QLatin1Char('-')) && text.contains(QStringLiteral(", "))) {
        if (message_id)
            *message_id = IDS_PORTS_LIST_OR_RANGE;
        return false;
    }
    // The search starts at the second character, so a leading dash makes no range: "-80" goes on
    // to the list branch and fails there as a non-number.
    const qsizetype dash = trimmed.indexOf(QLatin1Char('-'), 1);
    if (dash > 0) {
        uint16_t low = 0, high = 0;
        if (!read_port(QStringView(trimmed).left(dash), &low) || !read_port(QStringView(trimmed).mid(dash + 1), &high))
            return false;
        // The ends may be typed in either order: "443-80" is stored as 80 and 443.
        end->ports[0] = std::min(low, high);
        end->ports[1] = std::max(low, high);
        end->port_range = 1;
        end->port_count = 2;
        return true;
    }
    bool ok = true;
    int taken = 0;
    for (QStringView piece : QStringView(trimmed).split(QLatin1Char(','))) {
        // Tested before the write below, so one port too many fails the text and never runs past
        // the array.
        if (taken == FILTER_MAX_PORTS) {
            ok = false;
            break;
        }
        // Leading blanks go; anything else that is not a digit fails.
        while (!piece.isEmpty() && piece.front().isSpace())
            piece = piece.mid(1);
        uint16_t port = 0;
        if (!read_port(piece, &port))
            ok = false;
        // A piece that fails is stored as 0 and the loop goes on; "80,x,25" leaves 80, 0, 25 and a
        // false result.
        end->ports[taken++] = port;
    }
    end->port_count = static_cast<uint8_t>(taken);
    if (!ok && message_id)
        *message_id = IDS_PORT_RANGE;
    return ok;
}

// ---- the panel ----

CFilterBasePanel::CFilterBasePanel(int template_id, int filter_type, const QString& title, QWidget* parent)
    : CSectionPanel(template_id, parent), m_pGrid(new CFilterGrid(this)), m_nFilterType(filter_type)
{
    QLabel* label = CreateTitle(title);
    label->move(MARGIN, MARGIN);
    label->adjustSize();
    m_pGrid->setObjectName(ControlName(IDC_FILTER_GRID));
    BuildForm();
    // This signal is how a row picked in the grid reaches the form.
    connect(m_pGrid, &CConfigGrid::CurrentRowMoved, this, &CFilterBasePanel::OnCurrentRowMoved);
}

CFilterBasePanel::~CFilterBasePanel()
{
    // The clipboard's rules never travel to another section.
    g_FilterClipboard.clear();
    // clear() keeps the memory; this asks for it to be given back.
    g_FilterClipboard.shrink_to_fit();
}

void CFilterBasePanel::BuildForm()
{
    m_pForm = new QWidget(this);
    QWidget* f = m_pForm;
    auto* grid = new QGridLayout(f);
    grid->setContentsMargins(0, 0, 0, 0);
    m_pDescription = new QLineEdit(f);
    // The object names are made from the control ids, and ConnectForm and ShowRule find the check
    // boxes by them. A box without its name would be looked up as null.
    m_pDescription->setObjectName(ControlName(IDC_FILTER_DESCRIPTION));
    m_pDescription->setMaxLength(DESCRIPTION_CHARS);
    grid->addWidget(m_pDescription, 0, 0, 1, 6);
    auto label = [f](const char* text) { return new QLabel(QString::fromLatin1(text), f); };
    m_pType = make_combo(f, IDC_FILTER_TYPE, false);
    m_pInterface = make_combo(f, IDC_FILTER_INTERFACE, false);
    m_pProtocol = make_combo(f, IDC_FILTER_PROTOCOL, false);
    m_pTimeBase = make_combo(f, IDC_FILTER_TIME_BASE, false);
    m_pLog = make_combo(f, IDC_FILTER_LOG, false);
    m_pDisabled = new QCheckBox(QStringLiteral("Disabled"), f);
    m_pDisabled->setObjectName(ControlName(IDC_FILTER_DISABLED));
    grid->addWidget(label("Type:"), 1, 0);
    grid->addWidget(m_pType, 1, 1);
    grid->addWidget(label("Interface: "), 1, 2);
    grid->addWidget(m_pInterface, 1, 3);
    grid->addWidget(label("Protocol:"), 1, 4);
    grid->addWidget(m_pProtocol, 1, 5);
    grid->addWidget(label("Time base: "), 2, 0);
    grid->addWidget(m_pTimeBase, 2, 1);
    grid->addWidget(label("Log:"), 2, 2);
    grid->addWidget(m_pLog, 2, 3);
    grid->addWidget(m_pDisabled, 2, 4);

    auto* actions = new QGroupBox(QStringLiteral("Actions"), f);
    auto* action_grid = new QGridLayout(actions);
    int n = 0;
    for (const option_box& box : OPTION_BOXES) {
        auto* check = new QCheckBox(QString::fromLatin1(box.label), actions);
        check->setObjectName(ControlName(box.id));
        // Three boxes to a row: the fourth, with n = 3, goes to row 1, column 0.
        action_grid->addWidget(check, n / 3, n % 3);
        n++;
    }
    grid->addWidget(actions, 3, 0, 1, 4);
    auto* broadcast = new QCheckBox(QStringLiteral("Broadcast"), f);
    broadcast->setObjectName(ControlName(IDC_FILTER_BROADCAST));
    grid->addWidget(broadcast, 3, 4);

    // Builds the address and port fields of one end of a rule and hands the widgets back through
    // the pointers. Both ends share the layout; each group spans three of the form's six columns,
    // from column 0 or 3.
    auto end_group = [&](const char* title, int object_id, int ip_id, int mask_id, int ports_id, QComboBox** object,
                         QComboBox** ip, QComboBox** mask, QLineEdit** ports, int column) {
        auto* group = new QGroupBox(QString::fromLatin1(title), f);
        auto* g = new QGridLayout(group);
        *object = make_combo(group, object_id, false);
        *ip = make_combo(group, ip_id, true);
        *mask = make_combo(group, mask_id, true);
        *ports = new QLineEdit(group);
        (*ports)->setObjectName(ControlName(ports_id));
        g->addWidget(new QLabel(QStringLiteral("Object:"), group), 0, 0);
        g->addWidget(*object, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("IP:"), group), 1, 0);
        g->addWidget(*ip, 1, 1);
        g->addWidget(new QLabel(QStringLiteral("Mask:"), group), 2, 0);
        g->addWidget(*mask, 2, 1);
        g->addWidget(new QLabel(QStringLiteral("Port(s):"), group), 3, 0);
        g->addWidget(*ports, 3, 1);
        grid->addWidget(group, 4, column, 1, 3);
    };
    end_group("Source", IDC_FILTER_SRC_OBJECT, IDC_FILTER_SRC_IP, IDC_FILTER_SRC_MASK, IDC_FILTER_SRC_PORTS, &m_pSrcObject,
              &m_pSrcIp, &m_pSrcMask, &m_pSrcPorts, 0);
    end_group("Destination", IDC_FILTER_DST_OBJECT, IDC_FILTER_DST_IP, IDC_FILTER_DST_MASK, IDC_FILTER_DST_PORTS,
              &m_pDstObject, &m_pDstIp, &m_pDstMask, &m_pDstPorts, 3);
    // The base sees every event of the application: the fields' focus
    // changes reach eventFilter without a filter of their own.
    ConnectForm();
}

// Every connection here uses a signal that Qt sends for the user's own actions only (activated,
// clicked, textEdited). ShowRule can therefore fill the form with setCurrentIndex, setChecked and
// setText without writing anything back into a rule. A signal such as currentIndexChanged would
// break that.
void CFilterBasePanel::ConnectForm()
{
    connect(m_pType, &QComboBox::activated, this, [this](int index) {
        // The list holds accept at index 0 and deny at 1, as OnInitDialog adds them. The row is
        // redrawn because its text and colour depend on this bit.
        SetOption(FILTER_OPT_ACCEPT, index == 0);
        m_pGrid->RefreshRow(-1);
    });
    connect(m_pDisabled, &QCheckBox::clicked, this, [this](bool checked) {
        if (!CurrentRule())
            return;
        SetOption(FILTER_OPT_DISABLED, checked);
        // Switching the rule off greys the form but leaves the Disabled box usable, or the rule
        // could not be switched on again.
        EnableForm(!checked, true);
        if (!checked) {
            // The address fields follow their object lists again.
            const filter_rec* rule = CurrentRule();
            for (auto [end, ip, mask] : {std::tuple{&rule->source, m_pSrcIp, m_pSrcMask},
                                         std::tuple{&rule->destination, m_pDstIp, m_pDstMask}}) {
                ip->setEnabled(end->address.is_literal());
                mask->setEnabled(end->address.is_literal());
            }
        }
        m_pGrid->RefreshRow(-1);
    });
    connect(m_pInterface, &QComboBox::activated, this, [this](int index) {
        filter_rec* rule = CurrentRule();
        if (!rule || index == 0)
            return;
        put_field(rule->interface, sizeof rule->interface, index == 1 ? QString() : m_pInterface->itemText(index));
        MarkModified();
    });
    connect(m_pProtocol, &QComboBox::activated, this, [this](int index) {
        filter_rec* rule = CurrentRule();
        if (!rule)
            return;
        // The number comes from the item's data, not from its position, since the document's own
        // protocols follow the fixed ones.
        rule->protocol = index < 0 ? 0 : static_cast<uint8_t>(m_pProtocol->itemData(index).toUInt() & 0xFF);
        MarkModified();
    });
    connect(m_pTimeBase, &QComboBox::activated, this, [this](int index) {
        filter_rec* rule = CurrentRule();
        if (!rule)
            return;
        // The flag and the group name change together: index 0, any time, clears both, and any
        // later entry sets both.
        if (index > 0) {
            rule->options |= FILTER_OPT_TIME_BASED;
            put_field(rule->time_group, sizeof rule->time_group, m_pTimeBase->itemText(index));
        } else {
            rule->options &= ~FILTER_OPT_TIME_BASED;
            std::memset(rule->time_group, 0, sizeof rule->time_group);
        }
        MarkModified();
    });
    connect(m_pLog, &QComboBox::activated, this, [this](int index) {
        filter_rec* rule = CurrentRule();
        if (!rule)
            return;
        // Index 0, the default, is the state with neither bit set.
        rule->options &= ~LOG_BITS;
        if (index == 1)
            rule->options |= FILTER_OPT_LOG;
        else if (index == 2)
            rule->options |= FILTER_OPT_NO_LOG;
        MarkModified();
    });
    for (const option_box& box : OPTION_BOXES) {
        auto* check = findChild<QCheckBox*>(ControlName(box.id));
        const uint32_t bit = box.bit;
        connect(check, &QCheckBox::clicked, this, [this, bit](bool checked) { SetOption(bit, checked); });
    }
    connect(findChild<QCheckBox*>(ControlName(IDC_FILTER_BROADCAST)), &QCheckBox::clicked, this, [this](bool checked) {
        SetOption(FILTER_OPT_BROADCAST, checked);
        m_pGrid->RefreshRow(-1);
    });
    connect(m_pSrcObject, &QComboBox::activated, this, [this] { OnObjectChosen(true); });
    connect(m_pDstObject, &QComboBox::activated, this, [this] { OnObjectChosen(false); });
    connect(m_pDescription, &QLineEdit::textEdited, this, [this](const QString& text) {
        filter_rec* rule = CurrentRule();
        if (!rule || !m_pGrid->IsInitialized())
            return;
        put_field(rule->description, sizeof rule->description, text);
        m_pGrid->RefreshRow(-1);
    });
}

bool CFilterBasePanel::OnInitDialog()
{
    CSectionPanel::OnInitDialog();
    m_pPortHelper = new CPortHelperDlg(this);
    m_pPortHelper->hide();
    // Ports applied from the helper take the same path as ports typed into a field that is then
    // left.
    connect(m_pPortHelper, &CPortHelperDlg::Applied, this, [this](QLineEdit* field) { OnPortsLeft(field); });
    connect(m_pPortHelper, &CPortHelperDlg::NextControl, this, [this](int id) { FocusControl(id); });
    m_pType->addItems({LoadResString(IDS_FILTER_ACCEPT), LoadResString(IDS_FILTER_DENY)});
    m_pInterface->addItems({QString::fromLatin1(g_szNothingChosen), QString::fromLatin1(g_szAnyInterface)});
    m_pInterface->setCurrentIndex(1);
    m_pLog->addItems({QStringLiteral("Default"), QStringLiteral("Yes"), QStringLiteral("No")});
    FillDocumentChoices();
    // The title's font is set now: the form stands below it, the grid below the form.
    int top = MARGIN;
    if (auto* title = findChild<QLabel*>(ControlName(IDC_PANEL_TITLE))) {
        title->adjustSize();
        top = title->geometry().bottom() + MARGIN;
    }
    m_pForm->adjustSize();
    m_pForm->move(MARGIN, top);
    // The grid needs its width before it is initialised, because its first update works out the
    // description column from that width.
    m_pGrid->resize(std::max(m_pForm->width(), 480), m_pGrid->height());
    m_pGrid->move(MARGIN, m_pForm->geometry().bottom() + MARGIN);
    m_pGrid->Initialize();
    m_pGrid->show();
    ShowNoRule();
    // Has to come before UpdateData: DoDataExchange returns early while the flag is false, and the
    // grid would stay empty.
    m_bInitialized = true;
    UpdateData(false);
    return true;
}

// The section this panel edits. The pointer leads into the document's own image, so nothing here
// owns it, and it is null without a document. A type that is neither remote access nor outbound
// gets the pass-through list.
section_list<filter_rec>* CFilterBasePanel::List() const
{
    if (!m_pDocument)
        return nullptr;
    config_image& image = m_pDocument->m_Config;
    switch (m_nFilterType) {
    case FILTER_TYPE_REMOTE_ACCESS:
        return &image.remote_access_filters;
    case FILTER_TYPE_OUTBOUND:
        return &image.outbound_filters;
    default:
        return &image.passthrough_filters;
    }
}

uint32_t* CFilterBasePanel::GetSectionFlags()
{
    section_list<filter_rec>* list = List();
    return list ? &list->flags : nullptr;
}

QByteArray CFilterBasePanel::GetSectionBytes() const
{
    const section_list<filter_rec>* list = List();
    return list ? ListBytes(*list) : QByteArray();
}

QByteArray CFilterBasePanel::GetSnapshotBytes() const
{
    if (!m_bInitialized || !m_pDocument)
        return GetSectionBytes();
    // Taken from the grid's working copies and not from the section, so edits that have not been
    // stored yet show up in the snapshot.
    const std::vector<filter_rec> rules = m_pGrid->GetRules();
    const int32_t count = static_cast<int32_t>(rules.size());
    // The count goes in front of the rules, so two rules give the four bytes of the count and then
    // twice the size of a record.
    QByteArray bytes(reinterpret_cast<const char*>(&count), sizeof count);
    bytes.append(reinterpret_cast<const char*>(rules.data()), static_cast<qsizetype>(rules.size() * sizeof(filter_rec)));
    return bytes;
}

void CFilterBasePanel::DoDataExchange(CDataExchange* pDX)
{
    CSectionPanel::DoDataExchange(pDX);
    section_list<filter_rec>* list = List();
    if (!m_bInitialized || !list)
        return;
    if (!pDX->m_bSaveAndValidate) {
        m_pGrid->FillFromList(*list);
        // Filling the grid has freed the former entries, so the form must let go of the one it
        // showed.
        ShowNoRule();
        return;
    }
    // The commit comes by a toolbar button or a shortcut as well, which
    // leave the focus where it is: the fields are read here, not only when
    // they are left.
    QLineEdit* field = nullptr;
    int message_id = 0;
    if (!TakeFormFields(&field, &message_id)) {
        // Leaving the field may have queued a message about the same text. Dropping it here keeps
        // the user from being told twice.
        m_pPendingPortError = nullptr;
        AfxMessageBox(LoadResString(message_id), MB_OK);
        pDX->PrepareEditCtrl(field == m_pSrcPorts ? IDC_FILTER_SRC_PORTS : IDC_FILTER_DST_PORTS);
        pDX->Fail();
    }
    if (!StoreRows()) {
        // The allocation warning has been shown; the section is as it was.
        pDX->m_pLastControl = m_pGrid;
        pDX->m_bEditLastControl = false;
        pDX->Fail();
    }
}

bool CFilterBasePanel::StoreRows()
{
    section_list<filter_rec>* list = List();
    const std::vector<filter_rec> rules = m_pGrid->GetRules();
    filter_rec* entries = nullptr;
    // The new array before the old one goes, so a failure keeps the section.
    if (!rules.empty()) {
        entries = static_cast<filter_rec*>(section_alloc(rules.size(), sizeof(filter_rec), ALLOC_WARNING));
        if (!entries)
            return false;
        std::copy(rules.begin(), rules.end(), entries);
    }
    section_list_release(*list);
    // The list owns the array from here on. A grid without rows gives a null array and a count of
    // 0.
    list->entries = entries;
    list->count = static_cast<int32_t>(rules.size());
    return true;
}

void CFilterBasePanel::MarkModified()
{
    if (m_pDocument)
        m_pDocument->SetSectionModified(true, GetSectionFlags());
}

// The rule of the grid's current row, where the form's choices are written at once. The address
// and port texts use ShownRule instead: by the time such a field is left, another row may already
// be the current one.
filter_rec* CFilterBasePanel::CurrentRule() const
{
    return m_pGrid->GetRule(-1);
}

// Marks the section but does not redraw the row; callers whose bit shows in the grid call
// RefreshRow themselves.
void CFilterBasePanel::SetOption(uint32_t bit, bool on)
{
    filter_rec* rule = CurrentRule();
    if (!rule)
        return;
    if (on)
        rule->options |= bit;
    else
        rule->options &= ~bit;
    MarkModified();
}

// The second argument counts only when the form is switched off. A disabled rule passes true to
// keep its Disabled box in reach; with no rule shown it is false and all 22 controls are off.
void CFilterBasePanel::EnableForm(bool enable, bool enable_disabled_box)
{
    EnableControls(FORM_CONTROL_COUNT, FORM_CONTROLS, enable);
    if (!enable && enable_disabled_box)
        m_pDisabled->setEnabled(true);
}

void CFilterBasePanel::FillDocumentChoices()
{
    // The choice is remembered as text, since the refilled list may hold the same name at another
    // position.
    const QString protocol = m_pProtocol->currentText();
    m_pProtocol->clear();
    m_pProtocol->addItem(QStringLiteral("<ALL>"), 255);
    m_pProtocol->addItem(QStringLiteral("TCP"), 6);
    m_pProtocol->addItem(QStringLiteral("UDP"), 17);
    m_pProtocol->addItem(QStringLiteral("ICMP"), 1);
    const QString time_base = m_pTimeBase->currentText();
    m_pTimeBase->clear();
    m_pTimeBase->addItem(QString::fromLatin1(ANY_TIME_TEXT), ANY_TIME);
    if (m_pDocument) {
        const config_image& image = m_pDocument->m_Config;
        for (int32_t i = 0; i < section_list_size(image.protocols); i++)
            m_pProtocol->addItem(field_text(image.protocols.entries[i].name), image.protocols.entries[i].number);
        for (int32_t i = 0; i < section_list_size(image.time_groups); i++)
            m_pTimeBase->addItem(field_text(image.time_groups.entries[i].name));
    }
    // A name that has gone from the document gives -1 and an empty choice; the rule itself is not
    // changed by this.
    m_pProtocol->setCurrentIndex(find_text(m_pProtocol, protocol, Qt::CaseSensitive));
    m_pTimeBase->setCurrentIndex(find_text(m_pTimeBase, time_base, Qt::CaseSensitive));
}

void CFilterBasePanel::showEvent(QShowEvent* event)
{
    CSectionPanel::showEvent(event);
    // The document's protocols and time groups can have changed while the panel was hidden, so
    // both lists are filled again.
    if (m_bInitialized)
        FillDocumentChoices();
}

void CFilterBasePanel::hideEvent(QHideEvent* event)
{
    CSectionPanel::hideEvent(event);
    // The helper exists only after OnInitDialog, and a hide event may come before that.
    if (m_pPortHelper)
        m_pPortHelper->hide();
    if (m_bInitialized)
        FillDocumentChoices();
}

void CFilterBasePanel::resizeEvent(QResizeEvent* event)
{
    CSectionPanel::resizeEvent(event);
    if (m_bInitialized)
        OnSizeFitGrid(this, m_pGrid);
}

void CFilterBasePanel::OnCurrentRowMoved(int row, int)
{
    ShowRule(row);
}

// Forgets the entry and switches the controls off, but leaves their texts standing. They do no
// harm there: without a shown entry TakeFormFields has no rule to write them to.
void CFilterBasePanel::ShowNoRule()
{
    m_pShownEntry = nullptr;
    EnableForm(false, false);
}

filter_rec* CFilterBasePanel::ShownRule() const
{
    if (!m_pShownEntry)
        return nullptr;
    // The remembered entry may have been freed along with its row, so the pointer is only
    // compared, and the rule is reached through a row that still holds it. If no row does, there
    // is no shown rule.
    for (ROWCOL r = 1; r <= m_pGrid->GetRowCount(); r++)
        if (CFilterEntry* entry = m_pGrid->GetEntry(static_cast<int>(r)); entry == m_pShownEntry)
            return &entry->m_Filter;
    return nullptr;
}

void CFilterBasePanel::ShowRule(int row)
{
    CFilterEntry* entry = m_pGrid->GetEntry(row);
    // A row without an entry, such as the header, leaves the form as it is.
    if (!entry)
        return;
    // From here on address and port texts belong to this entry, whichever row becomes current
    // later.
    m_pShownEntry = entry;
    const filter_rec& rule = entry->m_Filter;
    m_pDescription->setText(field_text(rule.description));
    const QString group = field_text(rule.time_group);
    // No group name means any time, at index 0. A name the document does not know gives -1, an
    // empty choice.
    m_pTimeBase->setCurrentIndex(group.isEmpty() ? 0 : find_text(m_pTimeBase, group, Qt::CaseInsensitive));
    m_pType->setCurrentIndex((rule.options & FILTER_OPT_ACCEPT) ? 0 : 1);
    const bool disabled = (rule.options & FILTER_OPT_DISABLED) != 0;
    m_pDisabled->setChecked(disabled);
    // Has to come before the ShowAddress calls: it switches the IP and mask fields on with all the
    // others, and ShowAddress then switches them off again for an end that names an object.
    EnableForm(!disabled, true);

    m_pInterface->clear();
    m_pInterface->addItems({QString::fromLatin1(g_szNothingChosen), QString::fromLatin1(g_szAnyInterface)});
    if (CVelkadmApp* app = GetVelkadmApp())
        m_pInterface->addItems(app->m_InterfaceNames);
    const QString interface = field_text(rule.interface);
    if (interface.trimmed().isEmpty()) {
        m_pInterface->setCurrentIndex(1);
    } else {
        const int index = find_text(m_pInterface, interface, Qt::CaseSensitive);
        m_pInterface->setCurrentIndex(index >= 2 ? index : 0);
    }
    int protocol = -1;
    // The first entry with the number wins. The fixed protocols come first, so 6 shows as TCP even
    // if the document has its own name for 6.
    for (int i = 0; i < m_pProtocol->count() && protocol < 0; i++)
        if (m_pProtocol->itemData(i).toUInt() == rule.protocol)
            protocol = i;
    m_pProtocol->setCurrentIndex(protocol);
    // Should a rule carry both log bits, it shows as "Yes".
    m_pLog->setCurrentIndex((rule.options & FILTER_OPT_LOG) ? 1 : (rule.options & FILTER_OPT_NO_LOG) ? 2 : 0);
    for (const option_box& box : OPTION_BOXES)
        findChild<QCheckBox*>(ControlName(box.id))->setChecked((rule.options & box.bit) != 0);
    findChild<QCheckBox*>(ControlName(IDC_FILTER_BROADCAST))->setChecked((rule.options & FILTER_OPT_BROADCAST) != 0);
    ShowAddress(rule.source, disabled, m_pSrcObject, m_pSrcIp, m_pSrcMask, m_pSrcPorts);
    ShowAddress(rule.destination, disabled, m_pDstObject, m_pDstIp, m_pDstMask, m_pDstPorts);
}

void CFilterBasePanel::ShowAddress(const filter_end& end, bool disabled, QComboBox* object, QComboBox* ip,
                                   QComboBox* mask, QLineEdit* ports)
{
    // Filled anew for each rule shown, so address objects added or renamed since the last one
    // appear.
    fill_object_list(object);
    const address_ref& ref = end.address;
    if (ref.is_literal()) {
        object->setCurrentIndex(find_text(object, QString::fromLatin1(g_szUseIPAddress), Qt::CaseSensitive));
        ip->setEditText(CIPAddress(ref.address()).GetText());
        mask->setEditText(CIPAddress(ref.address2()).GetText());
        ip->setEnabled(!disabled);
        mask->setEnabled(!disabled);
    } else {
        const QString name = field_text(ref.object_name);
        int index = name.isEmpty() ? -1 : find_text(object, name, Qt::CaseInsensitive);
        if (index < 0 || object->itemText(index) == QLatin1String(g_szUseIPAddress))
            index = find_text(object, QString::fromLatin1(g_szNothingChosen), Qt::CaseSensitive);
        object->setCurrentIndex(index);
        ip->setEditText(QString());
        mask->setEditText(QString());
        ip->setEnabled(false);
        mask->setEnabled(false);
    }
    QString text;
    if (end.port_count > 0)
        FormatPortSpec(end.port_count, end.ports, end.port_range, &text);
    ports->setText(text);
}

// Applies the object list's choice to one end of the current rule. There are three cases: a
// literal address, nothing chosen, or a named object. Only the first leaves the IP and mask fields
// usable, and they are emptied in the other two.
void CFilterBasePanel::OnObjectChosen(bool source)
{
    filter_rec* rule = CurrentRule();
    if (!rule)
        return;
    QComboBox* object = source ? m_pSrcObject : m_pDstObject;
    QComboBox* ip = source ? m_pSrcIp : m_pDstIp;
    QComboBox* mask = source ? m_pSrcMask : m_pDstMask;
    address_ref& ref = source ? rule->source.address : rule->destination.address;
    const QString text = object->currentText();
    const bool literal = text == QLatin1String(g_szUseIPAddress);
    if (literal) {
        // An object's name is no address: the literal starts from nothing.
        if (!ref.is_literal())
            std::memset(ref.object_name, 0, sizeof ref.object_name);
        ref.type |= ADDRESS_REF_LITERAL;
        ref.set_kind(ADDRESS_KIND_NETWORK);
        // The texts come from the reference itself, so choosing the literal entry again on an end
        // that is already literal keeps its numbers.
        ip->setEditText(CIPAddress(ref.address()).GetText());
        mask->setEditText(CIPAddress(ref.address2()).GetText());
    } else if (text == QLatin1String(g_szNothingChosen)) {
        // A literal's words are no name either.
        if (ref.is_literal())
            std::memset(ref.object_name, 0, sizeof ref.object_name);
        ref.type &= ~ADDRESS_REF_LITERAL;
        ip->setEditText(QString());
        mask->setEditText(QString());
    } else {
        ref.type &= ~ADDRESS_REF_LITERAL;
        // put_field clears the whole field first, so a former literal's numbers do not survive
        // behind the name.
        put_field(ref.object_name, sizeof ref.object_name, text);
        ip->setEditText(QString());
        mask->setEditText(QString());
    }
    ip->setEnabled(literal);
    mask->setEnabled(literal);
    MarkModified();
}

// Takes an IP or mask text into the rule. The result says whether the text was an address, not
// whether the rule changed; OnAddressLeft uses it to decide what goes into the recent list.
bool CFilterBasePanel::TakeAddress(filter_rec* rule, QComboBox* combo)
{
    uint8_t parts[4];
    // A switched-off field belongs to an end that names an object, and writing an address there
    // would overwrite the name.
    if (!rule || !combo->isEnabled() || !ParseIPAddress(combo->currentText().toStdString(), parts))
        return false;
    const bool is_mask = combo == m_pSrcMask || combo == m_pDstMask;
    address_ref& ref = (combo == m_pSrcIp || combo == m_pSrcMask) ? rule->source.address : rule->destination.address;
    const uint32_t value = CIPAddress(parts[0], parts[1], parts[2], parts[3]).GetValue();
    // Compared first, so that passing through a field without changing it does not mark the
    // section modified.
    if ((is_mask ? ref.address2() : ref.address()) != value) {
        if (is_mask)
            ref.set_address2(value);
        else
            ref.set_address(value);
        MarkModified();
    }
    return true;
}

bool CFilterBasePanel::TakePorts(filter_rec* rule, QLineEdit* field, int* message_id)
{
    *message_id = 0;
    // Nothing to read counts as success, so that callers carry on.
    if (!rule || !field->isEnabled())
        return true;
    filter_end& end = field == m_pSrcPorts ? rule->source : rule->destination;
    // Read beside the rule: a text that does not read keeps the old ports.
    filter_end read = end;
    if (!ParsePortSpec(field->text(), &read, message_id)) {
        // A range that does not read reports no message of its own, so the general one stands in.
        if (*message_id == 0)
            *message_id = IDS_INVALID_PORT;
        return false;
    }
    // The copy began equal to the rule's end and the parse touched only its ports, so a difference
    // here means the ports have changed.
    if (std::memcmp(&read, &end, sizeof end) != 0) {
        end = read;
        MarkModified();
    }
    return true;
}

bool CFilterBasePanel::TakeFormFields(QLineEdit** field, int* message_id)
{
    filter_rec* rule = ShownRule();
    if (!rule)
        return true;
    // An address that does not read is passed over and the rule keeps its former value. Only a
    // port text can stop the caller.
    for (QComboBox* combo : {m_pSrcIp, m_pSrcMask, m_pDstIp, m_pDstMask})
        TakeAddress(rule, combo);
    for (QLineEdit* ports : {m_pSrcPorts, m_pDstPorts}) {
        // Stops at the first failure, so when both texts are wrong the source ports are reported
        // and the destination ports are left unread.
        if (!TakePorts(rule, ports, message_id)) {
            *field = ports;
            return false;
        }
    }
    return true;
}

// The form of TakeFormFields for the edit commands, which give up when it answers false. Without
// it, a command that moves or frees rows could lose what was typed while the focus stayed in the
// field.
bool CFilterBasePanel::TakeFormFieldsOrReport()
{
    QLineEdit* field = nullptr;
    int message_id = 0;
    if (TakeFormFields(&field, &message_id))
        return true;
    m_pPendingPortError = nullptr;
    OnFieldError(field == m_pSrcPorts ? IDC_FILTER_SRC_PORTS : IDC_FILTER_DST_PORTS, message_id);
    return false;
}

void CFilterBasePanel::OnAddressLeft(QComboBox* combo)
{
    // Only an address goes into the rule and the recent list; any other
    // text changes nothing.
    if (TakeAddress(ShownRule(), combo))
        if (CVelkadmApp* app = GetVelkadmApp())
            app->AddComboTextToMru(combo == m_pSrcMask || combo == m_pDstMask, combo->currentText(), false);
}

void CFilterBasePanel::OnPortsLeft(QLineEdit* field)
{
    int message_id = 0;
    // This runs within a focus change, so the message is posted and not shown here.
    if (!TakePorts(ShownRule(), field, &message_id))
        PostPortError(field, message_id);
}

void CFilterBasePanel::PostPortError(QLineEdit* field, int message_id)
{
    // A message box inside a focus change would fight it for the focus.
    m_pPendingPortError = field;
    // Kept for comparison only, as the entry may be gone by the time the queued call runs.
    CFilterEntry* entry = m_pShownEntry;
    // With the panel as the context object, Qt drops the queued call if the panel is destroyed
    // first.
    QMetaObject::invokeMethod(
        this,
        [this, field, message_id, entry] {
            // Someone else has reported the error in the meantime and cleared the field, or a
            // later error in the other port field has taken its place.
            if (m_pPendingPortError != field)
                return;
            m_pPendingPortError = nullptr;
            // Back to the field while it still shows that rule.
            if (entry && entry == m_pShownEntry)
                OnFieldError(field == m_pSrcPorts ? IDC_FILTER_SRC_PORTS : IDC_FILTER_DST_PORTS, message_id);
            else
                AfxMessageBox(LoadResString(message_id), MB_OK);
        },
        Qt::QueuedConnection);
}

void CFilterBasePanel::FocusControl(int id)
{
    // Queued, so the focus moves after the event or command now running has finished. The control
    // is looked up at that time, and a missing one is ignored.
    QMetaObject::invokeMethod(
        this,
        [this, id] {
            if (QWidget* control = GetDlgItem(id))
                control->setFocus();
        },
        Qt::QueuedConnection);
}

QComboBox* CFilterBasePanel::AddressCombo(QObject* watched) const
{
    // In an editable combo box the keyboard focus can sit on its inner line edit, so events of
    // either widget count for the combo.
    for (QComboBox* combo : {m_pSrcIp, m_pSrcMask, m_pDstIp, m_pDstMask})
        if (combo && (watched == combo || watched == combo->lineEdit()))
            return combo;
    return nullptr;
}

bool CFilterBasePanel::eventFilter(QObject* watched, QEvent* event)
{
    const bool focus_in = event->type() == QEvent::FocusIn;
    const bool focus_out = event->type() == QEvent::FocusOut;
    // Only the form's own fields: the base sees the events of every widget
    // of the application, the helper's and the other choices' among them.
    // A list or menu popping up, or another window taking the keyboard,
    // is no visit of the field.
    const Qt::FocusReason reason =
        focus_in || focus_out ? static_cast<QFocusEvent*>(event)->reason() : Qt::OtherFocusReason;
    if ((focus_in || focus_out) && m_bInitialized && reason != Qt::PopupFocusReason &&
        reason != Qt::ActiveWindowFocusReason) {
        if (QComboBox* combo = AddressCombo(watched)) {
            const bool is_mask = combo == m_pSrcMask || combo == m_pDstMask;
            if (focus_out)
                OnAddressLeft(combo);
            else if (CVelkadmApp* app = GetVelkadmApp())
                app->FillComboFromMru(is_mask, combo);
        } else if ((watched == m_pSrcPorts || watched == m_pDstPorts) && m_pPortHelper) {
            auto* field = static_cast<QLineEdit*>(watched);
            if (focus_in) {
                // The last argument is the control that follows the field: the source ports lead
                // on to the destination object, and the destination ports back to the description.
                m_pPortHelper->SetTarget(field, field == m_pDstPorts ? IDC_FILTER_DESCRIPTION : IDC_FILTER_DST_OBJECT);
                // In expert mode the helper is given its target but is not brought up.
                if (!m_pDocument || !m_pDocument->m_bExpertMode)
                    m_pPortHelper->show();
            } else {
                // Going over to the helper is no leaving: it writes the field.
                QWidget* next = QApplication::focusWidget();
                // No focus widget at all counts as leaving. When the focus goes to the helper the
                // ports are not read yet; its Applied signal takes care of that.
                if (!next || !m_pPortHelper->isAncestorOf(next)) {
                    m_pPortHelper->hide();
                    OnPortsLeft(field);
                }
            }
        }
    }
    // The event goes on in every case; the work above only observes it.
    return CSectionPanel::eventFilter(watched, event);
}

// ---- the edit commands ----

void CFilterBasePanel::Insert()
{
    // The limit is tested here as well as in OnUpdateInsert. The form's texts are read last, so a
    // refused insert brings up no message about ports.
    if (!m_pDocument || m_pGrid->GetRowCount() >= FILTERS_INSERT_LIMIT || !TakeFormFieldsOrReport())
        return;
    MarkModified();
    // The new rule goes to the end of the list, wherever the current row is, and becomes the only
    // selected row.
    const ROWCOL row = m_pGrid->InsertEntry(std::make_unique<CFilterEntry>(), true, -1);
    ShowRule(static_cast<int>(row));
    FocusControl(IDC_FILTER_DESCRIPTION);
}

void CFilterBasePanel::OnUpdateInsert(CCmdUI* ui)
{
    ui->Enable(m_pDocument && m_pGrid->GetRowCount() < FILTERS_INSERT_LIMIT);
}

void CFilterBasePanel::Delete()
{
    // The rule shown may stay: what was typed into it counts.
    if (!TakeFormFieldsOrReport())
        return;
    // The form lets go of its entry before the rows are deleted, since the deletion frees the
    // entries.
    ShowNoRule();
    m_pGrid->DeleteSelectedRows();
}

void CFilterBasePanel::OnUpdateDelete(CCmdUI* ui)
{
    std::vector<ROWCOL> rows;
    ui->Enable(m_pGrid->GetSelectedRows(rows, false) > 0);
}

void CFilterBasePanel::Copy()
{
    std::vector<ROWCOL> rows;
    if (m_pGrid->GetSelectedRows(rows, false) == 0 || !TakeFormFieldsOrReport())
        return;
    g_FilterClipboard.clear();
    g_FilterClipboard.shrink_to_fit();
    // The clipboard follows the order of the rules and not that of the selection: rows 5 and 2 are
    // copied as 2, then 5.
    std::sort(rows.begin(), rows.end());
    try {
        // Reserving first puts a lack of memory here, before any rule is copied: the clipboard
        // then stays empty instead of holding part of the selection.
        g_FilterClipboard.reserve(rows.size());
    } catch (const std::bad_alloc&) {
        return;
    }
    for (ROWCOL row : rows)
        if (const CFilterEntry* entry = m_pGrid->GetEntry(static_cast<int>(row)); row != 0 && entry)
            g_FilterClipboard.push_back(entry->m_Filter);
}

void CFilterBasePanel::OnUpdateCopy(CCmdUI* ui)
{
    OnUpdateDelete(ui);
}

void CFilterBasePanel::Cut()
{
    // One report of a port text that does not read, not one per step.
    if (!TakeFormFieldsOrReport())
        return;
    // The clipboard holds the rules by value, so the deletion that follows can free the entries.
    // Both steps read the form again and find nothing left to report.
    Copy();
    Delete();
}

void CFilterBasePanel::OnUpdateCut(CCmdUI* ui)
{
    OnUpdateDelete(ui);
}

void CFilterBasePanel::Paste()
{
    if (!TakeFormFieldsOrReport())
        return;
    std::vector<ROWCOL> rows;
    m_pGrid->GetSelectedRows(rows, false);
    std::sort(rows.begin(), rows.end());
    // Rules are laid over the selected rows one to one, and unequal numbers need the user's
    // consent. With three rows selected and two rules copied, the first two rows are overwritten
    // and the third stays as it is.
    const size_t selected = rows.size();
    const size_t copied = g_FilterClipboard.size();
    if (selected < copied && AfxMessageBox(QString::fromLatin1(MSG_PASTE_TOO_FEW), MB_OKCANCEL) != IDOK)
        return;
    if (selected > copied && AfxMessageBox(QString::fromLatin1(MSG_PASTE_TOO_MANY), MB_OKCANCEL) != IDOK)
        return;
    if (selected == 0)
        return;
    const bool undo = m_pGrid->SetUndoRecording(false);
    for (size_t i = 0; i < std::min(selected, copied); i++) {
        if (rows[i] == 0)
            continue;
        if (CFilterEntry* entry = m_pGrid->GetEntry(static_cast<int>(rows[i]))) {
            // Only the rule inside the entry is replaced. The entry object stays, so the pointers
            // held by the row and by the form remain good.
            entry->m_Filter = g_FilterClipboard[i];
            m_pGrid->RefreshRow(static_cast<int>(rows[i]));
        }
    }
    m_pGrid->SetUndoRecording(undo);
    m_pGrid->SetCurrentCell(rows[0], 1);
    // The form has to be filled again even if this row was already the current one. Otherwise it
    // would keep the former address and port texts, and the next TakeFormFields would write them
    // over the pasted rule.
    ShowRule(static_cast<int>(rows[0]));
}

void CFilterBasePanel::OnUpdatePaste(CCmdUI* ui)
{
    std::vector<ROWCOL> rows;
    ui->Enable(!g_FilterClipboard.empty() && m_pGrid->GetSelectedRows(rows, false) > 0);
}

void CFilterBasePanel::PasteInsert()
{
    std::vector<ROWCOL> rows;
    if (m_pGrid->GetSelectedRows(rows, false) != 1 || g_FilterClipboard.empty() || !TakeFormFieldsOrReport())
        return;
    // Kept before the selection is cleared, as the new rows are placed from it.
    const ROWCOL selected = rows[0];
    MarkModified();
    m_pGrid->ClearSelection();
    // A copy: the clipboard stays as it is whatever the rows do.
    const std::vector<filter_rec> rules = g_FilterClipboard;
    // Each rule goes below the one before it: with row 4 selected, three rules become rows 5, 6
    // and 7 in clipboard order.
    for (size_t i = 0; i < rules.size(); i++)
        m_pGrid->InsertEntry(std::make_unique<CFilterEntry>(rules[i]), false, static_cast<int>(selected + i));
    // Column 0 is the row header, which never holds the current cell.
    m_pGrid->SetCurrentCell(selected + 1, 1);
    ShowRule(static_cast<int>(selected + 1));
    FocusControl(IDC_FILTER_DESCRIPTION);
}

void CFilterBasePanel::OnUpdatePasteInsert(CCmdUI* ui)
{
    std::vector<ROWCOL> rows;
    ui->Enable(!g_FilterClipboard.empty() && m_pGrid->GetSelectedRows(rows, false) == 1);
}

void CFilterBasePanel::Default()
{
    if (m_pDocument && AfxMessageBox(IDS_CONFIRM_DEFAULT, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        // Writes the defaults straight into the section, so the grid has to be loaded again below;
        // edits that were only in the grid are dropped.
        default_filters_setup(nullptr, &m_pDocument->m_Config, m_nFilterType, List());
        MarkModified();
        UpdateData(false);
    }
    // Reached after a refusal too, so the form is closed either way until a row is picked.
    ShowNoRule();
}

void CFilterBasePanel::OnUpdateDefault(CCmdUI* ui)
{
    OnUpdateAlwaysEnabled(ui);
}

bool CFilterBasePanel::Reload()
{
    ShowNoRule();
    if (!m_pDocument || !m_pDocument->m_pConnection) {
        // The reason for the failure is passed on in errno, here as in the failed read below.
        errno = ENOTCONN;
        return false;
    }
    // Read beside the section: a failed read leaves it (and the grid) as it was.
    section_list<filter_rec> scratch{};
    // The scratch list replaces the section as a whole further down, so it has to carry the
    // section's flags or they would be lost.
    scratch.flags = List()->flags;
    const bool read = SectionExchange(m_pDocument, [this, &scratch](config_store* connection) {
        return filters_load(connection, &m_pDocument->m_Config, m_nFilterType, &scratch);
    });
    if (!read) {
        // Releasing the list may change errno, so the reason for the failed read is set aside and
        // put back.
        const int error = errno;
        section_list_release(scratch);
        errno = error;
        return false;
    }
    // The old array is freed first and the scratch array then changes hands by plain assignment.
    // The scratch list must not be released after that, or the section would point to freed
    // memory.
    section_list_release(*List());
    *List() = scratch;
    // The section now equals what was read. The grid is not touched here and shows the new rules
    // once DoDataExchange loads them.
    m_pDocument->SetSectionModified(false, GetSectionFlags());
    return true;
}

bool CFilterBasePanel::Save(CDataExchange* pDX)
{
    // Stores the grid's rows in the section first, because the call below sends the section and
    // not the grid.
    DoDataExchange(pDX);
    return SendSection(m_pDocument, GetSectionFlags(), [this](config_store* connection) {
        return filters_save(connection, m_nFilterType, List(), 1) != 0;
    });
}

// ---- the three lists ----

CRemoteAccessFiltersPanel::CRemoteAccessFiltersPanel(QWidget* parent)
    : CFilterBasePanel(IDD_FILTERS_PANEL, FILTER_TYPE_REMOTE_ACCESS, QStringLiteral("Remote Access Filters"), parent)
{
}

COutboundFiltersPanel::COutboundFiltersPanel(QWidget* parent)
    : CFilterBasePanel(IDD_FILTERS_PANEL, FILTER_TYPE_OUTBOUND, QStringLiteral("Outbound Filters"), parent)
{
}

// The three panels share one template and all of their behaviour; the filter type passed here is
// what decides which list is shown, loaded and saved.
CPassThroughFiltersPanel::CPassThroughFiltersPanel(QWidget* parent)
    : CFilterBasePanel(IDD_FILTERS_PANEL, FILTER_TYPE_PASSTHROUGH, QStringLiteral("IP Pass Through Filters"), parent)
{
}
