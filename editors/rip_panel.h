// rip_panel.h -- the RIP panel: the routing protocol's two switches and, per
// logical interface, whether RIP runs there, the versions it accepts and
// sends, and its authentication.
#pragma once

#include "config/routing_rec.h"
#include "editors/config_grid.h"
#include "editors/record_panel.h"

constexpr int IDD_RIP_PANEL = 178;
constexpr int IDR_RIP_LAYOUT = 238;
constexpr int IDC_RIP_ENABLE = 1014;
constexpr int IDC_RIP_ADVERTISE_DEFAULT = 1088;
constexpr int IDC_RIP_GRID = 1024;

// One interface entry per row: the name (read-only), Enable, Input, Output,
// the kind of authentication and its password (masked). Rows come from the
// section only; the user neither adds nor removes them.
class CRipGrid : public CConfigGrid {
    Q_OBJECT
public:
    explicit CRipGrid(QWidget* parent = nullptr);

    void GetRowRecord(void* record, ROWCOL row) override;
    void SetRowRecord(const void* record, ROWCOL row) override;
    size_t GetRecordSize() override { return sizeof(rip_iface_rec); }
};

class CRipPanel : public CRecordGridPanel<rip_rec> {
    Q_OBJECT
public:
    explicit CRipPanel(QWidget* parent);

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void Default() override;
    void OnUpdateDefault(CCmdUI* ui) override;

    CRipGrid* GetGrid() const { return m_pGrid; }

    int m_bEnableRip = 0;
    int m_bAdvertiseDefault = 0;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The two switches and the rows; every other bit and entry stays.
    void StoreInto(rip_rec* rip) const override;
    bool LoadRecord(config_store* store, rip_rec* rip) override;
    bool SaveRecord(config_store* store, rip_rec* rip) override;

private:
    CRipGrid* m_pGrid;
};
