// admin_commands.cpp -- the view's commands that act on the connected
// appliance with one request each, and the floppy format commands.
#include <QFileDialog>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "rmc/rmc_admin.h"
#include "rmc/runtime.h"
#include "shell/config_source_dlg.h"
#include "shell/email_summary_dlg.h"
#include "shell/format_floppy.h"
#include "shell/host_reachability_dlg.h"
#include "shell/interfaces_dlg.h"
#include "shell/message_helpers.h"
#include "shell/product_version.h"
#include "shell/set_date_time_dlg.h"
#include "shell/velkadm_doc.h"
#include "shell/velkadm_view.h"
#include "store/store.h"
#include "uikit/message_sink.h"
#include "uikit/modal.h"
#include "uikit/res_strings.h"
#include "uikit/wait_cursor.h"

namespace {

const char* const RUNTIME_FILE_FILTER = "DeraDod Runtime Files( *.rtm )|*.rtm|All files( *.* )|*.*||";

// The connection of the view's document, counted as in use while a command
// holds it.
class CConnectionUse {
public:
    explicit CConnectionUse(CVelkadmDoc* document) : m_pDocument(document)
    {
        if (m_pDocument)
            m_pDocument->m_nConnectionUsers++;
    }
    ~CConnectionUse()
    {
        if (m_pDocument)
            m_pDocument->m_nConnectionUsers--;
    }
    CConnectionUse(const CConnectionUse&) = delete;
    CConnectionUse& operator=(const CConnectionUse&) = delete;
    config_store* Get() const { return m_pDocument ? m_pDocument->m_pConnection : nullptr; }

private:
    CVelkadmDoc* m_pDocument;
};

}  // namespace

void CVelkadmView::OnSetDateTime()
{
    CConnectionUse connection(GetDocument());
    if (!connection.Get())
        return;
    int64_t now = -1;
    {
        CWaitCursor wait;
        now = rmc_get_clock(connection.Get());
    }
    // A clock that cannot be read is not reported: the dialog starts from ours.
    if (now == -1)
        now = static_cast<int64_t>(std::time(nullptr));
    CSetDateTimeDlg dialog(now, this);
    if (DoModal(dialog) != QDialog::Accepted)
        return;
    CWaitCursor wait;
    if (!rmc_set_clock(connection.Get(), dialog.m_time))
        ShowErrorMessage(IDS_SET_TIME_FAILED);
}

namespace {

void halt_or_reboot(CVelkadmDoc* document, bool reboot)
{
    if (!document || !document->m_pConnection)
        return;
    const unsigned style = MB_OKCANCEL | MB_ICONSTOP | MB_DEFBUTTON2;
    if (AfxMessageBox(reboot ? IDS_CONFIRM_REBOOT : IDS_CONFIRM_HALT, style) != IDOK)
        return;
    uint32_t result = 0;
    {
        CConnectionUse connection(document);
        CWaitCursor wait;
        result = rmc_halt_or_reboot(connection.Get(), reboot ? 1 : 0);
    }
    if (!result) {
        ShowErrorMessage(reboot ? IDS_REBOOT_FAILED : IDS_HALT_FAILED);
        return;
    }
    // The appliance goes away: the connection ends, the configuration stays.
    store_close(document->m_pConnection, 1);
    document->m_pConnection = nullptr;
    document->ForgetName();
}

}  // namespace

void CVelkadmView::OnHalt()
{
    halt_or_reboot(GetDocument(), false);
}

void CVelkadmView::OnReboot()
{
    halt_or_reboot(GetDocument(), true);
}

void CVelkadmView::OnInterfaces()
{
    CConnectionUse connection(GetDocument());
    if (!connection.Get())
        return;
    iface_rec table[NETINFO_MAX_INTERFACES];
    std::memset(table, 0, sizeof table);
    {
        CWaitCursor wait;
        if (!rmc_get_interfaces(connection.Get(), table)) {
            ShowErrorMessage(IDS_GET_IFACES_FAILED);
            return;
        }
    }
    CInterfacesDlg dialog(table, this);
    if (DoModal(dialog) != QDialog::Accepted)
        return;
    CWaitCursor wait;
    if (!rmc_set_interfaces(connection.Get(), table))
        ShowErrorMessage(IDS_SET_IFACES_FAILED);
}

void CVelkadmView::OnEmailConfiguration()
{
    CVelkadmDoc* document = GetDocument();
    CConnectionUse connection(document);
    if (!connection.Get())
        return;
    CEmailSummaryDlg dialog(document->m_Config, this);
    if (DoModal(dialog) != QDialog::Accepted)
        return;
    email_request_rec request;
    dialog.BuildRequest(&request);
    CWaitCursor wait;
    if (!rmc_email_configuration(connection.Get(), &request))
        ShowErrorMessage(IDS_EMAIL_FAILED);
}

void CVelkadmView::OnUpdateRuntime()
{
    CConnectionUse connection(GetDocument());
    if (!connection.Get())
        return;
    QFileDialog chooser(this);
    chooser.setObjectName(QStringLiteral("runtimeFileDialog"));
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setOption(QFileDialog::ReadOnly);
    chooser.setNameFilters(CConfigSourceDlg::FileDialogFilters(QString::fromLatin1(RUNTIME_FILE_FILTER)));
    chooser.setDefaultSuffix(QStringLiteral("rtm"));
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    chooser.setFileMode(QFileDialog::ExistingFile);
    if (DoModal(chooser) != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return;
    const QByteArray path = QFile::encodeName(chooser.selectedFiles().first());
    {
        CWaitCursor wait;
        if (!runtime_file_check(path.constData())) {
            AfxMessageBox(IDS_NOT_RUNTIME_FILE, MB_ICONEXCLAMATION);
            return;
        }
    }
    if (AfxMessageBox(IDS_CONFIRM_UPDATE_RUNTIME, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    int uploaded = 0;
    int error = 0;
    {
        CWaitCursor wait;
        uploaded = runtime_upload(connection.Get(), path.constData());
        error = errno;
    }
    if (!uploaded) {
        const QString text = LoadResString(IDS_RUNTIME_UPDATE_FAILED)
                                 .replace(QLatin1String("%s"), QString::fromLocal8Bit(std::strerror(error)));
        AfxMessageBox(text, MB_ICONEXCLAMATION);
        return;
    }
    AfxMessageBox(IDS_RUNTIME_UPDATED, MB_ICONINFORMATION);
}

void CVelkadmView::OnUpdateUpdateRuntime(CCmdUI* ui)
{
    CVelkadmDoc* document = GetDocument();
    ui->Enable(document && document->m_pConnection &&
               CProductVersion(document->m_Config.version).GetMajorMinor() >= 0x301);
}

void CVelkadmView::OnFormatFloppy(int drive)
{
    ReportFormatResult(FormatFloppyDrive(this, drive, 0, 1));
}

namespace {

void run_host_reachability(CVelkadmView* view, bool ping)
{
    CVelkadmDoc* document = view->GetDocument();
    if (!document || !document->m_pConnection)
        return;
    CHostReachabilityDlg dialog(view);
    dialog.m_pDocument = document;
    dialog.m_pConnection = document->m_pConnection;
    dialog.m_bPing = ping;
    DoModal(dialog);
}

}  // namespace

void CVelkadmView::OnPing()
{
    run_host_reachability(this, true);
}

void CVelkadmView::OnTraceRoute()
{
    run_host_reachability(this, false);
}
