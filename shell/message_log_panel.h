// message_log_panel.h -- the appliance's system log in the tree's "View
// Message Log" item: fetched page by page on a reader thread behind a small
// wait window, each line coloured by its syslog severity.
#pragma once

#include <QColor>
#include <QString>

#include <cstdint>

#include "shell/connection_worker.h"
#include "shell/section_panel.h"

class QTextEdit;

constexpr int IDD_MESSAGE_LOG_PANEL = 270;
constexpr int IDD_LOG_LOADING = 272;
constexpr int IDC_LOG_TEXT = 1382;
// Tab stops of the log text, in twips (1/1440 inch).
constexpr int LOG_TAB_STOP_1 = 1400;
constexpr int LOG_TAB_STOP_2 = 2600;

// "Loading log messages from firewall." with Cancel, which only asks the
// reader to stop: the window stays until the fetch has ended.
class CLogLoadingDlg : public CBusyDlg {
    Q_OBJECT
public:
    explicit CLogLoadingDlg(QWidget* parent);
};

class CMessageLogPanel : public CSectionPanel {
    Q_OBJECT
public:
    explicit CMessageLogPanel(QWidget* parent);
    // A fetch still going is broken off and its reader joined.
    ~CMessageLogPanel() override;

    bool OnInitDialog() override;
    // Starts a fetch unless one is going; true.
    bool Reload() override;
    void OnUpdateReload(CCmdUI* ui) override;
    bool Save(CDataExchange*) override { return false; }
    void OnUpdateSave(CCmdUI* ui) override;
    bool IsBusy() const override { return m_bFetching != 0; }

    // The severity of a log line (the number in its leading "<...>", modulo
    // 8, 0 when none can be read) and the text shown for it.
    static int LineSeverity(const QString& line, QString* shown);
    // Red for emergency to warning (0-4), black for the rest.
    static QColor SeverityColor(int severity);

    uint8_t m_bFetching = 0;
    CConnectionWorker* m_pThread = nullptr;
    QTextEdit* m_edLog;
    CLogLoadingDlg* m_dlgWait;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnLogLine(const QString& line);
    void OnLogDone();
    void LayOut();
};
