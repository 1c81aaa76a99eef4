// connection_worker.cpp -- long exchanges with the appliance off the GUI thread.
#include "shell/connection_worker.h"

#include <system_error>

#include "rmc/rmc_message.h"
#include "rmc/rmc_store.h"
#include "shell/velkadm_doc.h"
#include "store/store.h"

CConnectionWorker::CConnectionWorker(CVelkadmDoc* document, config_store* connection, QObject* parent)
    : QObject(parent), m_pDocument(document), m_pConnection(connection)
{
    m_StopWait.setSingleShot(true);
    connect(&m_StopWait, &QTimer::timeout, this, [this] {
        if (m_bRunning)
            Interrupt();
    });
    connect(this, &CConnectionWorker::Ended, this, &CConnectionWorker::OnEnded, Qt::QueuedConnection);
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
    // Nothing may close the connection under the worker.
    if (m_pDocument) {
        m_pDocument->m_nConnectionUsers++;
        m_bCounted = true;
    }
    m_bRunning = true;
    try {
        m_thread = std::thread([this, work = std::move(work)] {
            int result = work(*this);
            // The library's reason belongs to this thread's errno.
            m_strWorkerError = result ? std::string() : rmc_last_error_text();
            m_nWorkerResult = result;
            emit Ended();
        });
    } catch (const std::system_error&) {
        m_bRunning = false;
        Release();
        return false;
    }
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

void CConnectionWorker::Post(const QString& text)
{
    emit Output(text);
}

void CConnectionWorker::OnEnded()
{
    if (!m_bRunning)
        return;
    // The thread has signalled its last: it is returning.
    if (m_thread.joinable())
        m_thread.join();
    m_StopWait.stop();
    m_bRunning = false;
    m_nResult = m_nWorkerResult;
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
