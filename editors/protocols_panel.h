// protocols_panel.h -- the IP protocols editor: the named protocol numbers
// that the filter editors offer, one per grid row.
#pragma once

#include "config/admin_rec.h"
#include "editors/config_grid.h"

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
