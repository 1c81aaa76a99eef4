// content_prefs_panel.h -- the Content Filtering Preferences panel: the web
// proxies, mobile-code blocking, the WebSENSE server and the schedule of the
// CyberNOT list updates, with a button that has the appliance update its
// lists at once.
#pragma once

#include <QString>

#include "shell/section_panel.h"

constexpr int IDD_CONTENT_PREFS_PANEL = 177;
constexpr int IDC_CP_TRANSPARENT = 1027;
constexpr int IDC_CP_TRADITIONAL = 1028;
constexpr int IDC_CP_PROXY_PORT = 1073;
constexpr int IDC_CP_SERVER = 1074;
constexpr int IDC_CP_SERVER_PORT = 1075;
constexpr int IDC_CP_PROXY_PORT_LABEL = 1192;
constexpr int IDC_CP_JAVA = 1207;
constexpr int IDC_CP_JAVASCRIPT = 1208;
constexpr int IDC_CP_ACTIVEX = 1209;
constexpr int IDC_CP_SERVER_LABEL = 1322;
constexpr int IDC_CP_SERVER_PORT_LABEL = 1323;
constexpr int IDC_CP_WEBSENSE_GROUP = 1334;
constexpr int IDC_CP_UPDATE_NOW = 1349;
constexpr int IDC_CP_UPDATE_DAY = 1350;
constexpr int IDC_CP_LIST_GROUP = 1355;
constexpr int IDC_CP_UPDATE_DAY_LABEL = 1356;
constexpr int IDC_CP_DAILY_UPDATES = 1357;

// The WebSENSE server field holds 56 bytes with its terminator.
constexpr int CP_SERVER_TEXT_MAX = 55;

class CContentPrefsPanel : public CSectionPanel {
    Q_OBJECT
public:
    explicit CContentPrefsPanel(QWidget* parent);

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void Default() override;
    void OnUpdateDefault(CCmdUI* ui) override;
    bool Reload() override;
    bool Save(CDataExchange* pDX) override;

    uint32_t* GetSectionFlags() override;
    QByteArray GetSectionBytes() const override;

    void OnTraditionalProxy();
    void OnTransparentProxy();
    void OnUpdateNow();

    void EnableProxyPort(bool enable);
    void EnableWebSense(bool enable);
    void EnableListUpdates(bool enable);

    QString m_strServer;
    int m_bTraditional = 0;
    int m_bTransparent = 0;
    int m_bJava = 0;
    int m_bJavaScript = 0;
    int m_bActiveX = 0;
    int32_t m_nProxyPort = 0;
    int32_t m_nServerPort = 0;

private:
    bool IsChecked(int id) const;
    bool AnyProxyChecked() const;
};
