// host_reachability_dlg.h -- Administration > Ping and Trace Route: the
// appliance pings a host or traces the route to it, and its output streams
// into a list while the dialog stays responsive and can stop the run.
#pragma once

#include <QDialog>
#include <QString>

struct config_store;
class CConnectionWorker;
class CVelkadmDoc;
class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;

constexpr int IDD_HOST_REACHABILITY = 211;
constexpr int IDC_HOST = 1011;
constexpr int IDC_RESOLVE_NAMES = 1205;
constexpr int IDC_PING = 4;
constexpr int IDC_TRACE_ROUTE = 1214;
constexpr int IDC_STOP = 3;
constexpr int IDC_HOST_OUTPUT = 1210;
// The history of hosts: "HOST"/"host0" (the latest) to "host9".
constexpr int HOST_HISTORY_SIZE = 10;
// An output line is cut after this many characters.
constexpr int HOST_OUTPUT_LINE_MAX = 255;

class CHostReachabilityDlg : public QDialog {
    Q_OBJECT
public:
    explicit CHostReachabilityDlg(QWidget* parent = nullptr);
    // Writes the history back.
    ~CHostReachabilityDlg() override;

    // Ping (button 4) or Trace Route (button 1214): starts a run.
    void OnStart(bool ping);
    // Asks the appliance to stop the run.
    void OnStop();
    // The output of the appliance, cut into the list's lines.
    void OnOutput(const QString& text);
    bool IsRunning() const;

    // Set by the command before the dialog runs.
    config_store* m_pConnection = nullptr;
    CVelkadmDoc* m_pDocument = nullptr;
    bool m_bPing = true;

    QString m_strHost;
    bool m_bResolve = false;
    bool m_bContinueLine = false;
    CConnectionWorker* m_pThread = nullptr;

    QComboBox* m_cbHost;
    QCheckBox* m_chkResolve;
    QPushButton* m_btnPing;
    QPushButton* m_btnTrace;
    QPushButton* m_btnStop;
    QPushButton* m_btnCancel;
    QListWidget* m_lbOutput;

public slots:
    // Esc, the window manager and Cancel: while a run goes on they stop it
    // first, and the dialog closes once it has ended.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnInitDialog();
    void UpdateButtons(const QString& host);
    void OnWorkerDone();
    void AddLine(const QString& line, bool join);

    bool m_bInitialised = false;
    bool m_bCloseWhenDone = false;
};
