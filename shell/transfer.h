// transfer.h -- whole transfers between the document and a store: the
// request, the transfer thread with its connect worker, the load and save
// plans and the result codes.
#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "config/config_image.h"

struct config_store;
class CTransferProgressDlg;
class CVelkadmDoc;

// Transfer results.
constexpr int TRANSFER_OK = 0;
constexpr int TRANSFER_FAILED = static_cast<int>(0x80004005u);   // E_FAIL: failed, with an error text
constexpr int TRANSFER_CANCELLED = -1223;              // ERROR_CANCELLED, negated
constexpr int TRANSFER_UNREACHABLE = -1460;            // ERROR_TIMEOUT, negated: no connection or handshake
constexpr int TRANSFER_PASSWORD_CANCELLED = -34;       // the configuration password was not given

// An auto-reset event: Wait answers true once for every SetEvent.
class CAutoResetEvent {
public:
    void SetEvent();
    bool Wait(int milliseconds);

private:
    std::mutex m_lock;
    std::condition_variable m_set;
    bool m_bSignalled = false;
};

// Signalled by the transfer thread when it ends.
extern CAutoResetEvent g_hTransferDone;

// What a load can read from a source, and how the store opens.
struct transfer_load_plan {
    bool config;
    bool runtime;
    uint32_t mode;
};
transfer_load_plan transfer_plan_load(bool floppy, bool remote, uint64_t file_length);

// What a save writes, and how the store opens. runtime_file: the runtime
// image alone into a file of exactly its size.
struct transfer_save_plan {
    bool config;
    bool runtime;
    uint32_t mode;
    bool runtime_file;
};
transfer_save_plan transfer_plan_save(bool floppy, bool remote, bool config, bool runtime);

// One transfer, made by the document for the length of it.
class CTransferRequest {
public:
    CTransferRequest();
    virtual ~CTransferRequest();
    CTransferRequest(const CTransferRequest&) = delete;
    CTransferRequest& operator=(const CTransferRequest&) = delete;

    // In: an open appliance connection to use again; out: the store used.
    config_store* m_pConnection = nullptr;
    CVelkadmDoc* m_pDocument = nullptr;
    // Set by Cancel; read by the thread between its steps.
    std::atomic<uint8_t> m_bCancel{0};
    QString* m_pErrorText = nullptr;
    int m_nResult = TRANSFER_OK;
    // The source or destination as the document classified it.
    std::string m_strSource;
    uint64_t m_nSourceLength = 0;

    // A load reads into these; the document takes them only when the whole
    // load succeeded.
    config_image* m_pConfig = nullptr;
    std::vector<uint8_t> m_Runtime;
    bool m_bConfigDone = false;
    bool m_bRuntimeDone = false;

    // A runtime image file is written as a fresh file beside the target,
    // put in its place once the store closed well.
    std::string m_strFreshFile;

    // Closes the request's store (a file or floppy; never an appliance
    // connection the document keeps): commit puts what was written in
    // place, otherwise it is thrown away. False when committing failed.
    bool CloseStore(bool commit);
    // Releases what a load read and the document did not take.
    void ReleaseParts();
};

// The transfer thread: its progress window lives on the GUI thread, its
// work on a thread of its own; the store opens on a short-lived connect
// worker that Cancel abandons.
class CMyThread {
public:
    // GUI thread: makes and shows the progress window.
    CMyThread(CTransferRequest* request, bool storing);
    // GUI thread, after Join: the progress window goes.
    ~CMyThread();
    CMyThread(const CMyThread&) = delete;
    CMyThread& operator=(const CMyThread&) = delete;

    void Start();
    void Join();

    CTransferProgressDlg* m_pProgressDlg = nullptr;
    CTransferRequest* m_pRequest;
    CVelkadmDoc* m_pDocument;
    uint32_t m_nConnectMode = 0;
    uint8_t m_bStoring;
    uint8_t m_bNeedLogin = 1;

private:
    struct connect_job;

    void InitInstance();
    void Run();
    void DoLoad();
    void DoSave();
    bool Connect(const std::string& name);
    static void ConnectThreadProc(std::shared_ptr<connect_job> job);
    bool Login();
    bool CheckConfigPassword();
    bool Cancelled() const;
    void Fail(int result, int string_id);
    void Fail(int result, const QString& text);
    void FailUnlessCancelled(int string_id);

    std::thread m_thread;
};
