// velkadm_view.cpp -- the view (placeholder, see the header).
#include "shell/velkadm_view.h"

#include <QHBoxLayout>
#include <QLabel>

#include "shell/main_frame.h"
#include "shell/product_version.h"
#include "shell/project_toolbar.h"
#include "shell/velkadm_app.h"
#include "shell/velkadm_doc.h"
#include "uikit/command_table.h"
#include "uikit/res_strings.h"

CVelkadmView::CVelkadmView(QWidget* parent) : CView(parent)
{
    setObjectName(QStringLiteral("id101"));
    auto* layout = new QHBoxLayout(this);
    auto* placeholder = new QLabel(QStringLiteral("The section tree and the section panels are not part of this "
                                                  "build yet."),
                                   this);
    placeholder->setObjectName(QStringLiteral("placeholder"));
    placeholder->setTextFormat(Qt::PlainText);
    placeholder->setAlignment(Qt::AlignCenter);
    placeholder->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    placeholder->setEnabled(false);
    layout->addWidget(placeholder);
    MapUpdate(ID_INDICATOR_CONNECTION, [this](CCmdUI* ui) { OnUpdateConnectionIndicator(ui); });
}

CVelkadmDoc* CVelkadmView::GetDocument() const
{
    return static_cast<CVelkadmDoc*>(CView::GetDocument());
}

void CVelkadmView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    CVelkadmApp* app = GetVelkadmApp();
    if (app) {
        app->RefreshAddressObjectNames();
        app->RefreshInterfaceNames();
    }
    auto* frame = qobject_cast<CMainFrame*>(window());
    CVelkadmDoc* document = GetDocument();
    if (frame && frame->m_wndToolBar && document && app) {
        version_word version = document->m_Config.version;
        frame->m_wndToolBar->SetProductType(version == 0 ? app->m_nDefaultProduct
                                                         : CProductVersion(version).GetProductIndex());
    }
}

void CVelkadmView::OnUpdateConnectionIndicator(CCmdUI* ui)
{
    CVelkadmDoc* document = GetDocument();
    bool online = document && document->m_pConnection;
    ui->Enable(true);
    ui->SetText(LoadResString(online ? IDS_ONLINE : IDS_OFFLINE));
}
