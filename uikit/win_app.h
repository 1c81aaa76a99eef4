// win_app.h -- the application object of the single-document framework.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

#include "uikit/cmd_target.h"

class CCommandLineInfo;
class CDocument;
class CFrameWnd;
class CProfile;
class CRecentFileList;
class CSingleDocTemplate;
class QEvent;

// What the framework's application gave the program: the start and end of
// the instance, the profile under a registry key, the recent-file list, the
// document template, the standard commands (New, recent files, Exit) and a
// look at every input event before it is delivered.
class CWinApp : public QObject, public CCmdTarget {
    Q_OBJECT
public:
    explicit CWinApp(const QString& app_name);
    ~CWinApp() override;

    // Once the Qt application object exists: hooks the event filter.
    void InitApplication();
    // The start: false ends the program. The end: the exit code.
    virtual bool InitInstance() = 0;
    virtual int ExitInstance();
    // Runs the event loop (after a successful start with a main window) and
    // then ExitInstance.
    int Run();

    // Sees every event first; true consumes it.
    virtual bool PreTranslateMessage(QObject* receiver, QEvent* event);

    virtual CDocument* OpenDocumentFile(const QString& name);
    virtual void AddToRecentFileList(const QString& path);

    // Settings under organisation key and the application's profile name.
    void SetRegistryKey(const QString& key);
    CProfile* GetProfile() const { return m_pProfile.get(); }
    int GetProfileInt(const QString& section, const QString& entry, int default_value) const;
    QString GetProfileString(const QString& section, const QString& entry,
                             const QString& default_value = QString()) const;
    bool WriteProfileInt(const QString& section, const QString& entry, int value);
    bool WriteProfileString(const QString& section, const QString& entry, const QString& value);

    // The recent-file list of max_mru entries, read from the profile; its
    // writing at exit.
    void LoadStdProfileSettings(int max_mru);
    void SaveStdProfileSettings();

    // The arguments after the program's name, set before InitInstance.
    QStringList m_arguments;
    void ParseCommandLine(CCommandLineInfo& info);
    // New, open, print, DDE as the command line says; false ends the program.
    bool ProcessShellCommand(CCommandLineInfo& info);

    void AddDocTemplate(std::unique_ptr<CSingleDocTemplate> doc_template);
    CSingleDocTemplate* GetDocTemplate() const { return m_pDocTemplate.get(); }

    // The framework's commands.
    void OnFileNew();
    void OnAppExit();
    // Opens recent-file entry id - ID_FILE_MRU_FILE1; an entry that does not
    // open is removed from the list.
    void OpenRecentFileEntry(int id);

    CFrameWnd* m_pMainWnd = nullptr;
    std::unique_ptr<CRecentFileList> m_pRecentFileList;
    QString m_pszAppName;
    QString m_pszProfileName;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    std::unique_ptr<CProfile> m_pProfile;
    std::unique_ptr<CSingleDocTemplate> m_pDocTemplate;
};

// The one application object, or null.
CWinApp* AfxGetApp();
