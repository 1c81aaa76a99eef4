// contact_panel.h -- the Contact Information panel: a sheet with one page of
// the administrator's name, company, e-mail address and phone, and the
// support e-mail address.
#pragma once

#include <QString>
#include <QTabWidget>

#include "shell/section_panel.h"

struct config_image;

constexpr int IDD_CONTACT_PANEL = 166;
constexpr int IDD_CONTACT_PAGE = 217;
constexpr int IDC_CONTACT_COMPANY = 2012;
constexpr int IDC_CONTACT_NAME = 2013;
constexpr int IDC_CONTACT_PHONE = 2014;
constexpr int IDC_CONTACT_EMAIL = 2016;
constexpr int IDC_CONTACT_SUPPORT_EMAIL = 2017;
// Each text field holds 52 bytes with its terminator.
constexpr int CONTACT_TEXT_MAX = 51;

// The page with the fields; it reads and writes the configuration of the
// document that was active when it was made.
class CContactInfo : public CDialogWnd {
    Q_OBJECT
public:
    explicit CContactInfo(QWidget* parent);

    void OnInitDialog();
    void DoDataExchange(CDataExchange* pDX) override;

    QString m_strEmail;
    QString m_strName;
    QString m_strCompany;
    QString m_strPhone;
    QString m_strSupportEmail;
    bool m_bLoaded = false;
    config_image* m_pConfig = nullptr;
};

class CPrefPropSheet : public QTabWidget {
    Q_OBJECT
public:
    explicit CPrefPropSheet(QWidget* parent);

    CContactInfo* m_pContactInfo;
};

class CContactInfoPanel : public CSectionPanel {
    Q_OBJECT
public:
    explicit CContactInfoPanel(QWidget* parent);

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void Default() override;
    bool Reload() override;
    bool Save(CDataExchange* pDX) override;

    uint32_t* GetSectionFlags() override;
    QByteArray GetSectionBytes() const override;

    CPrefPropSheet* m_pSheet = nullptr;
};
