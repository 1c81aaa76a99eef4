// connection_worker.h -- one long exchange with the appliance run on a thread
// of its own, so that the window stays responsive and the run can be stopped.
#pragma once

#include <QDialog>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

struct config_store;
class CVelkadmDoc;

// Lives on the GUI thread. Start runs the job on a worker thread with the
// document's connection counted as in use; the job hands texts to the window
// through Post and looks at Cancelled between steps. Texts and the end go
// through a queue under a std::mutex that the GUI thread empties on a short
// timer, so no Qt object is touched off the GUI thread; the GUI thread never
// waits on the worker except in Abort, after the exchange was broken off.
class CConnectionWorker : public QObject {
    Q_OBJECT
public:
    // The job answers the library call's 1/0.
    using job = std::function<int(CConnectionWorker& worker)>;

    CConnectionWorker(CVelkadmDoc* document, config_store* connection, QObject* parent = nullptr);
    // Aborts a run still going.
    ~CConnectionWorker() override;
    CConnectionWorker(const CConnectionWorker&) = delete;
    CConnectionWorker& operator=(const CConnectionWorker&) = delete;

    // GUI thread. False when a run is going already or no thread could start.
    bool Start(job work);
    bool IsRunning() const { return m_bRunning; }
    // Asks the run to stop the protocol's way; when the appliance has not
    // ended it within the reply wait, the exchange is broken off.
    void Stop();
    // Breaks off the pending exchange now; the run then ends at once. A
    // connection broken off is out of step: it must be closed (WasInterrupted).
    void Interrupt();
    // Interrupt, and wait for the thread.
    void Abort();

    // Worker thread. The text is the appliance's 8-bit bytes.
    bool Cancelled() const { return m_bCancel.load() != 0; }
    void Post(const char* text);

    // After Finished: the job's answer, and on failure the library's reason.
    int Result() const { return m_nResult; }
    int Error() const { return m_nError; }
    QString ErrorText() const { return m_strError; }
    bool WasInterrupted() const { return m_bInterrupted; }
    config_store* Connection() const { return m_pConnection; }

    // How often the GUI thread takes over what the worker posted.
    static constexpr int POLL_MS = 20;

signals:
    void Output(const QString& text);
    void Finished();

private:
    void OnPoll();
    void OnEnded();
    void Release();

    CVelkadmDoc* m_pDocument;
    config_store* m_pConnection;
    std::thread m_thread;
    std::atomic<uint8_t> m_bCancel{0};
    bool m_bRunning = false;
    bool m_bCounted = false;
    bool m_bInterrupted = false;
    int m_nResult = 0;
    int m_nError = 0;
    QString m_strError;
    // Written by the worker before it marks itself done, read after the join.
    int m_nWorkerResult = 0;
    int m_nWorkerError = 0;
    std::string m_strWorkerError;
    // What the worker posted and whether it is done, under the lock.
    std::mutex m_lock;
    std::deque<std::string> m_Posted;
    bool m_bWorkerDone = false;
    QTimer m_Poll;
    QTimer m_StopWait;
};

// "Please wait" with Cancel, over the window while an exchange runs; Esc and
// the window manager ask for Cancel too.
class CBusyDlg : public QDialog {
    Q_OBJECT
public:
    CBusyDlg(QWidget* parent, const QString& text);

signals:
    void CancelRequested();

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
};

// What one exchange run through RunExchange came to.
struct exchange_outcome {
    int result = 0;          // the library call's answer
    int error = 0;           // errno after a failure
    QString reason;          // the last-error text after a failure
    bool cancelled = false;  // Cancel broke it off; the connection was closed
};

// Runs one exchange on the document's connection on a worker, behind the
// busy window, while the GUI thread goes on serving events. Cancel breaks
// the exchange off at once and closes the connection as a lost one.
exchange_outcome RunExchange(QWidget* parent, CVelkadmDoc* document, const QString& text,
                             std::function<int(config_store* connection)> exchange);

// RunExchange for a caller that reads the answer as the library call's own:
// the call's 1/0, with errno and the last-error text as the call left them.
// A Cancel answers 0 with ECANCELED and "Operation cancelled.", the
// connection closed as a lost one; no connection answers 0 with ENOTCONN.
int CallOnConnection(CVelkadmDoc* document, std::function<int(config_store* connection)> exchange);

// Closes a connection whose exchange was broken off mid-message, without a
// question, as when the appliance has gone.
void CloseBrokenConnection(CVelkadmDoc* document);
