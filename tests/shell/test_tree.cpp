// test_tree.cpp -- the section tree: its 47 items in their order, the states
// and tooltips the verification gives them, groups, live items, and how
// selection and clicks drive the view.
#include <QLabel>
#include <QPointer>
#include <QTextDocument>
#include <QToolTip>
#include <QtTest>

#include "config/bytes.h"
#include "editors/contact_panel.h"
#include "reports/verify.h"
#include "tests/shell/test_view_fixture.h"
#include "tests/support/config_builder.h"
#include "tests/support/fake_store.h"

namespace {

QStringList child_titles(QTreeWidgetItem* group)
{
    QStringList titles;
    for (int i = 0; i < group->childCount(); i++)
        titles << group->child(i)->text(0);
    return titles;
}

// The verification slot's messages as an item shows them.
QString slot_text(const config_image& image, int slot)
{
    const verify_result& result = image.verify[slot];
    QString text = QString::fromLatin1(result.text, static_cast<qsizetype>(strnlen(result.text, result.length)));
    text.chop(1);
    return text;
}

// Where each line of text in a picture begins: the first dark column of
// each band of rows with dark pixels, a border of two pixels left out.
QList<int> line_starts(const QImage& picture)
{
    QList<int> starts;
    int start = -1;
    for (int y = 2; y < picture.height() - 2; y++) {
        int first = -1;
        for (int x = 2; x < picture.width() - 2 && first < 0; x++)
            if (qGray(picture.pixel(x, y)) < 128)
                first = x;
        if (first >= 0)
            start = start < 0 ? first : std::min(start, first);
        else if (start >= 0) {
            starts << start;
            start = -1;
        }
    }
    if (start >= 0)
        starts << start;
    return starts;
}

// The tooltip on screen, if one is.
QLabel* shown_tooltip()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->inherits("QTipLabel") && window->isVisible())
            return qobject_cast<QLabel*>(window);
    return nullptr;
}

// Node indexes of the items used here.
constexpr int NODE_DNS = 2;
constexpr int NODE_PPP = 4;
constexpr int NODE_AUTHORIZATION = 10;
constexpr int NODE_STATIC_ROUTES = 18;
constexpr int NODE_NAT = 30;
constexpr int NODE_REPORTS = 36;
constexpr int NODE_VERIFICATION = 37;
constexpr int NODE_SYSTEM_ACTIVITY = 40;
constexpr int NODE_MESSAGE_LOG = 46;

}  // namespace

class TestTree : public QObject {
    Q_OBJECT

private slots:
    void itemsStandInTheirOrder()
    {
        ViewFixture f;
        QCOMPARE(f.view()->m_Nodes.size(), size_t(SECTION_NODE_COUNT));
        QStringList groups;
        for (int i = 0; i < f.tree()->topLevelItemCount(); i++) {
            QTreeWidgetItem* group = f.tree()->topLevelItem(i);
            groups << group->text(0);
            QVERIFY(group->font(0).bold());
            QCOMPARE(group->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
        }
        QCOMPARE(groups, QStringList({"Basic Configuration", "Services", "Authorization", "Routing", "Objects",
                                      "Filters", "IP Pass Through", "NAT", "Runtime", "Reports",
                                      "System Activity"}));
        // Items sorted by title within their group.
        QCOMPARE(child_titles(f.item(NODE_AUTHORIZATION)),
                 QStringList({"Administration Accounts", "Content Access Control Lists",
                              "Content Filtering Preferences", "Remote Administration", "VPNs"}));
        QCOMPARE(child_titles(f.item(NODE_REPORTS)), QStringList({"Configuration", "Hardware", "Verification"}));
        QCOMPARE(child_titles(f.item(NODE_SYSTEM_ACTIVITY)),
                 QStringList({"Active ARP Table", "Active Connections", "Active Filters", "Active Routes",
                              "Current Statistics", "View Message Log"}));
        // Every node has its item, whose data is the node index.
        for (int i = 0; i < SECTION_NODE_COUNT; i++) {
            QVERIFY(f.item(i));
            QCOMPARE(CSectionTree::NodeIndex(f.item(i)), i);
            QVERIFY(!f.item(i)->font(0).bold() || f.item(i)->childCount() > 0);
        }
    }

    void statesAndTooltipsFollowTheVerification()
    {
        ViewFixture f;
        config_image& image = f.doc()->m_Config;
        // The contact name is missing (a warning); an interface names a NIC
        // that does not exist (errors), and the NIC's name is markup.
        set_text(image.prefs.name, "");
        add_interface(&image, "lan", IFACE_TYPE_PROTECTED, "192.168.1.1", "255.255.255.0", "<b>xl9</b>");
        set_text(image.netinfo.nics[0].name, "de0");
        image.netinfo.nic_count = 1;
        // The panel shown (Network Information) shows the interface before it commits.
        f.panel()->UpdateData(false);
        f.view()->CommitCurrentSection();

        QCOMPARE(f.state(NODE_CONTACT), STATE_WARNINGS);
        QCOMPARE(f.item_text(NODE_CONTACT), slot_text(image, VERIFY_SLOT_CONTACT));
        QVERIFY(f.item_text(NODE_CONTACT).contains("Contact name is missing."));
        QCOMPARE(f.state(NODE_NETINFO), STATE_ERRORS);
        QVERIFY(f.item_text(NODE_NETINFO).contains("\"<b>xl9</b>\" NIC does not exist."));
        // The tooltip shows the text as it is, never as markup.
        QString tip = f.item(NODE_NETINFO)->toolTip(0);
        QVERIFY(!tip.contains("<b>xl9</b>"));
        QTextDocument rendered;
        rendered.setHtml(tip);
        QCOMPARE(rendered.toPlainText(), f.item_text(NODE_NETINFO));
        // Inactive sections are white and say nothing.
        QCOMPARE(f.state(NODE_DNS), STATE_INACTIVE);
        QCOMPARE(f.state(NODE_PPP), STATE_INACTIVE);
        QVERIFY(f.item_text(NODE_DNS).isEmpty());
        // The group takes the worst state and both items' messages.
        QCOMPARE(f.state(NODE_BASIC), STATE_ERRORS);
        QCOMPARE(f.item_text(NODE_BASIC), QString("Contact Information\n%1\n\nNetwork Information\n%2")
                                              .arg(f.item_text(NODE_CONTACT), f.item_text(NODE_NETINFO)));
        // Shown, the group's lines begin at the left: lines that begin
        // alike begin at one place, whatever their length.
        QTreeWidget* tree = f.item(NODE_BASIC)->treeWidget();
        const QRect cell = tree->visualItemRect(f.item(NODE_BASIC));
        QToolTip::showText(tree->viewport()->mapToGlobal(cell.center()), f.item(NODE_BASIC)->toolTip(0),
                           tree->viewport(), cell);
        QLabel* shown_tip = nullptr;
        QTRY_VERIFY((shown_tip = shown_tooltip()));
        const QStringList lines = f.item_text(NODE_BASIC).split('\n', Qt::SkipEmptyParts);
        const QList<int> starts = line_starts(shown_tip->grab().toImage());
        QCOMPARE(starts.size(), lines.size());
        QList<int> warnings;
        for (qsizetype i = 0; i < lines.size(); i++)
            if (lines[i].startsWith("  WARNING: "))
                warnings << starts[i];
        QVERIFY(warnings.size() >= 3);
        for (int start : warnings)
            QVERIFY2(std::abs(start - warnings.first()) <= 1, qPrintable(QString("%1 and %2").arg(start).arg(warnings.first())));
        QToolTip::hideText();
        // A group whose items are all inactive stays white.
        QCOMPARE(f.state(NODE_NAT), STATE_INACTIVE);
        QVERIFY(f.item_text(NODE_NAT).isEmpty());

        // No routes: white, no tooltip. One route, and the next commit shows
        // what the verification says of it.
        QCOMPARE(f.state(NODE_STATIC_ROUTES), STATE_INACTIVE);
        QVERIFY(f.item(NODE_STATIC_ROUTES)->toolTip(0).isEmpty());
        add_route(&image, "10.1.0.0", "255.255.0.0", "192.168.1.254");
        QCOMPARE(f.state(NODE_STATIC_ROUTES), STATE_INACTIVE);
        f.view()->CommitCurrentSection();
        uint32_t flags = image.verify[VERIFY_SLOT_ROUTES].flags;
        int expected = (flags & VERIFY_ERROR) ? STATE_ERRORS : (flags & VERIFY_WARNING) ? STATE_WARNINGS : STATE_NORMAL;
        QCOMPARE(f.state(NODE_STATIC_ROUTES), expected);
        QCOMPARE(f.item(NODE_STATIC_ROUTES)->icon(0).cacheKey(),
                 f.tree()->m_ImageList[size_t(2 * expected)].cacheKey());
    }

    void aSectionWithThousandsOfMessagesShowsTheFirstInItsTooltip()
    {
        ViewFixture f;
        config_image& image = f.doc()->m_Config;
        for (int t = 1; t <= 2000; t++)
            add_tunnel(&image, TUNNEL_PROTO_TCP, "203.0.113.9", static_cast<uint16_t>(t), "10.1.0.5", 80,
                       TUNNEL_OPT_FILTER);
        f.view()->CommitCurrentSection();
        int node = -1;
        for (size_t i = 0; i < f.view()->m_Nodes.size(); i++)
            if (f.view()->m_Nodes[i]->m_nSection == VERIFY_SLOT_TUNNELS)
                node = static_cast<int>(i);
        QVERIFY(node >= 0);
        QCOMPARE(f.state(node), STATE_WARNINGS);
        // The first messages as the slot holds them, then the count of the rest.
        const QStringList all = slot_text(image, VERIFY_SLOT_TUNNELS).split('\n');
        QVERIFY(all.size() >= 2000);
        QVERIFY(all.contains("  WARNING: Tunnel 2000, starting IP (203.0.113.9) doesn't match any interface/alias."));
        const QStringList lines = f.item_text(node).split('\n');
        QCOMPARE(lines.size(), TREE_TIP_MAX_LINES + 1);
        QCOMPARE(lines.mid(0, TREE_TIP_MAX_LINES), all.mid(0, TREE_TIP_MAX_LINES));
        QCOMPARE(lines.last(), QString("  ... and %1 more messages: the verification report lists them all.")
                                   .arg(all.size() - TREE_TIP_MAX_LINES));
        // The group collects the cut text.
        QVERIFY(f.item_text(NODE_NAT).endsWith(lines.last()));
    }

    void liveItemsFollowTheConnectionAtTheNextRefresh()
    {
        ViewFixture f;
        f.view()->CommitCurrentSection();
        for (int node : {NODE_VERSION, 41, 45, NODE_MESSAGE_LOG}) {
            QCOMPARE(f.state(node), STATE_OFFLINE);
            QCOMPARE(f.item_text(node), QString("  This item is currently unavailable."));
        }
        QVERIFY(f.item(41)->toolTip(0).contains("  This item is currently unavailable."));
        // Grey items leave their group white and say nothing to it.
        QCOMPARE(f.state(NODE_SYSTEM_ACTIVITY), STATE_INACTIVE);
        QVERIFY(f.item_text(NODE_SYSTEM_ACTIVITY).isEmpty());
        // Generated reports show the ring whether connected or not.
        for (int node : {NODE_VERIFICATION, 38, 39})
            QCOMPARE(f.state(node), STATE_LIVE);
        QCOMPARE(f.state(NODE_REPORTS), STATE_LIVE);

        FakeStore store(true);
        f.lend_connection(store.store());
        QCOMPARE(f.state(41), STATE_OFFLINE);   // only a refresh changes images
        f.view()->CommitCurrentSection();
        for (int node : {NODE_VERSION, 41, 45, NODE_MESSAGE_LOG}) {
            QCOMPARE(f.state(node), STATE_LIVE);
            QVERIFY(f.item_text(node).isEmpty());
        }
        QCOMPARE(f.state(NODE_SYSTEM_ACTIVITY), STATE_LIVE);
        f.lend_connection(nullptr);
        QCOMPARE(f.state(41), STATE_LIVE);
        f.view()->CommitCurrentSection();
        QCOMPARE(f.state(41), STATE_OFFLINE);
    }

    void helpPagesAndGroupsHaveNoImage()
    {
        ViewFixture f;
        CSectionNode* basic = f.view()->GetNode(NODE_BASIC);
        QCOMPARE(basic->GetImageState(), STATE_NONE);
        tree_item_desc desc;
        f.view()->GetNode(NODE_CONTACT)->GetTreeItem(&desc);
        QCOMPARE(desc.text, QString("Contact Information"));
        QCOMPARE(desc.data, NODE_CONTACT);
        QVERIFY(!desc.has_children && !desc.bold);
    }

    void clickingTheShownItemAgainShowsItAgain()
    {
        ViewFixture f;
        f.click(NODE_CONTACT);
        QVERIFY(f.panel_as<CContactInfoPanel>());
        QPointer<CSectionPanel> contact = f.panel();
        f.control<QLineEdit>(IDC_CONTACT_PHONE)->setText("555 0100");
        // The second click on the shown item commits and refills it.
        f.click(NODE_CONTACT);
        QCOMPARE(f.panel(), contact.data());
        QCOMPARE(QString(f.doc()->m_Config.prefs.phone), QString("555 0100"));
        // A page item is shown again too, with the panel it has.
        f.click(NODE_VERIFICATION);
        QPointer<CSectionPanel> page = f.panel();
        QVERIFY(page && !contact);
        f.click(NODE_VERIFICATION);
        QCOMPARE(f.panel(), page.data());
        QVERIFY(f.sink.Texts().isEmpty());
    }

    void transferRefusesSwitchesAndSkipsRefreshes()
    {
        ViewFixture f;
        f.view()->CommitCurrentSection();
        QCOMPARE(f.state(NODE_STATIC_ROUTES), STATE_INACTIVE);
        f.doc()->m_bTransferActive = 1;
        add_route(&f.doc()->m_Config, "10.1.0.0", "255.255.0.0", "192.168.1.254");
        f.view()->CommitCurrentSection();
        QCOMPARE(f.state(NODE_STATIC_ROUTES), STATE_INACTIVE);
        f.click(NODE_CONTACT);
        QCOMPARE(f.tree()->currentItem(), f.item(NODE_NETINFO));
        QCOMPARE(g_nCurrentNode, NODE_NETINFO);
        QVERIFY(f.sink.Texts().isEmpty());
        f.doc()->m_bTransferActive = 0;
        f.click(NODE_CONTACT);
        QCOMPARE(g_nCurrentNode, NODE_CONTACT);
        QVERIFY(f.state(NODE_STATIC_ROUTES) != STATE_INACTIVE);
    }

    void keyboardSelectionIsRefusedToo()
    {
        ViewFixture f;
        f.click(NODE_CONTACT);
        auto* name = f.control<QLineEdit>(IDC_CONTACT_NAME);
        name->setMaxLength(100);
        name->setText(QString(60, 'x'));
        f.tree()->setFocus();
        QTest::keyClick(f.tree(), Qt::Key_Down);
        QCOMPARE(f.sink.Texts().size(), 1);
        QCOMPARE(f.tree()->currentItem(), f.item(NODE_CONTACT));
        QCOMPARE(f.tree()->selectedItems(), QList<QTreeWidgetItem*>({f.item(NODE_CONTACT)}));
        name->setText("x");
    }
};

QTEST_MAIN(TestTree)
#include "test_tree.moc"
