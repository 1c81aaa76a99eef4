// aliases_panel.h -- NAT address aliases: extra addresses with their
// netmasks on the appliance's interfaces, one per grid row.
#pragma once

#include "config/routing_rec.h"
#include "editors/list_panel.h"

constexpr int IDD_ALIASES_PANEL = 146;
constexpr int IDR_ALIASES_LAYOUT = 126;

// Column 1 the interface, 2 the address, 3 the netmask.
class CAliasesGrid : public CConfigGrid {
    Q_OBJECT
public:
    explicit CAliasesGrid(QWidget* parent = nullptr);

    void GetRowRecord(void* record, ROWCOL row) override;
    void SetRowRecord(const void* record, ROWCOL row) override;
    size_t GetRecordSize() override { return sizeof(alias_rec); }

protected:
    void OnCurrentCellMoved() override;
};

class CAliasesPanel : public CRecordListPanel<alias_rec> {
    Q_OBJECT
public:
    explicit CAliasesPanel(QWidget* parent);

protected:
    void ValidateRow(CDataExchange* pDX, ROWCOL row) override;
    void NewRecord(void* record) override;

    CAliasesGrid* m_pAliasesGrid;
};
