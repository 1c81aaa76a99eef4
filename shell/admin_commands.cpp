// admin_commands.cpp -- the view's commands that act on the connected
// appliance with one request each, and the floppy format commands.
#include <QFileDialog>

#include <cerrno>
#include <functional>
#include <string>
#include <cstring>
#include <ctime>

#include "rmc/rmc_admin.h"
#include "rmc/runtime.h"
#include "platform/socket.h"
#include "shell/config_source_dlg.h"
#include "shell/connection_worker.h"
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

// Descriptions and patterns alternate between bars and a double bar ends the list; SetFileFilter
// is given the string in this form.
const char* const RUNTIME_FILE_FILTER = "DeraDod Runtime Files( *.rtm )|*.rtm|All files( *.* )|*.*||";

// The connection of the view's document, counted as in use while a command
// holds it.
class CConnectionUse {
public:
    // The count goes up here and down in the destructor, so every early return of a command leaves
    // it balanced. A null document is accepted and counts nothing.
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
    // A copy would lower the count a second time on its destruction without ever having raised it.
    CConnectionUse(const CConnectionUse&) = delete;
    CConnectionUse& operator=(const CConnectionUse&) = delete;
    // Reads the document's pointer afresh on each call. Commands call it again after a dialog,
    // because the connection may have ended while the dialog was open.
    config_store* Get() const { return m_pDocument ? m_pDocument->m_pConnection : nullptr; }

private:
    // Not owned; the document has to outlive this object, whose destructor writes to it.
    CVelkadmDoc* m_pDocument;
};

}  // namespace

namespace {

// Every exchange that waits on the appliance runs behind the busy window.
exchange_outcome ask_appliance(CVelkadmView* view, std::function<int(config_store*)> exchange)
{
    return RunExchange(view, view->GetDocument(), QStringLiteral("Waiting for the Velk Box..."), std::move(exchange));
}

// A failed request's own text and the reason; nothing after a Cancel, which
// has closed the connection with its notice.
void report_failure(const exchange_outcome& outcome, int string_id)
{
    // A cancelled exchange gets the general text alone; string_id and the reason are used only for
    // other failures.
    if (outcome.cancelled)
        AfxMessageBox(IDS_CANCELLED, MB_ICONEXCLAMATION);
    else
        AfxMessageBox(LoadResString(string_id) + QLatin1Char('\n') + outcome.reason, MB_ICONEXCLAMATION);
}

}  // namespace

void CVelkadmView::OnSetDateTime()
{
    CConnectionUse connection(GetDocument());
    if (!connection.Get())
        return;
    // -1 stands for "no clock read". The lambda returns 1 whatever the clock call gives, so only a
    // cancel stops the command here and a failed read falls through to the local time.
    int64_t now = -1;
    const exchange_outcome read = ask_appliance(this, [&now](config_store* store) {
        now = rmc_get_clock(store);
        return 1;
    });
    if (read.cancelled) {
        report_failure(read, IDS_SET_TIME_FAILED);
        return;
    }
    // A clock that cannot be read is not reported: the dialog starts from ours.
    if (now == -1)
        now = static_cast<int64_t>(std::time(nullptr));
    CSetDateTimeDlg dialog(now, this);
    // Nothing is sent unless the dialog was accepted and the connection is still there.
    if (DoModal(dialog) != QDialog::Accepted || !connection.Get())
        return;
    const int64_t time = dialog.m_time;
    const exchange_outcome set =
        ask_appliance(this, [time](config_store* store) { return rmc_set_clock(store, time) ? 1 : 0; });
    if (!set.result)
        report_failure(set, IDS_SET_TIME_FAILED);
}

namespace {

void halt_or_reboot(CVelkadmView* view, bool reboot)
{
    CVelkadmDoc* document = view->GetDocument();
    if (!document || !document->m_pConnection)
        return;
    // The second button, Cancel, is the default, so pressing Enter by reflex does not halt or
    // reboot the appliance.
    const unsigned style = MB_OKCANCEL | MB_ICONSTOP | MB_DEFBUTTON2;
    if (AfxMessageBox(reboot ? IDS_CONFIRM_REBOOT : IDS_CONFIRM_HALT, style) != IDOK)
        return;
    // Declared outside the block because it is read after it. The block ends the use count first,
    // so this command no longer counts as a user when the connection is closed below.
    exchange_outcome outcome;
    {
        CConnectionUse connection(document);
        outcome = ask_appliance(
            view, [reboot](config_store* store) { return rmc_halt_or_reboot(store, reboot ? 1 : 0) ? 1 : 0; });
    }
    // A failed request returns before the close, so a refusal by the appliance does not by itself
    // end the connection here.
    if (!outcome.result) {
        report_failure(outcome, reboot ? IDS_REBOOT_FAILED : IDS_HALT_FAILED);
        return;
    }
    // The appliance goes away: the connection ends, the configuration stays.
    document->CloseConnection(STORE_CLOSE_ABORT);
    document->ForgetName();
}

}  // namespace

void CVelkadmView::OnHalt()
{
    halt_or_reboot(this, false);
}

void CVelkadmView::OnReboot()
{
    halt_or_reboot(this, true);
}

void CVelkadmView::OnInterfaces()
{
    CConnectionUse connection(GetDocument());
    if (!connection.Get())
        return;
    iface_rec table[NETINFO_MAX_INTERFACES];
    // Entries that the reply might leave untouched then read as zero instead of stack contents.
    std::memset(table, 0, sizeof table);
    const exchange_outcome got =
        ask_appliance(this, [&table](config_store* store) { return rmc_get_interfaces(store, table); });
    if (!got.result) {
        report_failure(got, IDS_GET_IFACES_FAILED);
        return;
    }
    // One array serves the whole command: the first exchange fills it, the dialog is given it, and
    // the second exchange sends it back.
    CInterfacesDlg dialog(table, this);
    if (DoModal(dialog) != QDialog::Accepted || !connection.Get())
        return;
    const exchange_outcome set =
        ask_appliance(this, [&table](config_store* store) { return rmc_set_interfaces(store, table) ? 1 : 0; });
    if (!set.result)
        report_failure(set, IDS_SET_IFACES_FAILED);
}

void CVelkadmView::OnEmailConfiguration()
{
    CVelkadmDoc* document = GetDocument();
    CConnectionUse connection(document);
    if (!connection.Get())
        return;
    // The dialog works from the configuration already held by the document; the appliance is asked
    // only once the dialog is accepted.
    CEmailSummaryDlg dialog(document->m_Config, this);
    if (DoModal(dialog) != QDialog::Accepted || !connection.Get())
        return;
    email_request_rec request;
    dialog.BuildRequest(&request);
    const exchange_outcome sent = ask_appliance(
        this, [&request](config_store* store) { return rmc_email_configuration(store, &request) ? 1 : 0; });
    if (!sent.result)
        report_failure(sent, IDS_EMAIL_FAILED);
}

void CVelkadmView::OnUpdateRuntime()
{
    CConnectionUse connection(GetDocument());
    if (!connection.Get())
        return;
    QFileDialog chooser(this);
    chooser.setObjectName(QStringLiteral("runtimeFileDialog"));
    // ReadOnly keeps the user from renaming, deleting or creating files inside the chooser.
    chooser.setOption(QFileDialog::ReadOnly);
    CConfigSourceDlg::SetFileFilter(chooser, QString::fromLatin1(RUNTIME_FILE_FILTER));
    chooser.setDefaultSuffix(QStringLiteral("rtm"));
    chooser.setAcceptMode(QFileDialog::AcceptOpen);
    chooser.setFileMode(QFileDialog::ExistingFile);
    if (DoModal(chooser) != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return;
    // Converts the name to the file system's 8-bit encoding, which the open call in the runtime
    // code expects.
    const QByteArray path = QFile::encodeName(chooser.selectedFiles().first());
    {
        CWaitCursor wait;
        // An early check, before the user is asked to confirm, that reads only the 20-byte header
        // and the first 512-byte tar block. runtime_upload opens the file again and repeats the
        // test on what it sends. A file that cannot be opened gets this same message.
        if (!runtime_file_check(path.constData())) {
            AfxMessageBox(IDS_NOT_RUNTIME_FILE, MB_ICONEXCLAMATION);
            return;
        }
    }
    // No is the default, and the connection is tested again because both the chooser and this
    // question may have stayed open for long.
    if (AfxMessageBox(IDS_CONFIRM_UPDATE_RUNTIME, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES ||
        !connection.Get())
        return;
    // The worker gets its own copy of the name, no Qt data shared with it.
    const std::string name = path.toStdString();
    const exchange_outcome uploaded =
        ask_appliance(this, [name](config_store* store) { return runtime_upload(store, name.c_str()); });
    if (uploaded.cancelled) {
        AfxMessageBox(IDS_CANCELLED, MB_ICONEXCLAMATION);
        return;
    }
    if (!uploaded.result) {
        // The real failure: the appliance's own words, or the link's text of
        // the error number.
        QString reason = uploaded.reason.trimmed();
        // The error number is turned into text only when the exchange left no words of its own.
        if (reason.isEmpty())
            reason = QString::fromLocal8Bit(sock_error_text(uploaded.error));
        // The reason is set inside another text, so its own full stop goes: "could not be read
        // whole." becomes "could not be read whole".
        if (reason.endsWith(QLatin1Char('.')))
            reason.chop(1);
        // Plain text replacement, not printf formatting, so a percent sign in the reason does no
        // harm.
        AfxMessageBox(LoadResString(IDS_RUNTIME_UPDATE_FAILED).replace(QLatin1String("%s"), reason),
                      MB_ICONEXCLAMATION);
        return;
    }
    AfxMessageBox(IDS_RUNTIME_UPDATED, MB_ICONINFORMATION);
}

void CVelkadmView::OnUpdateUpdateRuntime(CCmdUI* ui)
{
    CVelkadmDoc* document = GetDocument();
    // The tests run left to right, so a null document is never read. The version comes from the
    // held configuration and costs no exchange; 0x300 leaves the command disabled, 0x301 enables
    // it.
    ui->Enable(document && document->m_pConnection &&
               CProductVersion(document->m_Config.version).GetMajorMinor() >= 0x301);
}

void CVelkadmView::OnFormatFloppy(int drive)
{
    // Needs no connection, unlike the commands above; the result of the format goes straight to
    // the reporting function.
    ReportFormatResult(FormatFloppyDrive(this, drive, 0, 1));
}

namespace {

void run_host_reachability(CVelkadmView* view, bool ping)
{
    CVelkadmDoc* document = view->GetDocument();
    if (!document || !document->m_pConnection)
        return;
    // Ping and trace route share this dialog and differ only in m_bPing. The fields have to be set
    // before DoModal, which returns only when the dialog is closed.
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
