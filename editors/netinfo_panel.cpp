// netinfo_panel.cpp -- the network information panel and its interface grid.
#include "editors/netinfo_panel.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "config/bytes.h"
#include "config/config_ops.h"
#include "config/counts.h"
#include "config/netinfo.h"
#include "editors/ip_address.h"
#include "editors/record_commands.h"
#include "editors/validators.h"
#include "shell/res_string_list.h"
#include "shell/velkadm_app.h"
#include "shell/velkadm_doc.h"
#include "uikit/ddx.h"
#include "uikit/res_strings.h"

// clang-format off
const nic_driver g_NicDrivers[] = {
    {"al", 6}, {"de", 6}, {"ed", 6}, {"ep", 3}, {"fpa", 3}, {"fxp", 6}, {"le", 4},
    {"mx", 3}, {"oltr", 2}, {"pn", 3}, {"rl", 3}, {"sf", 3}, {"sk", 3}, {"ti", 3},
    {"tl", 3}, {"vr", 3}, {"vx", 3}, {"wb", 3}, {"xl", 6}, {"ze", 2}, {"zp", 2},
    {nullptr, 0},
};
// clang-format on

namespace {

// These texts are both written to the Type column by type_text and read back from it by
// type_value, so a changed spelling has to suit the choice list in the resources too: a text that
// type_value does not know is stored as external.
const char* const TYPE_EXTERNAL = "External";
const char* const TYPE_PROTECTED = "Protected";
const char* const TYPE_PSN = "PSN";
const char* const NEW_INTERFACE_NAME = "unnamed?";

// Where the NIC list's columns start, in dialog units.
constexpr int NIC_TAB_STOPS[] = {1, 35, 100, 170, 220, 260};
constexpr int MARGIN = 8;

// The array size is deduced and passed on as the bound, because a record field can be filled to
// its last byte with no terminator, as BuildRecord may do with the nic field.
template <size_t N>
QString field_text(const char (&field)[N])
{
    return QString::fromLatin1(field, static_cast<qsizetype>(text_len(field, N)));
}

// "???" and "PPP", each line ended by "\n": the start of every NIC choice list.
QString nic_choices_head()
{
    return CResStringList(IDS_NIC_CHOICES_HEAD).join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool is_ppp_name(const QString& name)
{
    return name.compare(LoadResString(IDS_NODE_PPP), Qt::CaseInsensitive) == 0;
}

// A dialog unit across is a quarter of the font's average character width.
int tab_stop_pixels(const QFontMetrics& metrics, int dialog_units)
{
    // Multiplied before it is divided, so the fraction is dropped only once: 35 units at an
    // average width of 6 give 210 / 4 = 52 pixels, where 6 / 4 taken first would give 35.
    return dialog_units * metrics.averageCharWidth() / 4;
}

// The captions and the list's lines: what the stops must make room for.
QStringList nic_list_texts(const QString& captions, const QAbstractItemModel* model)
{
    QStringList lines{captions};
    // A null model adds nothing, and the stops are then measured from the captions alone.
    for (int row = 0; model && row < model->rowCount(); row++)
        lines << model->index(row, 0).data().toString();
    return lines;
}

// Draws the tab-separated pieces of text each at its own tab stop.
void draw_tabbed(QPainter* painter, const QRect& rect, const QString& text, const QVector<int>& stops)
{
    const QStringList pieces = text.split(QLatin1Char('\t'));
    const int count = static_cast<int>(stops.size());
    // Empty pieces still use up their stop, so a line without a MAC address keeps its later
    // columns in place. Each piece is confined to the space before the next stop, the last one to
    // the edge of the rectangle, and pieces beyond the last stop are not drawn.
    for (int i = 0; i < pieces.size() && i < count; i++) {
        const int left = rect.left() + stops[i];
        const int right = i + 1 < count ? rect.left() + stops[i + 1] : rect.right();
        painter->drawText(QRect(left, rect.top(), std::max(0, right - left), rect.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, pieces[i]);
    }
}

// The order must match the fields nic_line joins, and each caption needs its entry in
// NIC_TAB_STOPS; a new column means a change in all three places.
const QString NIC_CAPTIONS = QStringLiteral("NIC\tMAC address\tLogical name\tConnection\tOption\tMTU");

}  // namespace

QVector<int> NicTabStops(const QFontMetrics& metrics, const QStringList& lines)
{
    // The stops of the dialog, moved right where a column's widest text
    // would run into the next one.
    const int gap = metrics.averageCharWidth();
    // Each stop depends on the one already placed, so a shift carries on to the right. With an
    // average width of 6 the dialog's first stops are 1, 52 and 150; if the widest text in the
    // first column takes 60 pixels, the second stop becomes max(52, 1 + 60 + 6) = 67, and the
    // third is then measured from 67.
    QVector<int> stops;
    int widest = 0;
    for (size_t i = 0; i < std::size(NIC_TAB_STOPS); i++) {
        int stop = tab_stop_pixels(metrics, NIC_TAB_STOPS[i]);
        if (!stops.isEmpty())
            stop = std::max(stop, stops.back() + widest + gap);
        stops << stop;
        widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, metrics.horizontalAdvance(line.section(QLatin1Char('\t'), int(i), int(i))));
    }
    return stops;
}

namespace {

// The list box's lines drawn at the tab stops.
class CTabStopDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        // The text is kept before it is cleared from the option: the style would otherwise draw
        // the whole line itself, tabs included, under the pieces drawn at the stops.
        const QString text = plain.text;
        // The background and selection as usual, the text at the stops.
        plain.text.clear();
        QStyle* style = plain.widget ? plain.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, plain.widget);
        painter->save();
        if (option.state & QStyle::State_Selected)
            painter->setPen(option.palette.color(QPalette::HighlightedText));
        // The stops are worked out again at each paint from the captions and every line of the
        // model. Nothing has to be invalidated when the lines change, but the cost of painting one
        // line grows with the length of the list.
        draw_tabbed(painter, option.rect, text,
                    NicTabStops(painter->fontMetrics(), nic_list_texts(NIC_CAPTIONS, index.model())));
        painter->restore();
    }
};

// The captions above the list, at the same stops.
class CTabStopCaptions : public QWidget {
public:
    CTabStopCaptions(const QString& text, QListWidget* list, QWidget* parent)
        : QWidget(parent), m_strText(text), m_pList(list)
    {
        setMinimumHeight(fontMetrics().height() + 2);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Measures the same texts as the delegate, which is what keeps captions and columns
        // aligned. The list is only read here, so it must outlive any painting of this widget, and
        // a change to its lines needs an update() of the captions as well.
        draw_tabbed(&painter, rect().adjusted(2, 0, 0, 0), m_strText,
                    NicTabStops(painter.fontMetrics(), nic_list_texts(m_strText, m_pList->model())));
    }

private:
    QString m_strText;
    QListWidget* m_pList;
};

QString type_text(uint32_t type)
{
    if (type == IFACE_TYPE_PROTECTED)
        return QString::fromLatin1(TYPE_PROTECTED);
    if (type == IFACE_TYPE_PSN)
        return QString::fromLatin1(TYPE_PSN);
    // A type value that is neither protected nor PSN is shown as external, and since type_value
    // reads that text back, the next commit stores it as IFACE_TYPE_EXTERNAL.
    return QString::fromLatin1(TYPE_EXTERNAL);
}

uint32_t type_value(const QString& text)
{
    if (text.compare(QLatin1String(TYPE_PROTECTED), Qt::CaseInsensitive) == 0)
        return IFACE_TYPE_PROTECTED;
    if (text.compare(QLatin1String(TYPE_PSN), Qt::CaseInsensitive) == 0)
        return IFACE_TYPE_PSN;
    return IFACE_TYPE_EXTERNAL;
}

// One line of the NIC list: name, MAC, logical name, connection, option, MTU.
QString nic_line(const netinfo_rec& netinfo, const nic_rec& nic)
{
    const QString name = field_text(nic.name);
    QString logical;
    // The link runs from interface to card: the first interface whose nic field equals this card's
    // name, case included, supplies the logical name. A card that no interface uses leaves that
    // column empty.
    for (int i = 0; i < netinfo_interface_count(&netinfo); i++) {
        const iface_rec& iface = netinfo.interfaces[i];
        if (field_text(iface.nic) == name) {
            logical = field_text(iface.name);
            break;
        }
    }
    QString mac, connection, option, mtu;
    // A dial-up entry gets fixed texts, and its MAC and MTU stay empty; they are still joined
    // below, so the line keeps its six fields.
    if (is_ppp_name(name)) {
        connection = QStringLiteral("MANUAL");
        option = QStringLiteral("Default");
    } else {
        const uint8_t* m = nic.mac_address;
        mac = QString::asprintf("%02X:%02X:%02X:%02X:%02X:%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
        connection = NicMediaName(g_NicMediaNames, nic.media, NIC_MEDIA_CODE_MASK, LoadResString(IDS_NIC_MEDIA_AUTO));
        option = NicMediaName(g_NicDuplexNames, nic.media, NIC_DUPLEX_MASK, LoadResString(IDS_NIC_DUPLEX_DEFAULT));
        mtu = QString::number(nic.mtu);
    }
    return QStringList({name, mac, logical, connection, option, mtu}).join(QLatin1Char('\t'));
}

}  // namespace

QString NicMediaName(const nic_name* table, uint32_t media, uint32_t mask, const QString& fallback)
{
    // The mask picks the part of the media word that the table describes, so one word serves both
    // the connection and the option column. The first row sharing a bit with it wins, which makes
    // the table's order matter; no bits set, or none known, gives the fallback.
    const uint32_t masked = media & mask;
    for (const nic_name* row = table; masked && row->name; row++)
        if (masked & row->bit)
            return QString::fromLatin1(row->name);
    return fallback;
}

// ---- the interface grid ----

CInterfaceGrid::CInterfaceGrid(QWidget* parent) : CConfigGrid(parent)
{
    LoadLayout(IDR_NETINFO_LAYOUT);
    m_strTypeChoices = LoadResString(IDS_IFACE_TYPE_CHOICES);
    m_strNicChoices = nic_choices_head();
    // Expands each driver into its numbered units, from 0 up to one less than the count: {"ep", 3}
    // adds ep0, ep1 and ep2. The loop ends at the null prefix that closes g_NicDrivers, so that
    // entry must stay last.
    for (const nic_driver* driver = g_NicDrivers; driver->prefix && driver->units > 0; driver++)
        for (int unit = 0; unit < driver->units; unit++)
            m_strNicChoices += QString::fromLatin1(driver->prefix) + QString::number(unit) + QLatin1Char('\n');
    m_NicStyle.SetControl(GRID_CTRL_COMBOBOX_TEXTFIT).SetChoiceList(m_strNicChoices);
    m_TypeStyle.SetControl(GRID_CTRL_COMBOBOX_TEXTFIT).SetChoiceList(m_strTypeChoices);
    setFont(QFont(QStringLiteral("Arial"), 8));
}

void CInterfaceGrid::OnGridInitialUpdate()
{
    CConfigGrid::OnGridInitialUpdate();
    // The columns must exist before their styles and widths are set, and FitNameColumn comes last
    // because it subtracts the widths the other columns have been given. The grid starts without
    // rows; FillControls sets their number.
    SetColCount(COL_NIC);
    SetRowCount(0);
    SetColumnStyle(COL_NIC, m_NicStyle);
    SetColumnStyle(COL_TYPE, m_TypeStyle);
    SetColumnStyle(COL_DHCP, CGridStyle().SetControl(GRID_CTRL_CHECKBOX).SetHorizontalAlignment(Qt::AlignHCenter));
    SetColWidth(0, 15);
    SetColWidth(COL_DHCP, std::max(35, GetColTitleWidth(COL_DHCP)));
    const int address_width = 14 * fontMetrics().averageCharWidth();
    SetColWidth(COL_ADDRESS, address_width);
    SetColWidth(COL_NETMASK, address_width);
    FitNameColumn();
}

void CInterfaceGrid::FitNameColumn()
{
    // The sum covers the row header and every column but the name. With a viewport of 600 and the
    // others at 450 the name gets 150; a viewport of 460 would leave 10, so the title's width is
    // used instead.
    int others = 0;
    for (ROWCOL col : {ROWCOL(0), COL_TYPE, COL_DHCP, COL_ADDRESS, COL_NETMASK, COL_NIC})
        others += GetColWidth(col);
    // What is left, never less than its title: a narrow window scrolls.
    SetColWidth(COL_NAME, std::max(viewport()->width() - others, GetColTitleWidth(COL_NAME)));
}

void CInterfaceGrid::resizeEvent(QResizeEvent* event)
{
    CConfigGrid::resizeEvent(event);
    // A resize can arrive before the grid is initialised, when the columns that FitNameColumn
    // measures have not been set up.
    if (IsInitialized())
        FitNameColumn();
}

// Only a move made for selection is refused, and only outside the header row; other requests go on
// to CGridWnd. The decision is read from the row's own cells, so ticking DHCP or choosing PPP
// takes effect without a commit.
bool CInterfaceGrid::CanMakeCellCurrent(ROWCOL row, ROWCOL col, bool for_selection)
{
    // The address of a DHCP or dial-up interface is not the user's to type.
    if (for_selection && row != 0 && (col == COL_ADDRESS || col == COL_NETMASK) &&
        (GetValueRowCol(row, COL_DHCP) == QLatin1String("1") || GetValueRowCol(row, COL_NIC) == QLatin1String("PPP")))
        return false;
    return CGridWnd::CanMakeCellCurrent(row, col, for_selection);
}

// ---- the panel ----

CNetworkInfoPanel::CNetworkInfoPanel(QWidget* parent)
    : CSectionPanel(IDD_NETINFO_PANEL, parent)
{
    m_pInterfaceGrid = new CInterfaceGrid(this);
    m_NicList = new QListWidget(this);
    m_DefaultRouteCombo = new QComboBox(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(MARGIN, MARGIN, MARGIN, MARGIN);
    layout->addWidget(CreateTitle(QStringLiteral("Network Information")));

    auto* logical = new QGroupBox(QStringLiteral("Logical Interfaces"), this);
    auto* logical_layout = new QVBoxLayout(logical);
    // The grid and the list are created as children of the panel, then handed to their group
    // boxes, which from here on are their Qt parents. FillControls relies on this when it updates
    // the list's parent to repaint the captions.
    m_pInterfaceGrid->setParent(logical);
    m_pInterfaceGrid->setObjectName(ControlName(IDC_NETINFO_GRID));
    logical_layout->addWidget(m_pInterfaceGrid);
    layout->addWidget(logical, 3);

    auto* physical = new QGroupBox(QStringLiteral("Physical Interfaces"), this);
    auto* physical_layout = new QVBoxLayout(physical);
    physical_layout->addWidget(
        new CTabStopCaptions(NIC_CAPTIONS, m_NicList, physical));
    m_NicList->setParent(physical);
    m_NicList->setObjectName(ControlName(IDC_NIC_LIST));
    m_NicList->setItemDelegate(new CTabStopDelegate(m_NicList));
    physical_layout->addWidget(m_NicList);
    layout->addWidget(physical, 2);

    auto* fields = new QHBoxLayout;
    // No member keeps this edit; the data exchange refers to it by IDC_HOST_NAME alone, so the
    // object name set below must stay in step with that id.
    auto* host = new QLineEdit(this);
    host->setObjectName(ControlName(IDC_HOST_NAME));
    fields->addWidget(new QLabel(QStringLiteral("Host Name:"), this));
    fields->addWidget(host, 1);
    m_DefaultRouteCombo->setObjectName(ControlName(IDC_DEFAULT_ROUTE));
    m_DefaultRouteCombo->setEditable(true);
    // Without this, pressing Enter would add the typed text to the drop-down list, which is meant
    // to be filled from the recently used entries when the field gets the focus.
    m_DefaultRouteCombo->setInsertPolicy(QComboBox::NoInsert);
    fields->addWidget(new QLabel(QStringLiteral("Default Route:"), this));
    fields->addWidget(m_DefaultRouteCombo, 1);
    layout->addLayout(fields);
}

bool CNetworkInfoPanel::OnInitDialog()
{
    CSectionPanel::OnInitDialog();
    ClearFields();
    // The grid is initialised once, even if the dialog set-up runs again. Until it is,
    // DoDataExchange neither fills the rows nor commits them, and GetSnapshotBytes falls back to
    // the stored section.
    if (!m_pInterfaceGrid->IsInitialized())
        m_pInterfaceGrid->Initialize();
    return true;
}

uint32_t* CNetworkInfoPanel::GetSectionFlags()
{
    return m_pDocument ? &m_pDocument->m_Config.netinfo.flags : nullptr;
}

QByteArray CNetworkInfoPanel::GetSectionBytes() const
{
    return m_pDocument ? RecordBytes(m_pDocument->m_Config.netinfo) : QByteArray();
}

// Gives the section as a commit would store it, built on a copy so that the document is not
// touched. The rows are read from the grid's cells, but the host name and default route come from
// the members, which hold what the last fill or exchange put there. The NICs and the other fields
// that BuildRecord leaves alone come from the section.
QByteArray CNetworkInfoPanel::GetSnapshotBytes() const
{
    if (!m_pDocument || !m_pInterfaceGrid->IsInitialized())
        return GetSectionBytes();
    netinfo_rec netinfo = m_pDocument->m_Config.netinfo;
    BuildRecord(&netinfo);
    return RecordBytes(netinfo);
}

void CNetworkInfoPanel::ClearFields()
{
    m_strHostName.clear();
    m_strDefaultRoute.clear();
}

void CNetworkInfoPanel::DoDataExchange(CDataExchange* pDX)
{
    CSectionPanel::DoDataExchange(pDX);
    const bool filling = !pDX->m_bSaveAndValidate && m_pDocument && m_pInterfaceGrid->IsInitialized();
    // Has to come before the DDX calls: it loads the two text members, which those calls then
    // carry to the controls. On a save the same calls run the other way and the members receive
    // what was typed.
    if (filling)
        FillControls(m_pDocument->m_Config.netinfo);

    DDX_Text(pDX, IDC_HOST_NAME, m_strHostName);
    DDV_MaxChars(pDX, m_strHostName, HOST_NAME_MAX_CHARS);
    DDX_CBString(pDX, IDC_DEFAULT_ROUTE, m_strDefaultRoute);
    DDV_MaxChars(pDX, m_strDefaultRoute, DEFAULT_ROUTE_MAX_CHARS);
    if (!pDX->m_bSaveAndValidate || !m_pDocument || !m_pInterfaceGrid->IsInitialized())
        return;
    // A gateway typed wrong is refused rather than stored as some other address.
    DDV_IPAddress(pDX, IDC_DEFAULT_ROUTE, false);

    // What the user is typing counts; every row is checked before any is
    // written, so a refused commit leaves the section whole.
    DDX_GridControl(pDX, m_pInterfaceGrid);
    // The same limit as in BuildRecord, so the rows checked here are the rows that get stored.
    // DHCP rows skip the address checks, since those cells are closed to the user.
    const ROWCOL rows = std::min<ROWCOL>(m_pInterfaceGrid->GetRowCount(), NETINFO_MAX_INTERFACES);
    for (ROWCOL r = 1; r <= rows; r++) {
        if (m_pInterfaceGrid->GetValueRowCol(r, CInterfaceGrid::COL_DHCP) == QLatin1String("1"))
            continue;
        DDV_GridIPAddress(pDX, m_pInterfaceGrid, r, CInterfaceGrid::COL_ADDRESS, false);
        DDV_GridIPAddress(pDX, m_pInterfaceGrid, r, CInterfaceGrid::COL_NETMASK, false);
    }
    // The only write to the section in this method. The names are refreshed after it, so that they
    // are taken from the new interfaces.
    BuildRecord(&m_pDocument->m_Config.netinfo);
    if (CVelkadmApp* app = GetVelkadmApp())
        app->RefreshInterfaceNames();
    m_pInterfaceGrid->viewport()->update();
}

void CNetworkInfoPanel::FillControls(const netinfo_rec& netinfo)
{
    m_strHostName = field_text(netinfo.host_name);
    m_strDefaultRoute = CIPAddress(netinfo.default_route).GetText();

    m_NicList->clear();
    for (int i = 0; i < netinfo_nic_count(&netinfo); i++)
        m_NicList->insertItem(i, nic_line(netinfo, netinfo.nics[i]));
    // The captions follow the stops of the new lines.
    if (QWidget* group = m_NicList->parentWidget())
        group->update();

    const int count = netinfo_interface_count(&netinfo);
    // The current cell is given up before the row count changes, as it may lie in a row that is
    // about to go. The rows must exist before WriteInterfaceRow fills them, and the shared name
    // list is emptied first because each call adds one name to it.
    m_pInterfaceGrid->ResetCurrentCell();
    m_pInterfaceGrid->SetRowCount(static_cast<ROWCOL>(count));
    if (CVelkadmApp* app = GetVelkadmApp())
        app->m_InterfaceNames.clear();
    for (int i = 0; i < count; i++)
        WriteInterfaceRow(netinfo, netinfo.interfaces[i], i);
    m_DefaultRouteCombo->setEnabled(!ppp_in_use(&netinfo));
}

// Fills one existing grid row from an entry, for both FillControls and Insert. The entry need not
// belong to the section, as Insert passes a local one; netinfo is used only for its NIC list. The
// index counts from 0 while grid rows count from 1, so entry 0 goes to row 1.
void CNetworkInfoPanel::WriteInterfaceRow(const netinfo_rec& netinfo, const iface_rec& entry, int index)
{
    CInterfaceGrid* grid = m_pInterfaceGrid;
    const ROWCOL row = static_cast<ROWCOL>(index) + 1;
    if (CVelkadmApp* app = GetVelkadmApp())
        app->m_InterfaceNames.Add(field_text(entry.name));
    grid->SetValueRange(row, CInterfaceGrid::COL_NAME, field_text(entry.name));
    grid->SetValueRange(row, CInterfaceGrid::COL_DHCP,
                        (entry.options & IFACE_OPT_DHCP) ? QStringLiteral("1") : QStringLiteral("0"));
    // The value is set on a copy of the column's style, so the cell keeps its drop-down list and
    // the shared style does not take on this row's value.
    grid->SetStyleRange(row, CInterfaceGrid::COL_TYPE, row, CInterfaceGrid::COL_TYPE,
                        CGridStyle(grid->m_TypeStyle).SetValue(type_text(entry.type)));

    // Connected, the NICs are the section's own; offline, every known driver unit.
    QString choices = grid->m_strNicChoices;
    // PPP is left out of the section's names because the head of the list already offers it;
    // adding it again would show it twice.
    if (m_pDocument && m_pDocument->m_pConnection) {
        choices = nic_choices_head();
        for (int i = 0; i < netinfo_nic_count(&netinfo); i++) {
            const QString name = field_text(netinfo.nics[i].name);
            if (!is_ppp_name(name))
                choices += name + QLatin1Char('\n');
        }
    }
    grid->m_NicStyle.SetChoiceList(choices);
    QString nic = field_text(entry.nic);
    if (nic.isEmpty())
        nic = QString::fromLatin1(g_szNothingChosen);
    // The option bit outranks the stored card name, so a dial-up row reads PPP whatever its nic
    // field holds. On the way back BuildRecord derives the bit from the cell's text.
    if (entry.options & IFACE_OPT_PPP)
        nic = QStringLiteral("PPP");
    grid->SetStyleRange(row, CInterfaceGrid::COL_NIC, row, CInterfaceGrid::COL_NIC,
                        CGridStyle(grid->m_NicStyle).SetValue(nic));

    grid->SetValueRange(row, CInterfaceGrid::COL_ADDRESS, CIPAddress(entry.address).GetText());
    grid->SetValueRange(row, CInterfaceGrid::COL_NETMASK, CIPAddress(entry.netmask).GetText());
}

// The reverse of WriteInterfaceRow, used by the commit on the section itself and by
// GetSnapshotBytes on a copy. It overwrites the interfaces, their count, the host name, the
// default route and reserved2, and leaves the NICs and flags as they were. It checks nothing, so
// DoDataExchange must validate the cells first.
void CNetworkInfoPanel::BuildRecord(netinfo_rec* netinfo) const
{
    const CInterfaceGrid* grid = m_pInterfaceGrid;
    const ROWCOL rows = std::min<ROWCOL>(grid->GetRowCount(), NETINFO_MAX_INTERFACES);
    // The whole array is cleared, not just the rows in use, so that neither a deleted interface
    // nor the tail of a longer old name remains in the bytes. It also lets the option bits below
    // be added with |=: an unticked DHCP box or a changed NIC drops its bit because every entry
    // starts from 0.
    std::memset(netinfo->interfaces, 0, sizeof netinfo->interfaces);
    netinfo->reserved2 = 0;
    std::memset(netinfo->host_name, 0, sizeof netinfo->host_name);
    netinfo->default_route = 0;
    netinfo->interface_count = static_cast<int32_t>(rows);
    for (ROWCOL r = 1; r <= rows; r++) {
        iface_rec& entry = netinfo->interfaces[r - 1];
        set_text(entry.name, grid->GetValueRowCol(r, CInterfaceGrid::COL_NAME).toLatin1().constData());
        entry.type = type_value(grid->GetValueRowCol(r, CInterfaceGrid::COL_TYPE));
        if (grid->GetValueRowCol(r, CInterfaceGrid::COL_DHCP) == QLatin1String("1"))
            entry.options |= IFACE_OPT_DHCP;
        entry.address = CIPAddress(grid->GetValueRowCol(r, CInterfaceGrid::COL_ADDRESS)).GetValue();
        entry.netmask = CIPAddress(grid->GetValueRowCol(r, CInterfaceGrid::COL_NETMASK)).GetValue();
        const QString nic = grid->GetValueRowCol(r, CInterfaceGrid::COL_NIC);
        // The whole field, as the NIC table holds the card's name: a name of
        // 20 characters must still name its card.
        const QByteArray nic_bytes = nic.toLatin1();
        // The copy is bounded by the field, so a longer name is cut. A name that fills the field
        // has no terminator, and readers must go by the field's size as field_text does.
        std::memcpy(entry.nic, nic_bytes.constData(),
                    std::min(static_cast<size_t>(nic_bytes.size()), sizeof entry.nic));
        if (is_ppp_name(nic))
            entry.options |= IFACE_OPT_PPP;
    }
    set_text(netinfo->host_name, m_strHostName.toLatin1().constData());
    netinfo->default_route = CIPAddress(m_strDefaultRoute).GetValue();
}

void CNetworkInfoPanel::OnUpdateInsert(CCmdUI* ui)
{
    ui->Enable(m_pDocument && m_pInterfaceGrid->IsInitialized() &&
               m_pInterfaceGrid->GetRowCount() < static_cast<ROWCOL>(NETINFO_MAX_INTERFACES));
}

// Adds a row to the grid only; the section gets the new interface at the next commit. With k rows
// present the new one is row k + 1, which is index k for WriteInterfaceRow. The limit is tested
// here as well as in OnUpdateInsert, so a call at the full count does nothing.
void CNetworkInfoPanel::Insert()
{
    const ROWCOL k = m_pInterfaceGrid->GetRowCount();
    if (!m_pDocument || !m_pInterfaceGrid->IsInitialized() || k >= static_cast<ROWCOL>(NETINFO_MAX_INTERFACES))
        return;
    iface_rec entry;
    std::memset(&entry, 0, sizeof entry);
    set_text(entry.name, NEW_INTERFACE_NAME);
    entry.type = IFACE_TYPE_EXTERNAL;
    m_pInterfaceGrid->InsertRows(k + 1, 1);
    WriteInterfaceRow(m_pDocument->m_Config.netinfo, entry, static_cast<int>(k));
    m_pDocument->SetSectionModified(true, GetSectionFlags());
}

void CNetworkInfoPanel::OnUpdateDelete(CCmdUI* ui)
{
    std::vector<ROWCOL> rows;
    ui->Enable(m_pInterfaceGrid->IsInitialized() && m_pInterfaceGrid->GetSelectedRows(rows, true) > 0);
}

void CNetworkInfoPanel::Delete()
{
    // Only rows that were really deleted mark the section. The record still holds them until a
    // commit rebuilds the array from the rows that are left.
    if (m_pInterfaceGrid->DeleteSelectedRows() > 0 && m_pDocument)
        m_pDocument->SetSectionModified(true, GetSectionFlags());
    update();
}

bool CNetworkInfoPanel::Reload()
{
    if (!m_pDocument) {
        // Sets errno so that a caller reporting the failure has a reason to show, as no load
        // routine has run to set one.
        errno = ENOTCONN;
        return false;
    }
    return ReloadSectionRecord(m_pDocument, m_pDocument->m_Config.netinfo, netinfo_load);
}

bool CNetworkInfoPanel::Save(CDataExchange* pDX)
{
    // The exchange comes first so that the edits are in the section before it is sent. A check
    // that throws leaves this method at once and nothing is sent.
    DoDataExchange(pDX);
    return m_pDocument && SendSectionRecord(m_pDocument, m_pDocument->m_Config.netinfo, netinfo_save);
}

bool CNetworkInfoPanel::IsDefaultRouteWidget(const QObject* object) const
{
    // An editable combo holds its text in a line edit of its own, and focus events can reach
    // either object, so both count as the field.
    return object && m_DefaultRouteCombo &&
           (object == m_DefaultRouteCombo || object == m_DefaultRouteCombo->lineEdit());
}

// Turns the focus events of the combo and its line edit into one enter and one leave. The flag
// drops the second event of a pair, so the text remembered on entry is not overwritten halfway
// through an edit. The events are only watched: each one still goes on to the base class.
bool CNetworkInfoPanel::PreTranslateMessage(QObject* receiver, QEvent* event)
{
    if (IsDefaultRouteWidget(receiver)) {
        if (event->type() == QEvent::FocusIn && !m_bDefaultRouteFocused) {
            m_bDefaultRouteFocused = true;
            OnSetFocusDefaultRoute();
        } else if (event->type() == QEvent::FocusOut && m_bDefaultRouteFocused &&
                   static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            // The drop-down list opening keeps the focus with the combo.
            m_bDefaultRouteFocused = false;
            OnKillFocusDefaultRoute();
        }
    }
    return CSectionPanel::PreTranslateMessage(receiver, event);
}

void CNetworkInfoPanel::OnSetFocusDefaultRoute()
{
    // Remembered before the list is filled, so that the comparison on leaving is against the text
    // the user found in the field.
    m_strRouteOnFocus = m_DefaultRouteCombo->currentText();
    if (CVelkadmApp* app = GetVelkadmApp())
        app->FillComboFromMru(false, m_DefaultRouteCombo);
}

void CNetworkInfoPanel::OnKillFocusDefaultRoute()
{
    // Passing through the field changes nothing.
    if (m_pDocument && m_DefaultRouteCombo->currentText() != m_strRouteOnFocus)
        m_pDocument->SetSectionModified(true, GetSectionFlags());
    // Runs whether or not the text changed; only the modified mark depends on the comparison.
    if (CVelkadmApp* app = GetVelkadmApp())
        app->AddComboTextToMru(false, m_DefaultRouteCombo->currentText(), true);
}
