// section_tree.h -- the tree of sections, reports and live items beside the
// current panel: each item's verification state as an image and its
// messages as a tooltip; choosing an item shows its section.
#pragma once

#include <QIcon>
#include <QString>
#include <QTreeWidget>

#include <functional>
#include <vector>

class CSectionNode;

// Items hold at most this many node indexes' texts.
constexpr int TREE_TEXT_SLOTS = 80;
// A section's tooltip shows at most this many of its messages.
constexpr int TREE_TIP_MAX_LINES = 40;
// The tree control of the view's template.
constexpr int IDC_SECTION_TREE = 1007;

class CSectionTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit CSectionTree(QWidget* parent);

    // Prepares the control before the items go in.
    void InitTree();
    // A group goes at the root, last; any other item under the last group,
    // sorted by title among its siblings.
    void InsertSectionItem(CSectionNode* node);
    // Makes the node's item the current one (which shows its section).
    void SelectSection(int node_index);
    // Runs the verification once, then refreshes the item, its children and,
    // for a group, the groups after it.
    void RefreshItemStatus(QTreeWidgetItem* item);
    // Takes the item's state from its node, passes its messages and state up
    // to its group, and answers the state.
    int UpdateItemStatus(QTreeWidgetItem* item);
    virtual bool DeleteAllItems();
    void SetBackgroundColour();

    // The first item at the root, or null.
    QTreeWidgetItem* GetRootItem() const;
    // The node index an item stands for (-1 for none) and its state.
    static int NodeIndex(const QTreeWidgetItem* item);
    static int ItemState(const QTreeWidgetItem* item);
    // The tooltip of an item's text: the text as it is, never markup.
    static QString ToolTipOf(const QString& text);
    // The text of a verification slot for its item: the first messages,
    // then how many more the report holds.
    static QString SlotToolText(const char* text, size_t length);

    QString m_ItemTexts[TREE_TEXT_SLOTS];
    std::vector<QIcon> m_ImageList;
    bool m_bDeletingAll = false;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void KeepRefusedSelection(const std::function<void()>& handle);
    void OnSelChanged(QTreeWidgetItem* item, QTreeWidgetItem* old_item);
    void OnClick(QTreeWidgetItem* item);
    void RefreshItem(QTreeWidgetItem* item);
    void SetItemState(QTreeWidgetItem* item, int state);
    void UpdateItemTool(QTreeWidgetItem* item);
    QTreeWidgetItem* NextSibling(QTreeWidgetItem* item) const;

    bool m_bRefused = false;
};

// Section switches from the tree's selection are taken while set.
extern bool g_bTreeSelChangeEnabled;
extern QTreeWidgetItem* g_hLastClickedItem;
extern QTreeWidgetItem* g_hLastGroupItem;
