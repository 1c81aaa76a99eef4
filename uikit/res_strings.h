// res_strings.h -- the string table: texts by their resource number.
#pragma once

#include <QString>

// The symbols of the table, each equal to its resource number.
enum res_string_id : int {
#define VK_STRING(id, name, text) name = id,
#include "res/strings.def"
};

// The text of a string-table entry; empty when the table has no such id.
QString LoadResString(int id);
bool HasResString(int id);

// The entry's text with "%1" replaced by the argument.
QString AfxFormatString1(int id, const QString& arg);
