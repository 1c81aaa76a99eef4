// grid_layout.cpp -- the layout table built from res/grid_layouts.def.
#include "uikit/grid/grid_layout.h"

// Expands the macro lines of res/grid_layouts.def into a table on the first call and hands out
// that same table afterwards; a column line joins the layout line before it, and lookup returns
// the first layout whose id matches.
const std::vector<grid_layout>& GridLayouts()
{
    static const std::vector<grid_layout> table = [] {
        std::vector<grid_layout> layouts;
#define VK_GRID_LAYOUT(id, rows, row_header_title, row_header_width, row_headers) \
    layouts.push_back({id, rows, row_header_title, row_header_width, row_headers, {}});
#define VK_GRID_COLUMN(title, control, width, flags, choices) \
    layouts.back().columns.push_back({title, control, width, flags, choices});
#include "res/grid_layouts.def"
        return layouts;
    }();
    return table;
}

const grid_layout* FindGridLayout(int layout_id)
{
    for (const grid_layout& layout : GridLayouts())
        if (layout.id == layout_id)
            return &layout;
    return nullptr;
}
