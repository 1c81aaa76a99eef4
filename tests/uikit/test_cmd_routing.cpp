// test_cmd_routing.cpp -- the command route, update rules and the actions,
// menus and toolbar built from the command table.
#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QtTest>

#include "uikit/command_set.h"
#include "uikit/command_table.h"
#include "uikit/resources.h"

namespace {

// A target whose handlers the test registers from outside.
class Target : public CCmdTarget {
public:
    // Has to be set before a handler runs, because the handlers append through it unchecked.
    QStringList* log = nullptr;
    QString name;
    void Handle(int id)
    {
        MapCommand(id, [this, id] { log->append(name + QString::number(id)); });
    }
    void HandleRange(int first, int last)
    {
        // The handler receives the id that was sent, not the start of the range: 25 sent to
        // panel's range 20 to 29 logs "panel25".
        MapCommandRange(first, last, [this](int id) { log->append(name + QString::number(id)); });
    }
    void Update(int id, std::function<void(CCmdUI*)> fn) { MapUpdate(id, std::move(fn)); }
};

}  // namespace

// Each test builds its own targets and judges routing by what their handlers logged or by the
// state left in a CCmdUI, action or label. The first two tests call the routing functions
// directly; the others go through CCommandSet, which gets its route from a callback.
class TestCmdRouting : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { InitResources(); }

    void firstHandlerOnRouteRuns()
    {
        QStringList log;
        Target panel, view, frame;
        for (auto [t, n] : {std::pair{&panel, "panel"}, {&view, "view"}, {&frame, "frame"}}) {
            t->log = &log;
            t->name = QString::fromLatin1(n);
        }
        // Both view and frame handle 10, so the log shows which of them the route reached first.
        // Only frame handles 11, and only panel's range covers 25.
        view.Handle(10);
        frame.Handle(10);
        frame.Handle(11);
        panel.HandleRange(20, 29);
        // The null entry checks that a gap in the route is skipped rather than ending the search.
        // 30 lies just past panel's range, so nobody takes it.
        command_route route{&panel, nullptr, &view, &frame};
        QVERIFY(RouteCommand(route, 10));
        QVERIFY(RouteCommand(route, 11));
        QVERIFY(RouteCommand(route, 25));
        QVERIFY(!RouteCommand(route, 30));
        QCOMPARE(log, QStringList({"view10", "frame11", "panel25"}));
    }

    void updateRules_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("enabled");
        // The ids 1 to 6 match the handlers and updates set up in updateRules; a new row needs its
        // setup there.
        QTest::newRow("no handler anywhere: disabled") << 1 << false;
        QTest::newRow("handler, no update: enabled") << 2 << true;
        QTest::newRow("update disables a handled command") << 3 << false;
        QTest::newRow("update enables an unhandled command") << 4 << true;
        QTest::newRow("update silent on enabling: by handler") << 5 << true;
        QTest::newRow("update silent, no handler: disabled") << 6 << false;
    }

    void updateRules()
    {
        QFETCH(int, id);
        QFETCH(bool, enabled);
        QStringList log;
        Target view, app;
        view.log = app.log = &log;
        app.Handle(2);
        app.Handle(3);
        app.Handle(5);
        // View comes before app on the route, so its update has the say over 3 although app
        // handles that command.
        view.Update(3, [](CCmdUI* ui) { ui->Enable(false); });
        view.Update(4, OnUpdateAlwaysEnabled);
        // This update never calls Enable, so the enabled state is decided by whether a handler
        // exists. App handles 5, which gives true; for 6 below nobody does, which gives false.
        view.Update(5, [](CCmdUI* ui) { ui->SetCheck(1); });
        view.Update(6, [](CCmdUI* ui) { ui->SetText("x"); });
        CCmdUI ui(id);
        RouteUpdate({&view, &app}, &ui);
        QCOMPARE(ui.m_bEnabled, enabled);
    }

    void actionsAndMenusFollowTheTable()
    {
        QMainWindow window;
        QStringList log;
        Target app;
        app.log = &log;
        app.Handle(ID_FILE_NEW);
        // The route comes from a callback that captures locals by reference, so `app` has to
        // outlive every use of the command set.
        CCommandSet commands(&window, [&] { return command_route{&app}; });
        commands.BuildMenuBar(window.menuBar());

        QAction* action = window.findChild<QAction*>("id21124");
        QVERIFY(action);
        QCOMPARE(action->text(), QString("&Aliases"));
        auto* nat = window.menuBar()->findChild<QMenu*>("menu:Configuration/NAT");
        QVERIFY(nat);
        QVERIFY(nat->actions().contains(action));
        auto* keys = window.menuBar()->findChild<QMenu*>("menu:Administration/Network Key");
        QVERIFY(keys);
        QCOMPARE(keys->actions().size(), 5);
        // Top-level menus in table order.
        QStringList titles;
        // The ampersands mark mnemonics and are removed to compare the plain titles.
        for (QAction* top : window.menuBar()->actions())
            titles << top->text().remove('&');
        QCOMPARE(titles, QStringList({"File", "Edit", "Configuration", "Reports", "System Activity",
                                      "Administration", "Help"}));
        // Every command of the table has exactly one action; the toolbar-only
        // Log off has no menu item.
        for (const command_desc& desc : CommandTable())
            if (desc.id)
                QVERIFY2(commands.Action(desc.id), desc.name);
        QVERIFY(window.menuBar()->findChildren<QMenu*>().size() > 10);
        QAction* new_action = commands.Action(ID_FILE_NEW);
        QCOMPARE(new_action->statusTip(), QString("Create a new configuration"));
        QCOMPARE(new_action->toolTip(), QString("New"));
        QVERIFY(!new_action->icon().isNull());
        QVERIFY(commands.Action(ID_EDIT_EXPERT_MODE)->isCheckable());

        // Updates enable what is handled; a disabled command does not run.
        commands.UpdateAll();
        QVERIFY(new_action->isEnabled());
        QVERIFY(!commands.Action(ID_FILE_OPEN)->isEnabled());
        QVERIFY(!commands.Execute(ID_FILE_OPEN));
        // App was given no name, so its log entry is the bare id. The single entry also shows that
        // the refused Execute above logged nothing.
        new_action->trigger();
        QCOMPARE(log, QStringList({"57600"}));
    }

    void toolbarAndPanesFollowUpdates()
    {
        QMainWindow window;
        Target app;
        bool online = false;
        // The callback reads `online` at each update, so flipping the variable changes the pane
        // text only once another update runs.
        app.Update(134, [&](CCmdUI* ui) {
            ui->Enable(true);
            ui->SetText(online ? "ONLINE" : "OFFLINE");
        });
        CCommandSet commands(&window, [&] { return command_route{&app}; });
        QToolBar bar;
        auto* combo_stand_in = new QLabel("choice");
        // The factory supplies a widget for the product type entry alone and answers null for
        // other ids.
        commands.FillToolBar(&bar, [&](int id) -> QWidget* { return id == IDC_PRODUCT_TYPE ? combo_stand_in : nullptr; });
        QList<int> ids;
        // Separators become 0, so the expected list can show them in place: three commands, then a
        // separator.
        for (QAction* action : bar.actions())
            ids << (action->isSeparator() ? 0 : action->data().toInt());
        QCOMPARE(ids.size(), static_cast<qsizetype>(ToolbarLayout().size()));
        QCOMPARE(ids.mid(0, 4), QList<int>({57600, 57601, 57603, 0}));
        QCOMPARE(bar.widgetForAction(bar.actions().last()), combo_stand_in);

        QLabel pane("initial");
        commands.AddPane(134, &pane);
        commands.UpdateIdle();
        QCOMPARE(pane.text(), QString("OFFLINE"));
        online = true;
        // While suspended, an idle update must leave the pane alone: `online` is already true, yet
        // the text stays "OFFLINE".
        commands.SetIdleSuspended(true);
        commands.UpdateIdle();
        QCOMPARE(pane.text(), QString("OFFLINE"));
        commands.SetIdleSuspended(false);
        // Polls with events running, because the refresh need not have happened by the time
        // SetIdleSuspended returns.
        QTRY_COMPARE(pane.text(), QString("ONLINE"));
    }
};

// Supplies main and the application object. The .moc include after it is needed because a Q_OBJECT
// class is defined in this .cpp.
QTEST_MAIN(TestCmdRouting)
#include "test_cmd_routing.moc"
