// grid_layout.h -- the grid layouts of res/grid_layouts.def: columns,
// header texts, cell controls and widths that a grid loads by number.
#pragma once

#include <vector>

#include "uikit/grid/grid_style.h"

// Column flags of a layout.
constexpr unsigned GRID_LAYOUT_CENTER = 0x1;
constexpr unsigned GRID_LAYOUT_RIGHT = 0x2;

struct grid_layout_column {
    const char* title;
    int control;           // cell control type id; 0 the edit control
    int width;             // in average characters of the grid's font
    unsigned flags;        // GRID_LAYOUT_*
    const char* choices;   // choice list, or the caption of a check box or button
};

struct grid_layout {
    int id;
    int rows;                       // data rows the layout starts with
    const char* row_header_title;   // the text of cell (0, 0)
    int row_header_width;           // in average characters
    const char* row_headers;        // texts of column 0 by row, one per line
    std::vector<grid_layout_column> columns;
};

// The layout of that number, or null.
const grid_layout* FindGridLayout(int layout_id);
const std::vector<grid_layout>& GridLayouts();
