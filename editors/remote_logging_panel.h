// remote_logging_panel.h -- the Remote Logging panel: the syslog server and
// port the appliance logs to, the facilities and priorities of its filter,
// NAT and web messages, and the date format of the messages.
#pragma once

#include <QString>

#include <cstdint>

#include "shell/section_panel.h"

class QComboBox;

constexpr int IDD_REMOTE_LOGGING_PANEL = 174;
constexpr int IDC_LOG_SERVER = 1054;
constexpr int IDC_LOG_FILTER_FACILITY = 1069;
constexpr int IDC_LOG_NAT_FACILITY = 1070;
constexpr int IDC_LOG_CLOSE_PRIORITY = 1071;
constexpr int IDC_LOG_OPEN_PRIORITY = 1072;
constexpr int IDC_LOG_WWW_FACILITY = 1073;
constexpr int IDC_LOG_WWW_PRIORITY = 1074;
constexpr int IDC_LOG_SERVER_LABEL = 1078;
constexpr int IDC_LOG_PORT_LABEL = 1079;
constexpr int IDC_LOG_ENABLE = 1189;
constexpr int IDC_LOG_PORT = 1384;
constexpr int IDC_LOG_YEAR = 1404;

// The server text holds a dotted quad.
constexpr int LOG_SERVER_TEXT_MAX = 15;

// The combo item of a stored facility (code x 8) or priority (0-7, 16 for
// none), -1 for a value no item stands for; and the value of an item.
int LogFacilityItem(uint32_t field);
uint32_t LogFacilityValue(int item);
int LogPriorityItem(uint32_t field);
uint32_t LogPriorityValue(int item);

class CRemoteLoggingPanel : public CSectionPanel {
    Q_OBJECT
public:
    explicit CRemoteLoggingPanel(QWidget* parent);

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void Default() override;
    void OnUpdateDefault(CCmdUI* ui) override;
    bool Reload() override;
    bool Save(CDataExchange* pDX) override;

    uint32_t* GetSectionFlags() override;
    QByteArray GetSectionBytes() const override;

    void OnEnable();
    void OnSetFocusServer();
    void OnKillFocusServer();

    QComboBox* m_FilterFacility = nullptr;
    QComboBox* m_NatFacility = nullptr;
    QComboBox* m_WwwFacility = nullptr;
    QComboBox* m_OpenPriority = nullptr;
    QComboBox* m_ClosePriority = nullptr;
    QComboBox* m_WwwPriority = nullptr;
    QComboBox* m_Server = nullptr;
    QString m_strServer;
    int m_bEnable = 0;
    QString m_strPort;
    int m_bYear = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
