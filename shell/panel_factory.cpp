// panel_factory.cpp -- the panels of the tree's items.
#include "shell/panel_factory.h"

#include "editors/contact_panel.h"
#include "editors/placeholder_panel.h"
#include "editors/protocols_panel.h"
#include "editors/runtime_version_panel.h"

CSectionPanel* CreateSectionPanel(int template_id, const QString& title, QWidget* parent)
{
    switch (template_id) {
    case IDD_CONTACT_PANEL:
        return new CContactInfoPanel(parent);
    case IDD_VERSION_PANEL:
        return new CVersionPanel(parent);
    case IDD_PROTOCOLS_PANEL:
        return new CProtocolsPanel(parent);
    default:
        return new CPlaceholderPanel(template_id, title, parent);
    }
}

CSectionPanel* CreatePagePanel(const QString& title, const QString&, bool, int, QWidget* parent)
{
    // The pages come with their browser panel.
    return new CPlaceholderPanel(IDD_HTML_PAGE_PANEL, title, parent);
}
