// accounts_panel.cpp -- the administration accounts grid and panel.
#include "editors/accounts_panel.h"

#include <QLabel>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "config/admin_sections.h"
#include "config/counts.h"
#include "editors/accounts_password_dlg.h"
#include "platform/random.h"
#include "rmc/md5.h"
#include "uikit/message_sink.h"
#include "uikit/modal.h"
#include "uikit/res_strings.h"

namespace {

// SetRowRecord fills these columns and GetRowRecord reads them back, so both depend on the same
// numbering. The right in bit i sits in column COL_FIRST_RIGHT + i.
constexpr ROWCOL COL_USER = 1;
constexpr ROWCOL COL_PASSWORD = 2;
constexpr ROWCOL COL_FIRST_RIGHT = 3;   // Admin, Console, WWW, RMC: rights bits 0 to 3
constexpr ROWCOL RIGHTS_COLUMNS = 4;
constexpr ROWCOL COL_CONSOLE = 4;

const char* const MSG_TOO_MANY_USERS = "Maximum number of users reached.";
const char* const CHANGE_CAPTION = "Change";
// The salt: eight characters of the crypt alphabet, six random bits each.
constexpr size_t SALT_CHARS = MD5CRYPT_SALT_MAX;

constexpr int MARGIN = 8;

// A salt from the system's strong random source; false when it has none.
bool make_salt(char (&salt)[SALT_CHARS + 1])
{
    // Eight characters of six bits need 48 bits, that is 6 bytes.
    uint8_t bytes[SALT_CHARS * 6 / 8];
    if (!platform_random_bytes(bytes, sizeof bytes))
        return false;
    for (size_t i = 0; i < SALT_CHARS / 4; i++) {
        // Each group of 3 bytes gives 24 bits, enough for 4 characters: i = 1 takes bytes 3 to 5
        // and fills salt[4] to salt[7].
        const uint8_t* b = bytes + 3 * i;
        crypt_to64(salt + 4 * i, static_cast<uint32_t>(b[0] | b[1] << 8 | b[2] << 16), 4);
    }
    salt[SALT_CHARS] = '\0';
    return true;
}

// The typed password gone from memory before the buffer is let go.
void wipe(std::string& text)
{
    // This must come before clear(), which sets size() to 0. Unlike a plain memset, explicit_bzero
    // is not optimised away.
    if (!text.empty())
        explicit_bzero(text.data(), text.size());
    text.clear();
}

}  // namespace

// ---- the grid ----

CAdminAccountsGrid::CAdminAccountsGrid(QWidget* parent) : CConfigGrid(parent)
{
    LoadLayout(IDR_ACCOUNTS_LAYOUT);
}

// Puts the account in the row below the one RowAfter yields. The load passes select as false, so
// filling the grid does not move the selection; Insert passes true to take the user to the new
// row.
void CAdminAccountsGrid::AddAccountRow(const account_rec* account, bool select, int after_row)
{
    const ROWCOL after = RowAfter(after_row);
    // The new row would be after + 1, so at MAX_ACCOUNTS it would lie beyond the last row that
    // StoreInto can keep.
    if (after >= static_cast<ROWCOL>(MAX_ACCOUNTS)) {
        AfxMessageBox(QString::fromLatin1(MSG_TOO_MANY_USERS), MB_OK);
        return;
    }
    // Painting is held back so that the inserted row is not drawn before it has its contents.
    setUpdatesEnabled(false);
    InsertRows(after + 1, 1);
    SetRowRecord(account, after + 1);
    setUpdatesEnabled(true);
    if (select) {
        ClearSelection();
        SelectRows(after + 1, after + 1);
        SetCurrentCell(after + 1, COL_USER);
    }
}

void CAdminAccountsGrid::SetRowRecord(const void* record, ROWCOL row)
{
    const auto* account = static_cast<const account_rec*>(record);
    SetValueRange(row, COL_USER, RecordFieldText(account->name));
    // The cell's value is the password hash while the button shows only its label. The grid is
    // thus where the hash is kept between load and store, and GetRowRecord takes it from here.
    SetStyleRange(row, COL_PASSWORD, row, COL_PASSWORD,
                  CGridStyle()
                      .SetControl(GRID_CTRL_PUSHBUTTON)
                      .SetLabel(QString::fromLatin1(CHANGE_CAPTION))
                      .SetValue(RecordFieldText(account->password_hash)));
    for (ROWCOL i = 0; i < RIGHTS_COLUMNS; i++) {
        CGridStyle right = CGridStyle().SetControl(GRID_CTRL_CHECKBOX).SetHorizontalAlignment(Qt::AlignHCenter);
        // Bit i ticks the box in column COL_FIRST_RIGHT + i: rights of 5 tick columns 3 and 5.
        right.SetValue((account->rights & (1u << i)) ? QStringLiteral("1") : QStringLiteral("0"));
        // The first account always keeps the rights it administers with.
        if (row == 1 && COL_FIRST_RIGHT + i <= COL_CONSOLE)
            right.SetReadOnly(true);
        SetStyleRange(row, COL_FIRST_RIGHT + i, row, COL_FIRST_RIGHT + i, right);
    }
}

void CAdminAccountsGrid::GetRowRecord(void* record, ROWCOL row)
{
    auto* account = static_cast<account_rec*>(record);
    // The rights are gathered with |= below, so they have to start at 0. Bits without a column do
    // not come back from the grid.
    std::memset(account, 0, sizeof *account);
    SetRecordField(account->name, GetValueRowCol(row, COL_USER));
    SetRecordField(account->password_hash, GetValueRowCol(row, COL_PASSWORD));
    for (ROWCOL i = 0; i < RIGHTS_COLUMNS; i++)
        if (GetValueRowCol(row, COL_FIRST_RIGHT + i).startsWith(QLatin1Char('1')))
            account->rights |= 1u << i;
}

void CAdminAccountsGrid::OnClickedButton(ROWCOL row, ROWCOL col)
{
    // Row 0 is the header and has no account behind it.
    if (col == COL_PASSWORD && row >= 1 && row <= GetRowCount())
        ChangePassword(row);
}

// Takes a new password from the dialog and puts its salted hash in the row's password cell.
// Cancelling leaves the cell as it was. The record itself gets the hash when StoreInto next copies
// the grid.
void CAdminAccountsGrid::ChangePassword(ROWCOL row)
{
    CChangePasswordDlg dialog(this);
    dialog.SetUserID(GetValueRowCol(row, COL_USER));
    if (DoModal(dialog) != QDialog::Accepted)
        return;
    std::string password = dialog.TakePassword();
    if (password.size() > static_cast<size_t>(ACCOUNT_PASSWORD_MAX))
        password.resize(ACCOUNT_PASSWORD_MAX);
    char salt[SALT_CHARS + 1];
    char hash[MD5CRYPT_SIZE] = {};
    // The && keeps md5crypt_r from running on a salt that make_salt could not fill.
    const bool hashed = make_salt(salt) && md5crypt_r(password.c_str(), salt, hash, sizeof hash);
    // Wiped before the result is tested, so success and failure both pass through it.
    wipe(password);
    if (!hashed) {
        // The row keeps its old hash.
        AfxMessageBox(IDS_ENCRYPT_PASSWORD_FAILED, MB_OK);
        return;
    }
    SetValueRange(row, COL_PASSWORD, QString::fromLatin1(hash));
}

// ---- the panel ----

CAdminAccountsPanel::CAdminAccountsPanel(QWidget* parent)
    : CRecordGridPanel<password_rec>(IDD_ACCOUNTS_PANEL, &config_image::password, parent),
      m_pGrid(new CAdminAccountsGrid(this))
{
    // Enter and Escape reach the grid's cell editing.
    m_bPassEnterEsc = 1;
    QLabel* title = CreateTitle(QStringLiteral("Administration Accounts"));
    title->move(MARGIN, MARGIN);
    title->adjustSize();
    m_pGrid->setObjectName(ControlName(IDC_ACCOUNTS_GRID));
}

bool CAdminAccountsPanel::OnInitDialog()
{
    CSectionPanel::OnInitDialog();
    // The label is looked up by its control name and used without a null test, so the title made
    // in the constructor must carry IDC_PANEL_TITLE.
    auto* title = findChild<QLabel*>(ControlName(IDC_PANEL_TITLE));
    title->adjustSize();
    m_pGrid->move(MARGIN, title->geometry().bottom() + MARGIN);
    m_pGrid->InitAndFitWindow(true);
    // Fitted to no rows the grid would show only its header: it gets room
    // for every account the section can hold.
    m_pGrid->SetRowCount(1);
    // The single row set above exists only so that GetRowHeight(1) has a row to measure; it is
    // removed again below.
    const int height = m_pGrid->GetRowHeight(0) + MAX_ACCOUNTS * m_pGrid->GetRowHeight(1) + 1 +
                       2 * m_pGrid->frameWidth();
    m_pGrid->SetRowCount(0);
    m_pGrid->resize(m_pGrid->width(), height);
    m_pGrid->SetFittedSize(m_pGrid->size());
    m_pGrid->show();
    // Must be set before UpdateData, because DoDataExchange returns early while it is false and
    // the grid would stay empty.
    m_bInitialized = true;
    UpdateData(false);
    return true;
}

// Carries the section between the record and the grid. Loading rebuilds all the rows from the
// record; saving checks the rows and then rewrites the record through StoreInto. Without a
// document there is no record to exchange with.
void CAdminAccountsPanel::DoDataExchange(CDataExchange* pDX)
{
    CSectionPanel::DoDataExchange(pDX);
    if (!m_pDocument || !m_bInitialized)
        return;
    password_rec& password = Record();
    if (!pDX->m_bSaveAndValidate) {
        // Filling the grid is not an edit by the user, so it is kept out of the undo record; the
        // earlier setting is put back afterwards.
        const bool undo = m_pGrid->SetUndoRecording(false);
        m_pGrid->ResetCurrentCell();
        m_pGrid->SetRowCount(0);
        // A damaged count never reaches past the array.
        const int count = password_account_count(&password);
        // Passing i as the row to insert after keeps the stored order: accounts[0] goes to row 1,
        // as StoreInto expects with its r - 1.
        for (int i = 0; i < count; i++)
            m_pGrid->AddAccountRow(&password.accounts[i], false, i);
        m_pGrid->SetUndoRecording(undo);
        m_pGrid->viewport()->update();
        return;
    }
    DDX_GridControl(pDX, m_pGrid);
    const ROWCOL rows = m_pGrid->GetRowCount();
    // A lone account may have no user ID or no password.
    if (rows >= 2) {
        for (ROWCOL r = 1; r <= rows && r <= static_cast<ROWCOL>(MAX_ACCOUNTS); r++) {
            // The user ID is tested first, so a row lacking both is reported for its user ID.
            int refusal = 0;
            ROWCOL col = COL_USER;
            if (m_pGrid->GetValueRowCol(r, COL_USER).isEmpty()) {
                refusal = IDS_USER_REQUIRED;
            } else if (m_pGrid->GetValueRowCol(r, COL_PASSWORD).isEmpty()) {
                refusal = IDS_PASSWORD_REQUIRED;
                col = COL_PASSWORD;
            }
            if (refusal) {
                // The offending cell is made current before the message appears, so the user can
                // see which row is meant.
                m_pGrid->ClearSelection();
                m_pGrid->SelectRows(r, r);
                m_pGrid->SetCurrentCell(r, col);
                AfxMessageBox(refusal, MB_OK);
                pDX->Fail();
            }
        }
    }
    StoreInto(&password);
}

void CAdminAccountsPanel::StoreInto(password_rec* password) const
{
    // Rewritten whole; the modified bit is the document's record of an edit
    // not yet saved (a Default, an Insert), so it stays.
    const uint32_t modified = password->flags & SECTION_MODIFIED;
    std::memset(password, 0, sizeof *password);
    password->flags = modified;
    // Bounded by the array size, so r - 1 stays a valid index. Slots after the last row remain
    // zero from the memset.
    const ROWCOL rows = std::min<ROWCOL>(m_pGrid->GetRowCount(), MAX_ACCOUNTS);
    password->count = static_cast<int32_t>(rows);
    for (ROWCOL r = 1; r <= rows; r++)
        m_pGrid->GetRowRecord(&password->accounts[r - 1], r);
}

void CAdminAccountsPanel::Insert()
{
    if (!m_pDocument)
        return;
    account_rec account;
    // The new row starts with no user ID, no password and no rights. Once there are two or more
    // rows, DoDataExchange refuses it until the first two are filled in.
    std::memset(&account, 0, sizeof account);
    m_pGrid->AddAccountRow(&account, true, -1);
    m_pDocument->SetSectionModified(true, GetSectionFlags());
}

void CAdminAccountsPanel::OnUpdateInsert(CCmdUI* ui)
{
    // No test for a full grid is made here; AddAccountRow makes it and tells the user.
    OnUpdateAlwaysEnabled(ui);
}

// True when at least one account row is selected and row 1 is not among them. The header row 0 is
// dropped first: {0, 2, 3} may be deleted, {0} may not, and {1, 2} is refused whole rather than
// reduced to row 2.
bool CAdminAccountsPanel::CanDelete() const
{
    std::vector<ROWCOL> rows;
    m_pGrid->GetSelectedRows(rows, true);
    rows.erase(std::remove(rows.begin(), rows.end(), ROWCOL{0}), rows.end());
    return !rows.empty() && std::find(rows.begin(), rows.end(), ROWCOL{1}) == rows.end();
}

void CAdminAccountsPanel::Delete()
{
    // The first account is never deleted, whoever asks.
    if (!CanDelete())
        return;
    // The section is marked modified only when rows really went.
    if (m_pGrid->DeleteSelectedRows() > 0 && m_pDocument)
        m_pDocument->SetSectionModified(true, GetSectionFlags());
    update();
}

void CAdminAccountsPanel::OnUpdateDelete(CCmdUI* ui)
{
    ui->Enable(CanDelete());
}

void CAdminAccountsPanel::Default()
{
    // The document is tested first, so the question is not asked when there is nothing to reset.
    if (!m_pDocument || AfxMessageBox(IDS_CONFIRM_DEFAULT, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    password_default(&Record());
    m_pDocument->SetSectionModified(true, GetSectionFlags());
    // The defaults are written to the record, so the grid has to be reloaded from it. Otherwise
    // the next save would copy the old rows back over them.
    UpdateData(false);
    update();
}

void CAdminAccountsPanel::OnUpdateDefault(CCmdUI* ui)
{
    OnUpdateAlwaysEnabled(ui);
}

bool CAdminAccountsPanel::LoadRecord(config_store* store, password_rec* password)
{
    // Turns the loader's int status into a bool, any nonzero value being success; SaveRecord does
    // the same.
    return password_load(store, password) != 0;
}

bool CAdminAccountsPanel::SaveRecord(config_store* store, password_rec* password)
{
    return password_save(store, password, 1) != 0;
}
