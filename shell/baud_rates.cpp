// baud_rates.cpp -- the speed table.
#include "shell/baud_rates.h"

#include <iterator>

// Converts between serial speeds, row indexes and texts by walking one static table that ends in a
// row with a negative index. Lookups by speed or by index stop at that end row, while reads by row
// number pass a bounds check that falls back to it.
const baud_rate_row g_BaudRates[] = {
    {0, 1200, "1200"},     {1, 2400, "2400"},     {2, 4800, "4800"},     {3, 9600, "9600"},
    {4, 19200, "19200"},   {5, 38400, "38400"},   {6, 57600, "57600"},   {7, 76800, "76800"},
    {8, 115200, "115200"}, {9, 230400, "230400"}, {BAUD_TABLE_END, 0, ""},
};

namespace {

constexpr int g_row_count = static_cast<int>(std::size(g_BaudRates));

const baud_rate_row& row_at(int row)
{
    // Of the 11 rows, row 10 is the end row, so -1 and 11 both read row 10.
    return (row >= 0 && row < g_row_count) ? g_BaudRates[row] : g_BaudRates[g_row_count - 1];
}

}  // namespace

int FindBaudIndex(uint32_t baud)
{
    // The end row is not compared, so a search for speed 0 gives -1.
    for (const baud_rate_row* row = g_BaudRates; row->index >= 0; row++)
        if (row->baud == baud)
            return row->index;
    return -1;
}

uint32_t GetBaudRate(int index)
{
    for (const baud_rate_row* row = g_BaudRates; row->index >= 0; row++)
        if (row->index == index)
            return row->baud;
    return BAUD_RATE_FALLBACK;
}

const char* GetBaudRateText(int row)
{
    return row_at(row).text;
}

int GetBaudTableIndex(int row)
{
    return row_at(row).index;
}
