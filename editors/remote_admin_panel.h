// remote_admin_panel.h -- the Remote Administration panel: whether the
// appliance runs its web and RMC administration servers, on which ports, and
// whether each may change the configuration.
#pragma once

#include <cstdint>

#include "shell/section_panel.h"

class QGroupBox;

constexpr int IDD_REMOTE_ADMIN_PANEL = 164;
constexpr int IDC_WWW_ENABLE = 1014;
constexpr int IDC_RMC_ENABLE = 1015;
constexpr int IDC_WWW_ALLOW_UPDATES = 1026;
constexpr int IDC_RMC_ALLOW_UPDATES = 1027;
constexpr int IDC_WWW_PORT = 1066;
constexpr int IDC_RMC_PORT = 1067;
constexpr int IDC_WWW_GROUP = 1077;
constexpr int IDC_RMC_GROUP = 1079;
constexpr int IDC_RMC_PORT_LABEL = 1080;
constexpr int IDC_WWW_PORT_LABEL = 1202;

constexpr uint32_t REMOTE_ADMIN_WWW_PORT = 80;
constexpr uint32_t REMOTE_ADMIN_RMC_PORT = 77;

class CRemoteAdminPanel : public CSectionPanel {
    Q_OBJECT
public:
    explicit CRemoteAdminPanel(QWidget* parent);

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void ClearFields() override;
    void Default() override;
    void OnUpdateDefault(CCmdUI* ui) override;
    bool Reload() override;
    bool Save(CDataExchange* pDX) override;

    uint32_t* GetSectionFlags() override;
    QByteArray GetSectionBytes() const override;

    void OnWwwEnable();
    void OnRmcEnable();

    int m_bWwwEnabled = 1;
    int m_bWwwAllowUpdates = 1;
    uint32_t m_nWwwPort = REMOTE_ADMIN_WWW_PORT;
    int m_bRmcEnabled = 1;
    int m_bRmcAllowUpdates = 1;
    uint32_t m_nRmcPort = REMOTE_ADMIN_RMC_PORT;
    QGroupBox* m_WwwGroup = nullptr;
    QGroupBox* m_RmcGroup = nullptr;

private:
    // The allow-updates box and the port of a server follow its Enable box.
    void EnableServerControls(int enable_id, const int (&ids)[3]);
};
