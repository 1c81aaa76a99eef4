// protocols_panel.h -- the IP protocols editor: the named protocol numbers
// that the filter editors offer, one per grid row.
#pragma once

#include "config/admin_rec.h"
#include "editors/config_grid.h"
#include "editors/list_panel.h"

constexpr int IDD_PROTOCOLS_PANEL = 187;
// The section holds at most this many protocols.
constexpr ROWCOL PROTOCOLS_MAX = 100;

// Column 1 the name (at most 9 characters when stored), column 2 the number.
class CProtocolsGrid : public CConfigGrid {
    Q_OBJECT
public:
    explicit CProtocolsGrid(QWidget* parent = nullptr);

    // A row after after_row (-1: after the last) written from protocol; the
    // selection is cleared, and with select the new row's two cells are
    // selected and hold the current cell.
    void AddProtocolRow(const proto_rec* protocol, bool select, int after_row);

    void GetRowRecord(void* record, ROWCOL row) override;
    void SetRowRecord(const void* record, ROWCOL row) override;
    size_t GetRecordSize() override { return sizeof(proto_rec); }
};

// The list-panel pattern without a layout resource: the panel builds the two
// columns and makes room for 20 rows; the section has defaults.
class CProtocolsPanel : public CRecordListPanel<proto_rec> {
    Q_OBJECT
public:
    explicit CProtocolsPanel(QWidget* parent);

    void Default() override;
    void OnUpdateDefault(CCmdUI* ui) override;

protected:
    void InitGrid() override;
    void AddRow(const void* record, bool select, int after_row) override;
    void ValidateRow(CDataExchange* pDX, ROWCOL row) override;
    void NewRecord(void*) override {}

    CProtocolsGrid* m_pProtocolsGrid;
};
