// command_set.h -- one QAction per command, the menus and toolbar built from
// the command table, and the updates that keep them enabled or not.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <map>
#include <vector>

#include "uikit/cmd_target.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

class CCommandSet : public QObject {
    Q_OBJECT
public:
    using route_source = std::function<command_route()>;

    // Makes the actions of every command in the table, owned by owner (their
    // shortcuts work in owner's window). The route is asked anew for every
    // command and update.
    CCommandSet(QWidget* owner, route_source route);
    ~CCommandSet() override;

    QAction* Action(int id) const;

    // Runs a command along the route, unless its update disables it. Returns
    // true when a handler ran.
    bool Execute(int id);

    // Builds the menus of the table under the bar. Menus are named
    // "menu:" followed by their path without the '&' marks.
    void BuildMenuBar(QMenuBar* bar);

    // Fills the toolbar from the toolbar table; ids without an action (the
    // product choice) get the widget made by make_widget.
    void FillToolBar(QToolBar* bar, const std::function<QWidget*(int id)>& make_widget);

    // A status pane whose text and state come from the command update of id.
    void AddPane(int id, QLabel* pane);

    // Runs the updates of the given actions; of the toolbar's, those with a
    // shortcut and the panes (the idle timer's); of everything. A menu
    // updates its own items when it is about to show.
    void UpdateActions(const QList<QAction*>& actions);
    void UpdateIdle();
    void UpdateAll();

    // While suspended the idle updates do not run (a transfer owns the
    // document that the update handlers read).
    void SetIdleSuspended(bool suspended) { m_bIdleSuspended = suspended; }

    static constexpr int IDLE_INTERVAL_MS = 100;

private:
    void UpdateAction(QAction* action);

    QWidget* m_pOwner;
    route_source m_route;
    std::map<int, QAction*> m_actions;
    std::vector<std::pair<int, QLabel*>> m_panes;
    QList<QAction*> m_idleActions;   // toolbar buttons and shortcuts
    QTimer m_idleTimer;
    bool m_bIdleSuspended = false;
};
