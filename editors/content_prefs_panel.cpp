// content_prefs_panel.cpp -- the content filtering preferences panel.
#include "editors/content_prefs_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

#include "config/bytes.h"
#include "config/contact.h"
#include "editors/record_section.h"
#include "editors/validators.h"
#include "rmc/rmc_admin.h"
#include "uikit/ddx.h"
#include "uikit/message_sink.h"
#include "uikit/res_strings.h"
#include "uikit/wait_cursor.h"

namespace {

// Edits the document's blocking record: proxy modes, mobile code blocking, the WebSENSE server and
// the schedule for list updates. DoDataExchange carries the values between record, members and
// controls, in an order set by its direction. The two proxy boxes govern the rest of the form: the
// proxy port follows the traditional box, and the server and list groups are usable while at least
// one of the two is checked. Those rules read the boxes themselves, so the boxes must be set
// before the groups are enabled.
constexpr int PROXY_PORT_CONTROLS[2] = {IDC_CP_PROXY_PORT_LABEL, IDC_CP_PROXY_PORT};
constexpr int WEBSENSE_CONTROLS[5] = {IDC_CP_SERVER_LABEL, IDC_CP_SERVER, IDC_CP_SERVER_PORT_LABEL,
                                      IDC_CP_SERVER_PORT, IDC_CP_WEBSENSE_GROUP};
constexpr int LIST_UPDATE_CONTROLS[5] = {IDC_CP_UPDATE_DAY_LABEL, IDC_CP_LIST_GROUP, IDC_CP_UPDATE_DAY,
                                         IDC_CP_UPDATE_NOW, IDC_CP_DAILY_UPDATES};
// Port 0 is refused, and the upper bound is the largest value the record's 16-bit port fields can
// take.
constexpr int PORT_MIN = 1;
constexpr int PORT_MAX = 65535;

// The box gets its parent from the caller and its place from the layout; the pointer is returned
// for callers that connect to it.
QCheckBox* add_check(QWidget* parent, QBoxLayout* layout, int id, const QString& text)
{
    auto* box = NamedControl(new QCheckBox(text, parent), id);
    layout->addWidget(box);
    return box;
}

// Sets or clears the bits of mask in word.
void set_bits(uint32_t& word, uint32_t mask, bool on)
{
    // Bits outside the mask keep their values: for word 5 and mask 4, off gives 1 and on gives 5
    // again.
    word = on ? (word | mask) : (word & ~mask);
}

}  // namespace

CContentPrefsPanel::CContentPrefsPanel(QWidget* parent) : CSectionPanel(IDD_CONTENT_PREFS_PANEL, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CreateTitle(QStringLiteral("Velk Box Content Preferences")));

    auto* proxies = new QHBoxLayout;
    auto* traditional = new QGroupBox(QStringLiteral("Traditional Proxy"), this);
    auto* traditional_rows = new QHBoxLayout(traditional);
    QCheckBox* traditional_box = add_check(traditional, traditional_rows, IDC_CP_TRADITIONAL, QStringLiteral("Enable"));
    traditional_rows->addWidget(NamedControl(new QLabel(QStringLiteral("Proxy Port:"), traditional), IDC_CP_PROXY_PORT_LABEL));
    auto* proxy_port = NamedControl(new QLineEdit(traditional), IDC_CP_PROXY_PORT);
    proxy_port->setMaximumWidth(80);
    traditional_rows->addWidget(proxy_port);
    traditional_rows->addStretch(1);
    proxies->addWidget(traditional, 1);
    auto* transparent = new QGroupBox(QStringLiteral("Transparent Proxy"), this);
    auto* transparent_rows = new QHBoxLayout(transparent);
    QCheckBox* transparent_box =
        add_check(transparent, transparent_rows, IDC_CP_TRANSPARENT, QStringLiteral("Enable"));
    transparent_rows->addStretch(1);
    proxies->addWidget(transparent, 1);
    layout->addLayout(proxies);

    auto* mobile = new QGroupBox(QStringLiteral("Mobile Code Blocking"), this);
    auto* mobile_rows = new QHBoxLayout(mobile);
    add_check(mobile, mobile_rows, IDC_CP_JAVA, QStringLiteral("JAVA"));
    add_check(mobile, mobile_rows, IDC_CP_JAVASCRIPT, QStringLiteral("JAVA script"));
    add_check(mobile, mobile_rows, IDC_CP_ACTIVEX, QStringLiteral("ActiveX objects"));
    mobile_rows->addStretch(1);
    layout->addWidget(mobile);

    auto* websense = NamedControl(new QGroupBox(QStringLiteral("WebSENSE Service Information"), this), IDC_CP_WEBSENSE_GROUP);
    auto* websense_rows = new QGridLayout(websense);
    websense_rows->addWidget(
        NamedControl(new QLabel(QStringLiteral("Server name or IP address:"), websense), IDC_CP_SERVER_LABEL), 0, 0);
    websense_rows->addWidget(NamedControl(new QLineEdit(websense), IDC_CP_SERVER), 0, 1);
    websense_rows->addWidget(NamedControl(new QLabel(QStringLiteral("Port:"), websense), IDC_CP_SERVER_PORT_LABEL), 1, 0);
    auto* server_port = NamedControl(new QLineEdit(websense), IDC_CP_SERVER_PORT);
    server_port->setMaximumWidth(80);
    websense_rows->addWidget(server_port, 1, 1, Qt::AlignLeft);
    layout->addWidget(websense);

    auto* lists = NamedControl(new QGroupBox(QStringLiteral("CyberNOT URL Filter List"), this), IDC_CP_LIST_GROUP);
    auto* list_rows = new QGridLayout(lists);
    list_rows->addWidget(NamedControl(new QCheckBox(QStringLiteral("Get daily updates:"), lists), IDC_CP_DAILY_UPDATES), 0, 0);
    list_rows->addWidget(NamedControl(new QLabel(QStringLiteral("Schedule updates on:"), lists), IDC_CP_UPDATE_DAY_LABEL), 1, 0);
    auto* day = NamedControl(new QComboBox(lists), IDC_CP_UPDATE_DAY);
    // The order of the items is the stored format: the record holds the item's index, so Sunday is
    // 0 and Wednesday 3. Sorting or inserting items would change the meaning of saved days.
    day->addItems({QStringLiteral("Sunday"), QStringLiteral("Monday"), QStringLiteral("Tuesday"),
                   QStringLiteral("Wednesday"), QStringLiteral("Thursday"), QStringLiteral("Friday"),
                   QStringLiteral("Saturday")});
    list_rows->addWidget(day, 1, 1);
    auto* update_now = NamedControl(new QPushButton(QStringLiteral("Update Now"), lists), IDC_CP_UPDATE_NOW);
    list_rows->addWidget(update_now, 1, 2);
    list_rows->setColumnStretch(3, 1);
    layout->addWidget(lists);
    layout->addStretch(1);

    // clicked reports the user's clicks but not setChecked, so loading a record does not run these
    // handlers. The exchange has to call the enabling methods itself for that reason.
    connect(traditional_box, &QCheckBox::clicked, this, [this] { OnTraditionalProxy(); });
    connect(transparent_box, &QCheckBox::clicked, this, [this] { OnTransparentProxy(); });
    connect(update_now, &QPushButton::clicked, this, [this] { OnUpdateNow(); });
}

bool CContentPrefsPanel::OnInitDialog()
{
    CSectionPanel::OnInitDialog();
    EnableProxyPort(false);
    // Passing true only permits the group; it stays off while neither proxy box is checked.
    EnableWebSense(true);
    EnableListUpdates(true);
    return true;
}

void CContentPrefsPanel::DoDataExchange(CDataExchange* pDX)
{
    CSectionPanel::DoDataExchange(pDX);
    // Null without a document. The exchange between members and controls still runs then, but no
    // record is read or written.
    blocking_rec* blocking = m_pDocument ? &m_pDocument->m_Config.blocking : nullptr;
    if (!pDX->m_bSaveAndValidate && blocking) {
        // The length is bounded by the field's text limit, so the read does not depend on a
        // terminator being present.
        m_strServer = QString::fromLatin1(blocking->websense_server,
                                          static_cast<qsizetype>(text_len(blocking->websense_server, CP_SERVER_TEXT_MAX)));
        m_bTraditional = (blocking->options & BLOCKING_OPT_TRADITIONAL_PROXY) ? 1 : 0;
        m_bTransparent = (blocking->options & BLOCKING_OPT_TRANSPARENT_PROXY) ? 1 : 0;
        m_bJava = (blocking->options & BLOCKING_OPT_BLOCK_JAVA) ? 1 : 0;
        m_bJavaScript = (blocking->options & BLOCKING_OPT_BLOCK_JAVASCRIPT) ? 1 : 0;
        m_bActiveX = (blocking->options & BLOCKING_OPT_BLOCK_ACTIVEX) ? 1 : 0;
        m_nProxyPort = blocking->proxy_port;
        m_nServerPort = blocking->websense_port;
        // The groups' rules read the proxy boxes: they are set first.
        if (auto* box = qobject_cast<QCheckBox*>(GetDlgItem(IDC_CP_TRANSPARENT)))
            box->setChecked(m_bTransparent != 0);
        // Set before EnableWebSense and EnableListUpdates below. The DDX_Check calls that also set
        // the proxy boxes come too late for them, and the groups would follow the boxes of the
        // previous record.
        if (auto* box = qobject_cast<QCheckBox*>(GetDlgItem(IDC_CP_TRADITIONAL)))
            box->setChecked(m_bTraditional != 0);
        EnableProxyPort(m_bTraditional != 0);
        // A stored day past the last item, such as 9 with seven items, selects nothing. The empty
        // selection is what later tells the save to leave the stored day alone.
        if (auto* day = qobject_cast<QComboBox*>(GetDlgItem(IDC_CP_UPDATE_DAY)))
            day->setCurrentIndex(blocking->update_day < day->count() ? blocking->update_day : -1);
        // The daily box and the day have no members behind them: they are set from the record here
        // and read straight from the controls on save.
        if (auto* box = qobject_cast<QCheckBox*>(GetDlgItem(IDC_CP_DAILY_UPDATES)))
            box->setChecked(blocking->update_options & BLOCKING_UPDATE_DAILY);
        EnableWebSense(true);
        EnableListUpdates(true);
    }
    // From here on the members and controls are exchanged in the direction of pDX. On a load the
    // members were filled above; on a save they are filled here and reach the record only after
    // the checks.
    DDX_Text(pDX, IDC_CP_SERVER, m_strServer);
    DDV_MaxChars(pDX, m_strServer, CP_SERVER_TEXT_MAX);
    DDX_Check(pDX, IDC_CP_TRADITIONAL, m_bTraditional);
    DDX_Check(pDX, IDC_CP_TRANSPARENT, m_bTransparent);
    DDX_Check(pDX, IDC_CP_JAVA, m_bJava);
    DDX_Text(pDX, IDC_CP_PROXY_PORT, m_nProxyPort);
    // Also protects the cast to uint16_t further down: a larger number would wrap, 65536 becoming
    // 0.
    DDV_MinMaxInt(pDX, m_nProxyPort, PORT_MIN, PORT_MAX);
    DDX_Text(pDX, IDC_CP_SERVER_PORT, m_nServerPort);
    DDV_MinMaxInt(pDX, m_nServerPort, PORT_MIN, PORT_MAX);
    DDX_Check(pDX, IDC_CP_JAVASCRIPT, m_bJavaScript);
    DDX_Check(pDX, IDC_CP_ACTIVEX, m_bActiveX);
    // Checked only while the WebSENSE group is in use: an address or nothing.
    DDV_IPAddress(pDX, IDC_CP_SERVER, false);
    if (!pDX->m_bSaveAndValidate || !blocking)
        return;
    // The field holds Latin-1 bytes, so the comparison and the copy that follow work on the
    // converted text and not on the QString.
    const QByteArray server = m_strServer.toLatin1();
    // An unchanged text keeps the field's bytes as they were.
    if (std::strncmp(blocking->websense_server, server.constData(), sizeof blocking->websense_server) != 0 ||
        text_len(blocking->websense_server, sizeof blocking->websense_server) != static_cast<size_t>(server.size()))
        set_text(blocking->websense_server, server.constData());
    // The five options share one word with whatever else it holds, so each is set or cleared
    // through its own mask and the word is never assigned as a whole.
    set_bits(blocking->options, BLOCKING_OPT_TRADITIONAL_PROXY, m_bTraditional);
    set_bits(blocking->options, BLOCKING_OPT_TRANSPARENT_PROXY, m_bTransparent);
    set_bits(blocking->options, BLOCKING_OPT_BLOCK_JAVA, m_bJava);
    set_bits(blocking->options, BLOCKING_OPT_BLOCK_JAVASCRIPT, m_bJavaScript);
    set_bits(blocking->options, BLOCKING_OPT_BLOCK_ACTIVEX, m_bActiveX);
    blocking->proxy_port = static_cast<uint16_t>(m_nProxyPort);
    blocking->websense_port = static_cast<uint16_t>(m_nServerPort);
    // A stored day that no item stands for stays as it was.
    if (auto* day = qobject_cast<QComboBox*>(GetDlgItem(IDC_CP_UPDATE_DAY)); day && day->currentIndex() >= 0)
        blocking->update_day = static_cast<uint16_t>(day->currentIndex());
    set_bits(blocking->update_options, BLOCKING_UPDATE_DAILY, IsChecked(IDC_CP_DAILY_UPDATES));
    // Padding is cleared so that leftover bytes do not travel with the record or make two equal
    // records differ.
    std::memset(blocking->pad4, 0, sizeof blocking->pad4);
}

void CContentPrefsPanel::Default()
{
    if (m_pDocument)
        DefaultSectionRecord(this, m_pDocument->m_Config.blocking, blocking_default);
}

void CContentPrefsPanel::OnUpdateDefault(CCmdUI* ui)
{
    OnUpdateAlwaysEnabled(ui);
}

bool CContentPrefsPanel::Reload()
{
    // The section keeps its modified bit.
    return m_pDocument && ReloadSectionKeepingMark(m_pDocument, m_pDocument->m_Config.blocking, blocking_load);
}

bool CContentPrefsPanel::Save(CDataExchange* pDX)
{
    // The form goes into the record before the send, since SendSectionRecord works on the
    // document's record and not on the controls.
    DoDataExchange(pDX);
    if (!m_pDocument)
        return false;
    blocking_rec& blocking = m_pDocument->m_Config.blocking;
    // The result is kept because the mark has to be set after the send, and the caller still needs
    // to know whether the send succeeded.
    const bool saved = SendSectionRecord(m_pDocument, blocking, blocking_save);
    // The section still counts as modified after a save, sent or not.
    m_pDocument->SetSectionModified(true, &blocking.flags);
    return saved;
}

uint32_t* CContentPrefsPanel::GetSectionFlags()
{
    // Points into the document's record, so a caller that changes the bits changes the section
    // itself. The pointer lasts no longer than the document.
    return m_pDocument ? &m_pDocument->m_Config.blocking.flags : nullptr;
}

QByteArray CContentPrefsPanel::GetSectionBytes() const
{
    return m_pDocument ? RecordBytes(m_pDocument->m_Config.blocking) : QByteArray();
}

void CContentPrefsPanel::OnTraditionalProxy()
{
    const bool on = IsChecked(IDC_CP_TRADITIONAL);
    EnableProxyPort(on);
    // With the transparent proxy on, the two groups are in use whatever this box says. Unchecking
    // the traditional one then turns off only the port, and the groups stay as they are.
    if (!IsChecked(IDC_CP_TRANSPARENT)) {
        EnableWebSense(on);
        EnableListUpdates(on);
    }
}

void CContentPrefsPanel::OnTransparentProxy()
{
    // While the traditional proxy is on it already keeps both groups enabled, so this box changes
    // nothing. The proxy port is not touched here because it belongs to the traditional proxy
    // alone.
    if (IsChecked(IDC_CP_TRADITIONAL))
        return;
    const bool on = IsChecked(IDC_CP_TRANSPARENT);
    EnableWebSense(on);
    EnableListUpdates(on);
}

void CContentPrefsPanel::OnUpdateNow()
{
    // A local object, so the wait cursor stays up through the exchange and goes away on every way
    // out of the function.
    CWaitCursor wait;
    if (m_pDocument && m_pDocument->m_pConnection)
        SectionExchange(m_pDocument, [](config_store* connection) { return rmc_update_lists_now(connection) != 0; });
}

void CContentPrefsPanel::EnableProxyPort(bool enable)
{
    // The count is written by hand and must match the length of the array, as in the two methods
    // below.
    EnableControls(2, PROXY_PORT_CONTROLS, enable);
}

void CContentPrefsPanel::EnableWebSense(bool enable)
{
    // A request to enable is granted only while a proxy is checked, but a request to disable
    // always takes effect. Callers can therefore pass true after a load without testing the boxes
    // themselves.
    EnableControls(5, WEBSENSE_CONTROLS, enable && AnyProxyChecked());
}

void CContentPrefsPanel::EnableListUpdates(bool enable)
{
    EnableControls(5, LIST_UPDATE_CONTROLS, enable && AnyProxyChecked());
}

bool CContentPrefsPanel::IsChecked(int id) const
{
    // qobject_cast gives null for a missing control and for one that is not a check box; both
    // count as unchecked.
    auto* box = qobject_cast<QCheckBox*>(GetDlgItem(id));
    return box && box->isChecked();
}

bool CContentPrefsPanel::AnyProxyChecked() const
{
    // Asks the controls and not m_bTraditional or m_bTransparent, because the members lag behind a
    // click until the next exchange.
    return IsChecked(IDC_CP_TRADITIONAL) || IsChecked(IDC_CP_TRANSPARENT);
}
