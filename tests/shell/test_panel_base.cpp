// test_panel_base.cpp -- what every section panel gets from its base: the
// disabled defaults, Reload and Save by connection, Enter and Escape, the
// title font, the field-error message, the control services and the one
// document it is bound to.
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include "tests/shell/test_view_fixture.h"
#include "tests/support/fake_store.h"
#include "uikit/res_strings.h"

namespace {

// Control numbers; ControlName turns them into the object names by which the base class and
// field() find the edits.
constexpr int IDC_FIELD = 1001;
constexpr int IDC_OTHER = 1002;

// A panel that overrides nothing but the one operation it must.
class CBarePanel : public CSectionPanel {
public:
    // The title is optional so that the base can be tried with and without one; the two edits are
    // always there.
    explicit CBarePanel(bool with_title, QWidget* parent = nullptr) : CSectionPanel(999, parent)
    {
        auto* layout = new QVBoxLayout(this);
        if (with_title)
            layout->addWidget(CreateTitle("Bare"));
        for (int id : {IDC_FIELD, IDC_OTHER}) {
            auto* edit = new QLineEdit(this);
            edit->setObjectName(ControlName(id));
            layout->addWidget(edit);
        }
    }
    // Does nothing and reports failure, so no test can pass because of work done here.
    bool Save(CDataExchange*) override { return false; }
    QLineEdit* field(int id) const { return findChild<QLineEdit*>(ControlName(id)); }
};

// Demands that the handler set the state itself: one that leaves the request untouched counts as
// not enabled, whatever the request started with. The id is 0 because the handler is called
// directly, without routing.
bool enabled_by(CSectionPanel& panel, void (CSectionPanel::*update)(CCmdUI*))
{
    CCmdUI ui(0);
    (panel.*update)(&ui);
    return ui.m_bEnableChanged && ui.m_bEnabled;
}

}  // namespace

// Each test makes its fixture before its panel, so the panel is destroyed while the document it is
// bound to still exists. Binding happens on the first UpdateData, not in the constructor.
class TestPanelBase : public QObject {
    Q_OBJECT

private slots:
    void editCommandsAreDisabledAndReloadSaveFollowTheConnection()
    {
        ViewFixture f;
        CBarePanel panel(true);
        using update = void (CSectionPanel::*)(CCmdUI*);
        for (update u : {&CSectionPanel::OnUpdateInsert, &CSectionPanel::OnUpdateDelete,
                         &CSectionPanel::OnUpdateEditRow, &CSectionPanel::OnUpdateDefault,
                         &CSectionPanel::OnUpdateCopy, &CSectionPanel::OnUpdateCut, &CSectionPanel::OnUpdatePaste,
                         &CSectionPanel::OnUpdatePasteInsert}) {
            CCmdUI ui(0);
            (panel.*u)(&ui);
            // Both halves matter: the base must answer the request, and the answer must be no. A
            // handler that did nothing would fail the first half.
            QVERIFY(ui.m_bEnableChanged && !ui.m_bEnabled);
        }
        FakeStore store(true);
        f.lend_connection(store.store());
        // Not bound to the document yet: nothing to reload or save.
        QVERIFY(!enabled_by(panel, &CSectionPanel::OnUpdateReload));
        QVERIFY(!enabled_by(panel, &CSectionPanel::OnUpdateSave));
        // Called for its side effect: it binds the panel to the document, and with the connection
        // already lent this alone turns Reload and Save on.
        QVERIFY(panel.UpdateData(false));
        QCOMPARE(panel.m_pDocument, f.doc());
        QVERIFY(enabled_by(panel, &CSectionPanel::OnUpdateReload));
        QVERIFY(enabled_by(panel, &CSectionPanel::OnUpdateSave));
        // Enabled does not mean it succeeds: CBarePanel has no Reload of its own, and the base's
        // answers false.
        QVERIFY(!panel.Reload());
        // Taking the connection away disables both again at once, since the handlers look at the
        // document on each call. It also withdraws the store before it is destroyed, ahead of the
        // fixture.
        f.lend_connection(nullptr);
        QVERIFY(!enabled_by(panel, &CSectionPanel::OnUpdateReload));
        QVERIFY(!enabled_by(panel, &CSectionPanel::OnUpdateSave));
    }

    void enterAndEscapeAreSwallowedUnlessPassed()
    {
        ViewFixture f;
        CBarePanel panel(false);
        panel.show();
        QLineEdit* field = panel.field(IDC_FIELD);
        // The edit emits this signal only if Return or Enter reaches it, so a count of 0 shows the
        // panel stopped the key first.
        QSignalSpy entered(field, &QLineEdit::returnPressed);
        field->setText("typed");
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            QTest::keyClick(field, key);
        QCOMPARE(entered.count(), 0);
        QTest::keyClick(field, Qt::Key_A);
        // An ordinary key still gets through: "typed" gains an "a" at the end, where setText left
        // the cursor.
        QCOMPARE(field->text(), QString("typeda"));
        // With the flag set, the same Return reaches the edit and the count goes from 0 to 1.
        panel.m_bPassEnterEsc = 1;
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(entered.count(), 1);
    }

    void titleGetsTheTitleFont()
    {
        ViewFixture f;
        CBarePanel titled(true);
        QVERIFY(titled.Create());
        QFont font = titled.findChild<QLabel*>(ControlName(IDC_PANEL_TITLE))->font();
        QVERIFY(font.bold());
        QCOMPARE(font.pointSize(), 12);
        // A template without a title line initialises all the same.
        CBarePanel untitled(false);
        QVERIFY(untitled.Create());
    }

    void fieldErrorShowsItsMessageAndFocusesTheField()
    {
        ViewFixture f;
        CBarePanel panel(false);
        panel.show();
        // A widget has the focus only while its window is the active one, so the focus checks
        // depend on this.
        QApplication::setActiveWindow(&panel);
        // The focus starts on the other edit; otherwise its arrival on the faulty field would
        // prove nothing.
        panel.field(IDC_OTHER)->setFocus();
        // With -1 as the message number the general text is shown; the call further down passes a
        // string id and gets that string instead.
        QCOMPARE(panel.OnFieldError(IDC_FIELD, -1), 0);
        QCOMPARE(f.sink.Texts(), QStringList({"Invalid field data please try again."}));
        QTRY_VERIFY(panel.field(IDC_FIELD)->hasFocus());
        // A control the panel lacks: the message, and the focus stays. Posted
        // as panels post it.
        f.sink.Clear();
        // The call is found by name and argument types, hence the cast of the string id to int.
        // Being queued, it runs only when events are processed, so the check after it waits.
        QMetaObject::invokeMethod(&panel, "OnFieldError", Qt::QueuedConnection, Q_ARG(int, 4242),
                                  Q_ARG(int, int(IDS_INVALID_IP)));
        QTRY_COMPARE(f.sink.Texts(), QStringList({"Invalid IP Address."}));
        QVERIFY(panel.field(IDC_FIELD)->hasFocus());
    }

    void controlServicesTakeTheFirstCount()
    {
        ViewFixture f;
        CBarePanel panel(false);
        panel.show();
        const int ids[] = {IDC_FIELD, IDC_OTHER};
        // The count limits how much of the array is used: 1 touches IDC_FIELD and leaves IDC_OTHER
        // enabled.
        panel.EnableControls(1, ids, false);
        QVERIFY(!panel.field(IDC_FIELD)->isEnabled());
        QVERIFY(panel.field(IDC_OTHER)->isEnabled());
        // A count of 0 changes nothing, so the field disabled above stays disabled; -1 further
        // down is likewise taken as none.
        panel.EnableControls(0, ids, true);
        QVERIFY(!panel.field(IDC_FIELD)->isEnabled());
        panel.ShowControls(2, ids, false);
        QVERIFY(panel.field(IDC_FIELD)->isHidden() && panel.field(IDC_OTHER)->isHidden());
        panel.ShowControls(-1, ids, true);
        QVERIFY(panel.field(IDC_OTHER)->isHidden());
        panel.ShowControls(1, ids, true);
        QVERIFY(!panel.field(IDC_FIELD)->isHidden());
    }

    void boundToTheOneDocumentForItsLife()
    {
        ViewFixture f;
        CBarePanel panel(false);
        QVERIFY(panel.UpdateData(false));
        CVelkadmDoc* bound = panel.m_pDocument;
        QCOMPARE(bound, f.doc());
        // File > New keeps the same document object, so a pointer bound earlier stays valid and a
        // later UpdateData, in either direction, does not rebind it.
        f.session.app.OnFileNew();
        QVERIFY(panel.UpdateData(true));
        QCOMPARE(panel.m_pDocument, bound);
        QCOMPARE(f.doc(), bound);
    }
};

QTEST_MAIN(TestPanelBase)
#include "test_panel_base.moc"
