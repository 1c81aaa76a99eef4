// mappings_panel.h -- static address mappings: inside addresses that appear
// outside as another address, one per grid row.
#pragma once

#include "config/routing_rec.h"
#include "editors/list_panel.h"

constexpr int IDD_MAPPINGS_PANEL = 191;
constexpr int IDR_MAPPINGS_LAYOUT = 192;

// Columns 1-3 the from address (object, address, mask), 4 the to address.
class CMappingGrid : public CConfigGrid {
    Q_OBJECT
public:
    explicit CMappingGrid(QWidget* parent = nullptr);

    void GetRowRecord(void* record, ROWCOL row) override;
    void SetRowRecord(const void* record, ROWCOL row) override;
    size_t GetRecordSize() override { return sizeof(map_rec); }

protected:
    void OnCurrentCellMoved() override;
};

class CStaticMappingsPanel : public CRecordListPanel<map_rec> {
    Q_OBJECT
public:
    explicit CStaticMappingsPanel(QWidget* parent);

protected:
    void ValidateRow(CDataExchange* pDX, ROWCOL row) override;
    void NewRecord(void*) override {}

    CMappingGrid* m_pMappingGrid;
};
