// command_table.cpp -- the command and toolbar tables from res/.
#include "uikit/command_table.h"

// Builds the command and toolbar tables by including the .def lists with macros that turn each
// entry into an initializer. The header makes the id enumeration from the same commands.def, so
// ids and rows agree. Each table is built at the first call and the same object is returned from
// then on.
const std::vector<command_desc>& CommandTable()
{
    static const std::vector<command_desc> table = {
#define VK_COMMAND(id, name, menu, text, shortcut, tip, icon, flags) \
    {id, #name, menu, text, shortcut, tip, icon, flags},
#define VK_SEPARATOR(menu) {0, "", menu, "", "", "", "", 0},
#include "res/commands.def"
    };
    return table;
}

const command_desc* FindCommandDesc(int id)
{
    // Separator rows have id 0 too, and the search would return the first of them.
    if (id == 0)
        return nullptr;
    for (const command_desc& desc : CommandTable())
        if (desc.id == id)
            return &desc;
    return nullptr;
}

QString CommandStatusTip(const command_desc& desc)
{
    // A tip "Opens a file\nOpen" gives "Opens a file" here and "Open" in CommandToolTip, which is
    // empty when there is no line break.
    return QString::fromLatin1(desc.tip).section(QLatin1Char('\n'), 0, 0);
}

QString CommandToolTip(const command_desc& desc)
{
    return QString::fromLatin1(desc.tip).section(QLatin1Char('\n'), 1, 1);
}

const std::vector<int>& ToolbarLayout()
{
    static const std::vector<int> layout = {
#define VK_BUTTON(id) id,
#define VK_GAP() 0,
#include "res/toolbar.def"
    };
    return layout;
}
