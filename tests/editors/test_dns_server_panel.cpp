// test_dns_server_panel.cpp -- the DNS server panel in the running console:
// the domains' tabs and forms, mail exchangers and secondary names edited in
// place, the host grid's cells, the subnets with their limit and refusals,
// the domains' working copies, and the section through a stream file and the
// fake appliance with the serials the saves stamp.
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "config/dns.h"
#include "editors/cell_edit.h"
#include "editors/dns_domain.h"
#include "editors/dns_server_grid.h"
#include "editors/dns_server_panel.h"
#include "editors/section_tab_ctrl.h"
#include "store/store.h"
#include "tests/editors/record_panel_link.h"
#include "tests/shell/test_view_fixture.h"
#include "tests/support/fake_store.h"
#include "tests/support/temp_dir.h"
#include "uikit/ip_address_edit.h"

namespace {

// Node numbers for the fixture's click(): the first opens the DNS panel, the second is just
// another section to switch to, which makes the open panel commit.
constexpr int NODE_DNS_SERVER = 7;
constexpr int NODE_CONTACT_INFO = 1;

// Gives the address in the form the records store. The parser's result is ignored, so callers pass
// well-formed literals only.
uint32_t addr(const char* text)
{
    uint32_t value = 0;
    ParseStoredAddress(QString::fromLatin1(text), &value);
    return value;
}

QString text_of(uint32_t network_value)
{
    return CIPAddress(network_value).GetText();
}

// The record gets its defaults first, then the address and names on top, so the options a test
// doesn't set hold what a new host has. Place 0 of names is the primary name, 1 and 2 are the
// aliases; an empty alias leaves its place free.
dnss_host_rec host(const char* address, const char* name, const char* alias1 = "", const char* alias2 = "")
{
    dnss_host_rec rec;
    InitDnsHostEntry(&rec);
    rec.address = addr(address);
    set_text(rec.names[0], name);
    set_text(rec.names[1], alias1);
    set_text(rec.names[2], alias2);
    return rec;
}

// A domain record owning a heap copy of its hosts, as the section holds it.
dnss_domain_rec domain(const char* name, std::initializer_list<const char*> mail,
                       std::initializer_list<dnss_host_rec> hosts)
{
    // The defaults fill what this helper has no parameter for, such as the refresh time that a
    // test later compares with DNSS_DEFAULT_REFRESH.
    dnss_domain_rec rec;
    dnss_domain_default(&rec);
    set_text(rec.name, name);
    set_text(rec.description, (std::string(name) + " zone").c_str());
    rec.address = addr("10.0.0.1");
    int i = 0;
    // Names fill the places from 0 upwards. Callers give three at most, the number at which the
    // panel turns its Add button off.
    for (const char* host_name : mail)
        set_text(rec.mail_exchangers[i++], host_name);
    rec.host_count = static_cast<int32_t>(hosts.size());
    rec.hosts = nullptr;
    // With no hosts the pointer stays null and the count 0. Otherwise the array comes from calloc,
    // so it can be released with std::free, as domainCopiesOwnTheirHosts does.
    if (hosts.size()) {
        rec.hosts = static_cast<dnss_host_rec*>(std::calloc(hosts.size(), sizeof(dnss_host_rec)));
        std::copy(hosts.begin(), hosts.end(), rec.hosts);
    }
    // Returned by plain copy: the copies share one hosts pointer, and whoever keeps the record
    // last owns the array.
    return rec;
}

// Built from a zeroed record, so whatever is not set here is 0.
dnss_net_rec network(const char* address, const char* mask, const char* zone)
{
    dnss_net_rec net{};
    net.address = addr(address);
    net.netmask = addr(mask);
    set_text(net.reverse_zone, zone);
    return net;
}

// Replaces the whole section. The domain records are copied flat, so their hosts arrays pass to
// the section with them; give each call freshly built domains, since two sections or two calls
// must not own the same array. The network records hold no pointers set here, so one vector of
// them can be used again.
void set_section(dnss_rec& dnss, bool enabled, std::vector<dnss_net_rec> networks,
                 std::vector<dnss_domain_rec> domains)
{
    // What the section held is released before its pointers and counts are overwritten.
    dnss_free(&dnss);
    dnss.services = enabled ? DNSS_SVC_ENABLED : 0;
    set_text(dnss.primary_name, "ns1.corp.example");
    set_text(dnss.contact, "hostmaster@corp.example");
    // All places are cleared before the first is set, so names left by an earlier fill do not show
    // up as extra rows.
    std::memset(dnss.secondary_names, 0, sizeof dnss.secondary_names);
    set_text(dnss.secondary_names[0], "ns2.corp.example");
    if (!networks.empty()) {
        dnss.networks = static_cast<dnss_net_rec*>(std::calloc(networks.size(), sizeof(dnss_net_rec)));
        std::copy(networks.begin(), networks.end(), dnss.networks);
    }
    dnss.network_count = static_cast<int32_t>(networks.size());
    if (!domains.empty()) {
        dnss.domains = static_cast<dnss_domain_rec*>(std::calloc(domains.size(), sizeof(dnss_domain_rec)));
        std::copy(domains.begin(), domains.end(), dnss.domains);
    }
    dnss.domain_count = static_cast<int32_t>(domains.size());
}

// Two domains: corp with two hosts and three mail exchangers, lab with none.
void two_domains(dnss_rec& dnss)
{
    set_section(dnss, true, {network("10.0.0.0", "255.255.255.0", "0.0.10.in-addr.arpa")},
                {domain("corp.example", {"mx1", "mx2", "mx3"},
                        {host("10.0.0.10", "www", "web", "w3"), host("10.0.0.20", "mail")}),
                 domain("lab.example", {"mx.lab"}, {})});
    // Only lab gets a serial of its own. Tests tell by it whether a commit carried the serial (the
    // sequence is still 4) or a save stamped a new one (sequence 1 and a later time).
    dnss.domains[1].serial_time = 1700000000;
    dnss.domains[1].serial_sequence = 4;
}

QString cell(const CClickListCtrl* list, int item, int column = 0)
{
    const QTreeWidgetItem* row = list->topLevelItem(item);
    return row ? row->text(column) : QString("<none>");
}

// Grid rows and columns count from 1, the model's from 0: cell (1, 1) is index (0, 0). The point
// is in viewport coordinates, so clicks must go to grid->viewport().
QPoint cell_point(CGridWnd* grid, ROWCOL row, ROWCOL col)
{
    return grid->visualRect(grid->model()->index(static_cast<int>(row - 1), static_cast<int>(col - 1))).center();
}

// Drives the console as a user would, with mouse and keys. section() is the document's live
// record: a test fills it before show(), which loads the panel from it, and reads it again after
// commit(). Checks that fail inside a helper return from the helper only; the test is marked
// failed but runs on.
struct DnsFixture : ViewFixture {
    dnss_rec& section() { return doc()->m_Config.dnss; }
    // Gives null when the panel on screen is another one. After a commit() the former pointer no
    // longer stands for the shown panel, so tests call this again and take the new one.
    CDnsServerPanel* show()
    {
        click(NODE_DNS_SERVER);
        return panel_as<CDnsServerPanel>();
    }
    // Switching sections commits the panel.
    void commit()
    {
        click(NODE_CONTACT_INFO);
        // A refused commit keeps the panel in place, so its absence proves that the commit went
        // through. A test that expects a refusal has to click the other node itself.
        QVERIFY(panel_as<CDnsServerPanel>() == nullptr);
    }
    void click_tab(CDnsServerPanel* panel, int tab)
    {
        QTest::mouseClick(panel->m_DomainTabs, Qt::LeftButton, {}, panel->m_DomainTabs->tabRect(tab).center());
        // Waits until the panel itself has changed domain; reading its fields right after the
        // click could still find the former domain's.
        QTRY_COMPARE(panel->m_nCurrentDomain, tab);
    }
    // A click into the list's cell, then what is typed there replaces its text.
    void type_in_cell(CDnsServerPanel* panel, CClickListCtrl* list, int item, int column, const QString& text)
    {
        const QRect rect = list->visualItemRect(list->topLevelItem(item));
        // A hidden header means a one-column list, where 5 pixels from the left edge will do.
        // Otherwise the point lies 5 pixels inside the wanted column, so the click picks that
        // column's cell.
        const int x = list->header()->isHidden() ? 5 : list->header()->sectionPosition(column) + 5;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(x, rect.center().y()));
        // One cell editor serves all the panel's lists, so keys are sent only once it has the
        // focus.
        QTRY_VERIFY(panel->m_CellEdit->hasFocus());
        // With everything selected the first key replaces the old text. An empty text types
        // nothing and leaves the selection standing, which lets a caller press Delete next. The
        // editor stays open in either case; moving the focus away ends the edit.
        panel->m_CellEdit->selectAll();
        QTest::keyClicks(panel->m_CellEdit, text);
    }
    // Typed into the field as a user does, replacing what it held.
    void type_into(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        // The focus is waited for and then left in the field, so a caller can go on to test a
        // switch or a commit in the middle of typing.
        QTRY_VERIFY(edit->hasFocus());
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // A double click on the grid's cell opens its editor; the text typed
    // there reaches the cell when the user clicks another cell.
    void type_in_grid(CDnsServerGrid* grid, ROWCOL row, ROWCOL col, const QString& text)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell_point(grid, row, col));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell_point(grid, row, col));
        QLineEdit* editor = nullptr;
        // The editor exists as a child of the grid only while a cell is being edited, so each
        // round of the wait searches for it again and stores what it finds.
        QTRY_VERIFY((editor = grid->findChild<QLineEdit*>()) && editor->isVisible());
        editor->selectAll();
        QTest::keyClicks(editor, text);
        // The closing click stays in the same row, so it works in a grid of one row. It goes to
        // the address cell, or to the name cell when the address is the one being edited.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          cell_point(grid, row, col == CDnsServerGrid::COL_ADDRESS ? CDnsServerGrid::COL_NAME
                                                                                     : CDnsServerGrid::COL_ADDRESS));
    }
};

}  // namespace

// Each test that needs the console builds its own DnsFixture, so nothing carries over from one to
// the next. The usual course is to fill the section, show the panel, act on its widgets, commit,
// and compare the section's record. The cell parser and the domain copies are tested without a
// window. A slot ending in _data supplies the rows for the slot of the same name, which Qt Test
// then runs once per row.
class TestDnsServerPanel : public QObject {
    Q_OBJECT

private slots:
    void tabsShowEachDomainAndKeepEditsAcrossSwitches()
    {
        DnsFixture f;
        two_domains(f.section());
        // A file may leave a place free before a mail exchanger.
        std::swap(f.section().domains[1].mail_exchangers[0], f.section().domains[1].mail_exchangers[1]);
        // From here on a set modified mark can only come from the panel.
        f.clear_modified();
        CDnsServerPanel* panel = f.show();
        QVERIFY(panel);
        QCOMPARE(panel->m_DomainTabs->count(), 2);
        QCOMPARE(panel->m_DomainTabs->tabText(0), QString("corp.example"));
        QCOMPARE(panel->m_DomainTabs->tabText(1), QString("lab.example"));
        QCOMPARE(panel->m_nCurrentDomain, 0);
        QCOMPARE(panel->m_DomainNameEdit->text(), QString("corp.example"));
        QCOMPARE(panel->m_DescriptionEdit->text(), QString("corp.example zone"));
        QCOMPARE(panel->m_MailList->topLevelItemCount(), 3);
        // Three mail exchangers fill all the places, so there is nothing left to add.
        QVERIFY(!panel->m_MailAddButton->isEnabled());
        QCOMPARE(panel->m_HostGrid->GetRowCount(), ROWCOL{2});
        // Each part of the address is padded to three characters: 10 becomes " 10" and 0 becomes "
        // 0".
        QCOMPARE(panel->m_HostGrid->GetValueRowCol(1, CDnsServerGrid::COL_ADDRESS), QString(" 10.  0.  0. 10"));
        // Every alias is followed by a blank, the last one too.
        QCOMPARE(panel->m_HostGrid->GetValueRowCol(1, CDnsServerGrid::COL_ALIASES), QString("web w3 "));
        QCOMPARE(cell(panel->m_SubnetList, 0, 2), QString("0.0.10.in-addr.arpa"));
        QCOMPARE(cell(panel->m_SecondaryList, 0), QString("ns2.corp.example"));

        // Looking changes nothing.
        f.click_tab(panel, 1);
        QCOMPARE(panel->m_HostGrid->GetRowCount(), ROWCOL{0});
        // The free place before mx.lab takes no row: place 1 of the record is row 0 of the list.
        QCOMPARE(panel->m_MailList->topLevelItemCount(), 1);
        f.commit();
        // Both domains were shown and committed, and even the free place before mx.lab did not
        // count as a change.
        QVERIFY(!f.doc()->IsModified());

        // Edits in both domains, each kept in its own while the other shows.
        panel = f.show();
        f.type_into(panel->m_DescriptionEdit, "Head office");
        f.click_tab(panel, 1);
        QCOMPARE(panel->m_DescriptionEdit->text(), QString("lab.example zone"));
        f.type_into(panel->m_DomainNameEdit, "test.example");
        // Aimed 6 pixels from the left at half height, where the box itself is, since the rest of
        // the widget may not react.
        QTest::mouseClick(panel->m_DisableCheck, Qt::LeftButton, {}, QPoint(6, panel->m_DisableCheck->height() / 2));
        // The form is greyed for lab only; corp, which is still enabled, gets its fields back
        // below.
        QVERIFY(!panel->m_DescriptionEdit->isEnabled());
        f.click_tab(panel, 0);
        // The name typed into the form has reached the tab's caption as well as the domain.
        QCOMPARE(panel->m_DomainTabs->tabText(1), QString("test.example"));
        QCOMPARE(panel->m_DescriptionEdit->text(), QString("Head office"));
        QVERIFY(panel->m_DescriptionEdit->isEnabled());
        f.type_into(panel->m_DomainNameEdit, "hq.example");
        // The commit takes the name as typed, the focus still in the field.
        QVERIFY(panel->m_DomainNameEdit->hasFocus());
        f.commit();
        QVERIFY(f.doc()->IsModified());
        const dnss_rec& stored = f.section();
        QCOMPARE(stored.domain_count, 2);
        QCOMPARE(QString(stored.domains[0].name), QString("hq.example"));
        QCOMPARE(QString(stored.domains[0].description), QString("Head office"));
        QCOMPARE(stored.domains[0].host_count, 2);
        QCOMPARE(QString(stored.domains[0].hosts[1].names[0]), QString("mail"));
        QCOMPARE(QString(stored.domains[1].name), QString("test.example"));
        QCOMPARE(stored.domains[1].options & DNSS_DOMAIN_DISABLED, DNSS_DOMAIN_DISABLED);
        // What the panel has no field for is carried.
        QCOMPARE(stored.domains[1].serial_sequence, 4u);
        QCOMPARE(stored.domains[1].refresh, DNSS_DEFAULT_REFRESH);
        // This commit closed the gap: mx.lab moved from place 1 to place 0.
        QCOMPARE(QString(stored.domains[1].mail_exchangers[0]), QString("mx.lab"));
        // Each domain record owns its hosts, so two of them must never point at one array.
        QVERIFY(stored.domains[0].hosts != stored.domains[1].hosts);
    }

    void insertAndDeleteDomains()
    {
        DnsFixture f;
        // Enabled but without domains, a state in which only Insert has something to do.
        set_section(f.section(), true, {}, {});
        CDnsServerPanel* panel = f.show();
        // No domain: its form is hidden and the server's fields wait.
        QVERIFY(!panel->m_DomainNameEdit->isVisible());
        QVERIFY(!panel->m_HostGrid->isVisible());
        QVERIFY(!f.control<QLineEdit>(IDC_DNSS_PRIMARY)->isEnabled());
        QVERIFY(!f.enabled(ID_EDIT_DELETE));
        QVERIFY(f.run(ID_EDIT_INSERT));
        QVERIFY(panel->m_DomainNameEdit->isVisible());
        QCOMPARE(panel->m_DomainNameEdit->text(), QString("new.example"));
        QVERIFY(f.control<QLineEdit>(IDC_DNSS_PRIMARY)->isEnabled());
        // The second domain is added behind the first and becomes the current one: two tabs,
        // current index 1. Delete then takes index 1 away and the panel falls back to index 0.
        QVERIFY(f.run(ID_EDIT_INSERT));
        QCOMPARE(panel->m_DomainTabs->count(), 2);
        QCOMPARE(panel->m_nCurrentDomain, 1);
        QVERIFY(f.run(ID_EDIT_DELETE));
        QCOMPARE(panel->m_DomainTabs->count(), 1);
        QCOMPARE(panel->m_nCurrentDomain, 0);
        f.commit();
        QCOMPARE(f.section().domain_count, 1);
        QCOMPARE(QString(f.section().domains[0].name), QString("new.example"));
        // An inserted domain starts from the default times, not from zeros.
        QCOMPARE(f.section().domains[0].expire, DNSS_DEFAULT_EXPIRE);
        QVERIFY(f.doc()->IsModified());

        // The Enable box off: Insert and Delete are off, the section says so.
        panel = f.show();
        QTest::mouseClick(panel->m_EnableCheck, Qt::LeftButton, {}, QPoint(6, panel->m_EnableCheck->height() / 2));
        QVERIFY(!panel->m_DomainNameEdit->isVisible());
        QVERIFY(!f.enabled(ID_EDIT_INSERT));
        QVERIFY(!f.enabled(ID_EDIT_DELETE));
        f.commit();
        QCOMPARE(f.section().services & DNSS_SVC_ENABLED, 0u);
        // Turning the server off hides the form but drops nothing: the domain is still in the
        // section.
        QCOMPARE(f.section().domain_count, 1);
    }

    void mailExchangersAndSecondaryNames()
    {
        DnsFixture f;
        two_domains(f.section());
        CDnsServerPanel* panel = f.show();
        CClickListCtrl* mail = panel->m_MailList;
        // Removing the second of three moves the third up.
        mail->clearSelection();
        // Row 1 is mx2. The selection is cleared first because Remove acts on the selected rows.
        mail->topLevelItem(1)->setSelected(true);
        QTest::mouseClick(panel->m_MailDelButton, Qt::LeftButton);
        QCOMPARE(mail->topLevelItemCount(), 2);
        QCOMPARE(cell(mail, 1), QString("mx3"));
        // Two of three places are in use again, so Add comes back.
        QVERIFY(panel->m_MailAddButton->isEnabled());
        // Clearing one in place removes it.
        f.type_in_cell(panel, mail, 1, 0, QString());
        // The empty text above typed nothing and left "mx3" selected, so this key is what clears
        // the cell.
        QTest::keyClick(panel->m_CellEdit, Qt::Key_Delete);
        // Leaving the editor ends the edit, and that is when the emptied row goes.
        panel->m_DescriptionEdit->setFocus();
        QTRY_VERIFY(!panel->m_CellEdit->isVisible());
        QCOMPARE(mail->topLevelItemCount(), 1);
        // A new one takes the placeholder; typed names stop at 19 characters.
        QTest::mouseClick(panel->m_MailAddButton, Qt::LeftButton);
        QCOMPARE(cell(mail, 1), QString("mail.new.example"));
        // The limit works while typing: of 25 characters the editor holds 19 before anything is
        // committed.
        f.type_in_cell(panel, mail, 1, 0, QString(25, 'm'));
        QCOMPARE(panel->m_CellEdit->text(), QString(19, 'm'));

        // Secondary names: a double click on one edits it; four at most.
        CClickListCtrl* names = panel->m_SecondaryList;
        QTest::mouseDClick(names->viewport(), Qt::LeftButton, {}, names->visualItemRect(names->topLevelItem(0)).center());
        QTRY_VERIFY(panel->m_CellEdit->hasFocus());
        QCOMPARE(panel->m_CellEdit->text(), QString("ns2.corp.example"));
        panel->m_CellEdit->selectAll();
        QTest::keyClicks(panel->m_CellEdit, "ns9.corp.example");
        // The new name is still in the editor when Add is first clicked; the stored
        // ns9.corp.example below shows that it is not lost. Three clicks take the list from one
        // name to four, its limit.
        for (int i = 0; i < 3; i++)
            QTest::mouseClick(panel->m_SecondaryAddButton, Qt::LeftButton);
        QCOMPARE(names->topLevelItemCount(), 4);
        QVERIFY(!panel->m_SecondaryAddButton->isEnabled());
        // A double click below the rows must not get past the disabled button and add a fifth
        // name.
        QTest::mouseDClick(names->viewport(), Qt::LeftButton, {}, QPoint(5, names->viewport()->height() - 2));
        QCOMPARE(names->topLevelItemCount(), 4);

        f.commit();
        const dnss_rec& stored = f.section();
        QCOMPARE(QString(stored.secondary_names[0]), QString("ns9.corp.example"));
        QCOMPARE(QString(stored.secondary_names[3]), QString("New Name"));
        const dnss_domain_rec& corp = stored.domains[0];
        QCOMPARE(QString(corp.mail_exchangers[0]), QString("mx1"));
        QCOMPARE(QString(corp.mail_exchangers[1]), QString(19, 'm'));
        // Of mx1, mx2 and mx3 only the first is left, followed by the new name. The last place
        // must be empty, not hold a leftover from before.
        QCOMPARE(QString(corp.mail_exchangers[2]), QString());
    }

    // Blanks, commas and tabs all separate, a run of them counts as one, and a third name is
    // dropped. The last row shows that the parser sets no length limit; the grid is what refuses a
    // long alias.
    void aliasesFromTheCellText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("one name") << "web" << "web" << "";
        QTest::newRow("one name and its blank") << "web " << "web" << "";
        QTest::newRow("blank between") << "web w3" << "web" << "w3";
        QTest::newRow("comma and blank") << "web, w3" << "web" << "w3";
        QTest::newRow("tab") << "web\tw3" << "web" << "w3";
        QTest::newRow("three names keep two") << "a b c" << "a" << "b";
        QTest::newRow("blanks before the first") << "  web" << "web" << "";
        QTest::newRow("long names are not cut") << QString(25, 'a') << QString(25, 'a') << "";
    }
    void aliasesFromTheCellText()
    {
        QFETCH(QString, text);
        // The parser fills exactly two places. One without a name may be a null string, which
        // compares equal to the "" in the rows.
        QString aliases[2];
        ParseDnsAliases(text, aliases);
        QTEST(aliases[0], "first");
        QTEST(aliases[1], "second");
    }

    void hostGridCells()
    {
        DnsFixture f;
        two_domains(f.section());
        CDnsServerPanel* panel = f.show();
        // Lab has no hosts, so the row added here is row 1 and shows what a new host starts with.
        f.click_tab(panel, 1);
        CDnsServerGrid* grid = panel->m_HostGrid;
        QTest::mouseClick(panel->m_HostAddButton, Qt::LeftButton);
        QCOMPARE(grid->GetRowCount(), ROWCOL{1});
        QCOMPARE(grid->GetValueRowCol(1, CDnsServerGrid::COL_DISABLE), QString("0"));
        QCOMPARE(grid->GetValueRowCol(1, CDnsServerGrid::COL_RDNS), QString("1"));
        QCOMPARE(grid->GetValueRowCol(1, CDnsServerGrid::COL_ADDRESS), QString("  0.  0.  0.  0"));
        QCOMPARE(grid->GetValueRowCol(1, CDnsServerGrid::COL_NAME), QString());

        // A short address fills its missing parts with zeros.
        f.type_in_grid(grid, 1, CDnsServerGrid::COL_ADDRESS, "10.1.2");
        QCOMPARE(grid->GetValueRowCol(1, CDnsServerGrid::COL_ADDRESS), QString(" 10.  1.  2.  0"));
        // Not an address: refused, the old one kept.
        f.type_in_grid(grid, 1, CDnsServerGrid::COL_ADDRESS, "10.1.300");
        // 300 is above 255, the most a part can hold, so this is an error and not a short address
        // to be filled up.
        QCOMPARE(f.sink.Texts(), QStringList({"Invalid IP Address."}));
        QCOMPARE(grid->GetValueRowCol(1, CDnsServerGrid::COL_ADDRESS), QString(" 10.  1.  2.  0"));
        // A primary name holds 19 characters; an alias longer than that is
        // refused rather than cut.
        f.type_in_grid(grid, 1, CDnsServerGrid::COL_NAME, QString(25, 'n'));
        QCOMPARE(grid->GetValueRowCol(1, CDnsServerGrid::COL_NAME), QString(19, 'n'));
        // The sink still holds the address message; cleared, it shows only what the next edit
        // brings up.
        f.sink.Clear();
        // The second alias has 20 characters, one too many. The text is refused as a whole: the
        // valid "www" is not kept either, and the cell stays empty.
        f.type_in_grid(grid, 1, CDnsServerGrid::COL_ALIASES, "www " + QString(20, 'a'));
        QCOMPARE(f.sink.Texts(), QStringList({QString::fromLatin1(g_szAliasTooLong)}));
        QCOMPARE(grid->GetValueRowCol(1, CDnsServerGrid::COL_ALIASES), QString());
        f.type_in_grid(grid, 1, CDnsServerGrid::COL_ALIASES, "www, ftp");
        QCOMPARE(grid->GetValueRowCol(1, CDnsServerGrid::COL_ALIASES), QString("www ftp "));
        // Check boxes count at once.
        auto toggle = [grid](ROWCOL col) {
            // Only a click on the box itself toggles it, and its place depends on the widget
            // style, so the style is asked for it. Without HasCheckIndicator the option describes
            // a cell with no box. The row is fixed to the first.
            QStyleOptionViewItem option;
            option.initFrom(grid);
            option.rect = grid->visualRect(grid->model()->index(0, static_cast<int>(col) - 1));
            option.features |= QStyleOptionViewItem::HasCheckIndicator;
            const QRect box = grid->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, grid);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box.center());
        };
        toggle(CDnsServerGrid::COL_RDNS);
        QCOMPARE(grid->GetValueRowCol(1, CDnsServerGrid::COL_RDNS), QString("0"));
        toggle(CDnsServerGrid::COL_DISABLE);
        QCOMPARE(grid->GetValueRowCol(1, CDnsServerGrid::COL_DISABLE), QString("1"));

        f.commit();
        const dnss_domain_rec& lab = f.section().domains[1];
        QCOMPARE(lab.host_count, 1);
        QCOMPARE(text_of(lab.hosts[0].address), QString("10.1.2.0"));
        QCOMPARE(QString(lab.hosts[0].names[0]), QString(19, 'n'));
        QCOMPARE(QString(lab.hosts[0].names[1]), QString("www"));
        QCOMPARE(QString(lab.hosts[0].names[2]), QString("ftp"));
        // Compared as a whole, not by a mask: with RDNS switched off, the disabled flag has to be
        // the only option set.
        QCOMPARE(lab.hosts[0].options, DNSS_HOST_DISABLED);
    }

    // One grid serves all domains and is refilled at each switch, so text in an open cell editor
    // has to reach the old domain's host before the new domain's rows come in.
    void aHostNameBeingTypedStaysWithItsDomain()
    {
        DnsFixture f;
        two_domains(f.section());
        CDnsServerPanel* panel = f.show();
        CDnsServerGrid* grid = panel->m_HostGrid;
        // type_in_grid() is no use here: it ends with a click on another cell, which would close
        // the editor before the tab changes.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell_point(grid, 1, CDnsServerGrid::COL_NAME));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell_point(grid, 1, CDnsServerGrid::COL_NAME));
        QLineEdit* editor = nullptr;
        QTRY_VERIFY((editor = grid->findChild<QLineEdit*>()) && editor->isVisible());
        editor->selectAll();
        QTest::keyClicks(editor, "intranet");
        // Another tab while the cell is still being typed into.
        f.click_tab(panel, 1);
        // The typed name neither made a row in lab nor, as the switch back shows, got lost from
        // corp.
        QCOMPARE(grid->GetRowCount(), ROWCOL{0});
        f.click_tab(panel, 0);
        QCOMPARE(grid->GetValueRowCol(1, CDnsServerGrid::COL_NAME), QString("intranet"));
        f.commit();
        QCOMPARE(QString(f.section().domains[0].hosts[0].names[0]), QString("intranet"));
        QCOMPARE(f.section().domains[1].host_count, 0);
    }

    void deletingHostRowsKeepsTheOthersInOrder()
    {
        DnsFixture f;
        set_section(f.section(), true, {},
                    {domain("corp.example", {},
                            {host("10.0.0.1", "a"), host("10.0.0.2", "b"), host("10.0.0.3", "c"),
                             host("10.0.0.4", "d")})});
        CDnsServerPanel* panel = f.show();
        CDnsServerGrid* grid = panel->m_HostGrid;
        grid->ClearSelection();
        // Rows count from 1, so 2 to 3 are hosts b and c, a block from the middle with a neighbour
        // left on each side.
        grid->SelectRows(2, 3);
        QTest::mouseClick(panel->m_HostDelButton, Qt::LeftButton);
        QCOMPARE(grid->GetRowCount(), ROWCOL{2});
        // The grid's map of rows to hosts has to shrink along with the rows; out of step, later
        // edits would reach the wrong host.
        QCOMPARE(grid->GetHostMapSize(), size_t{2});
        f.commit();
        QCOMPARE(f.section().domains[0].host_count, 2);
        QCOMPARE(QString(f.section().domains[0].hosts[0].names[0]), QString("a"));
        // d moved from index 3 to index 1, right behind a.
        QCOMPARE(QString(f.section().domains[0].hosts[1].names[0]), QString("d"));
    }

    void subnetsStopAtWhatTheSectionHolds()
    {
        DnsFixture f;
        std::vector<dnss_net_rec> networks;
        // 79 subnets, one short of the limit of 80, so that a single Add reaches it.
        for (int i = 0; i < DNSS_MAX_NETWORKS - 1; i++)
            networks.push_back(network(QString("10.%1.0.0").arg(i).toLatin1().constData(), "255.255.0.0", ""));
        set_section(f.section(), true, networks, {domain("corp.example", {}, {})});
        CDnsServerPanel* panel = f.show();
        CClickListCtrl* list = panel->m_SubnetList;
        QVERIFY(panel->m_SubnetAddButton->isEnabled());
        QTest::mouseClick(panel->m_SubnetAddButton, Qt::LeftButton);
        QCOMPARE(list->topLevelItemCount(), DNSS_MAX_NETWORKS);
        QVERIFY(!panel->m_SubnetAddButton->isEnabled());
        // Nor does a click beside the rows (80 rows leave no room beside
        // them on screen: the list's own handler is given the point).
        const QRect last = list->visualItemRect(list->topLevelItem(DNSS_MAX_NETWORKS - 1));
        // Ten pixels below the last row is a point that belongs to no subnet.
        panel->OnSubnetListClick(QPoint(5, last.bottom() + 10));
        QCOMPARE(list->topLevelItemCount(), DNSS_MAX_NETWORKS);
        QVERIFY(!panel->m_CellEdit->isVisible());
        // Two selected subnets go, exactly those.
        list->scrollToTop();
        list->clearSelection();
        list->topLevelItem(2)->setSelected(true);
        list->topLevelItem(4)->setSelected(true);
        QTest::mouseClick(panel->m_SubnetDelButton, Qt::LeftButton);
        QCOMPARE(list->topLevelItemCount(), DNSS_MAX_NETWORKS - 2);
        // (the new one stands second)
        QCOMPARE(cell(list, 1), QString("0.0.0.0"));
        QCOMPARE(cell(list, 2), QString("10.2.0.0"));
        QCOMPARE(cell(list, 3), QString("10.4.0.0"));
        QVERIFY(panel->m_SubnetAddButton->isEnabled());
        f.commit();
        QCOMPARE(f.section().network_count, DNSS_MAX_NETWORKS - 2);

        // A section holding more than it may (from an outside file) shows
        // them all and says so at the commit, which keeps the panel.
        networks.resize(DNSS_MAX_NETWORKS + 1, network("10.99.0.0", "255.255.0.0", ""));
        set_section(f.section(), true, networks, {domain("corp.example", {}, {})});
        panel = f.show();
        QCOMPARE(panel->m_SubnetList->topLevelItemCount(), DNSS_MAX_NETWORKS + 1);
        f.sink.Clear();
        // Clicked directly because commit() expects the panel to be gone, and here it has to stay.
        f.click(NODE_CONTACT_INFO);
        QCOMPARE(f.sink.Texts().size(), 1);
        QVERIFY(f.sink.Texts()[0].contains("at most 80 subnets"));
        QVERIFY(f.panel_as<CDnsServerPanel>() == panel);
        // The refusal cuts nothing: all 81 subnets are still in the section.
        QCOMPARE(f.section().network_count, DNSS_MAX_NETWORKS + 1);
    }

    void subnetCellsRefuseWhatIsNoAddress()
    {
        DnsFixture f;
        set_section(f.section(), true, {network("10.0.0.0", "255.255.255.0", "zone")}, {domain("corp.example", {}, {})});
        CDnsServerPanel* panel = f.show();
        CClickListCtrl* list = panel->m_SubnetList;
        struct {
            int column;
            const char* typed;
            const char* message;   // null: accepted
            const char* shown;
        } const cases[] = {
            {0, "10.1.x", "Invalid IP Address.", "10.0.0.0"},
            {0, "10.1.256.0", "Invalid IP Address.", "10.0.0.0"},
            {0, "10.1.2", nullptr, "10.1.2.0"},
            {1, "255.0.255.0", "Mask should not have embedded zeroes.", "255.255.255.0"},
            {1, "mask", "Invalid mask", "255.255.255.0"},
            {1, "255.255", nullptr, "255.255.0.0"},
        };
        for (const auto& c : cases) {
            // Cleared for each case, so an accepted one can be checked for bringing up no message
            // at all.
            f.sink.Clear();
            f.type_in_cell(panel, list, 0, c.column, QString::fromLatin1(c.typed));
            // Taking the focus from the editor ends the edit, and the typed text is checked then.
            panel->m_DescriptionEdit->setFocus();
            QTRY_VERIFY(!panel->m_CellEdit->isVisible());
            QCOMPARE(f.sink.Texts(), c.message ? QStringList({QString::fromLatin1(c.message)}) : QStringList());
            QCOMPARE(cell(list, 0, c.column), QString::fromLatin1(c.shown));
        }
        // An expert may keep a mask the checks refuse.
        f.doc()->m_bExpertMode = 1;
        // The answer is set before typing because the question comes up while the focus is moving,
        // when the test cannot step in.
        f.sink.Answer(IDOK);
        f.type_in_cell(panel, list, 0, 1, "255.0.255.0");
        panel->m_DescriptionEdit->setFocus();
        QTRY_VERIFY(!panel->m_CellEdit->isVisible());
        QCOMPARE(cell(list, 0, 1), QString("255.0.255.0"));
        f.doc()->m_bExpertMode = 0;
        // A refused text still in the editor at a commit that takes no focus
        // (a toolbar Save, a shortcut) keeps the panel.
        f.sink.Clear();
        f.type_in_cell(panel, list, 0, 0, "ten");
        // Called on the view directly, so the editor keeps the focus and the commit itself has to
        // check the text. It returns false and the address stays as it was.
        QVERIFY(!f.view()->CommitCurrentSection());
        QCOMPARE(f.sink.Texts(), QStringList({"Invalid IP Address."}));
        QVERIFY(f.panel_as<CDnsServerPanel>() == panel);
        QCOMPARE(cell(list, 0, 0), QString("10.1.2.0"));
        // The refused text does not block the panel for good: this commit goes through, with the
        // last accepted address and the mask the expert kept.
        f.commit();
        QCOMPARE(text_of(f.section().networks[0].address), QString("10.1.2.0"));
        QCOMPARE(text_of(f.section().networks[0].netmask), QString("255.0.255.0"));
    }

    void domainCopiesOwnTheirHosts()
    {
        dnss_domain_rec rec = domain("corp.example", {}, {host("10.0.0.1", "a")});
        CDnsDomain original(rec);
        // Freed at once, so what is read from the original later can only come from a copy of its
        // own.
        std::free(rec.hosts);
        CDnsDomain copy = original;
        copy.SetHost(0, host("10.0.0.9", "z"));
        // An index past the end adds the host at the next free position: with one host held, 5
        // becomes index 1 and the count 2, with no empty hosts between.
        copy.SetHost(5, host("10.0.0.8", "y"));
        QCOMPARE(QString(original.GetHost(0).names[0]), QString("a"));
        QCOMPARE(original.GetHostCount(), 1);
        QCOMPARE(copy.GetHostCount(), 2);
        original = copy;
        // Emptying the source after the assignment shows that the two share no hosts.
        copy.SetHosts({});
        QCOMPARE(original.GetHostCount(), 2);
        QCOMPARE(QString(original.GetHost(1).names[0]), QString("y"));
        dnss_domain_rec first{}, second{};
        // Each call allocates a new hosts array that belongs to the caller, hence the two frees
        // below.
        QVERIFY(original.MakeRecord(&first));
        QVERIFY(original.MakeRecord(&second));
        QVERIFY(first.hosts != second.hosts);
        QCOMPARE(first.host_count, 2);
        // All bytes of both hosts are compared, not just the names.
        QCOMPARE(std::memcmp(first.hosts, second.hosts, 2 * sizeof(dnss_host_rec)), 0);
        std::free(first.hosts);
        std::free(second.hosts);
        // A new element is an enabled domain called "Unknown".
        CDnsDomainArray domains(1);
        QCOMPARE(domains[0].GetName(), QString("Unknown"));
        QCOMPARE(domains[0].m_Domain.minimum, DNSS_DEFAULT_MINIMUM);
        // A name holds 79 characters at most; unlike a long alias in the grid, a longer one is cut
        // and not refused.
        domains[0].SetName(QString(90, 'd'));
        QCOMPARE(domains[0].GetName(), QString(79, 'd'));
    }

    void savedToTheApplianceWithItsSerials()
    {
        DnsFixture f;
        QVERIFY(f.connect_appliance());
        f.doc()->m_bExpertMode = 1;
        two_domains(f.section());
        // Out of order: the save sorts them.
        std::swap(f.section().domains[0], f.section().domains[1]);
        f.clear_modified();
        CDnsServerPanel* panel = f.show();
        // The panel follows the section's order and does not sort by itself, so lab is still first
        // before the save.
        QCOMPARE(panel->m_DomainTabs->tabText(0), QString("lab.example"));
        f.type_into(panel->m_DescriptionEdit, "Lab");
        // The save takes in the description being typed, without a switch of sections first.
        QVERIFY(f.run(ID_SECTION_SAVE));
        QCOMPARE(f.sink.Texts(), QStringList({"Section saved successfully."}));
        QVERIFY(!(f.section().flags & SECTION_MODIFIED));
        QVERIFY(!f.doc()->IsModified());
        // The appliance holds the domains in order, each with a new serial.
        dnss_rec loaded{};
        // Read into a separate record, so the checks see what the appliance holds and not the
        // document's copy.
        QVERIFY(dnss_load(f.doc()->m_pConnection, &loaded));
        QCOMPARE(loaded.domain_count, 2);
        QCOMPARE(QString(loaded.domains[0].name), QString("corp.example"));
        QCOMPARE(loaded.domains[0].serial_sequence, 1u);
        QCOMPARE(QString(loaded.domains[1].description), QString("Lab"));
        // Lab came with sequence 4 from an earlier time; a save on a new day starts the count at 1
        // again.
        QCOMPARE(loaded.domains[1].serial_sequence, 1u);
        QVERIFY(loaded.domains[1].serial_time > 1700000000u);
        QCOMPARE(loaded.domains[0].host_count, 2);
        dnss_free(&loaded);
        // The panel starts again from the sorted, stamped section: a commit
        // now neither marks it nor takes an old serial back.
        QCOMPARE(panel->m_DomainTabs->tabText(0), QString("corp.example"));
        f.commit();
        QVERIFY(!f.doc()->IsModified());
        // Had the panel kept its old working copies, the commit would have put lab's 4 back.
        QCOMPARE(f.section().domains[1].serial_sequence, 1u);
        // Saved again the same day, the sequence moves on.
        panel = f.show();
        QVERIFY(f.run(ID_SECTION_SAVE));
        // The stamp depends on the day: the first save gave 1, the second on that day gives 2.
        QCOMPARE(f.section().domains[0].serial_sequence, 2u);
        // Reload reads it back into the panel.
        set_section(f.section(), false, {}, {});
        f.sink.Clear();
        QVERIFY(f.run(ID_SECTION_RELOAD));
        QCOMPARE(f.sink.Texts(), QStringList({"Section reloaded successfully."}));
        QCOMPARE(panel->m_DomainTabs->count(), 2);
        QVERIFY(panel->m_EnableCheck->isChecked());
        QCOMPARE(panel->m_DescriptionEdit->text(), QString("corp.example zone"));
    }

    // The shared helper adds one row per failing step; op names the step.
    void failingReloadAndSave_data() { AddFailingStepRows(); }
    void failingReloadAndSave()
    {
        QFETCH(QString, op);
        DnsFixture f;
        FakeStore store(true);
        // A record of the full stored size with no domains in it, so the store has an entry to
        // read. Had a failed step taken it over, the section would have lost its two domains.
        uint8_t header[DNSS_REC_STORED_SIZE] = {};
        store.put("dnss", std::vector<uint8_t>(header, header + sizeof header));
        LendFailingStore(f, store, op, "dnss", CMD_DNSS);
        two_domains(f.section());
        f.clear_modified();
        CDnsServerPanel* panel = f.show();
        f.type_into(panel->m_DescriptionEdit, "Kept");
        QVERIFY(RunFailingStep(f, op));
        // Whatever failed, the section and the panel still hold the domains.
        QCOMPARE(f.section().domain_count, 2);
        QCOMPARE(panel->m_DomainTabs->count(), 2);
        // In the other steps the typed text has reached the section, and since nothing was saved
        // both modified marks must stay. When the reload fails on reading, only the domains are
        // checked.
        if (op != QLatin1String(RELOAD_READ_FAILS)) {
            QCOMPARE(QString(f.section().domains[0].description), QString("Kept"));
            QVERIFY(f.section().flags & SECTION_MODIFIED);
            QVERIFY(f.doc()->IsModified());
        }
    }

    void roundTripThroughAStreamFile()
    {
        DnsFixture f;
        two_domains(f.section());
        f.clear_modified();
        CDnsServerPanel* panel = f.show();
        // The new name moves corp behind lab in the sorted order, so the save has to reorder the
        // domains.
        f.type_into(panel->m_DomainNameEdit, "zz.example");
        TempDir dir;
        const std::string path = dir.path("dns.VKcfg");
        // Save As: the view commits the panel, the document saves.
        QVERIFY(f.view()->CommitCurrentSection());
        QVERIFY(f.doc()->DoSave(QString::fromStdString(path), true));
        QVERIFY(!f.doc()->IsModified());
        // The whole save sorted the domains and stamped them; the panel was
        // filled again from that, so a commit changes nothing.
        QCOMPARE(panel->m_DomainTabs->tabText(0), QString("lab.example"));
        // Index 1 is now zz.example, the former corp, with its first serial.
        QCOMPARE(f.section().domains[1].serial_sequence, 1u);
        f.commit();
        QVERIFY(!f.doc()->IsModified());
        QCOMPARE(f.section().domains[1].serial_sequence, 1u);

        // The file is opened again as a store of its own, so the checks read what was written to
        // disk.
        config_store* store = store_create(path.c_str(), STORE_MODE_STREAM_PATH, nullptr, nullptr);
        QVERIFY(store);
        dnss_rec loaded{};
        QVERIFY(dnss_load(store, &loaded));
        // The loaded record does not need the store any more: it is compared after the close and
        // released by dnss_free().
        store_close(store, 0);
        QCOMPARE(loaded.domain_count, 2);
        QCOMPARE(QString(loaded.domains[1].name), QString("zz.example"));
        QCOMPARE(loaded.domains[1].host_count, 2);
        // The second alias of the first host, the deepest text in the record, shows that hosts
        // keep all their names through the file.
        QCOMPARE(QString(loaded.domains[1].hosts[0].names[2]), QString("w3"));
        QCOMPARE(loaded.network_count, 1);
        QCOMPARE(QString(loaded.networks[0].reverse_zone), QString("0.0.10.in-addr.arpa"));
        QCOMPARE(QString(loaded.contact), QString("hostmaster@corp.example"));
        dnss_free(&loaded);
    }

    void screenshot()
    {
        DnsFixture f;
        two_domains(f.section());
        // A fixed size keeps the pictures of different runs comparable.
        f.frame()->resize(1100, 760);
        f.show();
        // Lets the event loop lay out and paint the window before it is grabbed. The picture is
        // not compared with anything; the test passes once it is saved.
        QTest::qWait(50);
        QVERIFY(f.frame()->grab().save(ArtifactPath("main_window_dns_server.png")));
    }
};

// Supplies main() with an application object. The class is declared in a .cpp file, so its
// generated moc code has to be included after it.
QTEST_MAIN(TestDnsServerPanel)
#include "test_dns_server_panel.moc"
