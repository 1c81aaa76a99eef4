// accounts_panel.h -- the administration accounts panel: up to six accounts
// that may administer the appliance, each a user ID, the MD5-based crypt
// hash of its password and four rights, one per grid row.
#pragma once

#include "config/admin_rec.h"
#include "editors/config_grid.h"
#include "editors/record_panel.h"

constexpr int IDD_ACCOUNTS_PANEL = 175;
constexpr int IDR_ACCOUNTS_LAYOUT = 204;
constexpr int IDC_ACCOUNTS_GRID = 1024;

// User ID, a "Change" button whose value is the hash, Admin, Console, WWW
// and RMC. The first account keeps its Admin and Console rights. Passwords
// are never typed into the grid: the button asks for a new one and keeps
// only its hash.
class CAdminAccountsGrid : public CConfigGrid {
    Q_OBJECT
public:
    explicit CAdminAccountsGrid(QWidget* parent = nullptr);

    // A row after after_row (-1: after the last) written from account; with
    // six rows already only the message. With select the new row alone is
    // selected and its User ID cell current.
    void AddAccountRow(const account_rec* account, bool select, int after_row);
    // Asks for the row's new password and puts its hash into the row.
    void ChangePassword(ROWCOL row);

    void GetRowRecord(void* record, ROWCOL row) override;
    void SetRowRecord(const void* record, ROWCOL row) override;

protected:
    void OnClickedButton(ROWCOL row, ROWCOL col) override;
    // The panel follows no current row.
    void OnCurrentCellMoved() override {}
};

class CAdminAccountsPanel : public CRecordGridPanel<password_rec> {
    Q_OBJECT
public:
    explicit CAdminAccountsPanel(QWidget* parent);

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void Insert() override;
    void OnUpdateInsert(CCmdUI* ui) override;
    void Delete() override;
    void OnUpdateDelete(CCmdUI* ui) override;
    void Default() override;
    void OnUpdateDefault(CCmdUI* ui) override;

    CAdminAccountsGrid* GetGrid() const { return m_pGrid; }

protected:
    // The section rewritten whole from the rows (its modified bit aside).
    void StoreInto(password_rec* password) const override;
    bool LoadRecord(config_store* store, password_rec* password) override;
    bool SaveRecord(config_store* store, password_rec* password) override;

private:
    // Whether Delete may act: rows selected, the first account not among them.
    bool CanDelete() const;

    CAdminAccountsGrid* m_pGrid;
};
