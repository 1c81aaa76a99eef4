// command_table.h -- the console's commands, their menu places and the toolbar.
#pragma once

#include <QString>

#include <vector>

// Command flags.
constexpr int CMD_CHECK = 1;   // the item shows a check mark
constexpr int CMD_MRU = 2;     // a slot of the recent-file list

// The command ids, each equal to its resource number.
enum command_id : int {
#define VK_COMMAND(id, name, menu, text, shortcut, tip, icon, flags) name = id,
#define VK_SEPARATOR(menu)
#include "res/commands.def"
};

// The product-type choice on the toolbar: a control, not a command.
constexpr int IDC_PRODUCT_TYPE = 143;
// The connection indicator pane of the status bar.
constexpr int ID_INDICATOR_CONNECTION = 134;
// The range of the recent-file commands.
constexpr int ID_FILE_MRU_FIRST = ID_FILE_MRU_FILE1;
constexpr int ID_FILE_MRU_LAST = ID_FILE_MRU_FILE10;

// One row of the command table; id 0 marks a menu separator.
struct command_desc {
    int id;
    const char* name;
    const char* menu;       // "Top/Sub", empty for no menu item
    const char* text;
    const char* shortcut;
    const char* tip;        // status prompt "\n" tool tip
    const char* icon;       // res/icons/<icon>.png, empty for none
    int flags;
};

// Every row in table order, separators included.
const std::vector<command_desc>& CommandTable();

// The row of a command id, or null.
const command_desc* FindCommandDesc(int id);

QString CommandStatusTip(const command_desc& desc);
QString CommandToolTip(const command_desc& desc);

// The toolbar's buttons in order; 0 stands for a separator.
const std::vector<int>& ToolbarLayout();
