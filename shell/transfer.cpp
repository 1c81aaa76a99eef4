// transfer.cpp -- the transfer thread and its connect worker.
#include "shell/transfer.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "config/admin_sections.h"
#include "config/bytes.h"
#include "config/config_ops.h"
#include "platform/temp_beside.h"
#include "rmc/rmc_connect.h"
#include "shell/config_password_dlg.h"
#include "shell/login_dlg.h"
#include "shell/message_helpers.h"
#include "shell/transfer_progress_dlg.h"
#include "shell/velkadm_app.h"
#include "shell/velkadm_doc.h"
#include "store/disk.h"
#include "store/store.h"
#include "uikit/frame_wnd.h"
#include "uikit/modal.h"
#include "uikit/res_strings.h"
#include "uikit/ui_call.h"

CAutoResetEvent g_hTransferDone;

namespace {

// The connect worker and the transfer thread look at each other in steps
// of this length.
constexpr auto CONNECT_STEP = std::chrono::milliseconds(50);
// A new file of a runtime image is private until its owner says otherwise,
// as image files are.
constexpr mode_t NEW_IMAGE_FILE_MODE = 0600;

QString error_text(int string_id, const std::string& reason)
{
    return LoadResString(string_id) + QLatin1Char('\n') + QString::fromLatin1(reason);
}

}  // namespace

// ---- the event ----

void CAutoResetEvent::SetEvent()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_bSignalled = true;
    m_set.notify_all();
}

bool CAutoResetEvent::Wait(int milliseconds)
{
    std::unique_lock<std::mutex> guard(m_lock);
    bool signalled = m_set.wait_for(guard, std::chrono::milliseconds(milliseconds), [this] { return m_bSignalled; });
    m_bSignalled = false;
    return signalled;
}

// ---- plans ----

transfer_load_plan transfer_plan_load(bool floppy, bool remote, uint64_t file_length)
{
    const uint32_t image = STORE_MODE_ACCEPT_EMPTY | STORE_MODE_CONFIG_AREA;
    if (floppy)
        return {true, true, image};
    if (remote)
        return {true, false, STORE_MODE_REMOTE};
    if (file_length > DISK_RUNTIME_BYTES)
        return {true, true, image};   // a floppy image file
    if (file_length == DISK_RUNTIME_BYTES)
        return {false, true, STORE_MODE_ACCEPT_EMPTY};   // a runtime image file
    return {true, false, STORE_MODE_ACCEPT_EMPTY};       // a configuration file
}

transfer_save_plan transfer_plan_save(bool floppy, bool remote, bool config, bool runtime)
{
    const uint32_t whole_image =
        STORE_MODE_KEEP_IMAGE | STORE_MODE_CONFIG_AREA | STORE_MODE_ACCEPT_EMPTY | STORE_MODE_WRITE;
    if (floppy)
        return {config, runtime, whole_image, false};
    // An appliance takes the configuration only.
    if (remote)
        return {config, false, STORE_MODE_REMOTE, false};
    if (config && runtime)
        return {true, true, whole_image, false};
    if (runtime)
        return {false, true, STORE_MODE_KEEP_IMAGE | STORE_MODE_ACCEPT_EMPTY | STORE_MODE_WRITE, true};
    // A configuration alone goes to a stream file.
    return {config, false, STORE_MODE_WRITE | STORE_MODE_ACCEPT_EMPTY, false};
}

// ---- the request ----

CTransferRequest::CTransferRequest() = default;

CTransferRequest::~CTransferRequest()
{
    ReleaseParts();
    if (!m_strFreshFile.empty())
        ::unlink(m_strFreshFile.c_str());
}

bool CTransferRequest::CloseStore(bool commit)
{
    bool ok = true;
    if (m_pConnection) {
        ok = store_close(m_pConnection, commit ? 0 : STORE_CLOSE_ABORT) != 0 || !commit;
        m_pConnection = nullptr;
    }
    if (!m_strFreshFile.empty()) {
        if (commit && ok && !temp_commit_beside(m_strFreshFile, m_strSource))
            ok = false;
        if (!commit || !ok) {
            int err = errno;
            ::unlink(m_strFreshFile.c_str());
            errno = err;
        }
        m_strFreshFile.clear();
    }
    return ok;
}

void CTransferRequest::ReleaseParts()
{
    if (m_pConfig) {
        config_free(m_pConfig);
        delete m_pConfig;
        m_pConfig = nullptr;
    }
    m_Runtime.clear();
    m_Runtime.shrink_to_fit();
    m_bConfigDone = false;
    m_bRuntimeDone = false;
}

// ---- the connect worker ----

// What the transfer thread and its connect worker share. The worker may be
// abandoned (Cancel while it still connects): it then closes what it opened
// itself, and nothing it touches lives anywhere but here.
struct CMyThread::connect_job {
    std::string name;
    uint32_t mode = 0;
    rmc_cancel* cancel = nullptr;

    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    bool abandoned = false;
    config_store* store = nullptr;
    std::string reason;
    bool unresolved = false;   // the appliance's host name is known nowhere

    ~connect_job() { rmc_cancel_release(cancel); }
};

void CMyThread::ConnectThreadProc(std::shared_ptr<connect_job> job)
{
    rmc_cancel_bind(job->cancel);
    // No progress callback yet: the window it would report to belongs to
    // the transfer, which may have gone by the time this returns.
    config_store* store = store_create(job->name.c_str(), job->mode, nullptr, nullptr);
    const bool unresolved = !store && errno == SOCK_ERR_HOST_NOT_FOUND;
    std::string reason = store ? std::string() : rmc_last_error_text();
    rmc_cancel_bind(nullptr);
    bool abandoned;
    {
        std::lock_guard<std::mutex> guard(job->lock);
        abandoned = job->abandoned;
        if (!abandoned) {
            job->store = store;
            job->reason = reason;
            job->unresolved = unresolved;
        }
        job->done = true;
        job->finished.notify_all();
    }
    if (abandoned && store)
        store_close(store, STORE_CLOSE_ABORT);
}

// ---- the transfer thread ----

CMyThread::CMyThread(CTransferRequest* request, bool storing)
    : m_pRequest(request), m_pDocument(request->m_pDocument), m_bStoring(storing ? 1 : 0)
{
    InitInstance();
}

CMyThread::~CMyThread()
{
    Join();
    delete m_pProgressDlg;
}

void CMyThread::InitInstance()
{
    CWinApp* app = AfxGetApp();
    m_pProgressDlg = new CTransferProgressDlg(app ? app->m_pMainWnd : nullptr);
    m_pProgressDlg->Create(&m_pRequest->m_bCancel);
}

void CMyThread::Start()
{
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error& error) {
        *m_pRequest->m_pErrorText = error_text(IDS_IO_ERROR, error.what());
        m_pRequest->m_nResult = TRANSFER_FAILED;
        g_hTransferDone.SetEvent();
    }
}

void CMyThread::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool CMyThread::Cancelled() const
{
    return m_pRequest->m_bCancel.load() != 0;
}

void CMyThread::Fail(int result, int string_id)
{
    // The library's reason is this thread's, taken at once.
    Fail(result, FormatErrorMessage(string_id));
}

void CMyThread::FailUnlessCancelled(int string_id)
{
    // A library routine stopped by Cancel fails like any other.
    if (Cancelled())
        m_pRequest->m_nResult = TRANSFER_CANCELLED;
    else
        Fail(TRANSFER_FAILED, string_id);
}

void CMyThread::Fail(int result, const QString& text)
{
    *m_pRequest->m_pErrorText = text;
    m_pRequest->m_nResult = result;
}

void CMyThread::Run()
{
    m_bNeedLogin = m_pRequest->m_pConnection == nullptr;
    if (m_bStoring)
        m_pProgressDlg->SetMode(g_bLoadConfig ? CTransferProgressDlg::MODE_SAVE_CONFIG
                                              : CTransferProgressDlg::MODE_SAVE_RUNTIME);
    else
        m_pProgressDlg->SetMode(g_bLoadConfig ? CTransferProgressDlg::MODE_LOAD_CONFIG
                                              : CTransferProgressDlg::MODE_LOAD_RUNTIME);
    if (m_bStoring)
        DoSave();
    else
        DoLoad();
    // The window goes with the transfer; a connection the document keeps
    // must not report to it afterwards.
    m_pProgressDlg->SetInterruptible(nullptr);
    if (m_pRequest->m_pConnection)
        store_set_progress(m_pRequest->m_pConnection, nullptr, nullptr);
    g_hTransferDone.SetEvent();
}

bool CMyThread::Connect(const std::string& name)
{
    if (m_pDocument->m_bRemote)
        m_pProgressDlg->SetStatus(QStringLiteral("Establishing connection with server..."), 0);
    if (!m_pRequest->m_pConnection) {
        auto job = std::make_shared<connect_job>();
        job->name = name;
        job->mode = m_nConnectMode;
        job->cancel = rmc_cancel_create();
        try {
            std::thread(ConnectThreadProc, job).detach();
        } catch (const std::system_error& error) {
            Fail(TRANSFER_FAILED, error_text(IDS_IO_ERROR, error.what()));
            return false;
        }
        std::unique_lock<std::mutex> guard(job->lock);
        while (!job->finished.wait_for(guard, CONNECT_STEP, [&] { return job->done; })) {
            if (Cancelled()) {
                // The worker is left to finish on its own; a pending connect
                // or handshake ends at once.
                job->abandoned = true;
                rmc_cancel_fire(job->cancel);
                m_pRequest->m_nResult = TRANSFER_CANCELLED;
                return false;
            }
        }
        if (!job->store) {
            // A name that cannot be looked up is a destination that cannot be
            // parsed, as a name without the prefix is.
            if (job->unresolved)
                Fail(TRANSFER_FAILED, LoadResString(IDS_BAD_DESTINATION));
            else if (m_pDocument->m_bRemote)
                Fail(TRANSFER_UNREACHABLE, error_text(IDS_NO_CONTACT, job->reason));
            else
                Fail(TRANSFER_FAILED, error_text(IDS_IO_ERROR, job->reason));
            return false;
        }
        m_pRequest->m_pConnection = job->store;
    }
    store_set_progress(m_pRequest->m_pConnection, CTransferProgressDlg::OnProgress, m_pProgressDlg);
    m_pProgressDlg->SetInterruptible(m_pRequest->m_pConnection);
    if (Cancelled()) {
        m_pRequest->m_nResult = TRANSFER_CANCELLED;
        return false;
    }
    return true;
}

bool CMyThread::Login()
{
    // The dialog runs on the GUI thread; its exchanges run here, on the
    // thread that owns the connection, while it shows that it is busy.
    auto channel = std::make_shared<CLoginChannel>();
    config_store* connection = m_pRequest->m_pConnection;
    QWidget* parent = m_pProgressDlg;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [channel, connection, parent] {
            CRemoteAdminLoginDlg dialog(parent);
            dialog.m_pConnection = connection;
            dialog.SetChannel(channel);
            DoModal(dialog);
            channel->Finish(dialog.m_bLoggedIn);
        },
        Qt::QueuedConnection);
    if (!channel->Serve(connection))
        return false;
    m_pProgressDlg->SetStatus(QStringLiteral("Login successful!"), 2);
    m_pProgressDlg->ShowAgain();
    return true;
}

bool CMyThread::CheckConfigPassword()
{
    // Read into a scratch record: the document is not touched.
    password_rec accounts{};
    if (!password_load(m_pRequest->m_pConnection, &accounts)) {
        if (errno == ENOENT)
            return true;
        Fail(TRANSFER_FAILED, IDS_CONFIG_LOAD_FAILED);
        return false;
    }
    const account_rec& first = accounts.accounts[0];
    QString hash = QString::fromLatin1(first.password_hash, text_len(first.password_hash, sizeof first.password_hash));
    if (hash.isEmpty())
        return true;
    int answer = UiCallResult<int>([&] {
        CConfigPasswordDlg dialog(m_pProgressDlg);
        dialog.m_strHash = hash;
        return DoModal(dialog);
    });
    if (answer != QDialog::Accepted) {
        m_pRequest->m_nResult = TRANSFER_PASSWORD_CANCELLED;
        return false;
    }
    m_pProgressDlg->ShowAgain();
    return true;
}

void CMyThread::DoLoad()
{
    const transfer_load_plan plan =
        transfer_plan_load(m_pDocument->m_bFloppy, m_pDocument->m_bRemote, m_pRequest->m_nSourceLength);
    m_nConnectMode = plan.mode;
    const bool config = plan.config && g_bLoadConfig;
    const bool runtime = plan.runtime && g_bLoadRuntime;
    if (!config && !runtime) {
        Fail(TRANSFER_FAILED, LoadResString(IDS_NOTHING_TO_LOAD));
        return;
    }
    if (!Connect(m_pRequest->m_strSource))
        return;
    config_store* store = m_pRequest->m_pConnection;

    if (config) {
        m_pProgressDlg->SetMode(CTransferProgressDlg::MODE_LOAD_CONFIG);
        m_pProgressDlg->SetStatus(IDS_READING_CONFIG, 0);
        if (Cancelled()) {
            m_pRequest->m_nResult = TRANSFER_CANCELLED;
            return;
        }
        if (m_pDocument->m_bRemote) {
            // A connection used again is logged in already.
            if (m_bNeedLogin && !Login()) {
                m_pRequest->m_nResult = TRANSFER_CANCELLED;
                return;
            }
        } else if (!CheckConfigPassword()) {
            return;
        }
        std::this_thread::yield();
        m_pProgressDlg->SetStatus(QStringLiteral("loading configuration"), 3);
        m_pRequest->m_pConfig = new config_image{};
        bool loaded = config_load(store, m_pRequest->m_pConfig) != 0;
        if (Cancelled()) {
            m_pRequest->m_nResult = TRANSFER_CANCELLED;
            return;
        }
        if (!loaded) {
            // Nothing of a failed load reaches the document, so reading the
            // runtime image as well would be time lost.
            Fail(TRANSFER_FAILED, IDS_CONFIG_LOAD_FAILED);
            return;
        }
        m_pRequest->m_bConfigDone = true;
    }

    if (runtime) {
        m_pProgressDlg->SetMode(CTransferProgressDlg::MODE_LOAD_RUNTIME);
        m_pRequest->m_Runtime.assign(g_nRuntimeImageSize, 0);
        if (!disk_read_image(store, 1, m_pRequest->m_Runtime.data(), CTransferProgressDlg::OnTrackProgress,
                             m_pProgressDlg)) {
            FailUnlessCancelled(IDS_RUNTIME_LOAD_FAILED);
            return;
        }
        m_pRequest->m_bRuntimeDone = true;
    }
}

void CMyThread::DoSave()
{
    // A part the document does not hold is never written.
    const bool config = g_bLoadConfig && !m_pDocument->m_bConfigAbsent;
    const bool runtime = g_bLoadRuntime && !m_pDocument->m_bRuntimeAbsent;
    const transfer_save_plan plan = transfer_plan_save(m_pDocument->m_bFloppy, m_pDocument->m_bRemote, config, runtime);
    m_nConnectMode = plan.mode;
    if (!plan.config && !plan.runtime) {
        Fail(TRANSFER_FAILED, LoadResString(IDS_NOTHING_TO_SAVE));
        return;
    }
    std::string name = m_pRequest->m_strSource;
    if (plan.runtime_file) {
        // A runtime image file holds the image and nothing else: it is
        // written anew beside the old file, which stays until it is done.
        int fd = temp_create_beside(name, m_pRequest->m_strFreshFile, NEW_IMAGE_FILE_MODE);
        if (fd < 0) {
            m_pRequest->m_strFreshFile.clear();
            Fail(TRANSFER_FAILED, IDS_IO_ERROR);
            return;
        }
        ::close(fd);
        name = m_pRequest->m_strFreshFile;
    }
    if (!Connect(name))
        return;
    config_store* store = m_pRequest->m_pConnection;
    if (m_pDocument->m_bRemote && m_bNeedLogin && !Login()) {
        m_pRequest->m_nResult = TRANSFER_CANCELLED;
        return;
    }

    // A floppy gets its runtime first, then a configuration area when it
    // has none, then the configuration.
    if (plan.runtime) {
        m_pProgressDlg->SetMode(CTransferProgressDlg::MODE_SAVE_RUNTIME);
        if (!disk_write_image(store, 1, m_pDocument->m_pRuntimeImage.data(), CTransferProgressDlg::OnTrackProgress,
                              m_pProgressDlg)) {
            FailUnlessCancelled(IDS_RUNTIME_SAVE_FAILED);
            return;
        }
        if (m_pDocument->m_bFloppy && !store_is_valid(store) && !store_format(store)) {
            Fail(TRANSFER_FAILED, IDS_IO_ERROR);
            return;
        }
    }

    if (plan.config) {
        m_pProgressDlg->SetMode(CTransferProgressDlg::MODE_SAVE_CONFIG);
        m_pProgressDlg->SetStatus(IDS_WRITING_CONFIG, 0);
        // From a File > Merge on, every whole save carries the merge mark in
        // the contact record (g_bMerge stays set until a recent-file open).
        if (g_bMerge)
            m_pDocument->m_Config.prefs.state_flags |= PREFS_STATE_MERGED;
        if (!config_save(store, &m_pDocument->m_Config, 1, 1)) {
            FailUnlessCancelled(IDS_CONFIG_SAVE_FAILED);
            return;
        }
    }
}
