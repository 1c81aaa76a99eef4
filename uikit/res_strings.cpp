// res_strings.cpp -- lookups in the string table.
#include "uikit/res_strings.h"

#include <algorithm>
#include <iterator>

namespace {

// Builds a constant table from res/strings.def, each VK_STRING line giving an id and its text, and
// looks texts up by number. The public lookups all rest on find_row, whose binary search needs
// ascending ids; the static_assert stops the build when that order is broken.
struct string_row {
    int id;
    const char* text;
};

// Kept in id order so that a lookup is a binary search.
constexpr string_row g_strings[] = {
#define VK_STRING(id, name, text) {id, text},
#include "res/strings.def"
};

constexpr bool ids_ascend()
{
    for (size_t i = 1; i < std::size(g_strings); i++)
        if (g_strings[i - 1].id >= g_strings[i].id)
            return false;
    return true;
}
static_assert(ids_ascend(), "strings.def must list each id once, in ascending order");

const string_row* find_row(int id)
{
    auto it = std::lower_bound(std::begin(g_strings), std::end(g_strings), id,
                               [](const string_row& row, int key) { return row.id < key; });
    // lower_bound stops at the first id not below the key, so an id missing from the table lands
    // on the next row or the end.
    return (it != std::end(g_strings) && it->id == id) ? it : nullptr;
}

}  // namespace

QString LoadResString(int id)
{
    const string_row* row = find_row(id);
    return row ? QString::fromLatin1(row->text) : QString();
}

bool HasResString(int id)
{
    return find_row(id) != nullptr;
}

QString AfxFormatString1(int id, const QString& arg)
{
    QString text = LoadResString(id);
    text.replace(QLatin1String("%1"), arg);
    return text;
}
