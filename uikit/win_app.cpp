// win_app.cpp -- the framework's application object.
#include "uikit/win_app.h"

#include <QApplication>
#include <QEvent>

#include "uikit/command_line.h"
#include "uikit/command_table.h"
#include "uikit/doc_template.h"
#include "uikit/document.h"
#include "uikit/frame_wnd.h"
#include "uikit/profile.h"
#include "uikit/recent_file_list.h"

namespace {

// Ties the single-document framework together around one application object, which AfxGetApp hands
// out. InitApplication hooks the event filter that feeds PreTranslateMessage, and Run enters the
// event loop and then calls ExitInstance, which saves the recent files. SetRegistryKey has to come
// before LoadStdProfileSettings, or the list starts empty. New and open requests both end in the
// document template and do nothing while there is none.
CWinApp* g_app = nullptr;

}  // namespace

CWinApp* AfxGetApp()
{
    return g_app;
}

CWinApp::CWinApp(const QString& app_name) : m_pszAppName(app_name), m_pszProfileName(app_name)
{
    g_app = this;
    MapCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    MapCommand(ID_APP_EXIT, [this] { OnAppExit(); });
}

CWinApp::~CWinApp()
{
    // The Qt application object may already be gone by now, so it is looked up again.
    if (QCoreApplication* core = QCoreApplication::instance())
        core->removeEventFilter(this);
    // Released while g_app is still set, so AfxGetApp() keeps answering while the template is
    // destroyed.
    m_pDocTemplate.reset();
    // An application object constructed later has taken over g_app, and its pointer must stay.
    if (g_app == this)
        g_app = nullptr;
}

void CWinApp::InitApplication()
{
    if (QCoreApplication* core = QCoreApplication::instance())
        core->installEventFilter(this);
}

int CWinApp::ExitInstance()
{
    SaveStdProfileSettings();
    return 0;
}

int CWinApp::Run()
{
    int code = QApplication::exec();
    int exit_code = ExitInstance();
    // A nonzero code from the event loop wins: 2 and 3 give 2, while 0 and 3 give 3.
    return code ? code : exit_code;
}

bool CWinApp::PreTranslateMessage(QObject*, QEvent*)
{
    return false;
}

bool CWinApp::eventFilter(QObject* receiver, QEvent* event)
{
    return PreTranslateMessage(receiver, event) || QObject::eventFilter(receiver, event);
}

CDocument* CWinApp::OpenDocumentFile(const QString& name)
{
    return m_pDocTemplate ? m_pDocTemplate->OpenDocumentFile(&name) : nullptr;
}

void CWinApp::AddToRecentFileList(const QString& path)
{
    if (m_pRecentFileList)
        m_pRecentFileList->Add(path);
}

void CWinApp::SetRegistryKey(const QString& key)
{
    // Takes m_pszProfileName as it stands now; changing that name later does not move the
    // settings.
    m_pProfile = std::make_unique<CProfile>(key, m_pszProfileName);
}

// Until SetRegistryKey has made a profile, the reads give the caller's default and the writes
// return false.
int CWinApp::GetProfileInt(const QString& section, const QString& entry, int default_value) const
{
    return m_pProfile ? m_pProfile->GetProfileInt(section, entry, default_value) : default_value;
}

QString CWinApp::GetProfileString(const QString& section, const QString& entry, const QString& default_value) const
{
    return m_pProfile ? m_pProfile->GetProfileString(section, entry, default_value) : default_value;
}

bool CWinApp::WriteProfileInt(const QString& section, const QString& entry, int value)
{
    return m_pProfile && m_pProfile->WriteProfileInt(section, entry, value);
}

bool CWinApp::WriteProfileString(const QString& section, const QString& entry, const QString& value)
{
    return m_pProfile && m_pProfile->WriteProfileString(section, entry, value);
}

void CWinApp::LoadStdProfileSettings(int max_mru)
{
    // No list is created in this case, and the methods that use it test the pointer first.
    if (max_mru <= 0)
        return;
    m_pRecentFileList = std::make_unique<CRecentFileList>(QStringLiteral("Recent File List"),
                                                          QStringLiteral("File%d"), max_mru);
    if (m_pProfile)
        m_pRecentFileList->ReadList(*m_pProfile);
}

void CWinApp::SaveStdProfileSettings()
{
    if (m_pRecentFileList && m_pProfile)
        m_pRecentFileList->WriteList(*m_pProfile);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info)
{
    info.Parse(m_arguments);
}

bool CWinApp::ProcessShellCommand(CCommandLineInfo& info)
{
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
    case CCommandLineInfo::FileDDE:
        // There is no DDE here: the switch opens the program as usual.
        if (!OnCmdMsg(ID_FILE_NEW))
            OnFileNew();
        // OnFileNew returns nothing, so the presence of a main window stands for success.
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(info.m_strFileName) != nullptr;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo:
        // Print the file and end.
        if (OpenDocumentFile(info.m_strFileName) && m_pMainWnd)
            RouteCommand(m_pMainWnd->GetCommandRoute(), ID_FILE_PRINT_DIRECT);
        return false;
    }
    return false;
}

void CWinApp::AddDocTemplate(std::unique_ptr<CSingleDocTemplate> doc_template)
{
    m_pDocTemplate = std::move(doc_template);
}

void CWinApp::OnFileNew()
{
    // The null name asks for a new document, where opening passes the address of a path.
    if (m_pDocTemplate)
        m_pDocTemplate->OpenDocumentFile(nullptr);
}

void CWinApp::OnAppExit()
{
    // close() sends a close event that the window can refuse, so Exit does not force an end.
    if (m_pMainWnd)
        m_pMainWnd->close();
}

void CWinApp::OpenRecentFileEntry(int id)
{
    // ID_FILE_MRU_FIRST + 2 gives index 2, the third entry, which the profile keeps as "File3".
    int index = id - ID_FILE_MRU_FIRST;
    if (!m_pRecentFileList || index < 0 || index >= m_pRecentFileList->GetSize())
        return;
    // This is a copy because AddToRecentFileList shifts the slots, and a reference could change
    // its text during the open.
    QString name = (*m_pRecentFileList)[index];
    if (name.isEmpty())
        return;
    if (!OpenDocumentFile(name))
        m_pRecentFileList->Remove(index);
}
