// static_routes_panel.h -- static routes: networks reached through a
// gateway, one per grid row.
#pragma once

#include "config/routing_rec.h"
#include "editors/list_panel.h"

constexpr int IDD_STATIC_ROUTES_PANEL = 180;
constexpr int IDR_STATIC_ROUTES_LAYOUT = 127;

// Address, mask, gateway. A valid address or mask the user leaves in a cell
// joins the recently typed lists.
class CStaticRoutesGrid : public CConfigGrid {
    Q_OBJECT
public:
    explicit CStaticRoutesGrid(QWidget* parent = nullptr);

    void GetRowRecord(void* record, ROWCOL row) override;
    void SetRowRecord(const void* record, ROWCOL row) override;
    size_t GetRecordSize() override { return sizeof(route_rec); }

protected:
    bool OnValidateCell(ROWCOL row, ROWCOL col) override;
};

class CStaticRoutesPanel : public CRecordListPanel<route_rec> {
    Q_OBJECT
public:
    explicit CStaticRoutesPanel(QWidget* parent);

protected:
    void ValidateRow(CDataExchange* pDX, ROWCOL row) override;
    void NewRecord(void* record) override;

    CStaticRoutesGrid* m_pRoutesGrid;
};
