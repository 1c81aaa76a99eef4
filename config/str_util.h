// str_util.h -- small text tests shared by the reports, the verification and the editors.
#pragma once

// 1 when the text is null, empty or only white space (space, tab, line
// feed, vertical tab, form feed, carriage return).
int str_is_blank(const char* text);

// 1 when every character is a hexadecimal digit; an empty text gives 1.
int str_is_hex(const char* text);

// Removes leading and trailing white space in place; null is left alone.
void str_trim(char* text);
