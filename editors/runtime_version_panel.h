// runtime_version_panel.h -- the Runtime > Version panel: one line with the
// version of the appliance software as the document knows it.
#pragma once

#include <QString>

#include "shell/section_panel.h"

constexpr int IDD_VERSION_PANEL = 176;
constexpr int IDC_VERSION_TEXT = 1072;

class CVersionPanel : public CSectionPanel {
    Q_OBJECT
public:
    explicit CVersionPanel(QWidget* parent);

    void DoDataExchange(CDataExchange* pDX) override;
    // Nothing to read or send: both succeed and stay disabled.
    bool Reload() override;
    bool Save(CDataExchange* pDX) override;
    void OnUpdateReload(CCmdUI* ui) override;
    void OnUpdateSave(CCmdUI* ui) override;

    QString m_strVersion;

private:
    QString VersionLine();
};
