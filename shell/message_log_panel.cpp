// message_log_panel.cpp -- the appliance's message log.
#include "shell/message_log_panel.h"

#include <QLabel>
#include <QScrollBar>
#include <QShowEvent>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

#include "rmc/rmc_admin.h"
#include "shell/connection_worker.h"
#include "shell/velkadm_doc.h"

namespace {

// Fetches the appliance's log on a worker thread and appends it line by line to a read-only text
// box. Showing the panel calls Reload, which starts a CConnectionWorker; log_line posts the lines
// from there, OnLogLine adds them in the colour of their severity, and OnLogDone hides the wait
// window and releases the worker. m_bFetching is set from the start of a fetch to its end and
// keeps a second one from starting.
constexpr int LOG_MARGIN = 5;
constexpr int TWIPS_PER_INCH = 1440;
constexpr int LAST_RED_SEVERITY = 4;

// The reader's per-line callback, on the reader thread: 0 stops the log.
int log_line(const char* line, void* user)
{
    auto* worker = static_cast<CConnectionWorker*>(user);
    worker->Post(line);
    // The cancel request is looked at after the line has been posted, so the line in hand is still
    // passed on.
    return worker->Cancelled() ? 0 : 1;
}

}  // namespace

// ---- the wait window ----

CLogLoadingDlg::CLogLoadingDlg(QWidget* parent) : CBusyDlg(parent, QStringLiteral("Loading log messages from firewall."))
{
    setObjectName(ControlName(IDD_LOG_LOADING));
    setWindowFlag(Qt::FramelessWindowHint);
}

// ---- the panel ----

CMessageLogPanel::CMessageLogPanel(QWidget* parent) : CSectionPanel(IDD_MESSAGE_LOG_PANEL, parent)
{
    CreateTitle(QStringLiteral("View Log Messages"));
    m_edLog = new QTextEdit(this);
    m_edLog->setObjectName(ControlName(IDC_LOG_TEXT));
    m_edLog->setReadOnly(true);
    m_edLog->setAcceptRichText(false);
    m_edLog->setLineWrapMode(QTextEdit::NoWrap);
    m_dlgWait = new CLogLoadingDlg(this);
    m_dlgWait->hide();
    connect(m_dlgWait, &CLogLoadingDlg::CancelRequested, this, [this] {
        if (m_pThread)
            m_pThread->Stop();
    });
}

CMessageLogPanel::~CMessageLogPanel()
{
    // Going with the window: the exchange is broken off, the reader joined.
    delete m_pThread;
    m_pThread = nullptr;
}

bool CMessageLogPanel::OnInitDialog()
{
    CSectionPanel::OnInitDialog();
    QFont face(QStringLiteral("Courier New"));
    face.setStyleHint(QFont::TypeWriter);
    face.setFixedPitch(true);
    m_edLog->document()->setDefaultFont(face);
    LayOut();
    return true;
}

void CMessageLogPanel::showEvent(QShowEvent* event)
{
    CSectionPanel::showEvent(event);
    // A window manager's restore is no showing of the item.
    if (!event->spontaneous())
        Reload();
}

void CMessageLogPanel::resizeEvent(QResizeEvent* event)
{
    CSectionPanel::resizeEvent(event);
    LayOut();
}

void CMessageLogPanel::LayOut()
{
    auto* title = findChild<QLabel*>(ControlName(IDC_PANEL_TITLE));
    // Without a title label the band is zero and the log takes the full height.
    const int band = title ? title->sizeHint().height() : 0;
    if (title)
        title->setGeometry(LOG_MARGIN, 0, qMax(0, width() - 2 * LOG_MARGIN), band);
    // The lower bound of 0 matters while the panel is narrower than its margins: a width of 8
    // would give 8 - 10 = -2.
    m_edLog->setGeometry(LOG_MARGIN, band, qMax(0, width() - 2 * LOG_MARGIN), qMax(0, height() - band));
}

bool CMessageLogPanel::Reload()
{
    if (m_bFetching)
        return true;
    if (!m_pDocument)
        m_pDocument = GetCurrentDocument();
    // Cleared before the connection is checked, so a reload without a connection shows an empty
    // log and not the lines of an earlier one.
    m_edLog->clear();
    config_store* connection = m_pDocument ? m_pDocument->m_pConnection : nullptr;
    if (!connection || m_pDocument->m_bTransferActive)
        return true;
    // Normally null already, since OnLogDone resets it at the end of a fetch.
    delete m_pThread;
    m_pThread = new CConnectionWorker(m_pDocument, connection, this);
    connect(m_pThread, &CConnectionWorker::Output, this, &CMessageLogPanel::OnLogLine);
    connect(m_pThread, &CConnectionWorker::Finished, this, &CMessageLogPanel::OnLogDone);
    // Set before Start, so that the direct OnLogDone call below can clear it again when the worker
    // does not start.
    m_bFetching = 1;
    m_dlgWait->adjustSize();
    const QPoint centre = mapToGlobal(rect().center());
    m_dlgWait->move(centre - QPoint(m_dlgWait->width() / 2, m_dlgWait->height() / 2));
    m_dlgWait->show();
    m_dlgWait->raise();
    // A start that fails is wound up here at once; otherwise the wait window would stay up and
    // m_bFetching would block later reloads.
    if (!m_pThread->Start([](CConnectionWorker& worker) {
            return rmc_read_lines(worker.Connection(), log_line, &worker);
        }))
        OnLogDone();
    return true;
}

void CMessageLogPanel::OnUpdateReload(CCmdUI* ui)
{
    ui->Enable(m_pDocument && m_pDocument->m_pConnection && !m_bFetching);
}

void CMessageLogPanel::OnUpdateSave(CCmdUI* ui)
{
    ui->Enable(false);
}

// For "<134> link up" the digits give 1, then 13 % 8 = 5, then 54 % 8 = 6, the same as 134 % 8,
// and the text shown is "link up". Taking the remainder at each digit keeps a long number from
// overflowing.
int CMessageLogPanel::LineSeverity(const QString& line, QString* shown)
{
    const qsizetype open = line.indexOf(QLatin1Char('<'));
    const qsizetype close = line.indexOf(QLatin1Char('>'));
    // Stays 0 when no digit follows the '<' directly, and such a line is therefore coloured red.
    int severity = 0;
    if (open >= 0 && close > open) {
        // Leading digits, as a decimal number is read; only its rest by 8 counts.
        for (qsizetype i = open + 1; i < close && line[i].isDigit() && line[i].unicode() < 128; ++i)
            severity = (severity * 10 + (line[i].unicode() - '0')) % 8;
    }
    if (shown) {
        // Cuts after the first '>' even when no '<' comes before it: "a > b" is shown as "b".
        QString rest = close >= 0 ? line.mid(close + 1) : line;
        qsizetype blanks = 0;
        while (blanks < rest.size() && (rest[blanks] == QLatin1Char(' ') || rest[blanks] == QLatin1Char('\t')))
            ++blanks;
        *shown = rest.mid(blanks);
    }
    return severity;
}

QColor CMessageLogPanel::SeverityColor(int severity)
{
    return severity <= LAST_RED_SEVERITY ? QColor(255, 0, 0) : QColor(0, 0, 0);
}

void CMessageLogPanel::OnLogLine(const QString& line)
{
    QString text;
    const int severity = LineSeverity(line, &text);
    // A separate cursor on the document, so the user's own cursor and selection in the box are not
    // used for the insertion.
    QTextCursor cursor(m_edLog->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setFontWeight(QFont::Normal);
    format.setFontItalic(false);
    format.setBackground(Qt::white);
    format.setForeground(SeverityColor(severity));
    QTextBlockFormat paragraph = cursor.blockFormat();
    const qreal dpi = logicalDpiX();
    // At 96 dpi the stops fall at 1400 * 96 / 1440 = 93.3 and 2600 * 96 / 1440 = 173.3 pixels.
    paragraph.setTabPositions({QTextOption::Tab(LOG_TAB_STOP_1 * dpi / TWIPS_PER_INCH, QTextOption::LeftTab),
                               QTextOption::Tab(LOG_TAB_STOP_2 * dpi / TWIPS_PER_INCH, QTextOption::LeftTab)});
    // Applies to the empty last paragraph, which the insertion fills before its line break opens
    // the next one.
    cursor.setBlockFormat(paragraph);
    // Appliance text goes in as plain text, whatever it holds.
    cursor.insertText(text + QLatin1Char('\n'), format);
    QScrollBar* bar = m_edLog->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void CMessageLogPanel::OnLogDone()
{
    // A failed read ends like a finished one: what came stays, no message.
    m_dlgWait->hide();
    // Read before the worker is let go, as m_pThread is null by the time the answer is used.
    const bool broken = m_pThread && m_pThread->WasInterrupted();
    if (m_pThread) {
        // Not a plain delete: this can run as the handler of the worker's own Finished signal.
        m_pThread->deleteLater();
        m_pThread = nullptr;
    }
    // Cleared before the connection is closed below, so IsBusy already answers false by then.
    m_bFetching = 0;
    // A read broken off mid-message leaves the link out of step: it goes,
    // with the notice of a lost connection.
    if (broken)
        CloseBrokenConnection(m_pDocument);
}
