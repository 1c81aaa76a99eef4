// profile.cpp -- settings over QSettings, owner-only.
#include "uikit/profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads and writes typed settings through one QSettings object, under keys of the form
// section/entry. The typed writers meet in Write, which makes sure the file exists with owner-only
// mode, sets the value and calls Commit; the deletions go straight to Commit. Commit syncs to
// disk, puts the mode back and turns the QSettings status into the result the caller gets.
constexpr mode_t OWNER_ONLY_FILE = S_IRUSR | S_IWUSR;
constexpr mode_t OWNER_ONLY_DIR = S_IRWXU;

// The folder owner-only keeps others out of the short-lived file QSettings
// writes before it renames it over the old one; the file itself is made
// owner-only before the first write and again after every rewrite.
void make_owner_only(const QString& file_name)
{
    QFileInfo info(file_name);
    QDir().mkpath(info.absolutePath());
    QByteArray dir = QFile::encodeName(info.absolutePath());
    ::chmod(dir.constData(), OWNER_ONLY_DIR);
    QByteArray path = QFile::encodeName(file_name);
    // Without O_TRUNC the contents of an existing file survive. The mode given here counts only
    // when the file is created, so the chmod below covers one that was already there.
    int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, OWNER_ONLY_FILE);
    if (fd >= 0)
        ::close(fd);
    ::chmod(path.constData(), OWNER_ONLY_FILE);
}

}  // namespace

CProfile::CProfile(const QString& organisation, const QString& application)
    : m_settings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                             organisation, application))
{
}

CProfile::~CProfile() = default;

QString CProfile::Key(const QString& section, const QString& entry) const
{
    return section + QLatin1Char('/') + entry;
}

int CProfile::GetProfileInt(const QString& section, const QString& entry, int default_value) const
{
    QVariant value = m_settings->value(Key(section, entry));
    bool ok = false;
    // A missing entry gives an invalid QVariant, whose toInt fails, so absent and non-numeric
    // values both end in the default.
    int number = value.toInt(&ok);
    return ok ? number : default_value;
}

QString CProfile::GetProfileString(const QString& section, const QString& entry,
                                   const QString& default_value) const
{
    QString key = Key(section, entry);
    // Tests for presence, so a stored empty string comes back as it is and is not replaced by the
    // default.
    return m_settings->contains(key) ? m_settings->value(key).toString() : default_value;
}

QByteArray CProfile::GetProfileBinary(const QString& section, const QString& entry) const
{
    return m_settings->value(Key(section, entry)).toByteArray();
}

bool CProfile::Write(const QString& section, const QString& entry, const QVariant& value)
{
    make_owner_only(FileName());
    m_settings->setValue(Key(section, entry), value);
    return Commit();
}

bool CProfile::WriteProfileInt(const QString& section, const QString& entry, int value)
{
    return Write(section, entry, value);
}

bool CProfile::WriteProfileString(const QString& section, const QString& entry, const QString& value)
{
    return Write(section, entry, value);
}

bool CProfile::WriteProfileBinary(const QString& section, const QString& entry, const QByteArray& value)
{
    return Write(section, entry, value);
}

bool CProfile::DeleteProfileEntry(const QString& section, const QString& entry)
{
    m_settings->remove(Key(section, entry));
    return Commit();
}

bool CProfile::DeleteProfileSection(const QString& section)
{
    // Removing a section's name drops all entries below it. QSettings takes an empty name as the
    // whole current group, which here means every setting.
    m_settings->remove(section);
    return Commit();
}

QString CProfile::FileName() const
{
    return m_settings->fileName();
}

bool CProfile::Commit()
{
    // The sync has to come before the chmod, because it can replace the file and with it the mode.
    m_settings->sync();
    if (QFile::exists(FileName()))
        ::chmod(QFile::encodeName(FileName()).constData(), OWNER_ONLY_FILE);
    return m_settings->status() == QSettings::NoError;
}
