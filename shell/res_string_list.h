// res_string_list.h -- the lines of one string-table entry.
#pragma once

#include <QStringList>

// Each piece of the entry that is followed by "\n" is one line, with its
// trailing blanks removed; text after the last "\n" is not a line.
class CResStringList : public QStringList {
public:
    explicit CResStringList(int string_id);
    virtual ~CResStringList() = default;
    CResStringList(const CResStringList&) = default;
    CResStringList& operator=(const CResStringList&) = default;
};
