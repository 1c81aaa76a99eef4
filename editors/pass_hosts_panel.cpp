// pass_hosts_panel.cpp -- the IP pass-through hosts grid and panel.
#include "editors/pass_hosts_panel.h"

#include <cstring>

#include "config/routing.h"
#include "editors/validators.h"

namespace {

// Moves pass-through records between their stored form and the cells of a grid row, and offers
// choices when the user enters an address or interface cell. The panel gives the list base class
// its records, loader, saver and this grid, and adds the checks of one row. The address helpers
// take only the first of the three address columns, which is why the next column named is 4.
constexpr ROWCOL COL_OBJECT = 1;
constexpr ROWCOL COL_INTERFACE = 4;
constexpr ROWCOL COL_INBOUND = 5;

}  // namespace

CPassThroughHostGrid::CPassThroughHostGrid(QWidget* parent) : CConfigGrid(parent)
{
    LoadLayout(IDR_PASS_HOSTS_LAYOUT);
}

void CPassThroughHostGrid::SetRowRecord(const void* record, ROWCOL row)
{
    const auto* host = static_cast<const passhost_rec*>(record);
    WriteAddressCells(row, COL_OBJECT, host->address);
    WriteInterfaceCell(row, COL_INTERFACE, host->interface, true);
    SetValueRange(row, COL_INBOUND, QString::number(host->options & PASSHOST_OPT_INBOUND));
}

void CPassThroughHostGrid::GetRowRecord(void* record, ROWCOL row)
{
    auto* host = static_cast<passhost_rec*>(record);
    // Zeroing first leaves options at 0, so an Inbound cell of "0" needs no step of its own.
    std::memset(host, 0, sizeof *host);
    ReadAddressCells(row, COL_OBJECT, &host->address);
    ReadInterfaceCell(row, COL_INTERFACE, host->interface, sizeof host->interface);
    // Text that does not start with 0 sets the bit, and so does an empty cell. SetRowRecord writes
    // the masked bit as a decimal number, which starts with 0 only when the bit is clear.
    if (!GetValueRowCol(row, COL_INBOUND).startsWith(QLatin1Char('0')))
        host->options |= PASSHOST_OPT_INBOUND;
}

void CPassThroughHostGrid::OnCurrentCellMoved()
{
    CConfigGrid::OnCurrentCellMoved();
    ROWCOL row = 0, col = 0;
    if (!GetCurrentDataCell(&row, &col))
        return;
    if (col == COL_OBJECT)
        SetAddressChoices(row, col);
    else if (col == COL_INTERFACE)
        SetInterfaceChoices(row, col, true);
}

CPassThroughHostsPanel::CPassThroughHostsPanel(QWidget* parent)
    : CRecordListPanel<passhost_rec>(IDD_PASS_HOSTS_PANEL, QStringLiteral("IP Pass Through Hosts/Networks"),
                                     &config_image::pass_hosts, pass_load, pass_save,
                                     "Error allocating space for pass throughs. %m.", parent),
      m_pHostGrid(new CPassThroughHostGrid(this))
{
    SetGrid(m_pHostGrid);
}

void CPassThroughHostsPanel::ValidateRow(CDataExchange* pDX, ROWCOL row)
{
    DDV_GridObject(pDX, m_pHostGrid, row, COL_OBJECT, true);
    DDV_GridInterface(pDX, m_pHostGrid, row, COL_INTERFACE);
}
