// test_accounts_panel.cpp -- the administration accounts panel in the
// running console: the rows and their locked rights, the checks of the
// commit, Insert, Delete and Default, the Change Password dialog and the
// hashes it leaves, Reload and Save.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <cstring>

#include "config/admin_sections.h"
#include "config/bytes.h"
#include "editors/accounts_panel.h"
#include "editors/accounts_password_dlg.h"
#include "rmc/md5.h"
#include "tests/editors/record_panel_link.h"
#include "tests/uikit/support/modal_script.h"

namespace {

constexpr int NODE_ACCOUNTS = 11;
constexpr int NODE_CONTACT_INFO = 1;
// An MD5 crypt hash: "$1$", a salt of 8 characters, "$" and 22 characters of digest, 34 in all. It
// stands in where a test needs some password but never types it.
const char* const HASH_A = "$1$saltsalt$qjXMvbEw8oaL.CzflDugX/";

account_rec account(const char* name, const char* hash, uint32_t rights)
{
    account_rec rec;
    // Clears the padding as well as the fields, since RecordData later copies whole records out as
    // raw bytes.
    std::memset(&rec, 0, sizeof rec);
    set_text(rec.name, name);
    set_text(rec.password_hash, hash);
    rec.rights = rights;
    return rec;
}

// Replaces the whole section, flags and reserved included, so a test that wants those set does it
// afterwards. The loop checks no bound: the list must fit the accounts array.
void set_section(password_rec& password, std::initializer_list<account_rec> accounts)
{
    std::memset(&password, 0, sizeof password);
    int i = 0;
    for (const account_rec& a : accounts)
        password.accounts[i++] = a;
    password.count = i;
}

// Each row as "user|hash|admin console www rmc".
QStringList rows_of(CConfigGrid* grid)
{
    QStringList out;
    // Grid rows and columns count from 1, and row 0 holds the headings. Column 2 gives the hash
    // here, not the text on the button.
    for (ROWCOL r = 1; r <= grid->GetRowCount(); r++) {
        QStringList rights;
        for (ROWCOL c = 3; c <= 6; c++)
            rights << grid->GetValueRowCol(r, c);
        out << grid->GetValueRowCol(r, 1) + "|" + grid->GetValueRowCol(r, 2) + "|" + rights.join(' ');
    }
    return out;
}

// The section as "user|hash|rights".
QStringList section_texts(const password_rec& password)
{
    QStringList out;
    // Rights appear as the sum of their bits: 15 for all four, 2 for Console alone, 9 for Admin
    // with RMC.
    for (int i = 0; i < password.count; i++)
        out << QString("%1|%2|%3")
                   .arg(QString::fromLatin1(password.accounts[i].name))
                   .arg(QString::fromLatin1(password.accounts[i].password_hash))
                   .arg(password.accounts[i].rights);
    return out;
}

CAdminAccountsPanel* show_panel(ViewFixture& f)
{
    // Tests fill the section before this click, because the panel builds its rows from it.
    f.click(NODE_ACCOUNTS);
    return f.panel_as<CAdminAccountsPanel>();
}

// The dialog filled in and confirmed; a refused OK leaves it to Cancel.
CScriptedModalRunner::step type_passwords(const QString& password, const QString& retyped, QString* user = nullptr)
{
    // The step runs only when the dialog opens, after this function has returned, so the texts are
    // captured by value. The user pointer is copied too, and the string it points to must live
    // until the step has run.
    return [=](QDialog& dialog) {
        if (user)
            *user = DialogItem<QLineEdit>(dialog, IDC_CHANGE_PASSWORD_USER)->text();
        TypeText(dialog, IDC_CHANGE_PASSWORD_NEW, password);
        TypeText(dialog, IDC_CHANGE_PASSWORD_RETYPE, retyped);
        ClickItem(dialog, 1);
        // The result is Accepted only if OK passed the dialog's checks. Otherwise the dialog is
        // still open and has to be cancelled, or the modal call would have no end.
        if (dialog.result() != QDialog::Accepted)
            ClickItem(dialog, 2);
        return dialog.result();
    };
}

void click_change(CConfigGrid* grid, ROWCOL row)
{
    // The model counts from 0 where the grid counts from 1: grid row 2 is model row 1, and model
    // column 1 is the password column.
    const QRect rect = grid->visualRect(grid->model()->index(static_cast<int>(row) - 1, 1));
    // The rectangle is in viewport coordinates, and an item view gets its mouse events through the
    // viewport, so the click goes there and not to the grid itself.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
}

bool verifies(const QString& password, const QString& hash)
{
    const QByteArray stored = hash.toLatin1();
    // md5crypt takes the salt from the stored hash, so the right password gives the same text
    // again. A null result counts as no match and is tested before the comparison.
    const char* computed = md5crypt(password.toLatin1().constData(), stored.constData());
    return computed && stored == computed;
}

}  // namespace

// Qt Test runs each private slot as a test, and runs a slot once per row when one of the same name
// ending in _data exists. Every test that runs code builds its own ViewFixture, so the order does
// not matter. The usual course is to fill the section, clear the marks, show the panel, change the
// grid, and click another node, which commits the grid to the section.
class TestAccountsPanel : public QObject {
    Q_OBJECT

private slots:
    void panelShowsTheAccounts()
    {
        ViewFixture f;
        // A reference into the open document, so later checks see what the panel commits without
        // fetching it again.
        password_rec& password = f.doc()->m_Config.password;
        set_section(password, {account("admin", HASH_A, RIGHTS_ALL), account("web", HASH_A, RIGHT_WWW | RIGHT_RMC)});
        // Cleared once the section is filled, so that a mark found later comes from the panel and
        // not from the setup.
        f.clear_modified();
        CAdminAccountsPanel* panel = show_panel(f);
        QVERIFY(panel);
        QVERIFY(panel->m_bPassEnterEsc);
        QCOMPARE(f.control<QLabel>(IDC_PANEL_TITLE)->text(), QString("Administration Accounts"));
        CConfigGrid* grid = panel->GetGrid();
        QCOMPARE(grid->objectName(), QString("id1024"));
        QStringList headers;
        for (ROWCOL c = 1; c <= grid->GetColCount(); c++)
            headers << grid->GetValueRowCol(0, c);
        QCOMPARE(headers, QStringList({"User ID", "Password", "Admin", "Console", "WWW", "RMC"}));
        // The rights columns run Admin, Console, WWW, RMC, so WWW with RMC reads "0 0 1 1".
        QCOMPARE(rows_of(grid), QStringList({QString("admin|%1|1 1 1 1").arg(HASH_A),
                                             QString("web|%1|0 0 1 1").arg(HASH_A)}));
        // The hash is the button's value; the button shows only "Change".
        QCOMPARE(grid->model()->data(grid->model()->index(0, 1)).toString(), QString("Change"));
        // The first account's Admin and Console cannot be changed, its other
        // rights and every right of the others can.
        for (ROWCOL r = 1; r <= 2; r++)
            for (ROWCOL c = 3; c <= 6; c++)
                QCOMPARE(bool(grid->model()->flags(grid->model()->index(int(r) - 1, int(c) - 1)) &
                              Qt::ItemIsUserCheckable),
                         r != 1 || c > 4);
        QVERIFY(f.enabled(ID_EDIT_INSERT));
        QVERIFY(f.enabled(ID_SECTION_DEFAULT));
        for (int id : {ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_PASTE, ID_EDIT_PASTE_INSERT, ID_EDIT_EDIT})
            QVERIFY(!f.enabled(id));

        // A visit that edits nothing marks nothing.
        f.click(NODE_CONTACT_INFO);
        QVERIFY(!f.doc()->IsModified());
        QVERIFY(f.sink.Texts().isEmpty());
    }

    void editsReachTheSection()
    {
        ViewFixture f;
        password_rec& password = f.doc()->m_Config.password;
        set_section(password, {account("admin", HASH_A, RIGHTS_ALL), account("web", HASH_A, RIGHT_WWW)});
        // Set after set_section, which would clear it. The commit writes 0 over it.
        password.reserved = 7;
        f.clear_modified();
        CConfigGrid* grid = show_panel(f)->GetGrid();
        // The grid takes all 45 letters; the commit cuts the name to 39.
        grid->SetValueRange(2, 1, QString(45, 'u'));
        grid->SetValueRange(2, 3, "1");
        grid->SetValueRange(2, 5, "0");
        grid->SetValueRange(2, 6, "1x");   // a text beginning with "1" grants
        f.click(NODE_CONTACT_INFO);
        QVERIFY(f.sink.Texts().isEmpty());
        // Web began with WWW only. Admin and RMC were granted and WWW was taken away, which gives
        // 9, while the untouched first account keeps 15.
        QCOMPARE(section_texts(password),
                 QStringList({QString("admin|%1|15").arg(HASH_A), QString("%1|%2|9").arg(QString(39, 'u'), HASH_A)}));
        QCOMPARE(password.reserved, 0u);
        // The section and the document each carry their own mark, and a commit with changes has to
        // set both.
        QVERIFY(password.flags & SECTION_MODIFIED);
        QVERIFY(f.doc()->IsModified());
    }

    void commitChecksUsersAndPasswords_data()
    {
        // The column names and types must match the QFETCH lines of the test, which looks them up
        // by name while it runs.
        QTest::addColumn<QString>("user1");
        QTest::addColumn<QString>("hash1");
        QTest::addColumn<QString>("user2");
        QTest::addColumn<QString>("hash2");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        const QString password = "Password is required.";
        const QString user = "User name is required.";
        // The checks go down the rows and stop at the first fault, with the user tested before the
        // password. The last case shows both: row 1 lacks both and row 2 lacks a password, yet
        // only the user of row 1 is reported.
        QTest::newRow("second without password") << "admin" << HASH_A << "web" << "" << password << 2 << 2;
        QTest::newRow("second without user") << "admin" << HASH_A << "" << HASH_A << user << 2 << 1;
        QTest::newRow("first without password") << "admin" << "" << "web" << HASH_A << password << 1 << 2;
        QTest::newRow("first without either: the user first") << "" << "" << "web" << "" << user << 1 << 1;
    }
    void commitChecksUsersAndPasswords()
    {
        QFETCH(QString, user1);
        QFETCH(QString, hash1);
        QFETCH(QString, user2);
        QFETCH(QString, hash2);
        QFETCH(QString, message);
        QFETCH(int, row);
        QFETCH(int, col);
        ViewFixture f;
        password_rec& password = f.doc()->m_Config.password;
        // The pointers from qPrintable live only to the end of this statement, which is enough
        // because account() writes the texts into the record.
        set_section(password, {account(qPrintable(user1), qPrintable(hash1), RIGHTS_ALL),
                               account(qPrintable(user2), qPrintable(hash2), 0)});
        // Taken before the panel opens, to prove that a refused commit writes nothing, not even
        // the rows that passed.
        const QStringList before = section_texts(password);
        f.clear_modified();
        CAdminAccountsPanel* panel = show_panel(f);
        CConfigGrid* grid = panel->GetGrid();
        grid->SetValueRange(1, 5, "0");   // an edit the refusal keeps out of the section
        // Tries to leave the panel. The commit refuses, so the same panel must still be showing
        // afterwards.
        f.click(NODE_CONTACT_INFO);
        QCOMPARE(f.sink.Texts(), QStringList({message}));
        QCOMPARE(f.panel(), static_cast<CSectionPanel*>(panel));
        ROWCOL current_row = 0, current_col = 0;
        // The refusal moves the current cell to the fault and selects its row, so the user can
        // type the correction at once.
        QVERIFY(grid->GetCurrentCell(&current_row, &current_col));
        QCOMPARE(int(current_row), row);
        QCOMPARE(int(current_col), col);
        std::vector<ROWCOL> selected;
        grid->GetSelectedRows(selected, false);
        QCOMPARE(selected, std::vector<ROWCOL>({ROWCOL(row)}));
        QCOMPARE(section_texts(password), before);
        QVERIFY(!f.doc()->IsModified());
    }

    void loneAccountNeedsNeitherUserNorPassword()
    {
        ViewFixture f;
        password_rec& password = f.doc()->m_Config.password;
        // The default section holds one account with a user name, all rights and no password.
        password_default(&password);
        f.clear_modified();
        CConfigGrid* grid = show_panel(f)->GetGrid();
        QCOMPARE(rows_of(grid), QStringList({"deradod||1 1 1 1"}));
        // Even without a name the single account commits. With two accounts the same gaps are
        // refused, as commitChecksUsersAndPasswords shows for the first row, so the checks depend
        // on the number of rows.
        grid->SetValueRange(1, 1, "");
        f.click(NODE_CONTACT_INFO);
        QVERIFY(f.sink.Texts().isEmpty());
        QCOMPARE(section_texts(password), QStringList({"||15"}));
    }

    void insertUpToSixAccounts()
    {
        ViewFixture f;
        password_rec& password = f.doc()->m_Config.password;
        set_section(password, {account("admin", HASH_A, RIGHTS_ALL)});
        f.clear_modified();
        CConfigGrid* grid = show_panel(f)->GetGrid();
        QVERIFY(f.run(ID_EDIT_INSERT));
        QCOMPARE(rows_of(grid).last(), QString("||0 0 0 0"));
        // The insert marks the document at once, before any commit, unlike a visit that only
        // looks.
        QVERIFY(f.doc()->IsModified());
        std::vector<ROWCOL> selected;
        grid->GetSelectedRows(selected, false);
        // The new row becomes the selection and its user cell the current one, ready for typing.
        QCOMPARE(selected, std::vector<ROWCOL>({2}));
        ROWCOL row = 0, col = 0;
        QVERIFY(grid->GetCurrentCell(&row, &col));
        QCOMPARE(row, ROWCOL{2});
        QCOMPARE(col, ROWCOL{1});
        // Only the first row's Admin and Console are locked.
        QVERIFY(grid->model()->flags(grid->model()->index(1, 2)) & Qt::ItemIsUserCheckable);
        // One account, one insert and these four make six, the most the panel takes.
        for (int i = 0; i < 4; i++)
            QVERIFY(f.run(ID_EDIT_INSERT));
        QCOMPARE(grid->GetRowCount(), ROWCOL{6});
        QVERIFY(f.sink.Texts().isEmpty());

        // A seventh: the message, no row, and the section still marked.
        f.clear_modified();
        // Insert stays enabled at the limit, so the user learns the reason from the message and
        // not from a greyed command.
        QVERIFY(f.enabled(ID_EDIT_INSERT));
        QVERIFY(f.run(ID_EDIT_INSERT));
        QCOMPARE(f.sink.Texts(), QStringList({"Maximum number of users reached."}));
        QCOMPARE(grid->GetRowCount(), ROWCOL{6});
        // The mark was cleared just before, so the refused insert itself must have set it.
        QVERIFY(password.flags & SECTION_MODIFIED);
    }

    void deleteNeverTakesTheFirstAccount()
    {
        ViewFixture f;
        password_rec& password = f.doc()->m_Config.password;
        set_section(password, {account("admin", HASH_A, RIGHTS_ALL), account("b", HASH_A, 0),
                               account("c", HASH_A, 0), account("d", HASH_A, 0)});
        f.clear_modified();
        CConfigGrid* grid = show_panel(f)->GetGrid();
        // The two calls add up to a selection of rows 1 and 3. Since it includes the first
        // account, Delete is off as a whole and does not remove row 3 alone.
        grid->SelectRows(1, 1);
        grid->SelectRows(3, 3);
        QVERIFY(!f.enabled(ID_EDIT_DELETE));
        QVERIFY(!f.run(ID_EDIT_DELETE));
        // Row 1 would otherwise stay selected, and the next check would not show that the current
        // cell decides.
        grid->ClearSelection();
        // Without a selection the current cell's row counts.
        grid->SetCurrentCell(1, 1);
        QVERIFY(!f.enabled(ID_EDIT_DELETE));
        // Takes b and c in one go, which leaves admin and d.
        grid->SelectRows(2, 3);
        QVERIFY(f.enabled(ID_EDIT_DELETE));
        QVERIFY(f.run(ID_EDIT_DELETE));
        QCOMPARE(grid->GetRowCount(), ROWCOL{2});
        QVERIFY(f.doc()->IsModified());
        // The deletion has changed only the grid so far; this commit carries it into the section,
        // where d moves up to the second place.
        f.click(NODE_CONTACT_INFO);
        QCOMPARE(section_texts(password),
                 QStringList({QString("admin|%1|15").arg(HASH_A), QString("d|%1|0").arg(HASH_A)}));
    }

    void defaultGivesOneAccountAndStaysMarked()
    {
        ViewFixture f;
        password_rec& password = f.doc()->m_Config.password;
        set_section(password, {account("admin", HASH_A, RIGHTS_ALL), account("web", HASH_A, RIGHT_WWW)});
        f.clear_modified();
        CConfigGrid* grid = show_panel(f)->GetGrid();
        // Answers are given before the command, because the question is asked and answered while
        // the command runs.
        f.sink.Answer(IDNO);
        QVERIFY(f.run(ID_SECTION_DEFAULT));
        QCOMPARE(grid->GetRowCount(), ROWCOL{2});
        QVERIFY(!f.doc()->IsModified());
        // Drops the first question's text, so the comparison below sees only the second one.
        f.sink.Clear();
        f.sink.Answer(IDYES);
        QVERIFY(f.run(ID_SECTION_DEFAULT));
        QCOMPARE(f.sink.Texts(), QStringList({"Are you sure you want to default this section?"}));
        QCOMPARE(rows_of(grid), QStringList({"deradod||1 1 1 1"}));
        // The default commits without a message and is still to be saved.
        f.sink.Clear();
        // A lone account needs no password, so the defaulted section passes the checks of the
        // commit.
        f.click(NODE_CONTACT_INFO);
        QVERIFY(f.sink.Texts().isEmpty());
        QCOMPARE(section_texts(password), QStringList({"deradod||15"}));
        QVERIFY(password.flags & SECTION_MODIFIED);
        QVERIFY(f.doc()->IsModified());
    }

    void changePasswordKeepsOnlyTheHash()
    {
        ViewFixture f;
        CScriptedModalRunner runner;
        password_rec& password = f.doc()->m_Config.password;
        set_section(password, {account("admin", "", RIGHTS_ALL), account("web", HASH_A, RIGHT_WWW)});
        f.clear_modified();
        // The derived grid type is needed here, because ChangePassword is called on it directly
        // further down.
        CAdminAccountsGrid* grid = show_panel(f)->GetGrid();

        QString user;
        // The step must be queued before the click, as the click does not return until the dialog
        // has closed.
        runner.Expect("id200", type_passwords("first secret", "first secret", &user));
        click_change(grid, 2);
        QCOMPARE(runner.Ran(), QStringList({"id200"}));
        QCOMPARE(user, QString("web"));
        const QString first = grid->GetValueRowCol(2, 2);
        QVERIFY(first.startsWith("$1$"));
        // 3 for "$1$", 8 for the salt, 1 for "$" and 22 for the digest.
        QCOMPARE(first.size(), 34);
        QVERIFY(verifies("first secret", first));
        QVERIFY(f.sink.Texts().isEmpty());

        // The same password again gets a salt of its own.
        runner.Expect("id200", type_passwords("first secret", "first secret"));
        grid->ChangePassword(2);
        const QString second = grid->GetValueRowCol(2, 2);
        QVERIFY(verifies("first secret", second));
        // Characters 3 to 10 are the salt. Both hashes verify the same password, so equal
        // passwords cannot be recognised by equal hashes.
        QVERIFY(second.mid(3, 8) != first.mid(3, 8));

        // The longest password the dialog takes is hashed whole.
        const QString longest = QString("0123456789").repeated(4).left(32);
        runner.Expect("id200", type_passwords(longest, longest));
        grid->ChangePassword(1);
        const QString cut = grid->GetValueRowCol(1, 2);
        QVERIFY(verifies(longest, cut));
        // If the last character were dropped before hashing, the 31-character text would verify as
        // well.
        QVERIFY(!verifies(longest.left(31), cut));

        // The hashes reach the section at the commit; no password does.
        f.click(NODE_CONTACT_INFO);
        QCOMPARE(QString::fromLatin1(password.accounts[0].password_hash), cut);
        QCOMPARE(QString::fromLatin1(password.accounts[1].password_hash), second);
        // Searches the raw bytes of the whole section, so a password left in padding or behind a
        // terminator would be found too.
        QVERIFY(!QByteArray(reinterpret_cast<const char*>(&password), sizeof password).contains("first secret"));
        QVERIFY(f.doc()->IsModified());
    }

    void changePasswordRefusals_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("retyped");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("focus");
        // Each row also names the field that must have the focus after the refusal: the new
        // password when it is itself at fault, the retyped one when the two differ.
        QTest::newRow("empty") << "" << "" << "Password is required." << IDC_CHANGE_PASSWORD_NEW;
        QTest::newRow("retyped differs") << "secret" << "Secret" << "Passwords do not match. Please try again."
                                         << IDC_CHANGE_PASSWORD_RETYPE;
        // The trailing space counts: the dialog compares the texts as typed and trims neither.
        QTest::newRow("retyped longer") << "secret" << "secret " << "Passwords do not match. Please try again."
                                        << IDC_CHANGE_PASSWORD_RETYPE;
        // Hashed cut, it would lock its owner out of a file opened with it.
        const QString too_long(33, 'p');
        QTest::newRow("longer than 32") << too_long << too_long << "A password may have at most 32 characters."
                                        << IDC_CHANGE_PASSWORD_NEW;
    }
    void changePasswordRefusals()
    {
        QFETCH(QString, typed);
        QFETCH(QString, retyped);
        QFETCH(QString, message);
        QFETCH(int, focus);
        ViewFixture f;
        CScriptedModalRunner runner;
        set_section(f.doc()->m_Config.password, {account("admin", HASH_A, RIGHTS_ALL)});
        CAdminAccountsGrid* grid = show_panel(f)->GetGrid();
        QString focused;
        // Each flag starts as the opposite of what is checked below, so a step that did not run
        // would fail the test.
        bool masked = false, user_locked = false, accepted = true, emptied = false;
        // Capturing by reference works here because ChangePassword returns only after the step has
        // finished, while these variables still exist.
        runner.Expect("id200", [&](QDialog& dialog) -> int {
            dialog.show();
            masked = DialogItem<QLineEdit>(dialog, IDC_CHANGE_PASSWORD_NEW)->echoMode() == QLineEdit::Password &&
                     DialogItem<QLineEdit>(dialog, IDC_CHANGE_PASSWORD_RETYPE)->echoMode() == QLineEdit::Password;
            user_locked = !DialogItem<QLineEdit>(dialog, IDC_CHANGE_PASSWORD_USER)->isEnabled();
            TypeText(dialog, IDC_CHANGE_PASSWORD_NEW, typed);
            TypeText(dialog, IDC_CHANGE_PASSWORD_RETYPE, retyped);
            ClickItem(dialog, 1);
            // Result and focus are read before Cancel, which would overwrite the one and could
            // move the other.
            accepted = dialog.result() == QDialog::Accepted;
            if (QWidget* widget = dialog.focusWidget())
                focused = widget->objectName();
            ClickItem(dialog, 2);
            // Cancel leaves nothing typed behind.
            emptied = DialogItem<QLineEdit>(dialog, IDC_CHANGE_PASSWORD_NEW)->text().isEmpty() &&
                      DialogItem<QLineEdit>(dialog, IDC_CHANGE_PASSWORD_RETYPE)->text().isEmpty();
            return dialog.result();
        });
        grid->ChangePassword(1);
        // Nothing pending means that the dialog did open and used up its step.
        QCOMPARE(runner.Pending(), 0);
        QVERIFY(masked);
        QVERIFY(user_locked);
        QVERIFY(!accepted);
        QVERIFY(emptied);
        QCOMPARE(f.sink.Texts(), QStringList({message}));
        QCOMPARE(focused, QString("id%1").arg(focus));
        // A refusal followed by Cancel leaves the old hash in the grid.
        QCOMPARE(grid->GetValueRowCol(1, 2), QString(HASH_A));
    }

    void failedReloadOrSaveKeepsTheSection_data()
    {
        AddFailingStepRows();
    }
    void failedReloadOrSaveKeepsTheSection()
    {
        QFETCH(QString, op);
        ViewFixture f;
        FakeStore store(true);
        // The store acts as an appliance, so Save goes through the write frame and the section
        // command, either of which can be made to fail.
        LendFailingStore(f, store, op, "password", CMD_PASSWORD);
        password_rec& password = f.doc()->m_Config.password;
        set_section(password, {account("admin", HASH_A, RIGHTS_ALL), account("web", HASH_A, 0)});
        f.clear_modified();
        CConfigGrid* grid = show_panel(f)->GetGrid();
        // Changed in the grid only; the section still has 0 for web until something commits.
        grid->SetValueRange(2, 6, "1");
        QVERIFY(RunFailingStep(f, op));
        // A failed read throws away neither side: the section keeps its old rights and the grid
        // keeps the edit that was not yet committed.
        if (op == RELOAD_READ_FAILS) {
            QCOMPARE(section_texts(password),
                     QStringList({QString("admin|%1|15").arg(HASH_A), QString("web|%1|0").arg(HASH_A)}));
            QCOMPARE(grid->GetValueRowCol(2, 6), QString("1"));
            return;
        }
        // Save commits the grid before it sends anything, so the edit is in the section although
        // the sending failed. The mark stays, so the section can be saved again.
        QCOMPARE(password.accounts[1].rights, RIGHT_RMC);
        QVERIFY(password.flags & SECTION_MODIFIED);
    }

    void reloadAndSaveWithTheFakeAppliance()
    {
        ViewFixture f;
        QVERIFY(f.connect_appliance());
        password_rec remote;
        // set_section clears the record first, which matters here because remote is declared
        // without a value and all its bytes are sent.
        set_section(remote, {account("root", HASH_A, RIGHTS_ALL), account("ops", HASH_A, RIGHT_CONSOLE)});
        f.appliance->put("password", RecordData(remote));
        password_rec& password = f.doc()->m_Config.password;
        set_section(password, {account("admin", HASH_A, RIGHTS_ALL)});
        // Expert mode keeps Reload from asking first; a question would show up among the texts
        // compared below.
        f.doc()->m_bExpertMode = 1;
        CConfigGrid* grid = show_panel(f)->GetGrid();
        QVERIFY(f.run(ID_SECTION_RELOAD));
        QCOMPARE(f.sink.Texts(), QStringList({"Section reloaded successfully."}));
        // Reload replaces the section and also refills the grid that is already open.
        QCOMPARE(rows_of(grid), QStringList({QString("root|%1|1 1 1 1").arg(HASH_A),
                                             QString("ops|%1|0 1 0 0").arg(HASH_A)}));
        QVERIFY(!(password.flags & SECTION_MODIFIED));

        f.sink.Clear();
        grid->SetValueRange(2, 1, "operator");
        QVERIFY(f.run(ID_SECTION_SAVE));
        QCOMPARE(f.sink.Texts(), QStringList({"Section saved successfully."}));
        QVERIFY(!(password.flags & SECTION_MODIFIED));
        // The section command has to lie between the begin and the end of the write frame, once
        // each.
        QCOMPARE(WriteFrameCommands(*f.appliance, CMD_PASSWORD),
                 std::vector<uint16_t>({CMD_WRITE_BEGIN, CMD_PASSWORD, CMD_WRITE_END}));
        // Read only if StoredRecord succeeds, as it fills the record just when the stored length
        // matches.
        password_rec stored;
        QVERIFY(StoredRecord(*f.appliance, "password", &stored));
        QCOMPARE(section_texts(stored),
                 QStringList({QString("root|%1|15").arg(HASH_A), QString("operator|%1|2").arg(HASH_A)}));

        // A refused check sends nothing.
        f.sink.Clear();
        grid->SetValueRange(2, 1, "");
        // The earlier Reload and Save have already sent requests, so the check compares counts
        // instead of expecting none.
        const size_t count = f.appliance->requests().size();
        // The command itself counts as run even though the commit refuses it; only the message and
        // the unchanged request count show the refusal.
        QVERIFY(f.run(ID_SECTION_SAVE));
        QCOMPARE(f.sink.Texts(), QStringList({"User name is required."}));
        QCOMPARE(f.appliance->requests().size(), count);
    }

    void screenshot()
    {
        ViewFixture f;
        set_section(f.doc()->m_Config.password,
                    {account("admin", HASH_A, RIGHTS_ALL), account("web", HASH_A, RIGHT_WWW | RIGHT_RMC)});
        f.frame()->resize(800, 520);
        show_panel(f);
        // Lets the event loop run for 50 ms so the resized window can lay itself out and paint
        // before it is grabbed.
        QTest::qWait(50);
        // Checks only that a picture could be taken and written; its content is not compared with
        // anything.
        QVERIFY(f.frame()->grab().save(ArtifactPath("main_window_accounts.png")));
    }
};

// Supplies main() with an application object. The moc output is included after it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestAccountsPanel)
#include "test_accounts_panel.moc"
