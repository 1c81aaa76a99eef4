// vpn_grid.h -- the VPN list: one row per VPN showing its type and
// description, each row holding its VPN's whole record as an entry of the
// grid; the VPN form of the panel edits the rest.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <set>

#include "config/vpn_rec.h"
#include "editors/config_grid.h"

// One VPN as its row holds it. A new entry is an enabled manual VPN with
// the description "<Description>" and everything else zero. A stored record
// is taken as it is: SPIs below 4096 stay, so that a running tunnel is not
// changed by merely loading it; the form refuses them when the row is
// committed.
class CVpnEntry {
public:
    CVpnEntry();
    explicit CVpnEntry(const vpn_rec& record);
    CVpnEntry(const CVpnEntry& other) = default;
    CVpnEntry& operator=(const CVpnEntry& other) = default;
    // The record holds keys: wiped, never merely dropped.
    ~CVpnEntry();

    bool IsIke() const { return (m_Record.options & VPN_OPT_IKE) != 0; }
    bool IsDisabled() const { return (m_Record.options & VPN_OPT_DISABLED) != 0; }
    bool SameAs(const CVpnEntry& other) const;

    vpn_rec m_Record;
};

// Column 1 "Type" ("IKE" or "Manual"), column 2 "Description"; a disabled
// VPN's row is shaded. Each data row carries the id of its entry as the item
// data of its column-0 cell, so rows and entries stay matched whatever their
// row numbers; ids are never reused. The grid takes no part in Copy and
// Paste. It remembers which rows were changed since it was filled, so that
// a commit checks those and lets rows as loaded pass untouched.
class CVpnListGrid : public CConfigGrid {
    Q_OBJECT
public:
    explicit CVpnListGrid(QWidget* parent = nullptr);
    ~CVpnListGrid() override;

    // The entry as a new row after after_row (-1: after the last); with
    // select it is the only selected row and its Type cell is current.
    // Answers the row, 0 before the grid is initialised.
    ROWCOL AppendVpnRecord(const CVpnEntry& entry, bool select, int after_row);
    // The record into the row (-1: the current row); nothing without one.
    // A record that differs from the row's marks the row changed.
    void SetVpnRecord(const CVpnEntry& entry, int row = -1);
    // A copy of the row's entry (-1: the current row); a new entry when
    // there is no such row.
    CVpnEntry GetVpnRecord(int row = -1) const;
    void RefreshVpnRow(ROWCOL row);
    // The Description cell alone (display only; the record gets the text at
    // the next commit).
    void SetDescriptionCell(const QString& text, int row = -1);

    bool IsRowChanged(ROWCOL row) const;
    void MarkRowChanged(ROWCOL row);

    // Asked before the user moves the current cell to another row; false
    // keeps it where it is (the form of the row being left was refused).
    void SetLeaveRowCheck(std::function<bool()> check) { m_LeaveRowCheck = std::move(check); }

    void DeleteAllRows() override;
    ROWCOL DeleteSelectedRows() override;

    int EntryCount() const { return static_cast<int>(m_Entries.size()); }

    static constexpr ROWCOL COL_TYPE = 1;
    static constexpr ROWCOL COL_DESCRIPTION = 2;

protected:
    void OnGridInitialUpdate() override;
    bool CanMakeCellCurrent(ROWCOL row, ROWCOL col, bool for_selection) override;

private:
    // The id the row carries, or false.
    bool RowId(ROWCOL row, uint32_t* id) const;
    CVpnEntry* EntryOf(ROWCOL row);
    const CVpnEntry* EntryOf(ROWCOL row) const;

    std::map<uint32_t, CVpnEntry> m_Entries;
    std::set<uint32_t> m_Changed;
    uint32_t m_nNextId = 0;
    std::function<bool()> m_LeaveRowCheck;
};
