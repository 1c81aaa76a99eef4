// port_helper_dlg.h -- the Port Number Helper: a list of well-known
// services or a range of ports, written into a port field of the filter
// rule form.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>

class CVelkadmDoc;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

constexpr int IDD_PORT_HELPER = 186;
constexpr int IDC_PORT_USE_LIST = 1178;
constexpr int IDC_PORT_USE_RANGE = 1177;
constexpr int IDC_PORT_LIST = 1172;
constexpr int IDC_PORT_RANGE_GROUP = 1179;
constexpr int IDC_PORT_START_LABEL = 1133;
constexpr int IDC_PORT_START = 1011;
constexpr int IDC_PORT_END_LABEL = 1134;
constexpr int IDC_PORT_END = 1012;
constexpr int IDC_PORT_DONE = 2;
constexpr int IDC_PORT_APPLY = 1175;
constexpr int IDC_PORT_CLEAR = 1176;
constexpr int IDC_PORT_EXPERT = 1014;
constexpr int IDC_PORT_SORT = 1018;
// Most ports a rule's end lists.
constexpr int PORT_HELPER_MAX_PORTS = 12;

// The service texts, "port<tab>keyword description", in the order the
// helpers last sorted them (process-wide).
extern const char* g_ServiceTable[];
extern const int g_nServiceCount;
// True while the table is in name order.
extern bool g_bServicesByName;
// Sorts the table by port number or by name.
void SortServiceTable(bool by_name);

class CPortHelperDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPortHelperDlg(QWidget* parent);

    // The field the helper serves and the form control that follows it; a
    // helper shown follows the field's ports as they are typed.
    void SetTarget(QLineEdit* field, int next_control_id);
    QLineEdit* GetTarget() const { return m_pTarget; }

    // The buttons' work, also reached by the tests.
    bool OnApply();
    void OnDone();
    void OnClear();
    void OnSortByName();
    void SetRangeMode(bool range);

    QListWidget* m_pList;
    QRadioButton* m_pUseList;
    QRadioButton* m_pUseRange;
    QLineEdit* m_pStart;
    QLineEdit* m_pEnd;
    QCheckBox* m_pExpert;
    QCheckBox* m_pSort;
    QPushButton* m_pDone;

signals:
    // The target field holds its final text (applied, or left as it was by
    // Done): the rule reads it now.
    void Applied(QLineEdit* field);
    // The focus should move on to this form control.
    void NextControl(int control_id);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillList();
    void OnSelectionChanged();
    // "<ALL>" is chosen exactly when no service is.
    void KeepAllRule();
    // The mode, list selection and range of the target field's text.
    void LoadFromTarget();
    // Selects the entry of each port text (an entry of its own for a port
    // the table lacks); none selects "<ALL>".
    void SelectPorts(const QStringList& ports);
    // The list row of the port text's entry, or -1.
    int FindService(const QString& port) const;

    QPointer<QLineEdit> m_pTarget;
    QMetaObject::Connection m_TargetEdits;
    int m_nNextControl = 0;
    bool m_bSelecting = false;
    // The user changed the choice since it was shown or applied: only then
    // does Done write it into the field.
    bool m_bChanged = false;
    // The user clicked into the helper since it was shown: from then on it
    // may have the keyboard.
    bool m_bEntered = false;
    // The activation that the window system gives a window as it appears is
    // still to come; it is handed back to the field.
    bool m_bShowActivationDue = false;
    QElapsedTimer m_Shown;
    QGroupBox* m_pRangeGroup;
    QLabel* m_pStartLabel;
    QLabel* m_pEndLabel;
};
