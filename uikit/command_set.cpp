// command_set.cpp -- actions, menus, toolbar and their updates.
#include "uikit/command_set.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "uikit/command_table.h"

// Makes one QAction for each command row and puts the same actions into the menus and the toolbar,
// so one update shows in both. A triggered action goes to Execute, which asks the update handlers
// again before it runs the command. States are refreshed when a menu is about to show, on each
// timer tick for the toolbar, shortcuts and panes, and for everything after a command has run.
// BuildMenuBar, FillToolBar and AddPane attach to the actions and timer set up here.
CCommandSet::CCommandSet(QWidget* owner, route_source route)
    : QObject(owner), m_pOwner(owner), m_route(std::move(route))
{
    for (const command_desc& desc : CommandTable()) {
        // Separator rows share id 0 and have no action; BuildMenuBar deals with them.
        if (desc.id == 0)
            continue;
        auto* action = new QAction(QString::fromLatin1(desc.text), owner);
        action->setObjectName(QStringLiteral("id%1").arg(desc.id));
        // UpdateAction reads the id back from here; an action without it is never updated.
        action->setData(desc.id);
        action->setStatusTip(CommandStatusTip(desc));
        action->setToolTip(CommandToolTip(desc));
        // A shortcut works while its menu is closed, so its action is kept
        // up to date on idle like the toolbar's.
        if (*desc.shortcut) {
            action->setShortcut(QKeySequence(QString::fromLatin1(desc.shortcut)));
            m_idleActions.append(action);
        }
        if (*desc.icon)
            action->setIcon(QIcon(QStringLiteral(":/icons/%1.png").arg(QString::fromLatin1(desc.icon))));
        action->setCheckable((desc.flags & CMD_CHECK) != 0);
        // Stays disabled until its first update: the next timer tick for a shortcut or toolbar
        // action, the opening of its menu for others.
        action->setEnabled(false);
        // Shortcuts work in the whole window, even while a menu is closed.
        owner->addAction(action);
        int id = desc.id;
        // Qt flips a checkable action before it emits triggered, so the mark is provisional until
        // the update after the command sets it from the handler's SetCheck.
        connect(action, &QAction::triggered, this, [this, id] { Execute(id); });
        m_actions[id] = action;
    }
    connect(&m_idleTimer, &QTimer::timeout, this, &CCommandSet::UpdateIdle);
    m_idleTimer.start(IDLE_INTERVAL_MS);
}

CCommandSet::~CCommandSet() = default;

QAction* CCommandSet::Action(int id) const
{
    // Null for separators and unknown ids; FillToolBar relies on this to tell commands from
    // controls.
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

bool CCommandSet::Execute(int id)
{
    // Fetched once, so the update check and the command itself see the same objects.
    command_route route = m_route();
    CCmdUI ui(id);
    RouteUpdate(route, &ui);
    // The action's shown state may be out of date, and Execute can also be called directly, so the
    // decision rests on a fresh update.
    bool ran = ui.m_bEnabled && RouteCommand(route, id);
    // The command may have changed what the other commands may do.
    if (ran)
        UpdateAll();
    return ran;
}

void CCommandSet::BuildMenuBar(QMenuBar* bar)
{
    // Keyed by the whole path, so submenus of equal name under different menus stay apart. For
    // "&File/&Recent" the loop finds or makes "&File" first and then "&File/&Recent" inside it.
    // Menus appear in the order in which the rows first name them.
    std::map<QString, QMenu*> menus;
    auto menu_for = [&](const QString& path) {
        QMenu* parent = nullptr;
        QString sofar;
        for (const QString& part : path.split(QLatin1Char('/'))) {
            sofar += (sofar.isEmpty() ? QString() : QStringLiteral("/")) + part;
            auto it = menus.find(sofar);
            if (it != menus.end()) {
                parent = it->second;
                continue;
            }
            QMenu* menu = parent ? parent->addMenu(part) : bar->addMenu(part);
            // remove() edits the string in place, so it works on a copy; sofar is still needed
            // unchanged as the key.
            menu->setObjectName(QStringLiteral("menu:") + QString(sofar).remove(QLatin1Char('&')));
            connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateActions(menu->actions()); });
            menus[sofar] = menu;
            parent = menu;
        }
        return parent;
    };
    for (const command_desc& desc : CommandTable()) {
        if (!*desc.menu)
            continue;
        QMenu* menu = menu_for(QString::fromLatin1(desc.menu));
        if (desc.id == 0)
            menu->addSeparator();
        else
            menu->addAction(Action(desc.id));
    }
}

void CCommandSet::FillToolBar(QToolBar* bar, const std::function<QWidget*(int)>& make_widget)
{
    // An id with neither an action nor a widget is passed over, and make_widget itself may be
    // empty.
    for (int id : ToolbarLayout()) {
        if (id == 0) {
            bar->addSeparator();
        } else if (QAction* action = Action(id)) {
            bar->addAction(action);
            // An action with a shortcut is already in the list from the constructor; adding it
            // again would update it twice on every tick.
            if (!m_idleActions.contains(action))
                m_idleActions.append(action);
        } else if (QWidget* widget = make_widget ? make_widget(id) : nullptr) {
            bar->addWidget(widget);
        }
    }
}

void CCommandSet::AddPane(int id, QLabel* pane)
{
    // Only the pointer is kept, and each idle update uses it, so the label must live as long as
    // the updates run.
    m_panes.emplace_back(id, pane);
}

void CCommandSet::UpdateAction(QAction* action)
{
    bool ok = false;
    // ok stays false when the action carries no number, so actions that are not commands are left
    // as they are.
    int id = action->data().toInt(&ok);
    if (!ok || id == 0)
        return;
    CCmdUI ui(id);
    RouteUpdate(m_route(), &ui);
    action->setEnabled(ui.m_bEnabled);
    // setChecked does not emit triggered, so an update cannot start the command. When the handler
    // says nothing about the mark, the old one stays.
    if (ui.m_bCheckChanged && action->isCheckable())
        action->setChecked(ui.m_nCheck != 0);
    if (ui.m_bTextChanged)
        action->setText(ui.m_strText);
}

void CCommandSet::UpdateActions(const QList<QAction*>& actions)
{
    for (QAction* action : actions)
        if (!action->isSeparator() && !action->menu())
            UpdateAction(action);
}

void CCommandSet::UpdateIdle()
{
    // This also holds back the panes when UpdateAll calls in here, but the actions that UpdateAll
    // or an opening menu updates directly still run their handlers.
    if (m_bIdleSuspended)
        return;
    UpdateActions(m_idleActions);
    command_route route = m_route();
    for (auto& [id, pane] : m_panes) {
        CCmdUI ui(id);
        RouteUpdate(route, &ui);
        pane->setEnabled(ui.m_bEnabled);
        // Compared first, so that a pane whose text is unchanged is not set again ten times a
        // second.
        if (ui.m_bTextChanged && pane->text() != ui.m_strText)
            pane->setText(ui.m_strText);
    }
}

void CCommandSet::UpdateAll()
{
    QList<QAction*> all;
    for (auto& [id, action] : m_actions)
        all.append(action);
    UpdateActions(all);
    // Brings the panes along, since they have no action in the map.
    UpdateIdle();
}
