// cell_edit.h -- the two-column report lists of the DHCP and DNS server
// panels and the in-place editor their cells are typed into.
#pragma once

#include <QLineEdit>
#include <QTreeWidget>

// A report list whose clicks its panel hears: on a row (item index) or
// beside the rows (-1, after a beep); double clicks with their position in
// the list's viewport.
class CClickListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CClickListCtrl(QWidget* parent = nullptr);

    // Appends an item with the two texts; answers its index.
    int AddRow(const QString& first, const QString& second);
    // The item at index, or -1 beside the rows, under a point of the viewport.
    int HitTest(const QPoint& pos) const;

signals:
    void RowClicked(int item);
    void DoubleClicked(const QPoint& pos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// The in-place editor of one list cell: red text on a pale blue ground.
class CCellEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CCellEdit(QWidget* parent = nullptr);

    static constexpr int TEXT_MAX = 79;
};
