// settings_sandbox.h -- a scratch settings folder for one test.
#pragma once

#include <QString>
#include <QTemporaryDir>

// While it lives, every settings object made afterwards keeps its file in a
// fresh temporary folder.
class SettingsSandbox {
public:
    SettingsSandbox();
    ~SettingsSandbox();

    QString Path() const { return m_dir.path(); }
    // The console's settings file ("ZPL"/"VKAdmin") inside the sandbox.
    QString SettingsFile() const;

private:
    QTemporaryDir m_dir;
};

// Where tests leave files for people to look at (screenshots): the folder
// named by VK_ARTIFACT_DIR, else the current one.
QString ArtifactPath(const QString& name);
