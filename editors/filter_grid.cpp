// filter_grid.cpp -- the filter list grid and its rule entries.
#include "editors/filter_grid.h"

#include <QHeaderView>
#include <QStyle>

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "config/bytes.h"
#include "uikit/res_strings.h"

namespace {

// Shows a list of rules as grid rows and lets each be edited in place. A row carries only a
// pointer to its entry as the object of column 0, while m_Entries owns the entries, so an entry
// has to outlive the row that points to it. The order of the rules is read from the rows and not
// from m_Entries. Code that changes a rule through GetRule calls RefreshRow afterwards to bring
// the row's text and colour up to date.
constexpr ROWCOL COL_TYPE = 1;
constexpr ROWCOL COL_DESCRIPTION = 2;
constexpr int HEADER_WIDTH = 24;
constexpr int TYPE_WIDTH = 55;
constexpr int SHOWN_ROWS = 5;

}  // namespace

CFilterEntry::CFilterEntry()
{
    // Zeroing the whole record settles its unused bytes too; the panel's snapshot takes rules as
    // raw bytes.
    std::memset(&m_Filter, 0, sizeof m_Filter);
    set_text(m_Filter.description, LoadResString(IDS_FILTER_NEW_DESCRIPTION).toLatin1().constData());
    m_Filter.protocol = FILTER_PROTO_ALL;
}

CFilterGrid::CFilterGrid(QWidget* parent) : CConfigGrid(parent)
{
    m_DenyRowStyle.SetReadOnly(true).SetInterior(QColor(255, 192, 192));
    m_AcceptRowStyle.SetReadOnly(true).SetInterior(QColor(192, 255, 192));
}

CFilterGrid::~CFilterGrid() = default;

void CFilterGrid::OnGridInitialUpdate()
{
    SetRowCount(0);
    SetColCount(2);
    CConfigGrid::OnGridInitialUpdate();
    // The order of the rows is the order of the rules.
    EnableSelectionDrag(true);
    SetRowDragMove(true);
    const int frame = 2 * frameWidth();
    const int scroll_bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    SetColWidth(0, HEADER_WIDTH);
    SetColWidth(COL_TYPE, TYPE_WIDTH);
    // The description gets what the other columns leave: 480 wide with a frame of 2 and a scroll
    // bar of 16 gives 480 - 2 - 24 - 55 - 16 = 383.
    SetColWidth(COL_DESCRIPTION, std::max(40, width() - frame - HEADER_WIDTH - TYPE_WIDTH - scroll_bar));
    SetValueRange(0, COL_TYPE, QStringLiteral("Type"));
    SetValueRange(0, COL_DESCRIPTION, QStringLiteral("Description"));
    SetStyleRange(0, COL_TYPE, 0, COL_DESCRIPTION, CGridStyle().SetHorizontalAlignment(Qt::AlignLeft | Qt::AlignVCenter));
    const int height = GetRowHeight(0) + SHOWN_ROWS * GetRowHeight(1) + 1 + frame;
    resize(width(), height);
    SetFittedSize(QSize(width(), height));
}

void CFilterGrid::SetRowEntry(CFilterEntry* entry, ROWCOL row)
{
    if (!entry || row < 1 || row > GetRowCount())
        return;
    const bool undo = SetUndoRecording(false);
    const filter_rec& rule = entry->m_Filter;
    // Disabled wins over accept and deny in the display; the accept bit stays in the rule.
    if (rule.options & FILTER_OPT_DISABLED) {
        SetRowState(static_cast<int>(row), true);
        SetValueRange(row, COL_TYPE, LoadResString(IDS_DISABLED));
    } else {
        const bool accept = (rule.options & FILTER_OPT_ACCEPT) != 0;
        SetStyleRange(row, COL_TYPE, row, COL_DESCRIPTION, accept ? m_AcceptRowStyle : m_DenyRowStyle);
        SetValueRange(row, COL_TYPE, LoadResString(accept ? IDS_FILTER_ACCEPT : IDS_FILTER_DENY));
    }
    SetValueRange(row, COL_DESCRIPTION,
                  QString::fromLatin1(rule.description, static_cast<qsizetype>(text_len(rule.description, sizeof rule.description))));
    SetItemDataPtr(row, 0, entry);
    SetUndoRecording(undo);
}

ROWCOL CFilterGrid::InsertEntry(std::unique_ptr<CFilterEntry> entry, bool select, int after_row)
{
    if (!entry)
        return 0;
    const bool undo = SetUndoRecording(false);
    const ROWCOL row = RowAfter(after_row) + 1;
    InsertRows(row, 1);
    // The vector takes the entry before the row points to it. When the vector grows only the
    // owning pointers move, so the rows' pointers stay good.
    m_Entries.push_back(std::move(entry));
    SetRowEntry(m_Entries.back().get(), row);
    if (select) {
        ClearSelection();
        SelectRows(row, row);
        SetCurrentCell(row, COL_TYPE);
    }
    SetUndoRecording(undo);
    return row;
}

CFilterEntry* CFilterGrid::GetEntry(int row) const
{
    const ROWCOL target = DataRow(row);
    if (target == 0)
        return nullptr;
    return static_cast<CFilterEntry*>(GetItemDataPtr(target, 0));
}

filter_rec* CFilterGrid::GetRule(int row) const
{
    if (!IsInitialized())
        return nullptr;
    CFilterEntry* entry = GetEntry(row);
    return entry ? &entry->m_Filter : nullptr;
}

void CFilterGrid::RefreshRow(int row)
{
    // Resolved once, so the row that is read is also the one redrawn.
    const ROWCOL target = DataRow(row);
    if (CFilterEntry* entry = target ? GetEntry(static_cast<int>(target)) : nullptr)
        SetRowEntry(entry, target);
}

void CFilterGrid::DeleteAllEntries()
{
    if (!IsInitialized())
        return;
    const bool undo = SetUndoRecording(false);
    // Current cell, selection and rows go before the entries, so no row is left pointing to a
    // freed entry.
    ResetCurrentCell();
    ClearSelection();
    SetRowCount(0);
    m_Entries.clear();
    SetUndoRecording(undo);
}

ROWCOL CFilterGrid::DeleteSelectedRows()
{
    const ROWCOL count = CConfigGrid::DeleteSelectedRows();
    DropUnusedEntries();
    return count;
}

void CFilterGrid::DropUnusedEntries()
{
    // Works from the rows that remain, since an entry's place in m_Entries says nothing about its
    // row.
    std::unordered_set<const CFilterEntry*> used;
    for (ROWCOL r = 1; r <= GetRowCount(); r++)
        used.insert(static_cast<const CFilterEntry*>(GetItemDataPtr(r, 0)));
    std::erase_if(m_Entries, [&](const std::unique_ptr<CFilterEntry>& e) { return !used.count(e.get()); });
}

void CFilterGrid::FillFromList(const section_list<filter_rec>& list)
{
    DeleteAllEntries();
    const bool undo = SetUndoRecording(false);
    const int32_t count = section_list_size(list);
    m_Entries.reserve(static_cast<size_t>(count));
    // Each rule is copied, so edits in the grid leave the list alone until the panel stores the
    // rows.
    for (int32_t i = 0; i < count; i++)
        InsertEntry(std::make_unique<CFilterEntry>(list.entries[i]), false, -1);
    SetUndoRecording(undo);
}

std::vector<filter_rec> CFilterGrid::GetRules() const
{
    std::vector<filter_rec> rules;
    rules.reserve(GetRowCount());
    // Goes by rows, which is what makes a drag change the rule order.
    for (ROWCOL r = 1; r <= GetRowCount(); r++)
        if (const CFilterEntry* entry = GetEntry(static_cast<int>(r)))
            rules.push_back(entry->m_Filter);
    return rules;
}
