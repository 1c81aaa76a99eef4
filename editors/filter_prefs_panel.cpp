// filter_prefs_panel.cpp -- the filter preferences panel and its pages.
#include "editors/filter_prefs_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdlib>
#include <cstring>

#include "config/bytes.h"
#include "config/filters.h"
#include "editors/record_commands.h"
#include "editors/record_section.h"
#include "editors/record_text.h"
#include "editors/validators.h"
#include "shell/baud_rates.h"
#include "shell/velkadm_app.h"
#include "shell/velkadm_doc.h"
#include "uikit/ddx.h"

namespace {

// Length limit for the email and pager texts, checked by DDV_MaxChars. The SNMP page uses it too,
// passing one more as the size of its copy.
constexpr int TEXT_MAX = 55;
constexpr int TIMEOUT_CHARS = 5;
// The bits that the protocol list on the Logging page owns. They are cleared together before the
// chosen one is set, so a save leaves at most one protocol choice in log_flags.
constexpr uint32_t LOG_PROTOCOL_BITS = FILTPARMS_LOG_UDP | FILTPARMS_LOG_TCP | FILTPARMS_LOG_ICMP | FILTPARMS_LOG_ALL;

// Page controls, by the template ids of each page.
constexpr int IDC_ALARMS_PER_EMAIL = 1011, IDC_ALARM_THRESHOLD = 1012, IDC_ALARM_WINDOW = 1013,
              IDC_REVERSE_DNS = 1205, IDC_PAGE_AT_THRESHOLD = 1018;
// Ids are unique within a page, not across the sheet: 1013 is the alarm window on the Alarms page
// and the To field here. A control must therefore be looked up through its own page.
constexpr int IDC_EMAIL_ENABLE = 1019, IDC_EMAIL_SERVER = 1135, IDC_EMAIL_FROM = 1136, IDC_EMAIL_TO = 1013,
              IDC_EMAIL_SERVER_LABEL = 1194, IDC_EMAIL_FROM_LABEL = 1195, IDC_EMAIL_TO_LABEL = 1196;
constexpr int IDC_LOG_PROTOCOLS = 1061, IDC_LOG_RECEIVED = 1014, IDC_LOG_REJECTED = 1062, IDC_LOG_ACCEPTED = 1026,
              IDC_LOG_MATCHED = 1063;
// IDC_PAGER_COM1 is the first of four consecutive ids, 1140 to 1143, for COM1 to COM4. The page
// builds and tests the others by adding 0 to 3, so the numbers after it must stay free on this
// page.
constexpr int IDC_PAGER_ENABLE = 1139, IDC_PAGER_COM1 = 1140, IDC_PAGER_SPEED = 1106, IDC_PAGER_PHONE = 1011,
              IDC_PAGER_CODE = 1012;
constexpr int IDC_SNMP_ENABLE = 1237, IDC_SNMP_MANAGER = 1138, IDC_SNMP_LABEL = 1078, IDC_SNMP_GROUP = 1092;

CVelkadmDoc* document()
{
    return GetCurrentDocument();
}

// Names the widget after its id and places it in the layout. The name is the link between control
// and id: the pager page even reads the number back out of it. Returns the widget so that callers
// can connect signals to it.
template <typename T>
T* add(QWidget* page, QLayout* layout, int id, T* widget)
{
    widget->setObjectName(ControlName(id));
    // A form layout takes the widget as a row of its own across both columns, which suits a check
    // box that carries its own text.
    if (auto* form = qobject_cast<QFormLayout*>(layout))
        form->addRow(widget);
    else
        layout->addWidget(widget);
    (void)page;
    return widget;
}

// Adds a captioned edit field. With label_id left at 0 the caption gets no object name, so it
// cannot be enabled or disabled by id and the pager page's sweep passes it by.
QLineEdit* add_edit(QWidget* page, QFormLayout* form, int id, const QString& label, int label_id = 0)
{
    auto* edit = new QLineEdit(page);
    edit->setObjectName(ControlName(id));
    auto* caption = new QLabel(label, page);
    if (label_id)
        caption->setObjectName(ControlName(label_id));
    form->addRow(caption, edit);
    return edit;
}

QCheckBox* add_check(QWidget* parent, QLayout* layout, int id, const QString& text)
{
    return add(parent, layout, id, new QCheckBox(text, parent));
}

// Moves a fixed-size character field through a QString. Taking the array by reference keeps its
// length N known to the record helpers, and the record is written on a save alone, after the
// length check.
template <size_t N>
void exchange_text(CDataExchange* pDX, int id, char (&field)[N], int max_chars)
{
    QString text = RecordFieldText(field);
    DDX_Text(pDX, id, text);
    DDV_MaxChars(pDX, text, max_chars);
    if (pDX->m_bSaveAndValidate)
        SetRecordField(field, text);
}

// A timeout: shown as a signed decimal, read back as the number the text
// begins with (0 when it begins with none).
void exchange_timeout(CDataExchange* pDX, int id, uint32_t& value)
{
    // If the page has no such edit field the value stays as it was.
    auto* edit = qobject_cast<QLineEdit*>(pDX->PrepareEditCtrl(id));
    if (!edit)
        return;
    if (!pDX->m_bSaveAndValidate) {
        // Five characters allow typed values from -9999 to 99999.
        edit->setMaxLength(TIMEOUT_CHARS);
        // The signed casts here and on reading mirror each other: a stored 0xFFFFFFFF is shown as
        // -1, and -1 typed is stored as 0xFFFFFFFF again.
        edit->setText(QString::number(static_cast<int32_t>(value)));
        return;
    }
    // The byte array has to outlive the strtol call, which reads from its buffer. Text such as
    // "12abc" gives 12, and an empty field gives 0.
    const QByteArray text = edit->text().toLatin1();
    value = static_cast<uint32_t>(static_cast<int32_t>(std::strtol(text.constData(), nullptr, 10)));
}

}  // namespace

// ---- the page base ----

CFiltPrefPage::CFiltPrefPage(QWidget* parent) : CDialogWnd(parent) {}

// Common entry for all pages, in both directions. A save is ignored until the page has been loaded
// once, because controls that were never filled would otherwise overwrite the records with blanks.
// Without a document nothing happens.
void CFiltPrefPage::DoDataExchange(CDataExchange* pDX)
{
    CVelkadmDoc* doc = document();
    if (!doc || (pDX->m_bSaveAndValidate && !m_bLoaded))
        return;
    // The pages work on the document's own records, not on copies, so a value saved by one page
    // stays in the document even if a later page refuses its own.
    Exchange(pDX, doc->m_Config.filtparms, doc->m_Config.timeouts);
    if (!pDX->m_bSaveAndValidate)
        m_bLoaded = true;
}

// Ties a check box to one bit of a word and leaves the other bits alone. With word 5 and bit 4,
// clearing the box gives 1, and ticking it again gives 5. This is what lets several pages share
// one flags word.
void CFiltPrefPage::ExchangeBit(CDataExchange* pDX, int id, uint32_t& word, uint32_t bit)
{
    int checked = (word & bit) ? 1 : 0;
    DDX_Check(pDX, id, checked);
    if (pDX->m_bSaveAndValidate)
        word = checked ? (word | bit) : (word & ~bit);
}

// Enables the listed controls when the box is checked and disables them otherwise. A missing box
// counts as unchecked, and missing controls are skipped.
void CFiltPrefPage::EnableWith(int box, std::initializer_list<int> ids)
{
    auto* check = qobject_cast<QAbstractButton*>(GetDlgItem(box));
    const bool on = check && check->isChecked();
    for (int id : ids)
        if (QWidget* item = GetDlgItem(id))
            item->setEnabled(on);
}

// ---- Alarms ----

CFiltPrefAlarms::CFiltPrefAlarms(QWidget* parent) : CFiltPrefPage(parent)
{
    auto* form = new QFormLayout(this);
    add_edit(this, form, IDC_ALARMS_PER_EMAIL, QStringLiteral("Maximum alarms per email:"));
    add_edit(this, form, IDC_ALARM_THRESHOLD, QStringLiteral("Send email for alarms when"));
    add_edit(this, form, IDC_ALARM_WINDOW, QStringLiteral("alarms seen in (seconds.)"));
    add_check(this, form, IDC_REVERSE_DNS, QStringLiteral("Attempt to log host names (reverse DNS)"));
    add_check(this, form, IDC_PAGE_AT_THRESHOLD, QStringLiteral("Send page when alarm threshold reached"));
}

// The two check boxes live in log_flags, which the General and Logging pages also edit. Each box
// touches its own bit, so the order in which the pages are saved does not matter.
void CFiltPrefAlarms::Exchange(CDataExchange* pDX, filtparms_rec& parms, timeouts_rec&)
{
    DDX_Text(pDX, IDC_ALARMS_PER_EMAIL, parms.alarms_per_email);
    DDX_Text(pDX, IDC_ALARM_THRESHOLD, parms.alarm_threshold);
    DDX_Text(pDX, IDC_ALARM_WINDOW, parms.alarm_window);
    ExchangeBit(pDX, IDC_REVERSE_DNS, parms.log_flags, FILTPARMS_REVERSE_DNS);
    ExchangeBit(pDX, IDC_PAGE_AT_THRESHOLD, parms.log_flags, FILTPARMS_PAGE_AT_THRESHOLD);
}

// ---- Email Server ----

CPrefPropPage1::CPrefPropPage1(QWidget* parent) : CFiltPrefPage(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* box = add_check(this, layout, IDC_EMAIL_ENABLE, QStringLiteral("       Email Server"));
    auto* form = new QFormLayout;
    layout->addLayout(form);
    add_edit(this, form, IDC_EMAIL_SERVER, QStringLiteral("Server:"), IDC_EMAIL_SERVER_LABEL);
    add_edit(this, form, IDC_EMAIL_FROM, QStringLiteral("From:"), IDC_EMAIL_FROM_LABEL);
    add_edit(this, form, IDC_EMAIL_TO, QStringLiteral("To:"), IDC_EMAIL_TO_LABEL);
    layout->addStretch(1);
    // The clicked signal comes from the user, not from setChecked, so filling the page does not
    // trigger it. Exchange therefore calls EnableWith itself after a load.
    connect(box, &QCheckBox::clicked, this, [this] {
        EnableWith(IDC_EMAIL_ENABLE, {IDC_EMAIL_SERVER, IDC_EMAIL_FROM, IDC_EMAIL_TO, IDC_EMAIL_SERVER_LABEL,
                                      IDC_EMAIL_FROM_LABEL, IDC_EMAIL_TO_LABEL});
    });
}

// The email, pager and SNMP switches share the services byte. ExchangeBit needs a 32-bit word, so
// the byte is widened into a local, one bit is changed, and the result is narrowed back on a save.
// The other pages' switches are carried through unchanged.
void CPrefPropPage1::Exchange(CDataExchange* pDX, filtparms_rec& parms, timeouts_rec&)
{
    uint32_t services = parms.services;
    ExchangeBit(pDX, IDC_EMAIL_ENABLE, services, FILTPARMS_SVC_EMAIL);
    exchange_text(pDX, IDC_EMAIL_SERVER, parms.email_server, TEXT_MAX);
    exchange_text(pDX, IDC_EMAIL_FROM, parms.email_from, TEXT_MAX);
    exchange_text(pDX, IDC_EMAIL_TO, parms.email_to, TEXT_MAX);
    if (pDX->m_bSaveAndValidate)
        parms.services = static_cast<uint8_t>(services);
    else
        EnableWith(IDC_EMAIL_ENABLE, {IDC_EMAIL_SERVER, IDC_EMAIL_FROM, IDC_EMAIL_TO, IDC_EMAIL_SERVER_LABEL,
                                      IDC_EMAIL_FROM_LABEL, IDC_EMAIL_TO_LABEL});
}

// ---- General ----

CPrefPropPage4::CPrefPropPage4(QWidget* parent) : CFiltPrefPage(parent)
{
    auto* layout = new QVBoxLayout(this);
    // The ids written out on this page must match the table in Exchange, which pairs each with its
    // bit.
    add_check(this, layout, 1014, QStringLiteral("Stealth mode"));
    auto* doorknob = new QGroupBox(QStringLiteral("Actions for Doorknob Twists"), this);
    auto* doorknob_layout = new QVBoxLayout(doorknob);
    add_check(doorknob, doorknob_layout, 1145, QStringLiteral("Generate alarm"));
    add_check(doorknob, doorknob_layout, 1018, QStringLiteral("Send email"));
    add_check(doorknob, doorknob_layout, 1148, QStringLiteral("Log"));
    add_check(doorknob, doorknob_layout, 1026, QStringLiteral("ICMP"));
    layout->addWidget(doorknob);
    auto* spoof = new QGroupBox(QStringLiteral("Actions for Address Spoofs"), this);
    auto* spoof_layout = new QVBoxLayout(spoof);
    add_check(spoof, spoof_layout, 1022, QStringLiteral("Generate alarm"));
    add_check(spoof, spoof_layout, 1019, QStringLiteral("Send email"));
    add_check(spoof, spoof_layout, 1021, QStringLiteral("Log"));
    layout->addWidget(spoof);
    layout->addStretch(1);
}

void CPrefPropPage4::Exchange(CDataExchange* pDX, filtparms_rec& parms, timeouts_rec&)
{
    // One table serves loading and saving, so a box cannot be read from one bit and written to
    // another. A new check box needs an entry here as well as in the constructor.
    const struct {
        int id;
        uint32_t bit;
    } boxes[] = {{1014, FILTPARMS_STEALTH},        {1145, FILTPARMS_DOORKNOB_ALARM}, {1018, FILTPARMS_DOORKNOB_EMAIL},
                 {1148, FILTPARMS_DOORKNOB_LOG},   {1026, FILTPARMS_DOORKNOB_ICMP},  {1022, FILTPARMS_SPOOFING_ALARM},
                 {1019, FILTPARMS_SPOOFING_EMAIL}, {1021, FILTPARMS_SPOOFING_LOG}};
    for (const auto& box : boxes)
        ExchangeBit(pDX, box.id, parms.log_flags, box.bit);
}

// ---- Logging ----

CFiltPrefLog::CFiltPrefLog(QWidget* parent) : CFiltPrefPage(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* protocols = new QComboBox(this);
    protocols->setObjectName(ControlName(IDC_LOG_PROTOCOLS));
    // The order of these items is fixed by Exchange: its item numbers and the item_bits table are
    // positions in this list.
    protocols->addItems({QStringLiteral("None"), QStringLiteral("All"), QStringLiteral("ICMP"), QStringLiteral("TCP"),
                         QStringLiteral("UDP")});
    form->addRow(QStringLiteral("Protocol(s) to Log:"), protocols);
    layout->addLayout(form);
    auto* which = new QGroupBox(QStringLiteral("Which Packets?"), this);
    auto* which_layout = new QVBoxLayout(which);
    add_check(which, which_layout, IDC_LOG_RECEIVED, QStringLiteral("Received"));
    add_check(which, which_layout, IDC_LOG_REJECTED, QStringLiteral("Rejected"));
    add_check(which, which_layout, IDC_LOG_ACCEPTED, QStringLiteral("Accepted"));
    add_check(which, which_layout, IDC_LOG_MATCHED, QStringLiteral("Matched"));
    layout->addWidget(which);
    layout->addStretch(1);
}

void CFiltPrefLog::Exchange(CDataExchange* pDX, filtparms_rec& parms, timeouts_rec&)
{
    // The items in list order and the one bit each sets.
    static const uint32_t item_bits[] = {0, FILTPARMS_LOG_ALL, FILTPARMS_LOG_ICMP, FILTPARMS_LOG_TCP, FILTPARMS_LOG_UDP};
    // Picks the list item for the stored bits. If several are set the first test that matches
    // wins, so TCP and ICMP together show as item 3, TCP, and a save then keeps the TCP bit and
    // drops ICMP. With none set, item 0, "None", is shown.
    int item = 0;
    if (parms.log_flags & FILTPARMS_LOG_UDP)
        item = 4;
    else if (parms.log_flags & FILTPARMS_LOG_TCP)
        item = 3;
    else if (parms.log_flags & FILTPARMS_LOG_ICMP)
        item = 2;
    else if (parms.log_flags & FILTPARMS_LOG_ALL)
        item = 1;
    DDX_CBIndex(pDX, IDC_LOG_PROTOCOLS, item);
    // By now DDX_CBIndex has replaced item with the user's choice. The range test guards the table
    // against an index of -1, which a list without a selection has, and that case is stored like
    // "None".
    if (pDX->m_bSaveAndValidate)
        parms.log_flags = (parms.log_flags & ~LOG_PROTOCOL_BITS) | (item >= 0 && item < 5 ? item_bits[item] : 0);
    ExchangeBit(pDX, IDC_LOG_RECEIVED, parms.log_flags, FILTPARMS_LOG_RECEIVED);
    ExchangeBit(pDX, IDC_LOG_REJECTED, parms.log_flags, FILTPARMS_LOG_REJECTED);
    ExchangeBit(pDX, IDC_LOG_ACCEPTED, parms.log_flags, FILTPARMS_LOG_ACCEPTED);
    ExchangeBit(pDX, IDC_LOG_MATCHED, parms.log_flags, FILTPARMS_LOG_MATCHED);
}

// ---- Pager ----

CPrefPropPage3::CPrefPropPage3(QWidget* parent) : CFiltPrefPage(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* box = add_check(this, layout, IDC_PAGER_ENABLE, QStringLiteral("Enable pager support"));
    auto* ports = new QGroupBox(QStringLiteral("Serial Port:"), this);
    auto* ports_layout = new QHBoxLayout(ports);
    // The buttons share one parent, so Qt makes them mutually exclusive. They are numbered in port
    // order, which lets Exchange treat the button index as the port number less one.
    for (int i = 0; i < 4; i++)
        add(ports, ports_layout, IDC_PAGER_COM1 + i, new QRadioButton(QStringLiteral("COM%1").arg(i + 1), ports));
    layout->addWidget(ports);
    auto* form = new QFormLayout;
    auto* speed = new QComboBox(this);
    speed->setObjectName(ControlName(IDC_PAGER_SPEED));
    // The table ends at an entry with a negative index. Rows are added in table order because
    // Exchange uses the result of FindBaudIndex directly as the list position.
    for (int row = 0; g_BaudRates[row].index >= 0; row++)
        speed->addItem(QString::fromLatin1(g_BaudRates[row].text));
    form->addRow(QStringLiteral("Speed:"), speed);
    layout->addLayout(form);
    auto* dialing = new QGroupBox(QStringLiteral("Dialing Info:"), this);
    auto* dialing_form = new QFormLayout(dialing);
    add_edit(dialing, dialing_form, IDC_PAGER_PHONE, QStringLiteral("Phone number:"));
    add_edit(dialing, dialing_form, IDC_PAGER_CODE, QStringLiteral("Code:"));
    layout->addWidget(dialing);
    layout->addStretch(1);
    connect(box, &QCheckBox::clicked, this, &CPrefPropPage3::UpdateEnabling);
}

// Asks about the current document on each call and keeps no answer, so the page follows the
// product of whichever document is open.
bool CPrefPropPage3::IsModelM() const
{
    CProductVersion product;
    return GetProductType(document(), product).GetProductIndex() == PRODUCT_VK_M;
}

// Sets the state of the whole page from the pager box and the product. It runs after a load, on a
// click of the box, and when the page is shown again.
void CPrefPropPage3::UpdateEnabling()
{
    auto* box = qobject_cast<QAbstractButton*>(GetDlgItem(IDC_PAGER_ENABLE));
    const bool on = box && box->isChecked();
    const bool model_m = IsModelM();
    // Walks all descendants, not just direct children, since the port buttons and dialing fields
    // sit inside group boxes.
    for (QWidget* child : findChildren<QWidget*>()) {
        // The box itself must be left out: once unchecked it would be disabled and could not be
        // checked again. Unnamed widgets, such as the group boxes, are skipped too, so their
        // children can be set one by one.
        if (child == box || child->objectName().isEmpty())
            continue;
        // The id is the part of the object name after its first two characters. A name without a
        // number there gives 0, which is outside the port range.
        const int id = child->objectName().mid(2).toInt();
        const bool port = id >= IDC_PAGER_COM1 && id < IDC_PAGER_COM1 + 4;
        // On the VK-M the pager can only use COM2.
        if (port && model_m) {
            // COM1 stays visible but disabled, COM2 follows the pager box, and COM3 and COM4 are
            // hidden.
            child->setEnabled(on && id == IDC_PAGER_COM1 + 1);
            child->setVisible(id < IDC_PAGER_COM1 + 2);
            continue;
        }
        child->setEnabled(on);
        // Brings back COM3 and COM4 if an earlier pass hid them for a VK-M.
        if (port)
            child->setVisible(true);
    }
}

void CPrefPropPage3::OnSetActive()
{
    UpdateEnabling();
}

void CPrefPropPage3::Exchange(CDataExchange* pDX, filtparms_rec& parms, timeouts_rec&)
{
    uint32_t services = parms.services;
    ExchangeBit(pDX, IDC_PAGER_ENABLE, services, FILTPARMS_SVC_PAGER);
    // Stored ports count from 1 and buttons from 0: port 3 selects button 2. A value outside 1 to
    // 4 gives -1, so no button is selected.
    int port = (parms.pager_port >= 1 && parms.pager_port <= 4) ? parms.pager_port - 1 : -1;
    // On the VK-M the page shows COM2 whatever is stored. A later save reads that button and so
    // stores port 2.
    if (!pDX->m_bSaveAndValidate && IsModelM())
        port = 1;
    DDX_Radio(pDX, IDC_PAGER_COM1, port);
    int speed = FindBaudIndex(parms.pager_speed);
    DDX_CBIndex(pDX, IDC_PAGER_SPEED, speed);
    exchange_text(pDX, IDC_PAGER_PHONE, parms.pager_phone, TEXT_MAX);
    exchange_text(pDX, IDC_PAGER_CODE, parms.pager_code, TEXT_MAX);
    if (pDX->m_bSaveAndValidate) {
        parms.services = static_cast<uint8_t>(services);
        // No button keeps the port as stored.
        if (port >= 0)
            parms.pager_port = static_cast<uint8_t>(port + 1);
        // A speed list without a selection stores the fallback rate.
        parms.pager_speed = speed >= 0 ? GetBaudRate(speed) : BAUD_RATE_FALLBACK;
    } else {
        UpdateEnabling();
    }
}

// ---- SNMP ----

CPrefPropPage2::CPrefPropPage2(QWidget* parent) : CFiltPrefPage(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* box = add_check(this, layout, IDC_SNMP_ENABLE, QStringLiteral("Enable SNMP"));
    auto* group = new QGroupBox(QStringLiteral("SNMP Manager Info"), this);
    group->setObjectName(ControlName(IDC_SNMP_GROUP));
    auto* form = new QFormLayout(group);
    auto* manager = new QComboBox(group);
    manager->setEditable(true);
    manager->setObjectName(ControlName(IDC_SNMP_MANAGER));
    // Focus events can arrive at the combo box or at the line edit inside it, so both are watched.
    manager->installEventFilter(this);
    if (manager->lineEdit())
        manager->lineEdit()->installEventFilter(this);
    auto* label = new QLabel(QStringLiteral("Manager IP:"), group);
    label->setObjectName(ControlName(IDC_SNMP_LABEL));
    form->addRow(label, manager);
    layout->addWidget(group);
    layout->addStretch(1);
    // The click runs the same enabling step as showing the page.
    connect(box, &QCheckBox::clicked, this, [this] { OnSetActive(); });
}

void CPrefPropPage2::OnSetActive()
{
    // The group box holds the manager field and its label, while the enabling box lies outside it
    // and so stays usable when the group is disabled.
    EnableWith(IDC_SNMP_ENABLE, {IDC_SNMP_MANAGER, IDC_SNMP_LABEL, IDC_SNMP_GROUP});
}

// Keeps the manager field in step with the application's MRU list: the choices are filled when the
// field gains focus, and its text is handed over when it loses focus. Events are then passed on to
// the base class, so the field still behaves normally.
bool CPrefPropPage2::eventFilter(QObject* watched, QEvent* event)
{
    auto* manager = qobject_cast<QComboBox*>(GetDlgItem(IDC_SNMP_MANAGER));
    CVelkadmApp* app = GetVelkadmApp();
    if (manager && app && (watched == manager || watched == manager->lineEdit())) {
        if (event->type() == QEvent::FocusIn)
            app->FillComboFromMru(false, manager);
        else if (event->type() == QEvent::FocusOut)
            app->AddComboTextToMru(false, manager->currentText(), true);
    }
    return CFiltPrefPage::eventFilter(watched, event);
}

void CPrefPropPage2::Exchange(CDataExchange* pDX, filtparms_rec& parms, timeouts_rec&)
{
    uint32_t services = parms.services;
    ExchangeBit(pDX, IDC_SNMP_ENABLE, services, FILTPARMS_SVC_SNMP_TRAPS);
    QString manager = RecordFieldText(parms.snmp_manager);
    DDX_CBString(pDX, IDC_SNMP_MANAGER, manager);
    if (pDX->m_bSaveAndValidate) {
        parms.services = static_cast<uint8_t>(services);
        // Stored as typed, cut to what the field keeps.
        const QByteArray bytes = manager.toLatin1();
        // The size passed is 56, one more than TEXT_MAX. The bytes are held in a named local
        // because the copy reads from its buffer.
        copy_text(parms.snmp_manager, TEXT_MAX + 1, bytes.constData(), static_cast<size_t>(bytes.size()));
    } else {
        OnSetActive();
    }
}

// ---- Timeouts ----

CPrefPropPage5::CPrefPropPage5(QWidget* parent) : CFiltPrefPage(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* general = new QGroupBox(QStringLiteral("Timeout in seconds"), this);
    auto* general_form = new QFormLayout(general);
    // The ids 1011 to 1018 used here are repeated as plain numbers in Exchange and must agree with
    // it. Several of them also occur on other pages.
    add_edit(general, general_form, 1011, QStringLiteral("TCP:"));
    add_edit(general, general_form, 1012, QStringLiteral("UDP:"));
    add_edit(general, general_form, 1013, QStringLiteral("ICMP:"));
    add_edit(general, general_form, 1014, QStringLiteral("Default:"));
    layout->addWidget(general);
    auto* tcp = new QGroupBox(QStringLiteral("TCP Specific "), this);
    auto* tcp_form = new QFormLayout(tcp);
    add_edit(tcp, tcp_form, 1015, QStringLiteral("Wait for ACK (seconds)"));
    add_edit(tcp, tcp_form, 1016, QStringLiteral("Wait for close: (seconds)"));
    add_check(tcp, tcp_form, 1018, QStringLiteral("Send keep alives?"));
    layout->addWidget(tcp);
    layout->addStretch(1);
}

void CPrefPropPage5::Exchange(CDataExchange* pDX, filtparms_rec&, timeouts_rec& timeouts)
{
    exchange_timeout(pDX, 1011, timeouts.tcp_timeout);
    exchange_timeout(pDX, 1012, timeouts.udp_timeout);
    exchange_timeout(pDX, 1013, timeouts.icmp_timeout);
    exchange_timeout(pDX, 1014, timeouts.timeout5);
    exchange_timeout(pDX, 1015, timeouts.tcp_ack_wait);
    exchange_timeout(pDX, 1016, timeouts.close_wait);
    // The record stores the opposite of what the box says: a set bit means keep alives are off. A
    // stored 1 therefore shows an unchecked box, and checking it stores 0.
    int keep_alives = (timeouts.keepalive_off & TIMEOUTS_KEEPALIVE_OFF) ? 0 : 1;
    DDX_Check(pDX, 1018, keep_alives);
    if (pDX->m_bSaveAndValidate)
        timeouts.keepalive_off = keep_alives ? 0 : 1;
}

// ---- the sheet ----

CFiltPrefPropSheet::CFiltPrefPropSheet(QWidget* parent) : QTabWidget(parent)
{
    // Titles are in page index order, which ShowPage's switch must follow.
    static const char* const titles[PAGE_COUNT] = {"Alarms", "Email Server", "General", "Logging",
                                                   "Pager",  "SNMP",         "Timeouts"};
    for (int i = 0; i < PAGE_COUNT; i++) {
        // Each tab starts as an empty holder with a layout. The page itself is made and put inside
        // by ShowPage when it is first needed.
        m_pTabs[i] = new QWidget(this);
        new QVBoxLayout(m_pTabs[i]);
        addTab(m_pTabs[i], QString::fromLatin1(titles[i]));
    }
    // Connected after the tabs are added, because adding the first tab already changes the current
    // index and would create a page from within this constructor.
    connect(this, &QTabWidget::currentChanged, this, &CFiltPrefPropSheet::OnCurrentChanged);
}

// Makes the page on first use, brings its tab to the front and returns it. An index outside the
// sheet, such as the -1 Qt reports for no current tab, gives null.
CFiltPrefPage* CFiltPrefPropSheet::ShowPage(int index)
{
    if (index < 0 || index >= PAGE_COUNT)
        return nullptr;
    if (!m_pPages[index]) {
        CFiltPrefPage* page = nullptr;
        switch (index) {
        case 0: page = new CFiltPrefAlarms(m_pTabs[index]); break;
        case 1: page = new CPrefPropPage1(m_pTabs[index]); break;
        case 2: page = new CPrefPropPage4(m_pTabs[index]); break;
        case 3: page = new CFiltPrefLog(m_pTabs[index]); break;
        case 4: page = new CPrefPropPage3(m_pTabs[index]); break;
        case 5: page = new CPrefPropPage2(m_pTabs[index]); break;
        default: page = new CPrefPropPage5(m_pTabs[index]); break;
        }
        m_pTabs[index]->layout()->addWidget(page);
        // The page is recorded before the tab is switched below. Switching calls OnCurrentChanged,
        // which comes back here; it then finds the page and the right current index, so nothing is
        // made twice and the recursion ends.
        m_pPages[index] = page;
        // A page is filled from the records when it is made.
        page->UpdateData(false);
    }
    if (currentIndex() != index)
        setCurrentIndex(index);
    return m_pPages[index];
}

void CFiltPrefPropSheet::OnCurrentChanged(int index)
{
    // Must be noted before ShowPage, which creates a missing page. A page just created has set up
    // its controls while loading, so OnSetActive is called for one that existed already.
    const bool made = index >= 0 && index < PAGE_COUNT && m_pPages[index];
    CFiltPrefPage* page = ShowPage(index);
    if (page && made)
        page->OnSetActive();
}

// ---- the panel ----

CFilterPrefsPanel::CFilterPrefsPanel(QWidget* parent) : CSectionPanel(IDD_FILTER_PREFS_PANEL, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CreateTitle(QStringLiteral("Filter Preferences")));
}

bool CFilterPrefsPanel::OnInitDialog()
{
    CSectionPanel::OnInitDialog();
    // A repeated call keeps the sheet with its pages and what they show.
    if (!m_pSheet) {
        m_pSheet = new CFiltPrefPropSheet(this);
        static_cast<QVBoxLayout*>(layout())->addWidget(m_pSheet, 1);
        // Tab 0 is already current, so no change signal would come to create its page; it is asked
        // for directly.
        m_pSheet->ShowPage(0);
    }
    m_pSheet->show();
    return true;
}

bool CFilterPrefsPanel::UpdateData(bool save_and_validate)
{
    CVelkadmDoc* doc = document();
    // The timeouts are copied first because the pages write straight into the document, and
    // afterwards the old values would be gone.
    const timeouts_rec before = doc ? doc->m_Config.timeouts : timeouts_rec{};
    if (!CSectionPanel::UpdateData(save_and_validate))
        return false;
    // The timeouts form a second section with its own flags, which GetSectionFlags and
    // GetSectionBytes do not cover. A byte comparison finds edits to them: changing a timeout from
    // 300 to 600 marks that section modified, while saving the same values again does not.
    if (save_and_validate && m_pDocument &&
        RecordBytes(before) != RecordBytes(m_pDocument->m_Config.timeouts))
        m_pDocument->SetSectionModified(true, &m_pDocument->m_Config.timeouts.flags);
    return true;
}

void CFilterPrefsPanel::DoDataExchange(CDataExchange* pDX)
{
    CSectionPanel::DoDataExchange(pDX);
    if (!m_pSheet)
        return;
    // Pages that were never opened are skipped, so their part of the records stays as it was. Each
    // open page runs its own UpdateData, which keeps the ids repeated between pages apart.
    for (int i = 0; i < CFiltPrefPropSheet::PAGE_COUNT; i++) {
        CFiltPrefPage* page = m_pSheet->Page(i);
        if (!page)
            continue;
        // A page that refuses its values keeps the panel, on that page.
        if (!page->UpdateData(pDX->m_bSaveAndValidate) && pDX->m_bSaveAndValidate) {
            // The tab is switched before failing so that the user sees the refused field. During a
            // load the page's result is ignored.
            m_pSheet->setCurrentIndex(i);
            pDX->Fail();
        }
    }
}

void CFilterPrefsPanel::Default()
{
    if (!m_pDocument || AfxMessageBox(IDS_CONFIRM_DEFAULT, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    config_image& config = m_pDocument->m_Config;
    // Both records are reset because the pages edit both. Their flags words lie inside them, so
    // the sections are marked modified afterwards. This changes the document alone; nothing is
    // sent over the connection here.
    filtparms_default(&config.filtparms);
    timeouts_default(&config.timeouts);
    m_pDocument->SetSectionModified(true, &config.filtparms.flags);
    m_pDocument->SetSectionModified(true, &config.timeouts.flags);
    // Refreshes the pages already made. The others read the new values when they are first opened.
    UpdateData(false);
    update();
}

void CFilterPrefsPanel::OnUpdateDefault(CCmdUI* ui)
{
    OnUpdateAlwaysEnabled(ui);
}

bool CFilterPrefsPanel::Reload()
{
    if (!m_pDocument) {
        errno = ENOTCONN;
        return false;
    }
    config_image& config = m_pDocument->m_Config;
    // Both read beside the sections before either is replaced.
    filtparms_rec parms = config.filtparms;
    timeouts_rec timeouts = config.timeouts;
    if (!m_pDocument->m_pConnection) {
        errno = ENOTCONN;
        return false;
    }
    // The timeouts are read only if the filter parameters were. When either read fails the copies
    // are dropped and the document keeps both old sections.
    const bool read = SectionExchange(m_pDocument, [&parms, &timeouts](config_store* connection) {
        return filtparms_load(connection, &parms) && timeouts_load(connection, &timeouts);
    });
    if (!read)
        return false;
    config.filtparms = parms;
    config.timeouts = timeouts;
    // The copies bring their own flags words along, so the modified marks are cleared after the
    // assignments.
    m_pDocument->SetSectionModified(false, &config.filtparms.flags);
    m_pDocument->SetSectionModified(false, &config.timeouts.flags);
    return true;
}

bool CFilterPrefsPanel::Save(CDataExchange* pDX)
{
    // The controls are exchanged first so that the records sent below hold what the pages show.
    DoDataExchange(pDX);
    if (!m_pDocument)
        return false;
    config_image& config = m_pDocument->m_Config;
    // SendSection is given the flags of the filter parameters alone, so the timeouts section is
    // marked by hand before sending and settled after it.
    m_pDocument->SetSectionModified(true, &config.timeouts.flags);
    // The timeouts are sent only once the filter parameters have been saved, and the result is
    // true when both succeed.
    const bool saved = SendSection(m_pDocument, &config.filtparms.flags, [&config](config_store* connection) {
        return filtparms_save(connection, &config.filtparms, 1) && timeouts_save(connection, &config.timeouts, 1);
    });
    // Clears the mark after success. After a failure of either save the timeouts stay modified,
    // even if they were not the part that failed.
    m_pDocument->SetSectionModified(!saved, &config.timeouts.flags);
    return saved;
}

// The filter parameters stand for the panel here. The timeouts flags are kept by UpdateData,
// Default, Reload and Save themselves.
uint32_t* CFilterPrefsPanel::GetSectionFlags()
{
    return m_pDocument ? &m_pDocument->m_Config.filtparms.flags : nullptr;
}

// Covers the filter parameters only, so a changed timeout does not show in these bytes. Without a
// document the array is empty.
QByteArray CFilterPrefsPanel::GetSectionBytes() const
{
    return m_pDocument ? RecordBytes(m_pDocument->m_Config.filtparms) : QByteArray();
}
