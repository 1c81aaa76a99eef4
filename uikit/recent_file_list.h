// recent_file_list.h -- the recent-file list of the File menu.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class CProfile;
class QAction;

// The full form of a document name: a relative file path becomes absolute;
// names with a ':' before any '/' (drives "A:", appliance names) are not file
// paths and stay as they are.
QString AfxFullPath(const QString& name);

// size entries, kept in section under entry_format ("File%d", numbered from 1).
class CRecentFileList {
public:
    CRecentFileList(const QString& section, const QString& entry_format, int size,
                    int max_display_length = 30);

    int GetSize() const { return static_cast<int>(m_arrNames.size()); }
    QString& operator[](int index) { return m_arrNames[index]; }
    const QString& operator[](int index) const { return m_arrNames[index]; }

    // The full form of the name goes to the top; an equal entry further down
    // is removed, else the last entry drops off.
    void Add(const QString& name);
    // The same for a name taken as it is, compared as told.
    void AddEntry(const QString& name, Qt::CaseSensitivity compare);
    void Remove(int index);

    void ReadList(const CProfile& profile);
    void WriteList(CProfile& profile) const;

    // The menu text of an entry: a file in the current folder by its name, a
    // long path shortened in its middle; empty for an empty entry.
    QString GetDisplayName(int index, const QString& current_dir) const;

    // Puts the entries into the menu items ("&1 name", ...); empty items are
    // hidden, and an empty list shows one disabled "Recent File" item.
    void UpdateMenu(const std::vector<QAction*>& items) const;

private:
    QString m_strSectionName;
    QString m_strEntryFormat;
    int m_nMaxDisplayLength;
    std::vector<QString> m_arrNames;
};
