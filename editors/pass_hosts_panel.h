// pass_hosts_panel.h -- IP pass-through hosts and networks: addresses that
// pass the appliance untranslated on an interface, one per grid row.
#pragma once

#include "config/routing_rec.h"
#include "editors/list_panel.h"

constexpr int IDD_PASS_HOSTS_PANEL = 192;
constexpr int IDR_PASS_HOSTS_LAYOUT = 124;

// Columns 1-3 the address (object, address, mask), 4 the interface,
// 5 Inbound.
class CPassThroughHostGrid : public CConfigGrid {
    Q_OBJECT
public:
    explicit CPassThroughHostGrid(QWidget* parent = nullptr);

    void GetRowRecord(void* record, ROWCOL row) override;
    void SetRowRecord(const void* record, ROWCOL row) override;
    size_t GetRecordSize() override { return sizeof(passhost_rec); }

protected:
    void OnCurrentCellMoved() override;
};

class CPassThroughHostsPanel : public CRecordListPanel<passhost_rec> {
    Q_OBJECT
public:
    explicit CPassThroughHostsPanel(QWidget* parent);

protected:
    void ValidateRow(CDataExchange* pDX, ROWCOL row) override;
    void NewRecord(void*) override {}

    CPassThroughHostGrid* m_pHostGrid;
};
