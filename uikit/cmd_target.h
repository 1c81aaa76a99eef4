// cmd_target.h -- command handlers, their update handlers and the route
// a command takes through the program's objects.
#pragma once

#include <QString>

#include <functional>
#include <vector>

// What an update handler says about one command: enabled, checked, its text.
// The caller applies the result to the menu item, button or status pane.
class CCmdUI {
public:
    explicit CCmdUI(int id) : m_nID(id) {}
    virtual ~CCmdUI() = default;

    virtual void Enable(bool on = true)
    {
        m_bEnabled = on;
        m_bEnableChanged = true;
    }
    virtual void SetCheck(int check = 1)
    {
        m_nCheck = check;
        m_bCheckChanged = true;
    }
    virtual void SetText(const QString& text)
    {
        m_strText = text;
        m_bTextChanged = true;
    }

    int m_nID;
    bool m_bEnabled = false;
    bool m_bEnableChanged = false;
    int m_nCheck = 0;
    bool m_bCheckChanged = false;
    QString m_strText;
    bool m_bTextChanged = false;
};

// An object that handles commands. Handlers are registered by id or id range
// in the constructor; the first registration that matches an id wins.
class CCmdTarget {
public:
    virtual ~CCmdTarget();

    // Runs this object's handler of the command; false when it has none.
    virtual bool OnCmdMsg(int id);
    // Runs this object's update handler of the command; false when it has none.
    virtual bool OnUpdateCmdMsg(CCmdUI* ui);

    virtual bool HasCommandHandler(int id) const;
    virtual bool HasUpdateHandler(int id) const;

protected:
    void MapCommand(int id, std::function<void()> handler);
    void MapCommandRange(int first, int last, std::function<void(int id)> handler);
    void MapUpdate(int id, std::function<void(CCmdUI*)> handler);
    void MapUpdateRange(int first, int last, std::function<void(CCmdUI*)> handler);

private:
    struct command_entry {
        int first;
        int last;
        std::function<void(int)> handler;
    };
    struct update_entry {
        int first;
        int last;
        std::function<void(CCmdUI*)> handler;
    };
    const command_entry* FindCommand(int id) const;
    const update_entry* FindUpdate(int id) const;

    std::vector<command_entry> m_commands;
    std::vector<update_entry> m_updates;
};

// A route: the objects asked in turn (panel, view, document, frame,
// application). Null entries are skipped.
using command_route = std::vector<CCmdTarget*>;

// Runs the first handler of the command along the route; false when none has one.
bool RouteCommand(const command_route& route, int id);

// Fills in the update of a command: the first update handler along the route
// decides; when it says nothing about enabling, or there is none, the command
// is enabled exactly when some object on the route handles it. So a command
// that nothing handles yet is disabled.
void RouteUpdate(const command_route& route, CCmdUI* ui);

// Commands that are always enabled use this as their update handler.
void OnUpdateAlwaysEnabled(CCmdUI* ui);
