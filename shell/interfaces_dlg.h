// interfaces_dlg.h -- the appliance's logical interfaces, each switched on
// or off by a double click.
#pragma once

#include <QDialog>

#include "config/netinfo_rec.h"

class QTreeWidget;
class QTreeWidgetItem;

constexpr int IDD_INTERFACES = 212;
constexpr int IDC_INTERFACE_LIST = 1238;
// The enabled bit of the interface's options byte.
constexpr uint32_t IFACE_STATE_ENABLED = 0x4;

class CInterfacesDlg : public QDialog {
    Q_OBJECT
public:
    // table: the appliance's interface table, changed in place.
    CInterfacesDlg(iface_rec* table, QWidget* parent);

    // The line of a record: name, NIC, type and state.
    static QStringList LineTexts(const iface_rec& record);
    // Switches the record of a line on or off and shows it so.
    void ToggleLine(int line);

    QTreeWidget* m_List;

private:
    void Fill();
    iface_rec* m_pTable;
};
