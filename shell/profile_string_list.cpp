// profile_string_list.cpp -- the name lists.
#include "shell/profile_string_list.h"

#include "uikit/profile.h"

namespace {

// Keeps a list of names in memory and moves it to and from numbered profile entries. Load and Save
// both build their keys with EntryName and do nothing unless section and format are set. Add holds
// the list to its maximum, and BuildChoiceList turns it into grid text.
constexpr int UNLIMITED_COUNT = 65535;

// Read back in place of a missing entry; no entry ever holds it.
const QString g_absent = QStringLiteral("\x01<absent>\x01");

}  // namespace

CProfileStringList::CProfileStringList(const QString& section, const QString& entry_format, int max_count)
    : m_strSection(section), m_strEntryFormat(entry_format), m_nMaxCount(max_count ? max_count : UNLIMITED_COUNT)
{
    reserve(10);
}

QString CProfileStringList::EntryName(int n) const
{
    // A plain text replacement, so "IP%d" with 3 gives "IP3" and other percent signs stay as they
    // are.
    return QString(m_strEntryFormat).replace(QLatin1String("%d"), QString::number(n));
}

void CProfileStringList::Load(const CProfile& profile)
{
    clear();
    if (m_strSection.isEmpty() || m_strEntryFormat.isEmpty())
        return;
    for (int n = 0; n < m_nMaxCount; n++) {
        QString value = profile.GetProfileString(m_strSection, EntryName(n), g_absent);
        // Comparing with the marker rather than with an empty string lets an entry with an empty
        // value stay in the list.
        if (value == g_absent)
            break;
        append(value);
    }
}

void CProfileStringList::Save(CProfile& profile) const
{
    if (m_strSection.isEmpty() || m_strEntryFormat.isEmpty())
        return;
    for (int n = 0; n < size(); n++)
        profile.WriteProfileString(m_strSection, EntryName(n), at(n));
}

int CProfileStringList::Add(const QString& text)
{
    // The cut comes before the search. With a maximum of 3, adding "c" to a, b, c drops "c" and
    // appends it again at index 2, not at the front.
    if (size() >= m_nMaxCount)
        erase(begin() + (m_nMaxCount - 1), end());
    qsizetype found = indexOf(text);
    if (found >= 0) {
        removeAt(found);
        prepend(text);
        return 0;
    }
    append(text);
    return static_cast<int>(size() - 1);
}

QString CProfileStringList::BuildChoiceList(int mode) const
{
    QString list;
    switch (mode) {
    case CHOICE_WITH_IP_ADDRESS:
        list = QStringLiteral("???\n<USE IP ADDRESS>\n");
        break;
    case CHOICE_PLAIN:
        list = QStringLiteral("???\n");
        break;
    case CHOICE_WITH_ANY:
        list = QStringLiteral("???\n<ANY>\n");
        break;
    default:
        break;
    }
    for (const QString& entry : *this)
        list += entry + QLatin1Char('\n');
    return list;
}
