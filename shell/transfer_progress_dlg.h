// transfer_progress_dlg.h -- the progress window of a whole transfer, with
// its Cancel button.
#pragma once

#include <QDialog>
#include <QString>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <mutex>

struct config_store;
class QLabel;
class QProgressBar;

// "Loading Velk Box Data" (170): a bar (1048), a status line (1049) and
// Cancel (2). It lives on the GUI thread; the transfer thread reports
// through SetMode, SetStatus and the two progress callbacks, which only note
// what is to be shown (never blocking, never touching a widget), and the
// window shows it on its next tick.
class CTransferProgressDlg : public QDialog {
    Q_OBJECT
public:
    enum mode {
        MODE_SAVE_CONFIG = 0,
        MODE_LOAD_CONFIG = 1,
        MODE_SAVE_RUNTIME = 2,
        MODE_LOAD_RUNTIME = 3,
    };
    // How often the window takes over what the transfer reported.
    static constexpr int TICK_MS = 40;

    explicit CTransferProgressDlg(QWidget* parent = nullptr);
    ~CTransferProgressDlg() override;

    // GUI thread: shows the window (modeless, but it keeps the user away
    // from the main window) with Cancel setting *cancel.
    void Create(std::atomic<uint8_t>* cancel);

    // Any thread. The caption and progress text format of a mode (anything
    // above 3 counts as 3).
    void SetMode(int mode);
    int GetMode() const;
    // The bar at percent and the status line from the string table or as given.
    int SetStatus(int string_id, int percent);
    int SetStatus(const QString& text, int percent);
    // The window comes to the front again (after a prompt of the transfer).
    void ShowAgain();
    // Cancel was pressed (the window is then gone).
    bool IsCancelled() const { return m_bCancelled.load() != 0; }
    // The store whose exchange Cancel breaks off at once; null for none.
    void SetInterruptible(config_store* store) { m_pInterruptible.store(store); }

    // The store's progress callback (user: the dialog): 1 once cancelled.
    static int OnProgress(config_store* store, int percent, void* dialog);
    // The runtime image's callback: the bar and "Track ... Head ..." text.
    static int OnTrackProgress(void* dialog, int track, int head, int sectors, int percent);

    // GUI thread: what the window shows now.
    QString StatusText() const;
    int Percent() const;

public slots:
    void reject() override;

private:
    void OnTick();

    std::atomic<uint8_t>* m_pCancel = nullptr;
    QProgressBar* m_wndProgress;    // 1048
    QLabel* m_wndStatus;            // 1049
    std::atomic<uint8_t> m_bInitialized{0};
    std::atomic<uint8_t> m_bCancelled{0};
    std::atomic<config_store*> m_pInterruptible{nullptr};
    QTimer m_tick;

    // What the transfer asked for, under the lock until the next tick.
    mutable std::mutex m_lock;
    int m_nMode = MODE_LOAD_CONFIG;
    QString m_strFormat;            // progress text format of the mode
    QString m_strCaption;
    QString m_strStatus;
    int m_nPercent = 0;
    bool m_bChanged = false;
    bool m_bShowAgain = false;
};
