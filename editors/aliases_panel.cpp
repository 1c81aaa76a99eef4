// aliases_panel.cpp -- the NAT aliases grid and panel.
#include "editors/aliases_panel.h"

#include <cstring>

#include "config/routing.h"
#include "editors/ip_address.h"
#include "editors/validators.h"

namespace {

// Shows each alias record as a grid row and turns the row back into a record. The grid converts
// between the record's fields and the cell texts, and the panel supplies the checks on a row and
// the starting values of a new record. Both work on the same three columns, so the constants here
// must agree with the column order of the layout that the grid loads.
constexpr ROWCOL COL_INTERFACE = 1;
constexpr ROWCOL COL_ADDRESS = 2;
constexpr ROWCOL COL_NETMASK = 3;

}  // namespace

CAliasesGrid::CAliasesGrid(QWidget* parent) : CConfigGrid(parent)
{
    LoadLayout(IDR_ALIASES_LAYOUT);
}

void CAliasesGrid::SetRowRecord(const void* record, ROWCOL row)
{
    const auto* alias = static_cast<const alias_rec*>(record);
    WriteInterfaceCell(row, COL_INTERFACE, alias->interface, false);
    SetValueRange(row, COL_ADDRESS, CIPAddress(alias->address).GetText());
    SetValueRange(row, COL_NETMASK, CIPAddress(alias->netmask).GetText());
}

void CAliasesGrid::GetRowRecord(void* record, ROWCOL row)
{
    auto* alias = static_cast<alias_rec*>(record);
    // Clearing the whole record leaves no stale bytes behind the interface name or between the
    // fields.
    std::memset(alias, 0, sizeof *alias);
    ReadInterfaceCell(row, COL_INTERFACE, alias->interface, sizeof alias->interface);
    alias->address = CIPAddress(GetValueRowCol(row, COL_ADDRESS)).GetValue();
    alias->netmask = CIPAddress(GetValueRowCol(row, COL_NETMASK)).GetValue();
}

void CAliasesGrid::OnCurrentCellMoved()
{
    CConfigGrid::OnCurrentCellMoved();
    ROWCOL row = 0, col = 0;
    // The list is built each time the cell becomes current, so it offers the interface names as
    // they stand then.
    if (GetCurrentDataCell(&row, &col) && col == COL_INTERFACE)
        SetInterfaceChoices(row, col, false);
}

CAliasesPanel::CAliasesPanel(QWidget* parent)
    : CRecordListPanel<alias_rec>(IDD_ALIASES_PANEL, QStringLiteral("Address Aliases"), &config_image::aliases,
                                  aliases_load, aliases_save, "Error allocating space for aliases. %m.", parent),
      m_pAliasesGrid(new CAliasesGrid(this))
{
    SetGrid(m_pAliasesGrid);
    // Enter and Escape reach the panel's own handling.
    m_bPassEnterEsc = 1;
}

void CAliasesPanel::ValidateRow(CDataExchange* pDX, ROWCOL row)
{
    DDV_GridInterface(pDX, m_pAliasesGrid, row, COL_INTERFACE);
    DDV_GridHostAddress(pDX, m_pAliasesGrid, row, COL_ADDRESS, true);
    DDV_GridNetmaskForAddress(pDX, m_pAliasesGrid, row, COL_ADDRESS, COL_NETMASK);
    DDV_GridIPAddress(pDX, m_pAliasesGrid, row, COL_ADDRESS, true);
}

void CAliasesPanel::NewRecord(void* record)
{
    auto* alias = static_cast<alias_rec*>(record);
    // The all-ones mask covers exactly one address; the other fields stay as the caller set them.
    alias->netmask = CIPAddress(255, 255, 255, 255).GetValue();
}
