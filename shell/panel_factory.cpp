// panel_factory.cpp -- the panels of the tree's items.
#include "shell/panel_factory.h"

#include "editors/accounts_panel.h"
#include "editors/addresses_panel.h"
#include "editors/aliases_panel.h"
#include "editors/contact_panel.h"
#include "editors/content_acl_panel.h"
#include "editors/dns_panel.h"
#include "editors/dns_server_panel.h"
#include "editors/email_proxy_panel.h"
#include "editors/content_prefs_panel.h"
#include "editors/filter_panel.h"
#include "editors/filter_prefs_panel.h"
#include "editors/dhcp_server_panel.h"
#include "editors/mappings_panel.h"
#include "editors/netinfo_panel.h"
#include "editors/pass_hosts_panel.h"
#include "editors/placeholder_panel.h"
#include "editors/ppp_panel.h"
#include "editors/protocols_panel.h"
#include "editors/rip_panel.h"
#include "editors/remote_admin_panel.h"
#include "editors/remote_logging_panel.h"
#include "editors/runtime_version_panel.h"
#include "editors/static_routes_panel.h"
#include "editors/time_groups_panel.h"
#include "editors/tunnels_panel.h"
#include "editors/vpn_panel.h"
#include "shell/html_page_panel.h"
#include "shell/message_log_panel.h"
#include "uikit/res_strings.h"

// Builds the panel that shows a tree item, in one of two ways: a section editor chosen by its
// dialog template number, or an HTML page panel made from a page. The template number alone
// settles the class, except for the filter lists, where the title is compared as well. Both
// functions make a new panel on each call, hand it the parent and keep no pointer to it, so asking
// twice for the same item gives two separate panels. A template number without a case of its own
// ends in a placeholder rather than in a null pointer.
CSectionPanel* CreateSectionPanel(int template_id, const QString& title, QWidget* parent)
{
    switch (template_id) {
    case IDD_FILTER_PREFS_PANEL:
        return new CFilterPrefsPanel(parent);
    case IDD_CONTACT_PANEL:
        return new CContactInfoPanel(parent);
    case IDD_DNS_PANEL:
        return new CDnsPanel(parent);
    case IDD_EMAIL_PROXY_PANEL:
        return new CEmailProxyPanel(parent);
    case IDD_PPP_PANEL:
        return new CPppPanel(parent);
    case IDD_VERSION_PANEL:
        return new CVersionPanel(parent);
    case IDD_PROTOCOLS_PANEL:
        return new CProtocolsPanel(parent);
    case IDD_ALIASES_PANEL:
        return new CAliasesPanel(parent);
    case IDD_TUNNELS_PANEL:
        return new CInboundTunnelsPanel(parent);
    case IDD_MAPPINGS_PANEL:
        return new CStaticMappingsPanel(parent);
    case IDD_PASS_HOSTS_PANEL:
        return new CPassThroughHostsPanel(parent);
    case IDD_STATIC_ROUTES_PANEL:
        return new CStaticRoutesPanel(parent);
    case IDD_DHCP_SERVER_PANEL:
        return new CDhcpServerPanel(parent);
    case IDD_DNS_SERVER_PANEL:
        return new CDnsServerPanel(parent);
    case IDD_TIME_GROUPS_PANEL:
        return new CTimeGroupsPanel(parent);
    case IDD_ACCOUNTS_PANEL:
        return new CAdminAccountsPanel(parent);
    case IDD_RIP_PANEL:
        return new CRipPanel(parent);
    case IDD_CONTENT_ACL_PANEL:
        return new CContentAclPanel(parent);
    case IDD_REMOTE_ADMIN_PANEL:
        return new CRemoteAdminPanel(parent);
    case IDD_REMOTE_LOGGING_PANEL:
        return new CRemoteLoggingPanel(parent);
    case IDD_CONTENT_PREFS_PANEL:
        return new CContentPrefsPanel(parent);
    case IDD_ADDRESSES_PANEL:
        return new CAddressesPanel(parent);
    // The comparison is with the loaded resource strings, exact and case-sensitive, so the caller
    // has to pass the node's title unaltered; added blanks or a suffix would lead to the
    // placeholder.
    case IDD_FILTERS_PANEL:
        // Three nodes share the template; their titles tell the lists apart.
        if (title == LoadResString(IDS_NODE_REMOTE_ACCESS))
            return new CRemoteAccessFiltersPanel(parent);
        if (title == LoadResString(IDS_NODE_OUTBOUND))
            return new COutboundFiltersPanel(parent);
        if (title == LoadResString(IDS_NODE_PASS_FILTERS))
            return new CPassThroughFiltersPanel(parent);
        // A title that matches none of the three still gets a panel, and this return keeps control
        // from running on into the network information case.
        return new CPlaceholderPanel(template_id, title, parent);
    case IDD_NETINFO_PANEL:
        return new CNetworkInfoPanel(parent);
    case IDD_VPN_PANEL:
        return new CVpnPanel(parent);
    case IDD_MESSAGE_LOG_PANEL:
        return new CMessageLogPanel(parent);
    default:
        // Unlike the editors, the placeholder is told its number and title, because its class
        // alone does not say which item it stands for.
        return new CPlaceholderPanel(template_id, title, parent);
    }
}

// The title has no parameter name because the panel is built from the page and the report flag
// alone.
CSectionPanel* CreatePagePanel(const QString&, const QString& page, bool report, int report_id, QWidget* parent)
{
    auto* panel = new CHtmlPagePanel(page, report, parent);
    // The id is stored after construction, so the panel's constructor cannot rely on it.
    panel->m_nReportId = report_id;
    return panel;
}
