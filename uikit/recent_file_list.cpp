// recent_file_list.cpp -- the recent-file list.
#include "uikit/recent_file_list.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

#include "uikit/profile.h"

// Keeps a fixed number of names, newest first, with empty strings in free slots. Add makes a path
// absolute, so that one file named in two ways gives one entry, and AddEntry moves the slots.
// ReadList and WriteList exchange the slots with a CProfile, and UpdateMenu turns them into menu
// texts through GetDisplayName.
QString AfxFullPath(const QString& name)
{
    qsizetype colon = name.indexOf(QLatin1Char(':'));
    qsizetype slash = name.indexOf(QLatin1Char('/'));
    // "A:doc" has its colon at 1 and no slash, so it is returned unchanged; "/tmp/a:b" has a slash
    // at 0 before the colon at 6, so it is handled as a path.
    if (name.isEmpty() || (colon >= 0 && (slash < 0 || colon < slash)))
        return name;
    return QDir::cleanPath(QFileInfo(name).absoluteFilePath());
}

// A size of zero or less becomes one slot, since AddEntry writes index 0 without a check.
CRecentFileList::CRecentFileList(const QString& section, const QString& entry_format, int size,
                                 int max_display_length)
    : m_strSectionName(section), m_strEntryFormat(entry_format), m_nMaxDisplayLength(max_display_length),
      m_arrNames(static_cast<size_t>(size > 0 ? size : 1))
{
}

void CRecentFileList::Add(const QString& name)
{
    // File names on this system differ by case.
    AddEntry(AfxFullPath(name), Qt::CaseSensitive);
}

void CRecentFileList::AddEntry(const QString& name, Qt::CaseSensitivity compare)
{
    // The last slot is the one given up when no equal name is found. With A, B, C in three slots,
    // adding B stops at index 1 and gives B, A, C; adding D gives D, A, B.
    int found = GetSize() - 1;
    for (int i = 0; i < GetSize() - 1; i++)
        if (m_arrNames[i].compare(name, compare) == 0) {
            found = i;
            break;
        }
    for (int i = found; i > 0; i--)
        m_arrNames[i] = m_arrNames[i - 1];
    m_arrNames[0] = name;
}

void CRecentFileList::Remove(int index)
{
    if (index < 0 || index >= GetSize())
        return;
    for (int i = index; i < GetSize() - 1; i++)
        m_arrNames[i] = m_arrNames[i + 1];
    // After the shift the last slot still holds a second copy of its old name.
    m_arrNames[GetSize() - 1].clear();
}

void CRecentFileList::ReadList(const CProfile& profile)
{
    // A missing entry reads as an empty string, so slots the profile does not fill are emptied.
    for (int i = 0; i < GetSize(); i++)
        m_arrNames[i] = profile.GetProfileString(m_strSectionName,
                                                 QString(m_strEntryFormat).replace(QLatin1String("%d"), QString::number(i + 1)));
}

void CRecentFileList::WriteList(CProfile& profile) const
{
    // The section is written anew, so a shorter list leaves no old entries.
    profile.DeleteProfileSection(m_strSectionName);
    for (int i = 0; i < GetSize(); i++)
        if (!m_arrNames[i].isEmpty())
            profile.WriteProfileString(m_strSectionName,
                                       QString(m_strEntryFormat).replace(QLatin1String("%d"), QString::number(i + 1)),
                                       m_arrNames[i]);
}

QString CRecentFileList::GetDisplayName(int index, const QString& current_dir) const
{
    if (index < 0 || index >= GetSize() || m_arrNames[index].isEmpty())
        return QString();
    const QString& name = m_arrNames[index];
    QFileInfo info(name);
    if (info.isAbsolute() && QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(current_dir))
        return info.fileName();
    if (name.size() <= m_nMaxDisplayLength || !info.isAbsolute())
        return name;
    // "/first/.../last parts": the first folder, then as many trailing parts
    // as fit, always the file name.
    QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString head = QLatin1Char('/') + parts.first() + QStringLiteral("/...");
    QString tail = QLatin1Char('/') + parts.last();
    // Stops before part 0, which is already in head. With a limit of 30,
    // "/home/user/projects/docs/report.txt" has a head of 9 and a tail of 11; adding "/docs" makes
    // 25, adding "/projects" would make 34, so the result is "/home/.../docs/report.txt".
    for (qsizetype i = parts.size() - 2; i > 0; i--) {
        QString longer = QLatin1Char('/') + parts[i] + tail;
        if (head.size() + longer.size() > m_nMaxDisplayLength)
            break;
        tail = longer;
    }
    return head + tail;
}

void CRecentFileList::UpdateMenu(const std::vector<QAction*>& items) const
{
    QString current = QDir::currentPath();
    bool any = false;
    for (size_t i = 0; i < items.size(); i++) {
        QString display = GetDisplayName(static_cast<int>(i), current);
        items[i]->setVisible(!display.isEmpty());
        if (display.isEmpty())
            continue;
        any = true;
        // A single '&' would mark a shortcut key in the menu; a doubled one is shown as '&'.
        display.replace(QLatin1Char('&'), QLatin1String("&&"));
        // The number is filled in first, so a "%1" inside a file name is not taken for a
        // placeholder.
        items[i]->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(display));
    }
    if (!any && !items.empty()) {
        items[0]->setText(QStringLiteral("Recent File"));
        items[0]->setVisible(true);
    }
}
