// placeholder_panel.h -- the panel of an item whose editor is not built yet:
// its title and a plain note, with every command disabled.
#pragma once

#include <QString>

#include "shell/section_panel.h"

class CPlaceholderPanel : public CSectionPanel {
    Q_OBJECT
public:
    CPlaceholderPanel(int template_id, const QString& title, QWidget* parent);

    bool Save(CDataExchange* pDX) override;
    void OnUpdateReload(CCmdUI* ui) override;
    void OnUpdateSave(CCmdUI* ui) override;
};
