// res_string_list.cpp -- splitting a string-table entry into lines.
#include "shell/res_string_list.h"

#include "uikit/res_strings.h"

// Cuts the entry at each line feed and steps back over blanks, tabs and carriage returns before
// it. Empty lines are kept, so positions hold: "A \n\nB\n" gives "A", "" and "B".
CResStringList::CResStringList(int string_id)
{
    QString text = LoadResString(string_id);
    qsizetype start = 0;
    for (qsizetype end = text.indexOf(QLatin1Char('\n')); end >= 0; end = text.indexOf(QLatin1Char('\n'), start)) {
        qsizetype stop = end;
        while (stop > start && (text[stop - 1] == QLatin1Char(' ') || text[stop - 1] == QLatin1Char('\t') ||
                                text[stop - 1] == QLatin1Char('\r')))
            stop--;
        append(text.mid(start, stop - start));
        start = end + 1;
    }
}
