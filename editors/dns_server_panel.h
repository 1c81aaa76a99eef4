// dns_server_panel.h -- the DNS server panel: the service switch, the
// server's names and contact, its secondary names and subnets, and one tab
// per domain with the domain's form, mail exchangers and host grid.
#pragma once

#include <QByteArray>
#include <QString>

#include "config/dns_rec.h"
#include "editors/cell_edit.h"
#include "editors/dns_domain.h"
#include "shell/section_panel.h"

class CDnsServerGrid;
class CIPAddressCtrl;
class CSectionTabCtrl;
class QCheckBox;
class QLineEdit;
class QPushButton;

constexpr int IDD_DNS_SERVER_PANEL = 252;
constexpr int IDC_DNSS_ENABLE = 1412;
constexpr int IDC_DNSS_PRIMARY = 1296;
constexpr int IDC_DNSS_CONTACT = 1297;
constexpr int IDC_DNSS_SECONDARY_LIST = 1301;
constexpr int IDC_DNSS_SECONDARY_ADD = 1299;
constexpr int IDC_DNSS_SECONDARY_DELETE = 1300;
constexpr int IDC_DNSS_SUBNET_LIST = 1298;
constexpr int IDC_DNSS_SUBNET_ADD = 1303;
constexpr int IDC_DNSS_SUBNET_DELETE = 1302;
constexpr int IDC_DNSS_DOMAIN_TABS = 1295;
constexpr int IDC_DNSS_DOMAIN_DISABLE = 1257;
constexpr int IDC_DNSS_DESCRIPTION = 1258;
constexpr int IDC_DNSS_DOMAIN_NAME = 1288;
constexpr int IDC_DNSS_DOMAIN_ADDRESS = 1304;
constexpr int IDC_DNSS_MAIL_LIST = 1311;
constexpr int IDC_DNSS_MAIL_ADD = 1305;
constexpr int IDC_DNSS_MAIL_DELETE = 1306;
constexpr int IDC_DNSS_HOST_GRID = 1399;
constexpr int IDC_DNSS_HOST_ADD = 1308;
constexpr int IDC_DNSS_HOST_DELETE = 1310;
constexpr int IDC_DNSS_CELL_EDIT = 140;

// What the section stores: secondary names, subnets, mail exchangers.
constexpr int DNSS_MAX_NETWORKS = 80;
constexpr int DNSS_PRIMARY_CHARS = 79;
constexpr int DNSS_CONTACT_CHARS = 127;
constexpr int DNSS_REVERSE_ZONE_CHARS = 119;

// A report list whose presses its panel hears with their position (on a
// row or beside them); double clicks as the click list gives them.
class CCellListCtrl : public CClickListCtrl {
    Q_OBJECT
public:
    using CClickListCtrl::CClickListCtrl;

signals:
    void CellPressed(const QPoint& pos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class CDnsServerPanel : public CSectionPanel {
    Q_OBJECT
public:
    // The list the in-place editor is typing into.
    enum { EDIT_SUBNET = 0, EDIT_MAIL = 2, EDIT_SECONDARY = 3 };

    explicit CDnsServerPanel(QWidget* parent);
    ~CDnsServerPanel() override;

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
    QByteArray GetSnapshotBytes() const override;

    int m_nEditTarget = EDIT_SUBNET;
    QCheckBox* m_EnableCheck = nullptr;
    CCellListCtrl* m_MailList = nullptr;
    QPushButton* m_MailDelButton = nullptr;
    QPushButton* m_HostDelButton = nullptr;
    CIPAddressCtrl* m_DomainAddr = nullptr;
    QPushButton* m_MailAddButton = nullptr;
    QPushButton* m_HostAddButton = nullptr;
    QCheckBox* m_DisableCheck = nullptr;
    QLineEdit* m_DomainNameEdit = nullptr;
    QLineEdit* m_DescriptionEdit = nullptr;
    QPushButton* m_SubnetDelButton = nullptr;
    QPushButton* m_SubnetAddButton = nullptr;
    CCellListCtrl* m_SecondaryList = nullptr;
    CCellListCtrl* m_SubnetList = nullptr;
    QPushButton* m_SecondaryDelButton = nullptr;
    QPushButton* m_SecondaryAddButton = nullptr;
    QString m_strContact;
    QString m_strPrimary;
    CSectionTabCtrl* m_DomainTabs = nullptr;
    CDnsServerGrid* m_HostGrid = nullptr;
    // The list cell being typed into: item and column.
    struct {
        int item = -1;
        int sub_item = 0;
    } m_EditItem;
    CCellEdit* m_CellEdit = nullptr;
    int m_nCurrentDomain = -1;
    CDnsDomainArray m_Domains;

    void ShowDomain(int domain);
    void CommitDomain(int domain);
    void EnableDomainControls(bool enable);
    void ShowDomainControls(bool show);
    void EnableServerControls(bool enable);

public slots:
    void OnAddSubnet();
    void OnDeleteSubnet();
    void OnAddSecondary();
    void OnDeleteSecondary();
    void OnAddMailExchanger();
    void OnDeleteMailExchanger();
    void OnAddHost();
    void OnDeleteHost();
    void OnDisableClicked();
    void OnEnableClicked();
    void OnDomainTabChanged();
    void OnKillFocusDomainName();
    void OnSubnetListClick(const QPoint& pos);
    void OnMailListClick(const QPoint& pos);
    void OnSecondaryDblClk(const QPoint& pos);
    void OnKillFocusCellEdit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    dnss_rec& Section() const;
    // The working copy of a domain, or null for an index no domain has.
    CDnsDomain* Domain(int index);
    bool EnableTicked() const;
    // The domain as its form shows it now (the shown domain's form over
    // the working copy), without storing anything.
    CDnsDomain DomainFromForm(const CDnsDomain& domain) const;
    // The section as a commit would build it from the controls and the
    // working copies, with arrays of its own; false when they cannot be had.
    bool BuildSection(dnss_rec* section) const;
    // Stores the in-place edit; false when its text was refused (the cell
    // keeps its old value, the message was shown).
    bool StoreCellEdit();
    void StartCellEdit(CCellListCtrl* list, int item, int column);
    // "+" buttons follow the lists' counts.
    void UpdateAddButtons();
    void RemoveMailItem(int item);
    // Whether the typed netmask may be stored (the checks of the grid
    // netmask cells, expert mode's question included).
    bool AcceptNetmask(const QString& text) const;

    bool m_bFilling = false;
};
