// email_proxy_panel.h -- the Email Proxy panel: whether the mail proxy
// runs, the servers it forwards to, its limits, the domains it accepts
// mail for, its blocking rules and four mail-abuse blocking lists.
#pragma once

#include <QString>

#include <cstdint>

#include "config/contact_rec.h"
#include "shell/section_panel.h"

class QCheckBox;

constexpr int IDD_EMAIL_PROXY_PANEL = 218;
constexpr int IDC_EPROXY_ENABLE = 1020;
constexpr int IDC_EPROXY_PRIMARY = 1137;
constexpr int IDC_EPROXY_ALTERNATE = 1138;
constexpr int IDC_EPROXY_TIMEOUT = 1014;
constexpr int IDC_EPROXY_MAX_CONNECTIONS = 1015;
constexpr int IDC_EPROXY_DOMAINS = 1016;
constexpr int IDC_EPROXY_MATCH_MX = 1026;
constexpr int IDC_EPROXY_REJECT_RDNS = 1027;
constexpr int IDC_EPROXY_MAX_SIZE = 1019;
// The MAPS rows: enable boxes, host edits and their labels, MAPS 1 first.
constexpr int IDC_EPROXY_MAPS_ENABLED[EPROXY_MAPS_COUNT] = {1028, 1029, 1030, 1031};
constexpr int IDC_EPROXY_MAPS_HOST[EPROXY_MAPS_COUNT] = {1017, 1021, 1022, 1023};
constexpr int IDC_EPROXY_MAPS_LABEL[EPROXY_MAPS_COUNT] = {1252, 1253, 1254, 1255};
// The servers hold 56 bytes, the domain list and the hosts 128.
constexpr int EPROXY_SERVER_MAX = 55;
constexpr int EPROXY_LIST_MAX = 127;

class CEmailProxyPanel : public CSectionPanel {
    Q_OBJECT
public:
    explicit CEmailProxyPanel(QWidget* parent);

    void DoDataExchange(CDataExchange* pDX) override;
    void ClearFields() override;
    void Default() override;
    void OnUpdateDefault(CCmdUI* ui) override;
    bool Reload() override;
    bool Save(CDataExchange* pDX) override;

    uint32_t* GetSectionFlags() override;
    QByteArray GetSectionBytes() const override;

    // The form's other controls follow the enable box.
    void OnEnableClicked();
    void EnableDependents();

    QCheckBox* m_ctlEnable = nullptr;
    QCheckBox* m_ctlMatchMx = nullptr;
    QCheckBox* m_ctlRejectRdns = nullptr;
    QCheckBox* m_ctlMaps[EPROXY_MAPS_COUNT] = {};

    QString m_strPrimaryServer;
    QString m_strAlternateServer;
    QString m_strDomainList;
    QString m_strMapsHost[EPROXY_MAPS_COUNT];
    uint32_t m_nTimeout = 0;
    uint32_t m_nMaxConnections = 0;
    uint32_t m_nMaxSize = 0;
    int m_bEnabled = 0;
};
