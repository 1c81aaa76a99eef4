// vpn_panel.cpp -- the VPN editor: its form, the row commit and checks, the
// local key, Reload and Save.
#include "editors/vpn_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string.h>   // explicit_bzero
#include <string_view>
#include <vector>

#include "config/bytes.h"
#include "config/section_io.h"
#include "config/vpn.h"
#include "editors/edit_local_key_dlg.h"
#include "editors/ip_address.h"
#include "editors/record_text.h"
#include "editors/validators.h"
#include "shell/res_string_list.h"
#include "shell/velkadm_app.h"
#include "shell/velkadm_doc.h"
#include "uikit/ddx.h"
#include "uikit/ip_address_edit.h"
#include "uikit/message_sink.h"
#include "uikit/modal.h"
#include "uikit/res_strings.h"

namespace {

// Edits the VPN section in three stages: the document's record array, the grid's copy of the rows,
// and a form for the one row shown. Loading fills the grid from the section. Making a row current
// copies it into the form and takes a baseline of what the untouched form would write back.
// Leaving the row or saving stores the form in the row if it differs from the baseline, then
// checks the row; saving also rebuilds the array from the grid. m_nShownRow ties form to row and
// is -1 when no row is shown.
constexpr int MARGIN = 8;
constexpr int BOTTOM_GAP = 5;
constexpr int MIN_GRID_WIDTH = 480;
// These limits count characters. QLineEdit also cuts longer text that code sets, so a form can
// read back shorter than the record it was filled from; the baseline in ShowRow allows for that.
constexpr int DESCRIPTION_CHARS = 159;
constexpr int KEY_CHARS = 67;
constexpr int REMOTE_KEY_CHARS = 131;
const char* const ALLOC_WARNING = "Error allocating space for VPNs. %m.";

// Labels and groups that have no member of their own.
constexpr int IDC_TYPE_GROUP = 1351;
// The ids let EnableControls and ShowControls reach labels and groups together with the fields
// they belong to.
constexpr int IDC_CONNECTION_GROUP = 1352;
constexpr int IDC_GATEWAY_GROUP = 1353;
constexpr int IDC_ENCRYPTION_GROUP = 1354;
constexpr int IDC_AUTHENTICATION_GROUP = 1362;
constexpr int IDC_SPI_IN_LABEL = 1364;
constexpr int IDC_SPI_OUT_LABEL = 1365;
constexpr int IDC_ESP_KEY_LABEL = 1368;
constexpr int IDC_REMOTE_KEY_LABEL = 1369;
constexpr int IDC_AH_KEY_LABEL = 1370;
constexpr int IDC_LOCAL_GATEWAY_LABEL = 1371;
constexpr int IDC_REMOTE_GATEWAY_LABEL = 1372;
constexpr int IDC_METHOD_LABEL = 1373;
constexpr int IDC_HASH_LABEL = 1374;
constexpr int IDC_SOURCE_LABEL = 1375;
constexpr int IDC_DESTINATION_LABEL = 1376;
constexpr int IDC_ADDRESS_LABEL = 1393;
constexpr int IDC_MASK_LABEL = 1397;
constexpr int IDC_PFS_LABEL = 1403;

// The controls that the form enables and disables, in this order.
constexpr int FORM_CONTROLS[] = {
    IDC_VPN_DISABLED,      IDC_VPN_DESCRIPTION,     IDC_VPN_LOCAL_GATEWAY,   IDC_VPN_REMOTE_GATEWAY,
    IDC_VPN_HASH,          IDC_VPN_AH_FORMAT,       IDC_VPN_AH_KEY,          IDC_VPN_ENCRYPTION,
    IDC_VPN_ESP_FORMAT,    IDC_VPN_ESP_KEY,         IDC_VPN_SPI_IN,          IDC_VPN_SPI_OUT,
    IDC_VPN_MANUAL,        IDC_VPN_IKE,             IDC_VPN_MODE_GROUP,      IDC_SPI_IN_LABEL,
    IDC_SPI_OUT_LABEL,     IDC_ESP_KEY_LABEL,       IDC_AUTHENTICATION_GROUP, IDC_AH_KEY_LABEL,
    IDC_REMOTE_KEY_LABEL,  IDC_VPN_REMOTE_FORMAT,   IDC_VPN_REMOTE_KEY,      IDC_PFS_LABEL,
    IDC_VPN_PFS_GROUP,     IDC_TYPE_GROUP,          IDC_CONNECTION_GROUP,    IDC_GATEWAY_GROUP,
    IDC_ENCRYPTION_GROUP,  IDC_LOCAL_GATEWAY_LABEL, IDC_REMOTE_GATEWAY_LABEL, IDC_METHOD_LABEL,
    IDC_HASH_LABEL,        IDC_SOURCE_LABEL,        IDC_DESTINATION_LABEL,   IDC_ADDRESS_LABEL,
    IDC_MASK_LABEL,        IDC_VPN_DESTINATION,     IDC_VPN_SOURCE,
};
// Adding or dropping an entry without changing this number stops the build.
static_assert(std::size(FORM_CONTROLS) == 39);
// These stay out of FORM_CONTROLS because enabling the form does not enable them outright:
// EnableAddressPair decides for each end from the choice in its list.
constexpr int ADDRESS_CONTROLS[] = {IDC_VPN_DST_IP, IDC_VPN_DST_MASK, IDC_VPN_SRC_IP, IDC_VPN_SRC_MASK};

// The two sets of the modes share their places in the form.
constexpr int MANUAL_CONTROLS[] = {IDC_VPN_SPI_IN,    IDC_VPN_SPI_OUT,  IDC_SPI_IN_LABEL,  IDC_SPI_OUT_LABEL,
                                   IDC_VPN_ESP_FORMAT, IDC_VPN_ESP_KEY, IDC_ESP_KEY_LABEL, IDC_VPN_AH_FORMAT,
                                   IDC_VPN_AH_KEY,    IDC_AH_KEY_LABEL};
// The PFS group and remote key occupy the same layout cells as the SPI fields, so with both sets
// visible they would lie on top of each other.
constexpr int IKE_CONTROLS[] = {IDC_PFS_LABEL, IDC_VPN_PFS_GROUP, IDC_REMOTE_KEY_LABEL, IDC_VPN_REMOTE_FORMAT,
                                IDC_VPN_REMOTE_KEY};

// The choices an IKE VPN negotiates; a manual VPN cannot have them.
constexpr uint8_t STRONG_ID = 6;
// This is a hash id, and hash lists carry ids less VPN_HASH_ID_BASE: 25 - 20 gives the item data
// 5.
constexpr uint8_t ALL_ID = 25;

QLabel* make_label(QWidget* parent, int id, const QString& text)
{
    auto* label = NamedControl(new QLabel(text, parent), id);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A label and its control side by side in a grid layout.
template <typename T>
T* add_labelled(QGridLayout* grid, int row, int col, QLabel* label, T* control, int span = 1)
{
    grid->addWidget(label, row, col);
    // The control starts in the column right of its label; col 0 with a span of 2 fills columns 1
    // and 2.
    grid->addWidget(control, row, col + 1, 1, span);
    return control;
}

QComboBox* make_combo(QWidget* parent, int id)
{
    auto* combo = NamedControl(new QComboBox(parent), id);
    combo->setEditable(false);
    return combo;
}

QLineEdit* make_key_edit(QWidget* parent, int id, int max_chars)
{
    auto* edit = NamedControl(new QLineEdit(parent), id);
    // Keys are never shown in the clear while typed.
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(max_chars);
    return edit;
}

QComboBox* make_format_combo(QWidget* parent, int id)
{
    QComboBox* combo = make_combo(parent, id);
    combo->addItem(LoadResString(IDS_KEY_ASCII));
    combo->addItem(LoadResString(IDS_KEY_HEX));
    return combo;
}

void show_ip(CIPAddressCtrl* control, uint32_t network_value)
{
    ShowAddress(control, CIPAddress(network_value));
}

// The control's address in network order; a blank control reads 0.0.0.0.
uint32_t read_ip(const CIPAddressCtrl* control)
{
    return ReadAddress(control).GetValue();
}

// Whole texts are compared and the first match wins. The -1 for "not found" is also QComboBox's
// "no choice", so callers hand the result straight to setCurrentIndex.
int find_text(const QComboBox* combo, const QString& text, Qt::CaseSensitivity cs)
{
    for (int i = 0; i < combo->count(); i++)
        if (combo->itemText(i).compare(text, cs) == 0)
            return i;
    return -1;
}

int find_data(const QComboBox* combo, int data)
{
    for (int i = 0; i < combo->count(); i++)
        if (combo->itemData(i).toInt() == data)
            return i;
    return -1;
}

bool is_use_ip(const QString& text)
{
    return text.compare(QLatin1String(g_szUseIPAddress), Qt::CaseInsensitive) == 0;
}

// The object a reference names, as the lists compare it; empty for a literal.
QString object_name(const address_ref& ref)
{
    return ref.is_literal() ? QString() : RecordFieldText(ref.object_name);
}

bool is_object(const QString& name)
{
    const CVelkadmApp* app = GetVelkadmApp();
    return app && !name.isEmpty() && app->m_AddressObjectNames.contains(name, Qt::CaseInsensitive);
}

std::string_view key_view(const char* field, size_t size)
{
    // The field's size bounds the search for the end of the text, so a field filled to its last
    // byte needs no terminator.
    return std::string_view(field, text_len(field, size));
}

QString with_bits(int string_id, unsigned bits)
{
    return LoadResString(string_id).replace(QLatin1String("%u"), QString::number(bits));
}

// The key length of the algorithm row: false with the message when the key
// does not fit. No row (none chosen) takes any key.
bool key_fits(const vpn_algorithm* algorithm, int bits, int exact_id, int min_id, int max_id, QString* message)
{
    if (!algorithm)
        return true;
    const int min_bits = algorithm->min_bits;
    const int max_bits = algorithm->max_bits;
    // When only one length is allowed, the message names just that one: limits of 128 and 128 with
    // a key of 120 bits give exact_id with 128. ESP keys pass exact_id as 0, skip this branch and
    // get the minimum or maximum message instead.
    if (exact_id && min_bits == max_bits) {
        if (bits != min_bits) {
            *message = with_bits(exact_id, static_cast<unsigned>(min_bits));
            return false;
        }
        return true;
    }
    if (bits < min_bits) {
        *message = with_bits(min_id, static_cast<unsigned>(min_bits));
        return false;
    }
    if (bits > max_bits) {
        *message = with_bits(max_id, static_cast<unsigned>(max_bits));
        return false;
    }
    return true;
}

}  // namespace

CVpnPanel::CVpnPanel(QWidget* parent)
    : CListPanel(IDD_VPN_PANEL, QStringLiteral("Virtual Private Networks (VPNs)"), parent),
      m_pVpnGrid(new CVpnListGrid(this))
{
    SetGrid(m_pVpnGrid);
    m_pVpnGrid->setObjectName(ControlName(IDC_VPN_GRID));
    m_pVpnGrid->setAccessibleName(QStringLiteral("VPN List Grid"));
    m_pVpnGrid->SetLeaveRowCheck([this] { return LeaveRowCheck(); });
    // BuildForm puts this font on the key fields, so it has to be ready before that call.
    m_KeyFont = QFont(QStringLiteral("Courier New"), 10);
    m_KeyFont.setStyleHint(QFont::TypeWriter);
    BuildForm();
    // Connected after BuildForm because OnRowChanged writes to the fields created there.
    connect(m_pVpnGrid, &CConfigGrid::CurrentRowMoved, this, &CVpnPanel::OnRowChanged);
}

void CVpnPanel::BuildForm()
{
    m_pForm = new QWidget(this);
    QWidget* f = m_pForm;
    auto* top = new QGridLayout(f);
    top->setContentsMargins(0, 0, 0, 0);

    // Description, "Disabled" and the type of VPN.
    m_pDescription = NamedControl(new QLineEdit(f), IDC_VPN_DESCRIPTION);
    m_pDescription->setMaxLength(DESCRIPTION_CHARS);
    m_pDescription->setMinimumWidth(240);
    m_pDisabled = NamedControl(new QCheckBox(QStringLiteral("Disabled"), f), IDC_VPN_DISABLED);
    auto* type = NamedControl(new QGroupBox(QStringLiteral("Type of VPN"), f), IDC_TYPE_GROUP);
    auto* type_layout = new QHBoxLayout(type);
    m_pManual = NamedControl(new QRadioButton(QStringLiteral("&Manual"), type), IDC_VPN_MANUAL);
    m_pIke = NamedControl(new QRadioButton(QStringLiteral("&Internet Key Exchange (IKE)"), type), IDC_VPN_IKE);
    type_layout->addWidget(m_pManual);
    type_layout->addWidget(m_pIke);
    auto* head = new QHBoxLayout;
    head->addWidget(m_pDescription, 1);
    head->addWidget(m_pDisabled);
    top->addLayout(head, 0, 0, 1, 2);
    top->addWidget(type, 1, 0);

    // The local key, shared by every IKE VPN: masked unless asked for.
    auto* local = new QHBoxLayout;
    local->addWidget(make_label(f, IDC_VPN_LOCAL_KEY_LABEL, QStringLiteral("Local key:")));
    m_pLocalKey = NamedControl(new QLineEdit(f), IDC_VPN_LOCAL_KEY);
    m_pLocalKey->setReadOnly(true);
    m_pLocalKey->setEchoMode(QLineEdit::Password);
    local->addWidget(m_pLocalKey, 1);
    m_pLocalKeyFormat = NamedControl(new QLineEdit(f), IDC_VPN_LOCAL_KEY_FORMAT);
    m_pLocalKeyFormat->setReadOnly(true);
    m_pLocalKeyFormat->setMaximumWidth(60);
    local->addWidget(m_pLocalKeyFormat);
    m_pShowLocalKey = NamedControl(new QCheckBox(QStringLiteral("Show"), f), IDC_VPN_SHOW_LOCAL_KEY);
    local->addWidget(m_pShowLocalKey);
    auto* edit_key = NamedControl(new QPushButton(QStringLiteral("Edit"), f), IDC_VPN_EDIT_LOCAL_KEY);
    // In a dialog an auto-default button can be pressed by Enter typed into a field, which would
    // open the key editor unasked.
    edit_key->setAutoDefault(false);
    local->addWidget(edit_key);
    top->addLayout(local, 4, 0, 1, 2);

    // Source and destination networks.
    auto* connection = NamedControl(new QGroupBox(QStringLiteral("VPN Connection:"), f), IDC_CONNECTION_GROUP);
    auto* conn = new QGridLayout(connection);
    conn->addWidget(make_label(connection, IDC_ADDRESS_LABEL, QStringLiteral("IP:")), 0, 2);
    conn->addWidget(make_label(connection, IDC_MASK_LABEL, QStringLiteral("Mask:")), 0, 3);
    // Builds one end of the connection as a row of label, list, address and mask, and hands the
    // three input widgets back through the pointers, so that both ends get the same layout.
    auto add_end = [&](int row, int label_id, const char* label, int combo_id, int ip_id, int mask_id,
                       QComboBox** combo, CIPAddressCtrl** address, CIPAddressCtrl** mask) {
        conn->addWidget(make_label(connection, label_id, QString::fromLatin1(label)), row, 0);
        *combo = make_combo(connection, combo_id);
        *address = NamedControl(new CIPAddressCtrl(connection), ip_id);
        *mask = NamedControl(new CIPAddressCtrl(connection), mask_id);
        conn->addWidget(*combo, row, 1);
        conn->addWidget(*address, row, 2);
        conn->addWidget(*mask, row, 3);
    };
    add_end(1, IDC_SOURCE_LABEL, "Source:", IDC_VPN_SOURCE, IDC_VPN_SRC_IP, IDC_VPN_SRC_MASK, &m_pSource, &m_pSrcIp,
            &m_pSrcMask);
    add_end(2, IDC_DESTINATION_LABEL, "Destination:", IDC_VPN_DESTINATION, IDC_VPN_DST_IP, IDC_VPN_DST_MASK,
            &m_pDestination, &m_pDstIp, &m_pDstMask);
    top->addWidget(connection, 2, 0, 1, 2);

    auto* gateways = NamedControl(new QGroupBox(QStringLiteral("Gateways"), f), IDC_GATEWAY_GROUP);
    auto* gw = new QGridLayout(gateways);
    m_pLocalGateway = add_labelled(gw, 0, 0, make_label(gateways, IDC_LOCAL_GATEWAY_LABEL, QStringLiteral("Local gateway:")),
                                   NamedControl(new CIPAddressCtrl(gateways), IDC_VPN_LOCAL_GATEWAY));
    m_pRemoteGateway =
        add_labelled(gw, 1, 0, make_label(gateways, IDC_REMOTE_GATEWAY_LABEL, QStringLiteral("Remote gateway:")),
                     NamedControl(new CIPAddressCtrl(gateways), IDC_VPN_REMOTE_GATEWAY));
    top->addWidget(gateways, 1, 1);

    auto* encryption = NamedControl(new QGroupBox(QStringLiteral("Encryption"), f), IDC_ENCRYPTION_GROUP);
    auto* enc = new QHBoxLayout(encryption);
    enc->addWidget(make_label(encryption, IDC_METHOD_LABEL, QStringLiteral("Method:")));
    m_pEncryption = make_combo(encryption, IDC_VPN_ENCRYPTION);
    enc->addWidget(m_pEncryption, 1);
    auto* authentication = NamedControl(new QGroupBox(QStringLiteral("Authentication"), f), IDC_AUTHENTICATION_GROUP);
    auto* auth = new QHBoxLayout(authentication);
    auth->addWidget(make_label(authentication, IDC_HASH_LABEL, QStringLiteral("Hash algorithm:")));
    m_pHash = make_combo(authentication, IDC_VPN_HASH);
    auth->addWidget(m_pHash, 1);
    auto* algorithms = new QVBoxLayout;
    algorithms->addWidget(encryption);
    algorithms->addWidget(authentication);
    algorithms->addStretch(1);
    top->addLayout(algorithms, 3, 0);

    // Manual keys and SPIs, or the IKE group and remote key, in one place.
    m_pModeGroup = NamedControl(new QGroupBox(LoadResString(IDS_VPN_SPI), f), IDC_VPN_MODE_GROUP);
    auto* mode = new QGridLayout(m_pModeGroup);
    QWidget* g = m_pModeGroup;
    auto label = [g](int id, const char* text) { return make_label(g, id, QString::fromLatin1(text)); };
    m_pSpiIn = add_labelled(mode, 0, 0, label(IDC_SPI_IN_LABEL, "Inbound SPI:"), NamedControl(new QLineEdit(g), IDC_VPN_SPI_IN));
    m_pSpiOut =
        add_labelled(mode, 1, 0, label(IDC_SPI_OUT_LABEL, "Outbound SPI:"), NamedControl(new QLineEdit(g), IDC_VPN_SPI_OUT));
    m_pEspFormat = add_labelled(mode, 2, 0, label(IDC_ESP_KEY_LABEL, "ESP key:"), make_format_combo(g, IDC_VPN_ESP_FORMAT));
    m_pEspKey = make_key_edit(g, IDC_VPN_ESP_KEY, KEY_CHARS);
    mode->addWidget(m_pEspKey, 2, 2);
    m_pAhFormat = add_labelled(mode, 3, 0, label(IDC_AH_KEY_LABEL, "AH key:"), make_format_combo(g, IDC_VPN_AH_FORMAT));
    m_pAhKey = make_key_edit(g, IDC_VPN_AH_KEY, KEY_CHARS);
    mode->addWidget(m_pAhKey, 3, 2);
    // From here rows 0 and 1 of the layout are used a second time; ApplyMode shows one set and
    // hides the other.
    m_pPfsGroup = add_labelled(mode, 0, 0, label(IDC_PFS_LABEL, "PFS key group:"), make_combo(g, IDC_VPN_PFS_GROUP), 2);
    m_pRemoteFormat =
        add_labelled(mode, 1, 0, label(IDC_REMOTE_KEY_LABEL, "Remote key:"), make_format_combo(g, IDC_VPN_REMOTE_FORMAT));
    m_pRemoteKey = make_key_edit(g, IDC_VPN_REMOTE_KEY, REMOTE_KEY_CHARS);
    mode->addWidget(m_pRemoteKey, 1, 2);
    top->addWidget(m_pModeGroup, 3, 1);

    for (QLineEdit* edit : {m_pLocalKey, m_pRemoteKey, m_pEspKey, m_pAhKey})
        edit->setFont(m_KeyFont);

    // The clicked and activated signals come from the user's own actions, so RecordToForm can set
    // these controls without running their handlers. textChanged also fires when code sets the
    // text, so showing a row runs OnDescriptionChanged as well.
    connect(m_pDisabled, &QCheckBox::clicked, this, &CVpnPanel::OnDisabledClicked);
    connect(m_pDescription, &QLineEdit::textChanged, this, &CVpnPanel::OnDescriptionChanged);
    connect(m_pManual, &QRadioButton::clicked, this, &CVpnPanel::OnModeClicked);
    connect(m_pIke, &QRadioButton::clicked, this, &CVpnPanel::OnModeClicked);
    connect(edit_key, &QPushButton::clicked, this, &CVpnPanel::OnEditLocalKey);
    connect(m_pSource, &QComboBox::activated, this, [this] { OnAddressChosen(true); });
    connect(m_pDestination, &QComboBox::activated, this, [this] { OnAddressChosen(false); });
    connect(m_pShowLocalKey, &QCheckBox::toggled, this,
            [this](bool on) { m_pLocalKey->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password); });
}

bool CVpnPanel::OnInitDialog()
{
    // The algorithms in table order: the encryption ones by their id, the
    // hash ones by their id less 20, after "None".
    m_pHash->clear();
    m_pEncryption->clear();
    m_pHash->addItem(LoadResString(IDS_ALGORITHM_NONE), 0);
    m_pEncryption->addItem(LoadResString(IDS_ALGORITHM_NONE), 0);
    // An entry with id 0 ends the table. "None" was added with data 0 above, so 0 means "no
    // algorithm" in both lists.
    for (const vpn_algorithm* a = vpn_algorithms; a->id != 0; a++) {
        if (a->id > VPN_HASH_ID_BASE)
            m_pHash->addItem(QString::fromLatin1(a->name), a->id - VPN_HASH_ID_BASE);
        else
            m_pEncryption->addItem(QString::fromLatin1(a->name), a->id);
    }
    m_pPfsGroup->clear();
    m_pPfsGroup->addItems(CResStringList(IDS_VPN_PFS_GROUPS));
    m_pManual->setChecked(true);
    // The loop also put "strong" and "all" into the lists. Manual mode takes them out again, so
    // the lists agree with the button checked above.
    ApplyMode(false);
    FillAddressList(m_pSource, QString());
    FillAddressList(m_pDestination, QString());
    ClearForm();
    return CListPanel::OnInitDialog();
}

void CVpnPanel::InitGrid()
{
    m_pVpnGrid->Initialize();
    // The form between the title and the grid, the grid at least as wide.
    const QPoint top = m_pVpnGrid->pos();
    // The form must have its final size first, as its width and bottom edge decide where the grid
    // goes.
    m_pForm->adjustSize();
    m_pForm->move(top);
    const int width = std::max(MIN_GRID_WIDTH, m_pForm->width());
    const int grid_top = m_pForm->geometry().bottom() + MARGIN;
    // High enough for all rows and the frame, or down to BOTTOM_GAP above the panel's edge,
    // whichever is more. With a panel 600 high and grid_top at 400 the second value is 600 - 5 -
    // 400 = 195.
    const int height = std::max(m_pVpnGrid->CalcSumOfRowHeights() + 2 * m_pVpnGrid->frameWidth() + 1,
                                this->height() - BOTTOM_GAP - grid_top);
    m_pVpnGrid->setGeometry(top.x(), grid_top, width, height);
    m_pVpnGrid->SetFittedSize(m_pVpnGrid->size());
}

void CVpnPanel::resizeEvent(QResizeEvent* event)
{
    // The grid reaches down to just above the panel's bottom.
    CSectionPanel::resizeEvent(event);
    if (!m_bInitialized)
        return;
    const QRect rect = m_pVpnGrid->geometry();
    // The header, one data row and the frame keep their height even when the panel gets lower than
    // that.
    const int minimum = m_pVpnGrid->GetRowHeight(0) + m_pVpnGrid->GetRowHeight(1) + 2 * m_pVpnGrid->frameWidth();
    m_pVpnGrid->resize(rect.width(), std::max(minimum, height() - BOTTOM_GAP - rect.top()));
}

// ---- the section ----

uint32_t* CVpnPanel::GetSectionFlags()
{
    // Null when there is no document, so callers must be ready for it.
    return m_pDocument ? &Vpns().flags : nullptr;
}

namespace {

// The header as stored, then the VPNs: what the modified rule compares.
QByteArray section_bytes(const vpns_rec& vpns, int32_t count)
{
    uint8_t header[VPNS_REC_STORED_SIZE];
    vpns_rec_store(vpns, header);
    // The count is passed in rather than taken from the record, because a snapshot carries the
    // grid's row count while the section still has its old one. An added or removed row therefore
    // shows up in the header too.
    put_le32(header + 144, static_cast<uint32_t>(count));
    // With the modified bit left in, setting that bit would by itself make two otherwise equal
    // sections differ.
    header[0] = static_cast<uint8_t>(header[0] & ~SECTION_MODIFIED);
    QByteArray bytes(reinterpret_cast<const char*>(header), sizeof header);
    // The header is built from the record that holds the local key, so the stack copy is wiped.
    explicit_bzero(header, sizeof header);
    return bytes;
}

}  // namespace

QByteArray CVpnPanel::GetSectionBytes() const
{
    if (!m_pDocument)
        return QByteArray();
    const vpns_rec& vpns = Vpns();
    // A count without an array, or a negative count, adds no entry bytes.
    const int32_t count = (vpns.count > 0 && vpns.entries) ? vpns.count : 0;
    QByteArray bytes = section_bytes(vpns, vpns.count);
    if (count > 0)
        bytes.append(reinterpret_cast<const char*>(vpns.entries), static_cast<qsizetype>(sizeof(vpn_rec)) * count);
    return bytes;
}

// Lays the grid out the way GetSectionBytes lays out the section, header first and then the raw
// records in row order, so the two results can be compared byte for byte. Edits that are still
// only in the form are not part of it. Until the panel is initialised the section itself is the
// answer.
QByteArray CVpnPanel::GetSnapshotBytes() const
{
    if (!m_bInitialized || !m_pDocument)
        return GetSectionBytes();
    const ROWCOL rows = m_pVpnGrid->GetRowCount();
    QByteArray bytes = section_bytes(Vpns(), static_cast<int32_t>(rows));
    for (ROWCOL r = 1; r <= rows; r++) {
        const CVpnEntry entry = m_pVpnGrid->GetVpnRecord(static_cast<int>(r));
        bytes.append(reinterpret_cast<const char*>(&entry.m_Record), static_cast<qsizetype>(sizeof entry.m_Record));
    }
    return bytes;
}

// Entry indexes the array without a check of its own, so a missing array or a count below 1 must
// read as 0 here. Valid indexes run from 0 to this result less 1.
int CVpnPanel::EntryCount() const
{
    const vpns_rec& vpns = Vpns();
    return (vpns.count > 0 && vpns.entries) ? vpns.count : 0;
}

const void* CVpnPanel::Entry(int index) const
{
    return &Vpns().entries[index];
}

void CVpnPanel::AddRow(const void* record, bool select, int after_row)
{
    // The pointer must refer to a vpn_rec. The entry takes its own copy, so the grid does not
    // depend on the section's array afterwards.
    m_pVpnGrid->AppendVpnRecord(CVpnEntry(*static_cast<const vpn_rec*>(record)), select, after_row);
}

void CVpnPanel::NewRecord(void* record)
{
    *static_cast<vpn_rec*>(record) = CVpnEntry().m_Record;
}

// Row r, counted from 1, becomes entries[r - 1]. An empty grid skips the allocation and stores a
// null array with count 0; false is returned only when an allocation was needed and failed.
bool CVpnPanel::StoreRows()
{
    vpns_rec& vpns = Vpns();
    const ROWCOL rows = m_pVpnGrid->GetRowCount();
    vpn_rec* entries = nullptr;
    // The new array before the old one goes, so a failure keeps the section.
    if (rows > 0) {
        entries = static_cast<vpn_rec*>(section_alloc(rows, sizeof(vpn_rec), ALLOC_WARNING));
        if (!entries)
            return false;
        for (ROWCOL r = 1; r <= rows; r++)
            entries[r - 1] = m_pVpnGrid->GetVpnRecord(static_cast<int>(r)).m_Record;
    }
    // From here on nothing can fail: the old array is released and the section takes over the new
    // one.
    vpn_free(&vpns);
    vpns.entries = entries;
    vpns.count = static_cast<int32_t>(rows);
    return true;
}

bool CVpnPanel::ReloadSection()
{
    if (!m_pDocument->m_pConnection) {
        // The caller gets the reason for a false result through errno, here as in the failed read
        // below.
        errno = ENOTCONN;
        return false;
    }
    // Read beside the section: a failing link never wipes what is shown.
    vpns_rec& vpns = Vpns();
    vpns_rec scratch{};
    // The whole record replaces the section's on success, flags included, so the present flags are
    // handed to the load as its starting point.
    scratch.flags = vpns.flags;
    const bool read =
        SectionExchange(m_pDocument, [&scratch](config_store* connection) { return vpn_load(connection, &scratch); });
    if (!read) {
        // Releasing the partly read record may change errno, so the load's error is kept aside and
        // put back.
        const int error = errno;
        vpn_free(&scratch);
        explicit_bzero(&scratch, sizeof scratch);
        errno = error;
        return false;
    }
    vpn_free(&vpns);
    // A plain struct copy hands the entries pointer to the section. That is why scratch is only
    // wiped afterwards: vpn_free on it would release the array the section now uses.
    vpns = scratch;
    explicit_bzero(&scratch, sizeof scratch);
    m_pDocument->SetSectionModified(false, &vpns.flags);
    return true;
}

bool CVpnPanel::SaveSection(config_store* store)
{
    return vpn_save(store, &Vpns(), 1) != 0;
}

// ---- the exchange ----

void CVpnPanel::DoDataExchange(CDataExchange* pDX)
{
    CSectionPanel::DoDataExchange(pDX);
    if (!m_bInitialized || !m_pDocument)
        return;
    if (!pDX->m_bSaveAndValidate) {
        ClearForm();
        // OnRowChanged ignores a move to the row already shown. If this stayed at 1 over a reload,
        // making the new row 1 current would do nothing and the form would stay blank.
        m_nShownRow = -1;
        m_pVpnGrid->DeleteAllRows();
        const int count = EntryCount();
        for (int i = 0; i < count; i++)
            AddRow(Entry(i), false, -1);
        ShowLocalKey();
        return;
    }
    DDX_GridControl(pDX, m_pVpnGrid);
    const ROWCOL rows = m_pVpnGrid->GetRowCount();
    if (rows > 0) {
        // The shown row is checked even when nobody changed it. A refusal leaves by exception, so
        // the loop below runs only after this row has passed and can skip it.
        CommitShownRow(pDX, true);
        // Rows as they were loaded pass as stored; the rest are checked.
        for (ROWCOL r = 1; r <= rows; r++) {
            if (static_cast<int>(r) == m_nShownRow || !m_pVpnGrid->IsRowChanged(r))
                continue;
            int control = 0;
            QString message;
            if (CheckRecord(m_pVpnGrid->GetVpnRecord(static_cast<int>(r)).m_Record, &control, &message))
                continue;
            m_pVpnGrid->ClearSelection();
            m_pVpnGrid->SelectRows(r, r);
            m_pVpnGrid->SetCurrentCell(r, CVpnListGrid::COL_TYPE);
            // FailAt points the user at a form control, so the refused row must be in the form by
            // then. The edits of the row shown before were committed above and are not lost.
            ShowRow(r);
            // Fail throws, so the loop ends at the first refused row and StoreRows is not reached;
            // the section keeps its old entries.
            FailAt(pDX, control, message);
        }
    }
    if (!StoreRows()) {
        // The allocation warning has been shown; the section is as it was.
        pDX->m_pLastControl = m_pVpnGrid;
        pDX->m_bEditLastControl = false;
        pDX->Fail();
    }
}

void CVpnPanel::CommitShownRow(CDataExchange* pDX, bool validate)
{
    // A number below 1 means that no row is shown, and one above the row count belongs to a row
    // that is gone. Neither has anything to commit.
    if (m_nShownRow < 1 || static_cast<ROWCOL>(m_nShownRow) > m_pVpnGrid->GetRowCount())
        return;
    // A number that does not parse keeps the row's SPI and, when checked,
    // gets the framework's message.
    if (validate && m_pManual->isChecked()) {
        // A bad number throws here, before anything is written to the row, so the typed text stays
        // in the form to be corrected. The record itself gets its SPIs from FormToRecord, which
        // reads the edits again.
        DDX_Text(pDX, IDC_VPN_SPI_IN, m_nSpiIn);
        DDX_Text(pDX, IDC_VPN_SPI_OUT, m_nSpiOut);
    }
    const CVpnEntry stored = m_pVpnGrid->GetVpnRecord(m_nShownRow);
    // The form is measured against the baseline, not against the stored row. A key stored with a
    // blank at its end reads back trimmed, but so did the baseline, so an untouched form writes
    // nothing and the row keeps its blank.
    const CVpnEntry entry = FormToRecord(stored);
    // What the user did not change stays as it was loaded, byte for byte.
    if (!entry.SameAs(m_Baseline)) {
        m_pVpnGrid->SetVpnRecord(entry, m_nShownRow);
        // With the baseline moved along, a second commit of the same form finds no difference.
        m_Baseline = entry;
    }
    if (!validate)
        return;
    int control = 0;
    QString message;
    // The row's own record is checked, not the form's reading of it, because the row is what
    // StoreRows will copy.
    if (!CheckRecord(m_pVpnGrid->GetVpnRecord(m_nShownRow).m_Record, &control, &message))
        FailAt(pDX, control, message);
}

// Runs before the user moves to another row and before Insert adds one. The exchange object serves
// to carry a refusal: Fail throws CUserException, which is turned into false here and goes no
// further. Edits of a refused row may already be in the grid, and the form still shows them.
bool CVpnPanel::LeaveRowCheck()
{
    CDataExchange dx(this, true);
    try {
        CommitShownRow(&dx, true);
    } catch (const CUserException&) {
        return false;
    }
    return true;
}

// Stops at the first refusal and reports the control to go to and the text to show; when the
// record passes, both outputs are left alone. It reads only the record, so it works for rows that
// are not in the form.
bool CVpnPanel::CheckRecord(const vpn_rec& r, int* control, QString* message) const
{
    auto refuse = [&](int id, const QString& text) {
        *control = id;
        *message = text;
        return false;
    };
    const bool ike = (r.options & VPN_OPT_IKE) != 0;
    // A disabled VPN's form is greyed, and greyed fields are not required.
    if (!(r.options & VPN_OPT_DISABLED)) {
        if (CheckRequiredText(key_view(r.description, sizeof r.description)) != 0)
            return refuse(IDC_VPN_DESCRIPTION, LoadResString(IDS_REQUIRED_FIELD));
        if (r.local_gateway == 0)
            return refuse(IDC_VPN_LOCAL_GATEWAY, LoadResString(IDS_REQUIRED_IP));
        if (r.remote_gateway == 0)
            return refuse(IDC_VPN_REMOTE_GATEWAY, LoadResString(IDS_REQUIRED_IP));
    }
    if (!ike) {
        // Both SPIs share this text. Only the lower bound needs a test, since a 32-bit field
        // cannot exceed the upper one: with the minimum at 4096, 4095 is refused and 4096 passes.
        const QString range = LoadResString(AFX_IDP_PARSE_INT_RANGE)
                                  .replace(QLatin1String("%1"), QString::number(VPN_MIN_SPI))
                                  .replace(QLatin1String("%2"), QString::number(UINT32_MAX));
        if (r.spi_in < VPN_MIN_SPI)
            return refuse(IDC_VPN_SPI_IN, range);
        if (r.spi_out < VPN_MIN_SPI)
            return refuse(IDC_VPN_SPI_OUT, range);
    }
    const bool ah_hex = (r.options & VPN_OPT_AH_KEY_HEX) != 0;
    const std::string_view ah = key_view(r.ah_key, sizeof r.ah_key);
    if (ah_hex && CheckHexText(ah) != 0)
        return refuse(IDC_VPN_AH_KEY, LoadResString(IDS_AH_KEY_NOT_HEX));
    if (ike) {
        const std::string_view remote = key_view(r.remote_key, sizeof r.remote_key);
        if ((r.options & VPN_OPT_REMOTE_KEY_HEX) && CheckHexText(remote) != 0)
            return refuse(IDC_VPN_REMOTE_KEY, LoadResString(IDS_INVALID_HEX));
        // SPIs and key lengths are demanded of manual VPNs only, so an IKE record is done at this
        // point.
        return true;
    }
    QString text;
    // A hash for which vpn_algorithm_find has no row accepts any key, an empty one included.
    if (!key_fits(vpn_algorithm_find(r.hash), key_bit_length(r.ah_key, sizeof r.ah_key, ah_hex), IDS_AH_KEY_LENGTH,
                  IDS_AH_KEY_MIN, IDS_AH_KEY_MAX, &text))
        return refuse(IDC_VPN_AH_KEY, text);
    const bool esp_hex = (r.options & VPN_OPT_ESP_KEY_HEX) != 0;
    // The digits are checked before the length, because counting the bits of a hex key makes sense
    // only when its text is hex.
    if (esp_hex && CheckHexText(key_view(r.esp_key, sizeof r.esp_key)) != 0)
        return refuse(IDC_VPN_ESP_KEY, LoadResString(IDS_ESP_KEY_NOT_HEX));
    // The 0 stands for "no message for an exact length", so an ESP key of the wrong size is
    // reported as too short or too long.
    if (!key_fits(vpn_algorithm_find(r.encryption), key_bit_length(r.esp_key, sizeof r.esp_key, esp_hex), 0,
                  IDS_ESP_KEY_MIN, IDS_ESP_KEY_MAX, &text))
        return refuse(IDC_VPN_ESP_KEY, text);
    return true;
}

// Does not return to its caller, as Fail throws; code after a call relies on that. The message is
// therefore shown first and the control prepared next. Line edits are prepared as edit controls,
// others such as the address fields as plain controls.
void CVpnPanel::FailAt(CDataExchange* pDX, int control, const QString& message)
{
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    if (qobject_cast<QLineEdit*>(GetDlgItem(control)))
        pDX->PrepareEditCtrl(control);
    else
        pDX->PrepareCtrl(control);
    pDX->Fail();
}

// ---- showing and reading a VPN ----

void CVpnPanel::ClearForm()
{
    m_pDisabled->setChecked(false);
    // Clearing fires textChanged, so while a row is still shown its Description cell is blanked
    // too. DoDataExchange removes the rows right after, so nothing of that remains.
    m_pDescription->clear();
    m_pSource->setCurrentIndex(-1);
    m_pDestination->setCurrentIndex(-1);
    m_pSrcIp->SetAddress(0, 0, 0, 0);
    m_pDstIp->SetAddress(0, 0, 0, 0);
    m_pSrcMask->SetAddress(255, 255, 255, 255);
    m_pDstMask->SetAddress(255, 255, 255, 255);
    m_pLocalGateway->SetAddress(0, 0, 0, 0);
    m_pRemoteGateway->SetAddress(0, 0, 0, 0);
    m_pAhFormat->setCurrentIndex(0);
    m_pEspFormat->setCurrentIndex(0);
    m_pHash->setCurrentIndex(0);
    m_pEncryption->setCurrentIndex(0);
    for (QLineEdit* edit : {m_pAhKey, m_pEspKey, m_pRemoteKey, m_pSpiIn, m_pSpiOut})
        edit->clear();
    EnableForm(false);
    // EnableForm(false) leaves the Disabled box usable for the sake of a disabled VPN. With no VPN
    // in the form there is nothing to enable, so the box is switched off after that call.
    m_pDisabled->setEnabled(false);
}

void CVpnPanel::EnableForm(bool enable)
{
    EnableControls(static_cast<int>(std::size(FORM_CONTROLS)), FORM_CONTROLS, enable);
    if (enable) {
        // EnableAddressPair reads the current choice, so both lists must be set before the form is
        // enabled.
        EnableAddressPair(m_pDestination, true);
        EnableAddressPair(m_pSource, true);
    } else {
        EnableControls(static_cast<int>(std::size(ADDRESS_CONTROLS)), ADDRESS_CONTROLS, false);
        // The Disabled box is itself in FORM_CONTROLS. Left greyed with the rest, it would give no
        // way to enable the VPN again.
        m_pDisabled->setEnabled(true);
    }
}

void CVpnPanel::EnableAddressPair(QComboBox* combo, bool form_enabled)
{
    const bool literal = form_enabled && combo->currentIndex() >= 0 && is_use_ip(combo->currentText());
    const bool source = combo == m_pSource;
    (source ? m_pSrcIp : m_pDstIp)->setEnabled(literal);
    (source ? m_pSrcMask : m_pDstMask)->setEnabled(literal);
}

void CVpnPanel::ApplyMode(bool ike)
{
    m_pModeGroup->setTitle(LoadResString(ike ? IDS_VPN_PRESHARED : IDS_VPN_SPI));
    ShowControls(static_cast<int>(std::size(MANUAL_CONTROLS)), MANUAL_CONTROLS, !ike);
    ShowControls(static_cast<int>(std::size(IKE_CONTROLS)), IKE_CONTROLS, ike);
    // "strong" and "all" stand for what IKE negotiates: a manual VPN has
    // "None" in their place.
    auto offer = [ike](QComboBox* combo, int data, const char* name) {
        // Looking first keeps repeated calls from adding the same entry twice.
        const int at = find_data(combo, data);
        if (ike && at < 0) {
            combo->addItem(QString::fromLatin1(name), data);
        } else if (!ike && at >= 0) {
            // Removing the current item makes QComboBox settle on another one. Without this note
            // of the old state, a chosen "strong" could silently turn into a neighbouring
            // algorithm instead of "None".
            const bool chosen = combo->currentIndex() == at;
            combo->removeItem(at);
            if (chosen)
                combo->setCurrentIndex(0);
        }
    };
    // The names are read straight from the rows found, so the table has to contain both ids.
    offer(m_pEncryption, STRONG_ID, vpn_algorithm_find(STRONG_ID)->name);
    offer(m_pHash, ALL_ID - VPN_HASH_ID_BASE, vpn_algorithm_find(ALL_ID)->name);
}

void CVpnPanel::FillAddressList(QComboBox* combo, const QString& exclude)
{
    // The choice is remembered by text because places shift with the excluded name. With objects
    // A, B and C, B stands at place 3 behind the two fixed entries, and at place 2 once A is left
    // out.
    const QString chosen = combo->currentIndex() >= 0 ? combo->currentText() : QString();
    QStringList items{QString::fromLatin1(g_szNothingChosen), QString::fromLatin1(g_szUseIPAddress)};
    if (CVelkadmApp* app = GetVelkadmApp())
        for (const QString& name : app->m_AddressObjectNames)
            // One object cannot be both ends of the connection.
            if (exclude.isEmpty() || name != exclude)
                items << name;
    combo->clear();
    combo->addItems(items);
    // A choice that is no longer offered becomes -1, which ReadAddress takes to mean that the
    // stored reference stays.
    combo->setCurrentIndex(chosen.isEmpty() ? -1 : find_text(combo, chosen, Qt::CaseSensitive));
}

void CVpnPanel::ShowAddress(const address_ref& ref, QComboBox* combo, CIPAddressCtrl* ip, CIPAddressCtrl* mask)
{
    if (ref.is_literal()) {
        combo->setCurrentIndex(find_text(combo, QString::fromLatin1(g_szUseIPAddress), Qt::CaseSensitive));
        show_ip(ip, ref.address());
        show_ip(mask, ref.address2());
        return;
    }
    // The object of that name (any case), else "???": a name that merely
    // begins like the stored one would be another object.
    const QString name = RecordFieldText(ref.object_name);
    int index = name.isEmpty() ? -1 : find_text(combo, name, Qt::CaseInsensitive);
    // An object whose name equals the "use IP" text would otherwise select that entry and turn the
    // reference into a literal address on the next read.
    if (index < 0 || is_use_ip(combo->itemText(index)))
        index = find_text(combo, QString::fromLatin1(g_szNothingChosen), Qt::CaseSensitive);
    combo->setCurrentIndex(index);
    ip->SetAddress(0, 0, 0, 0);
    mask->SetAddress(255, 255, 255, 255);
}

address_ref CVpnPanel::ReadAddress(const address_ref& stored, QComboBox* combo, CIPAddressCtrl* ip,
                                   CIPAddressCtrl* mask) const
{
    if (combo->currentIndex() < 0)
        return stored;
    const QString text = combo->currentText();
    address_ref ref = stored;
    if (text == QLatin1String(g_szUseIPAddress)) {
        const uint32_t address = read_ip(ip);
        const uint32_t netmask = read_ip(mask);
        // A range or host shown as it was keeps its kind.
        if (stored.is_literal() && stored.address() == address && stored.address2() == netmask)
            return stored;
        // The old name is cleared before the address goes in, so none of its bytes are left beside
        // the new values.
        if (!stored.is_literal())
            std::memset(ref.object_name, 0, sizeof ref.object_name);
        ref.type |= ADDRESS_REF_LITERAL;
        // An edited address becomes a network with its mask. Another kind survives only through
        // the return above, when both numbers are still as stored.
        ref.set_kind(ADDRESS_KIND_NETWORK);
        ref.set_address(address);
        ref.set_address2(netmask);
        return ref;
    }
    // "???" shown for a name that is no object (any more) keeps that name.
    if (text == QLatin1String(g_szNothingChosen) && !stored.is_literal() && !is_object(object_name(stored)))
        return stored;
    // This comparison minds the case: a stored "lan" shown as the object "LAN" reads back as
    // "LAN". The baseline reads it the same way, so the row takes the new spelling only along with
    // some other edit.
    if (!stored.is_literal() && object_name(stored) == text)
        return stored;
    // Zeroing the whole reference also drops the literal bit, which makes it a named one.
    std::memset(&ref, 0, sizeof ref);
    SetRecordField(ref.object_name, text);
    return ref;
}

void CVpnPanel::RecordToForm(const CVpnEntry& entry)
{
    const vpn_rec& r = entry.m_Record;
    const bool disabled = (r.options & VPN_OPT_DISABLED) != 0;
    const bool ike = (r.options & VPN_OPT_IKE) != 0;
    m_pDisabled->setChecked(disabled);
    m_pDescription->setText(RecordFieldText(r.description));
    // Each list lacks the object the other end names.
    m_pSource->setCurrentIndex(-1);
    // With both choices dropped, FillAddressList has none to carry over from the row shown before.
    m_pDestination->setCurrentIndex(-1);
    FillAddressList(m_pSource, object_name(r.destination));
    FillAddressList(m_pDestination, object_name(r.source));
    ShowAddress(r.source, m_pSource, m_pSrcIp, m_pSrcMask);
    ShowAddress(r.destination, m_pDestination, m_pDstIp, m_pDstMask);
    show_ip(m_pLocalGateway, r.local_gateway);
    show_ip(m_pRemoteGateway, r.remote_gateway);
    m_pAhFormat->setCurrentIndex((r.options & VPN_OPT_AH_KEY_HEX) ? 1 : 0);
    m_pAhKey->setText(RecordFieldText(r.ah_key));
    // Both modes' choices first, so that a stored one is found; the mode
    // then takes away what it cannot have.
    ApplyMode(true);
    // A stored 25 is looked up as 5, and 0 finds "None". An id from 1 to 20 is no hash: -1 matches
    // no item, the list stays without a choice, and FormToRecord then leaves the stored id alone.
    m_pHash->setCurrentIndex(find_data(m_pHash, r.hash > VPN_HASH_ID_BASE ? r.hash - VPN_HASH_ID_BASE : r.hash == 0 ? 0 : -1));
    m_pEspFormat->setCurrentIndex((r.options & VPN_OPT_ESP_KEY_HEX) ? 1 : 0);
    m_pEspKey->setText(RecordFieldText(r.esp_key));
    m_pEncryption->setCurrentIndex(r.encryption > VPN_HASH_ID_BASE ? -1 : find_data(m_pEncryption, r.encryption));
    m_pSpiIn->setText(QString::number(r.spi_in));
    m_pSpiOut->setText(QString::number(r.spi_out));
    m_nSpiIn = r.spi_in;
    m_nSpiOut = r.spi_out;
    // The places match the groups array in FormToRecord. A record with none of the bits shows the
    // middle entry, group 2.
    m_pPfsGroup->setCurrentIndex((r.options & VPN_OPT_PFS_GROUP1) ? 0 : (r.options & VPN_OPT_PFS_GROUP5) ? 2 : 1);
    m_pIke->setChecked(ike);
    m_pManual->setChecked(!ike);
    // A manual VPN stored with encryption 6 was found in the list above and falls back to "None"
    // here. The baseline, taken afterwards, holds "None" as well, so the row keeps its 6 until
    // some edit is committed.
    ApplyMode(ike);
    m_pRemoteKey->setText(RecordFieldText(r.remote_key));
    m_pRemoteFormat->setCurrentIndex((r.options & VPN_OPT_REMOTE_KEY_HEX) ? 1 : 0);
    EnableForm(!disabled);
    m_pDisabled->setEnabled(true);
}

// Starts from the stored record and overwrites only what the form has a control for, so everything
// else passes through. It changes neither the grid nor the form, which lets ShowRow use it for the
// baseline and CommitShownRow for the real commit.
CVpnEntry CVpnPanel::FormToRecord(const CVpnEntry& stored) const
{
    CVpnEntry entry = stored;
    vpn_rec& r = entry.m_Record;
    auto set_bit = [&r](uint16_t bit, bool on) { r.options = static_cast<uint16_t>(on ? (r.options | bit) : (r.options & ~bit)); };
    set_bit(VPN_OPT_DISABLED, m_pDisabled->isChecked());
    StoreRecordField(r.description, m_pDescription->text());
    r.source = ReadAddress(stored.m_Record.source, m_pSource, m_pSrcIp, m_pSrcMask);
    r.destination = ReadAddress(stored.m_Record.destination, m_pDestination, m_pDstIp, m_pDstMask);
    r.local_gateway = read_ip(m_pLocalGateway);
    r.remote_gateway = read_ip(m_pRemoteGateway);
    set_bit(VPN_OPT_AH_KEY_HEX, m_pAhFormat->currentIndex() == 1);
    StoreRecordField(r.ah_key, m_pAhKey->text().trimmed());
    // An algorithm the lists do not offer stays as stored.
    if (m_pHash->currentIndex() >= 0) {
        const int data = m_pHash->currentData().toInt();
        // Data 5 becomes id 25 again. "None" has to stay 0, because adding the base to it would
        // give 20, which is not a hash id.
        r.hash = static_cast<uint8_t>(data ? data + VPN_HASH_ID_BASE : 0);
    }
    set_bit(VPN_OPT_ESP_KEY_HEX, m_pEspFormat->currentIndex() == 1);
    StoreRecordField(r.esp_key, m_pEspKey->text().trimmed());
    if (m_pEncryption->currentIndex() >= 0)
        r.encryption = static_cast<uint8_t>(m_pEncryption->currentData().toInt());
    // SPIs as their edits read; a text that is no number keeps the row's.
    bool ok = false;
    // An empty text, a negative number or one above 4294967295 gives ok = false.
    const uint32_t spi_in = m_pSpiIn->text().trimmed().toUInt(&ok);
    if (ok)
        r.spi_in = spi_in;
    const uint32_t spi_out = m_pSpiOut->text().trimmed().toUInt(&ok);
    if (ok)
        r.spi_out = spi_out;
    const bool ike = m_pIke->isChecked();
    set_bit(VPN_OPT_IKE, ike);
    // The fields of the hidden mode are read as well, so switching between manual and IKE and back
    // does not lose the keys of either.
    StoreRecordField(r.remote_key, m_pRemoteKey->text().trimmed());
    set_bit(VPN_OPT_REMOTE_KEY_HEX, m_pRemoteFormat->currentIndex() == 1);
    if (ike) {
        // The three bits form one choice, so all are cleared before one is set. A manual VPN skips
        // this and keeps its bits as stored.
        r.options &= static_cast<uint16_t>(~(VPN_OPT_PFS_GROUP1 | VPN_OPT_PFS_GROUP2 | VPN_OPT_PFS_GROUP5));
        constexpr uint16_t groups[] = {VPN_OPT_PFS_GROUP1, VPN_OPT_PFS_GROUP2, VPN_OPT_PFS_GROUP5};
        const int group = m_pPfsGroup->currentIndex();
        if (group >= 0 && group < 3)
            r.options |= groups[group];
    }
    return entry;
}

void CVpnPanel::ShowRow(ROWCOL row)
{
    // Set before the form is filled: putting in the description fires OnDescriptionChanged, which
    // writes to the cell of this row. With the old number still here, the previous row would show
    // the new row's description.
    m_nShownRow = static_cast<int>(row);
    const CVpnEntry entry = m_pVpnGrid->GetVpnRecord(static_cast<int>(row));
    RecordToForm(entry);
    // Reads the freshly filled form back, which captures every trim, cut or fallback that filling
    // caused. It must follow RecordToForm, or those effects would count as edits by the user.
    m_Baseline = FormToRecord(entry);
}

void CVpnPanel::ShowLocalKey()
{
    const vpns_rec& vpns = Vpns();
    m_pLocalKey->setText(RecordFieldText(vpns.local_key));
    m_pLocalKeyFormat->setText(LoadResString((vpns.local_key_options & VPNS_LOCAL_KEY_HEX) ? IDS_KEY_HEX : IDS_KEY_ASCII));
}

// ---- the grid's notices and the form's handlers ----

void CVpnPanel::OnRowChanged(int row, int)
{
    // A notice that was on its way while the rows changed may name a row
    // that is gone, or the row the form already shows.
    if (row < 1 || static_cast<ROWCOL>(row) > m_pVpnGrid->GetRowCount() || row == m_nShownRow)
        return;
    ROWCOL current = 0, col = 0;
    if (!m_pVpnGrid->GetCurrentDataCell(&current, &col) || current != static_cast<ROWCOL>(row))
        return;
    ShowRow(static_cast<ROWCOL>(row));
}

void CVpnPanel::OnDisabledClicked()
{
    if (m_nShownRow < 1)
        return;
    const bool disabled = m_pDisabled->isChecked();
    // The flag goes into the row at once; the form's other edits wait.
    CVpnEntry entry = m_pVpnGrid->GetVpnRecord(m_nShownRow);
    // The baseline gets the same bit, so the next commit does not see the click as a form edit and
    // rewrite the other fields with the form's reading of them.
    for (vpn_rec* r : {&entry.m_Record, &m_Baseline.m_Record})
        r->options = static_cast<uint16_t>(disabled ? (r->options | VPN_OPT_DISABLED) : (r->options & ~VPN_OPT_DISABLED));
    m_pVpnGrid->SetVpnRecord(entry, m_nShownRow);
    EnableForm(!disabled);
}

void CVpnPanel::OnDescriptionChanged(const QString& text)
{
    // Without this test a change of text with no row shown would pass -1 on, which
    // SetDescriptionCell takes as the current row.
    if (m_nShownRow >= 1)
        m_pVpnGrid->SetDescriptionCell(text, m_nShownRow);
}

void CVpnPanel::OnModeClicked()
{
    const bool ike = m_pIke->isChecked();
    // Comes before the row test, so the visible fields follow the buttons even when no row is
    // shown.
    ApplyMode(ike);
    if (m_nShownRow < 1)
        return;
    CVpnEntry entry = m_pVpnGrid->GetVpnRecord(m_nShownRow);
    // Only the mode bit goes into both records here. If ApplyMode just took away a chosen
    // "strong", the form now reads 0 while the baseline still has 6, so the next commit stores the
    // change.
    for (vpn_rec* r : {&entry.m_Record, &m_Baseline.m_Record})
        r->options = static_cast<uint16_t>(ike ? (r->options | VPN_OPT_IKE) : (r->options & ~VPN_OPT_IKE));
    m_pVpnGrid->SetVpnRecord(entry, m_nShownRow);
}

void CVpnPanel::OnAddressChosen(bool source)
{
    QComboBox* combo = source ? m_pSource : m_pDestination;
    QComboBox* other = source ? m_pDestination : m_pSource;
    // EnableForm switches the description together with the rest of the form, so its state tells
    // whether the form is enabled.
    EnableAddressPair(combo, m_pDescription->isEnabled());
    // The object chosen here is no longer offered at the other end.
    const QString text = combo->currentText();
    const bool named_object = text != QLatin1String(g_szNothingChosen) && !is_use_ip(text);
    FillAddressList(other, named_object ? text : QString());
}

// The local key belongs to the section, not to a row, so it is written straight to the document's
// record and does not wait for a row commit. Refusing the caution or cancelling the dialog leaves
// key and format as they were.
void CVpnPanel::OnEditLocalKey()
{
    if (!m_pDocument)
        return;
    if (AfxMessageBox(IDS_LOCAL_KEY_CAUTION, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    vpns_rec& vpns = Vpns();
    // Not a child of the panel: its controls share the panel's ids.
    CEditLocalKeyDlg dialog(window());
    dialog.SetFormat(m_pLocalKeyFormat->text().compare(LoadResString(IDS_KEY_HEX), Qt::CaseInsensitive) == 0 ? 1 : 0);
    dialog.SetKey(RecordFieldText(vpns.local_key));
    if (DoModal(dialog) != QDialog::Accepted)
        return;
    QString key = dialog.TakeKey().trimmed();
    // The key must reach the record before the next line overwrites its characters with zeros.
    SetRecordField(vpns.local_key, key);
    key.fill(QLatin1Char('\0'));
    if (dialog.GetFormat() == 1)
        vpns.local_key_options |= VPNS_LOCAL_KEY_HEX;
    else
        vpns.local_key_options &= static_cast<uint16_t>(~VPNS_LOCAL_KEY_HEX);
    ShowLocalKey();
}

// ---- the edit commands ----

void CVpnPanel::Insert()
{
    if (!m_bInitialized || !m_pDocument || m_pVpnGrid->GetRowCount() >= GetRowLimit())
        return;
    // Only the row being edited is checked; the new one is not shown.
    if (!LeaveRowCheck())
        return;
    // Adding behind the last row leaves the number in m_nShownRow valid.
    const ROWCOL row = m_pVpnGrid->AppendVpnRecord(CVpnEntry(), false, -1);
    // The mark makes the next save check this row even if it is never opened. A new entry is
    // enabled and has no gateways, so it is refused until they are filled in.
    m_pVpnGrid->MarkRowChanged(row);
    m_pDocument->SetSectionModified(true, GetSectionFlags());
}

void CVpnPanel::Delete()
{
    if (!m_bInitialized)
        return;
    // The form's row may be left standing when it is not selected: it keeps
    // what the form holds.
    std::vector<ROWCOL> rows;
    m_pVpnGrid->GetSelectedRows(rows, true);
    // The commit has to come before the deletion, while the number still names the right row: with
    // row 3 shown and row 1 deleted, that VPN moves to row 2. It runs without checks, so a
    // half-filled form cannot block the deletion. If the shown row is itself selected, its pending
    // edits go with it.
    if (m_nShownRow >= 1 && std::find(rows.begin(), rows.end(), static_cast<ROWCOL>(m_nShownRow)) == rows.end()) {
        CDataExchange dx(this, true);
        CommitShownRow(&dx, false);
    }
    if (m_pVpnGrid->DeleteSelectedRows() > 0 && m_pDocument)
        m_pDocument->SetSectionModified(true, GetSectionFlags());
    // The remaining rows may have new numbers now. The -1 also lets the next move load the form
    // even when it goes to the number that was shown before.
    m_nShownRow = -1;
    EnableForm(false);
    // No VPN is in the form any more, so the box that EnableForm leaves usable is greyed too.
    m_pDisabled->setEnabled(false);
    update();
}
