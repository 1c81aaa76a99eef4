// html_page_panel.h -- the report and help pages of the tree: a page view
// over one local HTML file, written first for a report.
#pragma once

#include <QString>

#include "shell/section_panel.h"

class CWebBrowser2;

constexpr int IDC_HTML_BROWSER = 1188;
// Report ids from this one on are the console's own (verification, summary).
constexpr int REPORT_ID_OWN = 100;
constexpr int REPORT_ID_VERIFICATION = 100;
constexpr int REPORT_ID_SUMMARY = 101;

class CHtmlPagePanel : public CSectionPanel {
    Q_OBJECT
public:
    CHtmlPagePanel(const QString& page, bool report, QWidget* parent);

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    // Writes the report again and shows it anew; true.
    bool Reload() override;
    bool Save(CDataExchange*) override { return false; }
    void OnUpdateSave(CCmdUI* ui) override;

    // The page's file: beside the program in "reports" or "help", else in
    // the user's private temporary folder; empty when there is none.
    QString GetPagePath() const;
    // An empty path is the page's own.
    void Navigate(const QString& path = QString());
    // Nothing for a help page (true). False, after its message, when the
    // report could not be written.
    bool WriteReportPage(const QString& path);

    CWebBrowser2* m_Browser;
    bool m_bReport;
    QString m_strPage;
    int m_nReportId = 0;

protected:
    // Shows the page at path once it was written, else nothing at all.
    void Show(const QString& path, bool written);
    void resizeEvent(QResizeEvent* event) override;
};
