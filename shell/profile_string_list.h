// profile_string_list.h -- a list of names, optionally kept in the settings.
#pragma once

#include <QString>
#include <QStringList>

class CProfile;

// Choice-list prefixes of BuildChoiceList.
constexpr int CHOICE_WITH_IP_ADDRESS = 0;   // "???", "<USE IP ADDRESS>"
constexpr int CHOICE_PLAIN = 1;             // "???"
constexpr int CHOICE_WITH_ANY = 2;          // "???", "<ANY>"

// The list is kept in profile section under entry names made from the format
// ("IP%d", numbered from 0), at most the maximum count of entries (0 given:
// 65535). Without a section the list lives in memory only.
class CProfileStringList : public QStringList {
public:
    CProfileStringList(const QString& section = QString(), const QString& entry_format = QString(),
                       int max_count = 0);
    virtual ~CProfileStringList() = default;

    // Empties the list, then reads entries 0, 1, ... up to the first missing one.
    void Load(const CProfile& profile);
    // Writes every entry; entries of a longer former list stay.
    void Save(CProfile& profile) const;

    // Puts text into the list and returns its index: a full list first drops
    // its entries from maximum - 1 on; a text already in the list moves to
    // the front (index 0); a new one goes to the end.
    int Add(const QString& text);

    // The text of a grid choice list: the mode's prefix, then every entry,
    // each line ended by "\n".
    QString BuildChoiceList(int mode) const;

    int MaxCount() const { return m_nMaxCount; }

private:
    QString EntryName(int n) const;

    QString m_strSection;
    QString m_strEntryFormat;
    int m_nMaxCount;
};
