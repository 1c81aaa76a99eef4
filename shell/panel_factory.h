// panel_factory.h -- makes the panel of a tree item: the section editors by
// their dialog template, the report and help pages, and a labelled
// placeholder for what is not built yet.
#pragma once

#include <QString>

class CSectionPanel;
class QWidget;

// The template of the report and help page panel.
constexpr int IDD_HTML_PAGE_PANEL = 194;

CSectionPanel* CreateSectionPanel(int template_id, const QString& title, QWidget* parent);
CSectionPanel* CreatePagePanel(const QString& title, const QString& page, bool report, int report_id,
                               QWidget* parent);
