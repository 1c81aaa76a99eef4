// ppp_panel.cpp -- the PPP panel, its sheet and its four pages.
#include "editors/ppp_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

#include "config/ppp.h"
#include "editors/record_commands.h"
#include "editors/record_text.h"
#include "editors/validators.h"
#include "shell/velkadm_app.h"
#include "shell/velkadm_doc.h"
#include "uikit/ddx.h"
#include "uikit/message_sink.h"
#include "uikit/res_strings.h"

namespace {

// Edits the document's one PPP record through four tabbed pages. Each page's DoDataExchange runs
// both ways: a load turns option bits, addresses and texts into control values, and a save reads
// the controls, checks them and only then writes the record. The pages share the record's options
// word, so each changes only its own bits. The sheet makes a page when its tab is first opened,
// and the panel passes loads and commits to the pages made so far. On a commit, a refused field
// brings its page forward and fails the whole panel.
constexpr uint32_t CONNECT_TYPE_BITS[] = {PPP_OPT_ON_DEMAND, PPP_OPT_ON_ENABLE, PPP_OPT_DEDICATED};
// Covers the four lowest bits of the options, all cleared before a new type is set, so that two
// types are not left side by side.
constexpr uint32_t CONNECT_TYPE_MASK = 0xF;
// The index is the row of the parity box, so the order must match the items added in OnInitDialog:
// none, even, odd.
constexpr uint32_t PARITY_BITS[] = {0, PPP_OPT_EVEN_PARITY, PPP_OPT_ODD_PARITY};
// Indexed by the row of the auth type box in the same way: none, CHAP, PAP.
constexpr uint32_t AUTH_BITS[] = {0, PPP_OPT_CHAP, PPP_OPT_PAP};
// The index is the row of the speed box. A speed inserted before 38400 would also shift
// DEFAULT_SPEED_INDEX.
constexpr uint32_t SPEEDS[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 76800, 115200, 230400};
constexpr int DEFAULT_SPEED_INDEX = 5;   // 38400
constexpr int PORT_COUNT = 4;            // COM1 to COM4
constexpr int COM2_INDEX = 1;

// The link options of the Miscellaneous page: local box, remote box, bits.
struct link_option {
    const char* label;
    int local_id, remote_id;
    uint32_t local_bit, remote_bit;
};
// The Miscellaneous page builds, loads and saves its check boxes by walking this table, so a new
// row needs no further code there.
constexpr link_option LINK_OPTIONS[] = {
    {"Van Jacobson compression:", 1121, 1120, PPP_OPT_VJ_ENABLE, PPP_OPT_VJ_ACCEPT},
    {"Predictor 1 compression:", 1117, 1116, PPP_OPT_PRED1_ENABLE, PPP_OPT_PRED1_ACCEPT},
    {"Address/control field compression:", 1113, 1112, PPP_OPT_ACFC_ENABLE, PPP_OPT_ACFC_ACCEPT},
    {"Line quality reports:", 1115, 1114, PPP_OPT_LQR_ENABLE, PPP_OPT_LQR_ACCEPT},
    {"Protocol field compression:", 1119, 1118, PPP_OPT_PFC_ENABLE, PPP_OPT_PFC_ACCEPT},
};

// One check box of the Debug group; its bit belongs to the record's debug word, not to the
// options.
struct debug_option {
    const char* label;
    int id;
    uint32_t bit;
};
constexpr debug_option DEBUG_OPTIONS[] = {
    {"Phase", IDC_PPP_DEBUG_PHASE, PPP_DEBUG_PHASE},
    {"Chat Script", IDC_PPP_DEBUG_CHAT, PPP_DEBUG_CHAT},
    {"LCP", IDC_PPP_DEBUG_LCP, PPP_DEBUG_LCP},
};

// Derives the object name from the control id, the same form that the General page's eventFilter
// compares against to tell its boxes apart.
template <typename W>
W* named(W* widget, int id)
{
    widget->setObjectName(ControlName(id));
    return widget;
}

QLineEdit* add_edit(QFormLayout* form, QWidget* parent, int id, const QString& label)
{
    auto* edit = named(new QLineEdit(parent), id);
    form->addRow(label, edit);
    return edit;
}

QComboBox* add_combo(QFormLayout* form, QWidget* parent, int id, const QString& label, bool editable)
{
    auto* combo = named(new QComboBox(parent), id);
    combo->setEditable(editable);
    // By default Qt adds the typed text to an editable box's list when Enter is pressed; NoInsert
    // stops that.
    if (editable)
        combo->setInsertPolicy(QComboBox::NoInsert);
    form->addRow(label, combo);
    return combo;
}

// COM1 to COM4 in a row of their own, so that they make one radio group.
QWidget* add_port_radios(QWidget* parent, int first_id, QRadioButton* radios[PORT_COUNT])
{
    // The buttons get consecutive ids from first_id on. The Connection page relies on this when it
    // finds a port's button by adding the index to the first id.
    auto* row = new QHBoxLayout(parent);
    for (int i = 0; i < PORT_COUNT; i++) {
        radios[i] = named(new QRadioButton(QStringLiteral("COM%1").arg(i + 1), parent), first_id + i);
        row->addWidget(radios[i]);
    }
    row->addStretch(1);
    return parent;
}

bool bit_set(uint32_t word, uint32_t bit)
{
    return (word & bit) != 0;
}

// A digits-only field: empty is 0; a value past the field's range is
// refused rather than stored cut to its bits.
uint32_t exchange_digits(CDataExchange* pDX, int id, QString& text, uint32_t value, uint32_t max_value)
{
    // A load builds the text from the record's value and hands that value back unchanged; a save
    // reads the text and ignores the value passed in.
    if (!pDX->m_bSaveAndValidate)
        text = QString::number(value);
    DDX_Text(pDX, id, text);
    if (!pDX->m_bSaveAndValidate)
        return value;
    bool ok = true;
    // The conversion clears ok when the number does not fit 64 bits.
    const qulonglong number = text.isEmpty() ? 0 : text.toULongLong(&ok);
    // With a limit of 255, an entry of 300 is cut to 256 for the check, still one too many, and is
    // refused. A failed conversion is passed as -1, below the range. The 64-bit 1 keeps max_value
    // + 1 from wrapping to 0 at the largest 32-bit limit.
    DDV_MinMaxInt(pDX, ok ? static_cast<int64_t>(std::min<qulonglong>(number, max_value + 1ull)) : -1, 0, max_value);
    return static_cast<uint32_t>(number);
}

// The digit limit only bounds the typing: three digits still allow 999 where the largest value is
// 255, so exchange_digits has to check the range.
QLineEdit* add_digits_edit(QFormLayout* form, QWidget* parent, int id, const QString& label, int max_digits)
{
    QLineEdit* edit = add_edit(form, parent, id, label);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setMaxLength(max_digits);
    return edit;
}

void set_password_mode(QLineEdit* edit)
{
    // Secrets stay masked and out of the clipboard.
    edit->setEchoMode(QLineEdit::Password);
}

}  // namespace

// ---- the pages' common part ----

CPPPPropPage::CPPPPropPage(int template_id, QWidget* parent) : CDialogWnd(parent)
{
    setObjectName(ControlName(template_id));
    // The page keeps a pointer into the document's configuration, not a copy, so its saves change
    // the document directly. Without a document the pointer is not set here.
    if (CVelkadmDoc* document = GetCurrentDocument())
        m_pConfig = &document->m_Config;
}

ppp_rec* CPPPPropPage::Record() const
{
    // Null tells the pages' DoDataExchange to do nothing.
    return m_pConfig ? &m_pConfig->ppp : nullptr;
}

int CPPPPropPage::ProductIndex() const
{
    // Without a configuration the product is worked out from version 0.
    return CProductVersion(m_pConfig ? m_pConfig->version : 0).GetProductIndex();
}

// ---- General ----

CPPPPropPage1::CPPPPropPage1(QWidget* parent) : CPPPPropPage(IDD_PPP_GENERAL, parent), m_pApp(GetVelkadmApp())
{
    auto* form = new QFormLayout(this);
    add_combo(form, this, IDC_PPP_CONNECT_TYPE, QStringLiteral("Connection type:"), false);
    add_edit(form, this, IDC_PPP_PHONE, QStringLiteral("Telephone number:"));
    // The two address boxes report focus changes to this page's eventFilter, which works with the
    // application's list of recent entries.
    add_combo(form, this, IDC_PPP_LOCAL_IP, QStringLiteral("Local IP address:"), true)->installEventFilter(this);
    add_combo(form, this, IDC_PPP_REMOTE_IP, QStringLiteral("Remote IP address:"), true)->installEventFilter(this);
    add_edit(form, this, IDC_PPP_USER, QStringLiteral("Login user name:"));
    set_password_mode(add_edit(form, this, IDC_PPP_PASSWORD, QStringLiteral("Password:")));
}

void CPPPPropPage1::OnInitDialog()
{
    auto* type = static_cast<QComboBox*>(GetDlgItem(IDC_PPP_CONNECT_TYPE));
    // The order must match CONNECT_TYPE_BITS, since the chosen row is used as its index.
    type->addItems({LoadResString(IDS_PPP_ON_DEMAND), LoadResString(IDS_PPP_ON_ENABLE),
                    LoadResString(IDS_PPP_DEDICATED)});
    type->setCurrentIndex(-1);
    // Comes after the items are added, because a row can be selected only once it exists.
    UpdateData(false);
}

bool CPPPPropPage1::eventFilter(QObject* watched, QEvent* event)
{
    auto* combo = qobject_cast<QComboBox*>(watched);
    // Established before the reason is read: only focus events may be cast to QFocusEvent.
    const bool focus = event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut;
    // The combo's own list popping up or down is no visit of the field.
    if (combo && m_pApp && focus && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        // The list is filled as the local address box is entered, and the text of either box is
        // offered to it when the user leaves.
        if (event->type() == QEvent::FocusIn && combo->objectName() == ControlName(IDC_PPP_LOCAL_IP))
            m_pApp->FillComboFromMru(false, combo);
        else if (event->type() == QEvent::FocusOut)
            m_pApp->AddComboTextToMru(false, combo->currentText(), true);
    }
    // The event goes on to the base class, so the box still handles its focus as usual.
    return CPPPPropPage::eventFilter(watched, event);
}

void CPPPPropPage1::DoDataExchange(CDataExchange* pDX)
{
    ppp_rec* ppp = Record();
    if (!ppp)
        return;
    if (!pDX->m_bSaveAndValidate) {
        // Until a load has run, the members hold nothing from the record, and a save stops before
        // it writes them.
        m_bLoaded = true;
        // Stays -1, no choice, when none of the bits is set. If several are, the first in the
        // table wins, because the loop ends once an index is found.
        m_nConnectType = -1;
        for (int i = 0; i < static_cast<int>(std::size(CONNECT_TYPE_BITS)) && m_nConnectType < 0; i++)
            if (bit_set(ppp->options, CONNECT_TYPE_BITS[i]))
                m_nConnectType = i;
        m_strLocalIp = CIPAddress(ppp->local_address).GetText();
        m_strRemoteIp = CIPAddress(ppp->remote_address).GetText();
        m_strPhone = RecordFieldText(ppp->phone);
        m_strUser = RecordFieldText(ppp->user);
        m_strPassword = RecordFieldText(ppp->password);
    }
    DDX_CBIndex(pDX, IDC_PPP_CONNECT_TYPE, m_nConnectType);
    DDX_Text(pDX, IDC_PPP_PHONE, m_strPhone);
    DDV_MaxChars(pDX, m_strPhone, PPP_PHONE_MAX);
    DDX_Text(pDX, IDC_PPP_LOCAL_IP, m_strLocalIp);
    DDV_MaxChars(pDX, m_strLocalIp, PPP_ADDRESS_MAX);
    DDX_Text(pDX, IDC_PPP_REMOTE_IP, m_strRemoteIp);
    DDV_MaxChars(pDX, m_strRemoteIp, PPP_ADDRESS_MAX);
    DDX_Text(pDX, IDC_PPP_USER, m_strUser);
    DDV_MaxChars(pDX, m_strUser, PPP_ACCOUNT_MAX);
    DDX_Text(pDX, IDC_PPP_PASSWORD, m_strPassword);
    DDV_MaxChars(pDX, m_strPassword, PPP_ACCOUNT_MAX);
    // The exchanges and length checks are all above this point, so a refused text leaves the
    // record as it was.
    if (!pDX->m_bSaveAndValidate || !m_bLoaded)
        return;
    // No choice leaves the connection type as it was.
    if (m_nConnectType >= 0 && m_nConnectType < static_cast<int>(std::size(CONNECT_TYPE_BITS)))
        ppp->options = (ppp->options & ~CONNECT_TYPE_MASK) | CONNECT_TYPE_BITS[m_nConnectType];
    ppp->local_address = StoredAddressValue(m_strLocalIp);
    ppp->remote_address = StoredAddressValue(m_strRemoteIp);
    StoreRecordField(ppp->phone, m_strPhone);
    StoreRecordField(ppp->user, m_strUser);
    StoreRecordField(ppp->password, m_strPassword);
}

// ---- Connection ----

CPPPPropPage2::CPPPPropPage2(QWidget* parent) : CPPPPropPage(IDD_PPP_CONNECTION, parent)
{
    auto* form = new QFormLayout(this);
    QRadioButton* radios[PORT_COUNT];
    form->addRow(QStringLiteral("Serial port:"), add_port_radios(new QWidget(this), IDC_PPP_COM1, radios));
    for (int i = 0; i < PORT_COUNT; i++)
        connect(radios[i], &QRadioButton::clicked, this, [this, i] { OnPortClicked(i); });
    add_combo(form, this, IDC_PPP_SPEED, QStringLiteral("Speed:"), false);
    add_combo(form, this, IDC_PPP_PARITY, QStringLiteral("Parity:"), false);
    form->addRow(named(new QCheckBox(QStringLiteral("Flow Control (CTS/RTS)"), this), IDC_PPP_FLOW_CONTROL));
    add_digits_edit(form, this, IDC_PPP_RETRIES, QStringLiteral("Number of retries:"), 3);
    add_digits_edit(form, this, IDC_PPP_REDIAL_SECONDS, QStringLiteral("Seconds between redials:"), 5);
    add_edit(form, this, IDC_PPP_DIAL_SCRIPT, QStringLiteral("Dial script:"));
    add_edit(form, this, IDC_PPP_LOGIN_SCRIPT, QStringLiteral("Login script:"));
    add_edit(form, this, IDC_PPP_ABORT_KEYWORDS, QStringLiteral("Abort keywords:"));
}

void CPPPPropPage2::OnInitDialog()
{
    // The rows follow PARITY_BITS, whose index the save takes from this box.
    auto* parity = static_cast<QComboBox*>(GetDlgItem(IDC_PPP_PARITY));
    parity->addItems({LoadResString(IDS_ALGORITHM_NONE), LoadResString(IDS_PPP_PARITY_EVEN),
                      LoadResString(IDS_PPP_PARITY_ODD)});
    parity->setCurrentIndex(0);
    auto* speed = static_cast<QComboBox*>(GetDlgItem(IDC_PPP_SPEED));
    for (uint32_t bps : SPEEDS)
        speed->addItem(QString::number(bps));
    // Stands only where no record is loaded; otherwise the load below replaces it with the
    // record's speed, or with no choice if that speed is not listed.
    speed->setCurrentIndex(DEFAULT_SPEED_INDEX);
    UpdateData(false);
}

void CPPPPropPage2::OnPortClicked(int index)
{
    if (auto* radio = qobject_cast<QRadioButton*>(GetDlgItem(IDC_PPP_COM1 + index)))
        radio->setChecked(true);
    // Noted at once, because showEvent sets the buttons from m_nPort each time the page appears
    // and would otherwise undo the click.
    m_nPort = index;
}

void CPPPPropPage2::showEvent(QShowEvent* event)
{
    CPPPPropPage::showEvent(event);
    // The VK-M dials on COM2 alone.
    const bool vk_m = ProductIndex() == PRODUCT_VK_M;
    for (int i = 0; i < PORT_COUNT; i++) {
        QWidget* radio = GetDlgItem(IDC_PPP_COM1 + i);
        if (!radio)
            continue;
        // On the VK-M, COM1 is shown but cannot be chosen, and COM3 and COM4 are hidden. Other
        // products have all four.
        radio->setEnabled(!vk_m || i == COM2_INDEX);
        radio->setVisible(!vk_m || i < 2);
    }
    if (vk_m)
        m_nPort = COM2_INDEX;
    // Loads the port buttons alone, so that text typed into the other fields but not yet committed
    // survives a change of tab.
    CDataExchange dx(this, false);
    DDX_Radio(&dx, IDC_PPP_COM1, m_nPort);
}

void CPPPPropPage2::DoDataExchange(CDataExchange* pDX)
{
    ppp_rec* ppp = Record();
    if (!ppp)
        return;
    if (!pDX->m_bSaveAndValidate) {
        m_bLoaded = true;
        // Ports are stored from 1: a stored 3 is index 2, COM3, and a stored 0 becomes -1, no
        // choice. Values above 4 also show no choice.
        m_nPort = ProductIndex() == PRODUCT_VK_M ? COM2_INDEX : static_cast<int>(ppp->port) - 1;
        if (m_nPort >= PORT_COUNT)
            m_nPort = -1;
        m_strAbortKeywords = RecordFieldText(ppp->abort_keywords);
        m_strDialScript = RecordFieldText(ppp->dial_script);
        m_strLoginScript = RecordFieldText(ppp->login_script);
        m_bFlowControl = bit_set(ppp->options, PPP_OPT_CTS_RTS) ? 1 : 0;
        // Even parity wins if both bits are set.
        m_nParity = bit_set(ppp->options, PPP_OPT_EVEN_PARITY) ? 1 : bit_set(ppp->options, PPP_OPT_ODD_PARITY) ? 2 : 0;
        // A speed that is not in the table leaves no row chosen, which the save understands as
        // keeping the stored speed.
        m_nSpeed = -1;
        for (int i = 0; i < static_cast<int>(std::size(SPEEDS)); i++)
            if (SPEEDS[i] == ppp->speed)
                m_nSpeed = i;
    }
    DDX_Radio(pDX, IDC_PPP_COM1, m_nPort);
    // The limits are those of the stored types, 8 bits for the retries and 16 for the wait, so the
    // casts further down lose nothing.
    const uint32_t retries = exchange_digits(pDX, IDC_PPP_RETRIES, m_strRetries, ppp->retries, 0xFF);
    const uint32_t redial = exchange_digits(pDX, IDC_PPP_REDIAL_SECONDS, m_strRedialSeconds, ppp->retry_wait, 0xFFFF);
    DDX_Text(pDX, IDC_PPP_ABORT_KEYWORDS, m_strAbortKeywords);
    DDV_MaxChars(pDX, m_strAbortKeywords, PPP_SCRIPT_MAX);
    DDX_Text(pDX, IDC_PPP_DIAL_SCRIPT, m_strDialScript);
    DDV_MaxChars(pDX, m_strDialScript, PPP_SCRIPT_MAX);
    DDX_Text(pDX, IDC_PPP_LOGIN_SCRIPT, m_strLoginScript);
    DDV_MaxChars(pDX, m_strLoginScript, PPP_SCRIPT_MAX);
    DDX_Check(pDX, IDC_PPP_FLOW_CONTROL, m_bFlowControl);
    DDX_CBIndex(pDX, IDC_PPP_PARITY, m_nParity);
    DDX_CBIndex(pDX, IDC_PPP_SPEED, m_nSpeed);
    // Nothing above this line writes to the record; the checks have to pass first.
    if (!pDX->m_bSaveAndValidate || !m_bLoaded)
        return;
    ppp->retries = static_cast<uint8_t>(retries);
    ppp->retry_wait = static_cast<uint16_t>(redial);
    StoreRecordField(ppp->abort_keywords, m_strAbortKeywords);
    StoreRecordField(ppp->dial_script, m_strDialScript);
    StoreRecordField(ppp->login_script, m_strLoginScript);
    // The reverse of the load: index 0, COM1, is stored as 1, and no choice as 0.
    ppp->port = static_cast<uint8_t>(m_nPort + 1);
    SetRecordBit(ppp->options, PPP_OPT_CTS_RTS, m_bFlowControl != 0);
    // Both bits go first, so that a change from even to odd does not leave the two set together.
    // Row 0 then sets neither.
    ppp->options &= ~(PPP_OPT_EVEN_PARITY | PPP_OPT_ODD_PARITY);
    if (m_nParity > 0 && m_nParity < static_cast<int>(std::size(PARITY_BITS)))
        ppp->options |= PARITY_BITS[m_nParity];
    // No speed chosen (a stored speed not in the list) keeps the stored one.
    if (m_nSpeed >= 0 && m_nSpeed < static_cast<int>(std::size(SPEEDS)))
        ppp->speed = SPEEDS[m_nSpeed];
}

// ---- Miscellaneous ----

CPPPPropPage3::CPPPPropPage3(QWidget* parent) : CPPPPropPage(IDD_PPP_MISC, parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    add_combo(form, this, IDC_PPP_AUTH_TYPE, QStringLiteral("Auth type:"), false);
    add_edit(form, this, IDC_PPP_AUTH_NAME, QStringLiteral("Auth name:"));
    set_password_mode(add_edit(form, this, IDC_PPP_AUTH_PASSWORD, QStringLiteral("Password:")));
    layout->addLayout(form);

    auto* options = new QGroupBox(QStringLiteral("Link Options"), this);
    auto* grid = new QGridLayout(options);
    grid->addWidget(new QLabel(QStringLiteral("Local"), options), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Remote"), options), 0, 2);
    // Row 0 holds the Local and Remote headings.
    int row = 1;
    for (const link_option& option : LINK_OPTIONS) {
        grid->addWidget(new QLabel(QString::fromLatin1(option.label), options), row, 0);
        grid->addWidget(named(new QCheckBox(options), option.local_id), row, 1);
        grid->addWidget(named(new QCheckBox(options), option.remote_id), row, 2);
        row++;
    }
    layout->addWidget(options);

    auto* debug = new QGroupBox(QStringLiteral("Debug"), this);
    auto* boxes = new QHBoxLayout(debug);
    for (const debug_option& option : DEBUG_OPTIONS)
        boxes->addWidget(named(new QCheckBox(QString::fromLatin1(option.label), debug), option.id));
    layout->addWidget(debug);
    layout->addStretch(1);
}

void CPPPPropPage3::OnInitDialog()
{
    // The order must match AUTH_BITS, which the save indexes by the chosen row.
    auto* type = static_cast<QComboBox*>(GetDlgItem(IDC_PPP_AUTH_TYPE));
    type->addItems({QStringLiteral("None"), QStringLiteral("CHAP"), QStringLiteral("PAP")});
    type->setCurrentIndex(-1);
    UpdateData(false);
}

void CPPPPropPage3::DoDataExchange(CDataExchange* pDX)
{
    ppp_rec* ppp = Record();
    if (!ppp)
        return;
    if (!pDX->m_bSaveAndValidate) {
        m_bLoaded = true;
        m_strAuthName = RecordFieldText(ppp->auth_name);
        m_strAuthPassword = RecordFieldText(ppp->auth_password);
        // CHAP wins if both bits are set; neither bit means None.
        m_nAuthType = bit_set(ppp->options, PPP_OPT_CHAP) ? 1 : bit_set(ppp->options, PPP_OPT_PAP) ? 2 : 0;
    }
    // These start from the record in both directions. On a load that is what the boxes show; on a
    // save the exchange is there to replace it with the state of the boxes.
    int debug[std::size(DEBUG_OPTIONS)];
    for (size_t i = 0; i < std::size(DEBUG_OPTIONS); i++) {
        debug[i] = bit_set(ppp->debug, DEBUG_OPTIONS[i].bit) ? 1 : 0;
        DDX_Check(pDX, DEBUG_OPTIONS[i].id, debug[i]);
    }
    // Kept in local arrays like the debug boxes, so the options are not touched until the text
    // checks below have passed.
    int local[std::size(LINK_OPTIONS)], remote[std::size(LINK_OPTIONS)];
    for (size_t i = 0; i < std::size(LINK_OPTIONS); i++) {
        local[i] = bit_set(ppp->options, LINK_OPTIONS[i].local_bit) ? 1 : 0;
        remote[i] = bit_set(ppp->options, LINK_OPTIONS[i].remote_bit) ? 1 : 0;
        DDX_Check(pDX, LINK_OPTIONS[i].local_id, local[i]);
        DDX_Check(pDX, LINK_OPTIONS[i].remote_id, remote[i]);
    }
    DDX_CBIndex(pDX, IDC_PPP_AUTH_TYPE, m_nAuthType);
    DDX_Text(pDX, IDC_PPP_AUTH_NAME, m_strAuthName);
    DDV_MaxChars(pDX, m_strAuthName, PPP_ACCOUNT_MAX);
    DDX_Text(pDX, IDC_PPP_AUTH_PASSWORD, m_strAuthPassword);
    DDV_MaxChars(pDX, m_strAuthPassword, PPP_ACCOUNT_MAX);
    if (!pDX->m_bSaveAndValidate || !m_bLoaded)
        return;
    for (size_t i = 0; i < std::size(DEBUG_OPTIONS); i++)
        SetRecordBit(ppp->debug, DEBUG_OPTIONS[i].bit, debug[i] != 0);
    // Each box changes its own bit only, so the connection, parity and multi-link bits in the same
    // word survive.
    for (size_t i = 0; i < std::size(LINK_OPTIONS); i++) {
        SetRecordBit(ppp->options, LINK_OPTIONS[i].local_bit, local[i] != 0);
        SetRecordBit(ppp->options, LINK_OPTIONS[i].remote_bit, remote[i] != 0);
    }
    // Clearing both first makes None the result of row 0 and keeps CHAP and PAP from being set
    // together.
    ppp->options &= ~(PPP_OPT_CHAP | PPP_OPT_PAP);
    if (m_nAuthType > 0 && m_nAuthType < static_cast<int>(std::size(AUTH_BITS)))
        ppp->options |= AUTH_BITS[m_nAuthType];
    StoreRecordField(ppp->auth_name, m_strAuthName);
    StoreRecordField(ppp->auth_password, m_strAuthPassword);
}

// ---- Multi-link ----

CPPPPropPage4::CPPPPropPage4(QWidget* parent) : CPPPPropPage(IDD_PPP_MULTILINK, parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* enable = named(new QCheckBox(QStringLiteral("Enable Multi-link PPP"), this), IDC_PPP_MULTILINK);
    layout->addWidget(enable);
    for (int port = 0; port < PPP_MULTILINK_PORTS; port++) {
        m_pPortGroups[port] = new QGroupBox(QStringLiteral("Serial Port %1:").arg(port + 1), this);
        QRadioButton* radios[PORT_COUNT];
        // Each group box is the parent of its own four buttons, so a choice for one serial port
        // does not clear the choice for another.
        add_port_radios(m_pPortGroups[port], IDC_PPP_MULTILINK_PORT[port], radios);
        layout->addWidget(m_pPortGroups[port]);
    }
    layout->addStretch(1);
    connect(enable, &QCheckBox::clicked, this, &CPPPPropPage4::OnMultilinkClicked);
}

void CPPPPropPage4::OnInitDialog()
{
    if (GetDlgItem(IDC_PPP_MULTILINK))
        OnMultilinkClicked();
    UpdateData(false);
}

void CPPPPropPage4::OnMultilinkClicked()
{
    auto* enable = qobject_cast<QCheckBox*>(GetDlgItem(IDC_PPP_MULTILINK));
    // On the VK-M the port groups stay disabled even if the stored option ticks the box.
    const bool on = enable && enable->isChecked() && ProductIndex() != PRODUCT_VK_M;
    // The group boxes take their radios with them.
    for (QGroupBox* group : m_pPortGroups)
        group->setEnabled(on);
}

void CPPPPropPage4::showEvent(QShowEvent* event)
{
    CPPPPropPage::showEvent(event);
    // Looked up at every showing, so the box follows the product the configuration has at that
    // time.
    if (QWidget* enable = GetDlgItem(IDC_PPP_MULTILINK))
        enable->setEnabled(ProductIndex() != PRODUCT_VK_M);
}

void CPPPPropPage4::DoDataExchange(CDataExchange* pDX)
{
    ppp_rec* ppp = Record();
    if (!ppp)
        return;
    if (!pDX->m_bSaveAndValidate) {
        m_bLoaded = true;
        for (int i = 0; i < PPP_MULTILINK_PORTS; i++) {
            // Stored from 1 as on the Connection page: 1 to 4 become 0 to 3, and 0 becomes -1, no
            // choice.
            const int index = static_cast<int>(ppp->multilink_ports[i]) - 1;
            m_nPorts[i] = index < PORT_COUNT ? index : -1;
        }
        m_bMultilink = bit_set(ppp->options, PPP_OPT_MULTILINK) ? 1 : 0;
    }
    for (int i = 0; i < PPP_MULTILINK_PORTS; i++)
        DDX_Radio(pDX, IDC_PPP_MULTILINK_PORT[i], m_nPorts[i]);
    DDX_Check(pDX, IDC_PPP_MULTILINK, m_bMultilink);
    if (!pDX->m_bSaveAndValidate) {
        // Setting the check box from code sends no clicked signal, so the groups have to be
        // enabled or disabled here to match what was loaded.
        OnMultilinkClicked();
        return;
    }
    if (!m_bLoaded)
        return;
    // The ports are stored whether or not multi-link is on, so switching it off does not discard
    // the choice.
    for (int i = 0; i < PPP_MULTILINK_PORTS; i++)
        ppp->multilink_ports[i] = static_cast<uint8_t>(m_nPorts[i] + 1);
    SetRecordBit(ppp->options, PPP_OPT_MULTILINK, m_bMultilink != 0);
}

// ---- the sheet ----

CPPPPropShet::CPPPPropShet(QWidget* parent) : QTabWidget(parent)
{
    setObjectName(ControlName(IDD_PPP_PANEL));
    const QString titles[PAGE_COUNT] = {QStringLiteral("General"), QStringLiteral("Connection"),
                                        QStringLiteral("Miscellaneous"), QStringLiteral("Multi-link")};
    for (int i = 0; i < PAGE_COUNT; i++) {
        // An empty holder gives each page its tab before the page exists. The index is the same
        // for the holder, the tab and Page().
        m_pTabs[i] = new QWidget(this);
        auto* holder = new QVBoxLayout(m_pTabs[i]);
        holder->setContentsMargins(0, 0, 0, 0);
        addTab(m_pTabs[i], titles[i]);
    }
    // The first tab became current while the tabs were added, before the signal below was
    // connected, so its page is made directly.
    CreatePage(0);
    connect(this, &QTabWidget::currentChanged, this, [this](int index) { CreatePage(index); });
}

// Returns null for a page whose tab has not been opened yet; callers have to allow for that.
CPPPPropPage* CPPPPropShet::Page(int index) const
{
    switch (index) {
    case 0:
        return m_pGeneral;
    case 1:
        return m_pConnection;
    case 2:
        return m_pMisc;
    case 3:
        return m_pMultilink;
    default:
        return nullptr;
    }
}

CPPPPropPage* CPPPPropShet::CreatePage(int index)
{
    // A page is made only once, and later visits to its tab find it again with its typing intact.
    // An index outside the tabs, such as the -1 Qt sends when none is current, gives null.
    if (index < 0 || index >= PAGE_COUNT || Page(index))
        return Page(index);
    QWidget* tab = m_pTabs[index];
    CPPPPropPage* page = nullptr;
    switch (index) {
    case 0:
        page = m_pGeneral = new CPPPPropPage1(tab);
        m_pGeneral->OnInitDialog();
        break;
    case 1:
        page = m_pConnection = new CPPPPropPage2(tab);
        m_pConnection->OnInitDialog();
        break;
    case 2:
        page = m_pMisc = new CPPPPropPage3(tab);
        m_pMisc->OnInitDialog();
        break;
    // Only index 3 can get here, because the test at the top has ruled out the rest.
    default:
        page = m_pMultilink = new CPPPPropPage4(tab);
        m_pMultilink->OnInitDialog();
        break;
    }
    tab->layout()->addWidget(page);
    page->show();
    return page;
}

// ---- the panel ----

CPppPanel::CPppPanel(QWidget* parent) : CSectionPanel(IDD_PPP_PANEL, parent)
{
    auto* layout = new QVBoxLayout(this);
    m_pTitle = CreateTitle(QStringLiteral("PPP Configuration Options"));
    layout->addWidget(m_pTitle);
}

bool CPppPanel::OnInitDialog()
{
    CSectionPanel::OnInitDialog();
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // Sheet and note are made on the first call only, so a repeated initialisation does not add a
    // second set to the layout.
    if (!m_pSheet) {
        m_pSheet = new CPPPPropShet(this);
        layout->addWidget(m_pSheet, 1);
    }
    m_pSheet->show();
    if (!m_pNote) {
        m_pNote = new QLabel(LoadResString(IDS_PPP_NOT_ON_VKS), this);
        m_pNote->setAlignment(Qt::AlignCenter);
        m_pNote->setTextFormat(Qt::PlainText);
        layout->addWidget(m_pNote);
        layout->addStretch(0);
    }
    ShowForProduct();
    return true;
}

// Swaps the sheet for the note on a VK-S and back on other products. The title exists from the
// constructor on, but the other two only after OnInitDialog, hence the tests.
void CPppPanel::ShowForProduct()
{
    CProductVersion product;
    // A panel without a document of its own goes by the current one.
    const bool vk_s = GetProductType(m_pDocument ? m_pDocument : GetCurrentDocument(), product).GetProductIndex() ==
                      PRODUCT_VK_S;
    m_pTitle->setEnabled(!vk_s);
    if (m_pNote)
        m_pNote->setVisible(vk_s);
    if (m_pSheet)
        m_pSheet->setVisible(!vk_s);
}

void CPppPanel::DoDataExchange(CDataExchange* pDX)
{
    CSectionPanel::DoDataExchange(pDX);
    // Before OnInitDialog there are no pages to exchange with.
    if (!m_pSheet)
        return;
    for (int i = 0; i < CPPPPropShet::PAGE_COUNT; i++) {
        CPPPPropPage* page = m_pSheet->Page(i);
        // A page that was never opened has no typing to commit, and it loads the record itself
        // when it is made.
        if (!page)
            continue;
        if (!pDX->m_bSaveAndValidate) {
            page->UpdateData(false);
            continue;
        }
        // A page that did not validate fails the panel's commit, so that
        // the panel stays with the user's typing instead of dropping it;
        // its tab comes forward with the refused field.
        CDataExchange dx(page, true);
        try {
            page->DoDataExchange(&dx);
        } catch (const CUserException&) {
            m_pSheet->setCurrentIndex(i);
            // The page was checked through its own exchange object, so the control it stopped at
            // is copied over for the panel's caller.
            pDX->m_pLastControl = dx.m_pLastControl;
            pDX->m_bEditLastControl = dx.m_bEditLastControl;
            pDX->Fail();
        }
    }
    // A load can bring a configuration of another product, so the choice between sheet and note is
    // made again.
    if (!pDX->m_bSaveAndValidate)
        ShowForProduct();
}

void CPppPanel::Default()
{
    // Without a document the question is not asked; any answer but Yes leaves the record alone.
    if (!m_pDocument || AfxMessageBox(IDS_CONFIRM_DEFAULT, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    ppp_rec& ppp = m_pDocument->m_Config.ppp;
    ppp_default(&ppp);
    // Marks the section as changed in the document only; nothing is sent from here.
    m_pDocument->SetSectionModified(true, &ppp.flags);
    // Has to follow the reset: the pages would otherwise still show the old values, and the next
    // commit would write them back over the defaults.
    UpdateData(false);
}

void CPppPanel::OnUpdateDefault(CCmdUI* ui)
{
    OnUpdateAlwaysEnabled(ui);
}

bool CPppPanel::Reload()
{
    return m_pDocument && ReloadSectionRecord(m_pDocument, m_pDocument->m_Config.ppp, ppp_load);
}

bool CPppPanel::Save(CDataExchange* pDX)
{
    // Commits the pages first, so that the record sent below holds what the controls show.
    DoDataExchange(pDX);
    return m_pDocument && SendSectionRecord(m_pDocument, m_pDocument->m_Config.ppp, ppp_save);
}

uint32_t* CPppPanel::GetSectionFlags()
{
    // Points into the document's record, so a change made through it takes effect there.
    return m_pDocument ? &m_pDocument->m_Config.ppp.flags : nullptr;
}

QByteArray CPppPanel::GetSectionBytes() const
{
    return m_pDocument ? RecordBytes(m_pDocument->m_Config.ppp) : QByteArray();
}
