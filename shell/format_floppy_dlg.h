// format_floppy_dlg.h -- the format dialog: quick or full, Start, Cancel and
// the progress of a format that runs on a worker thread.
#pragma once

#include <QDialog>
#include <QTimer>

#include <atomic>
#include <thread>

#include "shell/format_floppy.h"

class QProgressBar;
class QPushButton;
class QRadioButton;

class CFormatFloppyDlg : public QDialog {
    Q_OBJECT
public:
    CFormatFloppyDlg(unsigned drive, floppy_target target, bool quick, QWidget* parent = nullptr);
    // A format still running is cancelled and waited for.
    ~CFormatFloppyDlg() override;

    // Start: opens and locks the drive and formats it on the worker.
    void OnStart();
    bool IsRunning() const { return m_thread.joinable(); }

    // FORMAT_ABORTED until a format has ended.
    int m_nResult = FORMAT_ABORTED;

    QRadioButton* m_rbQuick;
    QRadioButton* m_rbFull;
    QPushButton* m_btnStart;
    QPushButton* m_btnCancel;
    QProgressBar* m_wndProgress;

public slots:
    // Cancel (or Esc) stops a running format; the dialog closes once it has.
    void reject() override;

private:
    void OnTick();
    void Finish();

    unsigned m_nDrive;
    floppy_target m_target;
    int m_fd = -1;
    std::thread m_thread;
    std::atomic<uint8_t> m_bCancel{0};
    std::atomic<int> m_nPercent{0};
    std::atomic<bool> m_bDone{false};
    int m_nWorkerResult = FORMAT_UNABLE;   // written by the worker before m_bDone
    QTimer m_tick;
};
