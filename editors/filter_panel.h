// filter_panel.h -- the filter list panels (remote access, outbound and IP
// pass-through filters): the list of rules in a grid, a form that edits
// the current rule in place, the panels' own filter clipboard, and the
// text forms of a rule end's ports.
#pragma once

#include <QString>

#include <vector>

#include "config/filter_rec.h"
#include "config/section_list.h"
#include "editors/filter_grid.h"
#include "shell/section_panel.h"

class CPortHelperDlg;
class QCheckBox;
class QComboBox;
class QLineEdit;

constexpr int IDD_FILTERS_PANEL = 181;
constexpr int IDC_FILTER_GRID = 1167;
constexpr int IDC_FILTER_DESCRIPTION = 1150;
constexpr int IDC_FILTER_TYPE = 1153;
constexpr int IDC_FILTER_INTERFACE = 1151;
constexpr int IDC_FILTER_PROTOCOL = 1152;
constexpr int IDC_FILTER_TIME_BASE = 1154;
constexpr int IDC_FILTER_LOG = 1155;
constexpr int IDC_FILTER_DISABLED = 1201;
constexpr int IDC_FILTER_ALARM = 1169;
constexpr int IDC_FILTER_EMAIL = 1156;
constexpr int IDC_FILTER_ICMP = 1157;
constexpr int IDC_FILTER_PAGER = 1158;
constexpr int IDC_FILTER_SNMP = 1159;
constexpr int IDC_FILTER_STOP_INTERFACE = 1160;
constexpr int IDC_FILTER_BROADCAST = 1168;
constexpr int IDC_FILTER_SRC_OBJECT = 1144;
constexpr int IDC_FILTER_SRC_IP = 1161;
constexpr int IDC_FILTER_SRC_MASK = 1162;
constexpr int IDC_FILTER_SRC_PORTS = 1163;
constexpr int IDC_FILTER_DST_OBJECT = 1145;
constexpr int IDC_FILTER_DST_IP = 1166;
constexpr int IDC_FILTER_DST_MASK = 1165;
constexpr int IDC_FILTER_DST_PORTS = 1164;
// Insert is offered below this many rules.
constexpr ROWCOL FILTERS_INSERT_LIMIT = 400;

// The port text of one end: "80", "21, 23, 80", or a range "1024-65535".
// Answers the number of ports written.
int FormatPortSpec(int count, const uint16_t* ports, int range, QString* text);
// Reads a port text into the end's port fields (zeroed first). False for a
// text that is not a port list or range; message_id is then the message
// that says why, or 0.
bool ParsePortSpec(const QString& text, filter_end* end, int* message_id);

// The records of the last Copy or Cut of any filter panel, emptied when a
// filter panel goes.
extern std::vector<filter_rec> g_FilterClipboard;

class CFilterBasePanel : public CSectionPanel {
    Q_OBJECT
public:
    CFilterBasePanel(int template_id, int filter_type, const QString& title, QWidget* parent);
    ~CFilterBasePanel() override;

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    void Insert() override;
    void OnUpdateInsert(CCmdUI* ui) override;
    void Delete() override;
    void OnUpdateDelete(CCmdUI* ui) override;
    void Copy() override;
    void OnUpdateCopy(CCmdUI* ui) override;
    void Cut() override;
    void OnUpdateCut(CCmdUI* ui) override;
    void Paste() override;
    void OnUpdatePaste(CCmdUI* ui) override;
    void PasteInsert() override;
    void OnUpdatePasteInsert(CCmdUI* ui) override;
    void Default() override;
    void OnUpdateDefault(CCmdUI* ui) override;
    bool Reload() override;
    bool Save(CDataExchange* pDX) override;

    uint32_t* GetSectionFlags() override;
    QByteArray GetSectionBytes() const override;
    QByteArray GetSnapshotBytes() const override;

    int GetFilterType() const { return m_nFilterType; }
    // Shows the rule of the row in the form (nothing for a row without one).
    void ShowRule(int row);
    // Enables or disables the form; the "Disabled" box stays as asked by
    // enable_disabled_box.
    void EnableForm(bool enable, bool enable_disabled_box);
    // The protocol and time base choices from the document.
    void FillDocumentChoices();

    CFilterGrid* m_pGrid;
    CPortHelperDlg* m_pPortHelper = nullptr;

public slots:
    void OnCurrentRowMoved(int row, int previous);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    section_list<filter_rec>* List() const;
    void BuildForm();
    void ConnectForm();
    void MarkModified();
    // The current row's rule, or null.
    filter_rec* CurrentRule() const;
    void SetOption(uint32_t bit, bool on);
    void ShowAddress(const filter_end& end, bool disabled, QComboBox* object, QComboBox* ip, QComboBox* mask,
                     QLineEdit* ports);
    void OnObjectChosen(bool source);
    void OnAddressLeft(QComboBox* combo);
    void OnPortsLeft(QLineEdit* field);
    bool StoreRows();
    void FocusControl(int id);
    // No rule in the form: every control disabled until a row is chosen.
    void ShowNoRule();
    // The rule the form shows, while its row is there; null otherwise.
    filter_rec* ShownRule() const;
    // The address combo (or its edit) a focus event is for, or null.
    QComboBox* AddressCombo(QObject* watched) const;
    // What an address field shows, when it is an address, into the rule.
    bool TakeAddress(filter_rec* rule, QComboBox* combo);
    // What a port field shows into the rule; false (ports kept, message_id
    // set) for a text that is no port list or range.
    bool TakePorts(filter_rec* rule, QLineEdit* field, int* message_id);
    // What the address and port fields show into the shown rule, so that
    // nothing typed waits for the field to be left. False for a port text
    // that does not read: *field and *message_id say which and why.
    bool TakeFormFields(QLineEdit** field, int* message_id);
    // The same before an edit command: a port text that does not read is
    // reported and focused, and the command does not run.
    bool TakeFormFieldsOrReport();
    // The message of a port field left with a text that does not read,
    // once the focus has settled.
    void PostPortError(QLineEdit* field, int message_id);

    int m_nFilterType;
    bool m_bInitialized = false;
    QLineEdit* m_pDescription = nullptr;
    QComboBox* m_pType = nullptr;
    QComboBox* m_pInterface = nullptr;
    QComboBox* m_pProtocol = nullptr;
    QComboBox* m_pTimeBase = nullptr;
    QComboBox* m_pLog = nullptr;
    QCheckBox* m_pDisabled = nullptr;
    QComboBox* m_pSrcObject = nullptr;
    QComboBox* m_pSrcIp = nullptr;
    QComboBox* m_pSrcMask = nullptr;
    QLineEdit* m_pSrcPorts = nullptr;
    QComboBox* m_pDstObject = nullptr;
    QComboBox* m_pDstIp = nullptr;
    QComboBox* m_pDstMask = nullptr;
    QLineEdit* m_pDstPorts = nullptr;
    QWidget* m_pForm = nullptr;
    // The entry of the rule shown in the form, or null.
    CFilterEntry* m_pShownEntry = nullptr;
    // The port field whose posted message is still to come, or null.
    QLineEdit* m_pPendingPortError = nullptr;
};

class CRemoteAccessFiltersPanel : public CFilterBasePanel {
    Q_OBJECT
public:
    explicit CRemoteAccessFiltersPanel(QWidget* parent);
};

class COutboundFiltersPanel : public CFilterBasePanel {
    Q_OBJECT
public:
    explicit COutboundFiltersPanel(QWidget* parent);
};

class CPassThroughFiltersPanel : public CFilterBasePanel {
    Q_OBJECT
public:
    explicit CPassThroughFiltersPanel(QWidget* parent);
};
