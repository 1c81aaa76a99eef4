// vpn_grid.cpp -- the VPN list grid and its entries.
#include "editors/vpn_grid.h"

#include <QHeaderView>

#include <cstring>
#include <string.h>   // explicit_bzero

#include "config/bytes.h"
#include "uikit/res_strings.h"

namespace {

// Shows VPN records as a two-column grid and keeps each full record in a map beside it. The item
// data of a row's column-0 cell holds an id; RowId reads it and EntryOf looks it up, so moving
// rows about needs no change to the map. Storing a record changes the map first and then redraws
// the cells from it. A set of ids remembers the changed rows, which the panel reads to decide what
// to check.
constexpr int ROW_HEADER_WIDTH = 24;
constexpr int TYPE_WIDTH = 65;

}  // namespace

// ---- the entry ----

CVpnEntry::CVpnEntry()
{
    // Zeroes padding bytes as well, which matters because SameAs compares raw memory.
    std::memset(&m_Record, 0, sizeof m_Record);
    set_text(m_Record.description, LoadResString(IDS_VPN_NEW_DESCRIPTION).toLatin1().constData());
}

CVpnEntry::CVpnEntry(const vpn_rec& record) : m_Record(record) {}

CVpnEntry::~CVpnEntry()
{
    // A plain memset on an object about to die could be dropped as a dead store; explicit_bzero is
    // not.
    explicit_bzero(&m_Record, sizeof m_Record);
}

bool CVpnEntry::SameAs(const CVpnEntry& other) const
{
    // Two records that read alike but differ behind the end of a text count as different.
    return std::memcmp(&m_Record, &other.m_Record, sizeof m_Record) == 0;
}

// ---- the grid ----

CVpnListGrid::CVpnListGrid(QWidget* parent) : CConfigGrid(parent)
{
    SetColCount(2);
}

CVpnListGrid::~CVpnListGrid() = default;

void CVpnListGrid::OnGridInitialUpdate()
{
    CConfigGrid::OnGridInitialUpdate();
    SetColCount(2);
    SetColWidth(0, ROW_HEADER_WIDTH);
    SetColWidth(COL_TYPE, TYPE_WIDTH);
    SetValueRange(0, COL_TYPE, LoadResString(IDS_VPN_COL_TYPE));
    SetValueRange(0, COL_DESCRIPTION, LoadResString(IDS_VPN_COL_DESCRIPTION));
    SetStyleRange(0, COL_TYPE, 0, COL_DESCRIPTION, CGridStyle().SetHorizontalAlignment(Qt::AlignLeft));
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The description takes the rest of the window's width.
    horizontalHeader()->setStretchLastSection(true);
}

bool CVpnListGrid::CanMakeCellCurrent(ROWCOL row, ROWCOL col, bool for_selection)
{
    if (row == 0)
        return false;
    ROWCOL current = 0, current_col = 0;
    // Moving from Type to Description within row 3 asks nothing; moving from row 3 to row 4 asks
    // the check first.
    if (for_selection && m_LeaveRowCheck && GetCurrentDataCell(&current, &current_col) && current != row &&
        !m_LeaveRowCheck())
        return false;
    return CConfigGrid::CanMakeCellCurrent(row, col, for_selection);
}

bool CVpnListGrid::RowId(ROWCOL row, uint32_t* id) const
{
    if (row < 1 || row > GetRowCount())
        return false;
    const QVariant item = GetItemData(row, 0);
    if (!item.isValid())
        return false;
    *id = item.toUInt();
    return true;
}

CVpnEntry* CVpnListGrid::EntryOf(ROWCOL row)
{
    return const_cast<CVpnEntry*>(static_cast<const CVpnListGrid*>(this)->EntryOf(row));
}

const CVpnEntry* CVpnListGrid::EntryOf(ROWCOL row) const
{
    uint32_t id = 0;
    if (!RowId(row, &id))
        return nullptr;
    auto it = m_Entries.find(id);
    return it == m_Entries.end() ? nullptr : &it->second;
}

ROWCOL CVpnListGrid::AppendVpnRecord(const CVpnEntry& entry, bool select, int after_row)
{
    if (!IsInitialized())
        return 0;
    const uint32_t id = m_nNextId++;
    m_Entries.insert_or_assign(id, entry);
    const ROWCOL row = RowAfter(after_row) + 1;
    InsertRows(row, 1);
    // RefreshVpnRow finds the entry through this id, so it must be set before the refresh.
    SetItemData(row, 0, QVariant(id));
    RefreshVpnRow(row);
    if (select) {
        ClearSelection();
        SelectRows(row, row);
        SetCurrentCell(row, COL_TYPE);
    }
    return row;
}

void CVpnListGrid::SetVpnRecord(const CVpnEntry& entry, int row)
{
    const ROWCOL target = DataRow(row);
    CVpnEntry* held = EntryOf(target);
    if (!held)
        return;
    // An equal record leaves the row unmarked, yet the cells are redrawn either way, which
    // replaces text that SetDescriptionCell put there.
    if (!held->SameAs(entry)) {
        *held = entry;
        MarkRowChanged(target);
    }
    RefreshVpnRow(target);
}

CVpnEntry CVpnListGrid::GetVpnRecord(int row) const
{
    const CVpnEntry* held = EntryOf(DataRow(row));
    return held ? *held : CVpnEntry();
}

void CVpnListGrid::RefreshVpnRow(ROWCOL row)
{
    const CVpnEntry* entry = EntryOf(row);
    if (!entry)
        return;
    SetValueRange(row, COL_TYPE, LoadResString(entry->IsIke() ? IDS_VPN_IKE : IDS_VPN_MANUAL));
    SetRowState(static_cast<int>(row), entry->IsDisabled());
    const vpn_rec& record = entry->m_Record;
    SetValueRange(row, COL_DESCRIPTION,
                  QString::fromLatin1(record.description,
                                      static_cast<qsizetype>(text_len(record.description, sizeof record.description))));
}

void CVpnListGrid::SetDescriptionCell(const QString& text, int row)
{
    const ROWCOL target = DataRow(row);
    if (EntryOf(target))
        SetValueRange(target, COL_DESCRIPTION, text);
}

bool CVpnListGrid::IsRowChanged(ROWCOL row) const
{
    uint32_t id = 0;
    return RowId(row, &id) && m_Changed.count(id) != 0;
}

void CVpnListGrid::MarkRowChanged(ROWCOL row)
{
    uint32_t id = 0;
    if (RowId(row, &id))
        m_Changed.insert(id);
}

void CVpnListGrid::DeleteAllRows()
{
    // m_nNextId is not reset here, so rows added later cannot match an old id.
    m_Entries.clear();
    m_Changed.clear();
    if (!IsInitialized())
        return;
    ResetCurrentCell();
    ClearSelection();
    SetRowCount(0);
}

ROWCOL CVpnListGrid::DeleteSelectedRows()
{
    std::vector<ROWCOL> rows;
    const ROWCOL count = GetSelectedRows(rows, true);
    ClearSelection();
    ResetCurrentCell();
    // The entries erased below would not come back with an undone row, so the removal is not
    // recorded; the former setting is restored afterwards.
    const bool undo = SetUndoRecording(false);
    // Walking from the end keeps the remaining numbers valid: with rows {2, 5}, row 5 goes first
    // and 2 still names the right row.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        uint32_t id = 0;
        if (*it == 0 || !RowId(*it, &id))
            continue;
        m_Entries.erase(id);
        m_Changed.erase(id);
        RemoveRows(*it, *it);
    }
    SetUndoRecording(undo);
    viewport()->update();
    return count;
}
