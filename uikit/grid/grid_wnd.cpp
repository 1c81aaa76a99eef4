// grid_wnd.cpp -- the window grid: its table model, selection model with
// the current-cell veto, and the delegate that runs the cell controls.
#include "uikit/grid/grid_wnd.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QCursor>
#include <QTimer>

#include <algorithm>

#include "uikit/data_exchange.h"
#include "uikit/grid/grid_controls.h"
#include "uikit/grid/grid_kit.h"
#include "uikit/grid/grid_layout.h"

// ---- the kit's factory ----

namespace {

// Runs a table view whose model keeps the cells, headers included, as styles. Cell controls, made
// on first use through the installed factory, give display texts and editors. A user's edit goes
// from the delegate into the model's setData, which reports it to the grid; program writes go
// straight to the cells. Moves of the current cell pass one approval step, which first stores an
// open editor's value, and a counter tells it whether the program or the user is moving. Grid rows
// and columns start at 1 with 0 for headers, Qt indexes at 0, so crossings add or take 1.
std::unique_ptr<CGridControlFactoryBase>& factory_slot()
{
    static std::unique_ptr<CGridControlFactoryBase> factory;
    return factory;
}

}  // namespace

// Installing a new factory destroys the one before it, so a pointer got earlier from
// GridKitFactory must not be kept across this call.
void GridKitInit(std::unique_ptr<CGridControlFactoryBase> factory)
{
    factory_slot() = std::move(factory);
}

CGridControlFactoryBase* GridKitFactory()
{
    return factory_slot().get();
}

// ---- the table model: every cell of the grid, headers included ----

struct grid_cell {
    CGridStyle style;
    // The program's own data for the cell. It sits in the cell and not in a table by row number,
    // so it travels with its row when rows are inserted, removed or moved.
    QVariant item;
};

// cells[row][col] for row 0..rows and col 0..cols; the table shows data
// row r, column c as its cell (r - 1, c - 1).
class CGridModel : public QAbstractTableModel {
public:
    // Row 0 (the column headers) with its cell 0 exists from the start.
    explicit CGridModel(CGridWnd* grid)
        : QAbstractTableModel(grid), m_pGrid(grid), m_cells(1, std::vector<grid_cell>(1))
    {
    }

    // Qt asks with a valid parent for the children of a cell; a flat table has none, so the answer
    // is 0 there.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(Rows());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(Cols());
    }

    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Row 0 is in m_cells from construction and is never counted, so the subtraction cannot go
    // below zero as long as that row stays.
    ROWCOL Rows() const { return static_cast<ROWCOL>(m_cells.size() - 1); }
    // The column count comes from the column styles and not from the cell rows. SetCols must
    // therefore resize both together: with n column styles, each row holds n + 1 cells.
    ROWCOL Cols() const { return static_cast<ROWCOL>(m_colStyles.size()); }
    bool Valid(ROWCOL row, ROWCOL col) const { return row <= Rows() && col <= Cols(); }

    // No bounds check here: callers test Valid or clamp their range first.
    grid_cell& Cell(ROWCOL row, ROWCOL col) { return m_cells[row][col]; }
    const grid_cell& Cell(ROWCOL row, ROWCOL col) const { return m_cells[row][col]; }
    const CGridStyle* ColumnStyle(ROWCOL col) const
    {
        return col >= 1 && col <= Cols() ? &m_colStyles[col - 1] : nullptr;
    }
    // Replaces the column's whole style, where ChangeStyle would merge. The column must be in
    // 1..Cols(); CGridWnd::SetColumnStyle checks that before it calls.
    void SetColumnStyle(ROWCOL col, const CGridStyle& style)
    {
        m_colStyles[col - 1] = style;
        Changed(0, col, Rows(), col);
    }

    void SetRows(ROWCOL rows);
    void SetCols(ROWCOL cols);
    void InsertAt(ROWCOL row, ROWCOL count);
    void RemoveRange(ROWCOL from, ROWCOL to);
    bool Move(ROWCOL from, ROWCOL to, ROWCOL dest);
    // Tells the view that the cells of the range changed.
    void Changed(ROWCOL top, ROWCOL left, ROWCOL bottom, ROWCOL right);

private:
    // One cell more than there are columns, for the row header in cell 0.
    std::vector<grid_cell> NewRow() const { return std::vector<grid_cell>(Cols() + 1); }

    CGridWnd* m_pGrid;
    std::vector<std::vector<grid_cell>> m_cells;
    std::vector<CGridStyle> m_colStyles;
};

QVariant CGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const ROWCOL row = static_cast<ROWCOL>(index.row()) + 1;
    const ROWCOL col = static_cast<ROWCOL>(index.column()) + 1;
    // The full look, with what GetCellStyle adds, because this is what gets shown. The editing
    // paths below use BaseStyle instead.
    const CGridStyle style = m_pGrid->GetStyleRowCol(row, col);
    const CGridControl* control = m_pGrid->ControlOf(style);
    switch (role) {
    case Qt::DisplayRole:
        return control->GetDisplayText(style);
    case Qt::EditRole:
        return style.GetValue();
    case Qt::CheckStateRole:
        // Only the exact text "1" is checked; an empty value or "0" shows an unchecked box. Other
        // controls return an empty variant, which keeps Qt from drawing a box at all.
        if (control->IsCheckBox())
            return style.GetValue() == QLatin1String("1") ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::TextAlignmentRole:
        return static_cast<int>(style.GetHorizontalAlignment() | Qt::AlignVCenter);
    // A style may set an invalid colour to take away one set before: the
    // cell then has the grid's normal look.
    case Qt::BackgroundRole:
        if (auto colour = style.GetInterior(); colour && colour->isValid())
            return QBrush(*colour);
        return QVariant();
    case Qt::ForegroundRole:
        if (auto colour = style.GetTextColor(); colour && colour->isValid())
            return QBrush(*colour);
        return QVariant();
    default:
        return QVariant();
    }
}

// Only the user's edits come through here; the program writes the cells.
bool CGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    const ROWCOL row = static_cast<ROWCOL>(index.row()) + 1;
    const ROWCOL col = static_cast<ROWCOL>(index.column()) + 1;
    const CGridStyle style = m_pGrid->BaseStyle(row, col);
    // Protection is tested again here and not only in flags, so a value that arrives by another
    // way, such as TransferCurrentCell, cannot change a read-only or disabled cell.
    if (style.GetReadOnly() || !style.GetEnabled())
        return false;
    QString text;
    if (role == Qt::CheckStateRole)
        text = value.value<Qt::CheckState>() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0");
    else if (role == Qt::EditRole)
        text = value.toString();
    else
        return false;
    // An unchanged text counts as success but is not reported as an edit. Storing the same open
    // editor twice therefore marks and announces the cell only once.
    if (text == style.GetValue())
        return true;
    // The text goes into the cell's own style; the column's style, which may hold a default value,
    // stays as it is. The write comes before OnUserEdit so that the grid's hook already reads the
    // new value.
    Cell(row, col).style.SetValue(text);
    Changed(row, col, row, col);
    m_pGrid->OnUserEdit(row, col);
    return true;
}

Qt::ItemFlags CGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const ROWCOL row = static_cast<ROWCOL>(index.row()) + 1;
    const ROWCOL col = static_cast<ROWCOL>(index.column()) + 1;
    // Not through GetCellStyle: the selection asks the flags, and the
    // look may depend on the selection.
    const CGridStyle style = m_pGrid->BaseStyle(row, col);
    // A disabled cell has no flags at all, so the user can neither select nor edit it.
    if (!style.GetEnabled())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (style.GetReadOnly())
        return flags;
    const CGridControl* control = m_pGrid->ControlOf(style);
    // A check box is toggled through the check state role and a push button is clicked, so neither
    // is given the editable flag that would open an editor.
    if (control->IsCheckBox())
        flags |= Qt::ItemIsUserCheckable;
    else if (!control->IsPushButton())
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant CGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section < 0)
        return QVariant();
    const ROWCOL n = static_cast<ROWCOL>(section) + 1;
    const bool horizontal = orientation == Qt::Horizontal;
    if (horizontal ? n > Cols() : n > Rows())
        return QVariant();
    const CGridStyle style = horizontal ? m_pGrid->GetStyleRowCol(0, n) : m_pGrid->GetStyleRowCol(n, 0);
    switch (role) {
    case Qt::DisplayRole:
        // Row headers without a text of their own count the rows.
        if (!horizontal && !style.HasValue())
            return QString::number(n);
        return style.GetValue();
    case Qt::TextAlignmentRole:
        if (horizontal)
            return static_cast<int>(style.GetHorizontalAlignment() | Qt::AlignVCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

// Growing from 3 to 5 rows inserts 2 rows at row 4; shrinking from 5 to 3 removes rows 4 to 5. An
// equal count does nothing.
void CGridModel::SetRows(ROWCOL rows)
{
    const ROWCOL now = Rows();
    if (rows > now)
        InsertAt(now + 1, rows - now);
    else if (rows < now)
        RemoveRange(rows + 1, now);
}

void CGridModel::SetCols(ROWCOL cols)
{
    const ROWCOL now = Cols();
    if (cols > now) {
        // Qt wants the first and last new column, counted from 0: growing from 3 to 5 columns
        // announces 3 to 4. The cells may change only between the begin and end calls, or the view
        // would work with stale counts.
        beginInsertColumns(QModelIndex(), static_cast<int>(now), static_cast<int>(cols - 1));
        for (auto& row : m_cells)
            row.resize(cols + 1);
        m_colStyles.resize(cols);
        endInsertColumns();
    } else if (cols < now) {
        // Cut columns lose their values, item data and column styles; growing again later gives
        // empty ones.
        beginRemoveColumns(QModelIndex(), static_cast<int>(cols), static_cast<int>(now - 1));
        for (auto& row : m_cells)
            row.resize(cols + 1);
        m_colStyles.resize(cols);
        endRemoveColumns();
    }
}

void CGridModel::InsertAt(ROWCOL row, ROWCOL count)
{
    if (count == 0)
        return;
    // Inserting 2 rows at grid row 4 announces Qt rows 3 to 4. A count of 0 has returned above,
    // since it would give a last row before the first one.
    beginInsertRows(QModelIndex(), static_cast<int>(row - 1), static_cast<int>(row + count - 2));
    m_cells.insert(m_cells.begin() + row, count, NewRow());
    endInsertRows();
}

// Both ends are included and must be data rows with from <= to; from 0 would erase the header row
// on which Rows() depends. RemoveRows checks the range, and SetRows passes a fitting one.
void CGridModel::RemoveRange(ROWCOL from, ROWCOL to)
{
    beginRemoveRows(QModelIndex(), static_cast<int>(from - 1), static_cast<int>(to - 1));
    m_cells.erase(m_cells.begin() + from, m_cells.begin() + to + 1);
    endRemoveRows();
}

// Here dest is the row where the block's first row stands after the move. With 7 rows, moving rows
// 2 to 3 to dest 5 leaves them as rows 5 and 6, and the former rows 4 to 6 close up to 2 to 4.
bool CGridModel::Move(ROWCOL from, ROWCOL to, ROWCOL dest)
{
    if (dest == from)
        return true;
    const ROWCOL count = to - from + 1;
    // Qt names the place by the row before which the block goes, counted
    // before the move.
    const int before = dest < from ? static_cast<int>(dest - 1) : static_cast<int>(dest - 1 + count);
    // For rows 2 to 3 going to dest 5 the place is 5 - 1 + 2 = 6. Qt refuses a place inside or
    // right beside the block; dest == from, the case that would give one, has returned above.
    if (!beginMoveRows(QModelIndex(), static_cast<int>(from - 1), static_cast<int>(to - 1), QModelIndex(), before))
        return false;
    auto first = m_cells.begin() + from;
    auto last = m_cells.begin() + to + 1;
    // A rotation shifts the rows between the old and the new place without copying the block
    // aside. Moving up, the block comes to the front of the rotated range; moving down, the rows
    // after it come to the front.
    if (dest < from)
        std::rotate(m_cells.begin() + dest, first, last);
    else
        std::rotate(first, last, m_cells.begin() + dest + count);
    endMoveRows();
    return true;
}

// Splits a grid range into the signals Qt has for it: header rows and columns go out as
// headerDataChanged, the rest as dataChanged. With 4 rows, the range (0, 2) to (4, 2) reports
// header section 1 and the cells from (0, 1) to (3, 1) in Qt's counting. A change of the corner
// cell (0, 0) alone sends no signal.
void CGridModel::Changed(ROWCOL top, ROWCOL left, ROWCOL bottom, ROWCOL right)
{
    if (top == 0 && left <= Cols() && right >= 1)
        emit headerDataChanged(Qt::Horizontal, static_cast<int>(std::max<ROWCOL>(left, 1) - 1),
                               static_cast<int>(std::min(right, Cols()) - 1));
    if (left == 0 && bottom >= 1 && Rows() >= 1)
        emit headerDataChanged(Qt::Vertical, static_cast<int>(std::max<ROWCOL>(top, 1) - 1),
                               static_cast<int>(std::min(bottom, Rows()) - 1));
    top = std::max<ROWCOL>(top, 1);
    left = std::max<ROWCOL>(left, 1);
    bottom = std::min(bottom, Rows());
    right = std::min(right, Cols());
    if (top <= bottom && left <= right)
        emit dataChanged(index(static_cast<int>(top - 1), static_cast<int>(left - 1)),
                         index(static_cast<int>(bottom - 1), static_cast<int>(right - 1)));
}

// ---- the selection model: the veto on the current cell ----

class CGridSelectionModel : public QItemSelectionModel {
public:
    CGridSelectionModel(QAbstractItemModel* model, CGridWnd* grid) : QItemSelectionModel(model, grid), m_pGrid(grid) {}

    // This override is the gate for moves of the current cell. It returns nothing, so a refused
    // move just leaves the current index as it was, and callers such as SetCurrentCell must
    // compare afterwards. The second argument is true while no program move is running, which
    // means the user is moving.
    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override
    {
        if (!m_pGrid->ApproveCurrentChange(index, m_pGrid->m_nProgramMove == 0))
            return;
        QItemSelectionModel::setCurrentIndex(index, command);
    }

private:
    CGridWnd* m_pGrid;
};

// ---- the delegate: cell controls edit and paint ----

class CGridDelegate : public QStyledItemDelegate {
public:
    explicit CGridDelegate(CGridWnd* grid) : QStyledItemDelegate(grid), m_pGrid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const CGridStyle style = StyleOf(index);
        QWidget* editor = m_pGrid->ControlOf(style)->CreateEditor(parent, style);
        // The grid remembers the open editor and its cell so that TransferCurrentCell can store
        // the value before the editor closes. A control that offers no editor returns null and
        // leaves that record alone.
        if (editor) {
            m_pGrid->m_pEditor = editor;
            m_pGrid->m_editIndex = index;
        }
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const CGridStyle style = StyleOf(index);
        m_pGrid->ControlOf(style)->SetEditorValue(editor, style);
    }

    // Goes through setData with the edit role, so that protection, the comparison with the old
    // text and the report to the grid apply to editor values as well.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const CGridStyle style = StyleOf(index);
        model->setData(index, m_pGrid->ControlOf(style)->GetEditorValue(editor), Qt::EditRole);
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override
    {
        // Only the recorded editor clears the record; destroying some other one must not make the
        // grid forget the editor that is open now.
        if (m_pGrid->m_pEditor == editor) {
            m_pGrid->m_pEditor = nullptr;
            m_pGrid->m_editIndex = QModelIndex();
        }
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    // Push buttons are drawn with the widget's own style, inset by one pixel on each side; other
    // cells take the normal item painting, which gets its texts, colours and check state from
    // data().
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const CGridStyle style = StyleOf(index);
        const CGridControl* control = m_pGrid->ControlOf(style);
        if (!control->IsPushButton()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionButton button;
        button.rect = option.rect.adjusted(1, 1, -1, -1);
        button.text = control->GetDisplayText(style);
        button.state = QStyle::State_Raised;
        if (style.GetEnabled() && !style.GetReadOnly())
            button.state |= QStyle::State_Enabled;
        QStyle* widget_style = option.widget ? option.widget->style() : QApplication::style();
        widget_style->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        const CGridStyle style = StyleOf(index);
        if (m_pGrid->ControlOf(style)->IsPushButton()) {
            // A button cell reacts to the release of the left button inside the cell, and only if
            // it is enabled and not read-only. Other events return false, so the base class never
            // starts its check box or editor handling for them.
            if (event->type() == QEvent::MouseButtonRelease) {
                auto* mouse = static_cast<QMouseEvent*>(event);
                if (mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint()) &&
                    style.GetEnabled() && !style.GetReadOnly()) {
                    m_pGrid->OnClickedButton(static_cast<ROWCOL>(index.row()) + 1,
                                             static_cast<ROWCOL>(index.column()) + 1);
                    return true;
                }
            }
            return false;
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    // Leaves out what GetCellStyle adds, so an override there changes neither which control edits
    // a cell nor whether the delegate draws and clicks it as a button.
    CGridStyle StyleOf(const QModelIndex& index) const
    {
        return m_pGrid->BaseStyle(static_cast<ROWCOL>(index.row()) + 1, static_cast<ROWCOL>(index.column()) + 1);
    }

    CGridWnd* m_pGrid;
};

// ---- the grid ----

CGridWnd::CGridWnd(QWidget* parent)
    : QTableView(parent),
      m_pModel(new CGridModel(this)),
      m_pDelegate(new CGridDelegate(this)),
      m_pEditControl(std::make_unique<CGridEditControl>(GRID_CTRL_EDIT))
{
    setModel(m_pModel);
    QItemSelectionModel* former = selectionModel();
    // setModel has just made a default selection model. It has to be swapped for the one with the
    // veto, and setSelectionModel does not delete the former one, hence the delete. The connection
    // to currentChanged comes after the swap, as it would otherwise hang on the deleted object.
    setSelectionModel(new CGridSelectionModel(m_pModel, this));
    delete former;
    setItemDelegate(m_pDelegate);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &CGridWnd::OnCurrentChanged);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    horizontalHeader()->setSectionsMovable(false);
    verticalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // The header handles its presses in its viewport, so the filter must sit there for eventFilter
    // to see them first.
    verticalHeader()->viewport()->installEventFilter(this);
}

CGridWnd::~CGridWnd()
{
    // The model, selection model and delegate call back into the grid: the
    // view lets go of them (and of an open editor) while the grid is whole.
    setModel(nullptr);
    setItemDelegate(nullptr);
}

// Runs its work once; later calls return at the start. The control types are registered before the
// abilities are switched on, and without a factory both steps are left out.
void CGridWnd::Initialize()
{
    if (m_bInitialized)
        return;
    if (CGridControlFactoryBase* factory = GridKitFactory()) {
        factory->RegisterControlTypes(this);
        factory->InitGridComponents(this);
    }
    // Set before the hook runs, so that a hook which calls Initialize again does not loop and code
    // it calls sees an initialized grid.
    m_bInitialized = true;
    OnGridInitialUpdate();
}

void CGridWnd::RegisterControl(int control_id, const QString& name)
{
    m_controlNames[control_id] = name;
}

bool CGridWnd::IsControlRegistered(int control_id) const
{
    return m_controlNames.count(control_id) != 0;
}

QString CGridWnd::GetControlName(int control_id) const
{
    auto it = m_controlNames.find(control_id);
    return it == m_controlNames.end() ? QString() : it->second;
}

// Gives null for a type that was never registered. Otherwise the control is made on the first
// request and kept, so the cells of one type share one control object, and a factory installed
// later does not replace controls already made.
CGridControl* CGridWnd::GetRegisteredControl(int control_id)
{
    if (!IsControlRegistered(control_id))
        return nullptr;
    auto it = m_controls.find(control_id);
    if (it != m_controls.end())
        return it->second.get();
    CGridControlFactoryBase* factory = GridKitFactory();
    std::unique_ptr<CGridControl> control = factory ? factory->CreateCellControl(control_id, this) : nullptr;
    // A registered type the factory cannot make shows its value and is not
    // edited: typing into a cell meant as a choice or a label would store
    // what no record can hold.
    if (!control)
        control = std::make_unique<CGridStaticControl>(control_id);
    CGridControl* result = control.get();
    m_controls[control_id] = std::move(control);
    return result;
}

// Never returns null: a style that names an unregistered type falls back to the grid's own edit
// control. The const_cast is there because the first request for a type creates its control,
// although asking for it leaves the grid's content alone.
CGridControl* CGridWnd::ControlOf(const CGridStyle& style) const
{
    CGridControl* control = const_cast<CGridWnd*>(this)->GetRegisteredControl(style.GetControl());
    return control ? control : m_pEditControl.get();
}

void CGridWnd::EnableUserResize(bool on)
{
    const QHeaderView::ResizeMode mode = on ? QHeaderView::Interactive : QHeaderView::Fixed;
    horizontalHeader()->setSectionResizeMode(mode);
    verticalHeader()->setSectionResizeMode(mode);
}

void CGridWnd::SetListBoxSelection(bool on)
{
    m_bListBox = on;
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Header clicks would select whole columns or the table.
    horizontalHeader()->setSectionsClickable(!on);
    setCornerButtonEnabled(!on);
}

bool CGridWnd::LoadLayout(int layout_id)
{
    const grid_layout* layout = FindGridLayout(layout_id);
    return layout && LoadLayout(*layout);
}

// Resizes the grid first, since SetValueRange ignores cells outside it. Column styles, titles and
// widths are replaced, but data cells that exist before and after keep their values and own
// styles. Header texts are set for as many rows as both the list and the row count cover; rows
// without a text show their number.
bool CGridWnd::LoadLayout(const grid_layout& layout)
{
    const int char_width = fontMetrics().averageCharWidth();
    SetColCount(static_cast<ROWCOL>(layout.columns.size()));
    SetRowCount(static_cast<ROWCOL>(std::max(layout.rows, 0)));
    SetValueRange(0, 0, QString::fromLatin1(layout.row_header_title));
    const QStringList headers = SplitChoiceList(QString::fromLatin1(layout.row_headers));
    for (int r = 0; r < headers.size() && r < layout.rows; r++)
        SetValueRange(static_cast<ROWCOL>(r) + 1, 0, headers[r]);
    verticalHeader()->setMinimumWidth(layout.row_header_width * char_width);
    for (size_t i = 0; i < layout.columns.size(); i++) {
        const grid_layout_column& column = layout.columns[i];
        const ROWCOL col = static_cast<ROWCOL>(i) + 1;
        // The title must be stored before the width is worked out below, because GetColTitleWidth
        // reads it back from the model.
        SetValueRange(0, col, QString::fromLatin1(column.title));
        CGridStyle style;
        // A control of 0 leaves the attribute unset, which GetControl reads as the edit control.
        // If both alignment flags are given, centring wins.
        if (column.control)
            style.SetControl(column.control);
        if (column.flags & GRID_LAYOUT_CENTER)
            style.SetHorizontalAlignment(Qt::AlignHCenter);
        else if (column.flags & GRID_LAYOUT_RIGHT)
            style.SetHorizontalAlignment(Qt::AlignRight);
        const QString choices = QString::fromLatin1(column.choices);
        if (!choices.isEmpty()) {
            if (column.control == GRID_CTRL_CHECKBOX || column.control == GRID_CTRL_CHECKBOX3D ||
                column.control == GRID_CTRL_PUSHBUTTON)
                style.SetLabel(choices);
            else
                style.SetChoiceList(choices);
        }
        // The width set next is the larger of two: with an average character of 7 pixels, a width
        // of 10 gives 70, but a title 80 pixels long needs 80 + 2 * 7 = 94, so the column gets 94.
        SetColumnStyle(col, style);
        // Wide enough for its title as well.
        SetColWidth(col, std::max(column.width * char_width, GetColTitleWidth(col)));
    }
    return true;
}

ROWCOL CGridWnd::GetRowCount() const
{
    return m_pModel->Rows();
}

ROWCOL CGridWnd::GetColCount() const
{
    return m_pModel->Cols();
}

void CGridWnd::SetRowCount(ROWCOL rows)
{
    if (rows == GetRowCount())
        return;
    // While the counter is above zero, a move of the current cell made during the change counts as
    // the program's and does not run OnValidateCell. It is a counter and not a flag because hooks
    // may start further program moves inside this one, and the inner one must not end the outer.
    m_nProgramMove++;
    m_pModel->SetRows(rows);
    m_nProgramMove--;
}

void CGridWnd::SetColCount(ROWCOL cols)
{
    m_nProgramMove++;
    m_pModel->SetCols(cols);
    m_nProgramMove--;
}

// One past the last row is allowed and appends: with 5 rows, row may be 1 to 6.
bool CGridWnd::InsertRows(ROWCOL row, ROWCOL count)
{
    if (row < 1 || row > GetRowCount() + 1)
        return false;
    m_nProgramMove++;
    m_pModel->InsertAt(row, count);
    m_nProgramMove--;
    return true;
}

bool CGridWnd::RemoveRows(ROWCOL from, ROWCOL to)
{
    if (from < 1 || from > to || to > GetRowCount())
        return false;
    m_nProgramMove++;
    m_pModel->RemoveRange(from, to);
    m_nProgramMove--;
    return true;
}

bool CGridWnd::MoveRows(ROWCOL from, ROWCOL to, ROWCOL dest)
{
    const ROWCOL rows = GetRowCount();
    // The whole block must fit at its new place: with 10 rows and the block 3 to 5, dest may be at
    // most 8, as 8 + 2 = 10.
    if (from < 1 || from > to || to > rows || dest < 1 || dest + (to - from) > rows)
        return false;
    m_nProgramMove++;
    const bool moved = m_pModel->Move(from, to, dest);
    m_nProgramMove--;
    return moved;
}

// The program's write: it ignores read-only, does not call OnModifyCell and does not mark the
// current cell as modified. A cell outside the grid is silently skipped.
void CGridWnd::SetValueRange(ROWCOL row, ROWCOL col, const QString& value)
{
    if (!m_pModel->Valid(row, col))
        return;
    m_pModel->Cell(row, col).style.SetValue(value);
    m_pModel->Changed(row, col, row, col);
}

// Gives the column's value where the cell has none of its own. Text still in an open editor is not
// included until TransferCurrentCell or closing the editor stores it.
QString CGridWnd::GetValueRowCol(ROWCOL row, ROWCOL col) const
{
    return m_pModel->Valid(row, col) ? BaseStyle(row, col).GetValue() : QString();
}

// Merges the style into each cell's own one, so attributes it does not set survive. Starting at 0
// includes the headers; ends beyond the grid are cut back, and an empty range does nothing.
void CGridWnd::SetStyleRange(ROWCOL top, ROWCOL left, ROWCOL bottom, ROWCOL right, const CGridStyle& style)
{
    bottom = std::min(bottom, GetRowCount());
    right = std::min(right, GetColCount());
    if (top > bottom || left > right)
        return;
    for (ROWCOL r = top; r <= bottom; r++)
        for (ROWCOL c = left; c <= right; c++)
            m_pModel->Cell(r, c).style.ChangeStyle(style);
    m_pModel->Changed(top, left, bottom, right);
}

void CGridWnd::SetColumnStyle(ROWCOL col, const CGridStyle& style)
{
    if (col >= 1 && col <= GetColCount())
        m_pModel->SetColumnStyle(col, style);
}

CGridStyle CGridWnd::BaseStyle(ROWCOL row, ROWCOL col) const
{
    CGridStyle style;
    if (!m_pModel->Valid(row, col))
        return style;
    // Header cells of row 0 do not take the column's style, so a column's control or default value
    // never shows up in its title. For data cells the own style goes on last and wins: a
    // right-aligned column with a cell that sets only a value gives both.
    if (row >= 1)
        if (const CGridStyle* column = m_pModel->ColumnStyle(col))
            style = *column;
    style.ChangeStyle(m_pModel->Cell(row, col).style);
    return style;
}

CGridStyle CGridWnd::GetStyleRowCol(ROWCOL row, ROWCOL col) const
{
    CGridStyle style = BaseStyle(row, col);
    if (m_pModel->Valid(row, col))
        GetCellStyle(row, col, style);
    return style;
}

// Sends no change signal, because the model's data() never shows the item.
void CGridWnd::SetItemData(ROWCOL row, ROWCOL col, const QVariant& data)
{
    if (m_pModel->Valid(row, col))
        m_pModel->Cell(row, col).item = data;
}

QVariant CGridWnd::GetItemData(ROWCOL row, ROWCOL col) const
{
    return m_pModel->Valid(row, col) ? m_pModel->Cell(row, col).item : QVariant();
}

void CGridWnd::SetItemDataPtr(ROWCOL row, ROWCOL col, void* data)
{
    // A null pointer is stored as an empty variant. The grid never deletes what the pointer points
    // to, so removing a row leaves the object to its owner.
    SetItemData(row, col, data ? QVariant::fromValue(data) : QVariant());
}

void* CGridWnd::GetItemDataPtr(ROWCOL row, ROWCOL col) const
{
    const QVariant item = GetItemData(row, col);
    return item.canConvert<void*>() ? item.value<void*>() : nullptr;
}

// Moves the current cell without changing the selection. False means the cell is outside the grid
// or the move was refused; in both cases the view does not scroll.
bool CGridWnd::SetCurrentCell(ROWCOL row, ROWCOL col)
{
    if (row < 1 || row > GetRowCount() || col < 1 || col > GetColCount())
        return false;
    const QModelIndex index = m_pModel->index(static_cast<int>(row - 1), static_cast<int>(col - 1));
    m_nProgramMove++;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_nProgramMove--;
    // The selection model reports no refusal, so the only sign of one is that the current index
    // has not arrived.
    if (currentIndex() != index)
        return false;
    scrollTo(index);
    return true;
}

bool CGridWnd::GetCurrentCell(ROWCOL* row, ROWCOL* col) const
{
    const QModelIndex index = currentIndex();
    if (!index.isValid())
        return false;
    if (row)
        *row = static_cast<ROWCOL>(index.row()) + 1;
    if (col)
        *col = static_cast<ROWCOL>(index.column()) + 1;
    return true;
}

void CGridWnd::ResetCurrentCell()
{
    m_nProgramMove++;
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    m_nProgramMove--;
}

// Stores the editor's value but leaves the editor open. If the text differs, setData reports the
// edit and the current cell becomes modified.
void CGridWnd::TransferCurrentCell()
{
    if (m_pEditor && m_editIndex.isValid())
        m_pDelegate->setModelData(m_pEditor, m_pModel, m_editIndex);
}

bool CGridWnd::ValidateCurrentCell()
{
    // Has to come before the test of m_bCurrentModified, since storing the editor's text may be
    // what sets it.
    TransferCurrentCell();
    ROWCOL row = 0, col = 0;
    if (!GetCurrentCell(&row, &col) || !m_bCurrentModified)
        return true;
    // A refused cell keeps its modified mark, so the next attempt asks OnValidateCell again; an
    // accepted one is not asked again until it is edited.
    if (!OnValidateCell(row, col))
        return false;
    m_bCurrentModified = false;
    return true;
}

// Decides every move that reaches the selection model's setCurrentIndex, and presses before the
// base classes act on them. The target is asked first, so a refused target leaves the open
// editor's text unstored. An invalid target, as from ResetCurrentCell, needs no permission.
bool CGridWnd::ApproveCurrentChange(const QModelIndex& to, bool for_selection)
{
    const QModelIndex from = currentIndex();
    if (to == from)
        return true;
    if (to.isValid() &&
        !CanMakeCellCurrent(static_cast<ROWCOL>(to.row()) + 1, static_cast<ROWCOL>(to.column()) + 1, for_selection))
        return false;
    if (from.isValid()) {
        // The old cell is still current here, which is why OnUserEdit can mark it as modified. The
        // value is stored for program moves too, but only the user's moves can be held back by
        // OnValidateCell.
        TransferCurrentCell();
        if (for_selection && m_bCurrentModified &&
            !OnValidateCell(static_cast<ROWCOL>(from.row()) + 1, static_cast<ROWCOL>(from.column()) + 1))
            return false;
    }
    return true;
}

void CGridWnd::OnCurrentChanged(const QModelIndex&, const QModelIndex&)
{
    // The mark belongs to the current cell alone, so a newly entered cell starts unmodified. It is
    // cleared before the hook, which may itself edit the new cell.
    m_bCurrentModified = false;
    OnCurrentCellMoved();
}

void CGridWnd::OnUserEdit(ROWCOL row, ROWCOL col)
{
    ROWCOL current_row = 0, current_col = 0;
    // An edit may hit a cell that is not current; it is announced through OnModifyCell but must
    // not make the current cell look modified.
    if (GetCurrentCell(&current_row, &current_col) && current_row == row && current_col == col)
        m_bCurrentModified = true;
    OnModifyCell(row, col);
}

void CGridWnd::SelectRange(ROWCOL top, ROWCOL left, ROWCOL bottom, ROWCOL right, bool select)
{
    // The selection covers data cells only, so a range starting at header row or column 0 is
    // raised to 1. In a grid without rows, top 1 is then above bottom 0 and nothing happens.
    top = std::max<ROWCOL>(top, 1);
    left = std::max<ROWCOL>(left, 1);
    bottom = std::min(bottom, GetRowCount());
    right = std::min(right, GetColCount());
    if (top > bottom || left > right)
        return;
    const QItemSelection range(m_pModel->index(static_cast<int>(top - 1), static_cast<int>(left - 1)),
                               m_pModel->index(static_cast<int>(bottom - 1), static_cast<int>(right - 1)));
    selectionModel()->select(range, select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

void CGridWnd::SelectRows(ROWCOL top, ROWCOL bottom, bool select)
{
    SelectRange(top, 1, bottom, GetColCount(), select);
}

void CGridWnd::ClearSelection()
{
    selectionModel()->clearSelection();
}

// A row counts as selected when at least one of its cells is. The result is in ascending order
// without repeats, which FinishRowDrag relies on to recognise a block.
ROWCOL CGridWnd::GetSelectedRows(std::vector<ROWCOL>& rows, bool current_if_none) const
{
    rows.clear();
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        rows.push_back(static_cast<ROWCOL>(index.row()) + 1);
    // Three selected cells in row 4 arrive as three entries of 4. They must be sorted first, as
    // std::unique drops only equal neighbours.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    ROWCOL current = 0;
    if (rows.empty() && current_if_none && GetCurrentCell(&current, nullptr))
        rows.push_back(current);
    return static_cast<ROWCOL>(rows.size());
}

bool CGridWnd::IsCellSelected(ROWCOL row, ROWCOL col) const
{
    if (row < 1 || row > GetRowCount() || col < 1 || col > GetColCount())
        return false;
    return selectionModel()->isSelected(m_pModel->index(static_cast<int>(row - 1), static_cast<int>(col - 1)));
}

// Returns the former setting, so a caller can switch recording off for a while and put back what
// was there.
bool CGridWnd::SetUndoRecording(bool on)
{
    const bool former = m_bUndoRecording;
    m_bUndoRecording = on;
    return former;
}

int CGridWnd::GetRowHeight(ROWCOL row) const
{
    // Before the view is first laid out the header may not have its real height yet, so the size
    // hint sets the lower limit; a hidden header takes no room.
    if (row == 0)
        return horizontalHeader()->isHidden() ? 0 : std::max(horizontalHeader()->height(), horizontalHeader()->sizeHint().height());
    // A row beyond the end answers with the default height, so callers can plan for rows not added
    // yet. GetColWidth answers 0 for a column beyond the end.
    if (row > GetRowCount())
        return verticalHeader()->defaultSectionSize();
    return rowHeight(static_cast<int>(row - 1));
}

int CGridWnd::GetColWidth(ROWCOL col) const
{
    if (col == 0)
        return verticalHeader()->isHidden() ? 0 : std::max(verticalHeader()->width(), verticalHeader()->sizeHint().width());
    if (col > GetColCount())
        return 0;
    return columnWidth(static_cast<int>(col - 1));
}

void CGridWnd::SetColWidth(ROWCOL col, int width)
{
    if (col == 0)
        verticalHeader()->setFixedWidth(width);
    else if (col <= GetColCount())
        setColumnWidth(static_cast<int>(col - 1), width);
}

int CGridWnd::GetColTitleWidth(ROWCOL col) const
{
    const QString title = model()->headerData(static_cast<int>(col - 1), Qt::Horizontal).toString();
    // Two average characters of room are added for the margins around the title.
    return horizontalHeader()->fontMetrics().horizontalAdvance(title) + 2 * fontMetrics().averageCharWidth();
}

int CGridWnd::CalcSumOfColWidths() const
{
    int sum = 0;
    // Starts at 0 so that the row header counts too; a hidden one adds nothing.
    for (ROWCOL c = 0; c <= GetColCount(); c++)
        sum += GetColWidth(c);
    return sum;
}

int CGridWnd::CalcSumOfRowHeights() const
{
    int sum = 0;
    for (ROWCOL r = 0; r <= GetRowCount(); r++)
        sum += GetRowHeight(r);
    return sum;
}

void CGridWnd::SetFittedSize(const QSize& size)
{
    m_fittedSize = size;
    // Tells the surrounding layout to ask sizeHint again. An invalid size brings back the table
    // view's normal hint.
    updateGeometry();
}

QSize CGridWnd::sizeHint() const
{
    return m_fittedSize.isValid() ? m_fittedSize : QTableView::sizeHint();
}

// The overridable hooks start here with neutral answers: no change of look, each data cell may
// become current, each value is valid, edits and clicks have no effect.
void CGridWnd::GetCellStyle(ROWCOL, ROWCOL, CGridStyle&) const {}

bool CGridWnd::CanMakeCellCurrent(ROWCOL row, ROWCOL col, bool)
{
    return row >= 1 && row <= GetRowCount() && col >= 1 && col <= GetColCount();
}

bool CGridWnd::OnSelectionDragStart(ROWCOL, ROWCOL)
{
    return true;
}

bool CGridWnd::OnValidateCell(ROWCOL, ROWCOL)
{
    return true;
}

void CGridWnd::OnModifyCell(ROWCOL, ROWCOL) {}

void CGridWnd::OnClickedButton(ROWCOL, ROWCOL) {}

void CGridWnd::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Asked before the base class sees the press, because it would go on to change the selection
    // even if the selection model refused the new current cell. A press on the cell that is
    // already current needs no approval.
    if (index.isValid() && index != currentIndex() && !ApproveCurrentChange(index, true)) {
        event->accept();
        return;
    }
    // A drag starts only from a cell that is already selected. Ctrl and Shift are left to the
    // normal extending of the selection.
    if (index.isValid() && m_bSelectionDrag && event->button() == Qt::LeftButton &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) && selectionModel()->isSelected(index)) {
        const ROWCOL row = static_cast<ROWCOL>(index.row()) + 1;
        const ROWCOL col = static_cast<ROWCOL>(index.column()) + 1;
        // The hook is asked even when row moving is off; the press then goes on to the base class
        // as an ordinary one.
        if (OnSelectionDragStart(row, col) && m_bRowDragMove) {
            m_bDragging = true;
            m_nDragRow = row;
            m_nDragCol = col;
            event->accept();
            return;
        }
    }
    QTableView::mousePressEvent(event);
}

void CGridWnd::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bDragging) {
        // Made on the first drag and kept for later ones. The timer keeps the scrolling going
        // while the mouse rests near an edge, when no move events arrive.
        if (!m_pAutoScroll) {
            m_pAutoScroll = new QTimer(this);
            m_pAutoScroll->setInterval(60);
            connect(m_pAutoScroll, &QTimer::timeout, this, &CGridWnd::AutoScrollStep);
        }
        if (!m_pAutoScroll->isActive())
            m_pAutoScroll->start();
        AutoScrollStep();
        event->accept();
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void CGridWnd::AutoScrollStep()
{
    // A timeout can find the drag already over; the timer then stops itself.
    if (!m_bDragging) {
        if (m_pAutoScroll)
            m_pAutoScroll->stop();
        return;
    }
    const int y = viewport()->mapFromGlobal(QCursor::pos()).y();
    // The scrolling zone is half a default row but at least 4 pixels: rows of 24 give 12, rows of
    // 6 give 4. The position comes from the cursor because a timer tick carries no mouse event,
    // and it may lie outside the viewport.
    const int edge = std::max(4, verticalHeader()->defaultSectionSize() / 2);
    if (y < edge)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (y > viewport()->height() - edge)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

void CGridWnd::selectAll()
{
    if (!m_bListBox)
        QTableView::selectAll();
}

void CGridWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_bDragging) {
        // Cleared before the rows move, so that code called during the move no longer finds a drag
        // running.
        m_bDragging = false;
        if (m_pAutoScroll)
            m_pAutoScroll->stop();
        FinishRowDrag(event->position().toPoint());
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

// The selected rows (one block, else the pressed row alone) go where the
// mouse was let go; they stay selected, the current cell with them.
void CGridWnd::FinishRowDrag(const QPoint& pos)
{
    const QModelIndex target = indexAt(pos);
    // Let go off the cells, the rows go to the end, or to the top if the mouse is above the
    // viewport.
    ROWCOL to_row = target.isValid() ? static_cast<ROWCOL>(target.row()) + 1 : GetRowCount();
    if (!target.isValid() && pos.y() < 0)
        to_row = 1;
    std::vector<ROWCOL> rows;
    GetSelectedRows(rows, false);
    ROWCOL first = m_nDragRow, last = m_nDragRow;
    // Sorted rows without gaps span exactly as many numbers as they are: 3, 4, 5 gives 5 - 3 + 1 =
    // 3, a block. Rows 3 and 5 span 3 but are 2, so only the pressed row moves.
    if (!rows.empty() && rows.back() - rows.front() + 1 == rows.size() &&
        std::find(rows.begin(), rows.end(), m_nDragRow) != rows.end()) {
        first = rows.front();
        last = rows.back();
    }
    const ROWCOL count = last - first + 1;
    ROWCOL dest = first;
    // Going down, the block's last row lands where the mouse is: rows 3 to 5 dropped on row 9 get
    // dest 9 - 3 + 1 = 7. Going up, its first row does. Dropped inside itself, the block stays.
    if (to_row < first)
        dest = to_row;
    else if (to_row > last)
        dest = to_row - count + 1;
    if (dest == first) {
        // Let go where it started: a plain click on the row.
        ClearSelection();
        SelectRows(m_nDragRow, m_nDragRow);
        SetCurrentCell(m_nDragRow, m_nDragCol);
        return;
    }
    // Stores an open editor's value while its cell still has its old row number, and leaves no
    // current cell for the view to carry along during the move.
    ResetCurrentCell();
    if (!MoveRows(first, last, dest))
        return;
    ClearSelection();
    SelectRows(dest, dest + count - 1);
    // The pressed row keeps its place in the block: pressed on row 4 of 3 to 5 with dest 7, the
    // current cell becomes 7 + (4 - 3) = 8.
    SetCurrentCell(dest + (m_nDragRow - first), m_nDragCol);
}

bool CGridWnd::eventFilter(QObject* watched, QEvent* event)
{
    // A press on a row header moves the current cell too: the same veto.
    if (watched == verticalHeader()->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int section = verticalHeader()->logicalIndexAt(mouse->position().toPoint());
        if (section >= 0 && GetColCount() > 0) {
            // The target is judged in the column the current cell is in, or the first column if
            // there is none. Returning true below swallows the press, so the header does not
            // select the row either.
            const int column = currentIndex().isValid() ? currentIndex().column() : 0;
            const QModelIndex to = m_pModel->index(section, column);
            if (to != currentIndex() && !ApproveCurrentChange(to, true))
                return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}

// Acts only when the dialog is saving. The grid is recorded as the last control before validating,
// so the exchange already knows it when Fail is called; a grid not yet initialized has nothing to
// check.
void DDX_GridControl(CDataExchange* pDX, CGridWnd* grid)
{
    if (!pDX->m_bSaveAndValidate || !grid || !grid->IsInitialized())
        return;
    pDX->m_pLastControl = grid;
    pDX->m_bEditLastControl = false;
    if (!grid->ValidateCurrentCell())
        pDX->Fail();
}
