// test_addresses_panel.cpp -- the address objects tree, its dialogs and its
// section in the running console.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

#include <cstring>

#include "config/objaddr.h"
#include "editors/addresses_panel.h"
#include "editors/ip_address.h"
#include "shell/velkadm_app.h"
#include "tests/shell/test_view_fixture.h"
#include "tests/support/byte_fixture.h"
#include "tests/support/fake_store.h"
#include "tests/uikit/support/modal_script.h"

namespace {

// Runs the address objects panel inside a console fixture and checks its tree, its two dialogs and
// what ends up in the document. A test fills the section's array, shows the panel, works on the
// tree by command, key, mouse or dialog, and then compares tree texts, name list, messages and
// records. Edits stay in the tree until the panel is committed by showing another section or by a
// save, so record checks come after that step. A dialog's script must be queued before the action
// that opens the dialog, because the script also has to end it.
constexpr int NODE_CONTACT_INFO = 1;
constexpr int NODE_ADDRESSES = 20;

// Turns dotted text into the number that address() and address2() hold, so expected and stored
// addresses compare as integers.
uint32_t ip(const char* text)
{
    return CIPAddress(QString::fromLatin1(text)).GetValue();
}

address_ref literal(uint32_t kind, const char* first, const char* second)
{
    address_ref ref;
    // Zeroing first leaves the bytes that the setters do not write at a known value.
    std::memset(&ref, 0, sizeof ref);
    ref.type = ADDRESS_REF_LITERAL;
    ref.set_kind(kind);
    ref.set_address(ip(first));
    ref.set_address2(ip(second));
    return ref;
}

// Builds a member that names another object. Its type stays 0 from the memset, and that is what
// tells a reference from a literal.
address_ref reference(const char* name)
{
    address_ref ref;
    std::memset(&ref, 0, sizeof ref);
    set_text(ref.object_name, name);
    return ref;
}

// Builds one record with its members in the order given. The caller must pass no more members than
// the record's array holds, since the loop does not check.
objaddr_rec object(const char* name, const char* description, std::initializer_list<address_ref> members)
{
    objaddr_rec rec;
    // The appending loop below relies on member_count starting at zero.
    std::memset(&rec, 0, sizeof rec);
    set_text(rec.name, name);
    set_text(rec.description, description);
    for (const address_ref& member : members)
        rec.members[rec.member_count++] = member;
    return rec;
}

// Replaces the whole section with copies of the given records. An empty list skips the allocation
// and only sets the count to 0. Call it before show(), so that the visit fills the tree from the
// new array.
void set_objects(section_list<objaddr_rec>& list, std::initializer_list<objaddr_rec> entries)
{
    section_list_release(list);
    if (entries.size()) {
        list.entries = static_cast<objaddr_rec*>(std::calloc(entries.size(), sizeof(objaddr_rec)));
        std::copy(entries.begin(), entries.end(), list.entries);
    }
    list.count = static_cast<int32_t>(entries.size());
}

// The texts of a literal member's item.
QString range_text(const char* first, const char* last)
{
    return QString("%1  %2").arg(first, -15).arg(last, -15);
}
QString host_text(const char* address)
{
    // The second column is 15 blanks, so a host's text is as wide as a range's. A lookup with the
    // bare address would find nothing, because find() matches the whole text.
    return QString("%1  %2").arg(address, -15).arg("", 15);
}

// Lists the names in array order, which the tests use to see how a commit arranged the section.
QStringList names_of(const section_list<objaddr_rec>& list)
{
    QStringList out;
    for (int i = 0; i < section_list_size(list); i++)
        out << QString::fromLatin1(list.entries[i].name);
    return out;
}

// The console with three objects: web (a range, a host and a reference to
// mail), mail (a network) and NETWORK (empty).
struct AddressFixture : ViewFixture {
    AddressFixture()
    {
        // The array order web, mail, NETWORK differs from the order the tree shows, so a test can
        // tell which of the two it is looking at.
        set_objects(doc()->m_Config.objaddr,
                    {object("web", "Web servers",
                            {literal(ADDRESS_KIND_RANGE, "10.0.0.1", "10.0.0.9"),
                             literal(ADDRESS_KIND_HOST, "10.0.1.1", "0.0.0.0"), reference("mail")}),
                     object("mail", "", {literal(ADDRESS_KIND_NETWORK, "192.168.5.0", "255.255.255.0")}),
                     object("NETWORK", "all of it", {})});
        // Starts with no names listed, so what a test finds there later comes from the section or
        // from the test itself.
        session.app.m_AddressObjectNames = CProfileStringList();
        // Filling the section by hand is not an edit; from here on a modified document means that
        // the panel changed it.
        clear_modified();
    }
    // Clicks the section's node and answers the panel now shown. Tests call it again after a
    // commit to fill the tree from the section as it then stands.
    CAddressesPanel* show()
    {
        click(NODE_ADDRESSES);
        return panel_as<CAddressesPanel>();
    }
    // Commits the panel by showing another section.
    void commit() { click(NODE_CONTACT_INFO); }

    // The tree as "object" and "  member" lines in tree order.
    QStringList tree_lines()
    {
        // Walks two levels only, the objects under the root and the members under each object.
        // Collapsed objects are included, because the items are read and not the visible rows.
        QStringList out;
        QTreeWidgetItem* root = panel_as<CAddressesPanel>()->GetRootItem();
        for (int i = 0; i < root->childCount(); i++) {
            out << root->child(i)->text(0);
            for (int m = 0; m < root->child(i)->childCount(); m++)
                out << "  " + root->child(i)->child(m)->text(0);
        }
        return out;
    }
    // Looks through all levels for the exact text and answers the first match, or nullptr. "mail"
    // finds the member that refers to mail and not the object, whose text is "mail - ".
    QTreeWidgetItem* find(const QString& text)
    {
        QList<QTreeWidgetItem*> found =
            panel_as<CAddressesPanel>()->GetTree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    void select(const QString& text)
    {
        QTreeWidgetItem* item = find(text);
        // A failed check here leaves only this helper. The test that called it goes on with the
        // old selection.
        QVERIFY2(item, qPrintable(text));
        panel_as<CAddressesPanel>()->GetTree()->setCurrentItem(item);
    }
    // Edits the item through its dialog, which the step fills in and ends.
    void edit(const QString& text, CScriptedModalRunner::step step)
    {
        // An object's text has " - " between name and description even when the description is
        // empty, while the member texts used here have no such separator. That picks the dialog to
        // expect: id233 for an object, id234 for a member. The step is queued first, because
        // EditItem opens the dialog at once.
        runner.Expect(text.contains(" - ") ? "id233" : "id234", std::move(step));
        select(text);
        panel_as<CAddressesPanel>()->EditItem(find(text));
    }

    // Holds the queued dialog steps. Pending() at 0 after an edit shows that the expected dialog
    // did open.
    CScriptedModalRunner runner;
};

// A step that presses OK and answers what the dialog then is.
int press_ok(QDialog& dialog)
{
    // When the dialog refuses its content it stays open and result() is still Rejected, so
    // returning it ends the dialog like a cancel.
    ClickItem(dialog, IDOK);
    return dialog.result();
}

// Reads the member dialog's object list from top to bottom, so a comparison covers the order as
// well as the content.
QStringList choices(QDialog& dialog)
{
    QStringList out;
    auto* combo = DialogItem<QComboBox>(dialog, IDC_MEMBER_OBJECT);
    for (int i = 0; i < combo->count(); i++)
        out << combo->itemText(i);
    return out;
}

}  // namespace

// Each test builds its own fixture, so no section, name list or message carries over from one test
// to the next. The slots ending in _data supply the rows for the test of the same name.
class TestAddressesPanel : public QObject {
    Q_OBJECT

private slots:
    // Visits the panel three times with different sections: to compare fill and commit order, to
    // check sorting and the name list, and to check the cut of a long text.
    void treeShowsTheSectionAndCommitsInTreeOrder()
    {
        AddressFixture f;
        CAddressesPanel* panel = f.show();
        QVERIFY(panel);
        QCOMPARE(f.control<QLabel>(IDC_PANEL_TITLE)->text(), QString("Address Objects"));
        QCOMPARE(panel->GetRootItem()->text(0), QString("ADDRESS OBJECTS"));
        QVERIFY(panel->GetRootItem()->isExpanded());
        QCOMPARE(panel->GetTree()->currentItem(), panel->GetRootItem());
        QCOMPARE(f.tree_lines(), QStringList({"mail - ", "  " + range_text("192.168.5.0", "192.168.5.255"),
                                              "NETWORK - all of it", "web - Web servers",
                                              "  " + range_text("10.0.0.1", "10.0.0.9"), "  " + host_text("10.0.1.1"),
                                              "  mail"}));
        QStringList listed = f.session.app.m_AddressObjectNames;
        // Sorting here makes the check independent of the order in which the names were listed.
        // This sort does regard letter case, which puts NETWORK first.
        listed.sort();
        QCOMPARE(listed, QStringList({"NETWORK", "mail", "web"}));

        // A visit that edits nothing marks nothing, though the tree's order
        // is not the array's.
        f.commit();
        QVERIFY(!f.doc()->IsModified());
        // The commit still writes the array back in tree order, even though the document does not
        // count as modified.
        QCOMPARE(names_of(f.doc()->m_Config.objaddr), QStringList({"mail", "NETWORK", "web"}));

        // Item texts sort with the separator: "a b" comes before "a" + "b".
        set_objects(f.doc()->m_Config.objaddr, {object("ab", "", {}), object("a", "b", {})});
        f.show();
        // The second characters decide: the space in "a - b" comes before the b in "ab - ".
        QCOMPARE(f.tree_lines(), QStringList({"a - b", "ab - "}));
        QVERIFY(f.session.app.m_AddressObjectNames.contains("ab"));
        f.commit();
        QCOMPARE(names_of(f.doc()->m_Config.objaddr), QStringList({"a", "ab"}));
        QCOMPARE(f.doc()->m_Config.objaddr.entries[0].description, "b");
        // The name list is rebuilt from the section at the commit.
        QCOMPARE(QStringList(f.session.app.m_AddressObjectNames), QStringList({"a", "ab"}));

        // An object's long text is cut to 119 characters when filled.
        objaddr_rec long_one = object("long", "", {});
        // Fills all but the last byte, which stays zero from object() and ends the string.
        std::memset(long_one.description, 'x', sizeof long_one.description - 1);
        set_objects(f.doc()->m_Config.objaddr, {long_one});
        f.show();
        // "long - " takes 7 of the 119 characters, so 112 of the x's are left.
        QCOMPARE(f.tree_lines()[0].size(), 119);
    }

    // Insert depends on the selection: the root gets a new object, while an object or one of its
    // members gets a new member.
    void insertAddsObjectsAndMembers()
    {
        AddressFixture f;
        CAddressesPanel* panel = f.show();
        QVERIFY(f.enabled(ID_EDIT_INSERT));
        QVERIFY(f.enabled(ID_EDIT_DELETE));
        QVERIFY(f.enabled(ID_SECTION_DEFAULT));
        QVERIFY(!f.enabled(ID_EDIT_COPY));
        // The root is selected after show(), so this adds an object.
        QVERIFY(f.run(ID_EDIT_INSERT));
        // The new object has become the current item. Without going back to the root, the second
        // insert would give it a member instead of adding another object.
        f.select("ADDRESS OBJECTS");
        QVERIFY(f.run(ID_EDIT_INSERT));
        QCOMPARE(f.tree_lines().filter("new object - ").size(), 2);
        // The tree keeps two objects of the same name, but the name list holds each name once.
        QCOMPARE(f.session.app.m_AddressObjectNames.count("new object"), 1);
        QCOMPARE(panel->GetTree()->currentItem()->text(0), QString("new object - "));

        // A member goes to the selected object, or to the selected member's.
        f.select(host_text("10.0.1.1"));
        QVERIFY(f.run(ID_EDIT_INSERT));
        QCOMPARE(panel->GetTree()->currentItem()->text(0), range_text("0.0.0.0", "0.0.0.0"));
        QCOMPARE(panel->GetTree()->currentItem()->parent()->text(0), QString("web - Web servers"));
        QVERIFY(panel->GetTree()->currentItem()->parent()->isExpanded());
        // Ten members at most.
        f.select("NETWORK - all of it");
        // The first call adds to the selected object and selects the new member, and the following
        // calls reach the same object through that member. Eleven calls leave ten members.
        // Insert() is called directly, so the limit must hold in the panel and not only in the
        // state of the command.
        for (int i = 0; i < 11; i++)
            panel->Insert();
        QCOMPARE(f.find("NETWORK - all of it")->childCount(), 10);

        // The edits reach the document at the commit, and mark it then.
        QVERIFY(!f.doc()->IsModified());
        f.commit();
        QVERIFY(f.doc()->IsModified());
        const section_list<objaddr_rec>& list = f.doc()->m_Config.objaddr;
        // After the commit the indexes follow the tree: 1 is NETWORK with its ten members, and 4
        // is web, which had three members and gained one.
        QCOMPARE(names_of(list), QStringList({"mail", "NETWORK", "new object", "new object", "web"}));
        QCOMPARE(list.entries[1].member_count, 10);
        QCOMPARE(list.entries[4].member_count, 4);
        // The inserted member was appended, so it follows web's original three at index 3.
        const address_ref& added = list.entries[4].members[3];
        QCOMPARE(added.type, ADDRESS_REF_LITERAL);
        QCOMPARE(added.kind(), ADDRESS_KIND_RANGE);
        QCOMPARE(added.address(), 0u);
        QCOMPARE(added.address2(), 0u);
    }

    // Fills the section up to OBJADDR_OBJECT_LIMIT and tries to insert by key, then deletes one
    // object and tries again.
    void insertStopsAtThreeHundredObjects()
    {
        AddressFixture f;
        std::vector<objaddr_rec> many(OBJADDR_OBJECT_LIMIT, object("o", "", {}));
        section_list<objaddr_rec>& list = f.doc()->m_Config.objaddr;
        section_list_release(list);
        // The array is built by hand because set_objects() takes a braced list, which cannot be
        // made from a count.
        list.entries = static_cast<objaddr_rec*>(std::calloc(many.size(), sizeof(objaddr_rec)));
        std::copy(many.begin(), many.end(), list.entries);
        list.count = OBJADDR_OBJECT_LIMIT;
        CAddressesPanel* panel = f.show();
        QVERIFY(!f.enabled(ID_EDIT_INSERT));
        // Neither the key nor a selected object adds anything.
        QTest::keyClick(panel->GetTree(), Qt::Key_Insert);
        // With the root selected the key would add an object, with an object selected a member. At
        // the limit both are refused, which the two counts below check.
        f.select("o - ");
        QTest::keyClick(panel->GetTree(), Qt::Key_Insert);
        QCOMPARE(panel->GetRootItem()->childCount(), OBJADDR_OBJECT_LIMIT);
        QCOMPARE(panel->GetRootItem()->child(0)->childCount(), 0);
        // One fewer, and the key inserts again.
        QTest::keyClick(panel->GetTree(), Qt::Key_Delete);
        QVERIFY(f.enabled(ID_EDIT_INSERT));
        // The root is selected explicitly, so that the key adds an object whatever the deletion
        // left selected.
        f.select("ADDRESS OBJECTS");
        QTest::keyClick(panel->GetTree(), Qt::Key_Insert);
        QVERIFY(f.find("new object - "));
    }

    // Items must go on matching their records when an earlier sibling is deleted, and deleting an
    // object must not touch the references to it.
    void deleteKeepsEveryItemOnItsMember()
    {
        AddressFixture f;
        CAddressesPanel* panel = f.show();
        // The root is never deleted.
        QVERIFY(f.run(ID_EDIT_DELETE));
        QCOMPARE(panel->GetRootItem()->childCount(), 3);

        // Deleting the first of web's members: the item of the second still
        // edits the second.
        f.select(range_text("10.0.0.1", "10.0.0.9"));
        QVERIFY(f.run(ID_EDIT_DELETE));
        // The host was web's second member and is now its first. An item that kept its old
        // position would open the reference to mail instead.
        f.edit(host_text("10.0.1.1"), [](QDialog& dialog) {
            DialogItem<QLineEdit>(dialog, IDC_MEMBER_FIRST)->setText("10.0.1.2");
            return press_ok(dialog);
        });
        QCOMPARE(f.runner.Pending(), 0);
        QVERIFY(f.find(host_text("10.0.1.2")));
        QVERIFY(f.find("mail"));
        f.select("mail - ");
        // This removes the object mail with its network. The member of web that names it stays, as
        // the record check below shows.
        QTest::keyClick(panel->GetTree(), Qt::Key_Delete);
        f.commit();
        const section_list<objaddr_rec>& list = f.doc()->m_Config.objaddr;
        QCOMPARE(names_of(list), QStringList({"NETWORK", "web"}));
        const objaddr_rec& web = list.entries[1];
        QCOMPARE(web.member_count, 2);
        // The edited host moved from index 1 to index 0 and the reference from 2 to 1.
        QCOMPARE(web.members[0].address(), ip("10.0.1.2"));
        QCOMPARE(web.members[0].kind(), ADDRESS_KIND_HOST);
        QCOMPARE(QString(web.members[1].object_name), QString("mail"));
        // The deleted object's name stays listed until the list is rebuilt
        // from the section, which the commit does.
        QVERIFY(!f.session.app.m_AddressObjectNames.contains("mail"));
    }

    // Renames mail while a member of web and a map record both refer to it by name, and checks
    // that neither reference changes. Cancelling, the field limits and an over-long stored name
    // follow.
    void objectDialogRenamesWithoutTouchingReferences()
    {
        AddressFixture f;
        map_rec map;
        std::memset(&map, 0, sizeof map);
        // Puts a reference in another section, so that a rename spreading beyond the address
        // objects would show.
        set_text(map.from.object_name, "mail");
        section_list_release(f.doc()->m_Config.maps);
        f.doc()->m_Config.maps.entries = static_cast<map_rec*>(std::calloc(1, sizeof map));
        f.doc()->m_Config.maps.entries[0] = map;
        f.doc()->m_Config.maps.count = 1;
        f.show();
        f.edit("mail - ", [&](QDialog& dialog) {
            auto* name = DialogItem<QLineEdit>(dialog, IDC_OBJADDR_NAME);
            // A step answers -1 when one of its own checks fails. That is neither Accepted nor
            // Rejected, so it cannot pass for a proper end of the dialog.
            if (name->text() != "mail" || name->maxLength() != OBJADDR_NAME_MAX ||
                DialogItem<QLineEdit>(dialog, IDC_OBJADDR_DESCRIPTION)->maxLength() != OBJADDR_DESCRIPTION_MAX)
                return -1;
            // An empty name is refused and the dialog stays.
            name->clear();
            ClickItem(dialog, IDOK);
            // The refusal must show in two ways: the dialog is not accepted, and exactly one
            // message has been given.
            if (dialog.result() == QDialog::Accepted || f.sink.Texts() != QStringList({"Required field."}))
                return -1;
            name->setText("zmail");
            DialogItem<QLineEdit>(dialog, IDC_OBJADDR_DESCRIPTION)->setText("post");
            return press_ok(dialog);
        });
        QCOMPARE(f.runner.Pending(), 0);
        // The rename moves the object behind web, and its member moves along with it.
        QCOMPARE(f.tree_lines().last(), QString("  " + range_text("192.168.5.0", "192.168.5.255")));
        QCOMPARE(f.tree_lines().at(f.tree_lines().size() - 2), QString("zmail - post"));
        // The name list is made again from the objects, in their places
        // before the edited one moved.
        QCOMPARE(QStringList(f.session.app.m_AddressObjectNames), QStringList({"zmail", "NETWORK", "web"}));
        // Cancel changes nothing.
        f.edit("zmail - post", [](QDialog& dialog) {
            DialogItem<QLineEdit>(dialog, IDC_OBJADDR_NAME)->setText("other");
            // The name field already says "other", but ending with Rejected must discard it.
            return int(QDialog::Rejected);
        });
        QVERIFY(f.find("zmail - post"));
        f.commit();
        QCOMPARE(names_of(f.doc()->m_Config.objaddr), QStringList({"NETWORK", "web", "zmail"}));
        // Nothing that referred to the old name follows it.
        QCOMPARE(QString(f.doc()->m_Config.objaddr.entries[1].members[2].object_name), QString("mail"));
        QCOMPARE(QString(f.doc()->m_Config.maps.entries[0].from.object_name), QString("mail"));

        // An edited object's text is cut at 199 characters.
        f.show();
        f.edit("NETWORK - all of it", [](QDialog& dialog) {
            // A line edit shortens text that is set beyond its maximum length, so the sum checked
            // below also shows that 19 and 79 characters fit the fields.
            DialogItem<QLineEdit>(dialog, IDC_OBJADDR_NAME)->setText(QString(19, 'n'));
            DialogItem<QLineEdit>(dialog, IDC_OBJADDR_DESCRIPTION)->setText(QString(79, 'd'));
            return press_ok(dialog);
        });
        // Name, separator and description make 101 characters, fewer than the cut, so the whole
        // text is shown.
        QCOMPARE(f.tree_lines().filter(QString(19, 'n')).first().size(), 19 + 3 + 79);

        // A longer stored name opens whole, and must be shortened to pass.
        f.commit();
        set_objects(f.doc()->m_Config.objaddr, {object("a_name_of_twenty_five_ch", "", {})});
        f.show();
        // The message from the empty name is still in the sink and would spoil the count below.
        f.sink.Clear();
        f.edit("a_name_of_twenty_five_ch - ", [](QDialog& dialog) {
            if (DialogItem<QLineEdit>(dialog, IDC_OBJADDR_NAME)->text() != "a_name_of_twenty_five_ch")
                return -1;
            return press_ok(dialog);
        });
        QCOMPARE(f.runner.Pending(), 0);
        QCOMPARE(f.sink.Texts().size(), 1);
        // The refused OK leaves the object under its stored name.
        QVERIFY(f.find("a_name_of_twenty_five_ch - "));
    }

    // Each row names the member to edit and the entry that the dialog must preselect. A non-empty
    // reference replaces web's third member before the tree is filled.
    void memberDialogChoicesAndSelection_data()
    {
        QTest::addColumn<QString>("object");     // whose member is edited
        QTest::addColumn<QString>("member");     // its item text
        QTest::addColumn<QString>("reference");  // a reference put in its place first, or empty
        QTest::addColumn<QString>("chosen");
        QTest::newRow("literal") << "mail - " << range_text("192.168.5.0", "192.168.5.255") << "" << "<USE IP ADDRESS>";
        QTest::newRow("reference") << "web - Web servers" << "mail" << "" << "mail";
        // No object is called NET, so the first entry that begins with it is chosen.
        QTest::newRow("the name's beginning") << "web - Web servers" << "NET" << "NET" << "NETWORK";
        QTest::newRow("a name gone") << "web - Web servers" << "gone" << "gone" << "???";
        QTest::newRow("any letter case") << "web - Web servers" << "Mail" << "Mail" << "mail";
    }
    // Opens the member dialog, checks the offered names, the preselection and the enabled fields,
    // and presses OK without changing anything.
    void memberDialogChoicesAndSelection()
    {
        QFETCH(QString, object);
        QFETCH(QString, member);
        QFETCH(QString, reference);
        QFETCH(QString, chosen);
        AddressFixture f;
        // Web is at index 0 only until the commit sorts the array; the checks at the end find it
        // at index 2.
        objaddr_rec& web = f.doc()->m_Config.objaddr.entries[0];
        if (!reference.isEmpty())
            web.members[2] = ::reference(reference.toLatin1().constData());
        // Another object spelled like the edited one in another case.
        f.session.app.m_AddressObjectNames = CProfileStringList();
        f.show();
        // These spellings are added after the section's own names are listed, and no object in the
        // section has them.
        f.session.app.m_AddressObjectNames.Add("WEB");
        f.session.app.m_AddressObjectNames.Add("MAIL");
        f.edit(member, [&](QDialog& dialog) {
            // Never the edited object's own name, in any letter case.
            const QStringList expected = object == "mail - "
                                             ? QStringList({"???", "<USE IP ADDRESS>", "NETWORK", "web", "WEB"})
                                             : QStringList({"???", "<USE IP ADDRESS>", "mail", "MAIL", "NETWORK"});
            auto* combo = DialogItem<QComboBox>(dialog, IDC_MEMBER_OBJECT);
            const QStringList shown = choices(dialog);
            // A reference must leave the address field and the range button disabled, the address
            // empty and the mask button unchecked. The only literal row edits mail's network, so
            // there the mask button must be checked.
            const bool literal = chosen == "<USE IP ADDRESS>";
            const bool ok = shown == expected && combo->currentText() == chosen &&
                            DialogItem<QLineEdit>(dialog, IDC_MEMBER_FIRST)->isEnabled() == literal &&
                            DialogItem<QRadioButton>(dialog, IDC_MEMBER_RANGE)->isEnabled() == literal &&
                            DialogItem<QRadioButton>(dialog, IDC_MEMBER_MASK)->isChecked() == literal &&
                            (literal || DialogItem<QLineEdit>(dialog, IDC_MEMBER_FIRST)->text().isEmpty());
            if (!ok)
                qWarning() << shown << combo->currentText();
            // OK is pressed even after a failed check, but the step then answers -1.
            ClickItem(dialog, IDOK);
            return ok ? dialog.result() : -1;
        });
        QCOMPARE(f.runner.Pending(), 0);
        // "???" is refused; anything else is accepted as it stands.
        QCOMPARE(f.sink.Texts(), chosen == "???" ? QStringList({"Required field."}) : QStringList());
        if (chosen == "???") {
            // The refused member keeps its item and its text.
            QVERIFY(f.find(member));
            return;
        }
        f.commit();
        const section_list<objaddr_rec>& list = f.doc()->m_Config.objaddr;
        if (chosen == "<USE IP ADDRESS>") {
            // OK without changes must keep the network a network with its mask, although the
            // item's text shows the last address instead.
            QCOMPARE(list.entries[0].members[0].kind(), ADDRESS_KIND_NETWORK);
            QCOMPARE(list.entries[0].members[0].address2(), ip("255.255.255.0"));
        } else {
            // A reference is stored with the chosen entry's name.
            const address_ref& stored = list.entries[2].members[2];
            // The stored spelling is that of the list: "NET" becomes "NETWORK" and "Mail" becomes
            // "mail".
            QCOMPARE(stored.type, 0u);
            QCOMPARE(QString(stored.object_name), chosen);
        }
    }

    void memberDialogLiterals_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("message");   // empty: accepted
        QTest::addColumn<QString>("text");      // the item's text then
        QTest::newRow("range upwards") << IDC_MEMBER_RANGE << "10.0.0.1" << "10.0.0.5" << ""
                                       << range_text("10.0.0.1", "10.0.0.5");
        QTest::newRow("range of one") << IDC_MEMBER_RANGE << "10.0.0.1" << "10.0.0.1" << ""
                                      << range_text("10.0.0.1", "10.0.0.1");
        QTest::newRow("range downwards") << IDC_MEMBER_RANGE << "10.0.0.5" << "10.0.0.1"
                                         << "Ending address must be >= beginning address." << "";
        // The end address has its top bit set and the beginning has not. Compared as signed
        // numbers the end would be the smaller one, so this row passes only with an unsigned
        // comparison.
        QTest::newRow("range across the sign bit")
            << IDC_MEMBER_RANGE << "10.0.0.1" << "200.0.0.1" << "" << range_text("10.0.0.1", "200.0.0.1");
        QTest::newRow("range bad end") << IDC_MEMBER_RANGE << "10.0.0.1" << "10.0.0" << "Invalid IP Address." << "";
        QTest::newRow("mask") << IDC_MEMBER_MASK << "172.16.0.0" << "255.255.0.0" << ""
                              << range_text("172.16.0.0", "172.16.255.255");
        // 256 does not fit into one byte of an address.
        QTest::newRow("mask bad") << IDC_MEMBER_MASK << "172.16.0.0" << "255.255.0.256" << "Invalid IP Address." << "";
        QTest::newRow("host keeps the second field")
            << IDC_MEMBER_HOST << "10.0.1.7" << "keep" << "" << host_text("10.0.1.7");
        QTest::newRow("host required") << IDC_MEMBER_HOST << "" << "keep"
                                       << "IP number is not a valid class A, B or C host address." << "";
    }
    // Turns web's reference to mail into a literal of the row's kind, then checks either the
    // refusal or the stored record.
    void memberDialogLiterals()
    {
        QFETCH(int, type);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, message);
        QFETCH(QString, text);
        AddressFixture f;
        f.show();
        // The member that referred to mail becomes a literal.
        f.edit("mail", [&](QDialog& dialog) {
            auto* combo = DialogItem<QComboBox>(dialog, IDC_MEMBER_OBJECT);
            // This comes before the kind is clicked, because the kind buttons are disabled while
            // an object is chosen.
            combo->setCurrentIndex(combo->findText("<USE IP ADDRESS>"));
            ClickItem(dialog, type);
            auto* first_edit = DialogItem<QLineEdit>(dialog, IDC_MEMBER_FIRST);
            auto* second_edit = DialogItem<QLineEdit>(dialog, IDC_MEMBER_SECOND);
            // The labels are read after the click, since they change with the kind.
            const QString first_label = DialogItem<QLabel>(dialog, IDC_MEMBER_FIRST_LABEL)->text();
            const QString second_label = DialogItem<QLabel>(dialog, IDC_MEMBER_SECOND_LABEL)->text();
            bool ok = true;
            if (type == IDC_MEMBER_RANGE)
                ok = first_label == "Beginning IP address: " && second_label == "Ending IP address: " &&
                     second_edit->isEnabled();
            else if (type == IDC_MEMBER_MASK)
                ok = first_label == "IP address: " && second_label == "Mask: " && second_edit->isEnabled();
            else
                ok = first_label == "IP address: " && second_label.isEmpty() && !second_edit->isEnabled();
            first_edit->setText(first);
            // What a host keeps: the disabled field's text, as it was typed before.
            second_edit->setText(second == "keep" ? "1.2.3.4" : second);
            ClickItem(dialog, IDOK);
            if (!message.isEmpty() && type == IDC_MEMBER_RANGE && message.startsWith("Ending"))
                ok = ok && dialog.focusWidget() == second_edit;
            return ok ? dialog.result() : -1;
        });
        QCOMPARE(f.runner.Pending(), 0);
        // Refers to the list itself and not to its entries, so it still serves after the commit
        // rewrites the array. The entries are read only after that.
        const section_list<objaddr_rec>& list = f.doc()->m_Config.objaddr;
        if (!message.isEmpty()) {
            QCOMPARE(f.sink.Texts(), QStringList({message}));
            // The member is unchanged until OK succeeds.
            QVERIFY(f.find("mail"));
            f.commit();
            // Web is the third object after the commit, and its third member is still the
            // reference.
            QCOMPARE(QString(list.entries[2].members[2].object_name), QString("mail"));
            return;
        }
        QVERIFY(f.sink.Texts().isEmpty());
        QVERIFY(f.find(text));
        f.commit();
        const address_ref& stored = list.entries[2].members[2];
        QCOMPARE(stored.type, ADDRESS_REF_LITERAL);
        QCOMPARE(stored.address(), ip(first.toLatin1().constData()));
        // A host stores the second address too, although its item text leaves that column blank.
        QCOMPARE(stored.address2(), ip(second == "keep" ? "1.2.3.4" : second.toLatin1().constData()));
        const uint32_t kind = type == IDC_MEMBER_MASK   ? ADDRESS_KIND_NETWORK
                              : type == IDC_MEMBER_HOST ? ADDRESS_KIND_HOST
                                                        : ADDRESS_KIND_RANGE;
        QCOMPARE(stored.kind(), kind);
        // The name bytes of the former reference are gone.
        QCOMPARE(std::memcmp(stored.object_name + 12, std::string(28, '\0').data(), 28), 0);
        QVERIFY(f.doc()->IsModified());
    }

    // Sends real mouse events at positions computed from the visible rows, and counts the dialogs
    // that open.
    void mouseOpensTheDialogs()
    {
        AddressFixture f;
        CAddressesPanel* panel = f.show();
        CAddressTree* tree = panel->GetTree();
        // The tree is shown so that its rows have a layout to compute the positions from.
        tree->show();
        QTreeWidgetItem* mail = f.find("mail - ");
        QRect rect = tree->visualItemRect(mail);
        // A right click on the label selects and edits the item.
        f.runner.Expect("id233", [](QDialog&) { return int(QDialog::Rejected); });
        // Four pixels from the left edge of the item's rectangle is still on the label.
        QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, QPoint(rect.left() + 4, rect.center().y()));
        QCOMPARE(f.runner.Ran(), QStringList({"id233"}));
        QCOMPARE(tree->currentItem(), mail);
        // Beside every label it does nothing.
        QTreeWidgetItem* network = f.find("NETWORK - all of it");
        rect = tree->visualItemRect(network);
        // The rectangle reaches beyond the text, so a point near its right edge is in the row but
        // not on the label. Neither the selection nor the number of dialogs may change.
        QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, QPoint(rect.right() - 2, rect.center().y()));
        QCOMPARE(f.runner.Ran().size(), 1);
        QCOMPARE(tree->currentItem(), mail);
        // A double click edits the selected item; on the root it does nothing.
        mail->setExpanded(true);
        QTreeWidgetItem* member = mail->child(0);
        // The rectangle is taken only after the object is expanded, since a collapsed member has
        // no visible row.
        rect = tree->visualItemRect(member);
        f.runner.Expect("id234", [](QDialog&) { return int(QDialog::Rejected); });
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 4, rect.center().y()));
        QCOMPARE(f.runner.Ran(), QStringList({"id233", "id234"}));
        panel->EditItem(panel->GetRootItem());
        QCOMPARE(f.runner.Ran().size(), 2);
        // Catches a dialog that opened without a step waiting for it.
        QVERIFY(f.runner.Unscripted().isEmpty());
    }

    // Runs the default command twice, first declining and then confirming the question.
    void defaultAsksFirst()
    {
        AddressFixture f;
        f.show();
        // The answer is set before the command runs, because the question comes up while the
        // command is running.
        f.sink.Answer(IDNO);
        QVERIFY(f.run(ID_SECTION_DEFAULT));
        QCOMPARE(f.sink.Texts(), QStringList({"Are you sure you want to default this section?"}));
        // Three objects and four members make seven lines, so declining changed nothing.
        QCOMPARE(f.tree_lines().size(), 7);
        f.sink.Answer(IDYES);
        QVERIFY(f.run(ID_SECTION_DEFAULT));
        // The default is in the document at once, without a commit. The tree then shows ANY_IP and
        // its single member.
        QCOMPARE(names_of(f.doc()->m_Config.objaddr), QStringList({"ANY_IP"}));
        QCOMPARE(f.tree_lines().size(), 2);
        QVERIFY(f.tree_lines()[0].startsWith("ANY_IP - "));
        QVERIFY(f.doc()->IsModified());
    }

    // Reloads from an appliance without the section, saves an edited one, and reloads again to see
    // that the edit went there and back.
    void reloadAndSaveOverTheLink()
    {
        AddressFixture f;
        QVERIFY(f.connect_appliance());
        f.doc()->m_bExpertMode = 1;
        f.show();
        QVERIFY(f.enabled(ID_SECTION_RELOAD));
        // An appliance without address objects gives the one default object.
        QVERIFY(f.run(ID_SECTION_RELOAD));
        QCOMPARE(f.sink.Texts(), QStringList({"Section reloaded successfully."}));
        QCOMPARE(f.tree_lines().size(), 2);
        QVERIFY(f.tree_lines()[0].startsWith("ANY_IP - "));
        // Section and appliance agree after a reload, so nothing is left to save.
        QVERIFY(!(f.doc()->m_Config.objaddr.flags & SECTION_MODIFIED));

        f.sink.Clear();
        f.select("ADDRESS OBJECTS");
        // The root is selected, so this adds an object. It becomes the current item, and the next
        // insert gives it a member.
        QVERIFY(f.run(ID_EDIT_INSERT));
        QVERIFY(f.run(ID_EDIT_INSERT));   // a member of the new object
        QVERIFY(f.run(ID_SECTION_SAVE));
        QCOMPARE(f.sink.Texts(), QStringList({"Section saved successfully."}));
        QVERIFY(!(f.doc()->m_Config.objaddr.flags & SECTION_MODIFIED));
        std::vector<uint16_t> commands;
        // Other requests on the link are skipped. The three that count must appear once each, with
        // the section's data between the begin and the end.
        for (const FakeAppliance::Request& request : f.appliance->requests())
            if (request.command == CMD_WRITE_BEGIN || request.command == CMD_OBJADDR ||
                request.command == CMD_WRITE_END)
                commands.push_back(request.command);
        QCOMPARE(commands, std::vector<uint16_t>({CMD_WRITE_BEGIN, CMD_OBJADDR, CMD_WRITE_END}));
        // Empties the local section, so that the names found after the reload must have come from
        // the appliance.
        set_objects(f.doc()->m_Config.objaddr, {});
        f.sink.Clear();
        QVERIFY(f.run(ID_SECTION_RELOAD));
        QCOMPARE(names_of(f.doc()->m_Config.objaddr), QStringList({"ANY_IP", "new object"}));
        QCOMPARE(f.find("new object - ")->childCount(), 1);
    }

    // Makes one operation fail in each pass, after an object was deleted in the tree. A failed
    // reload must leave document and tree as they were; a failed save must leave the section
    // marked as unsaved.
    void failedReloadOrSaveKeepsTheSection()
    {
        for (const char* op : {"reload", "save"}) {
            AddressFixture f;
            FakeStore store(true);
            store.put("objaddr", list_header(0, 0));
            // A reload is made to fail while reading the section, a save by the reply to its write
            // command.
            if (QString(op) == "reload")
                store.fail("read", EIO, "objaddr");
            else
                store.set_reply(CMD_OBJADDR, FakeStore::failure(EIO));
            f.lend_connection(store.store());
            f.doc()->m_bExpertMode = 1;
            f.show();
            f.select("NETWORK - all of it");
            QVERIFY(f.run(ID_EDIT_DELETE));
            if (QString(op) == "reload") {
                QVERIFY(f.run(ID_SECTION_RELOAD));
                // value(0) answers an empty string when there was no message, so the check fails
                // instead of reading past the list.
                QVERIFY(f.sink.Texts().value(0).startsWith("Error reloading section."));
                // The document still has its three objects in the order of the fixture, so a
                // failed reload does not commit the tree either.
                QCOMPARE(names_of(f.doc()->m_Config.objaddr), QStringList({"web", "mail", "NETWORK"}));
                // What the user changed is still in the tree.
                QVERIFY(!f.find("NETWORK - all of it"));
                continue;
            }
            QVERIFY(f.run(ID_SECTION_SAVE));
            QVERIFY(f.sink.Texts().value(0).startsWith("Error saving section."));
            // A save commits the tree before it sends. The document therefore has the sorted order
            // without NETWORK even though the sending failed.
            QCOMPARE(names_of(f.doc()->m_Config.objaddr), QStringList({"mail", "web"}));
            // The flag stays set, so the section still counts as having changes to save.
            QVERIFY(f.doc()->m_Config.objaddr.flags & SECTION_MODIFIED);
        }
    }

    // Saves a picture of the panel with every object expanded. It checks that the file was
    // written, not what the picture shows.
    void screenshot()
    {
        AddressFixture f;
        CAddressesPanel* panel = f.show();
        f.frame()->resize(900, 600);
        f.frame()->show();
        for (int i = 0; i < panel->GetRootItem()->childCount(); i++)
            panel->GetRootItem()->child(i)->setExpanded(true);
        // Waits until the window is really on screen before the picture is taken.
        QVERIFY(QTest::qWaitForWindowExposed(f.frame()));
        QVERIFY(f.frame()->grab().save(ArtifactPath("addresses_panel.png")));
    }
};

// Supplies main() for the test program. The include after it is needed because a class with
// Q_OBJECT is declared in this .cpp and not in a header.
QTEST_MAIN(TestAddressesPanel)
#include "test_addresses_panel.moc"
