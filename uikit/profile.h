// profile.h -- the user's settings: sections of named entries in one file.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QSettings;
class QVariant;

// The settings of organisation key and application name, kept by QSettings in
// its native format (an INI file under the user's configuration folder). The
// file holds the enciphered network key, so it and its folder are kept
// readable by the owner only, after every write. Every write is put on disk at
// once. Use on the GUI thread.
class CProfile {
public:
    CProfile(const QString& organisation, const QString& application);
    ~CProfile();
    CProfile(const CProfile&) = delete;
    CProfile& operator=(const CProfile&) = delete;

    int GetProfileInt(const QString& section, const QString& entry, int default_value) const;
    QString GetProfileString(const QString& section, const QString& entry,
                             const QString& default_value = QString()) const;
    QByteArray GetProfileBinary(const QString& section, const QString& entry) const;

    bool WriteProfileInt(const QString& section, const QString& entry, int value);
    bool WriteProfileString(const QString& section, const QString& entry, const QString& value);
    bool WriteProfileBinary(const QString& section, const QString& entry, const QByteArray& value);
    bool DeleteProfileEntry(const QString& section, const QString& entry);
    bool DeleteProfileSection(const QString& section);

    QString FileName() const;

private:
    QString Key(const QString& section, const QString& entry) const;
    bool Write(const QString& section, const QString& entry, const QVariant& value);
    bool Commit();

    std::unique_ptr<QSettings> m_settings;
};
