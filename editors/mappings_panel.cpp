// mappings_panel.cpp -- the static address mappings grid and panel.
#include "editors/mappings_panel.h"

#include <cstring>

#include "config/routing.h"
#include "editors/ip_address.h"
#include "editors/validators.h"

namespace {

// Only the first of the three from columns is named here: WriteAddressCells and ReadAddressCells
// take it as their starting column, and the to address follows them in column 4.
constexpr ROWCOL COL_FROM_OBJECT = 1;
constexpr ROWCOL COL_TO_ADDRESS = 4;

}  // namespace

CMappingGrid::CMappingGrid(QWidget* parent) : CConfigGrid(parent)
{
    LoadLayout(IDR_MAPPINGS_LAYOUT);
}

void CMappingGrid::SetRowRecord(const void* record, ROWCOL row)
{
    const auto* map = static_cast<const map_rec*>(record);
    WriteAddressCells(row, COL_FROM_OBJECT, map->from);
    SetValueRange(row, COL_TO_ADDRESS, CIPAddress(map->to).GetText());
}

void CMappingGrid::GetRowRecord(void* record, ROWCOL row)
{
    auto* map = static_cast<map_rec*>(record);
    // Cleared first so that bytes no column fills come out as zero, and the same cells give the
    // same record each time StoreRows collects the rows.
    std::memset(map, 0, sizeof *map);
    ReadAddressCells(row, COL_FROM_OBJECT, &map->from);
    map->to = CIPAddress(GetValueRowCol(row, COL_TO_ADDRESS)).GetValue();
}

// The choices are set only once the base class has handled the move, and only when the current
// cell is in the object column; a move elsewhere leaves them alone.
void CMappingGrid::OnCurrentCellMoved()
{
    CConfigGrid::OnCurrentCellMoved();
    ROWCOL row = 0, col = 0;
    if (GetCurrentDataCell(&row, &col) && col == COL_FROM_OBJECT)
        SetAddressChoices(row, col);
}

CStaticMappingsPanel::CStaticMappingsPanel(QWidget* parent)
    : CRecordListPanel<map_rec>(IDD_MAPPINGS_PANEL, QStringLiteral("Static Address Mappings"), &config_image::maps,
                                maps_load, maps_save, "Error allocating space for maps. %m.", parent),
      m_pMappingGrid(new CMappingGrid(this))
{
    SetGrid(m_pMappingGrid);
}

void CStaticMappingsPanel::ValidateRow(CDataExchange* pDX, ROWCOL row)
{
    DDV_GridObject(pDX, m_pMappingGrid, row, COL_FROM_OBJECT, true);
    DDV_GridHostAddress(pDX, m_pMappingGrid, row, COL_TO_ADDRESS, true);
}
