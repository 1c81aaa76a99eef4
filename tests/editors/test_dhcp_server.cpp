// test_dhcp_server.cpp -- the DHCP server panel in the running console: the
// fill and the commit through the document, the subnet form with its lease
// and exclusion ranges, the service switch, Insert and Delete, and Save and
// Reload against the fake appliance and an in-memory store.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "config/dns.h"
#include "editors/cell_edit.h"
#include "editors/dhcp_server_panel.h"
#include "tests/shell/test_view_fixture.h"
#include "tests/support/fake_store.h"
#include "uikit/ip_address_edit.h"

namespace {

// Runs the DHCP server panel inside a real console. Data moves in two stages: the panel copies the
// section's subnets into grid rows, the form edits the active row and is written back when another
// row becomes active, and leaving the panel writes the rows into the section. A test therefore
// sets the section first, shows the panel, picks a row, works the form and commits, in that order.
// Checks look at the grid, the section, the document's modified mark and the messages in f.sink.
// Save and Reload are tried with a fake appliance and with a store that can be told to fail.
constexpr int NODE_DHCP_SERVER = 6;
constexpr int NODE_CONTACT_INFO = 1;

// Goes through CIPAddress, as text_of does on the way back, so the tests compare addresses without
// spelling out a byte order themselves.
uint32_t addr(const char* text)
{
    return CIPAddress(QString::fromLatin1(text)).GetValue();
}

QString text_of(uint32_t network_value)
{
    return CIPAddress(network_value).GetText();
}

// The record is cleared with memset, padding bytes included, because whole records are compared
// with memcmp later. What is not set stays 0: flags 0 means enabled, and there are no exclusions.
dhcps_subnet_rec subnet(const char* begin, const char* end, const char* description, uint32_t lease = 0)
{
    dhcps_subnet_rec rec;
    std::memset(&rec, 0, sizeof rec);
    rec.begin = addr(begin);
    rec.end = addr(end);
    rec.netmask = addr("255.255.255.0");
    set_text(rec.description, description);
    rec.lease_time = lease;
    return rec;
}

// Releases what the section held, then gives it a fresh array of its own, so the caller's records
// may go out of scope. An empty list allocates nothing and gives a count of 0.
void set_section(dhcps_rec& dhcps, bool service, std::initializer_list<dhcps_subnet_rec> subnets)
{
    dhcps_free(&dhcps);
    dhcps.services = service ? DHCPS_SVC_ENABLED : 0;
    if (subnets.size()) {
        dhcps.subnets = static_cast<dhcps_subnet_rec*>(std::calloc(subnets.size(), sizeof(dhcps_subnet_rec)));
        std::copy(subnets.begin(), subnets.end(), dhcps.subnets);
    }
    dhcps.count = static_cast<int32_t>(subnets.size());
}

QString address_text(CIPAddressCtrl* control)
{
    uint8_t f[4];
    control->GetAddress(f[0], f[1], f[2], f[3]);
    return QString("%1.%2.%3.%4").arg(f[0]).arg(f[1]).arg(f[2]).arg(f[3]);
}

// Adds the steps shared by the tests. show() has to come first, since pick() and service() need
// the panel open, and after a commit() it has to be called again for a new pointer.
struct DhcpFixture : ViewFixture {
    dhcps_rec& section() { return doc()->m_Config.dhcps; }
    CDhcpServerPanel* show()
    {
        click(NODE_DHCP_SERVER);
        return panel_as<CDhcpServerPanel>();
    }
    // Makes row current as a click does and waits for the form to follow.
    void pick(CDhcpServerPanel* panel, int row)
    {
        // Clears the old selection first so that the row picked is the only one selected, as after
        // a plain click.
        panel->m_SubnetGrid->ClearSelection();
        panel->m_SubnetGrid->SelectRows(ROWCOL(row), ROWCOL(row));
        panel->m_SubnetGrid->SetCurrentCell(ROWCOL(row), 1);
        // The form follows the current cell with a delay, so the test waits. Active rows count
        // from 1, and 0 stands for none.
        QTRY_COMPARE(panel->m_nActiveRow, row);
    }
    // Switching sections commits the panel.
    void commit()
    {
        click(NODE_CONTACT_INFO);
        // Fails when the panel refused to be left. Tests that expect a refusal click the node
        // themselves instead.
        QVERIFY(panel_as<CDhcpServerPanel>() == nullptr);
    }
    QCheckBox* service() { return control<QCheckBox>(IDC_DHCP_SERVICE); }
};

}  // namespace

// Grid rows count from 1 and the section's array from 0, so row 1 in these tests is subnets[0] as
// long as the order has not changed.
class TestDhcpServer : public QObject {
    Q_OBJECT

private slots:
    // Loads one enabled and one disabled subnet, looks at the form with no row, then with each of
    // them active, and finally checks that all this viewing altered neither record.
    void fillShowsNoActiveRowUntilOneIsPicked()
    {
        DhcpFixture f;
        dhcps_subnet_rec lan = subnet("10.0.0.10", "10.0.0.99", "LAN", 1500);
        lan.name_server = addr("10.0.0.1");
        lan.gateway = addr("10.0.0.254");
        set_text(lan.domain, "corp.example");
        lan.exclusion_count = 2;
        lan.exclusions[0] = {addr("10.0.0.20"), addr("10.0.0.29")};
        // A range of one address: begin and end are the same.
        lan.exclusions[1] = {addr("10.0.0.50"), addr("10.0.0.50")};
        dhcps_subnet_rec guest = subnet("10.1.0.10", "10.1.0.99", "Guests");
        guest.flags = DHCPS_SUBNET_DISABLED;
        set_section(f.section(), true, {lan, guest});
        f.clear_modified();
        CDhcpServerPanel* panel = f.show();
        QVERIFY(panel);
        QVERIFY(f.service()->isChecked());
        CDhcpSubnetGrid* grid = panel->m_SubnetGrid;
        QVERIFY(grid->isVisible());
        QCOMPARE(grid->GetRowCount(), ROWCOL{2});
        // Addresses loaded from the section have each part padded to three characters; addresses
        // typed in the form later appear without the blanks.
        QCOMPARE(grid->GetValueRowCol(1, 1), QString(" 10.  0.  0. 10"));
        QCOMPARE(grid->GetValueRowCol(1, 2), QString(" 10.  0.  0. 99"));
        QCOMPARE(grid->GetValueRowCol(1, 3), QString("LAN"));
        // A disabled subnet's row is shaded.
        QVERIFY(grid->GetStyleRowCol(2, 1).GetInterior().value_or(QColor()).isValid());
        // GetInterior may hold no colour at all; value_or turns that into an invalid QColor, so
        // both ways of being unshaded pass the test.
        QVERIFY(!grid->GetStyleRowCol(1, 1).GetInterior().value_or(QColor()).isValid());
        // No row is active: the form is empty and disabled.
        QCOMPARE(panel->m_nActiveRow, 0);
        // With no row to write to, the form may not take input, not even through the enabled box.
        QVERIFY(!panel->m_EnabledCheck->isEnabled());
        QVERIFY(!panel->m_DescriptionEdit->isEnabled());
        QVERIFY(!panel->m_AddButton->isEnabled());
        QVERIFY(panel->m_BeginAddr->IsBlank());
        QCOMPARE(panel->m_DescriptionEdit->text(), QString());

        f.pick(panel, 1);
        QVERIFY(panel->m_EnabledCheck->isEnabled());
        QVERIFY(panel->m_EnabledCheck->isChecked());
        QVERIFY(panel->m_DescriptionEdit->isEnabled());
        QCOMPARE(panel->m_DescriptionEdit->text(), QString("LAN"));
        QCOMPARE(panel->m_DomainEdit->text(), QString("corp.example"));
        QCOMPARE(address_text(panel->m_BeginAddr), QString("10.0.0.10"));
        QCOMPARE(address_text(panel->m_EndAddr), QString("10.0.0.99"));
        QCOMPARE(address_text(panel->m_MaskAddr), QString("255.255.255.0"));
        QCOMPARE(address_text(panel->m_NameServerAddr), QString("10.0.0.1"));
        QCOMPARE(address_text(panel->m_DefaultRouteAddr), QString("10.0.0.254"));
        // 1500 minutes: 1 day, 1 hour, 0 minutes.
        QCOMPARE(panel->m_DaysEdit->text(), QString("1"));
        QCOMPARE(panel->m_HoursEdit->text(), QString("1"));
        QCOMPARE(panel->m_MinutesEdit->text(), QString("0"));
        QCOMPARE(panel->m_ExclusionList->topLevelItemCount(), 2);
        QCOMPARE(panel->m_ExclusionList->topLevelItem(0)->text(0), QString(" 10.  0.  0. 20"));
        QCOMPARE(panel->m_ExclusionList->topLevelItem(1)->text(1), QString(" 10.  0.  0. 50"));
        QVERIFY(panel->m_AddButton->isEnabled());
        // The disabled subnet shows a clear box and a disabled form.
        f.pick(panel, 2);
        // The box stays usable although the rest of the form is off, as it is the way to enable
        // the subnet again.
        QVERIFY(panel->m_EnabledCheck->isEnabled());
        QVERIFY(!panel->m_EnabledCheck->isChecked());
        QVERIFY(!panel->m_DescriptionEdit->isEnabled());
        QCOMPARE(panel->m_DescriptionEdit->text(), QString("Guests"));

        // Looking at the rows changes nothing.
        f.commit();
        QVERIFY(!f.doc()->IsModified());
        QCOMPARE(f.section().count, 2);
        // Compares all bytes of the record. The lease went through the three edits and back, 1 *
        // 1440 + 1 * 60 + 0 = 1500, so splitting and joining it must lose nothing.
        QCOMPARE(std::memcmp(&f.section().subnets[0], &lan, sizeof lan), 0);
        QCOMPARE(std::memcmp(&f.section().subnets[1], &guest, sizeof guest), 0);
    }

    // Edits reach the grid at different moments: the range addresses with each change, the
    // description when its edit loses the focus, the rest when another row is picked. The section
    // sees them only at the commit.
    void formCommitsIntoItsRowAndTheSection()
    {
        DhcpFixture f;
        set_section(f.section(), true, {subnet("10.0.0.10", "10.0.0.99", "LAN"), subnet("10.1.0.1", "10.1.0.9", "B")});
        f.sink.Answer(IDNO);
        CDhcpServerPanel* panel = f.show();
        f.pick(panel, 1);
        // Typing into the beginning address shows in the grid at once.
        panel->m_BeginAddr->Field(3)->setFocus();
        // The old digits are selected so that the typed 5 replaces the 10 instead of being added
        // to it.
        panel->m_BeginAddr->Field(3)->selectAll();
        QTest::keyClicks(panel->m_BeginAddr->Field(3), "5");
        QCOMPARE(panel->m_SubnetGrid->GetValueRowCol(1, 1), QString("10.0.0.5"));
        panel->m_EndAddr->Field(3)->setFocus();
        panel->m_EndAddr->Field(3)->selectAll();
        QTest::keyClicks(panel->m_EndAddr->Field(3), "77");
        QCOMPARE(panel->m_SubnetGrid->GetValueRowCol(1, 2), QString("10.0.0.77"));
        // The description cell follows when the edit loses the focus.
        panel->m_DescriptionEdit->setFocus();
        // An edit can only lose a focus it has, so the test waits for it before the move to the
        // domain edit below.
        QTRY_VERIFY(panel->m_DescriptionEdit->hasFocus());
        panel->m_DescriptionEdit->setText(QString(170, 'd'));
        // Setting the text alone does not reach the cell; it still shows the old description while
        // the edit has the focus.
        QCOMPARE(panel->m_SubnetGrid->GetValueRowCol(1, 3), QString("LAN"));
        panel->m_DomainEdit->setFocus();
        QTRY_COMPARE(panel->m_SubnetGrid->GetValueRowCol(1, 3), QString(170, 'd'));
        panel->m_DomainEdit->setText(QString(70, 'o'));
        // Days 2, hours 3, minutes 4: 3064 minutes.
        panel->m_DaysEdit->setText("2");
        panel->m_HoursEdit->setText("3");
        panel->m_MinutesEdit->setText("4");
        panel->m_NameServerAddr->SetAddress(10, 0, 0, 1);
        panel->m_DefaultRouteAddr->SetAddress(10, 0, 0, 254);
        panel->m_MaskAddr->SetAddress(255, 255, 0, 0);
        // Moving to another row writes the form into its row.
        f.pick(panel, 2);
        // Reads the row out of the grid while row 2 is active. The section has not been written
        // yet, so this sees the first stage on its own.
        CDhcpSubnet row;
        panel->m_SubnetGrid->GetSubnet(row, 1);
        // Days count 1440 minutes and hours 60: 2 * 1440 + 3 * 60 + 4 = 2880 + 180 + 4 = 3064.
        QCOMPARE(row.m_Subnet.lease_time, 3064u);
        QCOMPARE(text_of(row.m_Subnet.netmask), QString("255.255.0.0"));
        // Back again, the form shows what was written.
        f.pick(panel, 1);
        QCOMPARE(panel->m_DaysEdit->text(), QString("2"));
        // The domain is already cut when it is written to the row, from 70 characters to 58. The
        // description keeps its 170 in the grid cell and comes out as 159 in the section.
        QCOMPARE(panel->m_DomainEdit->text(), QString(58, 'o'));
        f.commit();
        const dhcps_subnet_rec& stored = f.section().subnets[0];
        QCOMPARE(text_of(stored.begin), QString("10.0.0.5"));
        QCOMPARE(text_of(stored.end), QString("10.0.0.77"));
        QCOMPARE(QString::fromLatin1(stored.description), QString(159, 'd'));
        QCOMPARE(QString::fromLatin1(stored.domain), QString(58, 'o'));
        QCOMPARE(stored.lease_time, 3064u);
        QCOMPARE(text_of(stored.name_server), QString("10.0.0.1"));
        QCOMPARE(text_of(stored.gateway), QString("10.0.0.254"));
        QCOMPARE(stored.flags, 0u);
        QVERIFY(f.doc()->IsModified());
    }

    // Enables one subnet and disables the other in a single visit. The second change is committed
    // without another row being picked, so the commit has to write the active form as well.
    void enabledBoxUnshadesTheRow()
    {
        DhcpFixture f;
        dhcps_subnet_rec off = subnet("10.0.0.1", "10.0.0.9", "Off");
        off.flags = DHCPS_SUBNET_DISABLED;
        set_section(f.section(), true, {off, subnet("10.1.0.1", "10.1.0.9", "On")});
        CDhcpServerPanel* panel = f.show();
        f.pick(panel, 1);
        // A real mouse click, because setChecked() would change the box without emitting
        // clicked().
        QTest::mouseClick(panel->m_EnabledCheck, Qt::LeftButton);
        QVERIFY(panel->m_EnabledCheck->isChecked());
        QVERIFY(panel->m_DescriptionEdit->isEnabled());
        f.pick(panel, 2);
        QVERIFY(!panel->m_SubnetGrid->GetStyleRowCol(1, 1).GetInterior().value_or(QColor()).isValid());
        // And the other way round.
        QTest::mouseClick(panel->m_EnabledCheck, Qt::LeftButton);
        QVERIFY(!panel->m_DescriptionEdit->isEnabled());
        f.commit();
        QCOMPARE(f.section().subnets[0].flags, 0u);
        QCOMPARE(f.section().subnets[1].flags, DHCPS_SUBNET_DISABLED);
    }

    // The arrows are scroll bars, whose upward step is the subtracting one, so SliderSingleStepSub
    // raises the number in the edit and SliderSingleStepAdd lowers it.
    void leaseArrowsStopAtTheirLimits()
    {
        DhcpFixture f;
        set_section(f.section(), true, {subnet("10.0.0.1", "10.0.0.9", "A")});
        CDhcpServerPanel* panel = f.show();
        f.pick(panel, 1);
        // Each row starts one below the limit: the first step up reaches it, the second has to
        // stay there, with no wrap to 0 and no carry into the next larger unit.
        struct {
            QScrollBar* bar;
            QLineEdit* edit;
            const char* near_top;
            const char* top;
        } const arrows[] = {
            {panel->m_DaysSpin, panel->m_DaysEdit, "364", "365"},
            {panel->m_HoursSpin, panel->m_HoursEdit, "22", "23"},
            {panel->m_MinutesSpin, panel->m_MinutesEdit, "58", "59"},
        };
        for (const auto& arrow : arrows) {
            arrow.edit->setText(arrow.near_top);
            arrow.bar->triggerAction(QAbstractSlider::SliderSingleStepSub);   // up
            QCOMPARE(arrow.edit->text(), QString(arrow.top));
            arrow.bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
            QCOMPARE(arrow.edit->text(), QString(arrow.top));
            // An empty edit counts as 0, so a step down gives 0 and not a negative number, and the
            // next step up gives 1.
            arrow.edit->setText("");
            arrow.bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);   // down
            QCOMPARE(arrow.edit->text(), QString("0"));
            arrow.bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
            QCOMPARE(arrow.edit->text(), QString("1"));
        }
        // Typed values are not limited.
        panel->m_DaysEdit->setText("400");
        panel->m_HoursEdit->setText("0");
        panel->m_MinutesEdit->setText("0");
        f.commit();
        // 400 days are 576000 minutes, more than the arrows could reach with their limit of 365
        // days.
        QCOMPARE(f.section().subnets[0].lease_time, 400u * 1440u);
    }

    // An hour edit left empty stops the commit. The console stays on the very same panel and the
    // stored lease keeps its 60 minutes.
    void aLeaseThatIsNoNumberKeepsThePanel()
    {
        DhcpFixture f;
        set_section(f.section(), true, {subnet("10.0.0.1", "10.0.0.9", "A", 60)});
        CDhcpServerPanel* panel = f.show();
        f.pick(panel, 1);
        panel->m_HoursEdit->clear();
        // Clicks the node directly, since commit() would fail the test when the panel stays.
        f.click(NODE_CONTACT_INFO);
        QCOMPARE(f.sink.Texts(), QStringList({"Please enter an integer."}));
        QVERIFY(f.panel_as<CDhcpServerPanel>() == panel);
        QCOMPARE(f.section().subnets[0].lease_time, 60u);
    }

    // Takes one list from three ranges down to one, up to the limit of five, and through an edit
    // in place, so each step builds on the rows left by the one before.
    void exclusionRanges()
    {
        DhcpFixture f;
        dhcps_subnet_rec rec = subnet("10.0.0.1", "10.0.0.200", "A");
        rec.exclusion_count = 3;
        rec.exclusions[0] = {addr("10.0.0.10"), addr("10.0.0.19")};
        rec.exclusions[1] = {addr("10.0.0.20"), addr("10.0.0.29")};
        rec.exclusions[2] = {addr("10.0.0.30"), addr("10.0.0.39")};
        set_section(f.section(), true, {rec});
        f.clear_modified();
        CDhcpServerPanel* panel = f.show();
        f.pick(panel, 1);
        CClickListCtrl* list = panel->m_ExclusionList;
        // Begin and end share the list equally, whatever its width.
        for (const QSize& size : {QSize(640, 480), QSize(1280, 900)}) {
            f.frame()->resize(size);
            // Lets the resize reach the list before its column widths are read.
            QApplication::processEvents();
            const int begin = list->columnWidth(0);
            const int end = list->columnWidth(1);
            // One pixel of slack, since an odd width can't be halved: 301 pixels give 150 and 151.
            QVERIFY2(std::abs(begin - end) <= 1 && std::abs(begin + end - list->viewport()->width()) <= 1,
                     qPrintable(QString("%1 + %2 in %3").arg(begin).arg(end).arg(list->viewport()->width())));
        }
        // Two selected ranges go, exactly those.
        QVERIFY(!panel->m_DeleteButton->isEnabled());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
        QVERIFY(panel->m_DeleteButton->isEnabled());
        // Picks the first and third range and leaves the middle one out. Removing index 0 moves
        // the third range to index 1, so a deletion that ignored the shift would hit the wrong
        // rows.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list->visualItemRect(list->topLevelItem(2)).center());
        QTest::mouseClick(panel->m_DeleteButton, Qt::LeftButton);
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(0), QString(" 10.  0.  0. 20"));
        // Nothing is selected once the chosen rows are gone, so the button goes off again.
        QVERIFY(!panel->m_DeleteButton->isEnabled());
        // Add marks the section and stops at five.
        QVERIFY(!f.doc()->IsModified());
        // One range is left, and four more make five. The removal above has not marked the
        // document, so the mark checked after the loop comes from adding.
        for (int i = 0; i < 4; i++) {
            QVERIFY(panel->m_AddButton->isEnabled());
            QTest::mouseClick(panel->m_AddButton, Qt::LeftButton);
        }
        QCOMPARE(list->topLevelItemCount(), 5);
        QVERIFY(!panel->m_AddButton->isEnabled());
        QVERIFY(f.doc()->IsModified());
        QCOMPARE(list->topLevelItem(4)->text(1), QString("0.0.0.0"));
        // A double click beside the rows with five listed adds nothing.
        const QPoint below(5, list->viewport()->height() - 2);
        // Makes sure that the point lies below the last row; on a row, the double click would open
        // the cell editor instead.
        QCOMPARE(list->HitTest(below), -1);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, below);
        // The limit has to hold here too, as this way of adding does not pass through the disabled
        // button.
        QCOMPARE(list->topLevelItemCount(), 5);
        QVERIFY(!panel->m_CellEdit->isVisible());
        // A double click on an end cell edits it in place; the text is read
        // as an address at the commit, its missing parts 0.
        const QRect second = list->visualItemRect(list->topLevelItem(1));
        // Ten pixels past the first column lies in the end column, so the end of the second range
        // is edited and not its beginning.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(list->columnWidth(0) + 10, second.center().y()));
        QVERIFY(panel->m_CellEdit->isVisible());
        QCOMPARE(panel->m_CellEdit->text(), QString("0.0.0.0"));
        // The editor is left open on purpose: the commit has to fetch this text itself, without a
        // loss of focus to store it first.
        panel->m_CellEdit->setText("10.1");
        // The commit stores the cell the editor holds.
        f.commit();
        const dhcps_subnet_rec& stored = f.section().subnets[0];
        QCOMPARE(stored.exclusion_count, 5);
        QCOMPARE(text_of(stored.exclusions[0].begin), QString("10.0.0.20"));
        // "10.1" fills the first two parts, and the missing two read as 0, giving 10.1.0.0.
        QCOMPARE(text_of(stored.exclusions[1].end), QString("10.1.0.0"));
    }

    // With fewer than five ranges, a double click on the empty area adds one and opens the editor
    // on its beginning address straight away.
    void doubleClickBesideTheRowsAddsARange()
    {
        DhcpFixture f;
        dhcps_subnet_rec rec = subnet("10.0.0.1", "10.0.0.200", "A");
        rec.exclusion_count = 1;
        rec.exclusions[0] = {addr("10.0.0.10"), addr("10.0.0.19")};
        set_section(f.section(), true, {rec});
        CDhcpServerPanel* panel = f.show();
        f.pick(panel, 1);
        CClickListCtrl* list = panel->m_ExclusionList;
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, list->viewport()->height() - 2));
        QCOMPARE(list->topLevelItemCount(), 2);
        QVERIFY(panel->m_CellEdit->isVisible());
        // Waits until the editor has the focus, because losing it is what stores the cell further
        // down.
        QTRY_VERIFY(panel->m_CellEdit->hasFocus());
        panel->m_CellEdit->selectAll();
        QTest::keyClicks(panel->m_CellEdit, "192.168.300.1x");
        // Losing the focus stores the cell; a part past 255 reads as 255.
        panel->m_DescriptionEdit->setFocus();
        QTRY_VERIFY(!panel->m_CellEdit->isVisible());
        // The list keeps the text just as typed; it is turned into an address at the commit.
        QCOMPARE(list->topLevelItem(1)->text(0), QString("192.168.300.1x"));
        f.commit();
        // Part by part: 192 and 168 stay, 300 is held at 255, and the last part reads 1 with the x
        // after it ignored.
        QCOMPARE(text_of(f.section().subnets[0].exclusions[1].begin), QString("192.168.255.1"));
    }

    // Turning the service off hides the grid and disables the form and the edit commands, yet the
    // subnets remain in the section and come back with the next tick of the box.
    void serviceSwitch()
    {
        DhcpFixture f;
        set_section(f.section(), true, {subnet("10.0.0.1", "10.0.0.9", "A")});
        CDhcpServerPanel* panel = f.show();
        f.pick(panel, 1);
        QVERIFY(f.enabled(ID_EDIT_INSERT));
        QVERIFY(f.enabled(ID_EDIT_DELETE));
        QTest::mouseClick(f.service(), Qt::LeftButton);
        QVERIFY(!f.service()->isChecked());
        QVERIFY(!panel->m_SubnetGrid->isVisible());
        QVERIFY(!panel->m_DescriptionEdit->isEnabled());
        QVERIFY(!panel->m_EnabledCheck->isEnabled());
        QVERIFY(!f.enabled(ID_EDIT_INSERT));
        QVERIFY(!f.enabled(ID_EDIT_DELETE));
        f.commit();
        QCOMPARE(f.section().services & DHCPS_SVC_ENABLED, 0u);
        // The hidden row is still committed, so switching the service off does not lose the
        // subnet.
        QCOMPARE(f.section().count, 1);
        // Shown again with the service off, the grid stays hidden until the
        // box is ticked; the form waits for a row.
        panel = f.show();
        QVERIFY(!f.service()->isChecked());
        QVERIFY(!panel->m_SubnetGrid->isVisible());
        QTest::mouseClick(f.service(), Qt::LeftButton);
        QVERIFY(panel->m_SubnetGrid->isVisible());
        // Ticking the box brings back the grid but no active row, so the form stays off until a
        // row is picked.
        QVERIFY(!panel->m_DescriptionEdit->isEnabled());
        f.commit();
        QCOMPARE(f.section().services & DHCPS_SVC_ENABLED, DHCPS_SVC_ENABLED);
    }

    // Fills an empty list to its limit of 20 and deletes from it while another row is active,
    // watching that the form's text ends up in the right row.
    void insertAndDelete()
    {
        DhcpFixture f;
        set_section(f.section(), true, {});
        f.clear_modified();
        CDhcpServerPanel* panel = f.show();
        QVERIFY(!f.enabled(ID_EDIT_DELETE));
        QVERIFY(!f.enabled(ID_EDIT_COPY));
        QVERIFY(!f.enabled(ID_EDIT_PASTE));
        QVERIFY(!f.enabled(ID_SECTION_DEFAULT));
        // Stops one short of the limit to show that Insert is still offered at 19 rows and goes
        // off exactly at 20.
        for (int i = 0; i < 19; i++)
            QVERIFY(f.run(ID_EDIT_INSERT));
        QVERIFY(f.doc()->IsModified());
        QVERIFY(f.enabled(ID_EDIT_INSERT));
        QVERIFY(f.run(ID_EDIT_INSERT));
        QCOMPARE(panel->m_SubnetGrid->GetRowCount(), ROWCOL{20});
        QVERIFY(!f.enabled(ID_EDIT_INSERT));
        // A new row is not made active.
        QCOMPARE(panel->m_nActiveRow, 0);
        f.pick(panel, 3);
        QVERIFY(panel->m_EnabledCheck->isChecked());
        QCOMPARE(address_text(panel->m_BeginAddr), QString("0.0.0.0"));
        // Held by the form alone until row 20 is picked next; that change of row writes it into
        // row 3.
        panel->m_DescriptionEdit->setText("third");
        // Insert writes the form into its row first.
        f.pick(panel, 20);
        // The active row is 20, but rows 1 and 2 are selected, and Delete goes by the selection.
        // The old row 3 then moves up to row 1 and brings its description along.
        panel->m_SubnetGrid->ClearSelection();
        panel->m_SubnetGrid->SelectRows(1, 2);
        QVERIFY(f.run(ID_EDIT_DELETE));
        QCOMPARE(panel->m_SubnetGrid->GetRowCount(), ROWCOL{18});
        // The grid's rows and the subnets behind them are counted apart and must shrink together,
        // from 20 to 18.
        QCOMPARE(panel->m_SubnetGrid->GetSubnetCount(), 18);
        // The deletion shifts the row numbers, so the panel gives up its active row; keeping 20
        // would point past the last of 18 rows.
        QCOMPARE(panel->m_nActiveRow, 0);
        QVERIFY(!panel->m_DescriptionEdit->isEnabled());
        QCOMPARE(panel->m_SubnetGrid->GetValueRowCol(1, 3), QString("third"));
        f.commit();
        QCOMPARE(f.section().count, 18);
        QCOMPARE(QString::fromLatin1(f.section().subnets[0].description), QString("third"));
    }

    // Saves a rename that so far exists only in the form, then empties the section in memory and
    // has Reload bring everything back from the appliance.
    void saveAndReloadWithTheFakeAppliance()
    {
        DhcpFixture f;
        QVERIFY(f.connect_appliance());
        f.doc()->m_bExpertMode = 1;
        // The subnets are given with the higher address first, so the order found after the save
        // tells where the section came from.
        set_section(f.section(), true,
                    {subnet("10.2.0.1", "10.2.0.9", "Second", 90), subnet("10.1.0.1", "10.1.0.9", "First")});
        CDhcpServerPanel* panel = f.show();
        f.pick(panel, 2);
        panel->m_DescriptionEdit->setText("Renamed");
        QVERIFY(f.run(ID_SECTION_SAVE));
        QCOMPARE(f.sink.Texts(), QStringList({"Section saved successfully."}));
        QVERIFY(!(f.section().flags & SECTION_MODIFIED));
        // The section came back from the appliance, in its order.
        QCOMPARE(f.section().count, 2);
        QCOMPARE(QString::fromLatin1(f.section().subnets[0].description), QString("Renamed"));
        QCOMPARE(f.section().subnets[1].lease_time, 90u);
        // Changes the section behind the panel's back, count and service bit alike, so the rows
        // and the tick below can only come from the reload.
        set_section(f.section(), false, {});
        f.sink.Clear();
        QVERIFY(f.run(ID_SECTION_RELOAD));
        QCOMPARE(f.sink.Texts(), QStringList({"Section reloaded successfully."}));
        QCOMPARE(panel->m_SubnetGrid->GetRowCount(), ROWCOL{2});
        QCOMPARE(panel->m_SubnetGrid->GetValueRowCol(1, 3), QString("Renamed"));
        QVERIFY(f.service()->isChecked());
        QCOMPARE(panel->m_nActiveRow, 0);
    }

    // The save sorts the subnets and their exclusions; a visit after it
    // that changes nothing marks nothing.
    void visitAfterASaveChangesNothing()
    {
        DhcpFixture f;
        QVERIFY(f.connect_appliance());
        f.doc()->m_bExpertMode = 1;
        // Both orders are reversed: this subnet stands before a lower one, and its exclusion at
        // .50 stands before the one at .20.
        dhcps_subnet_rec second = subnet("10.2.0.1", "10.2.0.90", "Second");
        second.exclusion_count = 2;
        second.exclusions[0] = {addr("10.2.0.50"), addr("10.2.0.59")};
        second.exclusions[1] = {addr("10.2.0.20"), addr("10.2.0.29")};
        set_section(f.section(), true, {second, subnet("10.1.0.1", "10.1.0.9", "First")});
        f.clear_modified();
        CDhcpServerPanel* panel = f.show();
        QVERIFY(f.run(ID_SECTION_SAVE));
        QCOMPARE(f.sink.Texts(), QStringList({"Section saved successfully."}));
        QVERIFY(!f.doc()->IsModified());
        // The grid has to be refilled in the sorted order. Rows left in the old order would differ
        // from the section at the next commit and mark it as modified.
        QCOMPARE(panel->m_SubnetGrid->GetValueRowCol(1, 3), QString("First"));
        // After the sorting, row 2 is the subnet with the exclusions, so the visit takes those
        // through the form as well.
        f.pick(panel, 2);
        f.commit();
        QVERIFY(!(f.section().flags & SECTION_MODIFIED));
        QVERIFY(!f.doc()->IsModified());
        QCOMPARE(QString::fromLatin1(f.section().subnets[1].description), QString("Second"));
        QCOMPARE(f.section().subnets[1].exclusions[0].begin, addr("10.2.0.20"));
    }

    // Each row breaks one stage: the read of the section, the opening of the write, or the
    // section's own write request.
    void failedSaveAndReload_data()
    {
        QTest::addColumn<QString>("op");
        QTest::newRow("reload, header read fails") << "reload";
        QTest::newRow("save, write frame refused") << "save begin";
        QTest::newRow("save, section refused") << "save section";
    }
    void failedSaveAndReload()
    {
        QFETCH(QString, op);
        DhcpFixture f;
        FakeStore store(true);
        // The store gets a readable section with no subnets, so when a failed save reads it back,
        // the count drops from 1 to 0 and the read shows.
        dhcps_rec held{};
        held.count = 0;
        uint8_t header[DHCPS_REC_STORED_SIZE];
        // The stored form has a size of its own, so the header is converted by dhcps_rec_store and
        // not copied as raw memory.
        dhcps_rec_store(held, header);
        store.put("dhcps", std::vector<uint8_t>(header, header + sizeof header));
        if (op == "reload")
            store.fail("read", EIO, "dhcps");
        else if (op == "save begin")
            store.set_reply(CMD_WRITE_BEGIN, FakeStore::failure(EIO));
        else
            store.set_reply(CMD_DHCPS, FakeStore::failure(EIO));
        f.lend_connection(store.store());
        f.doc()->m_bExpertMode = 1;
        // "Kept" exists only in memory and never in the store, which tells rows held by the panel
        // from rows read back.
        set_section(f.section(), true, {subnet("10.0.0.1", "10.0.0.9", "Kept")});
        f.clear_modified();
        CDhcpServerPanel* panel = f.show();
        if (op == "reload") {
            QVERIFY(f.run(ID_SECTION_RELOAD));
            QCOMPARE(f.sink.Texts().size(), 1);
            QVERIFY(f.sink.Texts()[0].startsWith("Error reloading section."));
            // The read fails before the section is replaced, so the old subnet is still there and
            // the grid agrees with it.
            QCOMPARE(f.section().count, 1);
            QCOMPARE(panel->m_SubnetGrid->GetRowCount(), ROWCOL{1});
            return;
        }
        QVERIFY(f.run(ID_SECTION_SAVE));
        // A failed save reports twice: first the message of the DHCP section, then the general
        // one.
        QCOMPARE(f.sink.Texts().size(), 2);
        QCOMPARE(f.sink.Texts()[0], QString("Saving of DHCP Server Settings Failed"));
        QVERIFY(f.sink.Texts()[1].startsWith("Error saving section."));
        // The section was read back from the store; the grid keeps the rows,
        // and the next commit puts them back into the section.
        QCOMPARE(f.section().count, 0);
        QCOMPARE(panel->m_SubnetGrid->GetRowCount(), ROWCOL{1});
        f.commit();
        QCOMPARE(f.section().count, 1);
        QVERIFY(f.doc()->IsModified());
    }

    // Checks only that the picture could be written; what it shows is left to the eye. The lease
    // of 4320 minutes appears in the form as 3 days.
    void screenshot()
    {
        DhcpFixture f;
        dhcps_subnet_rec lan = subnet("192.168.1.100", "192.168.1.199", "Office LAN", 4320);
        lan.exclusion_count = 1;
        lan.exclusions[0] = {addr("192.168.1.150"), addr("192.168.1.159")};
        lan.gateway = addr("192.168.1.1");
        set_section(f.section(), true, {lan, subnet("10.0.0.10", "10.0.0.90", "Lab")});
        f.frame()->resize(1000, 700);
        CDhcpServerPanel* panel = f.show();
        f.pick(panel, 1);
        // Gives the event loop time to lay out and paint the window and the filled form before the
        // grab.
        QTest::qWait(50);
        QVERIFY(f.frame()->grab().save(ArtifactPath("main_window_dhcp_server.png")));
    }
};

// The generated main() creates the QApplication that must exist before a slot builds its widgets.
QTEST_MAIN(TestDhcpServer)
#include "test_dhcp_server.moc"
