// cell_edit.cpp -- the click list and the in-place cell editor.
#include "editors/cell_edit.h"

#include <QHeaderView>
#include <QMouseEvent>

#include "uikit/message_sink.h"

CClickListCtrl::CClickListCtrl(QWidget* parent) : QTreeWidget(parent)
{
    // A report list: no tree lines, rows selected whole, several at once,
    // the selection shown even without the focus.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    header()->setSectionsMovable(false);
}

int CClickListCtrl::AddRow(const QString& first, const QString& second)
{
    auto* item = new QTreeWidgetItem(this, {first, second});
    return indexOfTopLevelItem(item);
}

int CClickListCtrl::HitTest(const QPoint& pos) const
{
    QTreeWidgetItem* item = itemAt(pos);
    return item ? indexOfTopLevelItem(item) : -1;
}

void CClickListCtrl::mousePressEvent(QMouseEvent* event)
{
    // The list's own selection handling comes first.
    QTreeWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const int item = HitTest(event->position().toPoint());
    if (item < 0)
        MessageBeep();
    emit RowClicked(item);
}

void CClickListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        emit DoubleClicked(event->position().toPoint());
}

CCellEdit::CCellEdit(QWidget* parent) : QLineEdit(parent)
{
    QPalette colours = palette();
    colours.setColor(QPalette::Base, QColor(240, 240, 255));
    colours.setColor(QPalette::Text, QColor(255, 0, 0));
    setPalette(colours);
    setAutoFillBackground(true);
    setMaxLength(TEXT_MAX);
}
