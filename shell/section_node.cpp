// section_node.cpp -- the tree's nodes and the node table.
#include "shell/section_node.h"

#include "config/config_image.h"
#include "config/dns.h"
#include "config/netinfo.h"
#include "shell/panel_factory.h"
#include "shell/section_panel.h"
#include "shell/velkadm_doc.h"
#include "shell/velkadm_view.h"
#include "uikit/message_sink.h"
#include "uikit/res_strings.h"

// Builds the nodes of the section tree from one table and lets each node answer for its title,
// state image and panel. MakeSectionNodes turns a row into a CHtmlPageNode or a CPanelNode and
// gives it its position as node index. Show(true) creates the panel on demand inside g_pView and
// Show(false) deletes it in those two classes, while the base class shows nothing. State images
// are worked out at each request from the current document: its connection, the row's inactive
// rule or its verification slot.
CSectionNode::CSectionNode(const QString& title, int section) : m_nSection(section), m_strTitle(title) {}

CSectionNode::~CSectionNode()
{
    // The node owns its panel; the pointer is null while nothing is shown, and deleting null does
    // nothing.
    delete m_pPanel;
}

void CSectionNode::Show(bool) {}

int CSectionNode::GetImageState()
{
    // A negative section means the node has no verification slot and so no state to show.
    return m_nSection < 0 ? STATE_NONE : GetSectionStatus(m_nSection);
}

int CSectionNode::GetSectionStatus(int section)
{
    CVelkadmDoc* document = GetCurrentDocument();
    // The bound check protects the verify array below. Without a document or a valid slot the
    // section counts as normal.
    if (!document || section < 0 || section >= VERIFY_SLOTS)
        return STATE_NORMAL;
    // Only the low 16 bits take part in the test, and an error outranks a warning when both are
    // set.
    uint32_t flags = document->m_Config.verify[section].flags & 0xFFFF;
    if (flags & VERIFY_ERROR)
        return STATE_ERRORS;
    return (flags & VERIFY_WARNING) ? STATE_WARNINGS : STATE_NORMAL;
}

void CSectionNode::GetTreeItem(tree_item_desc* item)
{
    item->text = m_strTitle;
    // Images come in steps of two per state, so state 3 uses image 6, whether the item is selected
    // or not.
    item->image = item->selected_image = 2 * GetImageState();
    item->has_children = false;
    item->bold = false;
    // The node index travels with the tree item, so an item can be traced back to its node.
    item->data = m_nNodeIndex;
}

void CSectionNode::PlacePanel(CSectionPanel* panel)
{
    // The view pointer is used unchecked below, so callers test g_pView first. m_pPanel is set
    // last, after the panel has been created and placed.
    panel->Create();
    panel->setGeometry(g_pView->m_rcSectionPane);
    m_pPanel = panel;
}

CPanelNode::CPanelNode(const QString& title, int section, int template_id, inactive_rule inactive, bool live)
    : CSectionNode(title, section), m_nTemplateId(template_id), m_pInactive(inactive), m_bLive(live)
{
}

void CPanelNode::Show(bool show)
{
    if (!show) {
        // Hiding destroys the panel instead of keeping it, so the next Show(true) builds a new
        // one. The pointer must be cleared, or that call would use the deleted panel.
        delete m_pPanel;
        m_pPanel = nullptr;
        return;
    }
    if (!m_pPanel && g_pView)
        PlacePanel(CreateSectionPanel(m_nTemplateId, m_strTitle, g_pView));
    if (m_pPanel)
        m_pPanel->show();
}

int CPanelNode::GetImageState()
{
    CVelkadmDoc* document = GetCurrentDocument();
    // Live panels depend only on the connection and never reach the inactive rule or the
    // verification status.
    if (m_bLive)
        return document && document->m_pConnection ? STATE_LIVE : STATE_OFFLINE;
    // The inactive rule comes before the verification status, so an unused feature shows as
    // inactive even when its slot holds errors. The document test comes first because the rule
    // reads the configuration.
    if (m_pInactive && (!document || m_pInactive(&document->m_Config)))
        return STATE_INACTIVE;
    return CSectionNode::GetImageState();
}

// Passes -1 as section, since pages have no verification slot. Report id 0 marks a plain help
// page, any other id a report.
CHtmlPageNode::CHtmlPageNode(const QString& title, const QString& page, int report_id, bool has_children)
    : CSectionNode(title, -1), m_bReport(report_id != 0), m_strPage(page), m_nReportId(report_id)
{
    m_bHasChildren = has_children;
}

void CHtmlPageNode::Show(bool show)
{
    if (!show) {
        delete m_pPanel;
        m_pPanel = nullptr;
        return;
    }
    // A page that cannot be made or regenerated says so and leaves the
    // item selected with whatever panel there is.
    try {
        // The first call creates the page; showing a node whose panel already exists reloads it,
        // so a report is brought up to date.
        if (!m_pPanel && g_pView)
            PlacePanel(CreatePagePanel(m_strTitle, m_strPage, m_bReport, m_nReportId, g_pView));
        else if (m_pPanel)
            m_pPanel->Reload();
    } catch (...) {
        AfxMessageBox(QStringLiteral("Problem.\n"));
    }
    if (m_pPanel)
        m_pPanel->show();
}

int CHtmlPageNode::GetImageState()
{
    if (m_nReportId == 0)
        return STATE_NONE;
    // Reports from 6 up, in the table 6, 100 and 101, show as live without a connection. Reports 1
    // to 5 need one, and without it they show as offline.
    if (m_nReportId >= 6)
        return STATE_LIVE;
    CVelkadmDoc* document = GetCurrentDocument();
    return document && document->m_pConnection ? STATE_LIVE : STATE_OFFLINE;
}

void CHtmlPageNode::GetTreeItem(tree_item_desc* item)
{
    // The base class sets both flags to false, so it has to run before they are overwritten.
    CSectionNode::GetTreeItem(item);
    item->has_children = m_bHasChildren;
    item->bold = m_bHasChildren;
}

// ---- the node table ----

namespace {

template <typename T>
bool list_empty(const section_list<T>& list)
{
    // A negative count is treated as empty too.
    return list.count < 1;
}

// GROUP and PAGE rows become CHtmlPageNode, PANEL and LIVE rows CPanelNode. GROUP is 0, so a table
// row left out of the initializer would be zero-filled and read as a group without a page.
enum node_kind { GROUP, PAGE, PANEL, LIVE };

struct node_row {
    int title;
    node_kind kind;
    const char* page;     // help or report page
    int report;           // report id of a page
    // Not unique: the outbound, remote access and pass-through filters all use 181. The title is
    // then the only argument that differs when CreateSectionPanel is called.
    int template_id;      // panel template
    int section;          // verification slot
    // Returns true when the configuration leaves the feature unused. Null means the node goes by
    // its verification status alone.
    inactive_rule inactive;
};

// Slot 0 is a real slot, used by the IDS_NODE_DNS row, so absence needs a negative value.
constexpr int NONE = -1;

// Index = node index = insertion order. Groups stand at the root; the items
// after a group go under it.
const node_row g_node_table[SECTION_NODE_COUNT] = {
    {IDS_NODE_BASIC, GROUP, "setup.htm", 0, 0, NONE, nullptr},
    {IDS_NODE_CONTACT, PANEL, nullptr, 0, 166, 3, nullptr},
    {IDS_NODE_DNS, PANEL, nullptr, 0, 147, 0, [](const config_image* c) { return !dns_is_enabled(&c->dns); }},
    {IDS_NODE_NETINFO, PANEL, nullptr, 0, 148, 1, nullptr},
    {IDS_NODE_PPP, PANEL, nullptr, 0, 165, 2, [](const config_image* c) { return !ppp_in_use(&c->netinfo); }},
    {IDS_NODE_SERVICES, GROUP, "services.htm", 0, 0, NONE, nullptr},
    {IDS_NODE_DHCP_SERVER, PANEL, nullptr, 0, 247, 25, [](const config_image* c) { return c->dhcps.count == 0; }},
    {IDS_NODE_DNS_SERVER, PANEL, nullptr, 0, 252, 26, [](const config_image* c) { return c->dnss.domain_count <= 0; }},
    {IDS_NODE_EMAIL_PROXY, PANEL, nullptr, 0, 218, 21,
     [](const config_image* c) { return !(c->eproxy.options & EPROXY_OPT_ENABLED); }},
    {IDS_NODE_REMOTE_LOGGING, PANEL, nullptr, 0, 174, 4, [](const config_image* c) { return c->log.server == 0; }},
    {IDS_NODE_AUTHORIZATION, GROUP, "auth.htm", 0, 0, NONE, nullptr},
    {IDS_NODE_ACCOUNTS, PANEL, nullptr, 0, 175, 5, nullptr},
    {IDS_NODE_CONTENT_PREFS, PANEL, nullptr, 0, 177, 7,
     [](const config_image* c) {
         // Either proxy bit is enough to make the section active; it is inactive only when both
         // are clear.
         return !(c->blocking.options & (BLOCKING_OPT_TRADITIONAL_PROXY | BLOCKING_OPT_TRANSPARENT_PROXY));
     }},
    {IDS_NODE_CONTENT_ACL, PANEL, nullptr, 0, 260, 27, [](const config_image* c) { return list_empty(c->url_access); }},
    {IDS_NODE_REMOTE_ADMIN, PANEL, nullptr, 0, 164, 6, nullptr},
    {IDS_NODE_VPNS, PANEL, nullptr, 0, 239, 24, [](const config_image* c) { return c->vpns.count <= 0; }},
    {IDS_NODE_ROUTING, GROUP, "routing.htm", 0, 0, NONE, nullptr},
    {IDS_NODE_RIP, PANEL, nullptr, 0, 178, 8, nullptr},
    {IDS_NODE_STATIC_ROUTES, PANEL, nullptr, 0, 180, 9, [](const config_image* c) { return list_empty(c->routes); }},
    {IDS_NODE_OBJECTS, GROUP, "objects.htm", 0, 0, NONE, nullptr},
    {IDS_NODE_ADDRESSES, PANEL, nullptr, 0, 229, 22, [](const config_image* c) { return list_empty(c->objaddr); }},
    {IDS_NODE_FILTERS, GROUP, "filter.htm", 0, 0, NONE, nullptr},
    {IDS_NODE_OUTBOUND, PANEL, nullptr, 0, 181, 10,
     [](const config_image* c) { return list_empty(c->outbound_filters); }},
    {IDS_NODE_FILTER_PREFS, PANEL, nullptr, 0, 173, 11, nullptr},
    {IDS_NODE_PROTOCOLS, PANEL, nullptr, 0, 187, 12, nullptr},
    {IDS_NODE_REMOTE_ACCESS, PANEL, nullptr, 0, 181, 13,
     [](const config_image* c) { return list_empty(c->remote_access_filters); }},
    {IDS_NODE_TIME_GROUPS, PANEL, nullptr, 0, 188, 14, [](const config_image* c) { return list_empty(c->time_groups); }},
    {IDS_NODE_PASS_THROUGH, GROUP, "passthru.htm", 0, 0, NONE, nullptr},
    {IDS_NODE_PASS_FILTERS, PANEL, nullptr, 0, 181, 16,
     [](const config_image* c) { return list_empty(c->passthrough_filters); }},
    {IDS_NODE_PASS_HOSTS, PANEL, nullptr, 0, 192, 15, [](const config_image* c) { return list_empty(c->pass_hosts); }},
    {IDS_NODE_NAT, GROUP, "nat.htm", 0, 0, NONE, nullptr},
    {IDS_NODE_ALIASES, PANEL, nullptr, 0, 146, 17, [](const config_image* c) { return list_empty(c->aliases); }},
    {IDS_NODE_TUNNELS, PANEL, nullptr, 0, 190, 18, [](const config_image* c) { return list_empty(c->tunnels); }},
    {IDS_NODE_MAPPINGS, PANEL, nullptr, 0, 191, 19, [](const config_image* c) { return list_empty(c->maps); }},
    {IDS_NODE_RUNTIME, GROUP, "runtime.htm", 0, 0, NONE, nullptr},
    {IDS_NODE_VERSION, LIVE, nullptr, 0, 176, NONE, nullptr},
    {IDS_NODE_REPORTS, GROUP, "reports.htm", 0, 0, NONE, nullptr},
    {IDS_NODE_VERIFICATION, PAGE, "vkrpt100.htm", 100, 0, NONE, nullptr},
    {IDS_NODE_SUMMARY, PAGE, "vkrpt101.htm", 101, 0, NONE, nullptr},
    {IDS_NODE_HARDWARE, PAGE, "vkrpt6.htm", 6, 0, NONE, nullptr},
    {IDS_NODE_SYSTEM_ACTIVITY, GROUP, "sysactvy.htm", 0, 0, NONE, nullptr},
    {IDS_NODE_ARP, PAGE, "vksrpt2.htm", 2, 0, NONE, nullptr},
    {IDS_NODE_CONNECTIONS, PAGE, "vksrpt3.htm", 3, 0, NONE, nullptr},
    {IDS_NODE_ACTIVE_FILTERS, PAGE, "vksrpt1.htm", 1, 0, NONE, nullptr},
    {IDS_NODE_ACTIVE_ROUTES, PAGE, "vksrpt4.htm", 4, 0, NONE, nullptr},
    {IDS_NODE_STATISTICS, PAGE, "vksrpt5.htm", 5, 0, NONE, nullptr},
    {IDS_NODE_MESSAGE_LOG, LIVE, nullptr, 0, 270, NONE, nullptr},
};

}  // namespace

std::vector<std::unique_ptr<CSectionNode>> MakeSectionNodes()
{
    std::vector<std::unique_ptr<CSectionNode>> nodes;
    for (const node_row& row : g_node_table) {
        QString title = LoadResString(row.title);
        std::unique_ptr<CSectionNode> node;
        // The page text is read only for these two kinds; the other rows hold a null page.
        if (row.kind == GROUP || row.kind == PAGE)
            node = std::make_unique<CHtmlPageNode>(title, QString::fromLatin1(row.page), row.report, row.kind == GROUP);
        else
            node = std::make_unique<CPanelNode>(title, row.section, row.template_id, row.inactive, row.kind == LIVE);
        // Taken before the push, so the first node gets 0. It has to be set before the move, which
        // leaves the local pointer empty. Inserting a table row shifts the index of each later
        // node.
        node->m_nNodeIndex = static_cast<int>(nodes.size());
        nodes.push_back(std::move(node));
    }
    return nodes;
}
