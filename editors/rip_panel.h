// rip_panel.h -- the RIP panel: the routing protocol's two switches and, per
// logical interface, whether RIP runs there, the versions it accepts and
// sends, and its authentication.
#pragma once

#include "config/routing_rec.h"
#include "editors/config_grid.h"
#include "shell/section_panel.h"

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

class CRipPanel : public CSectionPanel {
    Q_OBJECT
public:
    explicit CRipPanel(QWidget* parent);

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void Default() override;
    void OnUpdateDefault(CCmdUI* ui) override;
    bool Reload() override;
    bool Save(CDataExchange* pDX) override;

    uint32_t* GetSectionFlags() override;
    QByteArray GetSectionBytes() const override;
    // The record as a commit would leave it: rows read back drop the bytes
    // no cell shows, so a visit that edits nothing marks nothing.
    QByteArray GetSnapshotBytes() const override;

    CRipGrid* GetGrid() const { return m_pGrid; }

    int m_bEnableRip = 0;
    int m_bAdvertiseDefault = 0;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The switches and the rows written into rip as the commit writes them.
    void StoreInto(rip_rec* rip) const;

    CRipGrid* m_pGrid;
    bool m_bInitialized = false;
};
