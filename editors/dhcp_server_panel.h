// dhcp_server_panel.h -- the DHCP server panel: the service switch, the
// list of subnets, and the form of the subnet of the active row with its
// range, lease, servers, domain and exclusion ranges.
#pragma once

#include <QString>

#include <vector>

#include "config/dns_rec.h"
#include "editors/config_grid.h"
#include "editors/ip_address.h"
#include "shell/section_panel.h"

class CCellEdit;
class CClickListCtrl;
class CIPAddressCtrl;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QScrollBar;

constexpr int IDD_DHCP_SERVER_PANEL = 247;
constexpr int IDC_DHCP_SERVICE = 1415;
constexpr int IDC_DHCP_SUBNET_GRID = 1291;
constexpr int IDC_DHCP_SUBNET_ENABLED = 1290;
constexpr int IDC_DHCP_DESCRIPTION = 1012;
constexpr int IDC_DHCP_BEGIN = 1270;
constexpr int IDC_DHCP_END = 1272;
constexpr int IDC_DHCP_NETMASK = 1271;
constexpr int IDC_DHCP_EXCLUSIONS = 1294;
constexpr int IDC_DHCP_ADD_EXCLUSION = 1275;
constexpr int IDC_DHCP_DELETE_EXCLUSION = 1276;
constexpr int IDC_DHCP_DAYS_SPIN = 1278;
constexpr int IDC_DHCP_DAYS = 1279;
constexpr int IDC_DHCP_HOURS_SPIN = 1280;
constexpr int IDC_DHCP_HOURS = 1281;
constexpr int IDC_DHCP_MINUTES_SPIN = 1282;
constexpr int IDC_DHCP_MINUTES = 1283;
constexpr int IDC_DHCP_NAME_SERVER = 1277;
constexpr int IDC_DHCP_DOMAIN = 1288;
constexpr int IDC_DHCP_ROUTE = 1289;
constexpr int IDC_DHCP_POOL_GROUP = 1337;
constexpr int IDC_DHCP_LEASE_GROUP = 1344;
constexpr int IDC_DHCP_CELL_EDIT = 140;
constexpr int IDR_DHCP_SUBNETS_LAYOUT = 249;
// The appliance serves at most this many subnets.
constexpr ROWCOL DHCPS_MAX_SUBNETS = 20;

// A subnet of a grid row: the whole record.
class CDhcpSubnet {
public:
    CDhcpSubnet();
    explicit CDhcpSubnet(const dhcps_subnet_rec& record);

    QString GetDescription() const;
    QString GetDomain() const;
    CIPAddress GetBegin() const { return CIPAddress(m_Subnet.begin); }
    CIPAddress GetEnd() const { return CIPAddress(m_Subnet.end); }
    CIPAddress GetMask() const { return CIPAddress(m_Subnet.netmask); }
    CIPAddress GetNameServer() const { return CIPAddress(m_Subnet.name_server); }
    CIPAddress GetDefaultRoute() const { return CIPAddress(m_Subnet.gateway); }

    dhcps_subnet_rec m_Subnet;
};

// Range and description of each subnet; read-only, one subnet per row.
class CDhcpSubnetGrid : public CConfigGrid {
    Q_OBJECT
public:
    explicit CDhcpSubnetGrid(QWidget* parent = nullptr);

    void ClearRows();
    // Appends the subnet as the new last row; answers the row count.
    ROWCOL AddSubnetRow(const CDhcpSubnet& subnet, bool select, int row);
    // The subnet into the row (-1: the current cell's row; nothing without one).
    void WriteSubnetRow(const CDhcpSubnet& subnet, int row);
    // The subnet of the row (-1: the current cell's row); an empty one for
    // a row the grid does not hold.
    void GetSubnet(CDhcpSubnet& subnet, int row) const;
    int GetSubnetCount() const { return static_cast<int>(m_Subnets.size()); }
    ROWCOL DeleteSelectedRows() override;
    size_t GetRecordSize() override { return sizeof(dhcps_subnet_rec); }

protected:
    void OnGridInitialUpdate() override;
    bool CanMakeCellCurrent(ROWCOL row, ROWCOL col, bool for_selection) override;

private:
    // The row of a subnet the grid holds (-1: the current cell's row).
    bool SubnetRow(int row, ROWCOL* target) const;

    std::vector<CDhcpSubnet> m_Subnets;
};

class CDhcpServerPanel : public CSectionPanel {
    Q_OBJECT
public:
    explicit CDhcpServerPanel(QWidget* parent);
    ~CDhcpServerPanel() override;

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void Insert() override;
    void OnUpdateInsert(CCmdUI* ui) override;
    void Delete() override;
    void OnUpdateDelete(CCmdUI* ui) override;
    bool Reload() override;
    bool Save(CDataExchange* pDX) override;

    uint32_t* GetSectionFlags() override;
    QByteArray GetSectionBytes() const override;

    QPushButton* m_AddButton = nullptr;
    QPushButton* m_DeleteButton = nullptr;
    QScrollBar* m_MinutesSpin = nullptr;
    QCheckBox* m_EnabledCheck = nullptr;
    QLineEdit* m_MinutesEdit = nullptr;
    QLineEdit* m_HoursEdit = nullptr;
    QLineEdit* m_DaysEdit = nullptr;
    QLineEdit* m_DomainEdit = nullptr;
    QLineEdit* m_DescriptionEdit = nullptr;
    QScrollBar* m_HoursSpin = nullptr;
    QScrollBar* m_DaysSpin = nullptr;
    CIPAddressCtrl* m_MaskAddr = nullptr;
    CIPAddressCtrl* m_BeginAddr = nullptr;
    CIPAddressCtrl* m_EndAddr = nullptr;
    CIPAddressCtrl* m_NameServerAddr = nullptr;
    CIPAddressCtrl* m_DefaultRouteAddr = nullptr;
    QString m_strDescription;
    QString m_strDomain;
    int32_t m_nDays = 0;
    int32_t m_nHours = 0;
    int32_t m_nMinutes = 0;
    int m_bEnabled = 0;
    CClickListCtrl* m_ExclusionList = nullptr;
    int m_nActiveRow = 0;
    CDhcpSubnetGrid* m_SubnetGrid = nullptr;
    CCellEdit* m_CellEdit = nullptr;
    // The exclusion cell being typed into: list item and column.
    struct {
        int item = -1;
        int sub_item = 0;
    } m_EditItem;

    void ShowSubnet(const CDhcpSubnet& subnet);
    void CommitSubnetForm();
    bool SetSubnetEnabled(bool enabled);
    void SetActiveRow(int row);

public slots:
    void OnAddExclusion();
    void OnDeleteExclusion();
    void OnEnabledClicked();
    void OnServiceClicked();
    void OnKillFocusDescription();
    void OnBeginAddressChanged();
    void OnEndAddressChanged();
    void OnExclusionClicked(int item);
    void OnExclusionDblClk(const QPoint& pos);
    void OnKillFocusCellEdit();
    // The arrows of the lease fields: action is the scroll bar's.
    void OnVScroll(int action, QScrollBar* bar);
    int OnCurrentRowChanged(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void UpdateServiceState();
    void EnableSubnetForm(bool enable);
    void ClearSubnetForm();
    void UpdateAddButton();
    bool ServiceTicked() const;
    void MirrorAddress(CIPAddressCtrl* control, ROWCOL col);

    // Form below the service box, the grid below the form.
    void PlaceControls();

    QWidget* m_pForm = nullptr;
    bool m_bInExchange = false;
};
