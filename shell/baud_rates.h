// baud_rates.h -- the serial line speeds offered by the PPP and pager settings.
#pragma once

#include <cstdint>

// One row of the table: its index, the speed and its text. The table ends
// with a row whose index is negative.
struct baud_rate_row {
    int index;
    uint32_t baud;
    const char* text;
};

constexpr int BAUD_TABLE_END = -2;
constexpr uint32_t BAUD_RATE_FALLBACK = 38400;

extern const baud_rate_row g_BaudRates[];

// The index of the row with that speed; -1 when there is none.
int FindBaudIndex(uint32_t baud);
// The speed of the row with that index; 38400 when there is none.
uint32_t GetBaudRate(int index);
// The text and the index of row n; a row past the table reads as its end row
// (index -2, empty text), so callers that stop at a negative index stop there.
const char* GetBaudRateText(int row);
int GetBaudTableIndex(int row);
