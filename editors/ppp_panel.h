// ppp_panel.h -- the PPP panel: a sheet of four pages (General,
// Connection, Miscellaneous, Multi-link) over the dial-up link record, or a
// note on the model that has no PPP.
#pragma once

#include <QString>
#include <QTabWidget>

#include "config/ppp_rec.h"
#include "shell/section_panel.h"

class CVelkadmApp;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
struct config_image;

constexpr int IDD_PPP_PANEL = 165;
constexpr int IDD_PPP_GENERAL = 114;
constexpr int IDD_PPP_CONNECTION = 115;
constexpr int IDD_PPP_MISC = 179;
constexpr int IDD_PPP_MULTILINK = 219;

// General
constexpr int IDC_PPP_CONNECT_TYPE = 1106;
constexpr int IDC_PPP_PHONE = 1114;
constexpr int IDC_PPP_USER = 1115;
constexpr int IDC_PPP_PASSWORD = 1116;
constexpr int IDC_PPP_LOCAL_IP = 1117;
constexpr int IDC_PPP_REMOTE_IP = 1118;
// Connection
constexpr int IDC_PPP_COM1 = 1119;   // COM1 to COM4 are 1119 to 1122
constexpr int IDC_PPP_REDIAL_SECONDS = 1023;
constexpr int IDC_PPP_PARITY = 1123;
constexpr int IDC_PPP_SPEED = 1124;
constexpr int IDC_PPP_FLOW_CONTROL = 1125;
constexpr int IDC_PPP_ABORT_KEYWORDS = 1126;
constexpr int IDC_PPP_DIAL_SCRIPT = 1127;
constexpr int IDC_PPP_LOGIN_SCRIPT = 1128;
constexpr int IDC_PPP_RETRIES = 1129;
// Miscellaneous
constexpr int IDC_PPP_DEBUG_LCP = 1015;
constexpr int IDC_PPP_DEBUG_PHASE = 1016;
constexpr int IDC_PPP_AUTH_NAME = 1017;
constexpr int IDC_PPP_AUTH_PASSWORD = 1018;
constexpr int IDC_PPP_DEBUG_CHAT = 1130;
constexpr int IDC_PPP_AUTH_TYPE = 1197;
// Multi-link
constexpr int IDC_PPP_MULTILINK = 1223;
// The first radio (COM1) of each multi-link port's group, port 1 first.
constexpr int IDC_PPP_MULTILINK_PORT[PPP_MULTILINK_PORTS] = {1135, 1131, 1224, 1127};

// The field limits of the record's texts.
constexpr int PPP_PHONE_MAX = 39;
constexpr int PPP_ACCOUNT_MAX = 51;
constexpr int PPP_SCRIPT_MAX = 99;
constexpr int PPP_ADDRESS_MAX = 15;

// What every page shares: the record of the document that was active when
// it was made, and whether it has shown that record yet (only a page that
// has writes back).
class CPPPPropPage : public CDialogWnd {
    Q_OBJECT
public:
    CPPPPropPage(int template_id, QWidget* parent);

    ppp_rec* Record() const;
    int ProductIndex() const;

    config_image* m_pConfig = nullptr;
    bool m_bLoaded = false;
};

class CPPPPropPage1 : public CPPPPropPage {
    Q_OBJECT
public:
    explicit CPPPPropPage1(QWidget* parent);

    void OnInitDialog();
    void DoDataExchange(CDataExchange* pDX) override;

    int m_nConnectType = -1;
    QString m_strPhone;
    QString m_strLocalIp;
    QString m_strRemoteIp;
    QString m_strUser;
    QString m_strPassword;
    CVelkadmApp* m_pApp = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class CPPPPropPage2 : public CPPPPropPage {
    Q_OBJECT
public:
    explicit CPPPPropPage2(QWidget* parent);

    void OnInitDialog();
    void DoDataExchange(CDataExchange* pDX) override;
    void OnPortClicked(int index);

    int m_nPort = -1;
    QString m_strRetries;
    QString m_strRedialSeconds;
    QString m_strAbortKeywords;
    QString m_strDialScript;
    QString m_strLoginScript;
    int m_bFlowControl = 0;
    int m_nParity = 0;
    int m_nSpeed = -1;

protected:
    void showEvent(QShowEvent* event) override;
};

class CPPPPropPage3 : public CPPPPropPage {
    Q_OBJECT
public:
    explicit CPPPPropPage3(QWidget* parent);

    void OnInitDialog();
    void DoDataExchange(CDataExchange* pDX) override;

    QString m_strAuthName;
    QString m_strAuthPassword;
    int m_nAuthType = -1;
};

class CPPPPropPage4 : public CPPPPropPage {
    Q_OBJECT
public:
    explicit CPPPPropPage4(QWidget* parent);

    void OnInitDialog();
    void DoDataExchange(CDataExchange* pDX) override;
    // The port groups work while multi-link is on, and never on the VK-M.
    void OnMultilinkClicked();

    int m_nPorts[PPP_MULTILINK_PORTS] = {-1, -1, -1, -1};
    int m_bMultilink = 0;
    QGroupBox* m_pPortGroups[PPP_MULTILINK_PORTS] = {};

protected:
    void showEvent(QShowEvent* event) override;
};

// The sheet makes a page when its tab is first shown, as a sheet of
// dialog pages does: a page never opened takes no part in the exchange.
class CPPPPropShet : public QTabWidget {
    Q_OBJECT
public:
    static constexpr int PAGE_COUNT = 4;

    explicit CPPPPropShet(QWidget* parent);

    // The page at that tab, or null while it was never shown.
    CPPPPropPage* Page(int index) const;
    CPPPPropPage* CreatePage(int index);

    CPPPPropPage1* m_pGeneral = nullptr;
    CPPPPropPage2* m_pConnection = nullptr;
    CPPPPropPage3* m_pMisc = nullptr;
    CPPPPropPage4* m_pMultilink = nullptr;

private:
    QWidget* m_pTabs[PAGE_COUNT] = {};
};

class CPppPanel : public CSectionPanel {
    Q_OBJECT
public:
    explicit CPppPanel(QWidget* parent);

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void Default() override;
    void OnUpdateDefault(CCmdUI* ui) override;
    bool Reload() override;
    bool Save(CDataExchange* pDX) override;

    uint32_t* GetSectionFlags() override;
    QByteArray GetSectionBytes() const override;

    CPPPPropShet* m_pSheet = nullptr;
    QLabel* m_pNote = nullptr;

private:
    // The VK-S has no PPP: the note stands in for the sheet.
    void ShowForProduct();

    QLabel* m_pTitle = nullptr;
};
