// dns_server_grid.h -- the host grid of the DNS server panel: one host of
// the shown domain per row, edited in its cells.
#pragma once

#include <QString>

#include <cstdint>
#include <map>

#include "config/dns_rec.h"
#include "editors/config_grid.h"

constexpr int IDR_DNS_HOSTS_LAYOUT = 276;

// A typed address as the DNS server panel stores it: the parts given, the
// missing ones 0 ("10.1.2" is 10.1.2.0), blanks around the parts allowed,
// the empty text 0.0.0.0. False for anything else (letters, a part past
// 255, an empty part).
bool ParseDnsAddress(const QString& text, uint32_t* network_value);

// The text a refused alias shows.
extern const char* const g_szAliasTooLong;

class CDnsServerGrid : public CConfigGrid {
    Q_OBJECT
public:
    static constexpr ROWCOL COL_DISABLE = 1;
    static constexpr ROWCOL COL_RDNS = 2;
    static constexpr ROWCOL COL_ADDRESS = 3;
    static constexpr ROWCOL COL_NAME = 4;
    static constexpr ROWCOL COL_ALIASES = 5;

    explicit CDnsServerGrid(QWidget* parent = nullptr);

    void ClearRows();
    // Appends the host as the new last row (after_row is always the last);
    // with select it is the only selected row and holds the current cell.
    void AddHostRow(const dnss_host_rec& host, bool select, int after_row);
    // The host of the row (-1: the current cell's row); a new host when
    // there is no such row.
    void GetHost(dnss_host_rec* host, int row) const;
    // The host into the row (-1: the current cell's row; nothing without one).
    void SetHost(const dnss_host_rec& host, int row);
    void WriteHostCells(ROWCOL row);
    ROWCOL DeleteSelectedRows() override;

    // Whether a cell edit was refused since the last call; clears it.
    bool TakeRefusal();
    // How many hosts the grid keeps (one per row).
    size_t GetHostMapSize() const { return m_Hosts.size(); }

protected:
    void OnGridInitialUpdate() override;
    void OnModifyCell(ROWCOL row, ROWCOL col) override;

private:
    // The row's id, or false for a row that holds no host.
    bool RowId(ROWCOL row, uint32_t* id) const;

    std::map<uint32_t, dnss_host_rec> m_Hosts;
    uint32_t m_nNextId = 0;
    bool m_bRefused = false;
    // The text just refused in a cell: the closing editor hands the same
    // text over once more, which needs no second message.
    struct {
        ROWCOL row = 0, col = 0;
        QString text;
    } m_LastRefusal;
};
