// connection_worker.cpp -- long exchanges with the appliance off the GUI thread.
#include "shell/connection_worker.h"

#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cerrno>
#include <system_error>

#include "rmc/rmc_message.h"
#include "rmc/rmc_store.h"
#include "shell/velkadm_doc.h"
#include "shell/velkadm_view.h"
#include "uikit/command_set.h"
#include "uikit/data_exchange.h"
#include "uikit/frame_wnd.h"
#include "uikit/message_sink.h"
#include "uikit/res_strings.h"
#include "uikit/win_app.h"
#include "store/store.h"

CConnectionWorker::CConnectionWorker(CVelkadmDoc* document, config_store* connection, QObject* parent)
    : QObject(parent), m_pDocument(document), m_pConnection(connection)
{
    m_StopWait.setSingleShot(true);
    connect(&m_StopWait, &QTimer::timeout, this, [this] {
        if (m_bRunning)
            Interrupt();
    });
    m_Poll.setInterval(POLL_MS);
    connect(&m_Poll, &QTimer::timeout, this, &CConnectionWorker::OnPoll);
}

CConnectionWorker::~CConnectionWorker()
{
    // Whoever would hear of the end is going too.
    blockSignals(true);
    Abort();
}

bool CConnectionWorker::Start(job work)
{
    if (m_bRunning || !m_pConnection)
        return false;
    m_bCancel.store(0);
    m_bInterrupted = false;
    m_nResult = 0;
    m_strError.clear();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_Posted.clear();
        m_bWorkerDone = false;
    }
    // Nothing may close the connection under the worker.
    if (m_pDocument) {
        m_pDocument->m_nConnectionUsers++;
        m_bCounted = true;
    }
    m_bRunning = true;
    try {
        m_thread = std::thread([this, work = std::move(work)] {
            int result = work(*this);
            const int error = errno;
            // The library's reason belongs to this thread's errno.
            m_strWorkerError = result ? std::string() : rmc_last_error_text();
            m_nWorkerError = result ? 0 : error;
            m_nWorkerResult = result;
            std::lock_guard<std::mutex> guard(m_lock);
            m_bWorkerDone = true;
        });
    } catch (const std::system_error&) {
        m_bRunning = false;
        Release();
        return false;
    }
    m_Poll.start();
    return true;
}

void CConnectionWorker::Stop()
{
    if (!m_bRunning)
        return;
    m_bCancel.store(1);
    // The appliance answers a stop with its next reply; one that does not
    // come within the reply wait would keep the connection for ever.
    if (!m_StopWait.isActive())
        m_StopWait.start(rmc_reply_wait());
}

void CConnectionWorker::Interrupt()
{
    m_bCancel.store(1);
    m_bInterrupted = true;
    store_interrupt(m_pConnection);
}

void CConnectionWorker::Abort()
{
    if (!m_bRunning)
        return;
    Interrupt();
    // The pending wait ends at once; the thread only returns.
    if (m_thread.joinable())
        m_thread.join();
    OnEnded();
}

void CConnectionWorker::Post(const char* text)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_Posted.emplace_back(text);
}

void CConnectionWorker::OnPoll()
{
    std::deque<std::string> posted;
    bool done;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        posted.swap(m_Posted);
        done = m_bWorkerDone;
    }
    for (const std::string& text : posted)
        emit Output(QString::fromLatin1(text));
    if (done)
        OnEnded();
}

void CConnectionWorker::OnEnded()
{
    if (!m_bRunning)
        return;
    // The thread has marked itself done: it is returning.
    if (m_thread.joinable())
        m_thread.join();
    m_Poll.stop();
    m_StopWait.stop();
    m_bRunning = false;
    m_nResult = m_nWorkerResult;
    m_nError = m_nWorkerError;
    m_strError = QString::fromLatin1(m_strWorkerError);
    Release();
    emit Finished();
}

void CConnectionWorker::Release()
{
    if (m_bCounted && m_pDocument)
        m_pDocument->m_nConnectionUsers--;
    m_bCounted = false;
}

// ---- the busy window ----

CBusyDlg::CBusyDlg(QWidget* parent, const QString& text) : QDialog(parent)
{
    setObjectName(QStringLiteral("busyDialog"));
    setWindowTitle(QStringLiteral("Please wait"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(text, this);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(ControlName(IDCANCEL));
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
    connect(cancel, &QPushButton::clicked, this, &CBusyDlg::reject);
    // Nothing else may use the connection meanwhile.
    setWindowModality(Qt::ApplicationModal);
}

void CBusyDlg::reject()
{
    emit CancelRequested();
}

void CBusyDlg::closeEvent(QCloseEvent* event)
{
    event->ignore();
    emit CancelRequested();
}

// ---- one exchange behind the busy window ----

exchange_outcome RunExchange(QWidget* parent, CVelkadmDoc* document, const QString& text,
                             std::function<int(config_store* connection)> exchange)
{
    exchange_outcome outcome;
    config_store* connection = document ? document->m_pConnection : nullptr;
    if (!connection) {
        outcome.error = ENOTCONN;
        outcome.reason = QStringLiteral("The console is not connected to the appliance.");
        return outcome;
    }
    CConnectionWorker worker(document, connection);
    CBusyDlg busy(parent, text);
    QEventLoop loop;
    QObject::connect(&worker, &CConnectionWorker::Finished, &loop, &QEventLoop::quit);
    QObject::connect(&busy, &CBusyDlg::CancelRequested, &worker, [&] {
        outcome.cancelled = true;
        worker.Interrupt();
    });
    if (!worker.Start([exchange](CConnectionWorker& w) { return exchange(w.Connection()); })) {
        outcome.error = EAGAIN;
        outcome.reason = QStringLiteral("No thread could be started for the exchange.");
        return outcome;
    }
    // The idle updates that read the document rest while the worker may be
    // writing a section of it; the busy window takes input, so the wait
    // cursor of the command that started it is not its.
    CWinApp* app = AfxGetApp();
    CCommandSet* commands = app && app->m_pMainWnd ? app->m_pMainWnd->GetCommands() : nullptr;
    if (commands)
        commands->SetIdleSuspended(true);
    QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    busy.show();
    // The GUI thread serves events until the worker is done.
    if (worker.IsRunning())
        loop.exec();
    busy.hide();
    QGuiApplication::restoreOverrideCursor();
    if (commands)
        commands->SetIdleSuspended(false);
    outcome.result = worker.Result();
    outcome.error = worker.Error();
    outcome.reason = worker.ErrorText();
    if (outcome.cancelled || worker.WasInterrupted()) {
        outcome.cancelled = true;
        CloseBrokenConnection(document);
    }
    return outcome;
}

int CallOnConnection(CVelkadmDoc* document, std::function<int(config_store* connection)> exchange)
{
    if (!document || !document->m_pConnection) {
        rmc_clear_error();
        errno = ENOTCONN;
        return 0;
    }
    QWidget* parent = g_pView && g_pView->GetDocument() == document ? g_pView : nullptr;
    const exchange_outcome outcome =
        RunExchange(parent, document, QStringLiteral("Waiting for the Velk Box..."), std::move(exchange));
    // The reason was the worker's; the caller's message reads it here.
    if (outcome.cancelled) {
        rmc_set_error_text(LoadResString(IDS_CANCELLED).toLatin1().constData());
        errno = ECANCELED;
        return 0;
    }
    if (!outcome.result) {
        rmc_set_error_text(outcome.reason.toLatin1().constData());
        errno = outcome.error;
    }
    return outcome.result;
}

void CloseBrokenConnection(CVelkadmDoc* document)
{
    if (g_pView && g_pView->GetDocument() == document) {
        g_pView->ForcedLogOff();
        return;
    }
    if (!document)
        return;
    const uint8_t expert = document->m_bExpertMode;
    document->m_bExpertMode = 1;
    document->LogOff();
    document->m_bExpertMode = expert;
}
