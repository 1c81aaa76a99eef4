// panel_factory.cpp -- the panels of the tree's items.
#include "shell/panel_factory.h"

#include "editors/aliases_panel.h"
#include "editors/contact_panel.h"
#include "editors/mappings_panel.h"
#include "editors/netinfo_panel.h"
#include "editors/pass_hosts_panel.h"
#include "editors/placeholder_panel.h"
#include "editors/protocols_panel.h"
#include "editors/runtime_version_panel.h"
#include "editors/static_routes_panel.h"
#include "editors/time_groups_panel.h"
#include "editors/tunnels_panel.h"

CSectionPanel* CreateSectionPanel(int template_id, const QString& title, QWidget* parent)
{
    switch (template_id) {
    case IDD_CONTACT_PANEL:
        return new CContactInfoPanel(parent);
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
    case IDD_TIME_GROUPS_PANEL:
        return new CTimeGroupsPanel(parent);
    case IDD_NETINFO_PANEL:
        return new CNetworkInfoPanel(parent);
    default:
        return new CPlaceholderPanel(template_id, title, parent);
    }
}

CSectionPanel* CreatePagePanel(const QString& title, const QString&, bool, int, QWidget* parent)
{
    // The pages come with their browser panel.
    return new CPlaceholderPanel(IDD_HTML_PAGE_PANEL, title, parent);
}
