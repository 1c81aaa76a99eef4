// vpn_panel.h -- the VPN editor: the list of VPNs in a grid, a form above it
// that edits the VPN of the current row (manual keying or IKE), and the
// local pre-shared key that every IKE VPN shares.
#pragma once

#include <QFont>
#include <QString>

#include <cstdint>

#include "config/config_image.h"
#include "editors/list_panel.h"
#include "editors/vpn_grid.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class CIPAddressCtrl;

constexpr int IDD_VPN_PANEL = 239;
constexpr int IDC_VPN_GRID = 1259;
constexpr int IDC_VPN_DISABLED = 1257;
constexpr int IDC_VPN_DESCRIPTION = 1258;
constexpr int IDC_VPN_SOURCE = 1390;
constexpr int IDC_VPN_DESTINATION = 1391;
constexpr int IDC_VPN_SRC_IP = 1405;
constexpr int IDC_VPN_SRC_MASK = 1406;
constexpr int IDC_VPN_DST_IP = 1407;
constexpr int IDC_VPN_DST_MASK = 1408;
constexpr int IDC_VPN_LOCAL_GATEWAY = 1013;
constexpr int IDC_VPN_REMOTE_GATEWAY = 1014;
constexpr int IDC_VPN_SPI_IN = 1015;
constexpr int IDC_VPN_SPI_OUT = 1019;
constexpr int IDC_VPN_AH_KEY = 1016;
constexpr int IDC_VPN_ESP_KEY = 1017;
constexpr int IDC_VPN_REMOTE_KEY = 1020;
constexpr int IDC_VPN_HASH = 1144;
constexpr int IDC_VPN_ENCRYPTION = 1145;
constexpr int IDC_VPN_AH_FORMAT = 1146;
constexpr int IDC_VPN_ESP_FORMAT = 1147;
constexpr int IDC_VPN_REMOTE_FORMAT = 1148;
constexpr int IDC_VPN_PFS_GROUP = 1402;
constexpr int IDC_VPN_MANUAL = 1366;
constexpr int IDC_VPN_IKE = 1367;
constexpr int IDC_VPN_MODE_GROUP = 1363;
constexpr int IDC_VPN_LOCAL_KEY = 1021;
constexpr int IDC_VPN_LOCAL_KEY_FORMAT = 1149;
constexpr int IDC_VPN_LOCAL_KEY_LABEL = 1377;
constexpr int IDC_VPN_EDIT_LOCAL_KEY = 1378;
// Shows the local key in the clear while checked.
constexpr int IDC_VPN_SHOW_LOCAL_KEY = 1379;

// The smallest security parameter index a manual VPN may use.
constexpr uint32_t VPN_MIN_SPI = 4096;

class CVpnPanel : public CListPanel {
    Q_OBJECT
public:
    explicit CVpnPanel(QWidget* parent);

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void Insert() override;
    void Delete() override;

    uint32_t* GetSectionFlags() override;
    QByteArray GetSectionBytes() const override;
    QByteArray GetSnapshotBytes() const override;

    CVpnListGrid* GetVpnGrid() const { return m_pVpnGrid; }
    // The row whose VPN the form shows and is committed into; -1: none.
    int GetShownRow() const { return m_nShownRow; }

    // The inbound and outbound SPI as last exchanged with their edits.
    uint32_t m_nSpiIn = VPN_MIN_SPI;
    uint32_t m_nSpiOut = VPN_MIN_SPI;

protected:
    void InitGrid() override;
    void AddRow(const void* record, bool select, int after_row) override;
    // Rows are checked by the panel's own commit.
    void ValidateRow(CDataExchange*, ROWCOL) override {}
    void NewRecord(void* record) override;
    size_t RecordSize() const override { return sizeof(vpn_rec); }
    int EntryCount() const override;
    const void* Entry(int index) const override;
    bool StoreRows() override;
    bool ReloadSection() override;
    bool SaveSection(config_store* store) override;

    void resizeEvent(QResizeEvent* event) override;

private:
    vpns_rec& Vpns() const { return m_pDocument->m_Config.vpns; }
    void BuildForm();

    void OnRowChanged(int row, int previous);
    void OnDisabledClicked();
    void OnDescriptionChanged(const QString& text);
    void OnModeClicked();
    void OnEditLocalKey();
    void OnAddressChosen(bool source);

    // The row becomes the shown row and the form shows its VPN.
    void ShowRow(ROWCOL row);
    void RecordToForm(const CVpnEntry& entry);
    // The form read over the stored entry: what the form cannot show (a
    // range, bits it has no control for, an algorithm it does not list, a
    // name no longer among the objects) stays as stored.
    CVpnEntry FormToRecord(const CVpnEntry& stored) const;
    // The form into the shown row, when the user changed it; with validate
    // the row is then checked, and a refusal shows its message and fails
    // the exchange.
    void CommitShownRow(CDataExchange* pDX, bool validate);
    // The commit of the shown row and its checks before the current cell
    // leaves it; false when they refused.
    bool LeaveRowCheck();
    // The checks of a row's record; false with the control to focus and
    // the message.
    bool CheckRecord(const vpn_rec& record, int* control, QString* message) const;
    [[noreturn]] void FailAt(CDataExchange* pDX, int control, const QString& message);

    void ClearForm();
    void EnableForm(bool enable);
    // The group title, the control sets and the algorithm choices of the mode.
    void ApplyMode(bool ike);
    void FillAddressList(QComboBox* combo, const QString& exclude);
    void ShowAddress(const address_ref& ref, QComboBox* combo, CIPAddressCtrl* ip, CIPAddressCtrl* mask);
    address_ref ReadAddress(const address_ref& stored, QComboBox* combo, CIPAddressCtrl* ip,
                            CIPAddressCtrl* mask) const;
    void EnableAddressPair(QComboBox* combo, bool form_enabled);
    void ShowLocalKey();

    CVpnListGrid* m_pVpnGrid;
    QWidget* m_pForm = nullptr;
    QCheckBox* m_pDisabled = nullptr;
    QLineEdit* m_pDescription = nullptr;
    QComboBox* m_pSource = nullptr;
    QComboBox* m_pDestination = nullptr;
    CIPAddressCtrl* m_pSrcIp = nullptr;
    CIPAddressCtrl* m_pSrcMask = nullptr;
    CIPAddressCtrl* m_pDstIp = nullptr;
    CIPAddressCtrl* m_pDstMask = nullptr;
    CIPAddressCtrl* m_pLocalGateway = nullptr;
    CIPAddressCtrl* m_pRemoteGateway = nullptr;
    QLineEdit* m_pSpiIn = nullptr;
    QLineEdit* m_pSpiOut = nullptr;
    QLineEdit* m_pAhKey = nullptr;
    QLineEdit* m_pEspKey = nullptr;
    QLineEdit* m_pRemoteKey = nullptr;
    QComboBox* m_pHash = nullptr;
    QComboBox* m_pEncryption = nullptr;
    QComboBox* m_pAhFormat = nullptr;
    QComboBox* m_pEspFormat = nullptr;
    QComboBox* m_pRemoteFormat = nullptr;
    QComboBox* m_pPfsGroup = nullptr;
    QRadioButton* m_pManual = nullptr;
    QRadioButton* m_pIke = nullptr;
    QGroupBox* m_pModeGroup = nullptr;
    QLineEdit* m_pLocalKey = nullptr;
    QLineEdit* m_pLocalKeyFormat = nullptr;
    QCheckBox* m_pShowLocalKey = nullptr;
    QFont m_KeyFont;

    int m_nShownRow = -1;
    // What the form read as right after it showed its row: a commit stores
    // the form only when it reads otherwise now.
    CVpnEntry m_Baseline;
};
