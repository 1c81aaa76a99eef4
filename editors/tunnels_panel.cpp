// tunnels_panel.cpp -- the inbound tunnels grid and panel.
#include "editors/tunnels_panel.h"

#include <cstring>

#include "config/bytes.h"
#include "config/routing.h"
#include "editors/ip_address.h"
#include "editors/validators.h"

namespace {

// Shows inbound tunnel records as grid rows and turns the edited rows back into records.
// SetRowRecord converts each field of a tunnel_rec to cell text and GetRowRecord converts the
// texts back through the same column numbers, so a change in one direction needs its counterpart
// in the other. The conversions back report no errors; ValidateRow of the panel is where addresses
// and ports are refused with a message.
constexpr ROWCOL COL_PROTOCOL = 1;
constexpr ROWCOL COL_FROM_ADDRESS = 2;
constexpr ROWCOL COL_FROM_PORT = 3;
constexpr ROWCOL COL_TO_ADDRESS = 4;
constexpr ROWCOL COL_TO_PORT = 5;
constexpr ROWCOL COL_FILTER = 6;
constexpr ROWCOL COL_HIDE = 7;

QString protocol_text(uint16_t protocol)
{
    switch (protocol) {
    case TUNNEL_PROTO_ICMP:
        return QStringLiteral("ICMP");
    case TUNNEL_PROTO_TCP:
        return QStringLiteral("TCP");
    case TUNNEL_PROTO_UDP:
        return QStringLiteral("UDP");
    case TUNNEL_PROTO_ALL:
        return QStringLiteral("ALL");
    default:
        return QString();
    }
}

uint16_t protocol_number(const QString& text)
{
    const QString name = text.left(15);
    if (name == QLatin1String("TCP"))
        return TUNNEL_PROTO_TCP;
    if (name == QLatin1String("UDP"))
        return TUNNEL_PROTO_UDP;
    if (name == QLatin1String("ICMP"))
        return TUNNEL_PROTO_ICMP;
    // Whatever is not exactly TCP, UDP or ICMP in capitals reads as ALL, an empty cell included.
    return TUNNEL_PROTO_ALL;
}

// Ports are held in network order; the cell shows the number.
QString port_text(const uint16_t& port)
{
    // get_be16 makes the result independent of the machine's byte order: the bytes 01 BB give 443.
    return QString::number(get_be16(&port));
}

// The commit's port check has refused anything but an empty text or a
// number up to 65535; empty is 0.
void read_port(const QString& text, uint16_t* port)
{
    bool ok = false;
    const uint32_t value = text.trimmed().toUInt(&ok);
    // The range is tested before the cast, which would keep only the low 16 bits and turn 65616
    // into 80.
    put_be16(port, ok && value <= 0xFFFF ? static_cast<uint16_t>(value) : 0);
}

QString flag_text(uint32_t options, uint32_t bit)
{
    return (options & bit) ? QStringLiteral("1") : QStringLiteral("0");
}

}  // namespace

CTunnelGrid::CTunnelGrid(QWidget* parent) : CConfigGrid(parent)
{
    LoadLayout(IDR_TUNNELS_LAYOUT);
}

void CTunnelGrid::SetRowRecord(const void* record, ROWCOL row)
{
    const auto* tunnel = static_cast<const tunnel_rec*>(record);
    SetValueRange(row, COL_PROTOCOL, protocol_text(tunnel->protocol));
    SetValueRange(row, COL_FROM_ADDRESS, CIPAddress(tunnel->from_address).GetText());
    SetValueRange(row, COL_FROM_PORT, port_text(tunnel->from_port));
    SetValueRange(row, COL_TO_ADDRESS, CIPAddress(tunnel->to_address).GetText());
    SetValueRange(row, COL_TO_PORT, port_text(tunnel->to_port));
    SetValueRange(row, COL_FILTER, flag_text(tunnel->options, TUNNEL_OPT_FILTER));
    SetValueRange(row, COL_HIDE, flag_text(tunnel->options, TUNNEL_OPT_HIDE));
}

void CTunnelGrid::GetRowRecord(void* record, ROWCOL row)
{
    auto* tunnel = static_cast<tunnel_rec*>(record);
    // Must come first: the flags below are only ever added with |=, and whatever no cell supplies
    // is stored as 0.
    std::memset(tunnel, 0, sizeof *tunnel);
    tunnel->protocol = protocol_number(GetValueRowCol(row, COL_PROTOCOL));
    tunnel->from_address = CIPAddress(GetValueRowCol(row, COL_FROM_ADDRESS)).GetValue();
    read_port(GetValueRowCol(row, COL_FROM_PORT), &tunnel->from_port);
    tunnel->to_address = CIPAddress(GetValueRowCol(row, COL_TO_ADDRESS)).GetValue();
    read_port(GetValueRowCol(row, COL_TO_PORT), &tunnel->to_port);
    // Counterpart of flag_text: only "1" sets the bit, so an empty cell counts as off.
    if (GetValueRowCol(row, COL_FILTER) == QLatin1String("1"))
        tunnel->options |= TUNNEL_OPT_FILTER;
    if (GetValueRowCol(row, COL_HIDE) == QLatin1String("1"))
        tunnel->options |= TUNNEL_OPT_HIDE;
}

CInboundTunnelsPanel::CInboundTunnelsPanel(QWidget* parent)
    : CRecordListPanel<tunnel_rec>(IDD_TUNNELS_PANEL, QStringLiteral("Inbound Tunnels"), &config_image::tunnels,
                                   tunnels_load, tunnels_save, "Error allocating space for tunnels. %m.", parent),
      m_pTunnelGrid(new CTunnelGrid(this))
{
    // The grid is a Qt child of the panel, which deletes it; here the base class learns which grid
    // it works on.
    SetGrid(m_pTunnelGrid);
}

void CInboundTunnelsPanel::ValidateRow(CDataExchange* pDX, ROWCOL row)
{
    // The results are ignored because a failed check leaves by the exception from Fail. Only the
    // destination address is required; the source address and both ports may be empty or zero.
    DDV_GridHostAddress(pDX, m_pTunnelGrid, row, COL_FROM_ADDRESS, false);
    DDV_GridPort(pDX, m_pTunnelGrid, row, COL_FROM_PORT, false);
    DDV_GridHostAddress(pDX, m_pTunnelGrid, row, COL_TO_ADDRESS, true);
    DDV_GridPort(pDX, m_pTunnelGrid, row, COL_TO_PORT, false);
}

void CInboundTunnelsPanel::NewRecord(void* record)
{
    static_cast<tunnel_rec*>(record)->protocol = TUNNEL_PROTO_ALL;
}
