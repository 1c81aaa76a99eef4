// test_content_acl.cpp -- the content access lists editor in the running
// console: the rows and the form, the form following the current row, the
// commit into the section, Insert and Delete, Reload and Save with the fake
// appliance.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <cstring>

#include "config/bytes.h"
#include "config/contact.h"
#include "editors/content_acl_panel.h"
#include "shell/velkadm_app.h"
#include "tests/shell/test_view_fixture.h"
#include "tests/support/config_builder.h"

namespace {

constexpr int NODE_CONTENT_ACL = 13;
constexpr int NODE_CONTACT_INFO = 1;

constexpr uint32_t DISABLED = URLACCESS_OPT_DISABLED;
constexpr uint32_t WEBSENSE = URLACCESS_OPT_WEBSENSE;
constexpr uint32_t CYBERNOT = URLACCESS_OPT_CYBERNOT;

void add_entry(section_list<urlaccess_rec>& list, const char* description, const char* source, uint32_t options,
               uint32_t categories)
{
    urlaccess_rec* entry = append_entry(list);
    set_text(entry->description, description);
    set_text(entry->source, source);
    entry->options = options;
    entry->categories = categories;
}

// Each row as "Enable|Description".
QStringList rows_of(CConfigGrid* grid)
{
    QStringList out;
    for (ROWCOL r = 1; r <= grid->GetRowCount(); r++)
        out << grid->GetValueRowCol(r, 1) + "|" + grid->GetValueRowCol(r, 2);
    return out;
}

bool shaded(CConfigGrid* grid, ROWCOL row)
{
    const auto interior = grid->GetStyleRowCol(row, 2).GetInterior();
    return interior && interior->isValid();
}

// The console with address objects to choose from and the section given.
struct AclFixture : ViewFixture {
    AclFixture()
    {
        CVelkadmApp& app = session.app;
        app.m_AddressObjectNames = CProfileStringList();
        app.m_AddressObjectNames << "mailhost" << "mail" << "web";
        section_list_release(list());
    }
    section_list<urlaccess_rec>& list() { return doc()->m_Config.url_access; }
    CContentAclPanel* show()
    {
        click(NODE_CONTENT_ACL);
        acl = panel_as<CContentAclPanel>();
        grid = acl ? acl->GetAclGrid() : nullptr;
        return acl;
    }
    // A click on the row's description cell; the form follows once the
    // posted notice has been handled.
    void click_row(ROWCOL row)
    {
        const QModelIndex index = grid->model()->index(static_cast<int>(row - 1), 1);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
        QTRY_COMPARE(acl->GetPendingRow(), static_cast<int>(row));
    }
    QCheckBox* box(int id) const { return control<QCheckBox>(id); }
    // On the box itself: a box wider than its text takes no click beyond it.
    void toggle(int id) { QTest::mouseClick(box(id), Qt::LeftButton, {}, QPoint(6, box(id)->height() / 2)); }
    QLineEdit* description() const { return control<QLineEdit>(IDC_ACL_DESCRIPTION); }
    QComboBox* source() const { return control<QComboBox>(IDC_ACL_SOURCE); }
    bool enabled_control(int id) const { return control<QWidget>(id)->isEnabled(); }
    // The entry a row holds now.
    CAccessListEntry entry(int row) const
    {
        CAccessListEntry out;
        grid->GetEntry(&out, row);
        return out;
    }
    void commit() { click(NODE_CONTACT_INFO); }

    CContentAclPanel* acl = nullptr;
    CContentAclGrid* grid = nullptr;
};

constexpr int CATEGORY_VIOLENCE = 1321;   // 0x001
constexpr int CATEGORY_PARTIAL = 1015;    // 0x002
constexpr int CATEGORY_ALCOHOL = 1029;    // 0x800

}  // namespace

class TestContentAcl : public QObject {
    Q_OBJECT

private slots:
    void showsTheSectionAndAVisitMarksNothing()
    {
        AclFixture f;
        add_entry(f.list(), "Staff", "web", WEBSENSE | CYBERNOT, 0x801);
        add_entry(f.list(), "Guests", "gone", DISABLED, 0x004);
        // Bytes past the texts that no row shows.
        f.list().entries[0].description[100] = 'x';
        f.clear_modified();
        QVERIFY(f.show());
        QCOMPARE(f.control<QLabel>(IDC_PANEL_TITLE)->text(), QString("Velk Box Edit Content Access Lists"));
        QCOMPARE(f.grid->objectName(), QString("id1335"));
        QCOMPARE(f.grid->GetValueRowCol(0, 1), QString("Enable"));
        QCOMPARE(f.grid->GetValueRowCol(0, 2), QString("Description"));
        QCOMPARE(rows_of(f.grid), QStringList({"Enabled|Staff", "Disabled|Guests"}));
        QVERIFY(!shaded(f.grid, 1));
        QVERIFY(shaded(f.grid, 2));
        QVERIFY(f.grid->GetStyleRowCol(1, 2).GetReadOnly());
        // Nothing is shown yet: the form and "Disable" are off.
        QCOMPARE(f.acl->GetPendingRow(), -1);
        for (int id : {IDC_ACL_DISABLE, IDC_ACL_DESCRIPTION, IDC_ACL_SOURCE, IDC_ACL_WEBSENSE, IDC_ACL_CYBERNOT,
                       CATEGORY_VIOLENCE})
            QVERIFY2(!f.enabled_control(id), qPrintable(QString::number(id)));
        QCOMPARE(f.source()->currentText(), QString("???"));
        QCOMPARE(f.box(1026)->text(), QString("Questionable/Illegal && Gambling"));
        // Insert always; Delete with rows; the rest is not this panel's.
        QVERIFY(f.enabled(ID_EDIT_INSERT));
        QVERIFY(f.enabled(ID_EDIT_DELETE));
        QVERIFY(!f.enabled(ID_EDIT_COPY));
        QVERIFY(!f.enabled(ID_EDIT_PASTE));
        QVERIFY(!f.enabled(ID_SECTION_DEFAULT));

        // Looking at a row that holds a known source changes nothing.
        f.click_row(1);
        f.commit();
        QVERIFY(!f.doc()->IsModified());
        QVERIFY(f.sink.Texts().isEmpty());
    }

    void formFollowsTheCurrentRow()
    {
        AclFixture f;
        add_entry(f.list(), "Staff", "web", WEBSENSE | CYBERNOT, 0x801);
        add_entry(f.list(), "Guests", "gone", DISABLED, 0x004);
        f.clear_modified();
        f.show();

        f.click_row(1);
        QCOMPARE(f.description()->text(), QString("Staff"));
        QCOMPARE(f.source()->currentText(), QString("web"));
        QVERIFY(f.box(IDC_ACL_WEBSENSE)->isChecked());
        QVERIFY(f.box(IDC_ACL_CYBERNOT)->isChecked());
        QVERIFY(!f.box(IDC_ACL_DISABLE)->isChecked());
        QVERIFY(f.box(CATEGORY_VIOLENCE)->isChecked() && f.box(CATEGORY_ALCOHOL)->isChecked());
        QVERIFY(!f.box(CATEGORY_PARTIAL)->isChecked());
        QVERIFY(f.enabled_control(IDC_ACL_DESCRIPTION) && f.enabled_control(CATEGORY_PARTIAL));

        // The description cell follows every keystroke.
        f.description()->clear();
        QTest::keyClicks(f.description(), "Of");
        QCOMPARE(f.grid->GetValueRowCol(1, 2), QString("Of"));
        QTest::keyClicks(f.description(), "fice");
        QCOMPARE(f.grid->GetValueRowCol(1, 2), QString("Office"));
        // The source is stored at once.
        f.source()->setCurrentIndex(f.source()->findText("mail"));
        emit f.source()->activated(f.source()->currentIndex());
        QCOMPARE(f.entry(1).m_strSource, QString("mail"));
        // Check boxes wait for the row to change; unchecking CyberNOT turns
        // the categories off but keeps them.
        f.toggle(CATEGORY_PARTIAL);
        f.toggle(IDC_ACL_CYBERNOT);
        QVERIFY(!f.enabled_control(CATEGORY_PARTIAL) && !f.enabled_control(IDC_ACL_CATEGORY_GROUP));
        QVERIFY(f.box(CATEGORY_PARTIAL)->isChecked());
        QCOMPARE(f.entry(1).m_nCategories, 0x801u);

        // The other row: the edits go into row 1; a missing source shows
        // "???"; a disabled entry leaves only "Disable" to click.
        f.click_row(2);
        QCOMPARE(f.entry(1).m_nCategories, 0x803u);
        QCOMPARE(f.entry(1).m_nFlags, WEBSENSE);
        QCOMPARE(f.source()->currentText(), QString("???"));
        QVERIFY(f.box(IDC_ACL_DISABLE)->isChecked());
        QVERIFY(f.enabled_control(IDC_ACL_DISABLE));
        QVERIFY(!f.enabled_control(IDC_ACL_DESCRIPTION) && !f.enabled_control(IDC_ACL_SOURCE));
        QVERIFY(!f.enabled_control(IDC_ACL_CYBERNOT) && !f.enabled_control(CATEGORY_PARTIAL));
        f.toggle(IDC_ACL_DISABLE);
        QVERIFY(f.enabled_control(IDC_ACL_DESCRIPTION) && f.enabled_control(IDC_ACL_CYBERNOT));
        QVERIFY(!f.enabled_control(CATEGORY_PARTIAL));   // CyberNOT is clear
        QCOMPARE(rows_of(f.grid), QStringList({"Enabled|Office", "Enabled|Guests"}));
        // Seen without the selection's colour.
        f.grid->ClearSelection();
        QVERIFY(!shaded(f.grid, 2));
        f.toggle(IDC_ACL_CYBERNOT);
        QVERIFY(f.enabled_control(CATEGORY_PARTIAL) && f.enabled_control(IDC_ACL_CATEGORY_GROUP));

        // Back to row 1: it shows what was committed into it.
        f.click_row(1);
        QCOMPARE(f.description()->text(), QString("Office"));
        QCOMPARE(f.source()->currentText(), QString("mail"));
        QVERIFY(!f.box(IDC_ACL_CYBERNOT)->isChecked() && f.box(CATEGORY_PARTIAL)->isChecked());

        f.commit();
        QVERIFY(f.sink.Texts().isEmpty());
        const section_list<urlaccess_rec>& list = f.list();
        QCOMPARE(list.count, 2);
        QCOMPARE(QString(list.entries[0].description), QString("Office"));
        QCOMPARE(QString(list.entries[0].source), QString("mail"));
        QCOMPARE(list.entries[0].options, WEBSENSE);
        QCOMPARE(list.entries[0].categories, 0x803u);
        // The missing object is stored as the form showed it.
        QCOMPARE(QString(list.entries[1].source), QString("???"));
        QCOMPARE(list.entries[1].options, CYBERNOT);
        QCOMPARE(list.entries[1].categories, 0x004u);
        QVERIFY(list.flags & SECTION_MODIFIED);
        QVERIFY(f.doc()->IsModified());
    }

    void sourceAndDescriptionAsStored_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("exact") << "mail" << "mail";
        QTest::newRow("other case") << "WEB" << "web";
        QTest::newRow("only a prefix of a name") << "mai" << "???";
        QTest::newRow("empty") << "" << "???";
        QTest::newRow("nothing chosen") << "???" << "???";
    }
    void sourceAndDescriptionAsStored()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        AclFixture f;
        add_entry(f.list(), "Lab", stored.toLatin1().constData(), 0, 0);
        f.show();
        f.click_row(1);
        QCOMPARE(f.source()->currentText(), shown);
        // A long description is kept in the row and cut where it is stored.
        f.description()->setText(QString(200, 'd'));
        QCOMPARE(f.grid->GetValueRowCol(1, 2), QString(200, 'd'));
        f.commit();
        QCOMPARE(QString(f.list().entries[0].source), shown);
        QCOMPARE(QString::fromLatin1(f.list().entries[0].description,
                                     static_cast<int>(text_len(f.list().entries[0].description, 160))),
                 QString(159, 'd'));
    }

    void insertAndDelete()
    {
        AclFixture f;
        add_entry(f.list(), "Staff", "web", CYBERNOT, 0x001);
        add_entry(f.list(), "Guests", "mail", 0, 0);
        f.clear_modified();
        f.show();
        f.click_row(1);
        f.toggle(CATEGORY_PARTIAL);

        // Insert keeps the form's edits and shows the new row.
        QVERIFY(f.run(ID_EDIT_INSERT));
        QCOMPARE(f.entry(1).m_nCategories, 0x003u);
        QTRY_COMPARE(f.acl->GetPendingRow(), 3);
        QCOMPARE(rows_of(f.grid), QStringList({"Enabled|Staff", "Enabled|Guests", "Enabled|<Description>"}));
        std::vector<ROWCOL> selected;
        QCOMPARE(f.grid->GetSelectedRows(selected, false), ROWCOL{1});
        QCOMPARE(selected[0], ROWCOL{3});
        QCOMPARE(f.description()->text(), QString("<Description>"));
        QCOMPARE(f.source()->currentText(), QString("???"));
        QVERIFY(f.enabled_control(IDC_ACL_DISABLE) && f.enabled_control(IDC_ACL_DESCRIPTION));
        QVERIFY(f.doc()->IsModified());

        // Row 1 edited, then only row 2 selected: the edit survives the Delete.
        f.click_row(1);
        f.toggle(CATEGORY_ALCOHOL);
        f.grid->ClearSelection();
        f.grid->SelectRows(2, 2);
        QVERIFY(f.run(ID_EDIT_DELETE));
        QCOMPARE(f.acl->GetPendingRow(), -1);
        QCOMPARE(rows_of(f.grid), QStringList({"Enabled|Staff", "Enabled|<Description>"}));
        f.commit();
        QCOMPARE(f.list().count, 2);
        QCOMPARE(f.list().entries[0].categories, 0x803u);
        QCOMPARE(QString(f.list().entries[1].description), QString("<Description>"));
        // The new row's empty source went through the form.
        QCOMPARE(QString(f.list().entries[1].source), QString("???"));

        // With every row gone Delete is off and the commit writes an empty list.
        f.show();
        f.grid->SelectRows(1, 2);
        QVERIFY(f.run(ID_EDIT_DELETE));
        QVERIFY(!f.enabled(ID_EDIT_DELETE));
        QVERIFY(f.enabled(ID_EDIT_INSERT));
        f.commit();
        QCOMPARE(f.list().count, 0);
        QVERIFY(f.list().entries == nullptr);
        QVERIFY(f.sink.Texts().isEmpty());
    }

    void checkBoxesKeepTheirRow()
    {
        AclFixture f;
        add_entry(f.list(), "Staff", "web", CYBERNOT, 0);
        add_entry(f.list(), "Guests", "mail", CYBERNOT, 0);
        f.show();
        f.click_row(1);
        // A press on the row that is already selected starts a drag of the
        // selection; the form still belongs to the row afterwards.
        QSignalSpy drags(f.grid, &CConfigGrid::SelectionDragStarting);
        const QPoint cell = f.grid->visualRect(f.grid->model()->index(0, 1)).center();
        QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, {}, cell);
        QTRY_COMPARE(drags.count(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(f.acl->GetPendingRow(), 1);
        f.toggle(CATEGORY_VIOLENCE);
        // So does a hiding and showing of the panel.
        f.acl->hide();
        f.acl->show();
        QVERIFY(f.box(CATEGORY_VIOLENCE)->isChecked());
        f.toggle(CATEGORY_ALCOHOL);
        f.click_row(2);
        QCOMPARE(f.entry(1).m_nCategories, 0x801u);
    }

    void reloadAndSaveWithTheFakeAppliance()
    {
        AclFixture f;
        QVERIFY(f.connect_appliance());
        f.doc()->m_bExpertMode = 1;
        add_entry(f.list(), "Staff", "web", WEBSENSE, 0);
        f.show();
        f.click_row(1);
        f.toggle(IDC_ACL_CYBERNOT);
        f.toggle(CATEGORY_ALCOHOL);
        QVERIFY(f.run(ID_SECTION_SAVE));
        QCOMPARE(f.sink.Texts(), QStringList({"Section saved successfully."}));
        QVERIFY(!(f.list().flags & SECTION_MODIFIED));
        std::vector<uint16_t> commands;
        std::vector<uint8_t> sent;
        for (const FakeAppliance::Request& request : f.appliance->requests()) {
            if (request.command == CMD_WRITE_BEGIN || request.command == CMD_URLACCESS ||
                request.command == CMD_WRITE_END)
                commands.push_back(request.command);
            if (request.command == CMD_URLACCESS)
                sent = request.body2;
        }
        QCOMPARE(commands, std::vector<uint16_t>({CMD_WRITE_BEGIN, CMD_URLACCESS, CMD_WRITE_END}));
        QCOMPARE(sent.size(), sizeof(urlaccess_rec));
        urlaccess_rec record;
        std::memcpy(&record, sent.data(), sizeof record);
        QCOMPARE(QString(record.description), QString("Staff"));
        QCOMPARE(record.options, WEBSENSE | CYBERNOT);
        QCOMPARE(record.categories, 0x800u);

        // Reload brings back what the appliance holds and shows it afresh.
        f.sink.Clear();
        f.grid->SetDescription("changed", 1);
        f.list().flags |= SECTION_MODIFIED;
        QVERIFY(f.run(ID_SECTION_RELOAD));
        QCOMPARE(f.sink.Texts(), QStringList({"Section reloaded successfully."}));
        QCOMPARE(rows_of(f.grid), QStringList({"Enabled|Staff"}));
        QCOMPARE(f.acl->GetPendingRow(), -1);
        QVERIFY(!f.enabled_control(IDC_ACL_DISABLE));
        QVERIFY(!(f.list().flags & SECTION_MODIFIED));

        // A save the appliance refuses leaves the section marked.
        f.sink.Clear();
        f.appliance->queue_reply(CMD_URLACCESS, FakeAppliance::refusal(EIO, "disk full"));
        QVERIFY(f.run(ID_SECTION_SAVE));
        QCOMPARE(f.sink.Texts().size(), 1);
        QVERIFY(f.sink.Texts()[0].startsWith("Error saving section."));
        QVERIFY(f.list().flags & SECTION_MODIFIED);
        QCOMPARE(f.list().count, 1);
    }

    void screenshot()
    {
        AclFixture f;
        add_entry(f.list(), "Staff", "web", WEBSENSE | CYBERNOT, 0x8C1);
        add_entry(f.list(), "Guests", "mail", DISABLED | CYBERNOT, 0x004);
        f.frame()->resize(900, 620);
        f.show();
        f.click_row(1);
        QTest::qWait(50);
        QVERIFY(f.frame()->grab().save(ArtifactPath("main_window_content_acl.png")));
    }
};

QTEST_MAIN(TestContentAcl)
#include "test_content_acl.moc"
