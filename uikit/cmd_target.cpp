// cmd_target.cpp -- handler tables and the command route.
#include "uikit/cmd_target.h"

#include <utility>

// Keeps each object's handlers in two tables, one for commands and one for updates, searched from
// the front in order of registration. RouteCommand offers an id to the objects of a route until
// one of them runs it. RouteUpdate does the same with a CCmdUI and then settles the enabled state
// from the command tables if no update handler did.
CCmdTarget::~CCmdTarget() = default;

void CCmdTarget::MapCommand(int id, std::function<void()> handler)
{
    // A single id is stored as a range of one, and the wrapper drops the id argument, so both
    // kinds of handler share one table and one search.
    m_commands.push_back({id, id, [h = std::move(handler)](int) { h(); }});
}

void CCmdTarget::MapCommandRange(int first, int last, std::function<void(int)> handler)
{
    m_commands.push_back({first, last, std::move(handler)});
}

void CCmdTarget::MapUpdate(int id, std::function<void(CCmdUI*)> handler)
{
    m_updates.push_back({id, id, std::move(handler)});
}

void CCmdTarget::MapUpdateRange(int first, int last, std::function<void(CCmdUI*)> handler)
{
    m_updates.push_back({first, last, std::move(handler)});
}

const CCmdTarget::command_entry* CCmdTarget::FindCommand(int id) const
{
    // Both ends count. If 10 to 20 is registered before 15 alone, id 15 finds the range. The
    // result points into the vector, so a later registration can invalidate it.
    for (const command_entry& entry : m_commands)
        if (id >= entry.first && id <= entry.last)
            return &entry;
    return nullptr;
}

const CCmdTarget::update_entry* CCmdTarget::FindUpdate(int id) const
{
    for (const update_entry& entry : m_updates)
        if (id >= entry.first && id <= entry.last)
            return &entry;
    return nullptr;
}

bool CCmdTarget::OnCmdMsg(int id)
{
    const command_entry* entry = FindCommand(id);
    if (!entry)
        return false;
    // Copied: a handler may register or drop handlers of its own object.
    std::function<void(int)> handler = entry->handler;
    handler(id);
    return true;
}

bool CCmdTarget::OnUpdateCmdMsg(CCmdUI* ui)
{
    const update_entry* entry = FindUpdate(ui->m_nID);
    if (!entry)
        return false;
    // Copied for the same reason as in OnCmdMsg: the entry may move or vanish while the handler
    // runs.
    std::function<void(CCmdUI*)> handler = entry->handler;
    handler(ui);
    return true;
}

bool CCmdTarget::HasCommandHandler(int id) const
{
    return FindCommand(id) != nullptr;
}

bool CCmdTarget::HasUpdateHandler(int id) const
{
    return FindUpdate(id) != nullptr;
}

bool RouteCommand(const command_route& route, int id)
{
    // True says that a handler was found and ran, not that its work succeeded.
    for (CCmdTarget* target : route)
        if (target && target->OnCmdMsg(id))
            return true;
    return false;
}

void RouteUpdate(const command_route& route, CCmdUI* ui)
{
    for (CCmdTarget* target : route)
        if (target && target->OnUpdateCmdMsg(ui))
            break;
    // A handler that only called SetCheck or SetText leaves this false, and the command tables
    // decide below.
    if (ui->m_bEnableChanged)
        return;
    bool handled = false;
    // Only asks whether a handler exists; nothing is run. The search covers the whole route, not
    // just the object whose update handler answered.
    for (CCmdTarget* target : route)
        if (target && target->HasCommandHandler(ui->m_nID)) {
            handled = true;
            break;
        }
    ui->Enable(handled);
}

void OnUpdateAlwaysEnabled(CCmdUI* ui)
{
    ui->Enable(true);
}
