// dns_panel.h -- the DNS client panel: the external and internal name
// servers the appliance asks, each with its enable box, and its domain.
#pragma once

#include <QString>

#include "shell/section_panel.h"

constexpr int IDD_DNS_PANEL = 147;
constexpr int IDC_DNS_EXTERNAL_SERVER = 1041;
constexpr int IDC_DNS_DOMAIN = 1042;
constexpr int IDC_DNS_INTERNAL_SERVER = 1043;
constexpr int IDC_DNS_EXTERNAL_ENABLED = 1256;
constexpr int IDC_DNS_INTERNAL_ENABLED = 1257;
// The domain field holds 58 bytes; the form takes fewer characters.
constexpr int DNS_DOMAIN_MAX = 47;

class CDnsPanel : public CSectionPanel {
    Q_OBJECT
public:
    explicit CDnsPanel(QWidget* parent);

    void DoDataExchange(CDataExchange* pDX) override;
    void ClearFields() override;
    bool Reload() override;
    bool Save(CDataExchange* pDX) override;

    uint32_t* GetSectionFlags() override;
    QByteArray GetSectionBytes() const override;

    // Typing in the domain name marks the section at once.
    void OnChangeField();

    QString m_strDomainName;
    QString m_strExternalServer;
    QString m_strInternalServer;
    int m_bExternalEnabled = 0;
    int m_bInternalEnabled = 0;
};
