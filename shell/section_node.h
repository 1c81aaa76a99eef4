// section_node.h -- the objects behind the section tree's items: what each
// item stands for, its state image and the panel it shows.
#pragma once

#include <QString>

#include <memory>
#include <vector>

struct config_image;
class CSectionPanel;
class QTreeWidgetItem;

// Item states: the image pair 2s, 2s + 1 of the tree's image list.
constexpr int STATE_NORMAL = 0;      // verified without warnings or errors
constexpr int STATE_WARNINGS = 1;
constexpr int STATE_ERRORS = 2;
constexpr int STATE_INACTIVE = 3;    // inactive or empty section, or no document
constexpr int STATE_NONE = 4;        // group, help page, item without a status index
constexpr int STATE_OFFLINE = 5;     // live item without a connection
constexpr int STATE_LIVE = 6;        // live item while connected; generated report
constexpr int STATE_COUNT = 7;

// The description an item is inserted with.
struct tree_item_desc {
    QString text;
    int image = 0;
    int selected_image = 0;
    bool has_children = false;
    bool bold = false;
    int data = -1;
};

class CSectionNode {
public:
    CSectionNode(const QString& title, int section);
    virtual ~CSectionNode();
    CSectionNode(const CSectionNode&) = delete;
    CSectionNode& operator=(const CSectionNode&) = delete;

    // TRUE: makes the node's panel on first use, places it in the section
    // pane and shows it. FALSE: deletes the panel.
    virtual void Show(bool show);
    virtual int GetImageState();
    // 2 for errors, 1 for warnings, else 0 (also without a document).
    virtual int GetSectionStatus(int section);
    virtual void GetTreeItem(tree_item_desc* item);

    bool m_bHasChildren = false;
    CSectionPanel* m_pPanel = nullptr;
    QTreeWidgetItem* m_hItem = nullptr;
    int m_nSection;                  // verification slot, -1 for none
    int m_nNodeIndex = -1;
    QString m_strTitle = QStringLiteral("Unknown??");

protected:
    // Puts a new panel in the pane and keeps it.
    void PlacePanel(CSectionPanel* panel);
};

// A section item, the Version item and the message log item: the panel
// factory makes the panel of its template. An inactive rule gives state 3;
// a live item is 6 while connected, 5 without.
using inactive_rule = bool (*)(const config_image* image);

class CPanelNode : public CSectionNode {
public:
    CPanelNode(const QString& title, int section, int template_id, inactive_rule inactive, bool live);

    void Show(bool show) override;
    int GetImageState() override;

    int m_nTemplateId;
    inactive_rule m_pInactive;
    bool m_bLive;
};

// A group item (its help page) or a report page.
class CHtmlPageNode : public CSectionNode {
public:
    CHtmlPageNode(const QString& title, const QString& page, int report_id, bool has_children);

    void Show(bool show) override;
    int GetImageState() override;
    void GetTreeItem(tree_item_desc* item) override;

    bool m_bReport;
    QString m_strPage;
    int m_nReportId;   // 0 help page, 1-6 appliance report, 100 verification, 101 summary
};

// The 47 nodes in node-index order.
constexpr int SECTION_NODE_COUNT = 47;
std::vector<std::unique_ptr<CSectionNode>> MakeSectionNodes();

// Node indexes the view names.
constexpr int NODE_BASIC = 0;
constexpr int NODE_CONTACT = 1;
constexpr int NODE_NETINFO = 3;
constexpr int NODE_VERSION = 35;
