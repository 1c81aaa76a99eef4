// filter_prefs_panel.h -- the filter preferences: logging, alarms, e-mail,
// SNMP and pager notification, stealth mode, the actions for doorknob twists
// and address spoofs, and the connection timeouts, on a sheet of seven pages.
#pragma once

#include <QTabWidget>

#include <initializer_list>

#include "config/filter_rec.h"
#include "shell/section_panel.h"

constexpr int IDD_FILTER_PREFS_PANEL = 173;

// One page of the sheet. It works on the records of the current document,
// and writes back only after it has been filled from them once.
class CFiltPrefPage : public CDialogWnd {
    Q_OBJECT
public:
    explicit CFiltPrefPage(QWidget* parent);

    void DoDataExchange(CDataExchange* pDX) override;
    // The page becomes the one shown.
    virtual void OnSetActive() {}

    bool m_bLoaded = false;

protected:
    // Fills the controls (load) or writes them back (save).
    virtual void Exchange(CDataExchange* pDX, filtparms_rec& parms, timeouts_rec& timeouts) = 0;
    // A check box for one bit of a word.
    static void ExchangeBit(CDataExchange* pDX, int id, uint32_t& word, uint32_t bit);
    // Enables the controls when the box with this id is checked.
    void EnableWith(int box, std::initializer_list<int> ids);
};

class CFiltPrefAlarms : public CFiltPrefPage {
    Q_OBJECT
public:
    explicit CFiltPrefAlarms(QWidget* parent);
    void OnSetActive() override { UpdateData(false); }

protected:
    void Exchange(CDataExchange* pDX, filtparms_rec& parms, timeouts_rec& timeouts) override;
};

class CPrefPropPage1 : public CFiltPrefPage {   // Email Server
    Q_OBJECT
public:
    explicit CPrefPropPage1(QWidget* parent);
    void OnSetActive() override { UpdateData(false); }

protected:
    void Exchange(CDataExchange* pDX, filtparms_rec& parms, timeouts_rec& timeouts) override;
};

class CPrefPropPage4 : public CFiltPrefPage {   // General
    Q_OBJECT
public:
    explicit CPrefPropPage4(QWidget* parent);

protected:
    void Exchange(CDataExchange* pDX, filtparms_rec& parms, timeouts_rec& timeouts) override;
};

class CFiltPrefLog : public CFiltPrefPage {
    Q_OBJECT
public:
    explicit CFiltPrefLog(QWidget* parent);
    void OnSetActive() override { UpdateData(false); }

protected:
    void Exchange(CDataExchange* pDX, filtparms_rec& parms, timeouts_rec& timeouts) override;
};

class CPrefPropPage3 : public CFiltPrefPage {   // Pager
    Q_OBJECT
public:
    explicit CPrefPropPage3(QWidget* parent);
    void OnSetActive() override;

protected:
    void Exchange(CDataExchange* pDX, filtparms_rec& parms, timeouts_rec& timeouts) override;

private:
    void UpdateEnabling();
    bool IsModelM() const;
};

class CPrefPropPage2 : public CFiltPrefPage {   // SNMP
    Q_OBJECT
public:
    explicit CPrefPropPage2(QWidget* parent);
    void OnSetActive() override;

protected:
    void Exchange(CDataExchange* pDX, filtparms_rec& parms, timeouts_rec& timeouts) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class CPrefPropPage5 : public CFiltPrefPage {   // Timeouts
    Q_OBJECT
public:
    explicit CPrefPropPage5(QWidget* parent);

protected:
    void Exchange(CDataExchange* pDX, filtparms_rec& parms, timeouts_rec& timeouts) override;
};

// The seven pages as tabs; a page is made when its tab is first shown.
class CFiltPrefPropSheet : public QTabWidget {
    Q_OBJECT
public:
    static constexpr int PAGE_COUNT = 7;

    explicit CFiltPrefPropSheet(QWidget* parent);

    // The page at that tab, or null while it was never shown.
    CFiltPrefPage* Page(int index) const { return m_pPages[index]; }
    CFiltPrefPage* ShowPage(int index);

private:
    void OnCurrentChanged(int index);

    CFiltPrefPage* m_pPages[PAGE_COUNT] = {};
    QWidget* m_pTabs[PAGE_COUNT] = {};
};

class CFilterPrefsPanel : public CSectionPanel {
    Q_OBJECT
public:
    explicit CFilterPrefsPanel(QWidget* parent);

    bool OnInitDialog() override;
    // The base marks the filter parameters when a commit changed them; the
    // timeouts are a section of their own and are marked the same way.
    bool UpdateData(bool save_and_validate = true) override;
    void DoDataExchange(CDataExchange* pDX) override;
    void Default() override;
    void OnUpdateDefault(CCmdUI* ui) override;
    bool Reload() override;
    bool Save(CDataExchange* pDX) override;

    uint32_t* GetSectionFlags() override;
    QByteArray GetSectionBytes() const override;

    CFiltPrefPropSheet* m_pSheet = nullptr;
};
