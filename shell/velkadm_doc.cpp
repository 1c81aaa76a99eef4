// velkadm_doc.cpp -- the document (placeholder, see the header).
#include "shell/velkadm_doc.h"

#include <cstring>

#include "config/config_ops.h"
#include "shell/velkadm_view.h"
#include "store/store.h"
#include "uikit/command_table.h"
#include "uikit/frame_wnd.h"
#include "uikit/message_sink.h"
#include "uikit/res_strings.h"
#include "uikit/win_app.h"

CVelkadmDoc::CVelkadmDoc() : m_pRuntimeImage(g_nRuntimeImageSize, 0)
{
    std::memset(&m_Config, 0, sizeof m_Config);
    MapCommand(ID_EDIT_EXPERT_MODE, [this] { OnExpertMode(); });
    MapUpdate(ID_EDIT_EXPERT_MODE, [this](CCmdUI* ui) { OnUpdateExpertMode(ui); });
}

CVelkadmDoc::~CVelkadmDoc()
{
    if (m_pConnection)
        store_close(m_pConnection, 0);
    config_free(&m_Config);
}

bool CVelkadmDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return false;
    ResetContents();
    SetTitle(LoadResString(IDS_UNTITLED));
    return true;
}

bool CVelkadmDoc::OnOpenDocument(const QString&)
{
    // Placeholder: nothing can be read yet, and nothing was touched.
    AfxMessageBox(AFX_IDP_FAILED_TO_OPEN_DOC, MB_ICONEXCLAMATION);
    return false;
}

void CVelkadmDoc::DeleteContents()
{
    // The image owns its arrays and the verification texts.
    config_free(&m_Config);
}

bool CVelkadmDoc::SaveModified()
{
    if (g_pView && !g_pView->CommitCurrentSection())
        return false;
    return CDocument::SaveModified();
}

bool CVelkadmDoc::SetSectionModified(bool modified, uint32_t* section_flags)
{
    if (section_flags) {
        if (modified)
            *section_flags |= SECTION_MODIFIED;
        else
            *section_flags &= ~SECTION_MODIFIED;
    }
    bool any = config_is_modified(&m_Config) != 0;
    SetModifiedFlag(any);
    return any;
}

void CVelkadmDoc::ResetContents()
{
    DeleteContents();
    config_init(&m_Config);
    std::fill(m_pRuntimeImage.begin(), m_pRuntimeImage.end(), 0);
    m_bFloppy = 0;
    m_bRemote = 0;
    m_strDisplayName.clear();
    m_bConfigAbsent = 1;
    m_bRuntimeAbsent = 1;
}

void CVelkadmDoc::LogOff()
{
    if (!m_bExpertMode && AfxMessageBox(IDS_CONFIRM_LOGOFF, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    MessageBeep();
    if (m_pConnection)
        store_close(m_pConnection, 0);
    m_pConnection = nullptr;
    SetTitle(LoadResString(IDS_UNTITLED));
}

QString CVelkadmDoc::GetRecentFileName(const QString& argument)
{
    if (m_bFloppy) {
        qsizetype colon = argument.indexOf(QLatin1Char(':'));
        m_strDisplayName = QStringLiteral("DeraDod Floppy ") + (colon >= 0 ? argument.left(colon + 1) : argument);
    } else if (m_bRemote) {
        // The framework's full form of an appliance name may carry a folder
        // in front and backslashes.
        qsizetype at = argument.indexOf(QLatin1String("deradod:"), 0, Qt::CaseInsensitive);
        m_strDisplayName = (at >= 0 ? argument.mid(at) : argument);
        m_strDisplayName.replace(QLatin1Char('\\'), QLatin1Char('/'));
    } else {
        m_strDisplayName = argument;
    }
    return m_strDisplayName;
}

bool CVelkadmDoc::CanOpenSources()
{
    return false;
}

void CVelkadmDoc::OnExpertMode()
{
    m_bExpertMode = !m_bExpertMode;
}

void CVelkadmDoc::OnUpdateExpertMode(CCmdUI* ui)
{
    ui->SetCheck(m_bExpertMode ? 1 : 0);
}

CVelkadmDoc* GetCurrentDocument()
{
    CWinApp* app = AfxGetApp();
    if (!app || !app->m_pMainWnd)
        return nullptr;
    return dynamic_cast<CVelkadmDoc*>(app->m_pMainWnd->GetActiveDocument());
}

bool IsFloppySource(const QString& name)
{
    static const char* const floppies[] = {"A:\\", "B:\\", "A:", "B:"};
    for (const char* floppy : floppies)
        if (name.compare(QLatin1String(floppy), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool IsApplianceSource(const QString& name)
{
    return name.contains(QLatin1String("deradod:"), Qt::CaseInsensitive);
}
