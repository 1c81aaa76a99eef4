// html_page_panel.cpp -- the report and help pages.
#include "shell/html_page_panel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QResizeEvent>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "config/config_image.h"
#include "platform/temp_beside.h"
#include "platform/user_temp.h"
#include "reports/summary.h"
#include "reports/verify_report.h"
#include "rmc/rmc_admin.h"
#include "shell/connection_worker.h"
#include "shell/panel_factory.h"
#include "shell/ui_helpers.h"
#include "shell/velkadm_doc.h"
#include "uikit/message_sink.h"
#include "uikit/page_view.h"
#include "uikit/wait_cursor.h"

namespace {

const char* const REPORT_FOOT_NOTICE = "Written by the console from the configuration it holds.";

// The user's private folder, where pages go that have no folder of their
// own; empty when there is none (a shared folder would let another user
// plant the page shown).
QString fallback_dir()
{
    std::string dir;
    return user_temp_dir(dir) ? QFile::decodeName(dir.c_str()) : QString();
}

QString error_text(int error)
{
    return QString::fromLocal8Bit(std::strerror(error)).trimmed();
}

void write_head(FILE* out, int report_id)
{
    std::fputs("<HTML>\n<BODY BGCOLOR=#ffffff><PRE><CENTER><FONT SIZE=+3><NOBR><B>", out);
    std::fputs(report_id == REPORT_ID_VERIFICATION ? "Velk Box Configuration Verification"
                                                   : "Velk Box Software Configuration Summary",
               out);
    std::fputs("</B></NOBR></FONT>\n", out);
    char when[80] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(when, sizeof when, "%a %b %d %X %Y", &local);
    // The gap between version and time is a run of blanks; a centred block
    // collapses blanks even inside PRE, so they go as non-breaking spaces.
    std::fprintf(out, "\n<HR><NOBR>Velk Box Version: %s", get_version_string());
    for (int i = 0; i < 21; i++)
        std::fputs("&nbsp;", out);
    std::fprintf(out, "%s</NOBR>", when);
    std::fputs("<HR></CENTER>\n", out);
}

void write_foot(FILE* out)
{
    std::fprintf(out, "</PRE>\n<NOBR><CENTER><HR>%s</CENTER></NOBR></HTML>\n", REPORT_FOOT_NOTICE);
}

}  // namespace

CHtmlPagePanel::CHtmlPagePanel(const QString& page, bool report, QWidget* parent)
    : CSectionPanel(IDD_HTML_PAGE_PANEL, parent), m_Browser(new CWebBrowser2(this)), m_bReport(report), m_strPage(page)
{
    QLabel* title = CreateTitle(QStringLiteral("Title Goes Here"));
    title->hide();
    m_Browser->setObjectName(ControlName(IDC_HTML_BROWSER));
    // Reports are preformatted: their lines scroll sideways rather than wrap,
    // as a browser shows them, so that their columns stay lined up. Help
    // pages are prose and wrap.
    if (report)
        m_Browser->setLineWrapMode(QTextEdit::NoWrap);
    connect(m_Browser, &CWebBrowser2::StatusTextChange, this, [](const QString& text) { SetStatusBarText(text); });
}

void CHtmlPagePanel::DoDataExchange(CDataExchange* pDX)
{
    CSectionPanel::DoDataExchange(pDX);
}

bool CHtmlPagePanel::OnInitDialog()
{
    CSectionPanel::OnInitDialog();
    const QString path = GetPagePath();
    m_Browser->move(0, 0);
    m_Browser->resize(size());
    Show(path, WriteReportPage(path));
    return true;
}

void CHtmlPagePanel::Show(const QString& path, bool written)
{
    // A report whose writing failed is not shown: what stands in its file
    // is an older page, or someone else's.
    if (!written)
        m_Browser->clear();
    else
        Navigate(path);
}

void CHtmlPagePanel::OnUpdateSave(CCmdUI* ui)
{
    ui->Enable(false);
}

QString CHtmlPagePanel::GetPagePath() const
{
    QString dir = QCoreApplication::applicationDirPath() + (m_bReport ? QStringLiteral("/reports") : QStringLiteral("/help"));
    if (!QDir(dir).exists()) {
        // A reports folder of our own making is private, as its pages are.
        if (!m_bReport || ::mkdir(QFile::encodeName(dir).constData(), 0700) != 0)
            dir = fallback_dir();
    }
    if (dir.isEmpty())
        return QString();
    return dir + QLatin1Char('/') + m_strPage;
}

void CHtmlPagePanel::Navigate(const QString& path)
{
    CWaitCursor wait;
    m_Browser->Navigate(path.isEmpty() ? GetPagePath() : path);
}

bool CHtmlPagePanel::WriteReportPage(const QString& path)
{
    if (m_nReportId == 0)
        return true;
    auto fail = [&](int error) {
        AfxMessageBox(QStringLiteral("URL file ( %1 ) could not be opened.\n%2").arg(path, error_text(error)), MB_OK);
        return false;
    };
    if (path.isEmpty())
        return fail(errno ? errno : EACCES);   // no private folder to write it to
    const std::string target = QFile::encodeName(path).toStdString();
    // The page is written beside its file and put in its place whole: the
    // view never shows half a report, and nothing in the folder is followed.
    std::string temp;
    const int fd = temp_create_beside(target, temp, OWNER_ONLY_FILE_MODE);
    if (fd < 0)
        return fail(errno);
    FILE* out = fdopen(fd, "w");
    if (!out) {
        const int error = errno;
        ::close(fd);
        std::remove(temp.c_str());
        return fail(error);
    }
    CVelkadmDoc* document = GetCurrentDocument();
    if (m_nReportId >= REPORT_ID_OWN) {
        write_head(out, m_nReportId);
        if (document) {
            if (m_nReportId == REPORT_ID_VERIFICATION)
                verify_report(out, &document->m_Config, 0);
            else
                summary_print(out, &document->m_Config);
        }
        write_foot(out);
    } else if (document && document->m_pConnection) {
        char* text = nullptr;
        // A slow appliance keeps only the busy window waiting, with Cancel.
        const uint32_t number = static_cast<uint32_t>(m_nReportId);
        const exchange_outcome got = RunExchange(this, document, QStringLiteral("Getting the report from the Velk Box..."),
                                                 [number, &text](config_store* store) {
                                                     return rmc_get_report(store, number, &text);
                                                 });
        if (got.result && text)
            std::fputs(text, out);
        else
            std::fputs("<html>Error getting report.</html>\n", out);
        std::free(text);
    } else {
        std::fputs("<html>Report not available when offline.</html>\n", out);
    }
    bool written = std::fflush(out) == 0 && !std::ferror(out);
    int error = written ? 0 : (errno ? errno : EIO);
    if (written && !temp_commit_beside(temp, target)) {
        error = errno;
        written = false;
    }
    std::fclose(out);
    if (!written) {
        std::remove(temp.c_str());
        return fail(error);
    }
    return true;
}

bool CHtmlPagePanel::Reload()
{
    CWaitCursor wait;
    if (m_bReport && !WriteReportPage(GetPagePath())) {
        Show(QString(), false);
        return true;
    }
    m_Browser->Refresh2(3);
    return true;
}

void CHtmlPagePanel::resizeEvent(QResizeEvent* event)
{
    CSectionPanel::resizeEvent(event);
    m_Browser->setGeometry(0, 0, event->size().width(), event->size().height());
}
