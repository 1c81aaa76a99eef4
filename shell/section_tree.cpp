// section_tree.cpp -- the section tree.
#include "shell/section_tree.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cstring>

#include "reports/verify.h"
#include "shell/section_node.h"
#include "shell/velkadm_doc.h"
#include "shell/velkadm_view.h"
#include "uikit/res_strings.h"

// Builds the section tree, shows each item's state and messages, and turns a change of the current
// item into a section switch. Items carry a node index, and the node behind it is looked up
// through g_pView. RefreshItemStatus verifies the configuration, then RefreshItem walks the items
// while UpdateItemStatus takes states from the nodes and passes them up to the groups. A switch
// goes through OnSelChanged, which restores the old item when the view refuses. A group has to be
// inserted before its items, because g_hLastGroupItem decides where they go.
bool g_bTreeSelChangeEnabled = true;
QTreeWidgetItem* g_hLastClickedItem = nullptr;
QTreeWidgetItem* g_hLastGroupItem = nullptr;

namespace {

constexpr int NODE_ROLE = Qt::UserRole;
// Holds an image number, not a state: SetItemState stores twice the state and ItemState halves it,
// so images 4 and 5 both read as state 2.
constexpr int IMAGE_ROLE = Qt::UserRole + 1;
constexpr int IMAGE_SIZE = 16;
constexpr int ITEM_HEIGHT = 18;

// Every row is as high as the state images want.
class CItemHeightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(ITEM_HEIGHT);
        return size;
    }
};

// The image of a state: coloured discs, nothing, a black ring.
QPixmap draw_state(int state)
{
    QPixmap pixmap(IMAGE_SIZE, IMAGE_SIZE);
    // A new pixmap has undefined contents until it is filled, and STATE_NONE returns it with
    // nothing else drawn.
    pixmap.fill(Qt::transparent);
    if (state == STATE_NONE)
        return pixmap;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The disc runs from 2.5 to 13.5, centred in the 16 pixels, with room left for the ring's
    // wider pen.
    QRectF disc(2.5, 2.5, 11, 11);
    if (state == STATE_LIVE) {
        painter.setPen(QPen(Qt::black, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(disc);
        return pixmap;
    }
    // Indexed by state. The empty colour only holds the place of STATE_NONE, which has returned by
    // now, so that STATE_OFFLINE finds its grey at index 5.
    static const QColor fills[] = {QColor(0, 168, 0), QColor(255, 214, 0), QColor(220, 0, 0), QColor(255, 255, 255),
                                   QColor(), QColor(150, 150, 150)};
    painter.setPen(QPen(QColor(64, 64, 64), 1));
    painter.setBrush(fills[state]);
    painter.drawEllipse(disc);
    return pixmap;
}

}  // namespace

CSectionTree::CSectionTree(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("id%1").arg(IDC_SECTION_TREE));
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(IMAGE_SIZE, IMAGE_SIZE));
    setItemDelegate(new CItemHeightDelegate(this));
    // Two images per state, normal and selected, alike.
    for (int state = 0; state < STATE_COUNT; state++) {
        QPixmap image = draw_state(state);
        QIcon icon(image);
        // Without a pixmap of its own for the selected mode, Qt would derive one, and styles
        // usually tint it with the highlight colour.
        icon.addPixmap(image, QIcon::Selected);
        m_ImageList.push_back(icon);
        m_ImageList.push_back(icon);
    }
    connect(this, &QTreeWidget::currentItemChanged, this, &CSectionTree::OnSelChanged);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) { OnClick(item); });
}

void CSectionTree::InitTree()
{
    setFont(QApplication::font());
    SetBackgroundColour();
    RefreshItemStatus(GetRootItem());
}

void CSectionTree::SetBackgroundColour()
{
    // A shade lighter than the desktop's menus.
    QColor menu = QApplication::palette("QMenu").color(QPalette::Window);
    // The same amount is added to each channel, limited so that none passes 255. A menu colour of
    // 200, 210, 220 gives min(37, 55, 45, 35) = 35 and so 235, 245, 255.
    int a = std::min({37, 255 - menu.red(), 255 - menu.green(), 255 - menu.blue()});
    QPalette colours = palette();
    colours.setColor(QPalette::Base, QColor(menu.red() + a, menu.green() + a, menu.blue() + a));
    setPalette(colours);
}

void CSectionTree::changeEvent(QEvent* event)
{
    // The background is a fixed colour worked out from the menu palette, so it has to be worked
    // out again when the application's palette changes.
    if (event->type() == QEvent::ApplicationPaletteChange)
        SetBackgroundColour();
    QTreeWidget::changeEvent(event);
}

QTreeWidgetItem* CSectionTree::GetRootItem() const
{
    return topLevelItemCount() > 0 ? topLevelItem(0) : nullptr;
}

int CSectionTree::NodeIndex(const QTreeWidgetItem* item)
{
    bool ok = false;
    // An item without a stored index fails the conversion, and a null item never sets ok; both
    // answer -1.
    int index = item ? item->data(0, NODE_ROLE).toInt(&ok) : -1;
    return ok ? index : -1;
}

int CSectionTree::ItemState(const QTreeWidgetItem* item)
{
    return item ? item->data(0, IMAGE_ROLE).toInt() / 2 : STATE_NONE;
}

void CSectionTree::SetItemState(QTreeWidgetItem* item, int state)
{
    item->setData(0, IMAGE_ROLE, 2 * state);
    item->setIcon(0, m_ImageList[static_cast<size_t>(2 * state)]);
}

void CSectionTree::InsertSectionItem(CSectionNode* node)
{
    tree_item_desc desc;
    node->GetTreeItem(&desc);
    auto* item = new QTreeWidgetItem(QStringList(desc.text));
    item->setData(0, NODE_ROLE, desc.data);
    item->setData(0, IMAGE_ROLE, desc.image);
    // The clamp protects only the icon lookup; the image number is stored above as the node gave
    // it.
    item->setIcon(0, m_ImageList[static_cast<size_t>(std::clamp(desc.image, 0, 2 * STATE_COUNT - 1))]);
    QFont font = item->font(0);
    font.setBold(desc.bold);
    item->setFont(0, font);
    if (desc.has_children) {
        // Shows the expand marker even while the group has no children yet.
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        addTopLevelItem(item);
        g_hLastGroupItem = item;
    } else {
        // Sorted by title among its siblings, as the items of a group read.
        QTreeWidgetItem* parent = g_hLastGroupItem ? g_hLastGroupItem : invisibleRootItem();
        int at = 0;
        // Stops at the first sibling that sorts after the new title: "beta" going into "Alpha",
        // "Gamma" lands at 1. Equal titles keep their order of insertion, because the comparison
        // passes over them.
        while (at < parent->childCount() &&
               parent->child(at)->text(0).compare(desc.text, Qt::CaseInsensitive) <= 0)
            at++;
        parent->insertChild(at, item);
    }
    node->m_hItem = item;
}

void CSectionTree::SelectSection(int node_index)
{
    CSectionNode* node = g_pView ? g_pView->GetNode(node_index) : nullptr;
    // If the item is already current, Qt reports no change and the section is not shown again.
    if (node && node->m_hItem)
        setCurrentItem(node->m_hItem);
}

bool CSectionTree::DeleteAllItems()
{
    // Clearing can change the current item as items go; while this is set, OnSelChanged shows no
    // section for those changes. The two pointers reset below would otherwise point at deleted
    // items.
    m_bDeletingAll = true;
    clear();
    m_bDeletingAll = false;
    g_hLastClickedItem = nullptr;
    g_hLastGroupItem = nullptr;
    return true;
}

void CSectionTree::RefreshItemStatus(QTreeWidgetItem* item)
{
    if (!item)
        return;
    CVelkadmDoc* document = GetCurrentDocument();
    // While a transfer owns the document, its configuration is not to be read.
    if (document && document->m_bTransferActive)
        return;
    // The configuration does not change during a refresh: one run serves
    // every item.
    if (document)
        verify_config(&document->m_Config);
    RefreshItem(item);
}

QTreeWidgetItem* CSectionTree::NextSibling(QTreeWidgetItem* item) const
{
    // Qt answers null for an index past the end, so the last sibling needs no check of its own.
    if (QTreeWidgetItem* parent = item->parent())
        return parent->child(parent->indexOfChild(item) + 1);
    return topLevelItem(indexOfTopLevelItem(item) + 1);
}

void CSectionTree::RefreshItem(QTreeWidgetItem* item)
{
    int index = NodeIndex(item);
    if (index >= 0 && index < TREE_TEXT_SLOTS)
        m_ItemTexts[index].clear();
    // Texts and states start afresh before the children are visited, because UpdateItemStatus only
    // appends to a group's text and mostly only worsens its state; old results would otherwise
    // linger.
    SetItemState(item, STATE_INACTIVE);
    if (item->childCount() > 0) {
        for (int i = 0; i < item->childCount(); i++)
            RefreshItem(item->child(i));
        // Only an item with children goes on to its sibling. Items inside a group are already
        // reached by the loop above.
        if (QTreeWidgetItem* next = NextSibling(item))
            RefreshItem(next);
    }
    UpdateItemStatus(item);
}

int CSectionTree::UpdateItemStatus(QTreeWidgetItem* item)
{
    int index = NodeIndex(item);
    CSectionNode* node = g_pView ? g_pView->GetNode(index) : nullptr;
    if (!node || index >= TREE_TEXT_SLOTS)
        return STATE_NORMAL;
    int state = node->GetImageState();
    bool pass_up = true;
    QString& text = m_ItemTexts[index];
    CVelkadmDoc* document = GetCurrentDocument();
    if ((state == STATE_WARNINGS || state == STATE_ERRORS) && document && node->m_nSection >= 0 &&
        node->m_nSection < VERIFY_SLOTS) {
        const verify_result& slot = document->m_Config.verify[node->m_nSection];
        // The text is measured within the slot's stated length, so it need not end in a null
        // character.
        text = SlotToolText(slot.text, slot.text ? strnlen(slot.text, slot.length) : 0);
    } else if (state == STATE_OFFLINE) {
        text = LoadResString(IDS_ITEM_UNAVAILABLE);
        // The notice stays on the item itself; a group's tooltip does not collect it.
        pass_up = false;
    } else if (item->childCount() == 0) {
        text.clear();
    }
    UpdateItemTool(item);
    if (QTreeWidgetItem* parent = item->parent()) {
        int parent_index = NodeIndex(parent);
        // This appends on each call, so a group's text has to be emptied before a round of
        // updates, as RefreshItem does.
        if (pass_up && !text.isEmpty() && parent_index >= 0 && parent_index < TREE_TEXT_SLOTS) {
            QString& group_text = m_ItemTexts[parent_index];
            if (!group_text.isEmpty())
                group_text += QStringLiteral("\n\n");
            group_text += node->m_strTitle + QStringLiteral("\n") + text;
            UpdateItemTool(parent);
        }
        // A group shows the worst of its items: errors over warnings over
        // normal over inactive; live rings over grey.
        int group = ItemState(parent);
        // Starting from inactive, items that are normal, inactive and with warnings take the group
        // to normal, leave it there, then take it to warnings. An offline item leaves an inactive
        // group inactive. A group at errors or live falls to the default case and keeps its state.
        if (state != group) {
            switch (group) {
            case STATE_NONE:
                SetItemState(parent, state);
                break;
            case STATE_WARNINGS:
                if (state == STATE_ERRORS)
                    SetItemState(parent, state);
                break;
            case STATE_NORMAL:
                if (state == STATE_WARNINGS || state == STATE_ERRORS)
                    SetItemState(parent, state);
                break;
            case STATE_INACTIVE:
            case STATE_OFFLINE:
                if (state != STATE_OFFLINE)
                    SetItemState(parent, state);
                break;
            default:
                break;
            }
        }
    }
    // A group keeps the image its children gave it; its node's own state is answered but not
    // drawn.
    if (item->childCount() == 0)
        SetItemState(item, state);
    return state;
}

QString CSectionTree::SlotToolText(const char* text, size_t length)
{
    // A tooltip taller than the screen shows nothing useful, and a slot may
    // hold thousands of messages: the first lines are shown with a count of
    // the rest.
    const char* end = text + length;
    const char* cut = text;
    int lines = 0;
    // After the loop, cut stands just past the last line shown, or at end when the whole text
    // fits.
    while (cut < end && lines < TREE_TIP_MAX_LINES) {
        const char* line_end = static_cast<const char*>(std::memchr(cut, '\n', static_cast<size_t>(end - cut)));
        cut = line_end ? line_end + 1 : end;
        lines++;
    }
    qsizetype shown = cut - text;
    if (shown > 0 && text[shown - 1] == '\n')
        shown--;   // without the final line break
    QString tip = QString::fromLatin1(text, shown);
    if (cut < end) {
        // Counts the lines left out, adding one when the last has no line break. With 42 lines,
        // two remain: one break plus one if the text ends without a break, or two breaks if it
        // ends with one.
        const qsizetype rest = std::count(cut, end, '\n') + (end[-1] == '\n' ? 0 : 1);
        tip += QLatin1Char('\n') + AfxFormatString1(IDS_MORE_MESSAGES, QString::number(rest));
    }
    return tip;
}

QString CSectionTree::ToolTipOf(const QString& text)
{
    // Wrapping an empty text would give a tooltip that is not empty, and a blank box could appear.
    if (text.isEmpty())
        return QString();
    // Tooltips take markup for rich text: the text goes in escaped, its line
    // breaks and blanks kept, its lines starting at the left whatever
    // alignment the desktop gives tooltips.
    return QStringLiteral("<p align=\"left\" style=\"white-space:pre\">") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

void CSectionTree::UpdateItemTool(QTreeWidgetItem* item)
{
    int index = NodeIndex(item);
    if (index >= 0 && index < TREE_TEXT_SLOTS)
        item->setToolTip(0, ToolTipOf(m_ItemTexts[index]));
}

void CSectionTree::OnSelChanged(QTreeWidgetItem* item, QTreeWidgetItem* old_item)
{
    if (g_bTreeSelChangeEnabled && !m_bDeletingAll && item && g_pView) {
        scrollToItem(item);
        if (g_pView->ShowSection(NodeIndex(item)) != 0) {
            // Refused: the old item comes back, without showing anything.
            g_bTreeSelChangeEnabled = false;
            m_bRefused = true;
            if (old_item) {
                scrollToItem(old_item);
                // Enters this method again through currentItemChanged; the cleared flag keeps that
                // inner call from asking the view, and the inner call sets the flag again as it
                // ends.
                setCurrentItem(old_item);
            }
        }
    }
    g_bTreeSelChangeEnabled = true;
}

void CSectionTree::mousePressEvent(QMouseEvent* event)
{
    KeepRefusedSelection([&] { QTreeWidget::mousePressEvent(event); });
}

void CSectionTree::keyPressEvent(QKeyEvent* event)
{
    KeepRefusedSelection([&] { QTreeWidget::keyPressEvent(event); });
}

void CSectionTree::KeepRefusedSelection(const std::function<void()>& handle)
{
    // Cleared first, so that only a refusal during this press or key counts, not one from an
    // earlier switch.
    m_bRefused = false;
    handle();
    // The press or key selects the item it went to after that item's switch
    // was refused: the selection goes back to the current item too.
    if (m_bRefused && currentItem()) {
        g_bTreeSelChangeEnabled = false;
        // Changes which row is selected but not the current item, which OnSelChanged has already
        // put back.
        selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        g_bTreeSelChangeEnabled = true;
    }
    m_bRefused = false;
}

// The first click on an item shows it through the selection change, and this method only records
// it; a second click finds it recorded and shows it again. After a refused switch the clicked item
// is not the current one, so nothing is shown.
void CSectionTree::OnClick(QTreeWidgetItem* item)
{
    // Clicking the item shown once more shows it again (a page is made anew,
    // a section committed and refilled).
    if (item && item == g_hLastClickedItem && item == currentItem() && g_pView)
        g_pView->ShowSection(NodeIndex(item));
    g_hLastClickedItem = item;
}
