// static_routes_panel.cpp -- the static routes grid and panel.
#include "editors/static_routes_panel.h"

#include <cstring>

#include "config/routing.h"
#include "editors/ip_address.h"
#include "editors/validators.h"
#include "shell/velkadm_app.h"

namespace {

// Shows static routes as rows of three dotted addresses and turns the rows back into route
// records. The panel hands its base class the member of the configuration that holds the routes
// and the functions that load and save them, and itself adds only the checks of a row and the
// defaults of a new one. The grid converts between records and cells, and as the user leaves a
// cell it also feeds the recently typed lists. That step never refuses a cell; bad input is dealt
// with in ValidateRow.
constexpr ROWCOL COL_ADDRESS = 1;
constexpr ROWCOL COL_NETMASK = 2;
constexpr ROWCOL COL_GATEWAY = 3;

}  // namespace

CStaticRoutesGrid::CStaticRoutesGrid(QWidget* parent) : CConfigGrid(parent)
{
    LoadLayout(IDR_STATIC_ROUTES_LAYOUT);
}

void CStaticRoutesGrid::SetRowRecord(const void* record, ROWCOL row)
{
    const auto* route = static_cast<const route_rec*>(record);
    SetValueRange(row, COL_ADDRESS, CIPAddress(route->address).GetText());
    SetValueRange(row, COL_NETMASK, CIPAddress(route->netmask).GetText());
    SetValueRange(row, COL_GATEWAY, CIPAddress(route->gateway).GetText());
}

void CStaticRoutesGrid::GetRowRecord(void* record, ROWCOL row)
{
    auto* route = static_cast<route_rec*>(record);
    // Bytes that no cell fills are then zero rather than whatever the caller's buffer held.
    std::memset(route, 0, sizeof *route);
    route->address = CIPAddress(GetValueRowCol(row, COL_ADDRESS)).GetValue();
    route->netmask = CIPAddress(GetValueRowCol(row, COL_NETMASK)).GetValue();
    route->gateway = CIPAddress(GetValueRowCol(row, COL_GATEWAY)).GetValue();
}

// Returns true on every path, so the user can always leave the cell; the tests only decide whether
// its text is worth remembering.
bool CStaticRoutesGrid::OnValidateCell(ROWCOL row, ROWCOL col)
{
    CVelkadmApp* app = GetVelkadmApp();
    if (!app || row < 1 || row > GetRowCount() || col < COL_ADDRESS || col > COL_GATEWAY)
        return true;
    const QString text = GetValueRowCol(row, col);
    const QByteArray bytes = text.toLatin1();
    // The view points into bytes, which must therefore outlive it.
    const std::string_view view(bytes.constData(), static_cast<size_t>(bytes.size()));
    uint8_t parts[4];
    if (!ParseIPAddress(view, parts))
        return true;
    // A gateway must be a host; its message is for the commit.
    if (col == COL_GATEWAY && !CheckHostAddress(view, nullptr, nullptr, true))
        return true;
    // The first argument picks the list: true for the mask column, false for addresses and
    // gateways.
    app->AddComboTextToMru(col == COL_NETMASK, text, false);
    return true;
}

CStaticRoutesPanel::CStaticRoutesPanel(QWidget* parent)
    : CRecordListPanel<route_rec>(IDD_STATIC_ROUTES_PANEL, QStringLiteral("Static Routes"), &config_image::routes,
                                  routes_load, routes_save, "Error allocating space for routes. %m.", parent),
      m_pRoutesGrid(new CStaticRoutesGrid(this))
{
    SetGrid(m_pRoutesGrid);
}

void CStaticRoutesPanel::ValidateRow(CDataExchange* pDX, ROWCOL row)
{
    DDV_GridIPAddress(pDX, m_pRoutesGrid, row, COL_ADDRESS, true);
    DDV_GridNetmask(pDX, m_pRoutesGrid, row, COL_NETMASK);
    DDV_GridHostAddress(pDX, m_pRoutesGrid, row, COL_GATEWAY, true);
}

void CStaticRoutesPanel::NewRecord(void* record)
{
    static_cast<route_rec*>(record)->netmask = CIPAddress(255, 255, 255, 0).GetValue();
}
