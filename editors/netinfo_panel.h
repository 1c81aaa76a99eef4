// netinfo_panel.h -- the Network Information panel: the logical interfaces in
// a grid, the NICs of the section as a read-only list, the host name and the
// default route; it keeps the application's list of interface names.
#pragma once

#include <QFontMetrics>
#include <QString>
#include <QStringList>
#include <QVector>

#include "config/netinfo_rec.h"
#include "config/nic_names.h"
#include "editors/config_grid.h"
#include "shell/section_panel.h"

class QComboBox;
class QListWidget;

constexpr int IDD_NETINFO_PANEL = 148;
constexpr int IDR_NETINFO_LAYOUT = 228;
constexpr int IDC_NETINFO_GRID = 1024;
constexpr int IDC_NIC_LIST = 1237;
constexpr int IDC_HOST_NAME = 1036;
constexpr int IDC_DEFAULT_ROUTE = 1037;
// The text limits of the host name and the default route.
constexpr int HOST_NAME_MAX_CHARS = 51;
constexpr int DEFAULT_ROUTE_MAX_CHARS = 15;

// The NIC drivers the console knows without an appliance, with their unit
// counts; the table ends at the first row whose count is 0 or less.
struct nic_driver {
    const char* prefix;
    int units;
};
extern const nic_driver g_NicDrivers[];

// The name shown for a NIC's media word in a name table: the first row
// whose bit is set in media & mask, else fallback.
// Where the NIC list's columns start, in pixels: the dialog's stops, each
// moved right so that the widest text of the column before it (captions
// included) ends before it.
QVector<int> NicTabStops(const QFontMetrics& metrics, const QStringList& lines);
QString NicMediaName(const nic_name* table, uint32_t media, uint32_t mask, const QString& fallback);

// Column 1 the name, 2 the type, 3 DHCP, 4 the address, 5 the netmask,
// 6 the NIC ("???" for none).
class CInterfaceGrid : public CConfigGrid {
    Q_OBJECT
public:
    static constexpr ROWCOL COL_NAME = 1;
    static constexpr ROWCOL COL_TYPE = 2;
    static constexpr ROWCOL COL_DHCP = 3;
    static constexpr ROWCOL COL_ADDRESS = 4;
    static constexpr ROWCOL COL_NETMASK = 5;
    static constexpr ROWCOL COL_NIC = 6;

    explicit CInterfaceGrid(QWidget* parent = nullptr);

    CGridStyle m_NicStyle;
    CGridStyle m_TypeStyle;
    QString m_strNicChoices;
    QString m_strTypeChoices;

protected:
    void OnGridInitialUpdate() override;
    bool CanMakeCellCurrent(ROWCOL row, ROWCOL col, bool for_selection) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Column 1 takes what the other columns leave of the window's width.
    void FitNameColumn();
};

class CNetworkInfoPanel : public CSectionPanel {
    Q_OBJECT
public:
    explicit CNetworkInfoPanel(QWidget* parent);

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void ClearFields() override;
    void Insert() override;
    void OnUpdateInsert(CCmdUI* ui) override;
    void Delete() override;
    void OnUpdateDelete(CCmdUI* ui) override;
    bool Reload() override;
    bool Save(CDataExchange* pDX) override;

    uint32_t* GetSectionFlags() override;
    QByteArray GetSectionBytes() const override;
    // The section as a commit of the controls would leave it.
    QByteArray GetSnapshotBytes() const override;

    // Writes the interface into grid row index + 1 and puts its name into
    // the application's interface names.
    void WriteInterfaceRow(const netinfo_rec& netinfo, const iface_rec& entry, int index);

    // Made in the constructor's body: the panel sees events from the start.
    CInterfaceGrid* m_pInterfaceGrid = nullptr;
    QListWidget* m_NicList = nullptr;
    QComboBox* m_DefaultRouteCombo = nullptr;
    QString m_strHostName;
    QString m_strDefaultRoute;

protected:
    bool PreTranslateMessage(QObject* receiver, QEvent* event) override;
    void OnSetFocusDefaultRoute();
    void OnKillFocusDefaultRoute();

private:
    void FillControls(const netinfo_rec& netinfo);
    // The section rebuilt from the grid and the two texts, over a copy of
    // the section (the NICs stay as they are).
    void BuildRecord(netinfo_rec* netinfo) const;
    bool IsDefaultRouteWidget(const QObject* object) const;

    bool m_bDefaultRouteFocused = false;
    QString m_strRouteOnFocus;
};
