// setting_text.h -- the texts of the console's settings that become library
// values: hexadecimal byte strings (the protocol's vector, the default network
// key, the stored network key block), the reply wait and the floppy drives'
// device paths. Plain bytes in, values out: the settings file is outside
// input, so every text is checked whole before anything is taken from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The text without the blanks at either end (space, tab, CR, LF, VT, FF).
std::string_view setting_trim(std::string_view text);

// Exactly size bytes written as 2 * size hexadecimal digits (either case),
// nothing before or after; out is written only when the whole text reads.
bool setting_parse_hex(std::string_view text, uint8_t* out, size_t size);

// The stored network key block: its first 2 * size characters are
// hexadecimal digits (what follows them is not read); false for a shorter
// text or any other character among them, out untouched.
bool setting_parse_hex_prefix(std::string_view text, uint8_t* out, size_t size);

// A reply wait in milliseconds: decimal digits with an optional "+", a value
// from 1 to INT32_MAX; false for anything else, out untouched.
bool setting_parse_milliseconds(std::string_view text, int* out);

// A device path as the drive settings give it: trimmed; empty when the text
// holds a NUL byte or nothing but blanks (the default then stays).
std::string setting_device_path(std::string_view text);
