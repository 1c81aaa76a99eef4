// test_filter_panels.cpp -- the filter list panels in the running console:
// the rules through the document, the form following the current row, row
// order, the filter clipboard, Default, Reload and Save, the port texts and
// the Port Number Helper.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <cstdlib>
#include <cstring>

#include "config/default_filters.h"
#include "editors/filter_panel.h"
#include "editors/ip_address.h"
#include "editors/port_helper_dlg.h"
#include "shell/velkadm_app.h"
#include "store/store.h"
#include "tests/shell/test_view_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/uikit/support/modal_script.h"
#include "uikit/res_strings.h"

namespace {

// The tests put rules into a list of the document, open its panel and work on it as a user would,
// with clicks, keys and commands. The grid holds the rules while the panel is open: the form edits
// the rule of the current row there, and the commit, made on leaving the section or by a command,
// takes the rows to the document in grid order. Checks on GetRule() therefore see an edit before
// the commit and checks on outbound() see it after. Port and address fields are read when they
// lose the focus or at a commit, so many tests need an active window and real focus.
constexpr int NODE_CONTACT_INFO = 1;
constexpr int NODE_OUTBOUND = 22;
constexpr int NODE_REMOTE_ACCESS = 25;
constexpr int NODE_PASS_FILTERS = 28;

// The whole record is zeroed first, so that two rules built alike can be compared with memcmp.
// With the default options the rule accepts, and with 0 it denies; everything not set, such as
// interface, ports and addresses, stays empty or zero.
filter_rec rule(const char* description, uint32_t options = FILTER_OPT_ACCEPT)
{
    filter_rec rec;
    std::memset(&rec, 0, sizeof rec);
    set_text(rec.description, description);
    rec.options = options;
    rec.protocol = FILTER_PROTO_ALL;
    return rec;
}

// Replaces the list's content. The old entries are released first, since the pointer to them is
// overwritten next. The new block then belongs to the list. For an empty vector nothing is
// allocated and only the count is set to 0.
void set_section(section_list<filter_rec>& list, const std::vector<filter_rec>& rules)
{
    section_list_release(list);
    if (!rules.empty()) {
        list.entries = static_cast<filter_rec*>(std::calloc(rules.size(), sizeof(filter_rec)));
        std::copy(rules.begin(), rules.end(), list.entries);
    }
    list.count = static_cast<int32_t>(rules.size());
}

QStringList descriptions(const section_list<filter_rec>& list)
{
    QStringList out;
    for (int32_t i = 0; i < list.count; i++)
        out << QString::fromLatin1(list.entries[i].description);
    return out;
}

// One text per row, action and description joined, such as "Accept|web". Grid rows count from 1,
// while the entries of a section list count from 0.
QStringList rows_of(CFilterGrid* grid)
{
    QStringList out;
    for (ROWCOL r = 1; r <= grid->GetRowCount(); r++)
        out << grid->GetValueRowCol(r, 1) + "|" + grid->GetValueRowCol(r, 2);
    return out;
}

// Goes through CIPAddress, so an expected address has the same form as the values kept in the
// records.
uint32_t ip(const char* text)
{
    return CIPAddress(QString::fromLatin1(text)).GetValue();
}

// Adds the user's moves to the view fixture. The QtTest checks inside these helpers return only
// from the helper itself: when one fails the test is marked as failed, but the calling code still
// runs on.
struct FilterFixture : ViewFixture {
    // Clicking the node also commits and leaves the section open before. The result is null when
    // the panel is of another type. A test that leaves the section and comes back calls this again
    // for the panel then open.
    CFilterBasePanel* show(int node = NODE_OUTBOUND)
    {
        click(node);
        return panel_as<CFilterBasePanel>();
    }
    // Makes row the current row, as a click does, and waits for the form.
    void pick(CFilterBasePanel* panel, ROWCOL row, ROWCOL last = 0)
    {
        panel->m_pGrid->ClearSelection();
        panel->m_pGrid->SelectRows(row, last ? last : row);
        panel->m_pGrid->SetCurrentCell(row, 1);
        const QString expected = QString::fromLatin1(panel->m_pGrid->GetRule(static_cast<int>(row))->description);
        QTRY_COMPARE(control<QLineEdit>(IDC_FILTER_DESCRIPTION)->text(), expected);
    }
    // setCurrentIndex does not emit activated, the signal of a user's choice, so it is emitted by
    // hand. That also makes choosing the entry already shown count as a choice. The text has to
    // match an entry exactly.
    void choose(int id, const QString& text)
    {
        QComboBox* combo = control<QComboBox>(id);
        const int index = combo->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    // The main window active, as the user has it: clicks and keys then go
    // where they would.
    void activate()
    {
        frame()->show();
        frame()->activateWindow();
        // A widget has the keyboard focus only while its window is active, so click_into() and
        // keys sent to the focus depend on this having succeeded.
        QVERIFY(QTest::qWaitForWindowActive(frame()));
    }
    // A click into the field, which takes the keyboard focus.
    void click_into(QWidget* field)
    {
        QWidget* target = field;
        if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit())
            target = combo->lineEdit();
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(4, target->height() / 2));
        settle();
        QTRY_VERIFY(field->hasFocus());
    }
    // What the click set going (a window shown, activations) has happened.
    void settle()
    {
        for (int i = 0; i < 5; i++)
            QCoreApplication::processEvents();
    }
    // Keys as the keyboard gives them: to whatever holds the focus.
    void type(const QString& text) { QTest::keyClicks(static_cast<QWidget*>(nullptr), text); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(static_cast<QWidget*>(nullptr), key, modifiers);
    }
    // The field's text replaced by typing.
    void retype(const QString& text)
    {
        press(Qt::Key_End);
        for (int i = 0; i < 40; i++)
            press(Qt::Key_Backspace);
        type(text);
    }
    section_list<filter_rec>& outbound() { return doc()->m_Config.outbound_filters; }
};

}  // namespace

// g_FilterClipboard and g_bServicesByName are globals that outlive a fixture. The tests that
// change them leave them as they were: leaving the section empties the clipboard, and the sort
// button is pressed twice.
class TestFilterPanels : public QObject {
    Q_OBJECT

private slots:
    // A refused text still leaves something in the record: up to twelve ports are kept, and a
    // piece that cannot be read takes its place as 0, so "21, x, 80" gives 21, 0, 80. A list mixed
    // with a range, or a range with a bad end, leaves no ports. A reversed range is accepted and
    // put in order.
    void portTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("message");
        QTest::addColumn<QString>("stored");   // range flag: ports
        QTest::newRow("empty") << "" << true << 0 << "0:";
        QTest::newRow("one") << "80" << true << 0 << "0:80";
        QTest::newRow("range") << "1024-65535" << true << 0 << "1:1024,65535";
        QTest::newRow("reversed range") << "65535-1024" << true << 0 << "1:1024,65535";
        QTest::newRow("list") << "25, 110" << true << 0 << "0:25,110";
        QTest::newRow("both") << "1-2, 3" << false << int(IDS_PORTS_LIST_OR_RANGE) << "0:";
        QTest::newRow("thirteen") << "1,2,3,4,5,6,7,8,9,10,11,12,13" << false << int(IDS_PORT_RANGE)
                                  << "0:1,2,3,4,5,6,7,8,9,10,11,12";
        QTest::newRow("too big") << "70000" << false << int(IDS_PORT_RANGE) << "0:0";
        QTest::newRow("bad piece keeps the rest") << "21, x, 80" << false << int(IDS_PORT_RANGE) << "0:21,0,80";
        // The parser reports failure here with message number 0. The form has its own text for
        // this case, IDS_INVALID_PORT, as portsThatDoNotReadAreRefused() shows.
        QTest::newRow("range too big") << "1-70000" << false << 0 << "0:";
    }
    void portTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, message);
        QFETCH(QString, stored);
        filter_end end;
        // Filled with rubbish so that anything the parser fails to write shows up. In the same way
        // the id starts at -1, which proves that it is set to 0 on success.
        std::memset(&end, 0xEE, sizeof end);
        int id = -1;
        QCOMPARE(ParsePortSpec(text, &end, &id), ok);
        QCOMPARE(id, message);
        QStringList ports;
        for (int i = 0; i < end.port_count; i++)
            ports << QString::number(end.ports[i]);
        QCOMPARE(QString("%1:%2").arg(end.port_range).arg(ports.join(',')), stored);
        // The slots behind the count have to be zero too; the memcmp of whole port arrays below
        // relies on it.
        for (int i = end.port_count; i < FILTER_MAX_PORTS; i++)
            QCOMPARE(int(end.ports[i]), 0);
        // An empty text is left out, as it has no ports to show.
        if (ok && end.port_count) {
            // What the form shows reads back the same.
            QString shown;
            FormatPortSpec(end.port_count, end.ports, end.port_range, &shown);
            filter_end again;
            // The message pointer may be null when the caller does not need the reason.
            QVERIFY(ParsePortSpec(shown, &again, nullptr));
            QCOMPARE(std::memcmp(again.ports, end.ports, sizeof end.ports), 0);
        }
    }

    void threeListsAndTheirRows()
    {
        // Each list gets a first rule of its own, so a node wired to the wrong list would show the
        // wrong description.
        FilterFixture f;
        set_section(f.doc()->m_Config.remote_access_filters, {rule("remote")});
        set_section(f.outbound(), {rule("web"), rule("block", 0), rule("off", FILTER_OPT_ACCEPT | FILTER_OPT_DISABLED)});
        set_section(f.doc()->m_Config.passthrough_filters, {rule("pass")});
        f.clear_modified();
        struct { int node; const char* title; int type; const char* first; } lists[] = {
            {NODE_REMOTE_ACCESS, "Remote Access Filters", FILTER_TYPE_REMOTE_ACCESS, "remote"},
            {NODE_OUTBOUND, "Outbound Filters", FILTER_TYPE_OUTBOUND, "web"},
            {NODE_PASS_FILTERS, "IP Pass Through Filters", FILTER_TYPE_PASSTHROUGH, "pass"},
        };
        for (const auto& list : lists) {
            CFilterBasePanel* panel = f.show(list.node);
            QVERIFY(panel);
            QCOMPARE(panel->GetFilterType(), list.type);
            QCOMPARE(f.control<QLabel>(IDC_PANEL_TITLE)->text(), QString(list.title));
            QCOMPARE(panel->m_pGrid->GetValueRowCol(1, 2), QString(list.first));
        }
        CFilterBasePanel* panel = f.show(NODE_OUTBOUND);
        QCOMPARE(rows_of(panel->m_pGrid), QStringList({"Accept|web", "Deny|block", "Disabled|off"}));
        QCOMPARE(panel->m_pGrid->GetStyleRowCol(1, 2).GetInterior(), QColor(192, 255, 192));
        QCOMPARE(panel->m_pGrid->GetStyleRowCol(2, 2).GetInterior(), QColor(255, 192, 192));
        // The third rule has the accept bit as well, so this proves that the disabled bit wins
        // when the row is shaded.
        QVERIFY(panel->m_pGrid->GetStyleRowCol(3, 2).GetInterior() != QColor(192, 255, 192));
        // No rule shown yet: the form is disabled; no current row, no entry.
        QVERIFY(!f.control<QLineEdit>(IDC_FILTER_DESCRIPTION)->isEnabled());
        QVERIFY(!f.control<QCheckBox>(IDC_FILTER_DISABLED)->isEnabled());
        QVERIFY(!panel->m_pGrid->GetEntry(-1));
        // Has no result to check; it only has to survive a row that does not exist.
        panel->m_pGrid->RefreshRow(-1);
        // A visit that edits nothing marks nothing.
        f.click(NODE_CONTACT_INFO);
        QVERIFY(!f.doc()->IsModified());
        QCOMPARE(descriptions(f.outbound()), QStringList({"web", "block", "off"}));
    }

    void formEditsTheCurrentRule()
    {
        FilterFixture f;
        // The interface names come from the network information section,
        // whose panel the console opens on.
        netinfo_rec& netinfo = f.doc()->m_Config.netinfo;
        set_text(netinfo.interfaces[0].name, "eth0");
        set_text(netinfo.interfaces[1].name, "eth1");
        netinfo.interface_count = 2;
        // Brings the open panel's controls in line with the record just changed. Leaving that
        // panel commits its controls, and outdated ones would overwrite the two names.
        f.panel()->UpdateData(false);
        f.session.app.m_AddressObjectNames.clear();
        f.session.app.m_AddressObjectNames << "Servers" << "LAN";
        f.session.app.m_IpMru.clear();
        filter_rec a = rule("first");
        set_text(a.interface, "ppp9");       // not among the interfaces
        a.protocol = 99;                     // not among the protocols
        a.source.address.type = ADDRESS_REF_LITERAL;
        a.source.address.set_kind(ADDRESS_KIND_NETWORK);
        a.source.address.set_address(ip("10.1.0.0"));
        a.source.address.set_address2(ip("255.255.0.0"));
        a.destination.port_count = 3;
        a.destination.ports[0] = 21;
        a.destination.ports[1] = 23;
        a.destination.ports[2] = 80;
        // Written in lower case while the known object is "Servers": the form finds it without
        // regard to case. The address type stays zero, which stands for a named object here, so
        // the destination's address field is disabled.
        set_text(a.destination.address.object_name, "servers");
        filter_rec b = rule("second", FILTER_OPT_LOG | FILTER_OPT_ALARM);
        set_section(f.outbound(), {a, b});
        f.clear_modified();
        CFilterBasePanel* panel = f.show();
        f.pick(panel, 1);
        QCOMPARE(f.control<QComboBox>(IDC_FILTER_TYPE)->currentText(), QString("Accept"));
        QCOMPARE(f.control<QComboBox>(IDC_FILTER_INTERFACE)->currentText(), QString("???"));
        QCOMPARE(f.control<QComboBox>(IDC_FILTER_PROTOCOL)->currentIndex(), -1);
        QCOMPARE(f.control<QComboBox>(IDC_FILTER_TIME_BASE)->currentText(), QString("<Any Time>"));
        QCOMPARE(f.control<QComboBox>(IDC_FILTER_SRC_OBJECT)->currentText(), QString("<USE IP ADDRESS>"));
        QCOMPARE(f.control<QComboBox>(IDC_FILTER_SRC_IP)->currentText(), QString("10.1.0.0"));
        QCOMPARE(f.control<QComboBox>(IDC_FILTER_SRC_MASK)->currentText(), QString("255.255.0.0"));
        QCOMPARE(f.control<QComboBox>(IDC_FILTER_DST_OBJECT)->currentText(), QString("Servers"));
        QVERIFY(!f.control<QComboBox>(IDC_FILTER_DST_IP)->isEnabled());
        QCOMPARE(f.control<QLineEdit>(IDC_FILTER_DST_PORTS)->text(), QString("21, 23, 80"));
        QVERIFY(!f.doc()->IsModified());

        // The second row's rule follows the current row.
        f.pick(panel, 2);
        QCOMPARE(f.control<QComboBox>(IDC_FILTER_LOG)->currentText(), QString("Yes"));
        QVERIFY(f.control<QCheckBox>(IDC_FILTER_ALARM)->isChecked());
        // The second rule has an empty interface name and FILTER_PROTO_ALL, which the form shows
        // as these two entries.
        QCOMPARE(f.control<QComboBox>(IDC_FILTER_INTERFACE)->currentText(), QString("<ANY>"));
        QCOMPARE(f.control<QComboBox>(IDC_FILTER_PROTOCOL)->currentText(), QString("<ALL>"));

        f.pick(panel, 1);
        // Points at the rule the grid holds, so the checks that follow read what the form wrote,
        // before anything reaches the document.
        filter_rec* current = panel->m_pGrid->GetRule(1);
        // "???" again keeps the stored name; the protocol untouched keeps 99.
        f.choose(IDC_FILTER_INTERFACE, "???");
        QCOMPARE(QString(current->interface), QString("ppp9"));
        QCOMPARE(int(current->protocol), 99);
        f.choose(IDC_FILTER_TYPE, "Deny");
        QVERIFY(!(current->options & FILTER_OPT_ACCEPT));
        QCOMPARE(panel->m_pGrid->GetValueRowCol(1, 1), QString("Deny"));
        QVERIFY(f.doc()->IsModified());
        f.choose(IDC_FILTER_LOG, "No");
        // Yes and No have a bit each. Choosing No has to set one and clear the other, so both are
        // compared under one mask.
        QCOMPARE(current->options & (FILTER_OPT_LOG | FILTER_OPT_NO_LOG), FILTER_OPT_NO_LOG);
        f.choose(IDC_FILTER_INTERFACE, "eth1");
        QCOMPARE(QString(current->interface), QString("eth1"));

        // A bad address changes nothing and feeds no recent list; a good one both.
        f.activate();
        QComboBox* src_ip = f.control<QComboBox>(IDC_FILTER_SRC_IP);
        QComboBox* src_mask = f.control<QComboBox>(IDC_FILTER_SRC_MASK);
        f.click_into(src_ip);
        f.retype("10.0.0.300");
        f.click_into(src_mask);
        QCOMPARE(current->source.address.address(), ip("10.1.0.0"));
        QVERIFY(f.session.app.m_IpMru.isEmpty());
        f.click_into(src_ip);
        f.retype("10.2.0.0");
        f.click_into(src_mask);
        QCOMPARE(current->source.address.address(), ip("10.2.0.0"));
        QCOMPARE(QStringList(f.session.app.m_IpMru), QStringList({"10.2.0.0"}));
        // Coming back offers what was typed before.
        f.click_into(src_ip);
        QCOMPARE(src_ip->count(), 1);
        QCOMPARE(src_ip->itemText(0), QString("10.2.0.0"));

        // Ports are read when their field is left.
        QLineEdit* src_ports = f.control<QLineEdit>(IDC_FILTER_SRC_PORTS);
        // Expert mode keeps the port helper hidden, so Tab and the focus behave as for any other
        // field.
        f.doc()->m_bExpertMode = 1;
        f.click_into(src_ports);
        QVERIFY(!panel->m_pPortHelper->isVisible());
        f.type("65535-1024");
        f.press(Qt::Key_Tab);
        QTRY_VERIFY(!src_ports->hasFocus());
        // Typed as 65535-1024 and stored with the lower port first.
        QCOMPARE(int(current->source.port_range), 1);
        QCOMPARE(int(current->source.ports[0]), 1024);
        QCOMPARE(int(current->source.ports[1]), 65535);
        QVERIFY(f.sink.Texts().isEmpty());

        // An object for the source: the address fields go.
        f.choose(IDC_FILTER_SRC_OBJECT, "LAN");
        QVERIFY(!current->source.address.is_literal());
        QCOMPARE(QString(current->source.address.object_name), QString("LAN"));
        QVERIFY(!src_ip->isEnabled());
        // Back to a literal: it starts empty, not from the name's bytes.
        f.choose(IDC_FILTER_SRC_OBJECT, "<USE IP ADDRESS>");
        QVERIFY(current->source.address.is_literal());
        QCOMPARE(current->source.address.kind(), ADDRESS_KIND_NETWORK);
        QCOMPARE(current->source.address.address(), 0u);
        QVERIFY(src_ip->isEnabled());

        // The description follows the typing.
        QLineEdit* description = f.control<QLineEdit>(IDC_FILTER_DESCRIPTION);
        // Each key reaches the rule and the grid at once; unlike the addresses and ports, this
        // field need not be left.
        QTest::keyClicks(description, "!");
        QCOMPARE(QString(current->description), QString("first!"));
        QCOMPARE(panel->m_pGrid->GetValueRowCol(1, 2), QString("first!"));

        // Disabled greys the form but its own box, and shades the row.
        QCheckBox* disabled = f.control<QCheckBox>(IDC_FILTER_DISABLED);
        disabled->click();
        QVERIFY(current->options & FILTER_OPT_DISABLED);
        QVERIFY(!description->isEnabled());
        QVERIFY(!f.control<QComboBox>(IDC_FILTER_TYPE)->isEnabled());
        QVERIFY(disabled->isEnabled());
        QCOMPARE(panel->m_pGrid->GetValueRowCol(1, 1), QString("Disabled"));
        disabled->click();
        QVERIFY(description->isEnabled());
        // The row returns to Deny, not Accept: disabling sets its own bit and leaves the action
        // chosen earlier alone.
        QCOMPARE(panel->m_pGrid->GetValueRowCol(1, 1), QString("Deny"));
        // The row is still selected from pick(); the plain shade is compared without a selection.
        panel->m_pGrid->ClearSelection();
        QCOMPARE(panel->m_pGrid->GetStyleRowCol(1, 2).GetInterior(), QColor(255, 192, 192));

        // All of it reaches the document at the commit.
        f.click(NODE_CONTACT_INFO);
        const filter_rec& stored = f.outbound().entries[0];
        QCOMPARE(QString(stored.description), QString("first!"));
        QCOMPARE(QString(stored.interface), QString("eth1"));
        QCOMPARE(int(stored.protocol), 99);
        QCOMPARE(int(stored.source.ports[1]), 65535);
        QVERIFY(!(stored.options & FILTER_OPT_ACCEPT));
        // The second rule was shown in the form but not edited, so it has to come back byte for
        // byte.
        QCOMPARE(std::memcmp(&f.outbound().entries[1], &b, sizeof b), 0);
    }

    void movedRowsAreTheNewOrder()
    {
        FilterFixture f;
        set_section(f.outbound(), {rule("one"), rule("two"), rule("three")});
        f.clear_modified();
        CFilterBasePanel* panel = f.show();
        // What a drag of row 3 above row 1 does.
        QVERIFY(panel->m_pGrid->MoveRows(3, 3, 1));
        QCOMPARE(panel->m_pGrid->GetValueRowCol(1, 2), QString("three"));
        f.pick(panel, 1);
        f.click(NODE_CONTACT_INFO);
        QCOMPARE(descriptions(f.outbound()), QStringList({"three", "one", "two"}));
        QVERIFY(f.doc()->IsModified());
    }

    void filterClipboard()
    {
        FilterFixture f;
        set_section(f.outbound(), {rule("r1"), rule("r2"), rule("r3"), rule("r4"), rule("r5"), rule("r6"), rule("r7")});
        CFilterBasePanel* panel = f.show();
        CFilterGrid* grid = panel->m_pGrid;
        // No row is selected yet, so there is nothing to copy.
        QVERIFY(!f.enabled(ID_EDIT_COPY));
        f.pick(panel, 2, 3);
        QVERIFY(f.run(ID_EDIT_COPY));
        QVERIFY(!f.enabled(ID_EDIT_PASTE_INSERT));   // two rows selected
        f.pick(panel, 5, 6);
        // Paste overwrites the selected rows and adds none: rows 5 and 6 become r2 and r3, and the
        // count stays at seven. The form has to follow, since row 5 is the current one.
        QVERIFY(f.run(ID_EDIT_PASTE));
        QVERIFY(f.sink.Texts().isEmpty());
        QCOMPARE(rows_of(grid).join(' ').remove("Accept|"), QString("r1 r2 r3 r4 r2 r3 r7"));
        QCOMPARE(f.control<QLineEdit>(IDC_FILTER_DESCRIPTION)->text(), QString("r2"));

        // Three rows over two records: asked; OK pastes the first two.
        f.pick(panel, 1, 3);
        f.sink.Answer(IDOK);
        QVERIFY(f.run(ID_EDIT_PASTE));
        QCOMPARE(f.sink.Texts(), QStringList({"Number of filters selected greather than number in paste buffer."}));
        // Rows 1 and 2 take the two records and row 3, which has none left for it, keeps its r3.
        QCOMPARE(rows_of(grid).join(' ').remove("Accept|"), QString("r2 r3 r3 r4 r2 r3 r7"));
        // One row under two records: Cancel changes nothing.
        f.sink.Clear();
        f.pick(panel, 7);
        f.sink.Answer(IDCANCEL);
        QVERIFY(f.run(ID_EDIT_PASTE));
        QCOMPARE(f.sink.Texts(), QStringList({"Number of filters selected less than number in paste buffer."}));
        QCOMPARE(grid->GetValueRowCol(7, 2), QString("r7"));

        // Paste Insert below row 2: rows 3 and 4 are the copies, row 3 shown.
        f.pick(panel, 2);
        QVERIFY(f.run(ID_EDIT_PASTE_INSERT));
        QCOMPARE(rows_of(grid).join(' ').remove("Accept|"), QString("r2 r3 r2 r3 r3 r4 r2 r3 r7"));
        ROWCOL row = 0;
        QVERIFY(grid->GetCurrentRow(&row));
        QCOMPARE(row, ROWCOL{3});
        QCOMPARE(f.control<QLineEdit>(IDC_FILTER_DESCRIPTION)->text(), QString("r2"));

        // Cut removes the rows and disables the form.
        f.pick(panel, 9);
        QVERIFY(f.run(ID_EDIT_CUT));
        QCOMPARE(grid->GetRowCount(), ROWCOL{8});
        QVERIFY(!f.control<QLineEdit>(IDC_FILTER_DESCRIPTION)->isEnabled());
        // Cut replaced the two copied rules with the one it removed.
        QCOMPARE(g_FilterClipboard.size(), size_t{1});

        // Leaving the section empties the clipboard.
        f.click(NODE_CONTACT_INFO);
        QCOMPARE(f.outbound().count, 8);
        panel = f.show();
        f.pick(panel, 1);
        // A row is selected again, so the empty clipboard alone keeps Paste disabled.
        QVERIFY(!f.enabled(ID_EDIT_PASTE));
        QVERIFY(g_FilterClipboard.empty());
    }

    void insertLimit()
    {
        FilterFixture f;
        // One below the limit, so a single Insert reaches 400 rows and the command then turns
        // itself off.
        set_section(f.outbound(), std::vector<filter_rec>(399, rule("many")));
        f.clear_modified();
        CFilterBasePanel* panel = f.show();
        QVERIFY(f.run(ID_EDIT_INSERT));
        QVERIFY(f.doc()->IsModified());
        // With no row picked the new rule goes to the end. It is also made current, as the form
        // shows its description.
        const filter_rec* added = panel->m_pGrid->GetRule(400);
        QCOMPARE(QString(added->description), QString("<Description>"));
        QCOMPARE(int(added->protocol), 255);
        QCOMPARE(f.control<QLineEdit>(IDC_FILTER_DESCRIPTION)->text(), QString("<Description>"));
        QVERIFY(!f.enabled(ID_EDIT_INSERT));
        // Paste Insert knows no limit.
        f.pick(panel, 1);
        QVERIFY(f.run(ID_EDIT_COPY));
        QVERIFY(f.run(ID_EDIT_PASTE_INSERT));
        QCOMPARE(panel->m_pGrid->GetRowCount(), ROWCOL{401});
        f.click(NODE_CONTACT_INFO);
        QCOMPARE(f.outbound().count, 401);
    }

    void defaultAsksFirst()
    {
        FilterFixture f;
        set_section(f.outbound(), {rule("mine")});
        f.clear_modified();
        CFilterBasePanel* panel = f.show();
        f.pick(panel, 1);
        QVERIFY(f.enabled(ID_SECTION_DEFAULT));
        f.sink.Answer(IDNO);
        QVERIFY(f.run(ID_SECTION_DEFAULT));
        QCOMPARE(f.sink.Texts(), QStringList({"Are you sure you want to default this section?"}));
        QCOMPARE(rows_of(panel->m_pGrid), QStringList({"Accept|mine"}));
        // Answering No keeps the rules but still leaves no row shown, so the form is disabled as
        // after a real Default.
        QVERIFY(!f.control<QLineEdit>(IDC_FILTER_DESCRIPTION)->isEnabled());
        QVERIFY(!f.doc()->IsModified());

        f.sink.Answer(IDYES);
        QVERIFY(f.run(ID_SECTION_DEFAULT));
        // Built with the same function as the product uses, so the test holds whatever the default
        // rules are. The list may turn out empty, hence the check before its first entry is read,
        // and it has to be released here.
        section_list<filter_rec> expected{};
        default_filters_setup(nullptr, &f.doc()->m_Config, FILTER_TYPE_OUTBOUND, &expected);
        QCOMPARE(panel->m_pGrid->GetRowCount(), ROWCOL(expected.count));
        if (expected.count > 0)
            QCOMPARE(panel->m_pGrid->GetValueRowCol(1, 2), QString(expected.entries[0].description));
        section_list_release(expected);
        QVERIFY(f.outbound().flags & SECTION_MODIFIED);
        QVERIFY(!f.control<QLineEdit>(IDC_FILTER_DESCRIPTION)->isEnabled());
    }

    void reloadAndSaveWithTheFakeAppliance()
    {
        FilterFixture f;
        QVERIFY(f.connect_appliance());
        f.doc()->m_bExpertMode = 1;
        set_section(f.outbound(), {rule("sent"), rule("too", 0)});
        CFilterBasePanel* panel = f.show();
        f.pick(panel, 2);
        f.choose(IDC_FILTER_TYPE, "Accept");
        // Ports typed and sent from the toolbar, the focus still in their field.
        f.activate();
        f.click_into(f.control<QLineEdit>(IDC_FILTER_DST_PORTS));
        f.type("53");
        // Triggering the action leaves the focus in the port field, so Save itself has to take the
        // typed "53" into the rule. The action may be enabled only once events have run, hence the
        // wait.
        QAction* save = f.frame()->GetCommands()->Action(ID_SECTION_SAVE);
        QTRY_VERIFY(save->isEnabled());
        save->trigger();
        QCOMPARE(f.sink.Texts(), QStringList({"Section saved successfully."}));
        QVERIFY(!(f.outbound().flags & SECTION_MODIFIED));
        // Emptied so that the rows seen after Reload can only have come from the appliance. Port
        // 53 among them proves that the save sent the field's text.
        set_section(f.outbound(), {});
        f.sink.Clear();
        QVERIFY(f.run(ID_SECTION_RELOAD));
        QCOMPARE(f.sink.Texts(), QStringList({"Section reloaded successfully."}));
        QCOMPARE(rows_of(panel->m_pGrid), QStringList({"Accept|sent", "Accept|too"}));
        QCOMPARE(int(panel->m_pGrid->GetRule(2)->destination.ports[0]), 53);
        QVERIFY(!(f.outbound().flags & SECTION_MODIFIED));
        QVERIFY(!f.control<QLineEdit>(IDC_FILTER_DESCRIPTION)->isEnabled());
    }

    void failedReloadKeepsTheRows()
    {
        FilterFixture f;
        set_section(f.outbound(), {rule("kept")});
        CFilterBasePanel* panel = f.show();
        f.doc()->m_bExpertMode = 1;
        // Called directly for its result; a failed reload may touch neither the grid nor the
        // document.
        QVERIFY(!panel->Reload());   // no connection
        QCOMPARE(rows_of(panel->m_pGrid), QStringList({"Accept|kept"}));
        QCOMPARE(descriptions(f.outbound()), QStringList({"kept"}));
    }

    void portHelper()
    {
        FilterFixture f;
        filter_rec r = rule("r");
        r.destination.port_count = 3;
        r.destination.ports[0] = 21;
        r.destination.ports[1] = 23;
        r.destination.ports[2] = 80;
        set_section(f.outbound(), {r});
        CFilterBasePanel* panel = f.show();
        f.pick(panel, 1);
        // Expert mode is left off here, which is what lets the helper appear when a port field is
        // clicked.
        f.activate();
        CPortHelperDlg* helper = panel->m_pPortHelper;
        QVERIFY(helper && !helper->isVisible());
        QLineEdit* dst_ports = f.control<QLineEdit>(IDC_FILTER_DST_PORTS);
        f.click_into(dst_ports);
        QVERIFY(helper->isVisible());
        QCOMPARE(helper->GetTarget(), dst_ports);
        QStringList selected;
        // An item's text is the port, a tab and then the service, so the part before the tab is
        // compared.
        for (QListWidgetItem* item : helper->m_pList->selectedItems())
            selected << item->text().section('\t', 0, 0);
        selected.sort();
        QCOMPARE(selected, QStringList({"21", "23", "80"}));
        QVERIFY(helper->m_pUseList->isChecked());

        // "<ALL>" leaves when a service is chosen, and comes back with none.
        QListWidget* list = helper->m_pList;
        // Item 0 is "<ALL>". It is never chosen by hand here: clearing the selection selects it,
        // and selecting item 3 drops it.
        list->clearSelection();
        QVERIFY(list->item(0)->isSelected());
        list->item(3)->setSelected(true);
        QVERIFY(!list->item(0)->isSelected());
        list->item(3)->setSelected(false);
        QVERIFY(list->item(0)->isSelected());
        // Apply with "<ALL>" empties the field, and the rule follows.
        QVERIFY(helper->OnApply());
        QCOMPARE(dst_ports->text(), QString());
        QCOMPARE(int(panel->m_pGrid->GetRule(1)->destination.port_count), 0);

        // Thirteen services are too many.
        f.type("25");
        for (int i = 1; i <= 13; i++)
            list->item(i)->setSelected(true);
        QVERIFY(!helper->OnApply());
        QCOMPARE(f.sink.Texts(), QStringList({"You may only select 12 ports per filter."}));
        QCOMPARE(dst_ports->text(), QString("25"));

        // A range shows in range mode; a port past 65535 is refused.
        f.retype("1024-2048");
        // Leaving the field stores the range and hides the helper; the next click opens it again
        // with what the field holds.
        f.click_into(f.control<QLineEdit>(IDC_FILTER_DESCRIPTION));
        QVERIFY(!helper->isVisible());
        f.click_into(dst_ports);
        QVERIFY(helper->m_pUseRange->isChecked());
        QCOMPARE(helper->m_pStart->text(), QString("1024"));
        QCOMPARE(helper->m_pEnd->text(), QString("2048"));
        f.sink.Clear();
        helper->m_pEnd->setText("70000");
        QVERIFY(!helper->OnApply());
        QCOMPARE(f.sink.Texts().value(0), QString("Ports can only be in the range of 0-65535.\nCommon ports are:\n23 - Telnet\n25 - SMTP\n80 - HTTP"));
        f.sink.Clear();
        helper->m_pEnd->clear();
        // The start still holds 1024, so only one end of the range is given and Apply is refused.
        QVERIFY(!helper->OnApply());
        QCOMPARE(f.sink.Texts(), QStringList({"If one range is entered, you must enter both."}));
        helper->m_pStart->setText("80");
        QTest::keyClicks(helper->m_pEnd, "90");
        QTest::mouseClick(helper->m_pDone, Qt::LeftButton);
        QCOMPARE(dst_ports->text(), QString("80-90"));
        QVERIFY(!helper->isVisible());
        const filter_end& end = panel->m_pGrid->GetRule(1)->destination;
        QCOMPARE(int(end.port_range), 1);
        QCOMPARE(int(end.ports[0]), 80);
        QCOMPARE(int(end.ports[1]), 90);
        // Done moves on to the description, which has no helper.
        QTRY_VERIFY(f.control<QLineEdit>(IDC_FILTER_DESCRIPTION)->hasFocus());
        QVERIFY(!helper->isVisible());

        // Sorting by name and back keeps every service, and what is chosen.
        f.click_into(dst_ports);
        f.retype("23, 80");
        // Makes the helper read the field again, so that 23 and 80 are the two services selected
        // before the sorting.
        helper->SetTarget(dst_ports, IDC_FILTER_DESCRIPTION);
        const int count = list->count();
        helper->OnSortByName();
        QVERIFY(g_bServicesByName);
        QCOMPARE(list->count(), count);
        QCOMPARE(list->selectedItems().size(), 2);
        helper->OnSortByName();
        // The second press sorts by number again. The comparison starts at item 1 because item 0
        // is "<ALL>".
        QCOMPARE(list->item(1)->text().section('\t', 0, 0).toInt() <= list->item(2)->text().section('\t', 0, 0).toInt(), true);
        QCOMPARE(list->selectedItems().size(), 2);

        // "Don't show this dialog in the future" is expert mode.
        helper->m_pExpert->click();
        QVERIFY(f.doc()->m_bExpertMode);
        f.click_into(f.control<QLineEdit>(IDC_FILTER_DESCRIPTION));
        f.click_into(dst_ports);
        QVERIFY(!helper->isVisible());
    }

    // The helper beside a port field leaves the keyboard with the field,
    // shows what the field holds, and its Done or Escape never widens the
    // rule's ports; it serves the port fields alone.
    void portHelperKeepsTheFieldAndItsPorts()
    {
        FilterFixture f;
        f.session.app.m_AddressObjectNames.clear();
        f.session.app.m_AddressObjectNames << "LAN";
        filter_rec r = rule("web");
        r.destination.port_count = 1;
        // The helper has to show this port as a selected entry all the same. If it dropped it,
        // Done would write a selection without it and the rule would lose the port.
        r.destination.ports[0] = 8;   // no service of the list
        set_text(r.destination.address.object_name, "LAN");
        set_section(f.outbound(), {r});
        f.clear_modified();
        CFilterBasePanel* panel = f.show();
        f.pick(panel, 1);
        f.activate();
        CPortHelperDlg* helper = panel->m_pPortHelper;
        QLineEdit* dst_ports = f.control<QLineEdit>(IDC_FILTER_DST_PORTS);
        QLineEdit* description = f.control<QLineEdit>(IDC_FILTER_DESCRIPTION);
        const filter_end& end = panel->m_pGrid->GetRule(1)->destination;

        f.click_into(dst_ports);
        QTRY_VERIFY(helper->isVisible());
        QVERIFY(dst_ports->hasFocus());
        QStringList selected;
        for (QListWidgetItem* item : helper->m_pList->selectedItems())
            selected << item->text().section('\t', 0, 0);
        QCOMPARE(selected, QStringList({"8"}));

        // Done untouched keeps the field and the rule as they were, and the
        // description it moves on to brings no helper.
        QTest::mouseClick(helper->m_pDone, Qt::LeftButton);
        QTRY_VERIFY(description->hasFocus());
        QVERIFY(!helper->isVisible());
        QCOMPARE(dst_ports->text(), QString("8"));
        QCOMPARE(int(end.port_count), 1);
        QCOMPARE(int(end.ports[0]), 8);
        QCOMPARE(description->text(), QString("web"));
        QCOMPARE(f.control<QComboBox>(IDC_FILTER_DST_OBJECT)->currentText(), QString("LAN"));

        // Typed digits reach the field while the helper stands beside it.
        f.click_into(dst_ports);
        QTRY_VERIFY(helper->isVisible());
        f.press(Qt::Key_End);
        f.type(", 21");
        QCOMPARE(dst_ports->text(), QString("8, 21"));
        // ... and the helper follows them.
        selected.clear();
        for (QListWidgetItem* item : helper->m_pList->selectedItems())
            selected << item->text().section('\t', 0, 0);
        // The ports are sorted as text, which puts "21" before "8".
        selected.sort();
        QCOMPARE(selected, QStringList({"21", "8"}));
        // Escape in the helper, untouched, is Done: the typed ports stand.
        QTest::keyClick(helper, Qt::Key_Escape);
        QVERIFY(!helper->isVisible());
        QTRY_VERIFY(description->hasFocus());
        QCOMPARE(int(end.port_count), 2);
        QCOMPARE(int(end.ports[0]), 8);
        QCOMPARE(int(end.ports[1]), 21);
        QCOMPARE(description->text(), QString("web"));
        QCOMPARE(QString(panel->m_pGrid->GetRule(1)->description), QString("web"));
        QVERIFY(f.sink.Texts().isEmpty());
    }

    // A click on an object choice keeps its objects; only the address
    // fields offer the typed history.
    void objectChoicesKeepTheirItems()
    {
        FilterFixture f;
        f.session.app.m_AddressObjectNames.clear();
        f.session.app.m_AddressObjectNames << "Servers" << "LAN";
        f.session.app.m_IpMru.clear();
        // If the object choices were given the typed history as well, this address would turn up
        // among their items.
        f.session.app.m_IpMru << "10.9.9.9";
        set_section(f.outbound(), {rule("r")});
        CFilterBasePanel* panel = f.show();
        f.pick(panel, 1);
        f.activate();
        // Sorted as the list box they stand for.
        const QStringList objects({"<USE IP ADDRESS>", "???", "LAN", "Servers"});
        for (int id : {IDC_FILTER_SRC_OBJECT, IDC_FILTER_DST_OBJECT}) {
            QComboBox* object = f.control<QComboBox>(id);
            // click_into() does not fit here, as the click opens the list and the combo box is
            // checked for focus only once the list is closed.
            QTest::mouseClick(object, Qt::LeftButton);
            // The list pops up; Escape closes it again.
            QTRY_VERIFY(QApplication::activePopupWidget());
            f.press(Qt::Key_Escape);
            QTRY_VERIFY(!QApplication::activePopupWidget());
            QTRY_VERIFY(object->hasFocus());
            QStringList items;
            for (int i = 0; i < object->count(); i++)
                items << object->itemText(i);
            QCOMPARE(items, objects);
        }
        // The object is still there to be picked.
        f.choose(IDC_FILTER_DST_OBJECT, "Servers");
        QCOMPARE(QString(panel->m_pGrid->GetRule(1)->destination.address.object_name), QString("Servers"));
    }

    // What a field shows reaches the rule by the commit of a toolbar
    // button or a shortcut too, which leave the focus in the field.
    void typedFieldsAreCommittedWhereverTheFocusIs_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("shortcut");   // Ctrl+S, or the Save As action
        QTest::newRow("source IP, Ctrl+S") << int(IDC_FILTER_SRC_IP) << "10.9.8.7" << true;
        QTest::newRow("source mask, Save As") << int(IDC_FILTER_SRC_MASK) << "255.255.255.0" << false;
        QTest::newRow("source ports, Ctrl+S") << int(IDC_FILTER_SRC_PORTS) << "25, 110" << true;
        QTest::newRow("destination ports, Save As") << int(IDC_FILTER_DST_PORTS) << "1024-2048" << false;
        QTest::newRow("destination IP, Save As") << int(IDC_FILTER_DST_IP) << "192.168.7.1" << false;
    }
    void typedFieldsAreCommittedWhereverTheFocusIs()
    {
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(bool, shortcut);
        FilterFixture f;
        CScriptedModalRunner runner;   // Save As asks where: cancelled
        TempDir dir;
        const std::string file = dir.path("typed.VKcfg");
        // The file has to exist under the document's path, so that Ctrl+S saves to it without
        // asking for a name.
        write_file(file, {});
        filter_rec r = rule("typed");
        // Both ends become literal networks, which enables the address and mask fields that some
        // of the rows type into.
        for (address_ref* ref : {&r.source.address, &r.destination.address}) {
            ref->type = ADDRESS_REF_LITERAL;
            ref->set_kind(ADDRESS_KIND_NETWORK);
        }
        set_section(f.outbound(), {r});
        f.doc()->SetPathName(QString::fromStdString(file), false);
        f.clear_modified();
        CFilterBasePanel* panel = f.show();
        f.pick(panel, 1);
        f.activate();
        QWidget* target = f.control<QWidget>(field);
        f.click_into(target);
        f.retype(typed);
        // The point of the test: nothing has left the field yet, so only the command's own commit
        // can carry the text to the document.
        QVERIFY(target->hasFocus());
        if (shortcut)
            f.press(Qt::Key_S, Qt::ControlModifier);
        else
            f.frame()->GetCommands()->Action(ID_FILE_SAVE_AS)->trigger();

        // Turns the part of the rule that belongs to the field back into the form's notation, so
        // it can be compared with what was typed. The source fields read the rule's source, the
        // others its destination; masks are the second address.
        auto shown = [field](const filter_rec& rule) {
            const filter_end& end = field == IDC_FILTER_SRC_IP || field == IDC_FILTER_SRC_MASK ||
                                            field == IDC_FILTER_SRC_PORTS
                                        ? rule.source
                                        : rule.destination;
            QString text;
            if (field == IDC_FILTER_SRC_PORTS || field == IDC_FILTER_DST_PORTS)
                FormatPortSpec(end.port_count, end.ports, end.port_range, &text);
            else if (field == IDC_FILTER_SRC_MASK)
                text = CIPAddress(end.address.address2()).GetText();
            else
                text = CIPAddress(end.address.address()).GetText();
            return text;
        };
        QCOMPARE(f.outbound().count, 1);
        QCOMPARE(shown(f.outbound().entries[0]), typed);
        if (shortcut) {
            QCOMPARE(f.sink.Texts(), QStringList({"Saved successfully."}));
            // The file holds it too.
            config_store* store = store_create(file.c_str(), STORE_MODE_STREAM_PATH, nullptr, nullptr);
            QVERIFY(store);
            config_image saved{};
            config_init(&saved);
            QVERIFY(config_load(store, &saved));
            store_close(store, 0);
            QCOMPARE(saved.outbound_filters.count, 1);
            QCOMPARE(shown(saved.outbound_filters.entries[0]), typed);
            config_free(&saved);
        } else {
            // Save As opened one dialog, which had no script and so was cancelled. The typed text
            // is in the document all the same, because the commit comes before the question, and
            // the document stays marked.
            QCOMPARE(runner.Unscripted(), QStringList({"id171"}));
            QVERIFY(f.doc()->IsModified());
        }
    }

    // An edit command from the toolbar, the focus still in a field, takes
    // the field first: the rule shown keeps what was typed.
    void editCommandsTakeTheTypedFieldsFirst()
    {
        FilterFixture f;
        set_section(f.outbound(), {rule("first")});
        CFilterBasePanel* panel = f.show();
        f.pick(panel, 1);
        f.activate();
        f.doc()->m_bExpertMode = 1;
        QLineEdit* dst_ports = f.control<QLineEdit>(IDC_FILTER_DST_PORTS);
        f.click_into(dst_ports);
        f.type("443");
        f.frame()->GetCommands()->Action(ID_EDIT_INSERT)->trigger();
        QCOMPARE(panel->m_pGrid->GetRowCount(), ROWCOL{2});
        // Fetched after the insert. The second insert is refused and adds no row, so the reference
        // serves until the end.
        const filter_end& first = panel->m_pGrid->GetRule(1)->destination;
        QCOMPARE(int(first.port_count), 1);
        QCOMPARE(int(first.ports[0]), 443);
        // The new rule became the current row; the typed port must not have ended up in it.
        QCOMPARE(int(panel->m_pGrid->GetRule(2)->destination.port_count), 0);

        // One that does not read stops the command with its message.
        f.pick(panel, 1);
        f.click_into(dst_ports);
        // The digit 8 followed by the letter o. The command has to stop before it adds a row, and
        // 443 stays in the rule.
        f.retype("8o");
        f.frame()->GetCommands()->Action(ID_EDIT_INSERT)->trigger();
        QCOMPARE(f.sink.Texts(), QStringList({LoadResString(IDS_PORT_RANGE)}));
        QCOMPARE(panel->m_pGrid->GetRowCount(), ROWCOL{2});
        QCOMPARE(int(first.ports[0]), 443);
        QVERIFY(dst_ports->hasFocus());
    }

    // A port text that does not read keeps the rule's ports and says why,
    // when the field is left and when the panel is committed.
    void portsThatDoNotReadAreRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("message");
        QTest::newRow("letter") << "8o" << int(IDS_PORT_RANGE);
        QTest::newRow("too big") << "70000" << int(IDS_PORT_RANGE);
        QTest::newRow("list and range") << "1-2, 3" << int(IDS_PORTS_LIST_OR_RANGE);
        QTest::newRow("range too big") << "1-70000" << int(IDS_INVALID_PORT);
    }
    void portsThatDoNotReadAreRefused()
    {
        QFETCH(QString, typed);
        QFETCH(int, message);
        FilterFixture f;
        filter_rec r = rule("kept");
        r.destination.port_count = 1;
        r.destination.ports[0] = 80;
        set_section(f.outbound(), {r});
        f.clear_modified();
        CFilterBasePanel* panel = f.show();
        f.pick(panel, 1);
        f.activate();
        f.doc()->m_bExpertMode = 1;
        QLineEdit* dst_ports = f.control<QLineEdit>(IDC_FILTER_DST_PORTS);
        const filter_end& end = panel->m_pGrid->GetRule(1)->destination;
        f.click_into(dst_ports);
        f.retype(typed);
        QLineEdit* description = f.control<QLineEdit>(IDC_FILTER_DESCRIPTION);
        // Not click_into(), which waits for the description to have the focus: the refused port
        // field takes it back.
        QTest::mouseClick(description, Qt::LeftButton, {}, QPoint(4, description->height() / 2));
        // Said once the focus has settled, and the field is back for mending.
        QTRY_COMPARE(f.sink.Texts(), QStringList({LoadResString(message)}));
        QTRY_VERIFY(dst_ports->hasFocus());
        QCOMPARE(int(end.port_count), 1);
        QCOMPARE(int(end.ports[0]), 80);
        // The field keeps the bad text for mending while the rule still holds 80, so the two
        // differ until the field is read without error.
        QCOMPARE(dst_ports->text(), typed);

        // Saved while the field still shows it: refused with the message,
        // nothing written, nothing said to be saved.
        f.sink.Clear();
        f.press(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(f.sink.Texts(), QStringList({LoadResString(message)}));
        QVERIFY(dst_ports->hasFocus());
        QCOMPARE(int(f.outbound().entries[0].destination.port_count), 1);
        QCOMPARE(int(f.outbound().entries[0].destination.ports[0]), 80);
        // Mended, it goes in.
        f.sink.Clear();
        f.retype("8080");
        f.click(NODE_CONTACT_INFO);
        // The section can be left only once the ports read, so a new panel shows that the commit
        // went through. From here the document is checked, no longer the grid's rule.
        QTRY_VERIFY(f.panel() != panel);
        QCOMPARE(int(f.outbound().entries[0].destination.ports[0]), 8080);
        QVERIFY(f.sink.Texts().isEmpty());
    }
};

QTEST_MAIN(TestFilterPanels)
#include "test_filter_panels.moc"
