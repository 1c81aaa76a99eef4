// test_list_panels.cpp -- the NAT and routing list panels in the running
// console: what each row shows of its record and stores back, the record
// Insert adds, the checks of the commit, and the shared list behaviour.
#include <QLabel>
#include <QtTest>

#include <cstring>
#include <functional>

#include "config/bytes.h"
#include "config/routing.h"
#include "editors/aliases_panel.h"
#include "editors/ip_address.h"
#include "editors/mappings_panel.h"
#include "editors/pass_hosts_panel.h"
#include "editors/static_routes_panel.h"
#include "editors/tunnels_panel.h"
#include "shell/velkadm_app.h"
#include "tests/shell/test_view_fixture.h"

namespace {

// Section numbers for click(). The first five open list panels.
constexpr int NODE_STATIC_ROUTES = 18;
constexpr int NODE_PASS_HOSTS = 29;
constexpr int NODE_ALIASES = 31;
constexpr int NODE_TUNNELS = 32;
constexpr int NODE_MAPPINGS = 33;
// This section's panel is not a CListPanel, so once a commit has gone through,
// panel_as<CListPanel>() gives null. The tests use that to tell a finished commit from a refused
// one.
constexpr int NODE_CONTACT_INFO = 1;

// Turns dotted text into the same form the records hold, so the result can be stored in a record
// or compared with one directly.
uint32_t ip(const char* text)
{
    return CIPAddress(QString::fromLatin1(text)).GetValue();
}

// Replaces a section's records behind the panel's back. Call it before the panel is shown, or
// follow it with a reload, since a grid already filled does not learn of the change here.
template <typename T>
void set_section(section_list<T>& list, std::initializer_list<T> entries)
{
    // The old records go first; once entries is overwritten nothing else here would point to them.
    section_list_release(list);
    // An empty list allocates nothing and just gets the count 0.
    if (entries.size()) {
        // The memory comes from calloc and belongs to the list from here on, to be given up by
        // section_list_release(). The records must be plain structs, because std::copy assigns
        // into raw zeroed bytes without running a constructor.
        list.entries = static_cast<T*>(std::calloc(entries.size(), sizeof(T)));
        std::copy(entries.begin(), entries.end(), list.entries);
    }
    list.count = static_cast<int32_t>(entries.size());
}

template <typename T>
T zeroed()
{
    T rec;
    // Clears the whole record, padding included, so that names start as empty strings and options
    // as 0, and a test sets just the fields it is about. Suitable for plain structs alone.
    std::memset(&rec, 0, sizeof rec);
    return rec;
}

// Each row's cells joined by "|".
QStringList rows_of(CConfigGrid* grid)
{
    QStringList out;
    for (ROWCOL r = 1; r <= grid->GetRowCount(); r++) {
        QStringList cells;
        for (ROWCOL c = 1; c <= grid->GetColCount(); c++)
            cells << grid->GetValueRowCol(r, c);
        out << cells.join('|');
    }
    return out;
}

struct PanelCase {
    int node;
    QString title;
    QStringList headers;
    QString inserted;   // the row Insert adds
};

// The console with interfaces and address objects to choose from.
struct ListFixture : ViewFixture {
    ListFixture()
    {
        CVelkadmApp& app = session.app;
        // The interface names come from the network information section,
        // whose panel the console opens on.
        netinfo_rec& netinfo = doc()->m_Config.netinfo;
        set_text(netinfo.interfaces[0].name, "eth0");
        set_text(netinfo.interfaces[1].name, "eth1");
        // The names count only up to this number, so it has to match the two filled in above.
        netinfo.interface_count = 2;
        // Loads the new names into the controls of the open panel. Without this, leaving that
        // panel would store its old contents over the names just set.
        panel()->UpdateData(false);
        // Starts from an empty list, so the choices offered are exactly these two names, in this
        // order.
        app.m_AddressObjectNames = CProfileStringList();
        app.m_AddressObjectNames << "web" << "mail";
    }
    CListPanel* show(int node)
    {
        click(node);
        return panel_as<CListPanel>();
    }
    // Null when the section has no list panel. The grid belongs to the panel, so fetch it again
    // after moving to another section.
    CConfigGrid* grid(int node)
    {
        CListPanel* shown = show(node);
        return shown ? shown->GetGrid() : nullptr;
    }
    // Commits the panel shown by showing another section.
    void commit() { click(NODE_CONTACT_INFO); }
};

}  // namespace

// Each test builds its own ListFixture, so no document, panel or message carries over from one to
// the next.
class TestListPanels : public QObject {
    Q_OBJECT

private slots:
    void eachPanelAndItsNewRow_data()
    {
        QTest::addColumn<int>("node");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QString>("inserted");
        QTest::newRow("aliases") << NODE_ALIASES << "Address Aliases"
                                 << QStringList({"Interface", "IP Address", "Netmask"})
                                 << "???|0.0.0.0|255.255.255.255";
        QTest::newRow("tunnels") << NODE_TUNNELS << "Inbound Tunnels"
                                 << QStringList({"Protocol", "From IP Address", "From Port", "To IP Address", "To Port",
                                                 "Filter", "Hide"})
                                 << "ALL|0.0.0.0|0|0.0.0.0|0|0|0";
        QTest::newRow("mappings") << NODE_MAPPINGS << "Static Address Mappings"
                                  << QStringList({"From Object", "From IP Address", "From Mask", "To IP Address"})
                                  << "???|||0.0.0.0";
        QTest::newRow("pass-through hosts")
            << NODE_PASS_HOSTS << "IP Pass Through Hosts/Networks"
            << QStringList({"Object", "IP Address", "Mask", "Interface", "Inbound"}) << "???|||<ANY>|0";
        QTest::newRow("static routes") << NODE_STATIC_ROUTES << "Static Routes"
                                       << QStringList({"IP Address", "Mask", "Gateway IP Address"})
                                       << "0.0.0.0|255.255.255.0|0.0.0.0";
    }
    void eachPanelAndItsNewRow()
    {
        QFETCH(int, node);
        QFETCH(QString, title);
        QFETCH(QStringList, headers);
        QFETCH(QString, inserted);
        ListFixture f;
        f.clear_modified();
        CListPanel* panel = f.show(node);
        QVERIFY(panel);
        QCOMPARE(f.control<QLabel>(IDC_PANEL_TITLE)->text(), title);
        CConfigGrid* grid = panel->GetGrid();
        QCOMPARE(grid->objectName(), QString("id1024"));
        QStringList shown;
        // The headers are read from row 0 of the grid.
        for (ROWCOL c = 1; c <= grid->GetColCount(); c++)
            shown << grid->GetValueRowCol(0, c);
        QCOMPARE(shown, headers);
        QCOMPARE(panel->m_bPassEnterEsc != 0, node == NODE_ALIASES);

        QVERIFY(f.run(ID_EDIT_INSERT));
        // The section starts empty in a new document, so the inserted row is the only one.
        QCOMPARE(rows_of(grid), QStringList({inserted}));
        QVERIFY(f.doc()->IsModified());
        std::vector<ROWCOL> rows;
        // The new row is left selected. A test that deletes other rows must therefore clear the
        // selection first.
        QCOMPARE(grid->GetSelectedRows(rows, false), ROWCOL{1});
    }

    void aliasesRoundTrip()
    {
        ListFixture f;
        alias_rec known = zeroed<alias_rec>();
        // Names match without regard to case: "ETH1" is accepted as eth1 but is shown in the
        // spelling of the record.
        set_text(known.interface, "ETH1");
        known.address = ip("192.168.2.5");
        known.netmask = ip("255.255.255.0");
        alias_rec unknown = known;
        set_text(unknown.interface, "ppp9");
        set_section(f.doc()->m_Config.aliases, {known, unknown});
        f.clear_modified();
        CConfigGrid* grid = f.grid(NODE_ALIASES);
        QCOMPARE(rows_of(grid), QStringList({"ETH1|192.168.2.5|255.255.255.0", "???|192.168.2.5|255.255.255.0"}));
        // The interface choices come when the cell becomes current: no <ANY>.
        grid->SetCurrentCell(2, 1);
        QCOMPARE(SplitChoiceList(grid->GetStyleRowCol(2, 1).GetChoiceList()), QStringList({"???", "eth0", "eth1"}));
        grid->SetValueRange(2, 1, "eth0");
        grid->SetValueRange(2, 2, "10.0.0.7");
        grid->SetValueRange(2, 3, "255.255.0.0");
        f.commit();
        QVERIFY(f.sink.Texts().isEmpty());
        const section_list<alias_rec>& list = f.doc()->m_Config.aliases;
        QCOMPARE(list.count, 2);
        QCOMPARE(QString(list.entries[1].interface), QString("eth0"));
        QCOMPARE(list.entries[1].address, ip("10.0.0.7"));
        QCOMPARE(list.entries[1].netmask, ip("255.255.0.0"));
        QVERIFY(f.doc()->IsModified());
    }

    void tunnelsRoundTrip()
    {
        ListFixture f;
        tunnel_rec web = zeroed<tunnel_rec>();
        web.protocol = TUNNEL_PROTO_TCP;
        // Ports are kept in the record with the high byte first, so 80 is stored as the bytes 0x00
        // 0x50. Assigning the number directly would depend on the machine's byte order.
        put_be16(&web.from_port, 80);
        web.to_address = ip("192.168.1.10");
        // The largest port, to show that it survives the trip through the cell.
        put_be16(&web.to_port, 65535);
        web.options = TUNNEL_OPT_FILTER;
        tunnel_rec gre = zeroed<tunnel_rec>();
        // A protocol number the cell has no name for; it shows as an empty cell.
        gre.protocol = 47;
        gre.to_address = ip("192.168.1.11");
        gre.options = TUNNEL_OPT_HIDE;
        set_section(f.doc()->m_Config.tunnels, {web, gre});
        f.clear_modified();
        CConfigGrid* grid = f.grid(NODE_TUNNELS);
        // The last two cells are the filter and hide bits of options, each shown as 1 or 0.
        QCOMPARE(rows_of(grid), QStringList({"TCP|0.0.0.0|80|192.168.1.10|65535|1|0", "|0.0.0.0|0|192.168.1.11|0|0|1"}));
        grid->SetValueRange(1, 1, "UDP");
        grid->SetValueRange(1, 3, "");   // an empty port is 0
        grid->SetValueRange(1, 7, "1");
        f.commit();
        QVERIFY(f.sink.Texts().isEmpty());
        const section_list<tunnel_rec>& list = f.doc()->m_Config.tunnels;
        QCOMPARE(list.entries[0].protocol, TUNNEL_PROTO_UDP);
        // Zero has the same bytes in either order, so this one can be compared without a
        // conversion.
        QCOMPARE(list.entries[0].from_port, uint16_t{0});
        // Looks at the stored bytes themselves. The cell was not edited, so 65535 must come back
        // as two 0xFF bytes.
        const auto* to_port = reinterpret_cast<const uint8_t*>(&list.entries[0].to_port);
        QCOMPARE(int(to_port[0]), 0xFF);
        QCOMPARE(int(to_port[1]), 0xFF);
        // The filter bit comes from the untouched cell 6 and the hide bit from the edit of cell 7:
        // the options are put together from both cells.
        QCOMPARE(list.entries[0].options, TUNNEL_OPT_FILTER | TUNNEL_OPT_HIDE);
        // A protocol the cell cannot show is stored as all protocols.
        QCOMPARE(list.entries[1].protocol, TUNNEL_PROTO_ALL);
    }

    void mappingsAndPassHostsRoundTrip()
    {
        ListFixture f;
        map_rec map = zeroed<map_rec>();
        set_text(map.from.object_name, "web");
        map.to = ip("1.2.3.4");
        set_section(f.doc()->m_Config.maps, {map});
        passhost_rec any = zeroed<passhost_rec>();
        // The type decides how the reference is read: as a literal it shows <USE IP ADDRESS> and
        // fills the address and mask cells. Left at zero with an object name, as in the other
        // records here, it shows the name and leaves those cells empty.
        any.address.type = ADDRESS_REF_LITERAL;
        any.address.set_address(ip("10.0.0.0"));
        any.address.set_address2(ip("255.0.0.0"));
        // The interface is left empty, which the panel shows as <ANY>.
        any.options = PASSHOST_OPT_INBOUND;
        passhost_rec named = zeroed<passhost_rec>();
        set_text(named.address.object_name, "mail");
        set_text(named.interface, "eth1");
        set_section(f.doc()->m_Config.pass_hosts, {any, named});
        f.clear_modified();

        CConfigGrid* grid = f.grid(NODE_MAPPINGS);
        QCOMPARE(rows_of(grid), QStringList({"web|||1.2.3.4"}));
        grid->SetCurrentCell(1, 1);
        // The two fixed choices come first, then the address objects in the order the fixture
        // added them.
        QCOMPARE(SplitChoiceList(grid->GetStyleRowCol(1, 1).GetChoiceList()),
                 QStringList({"???", "<USE IP ADDRESS>", "web", "mail"}));
        // Switches the row from a named object to a literal address; the two cells after it then
        // supply the address and the mask.
        grid->SetValueRange(1, 1, "<USE IP ADDRESS>");
        grid->SetValueRange(1, 2, "172.16.0.0");
        grid->SetValueRange(1, 3, "255.255.0.0");
        f.commit();
        QVERIFY(f.sink.Texts().isEmpty());
        // Taken after the commit, since the commit may put new records in place of the old ones.
        const map_rec& stored = f.doc()->m_Config.maps.entries[0];
        QVERIFY(stored.from.is_literal());
        QCOMPARE(stored.from.address(), ip("172.16.0.0"));
        QCOMPARE(stored.from.address2(), ip("255.255.0.0"));
        QCOMPARE(stored.to, ip("1.2.3.4"));

        grid = f.grid(NODE_PASS_HOSTS);
        QCOMPARE(rows_of(grid), QStringList({"<USE IP ADDRESS>|10.0.0.0|255.0.0.0|<ANY>|1", "mail|||eth1|0"}));
        grid->SetCurrentCell(2, 4);
        // Here <ANY> is a choice, unlike for aliases, because a host may pass on every interface.
        QCOMPARE(SplitChoiceList(grid->GetStyleRowCol(2, 4).GetChoiceList()), QStringList({"???", "<ANY>", "eth0", "eth1"}));
        grid->SetValueRange(1, 5, "0");
        grid->SetValueRange(2, 5, "yes");   // anything but a leading "0" sets it
        // Going to another list panel commits just as well as going to the contact section.
        f.click(NODE_MAPPINGS);
        QVERIFY(f.sink.Texts().isEmpty());
        const section_list<passhost_rec>& hosts = f.doc()->m_Config.pass_hosts;
        // <ANY> is stored as an empty name, not as its text, so the record reads back the same
        // way.
        QCOMPARE(hosts.entries[0].interface[0], '\0');
        QCOMPARE(hosts.entries[0].options, 0u);
        QCOMPARE(QString(hosts.entries[1].address.object_name), QString("mail"));
        QCOMPARE(hosts.entries[1].options, PASSHOST_OPT_INBOUND);
    }

    void commitChecksEveryRow_data()
    {
        QTest::addColumn<int>("node");
        QTest::addColumn<int>("col");   // the cell made bad in row 2
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("alias address required")
            << NODE_ALIASES << 2 << "" << "IP number is not a valid class A, B or C host address.";
        QTest::newRow("alias netmask for its address")
            << NODE_ALIASES << 3 << "255.255.0.0" << "Invalid netmask for a class C host address.";
        // One past the 16-bit range would be enough; the highest port is 65535.
        QTest::newRow("tunnel from port") << NODE_TUNNELS << 3 << "70000" << "Invalid port number.";
        // This is also the value a new row starts with, so an inserted tunnel cannot be committed
        // until its target is filled in.
        QTest::newRow("tunnel to address required")
            << NODE_TUNNELS << 4 << "0.0.0.0" << "IP number is not a valid class A, B or C host address.";
        QTest::newRow("mapping left at ???") << NODE_MAPPINGS << 1 << "???" << "Object selection is required.";
        // Two of the four parts are missing. The address is checked only when the row is set to a
        // literal, which the test arranges first.
        QTest::newRow("mapping literal address") << NODE_MAPPINGS << 2 << "172.16" << "Invalid IP Address.";
        QTest::newRow("pass-through left at ???") << NODE_PASS_HOSTS << 1 << "???" << "Object selection is required.";
        QTest::newRow("route address required") << NODE_STATIC_ROUTES << 1 << "0.0.0.0" << "Required IP address.";
        // The ones of a mask must be in one run; here eight zero bits stand between two groups of
        // ones.
        QTest::newRow("route mask") << NODE_STATIC_ROUTES << 2 << "255.0.255.0" << "Mask should not have embedded zeroes.";
        // The host part of the address is all ones, which makes it a broadcast address and no
        // gateway.
        QTest::newRow("route gateway") << NODE_STATIC_ROUTES << 3 << "10.255.255.255"
                                       << "This address is the broadcast address for its network.";
    }
    void commitChecksEveryRow()
    {
        QFETCH(int, node);
        QFETCH(int, col);
        QFETCH(QString, text);
        QFETCH(QString, message);
        ListFixture f;
        // Two good rows in every section.
        alias_rec alias = zeroed<alias_rec>();
        set_text(alias.interface, "eth0");
        alias.address = ip("192.168.2.5");
        alias.netmask = ip("255.255.255.0");
        // Both rows are the same record. Since the last commit of the test succeeds, a repeated
        // row is no error in these sections. Row 1 stays good throughout, so a message proves that
        // the check goes on past the first row.
        set_section(f.doc()->m_Config.aliases, {alias, alias});
        tunnel_rec tunnel = zeroed<tunnel_rec>();
        tunnel.protocol = TUNNEL_PROTO_TCP;
        tunnel.to_address = ip("192.168.1.10");
        set_section(f.doc()->m_Config.tunnels, {tunnel, tunnel});
        map_rec map = zeroed<map_rec>();
        set_text(map.from.object_name, "web");
        map.to = ip("1.2.3.4");
        set_section(f.doc()->m_Config.maps, {map, map});
        passhost_rec host = zeroed<passhost_rec>();
        set_text(host.address.object_name, "web");
        set_section(f.doc()->m_Config.pass_hosts, {host, host});
        // The fields are the address, the mask and the gateway, in the order of the grid's
        // columns.
        route_rec route{ip("10.1.0.0"), ip("255.255.0.0"), ip("192.168.1.1")};
        set_section(f.doc()->m_Config.routes, {route, route});
        f.clear_modified();

        CListPanel* panel = f.show(node);
        CConfigGrid* grid = panel->GetGrid();
        // With an object name in cell 1 the bad address would not be looked at, so the row is made
        // literal first.
        if (node == NODE_MAPPINGS && col == 2)
            grid->SetValueRange(2, 1, "<USE IP ADDRESS>");
        // Kept so that the bad cell can be put back later. It is taken after the switch to a
        // literal, so for that case it holds the empty address cell.
        const QString before = rows_of(grid).join(';');
        grid->SetValueRange(2, static_cast<ROWCOL>(col), text);
        f.commit();
        // Exactly one message: the commit stops at the fault and does not go on to list more.
        QCOMPARE(f.sink.Texts(), QStringList({message}));
        // The panel stays on the refused cell and the section is as it was.
        QCOMPARE(f.panel(), static_cast<CSectionPanel*>(panel));
        // The object message leaves the current cell where it was.
        if (message != "Object selection is required.") {
            ROWCOL row = 0, current = 0;
            // The refused cell is made current, so the user lands on what has to be put right.
            QVERIFY(grid->GetCurrentCell(&row, &current));
            QCOMPARE(row, ROWCOL{2});
            QCOMPARE(int(current), col);
        }
        QVERIFY(!f.doc()->IsModified());
        // Putting the cell right lets the commit through.
        f.sink.Clear();
        grid->SetValueRange(2, static_cast<ROWCOL>(col), before.split(';')[1].split('|')[col - 1]);
        // Restoring the empty address is not enough for a literal row, so the object goes back to
        // "web" as well.
        if (node == NODE_MAPPINGS && col == 2)
            grid->SetValueRange(2, 1, "web");
        f.commit();
        // On a failure the messages themselves are printed, which tells which check still refused
        // the row.
        QVERIFY2(f.sink.Texts().isEmpty(), qPrintable(f.sink.Texts().join('|')));
        QCOMPARE(f.panel_as<CListPanel>(), nullptr);
    }

    void missingInterfaceIsAQuestion()
    {
        ListFixture f;
        passhost_rec host = zeroed<passhost_rec>();
        set_text(host.address.object_name, "web");
        set_text(host.interface, "ppp9");   // not an interface: shown as ???
        set_section(f.doc()->m_Config.pass_hosts, {host});
        f.clear_modified();
        f.show(NODE_PASS_HOSTS);
        // Unlike the faults in commitChecksEveryRow(), a missing interface is put as a question.
        // Cancel keeps the panel open; OK lets the commit go on.
        f.sink.Answer(IDCANCEL);
        f.commit();
        QCOMPARE(f.sink.Texts(), QStringList({"Interface is required"}));
        QVERIFY(f.panel_as<CListPanel>());
        f.sink.Clear();
        f.sink.Answer(IDOK);
        f.commit();
        QCOMPARE(f.sink.Texts(), QStringList({"Interface is required"}));
        QVERIFY(!f.panel_as<CListPanel>());
        QCOMPARE(QString(f.doc()->m_Config.pass_hosts.entries[0].interface), QString("???"));
    }

    void insertUpToThreeHundredAndDeleteSeveral()
    {
        ListFixture f;
        set_section(f.doc()->m_Config.routes, {});
        CConfigGrid* grid = f.grid(NODE_STATIC_ROUTES);
        // 300 rows is the limit: each of these inserts must succeed, and after the last one the
        // command is disabled.
        for (int i = 0; i < 300; i++)
            QVERIFY(f.run(ID_EDIT_INSERT));
        QVERIFY(!f.enabled(ID_EDIT_INSERT));
        // Gives the first five rows different addresses, so that the checks below can tell which
        // ones are left.
        for (ROWCOL r = 1; r <= 5; r++)
            grid->SetValueRange(r, 1, QString("10.0.0.%1").arg(r));
        f.clear_modified();
        // Insert leaves its new row selected. Without this, row 300 would be deleted too and the
        // count would be off by one.
        grid->ClearSelection();
        grid->SelectRows(2, 4);
        QVERIFY(f.run(ID_EDIT_DELETE));
        QVERIFY(f.doc()->IsModified());
        // Rows 2 to 4 are three rows, so 300 - 3 = 297. The old row 5 moves up to row 2.
        QCOMPARE(grid->GetRowCount(), ROWCOL{297});
        QCOMPARE(grid->GetValueRowCol(1, 1), QString("10.0.0.1"));
        QCOMPARE(grid->GetValueRowCol(2, 1), QString("10.0.0.5"));
        QVERIFY(f.enabled(ID_EDIT_INSERT));
    }

    void routeCellsFeedTheRecentLists()
    {
        ListFixture f;
        CVelkadmApp& app = f.session.app;
        // Both lists belong to the application, so they are emptied first; the comparisons at the
        // end then see just what is typed here.
        app.m_MaskMru.clear();
        app.m_IpMru.clear();
        route_rec route{ip("10.1.0.0"), ip("255.255.0.0"), ip("192.168.1.1")};
        set_section(f.doc()->m_Config.routes, {route});
        CConfigGrid* grid = f.grid(NODE_STATIC_ROUTES);
        grid->show();
        // Plays a user typing into a cell of row 1: opens the editor, fills it, and runs the check
        // that feeds the recent lists.
        auto type = [&](ROWCOL col, const QString& text) {
            grid->SetCurrentCell(1, col);
            grid->edit(grid->currentIndex());
            // Takes the first line edit found below the grid, which is the right one only if no
            // earlier editor is still there.
            auto* editor = grid->findChild<QLineEdit*>();
            QVERIFY(editor);
            editor->setText(text);
            // What leaving the cell runs; the cell is always accepted.
            QVERIFY(grid->ValidateCurrentCell());
            // The next cell gets an editor of its own.
            grid->ResetCurrentCell();
            // Destroys the closed editor at once. Qt puts such deletions off until the event loop
            // runs, and until then the next findChild() could return the old editor.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        type(2, "10.1.1.1");       // not a mask, but a dotted address
        type(1, "172.16.0.0");
        type(3, "10.255.255.255");   // not a host: left out
        type(3, "bad");
        // Column 2 feeds the mask list on the strength of the dotted form alone.
        QCOMPARE(QStringList(app.m_MaskMru), QStringList({"10.1.1.1"}));
        // Columns 1 and 3 share the address list, but 3 takes host addresses only. The broadcast
        // address and "bad" are therefore missing, while the network address from column 1 is
        // there.
        QCOMPARE(QStringList(app.m_IpMru), QStringList({"172.16.0.0"}));
    }

    void reloadAndSaveWithTheFakeAppliance()
    {
        ListFixture f;
        QVERIFY(f.connect_appliance());
        f.doc()->m_bExpertMode = 1;
        route_rec route{ip("10.1.0.0"), ip("255.255.0.0"), ip("192.168.1.1")};
        set_section(f.doc()->m_Config.routes, {route});
        CConfigGrid* grid = f.grid(NODE_STATIC_ROUTES);
        // The edit is still in the grid alone; Save has to store it into the section before
        // sending.
        grid->SetValueRange(1, 3, "192.168.1.254");
        QVERIFY(f.run(ID_SECTION_SAVE));
        QCOMPARE(f.sink.Texts(), QStringList({"Section saved successfully."}));
        // Empties the local section, so the row seen after the reload can come only from the
        // appliance.
        set_section(f.doc()->m_Config.routes, {});
        f.sink.Clear();
        QVERIFY(f.run(ID_SECTION_RELOAD));
        QCOMPARE(f.sink.Texts(), QStringList({"Section reloaded successfully."}));
        // The same grid is read again without another click: Reload fills the open panel anew, and
        // with the edited gateway.
        QCOMPARE(rows_of(grid), QStringList({"10.1.0.0|255.255.0.0|192.168.1.254"}));
        QVERIFY(!(f.doc()->m_Config.routes.flags & SECTION_MODIFIED));
    }

    // Makes a picture for people to look at. It is not compared with anything; the test fails only
    // if the picture cannot be saved.
    void screenshot()
    {
        ListFixture f;
        tunnel_rec web = zeroed<tunnel_rec>();
        web.protocol = TUNNEL_PROTO_TCP;
        put_be16(&web.from_port, 80);
        web.to_address = ip("192.168.1.10");
        put_be16(&web.to_port, 8080);
        web.options = TUNNEL_OPT_FILTER;
        // Starts as a copy, so the protocol stays TCP; the ports, target and options are then
        // replaced.
        tunnel_rec mail = web;
        put_be16(&mail.from_port, 25);
        mail.to_address = ip("192.168.1.11");
        put_be16(&mail.to_port, 25);
        mail.options = TUNNEL_OPT_HIDE;
        set_section(f.doc()->m_Config.tunnels, {web, mail});
        f.frame()->resize(900, 520);
        f.show(NODE_TUNNELS);
        // Lets the event loop run for a moment, so that the layout and the grid are settled before
        // the picture is taken.
        QTest::qWait(50);
        QVERIFY(f.frame()->grab().save(ArtifactPath("main_window_tunnels.png")));
    }
};

QTEST_MAIN(TestListPanels)
#include "test_list_panels.moc"
