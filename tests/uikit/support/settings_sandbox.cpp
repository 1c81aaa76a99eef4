// settings_sandbox.cpp -- scratch settings folders.
#include "tests/uikit/support/settings_sandbox.h"

#include <QDir>
#include <QSettings>

// Sends both user-scope QSettings formats to the temporary folder and works out file paths for
// tests. QSettings::setPath does not affect settings objects that already exist, so the sandbox
// has to be constructed before the code that opens them.
SettingsSandbox::SettingsSandbox()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
}

SettingsSandbox::~SettingsSandbox() = default;

QString SettingsSandbox::SettingsFile() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("ZPL/VKAdmin.conf"));
}

QString ArtifactPath(const QString& name)
{
    QString dir = qEnvironmentVariable("VK_ARTIFACT_DIR");
    if (dir.isEmpty())
        dir = QDir::currentPath();
    // Creates missing parent folders too, and an existing folder is no error.
    QDir().mkpath(dir);
    return QDir(dir).filePath(name);
}
