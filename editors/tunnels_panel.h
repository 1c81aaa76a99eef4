// tunnels_panel.h -- inbound tunnels: connections that arrive at an address
// and port of the appliance, forwarded to an inside host, one per grid row.
#pragma once

#include "config/routing_rec.h"
#include "editors/list_panel.h"

constexpr int IDD_TUNNELS_PANEL = 190;
constexpr int IDR_TUNNELS_LAYOUT = 125;

// Protocol, from address and port, to address and port, Filter, Hide.
class CTunnelGrid : public CConfigGrid {
    Q_OBJECT
public:
    explicit CTunnelGrid(QWidget* parent = nullptr);

    void GetRowRecord(void* record, ROWCOL row) override;
    void SetRowRecord(const void* record, ROWCOL row) override;
    size_t GetRecordSize() override { return sizeof(tunnel_rec); }
};

class CInboundTunnelsPanel : public CRecordListPanel<tunnel_rec> {
    Q_OBJECT
public:
    explicit CInboundTunnelsPanel(QWidget* parent);

protected:
    void ValidateRow(CDataExchange* pDX, ROWCOL row) override;
    void NewRecord(void* record) override;

    CTunnelGrid* m_pTunnelGrid;
};
