// test_netinfo_panel.cpp -- the Network Information panel in the running
// console: what the grid, the NIC list and the fields show of the section and
// store back, the refused commits, Insert and Delete, the interface names the
// other grids then offer, and Reload and Save against the fake appliance.
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QtTest>

#include <cstring>
#include <vector>

#include "config/bytes.h"
#include "config/netinfo.h"
#include "editors/aliases_panel.h"
#include "editors/ip_address.h"
#include "editors/netinfo_panel.h"
#include "shell/velkadm_app.h"
#include "tests/shell/test_view_fixture.h"
#include "tests/support/fake_store.h"
#include "tests/uikit/support/focused_keys.h"

namespace {

// Tree node numbers that click() takes. NODE_CONTACT, the neutral place to leave to, comes from
// the fixture's side instead.
constexpr int NODE_NETINFO = 3;
constexpr int NODE_ALIASES = 31;

// Goes through CIPAddress, so the addresses filled in and the ones expected later share one
// representation and no test depends on a byte order.
uint32_t ip(const char* text)
{
    return CIPAddress(QString::fromLatin1(text)).GetValue();
}

iface_rec iface(const char* name, uint32_t type, const char* address, const char* mask, uint32_t options,
                const char* nic)
{
    iface_rec rec;
    // Zeroed whole, so the fields not set below hold known values. Several tests compare records
    // and whole sections with memcmp.
    std::memset(&rec, 0, sizeof rec);
    set_text(rec.name, name);
    rec.type = type;
    rec.address = ip(address);
    rec.netmask = ip(mask);
    rec.options = options;
    set_text(rec.nic, nic);
    return rec;
}

nic_rec nic(const char* name, uint32_t media, uint32_t mtu)
{
    nic_rec rec;
    std::memset(&rec, 0, sizeof rec);
    set_text(rec.name, name);
    rec.media = media;
    // Each card gets the same address, so a test tells the cards apart by name, media and MTU
    // alone.
    const uint8_t mac[6] = {0x00, 0x0A, 0x5E, 0x01, 0xBC, 0xFF};
    std::memcpy(rec.mac_address, mac, sizeof mac);
    rec.mtu = mtu;
    return rec;
}

// The section the tests start from: a LAN on de0, a dial-up link whose NIC
// field names a card, and a DHCP interface of an unknown type with no NIC.
void fill_section(netinfo_rec& n)
{
    std::memset(&n, 0, sizeof n);
    // A nonzero value here makes the commit's effect visible: storing the panel must bring it back
    // to 0.
    n.reserved2 = 0x12345678;
    set_text(n.host_name, "gate");
    n.default_route = ip("10.0.0.1");
    // The PPP option and the card name disagree on purpose. The option wins: the grid shows "PPP",
    // and a later commit replaces "xl0" with it.
    n.interfaces[0] = iface("dial", IFACE_TYPE_EXTERNAL, "0.0.0.0", "0.0.0.0", IFACE_OPT_PPP, "xl0");
    n.interfaces[1] = iface("lan", IFACE_TYPE_PROTECTED, "192.168.1.1", "255.255.255.0", 0, "de0");
    // Type 7 matches none of the three choices, so this row shows how an unknown type is displayed
    // and what it becomes when stored.
    n.interfaces[2] = iface("wan", 7, "0.0.0.0", "0.0.0.0", IFACE_OPT_DHCP, "");
    n.interface_count = 3;
    n.nics[0] = nic("de0", NIC_MEDIA_AUTO | NIC_MEDIA_UTP_10MB | NIC_DUPLEX_FULL, 1500);
    n.nics[1] = nic("xl1", 0, 9000);
    n.nics[2] = nic("ppp", NIC_MEDIA_TX_100MB, 1500);
    n.nic_count = 3;
}

QStringList rows_of(CConfigGrid* grid)
{
    // Grid rows and columns count from 1, so both loops start there and include the count itself.
    // One row becomes one string with its cells joined by '|', which lets a whole grid be compared
    // at once.
    QStringList out;
    for (ROWCOL r = 1; r <= grid->GetRowCount(); r++) {
        QStringList cells;
        for (ROWCOL c = 1; c <= grid->GetColCount(); c++)
            cells << grid->GetValueRowCol(r, c);
        out << cells.join('|');
    }
    return out;
}

QStringList lines_of(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); i++)
        out << list->item(i)->text();
    return out;
}

// The pixels of a rectangle much darker than the list's white.
int dark_pixels(const QImage& image, const QRect& rect)
{
    // QRect's bottom() and right() are the last pixels inside it, hence <= in both loops. The
    // rectangle must lie within the image, as QImage::pixel() is undefined outside it.
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); y++)
        for (int x = rect.left(); x <= rect.right(); x++)
            count += qGray(image.pixel(x, y)) < 128;
    return count;
}

QString text_of(const char* field, size_t size)
{
    // The length is bounded by the field's size because a name may fill its field and leave no
    // terminating zero, as the 20-byte card names below do.
    return QString::fromLatin1(field, static_cast<qsizetype>(text_len(field, size)));
}

// Drives the panel the way a user does, through the tree. Leaving for the contact node is what
// commits the edits; if the commit is refused, the network panel stays up. Tests fill the section
// before show(), since the panel reads it when it opens.
struct NetFixture : ViewFixture {
    // The console opens on this section; the tests fill it from elsewhere.
    NetFixture() { click(NODE_CONTACT); }
    // A live reference into the document: what a commit stores is seen through it at once. A test
    // that needs the earlier state must take a copy.
    netinfo_rec& section() { return doc()->m_Config.netinfo; }
    CNetworkInfoPanel* show()
    {
        click(NODE_NETINFO);
        return panel_as<CNetworkInfoPanel>();
    }
    // Looked up on each call. After a commit and another show(), fetch it again instead of keeping
    // the old pointer.
    CInterfaceGrid* grid() { return control<CInterfaceGrid>(IDC_NETINFO_GRID); }
    void commit() { click(NODE_CONTACT); }
    void click_cell(ROWCOL row, ROWCOL col)
    {
        CInterfaceGrid* g = grid();
        // The caller's numbers count from 1 and the model's from 0, so grid row 2 is model row 1.
        // visualRect() answers in viewport coordinates, which is why the click goes to the
        // viewport and not to the grid.
        const QPoint point = g->visualRect(g->model()->index(int(row) - 1, int(col) - 1)).center();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, point);
    }
};

}  // namespace

// Each test builds its own NetFixture, the refused commits one per case, and fills the section
// itself, so no test relies on the section another one left.
class TestNetInfoPanel : public QObject {
    Q_OBJECT

private slots:
    void showsTheSectionAndStoresItBack()
    {
        NetFixture f;
        fill_section(f.section());
        // Cleared after filling, so that a modified mark found later can only come from the panel.
        f.clear_modified();
        CNetworkInfoPanel* panel = f.show();
        QVERIFY(panel);
        QCOMPARE(panel->objectName(), QString("id148"));
        CInterfaceGrid* grid = f.grid();
        QVERIFY(grid);
        QCOMPARE(rows_of(grid), QStringList({"dial|External|0|0.0.0.0|0.0.0.0|PPP",
                                             "lan|Protected|0|192.168.1.1|255.255.255.0|de0",
                                             "wan|External|1|0.0.0.0|0.0.0.0|???"}));
        // The pieces are name, MAC address, logical name, media, duplex and MTU. "lan" stands in
        // the de0 line because that interface's NIC field names de0. The ppp line leaves the MAC
        // address and the MTU empty although its record holds both.
        QCOMPARE(lines_of(f.control<QListWidget>(IDC_NIC_LIST)),
                 QStringList({"de0\t00:0A:5E:01:BC:FF\tlan\tAUTO\tfull_duplex\t1500",
                              "xl1\t00:0A:5E:01:BC:FF\t\tAUTO\tDefault\t9000", "ppp\t\t\tMANUAL\tDefault\t"}));
        QCOMPARE(f.control<QLineEdit>(IDC_HOST_NAME)->text(), QString("gate"));
        QCOMPARE(f.control<QLineEdit>(IDC_HOST_NAME)->maxLength(), HOST_NAME_MAX_CHARS);
        auto* route = f.control<QComboBox>(IDC_DEFAULT_ROUTE);
        QCOMPARE(route->currentText(), QString("10.0.0.1"));
        QCOMPARE(route->lineEdit()->maxLength(), DEFAULT_ROUTE_MAX_CHARS);
        // A dial-up interface takes the default route from its link.
        QVERIFY(!route->isEnabled());
        // The application's list is filled while the panel is open, before any commit.
        QCOMPARE(QStringList(f.session.app.m_InterfaceNames), QStringList({"dial", "lan", "wan"}));
        // Offline the NIC cells offer every known driver unit.
        const QStringList offline = SplitChoiceList(grid->GetStyleRowCol(2, CInterfaceGrid::COL_NIC).GetChoiceList());
        QCOMPARE(offline.size(), 2 + 76);
        QCOMPARE(offline.mid(0, 3), QStringList({"???", "PPP", "al0"}));
        QCOMPARE(offline.last(), QString("zp1"));
        QCOMPARE(SplitChoiceList(grid->GetStyleRowCol(1, CInterfaceGrid::COL_TYPE).GetChoiceList()),
                 QStringList({"External", "Protected", "PSN"}));
        QCOMPARE(grid->GetStyleRowCol(1, CInterfaceGrid::COL_DHCP).GetControl(), GRID_CTRL_CHECKBOX);

        // A visit that edits nothing marks nothing.
        f.commit();
        // The cells for type 7 and for xl0 already differ from the record when the panel opens.
        // That difference alone must not count as an edit.
        QVERIFY(!f.doc()->IsModified());
        QVERIFY(f.sink.Texts().isEmpty());

        // Edits reach the section at the commit, with the type in any case.
        f.show();
        // The first visit's grid went with its panel, so the pointer is taken again.
        grid = f.grid();
        grid->SetValueRange(2, CInterfaceGrid::COL_TYPE, "psn");
        // Choosing PPP as the NIC is what makes an interface dial-up: the options of "lan" go from
        // 0 to IFACE_OPT_PPP, while its address and netmask stay as they were.
        grid->SetValueRange(2, CInterfaceGrid::COL_NIC, "ppp");
        f.control<QLineEdit>(IDC_HOST_NAME)->setText("edge");
        f.commit();
        QVERIFY(f.sink.Texts().isEmpty());
        const netinfo_rec& n = f.section();
        QVERIFY(n.flags & SECTION_MODIFIED);
        QCOMPARE(n.interface_count, 3);
        QCOMPARE(n.reserved2, 0u);
        QCOMPARE(text_of(n.host_name, sizeof n.host_name), QString("edge"));
        // The route box was disabled during the visit, yet its address is stored unchanged and not
        // cleared.
        QCOMPARE(n.default_route, ip("10.0.0.1"));
        // The dial-up interface stores its NIC as "PPP".
        QCOMPARE(text_of(n.interfaces[0].nic, 20), QString("PPP"));
        QCOMPARE(n.interfaces[0].options, IFACE_OPT_PPP);
        QCOMPARE(n.interfaces[1].type, IFACE_TYPE_PSN);
        QCOMPARE(n.interfaces[1].options, IFACE_OPT_PPP);
        QCOMPARE(n.interfaces[1].address, ip("192.168.1.1"));
        QCOMPARE(n.interfaces[1].netmask, ip("255.255.255.0"));
        // An unknown type is stored as External; "no NIC" as "???".
        QCOMPARE(n.interfaces[2].type, IFACE_TYPE_EXTERNAL);
        QCOMPARE(n.interfaces[2].options, IFACE_OPT_DHCP);
        QCOMPARE(text_of(n.interfaces[2].nic, 20), QString("???"));
        // The NICs are the section's, untouched.
        QCOMPARE(n.nic_count, 3);
        // The NIC list is only shown here; a commit writes interfaces and leaves the cards alone.
        QCOMPARE(text_of(n.nics[2].name, 20), QString("ppp"));
    }

    void refusedCommitsKeepThePanelAndTheSection()
    {
        // One edit and the outcome it must have. The cell at row and col gets text, then the host
        // name and the route are typed, and the commit is tried.
        struct Case {
            const char* name;
            ROWCOL row;
            ROWCOL col;
            const char* text;
            QString host;
            QString route;
            QString message;   // empty: accepted
        };
        const QString invalid = "Invalid IP Address.";
        // "192.168.1" has too few parts and 300 exceeds 255. The same "x" is refused in the
        // dial-up row but accepted in the DHCP row, whose address is not checked. The last case
        // writes "lan" over itself, so the route is its only fault.
        const std::vector<Case> cases = {
            {"bad address", 2, CInterfaceGrid::COL_ADDRESS, "192.168.1", "gate", "10.0.0.1", invalid},
            {"bad netmask", 2, CInterfaceGrid::COL_NETMASK, "255.255.0.300", "gate", "10.0.0.1", invalid},
            {"dial-up row still checked", 1, CInterfaceGrid::COL_ADDRESS, "x", "gate", "10.0.0.1", invalid},
            {"DHCP row not checked", 3, CInterfaceGrid::COL_ADDRESS, "x", "gate", "10.0.0.1", QString()},
            {"bad default route", 2, CInterfaceGrid::COL_NAME, "lan", "gate", "10.0.0", invalid},
        };
        for (const Case& c : cases) {
            NetFixture f;
            fill_section(f.section());
            if (c.route != "10.0.0.1")
                f.section().interfaces[0].options = 0;   // no dial-up link: the route is typed
            // A copy, not a reference. It holds the flags too, so the comparison below also fails
            // if a refused commit merely marks the section as modified.
            const netinfo_rec before = f.section();
            f.show();
            f.grid()->SetValueRange(c.row, c.col, c.text);
            f.control<QLineEdit>(IDC_HOST_NAME)->setText(c.host);
            f.control<QComboBox>(IDC_DEFAULT_ROUTE)->setEditText(c.route);
            f.commit();
            if (c.message.isEmpty()) {
                QVERIFY2(f.sink.Texts().isEmpty(), c.name);
                // Accepted means that a panel is up and that it is no longer this one.
                QVERIFY2(f.view()->m_pCurrentPanel != nullptr && !f.panel_as<CNetworkInfoPanel>(), c.name);
                continue;
            }
            // The message may come after the click has returned, so the test waits for it.
            QTRY_VERIFY2(!f.sink.Texts().isEmpty(), c.name);
            QCOMPARE(f.sink.Texts().first(), c.message);
            QVERIFY2(f.panel_as<CNetworkInfoPanel>(), c.name);
            // Nothing of a refused commit reaches the section.
            QVERIFY2(std::memcmp(&before, &f.section(), sizeof before) == 0, c.name);
        }
    }

    void dhcpAndDialUpRowsKeepTheirAddressCells()
    {
        NetFixture f;
        fill_section(f.section());
        f.show();
        // Row 2 is neither DHCP nor dial-up, so its address cell can be entered. This proves that
        // click_cell() reaches a cell; without it the refusals below would also pass if the clicks
        // missed.
        f.click_cell(2, CInterfaceGrid::COL_ADDRESS);
        ROWCOL row = 0, col = 0;
        QVERIFY(f.grid()->GetCurrentCell(&row, &col));
        QCOMPARE(QList<ROWCOL>({row, col}), QList<ROWCOL>({2, CInterfaceGrid::COL_ADDRESS}));
        for (ROWCOL r : {ROWCOL(1), ROWCOL(3)})
            for (ROWCOL c : {CInterfaceGrid::COL_ADDRESS, CInterfaceGrid::COL_NETMASK}) {
                f.click_cell(r, c);
                QVERIFY(f.grid()->GetCurrentCell(&row, &col));
                QVERIFY(!(row == r && col == c));
            }
        // The refused clicks move nothing: the current cell is still in row 2, where the accepted
        // click put it.
        QCOMPARE(row, 2u);
    }

    void insertUpToTwentyAndDeleteAll()
    {
        NetFixture f;
        netinfo_rec& n = f.section();
        fill_section(n);
        // Indices 3 to 18 bring the three interfaces to 19, one short of the limit, so a single
        // Insert fills the table and must then be disabled.
        for (int i = 3; i < 19; i++) {
            const QByteArray name = "if" + QByteArray::number(i);
            n.interfaces[i] = iface(name.constData(), IFACE_TYPE_PROTECTED, "10.1.0.1", "255.255.0.0", 0, "de1");
        }
        n.interface_count = 19;
        f.clear_modified();
        f.show();
        QVERIFY(f.enabled(ID_EDIT_INSERT));
        QVERIFY(f.run(ID_EDIT_INSERT));
        QCOMPARE(f.grid()->GetRowCount(), 20u);
        QCOMPARE(rows_of(f.grid()).last(), QString("unnamed?|External|0|0.0.0.0|0.0.0.0|???"));
        // Insert marks the section and publishes the new name at once, but the record itself waits
        // for the commit: the count below is still 19, not 20.
        QVERIFY(n.flags & SECTION_MODIFIED);
        QVERIFY(f.session.app.m_InterfaceNames.contains("unnamed?"));
        QVERIFY(!f.enabled(ID_EDIT_INSERT));
        // Neither Copy nor Paste: the grid keeps no records of its own.
        QVERIFY(!f.enabled(ID_EDIT_COPY));
        QVERIFY(!f.enabled(ID_EDIT_PASTE));

        f.grid()->SelectRows(1, 20);
        QVERIFY(f.enabled(ID_EDIT_DELETE));
        QVERIFY(f.run(ID_EDIT_DELETE));
        QCOMPARE(f.grid()->GetRowCount(), 0u);
        // The section keeps the interfaces until the commit.
        QCOMPARE(n.interface_count, 19);
        f.commit();
        QCOMPARE(n.interface_count, 0);
        // The commit must wipe the records as well as the count. With a count of 0 alone, the 19
        // old interfaces would remain in the section's bytes.
        const std::vector<char> zero(sizeof n.interfaces, 0);
        QVERIFY(std::memcmp(n.interfaces, zero.data(), zero.size()) == 0);
        QVERIFY(f.session.app.m_InterfaceNames.isEmpty());
    }

    void otherGridsOfferTheCommittedNames()
    {
        NetFixture f;
        fill_section(f.section());
        alias_rec alias;
        std::memset(&alias, 0, sizeof alias);
        // The alias names an interface that does not exist yet; renaming "lan" below supplies it.
        set_text(alias.interface, "dmz");
        auto& aliases = f.doc()->m_Config.aliases;
        // The section keeps a plain pointer to its entries, so the test hands over a block of its
        // own and does not free it.
        aliases.entries = static_cast<alias_rec*>(std::calloc(1, sizeof alias));
        aliases.entries[0] = alias;
        aliases.count = 1;
        f.show();
        f.grid()->SetValueRange(2, CInterfaceGrid::COL_NAME, "dmz");
        // Going straight to another panel commits just as going to the contact node does, so the
        // new name has to be in place before the alias grid is built.
        f.click(NODE_ALIASES);
        QCOMPARE(QStringList(f.session.app.m_InterfaceNames), QStringList({"dial", "dmz", "wan"}));
        auto* aliasGrid = f.control<CConfigGrid>(IDC_LIST_GRID);
        QVERIFY(aliasGrid);
        QCOMPARE(aliasGrid->GetValueRowCol(1, 1), QString("dmz"));
    }

    // Type and NIC cells take only one of their choices, whatever is typed.
    void choiceCellsTakeOnlyTheirChoices()
    {
        NetFixture f;
        fill_section(f.section());
        // Typed keys need a focused widget, so unlike most tests here this one shows the window
        // and waits until it is active.
        f.frame()->show();
        f.frame()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.frame()));
        f.show();
        // Types into a cell through its real editor, which SetValueRange bypasses. The closing
        // click goes to the name cell of row 1, and the wait for the editor's combo box to vanish
        // keeps the next step from starting too early.
        const auto type_in = [&f](ROWCOL row, ROWCOL col, const char* typed) {
            f.click_cell(row, col);
            TypeKeys(typed);
            // The panel keeps Enter to itself: a click elsewhere ends the
            // cell's edit.
            f.click_cell(1, CInterfaceGrid::COL_NAME);
            QTRY_VERIFY(!f.grid()->findChild<QComboBox*>());
        };
        // "ps" is completed to PSN and "XL" to xl0, whatever the case. "bogus" and "dmz" match no
        // choice, so those cells keep de0 and External.
        type_in(2, CInterfaceGrid::COL_TYPE, "ps");
        type_in(2, CInterfaceGrid::COL_NIC, "bogus");
        type_in(3, CInterfaceGrid::COL_NIC, "XL");
        type_in(3, CInterfaceGrid::COL_TYPE, "dmz");
        // mid(1) skips the "dial" row, which was only clicked to end the edits.
        QCOMPARE(rows_of(f.grid()).mid(1), QStringList({"lan|PSN|0|192.168.1.1|255.255.255.0|de0",
                                                        "wan|External|1|0.0.0.0|0.0.0.0|xl0"}));
        f.commit();
        QVERIFY(f.sink.Texts().isEmpty());
        const netinfo_rec& n = f.section();
        QCOMPARE(n.interfaces[1].type, IFACE_TYPE_PSN);
        QCOMPARE(text_of(n.interfaces[1].nic, 20), QString("de0"));
        QCOMPARE(text_of(n.interfaces[2].nic, 20), QString("xl0"));
    }

    // A card name that fills its 20-byte field names the same card in the
    // NIC list and the interface, and a visit keeps it whole.
    void fullNicNamesStayWhole()
    {
        NetFixture f;
        fill_section(f.section());
        netinfo_rec& n = f.section();
        // The name has exactly 20 characters, so memcpy fills the field and leaves no terminating
        // zero. Code that reads it as an ordinary C string would run on into the next field.
        std::memcpy(n.nics[1].name, "verylongdriver123456", 20);
        std::memcpy(n.interfaces[1].nic, "verylongdriver123456", 20);
        f.clear_modified();
        const netinfo_rec before = n;
        f.show();
        QCOMPARE(f.grid()->GetValueRowCol(2, CInterfaceGrid::COL_NIC), QString("verylongdriver123456"));
        // Piece 2 of the line is the logical name. It reads "lan" only if the card's name and the
        // interface's NIC match over all 20 characters.
        QCOMPARE(lines_of(f.control<QListWidget>(IDC_NIC_LIST)).at(1).section('\t', 2, 2), QString("lan"));
        f.commit();
        QVERIFY(f.sink.Texts().isEmpty());
        QVERIFY(std::memcmp(&before.interfaces[1], &n.interfaces[1], sizeof n.interfaces[1]) == 0);
        QVERIFY(!f.doc()->IsModified());
    }

    void nicColumnsMakeRoomForTheirTexts()
    {
        NetFixture f;
        fill_section(f.section());
        netinfo_rec& n = f.section();
        // A NIC name as long as its field, and a long logical name after it.
        std::memcpy(n.nics[1].name, "verylongdriver123456", 20);
        std::memcpy(n.interfaces[1].nic, "verylongdriver123456", 20);
        set_text(n.interfaces[1].name, "protected-lan-name");
        f.show();
        // Wide enough for whole lines.
        f.frame()->resize(1280, 900);
        QCoreApplication::processEvents();
        auto* list = f.control<QListWidget>(IDC_NIC_LIST);
        // A selected line is drawn in other colours, which would upset the count of dark pixels.
        list->selectionModel()->clear();
        QVERIFY(list->item(1)->text().contains("\tprotected-lan-name\t"));
        // Each line shows all of every piece: the MAC address's last octet is
        // never cut, nor the logical name drawn over it. A piece drawn alone
        // has as many dark pixels as it shows in the line only when nothing
        // cuts or covers it.
        QWidget* viewport = list->viewport();
        // Grabs the whole list with its frame, so the line rectangles, given in viewport
        // coordinates, are shifted by the viewport's position before use.
        const QImage shot = list->grab().toImage();
        for (int row = 0; row < list->count(); row++) {
            const QRect rect =
                list->visualItemRect(list->item(row)).intersected(viewport->rect()).translated(viewport->pos());
            int alone = 0;
            for (const QString& piece : list->item(row)->text().split('\t')) {
                // Same height, format, font and colours as in the list, so a piece yields the same
                // dark pixels in both places. The 8 spare pixels keep its last glyph from being
                // cut. An empty piece, such as the ppp line's MAC address, adds nothing.
                QImage image(viewport->fontMetrics().horizontalAdvance(piece) + 8, rect.height(), shot.format());
                image.fill(viewport->palette().color(QPalette::Base));
                QPainter painter(&image);
                painter.setFont(viewport->font());
                painter.setPen(viewport->palette().color(viewport->foregroundRole()));
                painter.drawText(image.rect(), Qt::AlignLeft | Qt::AlignVCenter, piece);
                painter.end();
                alone += dark_pixels(image, image.rect());
            }
            // The counts must be equal: a piece that is cut or drawn over another leaves fewer
            // dark pixels in the line than the pieces have when drawn alone.
            QVERIFY2(dark_pixels(shot, rect) == alone, qPrintable(list->item(row)->text()));
        }
        // Short texts keep the dialog's stops.
        const QFontMetrics metrics = viewport->fontMetrics();
        // A horizontal dialog unit is a quarter of the average character width. With an average of
        // 6 pixels, the stop at 35 units falls at 35 * 6 / 4 = 52 pixels, rounded down.
        QCOMPARE(NicTabStops(metrics, {"a"}).at(1), 35 * metrics.averageCharWidth() / 4);
    }

    void interfaceTitlesAreWholeAtEverySize()
    {
        NetFixture f;
        fill_section(f.section());
        f.show();
        CInterfaceGrid* grid = f.grid();
        const QFontMetrics metrics = grid->horizontalHeader()->fontMetrics();
        // A small and a large window, since the columns must leave room for their titles at both.
        for (const QSize& size : {QSize(640, 480), QSize(1280, 900)}) {
            f.frame()->resize(size);
            QApplication::processEvents();
            for (ROWCOL col = CInterfaceGrid::COL_NAME; col <= CInterfaceGrid::COL_NIC; col++) {
                const QString title = grid->model()->headerData(int(col) - 1, Qt::Horizontal).toString();
                // The title's width plus 2 pixels must be exceeded, not just reached, so a title
                // that barely fits fails.
                QVERIFY2(grid->GetColWidth(col) > metrics.horizontalAdvance(title) + 2,
                         qPrintable(QString("%1 at %2 wide").arg(title).arg(size.width())));
            }
        }
    }

    void defaultRouteRemembersWhatWasTyped()
    {
        NetFixture f;
        fill_section(f.section());
        // Without the PPP option no interface is dial-up, and the route box is enabled for typing.
        f.section().interfaces[0].options = 0;
        f.clear_modified();
        // Replaced, not added to, so that exactly one remembered address is expected below.
        f.session.app.m_IpMru = CProfileStringList();
        f.session.app.m_IpMru << "10.9.9.9";
        f.frame()->show();
        QVERIFY(QTest::qWaitForWindowActive(f.frame()));
        f.show();
        auto* route = f.control<QComboBox>(IDC_DEFAULT_ROUTE);
        QVERIFY(route->isEnabled());
        route->setFocus();
        // The drop-down list is checked once the box has the focus, and both checks wait because
        // focus changes arrive as events.
        QTRY_VERIFY(route->hasFocus());
        QTRY_COMPARE(route->count(), 1);
        QCOMPARE(route->itemText(0), QString("10.9.9.9"));
        route->setEditText("10.0.0.254");
        // Moving the focus away is what puts the typed address on the remembered list. The section
        // is marked too, although nothing has been committed yet.
        f.control<QLineEdit>(IDC_HOST_NAME)->setFocus();
        QTRY_VERIFY(f.session.app.m_IpMru.contains("10.0.0.254"));
        QVERIFY(f.section().flags & SECTION_MODIFIED);
    }

    void reloadAndSaveWithTheFakeAppliance()
    {
        NetFixture f;
        QVERIFY(f.connect_appliance());
        netinfo_rec stored;
        fill_section(stored);
        // The appliance keeps the section as the raw bytes of the record, so the struct is copied
        // out just as it lies in memory.
        f.appliance->put("netInfo", std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&stored),
                                                         reinterpret_cast<uint8_t*>(&stored) + sizeof stored));
        // The appliance reports de0 and fxp2 (xl1 and ppp are gone) and its own interfaces.
        std::vector<uint8_t> nics(sizeof(nic_rec) * NETINFO_MAX_NICS, 0);
        const nic_rec reported[] = {nic("de0", NIC_MEDIA_AUTO, 1500), nic("fxp2", NIC_MEDIA_TX_100MB, 1500)};
        // Only the first two slots are filled; the rest of the full-size table stays zero and must
        // not turn into cards.
        std::memcpy(nics.data(), reported, sizeof reported);
        f.appliance->set_nic_list(nics);
        std::vector<uint8_t> table(sizeof(iface_rec) * NETINFO_MAX_INTERFACES, 0);
        // The first three records carry the interfaces of the stored section, so the appliance's
        // own table agrees with it.
        std::memcpy(table.data(), stored.interfaces, sizeof(iface_rec) * 3);
        f.appliance->set_interfaces(table);
        f.doc()->m_bExpertMode = 1;
        f.show();
        QVERIFY(f.run(ID_SECTION_RELOAD));
        QCOMPARE(f.sink.Texts(), QStringList({"Section reloaded successfully."}));
        // What was just read matches the appliance, so a reload must leave no modified mark.
        QVERIFY(!(f.section().flags & SECTION_MODIFIED));
        QStringList names;
        for (const QString& line : lines_of(f.control<QListWidget>(IDC_NIC_LIST)))
            names << line.section('\t', 0, 0);
        // The stored section held de0, xl1 and ppp, so these names can only come from the reported
        // NIC list.
        QCOMPARE(names, QStringList({"de0", "fxp2"}));
        // Connected, the NIC cells offer the section's cards.
        QCOMPARE(SplitChoiceList(f.grid()->GetStyleRowCol(2, CInterfaceGrid::COL_NIC).GetChoiceList()),
                 QStringList({"???", "PPP", "de0", "fxp2"}));

        f.sink.Clear();
        // The text is only in the edit field when Save runs, so Save has to take in the panel's
        // edits before it sends.
        f.control<QLineEdit>(IDC_HOST_NAME)->setText("fw1");
        QVERIFY(f.run(ID_SECTION_SAVE));
        QCOMPARE(f.sink.Texts(), QStringList({"Section saved successfully."}));
        QVERIFY(!(f.section().flags & SECTION_MODIFIED));
        const std::vector<uint8_t> sent = f.appliance->get("netInfo");
        // The whole record is sent, which lets the next check find the host name at its offset in
        // the struct.
        QCOMPARE(sent.size(), sizeof(netinfo_rec));
        QCOMPARE(QString::fromLatin1(reinterpret_cast<const char*>(sent.data()) + offsetof(netinfo_rec, host_name)),
                 QString("fw1"));
        std::vector<uint16_t> commands;
        // The log also holds the requests of the connection and the reload, so only the write
        // commands are picked out. Their order matters: the section must lie between begin and
        // end.
        for (const FakeAppliance::Request& request : f.appliance->requests())
            if (request.command == CMD_WRITE_BEGIN || request.command == CMD_NETINFO ||
                request.command == CMD_WRITE_END)
                commands.push_back(request.command);
        QCOMPARE(commands, std::vector<uint16_t>({CMD_WRITE_BEGIN, CMD_NETINFO, CMD_WRITE_END}));
    }

    void failedReloadLeavesTheSection()
    {
        NetFixture f;
        FakeStore store(true);
        // Reading this section fails with an I/O error, so the reload ends with nothing it could
        // apply.
        store.fail("read", EIO, "netInfo");
        f.lend_connection(store.store());
        fill_section(f.section());
        const netinfo_rec before = f.section();
        CNetworkInfoPanel* panel = f.show();
        // Called directly, not through the menu command, so that the result can be checked.
        QVERIFY(!panel->Reload());
        QVERIFY(std::memcmp(&before, &f.section(), sizeof before) == 0);
    }

    void screenshot()
    {
        NetFixture f;
        fill_section(f.section());
        f.frame()->resize(900, 620);
        f.show();
        // Gives the window time to lay out and paint before it is grabbed. The test checks only
        // that the image could be saved, not what it shows.
        QTest::qWait(50);
        QVERIFY(f.frame()->grab().save(ArtifactPath("main_window_netinfo.png")));
    }
};

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestNetInfoPanel)
#include "test_netinfo_panel.moc"
