// print_view.cpp -- the view's print commands: the print dialog, the preview and
// direct printing, and the framework's print steps over the summary's pages.
#include "shell/print_view.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "shell/print_job.h"
#include "shell/print_surface.h"
#include "shell/velkadm_doc.h"
#include "shell/velkadm_view.h"
#include "uikit/message_sink.h"
#include "uikit/modal.h"
#include "uikit/res_strings.h"

namespace {

// Carries out the view's three print commands, which all enter RunPrint with different flags.
// OnPreparePrinting commits the open panel, builds the summary in m_pPrint and settles the target:
// a printer, a reserved PDF file or the preview. PrintPages then puts a painter on that target and
// takes each page through OnPrepareDC and OnPrint, while OnEndPrinting drops the summary. m_pPrint
// is the state the steps share, so it has to exist from preparation until the last page is drawn.
bool system_has_printer()
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

constexpr int TWIPS_PER_INCH = 1440;

}  // namespace

bool (*g_pfnHasSystemPrinter)() = system_has_printer;

QString ReservePrintPdfPath(const QString& title)
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty())
        dir = QDir::homePath();
    if (!QFileInfo::exists(dir)) {
        if (!QDir().mkpath(dir))
            return QString();
        // Only a folder created just now is narrowed to its owner; an existing one keeps its
        // permissions.
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The document's name, without the extension of a configuration file,
    // made safe as a file name.
    QString base = title;
    for (const char* suffix : {".VKcfg", ".flp", ".VKrtm"}) {
        // The size test keeps a title that is nothing but a suffix. The suffixes are tried in turn
        // on what is left, so "a.flp.VKcfg" ends as "a".
        if (base.endsWith(QLatin1String(suffix), Qt::CaseInsensitive) && base.size() > int(std::strlen(suffix)))
            base.chop(static_cast<qsizetype>(std::strlen(suffix)));
    }
    for (QChar& c : base)
        if (c == QLatin1Char('/') || c.unicode() < 0x20)
            c = QLatin1Char('_');
    // A leading dot would make the PDF a hidden file, so such a name, like an empty one, gets the
    // untitled text in front.
    if (base.isEmpty() || base.startsWith(QLatin1Char('.')))
        base.prepend(LoadResString(IDS_UNTITLED));

    for (int n = 1; n < 10000; n++) {
        const QString name = n == 1 ? base + QStringLiteral(".pdf") : QStringLiteral("%1 (%2).pdf").arg(base).arg(n);
        const QString path = QDir(dir).filePath(name);
        // O_EXCL makes the check and the creation one step: an existing name, even a symbolic
        // link, fails with EEXIST instead of being opened. The empty file left behind holds the
        // name until the printer writes to that path.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Only a taken name is worth another number, as "plan.pdf" then "plan (2).pdf". Another
        // error, such as a folder without write permission, ends the search.
        if (errno != EEXIST)
            return QString();
    }
    return QString();
}

void CVelkadmView::OnFilePrint()
{
    RunPrint(false, false);
}

void CVelkadmView::OnFilePrintDirect()
{
    RunPrint(true, false);
}

void CVelkadmView::OnFilePrintPreview()
{
    RunPrint(false, true);
}

void CVelkadmView::RunPrint(bool direct, bool preview)
{
    QPrinter printer(QPrinter::HighResolution);
    CPrintInfo info;
    info.m_bDirect = direct;
    info.m_bPreview = preview;
    info.m_pPrinter = &printer;
    // Preparation can fail or be cancelled after m_pPrint was built, so the summary is dropped
    // here as well; OnEndPrinting is not reached on this path.
    if (!OnPreparePrinting(&info)) {
        m_pPrint.reset();
        return;
    }
    if (preview) {
        // The preview asks for the pages whenever it needs them again.
        QPrintPreviewDialog dialog(&printer, this);
        dialog.setObjectName(QStringLiteral("printPreview"));
        connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this, &info](QPrinter* target) {
            // Each request works on its own copy, so the page number, rectangle and continue flag
            // left by one pass do not reach the next. m_pPrint is shared by the passes and
            // released only after the dialog closes.
            CPrintInfo pass = info;
            PrintPages(target, &pass);
        });
        DoModal(dialog);
        OnEndPrinting(&info);
        return;
    }
    const bool printed = PrintPages(&printer, &info);
    OnEndPrinting(&info);
    // The PDF file was created before printing began, so a failed run removes it rather than
    // leaving an empty or partial file under the document's name.
    if (!printed) {
        if (!info.m_strPdfPath.isEmpty())
            QFile::remove(info.m_strPdfPath);
        AfxMessageBox(IDS_PRINT_FAILED, MB_ICONEXCLAMATION);
    } else if (!info.m_strPdfPath.isEmpty()) {
        AfxMessageBox(AfxFormatString1(IDS_PRINTED_TO_FILE, info.m_strPdfPath), MB_ICONINFORMATION);
    }
}

bool CVelkadmView::OnPreparePrinting(CPrintInfo* info)
{
    // What the panel shows is what prints; a field that does not validate
    // stops the print with its message.
    if (!CommitCurrentSection()) {
        info->m_bContinuePrinting = false;
        return false;
    }
    CVelkadmDoc* document = GetDocument();
    m_pPrint = std::make_unique<CSummaryPrint>();
    if (!document || !m_pPrint->Prepare(document->m_Config)) {
        info->m_bContinuePrinting = false;
        return false;
    }
    info->m_bContinuePrinting = true;
    QPrinter* printer = info->m_pPrinter;
    printer->setDocName(document->GetTitle());
    // The preview chooses no printer here and keeps the page range already in info.
    if (info->m_bPreview)
        return true;
    if (info->m_bDirect) {
        if (g_pfnHasSystemPrinter())
            return true;
        info->m_strPdfPath = ReservePrintPdfPath(document->GetTitle());
        if (info->m_strPdfPath.isEmpty()) {
            AfxMessageBox(IDS_PRINT_FAILED, MB_ICONEXCLAMATION);
            return false;
        }
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(info->m_strPdfPath);
        return true;
    }
    QPrintDialog dialog(printer, this);
    dialog.setObjectName(QStringLiteral("printDialog"));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (DoModal(dialog) != QDialog::Accepted)
        return false;
    // Qt reports page 0 when no range was set. The larger of the two ends is used, so from 3 to 0
    // prints page 3 alone.
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        info->m_nFromPage = printer->fromPage();
        info->m_nToPage = std::max(printer->fromPage(), printer->toPage());
    }
    return true;
}

void CVelkadmView::OnBeginPrinting(CPrintSurface* surface, CPrintInfo*)
{
    if (m_pPrint)
        m_pPrint->BeginPrinting(surface);
}

void CVelkadmView::OnPrepareDC(CPrintInfo* info)
{
    // This flag ends the page loop: a missing summary or no more pages stops it, whatever
    // m_nToPage says.
    info->m_bContinuePrinting = m_pPrint && m_pPrint->MorePages();
}

void CVelkadmView::OnPrint(CPrintSurface*, CPrintInfo* info)
{
    CVelkadmDoc* document = GetDocument();
    if (m_pPrint)
        m_pPrint->PrintPage(info->m_nCurPage, info->m_rectDraw, document ? document->GetTitle() : QString());
}

void CVelkadmView::OnEndPrinting(CPrintInfo*)
{
    m_pPrint.reset();
}

bool CVelkadmView::PrintPages(QPrinter* printer, CPrintInfo* info)
{
    QPainter painter;
    if (!m_pPrint || !painter.begin(printer))
        return false;
    const int resolution = printer->resolution();
    const QRect paint = printer->pageLayout().paintRectPixels(resolution);
    // The printable area in twips, with the bottom negative because y grows upward. At 600 dpi a
    // width of 4800 pixels becomes 4800 * 1440 / 600 = 11520. The multiplication comes first,
    // since integer division would otherwise lose the fraction.
    info->m_rectDraw = print_rect{0, 0, paint.width() * TWIPS_PER_INCH / resolution,
                                  -paint.height() * TWIPS_PER_INCH / resolution};
    CPainterSurface surface(&painter, resolution);
    OnBeginPrinting(&surface, info);
    for (int page = info->m_nFromPage; page <= info->m_nToPage; page++) {
        info->m_nCurPage = page;
        OnPrepareDC(info);
        if (!info->m_bContinuePrinting)
            break;
        // The painter already stands on a first page, so a new one is started only between pages.
        // Doing it after the continue check avoids a blank sheet at the end.
        if (page != info->m_nFromPage && !printer->newPage())
            return false;
        OnPrint(&surface, info);
    }
    // Ending the painter explicitly lets a failure to finish the job reach RunPrint.
    return painter.end();
}
